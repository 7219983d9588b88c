/*
 * Runs the chorus one sample at a time and keeps the state around that loop. Reset sizes the
 * buffers, and if any allocation fails Process only passes its input through. Clear zeroes every
 * stage, marks the engine unprimed and publishes the cleared measurement. Process primes itself on
 * its first prepared call. For each sample it then steps the parameters and reads the input and
 * sidechain. Next it runs the detector, band split, voices, feedback, wet chain, noise and output
 * stage, then writes and records the result. A static table of parameter feeds lets
 * FollowParameters rebuild only the caches that a moved parameter touches.
 */
#include "effect/chorus_engine.h"

#include <algorithm>
#include <cmath>

#include "core/math_constants.h"

namespace halcyra {
namespace {

// StepParameters tests the counter with a mask of this value minus one, so a value that is not a
// power of two would break the update spacing.
constexpr int kCoefficientInterval = 16;  // samples between coefficient updates (a power of two)
constexpr double kBbdBaseHz = 3500.0;
constexpr double kEnsembleLowPassHz = 7500.0;

// What the engine caches, by the parameters each cache is derived from. A parameter missing here
// would leave its cache stale while it glides: a reference test moves every parameter alone.
enum EngineFeed : ParamFeeds {
  kFeedsCoefficients = 1,  // UpdateCoefficients
  kFeedsVoiceLayout = 2,   // the voices' activity, layout and cycle steps
  kFeedsClocks = 4,        // UpdateClockSteps
  kFeedsDetector = 8,      // the detector's depth, rate and duck
};

// A table indexed by parameter. Bits are OR-ed in because one parameter can feed several caches:
// base delay feeds coefficients and voice layout, and tempo fallback feeds both the clocks and the
// detector.
struct EngineFeeds {
  ParamFeeds feeds[kParamCount] = {};

  EngineFeeds() {
    for (int p : {kParamInput, kParamOutput, kParamAnalogDrive, kParamEnvelopeAttack, kParamEnvelopeRelease,
                  kParamDuckAttack, kParamDuckRelease, kParamSplitLow, kParamSplitHigh, kParamFeedbackHp,
                  kParamFeedbackLp, kParamWetHp, kParamMonoBassFrequency, kParamBaseDelay, kParamResonance,
                  kParamWetLp, kParamTone})
      feeds[p] |= kFeedsCoefficients;
    for (int p : {kParamModel, kParamVoices, kParamBaseDelay, kParamHumanize, kParamDetune, kParamSpread,
                  kParamVoiceTilt, kParamStereoPhase, kParamPhase, kParamSkew, kParamDrift})
      feeds[p] |= kFeedsVoiceLayout;
    // Every parameter from kGlobalParamCount up to kParamCount feeds the voice layout.
    for (int p = kGlobalParamCount; p < kParamCount; ++p) feeds[p] |= kFeedsVoiceLayout;
    for (int p : {kParamDriftRate, kParamTempoFallback}) feeds[p] |= kFeedsClocks;
    for (int p : {kParamDepth, kParamRate, kParamSync, kParamDivision, kParamTempoFallback,
                  kParamEnvelopeDepth, kParamEnvelopeRate, kParamEnvelopeThreshold, kParamEnvelopeDetector,
                  kParamDuck, kParamDuckThreshold})
      feeds[p] |= kFeedsDetector;
  }
};

}  // namespace

ChorusEngine::ChorusEngine(MathPath math) : math_(math), weights_(math_.TakesShortcuts()), voices_(math) {
  // This is a function-local static, so the table is built on the first construction and every
  // engine shares it.
  static const EngineFeeds kFeeds;
  params_.SetFeeds(kFeeds.feeds);
}

double ChorusEngine::ClampSampleRate(double requestedRate) {
  // NaN fails isfinite and gets the default, as does 0. Otherwise 4000 clamps to 8000 and 500000
  // to 384000.
  if (!std::isfinite(requestedRate) || requestedRate <= 0.0) return kDefaultSampleRate;
  return std::clamp(requestedRate, kMinSampleRate, kMaxSampleRate);
}

void ChorusEngine::Reset(double sampleRate) {
  sampleRate_ = ClampSampleRate(sampleRate);
  coef20ms_ = TimeCoefficient(20.0, sampleRate_);
  coef5ms_ = TimeCoefficient(5.0, sampleRate_);
  coef3ms_ = TimeCoefficient(3.0, sampleRate_);
  const std::size_t lineSize = DelayLine::SizeForSampleRate(sampleRate_);
  bool allocated = true;
  for (auto& pair : lines_) {
    // The resize is called before the && so every line is still attempted after one fails.
    // prepared_ is true only when all allocations succeed.
    for (DelayLine& line : pair) allocated = line.Resize(lineSize) && allocated;
  }
  allocated = wetChain_.Resize(sampleRate_) && allocated;
  allocated = measurement_.Prepare(sampleRate_) && allocated;
  prepared_ = allocated;
  // Clear runs whether or not allocation succeeded, so the stages and the published records are
  // reset either way.
  Clear();
}

void ChorusEngine::Clear() {
  for (auto& pair : lines_) {
    for (DelayLine& line : pair) line.Clear();
  }
  bandSplit_.Clear();
  feedback_.Clear();
  wetChain_.Clear();
  output_.Clear();
  detector_.Clear();
  noise_.Clear();
  sampleCounter_ = 0;
  driftPhase_ = 0.0;
  ForgetTransportLock(transport_);
  measurement_.Clear(sampleRate_);
  // With primed_ false, the next Process call primes again with that call's bypass request. The
  // Prime below only gives a settled state to publish now.
  primed_ = false;
  Prime(false);
  // The editor gets the cleared records at once, before any block runs.
  measurement_.Publish();
}

void ChorusEngine::Prime(bool bypassRequest) {
  params_.Snap();
  weights_.Snap(params_, bypassRequest);
  voices_.Prime(params_);
  lastBypassRequest_ = bypassRequest;
  // Forced dirty so that the call below recomputes everything even when no parameter moved.
  coefficientsDirty_ = true;
  UpdateCoefficients();
}

void ChorusEngine::SetParameters(const float values[kParamCount]) { params_.SetTargets(values); }

void ChorusEngine::SetTransport(double tempo, double positionQuarterNotes, bool playing, bool tempoValid,
                                bool positionValid) {
  const TransportInput input{tempo, positionQuarterNotes, playing, tempoValid, positionValid};
  const float* targets = params_.Targets();
  // These are the raw targets, not the smoothed values. Any nonzero transport-reset target acts as
  // a reset flag.
  UpdateTransport(transport_, input, targets[kParamTransportReset] != 0.0f, targets[kParamTempoFallback]);
}

void ChorusEngine::PassThrough(const float* const* inputs, float* const* outputs, int frames) const {
  for (int ch = 0; ch < 2; ++ch) {
    float* out = outputs[ch];
    if (out == nullptr) continue;
    const float* in = inputs != nullptr ? inputs[ch] : nullptr;
    // A null input channel is passed to ReadInputSample as it stands, and null output channels are
    // skipped above.
    for (int n = 0; n < frames; ++n) out[n] = static_cast<float>(ReadInputSample(in, n));
  }
}

void ChorusEngine::StepParameters(bool bypassRequest) {
  const ParamSmoother::Change change = params_.Step(coef20ms_);
  // The reference path takes nothing as settled and works everything out again on every sample.
  if (change != ParamSmoother::kNothing || !math_.TakesShortcuts()) FollowParameters(change);
  // With an interval of 16, samples 0, 16, 32 … call UpdateCoefficients, which returns at once
  // unless a feed has marked it dirty.
  if ((sampleCounter_ & (kCoefficientInterval - 1)) == 0) UpdateCoefficients();
  ++sampleCounter_;
  weights_.Step(params_, bypassRequest, coef5ms_, coef3ms_);
}

void ChorusEngine::FollowParameters(ParamSmoother::Change change) {
  const bool shortcuts = math_.TakesShortcuts();
  // The fast path rebuilds only what ChangedFeeds names. The reference path sets every bit, so
  // every cache is rebuilt on every sample.
  const ParamFeeds feeds = shortcuts ? params_.ChangedFeeds() : ~ParamFeeds{0};
  if (feeds & kFeedsCoefficients) coefficientsDirty_ = true;
  if (feeds & kFeedsVoiceLayout) voices_.ParamsChanged();
  if (feeds & kFeedsClocks) UpdateClockSteps();
  if (feeds & kFeedsDetector) detector_.InputsMoved();
  if ((change & ParamSmoother::kSteppedApplied) || !shortcuts) weights_.GoalsChanged();
}

void ChorusEngine::UpdateCoefficients() {
  if (!coefficientsDirty_) return;
  coefficientsDirty_ = false;
  const double fs = sampleRate_;
  const ParamSmoother& p = params_;
  auto gain = [](double db) { return std::pow(10.0, db / 20.0); };
  inputGain_ = gain(p.Value(kParamInput));
  output_.outputGain = gain(p.Value(kParamOutput));
  wetChain_.driveGain = gain(p.Value(kParamAnalogDrive));
  // This norm is 1 / tanh(driveGain). At 0 dB drive the gain is 1 and the norm ≈ 1.313.
  wetChain_.driveNorm = 1.0 / std::tanh(wetChain_.driveGain);
  detector_.coefficients.envelopeAttack = TimeCoefficient(p.Value(kParamEnvelopeAttack), fs);
  detector_.coefficients.envelopeRelease = TimeCoefficient(p.Value(kParamEnvelopeRelease), fs);
  detector_.coefficients.duckAttack = TimeCoefficient(p.Value(kParamDuckAttack), fs);
  detector_.coefficients.duckRelease = TimeCoefficient(p.Value(kParamDuckRelease), fs);

  const double splitLow = p.Value(kParamSplitLow);
  const double splitHigh = p.Value(kParamSplitHigh);
  // The two splits are sorted whatever order they are set in. For example, low 5000 and high 200
  // at 48 kHz give 200 and 5000. Low is held to 20 Hz..0.4 fs, and high to at least 1 Hz above
  // low, up to 0.45 fs.
  splitLowHz_ = std::clamp(std::min(splitLow, splitHigh), 20.0, 0.4 * fs);
  splitHighHz_ = std::clamp(std::max(splitLow, splitHigh), splitLowHz_ + 1.0, kMaxFilterFraction * fs);
  bandSplit_.lowSplit.coefficient = OnePoleCoefficient(splitLowHz_, fs);
  bandSplit_.highSplit.coefficient = OnePoleCoefficient(splitHighHz_, fs);
  feedback_.highPass.coefficient = OnePoleCoefficient(p.Value(kParamFeedbackHp), fs);
  feedback_.lowPass.coefficient = OnePoleCoefficient(p.Value(kParamFeedbackLp), fs);
  wetChain_.highPass.coefficient = OnePoleCoefficient(p.Value(kParamWetHp), fs);
  output_.monoBass.coefficient = OnePoleCoefficient(p.Value(kParamMonoBassFrequency), fs);
  output_.dcFilter.coefficient = OnePoleCoefficient(kMinFilterHz, fs);
  // The bucket brigade's low-pass falls with longer delays, as a real line's clock does.
  const double bbdHz = kBbdBaseHz / (p.Value(kParamBaseDelay) / 20.0 + 1.0) + kBbdBaseHz;
  wetChain_.bbdLowPass.coefficient = OnePoleCoefficient(bbdHz, fs);
  wetChain_.ensembleLowPass.coefficient =
      OnePoleCoefficient(std::min(kEnsembleLowPassHz, kMaxFilterFraction * fs), fs);
  // Resonance raises q above 0.707; a resonance of 10 gives 1.037.
  const double q = 0.707 + 0.033 * p.Value(kParamResonance);
  DesignLowPass(wetChain_.lowPass, p.Value(kParamWetLp), q, fs);
  DesignHighShelf(wetChain_.toneShelf, p.Value(kParamTone), fs);
}

StereoVector ChorusEngine::ReadSidechain(const float* const* sidechain, bool present, int n) const {
  // An absent sidechain reads as a zero vector, so the caller must pass false when the pointer is
  // null.
  if (!present) return StereoVector();
  const float* left = sidechain[0];
  // A null right channel reads the left, so a mono sidechain feeds both sides.
  const float* right = sidechain[1] != nullptr ? sidechain[1] : sidechain[0];
  return SanitizeSample(StereoVector(ReadInputSample(left, n), ReadInputSample(right, n)));
}

void ChorusEngine::UpdateClockSteps() {
  driftStep_ = params_.Value(kParamDriftRate) / sampleRate_;
  // Quarter notes per sample: at 120 BPM and 48000 Hz, 120 / (48000 × 60) ≈ 4.17e-5.
  positionStep_ = TempoInUse(transport_, params_.Value(kParamTempoFallback)) / (sampleRate_ * 60.0);
}

void ChorusEngine::AdvanceClocks() {
  driftPhase_ += driftStep_;
  // The expected position moves only while playing with a valid position, so a stopped transport
  // holds it.
  if (transport_.playing && transport_.positionValid) transport_.expectedPosition += positionStep_;
}

void ChorusEngine::Process(const float* const* inputs, float* const* outputs, int frames, bool bypassRequest,
                           const float* const* sidechain, bool sidechainPresent) {
  // With no frames or no outputs nothing is written or measured. An unprepared engine copies its
  // input and publishes nothing new.
  if (frames < 1 || outputs == nullptr) return;
  if (!prepared_) {
    PassThrough(inputs, outputs, frames);
    return;
  }
  if (!primed_) {
    Prime(bypassRequest);
    primed_ = true;
  }
  // A bypass toggle reaches the mode weights as new goals, which the per-sample Step then moves
  // toward.
  if (bypassRequest != lastBypassRequest_) {
    lastBypassRequest_ = bypassRequest;
    weights_.GoalsChanged();
  }
  // A pending resync is applied once at the start of the block. The last argument tells Resync
  // whether any samples have run since Clear.
  if (transport_.resyncPending) {
    voices_.Resync(params_, transport_.resyncPosition, sampleCounter_ != 0);
    transport_.expectedPosition = transport_.resyncPosition;
    transport_.resyncPending = false;
  }
  // The steps are refreshed for each block because SetTransport may have changed the tempo between
  // calls.
  UpdateClockSteps();
  detector_.InputsMoved();  // the tempo may have changed
  wetChain_.BeginBlock(params_, weights_, math_);
  // The detector and measurement get the host's flag unchanged, but only a non-null pointer is
  // read.
  const bool hasSidechain = sidechainPresent && sidechain != nullptr;
  // The reader flag is read once here, so a change made during a block applies from the next call.
  measurement_.BeginBlock(DisplayReaderPresent(), params_, sidechainPresent);

  const float* inL = inputs != nullptr ? inputs[0] : nullptr;
  // A null right input reads the left channel, so mono input feeds both sides.
  const float* inR = inputs != nullptr ? (inputs[1] != nullptr ? inputs[1] : inputs[0]) : nullptr;
  float* outL = outputs[0];
  float* outR = outputs[1];
  for (int n = 0; n < frames; ++n) {
    StepParameters(bypassRequest);

    const StereoVector raw(ReadInputSample(inL, n), ReadInputSample(inR, n));
    const StereoVector sc = ReadSidechain(sidechain, hasSidechain, n);
    const StereoVector x = RouteInput(raw, weights_, inputGain_);
    const double trim = sidechainTrim_.For(params_.Value(kParamScTrim), math_);
    const DetectorInput heard = LimitForDetector(raw, x, sc, weights_, inputGain_);
    detector_.Run(heard.routed, heard.sidechain, sidechainPresent, trim, params_, transport_, math_);
    // feedback_.State() still holds the previous sample's value here, because feedback_.Run comes
    // after the voices.
    const StereoVector remainder =
        bandSplit_.SplitAndWrite(x, feedback_.State(), weights_.band, weights_.settledBand, lines_);

    const VoiceStage::Sums sums =
        voices_.Render({params_, weights_, lines_, math_, sampleRate_, coef5ms_, detector_.effectiveDepthMs,
                        detector_.effectiveRateHz, driftPhase_});
    const double blend =
        voicing::kDimensionBlend * weights_.structure[static_cast<int>(Structure::kDimension)];
    // blend mixes the wet with its channel-swapped copy; with the dimension weight at 0 the wet
    // passes unchanged.
    const StereoVector blended = (1.0 - blend) * sums.wet + blend * sums.wet.Swapped();
    feedback_.Run(sums.taps, sums.gainSum, weights_.interpolation, params_);

    StereoVector wet = wetChain_.Run(blended, weights_, params_, detector_.duckGain, math_);
    wet = noise_.Add(wet, weights_.noise, noiseGain_.For(params_.Value(kParamNoiseLevel), math_));
    const OutputStage::Frame frame = output_.Run(wet, remainder, raw, sc * trim, weights_, params_);

    const float sampleL = ToOutputSample(frame.output.Left());
    const float sampleR = ToOutputSample(frame.output.Right());
    if (outL != nullptr) outL[n] = sampleL;
    if (outR != nullptr) outR[n] = sampleR;
    // x − x is zero only for finite values (NaN and infinities give NaN), so only finite output
    // channels are kept as they are for the measurement.
    const StereoVector finite = KeepWhere(frame.output - frame.output == StereoVector(), frame.output);
    // The measurement takes sampleCounter_ after StepParameters has already advanced it.
    measurement_.Record(raw, finite, frame.wetOut, sampleL, sampleR, sampleCounter_, params_);
    AdvanceClocks();
  }
  voices_.FinishBlock();
  measurement_.EndBlock(
      {voices_.State(), detector_, transport_, params_, math_, splitLowHz_, splitHighHz_, frames});
}

bool ChorusEngine::TryReadSnapshots(DisplaySnapshot& display, MeterSnapshot& meters) const {
  return halcyra::TryReadSnapshots(measurement_.Published(), display, meters);
}

DisplaySnapshot ChorusEngine::ReadDisplay() const {
  DisplaySnapshot display;
  MeterSnapshot meters;
  // The read's result is ignored, so if every attempt fails the caller gets the default-built
  // record.
  TryReadSnapshots(display, meters);
  return display;
}

MeterSnapshot ChorusEngine::ReadMeters() const {
  DisplaySnapshot display;
  MeterSnapshot meters;
  TryReadSnapshots(display, meters);
  return meters;
}

}  // namespace halcyra
