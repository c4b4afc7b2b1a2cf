// The syntax for editors in the editors themselves: the TextMate grammars as
// VS Code tokenises them, the Vim plugin in Vim and in Neovim, the Emacs
// modes in Emacs, each asserting the highlighting of chosen parts (the
// tables are in tests/editors/), and Neovim's start of the language server.
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kRoot = PELMORAN_SOURCE_DIR;
const std::string kTests = kRoot + "/tests/editors";

ToolRun RunEditor(const std::string& binary, const std::vector<std::string>& args, const std::string& dir,
            std::vector<std::string> env = {}) {
  ToolCall call;
  call.binary = binary;
  call.args = args;
  call.dir = dir;
  call.stackLimit = -1;
  call.tag = fs::path(binary).filename().string();
  env.push_back("HOME=" + dir);
  env.push_back("XDG_CONFIG_HOME=" + dir);
  env.push_back("XDG_DATA_HOME=" + dir);
  env.push_back("XDG_STATE_HOME=" + dir);
  call.env = env;
  return RunTool(call);
}

std::string WorkDir(const std::string& name) {
  const std::string dir = fs::path(PELMORAN_BINARY_DIR) / "editors-work" / name;
  FreshDir(dir);
  return dir;
}

TEST(Editors, VsCodeTokenisesScriptsAndTemplatesByTheGrammars) {
  const std::string modules = PELMORAN_BINARY_DIR "/editor-test";
  if (!fs::exists("/usr/bin/node")) GTEST_SKIP() << "needs node";
  const std::string dir = WorkDir("textmate");
  const std::string test = kTests + "/textmate_test.mjs";
  const ToolRun missing = RunEditor("/usr/bin/node", {test, "--missing", modules}, dir);
  if (!missing.console.empty()) GTEST_SKIP() << "needs " << missing.console;
  const ToolRun run = RunEditor(
      "/usr/bin/node", {test, kRoot + "/editors/textmate", modules, kRoot + "/examples", kRoot + "/docs/editors.md"},
      dir);
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// Lines long enough to show a pattern whose work grows with the square of
// the line, each in a bound that a linear one keeps with room to spare.
TEST(Editors, VsCodeTokenisesLongLinesAtOnce) {
  const std::string modules = PELMORAN_BINARY_DIR "/editor-test";
  if (!fs::exists("/usr/bin/node")) GTEST_SKIP() << "needs node";
  const std::string dir = WorkDir("textmate-speed");
  const ToolRun missing = RunEditor("/usr/bin/node", {kTests + "/textmate_test.mjs", "--missing", modules}, dir);
  if (!missing.console.empty()) GTEST_SKIP() << "needs " << missing.console;
  const ToolRun run =
      RunEditor("/usr/bin/node", {kTests + "/grammar_speed_test.mjs", kRoot + "/editors/textmate", modules}, dir);
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// The same table serves Vim and Neovim, which read the same plugin.
void RunVimTable(const std::string& binary, const std::vector<std::string>& headless) {
  const std::string dir = WorkDir(fs::path(binary).filename().string());
  std::vector<std::string> args = headless;
  for (const std::string& arg : {std::string("--cmd"), "set rtp^=" + kRoot + "/editors/vim", std::string("-c"),
                                 "let g:dir = '" + dir + "'", std::string("-c"),
                                 "let g:failures_file = '" + dir + "/failures.txt'", std::string("-S"),
                                 kTests + "/vim_test.vim"})
    args.push_back(arg);
  const ToolRun run = RunEditor(binary, args, dir);
  EXPECT_EQ(run.status, 0) << Slurp(dir + "/failures.txt") << run.console << run.errors;
  EXPECT_TRUE(fs::exists(dir + "/failures.txt")) << "the table did not run to its end";
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

TEST(Editors, VimHighlightsScriptsAndTemplates) {
  if (!fs::exists("/usr/bin/vim")) GTEST_SKIP() << "needs vim";
  RunVimTable("/usr/bin/vim", {"-u", "NONE", "-N", "-es"});
}

TEST(Editors, NeovimHighlightsScriptsAndTemplates) {
  if (!fs::exists("/usr/bin/nvim")) GTEST_SKIP() << "needs nvim";
  RunVimTable("/usr/bin/nvim", {"--headless", "-u", "NONE", "-i", "NONE"});
}

TEST(Editors, EmacsFontifiesScriptsAndTemplates) {
  if (!fs::exists("/usr/bin/emacs")) GTEST_SKIP() << "needs emacs";
  const std::string dir = WorkDir("emacs");
  const ToolRun run = RunEditor("/usr/bin/emacs", {"--batch", "-Q", "-L", kRoot + "/editors/emacs", "-l",
                                             kTests + "/emacs_test.el", dir},
                          dir);
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

// Neovim starts pelmoran --lsp for a script and a template, once for both;
// a stand-in on PATH notes each start and reads its input until the editor
// closes it. The server itself is tested on its own.
TEST(Editors, NeovimStartsTheLanguageServerOncePerDirectory) {
  if (!fs::exists("/usr/bin/nvim")) GTEST_SKIP() << "needs nvim";
  const std::string dir = WorkDir("nvim-lsp");
  fs::create_directories(dir + "/bin");
  Spit(dir + "/bin/pelmoran", "#!/bin/sh\necho \"$*\" >>\"" + dir + "/started\"\nexec cat >/dev/null\n");
  fs::permissions(dir + "/bin/pelmoran", fs::perms::owner_all);
  Spit(dir + "/SITE.TXT", "A.HTM = HEAD.TPL(x)\r\n");
  Spit(dir + "/HEAD.TPL", "(%x:y%%%)\r\n");
  const ToolRun run = RunEditor(
      "/usr/bin/nvim",
      {"--headless", "-u", "NONE", "-i", "NONE", "--cmd", "set rtp^=" + kRoot + "/editors/vim", "-c",
       "filetype plugin on", "-c", "edit SITE.TXT", "-c", "edit HEAD.TPL", "-c",
       "lua vim.wait(5000, function() return vim.loop.fs_stat('started') ~= nil end)", "-c",
       "lua local a = {} for _, b in ipairs(vim.api.nvim_list_bufs()) do "
       "a[#a + 1] = vim.fn.bufname(b) .. ' ' .. tostring(vim.lsp.buf_is_attached(b, 1)) end "
       "io.open('attached.txt', 'w'):write(table.concat(a, '\\n') .. '\\n')",
       "-c", "qall!"},
      dir, {"PATH=" + dir + "/bin:/usr/bin:/bin"});
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  EXPECT_EQ(Slurp(dir + "/started"), "--lsp\n");
  EXPECT_EQ(Slurp(dir + "/attached.txt"), "SITE.TXT true\nHEAD.TPL true\n") << "one client for both";
  if (!::testing::Test::HasFailure()) RemoveDir(dir);
}

}  // namespace
