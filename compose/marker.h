// The marker grammar of templates, one byte at a time: the one step that the
// expander and the script checker both take, so that they read every marker
// alike. "(%name%)" is a value marker, "(%name:then%%else%)" a conditional
// one; inside its parts a percent sign takes the next byte with it as a
// pair, the then part ends at "%%" and the else part at "%)". Nothing nests,
// and no marker begins after a second opening parenthesis.
#pragma once

#include <cstdint>

enum class MarkerState : uint8_t { kText, kAfterParen, kName, kValueClose, kThen, kThenPercent, kElse, kElsePercent };

// What a byte is, in the state it met.
enum class MarkerStep : uint8_t {
  kText,       // text
  kOpen,       // an opening parenthesis, held: a marker may begin
  kParenText,  // the held parenthesis and this byte are text
  kNameStart,  // the percent sign after the parenthesis: a name begins
  kNameByte,   // a byte of the name
  kValueName,  // the percent sign that ends a value marker's name
  kFlagName,   // the colon that ends a conditional marker's name
  kValueEnd,   // the byte after it, whatever it is, ends the value marker
  kPartByte,   // a byte of the then part (in kThen) or the else part
  kPairOpen,   // a percent sign in a part, which takes the next byte
  kPair,       // the byte it takes: the pair is text of the part
  kThenEnd,    // "%%": the then part ends, the else part begins
  kElseEnd,    // "%)": the conditional marker ends
};

// The bytes that mean something to the step. In text, in a name and in a
// part, every other byte is taken alone (kText, kNameByte, kPartByte) and
// leaves the state as it was, so that a reader may take a run of them in one
// step: text runs to an opening parenthesis, a name to a percent sign or a
// colon, a part to a percent sign.
constexpr uint8_t kMarkerOpen = '(';
constexpr uint8_t kMarkerPercent = '%';
constexpr uint8_t kMarkerColon = ':';
constexpr uint8_t kMarkerClose = ')';

// Takes one byte; the state before the step tells which part a part byte or
// pair belongs to.
inline MarkerStep StepMarker(MarkerState& state, uint8_t b) {
  switch (state) {
    case MarkerState::kText:
      if (b != kMarkerOpen) return MarkerStep::kText;
      state = MarkerState::kAfterParen;
      return MarkerStep::kOpen;
    case MarkerState::kAfterParen:
      if (b == kMarkerPercent) {
        state = MarkerState::kName;
        return MarkerStep::kNameStart;
      }
      state = MarkerState::kText;
      return MarkerStep::kParenText;
    case MarkerState::kName:
      if (b == kMarkerPercent) {
        state = MarkerState::kValueClose;
        return MarkerStep::kValueName;
      }
      if (b == kMarkerColon) {
        state = MarkerState::kThen;
        return MarkerStep::kFlagName;
      }
      return MarkerStep::kNameByte;
    case MarkerState::kValueClose:
      state = MarkerState::kText;
      return MarkerStep::kValueEnd;
    case MarkerState::kThen:
    case MarkerState::kElse:
      if (b != kMarkerPercent) return MarkerStep::kPartByte;
      state = state == MarkerState::kThen ? MarkerState::kThenPercent : MarkerState::kElsePercent;
      return MarkerStep::kPairOpen;
    case MarkerState::kThenPercent:
      if (b == kMarkerPercent) {
        state = MarkerState::kElse;
        return MarkerStep::kThenEnd;
      }
      state = MarkerState::kThen;
      return MarkerStep::kPair;
    case MarkerState::kElsePercent:
      if (b == kMarkerClose) {
        state = MarkerState::kText;
        return MarkerStep::kElseEnd;
      }
      state = MarkerState::kElse;
      return MarkerStep::kPair;
  }
  return MarkerStep::kText;
}

// A template that ends in this state ends inside a marker.
inline bool InsideMarker(MarkerState state) {
  return state != MarkerState::kText && state != MarkerState::kAfterParen;
}
