// The script checker, through the real program: one trap per script, with the
// exact lines it prints, its exit status, and the folder left as it was.
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/text_helpers.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// The files every script below may name.
const Files kCommon = {
    {"HEAD.TPL", "<h1>(%who%)</h1>(%brief:short%%long%)"},
    {"BODY.TXT", "body\r\n"},
};

// What the check writes: in Czech, and where given, in English, which a row
// is then also run in, for a user whose language is English.
struct Said {
  // The one-argument constructors aren't explicit, so a table row can give plain text. The const
  // char* one is needed as well: a literal would otherwise need two user-defined conversions, to
  // std::string and then to Said, and the language allows one.
  Said(std::string inCzech) : czech(std::move(inCzech)) {}  // NOLINT: a row's one column
  Said(const char* inCzech) : czech(inCzech) {}              // NOLINT: a row's one column
  Said(std::string inCzech, std::string inEnglish) : czech(std::move(inCzech)), english(std::move(inEnglish)) {}
  std::string czech;
  std::string english;
};

// Rows are filled by position, so the order of the fields is part of every table below. A row that
// needs only the last fields writes {} for those before them, and a new field belongs at the end,
// with a default, or the existing rows would shift.
struct Row {
  const char* title;
  std::string script;  // S.TXT
  Said console;
  // 1 stands for a script with findings. Rows that expect silence or mere notes give 0.
  int status = 1;
  const char* binary = "pelmoran";  // long-name mode; pelmoran-nolfn for normal mode
  Files files = {};                 // beside the common ones
  std::vector<std::string> dirs = {};
  std::vector<std::string> readOnly = {};
  std::map<std::string, std::string> symlinks = {};   // a link and the path it holds
  std::map<std::string, std::string> hardLinks = {};  // a second name and the file it names
  std::vector<std::string> fifos = {};
  std::string scriptName = "S.TXT";
};

class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::path(PELMORAN_BINARY_DIR) / "check-work" / ::testing::UnitTest::GetInstance()->current_test_info()->name())
            .string();
  }
  ToolRun RunCheck(const std::string& binary, const std::vector<std::string>& args, bool english = false) {
    ToolCall call;
    call.binary = std::string(PELMORAN_BINARY_DIR) + "/" + binary;
    call.args = args;
    call.env = env_;
    if (english) call.env.push_back("LANG=en_US.UTF-8");
    call.dir = dir_;
    return RunTool(call);
  }
  void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      FreshDir(dir_);
      for (const auto& [name, bytes] : kCommon) Spit(dir_ + "/" + name, bytes);
      for (const std::string& d : row.dirs) fs::create_directories(dir_ + "/" + d);
      for (const auto& [name, bytes] : row.files) Spit(dir_ + "/" + name, bytes);
      Spit(dir_ + "/" + row.scriptName, row.script);
      for (const std::string& name : row.readOnly) chmod((dir_ + "/" + name).c_str(), 0444);
      for (const auto& [name, path] : row.symlinks) fs::create_symlink(path, dir_ + "/" + name);
      for (const auto& [name, file] : row.hardLinks) fs::create_hard_link(dir_ + "/" + file, dir_ + "/" + name);
      for (const std::string& name : row.fifos) mkfifo((dir_ + "/" + name).c_str(), 0644);
      const auto before = FilesIn(dir_);
      for (const bool english : {false, true}) {
        if (english && row.console.english.empty()) continue;
        ToolRun run = RunCheck(row.binary, {"--check", row.scriptName}, english);
        EXPECT_EQ(run.console, english ? row.console.english : row.console.czech) << row.title;
        EXPECT_EQ(run.status, row.status) << row.title;
        EXPECT_EQ(run.errors, "") << row.title;
        EXPECT_EQ(FilesIn(dir_), before) << row.title << ": the folder changed";
      }
    }
    if (!HasFailure()) RemoveDir(dir_);
  }
  std::string dir_;
  std::vector<std::string> env_;  // the user's language, where it is set
};

// The note after a script that cannot be opened, where more words follow
// its name.
std::string CutAtSpace(const std::string& name) {
  return name +
         ": note: the tool splits its command line at spaces, so the script's name ends at the first space; rename a "
         "script whose name contains one\n";
}

// A finding about a whole line, and one at a column of it.
std::string Line(int n, const std::string& text) { return "S.TXT:" + std::to_string(n) + ": " + text + "\n"; }
// Both numbers count from 1. In "A.TXT = X" the source stands at column 9, which is why so many
// expectations below say 9.
std::string Col(int n, int column, const std::string& text) {
  return "S.TXT:" + std::to_string(n) + ":" + std::to_string(column) + ": " + text + "\n";
}

// Gathers forms that look odd but are allowed: a line without = inside a brace block, a command
// continued after a comma, a source that an earlier command writes, words after a quoted target,
// and the empty literal %%. The second use of HEAD.TPL leaves out brief, which a conditional
// marker permits. Both binaries must print nothing and end with status 0.
TEST_F(Check, ACleanScriptHasNoFindingsInEitherMode) {
  const std::string script = Crlf({
      "; a comment",
      "{ a block",
      "  OUT.TXT with no equals sign",
      "}",
      "A.TXT = %Title: %, HEAD.TPL(brief, who=Eva%),",
      "        BODY.TXT",
      "B.TXT = A.TXT, HEAD.TPL (who = Adam%)",
      "[ C.TXT = %only in inverse mode% %",
      "\"D E.TXT\" junk = \"BODY.TXT\", %%",
  });
  RunRows({{"long names", script, "", 0}, {"normal mode", script, "", 0, "pelmoran-nolfn"}});
}

// Faults in the shape of the script itself: its line ends, its length limits, its blocks, and
// lines that are no command. Most are told for a whole line, without a column, since no single
// item is to blame.
TEST_F(Check, LinesAndCommands) {
  RunRows({
      {"LF line ends", "A.TXT = %a%\nB.TXT = %b%\n",
       {Line(1, "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek"),
        Line(1, "the line ends with LF alone, not CR LF; the run will read the whole script as one line")}},
      {"CR LF LF", "A.TXT = %a%\r\n\nB.TXT = %b%\r\n",
       Line(2, "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek")},
      {"byte-order mark", "\xEF\xBB\xBF" + Crlf({"A.TXT = %a%"}),
       Line(1, "skript zacina znackou BOM (UTF-8); ta se stane soucasti prvniho radku")},
      {"300-byte line", Crlf({"A.TXT = %" + std::string(290, 'x') + "%"}),
       Line(1, "radek je delsi nez 255 bajtu; zbytek se zahodi") +
           Col(1, 9, "text mezi znaky % nema koncovy znak %; bere zbytek radku")},
      {"300-byte continuation line", Crlf({"A.TXT = %a%,", "%" + std::string(290, 'x') + "%"}),
       Line(2, "radek je delsi nez 255 bajtu; zbytek se zahodi") +
           Col(2, 1, "text mezi znaky % nema koncovy znak %; bere zbytek radku")},
      {"no equals sign", Crlf({"A.TXT %a%"}),
       Line(1, "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci")},
      {"quoted target never closed", Crlf({"\"A.TXT = %a%"}),
       Line(1, "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci")},
      {"brace block never closed", Crlf({"A.TXT = %a%", "{ notes", "B.TXT = %b%"}),
       Line(2, "blok zacaty znakem { nikde nekonci; zbytek skriptu se nepouzije")},
      {"trailing comma on the last line", Crlf({"A.TXT = %a%,", "; nothing follows"}),
       Line(1, "radek konci carkou, ale dalsi radek s polozkami uz neni")},
      {"tab-indented continuation", Crlf({"A.TXT = %a%,", "\tBODY.TXT"}),
       Col(2, 1, "jmeno ^IBODY.TXT obsahuje ridici znak, treba tabulator") + Col(2, 1, "zdroj ^IBODY.TXT neexistuje")},
  });
}

TEST_F(Check, Items) {
  RunRows({
      {"blank instead of a comma", Crlf({"A.TXT = %a% %b%"}),
       {Col(1, 13, "mezi polozkami chybi carka; misto ni se zahodi znak '%'") + Col(1, 14, "zdroj b% neexistuje"),
        Col(1, 13, "a comma is missing between items; the run will drop character '%' in its place") +
            Col(1, 14, "the source b% does not exist")}},
      {"literal without its closing percent sign", Crlf({"A.TXT = %a, BODY.TXT"}),
       Col(1, 9, "text mezi znaky % nema koncovy znak %; bere zbytek radku")},
      // A "%" after a missing comma belongs to the next item, not to the
      // literal: a template's parameter list, or the next literal's end,
      // which a literal that lacks its own "%" runs on to.
      {"blank instead of a comma before a template", Crlf({"A.TXT = %a% HEAD.TPL(who=Eva%, brief)"}),
       {Col(1, 13, "mezi polozkami chybi carka; misto ni se zahodi znak 'H'") + Col(1, 14, "zdroj EAD.TPL neexistuje"),
        Col(1, 13, "a comma is missing between items; the run will drop character 'H' in its place") +
            Col(1, 14, "the source EAD.TPL does not exist")}},
      {"literal without its closing percent sign before the next literal",
       Crlf({"A.TXT = %Dear Eva, BODY.TXT, %Adam%"}),
       {Col(1, 9, "text mezi znaky % asi nema koncovy znak %; pokracuje pres carku az k dalsimu %") +
            Col(1, 32, "zdroj dam% neexistuje"),
        Col(1, 9, "the literal seems to lack its closing %; it runs past the comma to the next %") +
            Col(1, 32, "the source dam% does not exist")}},
      {"missing comma between parameters", Crlf({"A.TXT = HEAD.TPL(brief who=Eva%)"}),
       Col(1, 9, "mezi parametry chybi carka; misto ni se zahodi znak 'w'") +
           Col(1, 9, "sablona HEAD.TPL chce hodnotu who, ta ale neni zadana; prazdnou hodnotu zadejte jako who=%") +
           Col(1, 9, "sablona HEAD.TPL nepouziva hodnotu ho")},
      {"value without its closing percent sign", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva), BODY.TXT"}),
       Col(1, 9, "hodnota parametru who nema koncovy znak %; bere zbytek radku")},
      {"parameter list never closed", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva%, BODY.TXT,", "BODY.TXT"}),
       Col(1, 9, "seznam parametru nema koncovou zavorku; konci s radkem") +
           Col(1, 9, "sablona HEAD.TPL nepouziva priznak BODY.TXT") +
           Line(2, "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci")},
      {"parameter name cut", Crlf({"A.TXT = HEAD.TPL(brief, who=E%, " + std::string(40, 'n') + ")"}),
       Col(1, 9, "jmeno parametru " + std::string(30, 'n') + "... je delsi nez 30 bajtu; plati jen prvnich 30") +
           Col(1, 9, "sablona HEAD.TPL nepouziva priznak " + std::string(30, 'n'))},
      {"value cut", Crlf({"A.TXT = HEAD.TPL(brief, who=" + std::string(252, 'v') + "%)"}),
       Line(1, "radek je delsi nez 255 bajtu; zbytek se zahodi") +
           Col(1, 9, "hodnota parametru who nema koncovy znak %; bere zbytek radku")},
      {"quoted source name with a blank", Crlf({"A.TXT = \"MY BODY.TXT\""}),
       Col(1, 9, "jmeno MY v uvozovkach nekonci uvozovkou") + Col(1, 9, "zdroj MY neexistuje") +
           Col(1, 13, "mezi polozkami chybi carka; misto ni se zahodi znak 'B'") + Col(1, 14, "zdroj ODY.TXT\" neexistuje")},
  });
}

TEST_F(Check, ManyParameters) {
  std::string flags = "A.TXT = HEAD.TPL(brief, who=E%";
  std::string values = "B.TXT = HEAD.TPL(brief";
  for (int i = 0; i < 31; ++i) {
    flags += ",f" + std::to_string(i);
    values += ",v" + std::to_string(i) + "=%";
  }
  std::string unusedFlags, unusedValues;
  // Every finding is about the template item, at column 9.
  for (int i = 0; i < 29; ++i) unusedFlags += Col(1, 9, "sablona HEAD.TPL nepouziva priznak f" + std::to_string(i));
  for (int i = 0; i < 30; ++i) unusedValues += Col(2, 9, "sablona HEAD.TPL nepouziva hodnotu v" + std::to_string(i));
  RunRows({
      {"31 flags", Crlf({flags + ")"}), Col(1, 9, "vic nez 30 priznaku; dalsi se nepouziji") + unusedFlags},
      {"31 values", Crlf({"A.TXT = %a%", values + ")"}),
       Col(2, 9, "vic nez 30 hodnot; dalsi se nepouziji") +
           Col(2, 9, "sablona HEAD.TPL chce hodnotu who, ta ale neni zadana; prazdnou hodnotu zadejte jako who=%") + unusedValues},
      // A name of 30 bytes is whole; one of 31 is cut.
      {"a 30-byte parameter name", Crlf({"A.TXT = HEAD.TPL(brief, who=E%, " + std::string(30, 'n') + ")"}),
       Col(1, 9, "sablona HEAD.TPL nepouziva priznak " + std::string(30, 'n'))},
      {"a 31-byte parameter name", Crlf({"A.TXT = HEAD.TPL(brief, who=E%, " + std::string(31, 'n') + ")"}),
       Col(1, 9, "jmeno parametru " + std::string(30, 'n') + "... je delsi nez 30 bajtu; plati jen prvnich 30") +
           Col(1, 9, "sablona HEAD.TPL nepouziva priznak " + std::string(30, 'n'))},
  });
}

TEST_F(Check, Templates) {
  RunRows({
      {"misspelt parameter", Crlf({"A.TXT = HEAD.TPL(brief, whoo=Eva%)"}),
       {Col(1, 9, "sablona HEAD.TPL chce hodnotu who, ta ale neni zadana; prazdnou hodnotu zadejte jako who=%") +
            Col(1, 9, "sablona HEAD.TPL nepouziva hodnotu whoo"),
        Col(1, 9, "the template HEAD.TPL asks for the value who, which is not given; for an empty value, give who=%") +
            Col(1, 9, "the template HEAD.TPL does not use the value whoo")}},
      {"misspelt flag", Crlf({"A.TXT = HEAD.TPL(breif, who=Eva%)"}),
       Col(1, 9, "sablona HEAD.TPL nepouziva priznak breif")},
      {"a value used as a flag",
       Crlf({"A.TXT = O.TPL(order=7%)"}),
       Col(1, 9, "sablona O.TPL chce priznak order, ten je ale zadan jako hodnota"),
       1,
       "pelmoran",
       {{"O.TPL", "(%order:first%%last%) (%order:again%%again%)"}}},
      {"a flag used as a value", Crlf({"A.TXT = HEAD.TPL(brief, who)"}),
       Col(1, 9, "sablona HEAD.TPL chce hodnotu who, ta je ale zadana jako priznak")},
      {"a value given twice", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva%, who=Ann%)"}),
       {Col(1, 9, "hodnota who je zadana vickrat; plati prvni"),
        Col(1, 9, "the value who is given more than once; the first one is used")}},
      {"an unused flag given twice is told once", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva%, x, x)"}),
       Col(1, 9, "sablona HEAD.TPL nepouziva priznak x")},
      {"a conditional marker without its flag is no finding", Crlf({"A.TXT = HEAD.TPL(who=Eva%)"}), "", 0},
  });
}

TEST_F(Check, TargetsAndSources) {
  RunRows({
      {"missing source", Crlf({"A.TXT = MISSING.TXT"}), Col(1, 9, "zdroj MISSING.TXT neexistuje")},
      {"missing source, normal mode", Crlf({"A.TXT = MISSING.TXT"}), Col(1, 9, "zdroj MISSING.TXT neexistuje"), 1,
       "pelmoran-nolfn"},
      {"source in another letter case", Crlf({"A.TXT = head.tpl(brief, who=E%)"}),
       {Col(1, 9, "zdroj head.tpl neexistuje, je tu ale HEAD.TPL; na velikosti pismen zalezi"),
        Col(1, 9, "the source head.tpl does not exist, but there is HEAD.TPL; letter case matters")}},
      {"a source an earlier command writes", Crlf({"A.TXT = %a%", "B.TXT = A.TXT", "C.TXT = B.TXT(x)"}), "", 0},
      {"a command's own target as its source", Crlf({"A.TXT = %a%, A.TXT"}),
       {Col(1, 14, "cilovy soubor A.TXT je i zdrojem sveho prikazu; vnori se sam do sebe"),
        Col(1, 14, "the target A.TXT is also a source of its own command; the command will read its own output")}},
      {"empty source name, normal mode", Crlf({"A.TXT = %a%,,BODY.TXT"}),
       {Col(1, 13, "prazdne jmeno zdroje; cte se standardni vstup"),
        Col(1, 13, "the source name is empty; the run will read standard input")},
       1,
       "pelmoran-nolfn"},
      {"a command's own existing target as its source, normal mode", Crlf({"BODY.TXT = %a%, BODY.TXT"}),
       Col(1, 17, "cilovy soubor BODY.TXT je i zdrojem sveho prikazu; vnori se sam do sebe"), 1, "pelmoran-nolfn"},
      {"source is a directory", Crlf({"A.TXT = SUB"}), Col(1, 9, "zdroj SUB je adresar"), 1, "pelmoran", {}, {"SUB"}},
      {"read-only source",
       Crlf({"A.TXT = RO.TXT"}),
       Col(1, 9, "zdroj RO.TXT je jen pro cteni; program ho neotevre"),
       1,
       "pelmoran",
       {{"RO.TXT", "ro"}},
       {},
       {"RO.TXT"}},
      {"empty source, long names", Crlf({"A.TXT = BODY.TXT,,BODY.TXT"}),
       Col(1, 18, "prazdne jmeno zdroje; takovy soubor neni")},
      {"empty source, normal mode", Crlf({"A.TXT = BODY.TXT,,BODY.TXT"}),
       Col(1, 18, "prazdne jmeno zdroje; cte se standardni vstup"), 1, "pelmoran-nolfn"},
      {"target in a missing directory", Crlf({"NODIR/A.TXT = %a%"}),
       Col(1, 1, "adresar pro soubor NODIR/A.TXT neexistuje")},
      {"target is a directory",
       Crlf({"SUB = %a%"}),
       Col(1, 1, "cilovy soubor SUB je adresar"),
       1,
       "pelmoran",
       {},
       {"SUB"}},
      {"read-only target",
       Crlf({"RO.TXT = %a%"}),
       Col(1, 1, "cilovy soubor RO.TXT je jen pro cteni; prepsat nepujde"),
       1,
       "pelmoran",
       {{"RO.TXT", "ro"}},
       {},
       {"RO.TXT"}},
      {"target named like the script", Crlf({"S.TXT = %a%"}), Col(1, 1, "cilovy soubor S.TXT je sam skript; prepise se")},
      {"target named like the log", Crlf({"TROB.LOG = %a%"}), Col(1, 1, "cilovy soubor TROB.LOG je protokol behu")},
      {"target named like the temporary output", Crlf({"VYSTUP.$$$ = %a%"}),
       Col(1, 1, "cilovy soubor VYSTUP.$$$ je pomocny soubor behu")},
      {"the temporary output's name is free in normal mode", Crlf({"VYSTUP.$$$ = %a%"}), "", 0, "pelmoran-nolfn"},
      // What a target reaches decides, not its spelling.
      {"the script by another spelling", Crlf({"./S.TXT = %a%"}),
       Col(1, 1, "cilovy soubor ./S.TXT je sam skript; prepise se")},
      {"the script through a second name",
       Crlf({"SAME.TXT = %a%"}),
       Col(1, 1, "cilovy soubor SAME.TXT je sam skript; prepise se"),
       1,
       "pelmoran",
       {},
       {},
       {},
       {},
       {{"SAME.TXT", "S.TXT"}}},
      {"the log through a link and a folder",
       Crlf({"L.TXT = %a%", "SUB/../TROB.LOG = %b%"}),
       Col(1, 1, "cilovy soubor L.TXT je protokol behu") + Col(2, 1, "cilovy soubor SUB/../TROB.LOG je protokol behu"),
       1,
       "pelmoran",
       {},
       {"SUB"},
       {},
       {{"L.TXT", "TROB.LOG"}}},
      {"target in another letter case", Crlf({"body.txt = %a%"}),
       Col(1, 1, "soubor body.txt neexistuje, je tu ale BODY.TXT; vznikne dalsi soubor")},
      {"empty target, long names", Crlf({"= %a%"}),
       Col(1, 1, "prazdne jmeno ciloveho souboru; vystup zustane v souboru VYSTUP.$$$")},
      {"empty target, normal mode goes to the console", Crlf({"= %a%"}), "", 0, "pelmoran-nolfn"},
  });
}

// Each folder is read once for the names that differ in letter case alone,
// however large it is and however the script goes from one to another: a
// twin in any block of a large folder is told, a name without one is not.
TEST_F(Check, OtherCaseTwinsInLargeFoldersTakenInTurn) {
  // With 3000 files in each folder, the names don't all come back in one small read. The targets
  // then alternate between a and b, so the second visit to a folder is tested as well as the
  // first.
  Files files;
  for (const char* folder : {"a", "b"})
    for (int i = 0; i < 3000; ++i) files[std::string(folder) + "/F" + std::to_string(i) + ".TXT"] = "";
  // This twin exists in folder a alone. The script asks for a/LATE.TXT and also b/late.txt, so a
  // finding for the second would show that the names of the two folders were mixed up.
  files["a/late.txt"] = "";
  const std::string twin = "; vznikne dalsi soubor";
  RunRows({
      {"two large folders in turn",
       Crlf({"a/LATE.TXT = %x%", "b/N1.TXT = %x%", "a/N2.TXT = %x%", "b/f2999.txt = %x%", "a/f0.TXT = %x%",
             "b/late.txt = %x%"}),
       Col(1, 1, "soubor a/LATE.TXT neexistuje, je tu ale a/late.txt" + twin) +
           Col(4, 1, "soubor b/f2999.txt neexistuje, je tu ale b/F2999.TXT" + twin) +
           Col(5, 1, "soubor a/f0.TXT neexistuje, je tu ale a/F0.TXT" + twin),
       1,
       "pelmoran",
       files,
       {"a", "b"}},
  });
}

// A finding at a line and column of a template.
std::string At(const std::string& file, int n, int column, const std::string& text) {
  // Unlike Col, this takes the file's name, so it serves for templates and for a script that isn't
  // called S.TXT.
  return file + ":" + std::to_string(n) + ":" + std::to_string(column) + ": " + text + "\n";
}

// Follows the findings about a template, which name the template's own line, and leads back to the
// script line that brought it in. It has a line but no column, and it stands once after all
// findings of that template.
std::string FirstUse(int n, const std::string& tpl) {
  return Line(n, "poznamka: sablonu " + tpl + " tu pouziva poprve tento radek");
}

// Markers the expander reads otherwise than they look: told at the
// template's own line, once per template however many commands use it.
TEST_F(Check, TemplateFaultsAtTheTemplatesLine) {
  const std::string runsOn = "cast pro ano znacky b konci az u %%, ne u %; bere i text za znackou";
  RunRows({
      {"a value marker without its parenthesis",
       Crlf({"A.TXT = T.TPL(title=Home%)"}),
       At("T.TPL", 2, 5, "znacka title nekonci znaky %); misto zavorky se zahodi znak '<'") + FirstUse(1, "T.TPL"),
       1,
       "pelmoran",
       {{"T.TPL", Crlf({"<html>", "<h1>(%title%</h1>"})}}},
      {"the dropped byte begins a UTF-8 character",
       Crlf({"A.TXT = T.TPL(t=x%)"}),
       {At("T.TPL", 1, 1, "znacka t nekonci znaky %); misto zavorky se zahodi bajt 0xC3") + FirstUse(1, "T.TPL"),
        At("T.TPL", 1, 1, "the marker t does not end with %); the run will drop byte 0xC3 in place of the )") +
            Line(1, "note: this line is the first to use the template T.TPL")},
       1,
       "pelmoran",
       {{"T.TPL", "(%t%\xC3\xA1"}}},
      {"once per template, however many commands use it",
       Crlf({"A.TXT = T.TPL(title=Home%)", "B.TXT = T.TPL(titel=Prices%)"}),
       At("T.TPL", 1, 1, "znacka title nekonci znaky %); misto zavorky se zahodi znak ' '") + FirstUse(1, "T.TPL") +
           Col(2, 9, "sablona T.TPL chce hodnotu title, ta ale neni zadana; prazdnou hodnotu zadejte jako title=%") +
           Col(2, 9, "sablona T.TPL nepouziva hodnotu titel"),
       1,
       "pelmoran",
       {{"T.TPL", "(%title% -"}}},
      {"a conditional without its else part runs on, and what it takes is not unused",
       Crlf({"A.TXT = T.TPL(b, who=Eva%)"}),
       At("T.TPL", 1, 1, runsOn) + FirstUse(1, "T.TPL"),
       1,
       "pelmoran",
       {{"T.TPL", Crlf({"(%b:yes%)", "<p>(%who%)</p>"})}}},
      {"a single percent sign between the parts, another marker after it",
       Crlf({"A.TXT = T.TPL(b, who=Eva%)"}),
       At("T.TPL", 1, 1, runsOn) + FirstUse(1, "T.TPL"),
       1,
       "pelmoran",
       {{"T.TPL", "(%b:yes%no%) (%who%) (%b:1%%2%)"}}},
      {"a pair in a then part that ends on its line is the pair rule", Crlf({"A.TXT = T.TPL(b)"}), "", 0,
       "pelmoran", {{"T.TPL", Crlf({"(%b:a%)b%%c%)"})}}},
      {"a marker inside a part, and one after a second parenthesis",
       Crlf({"A.TXT = T.TPL(b, who=Eva%)"}),
       At("T.TPL", 2, 1, "cast znacky b obsahuje znacku, ktera se nerozvine; viz navod") +
           At("T.TPL", 3, 2, "za dvema zavorkami (( znacka nezacina; (% se vypise jako text") + FirstUse(1, "T.TPL") +
           Col(1, 9, "sablona T.TPL nepouziva hodnotu who"),
       1,
       "pelmoran",
       {{"T.TPL", Crlf({"-", "(%b:(%who%)%%-%)", "((%who%)"})}}},
      {"ends inside a marker, at the marker's line",
       Crlf({"A.TXT = E.TPL(who=Eva%)"}),
       At("E.TPL", 2, 1, "sablona konci uprostred teto znacky") + FirstUse(1, "E.TPL"),
       1,
       "pelmoran",
       {{"E.TPL", "(%who%) and\r\n(%who%"}}},
      {"marker name cut",
       Crlf({"A.TXT = N.TPL(who=Eva%)"}),
       At("N.TPL", 1, 1, "znacka ma jmeno delsi nez 30 bajtu; plati jen prvnich 30") + FirstUse(1, "N.TPL") +
           Col(1, 9, "sablona N.TPL chce hodnotu " + std::string(30, 'm') + ", ta ale neni zadana; prazdnou hodnotu zadejte jako " + std::string(30, 'm') + "=%") +
           Col(1, 9, "sablona N.TPL nepouziva hodnotu who"),
       1,
       "pelmoran",
       {{"N.TPL", "(%" + std::string(35, 'm') + "%)"}}},
  });
}

// A percent sign inside a literal or a value, and a value that took the
// parameters after it.
TEST_F(Check, PercentSignsInsideTexts) {
  const Files letter = {{"L.TPL", "(%salutation%) (%overdue:late%%ok%) (%invoice%)"}};
  RunRows({
      {"a percent sign inside a literal", Crlf({"A.TXT = %50% off%, BODY.TXT"}),
       Col(1, 14, "text mezi znaky % konci u % uvnitr; zbytek jsou dalsi polozky") + Col(1, 15, "zdroj ff% neexistuje")},
      {"a percent sign inside a value", Crlf({"A.TXT = HEAD.TPL(brief, who=50% off%)"}),
       Col(1, 9, "hodnota parametru who konci u % uvnitr; zbytek jsou dalsi parametry") +
           Col(1, 9, "sablona HEAD.TPL nepouziva priznak ff%")},
      {"a value that took a flag and a value", Crlf({"A.TXT = L.TPL(salutation=Dear Sir, overdue, invoice=0815%)"}),
       Col(1, 9, "sablona L.TPL chce hodnotu invoice, ta ale neni zadana; prazdnou hodnotu zadejte jako invoice=%") +
           Col(1, 9, "hodnota parametru salutation asi nema koncovy znak %; pohltila parametr overdue"),
       1, "pelmoran", letter},
      {"a comma and a name the template does not ask for is text",
       Crlf({"A.TXT = L.TPL(salutation=Dear Sir, madam%, invoice=1%)"}), "", 0, "pelmoran", letter},
      {"a lost separator that begins a UTF-8 character", Crlf({"A.TXT = HEAD.TPL(brief, who=E% \xC3\xA9=1%)"}),
       Col(1, 9, "mezi parametry chybi carka; misto ni se zahodi bajt 0xC3") +
           Col(1, 9, "sablona HEAD.TPL nepouziva hodnotu \xA9")},
      {"a cut name loses the UTF-8 character it would split",
       Crlf({"A.TXT = HEAD.TPL(brief, who=E%, " + std::string(29, 'n') + "\xC3\xA9xyz)"}),
       Col(1, 9, "jmeno parametru " + std::string(29, 'n') + "... je delsi nez 30 bajtu; plati jen prvnich 30") +
           Col(1, 9, "sablona HEAD.TPL nepouziva priznak " + std::string(29, 'n'))},
  });
}

// Names and what stands under them: links, FIFOs, devices, the tool's own
// fixed names, a backslash, a source that lies beside the script.
TEST_F(Check, WhatStandsUnderANameAndWhereItIsLookedFor) {
  RunRows({
      {"a FIFO as a source", Crlf({"A.TXT = P"}), Col(1, 9, "zdroj P je roura nebo soket; beh na nem muze cekat"), 1,
       "pelmoran-nolfn", {}, {}, {}, {}, {}, {"P"}},
      {"a FIFO as a target, normal mode", Crlf({"P = %a%"}),
       Col(1, 1, "cilovy soubor P je roura nebo soket; beh na nem muze cekat"), 1, "pelmoran-nolfn", {}, {}, {}, {}, {},
       {"P"}},
      {"a FIFO as a target, long names", Crlf({"P = %a%"}),
       Col(1, 1, "cilovy soubor P neni obycejny soubor; nahradit nepujde"), 1, "pelmoran", {}, {}, {}, {}, {}, {"P"}},
      {"a device as a target, normal mode", Crlf({"NULL = %a%"}),
       Col(1, 1, "cilovy soubor NULL je zarizeni; vystup pujde do nej"), 1, "pelmoran-nolfn", {}, {}, {},
       {{"NULL", "/dev/null"}}},
      {"a device as a source is read", Crlf({"A.TXT = NULL"}), "", 0, "pelmoran-nolfn", {}, {}, {},
       {{"NULL", "/dev/null"}}},
      {"a planted run log, either mode", Crlf({"A.TXT = %a%"}),
       Line(1, "soubor TROB.LOG program nemuze vzit za svuj; beh pojede bez protokolu"), 1, "pelmoran-nolfn", {}, {},
       {}, {{"TROB.LOG", "BODY.TXT"}}},
      {"a temporary output with a second link, long names", Crlf({"; the outputs", "A.TXT = %a%", "B.TXT = %b%"}),
       Line(2, "soubor VYSTUP.$$$ program nemuze vzit za svuj; zadny prikaz nic nezapise"), 1, "pelmoran", {}, {}, {},
       {}, {{"VYSTUP.$$$", "BODY.TXT"}}},
      {"a temporary output FIFO, long names", Crlf({"A.TXT = %a%"}),
       Line(1, "soubor VYSTUP.$$$ program nemuze vzit za svuj; zadny prikaz nic nezapise"), 1, "pelmoran", {}, {}, {},
       {}, {}, {"VYSTUP.$$$"}},
      {"the temporary output's name is no own file in normal mode", Crlf({"A.TXT = %a%"}), "", 0, "pelmoran-nolfn",
       {}, {}, {}, {}, {{"VYSTUP.$$$", "BODY.TXT"}}},
      {"a stale regular run log is replaced", Crlf({"A.TXT = %a%"}), "", 0, "pelmoran", {{"TROB.LOG", "old"}}},
      {"a backslash in a source and a target",
       Crlf({"SUB\\A.TXT = SUB\\BODY.TXT"}),
       Col(1, 1, "cilovy soubor SUB\\A.TXT ma zpetne lomitko; adresare se tu oddeluji znakem /") +
           Col(1, 13, "zdroj SUB\\BODY.TXT neexistuje; adresare se tu oddeluji znakem /"),
       1,
       "pelmoran",
       {},
       {"SUB"}},
      {"a source beside the script in another folder",
       Crlf({"A.TXT = NEAR.TXT, BODY.TXT"}),
       At("SUB/S.TXT", 1, 9, "zdroj NEAR.TXT tu neni, je vedle skriptu; jmena plati v aktualnim adresari"),
       1,
       "pelmoran",
       {{"SUB/NEAR.TXT", "near"}},
       {"SUB"},
       {},
       {},
       {},
       {},
       "SUB/S.TXT"},
  });
}

// A block device, where the machine has one to point a link at.
TEST_F(Check, ABlockDeviceIsNamedInEitherMode) {
  // Looks only at the top of /dev and leaves out links, so the path is that of the device itself.
  // Any block device will do, and the last one listed is used. Machines without one, as many
  // containers are, skip the test.
  std::string disk;
  for (const auto& entry : fs::directory_iterator("/dev"))
    if (!entry.is_symlink() && entry.is_block_file()) disk = entry.path().string();
  if (disk.empty()) GTEST_SKIP() << "no block device under /dev";
  // The script names the link DISK, so the expected texts are the same whatever the device is
  // called. RunRows passes --check in every call, so no command of these scripts is carried out.
  const std::map<std::string, std::string> link = {{"DISK", disk}};
  RunRows({
      {"as a target, normal mode", Crlf({"DISK = %a%"}), Col(1, 1, "cilovy soubor DISK je blokove zarizeni, treba disk"),
       1, "pelmoran-nolfn", {}, {}, {}, link},
      {"as a target, long names", Crlf({"DISK = %a%"}), Col(1, 1, "cilovy soubor DISK je blokove zarizeni, treba disk"),
       1, "pelmoran", {}, {}, {}, link},
      {"as a source", Crlf({"A.TXT = DISK"}), Col(1, 9, "zdroj DISK je blokove zarizeni, treba disk"), 1, "pelmoran",
       {}, {}, {}, link},
  });
}

// In a folder where only owners may delete (sticky, like /tmp), another
// user's run log is no file a run may make its own; root's run may. The
// other user is an unused user id, which setpriv takes without an account.
TEST_F(Check, AnotherUsersRunLogInAStickyFolder) {
  // Only root can take on another user id and give files away, so without it the situation can't
  // be set up.
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to check as another user";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv, to check as another user";
  constexpr int kOther = 64123;
  FreshDir(dir_);
  // The sticky bit together with write permission for all is the mode of /tmp. FreshDir made the
  // directory for the user of the test, so it doesn't belong to the other user.
  chmod(dir_.c_str(), 01777);
  Spit(dir_ + "/S.TXT", Crlf({"A.TXT = %a%"}));
  // Written by the test as root, so for the user that setpriv switches to it is someone else's
  // file.
  Spit(dir_ + "/TROB.LOG", "another user's\r\n");
  ToolCall call;
  call.binary = "/usr/bin/setpriv";
  // The groups are dropped as well as the ids, since a process that kept root's groups could have
  // rights that an ordinary user lacks.
  call.args = {"--reuid=" + std::to_string(kOther), "--regid=" + std::to_string(kOther), "--clear-groups",
               std::string(PELMORAN_BINARY_DIR) + "/pelmoran", "--check", "S.TXT"};
  call.dir = dir_;
  call.stackLimit = -1;
  ToolRun other = RunTool(call);
  EXPECT_EQ(other.console, Line(1, "soubor TROB.LOG program nemuze vzit za svuj; beh pojede bez protokolu"));
  EXPECT_EQ(other.status, 1);
  // Runs as the test's own user, root, on the same folder and the same log, so the only difference
  // from the run before is who asks.
  ToolRun root = RunCheck("pelmoran", {"--check", "S.TXT"});
  EXPECT_EQ(root.console, "");
  EXPECT_EQ(root.status, 0);
  // The user's own log is theirs to replace.
  ASSERT_EQ(chown((dir_ + "/TROB.LOG").c_str(), kOther, kOther), 0);
  // The same call again, with nothing changed but the log's owner, so a different verdict can come
  // from the ownership alone.
  ToolRun own = RunTool(call);
  EXPECT_EQ(own.console, "");
  EXPECT_EQ(own.status, 0);
  if (!HasFailure()) RemoveDir(dir_);
}

// A target that ends with a slash names a folder, as the kernel reads it, in
// either mode, also where the name without the slash is a file.
TEST_F(Check, ATrailingSlashNamesAFolder) {
  // BODY.TXT exists as a file and N.TXT doesn't exist at all; both get the same text, since the
  // slash decides before it is asked what lies there. The name is printed with its slash.
  for (const char* binary : {"pelmoran", "pelmoran-nolfn"})
    RunRows({{"a trailing slash", Crlf({"BODY.TXT/ = %a%", "N.TXT/ = %b%"}),
              Col(1, 1, "cilovy soubor BODY.TXT/ konci lomitkem, ktere oznacuje adresar; zapsat nepujde") +
                  Col(2, 1, "cilovy soubor N.TXT/ konci lomitkem, ktere oznacuje adresar; zapsat nepujde"),
              1, binary}});
}

// The traps a run walks into without an error: a "#" line, which is no
// comment; a space before a value's closing "%"; a source with markers named
// without a parameter list. The first is a finding; the others are notes,
// which leave the verdict as it is.
TEST_F(Check, TrapsThatTheRunDoesNotReport) {
  // Used in two rows' worth of text for one case: the note names the first marker that the
  // template holds, who, although HEAD.TPL also has one for brief.
  const std::string rawMarker =
      "zdroj HEAD.TPL obsahuje znacku who, ale nema seznam parametru, takze se zkopiruje beze zmeny; "
      "znacky vyplni az () za jmenem";
  for (const char* binary : {"pelmoran", "pelmoran-nolfn"}) {
    // The line "# the pages" has no equals sign, yet it gives this one finding and not a second
    // about an invalid command; "# page = %a%" is a complete command and gets it all the same.
    // HEAD.TPL is named by two commands but noted at the first alone. The file P.TXT holds (% with
    // no marker after it, so it counts as plain text. Rows with notes alone expect status 0.
    RunRows({
        {"a # line", Crlf({"# the pages", "A.TXT = %a%"}),
         {Line(1, "radek zacina znakem #, ale komentar zacina znakem ;, takze se radek cte jako prikaz"),
          Line(1, "the line begins with #, but comments begin with ; so the line is read as a command")},
         1,
         binary},
        {"a # line that is a command too", Crlf({"# page = %a%"}),
         Line(1, "radek zacina znakem #, ale komentar zacina znakem ;, takze se radek cte jako prikaz"), 1, binary},
        {"a space before a value's closing %", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva %)"}),
         {Col(1, 9, "poznamka: hodnota parametru who konci mezerou; ta bude i ve vystupu"),
          Col(1, 9, "note: the value of parameter who ends with a space, which the output will contain")},
         0,
         binary},
        {"a template named without its parameter list, once a file",
         Crlf({"A.TXT = HEAD.TPL, BODY.TXT", "B.TXT = HEAD.TPL"}),
         {Col(1, 9, "poznamka: " + rawMarker),
          Col(1, 9, "note: the source HEAD.TPL contains the marker who but has no parameter list, so it is copied "
                  "unchanged; add () after its name to fill its markers")},
         0,
         binary},
        {"a raw source without markers", Crlf({"A.TXT = BODY.TXT, P.TXT"}), "", 0, binary,
         {{"P.TXT", "50% (% off"}}},
    });
  }
}

// Rights the runner lacks, asked as another user: a source it may not read,
// one in a folder it may not search, and a current folder where it may not
// make TROB.LOG and VYSTUP.$$$. Root may do all of it.
TEST_F(Check, RightsTheRunnerLacks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to check as another user";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv, to check as another user";
  constexpr int kOther = 64123;  // an unused user id: setpriv takes it without an account
  // The test creates all of this as root, so for the other user the last digit of each mode
  // counts. The modes 0700, 0600 and 0 give that user nothing, while the scripts keep their
  // ordinary rights and can be read.
  FreshDir(dir_);
  fs::create_directories(dir_ + "/CLOSED");
  Spit(dir_ + "/CLOSED/A.TXT", "a");
  Spit(dir_ + "/SECRET.TXT", "secret");
  Spit(dir_ + "/NONE.TXT", "none");
  chmod((dir_ + "/CLOSED").c_str(), 0700);
  chmod((dir_ + "/SECRET.TXT").c_str(), 0600);
  chmod((dir_ + "/NONE.TXT").c_str(), 0);
  // The three sources stand at columns 9, 21 and 31. Each fails for its own reason: two files that
  // can't be read, with and without rights for their owner, and one that lies behind a folder that
  // can't be searched.
  Spit(dir_ + "/S.TXT", Crlf({"A.TXT = SECRET.TXT, NONE.TXT, CLOSED/A.TXT"}));
  Spit(dir_ + "/T.TXT", Crlf({"B.TXT = %b%"}));
  // Runs a binary as the other user through setpriv. It sees env_ through the captured this
  // pointer, so setting the language further down affects the calls that follow.
  auto asOther = [&](const char* binary, const char* script) {
    ToolCall call;
    call.binary = "/usr/bin/setpriv";
    call.args = {"--reuid=" + std::to_string(kOther), "--regid=" + std::to_string(kOther), "--clear-groups",
                 std::string(PELMORAN_BINARY_DIR) + "/" + binary, "--check", script};
    call.dir = dir_;
    call.env = env_;
    call.stackLimit = -1;
    return RunTool(call);
  };
  const std::string sources = Col(1, 9, "zdroj SECRET.TXT nejde cist, chybi pravo ke cteni; beh ho preskoci") +
                              Col(1, 21, "zdroj NONE.TXT nejde cist, chybi pravo ke cteni; beh ho preskoci") +
                              Col(1, 31, "zdroj CLOSED/A.TXT je v adresari, ktery nejde prohledat; beh ho preskoci");
  // Opens the folder to all for these two runs, so that the findings about the sources stand
  // alone, without the one about TROB.LOG and VYSTUP.$$$.
  chmod(dir_.c_str(), 0777);
  for (const char* binary : {"pelmoran", "pelmoran-nolfn"}) {
    ToolRun run = asOther(binary, "S.TXT");
    EXPECT_EQ(run.console, sources) << binary;
    EXPECT_EQ(run.status, 1) << binary;
  }
  // Now only root may create files here. T.TXT names no source at all, so the one thing left to
  // report is the folder.
  chmod(dir_.c_str(), 0755);
  // With long names the loss is greater than in normal mode: each output is first written as
  // VYSTUP.$$$ in this folder, so none could be made. Normal mode, run further down, would lose
  // only its log, and the two texts differ accordingly.
  ToolRun lfn = asOther("pelmoran", "T.TXT");
  EXPECT_EQ(lfn.console,
            "T.TXT:1: v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG a nezapise zadny "
            "vystup, protoze kazdy vznika nejdriv tam jako VYSTUP.$$$\n");
  EXPECT_EQ(lfn.status, 1);
  env_ = {"LANG=en_US.UTF-8"};
  ToolRun normal = asOther("pelmoran-nolfn", "T.TXT");
  EXPECT_EQ(normal.console,
            "T.TXT:1: the current directory does not allow new files; the run will keep no log (TROB.LOG)\n");
  EXPECT_EQ(normal.status, 1);
  // Back to no set language, because the text expected from the root run is Czech.
  env_ = {};
  ToolRun root = RunCheck("pelmoran", {"--check", "S.TXT"});
  // Root could read all three, but NONE.TXT has no write bit for anyone and is told as read-only.
  // The modes 0600 and 0700 leave their owner's write bit, so the other two pass.
  EXPECT_EQ(root.console, Col(1, 21, "zdroj NONE.TXT je jen pro cteni; program ho neotevre"));
  // This test takes no snapshot of the folder, so it asks directly that the check created no
  // output.
  EXPECT_FALSE(fs::exists(dir_ + "/A.TXT"));
  // Done before the question of failures, so that a directory kept after a failed test can be
  // looked into by an ordinary user too.
  chmod((dir_ + "/CLOSED").c_str(), 0755);
  if (!HasFailure()) RemoveDir(dir_);
}

// In a shared folder (sticky, writable by all) another user's file or link is
// no target of the run's, for root neither: the checker asks the walk the run
// takes, and tells it.
TEST_F(Check, OthersFilesAndLinksInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
  constexpr int kOther = 64123;
  for (const char* binary : {"pelmoran", "pelmoran-nolfn"}) {
    FreshDir(dir_);
    fs::create_directories(dir_ + "/shared");
    // Sticky and writable by all, which together make the folder a shared one; the files in it are
    // then given to another user one by one.
    chmod((dir_ + "/shared").c_str(), 01777);
    Spit(dir_ + "/shared/THEIRS.TXT", "theirs");
    ASSERT_EQ(chown((dir_ + "/shared/THEIRS.TXT").c_str(), kOther, kOther), 0);
    fs::create_symlink("../victim.txt", dir_ + "/shared/LINK.TXT");
    // lchown changes the link itself. chown would follow it to victim.txt, which doesn't exist,
    // and fail.
    ASSERT_EQ(lchown((dir_ + "/shared/LINK.TXT").c_str(), kOther, kOther), 0);
    // A folder of the user's own, whose first name is found harmless before
    // a link in it leads into the shared folder.
    fs::create_directories(dir_ + "/plain");
    fs::create_symlink("../shared/THEIRS.TXT", dir_ + "/plain/TO-THEIRS.TXT");
    Spit(dir_ + "/S.TXT", Crlf({"shared/THEIRS.TXT = %a%", "shared/LINK.TXT = %b%", "shared/MINE.TXT = %c%",
                                "plain/NEW.TXT = %d%", "plain/TO-THEIRS.TXT = %e%"}));
    ToolRun run = RunCheck(binary, {"--check", "S.TXT"});
    EXPECT_EQ(
        run.console,
        Col(1, 1, "cilovy soubor shared/THEIRS.TXT je cizi soubor nebo odkaz ve sdilenem adresari; beh ho necha byt") +
            Col(2, 1, "cilovy soubor shared/LINK.TXT je cizi soubor nebo odkaz ve sdilenem adresari; beh ho necha byt") +
            Col(5, 1,
                "cilovy soubor plain/TO-THEIRS.TXT je cizi soubor nebo odkaz ve sdilenem adresari; beh ho necha byt"))
        << binary;
    EXPECT_EQ(run.status, 1) << binary;
    // The link owned by the other user points here. If the file appeared, something would have
    // been written through the link.
    EXPECT_FALSE(fs::exists(dir_ + "/victim.txt")) << binary;
  }
  if (!HasFailure()) RemoveDir(dir_);
}

// --list writes the targets alone on standard output, for a build to take;
// what makes them other than the script seems to say goes to standard error,
// and the status tells it. A pipe is read once, for the list alone.
TEST_F(Check, ListTellsOnStandardErrorWhatChangesTheList) {
  FreshDir(dir_);
  Spit(dir_ + "/LF.TXT", "A.TXT = %a%\nB.TXT = %b%\n");
  Spit(dir_ + "/BOM.TXT", "\xEF\xBB\xBF" + Crlf({"A.TXT = %a%", "B.TXT = %b%"}));
  Spit(dir_ + "/GOOD.TXT", Crlf({"A.TXT = %a%", "B.TXT = %b%"}));
  const struct {
    std::string script, list, errors;
    int status;
  } rows[] = {
      {"LF.TXT", "A.TXT\n",
       "LF.TXT:1: the line ends with LF alone, not CR LF; the run will read the whole script as one line\n", 1},
      {"BOM.TXT", "\xEF\xBB\xBF" "A.TXT\nB.TXT\n",
       "BOM.TXT:1: the script begins with a UTF-8 byte-order mark; the run will read it as part of the first "
       "line\n",
       1},
      {"GOOD.TXT", "A.TXT\nB.TXT\n", "", 0},
      {"NONE.TXT", "", "NONE.TXT: cannot open the script\n", 2},
      // A name handed over whole with its space is refused before it is cut.
      {"GOOD TXT",
       "pelmoran: the word \"GOOD TXT\" holds a space or another blank, which ends a word here; give it without "
       "one\nTry 'pelmoran --help' for more information.\n",
       "", 2},
  };
  env_ = {"LANG=C.UTF-8"};
  for (const auto& row : rows) {
    ToolRun run = RunCheck("pelmoran", {"--list", row.script});
    EXPECT_EQ(run.console, row.list) << row.script;
    EXPECT_EQ(run.errors, row.errors) << row.script;
    EXPECT_EQ(run.status, row.status) << row.script;
  }
  RemoveDir(dir_);
}

TEST_F(Check, AScriptThatCannotBeReadIsStatusTwo) {
  const struct {
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string console;
  } rows[] = {
      {{}, {"--check", "NONE.TXT"}, "NONE.TXT: nepovedlo se otevrit skript\n"},
      // A name with a space, typed without quotes, arrives as two words; one
      // that the shell hands over whole is refused before it is cut (see
      // Options.ACommandLineThatNamesNoRunIsRefusedAtOnce). A word that
      // begins with a dash is no rest of a name.
      {{},
       {"--strict", "NO", "NAME.TXT"},
       "NO: nepovedlo se otevrit skript\n"
       "NO: poznamka: program deli prikazovy radek v mezerach, takze jmeno skriptu konci prvni mezerou; skript s "
       "mezerou ve jmene prejmenujte\n"},
      {{"LANG=en_US.UTF-8"}, {"--check", "NO", "NAME.TXT"}, "NO: cannot open the script\n" + CutAtSpace("NO")},
      {{"LANG=en_US.UTF-8"}, {"--check", "NONE.TXT", "-x"}, "NONE.TXT: cannot open the script\n"},
      {{}, {"--check"}, "pelmoran: za --check chybi jmeno skriptu\nPodrobnosti vypise 'pelmoran --help'.\n"},
      {{"LANG=en_US.UTF-8"}, {"--check", "NONE.TXT"}, "NONE.TXT: cannot open the script\n"},
      {{"LANG=en_US.UTF-8"},
       {"--strict"},
       "pelmoran: no script name after --strict\nTry 'pelmoran --help' for more information.\n"},
      // A FIFO would give the check its bytes and leave the run none.
      {{"LANG=en_US.UTF-8"},
       {"--strict", "FIFO"},
       "FIFO: the script is not a regular file, and the check reads it twice; save it to a file first\n"},
      {{},
       {"--check", "FIFO"},
       "FIFO: skript neni obycejny soubor a kontrola ho cte dvakrat; ulozte ho nejdriv do souboru\n"},
  };
  FreshDir(dir_);
  ASSERT_EQ(mkfifo((dir_ + "/FIFO").c_str(), 0644), 0);
  for (const auto& row : rows) {
    env_ = row.env;
    ToolRun run = RunCheck("pelmoran", row.args);
    EXPECT_EQ(run.console, row.console);
    EXPECT_EQ(run.status, 2) << row.console;
  }
  fs::remove(dir_ + "/FIFO");
  EXPECT_TRUE(fs::is_empty(dir_));
  if (!HasFailure()) RemoveDir(dir_);
}

// A tmpfs of the test's own, mounted on a folder of the test's, given its
// files and then made read-only; unmounted however the test ends, so that
// no mount outlives it. error is the mount's errno when it was refused.
struct ReadOnlyMount {
  ReadOnlyMount(const std::string& at, const Files& files) : dir(at) {
    fs::create_directories(dir);
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
      error = errno;
      return;
    }
    mounted = true;
    for (const auto& [name, bytes] : files) Spit(dir + "/" + name, bytes);
    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
      error = errno;
  }
  ~ReadOnlyMount() {
    if (mounted && umount(dir.c_str()) != 0) umount2(dir.c_str(), MNT_DETACH);
  }
  std::string dir;
  bool mounted = false;
  int error = 0;
};

// Marks on a file of the test's own (immutable, append-only), which even
// root cannot remove or empty; taken off again however the test ends, so
// that no such file outlives it. error is the errno of a refused mark.
struct MarkedFile {
  MarkedFile(const std::string& at, int marks) : path(at) {
    error = Change(marks, 0);
    marked = error == 0;
  }
  ~MarkedFile() {
    if (marked) Change(0, FS_IMMUTABLE_FL | FS_APPEND_FL);
  }
  // The file is opened without following a link, as every clean-up is.
  int Change(int add, int remove) const {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = 0;
    int failed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? 0 : errno;
    flags = (flags | add) & ~remove;
    if (failed == 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) failed = errno;
    close(fd);
    return failed;
  }
  std::string path;
  bool marked = false;
  int error = 0;
};

// A run of the script S.TXT in the folder, to see that it does what the
// check said; its log is left in the folder.
ToolRun RunBatch(const std::string& dir, const std::string& binary) {
  ToolCall call;
  call.binary = std::string(PELMORAN_BINARY_DIR) + "/" + binary;
  call.args = {"--batch", "S.TXT"};
  call.dir = dir;
  call.tag = ".batch";
  return RunTool(call);
}

// A target on a read-only file system, an old file there and a new one: the
// open fails in normal mode, and in long-name mode the rename of VYSTUP.$$$;
// a target elsewhere is written as ever.
TEST_F(Check, ATargetOnAReadOnlyFileSystem) {
  FreshDir(dir_);
  const RemovedAtEnd removed{dir_};  // once the file system is gone
  {
    const ReadOnlyMount ro(dir_ + "/RO", {{"OLD.TXT", "old"}});
    if (!ro.mounted)
      GTEST_SKIP() << "mount(2) of a tmpfs was refused (" << strerror(ro.error)
                   << "): a read-only file system needs CAP_SYS_ADMIN to make";
    ASSERT_EQ(ro.error, 0) << "the tmpfs could not be made read-only";
    Spit(dir_ + "/S.TXT", Crlf({"RO/OLD.TXT = %new%", "A.TXT = %a%", "  \"RO/NEW.TXT\" = %new%"}));
    const struct {
      const char* binary;
      Said console;
      std::string log;
      std::string temp;  // what stays in VYSTUP.$$$; empty for none
    } rows[] = {
        {"pelmoran-nolfn",
         {Col(1, 1, "cilovy soubor RO/OLD.TXT je na souborovem systemu jen pro cteni; otevrit ho pro zapis nepujde") +
              Col(3, 4,
                  "cilovy soubor RO/NEW.TXT je na souborovem systemu jen pro cteni; otevrit ho pro zapis nepujde"),
          Col(1, 1, "the target RO/OLD.TXT is on a read-only file system; the run cannot open it for writing") +
              Col(3, 4, "the target RO/NEW.TXT is on a read-only file system; the run cannot open it for writing")},
         Crlf({"Skript: S.TXT", "", "RO/OLD.TXT = %new%",
               "** Nelze otevrit vystupni soubor RO/OLD.TXT, preskakuji prikaz.", "A.TXT = %a%",
               " Soubor A.TXT je hotovy.", "", "\"RO/NEW.TXT\" = %new%",
               "** Nelze otevrit vystupni soubor RO/NEW.TXT, preskakuji prikaz.", "", "Dokonceno, ale s chybami."}),
         ""},
        {"pelmoran",
         {Col(1, 1,
              "cilovy soubor RO/OLD.TXT je na souborovem systemu jen pro cteni; vystup VYSTUP.$$$ na nej "
              "prejmenovat nepujde") +
              Col(3, 4,
                  "cilovy soubor RO/NEW.TXT je na souborovem systemu jen pro cteni; vystup VYSTUP.$$$ na nej "
                  "prejmenovat nepujde"),
          Col(1, 1,
              "the target RO/OLD.TXT is on a read-only file system; the run cannot rename its output VYSTUP.$$$ "
              "to it") +
              Col(3, 4,
                  "the target RO/NEW.TXT is on a read-only file system; the run cannot rename its output VYSTUP.$$$ "
                  "to it")},
         Crlf({"Skript: S.TXT", "", "RO/OLD.TXT = %new%",
               "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na RO/OLD.TXT.", " Soubor RO/OLD.TXT je hotovy.",
               "", "A.TXT = %a%", " Soubor A.TXT je hotovy.", "", "\"RO/NEW.TXT\" = %new%",
               "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na RO/NEW.TXT.", " Soubor RO/NEW.TXT je hotovy.",
               "", "", "Dokonceno, ale s chybami."}),
         "new"},
    };
    for (const auto& row : rows) {
      for (const char* left : {"A.TXT", "TROB.LOG", "VYSTUP.$$$"}) fs::remove(dir_ + "/" + left);
      for (const bool english : {false, true}) {
        ToolRun check = RunCheck(row.binary, {"--check", "S.TXT"}, english);
        EXPECT_EQ(check.console, english ? row.console.english : row.console.czech) << row.binary;
        EXPECT_EQ(check.status, 1) << row.binary;
      }
      ToolRun run = RunBatch(dir_, row.binary);
      EXPECT_EQ(run.status, 1) << row.binary;
      EXPECT_EQ(Slurp(dir_ + "/TROB.LOG"), row.log) << row.binary;
      EXPECT_EQ(fs::exists(dir_ + "/VYSTUP.$$$") ? Slurp(dir_ + "/VYSTUP.$$$") : "", row.temp) << row.binary;
      EXPECT_EQ(Slurp(dir_ + "/RO/OLD.TXT"), "old") << row.binary;
      EXPECT_FALSE(fs::exists(dir_ + "/RO/NEW.TXT")) << row.binary;
      EXPECT_EQ(Slurp(dir_ + "/A.TXT"), "a") << row.binary;
    }
  }
}

// Targets marked immutable and append-only, which no user may empty or
// replace: the open fails in normal mode, and in long-name mode the rename
// of VYSTUP.$$$ over them; both stay as they were.
TEST_F(Check, ImmutableAndAppendOnlyTargets) {
  FreshDir(dir_);
  const RemovedAtEnd removed{dir_};  // once the marks are off
  Spit(dir_ + "/LOCKED.TXT", "old");
  Spit(dir_ + "/GROWS.TXT", "old");
  Spit(dir_ + "/S.TXT", Crlf({"LOCKED.TXT = %new%", "A.TXT = %a%", "GROWS.TXT = %new%"}));
  const MarkedFile locked(dir_ + "/LOCKED.TXT", FS_IMMUTABLE_FL);
  const MarkedFile grows(dir_ + "/GROWS.TXT", FS_APPEND_FL);
  if (!locked.marked || !grows.marked)
    GTEST_SKIP() << "the file system refused to mark a file (" << strerror(locked.marked ? grows.error : locked.error)
                 << "): marks need CAP_LINUX_IMMUTABLE and a file system that keeps them";
  const struct {
    const char* binary;
    Said console;
    std::string log;
  } rows[] = {
      {"pelmoran-nolfn",
       {Col(1, 1, "cilovy soubor LOCKED.TXT je nemenny nebo jen pro pripisovani; otevrit ho pro zapis nepujde") +
            Col(3, 1, "cilovy soubor GROWS.TXT je nemenny nebo jen pro pripisovani; otevrit ho pro zapis nepujde"),
        Col(1, 1, "the target LOCKED.TXT is immutable or append-only; the run cannot open it for writing") +
            Col(3, 1, "the target GROWS.TXT is immutable or append-only; the run cannot open it for writing")},
       Crlf({"Skript: S.TXT", "", "LOCKED.TXT = %new%",
             "** Nelze otevrit vystupni soubor LOCKED.TXT, preskakuji prikaz.", "A.TXT = %a%",
             " Soubor A.TXT je hotovy.", "", "GROWS.TXT = %new%",
             "** Nelze otevrit vystupni soubor GROWS.TXT, preskakuji prikaz.", "", "Dokonceno, ale s chybami."})},
      {"pelmoran",
       {Col(1, 1,
            "cilovy soubor LOCKED.TXT je nemenny nebo jen pro pripisovani; vystup VYSTUP.$$$ na nej prejmenovat "
            "nepujde") +
            Col(3, 1,
                "cilovy soubor GROWS.TXT je nemenny nebo jen pro pripisovani; vystup VYSTUP.$$$ na nej prejmenovat "
                "nepujde"),
        Col(1, 1,
            "the target LOCKED.TXT is immutable or append-only; the run cannot rename its output VYSTUP.$$$ to it") +
            Col(3, 1,
                "the target GROWS.TXT is immutable or append-only; the run cannot rename its output VYSTUP.$$$ to it")},
       Crlf({"Skript: S.TXT", "", "LOCKED.TXT = %new%",
             "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na LOCKED.TXT.", " Soubor LOCKED.TXT je hotovy.",
             "", "A.TXT = %a%", " Soubor A.TXT je hotovy.", "", "GROWS.TXT = %new%",
             "** Nepodarilo se prejmenovat pomocny soubor VYSTUP.$$$ na GROWS.TXT.", " Soubor GROWS.TXT je hotovy.", "",
             "", "Dokonceno, ale s chybami."})},
  };
  for (const auto& row : rows) {
    for (const char* left : {"A.TXT", "TROB.LOG", "VYSTUP.$$$"}) fs::remove(dir_ + "/" + left);
    for (const bool english : {false, true}) {
      ToolRun check = RunCheck(row.binary, {"--check", "S.TXT"}, english);
      EXPECT_EQ(check.console, english ? row.console.english : row.console.czech) << row.binary;
      EXPECT_EQ(check.status, 1) << row.binary;
    }
    ToolRun run = RunBatch(dir_, row.binary);
    EXPECT_EQ(run.status, 1) << row.binary;
    EXPECT_EQ(Slurp(dir_ + "/TROB.LOG"), row.log) << row.binary;
    EXPECT_EQ(Slurp(dir_ + "/LOCKED.TXT"), "old") << row.binary;
    EXPECT_EQ(Slurp(dir_ + "/GROWS.TXT"), "old") << row.binary;
    EXPECT_EQ(Slurp(dir_ + "/A.TXT"), "a") << row.binary;
  }
}

// The same findings without a mount or a mark: the fault host's looks answer
// a read-only file system or an immutable file, or fail, which tells nothing.
// Where long-name mode can make no VYSTUP.$$$, the finding about that is the
// only one.
TEST_F(Check, WhatTheSystemRefusesAsTheLooksAnswerIt) {
  const std::string oldReadOnly = "cilovy soubor OLD.TXT je na souborovem systemu jen pro cteni; ";
  const std::string newReadOnly = "cilovy soubor NEW.TXT je na souborovem systemu jen pro cteni; ";
  const std::string rename = "vystup VYSTUP.$$$ na nej prejmenovat nepujde";
  const std::string open = "otevrit ho pro zapis nepujde";
  const std::string closed =
      "v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG a nezapise zadny vystup, protoze "
      "kazdy vznika nejdriv tam jako VYSTUP.$$$";
  const struct {
    const char* title;
    bool longNames;
    std::string plan;
    std::string console;
    bool readOnlyFile = false;  // OLD.TXT without write permission
    bool tempFifo = false;      // a FIFO under VYSTUP.$$$
  } rows[] = {
      {"an old file on a read-only file system", true, "sys.statfs OLD.TXT 1+ readonly",
       Col(1, 1, oldReadOnly + rename)},
      {"a new file in a folder on one", false, "sys.statfs . 1+ readonly", Col(2, 1, newReadOnly + open)},
      {"an immutable file", true, "sys.statx OLD.TXT 1+ immutable",
       Col(1, 1, "cilovy soubor OLD.TXT je nemenny nebo jen pro pripisovani; " + rename)},
      {"a look at the file system that fails", true, "sys.statfs OLD.TXT 1+ error; sys.statfs NEW.TXT 1+ error", ""},
      {"a look at the marks that fails", false, "sys.statx * 1+ error", ""},
      {"a read-only file is that alone", false, "sys.statfs OLD.TXT 1+ readonly",
       Col(1, 1, "cilovy soubor OLD.TXT je jen pro cteni; prepsat nepujde"), true},
      {"no temporary output in a read-only current folder", true,
       "sys.faccessat . 1+ readonly; sys.statfs . 1+ readonly", Line(1, closed)},
      {"outputs are opened where they stand in normal mode", false,
       "sys.faccessat . 1+ readonly; sys.statfs . 1+ readonly",
       Line(1, "v aktualnim adresari nejde vytvaret soubory; beh nepovede protokol TROB.LOG") +
           Col(2, 1, newReadOnly + open)},
      {"no temporary output over a FIFO", true, "sys.statfs OLD.TXT 1+ readonly",
       Line(1, "soubor VYSTUP.$$$ program nemuze vzit za svuj; zadny prikaz nic nezapise"), false, true},
  };
  for (const auto& row : rows) {
    FreshDir(dir_);
    Spit(dir_ + "/OLD.TXT", "old");
    if (row.readOnlyFile) chmod((dir_ + "/OLD.TXT").c_str(), 0444);
    if (row.tempFifo) mkfifo((dir_ + "/VYSTUP.$$$").c_str(), 0644);
    Spit(dir_ + "/S.TXT", Crlf({"OLD.TXT = %new%", "NEW.TXT = %new%"}));
    env_ = {"PELMORAN_FAULT=" + row.plan};
    if (!row.longNames) env_.push_back("PELMORAN_NOLFN=1");
    ToolRun check = RunCheck("pelmoran-fault", {"--check", "S.TXT"});
    EXPECT_EQ(check.console, row.console) << row.title;
    EXPECT_EQ(check.status, row.console.empty() ? 0 : 1) << row.title;
    EXPECT_EQ(check.errors, "") << row.title;
  }
  env_ = {};
  if (!HasFailure()) RemoveDir(dir_);
}

// A folder that cannot be read leaves open whether a new target or a missing
// source differs from a file there in letter case alone; the check says so
// at the name, so that neither it nor --strict passes, and --strict makes no
// second file. The first reading of the folder only tells whether to look
// (after it fails, the second one still finds the twin); the second, of two
// calls here, is the look. A signal that breaks a reading off is no failure.
TEST_F(Check, AFolderThatCannotBeReadIsNoCleanCheck) {
  const std::string twin = Col(1, 1, "soubor out.txt neexistuje, je tu ale OUT.TXT; vznikne dalsi soubor");
  const std::string unread = Col(
      1, 1,
      "soubor out.txt neexistuje a jeho adresar nejde precist; je-li tu jmeno lisici se jen velikosti pismen, "
      "vznikne dalsi soubor");
  const std::string sourceTwin = Col(1, 21, "zdroj body.txt neexistuje, je tu ale BODY.TXT; na velikosti pismen zalezi");
  const std::string sourceUnread =
      Col(1, 1,
          "soubor NEW.TXT neexistuje a jeho adresar nejde precist; je-li tu jmeno lisici se jen velikosti pismen, "
          "vznikne dalsi soubor") +
      Col(1, 21,
          "zdroj body.txt neexistuje a jeho adresar nejde precist, takze nejde najit jmeno lisici se jen velikosti "
          "pismen");
  const struct {
    const char* plan;
    std::string console;
    std::string script = "out.txt = %new%";
  } rows[] = {
      {"sys.getdents64 * 1 error", twin},
      {"sys.getdents64 * 2 error", twin},
      {"sys.getdents64 * 3 error", unread},
      {"sys.getdents64 * 4 error", unread},
      {"sys.getdents64 * 1+ error", unread},
      {"sys.open . 1+ error", unread},
      {"sys.getdents64 * 1 eintr", twin},
      {"sys.getdents64 * 3 eintr", twin},
      {"sys.getdents64 * 4 eintr", twin},
      {"sys.getdents64 * 1+ error", sourceUnread, "NEW.TXT = BODY.TXT, body.txt"},
      {"sys.getdents64 * 3 eintr", sourceTwin, "NEW.TXT = BODY.TXT, body.txt"},
  };
  for (const auto& row : rows) {
    for (const char* mode : {"--check", "--strict"}) {
      FreshDir(dir_);
      Spit(dir_ + "/OUT.TXT", "old");
      Spit(dir_ + "/BODY.TXT", "body");
      Spit(dir_ + "/S.TXT", Crlf({row.script}));
      const auto before = FilesIn(dir_);
      env_ = {"PELMORAN_FAULT=" + std::string(row.plan)};
      const std::string what = std::string(mode) + " with " + row.plan;
      ToolRun check = RunCheck("pelmoran-fault", {mode, "S.TXT"});
      EXPECT_EQ(check.console, row.console) << what;
      EXPECT_EQ(check.status, 1) << what;
      EXPECT_EQ(check.errors, "") << what;
      EXPECT_EQ(FilesIn(dir_), before) << what << ": the folder changed";
    }
  }
  env_ = {};
  if (!HasFailure()) RemoveDir(dir_);
}

}  // namespace
