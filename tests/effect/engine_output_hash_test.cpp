// The engine's sound and display, bit for bit: every output sample and every field of the display
// and meter records, over every factory recipe at three rates with seeded automation and block
// sizes, and over the dying tail of one of them, hashed and held to recorded hashes. A shortcut
// that changes a single bit anywhere fails here, where the comparison with the reference path would
// let it pass within its tolerance.
//
// The compiler fuses multiply-adds only when it optimises, and the mingw build optimises with a
// compiler of its own, so each build kind keeps its own hashes. They were recorded on a processor
// with AVX2; elsewhere the spectra and the wide voices take other instructions and the test skips.
//
// The inputs stay ordinary (finite transport positions, input within +6 dBFS, no reset during
// playback, a side-chain flag only with a side-chain buffer): what the engine does at those edges
// may change for reasons of its own without touching what is held here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "effect/chorus_engine.h"
#include "effect/factory_recipes.h"
#include "effect/voice_lanes.h"
#include "tests/effect/engine_automation.h"

namespace halcyra {
namespace {

// FNV-1a over the bytes of each value.
class Hash {
 public:
  template <typename T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) state_ = (state_ ^ b) * 0x100000001B3ull;
  }
  template <typename T, std::size_t N>
  void Add(const T (&values)[N]) {
    for (const T& v : values) Add(v);
  }
  uint64_t Value() const { return state_; }

 private:
  uint64_t state_ = 0xCBF29CE484222325ull;
};

void AddDisplay(Hash& hash, const DisplaySnapshot& d, const MeterSnapshot& m) {
  hash.Add(d.inputSpectrumDb);
  hash.Add(d.outputSpectrumDb);
  hash.Add(d.scopeMid);
  hash.Add(d.scopeSide);
  hash.Add(d.voiceMotion);
  hash.Add(d.voiceDelayMs);
  hash.Add(d.voiceRateHz);
  hash.Add(d.voicePanPercent);
  hash.Add(d.voiceLevelDb);
  hash.Add(d.voiceActive);
  for (float v : {d.inputCorrelation, d.outputCorrelation, d.duckDb, d.envelopeDb, d.depthMs, d.rateHz,
                  d.splitLowHz, d.splitHighHz, d.tempoBpm})
    hash.Add(v);
  hash.Add(d.sampleRate);
  for (uint8_t v : {d.sidechainPresent, d.externalDetector, d.signalPresent, d.hostTempo, d.playing})
    hash.Add(v);
  for (float v : {m.inPeak, m.wetPeak, m.outPeak, m.outLeftPeak, m.outRightPeak}) hash.Add(v);
  for (uint8_t v : {m.sidechainPresent, m.externalDetector}) hash.Add(v);
}

// What the automation here moves: the values that feed the voice layout and those that feed none of
// it, the stepped choices whose crossfades run through the voices, the detector's amounts, and
// detune on both sides of the 10 cents where every voice leaves its structure's own read.
struct Move {
  int index;
  float low, high;
};
const Move kMoves[] = {
    {kParamMix, 0, 100},
    {kParamDepth, 0, 20},
    {kParamRate, 0.05f, 12},
    {kParamFeedback, 0, 60},
    {kParamCrossFeed, 0, 50},
    {kParamWidth, 0, 200},
    {kParamMonoBass, 0, 100},
    {kParamBalance, -100, 100},
    {kParamBaseDelay, 1, 40},
    {kParamSpread, 0, 100},
    {kParamVoiceTilt, -12, 12},
    {kParamHumanize, 0, 100},
    {kParamDrift, 0, 100},
    {kParamSkew, -90, 90},
    {kParamStereoPhase, 0, 360},
    {kParamEnvelopeDepth, 0, 100},
    {kParamEnvelopeRate, 0, 100},
    {kParamDuck, 0, 100},
    {kParamScTrim, -12, 12},
    {kParamTone, -12, 12},
    {kParamWetLp, 2000, 20000},
    {kParamDiffusion, 0, 100},
    {kParamModel, 0, 11},
    {kParamWave, 0, 6},
    {kParamVoices, 1, 8},
    {kParamInterpolation, 0, 1},
    {kParamStages, 0, 6},
    {kParamProcessBand, 0, 5},
    {VoiceParamIndex(2, kVoiceLevel), -24, 6},
    {VoiceParamIndex(1, kVoiceDetuneOffset), -20, 20},
};
// Values the automation sets exactly: where a stage or a road switches.
const std::pair<int, float> kExactMoves[] = {
    {kParamDetune, 10.0f},       {kParamDetune, 9.99f},       {kParamDetune, 0.0f},
    {kParamDetune, 25.0f},       {kParamEnvelopeDepth, 0.0f}, {kParamDuck, 0.0f},
    {kParamEnvelopeRate, 0.0f},  {kParamDrift, 0.0f},         {kParamFeedback, 0.0f},
    {kParamInterpolation, 1.0f}, {kParamDepth, 0.0f},         {kParamHumanize, 0.0f},
    {kParamDiffusion, 0.0f},     {kParamMix, 100.0f},         {kParamModel, 0.0f},
    {kParamWave, 0.0f},
};

// One block in three moves one or two values; the others let every glide settle in between.
void AutomateSome(float* params, Random& random) {
  if (random.Below(3) != 0) return;
  const int changes = 1 + random.Below(2);
  for (int c = 0; c < changes; ++c) {
    if (random.Below(3) == 0) {
      const auto& [index, value] = kExactMoves[random.Below(static_cast<int>(std::size(kExactMoves)))];
      params[index] = value;
      continue;
    }
    const Move& m = kMoves[random.Below(static_cast<int>(std::size(kMoves)))];
    params[m.index] = static_cast<float>(m.low + (m.high - m.low) * random.Unit());
  }
}

// Detune that every voice without an offset of its own hears through its heads alone.
constexpr float kDetuneAboveTenCents = 12.0f;

// One recipe at one rate: the hash of everything the engine wrote and displayed, over 0.15 s of
// automated program material. With `silenceSeconds`, the input then stops for that long and detune
// goes above 10 cents, while the voices and the loop die away.
uint64_t HashRecipe(const FactoryRecipe& recipe, double rate, bool wideVoices, uint64_t seed,
                    double silenceSeconds = 0.0) {
  ChorusEngine engine(MathPath::kFast);
  engine.UseWideVoices(wideVoices);
  engine.SetDisplayReaderPresent(seed % 2 == 0);
  float params[kParamCount];
  std::copy(std::begin(recipe.values), std::end(recipe.values), params);
  engine.SetParameters(params);
  engine.Reset(rate);

  Random random(seed), noise(seed + 1);
  constexpr int kMaxBlock = 512;
  std::vector<float> inL(kMaxBlock), inR(kMaxBlock), side(kMaxBlock), outL(kMaxBlock), outR(kMaxBlock);
  const float* in[2] = {inL.data(), inR.data()};
  const float* sidechain[2] = {side.data(), nullptr};
  float* out[2] = {outL.data(), outR.data()};
  Hash hash;
  const long sounding = static_cast<long>(0.15 * rate);
  const long total = sounding + static_cast<long>(silenceSeconds * rate);
  for (long frame = 0; frame < total;) {
    const int block = 1 + random.Below(kMaxBlock);
    bool withSidechain = false;
    if (frame < sounding) {
      for (int n = 0; n < block; ++n) {
        inL[n] = Source(frame + n, 0, noise);
        inR[n] = Source(frame + n, 1, noise);
        side[n] = 0.5f * inR[n];
      }
      AutomateSome(params, random);
      withSidechain = random.Below(4) == 0;
    } else {
      std::fill(inL.begin(), inL.end(), 0.0f);
      std::fill(inR.begin(), inR.end(), 0.0f);
      params[kParamDetune] = kDetuneAboveTenCents;
    }
    engine.SetParameters(params);
    engine.SetTransport(120.0, frame / rate * 2.0, true, true, true);
    engine.Process(in, out, block, false, withSidechain ? sidechain : nullptr, withSidechain);
    for (int n = 0; n < block; ++n) {
      hash.Add(outL[n]);
      hash.Add(outR[n]);
    }
    DisplaySnapshot display;
    MeterSnapshot meters;
    EXPECT_TRUE(engine.TryReadSnapshots(display, meters));
    AddDisplay(hash, display, meters);
    frame += block;
  }
  return hash.Value();
}

// Every recipe at one rate, in turn.
uint64_t HashRate(double rate, bool wideVoices) {
  Hash hash;
  const FactoryRecipe* recipes = FactoryRecipes();
  for (int r = 0; r < kFactoryRecipeCount; ++r)
    hash.Add(HashRecipe(recipes[r], rate, wideVoices, static_cast<uint64_t>(r * 13 + rate)));
  return hash.Value();
}

// As the input stops, detune glides from the recipe's value to above 10 cents, through every blend of
// the heads on the way; then 0.6 s of silence: voices heard through their heads alone, and tails long
// enough for the last bits of the loop's rounding to reach the output. One recipe, at the rate where
// its tail has shown a one-ulp change in the heads' blend: silence costs as much as sound, and under
// the sanitizers the hash test is long already.
constexpr int kDyingRecipe = 13;
constexpr double kDyingRate = 96000.0;
constexpr double kSilenceSeconds = 0.6;

uint64_t HashDyingAway(bool wideVoices) {
  return HashRecipe(FactoryRecipes()[kDyingRecipe], kDyingRate, wideVoices,
                    static_cast<uint64_t>(kDyingRecipe * 13 + kDyingRate), kSilenceSeconds);
}

struct Recorded {
  double rate;
  uint64_t baseline;  // SSE2 voices
  uint64_t wide;      // AVX2 voices
};

// In the mingw build the AVX2 voices' one-ulp differences from the SSE2 ones (a fused multiply-add
// rounds once) reach no float the engine writes at 96 kHz, in any of the 40 recipes here: the two
// hashes of that row are equal, each recorded from its own voices.
#if defined(_WIN32)
constexpr const char* kBuildKind = "mingw, optimised";
const Recorded kRecorded[] = {
    {44100.0, 0x545675b28e42b94aull, 0xc3435f81a972705cull},
    {48000.0, 0x6f8a09879d6cce90ull, 0x57f9c79900078207ull},
    {96000.0, 0xb1b4c33da5ee1174ull, 0xb1b4c33da5ee1174ull},
};
const Recorded kRecordedDyingAway = {kDyingRate, 0xe18d67295bb403c4ull, 0xdd39e2397dfa0f95ull};
#elif defined(__OPTIMIZE__)
constexpr const char* kBuildKind = "native, optimised";
const Recorded kRecorded[] = {
    {44100.0, 0x545675b28e42b94aull, 0x8a4266fbccc20199ull},
    {48000.0, 0x6f8a09879d6cce90ull, 0x57f9c79900078207ull},
    {96000.0, 0xb1b4c33da5ee1174ull, 0x81d0b8525f77feb7ull},
};
const Recorded kRecordedDyingAway = {kDyingRate, 0xe18d67295bb403c4ull, 0x6e6194fa9dc1d3c5ull};
#else
constexpr const char* kBuildKind = "native, unoptimised";
const Recorded kRecorded[] = {
    {44100.0, 0x545675b28e42b94aull, 0xc3435f81a972705cull},
    {48000.0, 0x6f8a09879d6cce90ull, 0x57f9c79900078207ull},
    {96000.0, 0xb1b4c33da5ee1174ull, 0x777aacfabc16daeaull},
};
const Recorded kRecordedDyingAway = {kDyingRate, 0xe18d67295bb403c4ull, 0xdd39e2397dfa0f95ull};
#endif

bool RecordedHere() { return __builtin_cpu_supports("avx2") && WideVoiceLanesAvailable(); }

void ExpectRecorded(const Recorded& r, uint64_t baseline, uint64_t wide, const char* what) {
  EXPECT_EQ(baseline, r.baseline) << kBuildKind << ", SSE2 voices, " << what << " at " << r.rate << " Hz: 0x"
                                  << std::hex << baseline;
  EXPECT_EQ(wide, r.wide) << kBuildKind << ", AVX2 voices, " << what << " at " << r.rate << " Hz: 0x"
                          << std::hex << wide;
}

TEST(EngineOutputHash, EverySampleAndDisplayFieldAsRecorded) {
  if (!RecordedHere()) GTEST_SKIP() << "the hashes were recorded on a processor with AVX2 and FMA";
  for (const Recorded& r : kRecorded)
    ExpectRecorded(r, HashRate(r.rate, false), HashRate(r.rate, true), "every recipe");
}

TEST(EngineOutputHash, DetuneAboveTenCentsDyingAwayInSilenceAsRecorded) {
  if (!RecordedHere()) GTEST_SKIP() << "the hashes were recorded on a processor with AVX2 and FMA";
  ExpectRecorded(kRecordedDyingAway, HashDyingAway(false), HashDyingAway(true),
                 "detune above 10 cents, then silence");
}

}  // namespace
}  // namespace halcyra
