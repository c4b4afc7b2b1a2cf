/*
 * Feeds byte streams to the reader in reads of chosen sizes and compares the bodies and refusals
 * that come out, in order. The same stream must give the same list however it is cut, so most
 * cases run at more than one read size.
 */
#include "lsp/message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every message and refusal the bytes make, fed in reads of the size given.
std::vector<std::string> Read(const std::string& bytes, size_t piece) {
  MessageReader reader;
  std::vector<std::string> taken;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    FeedMessages(reader, bytes.data() + at, std::min(piece, bytes.size() - at));
    std::string body;
    // One read can complete several messages, so the reader is drained before the next is fed.
    for (MessageStatus status; (status = NextMessage(reader, body)) != MessageStatus::kNeedMore;)
      taken.push_back((status == MessageStatus::kMalformed ? "refused: " : "") + body);
  }
  return taken;
}

std::string Framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(MessageReader, MessagesComeWholeHoweverTheReadsCutThem) {
  // The second header has a lower-case name, extra spaces and a second field. The third body has a
  // two-byte character, which its length counts as two, and its \r\n are escapes, not line ends.
  const std::string bytes = Framed("{\"a\":1}") +
                            "content-length:  2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[]" +
                            Framed("{\"é\":\"\\r\\n\\r\\n\"}");
  const std::vector<std::string> expected = {"{\"a\":1}", "[]", "{\"é\":\"\\r\\n\\r\\n\"}"};
  for (size_t piece : {1u, 2u, 3u, 7u, 4096u}) EXPECT_EQ(Read(bytes, piece), expected) << "reads of " << piece;
}

TEST(MessageReader, AFaultyHeaderIsRefusedAndTheNextMessageRead) {
  struct Row {
    std::string bytes;
    std::vector<std::string> taken;
  } rows[] = {
      {"Content-Type: text\r\n\r\n" + Framed("1"),
       {"refused: the message header has no Content-Length", "1"}},
      {"Content-Length: 1x\r\n\r\n" + Framed("2"),
       {"refused: the Content-Length of the message is not a number", "2"}},
      {"Content-Length: \r\n\r\n" + Framed("3"),
       {"refused: the Content-Length of the message is not a number", "3"}},
      // An oversized body is skipped as it comes, never kept.
      {"Content-Length: 67108865\r\n\r\n" + std::string(67108865, 'x') + Framed("4"),
       {"refused: the message is longer than the 64 MiB the server takes; it is skipped", "4"}},
      // Bytes without a header's end go 8 KiB at a time.
      {std::string(16384, 'h') + Framed("5"),
       {"refused: no end of a message header in 8 KiB; those bytes are dropped",
        "refused: no end of a message header in 8 KiB; those bytes are dropped", "5"}},
  };
  for (const Row& row : rows) {
    // Large reads bring the end of a skipped body together with the message after it.
    EXPECT_EQ(Read(row.bytes, 65536), row.taken) << row.bytes.substr(0, 40);
    // Reads of 5 cut inside the line ends too. The oversized header is 28 bytes, so the sixth read
    // brings 2 bytes of its body and leaves 67108863 to skip.
    EXPECT_EQ(Read(row.bytes, 5), row.taken) << row.bytes.substr(0, 40);
  }
}

TEST(MessageReader, ABodyAtTheLimitIsTaken) {
  const std::string body(kMostMessageBytes, ' ');
  // The 28 header bytes push the message into a 65th read of 1 MiB, and until then the reader has
  // to keep asking for more.
  const std::vector<std::string> taken = Read(Framed(body), 1 << 20);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].size(), kMostMessageBytes);
}

}  // namespace
