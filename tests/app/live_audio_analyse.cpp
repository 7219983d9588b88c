// Checks recordings of the standalone host's output on real devices (48 kHz float32 stereo raw,
// as the sound server's recorder writes them) against the tone that was played into its input.
//   live_audio_analyse.exe EFFECT.raw BYPASS.raw|- TONE_HZ TONE_AMPLITUDE
//   live_audio_analyse.exe channels RECORDING.raw LEFT_HZ RIGHT_HZ TONE_AMPLITUDE
// The effect run must be audible, finite and unclipped, dominated by the tone at a level near the
// input's, with the chorus's modulation in its envelope and sidebands; the bypassed run must be
// the input tone itself ("-" for a run that had none). In the channels form each output channel
// must carry only the tone given for it at the input's level, or be silent for 0. Prints every
// measure and exits 1 on any failed check.
//
// A loaded machine makes the sound server and Wine's DirectSound drop whole device buffers,
// which reach the recording as runs of exact zeros. Whether the host itself ever drops or
// silences a buffer is proven without real devices (standalone_host_blocks_test); here the
// gaps are the machine's, and only the steady stretches between them are judged - enough of
// them, each long enough for the analysis, which a host dropping buffers over and over would
// never leave.

#include <algorithm>
#include <cmath>
#include <complex>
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
constexpr int kEnvelopeWindow = 1200;  // 12 periods of a 480 Hz tone
constexpr int kFftSize = 32768;
constexpr double kToneBandHz = 40.0;
// Two bins of the analysis.
constexpr double kPeakToleranceHz = 2.0 * kSampleRate / kFftSize;
// A run of more exact zeros than a sine crossing zero can give is a gap. The samples next to one
// may hold a device buffer the server cut short, so a margin on either side is left out too.
constexpr int kZeroRunIsGap = 4;
constexpr size_t kGapMargin = 480;  // 10 ms
// A judged stretch holds one analysis window whole; together the stretches hold enough of the
// run for the chorus's modulation to move the envelope.
constexpr size_t kMinStretch = kFftSize;
constexpr double kMinJudgedSeconds = 2.0;
constexpr float kClipLevel = 0.99f;
constexpr size_t kFitWindow = 4800;     // 100 ms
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

void Fft(std::vector<std::complex<double>>& data) {
  const size_t n = data.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * kPi / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += length) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> a = data[i + k];
        const std::complex<double> b = data[i + k + length / 2] * w;
        data[i + k] = a + b;
        data[i + k + length / 2] = a - b;
        w *= step;
      }
    }
  }
}

// [begin, end) of the recording.
struct Stretch {
  size_t begin = 0, end = 0;
  size_t Length() const { return end - begin; }
};

// The recording's gaps between begin and end, in any of the channels that should carry sound.
struct GapFreeStretches {
  std::vector<Stretch> judged;  // at least kMinStretch long, in order
  int gaps = 0;
  size_t gapSamples = 0;
  size_t longestGap = 0;
  double JudgedSeconds() const {
    size_t samples = 0;
    for (const Stretch& s : judged) samples += s.Length();
    return samples / kSampleRate;
  }
  const Stretch* Longest() const {
    const Stretch* longest = nullptr;
    for (const Stretch& s : judged) {
      if (longest == nullptr || s.Length() > longest->Length()) longest = &s;
    }
    return longest;
  }
};

GapFreeStretches FindStretches(const std::vector<const std::vector<float>*>& channels, size_t begin,
                               size_t end) {
  GapFreeStretches found;
  size_t stretchBegin = begin, run = 0;
  auto close = [&](size_t stretchEnd) {
    if (stretchEnd > stretchBegin && stretchEnd - stretchBegin >= kMinStretch)
      found.judged.push_back({stretchBegin, stretchEnd});
  };
  for (size_t i = begin; i < end; ++i) {
    bool silent = true;
    for (const std::vector<float>* channel : channels) silent = silent && (*channel)[i] == 0.0f;
    run = silent ? run + 1 : 0;
    if (run == kZeroRunIsGap + 1) {
      ++found.gaps;
      found.gapSamples += kZeroRunIsGap;
      const size_t gapStart = i - kZeroRunIsGap;
      close(gapStart > begin + kGapMargin ? gapStart - kGapMargin : begin);
    }
    if (run > kZeroRunIsGap) {
      ++found.gapSamples;
      found.longestGap = std::max(found.longestGap, run);
      stretchBegin = std::min(i + 1 + kGapMargin, end);
    }
  }
  close(end);
  return found;
}

void PrintStretches(const char* run, const GapFreeStretches& s) {
  std::printf(
      "%s: %zu steady stretches of %.2f s in all; the sound server's gaps: %d (%zu samples, longest %zu)\n",
      run, s.judged.size(), s.JudgedSeconds(), s.gaps, s.gapSamples, s.longestGap);
}

struct Measures {
  bool finite = true;
  float peak = 0;
  double rms = 0;
  double peakHz = 0;
  double toneFraction = 0;
  double envelopeVariation = 0;
  double fitAmplitude = 0;
  double fitResidual = 0;  // relative to the fitted tone's RMS
  double pureWindowFraction = 0;
};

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

// Finite and unclipped over the whole recording; everything else over the judged stretches:
// the spectrum and the tone's fit over the middle of the longest, level, envelope and the
// windows' fits over all.
Measures MeasureChannel(const std::vector<float>& samples, const GapFreeStretches& stretches, double toneHz) {
  Measures m;
  for (float s : samples) {
    if (!std::isfinite(s)) m.finite = false;
    if (std::fabs(s) > m.peak) m.peak = std::fabs(s);
  }
  double energy = 0;
  size_t count = 0;
  std::vector<double> envelope;
  int windows = 0, pure = 0;
  for (const Stretch& stretch : stretches.judged) {
    for (size_t i = stretch.begin; i < stretch.end; ++i) energy += double{samples[i]} * samples[i];
    count += stretch.Length();
    for (size_t i = stretch.begin; i + kEnvelopeWindow <= stretch.end; i += kEnvelopeWindow) {
      double e = 0;
      for (size_t j = i; j < i + kEnvelopeWindow; ++j) e += double{samples[j]} * samples[j];
      envelope.push_back(std::sqrt(e / kEnvelopeWindow));
    }
    // A device path may slip a few samples now and then, which breaks one window's fit but not
    // the others'.
    for (size_t i = stretch.begin; i + kFitWindow <= stretch.end; i += kFitWindow, ++windows) {
      double amplitude = 0, residual = 0;
      FitTone(samples, i, i + kFitWindow, toneHz, amplitude, residual);
      if (residual < kPureResidual) ++pure;
    }
  }
  m.rms = count > 0 ? std::sqrt(energy / count) : 0;
  m.pureWindowFraction = windows > 0 ? static_cast<double>(pure) / windows : 0;
  double mean = 0, spread = 0;
  for (double e : envelope) mean += e;
  mean /= std::max<size_t>(envelope.size(), 1);
  for (double e : envelope) spread += (e - mean) * (e - mean);
  m.envelopeVariation = mean > 0 ? std::sqrt(spread / envelope.size()) / mean : 0;

  const Stretch* longest = stretches.Longest();
  if (longest == nullptr) return m;
  std::vector<std::complex<double>> data(kFftSize);
  const size_t start = longest->begin + (longest->Length() - kFftSize) / 2;
  for (int i = 0; i < kFftSize; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (kFftSize - 1));
    data[i] = samples[start + i] * hann;
  }
  Fft(data);
  const double binHz = kSampleRate / kFftSize;
  double total = 0, band = 0, best = 0;
  for (int k = static_cast<int>(20.0 / binHz); k < static_cast<int>(20000.0 / binHz); ++k) {
    const double power = std::norm(data[k]);
    total += power;
    if (std::fabs(k * binHz - toneHz) <= kToneBandHz) band += power;
    if (power > best) {
      best = power;
      m.peakHz = k * binHz;
    }
  }
  m.toneFraction = total > 0 ? band / total : 0;
  FitTone(samples, longest->begin, longest->end, toneHz, m.fitAmplitude, m.fitResidual);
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
  std::printf(
      "%s %s: peak %.3f, rms %.4f, peak %.1f Hz, tone fraction %.4f, envelope variation %.4f, fit amplitude "
      "%.4f, fit residual %.4f, pure windows %.3f\n",
      run, channel, m.peak, m.rms, m.peakHz, m.toneFraction, m.envelopeVariation, m.fitAmplitude,
      m.fitResidual, m.pureWindowFraction);
}

// The run's active region and its steady stretches in the channels given; false (checked and
// said) when the output never sounded or the machine left too little steady sound to judge.
bool JudgedStretches(const char* run, const Recording& recording,
                     const std::vector<const std::vector<float>*>& sounding, GapFreeStretches& stretches) {
  size_t begin = 0, end = 0;
  const bool active = ActiveRegion(recording, begin, end);
  Check(active, run, "output not silent for long enough");
  if (!active) return false;
  stretches = FindStretches(sounding, begin, end);
  PrintStretches(run, stretches);
  const bool enough = stretches.JudgedSeconds() >= kMinJudgedSeconds;
  Check(enough, run, "at least 2 s of steady sound between the sound server's gaps");
  return enough;
}

void CheckSignal(const Measures& m, const char* run, const char* channel) {
  Print(run, channel, m);
  Check(m.finite, channel, "no NaN or infinity");
  Check(m.peak < kClipLevel, channel, "no clipping");
}

void CheckEffect(const Measures& e, double toneHz, double inputRms) {
  Check(std::fabs(e.peakHz - toneHz) < 5.0 && e.toneFraction > 0.7, "effect", "the tone dominates");
  Check(e.rms > 0.25 * inputRms && e.rms < 2.0 * inputRms, "effect", "level within -12..+6 dB of the input");
  Check(e.fitResidual > 0.05, "effect", "modulation moves the tone (sidebands or envelope)");
}

void CheckBypass(const Measures& b, double toneHz, double inputRms) {
  Check(std::fabs(b.peakHz - toneHz) < 2.0 && b.toneFraction > 0.98, "bypass", "only the tone");
  Check(b.rms > 0.944 * inputRms && b.rms < 1.059 * inputRms, "bypass", "level within 0.5 dB of the input");
  Check(b.pureWindowFraction >= kMinPureFraction, "bypass",
        "the input tone itself (in 85% of 100 ms windows, all but -40 dB of it is the tone)");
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
  GapFreeStretches stretches;
  if (!JudgedStretches("channels", recording, sounding, stretches)) return 1;
  for (int c = 0; c < 2; ++c) {
    const Measures m = MeasureChannel(*channels[c], stretches, toneHz[c] > 0 ? toneHz[c] : 1000.0);
    if (toneHz[c] > 0) {
      CheckSignal(m, "channels", names[c]);
      Check(std::fabs(m.peakHz - toneHz[c]) < kPeakToleranceHz && m.toneFraction > 0.98, names[c],
            "only its own tone");
      Check(m.rms > 0.944 * inputRms && m.rms < 1.059 * inputRms, names[c],
            "level within 0.5 dB of the input");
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
  GapFreeStretches effectStretches, bypassStretches;
  const bool effectJudged = JudgedStretches("effect", effect, {&effect.left, &effect.right}, effectStretches);
  const bool bypassJudged =
      !withBypass || JudgedStretches("bypass", bypass, {&bypass.left, &bypass.right}, bypassStretches);
  if (!effectJudged || !bypassJudged) return 1;

  const std::vector<float>* effectChannels[] = {&effect.left, &effect.right};
  const std::vector<float>* bypassChannels[] = {&bypass.left, &bypass.right};
  const char* names[] = {"left", "right"};
  double effectVariation = 0, bypassVariation = 0;
  for (int c = 0; c < 2; ++c) {
    const Measures e = MeasureChannel(*effectChannels[c], effectStretches, toneHz);
    CheckSignal(e, "effect", names[c]);
    CheckEffect(e, toneHz, inputRms);
    effectVariation += e.envelopeVariation;
    if (!withBypass) continue;
    const Measures b = MeasureChannel(*bypassChannels[c], bypassStretches, toneHz);
    CheckSignal(b, "bypass", names[c]);
    CheckBypass(b, toneHz, inputRms);
    bypassVariation += b.envelopeVariation;
  }
  if (withBypass) Check(bypassVariation < 0.02, "bypass", "flat envelope");
  Check(effectVariation > 0.04 && effectVariation > 4.0 * bypassVariation, "effect", "the envelope moves");
  std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
