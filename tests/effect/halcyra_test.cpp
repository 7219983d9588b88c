/*
 * Tests the plug-in object that wraps the chorus engine. It covers the parameter table and the
 * factory presets, the state chunk's round trip, the refusal of bad chunks, the two banks and
 * recipe matching, and the tail the host is told. It also covers how audio blocks enter the
 * plug-in: slicing, mono wiring, in-place buffers and bad sample rates. Finally it covers editor
 * sizing and use from several threads at once. Most tests compare whole state chunks byte for
 * byte, using StateOf and SameBytes. They also count the host and UI calls the test wrapper logs.
 */
#include "effect/halcyra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "effect/factory_recipes.h"
#include "effect/state_chunk.h"

namespace halcyra {
namespace {

using plugfw::HeapBuffer;
using plugfw::IODirection;
using Call = plugfw::test::HeadlessWrapper::Call;

// EXPECT rather than ASSERT: a failed creation is recorded but the null pointer is still returned,
// so the caller's first dereference ends the test.
std::unique_ptr<Halcyra> MakePlugin() {
  auto plugin = CreatePluginInstance({});
  EXPECT_NE(plugin, nullptr);
  return plugin;
}

// Tails worked out by hand from the tail rule: 0.24 s for every pass of the feedback loop until it
// is 200 dB down (one pass without feedback), 47 × 0.0432 = 2.0304 s while diffusion is in,
// 4 ln(1e10) / (10π) = 2.9317424 s for the filters and 0.1 s more; in samples, rounded up.
constexpr int32_t kDefaultTail = 157044;         // 3.2717424 s at 48 kHz
// 3.2717424 × 96000 = 314087.27, rounded up to 314088, exactly twice the 48 kHz figure because the
// tail is all time-based.
constexpr int32_t kDefaultTailAt96kHz = 314088;  // the same at 96 kHz
// 0.5^34 is the first power below 1e-10 (200 dB), so 34 repeats plus the first pass make 35
// passes: 35 × 0.24 + 2.9317424 + 0.1 s, with no diffusion term.
constexpr int32_t kHalfFeedbackTail = 548724;    // feedback 50 %: 35 passes, 11.4317424 s
// At 60 % feedback, 0.6^46 is the first power below 1e-10, so 46 + 1 = 47 passes: 11.28 + 2.0304 +
// 2.9317424 + 0.1 s, × 48000 = 784422.8 → 784423.
constexpr int32_t kPetalonSpaceTail = 784423;    // recipe 39: 60 %, 47 passes, diffused: 16.3421424 s
// No feedback, so one 0.24 s pass, plus diffusion's 2.0304 s: 5.3021424 × 48000 = 254502.8 →
// 254503.
constexpr int32_t kDiffusedVocalTail = 254503;   // recipe 31: diffusion 40 %, one pass: 5.3021424 s

// A failed write is recorded as a test failure, but whatever the buffer holds is still returned.
HeapBuffer StateOf(const Halcyra& plugin) {
  HeapBuffer chunk;
  EXPECT_TRUE(plugin.WriteState(chunk));
  return chunk;
}

// Sizes are compared first so memcmp never reads past the end of the shorter buffer.
bool SameBytes(const HeapBuffer& a, const HeapBuffer& b) {
  return a.Size() == b.Size() && std::memcmp(a.Data(), b.Data(), a.Size()) == 0;
}

// A legal value for every parameter, drawn at random within its range.
void RandomValidValues(std::mt19937& random, float values[kParamCount]) {
  // Each parameter gets its own distribution over [min, max). Stepped kinds are rounded to a whole
  // step, which can land on max itself.
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDefinition& definition = *GetParamDefinition(i);
    std::uniform_real_distribution<float> within(definition.minValue, definition.maxValue);
    values[i] = definition.kind == ParamKind::kStepped ? std::round(within(random)) : within(random);
  }
}

// Every parameter must carry its table entry's name, default, range and step. Stepped ones need
// one display label per whole value, so a 0 to 7 range gives 8.
TEST(Halcyra, ConstructionDefinesTheParametersFromTheTable) {
  auto plugin = MakePlugin();
  ASSERT_EQ(plugin->NParams(), kParamCount);
  EXPECT_STREQ(plugin->PluginName(), "HALCYRA");
  EXPECT_STREQ(plugin->MakerName(), "KESTRALYN");
  EXPECT_EQ(plugin->UniqueId(), plugfw::FourCharCode("Hlcy"));
  EXPECT_EQ(plugin->VersionNumber(), 256);
  EXPECT_EQ(plugin->MinEditorWidth(), 393);
  EXPECT_EQ(plugin->MaxEditorHeight(), 2400);
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDefinition& definition = *GetParamDefinition(i);
    const plugfw::IParam& param = *plugin->GetParam(i);
    SCOPED_TRACE(definition.name);
    EXPECT_STREQ(param.Name(), definition.name);
    EXPECT_EQ(param.Value(), static_cast<double>(definition.defaultValue));
    EXPECT_EQ(param.Min(), static_cast<double>(definition.minValue));
    EXPECT_EQ(param.Max(), static_cast<double>(definition.maxValue));
    EXPECT_EQ(param.Step(), ParamStep(definition.kind));
    if (definition.kind == ParamKind::kStepped) {
      const int min = static_cast<int>(definition.minValue);
      EXPECT_EQ(param.DisplayTextCount(), static_cast<int>(definition.maxValue) - min + 1);
      plugfw::HeapString shown;
      param.FormatParamDisplay(min, false, shown);
      EXPECT_STREQ(shown.Get(), ParamValueLabel(i, min));
    }
  }
  // The exponential shape puts a rate's geometric middle at the middle of the knob.
  const plugfw::IParam& rate = *plugin->GetParam(FindParamIndex("rate"));
  // The knob's midpoint maps to sqrt(min × max). For example, a 0.1 to 10 range would give 1.
  EXPECT_NEAR(rate.FromNormalized(0.5), std::sqrt(rate.Min() * rate.Max()), 1e-3);
}

// Each preset's chunk must parse at offset 0, name its own recipe, select bank 0 and hold the
// recipe's values in both banks. The plug-in's own inactive bank starts at the defaults.
TEST(Halcyra, ConstructionStoresTheRecipesAsPresetsAndTheDefaultsAsTheOtherBank) {
  auto plugin = MakePlugin();
  ASSERT_EQ(plugin->NPresets(), kFactoryRecipeCount);
  for (int r = 0; r < kFactoryRecipeCount; ++r) {
    const plugfw::PluginPreset& preset = *plugin->GetPreset(r);
    SCOPED_TRACE(FactoryRecipes()[r].name);
    EXPECT_TRUE(preset.initialised);
    EXPECT_STREQ(preset.name, FactoryRecipes()[r].name);
    StateChunkContents state;
    ASSERT_TRUE(ParseStateChunk(preset.chunk, 0, state));
    EXPECT_EQ(state.recipeIndex, r);
    EXPECT_EQ(state.activeBank, 0);
    EXPECT_EQ(std::memcmp(state.current, FactoryRecipes()[r].values, sizeof state.current), 0);
    EXPECT_EQ(std::memcmp(state.inactive, FactoryRecipes()[r].values, sizeof state.inactive), 0);
  }
  for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(plugin->InactiveBankValue(i), ParamDefault(i));
  EXPECT_EQ(plugin->RecipeIndex(), 0);
  EXPECT_FALSE(plugin->ActiveBank());
  EXPECT_FALSE(plugin->IsActive());
  EXPECT_EQ(plugin->TailSamples(), kDefaultTail);
}

// The fresh plug-in's state must be byte-identical to a chunk written from the defaults in both
// banks, with recipe 0 and bank 0.
TEST(Halcyra, DefaultStateIsTheDefaultChunk) {
  auto plugin = MakePlugin();
  float defaults[kParamCount];
  FillParamDefaults(defaults);
  HeapBuffer expected;
  ASSERT_TRUE(WriteStateChunk(expected, defaults, defaults, 0, 0));
  EXPECT_TRUE(SameBytes(StateOf(*plugin), expected));
}

TEST(Halcyra, RandomValidStatesRoundTripBitExactly) {
  // A fixed seed makes the 25 random rounds the same on every run.
  std::mt19937 random(20261210);
  for (int round = 0; round < 25; ++round) {
    float current[kParamCount];
    float inactive[kParamCount];
    RandomValidValues(random, current);
    RandomValidValues(random, inactive);
    HeapBuffer chunk;
    // The three-byte prefix checks that ReadState starts at the given offset and returns the
    // offset just past the chunk.
    chunk.Append("pre", 3);
    ASSERT_TRUE(WriteStateChunk(chunk, current, inactive, round % kFactoryRecipeCount, round % 2));
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->ReadState(chunk, 3), 3 + kStateChunkBytes);
    HeapBuffer written;
    written.Append("pre", 3);
    ASSERT_TRUE(plugin->WriteState(written));
    ASSERT_TRUE(SameBytes(chunk, written)) << "round " << round;
    // Reading a state sends each parameter to the UI once and sends nothing to the host.
    EXPECT_EQ(plugin->CountOf(Call::kSendToUI), static_cast<size_t>(kParamCount));
    EXPECT_EQ(plugin->CountOf(Call::kSendToHost), 0u);  // the VST3 reader tells the host itself
  }
}

// A saved project with every parameter at an extreme of its range reloads unchanged.
TEST(Halcyra, EveryParameterAtMinimumMaximumAndDefaultSurvivesWriteAndRead) {
  // Round 0 sets every minimum, round 1 every maximum, round 2 every default.
  for (int extreme = 0; extreme < 3; ++extreme) {
    auto plugin = MakePlugin();
    for (int i = 0; i < kParamCount; ++i) {
      plugfw::IParam& param = *plugin->GetParam(i);
      param.Set(extreme == 0 ? param.Min() : extreme == 1 ? param.Max() : param.GetDefault());
    }
    // Stores the edited values into the other bank too, so both banks in the saved chunk hold the
    // extreme values.
    plugin->StoreBank();
    const HeapBuffer saved = StateOf(*plugin);
    auto reloaded = MakePlugin();
    ASSERT_EQ(reloaded->ReadState(saved, 0), kStateChunkBytes) << "extreme " << extreme;
    EXPECT_TRUE(SameBytes(StateOf(*reloaded), saved));
  }
}

// What a refused read must leave unchanged: the state bytes, the reported tail and the length of
// the call log.
struct Observed {
  HeapBuffer state;
  int32_t tail;
  size_t logged;
};

Observed Observe(const Halcyra& plugin) { return {StateOf(plugin), plugin.TailSamples(), plugin.log.size()}; }

TEST(Halcyra, RefusedStatesChangeNothing) {
  auto plugin = MakePlugin();
  // Away from every default, so an overwrite by a refused chunk's values would show.
  plugin->RecallRecipe(7);
  plugin->SwapBanks();
  plugin->RecallRecipe(12);
  plugin->GetParam(FindParamIndex("analog-noise"))->Set(1);
  const Observed before = Observe(*plugin);

  float values[kParamCount];
  FillParamDefaults(values);
  // Builds a default chunk with recipe 3 and bank 0, after the given lambda has spoiled the
  // values, the recipe or the bank.
  const auto chunkWith = [&](auto spoil) {
    float current[kParamCount];
    std::memcpy(current, values, sizeof current);
    int32_t recipe = 3, bank = 0;
    spoil(current, recipe, bank);
    HeapBuffer chunk;
    WriteStateChunk(chunk, current, values, recipe, bank);
    return chunk;
  };
  const int voices = FindParamIndex("voices");
  std::vector<std::pair<HeapBuffer, int32_t>> refused;
  // The refused cases in order: recipe 40 and recipe -1, both outside the recipes, and bank 2.
  // Then a fractional voice count, a NaN value, an out-of-range value, a chunk one byte long and
  // one byte short, a negative offset and an empty buffer.
  refused.emplace_back(chunkWith([](float*, int32_t& recipe, int32_t&) { recipe = 40; }), 0);
  refused.emplace_back(chunkWith([](float*, int32_t& recipe, int32_t&) { recipe = -1; }), 0);
  refused.emplace_back(chunkWith([](float*, int32_t&, int32_t& bank) { bank = 2; }), 0);
  refused.emplace_back(chunkWith([&](float* v, int32_t&, int32_t&) { v[voices] = 2.5f; }), 0);
  refused.emplace_back(chunkWith([&](float* v, int32_t&, int32_t&) { v[127] = std::nanf(""); }), 0);
  refused.emplace_back(chunkWith([&](float* v, int32_t&, int32_t&) { v[0] = 1e9f; }), 0);
  HeapBuffer longer = chunkWith([](float*, int32_t&, int32_t&) {});
  longer.Append("x", 1);
  refused.emplace_back(std::move(longer), 0);
  HeapBuffer shorter = chunkWith([](float*, int32_t&, int32_t&) {});
  shorter.Resize(kStateChunkBytes - 1);
  refused.emplace_back(std::move(shorter), 0);
  refused.emplace_back(chunkWith([](float*, int32_t&, int32_t&) {}), -4);
  refused.emplace_back(HeapBuffer(), 0);

  for (size_t c = 0; c < refused.size(); ++c) {
    // -1 is the refusal result. Each case is checked against the same snapshot, so no refusal may
    // leave a partial change behind.
    EXPECT_EQ(plugin->ReadState(refused[c].first, refused[c].second), -1) << "case " << c;
    const Observed after = Observe(*plugin);
    EXPECT_TRUE(SameBytes(after.state, before.state)) << "case " << c;
    EXPECT_EQ(after.tail, before.tail) << "case " << c;
    EXPECT_EQ(after.logged, before.logged) << "case " << c;
  }
}

TEST(Halcyra, TwoSwapsRestoreBothBanks) {
  auto plugin = MakePlugin();
  plugin->RecallRecipe(9);
  const HeapBuffer start = StateOf(*plugin);
  // The other bank still held the defaults, so after the swap the current values match recipe 0
  // and the inactive bank holds recipe 9.
  plugin->SwapBanks();
  EXPECT_TRUE(plugin->ActiveBank());
  EXPECT_EQ(plugin->MatchRecipe(), 0);  // bank B held the defaults
  EXPECT_EQ(plugin->InactiveBankValue(0), FactoryRecipes()[9].values[0]);
  plugin->SwapBanks();
  EXPECT_FALSE(plugin->ActiveBank());
  // The second swap restores the starting chunk exactly, bank flag included.
  EXPECT_TRUE(SameBytes(StateOf(*plugin), start));
}

TEST(Halcyra, StoreThenSwapKeepsTheValuesAndFlipsTheBank) {
  auto plugin = MakePlugin();
  plugin->RecallRecipe(21);
  float before[kParamCount];
  plugin->CurrentValues(before);
  // StoreBank copies the current values into the other bank, so the swap that follows changes no
  // value. It only flips the bank flag and keeps the recipe index.
  plugin->StoreBank();
  EXPECT_EQ(plugin->RecipeIndex(), 21);
  plugin->SwapBanks();
  float after[kParamCount];
  plugin->CurrentValues(after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_TRUE(plugin->ActiveBank());
  EXPECT_EQ(plugin->RecipeIndex(), 21);
}

// A bulk change reaches the host as one begin, value and end per parameter, like single edits.
TEST(Halcyra, BulkChangesTellTheHostAsEditsOfEveryParameter) {
  auto plugin = MakePlugin();
  // With UI sends left out of the log, only the host-side calls remain, three per parameter.
  plugin->logUiSends = false;
  plugin->RecallRecipe(3);
  ASSERT_EQ(plugin->log.size(), static_cast<size_t>(3 * kParamCount));
  for (int i = 0; i < kParamCount; ++i) {
    EXPECT_EQ(plugin->log[3 * i].call, Call::kBeginEdit);
    EXPECT_EQ(plugin->log[3 * i + 1].call, Call::kSendToHost);
    EXPECT_EQ(plugin->log[3 * i + 1].paramIdx, i);
    // The host receives each parameter's normalized value, the same value the parameter itself now
    // reports.
    EXPECT_DOUBLE_EQ(plugin->log[3 * i + 1].value, plugin->GetParam(i)->GetNormalized());
    EXPECT_EQ(plugin->log[3 * i + 2].call, Call::kEndEdit);
  }
  plugin->log.clear();
  plugin->SwapBanks();
  EXPECT_EQ(plugin->CountOf(Call::kSendToHost), static_cast<size_t>(kParamCount));
}

TEST(Halcyra, RecallAndMatch) {
  auto plugin = MakePlugin();
  EXPECT_EQ(plugin->MatchRecipe(), 0);
  const HeapBuffer start = StateOf(*plugin);
  // Recalls outside the recipe range change no state and log no call.
  for (int32_t outside : {-1, 40, 1000}) {
    plugin->RecallRecipe(outside);
    EXPECT_TRUE(SameBytes(StateOf(*plugin), start));
    EXPECT_TRUE(plugin->log.empty());
  }
  for (int r = 0; r < kFactoryRecipeCount; ++r) {
    plugin->RecallRecipe(r);
    ASSERT_EQ(plugin->RecipeIndex(), r);
    ASSERT_EQ(plugin->MatchRecipe(), r) << FactoryRecipes()[r].name;
  }
  plugin->RecallRecipe(0);
  plugfw::IParam& mix = *plugin->GetParam(FindParamIndex("mix"));
  // Moving mix by one unit from recipe 0 makes the values match no recipe, so -1 is returned. The
  // bank and the inactive bank are left as they were.
  mix.Set(mix.Value() + 1.0);
  EXPECT_EQ(plugin->MatchRecipe(), -1);
  EXPECT_FALSE(plugin->ActiveBank());
  EXPECT_EQ(plugin->InactiveBankValue(0), ParamDefault(0));
}

TEST(Halcyra, TheTailFollowsTheValuesAndTheRate) {
  auto plugin = MakePlugin();
  EXPECT_EQ(plugin->TailSamples(), kDefaultTail);
  // Setting the parameter alone is enough for the tail to follow the new feedback value.
  plugin->GetParam(kParamFeedback)->Set(50);
  EXPECT_EQ(plugin->TailSamples(), kHalfFeedbackTail);
  plugin->GetParam(kParamAnalogNoise)->Set(1);
  // The noise change is reported through OnParamChange from the UI before the tail reads as
  // infinite.
  plugin->OnParamChange(kParamAnalogNoise, plugfw::ParamSource::kUI, -1);
  EXPECT_EQ(plugin->TailSamples(), kInfiniteTailSamples);
  // Recalling a recipe replaces the noise setting, so the tail becomes finite again.
  plugin->RecallRecipe(39);
  EXPECT_EQ(plugin->TailSamples(), kPetalonSpaceTail);
  plugin->RecallRecipe(31);
  EXPECT_EQ(plugin->TailSamples(), kDiffusedVocalTail);
  plugin->RecallRecipe(0);
  EXPECT_EQ(plugin->TailSamples(), kDefaultTail);
  plugin->SetSampleRate(96000);
  // The new rate reaches the tail only after ResetProcessing.
  plugin->ResetProcessing();
  EXPECT_EQ(plugin->TailSamples(), kDefaultTailAt96kHz);
}

// --- block entry -------------------------------------------------------------------------

struct Block {
  // Outputs are prefilled with 7.0 so any sample the plug-in leaves unwritten shows. Only the
  // first two of the four inputs carry signal; the other two stay at zero.
  explicit Block(int32_t frames)
      : frames(frames), in(4, std::vector<float>(frames)), out(2, std::vector<float>(frames, 7.0f)) {
    for (int32_t i = 0; i < frames; ++i) {
      in[0][i] = static_cast<float>(0.5 * std::sin(0.031 * i));
      in[1][i] = static_cast<float>(0.4 * std::sin(0.017 * i + 1.0));
    }
  }
  float* inputs[4];
  float* outputs[2];
  // Pointers are refreshed on each call because a test may reassign a channel vector, as the mono
  // test does, and that can move its storage.
  float** Inputs() {
    for (int c = 0; c < 4; ++c) inputs[c] = in[c].data();
    return inputs;
  }
  float** Outputs() {
    for (int c = 0; c < 2; ++c) outputs[c] = out[c].data();
    return outputs;
  }
  int32_t frames;
  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
};

// Each test starts from a recalled recipe (5 unless given) and an active plug-in, so processing is
// not silent.
std::unique_ptr<Halcyra> ActivePlugin(int recipe = 5) {
  auto plugin = MakePlugin();
  plugin->RecallRecipe(recipe);
  plugin->SetActive(true);
  return plugin;
}

TEST(HalcyraBlock, ZeroFramesChangeNothingAndAnInactivePluginIsSilent) {
  auto plugin = MakePlugin();
  Block block(300);
  // With zero frames nothing is written, so the 7.0 prefill survives.
  plugin->ProcessAudio(block.Inputs(), block.Outputs(), 0);
  EXPECT_EQ(block.out[0][0], 7.0f);
  // Before SetActive the plug-in writes exact zeros over the whole block.
  plugin->ProcessAudio(block.Inputs(), block.Outputs(), 300);
  for (const auto& channel : block.out)
    for (float sample : channel) ASSERT_EQ(sample, 0.0f);
  plugin->SetActive(true);
  plugin->SetActive(false);
  Block again(64);
  plugin->ProcessAudio(again.Inputs(), again.Outputs(), 64);
  for (float sample : again.out[1]) ASSERT_EQ(sample, 0.0f);
}

// 1300 frames must come out identical to the engine run directly in slices of 512, 512 and 276.
// That engine gets the same values, a reset at 48 kHz, a 120 BPM stopped transport and a silent
// side-chain.
TEST(HalcyraBlock, LongBlocksRunAsSlicesOfAtMost512Frames) {
  auto plugin = ActivePlugin();
  Block block(1300);
  plugin->ProcessAudio(block.Inputs(), block.Outputs(), 1300);

  // The engine by itself, given the same values, in 512, 512 and 276 frames.
  ChorusEngine engine;
  float values[kParamCount];
  plugin->CurrentValues(values);
  engine.SetParameters(values);
  engine.Reset(48000);
  engine.SetTransport(120, 0, false, false, false);
  std::vector<float> left(1300), right(1300);
  const float silence[512] = {};
  const float* const sidechain[2] = {silence, silence};
  for (int32_t offset : {0, 512, 1024}) {
    const int32_t n = offset == 1024 ? 276 : 512;
    const float* const in[2] = {block.in[0].data() + offset, block.in[1].data() + offset};
    float* const out[2] = {left.data() + offset, right.data() + offset};
    engine.Process(in, out, n, false, sidechain, false);
  }
  EXPECT_EQ(std::memcmp(left.data(), block.out[0].data(), 1300 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(right.data(), block.out[1].data(), 1300 * sizeof(float)), 0);
  float energy = 0;
  for (float s : left) energy += s * s;
  // The energy check keeps the byte comparison from passing on two silent outputs.
  EXPECT_GT(energy, 1.0f);
}

TEST(HalcyraBlock, MonoInputFeedsBothSidesAndMonoOutputGetsTheAverage) {
  auto stereo = ActivePlugin();
  Block reference(700);
  // The reference feeds the left signal to both inputs, which is what a mono input must sound
  // like.
  reference.in[1] = reference.in[0];
  stereo->ProcessAudio(reference.Inputs(), reference.Outputs(), 700);

  auto monoIn = ActivePlugin();
  // With only the first input treated as connected, the output must equal the reference exactly.
  monoIn->SetChannelsConnected(IODirection::kInput, 1, 3, false);
  Block block(700);
  block.in[1].assign(700, 0.9f);  // not connected: must not be heard
  monoIn->ProcessAudio(block.Inputs(), block.Outputs(), 700);
  EXPECT_EQ(block.out[0], reference.out[0]);
  EXPECT_EQ(block.out[1], reference.out[1]);

  auto monoOut = ActivePlugin();
  monoOut->SetChannelsConnected(IODirection::kInput, 1, 3, false);
  monoOut->SetChannelsConnected(IODirection::kOutput, 1, 1, false);
  Block single(700);
  monoOut->ProcessAudio(single.Inputs(), single.Outputs(), 700);
  for (int32_t i = 0; i < 700; ++i) {
    // Summed in double and halved, then rounded once to float, so the comparison can be exact.
    const float average =
        static_cast<float>((static_cast<double>(reference.out[0][i]) + reference.out[1][i]) * 0.5);
    ASSERT_EQ(single.out[0][i], average) << i;
  }
  EXPECT_EQ(single.out[1][0], 7.0f);  // the disconnected output is not written
}

TEST(HalcyraBlock, InPlaceBuffersGiveTheSameOutput) {
  auto separate = ActivePlugin();
  Block reference(900);
  separate->ProcessAudio(reference.Inputs(), reference.Outputs(), 900);
  auto inPlace = ActivePlugin();
  Block block(900);
  float* shared[4] = {block.in[0].data(), block.in[1].data(), block.in[2].data(), block.in[3].data()};
  // The same pointer array serves as both input and output, so the result lands in the first two
  // input vectors.
  inPlace->ProcessAudio(shared, shared, 900);
  EXPECT_EQ(block.in[0], reference.out[0]);
  EXPECT_EQ(block.in[1], reference.out[1]);
}

TEST(HalcyraBlock, AnUnusableSampleRateResetsAt48kHzWithoutLatency) {
  // Zero, negative, NaN and infinite rates all fall back to 48 kHz with zero latency, and the
  // reset leaves the plug-in active.
  for (double rate : {0.0, -44100.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    auto plugin = MakePlugin();
    plugin->SetSampleRate(rate);
    plugin->ResetProcessing();
    EXPECT_EQ(plugin->PluginSampleRate(), 48000.0) << rate;
    EXPECT_EQ(plugin->Engine().SampleRate(), 48000.0) << rate;
    EXPECT_EQ(plugin->LatencySamples(), 0);
    EXPECT_TRUE(plugin->IsActive());
  }
  auto plugin = MakePlugin();
  // A usable rate is passed through to the engine unchanged.
  plugin->SetSampleRate(44100);
  plugin->SetActive(true);
  EXPECT_EQ(plugin->Engine().SampleRate(), 44100.0);
}

TEST(HalcyraEditor, AHostSizeIsHeldToTheNearestTheEditorFills) {
  // With the editor closed, at the scale a display of 96 DPI gives.
  auto plugin = MakePlugin();
  struct Case {
    int32_t width, height;
    bool fills;
    int32_t nearestWidth, nearestHeight;
  } cases[] = {
      // The fill rule's cases are FitScaleToParent's; here the plug-in's own bounds, and no size
      // at all, which is as far below the smallest zoom as any.
      {1300, 900, false, 1300, 881},
      {0, 0, false, 1003, 680},
      {-5, 900, false, 1003, 680},
  };
  for (const Case& c : cases) {
    int32_t width = c.width;
    int32_t height = c.height;
    // The call returns whether the requested size fills the editor and rewrites both values to the
    // nearest size it does. Too small or negative requests are raised to 1003 × 680.
    EXPECT_EQ(plugin->ConstrainParentSize(width, height), c.fills) << c.width << "x" << c.height;
    EXPECT_EQ(width, c.nearestWidth) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.nearestHeight) << c.width << "x" << c.height;
  }
}

// The audio thread runs blocks while the UI thread recalls recipes and swaps banks.
TEST(HalcyraThreads, BlocksRunWhileTheEditorChangesValues) {
  auto plugin = ActivePlugin(0);
  std::atomic<bool> stop{false};
  // Every output sample must stay finite while values change under the audio thread.
  std::thread audio([&] {
    Block block(256);
    while (!stop.load()) {
      plugin->ProcessAudio(block.Inputs(), block.Outputs(), 256);
      for (float s : block.out[0]) ASSERT_TRUE(std::isfinite(s));
    }
  });
  // The UI thread clears the log each round so it does not grow during the loop.
  plugin->logUiSends = false;
  for (int round = 0; round < 20; ++round) {
    plugin->RecallRecipe(round % kFactoryRecipeCount);
    plugin->SwapBanks();
    plugin->log.clear();
  }
  stop.store(true);
  audio.join();
  // The last round recalls recipe 19, and the swap after it leaves that recipe index in place.
  EXPECT_EQ(plugin->RecipeIndex(), 19);
}

TEST(HalcyraThreads, InstancesCreatedTogetherAreEachComplete) {
  std::vector<std::unique_ptr<Halcyra>> made(4);
  std::vector<std::thread> threads;
  // Four instances are built at once, each on its own thread. Every one must come out with all
  // presets and with values matching recipe 0.
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { made[t] = CreatePluginInstance({}); });
  for (auto& thread : threads) thread.join();
  for (const auto& plugin : made) {
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->NPresets(), kFactoryRecipeCount);
    EXPECT_EQ(plugin->MatchRecipe(), 0);
  }
}

}  // namespace
}  // namespace halcyra
