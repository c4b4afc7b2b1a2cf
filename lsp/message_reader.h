// The language server's messages as they arrive on standard input: each a
// header of "Name: value" lines, an empty line, and a body of as many bytes
// as its Content-Length says, in pieces of any size.
#pragma once

#include <cstddef>
#include <string>

// The largest body taken; a longer one is skipped and answered as an error.
constexpr size_t kMostMessageBytes = 64u << 20;
// The largest header; past it the bytes are no header of this protocol.
constexpr size_t kMostHeaderBytes = 8u << 10;

enum class MessageStatus { kNeedMore, kMessage, kMalformed };

struct MessageReader {
  std::string pending;  // bytes read and not yet taken
  size_t skipping = 0;  // bytes still to drop of an oversized body
};

// Adds bytes as they were read.
void FeedMessages(MessageReader& reader, const char* bytes, size_t n);

// The next message whole in body; kMalformed with why in body for a header
// without a length, a length that is no number, or a body that is too long
// (which is then skipped); kNeedMore until more bytes come.
MessageStatus NextMessage(MessageReader& reader, std::string& body);
