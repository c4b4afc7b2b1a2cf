// The guides: TROB.TXT, the README and docs/. Every marked example is checked
// and run as typed, and must give the findings and the outputs the text
// promises; TROB.TXT is a DOS text file; the guides name every fixed text
// that the tool writes; the manual renders cleanly; the README's make rule
// builds what it says.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check/finding_codes.h"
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

// The examples of a Markdown file: "<!-- example TITLE -->" opens one, and
// "<!-- file NAME -->" or "<!-- expect NAME -->" names the fenced block that
// follows, whose lines end in CR LF, or in LF alone after "lf"; "noeol"
// marks a last line without a line end.
std::vector<Example> MarkdownExamples(const std::string& path) {
  std::vector<Example> examples;
  std::vector<std::string> lines = Lines(Slurp(path), "\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> w = Words(lines[i]);
    if (w.size() < 4 || w[0] != "<!--" || w.back() != "-->") continue;
    bool noeol = false;
    std::string eol = "\r\n";
    for (size_t k = 3; k + 1 < w.size(); ++k) {
      if (w[k] == "noeol") noeol = true;
      if (w[k] == "lf") eol = "\n";
    }
    if (w[1] == "example") {
      examples.push_back({w[2], {}, {}});
      continue;
    }
    if (w[1] != "file" && w[1] != "expect") continue;
    while (++i < lines.size() && lines[i].rfind("```", 0) != 0) {
    }
    std::string body;
    for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) body += lines[i] + eol;
    if (noeol && body.size() >= eol.size()) body.resize(body.size() - eol.size());
    auto& list = w[1] == "file" ? examples.back().files : examples.back().expected;
    list.emplace_back(w[2], body);
  }
  return examples;
}

// The name under which an example shows what --check says of it. An example
// that shows the log shows a run with errors.
const std::string kFindings = "--check";
const std::string kLog = "TROB.LOG";

// A line of notes alone leaves the checker's verdict clean.
bool HasFinding(const std::string& lines) {
  for (const std::string& line : Lines(lines, "\n"))
    if (line.find(": note: ") == std::string::npos && line.find(": poznamka: ") == std::string::npos) return true;
  return false;
}

// The checker's lines end in LF alone on POSIX.
std::string Lf(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The English documents show the findings as an English reader sees them.
const std::vector<std::string> kEnglish = {"LANG=en_US.UTF-8"};

void RunExamples(const std::vector<Example>& examples, const std::string& where,
                 const std::vector<std::string>& language = {}) {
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
    bool errors = false;
    for (const auto& [name, bytes] : e.expected) {
      if (name == kFindings) findings = Lf(bytes);
      if (name == kLog) errors = true;
    }
    const auto before = FilesIn(dir);
    for (const char* binary : {"/pelmoran", "/pelmoran-nolfn"}) {
      ToolCall check;
      check.binary = PELMORAN_BINARY_DIR + std::string(binary);
      check.args = {"--check", e.files.front().first};
      check.env = language;
      check.dir = dir;
      ToolRun checked = RunTool(check);
      EXPECT_EQ(checked.status, HasFinding(findings) ? 1 : 0) << e.title << binary;
      EXPECT_EQ(checked.console, findings) << e.title << binary;
      EXPECT_EQ(FilesIn(dir), before) << e.title << binary;
    }
    ToolCall call;
    call.binary = PELMORAN_BINARY_DIR "/pelmoran-nolfn";
    call.args = {e.files.front().first};
    call.dir = dir;
    ToolRun run = RunTool(call);
    EXPECT_EQ(run.status, 0) << e.title;
    EXPECT_NE(run.console.find(errors ? "Chybicka se vloudila!" : "Hotovo, vse v poradku."), std::string::npos)
        << e.title << "\n" << run.console;
    for (const auto& [name, bytes] : e.expected) {
      if (name != kFindings) {
        EXPECT_EQ(Slurp(dir + "/" + name), bytes) << e.title << ": " << name;
      }
    }
    if (!::testing::Test::HasFailure()) RemoveDir(dir);
  }
}

TEST(Guide, ExamplesWorkAsTyped) { RunExamples(GuideExamples(), "guide"); }

TEST(Readme, ExamplesWorkAsTyped) { RunExamples(MarkdownExamples(kRoot + "/README.md"), "readme", kEnglish); }

TEST(Docs, ExamplesWorkAsTyped) { RunExamples(MarkdownExamples(kRoot + "/docs/guide.md"), "docs", kEnglish); }

// Every relative link of the README and of docs/ leads to a file that is there.
TEST(Docs, LinksLeadToFiles) {
  std::vector<fs::path> pages = {kRoot + "/README.md"};
  for (auto& entry : fs::directory_iterator(kRoot + "/docs")) pages.push_back(entry.path());
  int links = 0;
  for (const fs::path& page : pages) {
    const std::string text = Slurp(page.string());
    for (size_t at = 0; (at = text.find("](", at)) != std::string::npos; ++at) {
      const std::string target = text.substr(at + 2, text.find(')', at) - at - 2);
      if (target.find("://") != std::string::npos || target.rfind("#", 0) == 0) continue;
      ++links;
      EXPECT_TRUE(fs::exists(page.parent_path() / target.substr(0, target.find('#'))))
          << page.filename() << " links to " << target;
    }
  }
  EXPECT_GT(links, 10);
}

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

// A text as a reader meets it, wrapped anywhere: its runs of white space
// one space each.
std::string OneSpaced(const std::string& text) {
  std::string spaced;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r';
    if (space && !spaced.empty() && spaced.back() == ' ') continue;
    spaced += space ? ' ' : c;
  }
  return spaced;
}

void ExpectNamed(const std::string& wrapped, const std::string& where, const std::vector<std::string>& texts) {
  ASSERT_GT(texts.size(), 30u);
  const std::string document = OneSpaced(wrapped);
  for (std::string text : texts) {
    text = OneSpaced(text);
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty() || text == "." || text == "TROB.LOG") continue;
    EXPECT_NE(document.find(text), std::string::npos) << where << " does not name \"" << text << "\"";
  }
}

TEST(Guide, NamesEveryFixedText) {
  ExpectNamed(Slurp(kRoot + "/TROB.TXT"), "TROB.TXT", TextsOf({"run", "script", "compose", "check"}).czech);
}

// The catalogue of findings explains every finding of the checker in
// English, next to its text in both languages.
TEST(Findings, TheCatalogueNamesEveryFinding) {
  const Catalogue findings = TextsOf({"check"});
  const std::string catalogue = Slurp(kRoot + "/docs/findings.md");
  ExpectNamed(catalogue, "docs/findings.md", findings.czech);
  ExpectNamed(catalogue, "docs/findings.md", findings.english);
}

// Every text a run writes, on the console and in the log, is explained in
// English.
TEST(Console, EveryTextOfARunIsExplained) {
  ExpectNamed(Slurp(kRoot + "/docs/console.md"), "docs/console.md",
              TextsOf({"run", "script", "compose", "support"}).czech);
}

// The manual lists every finding as an English reader sees it.
TEST(Manual, NamesEveryFinding) {
  ExpectNamed(Slurp(kRoot + "/pelmoran.1"), "pelmoran.1", TextsOf({"check"}).english);
}

// The language server's page lists every finding's code, each once: an
// editor's user looks a code up there.
TEST(Docs, TheLanguageServersPageListsEveryCode) {
  const std::string page = Slurp(kRoot + "/docs/language-server.md");
  for (int i = 0; i < static_cast<int>(FindingCode::kCount); ++i) {
    const std::string item = "\n- `" + std::string(FindingCodeName(static_cast<FindingCode>(i))) + "`\n";
    EXPECT_NE(page.find(item), std::string::npos) << "docs/language-server.md lacks " << item;
    EXPECT_EQ(page.find(item), page.rfind(item)) << "twice: " << item;
  }
}

// Every option that --help names is described in the manual (in its roff
// form), the English guide and TROB.TXT.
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
  const std::string english = Slurp(kRoot + "/docs/guide.md");
  const std::string guide = Slurp(kRoot + "/TROB.TXT");
  for (const std::string& option : options) {
    // roff writes each dash of an option as \-, so that it can be copied.
    std::string roff;
    for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(manual.find(roff), std::string::npos) << "pelmoran.1 lacks " << option;
    EXPECT_NE(english.find("`pelmoran " + option), std::string::npos) << "docs/guide.md lacks " << option;
    EXPECT_NE(guide.find(option), std::string::npos) << "TROB.TXT lacks " << option;
  }
}

// The README's make rule builds every target of its first script, rebuilds
// them when a part changes, and leaves them alone otherwise.
TEST(Readme, TheMakeRuleBuildsEveryTarget) {
  if (!fs::exists("/usr/bin/make")) GTEST_SKIP() << "needs make";
  const std::string readme = Slurp(kRoot + "/README.md");
  const size_t start = readme.find("```make\n");
  ASSERT_NE(start, std::string::npos) << "the README has no make rule";
  const size_t body = start + 8;
  const std::string rule = readme.substr(body, readme.find("```", body) - body);
  Example first;
  for (const Example& e : MarkdownExamples(kRoot + "/README.md"))
    if (e.title == "first-script") first = e;
  ASSERT_FALSE(first.files.empty()) << "the README has no first script";
  const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "docs-work" / "make";
  FreshDir(dir);
  for (const auto& [name, bytes] : first.files) Spit(dir + "/" + name, bytes);
  Spit(dir + "/Makefile", rule);
  ToolCall make;
  make.binary = "make";
  make.env = {std::string("PATH=") + PELMORAN_BINARY_DIR + ":" + getenv("PATH"), "MAKEFLAGS=", "MFLAGS=", "MAKELEVEL="};
  make.dir = dir;
  make.stackLimit = -1;
  make.tag = "make";
  ToolRun built = RunTool(make);
  ASSERT_EQ(built.status, 0) << built.console << built.errors;
  // The template and the copy are saved with LF, and so the configuration
  // files come out; only the script has CR LF.
  for (const auto& [name, bytes] : first.expected) {
    EXPECT_EQ(Slurp(dir + "/" + name), bytes) << name;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << name << " is shown with CR LF";
  }
  EXPECT_TRUE(fs::exists(dir + "/beta.conf"));
  ToolRun again = RunTool(make);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.console.find("pelmoran --strict"), std::string::npos) << "make ran the script again:\n" << again.console;
  // The template is now newer than both targets.
  const auto aged = fs::last_write_time(dir + "/SERVER.TPL") - std::chrono::seconds(10);
  fs::last_write_time(dir + "/alpha.conf", aged);
  fs::last_write_time(dir + "/beta.conf", aged);
  ToolRun changed = RunTool(make);
  EXPECT_EQ(changed.status, 0);
  EXPECT_NE(changed.console.find("pelmoran --strict"), std::string::npos) << changed.console;
  EXPECT_GT(fs::last_write_time(dir + "/beta.conf"), aged);
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// The README's ways to read the findings in an editor or CI, each tried on
// a finding at a column and one about a whole line: vim's quickfix with the
// errorformat the README gives and with vim's own, Emacs' compilation mode
// with its defaults, and the README's problem matcher, by a JavaScript regular
// expression as the CI runner uses it.
TEST(Readme, EditorsFindTheColumnOfAFinding) {
  const std::string readme = Slurp(kRoot + "/README.md");
  const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "docs-work" / "editors";
  FreshDir(dir);
  Spit(dir + "/S.TXT", "A.TXT = %a% %b%\r\n# pages\r\n");
  ToolCall check;
  check.binary = PELMORAN_BINARY_DIR "/pelmoran";
  check.args = {"--check", "S.TXT"};
  check.dir = dir;
  const ToolRun findings = RunTool(check);
  ASSERT_EQ(findings.status, 1);
  Spit(dir + "/findings.txt", findings.console);
  // What an editor should jump to: file, line and column (0 for none).
  const std::string places = "S.TXT:1:13\nS.TXT:1:14\nS.TXT:2:0\n";
  auto run = [&](const std::string& binary, const std::vector<std::string>& args) {
    ToolCall call;
    call.binary = binary;
    call.args = args;
    call.dir = dir;
    call.stackLimit = -1;
    call.tag = fs::path(binary).filename().string();
    call.env = {std::string("HOME=") + dir};
    return RunTool(call);
  };
  int tried = 0;

  if (fs::exists("/usr/bin/vim")) {
    const std::string marker = ":set errorformat=";
    const size_t at = readme.find(marker);
    ASSERT_NE(at, std::string::npos) << "the README gives no errorformat";
    const std::string format = readme.substr(at + 1, readme.find('`', at) - at - 1);
    const std::string dump =
        "call writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . ':' . e.lnum . ':' . e.col}), 'qf.txt')";
    for (const std::string& set : {format, std::string("set errorformat&")}) {
      fs::remove(dir + "/qf.txt");
      run("/usr/bin/vim", {"-u", "NONE", "-N", "-e", "-s", "-c", set, "-c", "cfile findings.txt", "-c", dump, "-c", "qa!"});
      EXPECT_EQ(Slurp(dir + "/qf.txt"), places) << set;
    }
    ++tried;
  }
  if (fs::exists("/usr/bin/emacs")) {
    Spit(dir + "/places.el",
         "(require 'compile)\n"
         "(with-current-buffer (find-file-noselect \"findings.txt\")\n"
         "  (compilation-mode)\n"
         "  (compilation--ensure-parse (point-max))\n"
         "  (goto-char (point-min))\n"
         "  (while (not (eobp))\n"
         "    (let ((msg (get-text-property (point) 'compilation-message)))\n"
         "      (when msg\n"
         "        (let ((loc (compilation--message->loc msg)))\n"
         "          (princ (format \"%s:%s:%s\\n\"\n"
         "                         (caar (compilation--loc->file-struct loc))\n"
         "                         (compilation--loc->line loc) (or (compilation--loc->col loc) 0))))))\n"
         "    (forward-line 1)))\n");
    const ToolRun emacs = run("/usr/bin/emacs", {"--batch", "-Q", "-l", "places.el"});
    EXPECT_EQ(emacs.console, places) << emacs.errors;
    ++tried;
  }
  if (fs::exists("/usr/bin/node")) {
    const size_t start = readme.find("```json\n");
    ASSERT_NE(start, std::string::npos) << "the README gives no problem matcher";
    Spit(dir + "/matcher.json", readme.substr(start + 8, readme.find("```", start + 8) - start - 8));
    Spit(dir + "/match.js",
         "const fs = require('fs');\n"
         "const p = JSON.parse(fs.readFileSync('matcher.json')).problemMatcher[0].pattern[0];\n"
         "const re = new RegExp(p.regexp);\n"
         "for (const line of fs.readFileSync('findings.txt', 'utf8').split('\\n').filter(l => l)) {\n"
         "  const m = re.exec(line);\n"
         "  console.log(m ? `${m[p.file]}:${m[p.line]}:${m[p.column] || 0}` : 'no match: ' + line);\n"
         "}\n");
    const ToolRun node = run("/usr/bin/node", {"match.js"});
    EXPECT_EQ(node.console, places) << node.errors;
    ++tried;
  }
  if (tried == 0) GTEST_SKIP() << "needs vim, Emacs or node";
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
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

// The manual's header carries an ISO date and the version, its sections come
// in the order man-pages(7) gives, and mandoc's checker has nothing to say.
TEST(Manual, FollowsTheConventionsOfManualPages) {
  const std::string manual = Slurp(kRoot + "/pelmoran.1");
  const std::string header = manual.substr(0, manual.find('\n'));
  EXPECT_NE(header.find("\"Pelmoran " PELMORAN_VERSION "\""), std::string::npos) << header;
  const std::vector<std::string> words = Words(header);
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(words[3].size(), 10u) << "no ISO date in " << header;
  EXPECT_EQ(words[3][4], '-');
  size_t last = 0;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                              "DIAGNOSTICS", "EXAMPLES", "SEE ALSO"}) {
    const size_t at = manual.find(std::string("\n.SH ") + section + "\n");
    ASSERT_NE(at, std::string::npos) << "no section " << section;
    EXPECT_GT(at, last) << section << " is out of order";
    last = at;
  }
  if (!fs::exists("/usr/bin/mandoc")) GTEST_SKIP() << "needs mandoc (apt-get install mandoc)";
  ToolCall lint;
  lint.binary = "mandoc";
  lint.args = {"-Tlint", kRoot + "/pelmoran.1"};
  lint.dir = PELMORAN_BINARY_DIR;
  lint.tag = "mandoc";
  lint.stackLimit = -1;
  const ToolRun run = RunTool(lint);
  EXPECT_EQ(run.console + run.errors, "");
  EXPECT_EQ(run.status, 0);
}

// The manual renders without a stray escape: no roff sequence shows in the
// text a reader sees (the one backslash there is in an example command).
TEST(Docs, TheManualRendersWithoutAStrayEscape) {
  if (!std::filesystem::exists("/usr/bin/groff")) GTEST_SKIP() << "needs groff (apt-get install groff-base)";
  ToolCall render;
  render.binary = "groff";
  render.args = {"-ww", "-man", "-Tutf8", kRoot + "/pelmoran.1"};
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
