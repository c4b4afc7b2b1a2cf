// What the server tells beyond the findings: what an item or a marker is
// (hover), and the names that may come next (completion), from the last
// check of each open script and the templates as the editor has them.
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "host/host.h"
#include "lsp/documents.h"
#include "lsp/positions.h"
#include "lsp/script_check.h"

struct Workspace {
  const Documents& documents;
  const std::map<std::string, ScriptCheck>& checks;  // by the script's path
  HostLanguage language;
  const HostTable& host;  // beneath the buffers
  DiskCache& disk;
};

// A file's text as the editor has it, else as the disk has it, read as a
// check reads it: a regular file alone, through the host and its cache.
std::string TextOf(const Workspace& w, const std::string& path);

// The bytes a name or a literal of the script takes in its text.
void NamedBytes(const TextIndex& text, const NamedFile& n, size_t& from, size_t& to);

// The hover at the byte of the document, or null.
nlohmann::json HoverAt(const Workspace& w, const Document& d, size_t at);

// The completion items at the byte of the document: a template's parameter
// names inside its parameter list, else the names of the files in the
// folder the name typed so far leads to.
nlohmann::json CompletionAt(const Workspace& w, const Document& d, size_t at);
