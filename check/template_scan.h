// The markers of a template as the expander meets them, read through without
// writing anything: the script checker's view of a template, with every place
// where the expander reads a marker otherwise than it looks.
#pragma once

#include <cstdint>

#include "support/byte_file.h"
#include "support/text.h"

// Told of every marker, with the context the scan was given: its name, cut to
// 30 bytes and trimmed as the expander takes it, and whether it is
// conditional. A cut name is a fault of its own.
using MarkerSeen = void (*)(void* context, const ShortName& name, bool conditional);

// A marker form the expander reads otherwise than it looks.
enum class MarkerFault : uint8_t {
  kValueNotClosed,  // "(%name%" and a byte other than ")": that byte is dropped
  kThenRunsOn,      // a then part with a single "%" that runs on past its line or into a marker
  kMarkerInPart,    // "(%" inside a then or else part: nothing nests, it is text
  kDoubleParen,     // "((%": no marker begins after a second parenthesis
  kNameCut,         // a marker name longer than 30 bytes
  kEndsInMarker,    // the template ends inside this marker
};

// Told of every fault at the template's line and column where its marker
// begins (from 1, the column in bytes): the marker's name, and for
// kValueNotClosed the byte that is dropped.
using MarkerFaultSeen = void (*)(void* context, MarkerFault fault, uint32_t line, uint32_t column,
                                 const ShortName& name, uint8_t byte);

enum class TemplateEnd { kWhole, kInMarker, kReadFailed };

// The template's bytes, a block at a time.
struct ScanBlock {
  static constexpr uint16_t kSize = 4096;
  uint8_t bytes[kSize];
};

// Reads the open source to its end through the block, telling the callbacks,
// which get context.
TemplateEnd ScanTemplate(IoState& io, ByteFile& source, ScanBlock& block, MarkerSeen seen, MarkerFaultSeen faultSeen,
                         void* context);
