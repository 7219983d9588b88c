/*
 * Decides when the engine's publications have stopped and then wipes the readings that describe
 * sound. SecondsBeforeStopped turns a sample rate into a wait. PublicationWatch keeps the last
 * count it saw and the steady-clock time that count arrived, and gives its answer once per frame.
 * ClearSignalReadings copies only the signal fields from default-built records, so the fields that
 * state settings keep their published values.
 */
#include "editor/stopped_stream.h"

#include <algorithm>
#include <iterator>

#include "effect/chorus_engine.h"

namespace halcyra {
namespace {

constexpr double kNanosecondsPerSecond = 1e9;

template <typename Field, std::size_t N>
void CopyArray(Field (&to)[N], const Field (&from)[N]) {
  std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

double SecondsBeforeStopped(double sampleRate) {
  // Written so that NaN also takes the lowest rate.
  const double rate = sampleRate >= ChorusEngine::kMinSampleRate ? sampleRate : ChorusEngine::kMinSampleRate;
  // At 48000 Hz, 2 × 8192 / 48000 ≈ 0.34 s, so the 0.5 s floor wins; at 8000 Hz the wait is 2.048
  // s.
  return std::max(kShortestStopSeconds, kBlocksBeforeStopped * kLongestBlockFrames / rate);
}

bool PublicationWatch::Stopped(uint32_t publication, double sampleRate, int64_t nowNs) {
  if (!watching_ || publication != publication_) {
    watching_ = true;
    publication_ = publication;
    movedNs_ = nowNs;
    return false;
  }
  // A clock reading earlier than movedNs_ gives a negative time, which never counts as stopped.
  const double standingSeconds = static_cast<double>(nowNs - movedNs_) / kNanosecondsPerSecond;
  return standingSeconds > SecondsBeforeStopped(sampleRate);
}

void ClearSignalReadings(DisplaySnapshot& display, MeterSnapshot& meters) {
  // The idle records are what the engine publishes before any sound has reached it.
  const DisplaySnapshot idle;
  CopyArray(display.inputSpectrumDb, idle.inputSpectrumDb);
  CopyArray(display.outputSpectrumDb, idle.outputSpectrumDb);
  CopyArray(display.scopeMid, idle.scopeMid);
  CopyArray(display.scopeSide, idle.scopeSide);
  display.inputCorrelation = idle.inputCorrelation;
  display.outputCorrelation = idle.outputCorrelation;
  display.duckDb = idle.duckDb;
  display.envelopeDb = idle.envelopeDb;
  display.signalPresent = idle.signalPresent;
  const MeterSnapshot silent;
  meters.inPeak = silent.inPeak;
  meters.wetPeak = silent.wetPeak;
  meters.outPeak = silent.outPeak;
  meters.outLeftPeak = silent.outLeftPeak;
  meters.outRightPeak = silent.outRightPeak;
}

}  // namespace halcyra
