// The documents the editor has open, as it has them: their text kept in step
// with every change it sends, whole or as an edit of a range.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "host/host.h"
#include "lsp/overlay_host.h"

// An editor may show a file's CR LF line ends as plain lines and send them
// as LF alone, as Emacs does; where the file on disk has CR LF and the
// editor's text no CR at all, the check reads the text with CR LF again, as
// the editor will save it. The protocol's positions are the same in both.
struct Document {
  std::string uri;  // as the client spells it
  std::string path;
  std::string languageId;
  int version = 0;
  std::string text;     // as the client has it
  bool crLfHidden = false;
  std::string checked;  // as the check reads it
};

struct Documents {
  std::map<std::string, Document> open;  // by URI

  Document* ByUri(const std::string& uri);
  const Document* ByUri(const std::string& uri) const;
  const Document* ByPath(const std::string& path) const;
};

// A document is kept and checked only where its URI names a file of this
// machine, not a folder.
enum class DocumentOpened { kOpened, kNoFileUri, kFolder };
// The file on disk, read through the host and kept in the cache, tells
// whether its lines end in CR LF.
DocumentOpened OpenDocument(Documents& documents, const std::string& uri, const std::string& languageId, int version,
                            const std::string& text, const HostTable& host, DiskCache& cache);
void CloseDocument(Documents& documents, const std::string& uri);

// One change as the protocol sends it: a new text whole, or a range and the
// text that replaces it.
void ChangeDocument(Document& document, const nlohmann::json& change);
