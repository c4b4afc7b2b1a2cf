/*
 * Runs the checker on one script and gathers its reports into a ScriptCheck. CheckInEditor moves
 * the process into the script's folder, then passes the checker two callbacks, Take for findings
 * and Named for names. Both append to the one result through the context pointer.
 */
#include "lsp/script_check.h"

#include <unistd.h>

#include "check/checker.h"
#include "check/findings.h"

namespace {

struct Gathered {
  ScriptCheck& check;
  const std::string& scriptPath;
  const PathStr& scriptName;
  const std::string& folder;
};

std::string AsString(const PathStr& s) { return std::string(reinterpret_cast<const char*>(s.text), s.len); }

void Take(void* context, const Reported& r) {
  Gathered& g = *static_cast<Gathered*>(context);
  const std::string file = AsString(*r.file);
  // The script's own findings keep the caller's path unaltered, because Publish compares it with
  // the script's key to tell script from template.
  const std::string path = file == AsString(g.scriptName) ? g.scriptPath : AbsolutePath(file, g.folder);
  g.check.found.push_back({path, r.where.line, r.where.column, r.kind == FindingKind::kNote, r.code,
                           std::string(reinterpret_cast<const char*>(r.text), static_cast<size_t>(r.length))});
}

void Named(void* context, Spot where, NamedAs as, const PathStr& name) {
  Gathered& g = *static_cast<Gathered*>(context);
  const NamedKind kind = as == NamedAs::kTarget     ? NamedKind::kTarget
                         : as == NamedAs::kSource   ? NamedKind::kSource
                         : as == NamedAs::kTemplate ? NamedKind::kTemplate
                                                    : NamedKind::kLiteral;
  g.check.named.push_back({where.line, where.column, kind, AsString(name), AbsolutePath(AsString(name), g.folder)});
}

}  // namespace

ScriptCheck CheckInEditor(const HostTable& host, bool longNames, const std::string& path, HostLanguage language,
                          const Buffers& buffers, DiskCache& cache) {
  ScriptCheck check;
  const size_t slash = path.rfind('/');
  // For /A.TXT the slash is at 0 and the part before it is empty, so the root is spelled out.
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string base = path.substr(slash + 1);
  PathStr name;
  // A name too long for PathStr, or a folder that cannot be entered, gives an empty result, just
  // like a script with nothing to report.
  if (base.size() > PathStr::kCapacity || chdir(folder.c_str()) != 0) return check;
  AssignBytes(name, reinterpret_cast<const uint8_t*>(base.data()), static_cast<int>(base.size()));
  Gathered gathered = {check, path, name, folder};
  const FindingReceiver receiver = {&gathered, Take, Named};
  const OverlayHost overlay(host, longNames, buffers, cache);
  CheckScriptFor(overlay.Table(), name, language, receiver);
  return check;
}
