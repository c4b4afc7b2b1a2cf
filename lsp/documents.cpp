#include "lsp/documents.h"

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

const Document* Documents::ByPath(const std::string& path) const {
  for (const auto& [uri, d] : open)
    if (d.path == path) return &d;
  return nullptr;
}

bool OpenDocument(Documents& documents, const std::string& uri, const std::string& languageId, int version,
                  const std::string& text) {
  std::string path;
  if (!PathOfUri(uri, path)) return false;
  documents.open[uri] = {uri, AbsolutePath(path), languageId, version, text};
  return true;
}

void CloseDocument(Documents& documents, const std::string& uri) { documents.open.erase(uri); }

void ChangeDocument(Document& document, const nlohmann::json& change) {
  const std::string& text = change.at("text").get_ref<const std::string&>();
  if (!change.contains("range")) {
    document.text = text;
    return;
  }
  const nlohmann::json& range = change.at("range");
  const size_t from = OffsetOf(document.text, {range.at("start").at("line"), range.at("start").at("character")});
  size_t to = OffsetOf(document.text, {range.at("end").at("line"), range.at("end").at("character")});
  if (to < from) to = from;
  document.text.replace(from, to - from, text);
}
