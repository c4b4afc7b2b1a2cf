// The last I/O status and the text-file rules, over real files and a host
// table with one entry replaced.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "host/host.h"
#include "host/posix/posix_host.h"
#include "support/byte_file.h"
#include "support/io_status.h"
#include "support/text_file.h"
#include "tests/text_helpers.h"

namespace {

// Gives each test its own host table, I/O state and file path, so that a replaced table entry or a
// waiting failure cannot reach the next test.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    io_.host = &host_;
    // The test's name and the process id keep tests that run at the same time in separate
    // processes off each other's file.
    path_ = ::testing::TempDir() + "pelmoran_files_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(getpid());
  }
  void TearDown() override {
    std::remove(path_.c_str());
  }
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Writes the bytes to the file and returns the lines the text reader makes of them. The open's
  // status is queried before the loop, because a waiting failure makes TextEof true and would pass
  // for an empty file.
  std::vector<std::string> Lines(const std::string& bytes) {
    Write(bytes);
    TextFile f;
    TextOpenRead(io_, f, B(path_));
    EXPECT_EQ(IoResult(io_), 0);
    std::vector<std::string> lines;
    PathStr line;
    while (!TextEof(io_, f)) {
      TextReadLine(io_, f, line);
      lines.push_back(S(line));
    }
    TextClose(io_, f);
    return lines;
  }
  HostTable host_ = PosixHost;  // the POSIX host's table with what a test changes
  IoState io_;                  // made new with the fixture, for each test, over host_
  std::string path_;
};

using L = std::vector<std::string>;

// A CR ends a line and takes one LF directly after it along; an LF elsewhere is text, so the
// second LF in the fourth case opens the next line. The byte 0x1A ends the file wherever it
// stands.
TEST_F(Files, LineFormat) {
  EXPECT_EQ(Lines("a\r\nb\r\n"), (L{"a", "b"}));
  EXPECT_EQ(Lines("a\rb"), (L{"a", "b"}));
  EXPECT_EQ(Lines("a\nb\nc"), (L{"a\nb\nc"}));
  EXPECT_EQ(Lines("a\r\n\nb\r\n"), (L{"a", "\nb"}));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the c
  // would become part of the number.
  EXPECT_EQ(Lines("a\r\nb\x1A" "c\r\n"), (L{"a", "b"}));
  EXPECT_EQ(Lines("\x1A" "a"), L{});
  EXPECT_EQ(Lines(""), L{});
  // Of 300 bytes the first 255 are kept and the other 45 dropped, and the next line still starts
  // after the CR LF.
  EXPECT_EQ(Lines(std::string(300, 'x') + "\r\nnext"), (L{std::string(255, 'x'), "next"}));
  // A line that fills the read buffer exactly, and one that spans two fills.
  EXPECT_EQ(Lines(std::string(kTextBufferSize - 1, 'y') + "\r\nz"), (L{std::string(255, 'y'), "z"}));
}

TEST_F(Files, QueryReturnsAndClears) {
  NoteIo(io_, 5);
  NoteIo(io_, 0);  // a success leaves the waiting failure
  EXPECT_EQ(IoResult(io_), 5);
  EXPECT_EQ(IoResult(io_), 0);
  NoteIo(io_, 5);
  NoteIo(io_, 7);  // a later failure replaces it
  EXPECT_EQ(IoResult(io_), 7);
}

TEST_F(Files, WaitingFailureStopsTextTransfersOnly) {
  Write("line\r\n");
  TextFile text;
  TextOpenRead(io_, text, B(path_));
  ASSERT_EQ(IoResult(io_), 0);
  NoteIo(io_, 9);
  EXPECT_TRUE(TextEof(io_, text));
  // Starts with text in it, so that the length 0 below shows the read emptied the line rather than
  // left it alone.
  PathStr line = B("old");
  TextReadLine(io_, text, line);
  EXPECT_EQ(line.len, 0);
  // Block transfers and closes run regardless and leave the code waiting.
  ByteFile bytes;
  ByteOpen(io_, bytes, B(path_));
  uint8_t buffer[16];
  EXPECT_EQ(BlockRead(io_, bytes, buffer, 16), 6);
  ByteClose(io_, bytes);
  TextClose(io_, text);
  // The successful calls since then noted at most code 0, which does not replace the 9.
  EXPECT_EQ(IoResult(io_), 9);
}

TEST_F(Files, TextWritesWaitWhileAFailureWaits) {
  TextFile log;
  TextCreate(io_, log, B(path_));
  ASSERT_EQ(IoResult(io_), 0);
  TextWrite(io_, log, B("one"));
  TextWriteLn(io_, log);
  NoteIo(io_, 4);
  TextWrite(io_, log, B("lost"));
  TextWriteLn(io_, log);
  EXPECT_EQ(IoResult(io_), 4);
  TextWrite(io_, log, B("two"));
  TextClose(io_, log);
  EXPECT_EQ(IoResult(io_), 0);
  // The text written while the 4 waited is dropped, not postponed: neither "lost" nor its line end
  // appears after the query.
  EXPECT_EQ(Read(), "one\r\ntwo");
}

TEST_F(Files, WritingAFileThatIsNotOpenFails) {
  TextFile never;
  TextWrite(io_, never, B("x"));
  EXPECT_NE(IoResult(io_), 0);
  // A new ByteFile has handle 0, which is standard input on POSIX, so the refusal has to come from
  // open being false and not from the handle.
  ByteFile none;
  BlockWrite(io_, none, "x", 1);
  EXPECT_NE(IoResult(io_), 0);
}

TEST_F(Files, ShortWriteFailsBlockWriteButNotTheCountingOne) {
  // Reports success with one byte too few, so 3 bytes given come back as 2 with code 0, and only a
  // comparison of the counts can find the short write.
  host_.write = [](HostHandle, const void*, uint16_t n, uint16_t* done) -> uint16_t {
    *done = static_cast<uint16_t>(n - 1);
    return 0;
  };
  ByteFile out;
  ByteCreate(io_, out, B(path_));
  ASSERT_EQ(IoResult(io_), 0);
  BlockWrite(io_, out, "abc", 3);
  EXPECT_NE(IoResult(io_), 0);
  EXPECT_EQ(BlockWriteCount(io_, out, "abc", 3), 2);
  EXPECT_EQ(IoResult(io_), 0);
  ByteClose(io_, out);
  EXPECT_EQ(IoResult(io_), 0);
}

TEST_F(Files, NamesAreNeverCutAndANulByteIsRefused) {
  std::string dir = ::testing::TempDir();
  std::string longName = dir + std::to_string(getpid()) + std::string(120, 'n');
  // A file really exists under the first 79 bytes while none is made under the whole name, so the
  // open can succeed only if the name is cut.
  std::string cut = longName.substr(0, 79);
  std::ofstream(cut) << "other";
  ByteFile f;
  ByteOpen(io_, f, B(longName));
  EXPECT_NE(IoResult(io_), 0) << "a cut name would open another file";
  std::remove(cut.c_str());

  Write("x");
  ByteOpen(io_, f, B(path_ + std::string(1, '\0') + "tail"));
  EXPECT_NE(IoResult(io_), 0);
  // A create that stopped at the NUL would truncate the file at path_, which the "x" read back
  // below rules out.
  ByteCreate(io_, f, B(path_ + std::string(1, '\0')));
  EXPECT_NE(IoResult(io_), 0);
  EXPECT_EQ(Read(), "x") << "nothing is done under the part before the NUL";
}

TEST_F(Files, ReadOnlyForEveryUser) {
  Write("keep");
  // The system lets root open a file despite its mode, so for root the refusals below depend on
  // the host checking the write bits itself.
  chmod(path_.c_str(), 0444);
  ByteFile f;
  ByteOpen(io_, f, B(path_));
  EXPECT_NE(IoResult(io_), 0);
  ByteCreate(io_, f, B(path_));
  EXPECT_NE(IoResult(io_), 0);
  TextFile t;
  TextOpenRead(io_, t, B(path_));
  EXPECT_EQ(IoResult(io_), 0) << "reading only is allowed";
  TextClose(io_, t);
  // The refused create must fail before it truncates, or the file would be empty here.
  EXPECT_EQ(Read(), "keep");
  chmod(path_.c_str(), 0644);
}

}  // namespace
