/*
 * Exercises the chorus engine through the Rig helper: each test sets parameters, calls Start,
 * feeds blocks with Run, RunDc or RunSine, then checks the output buffers or the display and meter
 * snapshots read back from the engine. Changes made to a started rig are followed by Apply, and
 * host transport state goes in through SetTransport before each block it should govern. The cases
 * cover exact dry passthrough, sample-rate limits, delay placement, smoothing and crossfade times,
 * modulation rate and tempo sync, panning, voice levels, detune and host positions the engine
 * cannot use. MeasureFrequency estimates pitch from upward zero crossings for the detune test.
 */
#include "effect/chorus_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/effect/engine_rig.h"

namespace halcyra {
namespace {

// Mix 0 must return the dry input bit for bit on both channels, with no delay, whatever the model,
// voice count or detune; ASSERT_EQ compares exactly rather than within a tolerance.
TEST(ChorusEngineTest, MixZeroIsExactDryWithZeroLatencyForEveryStructure) {
  for (int model = 0; model < kStructureCount; ++model) {
    Rig rig;
    rig.Set(kParamMix, 0);
    rig.Set(kParamModel, model);
    rig.Set(kParamVoices, 8);
    rig.Set(kParamDetune, 7);
    rig.Start();
    std::vector<float> noise(2048);
    // A linear congruential generator with the common 1664525 / 1013904223 constants gives
    // repeatable noise; reading the state as signed and dividing by 2^31 puts each sample in [-1,
    // 1).
    uint32_t s = 99;
    for (float& x : noise) {
      s = s * 1664525u + 1013904223u;
      x = static_cast<float>(static_cast<int32_t>(s)) / 2147483648.0f;
    }
    // The right channel gets a different signal from the left, so swapped channels would fail the
    // check.
    std::vector<float> impulse = Impulse(2048, 300);
    rig.Run(noise, impulse);
    for (int n = 0; n < 2048; ++n) {
      ASSERT_EQ(rig.outL[n], noise[n]) << "model " << model << " at " << n;
      ASSERT_EQ(rig.outR[n], impulse[n]) << "model " << model << " at " << n;
    }
  }
}

// Process runs on an engine that was never Reset and must still write every output sample, turning
// NaN and both infinities into 0 and passing finite samples unchanged.
TEST(ChorusEngineTest, PassesThroughBeforeResetReplacingNonFinite) {
  ChorusEngine engine;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> left = {0.5f, nan, inf, -inf, -0.25f};
  // Outputs start at 9, so any sample the engine left unwritten would show up in the comparison.
  std::vector<float> outL(5, 9.0f), outR(5, 9.0f);
  const float* in[2] = {left.data(), nullptr};
  float* out[2] = {outL.data(), outR.data()};
  engine.Process(in, out, 5, false, nullptr, false);
  EXPECT_EQ(outL, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, -0.25f}));
  EXPECT_EQ(outR, std::vector<float>(5, 0.0f));  // a missing right channel is silence here
}

// Zero and non-finite rates fall back to 48000; finite rates are clamped to 8000 through 384000,
// so 1000 becomes 8000 and 500000 becomes 384000.
TEST(ChorusEngineTest, SampleRateHandling) {
  struct Case {
    double requested;
    double expected;
  };
  const Case cases[] = {{0.0, 48000.0},
                        {std::numeric_limits<double>::quiet_NaN(), 48000.0},
                        {std::numeric_limits<double>::infinity(), 48000.0},
                        {8000.0, 8000.0},
                        {1000.0, 8000.0},
                        {44100.0, 44100.0},
                        {384000.0, 384000.0},
                        {500000.0, 384000.0}};
  for (const Case& c : cases) {
    ChorusEngine engine;
    engine.Reset(c.requested);
    EXPECT_EQ(engine.SampleRate(), c.expected) << c.requested;
    // The display snapshot must report the same rate the engine settled on.
    EXPECT_EQ(engine.ReadDisplay().sampleRate, c.expected) << c.requested;
  }
}

// The wet path filters every impulse alike, so a delayed voice's output is the output at the
// 2-sample minimum, shifted.
TEST(ChorusEngineTest, BaseDelayPlacesTheWetImpulseAtEveryRate) {
  struct Case {
    double fs;
    float baseMs;
    float offsetMs;
    int expected;
  };
  // The delay in samples is (base + offset) ms times fs / 1000: at 48 kHz, 10 + 5 ms gives 720,
  // while 0.5 - 20 ms falls below zero and lands on the 2-sample minimum.
  const Case cases[] = {
      {48000.0, 10.0f, 0.0f, 480},   {48000.0, 10.0f, 5.0f, 720}, {48000.0, 0.5f, -20.0f, 2},
      {8000.0, 10.0f, 0.0f, 80},     {44100.0, 10.0f, 0.0f, 441}, {96000.0, 10.0f, 0.0f, 960},
      {384000.0, 10.0f, 0.0f, 3840},
  };
  const int frames = 8192;
  auto render = [frames](double fs, float baseMs, float offsetMs) {
    Rig rig(fs);
    rig.OneVoiceStill(baseMs);
    rig.Set(VoiceParamIndex(0, kVoiceDelayOffset), offsetMs);
    rig.Start();
    rig.Run(Impulse(frames, 100), Impulse(frames, 100));
    return rig.outL;
  };
  for (const Case& c : cases) {
    const std::vector<float> out = render(c.fs, c.baseMs, c.offsetMs);
    // Base 0 with offset -20 sits at the 2-sample minimum and serves as the unshifted reference.
    const std::vector<float> shortest = render(c.fs, 0.0f, -20.0f);
    // The shift is how far past the minimum the expected delay lies, for example 480 - 2 = 478 at
    // 48 kHz with 10 ms.
    const int shift = c.expected - 2;
    EXPECT_EQ(PeakIndex(out), PeakIndex(shortest) + shift) << c.fs << " " << c.baseMs;
    EXPECT_GT(std::fabs(out[PeakIndex(out)]), 0.1f);
    // Nothing may arrive before the input impulse at 100 plus the shift.
    for (int n = 0; n < 100 + shift; ++n) ASSERT_EQ(out[n], 0.0f) << n;
    // The loop stops at the buffer's end or after 400 samples, whichever comes first, and each
    // sample must match the reference moved by the shift.
    for (int n = 100 + shift; n + shift < frames && n < 100 + shift + 400; ++n) {
      ASSERT_NEAR(out[n], shortest[n - shift], 1e-6) << c.fs << " " << n;
    }
  }
}

// All voices off: the wet sum is 0, so the output shows the smoothed values directly.
TEST(ChorusEngineTest, ContinuousParameterGlidesWithTwentyMillisecondOnePole) {
  Rig rig;
  rig.AllVoicesOff();
  rig.Set(kParamMix, 0);
  rig.Start();
  rig.RunDc(64, 1.0f, 1.0f);
  // Mix 0 with no voices passes the DC input straight through as 1.
  EXPECT_EQ(rig.outL.back(), 1.0f);
  rig.Set(kParamMix, 100);
  rig.Apply();
  rig.RunDc(1920, 1.0f, 1.0f);
  // After k steps the dry share is e^(-k / 960).
  EXPECT_NEAR(rig.outL[959], std::exp(-1.0), 1e-4);
  EXPECT_NEAR(rig.outL[1919], std::exp(-2.0), 1e-4);
}

TEST(ChorusEngineTest, FirstBlockAfterResetAppliesParametersAtOnce) {
  Rig rig;
  rig.AllVoicesOff();
  rig.Set(kParamMix, 50);
  rig.Start();
  rig.RunDc(4, 1.0f, 1.0f);
  // Mix 50 set before Start is in force on the very first sample: with no voices the output is
  // exactly half the DC input instead of gliding there from another value.
  EXPECT_EQ(rig.outL[0], 0.5f);
}

TEST(ChorusEngineTest, BypassCrossfadesInThreeMilliseconds) {
  // One pass sets Bypass as a parameter and the other passes the request flag to Run; both must
  // fade from the silent wet path to the dry input with a 3 ms time constant, which is 144 samples
  // at 48 kHz, so sample 143 reads 1 - e^-1.
  for (bool byRequest : {false, true}) {
    Rig rig;
    rig.AllVoicesOff();
    rig.Set(kParamMix, 100);
    rig.Start();
    rig.RunDc(64, 1.0f, 1.0f);
    // Full wet with every voice off gives silence, the starting point of the fade.
    EXPECT_EQ(rig.outL.back(), 0.0f);
    if (!byRequest) {
      rig.Set(kParamBypass, 1);
      rig.Apply();
    }
    std::vector<float> dc(6000, 1.0f);  // 6000 samples: within 1e-12, so snapped
    rig.Run(dc, dc, byRequest);
    EXPECT_NEAR(rig.outL[143], 1.0 - std::exp(-1.0), 1e-4) << byRequest;
    EXPECT_EQ(rig.outL[5999], 1.0f) << byRequest;  // exact raw input once settled
  }
}

// Depth 0 makes Dimension read like Digital Classic, so only its cross-blend differs: with a signal
// on the left alone, the right carries the blend share b and the left 1 - b.
TEST(ChorusEngineTest, ModelChangeCrossfadesInFiveMillisecondsAndDimensionBlendsFifteenPercent) {
  Rig rig;
  rig.OneVoiceStill(2.0f);
  rig.Start();
  rig.RunSine(1000, 1.0f, 0.0f);
  for (float x : rig.outR) ASSERT_NEAR(x, 0.0f, 1e-12);  // only the width stage's rounding
  rig.Set(kParamModel, static_cast<float>(Structure::kDimension));
  rig.Apply();
  rig.RunSine(4000, 1.0f, 0.0f);
  auto share = [&rig](int from, int to) {  // right / left over a stretch of whole periods
    double left = 0.0, right = 0.0;
    for (int n = from; n < to; ++n) {
      left += std::fabs(rig.outL[n]);
      right += std::fabs(rig.outR[n]);
    }
    return right / left;
  };
  // b240 is the blend share 240 samples into the fade, where the exponent reaches -1; the window
  // from 216 to 264 is centred on that point. By sample 3808 the fade has settled, so the
  // right-to-left ratio is 0.15 / 0.85.
  const double b240 = 0.15 * (1.0 - std::exp(-240.0 / 240.0));
  EXPECT_NEAR(share(216, 264), b240 / (1.0 - b240), 0.01);
  EXPECT_NEAR(share(3808, 4000), 0.15 / 0.85, 1e-4);
}

// Ramp Up makes the delay linear in the phase, so the wet impulse position reads the phase.
TEST(ChorusEngineTest, StereoPhaseOffsetsTheRightChannelDelay) {
  struct Case {
    float stereoPhase;
    int rightDelay;
  };
  // Ramp Up rises from -1 to 1 over a cycle, so phase 36 degrees gives -0.8 and a left delay of 10
  // - 0.8 * 5 = 6 ms, 288 samples. Adding 90 degrees gives -0.3 and 8.5 ms, 408 samples; adding
  // 180 gives 0.2 and 11 ms, 528 samples.
  const Case cases[] = {{0.0f, 288}, {90.0f, 408}, {180.0f, 528}};
  for (const Case& c : cases) {
    Rig rig;
    rig.OneVoiceStill(10.0f);
    rig.Set(kParamDepth, 5);
    // At 0.01 Hz the phase barely moves over 2000 samples, so each impulse reads an almost fixed
    // delay.
    rig.Set(kParamRate, 0.01f);
    rig.Set(kParamWave, static_cast<float>(WaveShape::kRampUp));
    rig.Set(kParamPhase, 36);  // ramp value -0.8 on the left
    rig.Set(kParamStereoPhase, c.stereoPhase);
    rig.Start();
    rig.Run(Impulse(2000, 0), Impulse(2000, 0));
    EXPECT_EQ(PeakIndex(rig.outL), 288) << c.stereoPhase;
    EXPECT_EQ(PeakIndex(rig.outR), c.rightDelay) << c.stereoPhase;
  }
}

// With Ramp Up, depth and a centred voice, the display motion is 2 frac(phase) - 1.
struct PhaseRig : Rig {
  PhaseRig() {
    OneVoiceStill(10.0f);
    Set(kParamVoices, 8);
    Set(kParamDepth, 4);
    Set(kParamStereoPhase, 0);
    Set(kParamWave, static_cast<float>(WaveShape::kRampUp));
    for (int v = 0; v < kVoiceCount; ++v) Set(VoiceParamIndex(v, kVoicePhaseOffset), 0);
  }
  // Maps the display motion from -1..1 back to a 0..1 cycle phase; the mapping holds only under
  // the Ramp Up and centred-voice settings made in the constructor.
  double Phase(int voice) { return (engine->ReadDisplay().voiceMotion[voice] + 1.0) / 2.0; }
  void RunSilence(int frames) { RunDc(frames, 0.0f, 0.0f); }
};

TEST(ChorusEngineTest, ModulationRateFreeSyncedAndRatio) {
  struct Case {
    float rate;
    bool sync;
    float ratio;
    double expectedHz;
  };
  // Starting from phase 0, the phase after 0.1 s is the rate times 0.1. Free 1.5 Hz at ratio 0.5
  // gives 0.75 Hz; synced at 120 BPM the voice runs at 2 Hz whatever Rate says, and ratio 0.25
  // brings it to 0.5 Hz.
  const Case cases[] = {{1.5f, false, 1.0f, 1.5},
                        {1.5f, false, 0.5f, 0.75},
                        {0.01f, true, 1.0f, 2.0},
                        {0.01f, true, 0.25f, 0.5}};
  for (const Case& c : cases) {
    PhaseRig rig;
    rig.Set(kParamRate, c.rate);
    rig.Set(kParamSync, c.sync ? 1 : 0);
    rig.Set(VoiceParamIndex(0, kVoiceRateRatio), c.ratio);
    rig.Start();
    rig.engine->SetTransport(120.0, 0.0, false, true, false);
    rig.RunSilence(4800);  // 0.1 s
    EXPECT_NEAR(rig.Phase(0), c.expectedHz * 0.1, 1e-4) << c.rate << " " << c.sync << " " << c.ratio;
    EXPECT_NEAR(rig.engine->ReadDisplay().voiceRateHz[0], c.expectedHz, 1e-5);
  }
}

// Without a host tempo, the 90 BPM fallback drives sync: 90 / 60 = 1.5 Hz, so the phase reaches
// 0.15 after 0.1 s.
TEST(ChorusEngineTest, SyncWithoutHostTempoUsesFallback) {
  PhaseRig rig;
  rig.Set(kParamSync, 1);
  rig.Set(kParamTempoFallback, 90);
  rig.Start();
  rig.engine->SetTransport(0.0, 0.0, false, false, false);
  rig.RunSilence(4800);
  EXPECT_NEAR(rig.Phase(0), 1.5 * 0.1, 1e-4);
}

// At Humanize 100 every voice's rate must stay within 5 % of 2 Hz, and at least one must stray by
// more than 0.5 %, so humanising is not a no-op.
TEST(ChorusEngineTest, HumanizeDeviatesEachVoiceByAtMostFivePercent) {
  PhaseRig rig;
  rig.Set(kParamRate, 2.0f);
  rig.Set(kParamHumanize, 100);
  rig.Start();
  rig.RunSilence(480);
  const DisplaySnapshot d = rig.engine->ReadDisplay();
  double largest = 0.0;
  for (int v = 0; v < kVoiceCount; ++v) {
    const double deviation = d.voiceRateHz[v] / 2.0 - 1.0;
    EXPECT_LE(std::fabs(deviation), 0.05 + 1e-6) << v;
    largest = std::max(largest, std::fabs(deviation));
  }
  EXPECT_GT(largest, 0.005);
}

TEST(ChorusEngineTest, PanLawAndSpread) {
  struct Case {
    float spread;
    float pan;
    float left;
    float right;
  };
  // Spread scales the pan: at 100 a hard-left voice has gains 1 and 0, at 50 the right gain is
  // half the left, and at 0 both sides are equal.
  const Case cases[] = {
      {100, -100, 1.0f, 0.0f}, {100, 100, 0.0f, 1.0f}, {50, -100, 1.0f, 0.5f}, {0, -100, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    Rig rig;
    rig.OneVoiceStill(1.0f);
    rig.Set(kParamSpread, c.spread);
    rig.Set(VoiceParamIndex(0, kVoicePan), c.pan);
    rig.Start();
    rig.RunSine(2000, 1.0f, 1.0f);
    double loudest = 0.0;
    for (int n = 0; n < 2000; ++n) {
      // Both channels pass the same filters, so the pan gains stand in a fixed ratio.
      ASSERT_NEAR(c.right * rig.outL[n], c.left * rig.outR[n], 1e-6) << c.spread << " " << c.pan << " " << n;
      loudest =
          std::max(loudest, static_cast<double>(std::max(std::fabs(rig.outL[n]), std::fabs(rig.outR[n]))));
    }
    // A peak above 0.9 keeps the ratio check from passing on near-silent output.
    EXPECT_GT(loudest, 0.9) << c.spread << " " << c.pan;
  }
}

// Three voices render as a pair and a lone voice whose lane partner is a muted copy.
TEST(ChorusEngineTest, IdenticalVoicesSoundLikeOne) {
  // Voices with the same phase offset and pan add up and are normalised back to one voice's level,
  // so 2, 3, 4 and 8 voices must match a single voice to within 1e-6.
  auto render = [](int voices) {
    Rig rig;
    rig.Set(kParamMix, 100);
    rig.Set(kParamVoices, static_cast<float>(voices));
    for (int v = 0; v < kVoiceCount; ++v) {
      rig.Set(VoiceParamIndex(v, kVoicePhaseOffset), 0);
      rig.Set(VoiceParamIndex(v, kVoicePan), 0);
    }
    rig.Start();
    std::vector<float> sine(4000);
    for (int n = 0; n < 4000; ++n) sine[n] = static_cast<float>(std::sin(0.05 * n));
    rig.Run(sine, sine);
    return rig.outL;
  };
  const std::vector<float> one = render(1);
  for (int voices : {2, 3, 4, 8}) {
    const std::vector<float> many = render(voices);
    for (int n = 0; n < 4000; ++n) ASSERT_NEAR(many[n], one[n], 1e-6) << voices << " voices, " << n;
  }
}

// A disabled voice fades out over 5 ms while the normalisation follows its weight; the display
// shows each voice's gain at the end of a block.
TEST(ChorusEngineTest, DisabledVoiceFadesOutInFiveMilliseconds) {
  Rig rig;
  rig.OneVoiceStill(1.0f);
  rig.Set(kParamVoices, 2);
  rig.Start();
  rig.RunSine(500, 1.0f, 1.0f);
  // With two voices enabled each carries half the weight, about -6.02 dB.
  EXPECT_NEAR(rig.engine->ReadDisplay().voiceLevelDb[1], 20.0 * std::log10(0.5), 1e-4);

  rig.Set(VoiceParamIndex(1, kVoiceEnabled), 0);
  rig.Apply();
  // Per-sample decay for the 5 ms time constant; the normalisation divides by 1 + weight, so voice
  // 0 climbs toward 0 dB as voice 1 falls. The checks land at 1, 240 and 1000 elapsed frames.
  const double decay = std::exp(-1.0 / (kFs * 0.005));
  int elapsed = 0;
  for (int frames : {1, 239, 760}) {
    rig.RunSine(frames, 1.0f, 1.0f);
    elapsed += frames;
    const double weight = std::pow(decay, elapsed);
    const DisplaySnapshot d = rig.engine->ReadDisplay();
    EXPECT_NEAR(d.voiceLevelDb[1], 20.0 * std::log10(weight / (1.0 + weight)), 1e-3) << elapsed;
    EXPECT_NEAR(d.voiceLevelDb[0], 20.0 * std::log10(1.0 / (1.0 + weight)), 1e-3) << elapsed;
  }
  rig.RunSine(8000, 1.0f, 1.0f);
  // After 8000 more samples the fade counts as finished: voice 1 reports inactive and the -120 dB
  // floor.
  EXPECT_FALSE(rig.engine->ReadDisplay().voiceActive[1]);
  EXPECT_EQ(rig.engine->ReadDisplay().voiceLevelDb[1], -120.0f);
}

TEST(ChorusEngineTest, VoiceTiltSpreadsAcrossActiveVoices) {
  Rig rig;
  rig.Set(kParamVoices, 4);
  rig.Set(kParamVoiceTilt, 12);
  rig.Start();
  rig.RunDc(64, 0.0f, 0.0f);
  const DisplaySnapshot d = rig.engine->ReadDisplay();
  // A 12 dB tilt spreads evenly over four active voices, from -6 to +6 dB in steps of 4, on top of
  // the shared -12.04 dB normalisation.
  const double norm = 20.0 * std::log10(0.25);  // four active voices share the level
  const double expected[4] = {-6, -2, 2, 6};
  for (int v = 0; v < 4; ++v) EXPECT_NEAR(d.voiceLevelDb[v], expected[v] + norm, 1e-4) << v;

  Rig single;
  single.Set(kParamVoices, 1);
  single.Set(kParamVoiceTilt, 12);
  single.Start();
  single.RunDc(64, 0.0f, 0.0f);
  // A lone voice gets neither tilt nor normalisation, so it stays at 0 dB.
  EXPECT_NEAR(single.engine->ReadDisplay().voiceLevelDb[0], 0.0, 1e-5);
}

TEST(ChorusEngineTest, StructuresCapTheirVoices) {
  struct Case {
    Structure model;
    int active;
  };
  // Voices is set to 8, but Tri Chorus caps the active count at 3 and Vibrato at 1.
  const Case cases[] = {
      {Structure::kDigitalClassic, 8}, {Structure::kTriChorus, 3}, {Structure::kVibrato, 1}};
  for (const Case& c : cases) {
    Rig rig;
    rig.Set(kParamVoices, 8);
    rig.Set(kParamModel, static_cast<float>(c.model));
    rig.Start();
    rig.RunDc(64, 0.0f, 0.0f);
    const DisplaySnapshot d = rig.engine->ReadDisplay();
    int active = 0;
    for (int v = 0; v < kVoiceCount; ++v) active += d.voiceActive[v];
    EXPECT_EQ(active, c.active) << static_cast<int>(c.model);
  }
}

// Counts upward zero crossings from index from on; crossings - 1 whole periods lie between the
// first and last crossing, so the frequency is that count times fs over the span. For example, 501
// crossings spanning 48000 samples at 48 kHz give 500 Hz.
double MeasureFrequency(const std::vector<float>& x, int from, double fs) {
  int crossings = 0, first = -1, last = -1;
  for (int n = from + 1; n < static_cast<int>(x.size()); ++n) {
    if (x[n - 1] < 0.0f && x[n] >= 0.0f) {
      if (first < 0) first = n;
      last = n;
      ++crossings;
    }
  }
  return (crossings - 1) * fs / (last - first);
}

TEST(ChorusEngineTest, DetuneShiftsPitch) {
  struct Case {
    Structure model;
    float cents;
  };
  // A 500 Hz sine should come out at 500 * 2^(cents / 1200), about 507.3 Hz for +25 cents; the
  // expectation applies the same shift to Digital Classic.
  const Case cases[] = {{Structure::kMicroPitch, 25},
                        {Structure::kMicroPitch, -25},
                        {Structure::kMicroPitch, 0},
                        {Structure::kDigitalClassic, 25}};
  for (const Case& c : cases) {
    Rig rig;
    rig.OneVoiceStill(10.0f);
    rig.Set(kParamModel, static_cast<float>(c.model));
    rig.Set(kParamDetune, c.cents);
    // One engine, as a host keeps it, reset in turn at each rate: the shift stays the same.
    for (double fs : {kFs, 96000.0, 44100.0}) {
      // Setting a new rate and calling Start again resets the same engine rather than building a
      // fresh one.
      rig.rate = fs;
      rig.Start();
      const int frames = static_cast<int>(2.0 * fs);
      std::vector<float> sine(frames);
      for (int n = 0; n < frames; ++n) sine[n] = static_cast<float>(std::sin(2.0 * kPi * 500.0 * n / fs));
      rig.Run(sine, sine);
      const double expected = 500.0 * std::exp2(c.cents / 1200.0);
      // Measuring starts a tenth of the way in, so the opening transient does not count.
      EXPECT_NEAR(MeasureFrequency(rig.outL, frames / 10, fs), expected, 1.0)
          << static_cast<int>(c.model) << " " << c.cents << " at " << fs << " Hz";
    }
  }
}

TEST(ChorusEngineTest, TransportJumpRelocksPhaseOnlyWithTransportReset) {
  for (bool reset : {true, false}) {
    PhaseRig rig;
    rig.Set(kParamSync, 1);
    rig.Set(kParamTransportReset, reset ? 1 : 0);
    rig.Start();
    double position = 0.0;
    const int block = 480;
    // At 48 kHz and 120 BPM a 480-sample block covers 0.02 quarter notes.
    const double step = block * 120.0 / (60.0 * kFs);
    for (int i = 0; i < 5; ++i) {
      rig.engine->SetTransport(120.0, position, true, true, true);
      rig.RunSilence(block);
      position += step;
    }
    const double before = rig.Phase(0);
    position = 10.25;  // a jump: the locked phase becomes 0.25 plus what follows
    for (int i = 0; i < 10; ++i) {
      rig.engine->SetTransport(120.0, position, true, true, true);
      rig.RunSilence(block);
      position += step;
    }
    // With one cycle per quarter note the relocked phase is frac(0.25 + 0.2) = 0.45; without
    // transport reset the phase just carries on from before by ten steps.
    const double locked = Frac(0.25 + 10 * step);
    if (reset) {
      EXPECT_NEAR(rig.Phase(0), locked, 1e-3);
    } else {
      EXPECT_NEAR(rig.Phase(0), Frac(before + 10 * step), 1e-3);
    }
  }
}

// Hosts reset a plug-in whose track falls silent while the song plays on. Synced to one bar, the
// voices after such a reset follow the host's position exactly as a fresh engine's do, playing or
// stopped.
TEST(ChorusEngineTest, AResetDuringPlaybackLocksToTheHostAsAFreshEngineDoes) {
  constexpr float kOneBar = 2;
  const int block = 480;
  const double step = block * 120.0 / (60.0 * kFs);  // quarter notes per block at 120 BPM
  std::vector<float> left(block), right(block);
  for (int n = 0; n < block; ++n) {
    left[n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 330.0 * n / kFs));
    right[n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * n / kFs));
  }
  for (bool playing : {true, false}) {
    Rig reset, fresh;
    for (Rig* rig : {&reset, &fresh}) {
      rig->Set(kParamSync, 1);
      rig->Set(kParamDivision, kOneBar);
      rig->Set(kParamDepth, 8);
      rig->Start();
    }
    double position = 3.0;
    for (int i = 0; i < 30; ++i) {
      reset.engine->SetTransport(120.0, position, true, true, true);
      reset.Run(left, right);
      position += step;
    }
    // The reset rig has already run 30 blocks; after the reset both rigs get identical transport
    // and input, and their outputs must match exactly. When stopped, the position stays put.
    reset.engine->Reset(kFs);
    for (int i = 0; i < 30; ++i) {
      for (Rig* rig : {&reset, &fresh}) {
        rig->engine->SetTransport(120.0, position, playing, true, true);
        rig->Run(left, right);
      }
      ASSERT_EQ(reset.outL, fresh.outL) << "playing " << playing << ", block " << i;
      ASSERT_EQ(reset.outR, fresh.outR) << "playing " << playing << ", block " << i;
      if (playing) position += step;
    }
  }
}

// A host position the engine cannot count cycles of, as a huge one whose cycle count overflows,
// counts as absent for its block: the voices run on at their rate (Ramp Up shows the phase), and
// the next usable position locks them again.
TEST(ChorusEngineTest, PositionsTheEngineCannotUseLeaveTheModulationMoving) {
  constexpr float kEighth = 5, kSixteenth = 6;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double position;
    float division;
    double cyclesPerSecond;  // at 120 BPM
  };
  // At 120 BPM an eighth-note cycle is 4 cycles per second and a sixteenth 8, so each 10 ms block
  // should move the phase by 0.04 or 0.08 even though the position is unusable.
  const Case cases[] = {{1.797e308, kEighth, 4.0},
                        {5e307, kSixteenth, 8.0},
                        {inf, kEighth, 4.0},
                        {-inf, kEighth, 4.0},
                        {std::numeric_limits<double>::quiet_NaN(), kSixteenth, 8.0}};
  const int block = 480;
  const double seconds = block / kFs;
  for (const Case& c : cases) {
    PhaseRig rig;
    rig.Set(kParamSync, 1);
    rig.Set(kParamDivision, c.division);
    rig.Start();
    double position = 0.0;
    // 120 BPM is two quarter notes per second.
    for (int i = 0; i < 5; ++i, position += 2.0 * seconds) {
      rig.engine->SetTransport(120.0, position, true, true, true);
      rig.RunSilence(block);
    }
    for (int i = 0; i < 20; ++i) {
      const double before = rig.Phase(0);
      rig.engine->SetTransport(120.0, c.position, true, true, true);
      rig.RunSilence(block);
      // Wraps the phase change into -0.5..0.5, so a step past the cycle's end still reads as a
      // small forward move.
      const double moved = Frac(rig.Phase(0) - before + 0.5) - 0.5;
      ASSERT_NEAR(moved, c.cyclesPerSecond * seconds, 1e-4) << c.position << ", block " << i;
    }
    position = 10.25;
    for (int i = 0; i < 10; ++i, position += 2.0 * seconds) {
      rig.engine->SetTransport(120.0, position, true, true, true);
      rig.RunSilence(block);
    }
    const double quarterNotesPerCycle = c.division == kEighth ? 0.5 : 0.25;
    // The final position is 10.45; for an eighth note, 10.45 / 0.5 = 20.9, so the locked phase is
    // 0.9.
    EXPECT_NEAR(rig.Phase(0), Frac(position / quarterNotesPerCycle), 1e-3) << c.position;
  }
}

TEST(ChorusEngineTest, ZeroFramesDoesNothing) {
  Rig rig;
  rig.Start();
  rig.RunDc(64, 0.5f, 0.5f);
  const MeterSnapshot before = rig.engine->ReadMeters();
  // A zero-frame Run must leave the meters untouched: inPeak keeps the 0.5 from the previous DC
  // block.
  rig.Run({}, {});
  EXPECT_EQ(rig.engine->ReadMeters().inPeak, before.inPeak);
  EXPECT_EQ(before.inPeak, 0.5f);
}

}  // namespace
}  // namespace halcyra
