#include "lsp/server.h"

#include <errno.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lsp/assist.h"
#include "lsp/documents.h"
#include "lsp/message_reader.h"
#include "lsp/positions.h"
#include "lsp/script_check.h"
#include "lsp/uri.h"
#include "support/language.h"

using Json = nlohmann::json;

namespace {

constexpr char kServerName[] = "pelmoran";
constexpr char kDiagnosticSource[] = "pelmoran";
// The language id a client may give a template; any other document is taken
// as a script until an open script names it as a source.
constexpr char kTemplateLanguage[] = "pelmoran-template";

// JSON-RPC's and the protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;

constexpr char kNotJson[] = "the message is not JSON: ";
constexpr char kNotRequest[] = "the message is not a JSON-RPC 2.0 request or notification";
constexpr char kUnknownMethod[] = "the server does not offer ";
constexpr char kBadParams[] = "the parameters do not fit ";
constexpr char kBeforeInitialize[] = "the server takes no request before initialize";
constexpr char kAfterShutdown[] = "the server takes no request after shutdown but exit";
constexpr char kInitializedAlready[] = "the server is initialized already";
constexpr char kTooDeep[] = "the message nests arrays and objects deeper than the 256 levels the server takes";
constexpr char kNotInRange[] = "the message holds a number out of range: ";

// The deepest nesting of arrays and objects a message may have: the JSON
// library reads, copies and frees a value by recursion.
constexpr int kMostDepth = 256;

constexpr char kNotChecked[] = "the server does not check ";
constexpr char kNamesFolder[] = ": it names a folder, not a file";
constexpr char kNamesNoFile[] = ": it names no file of this machine";

// The protocol's severities.
constexpr int kSeverityError = 1;
constexpr int kSeverityInformation = 3;
// The protocol's type of a log message that tells.
constexpr int kLogInfo = 3;

constexpr size_t kReadBlock = 64 * 1024;

struct Server {
  Server(const HostTable& beneath, bool withLongNames, void (*renewHost)(), int to)
      : host(beneath), longNames(withLongNames), renew(renewHost), out(to), language(UserLanguage(beneath)) {}
  const HostTable& host;
  bool longNames;
  void (*renew)();  // makes the host's state new for a check
  int out;          // the client's stream
  bool initialized = false;
  bool shuttingDown = false;
  HostLanguage language;
  Documents documents;
  // The last check of each open script, by its path.
  std::map<std::string, ScriptCheck> checks;
  DiskCache disk;
  // The URIs that have diagnostics now, so that they are cleared once their
  // findings go (a script closed, a template no longer named).
  std::set<std::string> published;
  bool clientGone = false;
  bool exited = false;
};

void Send(Server& s, const Json& message) {
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string whole = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t done = 0;
  while (done < whole.size() && !s.clientGone) {
    const ssize_t n = write(s.out, whole.data() + done, whole.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) s.clientGone = true;
    done += n > 0 ? static_cast<size_t>(n) : 0;
  }
}

void Reply(Server& s, const Json& id, const Json& result) {
  Send(s, {{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
}

void ReplyError(Server& s, const Json& id, int code, const std::string& message) {
  Send(s, {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// A line in the client's log of the server.
void Log(Server& s, const std::string& text) {
  Send(s, {{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"type", kLogInfo}, {"message", text}}}});
}

Json PositionJson(TextPosition p) { return {{"line", p.line}, {"character", p.character}}; }

Json RangeJson(TextPosition from, TextPosition to) {
  return {{"start", PositionJson(from)}, {"end", PositionJson(to)}};
}

Workspace WorkspaceOf(Server& s) { return {s.documents, s.checks, s.language, s.host, s.disk}; }

// A finding's range: from its byte to the end of the word there, or the
// whole line where it has no column.
Json FindingRange(const TextIndex& text, LineEnds ends, uint32_t line, uint32_t column) {
  if (line == 0) return RangeJson({}, {});
  const size_t from = CheckerOffset(text, ends, line, column);
  size_t to = LineEndOf(text, from);
  if (column != 0) {
    const std::string& bytes = text.text;
    size_t word = from + 1;
    while (word < to && bytes[word] != ',' && bytes[word] != ' ' && bytes[word] != '(' && bytes[word] != ')') ++word;
    to = word < to ? word : to;
  }
  return RangeJson(PositionOf(text, from), PositionOf(text, to));
}

// The range of a name the script gives, quoted or not, or of a literal.
Json NamedRange(const TextIndex& text, const NamedFile& n) {
  size_t from, to;
  NamedBytes(text, n, from, to);
  return RangeJson(PositionOf(text, from), PositionOf(text, to));
}

// What a script names that may be a file: no literal.
bool NamesFile(const NamedFile& n) { return n.kind != NamedKind::kLiteral; }

bool IsTemplateOfAnOpenScript(const Server& s, const std::string& path) {
  for (const auto& [script, check] : s.checks)
    for (const NamedFile& n : check.named)
      if ((n.kind == NamedKind::kSource || n.kind == NamedKind::kTemplate) && n.path == path && script != path)
        return true;
  return false;
}

bool IsScript(const Server& s, const Document& d) {
  return d.languageId != kTemplateLanguage && !IsTemplateOfAnOpenScript(s, d.path);
}

// A file with findings, as Publish reads it once for all of them.
struct FindingsFile {
  explicit FindingsFile(std::string bytes) : text(std::move(bytes)), index(text) {}
  std::string uri;
  const std::string text;
  const TextIndex index;
  // The diagnostics shown already, by their range, severity, code and text:
  // a template's finding that two scripts share is shown once.
  std::set<std::string> shown;
};

// Every open script's findings, at the script and at each template, merged
// over the scripts; a URI that had some and has none now is cleared.
void Publish(Server& s) {
  std::map<std::string, Json> byUri;
  std::map<std::string, FindingsFile> files;  // by path
  for (const auto& [script, check] : s.checks) {
    for (const FoundInFile& f : check.found) {
      const bool inScript = f.path == script;
      auto file = files.find(f.path);
      if (file == files.end()) {
        file = files.try_emplace(f.path, TextOf(WorkspaceOf(s), f.path)).first;
        const Document* d = s.documents.ByPath(f.path);
        file->second.uri = d != nullptr ? d->uri : UriOfPath(f.path);
      }
      const Json range = FindingRange(file->second.index, inScript ? LineEnds::kCrLf : LineEnds::kLf, f.line, f.column);
      const int severity = f.note ? kSeverityInformation : kSeverityError;
      const std::string code = FindingCodeName(f.code);
      Json& list = byUri[file->second.uri];
      if (list.is_null()) list = Json::array();
      if (!file->second.shown.insert(range.dump() + ' ' + std::to_string(severity) + ' ' + code + '\n' + f.text).second)
        continue;
      list.push_back({{"range", range},
                      {"severity", severity},
                      {"code", code},
                      {"source", kDiagnosticSource},
                      {"message", f.text}});
    }
    const Document* d = s.documents.ByPath(script);
    if (d != nullptr && byUri.find(d->uri) == byUri.end()) byUri[d->uri] = Json::array();
  }
  for (const std::string& uri : s.published)
    if (byUri.find(uri) == byUri.end()) byUri[uri] = Json::array();
  s.published.clear();
  for (const auto& [uri, list] : byUri) {
    Json params = {{"uri", uri}, {"diagnostics", list}};
    if (const Document* d = s.documents.ByUri(uri)) params["version"] = d->version;
    Send(s, {{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
    if (!list.empty()) s.published.insert(uri);
  }
}

Buffers OpenBuffers(const Server& s) {
  Buffers buffers;
  for (const auto& [uri, d] : s.documents.open) buffers[d.path] = &d.checked;
  return buffers;
}

// Checks again the scripts that a change of the document at that path
// reaches: itself, if it is a script, and every open script that names it.
void Recheck(Server& s, const std::string& changed) {
  std::vector<std::string> scripts;
  for (const auto& [script, check] : s.checks)
    for (const NamedFile& n : check.named)
      if (NamesFile(n) && n.path == changed && script != changed) scripts.push_back(script);
  const Document* d = s.documents.ByPath(changed);
  if (d != nullptr && IsScript(s, *d)) scripts.push_back(changed);
  const Buffers buffers = OpenBuffers(s);
  // Each check sees the folders as they are now, not as an earlier one did.
  for (const std::string& script : scripts) {
    s.renew();
    s.checks[script] = CheckInEditor(s.host, s.longNames, script, s.language, buffers, s.disk);
  }
  // A document an open script now names is a template, not a script.
  for (auto it = s.checks.begin(); it != s.checks.end();) {
    const Document* open = s.documents.ByPath(it->first);
    it = open == nullptr || !IsScript(s, *open) ? s.checks.erase(it) : std::next(it);
  }
  Publish(s);
}

HostLanguage LanguageOf(const Json& params, HostLanguage otherwise) {
  if (!params.contains("locale") || !params["locale"].is_string()) return otherwise;
  const std::string locale = params["locale"];
  return locale.rfind("cs", 0) == 0 ? HostLanguage::kCzech : HostLanguage::kEnglish;
}

Json Capabilities() {
  return {{"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
          {"definitionProvider", true},
          {"documentLinkProvider", {{"resolveProvider", false}}},
          {"hoverProvider", true},
          {"completionProvider", {{"triggerCharacters", {"(", ",", "/", "="}}}}};
}

// A request about a place in an open document: its byte there.
const Document* DocumentAt(const Server& s, const Json& params, size_t& at) {
  const Document* d = s.documents.ByUri(params.at("textDocument").at("uri"));
  if (d != nullptr) at = OffsetOf(d->checked, {params.at("position").at("line"), params.at("position").at("character")});
  return d;
}

Json Hover(Server& s, const Json& params) {
  size_t at = 0;
  const Document* d = DocumentAt(s, params, at);
  return d != nullptr ? HoverAt(WorkspaceOf(s), *d, at) : Json(nullptr);
}

Json Completion(Server& s, const Json& params) {
  size_t at = 0;
  const Document* d = DocumentAt(s, params, at);
  return d != nullptr ? CompletionAt(WorkspaceOf(s), *d, at) : Json::array();
}

// The name the script gives at the position, from its last check.
const NamedFile* NamedAt(const Server& s, const Document& d, const Json& position) {
  const auto check = s.checks.find(d.path);
  if (check == s.checks.end()) return nullptr;
  const size_t at = OffsetOf(d.checked, {position.at("line"), position.at("character")});
  const TextIndex text(d.checked);
  for (const NamedFile& n : check->second.named) {
    size_t from, to;
    NamedBytes(text, n, from, to);
    if (at >= from && at <= to && NamesFile(n)) return &n;
  }
  return nullptr;
}

bool Exists(const Server& s, const std::string& path) {
  return s.documents.ByPath(path) != nullptr || access(path.c_str(), F_OK) == 0;
}

Json FileUri(const Server& s, const std::string& path) {
  const Document* d = s.documents.ByPath(path);
  return d != nullptr ? d->uri : UriOfPath(path);
}

Json Definition(const Server& s, const Json& params) {
  const Document* d = s.documents.ByUri(params.at("textDocument").at("uri"));
  const NamedFile* n = d != nullptr ? NamedAt(s, *d, params.at("position")) : nullptr;
  if (n == nullptr || !Exists(s, n->path)) return nullptr;
  return {{"uri", FileUri(s, n->path)}, {"range", RangeJson({}, {})}};
}

Json Links(const Server& s, const Json& params) {
  Json links = Json::array();
  const Document* d = s.documents.ByUri(params.at("textDocument").at("uri"));
  if (d == nullptr) return links;
  const auto check = s.checks.find(d->path);
  if (check == s.checks.end()) return links;
  const TextIndex text(d->checked);
  for (const NamedFile& n : check->second.named)
    if (NamesFile(n) && Exists(s, n.path)) links.push_back({{"range", NamedRange(text, n)}, {"target", FileUri(s, n.path)}});
  return links;
}

void Notification(Server& s, const std::string& method, const Json& params) {
  if (method == "initialized" || method == "$/cancelRequest" || method == "$/setTrace") return;
  if (method == "exit") {
    s.exited = true;
    return;
  }
  if (!s.initialized) return;
  if (method == "textDocument/didOpen") {
    const Json& item = params.at("textDocument");
    const std::string uri = item.at("uri");
    const DocumentOpened opened =
        OpenDocument(s.documents, uri, item.value("languageId", ""), item.value("version", 0), item.at("text"), s.host, s.disk);
    if (opened != DocumentOpened::kOpened)
      return Log(s, kNotChecked + uri + (opened == DocumentOpened::kFolder ? kNamesFolder : kNamesNoFile));
    Recheck(s, s.documents.ByUri(uri)->path);
  } else if (method == "textDocument/didChange") {
    const std::string uri = params.at("textDocument").at("uri");
    Document* d = s.documents.ByUri(uri);
    if (d == nullptr) return;
    for (const Json& change : params.at("contentChanges")) ChangeDocument(*d, change);
    d->version = params.at("textDocument").value("version", d->version);
    Recheck(s, d->path);
  } else if (method == "textDocument/didSave") {
    if (const Document* d = s.documents.ByUri(params.at("textDocument").at("uri"))) Recheck(s, d->path);
  } else if (method == "textDocument/didClose") {
    const std::string uri = params.at("textDocument").at("uri");
    const Document* d = s.documents.ByUri(uri);
    if (d == nullptr) return;
    const std::string path = d->path;
    CloseDocument(s.documents, uri);
    s.checks.erase(path);
    Recheck(s, path);
  }
}

void Request(Server& s, const Json& id, const std::string& method, const Json& params) {
  if (s.shuttingDown) return ReplyError(s, id, kInvalidRequest, kAfterShutdown);
  if (method == "initialize") {
    if (s.initialized) return ReplyError(s, id, kInvalidRequest, kInitializedAlready);
    s.initialized = true;
    s.language = LanguageOf(params, s.language);
    Reply(s, id,
          {{"capabilities", Capabilities()}, {"serverInfo", {{"name", kServerName}, {"version", PELMORAN_VERSION}}}});
    return;
  }
  if (!s.initialized) return ReplyError(s, id, kServerNotInitialized, kBeforeInitialize);
  if (method == "shutdown") {
    s.shuttingDown = true;
    return Reply(s, id, nullptr);
  }
  if (method == "textDocument/definition") return Reply(s, id, Definition(s, params));
  if (method == "textDocument/documentLink") return Reply(s, id, Links(s, params));
  if (method == "textDocument/hover") return Reply(s, id, Hover(s, params));
  if (method == "textDocument/completion") return Reply(s, id, Completion(s, params));
  ReplyError(s, id, kMethodNotFound, kUnknownMethod + method);
}

// Whether the arrays and objects of the text nest deeper than the most
// taken, counted outside strings; the text need not be JSON.
bool NestsTooDeep(const std::string& body) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMostDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

void Handle(Server& s, const std::string& body) {
  if (NestsTooDeep(body)) return ReplyError(s, nullptr, kParseError, kTooDeep);
  Json message;
  try {
    message = Json::parse(body);
  } catch (const Json::parse_error& e) {
    return ReplyError(s, nullptr, kParseError, kNotJson + std::string(e.what()));
  } catch (const Json::exception& e) {
    return ReplyError(s, nullptr, kParseError, kNotInRange + std::string(e.what()));
  }
  if (!message.is_object()) return ReplyError(s, nullptr, kInvalidRequest, kNotRequest);
  const auto id = message.find("id");
  const bool hasId = id != message.end() && !id->is_null();
  // An id the protocol does not allow is answered with a null one, so that
  // the client still hears of its request.
  const bool goodId = hasId && (id->is_number_integer() || id->is_string());
  const Json replyId = goodId ? *id : Json(nullptr);
  const auto version = message.find("jsonrpc");
  const auto method = message.find("method");
  if (version == message.end() || *version != "2.0" || method == message.end() || !method->is_string() ||
      (hasId && !goodId)) {
    // A response to a request of the server's own: it sends none.
    if (message.contains("result") || message.contains("error")) return;
    return ReplyError(s, replyId, kInvalidRequest, kNotRequest);
  }
  const std::string name = *method;
  const auto params = message.find("params");
  const Json none = Json::object();
  try {
    if (hasId)
      Request(s, *id, name, params != message.end() ? *params : none);
    else
      Notification(s, name, params != message.end() ? *params : none);
  } catch (const Json::exception&) {
    if (hasId) ReplyError(s, *id, kInvalidParams, kBadParams + name);
  }
}

}  // namespace

namespace {

// Answers every message whole among the bytes read so far.
void HandleAll(Server& s, MessageReader& reader) {
  std::string body;
  for (MessageStatus status; !s.exited && (status = NextMessage(reader, body)) != MessageStatus::kNeedMore;) {
    if (status == MessageStatus::kMalformed)
      ReplyError(s, nullptr, kInvalidRequest, body);
    else
      Handle(s, body);
  }
}

}  // namespace

int RunLanguageServer(const HostTable& host, bool longNames, void (*renew)()) {
  Server s(host, longNames, renew, STDOUT_FILENO);
  MessageReader reader;
  std::vector<char> block(kReadBlock);
  while (!s.clientGone && !s.exited) {
    const ssize_t n = read(STDIN_FILENO, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    FeedMessages(reader, block.data(), static_cast<size_t>(n));
    HandleAll(s, reader);
  }
  // An exit, or a client that went away, without a shutdown first is 1.
  return s.shuttingDown ? 0 : 1;
}

void ServeBytes(const HostTable& host, bool longNames, void (*renew)(), const char* bytes, size_t n, int out) {
  Server s(host, longNames, renew, out);
  MessageReader reader;
  FeedMessages(reader, bytes, n);
  HandleAll(s, reader);
}
