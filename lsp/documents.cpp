/*
 * Keeps the open documents by URI, each with the editor's text and a second text for the check.
 * The two differ when the file on disk has CRLF line ends that the editor's text does not show.
 * That is decided once, when the document is opened; each change then edits the editor's text and
 * rebuilds the checked one from it.
 */
#include "lsp/documents.h"

#include <sys/stat.h>

#include "lsp/overlay_host.h"
#include "lsp/positions.h"
#include "lsp/uri.h"

Document* Documents::ByUri(const std::string& uri) {
  const auto found = open.find(uri);
  return found == open.end() ? nullptr : &found->second;
}

const Document* Documents::ByUri(const std::string& uri) const {
  const auto found = open.find(uri);
  return found == open.end() ? nullptr : &found->second;
}

// The map is keyed by URI, so this walks the open documents and compares against the absolute path
// set at opening.
const Document* Documents::ByPath(const std::string& path) const {
  for (const auto& [uri, d] : open)
    if (d.path == path) return &d;
  return nullptr;
}

namespace {

// With hidden line ends "a\nb" becomes "a\r\nb"; it must run after each edit of the text.
void Refresh(Document& d) {
  if (!d.crLfHidden) {
    d.checked = d.text;
    return;
  }
  d.checked.clear();
  d.checked.reserve(d.text.size() + d.text.size() / 16);
  for (const char c : d.text) {
    if (c == '\n') d.checked += '\r';
    d.checked += c;
  }
}

bool SavedWithCrLf(const HostTable& host, DiskCache& cache, const std::string& path) {
  std::string bytes;
  return DiskText(host, cache, path, bytes) && bytes.find("\r\n") != std::string::npos;
}

// A path that names a folder, the root among them, is no script: the check
// would take an empty name as standard input.
bool NamesFolder(const std::string& path) {
  struct stat st;
  // back() needs a path that is not empty.
  return path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

}  // namespace

DocumentOpened OpenDocument(Documents& documents, const std::string& uri, const std::string& languageId, int version,
                            const std::string& text, const HostTable& host, DiskCache& cache) {
  std::string path;
  if (!PathOfUri(uri, path)) return DocumentOpened::kNoFileUri;
  path = AbsolutePath(path);
  if (NamesFolder(path)) return DocumentOpened::kFolder;
  // Opening a URI again replaces its former entry whole.
  Document& d = documents.open[uri];
  d = {uri, path, languageId, version, text, false, ""};
  // The disk is read only when the text has line feeds and no carriage return at all.
  d.crLfHidden = text.find('\r') == std::string::npos && text.find('\n') != std::string::npos &&
                 SavedWithCrLf(host, cache, d.path);
  Refresh(d);
  return DocumentOpened::kOpened;
}

void CloseDocument(Documents& documents, const std::string& uri) { documents.open.erase(uri); }

void ChangeDocument(Document& document, const nlohmann::json& change) {
  const std::string& text = change.at("text").get_ref<const std::string&>();
  if (!change.contains("range")) {
    document.text = text;
    Refresh(document);
    return;
  }
  const nlohmann::json& range = change.at("range");
  // Positions are resolved in the editor's own text, since the added carriage returns would shift
  // offsets in the checked one.
  const size_t from = OffsetOf(document.text, {range.at("start").at("line"), range.at("start").at("character")});
  size_t to = OffsetOf(document.text, {range.at("end").at("line"), range.at("end").at("character")});
  // Without this a reversed range would wrap the unsigned length and delete to the text's end; now
  // it inserts at the start.
  if (to < from) to = from;
  document.text.replace(from, to - from, text);
  Refresh(document);
}
