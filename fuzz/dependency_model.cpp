#include "fuzz/dependency_model.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Bytes that make or ninja read as more than a part of a name wherever they
// stand in a rule, and that no escape of either carries.
constexpr char kNeverCarried[] = "\"&'*;<>?^`|=%";

struct Rule {
  std::string target;
  std::vector<std::string> prerequisites;
};

// One name, as make and ninja read it back, up to a space or colon that
// ends it; false for what neither reads as a name: a comment, a lone "$", a
// control byte, a byte no escape carries, a backslash that makes the line go
// on, an escape written where a name has no such byte.
bool ReadName(const std::string& line, size_t& i, std::string& name) {
  while (i < line.size()) {
    const unsigned char c = line[i];
    if (c == ' ' || c == ':') return true;
    if (c == '\\') {
      size_t run = 0;
      while (i < line.size() && line[i] == '\\') ++run, ++i;
      if (i == line.size()) return false;
      if (line[i] == ' ') {
        // An odd run keeps the space in the name and halves before it.
        name.append(run / 2, '\\');
        if (run % 2 == 0) return true;
        name += ' ';
        ++i;
      } else if (line[i] == '#' || line[i] == ':') {
        if (run != 1) return false;
        name += line[i++];
      } else {
        name.append(run, '\\');
      }
      continue;
    }
    if (c == '$') {
      if (i + 1 == line.size() || line[i + 1] != '$') return false;
      name += '$';
      i += 2;
      continue;
    }
    if (c == '#' || c < 32 || c == 127 || strchr(kNeverCarried, c) != nullptr) return false;
    name += static_cast<char>(c);
    ++i;
  }
  return true;
}

// "TARGET:" and then " NAME" for each prerequisite.
bool ReadRule(const std::string& line, Rule& rule) {
  size_t i = 0;
  if (!ReadName(line, i, rule.target) || rule.target.empty() || i == line.size() || line[i] != ':') return false;
  ++i;
  while (i < line.size()) {
    if (line[i] != ' ') return false;
    ++i;
    std::string name;
    if (!ReadName(line, i, name) || name.empty()) return false;
    rule.prerequisites.push_back(name);
  }
  return true;
}

bool ReadRules(const std::string& file, std::vector<Rule>& rules) {
  for (size_t start = 0; start < file.size();) {
    const size_t end = file.find('\n', start);
    if (end == std::string::npos) return false;
    Rule rule;
    if (!ReadRule(file.substr(start, end - start), rule)) return false;
    rules.push_back(rule);
    start = end + 1;
  }
  return true;
}

// A name as a note shows it: each control byte as "^" and a letter.
std::string Shown(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      shown += '^';
      shown += u == 127 ? '?' : static_cast<char>(u + 64);
    } else {
      shown += c;
    }
  }
  return shown;
}

// The names told as left out, as shown; false when standard error holds
// anything but such notes. A name's "^" shows as a control byte does, so two
// names may share a shown form.
bool ReadNotes(const std::string& errors, const std::string& fileName, std::set<std::string>& noted) {
  const std::string before = "pelmoran: ";
  const std::string after = " nelze zapsat do souboru zavislosti " + Shown(fileName) + "; vynechavam ho";
  for (size_t start = 0; start < errors.size();) {
    const size_t end = errors.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = errors.substr(start, end - start);
    if (line.size() <= before.size() + after.size() || line.compare(0, before.size(), before) != 0 ||
        line.compare(line.size() - after.size(), after.size(), after) != 0)
      return false;
    noted.insert(line.substr(before.size(), line.size() - before.size() - after.size()));
    start = end + 1;
  }
  return true;
}

// One command of the run: it begins with the creation of the temporary
// output, asks for the short name of each source in turn, and ends with the
// output moved to its target, removed because it failed, or, for the
// console or a name the host cannot take, neither.
struct Command {
  std::vector<std::string> sources;
  std::string target;
  bool moved = false;
  bool failed = false;
};

std::vector<Command> Commands(const std::vector<MemoryEvent>& record) {
  const std::string temporary = "VYSTUP.$$$";
  std::vector<Command> commands;
  for (const MemoryEvent& event : record) {
    if (event.call == MemoryCall::kCreateDraft) break;  // the dependency file's own reading
    if (event.call == MemoryCall::kCreate && event.name == temporary) commands.emplace_back();
    if (commands.empty()) continue;
    Command& command = commands.back();
    if (event.call == MemoryCall::kShortName && !event.name.empty()) command.sources.push_back(event.name);
    if (event.call == MemoryCall::kRename && event.name == temporary) {
      command.target = event.to;
      command.moved = true;
    }
    if (event.call == MemoryCall::kRemoveOwn && event.name == temporary) command.failed = true;
  }
  return commands;
}

}  // namespace

const char* DependencyMismatch(const std::string& file, const std::vector<MemoryEvent>& record,
                               const std::string& standardError, const std::string& script,
                               const std::string& fileName) {
  std::vector<Rule> rules;
  if (!ReadRules(file, rules)) return "a line is cut or malformed";
  std::set<std::string> noted;
  if (!ReadNotes(standardError, fileName, noted)) return "standard error holds more than notes of names left out";
  auto leftOut = [&](const std::string& name) { return noted.count(Shown(name)) != 0; };

  // The commands' rules, then the empty ones.
  size_t ruled = 0;
  while (ruled < rules.size() && !rules[ruled].prerequisites.empty()) ++ruled;
  std::vector<std::string> empty;
  for (size_t i = ruled; i < rules.size(); ++i) {
    if (!rules[i].prerequisites.empty()) return "a command's rule after an empty rule";
    empty.push_back(rules[i].target);
  }
  for (size_t i = 0; i < ruled; ++i) {
    if (rules[i].prerequisites[0] != script) return "the script is not the first prerequisite of a rule";
    if (leftOut(rules[i].target)) return "a rule for a target left out";
    for (const std::string& name : rules[i].prerequisites) {
      if (leftOut(name)) return "a prerequisite left out";
      if (name != script && std::count(empty.begin(), empty.end(), name) != 1)
        return "a prerequisite without exactly one empty rule";
    }
  }

  // Each source the run named, once, in the order it first came, but the
  // script and a name left out: these are the empty rules.
  const std::vector<Command> commands = Commands(record);
  std::vector<std::string> given;
  for (const Command& command : commands)
    for (const std::string& source : command.sources)
      if (source != script && !leftOut(source) && std::find(given.begin(), given.end(), source) == given.end())
        given.push_back(source);
  if (empty != given) return "the empty rules are not the sources the run named";

  // Each command whose output went to its target has the next rule, for
  // that target, with the sources it named, or its target was left out; a
  // command for the console has none. A failed output leaves its target
  // unknown, and so which rule is its.
  if (std::any_of(commands.begin(), commands.end(), [](const Command& c) { return c.failed; })) return nullptr;
  size_t next = 0;
  for (const Command& command : commands) {
    if (!command.moved) continue;
    if (next < ruled && rules[next].target == command.target) {
      std::vector<std::string> wanted = {script};
      for (const std::string& source : command.sources)
        if (!leftOut(source)) wanted.push_back(source);
      if (rules[next].prerequisites != wanted) return "a rule's prerequisites are not its command's sources";
      ++next;
    } else if (!leftOut(command.target)) {
      return "a target the run wrote has no rule, and no note says it was left out";
    }
  }
  if (next != ruled) return "a rule for a target the run did not name";
  return nullptr;
}
