// The script checker, through the real program: one trap per script, with the
// exact lines it prints, its exit status, and the folder left as it was.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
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

struct Row {
  const char* title;
  std::string script;  // S.TXT
  std::string console;
  int status = 1;
  const char* binary = "pelmoran";  // long-name mode; pelmoran-nolfn for normal mode
  Files files = {};                 // beside the common ones
  std::vector<std::string> dirs = {};
  std::vector<std::string> readOnly = {};
};

class Check : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::path(PELMORAN_BINARY_DIR) / "check-work" / ::testing::UnitTest::GetInstance()->current_test_info()->name())
            .string();
  }
  ToolRun RunCheck(const std::string& binary, const std::vector<std::string>& args) {
    ToolCall call;
    call.binary = std::string(PELMORAN_BINARY_DIR) + "/" + binary;
    call.args = args;
    call.dir = dir_;
    return RunTool(call);
  }
  void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      FreshDir(dir_);
      for (const auto& [name, bytes] : kCommon) Spit(dir_ + "/" + name, bytes);
      for (const auto& [name, bytes] : row.files) Spit(dir_ + "/" + name, bytes);
      for (const std::string& d : row.dirs) fs::create_directories(dir_ + "/" + d);
      for (const std::string& name : row.readOnly) chmod((dir_ + "/" + name).c_str(), 0444);
      Spit(dir_ + "/S.TXT", row.script);
      const auto before = FilesIn(dir_);
      ToolRun run = RunCheck(row.binary, {"--check", "S.TXT"});
      EXPECT_EQ(run.console, row.console) << row.title;
      EXPECT_EQ(run.status, row.status) << row.title;
      EXPECT_EQ(run.errors, "") << row.title;
      EXPECT_EQ(FilesIn(dir_), before) << row.title << ": the folder changed";
    }
    if (!HasFailure()) RemoveDir(dir_);
  }
  std::string dir_;
};

std::string Line(int n, const std::string& text) { return "S.TXT:" + std::to_string(n) + ": " + text + "\n"; }

TEST_F(Check, ACleanScriptHasNoFindingsInEitherMode) {
  const std::string script = Crlf({
      "; a comment",
      "{ a block",
      "  OUT.TXT with no equals sign",
      "}",
      "A.TXT = %Title: %, HEAD.TPL(brief, who=Eva%),",
      "        BODY.TXT",
      "B.TXT = A.TXT, HEAD.TPL (who = Adam %)",
      "[ C.TXT = %only in inverse mode% %",
      "\"D E.TXT\" junk = \"BODY.TXT\", %%",
  });
  RunRows({{"long names", script, "", 0}, {"normal mode", script, "", 0, "pelmoran-nolfn"}});
}

TEST_F(Check, LinesAndCommands) {
  RunRows({
      {"LF line ends", "A.TXT = %a%\nB.TXT = %b%\n",
       Line(1, "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek")},
      {"CR LF LF", "A.TXT = %a%\r\n\nB.TXT = %b%\r\n",
       Line(2, "radek konci jen znakem LF, ne CR LF; cely skript se cte jako jeden radek")},
      {"byte-order mark", "\xEF\xBB\xBF" + Crlf({"A.TXT = %a%"}),
       Line(1, "skript zacina znackou BOM (UTF-8); ta se stane soucasti prvniho radku")},
      {"300-byte line", Crlf({"A.TXT = %" + std::string(290, 'x') + "%"}),
       Line(1, "radek je delsi nez 255 znaku; zbytek se zahodi") +
           Line(1, "text mezi znaky % nema koncovy znak %; bere zbytek radku")},
      {"no equals sign", Crlf({"A.TXT %a%"}),
       Line(1, "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci")},
      {"quoted target never closed", Crlf({"\"A.TXT = %a%"}),
       Line(1, "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci")},
      {"brace block never closed", Crlf({"A.TXT = %a%", "{ notes", "B.TXT = %b%"}),
       Line(2, "blok zacaty znakem { nikde nekonci; zbytek skriptu se nepouzije")},
      {"trailing comma on the last line", Crlf({"A.TXT = %a%,", "; nothing follows"}),
       Line(1, "radek konci carkou, ale dalsi radek s polozkami uz neni")},
      {"tab-indented continuation", Crlf({"A.TXT = %a%,", "\tBODY.TXT"}),
       Line(2, "jmeno ^IBODY.TXT obsahuje ridici znak, treba tabulator") + Line(2, "zdroj ^IBODY.TXT neexistuje")},
  });
}

TEST_F(Check, Items) {
  RunRows({
      {"blank instead of a comma", Crlf({"A.TXT = %a% %b%"}),
       Line(1, "mezi polozkami chybi carka; misto ni se zahodi znak '%'") + Line(1, "zdroj b% neexistuje")},
      {"literal without its closing percent sign", Crlf({"A.TXT = %a, BODY.TXT"}),
       Line(1, "text mezi znaky % nema koncovy znak %; bere zbytek radku")},
      {"missing comma between parameters", Crlf({"A.TXT = HEAD.TPL(brief who=Eva%)"}),
       Line(1, "mezi parametry chybi carka; misto ni se zahodi znak 'w'") +
           Line(1, "sablona HEAD.TPL chce hodnotu who, ta ale neni zadana") +
           Line(1, "sablona HEAD.TPL nepouziva hodnotu ho")},
      {"value without its closing percent sign", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva), BODY.TXT"}),
       Line(1, "hodnota parametru who nema koncovy znak %; bere zbytek radku")},
      {"parameter list never closed", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva%, BODY.TXT,", "BODY.TXT"}),
       Line(1, "seznam parametru nema koncovou zavorku; konci s radkem") +
           Line(1, "sablona HEAD.TPL nepouziva priznak BODY.TXT") +
           Line(2, "neplatny prikaz (chybi = nebo druha uvozovka); radek se preskoci")},
      {"parameter name cut", Crlf({"A.TXT = HEAD.TPL(brief, who=E%, " + std::string(40, 'n') + ")"}),
       Line(1, "jmeno parametru " + std::string(30, 'n') + "... je delsi nez 30 znaku; plati jen prvnich 30") +
           Line(1, "sablona HEAD.TPL nepouziva priznak " + std::string(30, 'n'))},
      {"value cut", Crlf({"A.TXT = HEAD.TPL(brief, who=" + std::string(252, 'v') + "%)"}),
       Line(1, "radek je delsi nez 255 znaku; zbytek se zahodi") +
           Line(1, "hodnota parametru who nema koncovy znak %; bere zbytek radku")},
      {"quoted source name with a blank", Crlf({"A.TXT = \"MY BODY.TXT\""}),
       Line(1, "jmeno MY v uvozovkach nekonci uvozovkou") + Line(1, "zdroj MY neexistuje") +
           Line(1, "mezi polozkami chybi carka; misto ni se zahodi znak 'B'") + Line(1, "zdroj ODY.TXT\" neexistuje")},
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
  for (int i = 0; i < 29; ++i) unusedFlags += Line(1, "sablona HEAD.TPL nepouziva priznak f" + std::to_string(i));
  for (int i = 0; i < 30; ++i) unusedValues += Line(2, "sablona HEAD.TPL nepouziva hodnotu v" + std::to_string(i));
  RunRows({
      {"31 flags", Crlf({flags + ")"}), Line(1, "vic nez 30 priznaku; dalsi se nepouziji") + unusedFlags},
      {"31 values", Crlf({"A.TXT = %a%", values + ")"}),
       Line(2, "vic nez 30 hodnot; dalsi se nepouziji") +
           Line(2, "sablona HEAD.TPL chce hodnotu who, ta ale neni zadana") + unusedValues},
  });
}

TEST_F(Check, Templates) {
  RunRows({
      {"misspelt parameter", Crlf({"A.TXT = HEAD.TPL(brief, whoo=Eva%)"}),
       Line(1, "sablona HEAD.TPL chce hodnotu who, ta ale neni zadana") +
           Line(1, "sablona HEAD.TPL nepouziva hodnotu whoo")},
      {"misspelt flag", Crlf({"A.TXT = HEAD.TPL(breif, who=Eva%)"}),
       Line(1, "sablona HEAD.TPL nepouziva priznak breif")},
      {"a value used as a flag",
       Crlf({"A.TXT = O.TPL(order=7%)"}),
       Line(1, "sablona O.TPL chce priznak order, ten je ale zadan jako hodnota"),
       1,
       "pelmoran",
       {{"O.TPL", "(%order:first%%last%) (%order:again%%again%)"}}},
      {"a flag used as a value", Crlf({"A.TXT = HEAD.TPL(brief, who)"}),
       Line(1, "sablona HEAD.TPL chce hodnotu who, ta je ale zadana jako priznak")},
      {"a value given twice", Crlf({"A.TXT = HEAD.TPL(brief, who=Eva%, who=Ann%)"}),
       Line(1, "hodnota who je zadana vickrat; plati prvni")},
      {"ends inside a marker",
       Crlf({"A.TXT = E.TPL(who=Eva%)"}),
       Line(1, "sablona E.TPL konci uprostred znacky"),
       1,
       "pelmoran",
       {{"E.TPL", "(%who%) and (%who%"}}},
      {"marker name cut",
       Crlf({"A.TXT = N.TPL(who=Eva%)"}),
       Line(1, "sablona N.TPL ma znacku se jmenem delsim nez 30 znaku") +
           Line(1, "sablona N.TPL chce hodnotu " + std::string(30, 'm') + ", ta ale neni zadana") +
           Line(1, "sablona N.TPL nepouziva hodnotu who"),
       1,
       "pelmoran",
       {{"N.TPL", "(%" + std::string(35, 'm') + "%)"}}},
      {"a conditional marker without its flag is no finding", Crlf({"A.TXT = HEAD.TPL(who=Eva%)"}), "", 0},
  });
}

TEST_F(Check, TargetsAndSources) {
  RunRows({
      {"missing source", Crlf({"A.TXT = MISSING.TXT"}), Line(1, "zdroj MISSING.TXT neexistuje")},
      {"missing source, normal mode", Crlf({"A.TXT = MISSING.TXT"}), Line(1, "zdroj MISSING.TXT neexistuje"), 1,
       "pelmoran-nolfn"},
      {"source in another letter case", Crlf({"A.TXT = head.tpl(brief, who=E%)"}),
       Line(1, "zdroj head.tpl neexistuje, je tu ale HEAD.TPL; na velikosti pismen zalezi")},
      {"a source an earlier command writes", Crlf({"A.TXT = %a%", "B.TXT = A.TXT", "C.TXT = B.TXT(x)"}), "", 0},
      {"a command's own target is no source yet", Crlf({"A.TXT = %a%, A.TXT"}), Line(1, "zdroj A.TXT neexistuje")},
      {"source is a directory", Crlf({"A.TXT = SUB"}), Line(1, "zdroj SUB je adresar"), 1, "pelmoran", {}, {"SUB"}},
      {"read-only source",
       Crlf({"A.TXT = RO.TXT"}),
       Line(1, "zdroj RO.TXT je jen pro cteni; program ho neotevre"),
       1,
       "pelmoran",
       {{"RO.TXT", "ro"}},
       {},
       {"RO.TXT"}},
      {"empty source, long names", Crlf({"A.TXT = BODY.TXT,,BODY.TXT"}),
       Line(1, "prazdne jmeno zdroje; takovy soubor neni")},
      {"empty source, normal mode", Crlf({"A.TXT = BODY.TXT,,BODY.TXT"}),
       Line(1, "prazdne jmeno zdroje; cte se standardni vstup"), 1, "pelmoran-nolfn"},
      {"target in a missing directory", Crlf({"NODIR/A.TXT = %a%"}),
       Line(1, "adresar pro soubor NODIR/A.TXT neexistuje")},
      {"target is a directory",
       Crlf({"SUB = %a%"}),
       Line(1, "cilovy soubor SUB je adresar"),
       1,
       "pelmoran",
       {},
       {"SUB"}},
      {"read-only target",
       Crlf({"RO.TXT = %a%"}),
       Line(1, "cilovy soubor RO.TXT je jen pro cteni; prepsat nepujde"),
       1,
       "pelmoran",
       {{"RO.TXT", "ro"}},
       {},
       {"RO.TXT"}},
      {"target named like the script", Crlf({"S.TXT = %a%"}), Line(1, "cilovy soubor S.TXT je sam skript; prepise se")},
      {"target named like the log", Crlf({"TROB.LOG = %a%"}), Line(1, "cilovy soubor TROB.LOG je protokol behu")},
      {"target named like the temporary output", Crlf({"VYSTUP.$$$ = %a%"}),
       Line(1, "cilovy soubor VYSTUP.$$$ je pomocny soubor behu")},
      {"the temporary output's name is free in normal mode", Crlf({"VYSTUP.$$$ = %a%"}), "", 0, "pelmoran-nolfn"},
      {"target in another letter case", Crlf({"body.txt = %a%"}),
       Line(1, "soubor body.txt neexistuje, je tu ale BODY.TXT; vznikne dalsi soubor")},
      {"empty target, long names", Crlf({"= %a%"}),
       Line(1, "prazdne jmeno ciloveho souboru; vystup zustane v souboru VYSTUP.$$$")},
      {"empty target, normal mode goes to the console", Crlf({"= %a%"}), "", 0, "pelmoran-nolfn"},
  });
}

TEST_F(Check, AScriptThatCannotBeReadIsStatusTwo) {
  FreshDir(dir_);
  ToolRun missing = RunCheck("pelmoran", {"--check", "NONE.TXT"});
  EXPECT_EQ(missing.console, "NONE.TXT: nepovedlo se otevrit skript\n");
  EXPECT_EQ(missing.status, 2);
  ToolRun none = RunCheck("pelmoran", {"--check"});
  EXPECT_EQ(none.console, "pelmoran: za --check chybi jmeno skriptu\n");
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(fs::is_empty(dir_));
  if (!HasFailure()) RemoveDir(dir_);
}

}  // namespace
