// The template expander over real files: a table of templates against their
// expansion, the points at which the output buffer is written, and the
// gathered writes that stand for them.
#include "compose/expander.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "compose/buffers.h"
#include "compose/output.h"
#include "compose/source.h"
#include "gtest/gtest.h"
#include "host/host.h"
#include "host/posix/posix_host.h"
#include "compose/run_state.h"
#include "script/parser.h"
#include "support/file_names.h"
#include "support/io_status.h"
#include "support/log.h"
#include "tests/text_helpers.h"

namespace {

// The run's state, in static storage as the driver keeps it: the item the
// parser fills, the source and the output.
RunState State;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Result {
  std::string output;
  std::string log;
  bool error = false;
};

std::vector<int> Writes;          // the sizes of the block writes to the output
std::vector<uint32_t> Gathered;  // the sizes of the gathered writes to it
std::string Console;
HostTable Changed;  // the POSIX host's table with what a test changes, handed to the run

class Expander : public ::testing::Test {
 protected:
  void SetUp() override {
    Changed = PosixHost;
    Writes.clear();
    Gathered.clear();
    Console.clear();
    std::string base = ::testing::TempDir() + "pelmoran_expander_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    source_ = base + ".tpl";
    output_ = base + ".out";
    log_ = base + ".log";
  }
  void TearDown() override {
    for (const std::string& p : {source_, output_, log_}) std::remove(p.c_str());
  }

  Result Expand(const std::string& tpl, const std::vector<std::string>& flags = {"brief"},
                const std::vector<std::pair<std::string, std::string>>& values = {{"who", "Eva"}},
                const std::string& outputName = "") {
    std::ofstream(source_, std::ios::binary) << tpl;
    NewRunState(State, Changed);
    State.output.name = B<255>(outputName);
    for (const std::string& f : flags) State.item.flags.names[State.item.flags.count++] = B<30>(f);
    for (const auto& [name, value] : values) {
      ValueEntry& e = State.item.values.entries[State.item.values.count++];
      e.name = B<30>(name);
      e.value = B<251>(value);
    }
    RunLog log;
    TextCreate(State.io, log.file, B<255>(log_));
    State.source.name = B<255>("T.TPL");
    ByteOpen(State.io, State.source.file, B<255>(source_));
    ByteCreate(State.io, State.output.file, B<255>(output_));
    StartOutputBuffer(Changed, State.output.buffer);
    EXPECT_EQ(IoResult(State.io), 0);
    ExpandTemplate(State.io, State.item, State.source, State.output, log);
    FlushGathered(State.io, State.output, log);
    ByteClose(State.io, State.source.file);
    ByteClose(State.io, State.output.file);
    TextClose(State.io, log.file);
    EXPECT_EQ(IoResult(State.io), 0);
    Result result = {Slurp(output_), Slurp(log_), ErrorFlag(log)};
    // The log is a file of the run's own; letting go of it keeps the host's
    // table of them free for the next test in this process.
    EraseOwnFile(State.io, B<255>(log_));
    IoResult(State.io);
    return result;
  }

  // Counts the writes to the output and keeps the console; block by block
  // unless gathered is set.
  void CountWrites(bool gathered = false) {
    if (!gathered) Changed.gatherArea = nullptr;
    Changed.write = [](HostHandle h, const void* b, uint16_t n, uint16_t* done) -> uint16_t {
      if (h == State.output.file.handle) Writes.push_back(n);
      if (h == Changed.standardOutput) {
        Console.append(static_cast<const char*>(b), n);
        *done = n;
        return 0;
      }
      return PosixHost.write(h, b, n, done);
    };
    Changed.writeGathered = [](HostHandle h, const void* b, uint32_t n, uint32_t* done) -> uint16_t {
      if (h == State.output.file.handle) Gathered.push_back(n);
      return PosixHost.writeGathered(h, b, n, done);
    };
  }

  std::string source_, output_, log_;
};

const char kUnexpectedEnd[] = "** Neocekavany konec souboru T.TPL. Zkopirovalo se, co se dalo.\r\n";

TEST_F(Expander, Templates) {
  const std::string n30(30, 'n');
  const std::string kControlBytes("plain\r\n\n\r\x1A\0 text", 16);
  struct Row {
    std::string tpl, want;
  } rows[] = {
      {"", ""},
      {kControlBytes, kControlBytes},
      {"abc(", "abc"},
      {"((%who%)", "((%who%)"},
      {"(a(b", "(a(b"},
      {"(%who%)", "Eva"},
      {"(% who %)", "Eva"},
      {"(%Who%)", ""},
      {"(%who%!", "Eva"},
      {"(%who%(%who%)", "Eva%who%)"},
      {"(%nobody%)", ""},
      {"(%%)", ""},
      {"(%:a%%b%)", "b"},
      {"(%brief:short%%long%)", "short"},
      {"(%who:yes%%no%)", "no"},
      {"(%brief%)", ""},
      {"(%brief:a%)b%%c%)", "a%)b"},
      {"(%x:a%%b%%c%)", "b%%c"},
      {"(%x:a%%b%%)c%)", "b%%)c"},
      {"(%brief:(%who%)%%-%)", "(%who%)"},
      {"<(%brief:abc", "<abc"},
      {"<(%x:abc", "<"},
      {"<(%brief:a%", "<a"},
      {"<(%x:a%%b%", "<b"},
      {"line\r\n(%brief:one\r\ntwo%%x%)\r\n(% who\r\n%)", "line\r\none\r\ntwo\r\n"},
      {"(%" + n30 + "xxxxx%)", "thirty"},
      {"(% " + n30 + "%)", "twentynine"},
      {"(%dup%)", "first"},
      {"a(%who%)b(%brief:c%%d%)e", "aEvabce"},
  };
  for (const Row& r : rows) {
    Result got = Expand(r.tpl, {"brief"},
                        {{"who", "Eva"}, {n30, "thirty"}, {n30.substr(0, 29), "twentynine"}, {"dup", "first"},
                         {"dup", "second"}});
    EXPECT_EQ(got.output, r.want) << r.tpl;
    EXPECT_EQ(got.log, "") << r.tpl;
    EXPECT_FALSE(got.error) << r.tpl;
  }
  EXPECT_EQ(Expand("(%brief:a%)b%%c%)", {}).output, "c");
}

// The source is read in blocks: the system's 4096 bytes, or the host's
// larger ones for a file with a size. A marker whose name, with its blanks,
// stands across the refill is read as if it stood in one block.
TEST_F(Expander, AMarkerAcrossTheRefillIsOneMarker) {
  for (const int block : {4096, static_cast<int>(PosixHost.readSize)}) {
    Changed.readArea = block == 4096 ? nullptr : PosixHost.readArea;
    for (int before = block - 6; before <= block; ++before) {
      const std::string tpl = std::string(static_cast<size_t>(before), 'a') + "(%  who  %)|(%  brief :y%%n%)|";
      EXPECT_EQ(Expand(tpl).output, std::string(static_cast<size_t>(before), 'a') + "Eva|y|") << before;
    }
  }
}

// Many distinct markers, several that share their first four bytes, so that
// the remembered ones crowd out each other: each gives its own value every
// time, as parsing it anew would.
TEST_F(Expander, ManyRememberedMarkersGiveEachItsOwnValue) {
  std::vector<std::pair<std::string, std::string>> values;
  std::string line, want;
  // Built by appending: GCC 12 at -O3 takes the concatenation of a
  // temporary here for an overlapping copy that does not exist.
  for (int i = 0; i < 30; ++i) {
    std::string name(i % 3 == 0 ? "ab" : "v");
    name.append(std::to_string(i));
    std::string value("<");
    value.append(std::to_string(i)).append(">");
    values.emplace_back(name, value);
    line.append("(%").append(name).append("%)");
    want.append(value);
  }
  line += "(%brief:b%%-%)(%nope:n%%e%)\r\n";
  want += "be\r\n";
  std::string tpl, expected;
  for (int k = 0; k < 20; ++k) {
    tpl += line;
    expected += want;
  }
  EXPECT_EQ(Expand(tpl, {"brief"}, values).output, expected);
}

// Remembered markers whose first eight bytes agree, each met twice: the rest
// of each is compared too, its last word and any word between.
TEST_F(Expander, RememberedMarkersAlikeInTheirFirstWordStayApart) {
  struct Row {
    std::string line, want;
  } rows[] = {
      {"(%title_aa%)-(%title_bb%)", "A-B"},                           // apart in the last word
      {"(%title_aa_of_the_page%)-(%title_bb_of_the_page%)", "C-D"},   // apart in a word before the last
      {"(%flag_one_aa:yes%%no%)-(%flag_one_bb:yes%%no%)", "yes-no"},  // the same in parts of conditionals
  };
  for (const Row& r : rows) {
    const std::string tpl = r.line + "\r\n" + r.line + "\r\n";
    EXPECT_EQ(Expand(tpl, {"flag_one_aa"},
                     {{"title_aa", "A"}, {"title_bb", "B"}, {"title_aa_of_the_page", "C"}, {"title_bb_of_the_page", "D"}})
                  .output,
              r.want + "\r\n" + r.want + "\r\n")
        << r.line;
  }
}

TEST_F(Expander, AMarkerCutOffInsideItsNameIsReported) {
  for (const std::string tpl : {"text(%who%", "text(%", "text(%wh"}) {
    Result got = Expand(tpl);
    EXPECT_EQ(got.output, "text") << tpl;
    EXPECT_EQ(got.log, kUnexpectedEnd) << tpl;
    EXPECT_TRUE(got.error) << tpl;
  }
}

// Plain text is flushed as soon as the buffer holds more than the threshold:
// in blocks of one byte more than it.
constexpr int kFlushBlock = kFlushThreshold + 1;

TEST_F(Expander, PlainTextIsWrittenAtTheFlushPoints) {
  CountWrites();
  std::string plain(10000, 'p');
  EXPECT_EQ(Expand(plain).output, plain);
  EXPECT_EQ(Writes, (std::vector<int>{kFlushBlock, kFlushBlock, 10000 - 2 * kFlushBlock}));
}

// A value is appended whole, so one that begins just below the threshold
// makes a block of the threshold and the longest value.
TEST_F(Expander, AFullValueAtTheThresholdIsOneWrite) {
  CountWrites();
  std::string value(251, 'v');
  Result got = Expand(std::string(kFlushThreshold, 'p') + "(%big%)", {}, {{"big", value}});
  EXPECT_EQ(got.output, std::string(kFlushThreshold, 'p') + value);
  EXPECT_EQ(Writes, (std::vector<int>{kFlushThreshold + 251}));
}

TEST_F(Expander, ManyFlushesGiveTheSameBytes) {
  CountWrites();
  std::string tpl, want;
  for (int i = 0; i < 700; ++i) {
    tpl += "(a" + std::to_string(i) + "(%who%)(%brief:[%%]%)(%x:-%%+%)%\r\n";
    want += "(a" + std::to_string(i) + "Eva[+%\r\n";
  }
  EXPECT_EQ(Expand(tpl).output, want);
  ASSERT_GE(Writes.size(), 3u);
  for (size_t i = 0; i + 1 < Writes.size(); ++i) {
    EXPECT_GT(Writes[i], kFlushThreshold);
    EXPECT_LE(Writes[i], kFlushThreshold + 2);
  }
}

// Markers met again are taken from what they gave the first time, many to a
// block; the writes still fall where the byte-at-a-time machine flushes: after
// a byte of text or of a part, or after a whole value, once the block holds
// more than the threshold. Lines of varied length move every kind of step
// onto the flush point in turn.
TEST_F(Expander, SeenMarkersFlushWhereEachStepWould) {
  CountWrites();
  const std::string value(37, 'v');
  std::string tpl, want;
  std::vector<int> writes;
  int pending = 0;
  auto step = [&](const std::string& bytes) {
    want += bytes;
    pending += static_cast<int>(bytes.size());
    if (pending > kFlushThreshold) writes.push_back(pending), pending = 0;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string text = std::string(i % 23, '.') + "\r\n";
    tpl += text + "(%who%)(%brief:yes%%no%)(%none%)(%x:-%%plus%)";
    for (char c : text) step(std::string(1, c));
    step(value);
    for (char c : std::string("yes")) step(std::string(1, c));
    for (char c : std::string("plus")) step(std::string(1, c));
  }
  if (pending > 0) writes.push_back(pending);
  EXPECT_EQ(Expand(tpl, {"brief"}, {{"who", value}}).output, want);
  EXPECT_EQ(Writes, writes);
}

TEST_F(Expander, AFailedReadIsReportedAndTheExpansionSoFarKept) {
  static int reads = 0;
  for (const int block : {4096, static_cast<int>(PosixHost.readSize)}) {
    SCOPED_TRACE(block);
    Changed.readArea = block == 4096 ? nullptr : PosixHost.readArea;
    reads = 0;
    Changed.read = [](HostHandle h, void* b, uint16_t n, uint16_t* got) -> uint16_t {
      if (h == State.source.file.handle && ++reads == 2) return 5;
      return PosixHost.read(h, b, n, got);
    };
    Result got = Expand(std::string(static_cast<size_t>(block), 'a') + "(%who%)tail");
    EXPECT_EQ(got.output, std::string(static_cast<size_t>(block), 'a'));
    EXPECT_EQ(got.log, "** Soubor T.TPL se nepodarilo zkopirovat cely.\r\n");
    EXPECT_TRUE(got.error);
  }
}

const char kCannotWrite[] = "** Do souboru OUT.TXT uz se neda zapisovat.\r\n";

// A failed write of the gathered blocks is written again block by block, so
// that each block that fails is told as its own write would have been.
TEST_F(Expander, AFailedWriteIsShownOnTheConsoleOncePerFlush) {
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "gathered" : "block by block");
    CountWrites(gathered);
    Changed.write = [](HostHandle h, const void* b, uint16_t n, uint16_t* done) -> uint16_t {
      if (h == State.output.file.handle) return 28;
      Console.append(static_cast<const char*>(b), n);
      *done = n;
      return 0;
    };
    Changed.writeGathered = [](HostHandle, const void*, uint32_t, uint32_t* done) -> uint16_t {
      *done = 0;
      return 28;
    };
    Console.clear();
    Result got = Expand(std::string(8000, 'x'), {"brief"}, {{"who", "Eva"}}, "OUT.TXT");
    EXPECT_EQ(got.output, "");
    EXPECT_EQ(got.log, "");
    EXPECT_TRUE(got.error);
    EXPECT_EQ(Console, std::string(kCannotWrite) + kCannotWrite + kCannotWrite);
  }
}

TEST_F(Expander, BlocksGatherIntoOneWrite) {
  CountWrites(true);
  std::string plain(10000, 'p');
  EXPECT_EQ(Expand(plain).output, plain);
  EXPECT_EQ(Gathered, (std::vector<uint32_t>{10000}));
  EXPECT_TRUE(Writes.empty());
}

// Where the gathered write stops inside the second block, the rest of that
// block and the third are written again; a medium that takes them makes the
// output whole without a word, one that refuses them tells those two blocks.
TEST_F(Expander, AShortGatheredWriteIsWrittenAgainFromWhereItStopped) {
  const std::string plain(10000, 'p');
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    CountWrites(true);
    Changed.writeGathered = [](HostHandle h, const void* b, uint32_t n, uint32_t* done) -> uint16_t {
      if (h != State.output.file.handle) return PosixHost.writeGathered(h, b, n, done);
      Gathered.push_back(n);
      return PosixHost.writeGathered(h, b, 5000, done);
    };
    if (refused)
      Changed.write = [](HostHandle h, const void* b, uint16_t n, uint16_t* done) -> uint16_t {
        if (h == State.output.file.handle) {
          Writes.push_back(n);
          *done = 0;
          return 28;
        }
        Console.append(static_cast<const char*>(b), n);
        *done = n;
        return 0;
      };
    Writes.clear();
    Console.clear();
    Result got = Expand(plain, {"brief"}, {{"who", "Eva"}}, "OUT.TXT");
    EXPECT_EQ(Gathered.back(), 10000u);
    EXPECT_EQ(Writes, (std::vector<int>{2 * kFlushBlock - 5000, 10000 - 2 * kFlushBlock}));
    EXPECT_EQ(got.output, refused ? plain.substr(0, 5000) : plain);
    EXPECT_EQ(got.error, refused);
    EXPECT_EQ(Console, refused ? std::string(kCannotWrite) + kCannotWrite : "");
  }
}

}  // namespace
