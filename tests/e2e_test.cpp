// End-to-end cases: each file in tests/cases is one run of the real binary in
// a fresh directory, with the console, "TROB.LOG", every file left behind and
// the exit status compared as bytes. The case format is described in
// tests/cases/README.md.
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/case_file.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Shows bytes so that a difference in a line end or a control byte is seen.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c >= 127 || c == '\\') {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string BinaryFor(const std::string& run) {
  if (run == "lfn") return PELMORAN_BINARY_DIR "/pelmoran";
  if (run == "nolfn") return PELMORAN_BINARY_DIR "/pelmoran-nolfn";
  return PELMORAN_BINARY_DIR "/pelmoran-fault";
}

ToolRun RunCase(const Case& c, const fs::path& dir) {
  ToolCall call;
  call.binary = BinaryFor(c.run);
  call.args = c.args;
  if (!c.fault.empty()) call.env.push_back("PELMORAN_FAULT=" + c.fault);
  if (c.run == "fault-nolfn") call.env.push_back("PELMORAN_NOLFN=1");
  if (!c.volume.empty()) call.env.push_back("PELMORAN_VOLUME=" + c.volume);
  if (!c.trace.empty()) {
    std::stringstream words(c.trace);
    std::string file, op;
    words >> file >> op;
    call.env.push_back("PELMORAN_TRACE=" + file);
    call.env.push_back("PELMORAN_TRACE_OPS=" + op);
  }
  call.dir = dir.string();
  if (!c.stdinFile.empty()) call.stdinPath = (dir / c.stdinFile).string();
  call.stdoutMode = c.stdoutMode;
  call.timeoutSeconds = c.timeoutSeconds;
  return RunTool(call);
}

// Equal bytes, or a short account of where they first differ.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  if (got.size() + want.size() < 4000)
    return ::testing::AssertionFailure() << "got:\n" << Visible(got) << "\nwanted:\n" << Visible(want);
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << got.size() << " bytes, wanted " << want.size()
                                       << "; first difference at " << at << "\ngot:    "
                                       << Visible(got.substr(from, 80)) << "\nwanted: "
                                       << Visible(want.substr(from, 80));
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, Case) {
  const fs::path casePath = fs::path(PELMORAN_CASES_DIR) / GetParam();
  Case c;
  std::string error;
  ASSERT_TRUE(ParseCase(Slurp(casePath), c, error)) << casePath << ": " << error;
  if (!c.skipUnless.empty() && !fs::exists(c.skipUnless)) GTEST_SKIP() << "needs " << c.skipUnless;

  const fs::path work = fs::path(PELMORAN_BINARY_DIR) / "e2e-work";
  const fs::path dir = work / GetParam();
  FreshDir(dir.string());
  for (const std::string& d : c.dirs) fs::create_directories(dir / d);
  for (const std::string& f : c.fifos) ASSERT_EQ(mkfifo((dir / f).c_str(), 0644), 0);
  if (!c.from.empty())
    for (auto& entry : fs::directory_iterator(fs::path(PELMORAN_SOURCE_DIR) / c.from))
      fs::copy_file(entry.path(), dir / entry.path().filename());
  for (const CaseFile& f : c.files) {
    fs::create_directories((dir / f.name).parent_path());
    Spit((dir / f.name).string(), f.bytes);
    if (f.mode >= 0) chmod((dir / f.name).c_str(), static_cast<mode_t>(f.mode));
  }
  // Files expected outside the case's directory (on another file system).
  for (const auto& [name, bytes] : c.expected)
    if (!name.empty() && name[0] == '/') fs::remove(name);
  const auto before = FilesIn(dir.string());

  ToolRun outcome = RunCase(c, dir);
  ASSERT_FALSE(outcome.timedOut) << "the run did not end within " << c.timeoutSeconds << " s";
  EXPECT_EQ(outcome.status, c.status) << "exit status";
  EXPECT_EQ(outcome.errors, "") << "standard error";
  if (c.stdoutMode == "file") {
    EXPECT_TRUE(SameBytes(outcome.console, c.console)) << "console";
  }

  const auto after = FilesIn(dir.string());
  std::set<std::string> checked;
  for (const auto& [name, bytes] : c.expected) {
    checked.insert(name);
    if (!name.empty() && name[0] == '/') {
      EXPECT_TRUE(fs::exists(name) && SameBytes(Slurp(name), bytes)) << "file " << name;
      fs::remove(name);
      continue;
    }
    auto it = after.find(name);
    if (it == after.end()) {
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    EXPECT_TRUE(SameBytes(it->second, bytes)) << "file " << name;
  }
  for (const std::string& f : c.fifos) EXPECT_TRUE(fs::is_fifo(dir / f)) << f << " is no longer a FIFO";
  for (const std::string& name : c.absent) {
    checked.insert(name);
    EXPECT_FALSE(fs::exists(dir / name)) << name << " should not exist";
  }
  for (const auto& [name, bytes] : after) {
    if (checked.count(name) != 0) continue;
    auto it = before.find(name);
    if (it == before.end())
      ADD_FAILURE() << "unexpected file " << name << ":\n" << Visible(bytes);
    else
      EXPECT_TRUE(it->second == bytes) << "input " << name << " was changed";
  }
  for (const auto& [name, bytes] : before)
    if (checked.count(name) == 0 && after.count(name) == 0) ADD_FAILURE() << "input " << name << " is gone";

  if (!HasFailure()) RemoveDir(dir.string());
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(PELMORAN_CASES_DIR))
    if (entry.path().extension() == ".case") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 5);
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(CaseNames()), TestName);

}  // namespace
