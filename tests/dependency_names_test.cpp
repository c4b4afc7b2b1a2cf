// The names in a dependency file, as GNU make and ninja read them back: for
// every byte and for the sequences either of them treats specially, a
// target or a source the script names is read as that name, byte for byte,
// or it is left out whole, with one note on standard error. The names they
// read are what each reports: make runs a recipe for every file it visits,
// which writes $@ to a log, in the order it visits them; ninja tells the
// inputs it recorded (deps = gcc), and refuses a depfile whose targets are
// not the outputs the build declares.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

struct NameRow {
  std::string name;
  bool written;      // false: make or ninja would read another name, so it is left out
  std::string seen;  // what both read, where it is not the name: the same file in their spelling
};

// Every byte in the middle of a name, then the places and sequences that
// matter: a run of backslashes before a space, a backslash before a byte
// that needs an escape, a name's first and last byte, make's own names.
std::vector<NameRow> Rows() {
  // First, where the lines have room for them: the longest names a script
  // line holds, every byte or most of them doubled.
  std::vector<NameRow> rows = {
      {std::string(230, 'a') + std::string(15, '\\') + " x", true, ""},
      {std::string(250, '$'), true, ""},
      {std::string(250, '#'), true, ""},
  };
  const std::string uncarried = "&'*;<>?^`|=%";
  for (int b = 1; b < 256; ++b) {
    // CR ends the script's line, Ctrl-Z its text, a quote the quoted name.
    if (b == '\r' || b == 26 || b == '"') continue;
    const char c = static_cast<char>(b);
    const bool written = b >= 32 && b != 127 && uncarried.find(c) == std::string::npos;
    rows.push_back({std::string("n") + c + "z", written, ""});
  }
  const std::vector<NameRow> sequences = {
      {"C:x", true, ""},  // no drive where the separator is "/"
      {":x", true, ""},
      {"a::b", true, ""},
      {"#x", true, ""},
      {"$", true, ""},
      {"$$x", true, ""},
      {"x$#y", true, ""},
      {"x$:y", true, ""},
      {"$(x)y", true, ""},
      {"a\\z", true, ""},
      {"a\\\\z", true, ""},
      {"\\x", true, ""},
      {"a\\ b", true, ""},
      {"a\\\\ b", true, ""},
      {"a\\\\\\ b", true, ""},
      {"a$ b", true, ""},
      {"include x", true, ""},
      {"define x", true, ""},
      {"-x", true, ""},
      {"a(m", true, ""},
      {"a[b", true, ""},
      {"a]b", true, ""},
      {"x~", true, ""},
      {".htaccess", true, ""},
      {"./DOT.TXT", true, "DOT.TXT"},
      {"a\\#b", false, ""},
      {"a\\:b", false, ""},
      {"a\\$b", false, ""},
      {"ab\\", false, ""},
      {"ab\\\\", false, ""},
      {"ab:", false, ""},
      {"~x", false, ""},
      {"~", false, ""},
      {"-lm", false, ""},
      {"ar(m)", false, ""},
      {"(m)", false, ""},
      {"a[b]c", false, ""},
      {".PHONY", false, ""},
      {".SECONDEXPANSION", false, ""},
      {".c", false, ""},
      {".c.o", false, ""},
      {"a:;touch${IFS}PWNED", false, ""},
      {"x;touch${IFS}PWNED", false, ""},
      {"l\nf", false, ""},
      {"a;b", false, ""},  // again: told once
  };
  rows.insert(rows.end(), sequences.begin(), sequences.end());
  for (NameRow& row : rows)
    if (row.seen.empty()) row.seen = row.name;
  return rows;
}

// A quoted target loses the spaces at its ends; a quoted source ends at a
// space, a parenthesis or a comma. ninja compares a depfile's targets with
// the outputs in their own spelling, which "./" is not, so such a name is
// tried as a source alone.
bool TargetName(const std::string& name) {
  return name.front() != ' ' && name.back() != ' ' && name.rfind("./", 0) != 0;
}
bool SourceName(const std::string& name) { return name.find_first_of(" (,") == std::string::npos; }

// The note for a name left out, its control bytes shown as ^J and the like.
std::string Note(const std::string& name, const std::string& file) {
  std::string shown;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    shown += b < 32 || b == 127 ? std::string("^") + static_cast<char>(b == 127 ? '?' : b + 64) : std::string(1, c);
  }
  return "pelmoran: " + shown + " nelze zapsat do souboru zavislosti " + file + "; vynechavam ho\n";
}

std::string NinjaPath(const std::string& name) {
  std::string out;
  for (const char c : name) {
    if (c == '$' || c == ' ' || c == ':') out += '$';
    out += c;
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  return lines;
}

// A rule as the script gives it: its target and its sources.
struct Rule {
  std::string target;
  std::vector<std::string> sources;
};

class DependencyNames : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::path(PELMORAN_BINARY_DIR) / "dependency-names-work" /
            ::testing::UnitTest::GetInstance()->current_test_info()->name())
               .string();
    FreshDir(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) RemoveDir(dir_);
  }

  ToolRun Run(const std::string& where, const std::string& binary, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}) {
    ToolCall call;
    call.binary = binary;
    call.args = args;
    call.env = {"MAKEFLAGS=", "MFLAGS=", "MAKELEVEL="};
    call.env.insert(call.env.end(), env.begin(), env.end());
    call.dir = where;
    call.tag = fs::path(binary).filename().string();
    if (binary != PELMORAN_BINARY_DIR "/pelmoran") call.stackLimit = -1;
    return RunTool(call);
  }

  // The script in a folder of its own, run with --deps; the dependency file
  // it wrote, and the run.
  ToolRun WriteDeps(const std::string& script, const std::string& scriptName = "S.TXT",
                    const std::vector<std::string>& env = {}) {
    const std::string run = dir_ + "/run";
    FreshDir(run);
    Spit(run + "/" + scriptName, script);
    ToolRun r = Run(run, PELMORAN_BINARY_DIR "/pelmoran", {"--batch", "--deps", "deps.d", "--", scriptName}, env);
    deps_ = Slurp(run + "/deps.d");
    scriptName_ = scriptName;
    return r;
  }

  // A folder with the script and the dependency file alone, as make or
  // ninja finds them after the targets and sources are gone.
  std::string Bare(const std::string& name) {
    const std::string where = dir_ + "/" + name;
    FreshDir(where);
    Spit(where + "/" + scriptName_, "");
    Spit(where + "/deps.d", deps_);
    return where;
  }

  // make visits each goal's prerequisites, then the goal: what it wrote to
  // its log, in order. With no recipe for it, make must find a rule for
  // every prerequisite, the empty rules of the sources among them.
  void ExpectMakeReads(const std::vector<Rule>& rules) {
    std::vector<std::string> goals = {"--"}, visits;
    std::set<std::string> visited;
    for (const Rule& rule : rules) {
      goals.push_back(rule.target);
      for (const std::string& source : rule.sources)
        if (visited.insert(source).second) visits.push_back(source);
      if (visited.insert(rule.target).second) visits.push_back(rule.target);
    }
    const std::string logged = Bare("make");
    Spit(logged + "/Makefile", "include deps.d\n%::\n\t$(file >>seen.log,$@)\n");
    const ToolRun made = Run(logged, "make", goals);
    EXPECT_EQ(made.status, 0) << made.errors;
    EXPECT_EQ(Lines(Slurp(logged + "/seen.log")), visits);
    // Nothing else ran: no file but these.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(logged)) files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{scriptName_, "deps.d", "Makefile", "seen.log"}));

    const std::string plain = Bare("make-plain");
    Spit(plain + "/Makefile", "include deps.d\n");
    const ToolRun ruled = Run(plain, "make", goals);
    EXPECT_EQ(ruled.status, 0) << ruled.errors;
  }

  // ninja records every prerequisite as an input of the build that wrote
  // the file, in order, each once.
  void ExpectNinjaInputs(const std::vector<Rule>& rules) {
    std::vector<std::string> inputs = {scriptName_};
    std::set<std::string> seen = {scriptName_};
    for (const Rule& rule : rules)
      for (const std::string& source : rule.sources)
        if (seen.insert(source).second) inputs.push_back(source);
    const std::string where = Bare("ninja-deps");
    fs::rename(where + "/deps.d", where + "/written.d");
    Spit(where + "/build.ninja",
         "rule deps\n  command = cp written.d deps.d && touch OUT\n  depfile = deps.d\n  deps = gcc\n"
         "build OUT: deps\n");
    const ToolRun built = Run(where, "ninja", {});
    ASSERT_EQ(built.status, 0) << built.console;
    const ToolRun told = Run(where, "ninja", {"-t", "deps", "OUT"});
    std::vector<std::string> recorded;
    for (const std::string& line : Lines(told.console))
      if (line.rfind("    ", 0) == 0) recorded.push_back(line.substr(4));
    EXPECT_EQ(recorded, inputs);
  }

  // ninja reads a depfile's targets as outputs of the build, the first one
  // first; another name is an error, or a reason to build again.
  void ExpectNinjaTargets(const std::vector<Rule>& rules) {
    std::string outputs;
    for (const Rule& rule : rules) {
      outputs += ' ';
      outputs += NinjaPath(rule.target);
    }
    const std::string where = Bare("ninja-targets");
    Spit(where + "/build.ninja", "rule deps\n  command = true\n  depfile = deps.d\nbuild" + outputs + ": deps\n");
    const ToolRun explained = Run(where, "ninja", {"-n", "-d", "explain"});
    EXPECT_EQ(explained.status, 0) << explained.console << explained.errors;
    EXPECT_EQ(explained.errors.find("depfile"), std::string::npos) << explained.errors;
  }

  std::string dir_;
  std::string deps_;
  std::string scriptName_;
};

bool Have(const char* tool) { return fs::exists(std::string("/usr/bin/") + tool); }

// Each row a target of its own, with a source of its own; a target left out
// has no source, so that nothing of its rule is left.
struct TargetScript {
  std::string script;
  std::vector<Rule> rules;  // as make and ninja must read them
  std::string notes;
};

TargetScript Targets() {
  TargetScript t;
  std::set<std::string> told;
  int n = 0;
  for (const NameRow& row : Rows()) {
    if (!TargetName(row.name)) continue;
    if (!row.written) {
      t.script += Crlf({"\"" + row.name + "\"=%x%"});
      if (told.insert(row.name).second) t.notes += Note(row.name, "deps.d");
      continue;
    }
    std::string source = "S";
    source += std::to_string(++n);
    t.script += Crlf({"\"" + row.name + "\"=" + source});
    t.rules.push_back({row.seen, {source}});
  }
  return t;
}

// Each row the source of a plain target.
TargetScript Sources() {
  TargetScript t;
  std::set<std::string> told;
  int n = 0;
  for (const NameRow& row : Rows()) {
    if (!SourceName(row.name)) continue;
    std::string target = "P";
    target += std::to_string(++n);
    t.script += Crlf({target + "=\"" + row.name + "\""});
    if (row.written) {
      t.rules.push_back({target, {row.seen}});
    } else {
      t.rules.push_back({target, {}});
      if (told.insert(row.name).second) t.notes += Note(row.name, "deps.d");
    }
  }
  return t;
}

TEST_F(DependencyNames, EachNameLeftOutIsToldOnce) {
  for (const TargetScript& t : {Targets(), Sources()}) {
    const ToolRun run = WriteDeps(t.script);
    EXPECT_EQ(run.status, 1);  // the sources are not there
    EXPECT_EQ(run.errors, t.notes);
    EXPECT_FALSE(deps_.empty());
  }
}

TEST_F(DependencyNames, TheNoteSpeaksTheUsersLanguage) {
  const ToolRun run = WriteDeps(Crlf({"\"a;b\" = %x%"}), "S.TXT", {"LANG=en_US.UTF-8"});
  EXPECT_EQ(run.errors, "pelmoran: a;b cannot be written in the dependency file deps.d; it is left out\n");
  EXPECT_EQ(deps_, "");
}

TEST_F(DependencyNames, MakeReadsEveryTargetAndSourceAsTheScriptNamesIt) {
  if (!Have("make")) GTEST_SKIP() << "needs GNU make (apt-get install make)";
  for (const TargetScript& t : {Targets(), Sources()}) {
    WriteDeps(t.script);
    ExpectMakeReads(t.rules);
  }
}

TEST_F(DependencyNames, NinjaReadsEveryTargetAndSourceAsTheScriptNamesIt) {
  if (!Have("ninja")) GTEST_SKIP() << "needs ninja (apt-get install ninja-build)";
  for (const TargetScript& t : {Targets(), Sources()}) {
    WriteDeps(t.script);
    ExpectNinjaInputs(t.rules);
    ExpectNinjaTargets(t.rules);
  }
}

// A name that would end make's rule line and start a recipe runs nothing:
// not as the first target, make's default goal, nor as a source.
TEST_F(DependencyNames, NoNameRunsACommandInMake) {
  if (!Have("make")) GTEST_SKIP() << "needs GNU make (apt-get install make)";
  for (const char* line : {"\"a:;touch${IFS}PWNED\" = %x%", "A.TXT = \"x;touch${IFS}PWNED\", B.TXT"}) {
    WriteDeps(Crlf({line, "C.TXT = %c%"}));
    const std::string where = Bare("make");
    Spit(where + "/Makefile", "include deps.d\n");
    const ToolRun made = Run(where, "make", {});
    EXPECT_EQ(made.status, 0) << line << "\n" << made.errors;
    for (const auto& entry : fs::directory_iterator(where))
      EXPECT_EQ(entry.path().filename().string().find("PWNED"), std::string::npos) << entry.path();
  }
}

// The script is a prerequisite of every rule: a name with bytes to escape
// is read as it is, and one make or ninja cannot read is left out of every
// rule, with one note.
TEST_F(DependencyNames, TheScriptsNameInEveryRule) {
  const std::string script = Crlf({"A.TXT = B.TXT", "C.TXT = %c%"});
  WriteDeps(script, "a$#c:d\\x.TXT");
  const std::vector<Rule> rules = {{"A.TXT", {"B.TXT"}}, {"C.TXT", {}}};
  if (Have("make")) ExpectMakeReads(rules);
  if (Have("ninja")) ExpectNinjaInputs(rules);

  const ToolRun run = WriteDeps(script, "s;x.TXT");
  EXPECT_EQ(run.errors, Note("s;x.TXT", "deps.d"));
  EXPECT_EQ(deps_, "A.TXT: B.TXT\nC.TXT:\nB.TXT:\n");
}

}  // namespace
