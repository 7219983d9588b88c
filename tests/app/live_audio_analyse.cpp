// Checks recordings of the standalone host's output on real devices (48 kHz float32 stereo raw,
// as the sound server's recorder writes them) against the tone that was played into its input.
//   live_audio_analyse.exe EFFECT.raw BYPASS.raw|- TONE_HZ TONE_AMPLITUDE
//   live_audio_analyse.exe channels RECORDING.raw LEFT_HZ RIGHT_HZ TONE_AMPLITUDE
// The effect run must be finite and unclipped, dominated by the tone at a level near the input's,
// with the chorus's modulation moving its envelope; the bypassed run must be the input tone itself
// ("-" for a run that had none). In the channels form each output channel must carry only the
// tone given for it at the input's level, or be silent for 0. Prints every measure and exits 1 on
// any failed check.
//
// A loaded machine makes Wine's DirectSound and the sound server drop audio, which reaches the
// recording as runs of exact zeros, as often as every device buffer. Whether the host itself ever
// drops or silences a buffer is proven without real devices (standalone_host_blocks_test); here
// the gaps are the machine's, and only the steady stretches between them are judged, in short
// windows each fitted with the tone on its own, so that even a recording cut up by the machine
// leaves enough of them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/math_constants.h"

namespace {

using plugfw::kPi;
constexpr double kSampleRate = 48000.0;
constexpr float kActiveThreshold = 1e-3f;
// Wine's DirectSound settles during the first second of a duplex stream; the end holds the fade.
constexpr double kLeadTrimSeconds = 1.0;
constexpr double kTrimSeconds = 0.3;
// A run of more exact zeros than a sine crossing zero can give is a gap; a millisecond on either
// side is left out with it.
constexpr int kZeroRunIsGap = 4;
constexpr size_t kGapMargin = 48;
// The judged windows: whole periods of both tones (10 of 480 Hz, 15 of 720 Hz), so that a steady
// tone's windows are equally loud and a fit at the wrong frequency leaves a window unexplained.
// Together they must hold enough of the run for the chorus's modulation to move the envelope.
constexpr size_t kWindow = 1000;
constexpr double kMinJudgedSeconds = 1.5;
constexpr float kClipLevel = 0.99f;
constexpr double kPureResidual = 0.01;  // -40 dB
constexpr double kMinPureFraction = 0.85;

struct Recording {
  std::vector<float> left, right;
};

bool Load(const char* path, Recording& recording) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  float frame[2];
  while (std::fread(frame, sizeof(float), 2, file) == 2) {
    recording.left.push_back(frame[0]);
    recording.right.push_back(frame[1]);
  }
  std::fclose(file);
  return true;
}

// [begin, end) of the recording, holding whole windows.
struct Window {
  size_t begin = 0;
};

// The windows that fit between the recording's gaps, in any of the channels that should carry
// sound, and the gaps found.
struct SteadyWindows {
  std::vector<Window> windows;
  int gaps = 0;
  size_t gapSamples = 0;
  size_t longestGap = 0;
  double Seconds() const { return windows.size() * kWindow / kSampleRate; }
};

SteadyWindows FindSteadyWindows(const std::vector<const std::vector<float>*>& channels, size_t begin,
                                size_t end) {
  SteadyWindows found;
  size_t stretchBegin = begin, run = 0;
  auto tile = [&](size_t stretchEnd) {
    for (size_t w = stretchBegin; w + kWindow <= stretchEnd; w += kWindow) found.windows.push_back({w});
  };
  for (size_t i = begin; i < end; ++i) {
    bool silent = true;
    for (const std::vector<float>* channel : channels) silent = silent && (*channel)[i] == 0.0f;
    run = silent ? run + 1 : 0;
    if (run == kZeroRunIsGap + 1) {
      ++found.gaps;
      found.gapSamples += kZeroRunIsGap;
      const size_t gapStart = i - kZeroRunIsGap;
      tile(gapStart > stretchBegin + kGapMargin ? gapStart - kGapMargin : stretchBegin);
    }
    if (run > kZeroRunIsGap) {
      ++found.gapSamples;
      found.longestGap = std::max(found.longestGap, run);
      stretchBegin = std::min(i + 1 + kGapMargin, end);
    }
  }
  tile(end);
  return found;
}

// Least-squares fit of a tone at exactly toneHz over [begin, end): its amplitude, and the RMS of
// what it leaves relative to the fitted tone's RMS.
void FitTone(const std::vector<float>& samples, size_t begin, size_t end, double toneHz, double& amplitude,
             double& relativeResidual) {
  double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
  for (size_t i = begin; i < end; ++i) {
    const double phase = 2.0 * kPi * toneHz * static_cast<double>(i) / kSampleRate;
    const double s = std::sin(phase), c = std::cos(phase);
    ss += s * s, cc += c * c, sc += s * c, xs += samples[i] * s, xc += samples[i] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
  amplitude = std::hypot(a, b);
  double residual = 0;
  for (size_t i = begin; i < end; ++i) {
    const double phase = 2.0 * kPi * toneHz * static_cast<double>(i) / kSampleRate;
    const double r = samples[i] - (a * std::sin(phase) + b * std::cos(phase));
    residual += r * r;
  }
  const double toneRms = amplitude / std::sqrt(2.0);
  relativeResidual = toneRms > 0 ? std::sqrt(residual / (end - begin)) / toneRms : 1e9;
}

// Finite and unclipped over the whole recording; everything else over the judged windows, each
// fitted with the tone at its own amplitude and phase.
struct Measures {
  bool finite = true;
  float peak = 0;
  double rms = 0;
  double toneFraction = 0;  // of the windows' energy, in the fitted tones
  double pureWindowFraction = 0;
  double envelopeVariation = 0;  // of the windows' RMS, relative to their mean
};

Measures MeasureChannel(const std::vector<float>& samples, const SteadyWindows& steady, double toneHz) {
  Measures m;
  for (float s : samples) {
    if (!std::isfinite(s)) m.finite = false;
    if (std::fabs(s) > m.peak) m.peak = std::fabs(s);
  }
  if (steady.windows.empty()) return m;
  double energy = 0, toneEnergy = 0;
  int pure = 0;
  std::vector<double> envelope;
  for (const Window& window : steady.windows) {
    double e = 0;
    for (size_t i = window.begin; i < window.begin + kWindow; ++i) e += double{samples[i]} * samples[i];
    double amplitude = 0, residual = 0;
    FitTone(samples, window.begin, window.begin + kWindow, toneHz, amplitude, residual);
    energy += e;
    toneEnergy += amplitude * amplitude / 2.0 * kWindow;
    if (residual < kPureResidual) ++pure;
    envelope.push_back(std::sqrt(e / kWindow));
  }
  const size_t count = steady.windows.size();
  m.rms = std::sqrt(energy / (count * kWindow));
  m.toneFraction = energy > 0 ? std::min(toneEnergy / energy, 1.0) : 0;
  m.pureWindowFraction = static_cast<double>(pure) / count;
  double mean = 0, spread = 0;
  for (double e : envelope) mean += e;
  mean /= count;
  for (double e : envelope) spread += (e - mean) * (e - mean);
  m.envelopeVariation = mean > 0 ? std::sqrt(spread / count) / mean : 0;
  return m;
}

// From the first sound past the stream's settling to the last before its fade-out; false when
// the output never sounded for that long.
bool ActiveRegion(const Recording& r, size_t& begin, size_t& end) {
  size_t first = r.left.size(), last = 0;
  for (size_t i = 0; i < r.left.size(); ++i) {
    if (std::fabs(r.left[i]) > kActiveThreshold || std::fabs(r.right[i]) > kActiveThreshold) {
      if (first == r.left.size()) first = i;
      last = i;
    }
  }
  const size_t lead = static_cast<size_t>(kLeadTrimSeconds * kSampleRate);
  const size_t trim = static_cast<size_t>(kTrimSeconds * kSampleRate);
  if (first == r.left.size() || last < first + lead + trim) return false;
  begin = first + lead;
  end = last - trim;
  return true;
}

int failures = 0;

void Check(bool ok, const char* run, const char* what) {
  std::printf("  %s %s: %s\n", ok ? "ok  " : "FAIL", run, what);
  if (!ok) ++failures;
}

void Print(const char* run, const char* channel, const Measures& m) {
  std::printf("%s %s: peak %.3f, rms %.4f, tone fraction %.4f, pure windows %.3f, envelope variation %.4f\n",
              run, channel, m.peak, m.rms, m.toneFraction, m.pureWindowFraction, m.envelopeVariation);
}

// The run's steady windows in the channels given; false (checked and said) when the output never
// sounded or the machine left too little steady sound to judge.
bool Judged(const char* run, const Recording& recording,
            const std::vector<const std::vector<float>*>& sounding, SteadyWindows& steady) {
  size_t begin = 0, end = 0;
  const bool active = ActiveRegion(recording, begin, end);
  Check(active, run, "output not silent for long enough");
  if (!active) return false;
  steady = FindSteadyWindows(sounding, begin, end);
  std::printf(
      "%s: %.2f s active, %.2f s in %zu steady windows; the machine's gaps: %d (%zu samples, longest %zu)\n",
      run, (end - begin) / kSampleRate, steady.Seconds(), steady.windows.size(), steady.gaps,
      steady.gapSamples, steady.longestGap);
  const bool enough = steady.Seconds() >= kMinJudgedSeconds;
  Check(enough, run, "at least 1.5 s of steady sound between the machine's gaps");
  return enough;
}

void CheckSignal(const Measures& m, const char* run, const char* channel) {
  Print(run, channel, m);
  Check(m.finite, channel, "no NaN or infinity");
  Check(m.peak < kClipLevel, channel, "no clipping");
}

bool WithinHalfDecibel(double rms, double inputRms) {
  return rms > 0.944 * inputRms && rms < 1.059 * inputRms;
}

void CheckEffect(const Measures& e, double inputRms) {
  Check(e.toneFraction > 0.7, "effect", "the tone dominates");
  Check(e.rms > 0.25 * inputRms && e.rms < 2.0 * inputRms, "effect", "level within -12..+6 dB of the input");
}

void CheckBypass(const Measures& b, double inputRms) {
  Check(b.toneFraction > 0.98, "bypass", "only the tone");
  Check(WithinHalfDecibel(b.rms, inputRms), "bypass", "level within 0.5 dB of the input");
  Check(b.pureWindowFraction >= kMinPureFraction, "bypass",
        "the input tone itself (in 85% of the windows, all but -40 dB of it is the tone)");
}

// One bypassed recording, channel by channel: the tone given for it, or silence for 0 Hz.
int CheckChannels(const char* path, const double toneHz[2], double inputRms) {
  Recording recording;
  if (!Load(path, recording)) {
    std::fprintf(stderr, "cannot read the recording\n");
    return 1;
  }
  const std::vector<float>* channels[] = {&recording.left, &recording.right};
  const char* names[] = {"left", "right"};
  std::vector<const std::vector<float>*> sounding;
  for (int c = 0; c < 2; ++c) {
    if (toneHz[c] > 0) sounding.push_back(channels[c]);
  }
  SteadyWindows steady;
  if (!Judged("channels", recording, sounding, steady)) return 1;
  for (int c = 0; c < 2; ++c) {
    const Measures m = MeasureChannel(*channels[c], steady, toneHz[c] > 0 ? toneHz[c] : 1000.0);
    if (toneHz[c] > 0) {
      CheckSignal(m, "channels", names[c]);
      Check(m.toneFraction > 0.98 && m.pureWindowFraction >= kMinPureFraction, names[c], "only its own tone");
      Check(WithinHalfDecibel(m.rms, inputRms), names[c], "level within 0.5 dB of the input");
    } else {
      Print("channels", names[c], m);
      Check(m.peak < kActiveThreshold, names[c], "silent");
    }
  }
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  return failures == 0 ? 0 : 1;
}

}  // namespace

// BYPASS.raw may be "-": only the effect's recording is checked.
int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "channels") == 0) {
    const double toneHz[2] = {std::atof(argv[3]), std::atof(argv[4])};
    return CheckChannels(argv[2], toneHz, std::atof(argv[5]) / std::sqrt(2.0));
  }
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: %s EFFECT.raw BYPASS.raw|- TONE_HZ TONE_AMPLITUDE\n"
                 "       %s channels RECORDING.raw LEFT_HZ RIGHT_HZ TONE_AMPLITUDE\n",
                 argv[0], argv[0]);
    return 2;
  }
  const bool withBypass = std::strcmp(argv[2], "-") != 0;
  const double toneHz = std::atof(argv[3]);
  const double inputRms = std::atof(argv[4]) / std::sqrt(2.0);
  Recording effect, bypass;
  if (!Load(argv[1], effect) || (withBypass && !Load(argv[2], bypass))) {
    std::fprintf(stderr, "cannot read the recordings\n");
    return 1;
  }
  SteadyWindows effectSteady, bypassSteady;
  const bool effectJudged = Judged("effect", effect, {&effect.left, &effect.right}, effectSteady);
  const bool bypassJudged =
      !withBypass || Judged("bypass", bypass, {&bypass.left, &bypass.right}, bypassSteady);
  if (!effectJudged || !bypassJudged) return 1;

  const std::vector<float>* effectChannels[] = {&effect.left, &effect.right};
  const std::vector<float>* bypassChannels[] = {&bypass.left, &bypass.right};
  const char* names[] = {"left", "right"};
  double effectVariation = 0, bypassVariation = 0;
  for (int c = 0; c < 2; ++c) {
    const Measures e = MeasureChannel(*effectChannels[c], effectSteady, toneHz);
    CheckSignal(e, "effect", names[c]);
    CheckEffect(e, inputRms);
    effectVariation += e.envelopeVariation;
    if (!withBypass) continue;
    const Measures b = MeasureChannel(*bypassChannels[c], bypassSteady, toneHz);
    CheckSignal(b, "bypass", names[c]);
    CheckBypass(b, inputRms);
    bypassVariation += b.envelopeVariation;
  }
  if (withBypass) Check(bypassVariation < 0.02, "bypass", "flat envelope");
  Check(effectVariation > 0.04 && effectVariation > 4.0 * bypassVariation, "effect",
        "the modulation moves the envelope");
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
