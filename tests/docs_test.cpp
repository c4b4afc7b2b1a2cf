// The guide TROB.TXT and the README: every marked example is checked and run
// as typed, and must pass the checker and give the outputs the text promises; the guide is a DOS text file
// and names every fixed text that the tool writes to the log or the console.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kRoot = PELMORAN_SOURCE_DIR;

// The words of a line, split at blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::stringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct Example {
  std::string title;
  std::vector<std::pair<std::string, std::string>> files;  // the first is the script
  std::vector<std::pair<std::string, std::string>> expected;
};

std::vector<std::string> Lines(const std::string& text, const std::string& eol) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(eol, start)) != std::string::npos; start = end + eol.size())
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The guide's examples: "Priklad N" opens one; ".-- soubor NAME" and
// ".-- vysledek NAME" open a file, "| " begins each of its lines, and "'--"
// ends it ("'-- bez konce radku": the last line has no line end).
std::vector<Example> GuideExamples() {
  std::vector<Example> examples;
  std::vector<std::string> lines = Lines(Slurp(kRoot + "/TROB.TXT"), "\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Priklad ", 0) == 0) examples.push_back({lines[i], {}, {}});
    const std::vector<std::string> w = Words(lines[i]);
    if (w.size() != 3 || w[0] != ".--" || (w[1] != "soubor" && w[1] != "vysledek")) continue;
    std::string body;
    for (++i; i < lines.size() && lines[i].rfind("'--", 0) != 0; ++i)
      body += (lines[i].size() > 2 ? lines[i].substr(2) : std::string()) + "\r\n";
    if (i < lines.size() && lines[i] == "'-- bez konce radku" && body.size() >= 2) body.resize(body.size() - 2);
    auto& list = w[1] == "soubor" ? examples.back().files : examples.back().expected;
    list.emplace_back(w[2], body);
  }
  return examples;
}

// The README's examples: "<!-- example TITLE -->" opens one, and
// "<!-- file NAME -->" or "<!-- expect NAME -->" (with "noeol" for a last
// line without a line end) names the fenced block that follows.
std::vector<Example> ReadmeExamples() {
  std::vector<Example> examples;
  std::vector<std::string> lines = Lines(Slurp(kRoot + "/README.md"), "\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> w = Words(lines[i]);
    if (w.size() < 4 || w[0] != "<!--" || w.back() != "-->") continue;
    const bool noeol = w.size() == 5 && w[3] == "noeol";
    if (w[1] == "example") {
      examples.push_back({w[2], {}, {}});
      continue;
    }
    if (w[1] != "file" && w[1] != "expect") continue;
    while (++i < lines.size() && lines[i].rfind("```", 0) != 0) {
    }
    std::string body;
    for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) body += lines[i] + "\r\n";
    if (noeol && body.size() >= 2) body.resize(body.size() - 2);
    auto& list = w[1] == "file" ? examples.back().files : examples.back().expected;
    list.emplace_back(w[2], body);
  }
  return examples;
}

// The name under which an example shows what --check says of it.
const std::string kFindings = "--check";

// The checker's lines end in LF alone on POSIX.
std::string Lf(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

void RunExamples(const std::vector<Example>& examples, const std::string& where) {
  ASSERT_FALSE(examples.empty()) << "no examples found in " << where;
  int n = 0;
  for (const Example& e : examples) {
    ASSERT_FALSE(e.files.empty()) << e.title;
    ASSERT_FALSE(e.expected.empty()) << e.title << " promises nothing";
    const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "docs-work" / (where + std::to_string(++n));
    FreshDir(dir);
    for (const auto& [name, bytes] : e.files) Spit(dir + "/" + name, bytes);
    // A documented example is a clean script: the checker finds nothing in it
    // in either mode, and touches nothing; an example that shows a trap
    // shows the checker's findings too, as "--check".
    std::string findings;
    for (const auto& [name, bytes] : e.expected)
      if (name == kFindings) findings = Lf(bytes);
    const auto before = FilesIn(dir);
    for (const char* binary : {"/pelmoran", "/pelmoran-nolfn"}) {
      ToolCall check;
      check.binary = PELMORAN_BINARY_DIR + std::string(binary);
      check.args = {"--check", e.files.front().first};
      check.dir = dir;
      ToolRun checked = RunTool(check);
      EXPECT_EQ(checked.status, findings.empty() ? 0 : 1) << e.title << binary;
      EXPECT_EQ(checked.console, findings) << e.title << binary;
      EXPECT_EQ(FilesIn(dir), before) << e.title << binary;
    }
    ToolCall call;
    call.binary = PELMORAN_BINARY_DIR "/pelmoran-nolfn";
    call.args = {e.files.front().first};
    call.dir = dir;
    ToolRun run = RunTool(call);
    EXPECT_EQ(run.status, 0) << e.title;
    EXPECT_NE(run.console.find("Hotovo, vse v poradku."), std::string::npos) << e.title << "\n" << run.console;
    for (const auto& [name, bytes] : e.expected) {
      if (name != kFindings) {
        EXPECT_EQ(Slurp(dir + "/" + name), bytes) << e.title << ": " << name;
      }
    }
    if (!::testing::Test::HasFailure()) RemoveDir(dir);
  }
}

TEST(Guide, ExamplesWorkAsTyped) { RunExamples(GuideExamples(), "guide"); }

TEST(Readme, ExamplesWorkAsTyped) { RunExamples(ReadmeExamples(), "readme"); }

TEST(Guide, IsADosTextFile) {
  const std::string text = Slurp(kRoot + "/TROB.TXT");
  ASSERT_FALSE(text.empty());
  int line = 1;
  size_t column = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a lone CR in line " << line;
      ++i;
      ++line;
      column = 0;
      continue;
    }
    ASSERT_NE(c, '\n') << "an LF without CR in line " << line;
    ASSERT_TRUE(c >= 32 && c < 127) << "not plain ASCII in line " << line;
    ASSERT_LE(++column, 78u) << "line " << line << " is too long";
  }
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Every fixed text of the tool's catalogue, as the code declares it: the
// run's texts, in Czech alone, and the checker's, in Czech and in English.
struct Catalogue {
  std::vector<std::string> czech, english;
};

// The string literals from at up to the next semicolon, joined; a comma
// between two of them begins the next text.
std::vector<std::string> Literals(const std::string& code, size_t at) {
  std::vector<std::string> texts(1);
  for (size_t i = at; i < code.size() && code[i] != ';'; ++i) {
    if (code[i] == ',') texts.emplace_back();
    if (code[i] != '"') continue;
    for (++i; code[i] != '"'; ++i) texts.back() += code[i];
  }
  return texts;
}

Catalogue TextsOf(const std::vector<std::string>& folders) {
  Catalogue catalogue;
  for (const std::string& folder : folders) {
    for (auto& entry : fs::directory_iterator(kRoot + "/" + folder)) {
      const std::string path = entry.path().string();
      if (path.find("_test.cpp") != std::string::npos) continue;
      // constexpr char kName[] = "text"; and constexpr UserText kName =
      // {"text", "text"};, where a text may go on as a second literal.
      const std::string code = Slurp(path);
      for (size_t at = 0; (at = code.find("constexpr char k", at)) != std::string::npos; ++at)
        catalogue.czech.push_back(Literals(code, at).front());
      for (size_t at = 0; (at = code.find("constexpr UserText k", at)) != std::string::npos; ++at) {
        const std::vector<std::string> texts = Literals(code, code.find('{', at));
        EXPECT_EQ(texts.size(), 2u) << path << " at " << code.substr(at, 40);
        if (texts.size() != 2) continue;
        catalogue.czech.push_back(texts[0]);
        catalogue.english.push_back(texts[1]);
      }
    }
  }
  return catalogue;
}

void ExpectNamed(const std::string& document, const std::string& where, const std::vector<std::string>& texts) {
  ASSERT_GT(texts.size(), 30u);
  for (std::string text : texts) {
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty() || text == "." || text == "TROB.LOG") continue;
    EXPECT_NE(document.find(text), std::string::npos) << where << " does not name \"" << text << "\"";
  }
}

TEST(Guide, NamesEveryFixedText) {
  ExpectNamed(Slurp(kRoot + "/TROB.TXT"), "TROB.TXT", TextsOf({"run", "script", "compose", "check"}).czech);
}

// The README explains every finding of the checker in English, beside its
// text in both languages.
TEST(Readme, NamesEveryFinding) {
  const Catalogue findings = TextsOf({"check"});
  const std::string readme = Slurp(kRoot + "/README.md");
  ExpectNamed(readme, "README.md", findings.czech);
  ExpectNamed(readme, "README.md", findings.english);
}

// The manual lists every finding as an English reader sees it.
TEST(Manual, NamesEveryFinding) {
  ExpectNamed(Slurp(kRoot + "/pelmoran.1"), "pelmoran.1", TextsOf({"check"}).english);
}

// Every option that --help names is described in the manual (in its roff
// form), the README and the guide.
TEST(Docs, NameEveryOptionOfTheHelp) {
  ToolCall help;
  help.binary = PELMORAN_BINARY_DIR "/pelmoran";
  help.args = {"--help"};
  help.dir = PELMORAN_BINARY_DIR;
  const ToolRun run = RunTool(help);
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> options;
  for (std::string word : Words(run.console)) {
    while (!word.empty() && !isalpha(static_cast<unsigned char>(word.back()))) word.pop_back();
    if (word.rfind("--", 0) == 0 && word.size() > 2) options.push_back(word);
  }
  ASSERT_GE(options.size(), 5u) << run.console;
  const std::string manual = Slurp(kRoot + "/pelmoran.1");
  const std::string readme = Slurp(kRoot + "/README.md");
  const std::string guide = Slurp(kRoot + "/TROB.TXT");
  for (const std::string& option : options) {
    EXPECT_NE(manual.find("\\-\\-" + option.substr(2)), std::string::npos) << "pelmoran.1 lacks " << option;
    EXPECT_NE(readme.find("`" + option), std::string::npos) << "README.md lacks " << option;
    EXPECT_NE(guide.find(option), std::string::npos) << "TROB.TXT lacks " << option;
  }
}

// The mail merge's generator makes the bundled script of the bundled
// addresses, byte for byte, CR LF line ends included.
TEST(Examples, TheLettersGeneratorWritesTheBundledScript) {
  if (!std::filesystem::exists("/usr/bin/awk")) GTEST_SKIP() << "needs awk";
  const std::string letters = kRoot + "/examples/letters";
  ToolCall generate;
  generate.binary = "awk";
  generate.args = {"-f", letters + "/DOPISY.AWK", letters + "/ADRESY.CSV"};
  generate.dir = PELMORAN_BINARY_DIR;
  generate.tag = "letters";
  generate.stackLimit = -1;
  const ToolRun run = RunTool(generate);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.console, Slurp(letters + "/DOPISY.TXT"));
}

// The manual renders without a stray escape: no roff sequence shows in the
// text a reader sees (the one backslash there is in an example command).
TEST(Docs, TheManualRendersWithoutAStrayEscape) {
  if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "needs groff (apt-get install groff-base)";
  ToolCall render;
  render.binary = "groff";
  render.args = {"-man", "-Tutf8", kRoot + "/pelmoran.1"};
  render.dir = PELMORAN_BINARY_DIR;
  render.tag = "manual";  // beside the --help run of the test before, which may run at once
  render.stackLimit = -1;
  const ToolRun run = RunTool(render);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  ASSERT_NE(run.console.find("pelmoran"), std::string::npos);
  for (const char* sequence : {"\\f", "\\(", "\\*", "\\-", "\\e", "\\&", "\\\\"})
    EXPECT_EQ(run.console.find(sequence), std::string::npos) << "the rendered manual shows " << sequence;
}

}  // namespace
