// The fast path's shortcuts, each where it is taken and where it must not be, against the reference
// path, which derives every value on every sample and leaves nothing out: cached values that follow
// only the parameters they are derived from, reads left out where their share is exactly 0, the
// detector's results held while nothing they depend on moves, and the settled voices' road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "effect/chorus_engine.h"

namespace halcyra {
namespace {

// The largest difference between the fast path (in the given voice width) and the reference path
// over `frames` of a sine in blocks of 256, with the parameters `moved` sent from frame 1024 on; a
// host tempo, where one is given, changes to `tempoAfterMove` there.
struct Run {
  int frames = 4096;
  double tempo = 0.0;
  double tempoAfterMove = 0.0;
};
double WorstAgainstReference(const float* start, const float* moved, bool wide, Run run = {}) {
  const int kFrames = run.frames;
  constexpr int kBlock = 256, kMoveAt = 1024;
  ChorusEngine fast(MathPath::kFast), reference(MathPath::kReference);
  fast.UseWideVoices(wide);
  std::vector<float> in(kFrames), fastOut(kFrames), refOut(kFrames);
  for (int n = 0; n < kFrames; ++n) in[n] = static_cast<float>(0.3 * std::sin(0.031 * n));
  for (auto [engine, out] : {std::pair{&fast, &fastOut}, std::pair{&reference, &refOut}}) {
    engine->SetParameters(start);
    engine->Reset(48000.0);
    for (int first = 0; first < kFrames; first += kBlock) {
      if (first == kMoveAt) engine->SetParameters(moved);
      if (run.tempo > 0.0)
        engine->SetTransport(first < kMoveAt ? run.tempo : run.tempoAfterMove, 0.0, false, true, false);
      const float* inputs[2] = {in.data() + first, in.data() + first};
      float* outputs[2] = {out->data() + first, nullptr};
      engine->Process(inputs, outputs, std::min(kBlock, kFrames - first), false, nullptr, false);
    }
  }
  double worst = 0.0;
  for (int n = 0; n < kFrames; ++n) worst = std::max(worst, std::fabs(double{fastOut[n]} - refOut[n]));
  return worst;
}

// Each parameter moved alone, gliding from one value to another with eight voices sounding and
// drifting: what it feeds follows it on the fast path, which derives a cached value again only when
// one of its own inputs moves, as on the reference path, which derives everything on every sample.
TEST(EngineShortcuts, EveryParameterMovedAloneReachesWhatItFeeds) {
  float base[kParamCount];
  FillParamDefaults(base);
  base[kParamVoices] = 8;
  base[kParamMix] = 100;
  base[kParamDrift] = 30;
  for (int index = 0; index < kParamCount; ++index) {
    const ParamDefinition* d = GetParamDefinition(index);
    float moved[kParamCount];
    std::copy(std::begin(base), std::end(base), moved);
    moved[index] = d->minValue + 0.7f * (d->maxValue - d->minValue);
    if (moved[index] == base[index]) moved[index] = d->minValue + 0.3f * (d->maxValue - d->minValue);
    EXPECT_LE(WorstAgainstReference(base, moved, true), 1e-6)
        << d->name << " moved from " << base[index] << " to " << moved[index];
  }
}

// With envelope depth, envelope rate and duck at 0 the detector's depth, rate and duck stay as they
// were until something they depend on moves: a new host tempo under tempo sync, and a duck whose
// amount has reached 0 while its gain still recovers.
TEST(EngineShortcuts, DetectorResultsFollowTheTempoAndARecoveringDuck) {
  float synced[kParamCount];
  FillParamDefaults(synced);
  synced[kParamSync] = 1;
  synced[kParamDepth] = 8;
  EXPECT_LE(WorstAgainstReference(synced, synced, true, {4096, 120.0, 200.0}), 1e-6) << "tempo 120 to 200";

  float ducking[kParamCount], duckOff[kParamCount];
  FillParamDefaults(ducking);
  ducking[kParamDuck] = 80;
  ducking[kParamDuckThreshold] = -60;
  ducking[kParamDuckRelease] = 3000;
  std::copy(std::begin(ducking), std::end(ducking), duckOff);
  duckOff[kParamDuck] = 0;
  // The amount's glide lands on 0 after some 0.6 s, long before the gain has recovered.
  EXPECT_LE(WorstAgainstReference(ducking, duckOff, true, {48000}), 1e-6) << "duck 80 to 0";
}

// From 10 cents on the detune heads alone are heard and the fast path leaves out the structure's
// own reading; just below, the reading still counts for a thousandth, and a pair with one voice on
// each side needs it for the other voice. Every structure, where the reading is one line, three
// bands or the companded line.
TEST(EngineShortcuts, DetuneAtAndJustBelowTenCents) {
  struct Detunes {
    float global, secondVoiceOffset;
  };
  const Detunes cases[] = {{10.0f, 0.0f}, {9.99f, 0.0f}, {10.0f, -0.01f}, {9.99f, 0.01f}, {25.0f, 0.0f}};
  for (int structure = 0; structure < kStructureCount; ++structure) {
    for (const Detunes& c : cases) {
      float params[kParamCount];
      FillParamDefaults(params);
      params[kParamModel] = static_cast<float>(structure);
      params[kParamVoices] = 2;
      params[kParamMix] = 100;
      params[kParamDetune] = c.global;
      params[VoiceParamIndex(1, kVoiceDetuneOffset)] = c.secondVoiceOffset;
      for (bool wide : {false, true}) {
        EXPECT_LE(WorstAgainstReference(params, params, wide), 1e-6)
            << "structure " << structure << ", detune " << c.global << " + " << c.secondVoiceOffset
            << (wide ? ", AVX2" : ", SSE2");
      }
    }
  }
}

// Every output sample and the display's scope and voice fields of a Micro Pitch engine whose host
// plays from `start` quarter notes, and from `loopStart` again after 4096 frames (the host loops
// back): the voices lock to the position at the start and glide onto it after the loop.
std::vector<float> MicroPitchLockedTo(double start, double loopStart, float detune) {
  constexpr double kRate = 48000.0, kTempo = 120.0;
  constexpr int kBlock = 256, kFrames = 16384, kLoopAt = 4096;
  float params[kParamCount];
  FillParamDefaults(params);
  params[kParamModel] = static_cast<float>(Structure::kMicroPitch);
  params[kParamVoices] = 4;
  params[kParamMix] = 100;
  params[kParamDetune] = detune;
  params[kParamPhase] = 37;  // a phase that adds bits below the last of 1.0
  ChorusEngine engine;
  engine.SetParameters(params);
  engine.Reset(kRate);
  std::vector<float> in(kBlock), left(kBlock), right(kBlock), seen;
  for (int first = 0; first < kFrames; first += kBlock) {
    for (int n = 0; n < kBlock; ++n) in[n] = static_cast<float>(0.3 * std::sin(0.031 * (first + n)));
    const double position = first < kLoopAt ? start + first * kTempo / (60.0 * kRate)
                                            : loopStart + (first - kLoopAt) * kTempo / (60.0 * kRate);
    engine.SetTransport(kTempo, position, true, true, true);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    engine.Process(inputs, outputs, kBlock, false, nullptr, false);
    seen.insert(seen.end(), left.begin(), left.end());
    seen.insert(seen.end(), right.begin(), right.end());
    const DisplaySnapshot display = engine.ReadDisplay();
    for (const auto& field : {display.scopeMid, display.scopeSide})
      seen.insert(seen.end(), field, field + kSnapshotScopePoints);
    for (const auto& field : {display.voiceDelayMs, display.voiceMotion})
      seen.insert(seen.end(), field, field + kSnapshotVoices);
  }
  return seen;
}

// A host position a hair before the start of the song is the start: the voices' pitch ramps lock to
// it as to 0, bit for bit, whether they stand still (no detune, where the engine skips their
// updates) or move. A sum just below 0 once gave a ramp of exactly 1, which a still ramp kept.
TEST(EngineShortcuts, AHairBeforeTheStartLocksTheVoicesAsTheStartDoes) {
  const double hairs[] = {-1e-18, -1e-20, -5e-324};
  for (float detune : {0.0f, -7.0f}) {
    const std::vector<float> atStart = MicroPitchLockedTo(0.0, 0.0, detune);
    for (double hair : hairs) {
      for (bool looped : {false, true}) {
        const std::vector<float> before =
            looped ? MicroPitchLockedTo(0.0, hair, detune) : MicroPitchLockedTo(hair, 0.0, detune);
        ASSERT_EQ(before.size(), atStart.size());
        const auto differ =
            std::mismatch(before.begin(), before.end(), atStart.begin(),
                          [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; });
        EXPECT_TRUE(differ.first == before.end())
            << "detune " << detune << ", " << (looped ? "looped back to " : "started at ") << hair
            << ": value " << (differ.first - before.begin()) << " is " << *differ.first << ", at the start "
            << *differ.second;
      }
    }
  }
}

// With one structure read by the wave alone and one wave, both at full weight, no detune heads and no
// drift the voices take a settled road; while a second structure or wave crossfades, a voice's heads
// are heard or the voices drift, they must not. Each case starts settled and moves one value.
TEST(EngineShortcuts, SettledVoicesAndEveryWayOutOfThem) {
  struct Case {
    const char* name;
    int index;
    float value;
  };
  const Case cases[] = {
      {"a second wave crossfading", kParamWave, 3},
      {"a second structure crossfading", kParamModel, static_cast<float>(Structure::kVibrato)},
      {"a structure read by more than the wave", kParamModel, static_cast<float>(Structure::kMultiBand)},
      {"the interpolation crossfading", kParamInterpolation, 0},
      {"one voice's detune heads", VoiceParamIndex(1, kVoiceDetuneOffset), 4},
      {"drift", kParamDrift, 40},
      {"skew", kParamSkew, 30},
      {"a voice fading in", kParamVoices, 5},
  };
  const Structure settled[] = {Structure::kDigitalClassic, Structure::kAnalogBbd, Structure::kVibrato,
                               Structure::kDiffusedChorus};
  for (Structure structure : settled) {
    for (int wave = 0; wave < kWaveShapeCount; ++wave) {
      for (const Case& c : cases) {
        float start[kParamCount], moved[kParamCount];
        FillParamDefaults(start);
        start[kParamModel] = static_cast<float>(structure);
        start[kParamWave] = static_cast<float>(wave);
        start[kParamVoices] = 4;
        start[kParamMix] = 100;
        start[kParamDepth] = 6;
        start[kParamDetune] = 0;
        start[kParamDrift] = 0;
        std::copy(std::begin(start), std::end(start), moved);
        moved[c.index] = c.value;
        EXPECT_LE(WorstAgainstReference(start, moved, true, {2048}), 1e-6)
            << "structure " << static_cast<int>(structure) << ", wave " << wave << ", then " << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace halcyra
