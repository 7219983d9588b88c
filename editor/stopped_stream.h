#pragma once
// What the measurement panels make of records the engine no longer publishes. The engine
// publishes after every block it processes, so a publication count that stands still for longer
// than any block can take means that no sound flows: a device that stopped its stream, a host
// that stopped calling process. The last records then describe sound long gone, and the panels
// show what they show with no signal until publications move again. UI thread.

#include <cstdint>

#include "effect/snapshots.h"

namespace halcyra {

// The longest block that a device or a host hands over in one call: the program's largest
// device buffer, and more than hosts use when they play in real time.
inline constexpr double kLongestBlockFrames = 8192.0;
// The next block is due one block after the last; a device thread that the system runs late may
// take as long again, so the stream counts as stopped only after this many block lengths.
inline constexpr double kBlocksBeforeStopped = 2.0;
// Never sooner than this: at high rates two blocks pass in less than a frame or two, and an audio
// thread held up for a moment is a dropout the musician hears already, not a reason to blank
// the panels.
inline constexpr double kShortestStopSeconds = 0.5;

// How long a publication may stand before the stream counts as stopped, at `sampleRate` (a rate
// that is not finite or below the engine's lowest counts as the lowest, the longest wait).
double SecondsBeforeStopped(double sampleRate);

// Follows the engine's publication count from frame to frame.
class PublicationWatch {
 public:
  // UI thread: true once `publication` has stood unchanged for longer than
  // SecondsBeforeStopped(sampleRate) by `nowNs` (steady-clock nanoseconds). The first call, and
  // every call that sees the count move, starts the wait afresh.
  bool Stopped(uint32_t publication, double sampleRate, int64_t nowNs);

 private:
  bool watching_ = false;
  uint32_t publication_ = 0;
  int64_t movedNs_ = 0;
};

// Any thread: the readings of a stream that carries no signal at all - spectra and envelope at
// the idle floor, scope and correlations at rest, no ducking, no signal, meters at zero. What
// the engine still states about its settings (rates, delays, voices, splits, tempo, sample rate,
// the sidechain) stays as published.
void ClearSignalReadings(DisplaySnapshot& display, MeterSnapshot& meters);

}  // namespace halcyra
