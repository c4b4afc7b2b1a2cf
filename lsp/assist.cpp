/*
 * Builds hover texts and completion lists for scripts and for the templates they use. A document
 * with an entry in the workspace's checks is treated as a script, and its hover comes from the
 * names that check found; another document is searched for markers instead. Script items are
 * parsed again from the text to tell which flags and values they give. Byte offsets refer to a
 * document's checked text, not to the editor's own, so callers must convert positions against the
 * same text.
 */
#include "lsp/assist.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "lsp/markers.h"
#include "lsp/positions.h"
#include "script/parser.h"
#include "support/language.h"

using Json = nlohmann::json;

namespace {

// Each pair holds the Czech text first and the English second; In picks one by the workspace's
// language.
constexpr UserText kTargetIs = {"**cil** ", "**target** "};
constexpr UserText kTargetAfter = {": soubor, ktery prikaz zapise", ": the file the command writes"};
constexpr UserText kCopyIs = {"**kopie** souboru ", "**copy** of the file "};
constexpr UserText kCopyAfter = {", bajt po bajtu", ", byte for byte"};
constexpr UserText kTemplateIs = {"**sablona** ", "**template** "};
constexpr UserText kTemplateAfter = {": soubor, v nemz se vyplni znacky", ": the file whose markers are filled in"};
constexpr UserText kLiteralIs = {"**literal**: text, ktery se zapise, jak je: ", "**literal**: a text written as it is: "};
constexpr UserText kValuesAsked = {"chce hodnoty: ", "asks for the values: "};
constexpr UserText kFlagsAsked = {"chce priznaky: ", "asks for the flags: "};
constexpr UserText kItemGives = {"tato polozka dava: ", "this item gives: "};
constexpr UserText kNothingGiven = {"nic", "nothing"};
constexpr UserText kValueMarker = {"**hodnota** ", "**value** "};
constexpr UserText kFlagMarker = {"**priznak** ", "**flag** "};
constexpr UserText kFlagAfter = {": cast pro ano, kdyz je zadan, jinak cast pro ne",
                                 ": the then part where the flag is given, else the else part"};
constexpr UserText kNotGiven = {"nezadana", "not given"};
constexpr UserText kFlagGiven = {"zadan", "given"};
constexpr UserText kFlagNotGiven = {"nezadan", "not given"};
constexpr UserText kValueDetail = {"hodnota", "value"};
constexpr UserText kFlagDetail = {"priznak", "flag"};

// The protocol's kinds of completion items.
constexpr int kKindFile = 17;
constexpr int kKindFolder = 19;
constexpr int kKindField = 5;

// The backticks make a code span in the hover's markdown.
std::string Code(const std::string& name) { return "`" + name + "`"; }

std::string In(const Workspace& w, const UserText& text) { return text.In(w.language); }

// The length comes from len, so no closing zero is relied on.
template <int kCapacity>
std::string AsString(const BoundedStr<kCapacity>& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.len);
}

// The item as the parser reads it, from its first byte in the script.
std::unique_ptr<SourceItem> ItemAt(const TextIndex& text, size_t from) {
  // The item must be set up by NewSourceItem before the parser fills it.
  auto item = std::make_unique<SourceItem>();
  NewSourceItem(*item);
  const size_t end = LineEndOf(text, from);
  PathStr line;
  // A line longer than a PathStr holds is cut to its capacity, so what stands beyond that is not
  // seen by the parser.
  const size_t n = std::min<size_t>(end - from, PathStr::kCapacity);
  AssignBytes(line, reinterpret_cast<const uint8_t*>(text.text.data() + from), static_cast<int>(n));
  PathStr source;
  ParseSourceItem(line, source, *item);
  return item;
}

// Flags come first, then values with a percent sign: flag A and value N of 5 read as A, N=5%. An
// item without either gives the word for nothing.
std::string Given(const Workspace& w, const SourceItem& item) {
  std::string given;
  for (int i = 0; i < item.flags.count; ++i) given += (given.empty() ? "" : ", ") + Code(AsString(item.flags.names[i]));
  for (int i = 0; i < item.values.count; ++i) {
    const ValueEntry& e = item.values.entries[i];
    given += (given.empty() ? "" : ", ") + Code(AsString(e.name) + "=" + AsString(e.value) + "%");
  }
  return given.empty() ? In(w, kNothingGiven) : given;
}

std::string List(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + Code(n);
  return list;
}

std::string TemplateHover(const Workspace& w, const TextIndex& text, const NamedFile& n, size_t from) {
  std::vector<std::string> values, flags;
  // TextOf prefers the open document, so markers not yet saved to disk are listed too.
  MarkerNames(MarkersOf(TextOf(w, n.path)), values, flags);
  std::string hover = In(w, kTemplateIs) + Code(n.name) + In(w, kTemplateAfter);
  if (!values.empty()) hover += "\n\n" + In(w, kValuesAsked) + List(values);
  if (!flags.empty()) hover += "\n\n" + In(w, kFlagsAsked) + List(flags);
  // The item is parsed from the start of its name, which is why the caller passes the offset found
  // by NamedBytes.
  return hover + "\n\n" + In(w, kItemGives) + Given(w, *ItemAt(text, from));
}

// On a template's marker: what each item of an open script that uses the
// template gives it.
std::string MarkerHover(const Workspace& w, const Document& d, const MarkerAt& m) {
  std::string hover = (m.conditional ? In(w, kFlagMarker) : In(w, kValueMarker)) + Code(m.name) +
                      (m.conditional ? In(w, kFlagAfter) : "");
  ShortName name;
  // The name is cut to a ShortName's capacity because the item's lookups take that type.
  AssignBytes(name, reinterpret_cast<const uint8_t*>(m.name.data()),
              static_cast<int>(std::min<size_t>(m.name.size(), ShortName::kCapacity)));
  for (const auto& [script, check] : w.checks) {
    const std::string bytes = TextOf(w, script);
    const TextIndex text(bytes);
    // Without a slash rfind gives npos, and adding one wraps it to zero, so the whole path is
    // kept.
    const std::string base = script.substr(script.rfind('/') + 1);
    for (const NamedFile& n : check.named) {
      // One script may name the template several times; each such item adds its own line to the
      // hover.
      if (n.kind != NamedKind::kTemplate || n.path != d.path) continue;
      size_t from, to;
      NamedBytes(text, n, from, to);
      const auto item = ItemAt(text, from);
      std::string what;
      if (m.conditional) {
        // A negative index from FirstFlag or FirstValue means that the item does not give the
        // name.
        what = In(w, item->FirstFlag(name) >= 0 ? kFlagGiven : kFlagNotGiven);
      } else {
        const int v = item->FirstValue(name);
        what = v < 0 ? In(w, kNotGiven) : Code(AsString(item->values.entries[v].value));
      }
      hover += "\n\n" + Code(base + ":" + std::to_string(n.line)) + " " + what;
    }
  }
  return hover;
}

Json PositionJson(TextPosition p) { return {{"line", p.line}, {"character", p.character}}; }

Json HoverJson(const TextIndex& text, const std::string& markdown, size_t from, size_t to) {
  return {{"contents", {{"kind", "markdown"}, {"value", markdown}}},
          {"range", {{"start", PositionJson(PositionOf(text, from))}, {"end", PositionJson(PositionOf(text, to))}}}};
}

// Inside a template item's parameter list, the template's path. Only the
// last list that opens before the byte on its line may hold it: a list
// ends at its line's end or at its ")", before the next item's name.
bool InParameterList(const Workspace& w, const Document& d, size_t at, std::string& path) {
  const auto check = w.checks.find(d.path);
  if (check == w.checks.end()) return false;
  const TextIndex text(d.checked);
  const NamedFile* last = nullptr;
  size_t open = 0;
  for (const NamedFile& n : check->second.named) {
    if (n.kind != NamedKind::kTemplate) continue;
    size_t from, to;
    NamedBytes(text, n, from, to);
    // The list counts only when "(" directly follows the name and the byte lies after it on the
    // same line.
    if (to >= d.checked.size() || d.checked[to] != '(' || at <= to || at > LineEndOf(text, to)) continue;
    // The named items need not come in order of position, so the rightmost opening is kept.
    if (last == nullptr || to > open) {
      last = &n;
      open = to;
    }
  }
  // With no ")" ahead find gives npos, which is above any offset, so a list still being typed is
  // accepted. In "a.txt(N=1)" bytes 6 to 9 are inside and byte 10 is not.
  if (last == nullptr || d.checked.find(')', open) < at) return false;
  path = last->path;
  return true;
}

Json ParameterItems(const Workspace& w, const std::string& path) {
  std::vector<std::string> values, flags;
  MarkerNames(MarkersOf(TextOf(w, path)), values, flags);
  Json items = Json::array();
  // A value's name is inserted with "=" so that its value can be typed next; a flag is inserted as
  // its label.
  for (const std::string& v : values)
    items.push_back({{"label", v}, {"kind", kKindField}, {"detail", In(w, kValueDetail)}, {"insertText", v + "="}});
  for (const std::string& f : flags) items.push_back({{"label", f}, {"kind", kKindField}, {"detail", In(w, kFlagDetail)}});
  return items;
}

// The files of the folder that the name being typed leads to, from the
// script's folder; the name begins after the line's start, a space, "=",
// "," or "(".
Json FileItems(const Document& d, size_t at) {
  size_t begin = at;
  while (begin > 0 && d.checked[begin - 1] != '\n' && d.checked[begin - 1] != ' ' && d.checked[begin - 1] != '=' &&
         d.checked[begin - 1] != ',' && d.checked[begin - 1] != '"')
    --begin;
  const std::string typed = d.checked.substr(begin, at - begin);
  const size_t slash = typed.rfind('/');
  // Only the part up to the last slash picks the folder: "sub/te" lists "sub/" beneath the
  // script's folder. The "te" does not narrow the list here.
  const std::string folder = d.path.substr(0, d.path.rfind('/') + 1) + (slash == std::string::npos ? "" : typed.substr(0, slash + 1));
  Json items = Json::array();
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened, such as one half typed, gives an empty list and no error.
  if (dir == nullptr) return items;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name[0] == '.') continue;
    struct stat st;
    // stat follows links, so a link to a folder is shown as a folder; an entry that cannot be
    // examined is shown as a file.
    const bool isFolder = stat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    items.push_back({{"label", isFolder ? name + "/" : name}, {"kind", isFolder ? kKindFolder : kKindFile}});
  }
  closedir(dir);
  return items;
}

}  // namespace

// An open document gives its checked text, so offsets agree with those of a check. A file that
// cannot be read gives an empty text, and so no markers.
std::string TextOf(const Workspace& w, const std::string& path) {
  if (const Document* d = w.documents.ByPath(path)) return d->checked;
  std::string text;
  return DiskText(w.host, w.disk, path, text) ? text : std::string();
}

void NamedBytes(const TextIndex& text, const NamedFile& n, size_t& from, size_t& to) {
  from = CheckerOffset(text, LineEnds::kCrLf, n.line, n.column);
  size_t length = n.name.size();
  // A literal's name is held without its percent signs, so "ab" takes four bytes. For a quoted
  // name the start moves past the opening quote instead, leaving the length unchanged.
  if (n.kind == NamedKind::kLiteral)
    length += 2;  // with its percent signs
  else if (from < text.text.size() && text.text[from] == '"')
    ++from;
  // The range never runs past the end of its line.
  to = std::min(from + length, LineEndOf(text, from));
}

Json HoverAt(const Workspace& w, const Document& d, size_t at) {
  const auto check = w.checks.find(d.path);
  const TextIndex text(d.checked);
  if (check != w.checks.end()) {
    for (const NamedFile& n : check->second.named) {
      size_t from, to;
      NamedBytes(text, n, from, to);
      // The end is included, so a cursor just behind a name's last letter still finds it.
      if (at < from || at > to) continue;
      std::string markdown;
      if (n.kind == NamedKind::kTarget) markdown = In(w, kTargetIs) + Code(n.name) + In(w, kTargetAfter);
      if (n.kind == NamedKind::kSource) markdown = In(w, kCopyIs) + Code(n.name) + In(w, kCopyAfter);
      if (n.kind == NamedKind::kLiteral) markdown = In(w, kLiteralIs) + Code(n.name);
      if (n.kind == NamedKind::kTemplate) markdown = TemplateHover(w, text, n, from);
      return HoverJson(text, markdown, from, to);
    }
    // A script ends here with JSON null and is never searched for markers.
    return nullptr;
  }
  for (const MarkerAt& m : MarkersOf(d.checked))
    if (at >= m.from && at < m.to) return HoverJson(text, MarkerHover(w, d, m), m.from, m.to);
  return nullptr;
}

// The parameter list is tried first, because file names are the fallback for every other place.
Json CompletionAt(const Workspace& w, const Document& d, size_t at) {
  std::string path;
  if (InParameterList(w, d, at, path)) return ParameterItems(w, path);
  return FileItems(d, at);
}
