// The component state through the host's streams: its 1048-byte layout, round trips through
// whole and chunked streams, every refusal leaving the plug-in as it was, failing streams, and
// the host bypass travelling with the state.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "effect/param_table.h"
#include "effect/state_chunk.h"
#include "tests/vst3/vst3_host.h"

namespace halcyra_test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// 1048 bytes: a 12-byte header (magic, version, count), 128 current values ending at 524, 128
// values of the other bank ending at 1036, then recipe, active bank and the bypass word at 1036,
// 1040 and 1044.
constexpr size_t kStateBytes = 1048;
// The bypass word is the last four bytes, so a chunk cut to 1044 bytes lacks it and is refused
// (ChunkWithoutBypassWord).
constexpr size_t kBypassOffset = 1044;
constexpr double kRate = 48000.0;

// The state layout written out by hand: little-endian words and 32-bit floats.
struct StateImage {
  // Plain values, not normalized: a host Mix of 0.8 is stored as 80.0.
  float current[halcyra::kParamCount];
  float inactive[halcyra::kParamCount];
  int32_t recipe = 0;
  int32_t activeBank = 0;
  int32_t bypass = 0;

  // Defaults in both banks with recipe, bank and bypass at zero make the exact image of a fresh
  // plug-in's state, as FreshStateIsTheDefaultChunkAndAClearBypassWord checks.
  StateImage() {
    halcyra::FillParamDefaults(current);
    halcyra::FillParamDefaults(inactive);
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(kStateBytes);
    const auto put = [&out](size_t offset, const void* data, size_t size) {
      std::memcpy(&out[offset], data, size);
    };
    // The plug-in refuses version 2 and a count of 127, so these two words must stay as written.
    const int32_t version = 1, count = halcyra::kParamCount;
    // Four characters with no terminator, matching the four bytes the tests compare.
    put(0, "HKLY", 4);
    put(4, &version, 4);
    put(8, &count, 4);
    put(12, current, sizeof(current));
    put(524, inactive, sizeof(inactive));
    put(1036, &recipe, 4);
    put(1040, &activeBank, 4);
    put(kBypassOffset, &bypass, 4);
    return out;
  }
};

// memcpy reads a word at any offset without an unaligned or type-punned access.
template <typename T>
T Read(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// A state far from the defaults in every part: values, the other bank, recipe, bank and bypass.
StateImage DistinctState() {
  StateImage image;
  // Even indices sit at 75 % of their range and odd ones at 25 %. For example Voices 1..8 at 25 %
  // gives 2.75, which rounds to 3 (normalized 2/7), and Model 0..11 at 75 % gives 8.25, which
  // rounds to 8.
  for (int i = 0; i < halcyra::kParamCount; ++i) {
    const halcyra::ParamDefinition& row = *halcyra::GetParamDefinition(i);
    const float at = i % 2 ? 0.25f : 0.75f;
    float value = row.minValue + at * (row.maxValue - row.minValue);
    if (row.kind == halcyra::ParamKind::kStepped) value = std::round(value);
    image.current[i] = value;
    // The other bank takes a range end: the maximum for stepped parameters and the minimum
    // otherwise, so it differs from its default and from the current bank.
    image.inactive[i] = row.kind == halcyra::ParamKind::kStepped ? row.maxValue : row.minValue;
  }
  // Any analog noise makes getTailSamples report kInfiniteTail, as RestoredStateSetsTheTail shows.
  image.current[halcyra::kParamAnalogNoise] = 0.0f;  // keeps the tail finite
  // Both stay inside what the plug-in takes: a recipe of 40 or -1 and a bank of 2 are refused.
  image.recipe = 17;
  image.activeBank = 1;
  image.bypass = 1;
  return image;
}

class Vst3State : public ::testing::Test {
 protected:
  // Each step stops the test at once if it fails, so no later step touches a missing module,
  // factory or instance.
  void SetUp() override {
    ASSERT_TRUE(module_.Loaded());
    factory_ = module_.GetFactory();
    ASSERT_NE(nullptr, factory_);
    plugin_ = std::make_unique<PluginInstance>(factory_, &host_, &handler_);
    ASSERT_TRUE(plugin_->Ready());
  }
  void TearDown() override {
    // The instance goes before the factory reference it was made from is released.
    plugin_.reset();
    if (factory_) factory_->release();
    EXPECT_EQ(0, handler_.StaleReadBacks());
  }

  // The default chunk lets one read take the whole request. Smaller values make setState loop over
  // partial reads.
  tresult SetState(const std::vector<uint8_t>& bytes, int32 maxChunk = 0x7FFFFFFF) {
    TestStream stream(bytes);
    stream.maxChunk = maxChunk;
    return plugin_->component->setState(&stream);
  }

  // Every value the controller answers, bypass included.
  std::vector<double> ControllerValues() {
    // 128 parameters followed by bypass, compared whole before and after a refused load.
    std::vector<double> values;
    for (int i = 0; i < halcyra::kParamCount; ++i)
      values.push_back(plugin_->controller->getParamNormalized(ParamID(i)));
    values.push_back(plugin_->controller->getParamNormalized(kBypassParamId));
    return values;
  }

  // The controller shows each restored value: its normalized value reads back as the state's.
  // The read-back goes through the controller's own shapes, so a wrong shape would pass it; where
  // values of each shape sit is stated in RestoresEveryPartAndTheControllerFollows.
  void ExpectControllerMatches(const StateImage& image) {
    for (int i = 0; i < halcyra::kParamCount; ++i) {
      const double shown = plugin_->controller->normalizedParamToPlain(
          ParamID(i), plugin_->controller->getParamNormalized(ParamID(i)));
      // The tolerance is relative with a floor of 1e-5. A value of 15000, for example, may be off
      // by 0.15.
      EXPECT_NEAR(image.current[i], shown, 1e-5 * std::max(1.0f, std::fabs(image.current[i])))
          << halcyra::GetParamDefinition(i)->name;
    }
    // Bypass is compared exactly because its normalized value can only be 0 or 1.
    EXPECT_EQ(double(image.bypass), plugin_->controller->getParamNormalized(kBypassParamId));
  }

  PluginModule module_{PluginDllPath()};
  IPluginFactory* factory_ = nullptr;
  HostApplication host_;
  RecordingComponentHandler handler_;
  std::unique_ptr<PluginInstance> plugin_;
};

TEST_F(Vst3State, FreshStateIsTheDefaultChunkAndAClearBypassWord) {
  // The whole-byte comparison comes first, and the field checks after it name which part differs
  // when it fails.
  const std::vector<uint8_t> state = plugin_->State();
  ASSERT_EQ(kStateBytes, state.size());
  EXPECT_EQ(StateImage().Bytes(), state);
  EXPECT_EQ(0, std::memcmp(state.data(), "HKLY", 4));
  EXPECT_EQ(1, Read<int32_t>(state, 4));
  EXPECT_EQ(128, Read<int32_t>(state, 8));
  EXPECT_EQ(0, Read<int32_t>(state, kBypassOffset));
}

TEST_F(Vst3State, RestoresEveryPartAndTheControllerFollows) {
  const StateImage image = DistinctState();
  ASSERT_EQ(kResultOk, SetState(image.Bytes()));
  // The state must read back byte for byte, so each part of the image round-trips, including
  // recipe and inactive bank.
  EXPECT_EQ(image.Bytes(), plugin_->State());
  ExpectControllerMatches(image);
  const struct {
    ParamID id;
    double normalized;
  } shown[] = {
      {halcyra::kParamInput, 0.75},             // +12 dB in -24..24 dB
      {halcyra::kParamMix, 0.75},               // 75 %
      {halcyra::kParamOutput, 0.25},            // -12 dB
      {halcyra::kParamBaseDelay, 0.940489058},  // 45.125 ms in 0.5..60 ms: ln 90.25 / ln 120
      {halcyra::kParamRate, 0.962173515},       // 15.0025 Hz in 0.01..20 Hz: ln 1500.25 / ln 2000
      {halcyra::kParamModel, 8.0 / 11.0},       // the ninth of twelve models
      {halcyra::kParamVoices, 2.0 / 7.0},       // three voices of 1..8
      {halcyra::kParamBypass, 0.0},             // a quarter of the way rounds to off
  };
  // These fixed normalized values check each shape on its own, which the controller's own
  // read-back in ExpectControllerMatches cannot.
  for (const auto& s : shown) {
    EXPECT_NEAR(s.normalized, plugin_->controller->getParamNormalized(s.id), 1e-6)
        << halcyra::GetParamDefinition(int(s.id))->name;
  }
}

TEST_F(Vst3State, HostAutomationAndBypassAreSavedAndRestoredByAnotherInstance) {
  ASSERT_TRUE(plugin_->Start(kRate, 512));
  // Rate is set only through the controller, yet the saved state and the second instance must both
  // carry it.
  ASSERT_EQ(kResultOk, plugin_->controller->setParamNormalized(halcyra::kParamRate, 0.5));
  ParameterChanges changes;
  changes.Queue(halcyra::kParamMix).Add(0, 0.8);
  changes.Queue(kBypassParamId).Add(0, 1.0);
  AudioBlock block(64, 2, 2, kSample32);
  block.Data().inputParameterChanges = &changes;
  // One 64-sample block carries Mix and bypass automation into the processor before the state is
  // saved.
  ASSERT_EQ(kResultOk, plugin_->processor->process(block.Data()));
  const std::vector<uint8_t> saved = plugin_->State();
  ASSERT_EQ(kStateBytes, saved.size());
  // Current values start after the 12-byte header, so parameter i is at 12 + 4 * i; Mix 0.8 is
  // stored as 80.
  EXPECT_FLOAT_EQ(80.0f, Read<float>(saved, 12 + 4 * halcyra::kParamMix));
  EXPECT_EQ(1, Read<int32_t>(saved, kBypassOffset));

  HostApplication otherHost;
  // A second instance with its own host and no component handler, so nothing of the first
  // instance's setup carries over.
  PluginInstance other(factory_, &otherHost);
  ASSERT_TRUE(other.Ready());
  TestStream stream(saved);
  ASSERT_EQ(kResultOk, other.component->setState(&stream));
  EXPECT_EQ(saved, other.State());
  EXPECT_NEAR(0.8, other.controller->getParamNormalized(halcyra::kParamMix), 1e-6);
  EXPECT_NEAR(0.5, other.controller->getParamNormalized(halcyra::kParamRate), 1e-6);
  EXPECT_EQ(1.0, other.controller->getParamNormalized(kBypassParamId));
}

TEST_F(Vst3State, ChunkedStreamsReadAndWriteTheSameBytes) {
  const std::vector<uint8_t> bytes = DistinctState().Bytes();
  // 3 does not divide the 4-byte words, and 1047 leaves a final one-byte piece. 128 splits the
  // chunk into nine reads.
  for (int32 chunk : {1, 3, 128, 1047}) {
    // Each round restores the defaults first, so a load that failed cannot pass on the previous
    // round's bytes.
    ASSERT_EQ(kResultOk, SetState(StateImage().Bytes()));
    EXPECT_EQ(kResultOk, SetState(bytes, chunk)) << "reads of at most " << chunk << " bytes";
    TestStream out;
    out.maxChunk = chunk;
    ASSERT_EQ(kResultOk, plugin_->component->getState(&out)) << "writes of at most " << chunk << " bytes";
    EXPECT_EQ(bytes, out.Bytes());
  }
}

struct RefusedCase {
  const char* name;
  // Turns the valid default image into one bad image.
  void (*spoil)(std::vector<uint8_t>&);
};
// gtest prints the case by its name instead of dumping the function pointer.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class Vst3StateRefusal : public Vst3State, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Vst3StateRefusal, LeavesThePluginAsItWas) {
  // The plug-in holds a state of its own first, so "unchanged" is not merely "still default".
  StateImage own = DistinctState();
  // The held state differs from the defaults in every part, so any fragment of a refused load that
  // slipped in would show.
  own.bypass = 0;
  own.recipe = 3;
  ASSERT_EQ(kResultOk, SetState(own.Bytes()));
  const std::vector<uint8_t> before = plugin_->State();
  const std::vector<double> controllerBefore = ControllerValues();

  std::vector<uint8_t> bytes = StateImage().Bytes();
  // Bypass is set in every spoiled image, so a load that applied bypass before noticing the fault
  // would change the state.
  bytes[kBypassOffset] = 1;
  GetParam().spoil(bytes);
  EXPECT_EQ(kResultFalse, SetState(bytes));
  EXPECT_EQ(before, plugin_->State());
  // The controller must be untouched too, not only the component's saved bytes.
  EXPECT_EQ(controllerBefore, ControllerValues());
}

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value) {
  // Writes at any offset without alignment, over bytes already in the image.
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// The cases cover sizes off by one byte, a bypass word other than 0 or 1, header words, recipe and
// bank out of range, and non-finite or out-of-range values in either bank. Value offsets are 12 +
// 4 * i for the current bank and 524 + 4 * i for the other. The last lambda names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    BadStates, Vst3StateRefusal,
    ::testing::Values(
        RefusedCase{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        RefusedCase{"OneByteShort", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        RefusedCase{"OneByteLong", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        RefusedCase{"ChunkWithoutBypassWord", [](std::vector<uint8_t>& b) { b.resize(1044); }},
        RefusedCase{"BypassWordTwo", [](std::vector<uint8_t>& b) { Put<int32_t>(b, kBypassOffset, 2); }},
        RefusedCase{"BypassWordNegative",
                    [](std::vector<uint8_t>& b) { Put<int32_t>(b, kBypassOffset, -1); }},
        RefusedCase{"WrongMagic", [](std::vector<uint8_t>& b) { b[3] = 'X'; }},
        RefusedCase{"VersionTwo", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 4, 2); }},
        RefusedCase{"Count127", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 8, 127); }},
        RefusedCase{"RecipeForty", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 1036, 40); }},
        RefusedCase{"RecipeNegative", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 1036, -1); }},
        RefusedCase{"ActiveBankTwo", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 1040, 2); }},
        RefusedCase{"NaNValue", [](std::vector<uint8_t>& b) { Put<float>(b, 12 + 4 * 7, std::nanf("")); }},
        RefusedCase{"InfiniteValue", [](std::vector<uint8_t>& b) { Put<float>(b, 12 + 4 * 100, INFINITY); }},
        RefusedCase{"MixAboveRange", [](std::vector<uint8_t>& b) { Put<float>(b, 12 + 4 * 2, 100.5f); }},
        RefusedCase{"HalfAVoice", [](std::vector<uint8_t>& b) { Put<float>(b, 12 + 4 * 5, 2.5f); }},
        RefusedCase{"InactiveBankNaN",
                    [](std::vector<uint8_t>& b) { Put<float>(b, 524 + 4 * 127, std::nanf("")); }},
        RefusedCase{
            "InactiveBankBelowRange",
            [](std::vector<uint8_t>& b) { Put<float>(b, 524 + 4 * halcyra::kParamBaseDelay, 0.25f); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(Vst3State, FailingOrMissingStreamsAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> before = plugin_->State();
  // A null stream is refused in both directions.
  EXPECT_EQ(kResultFalse, plugin_->component->setState(nullptr));
  EXPECT_EQ(kResultFalse, plugin_->component->getState(nullptr));
  // With 128-byte reads the 1048 bytes take nine reads, 0 to 7 of 128 bytes and 8 of 24. A failure
  // at the first, a middle or the last read must each leave the state as it was.
  for (int failing : {0, 2, 8}) {
    TestStream stream(DistinctState().Bytes());
    stream.maxChunk = 128;
    stream.failOnCall = failing;  // 8: the last piece of the 1048 bytes
    EXPECT_EQ(kResultFalse, plugin_->component->setState(&stream)) << "read " << failing << " fails";
  }
  EXPECT_EQ(before, plugin_->State());
}

TEST_F(Vst3State, WritingToAFailingOrFullStreamIsAFailure) {
  // At 100 bytes per write, 1048 bytes take eleven writes; the first or the fourth fails.
  for (int failing : {0, 3}) {
    TestStream stream;
    stream.maxChunk = 100;
    stream.failOnCall = failing;
    EXPECT_EQ(kResultFalse, plugin_->component->getState(&stream)) << "write " << failing << " fails";
  }
  TestStream full;
  // 500 is short of 1048, so getState must end with kResultFalse once writes report 0 bytes.
  full.writeLimit = 500;  // then every write reports 0 bytes
  EXPECT_EQ(kResultFalse, plugin_->component->getState(&full));
}

TEST_F(Vst3State, BypassRestoredFromStatePassesTheInputThrough) {
  StateImage image;
  image.bypass = 1;
  ASSERT_EQ(kResultOk, SetState(image.Bytes()));
  EXPECT_EQ(1.0, plugin_->controller->getParamNormalized(kBypassParamId));
  ASSERT_TRUE(plugin_->Start(kRate, 512));
  // Half-amplitude 440 Hz, fed identically to both channels in each block.
  const std::vector<float> sine = Sine(512, 440.0, kRate, 0.5);
  std::vector<float> last;
  // 20 blocks of 512 are 10240 samples, about 213 ms at 48 kHz.
  for (int i = 0; i < 20; ++i) {  // past the bypass crossfade
    AudioBlock block(512, 2, 2, kSample32);
    block.SetInput(0, 0, sine.data());
    block.SetInput(0, 1, sine.data());
    ASSERT_EQ(kResultOk, plugin_->processor->process(block.Data()));
    last = block.OutputChannel(1);
  }
  // Exact equality: once bypassed, the input must pass bit for bit.
  EXPECT_EQ(sine, last);

  // The second load happens with processing stopped, and clearing bypass there must reach both the
  // controller and the saved word.
  plugin_->Stop();
  image.bypass = 0;
  ASSERT_EQ(kResultOk, SetState(image.Bytes()));
  EXPECT_EQ(0.0, plugin_->controller->getParamNormalized(kBypassParamId));
  EXPECT_EQ(0, Read<int32_t>(plugin_->State(), kBypassOffset));
}

TEST_F(Vst3State, RestoredStateSetsTheTail) {
  StateImage image;
  image.current[halcyra::kParamFeedback] = 90.0f;
  // Processing is started before the load, so the tail is reported for the running rate of 48 kHz.
  ASSERT_TRUE(plugin_->Start(kRate, 512));
  ASSERT_EQ(kResultOk, SetState(image.Bytes()));
  EXPECT_EQ(2679924u, plugin_->processor->getTailSamples());  // feedback at 90 %, at 48 kHz
  image.current[halcyra::kParamAnalogNoise] = 1.0f;
  ASSERT_EQ(kResultOk, SetState(image.Bytes()));
  // The same state with analog noise at 1 reports an infinite tail.
  EXPECT_EQ(kInfiniteTail, plugin_->processor->getTailSamples());
}

// A host restores a project while its processing thread keeps applying automation (in blocks of no
// frames, as hosts flush parameters): once the state is in, the host is told the loaded values'
// tail, whatever the processing thread saw half loaded.
TEST_F(Vst3State, AStateLoadedDuringAutomationReportsItsOwnTail) {
  // Feedback 60 % and diffusion: 47 passes of 0.24 s, 2.0304 s of diffusion, 2.9317424 s for the
  // filters and 0.1 s: 16.3421424 s; the defaults 3.2717424 s. At 48 kHz, rounded up.
  constexpr uint32 kDiffusedTail = 784423;
  // 3.2717424 s at 48000 Hz is 157043.6 samples, rounded up to 157044; 16.3421424 s is 784422.8,
  // rounded up to 784423.
  constexpr uint32 kDefaultTail = 157044;
  StateImage diffused;
  diffused.current[halcyra::kParamFeedback] = 60.0f;
  diffused.current[halcyra::kParamDiffusion] = 80.0f;
  const std::vector<uint8_t> states[2] = {diffused.Bytes(), StateImage().Bytes()};
  ASSERT_TRUE(plugin_->Start(kRate, 512));
  // Rounds alternate between the two states, so every load changes the tail, and a tail left over
  // from the processing thread's view would fail.
  for (int round = 0; round < 100; ++round) {
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::thread audio([&] {
      AudioBlock flush(0, 2, 2, kSample32);
      ParameterChanges automation;
      for (int k = 0; !stop.load(); ++k) {
        automation.Clear();
        // Output automation cycles through 0, 1/7 … 6/7; both expected tails are the same whatever
        // Output is.
        automation.Queue(halcyra::kParamOutput).Add(0, (k % 7) / 7.0);
        flush.Data().inputParameterChanges = &automation;
        if (plugin_->processor->process(flush.Data()) != kResultOk) ADD_FAILURE() << "process refused";
        // Set only after a block has gone through, so the load overlaps processing that has
        // already started.
        running.store(true);
      }
    });
    while (!running.load()) std::this_thread::yield();
    const bool diffusedNow = round % 2 == 0;
    EXPECT_EQ(kResultOk, SetState(states[diffusedNow ? 0 : 1]));
    stop.store(true);
    audio.join();
    // Checked after the join, once no process call can run, so the tail reported is the final one.
    ASSERT_EQ(diffusedNow ? kDiffusedTail : kDefaultTail, plugin_->processor->getTailSamples()) << round;
  }
}

}  // namespace
}  // namespace halcyra_test
