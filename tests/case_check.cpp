/*
 * Builds the directory of an end-to-end case and later compares what a run left there with what
 * the case allows. LayOutCase puts the inputs on disk; CheckCase then needs a snapshot of that
 * directory from before the run, because an input that the case says nothing more about is judged
 * against the snapshot alone. Both take the same Case and the same path. Differences are collected
 * as test failures, not returned, so one run can report several at once.
 */
#include "tests/case_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "gtest/gtest.h"
#include "tests/tool_run.h"

namespace fs = std::filesystem;

// Shows bytes so that a difference in a line end or a control byte is seen.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      // A line feed is shown as an escape and also breaks the line, so a long text stays readable
      // line by line. The backslash is escaped too, as \x5C, so a backslash in the data can't be
      // taken for an escape made here.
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


// Equal bytes, or a short account of where they first differ.
static ::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  // Short texts are shown whole. From 4000 bytes together, only a window around the first
  // difference is shown: with a difference at byte 100 it starts at 60 and covers bytes 60 to 139.
  if (got.size() + want.size() < 4000)
    return ::testing::AssertionFailure() << "got:\n" << Visible(got) << "\nwanted:\n" << Visible(want);
  // If one text is the beginning of the other, this stops at the end of the shorter one. So the
  // start of the window lies within both strings, and substr can't throw.
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << got.size() << " bytes, wanted " << want.size()
                                       << "; first difference at " << at << "\ngot:    "
                                       << Visible(got.substr(from, 80)) << "\nwanted: "
                                       << Visible(want.substr(from, 80));
}

// The order matters: directories come before the FIFOs that may lie in them, and files before the
// hard links that need them. A failed ASSERT leaves this function alone, so the caller goes on
// unless it asks for fatal failures.
void LayOutCase(const Case& c, const std::string& where) {
  const fs::path dir = where;
  FreshDir(where);
  for (const std::string& d : c.dirs) fs::create_directories(dir / d);
  for (const std::string& f : c.fifos) ASSERT_EQ(mkfifo((dir / f).c_str(), 0644), 0);
  if (!c.from.empty())
    for (auto& entry : fs::directory_iterator(fs::path(PELMORAN_SOURCE_DIR) / c.from))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
  for (const CaseFile& f : c.files) {
    fs::create_directories((dir / f.name).parent_path());
    Spit((dir / f.name).string(), f.bytes);
    // The owner is set before the mode, since a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    if (f.attributes.uid >= 0) {
      ASSERT_EQ(chown((dir / f.name).c_str(), static_cast<uid_t>(f.attributes.uid),
                      static_cast<gid_t>(f.attributes.gid)),
                0);
    }
    if (f.attributes.mode >= 0) chmod((dir / f.name).c_str(), static_cast<mode_t>(f.attributes.mode));
  }
  for (const auto& [name, to] : c.symlinks) fs::create_symlink(to, dir / name);
  for (const auto& [name, of] : c.hardLinks) fs::create_hard_link(dir / of, dir / name);
  // Files expected outside the case's directory (on another file system).
  for (const auto& [name, bytes] : c.expected)
    if (!name.empty() && name[0] == '/') fs::remove(name);
}

void CheckCase(const Case& c, const std::string& where, const std::map<std::string, std::string>& before,
               int status, const std::string& console) {
  const fs::path dir = where;
  EXPECT_EQ(status, c.status) << "exit status";
  if (c.stdoutMode == "file") {
    EXPECT_TRUE(SameBytes(console, c.console)) << "console";
  }
  const auto after = FilesIn(where);
  // Names that have had their verdict. The last loops skip them, so an expected output isn't
  // called unexpected and an absent input isn't called gone.
  std::set<std::string> checked;
  for (const auto& [name, bytes] : c.expected) {
    checked.insert(name);
    if (!name.empty() && name[0] == '/') {
      EXPECT_TRUE(fs::exists(name) && SameBytes(Slurp(name), bytes)) << "file " << name;
      // An absolute name lies outside the case's directory, where RemoveDir at the end doesn't
      // reach it.
      fs::remove(name);
      continue;
    }
    auto it = after.find(name);
    if (it == after.end()) {
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    EXPECT_TRUE(SameBytes(it->second, bytes)) << "file " << name;
    auto attributes = c.expectedAttributes.find(name);
    struct stat st;
    if (attributes == c.expectedAttributes.end() || stat((dir / name).c_str(), &st) != 0) continue;
    if (attributes->second.mode >= 0) {
      // The mask keeps the permission, set-ID and sticky bits and drops the file type that st_mode
      // also holds.
      EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(attributes->second.mode)) << "mode of " << name;
    }
    if (attributes->second.uid >= 0) {
      EXPECT_EQ(st.st_uid, static_cast<uid_t>(attributes->second.uid)) << "owner of " << name;
      EXPECT_EQ(st.st_gid, static_cast<gid_t>(attributes->second.gid)) << "group of " << name;
    }
  }
  for (const std::string& f : c.fifos) EXPECT_TRUE(fs::is_fifo(dir / f)) << f << " is no longer a FIFO";
  for (const auto& [name, to] : c.symlinks)
    EXPECT_TRUE(fs::is_symlink(dir / name) && fs::read_symlink(dir / name) == to) << name << " is no longer a link to " << to;
  for (const auto& [name, of] : c.hardLinks) {
    std::error_code ec;
    // With an error code, equivalent returns false for a missing name where the other form would
    // throw and end the test early.
    EXPECT_TRUE(fs::equivalent(dir / name, dir / of, ec)) << name << " is no longer a link of " << of;
  }
  for (const std::string& name : c.absent) {
    checked.insert(name);
    EXPECT_FALSE(fs::exists(dir / name)) << name << " should not exist";
  }
  // What a symbolic link points to is checked under the file's own name.
  for (const auto& [name, to] : c.symlinks) checked.insert(name);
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

  if (!::testing::Test::HasFailure()) RemoveDir(where);
}
