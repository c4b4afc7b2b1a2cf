/*
 * Cuts a stream of bytes into message bodies. Reads are appended to pending, and each call for the
 * next message takes one message or one refusal off its front, so a caller asks again until it
 * gets kNeedMore. An oversized body leaves a count in skipping, which later reads pay off before
 * anything is appended.
 */
#include "lsp/message_reader.h"

#include <cctype>

namespace {

constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr char kLengthName[] = "content-length";

constexpr char kNoLength[] = "the message header has no Content-Length";
constexpr char kBadLength[] = "the Content-Length of the message is not a number";
constexpr char kTooLong[] = "the message is longer than the 64 MiB the server takes; it is skipped";
constexpr char kHeaderTooLong[] = "no end of a message header in 8 KiB; those bytes are dropped";

std::string Lower(std::string s) {
  // tolower is undefined for a negative char, hence the cast for bytes above 0x7F.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t from = 0, to = s.size();
  while (from < to && (s[from] == ' ' || s[from] == '\t')) ++from;
  while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t')) --to;
  return s.substr(from, to - from);
}

// The length the header gives: false with why when it gives none or no number.
bool HeaderLength(const std::string& header, size_t& length, std::string& why) {
  bool found = false;
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find("\r\n", at);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(at, end - at);
    at = end + 2;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || Lower(Trimmed(line.substr(0, colon))) != kLengthName) continue;
    const std::string value = Trimmed(line.substr(colon + 1));
    // Twelve digits at most, leading zeros included, keep n below 10^12, which a 64-bit size_t
    // holds without overflow.
    if (value.empty() || value.size() > 12) {
      why = kBadLength;
      return false;
    }
    size_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') {
        why = kBadLength;
        return false;
      }
      n = n * 10 + static_cast<size_t>(c - '0');
    }
    // The loop goes on, so the last of several lengths counts, and a bad one after a good one
    // still refuses the header.
    length = n;
    found = true;
  }
  if (!found) why = kNoLength;
  return found;
}

}  // namespace

void FeedMessages(MessageReader& reader, const char* bytes, size_t n) {
  // An oversized body never gathers: its bytes go as they come.
  const size_t dropped = reader.skipping < n ? reader.skipping : n;
  reader.skipping -= dropped;
  reader.pending.append(bytes + dropped, n - dropped);
}

MessageStatus NextMessage(MessageReader& reader, std::string& body) {
  if (reader.skipping > 0) return MessageStatus::kNeedMore;
  // A header's end counts only where it begins within the header's room, and
  // bytes without one go in blocks of that size, so that what is refused
  // never depends on how the bytes were cut into reads.
  constexpr size_t kEndLength = sizeof kHeaderEnd - 1;
  const size_t end = reader.pending.find(kHeaderEnd);
  if (end == std::string::npos || end >= kMostHeaderBytes) {
    // An end beginning at byte 8191, the last place allowed, is whole only once 8195 bytes are
    // here, so with fewer it may still come.
    if (reader.pending.size() < kMostHeaderBytes + kEndLength - 1) return MessageStatus::kNeedMore;
    reader.pending.erase(0, kMostHeaderBytes);
    body = kHeaderTooLong;
    return MessageStatus::kMalformed;
  }
  const std::string header = reader.pending.substr(0, end);
  const size_t start = end + kEndLength;
  size_t length = 0;
  if (!HeaderLength(header, length, body)) {
    // Only the header goes: without a length, what follows can only be read as the next header.
    reader.pending.erase(0, start);
    return MessageStatus::kMalformed;
  }
  if (length > kMostMessageBytes) {
    const size_t here = reader.pending.size() - start;
    // With 100 bytes of a 67108865-byte body here, those are erased and 67108765 are left to skip.
    reader.skipping = length > here ? length - here : 0;
    reader.pending.erase(0, length > here ? reader.pending.size() : start + length);
    body = kTooLong;
    return MessageStatus::kMalformed;
  }
  // Nothing is taken yet, so the next call finds and parses the same header again.
  if (reader.pending.size() - start < length) return MessageStatus::kNeedMore;
  body = reader.pending.substr(start, length);
  reader.pending.erase(0, start + length);
  return MessageStatus::kMessage;
}
