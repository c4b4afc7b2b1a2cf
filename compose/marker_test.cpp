// The marker step against the runs the expander takes in one go: in text, in
// a name and in a part, every byte but the few the runs stop at is taken
// alone and leaves the state as it was.
#include "compose/marker.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(MarkerStep, RunsStopAtEveryByteThatMeansSomething) {
  struct Row {
    MarkerState state;
    MarkerStep run;     // what a byte of a run is
    std::string stops;  // the bytes the expander's run in this state stops at
  } rows[] = {
      {MarkerState::kText, MarkerStep::kText, {static_cast<char>(kMarkerOpen)}},
      {MarkerState::kName, MarkerStep::kNameByte, {static_cast<char>(kMarkerPercent), static_cast<char>(kMarkerColon)}},
      {MarkerState::kThen, MarkerStep::kPartByte, {static_cast<char>(kMarkerPercent)}},
      {MarkerState::kElse, MarkerStep::kPartByte, {static_cast<char>(kMarkerPercent)}},
  };
  for (const Row& r : rows) {
    for (int b = 0; b < 256; ++b) {
      MarkerState state = r.state;
      const MarkerStep step = StepMarker(state, static_cast<uint8_t>(b));
      const bool stop = r.stops.find(static_cast<char>(b)) != std::string::npos;
      EXPECT_EQ(step == r.run && state == r.state, !stop)
          << "state " << static_cast<int>(r.state) << ", byte " << b;
    }
  }
}

}  // namespace
