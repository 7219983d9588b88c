// When the input stops, the plug-in falls silent, to exact zeros, within the tail it reports to the
// host: a host that waits for silence before it stops processing must see it. Every setting a
// musician starts from (the defaults and every recipe) at the rates hosts run at.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "effect/factory_recipes.h"
#include "effect/halcyra.h"
#include "tests/effect/engine_automation.h"

namespace halcyra {
namespace {

constexpr int kDefaults = -1;

struct Silence {
  long lastSoundAfterInput = 0;  // frames from the end of the input to the last non-zero sample
  long zerosAfter = 0;           // exact zeros that followed it
  float lastSound = 0.0f;
};

// Half a second of full-band noise, then silence until the output has held exact zeros for
// `quiet` frames or the silence has outlasted `limit` frames.
Silence RunIntoSilence(Halcyra& plugin, double rate, long quiet, long limit, uint64_t seed) {
  constexpr int kBlock = 512;
  std::vector<float> in[4], out[2];
  for (auto& channel : in) channel.assign(kBlock, 0.0f);
  for (auto& channel : out) channel.assign(kBlock, 0.0f);
  float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  float* outputs[2] = {out[0].data(), out[1].data()};
  Random noise(seed);
  const long sound = static_cast<long>(0.5 * rate);
  Silence result;
  for (long frame = 0; frame < sound + limit && result.zerosAfter < quiet; frame += kBlock) {
    for (int n = 0; n < kBlock; ++n) {
      const bool playing = frame + n < sound;
      in[0][n] = playing ? static_cast<float>(noise.Unit() - 0.5) : 0.0f;
      in[1][n] = playing ? static_cast<float>(noise.Unit() - 0.5) : 0.0f;
    }
    plugin.ProcessAudio(inputs, outputs, kBlock);
    for (int n = 0; n < kBlock; ++n) {
      const float sample = out[0][n] != 0.0f ? out[0][n] : out[1][n];
      if (sample != 0.0f || frame + n < sound) {
        result.lastSoundAfterInput = std::max(0L, frame + n + 1 - sound);
        result.lastSound = sample;
        result.zerosAfter = 0;
      } else {
        ++result.zerosAfter;
      }
    }
  }
  return result;
}

// Under the sanitizers the engine runs over ten times slower than optimised: there each recipe
// runs at one of the rates in turn, and the defaults at all of them.
bool RunsHere(int setting, int rateIndex, int rateCount) {
#if defined(__OPTIMIZE__)
  (void)setting, (void)rateIndex, (void)rateCount;
  return true;
#else
  return setting == kDefaults || setting % rateCount == rateIndex;
#endif
}

// The search stops after half a second of exact zeros: that outlasts every delay line (0.24 s) and
// diffusion stage, so nothing the engine still holds can reach the output after it. A setting that
// still rings is followed through its whole tail and half a second beyond.
TEST(HalcyraTail, TheOutputFallsToExactZerosWithinTheReportedTail) {
  const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
  constexpr int kRateCount = static_cast<int>(std::size(rates));
  for (int r = 0; r < kRateCount; ++r) {
    const double rate = rates[r];
    for (int setting = kDefaults; setting < kFactoryRecipeCount; ++setting) {
      if (!RunsHere(setting, r, kRateCount)) continue;
      std::unique_ptr<Halcyra> plugin = CreatePluginInstance({});
      ASSERT_NE(plugin, nullptr);
      if (setting != kDefaults) plugin->RecallRecipe(setting);
      plugin->SetSampleRate(rate);
      plugin->SetActive(true);
      const long tail = plugin->TailSamples();
      const char* name = setting == kDefaults ? "the defaults" : FactoryRecipes()[setting].name;
      ASSERT_NE(tail, kInfiniteTailSamples) << name << " never falls silent";
      const long quiet = static_cast<long>(0.5 * rate);
      const Silence s =
          RunIntoSilence(*plugin, rate, quiet, tail + quiet, static_cast<uint64_t>(setting + 2));
      EXPECT_TRUE(s.lastSoundAfterInput <= tail && s.zerosAfter >= quiet)
          << name << " at " << rate << " Hz: the tail is " << tail << " frames, yet " << s.lastSound
          << " sounded " << s.lastSoundAfterInput << " frames after the input, followed by " << s.zerosAfter
          << " exact zeros";
    }
  }
}

}  // namespace
}  // namespace halcyra
