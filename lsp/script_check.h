// One check of a script in the server: the checker run in the script's own
// folder, as a run there reads its names, over the editor's buffers; what it
// found and what the script names, kept as data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/finding_codes.h"
#include "host/host.h"
#include "lsp/overlay_host.h"

struct FoundInFile {
  std::string path;  // the script's, or a template's it names
  uint32_t line;     // as the checker counts them, from 1; 0 for the script as a whole
  uint32_t column;   // in bytes from 1; 0 for the whole line
  bool note;
  FindingCode code;
  std::string text;
};

enum class NamedKind { kTarget, kSource, kTemplate, kLiteral };

struct NamedFile {
  uint32_t line;
  uint32_t column;
  NamedKind kind;
  std::string name;  // as the script spells it; a literal's text
  std::string path;  // where it leads from the script's folder
};

struct ScriptCheck {
  std::vector<FoundInFile> found;
  std::vector<NamedFile> named;
};

// Checks the script at that absolute path in the language given, on the
// buffers laid over the host, with its long-name services or without them.
ScriptCheck CheckInEditor(const HostTable& host, bool longNames, const std::string& path, HostLanguage language,
                          const Buffers& buffers, DiskCache& cache);
