/*
 * Holds the tempo-division table and turns sync, tempo, free rate and envelope into the modulation
 * rate. It also tracks the host transport block by block: UpdateTransport sets resyncPending and
 * resyncPosition for the engine to act on. ForgetTransportLock clears the lock so that the next
 * block re-locks the voices as it would for a fresh engine.
 */
#include "effect/modulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halcyra {
namespace {

constexpr double kJumpToleranceQuarterNotes = 0.03;
constexpr double kMinRateHz = 0.001;
constexpr double kMaxRateHz = 100.0;

// Quarter notes per cycle, by `division` value.
constexpr double kDivisionQuarterNotes[] = {16.0, 8.0, 4.0,  2.0,       1.0,      0.5,
                                            0.25, 1.5, 0.75, 2.0 / 3.0, 1.0 / 3.0};
constexpr int kDivisionCount = sizeof(kDivisionQuarterNotes) / sizeof(kDivisionQuarterNotes[0]);
static_assert(kDivisionCount == 11, "one entry per division label");

// The smallest entry, 0.25 quarter note; dividing a position by it gives the largest cycle count
// any division can produce.
constexpr double FinestDivision() {
  double finest = kDivisionQuarterNotes[0];
  for (double quarterNotes : kDivisionQuarterNotes) finest = quarterNotes < finest ? quarterNotes : finest;
  return finest;
}

// A position the voices can lock to under any division: its cycle count is finite.
bool UsablePosition(double quarterNotes) { return std::isfinite(quarterNotes / FinestDivision()); }

}  // namespace

double QuarterNotesForDivision(int division) {
  return kDivisionQuarterNotes[std::clamp(division, 0, kDivisionCount - 1)];
}

double EffectiveRateHz(bool sync, double tempo, int division, double freeRateHz, double envelopeAmount,
                       double envelopeRatePercent) {
  // Synced example: 120 BPM with 1 quarter note per cycle gives 2 Hz, and with 4 gives 0.5 Hz.
  // Envelope example: amount 1 at 50% gives exponent 1, doubling the rate.
  const double base = sync ? tempo / (QuarterNotesForDivision(division) * 60.0) : freeRateHz;
  // exp2(0) is 1: skipping it when the envelope is idle changes nothing and saves a call per sample.
  const double exponent = envelopeAmount * envelopeRatePercent * 0.02;
  const double rate = exponent == 0.0 ? base : base * std::exp2(exponent);
  if (!(rate >= kMinRateHz)) return kMinRateHz;  // also NaN
  return std::min(rate, kMaxRateHz);
}

void UpdateTransport(TransportState& state, const TransportInput& input, bool transportReset,
                     double tempoFallback) {
  const bool tempoOk = input.tempoValid && std::isfinite(input.tempo) && input.tempo > 0.0;
  const bool positionOk = input.positionValid && UsablePosition(input.positionQuarterNotes);
  // A jump counts only while playing with a valid previous position, and only when the host
  // position strays more than 0.03 quarter notes from the expected one.
  const bool jumped =
      positionOk && state.positionValid && input.playing &&
      std::fabs(input.positionQuarterNotes - state.expectedPosition) > kJumpToleranceQuarterNotes;
  const bool started = input.playing && !state.wasPlaying;
  const bool becameValid = positionOk && !state.positionValid;
  // With transport reset off nothing is marked; an absent position resyncs to 0.
  if (transportReset && (started || jumped || becameValid)) {
    state.resyncPosition = positionOk ? input.positionQuarterNotes : 0.0;
    state.resyncPending = true;
  }
  // An invalid tempo falls back to the parameter; a valid one is capped at the largest float.
  state.tempo =
      tempoOk ? std::min(input.tempo, static_cast<double>(std::numeric_limits<float>::max())) : tempoFallback;
  state.tempoValid = tempoOk;
  state.positionValid = positionOk;
  state.playing = input.playing;
  state.wasPlaying = input.playing;
}

// Clearing playback and position makes the next playing block with a valid position count as a
// start, so UpdateTransport marks a resync.
void ForgetTransportLock(TransportState& state) {
  state.wasPlaying = false;
  state.positionValid = false;
  state.resyncPending = false;
}

}  // namespace halcyra
