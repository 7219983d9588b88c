/*
 * Records every input and output sample into analyser rings, running squares and a decimated
 * scope, and turns them into meter and display snapshots once per block. BeginBlock resets the
 * per-block peaks and meter flags. Record then runs once per sample: it grows the peaks, moves the
 * squares, writes the rings and scope, and every analysis interval either refreshes the spectra or
 * fills them with the idle value. EndBlock holds the peaks, fills the voice, detector and
 * correlation values, unrolls the scope and publishes once. The rings are written whether or not a
 * reader is present, so a reader that arrives gets an immediate analysis in BeginBlock.
 */
#include "effect/engine_measurement.h"

#include <algorithm>
#include <cmath>

#include "effect/engine_output.h"

namespace halcyra {
namespace {

constexpr double kCorrelationMs = 100.0;
constexpr double kCorrelationEnergyFloor = 1e-24;
constexpr double kSignalPresentLevel = 1e-12;
constexpr double kDisplayActiveWeight = 1e-6;
constexpr uint64_t kScopeDecimation = 8;
constexpr uint64_t kAnalysisInterval = 512;

// Normalised correlation of the smoothed squares: xy over sqrt(xx·yy), clamped to [-1, 1].
// Identical channels with xx = yy = xy = 0.25 give 1, inverted ones with xy = -0.25 give -1, and a
// silent side gives 0. The negated test also returns 0 when the product is NaN.
double Correlation(double xx, double yy, double xy) {
  const double energy = xx * yy;
  if (!(energy > kCorrelationEnergyFloor)) return 0.0;
  return std::clamp(xy / std::sqrt(energy), -1.0, 1.0);
}

// Applied to absolute peaks, this gives the stereo peak.
double LargerLane(StereoVector v) { return std::max(v.Left(), v.Right()); }

}  // namespace

// The return value reports only the analyser's preparation; the rate and correlation coefficient
// are stored either way.
bool Measurement::Prepare(double sampleRate) {
  sampleRate_ = sampleRate;
  correlationCoef_ = TimeCoefficient(kCorrelationMs, sampleRate);
  return analyser_.Prepare();
}

// The display's sample rate is set after the snapshot reset, so it is valid before the first
// EndBlock.
void Measurement::Clear(double sampleRate) {
  for (auto& ring : rings_) std::fill(std::begin(ring), std::end(ring), 0.0f);
  std::fill(std::begin(scopeMid_), std::end(scopeMid_), 0.0f);
  std::fill(std::begin(scopeSide_), std::end(scopeSide_), 0.0f);
  for (StereoVector& sum : squares_) sum = StereoVector();
  ringIndex_ = 0;
  scopeIndex_ = 0;
  for (HeldPeak& held : heldPeaks_) held = HeldPeak();
  display_ = DisplaySnapshot();
  meters_ = MeterSnapshot();
  display_.sampleRate = sampleRate;
}

void Measurement::BeginBlock(bool readerPresent, const ParamSmoother& params, bool sidechainPresent) {
  // Only a false-to-true change of reader presence counts as an arrival; fresh = true makes the
  // spectra come from the current rings at once.
  const bool arrived = readerPresent && !readerPresent_;
  readerPresent_ = readerPresent;
  if (arrived && params.Stepped(kParamAnalyzer) != 0) RunAnalysis(params, true);
  meters_ = MeterSnapshot();
  meters_.sidechainPresent = sidechainPresent ? 1 : 0;
  meters_.externalDetector =
      FollowsSidechain(params.Stepped(kParamEnvelopeDetector), sidechainPresent) ? 1 : 0;
  // Block peaks start from 0 each block; holding across blocks happens only in heldPeaks_.
  inPeak_ = wetPeak_ = outPeak_ = StereoVector();
}

// Rings 0 and 1 feed the input spectrum and rings 2 and 3 the output spectrum; the current write
// position is passed with them.
void Measurement::RunAnalysis(const ParamSmoother& params, bool fresh) {
  const int speed = params.Stepped(kParamAnalyzerSpeed);
  analyser_.Analyse(rings_[0], rings_[1], ringIndex_, sampleRate_, speed, display_.inputSpectrumDb, fresh);
  analyser_.Analyse(rings_[2], rings_[3], ringIndex_, sampleRate_, speed, display_.outputSpectrumDb, fresh);
}

void Measurement::Record(StereoVector raw, StereoVector output, StereoVector wetOut, float writtenLeft,
                         float writtenRight, uint64_t sampleCounter, const ParamSmoother& params) {
  const StereoVector written(writtenLeft, writtenRight);
  inPeak_ = Max(inPeak_, Abs(raw));
  wetPeak_ = Max(wetPeak_, Abs(wetOut));
  outPeak_ = Max(outPeak_, Abs(written));

  // The running sums use sanitised copies, while the peaks above use the samples as given.
  const StereoVector r = SanitizeSample(raw), o = SanitizeSample(output);
  // Index 0 holds the input LL and RR, index 1 the output LL and RR, and index 2 the input L·R in
  // its left lane and the output L·R in its right. Each sum moves correlationCoef_ of the way
  // toward its target every sample.
  const StereoVector targets[3] = {r * r, o * o, StereoVector(r.Left() * r.Right(), o.Left() * o.Right())};
  for (int k = 0; k < 3; ++k)
    squares_[k] = FlushTiny(squares_[k] + (targets[k] - squares_[k]) * correlationCoef_);

  // The raw input came in as finite floats, so it converts back exactly.
  rings_[0][ringIndex_] = static_cast<float>(raw.Left());
  rings_[1][ringIndex_] = static_cast<float>(raw.Right());
  // The output rings hold what was written out: the output converted, a non-finite lane as 0.
  rings_[2][ringIndex_] = writtenLeft;
  rings_[3][ringIndex_] = writtenRight;
  // The mask wraps only because kFftSize is a power of two; with a size of 8, index 7 goes to (7 +
  // 1) & 7 = 0.
  ringIndex_ = (ringIndex_ + 1) & (kFftSize - 1);
  // Only samples whose counter is a multiple of kScopeDecimation (0, 8, 16…) add a mid (L+R)/2 and
  // side (L-R)/2 point. scopeIndex_ is left on the oldest point.
  if (sampleCounter % kScopeDecimation == 0) {
    scopeMid_[scopeIndex_] = ToOutputSample((output.Left() + output.Right()) / 2.0);
    scopeSide_[scopeIndex_] = ToOutputSample((output.Left() - output.Right()) / 2.0);
    scopeIndex_ = (scopeIndex_ + 1) % kScopeLength;
  }
  if (sampleCounter % kAnalysisInterval == 0) {
    // With the analyzer off, the spectra go idle even without a reader. With it on and no reader,
    // they keep their last values.
    if (params.Stepped(kParamAnalyzer) == 0) {
      std::fill(std::begin(display_.inputSpectrumDb), std::end(display_.inputSpectrumDb),
                DisplaySnapshot::kIdleDb);
      std::fill(std::begin(display_.outputSpectrumDb), std::end(display_.outputSpectrumDb),
                DisplaySnapshot::kIdleDb);
    } else if (readerPresent_) {
      RunAnalysis(params, false);
    }
  }
}

// Holds a block peak for the hold time unless a larger one comes; after it the meter follows the
// blocks again, so every peak is on show for at least the hold time or hidden behind a larger one.
void Measurement::HoldPeak(HeldPeak& held, double blockPeak, int frames) const {
  // A lower peak replaces the held one only after the countdown runs out. At 48 kHz the hold is
  // ceil(0.05·48000) = 2400 samples; with 512-frame blocks five lower blocks take it to -160, and
  // the sixth replaces it.
  if (blockPeak >= held.value || held.samplesLeft <= 0) {
    held.value = blockPeak;
    held.samplesLeft = static_cast<long>(std::ceil(kPeakHoldSeconds * sampleRate_));
  } else {
    held.samplesLeft -= frames;
  }
}

void Measurement::FillVoiceDisplay(const BlockState& block) {
  const ParamSmoother& p = block.params;
  const VoiceState& voices = block.voices;
  // In micro-pitch the shown motion and rate are worked out from the pitch ramp, not read from the
  // voice state.
  const bool microPitch = IsStructure(p.Stepped(kParamModel), Structure::kMicroPitch);
  const double window = MicroPitchWindowSeconds(p.Value(kParamBaseDelay));
  for (int v = 0; v < kVoiceCount; ++v) {
    // Voices whose weight is at or below kDisplayActiveWeight show as inactive, with the idle
    // level.
    const bool active = voices.active[v] > kDisplayActiveWeight;
    display_.voiceActive[v] = active ? 1 : 0;
    if (microPitch) {
      const double cents =
          static_cast<double>(p.Value(kParamDetune)) + p.Value(VoiceParamIndex(v, kVoiceDetuneOffset));
      // The phases are in degrees, so they are divided by 360 to become turns and added to the
      // ramp phase before the sine.
      display_.voiceMotion[v] = static_cast<float>(
          block.math.SinTurns(voices.ramp[v] + voices.rampOffset[v] + p.Value(kParamPhase) / 360.0 +
                              p.Value(VoiceParamIndex(v, kVoicePhaseOffset)) / 360.0));
      display_.voiceRateHz[v] =
          static_cast<float>(std::fabs(PitchRampRate(block.math.CentsToRatio(cents), window)));
    } else {
      display_.voiceMotion[v] = static_cast<float>(voices.position[v]);
      display_.voiceRateHz[v] = static_cast<float>(voices.rate[v]);
    }
    display_.voiceDelayMs[v] = static_cast<float>(voices.delayMs[v]);
    display_.voicePanPercent[v] = static_cast<float>(100.0 * voices.pan[v]);
    display_.voiceLevelDb[v] =
        active ? static_cast<float>(block.math.GainToDb(std::fabs(voices.gain[v]), kLevelFloor))
               : DisplaySnapshot::kIdleDb;
  }
  // Half the window in milliseconds (seconds × 1000 / 2). The overall rate uses only the global
  // detune, without per-voice offsets.
  if (microPitch) {
    display_.depthMs = static_cast<float>(window * 500.0);
    display_.rateHz =
        static_cast<float>(std::fabs(PitchRampRate(block.math.CentsToRatio(p.Value(kParamDetune)), window)));
  } else {
    display_.depthMs = static_cast<float>(block.detector.effectiveDepthMs);
    display_.rateHz = static_cast<float>(block.detector.effectiveRateHz);
  }
}

void Measurement::EndBlock(const BlockState& block) {
  // The five held peaks are in, wet, out, out left and out right. The wet peak is capped at
  // kOutputLimit before holding, the input after it.
  const double blockPeaks[5] = {LargerLane(inPeak_), std::min(LargerLane(wetPeak_), kOutputLimit),
                                LargerLane(outPeak_), outPeak_.Left(), outPeak_.Right()};
  for (int k = 0; k < 5; ++k) HoldPeak(heldPeaks_[k], blockPeaks[k], block.frames);
  meters_.inPeak = static_cast<float>(std::min(heldPeaks_[0].value, kOutputLimit));
  meters_.wetPeak = static_cast<float>(heldPeaks_[1].value);
  meters_.outPeak = static_cast<float>(heldPeaks_[2].value);
  meters_.outLeftPeak = static_cast<float>(heldPeaks_[3].value);
  meters_.outRightPeak = static_cast<float>(heldPeaks_[4].value);

  FillVoiceDisplay(block);
  const double inLL = squares_[0].Left(), inRR = squares_[0].Right();
  const double outLL = squares_[1].Left(), outRR = squares_[1].Right();
  // The input correlation takes the left lane of the cross sum and the output correlation its
  // right lane, matching how Record packs it.
  display_.inputCorrelation = static_cast<float>(Correlation(inLL, inRR, squares_[2].Left()));
  display_.outputCorrelation = static_cast<float>(Correlation(outLL, outRR, squares_[2].Right()));
  // The signal counts as present when the four smoothed energies together exceed 1e-12.
  display_.signalPresent = inLL + inRR + outLL + outRR > kSignalPresentLevel ? 1 : 0;
  // The circular scope is unrolled from scopeIndex_, the oldest point. With a length of 4 and
  // scopeIndex_ 1, the order is 1, 2, 3, 0.
  for (int i = 0; i < kScopeLength; ++i) {
    const int from = (scopeIndex_ + i) % kScopeLength;
    display_.scopeMid[i] = scopeMid_[from];
    display_.scopeSide[i] = scopeSide_[from];
  }
  display_.duckDb = static_cast<float>(block.detector.duckDb);
  display_.envelopeDb = static_cast<float>(block.math.GainToDb(block.detector.envelopeLevel, kLevelFloor));
  display_.splitLowHz = static_cast<float>(block.splitLowHz);
  display_.splitHighHz = static_cast<float>(block.splitHighHz);
  display_.tempoBpm =
      static_cast<float>(TempoInUse(block.transport, block.params.Value(kParamTempoFallback)));
  display_.sampleRate = sampleRate_;
  display_.hostTempo = block.transport.tempoValid ? 1 : 0;
  display_.playing = block.transport.playing ? 1 : 0;
  display_.sidechainPresent = meters_.sidechainPresent;
  display_.externalDetector = meters_.externalDetector;
  // Publication comes last, so it carries this block's complete meters and display.
  Publish();
}

void Measurement::Publish() { PublishSnapshots(published_, display_, meters_); }

}  // namespace halcyra
