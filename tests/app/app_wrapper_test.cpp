// The standalone wrapper: its MIDI input queues and their hand-over at the start of a block,
// MIDI and SysEx output through the host's port, block conversion and the inputs the host does
// not feed, and the answer to resize requests.

#include "app/app_wrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/app/fake_host_environment.h"

namespace plugfw {
namespace {

using test::FakeMidiOutput;
using test::FakeMidiState;

// The host's MIDI output port is whatever the test stores in port; it stays null until set, and
// setting it back to null later shows SendMidiMessage failing.
class RecordingHost : public AppHost {
 public:
  MidiOutput* MidiOutputPort() override { return port; }
  MidiOutput* port = nullptr;
};

// A plug-in on the wrapper: the processor's default copy of inputs to outputs, plus a log of
// the MIDI and SysEx the processor and the editor receive.
class WrappedPlugin : public IAppWrapper {
 public:
  // "2.2-2" gives the four inputs and two outputs the construction test counts; the 300 by 200
  // editor is the size the resize test asks for first.
  static PluginConfig Config(bool sendsMidi) {
    PluginConfig config;
    config.channelIOStr = "2.2-2";
    config.sendsMidiOutput = sendsMidi ? 1 : 0;
    config.editorWidth = 300;
    config.editorHeight = 200;
    return config;
  }
  WrappedPlugin(AppHost* host, bool sendsMidi) : IAppWrapper(InstanceInfo{host}, Config(sendsMidi)) {}

  // Logs data1, then hands the message to the base class; the first test finds the same notes at
  // SendMidiMsgToUI once the processor queues are drained.
  void ProcessMidiMessage(const MidiMessage& message) override {
    processed.push_back(message.data1);
    IAppWrapper::ProcessMidiMessage(message);
  }
  // Logs only the size and does not call the base class.
  void ProcessSysEx(const SysExRef& message) override { sysExSizes.push_back(message.size); }
  void SendMidiMsgToUI(const MidiMessage& message) override { toEditor.push_back(message.data1); }

  std::vector<int32_t> processed;
  std::vector<int32_t> toEditor;
  std::vector<int32_t> sysExSizes;
};

// Only the status and two data bytes leave through the port: the output test expects 0x90, 60 and
// 100, with no trace of the sample offset.
MidiMessage Note(uint8_t number) {
  MidiMessage message;
  message.sampleOffset = 99;
  message.status = 0x90;
  message.data1 = number;
  message.data2 = 100;
  return message;
}

// Inputs read 0.5 and -0.25 on the main pair and 0.9 on the other pair, and outputs start at 7.0,
// so any output value a test checks was written by the block.
struct Block {
  std::vector<double> inLeft, inRight, sideLeft, sideRight, outLeft, outRight;
  explicit Block(int32_t frames)
      : inLeft(frames, 0.5),
        inRight(frames, -0.25),
        sideLeft(frames, 0.9),
        sideRight(frames, 0.9),
        outLeft(frames, 7.0),
        outRight(frames, 7.0) {}
  // The input pointers go main left, main right, then the second pair; frames must not pass the
  // size the Block was made with.
  bool Run(IAppWrapper& plugin, int32_t frames) {
    double* inputs[] = {inLeft.data(), inRight.data(), sideLeft.data(), sideRight.data()};
    double* outputs[] = {outLeft.data(), outRight.data()};
    return plugin.ProcessHostBlock(inputs, outputs, frames);
  }
};

TEST(AppWrapper, ConstructionConnectsEveryChannelAtBlockSize512) {
  WrappedPlugin plugin(nullptr, false);
  EXPECT_EQ(plugin.BlockSize(), 512);
  EXPECT_EQ(plugin.ConnectedChannelCount(IODirection::kInput), 4);
  EXPECT_EQ(plugin.ConnectedChannelCount(IODirection::kOutput), 2);
  EXPECT_EQ(plugin.ApiKind(), kApiKindStandalone);
  EXPECT_TRUE(plugin.HasApiTimer());
}

// The queue takes 32 messages: QueueMidiInput answers true for 0 to 31 and false for 32, and the
// block hands on the 32 kept in arrival order.
TEST(AppWrapper, ThirtyThreeMessagesBetweenBlocksKeepTheFirstThirtyTwoInOrder) {
  WrappedPlugin plugin(nullptr, false);
  for (uint8_t i = 0; i < 33; ++i) EXPECT_EQ(plugin.QueueMidiInput(Note(i)), i < 32) << int(i);
  Block block(64);
  ASSERT_TRUE(block.Run(plugin, 64));
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < 32; ++i) expected.push_back(i);
  EXPECT_EQ(plugin.processed, expected);
  plugin.DrainProcessorQueues();
  EXPECT_EQ(plugin.toEditor, expected);
  // Nothing is handed on twice.
  ASSERT_TRUE(block.Run(plugin, 64));
  EXPECT_EQ(plugin.processed.size(), 32u);
}

TEST(AppWrapper, SysExInputReachesTheProcessorAtTheNextBlock) {
  WrappedPlugin plugin(nullptr, false);
  SysExMessage message;
  message.size = 6;
  // Four SysEx messages fit the queue; the fifth QueueSysExInput answers false and never reaches
  // ProcessSysEx.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(plugin.QueueSysExInput(message), i < 4);
  Block block(16);
  ASSERT_TRUE(block.Run(plugin, 16));
  EXPECT_EQ(plugin.sysExSizes, (std::vector<int32_t>{6, 6, 6, 6}));
}

TEST(AppWrapper, MidiLeavesThroughThePortOnlyWhenTheConfigurationSendsIt) {
  // Both wrappers below share one host and one port, so state.sent collects whatever either of
  // them sends.
  auto shared = std::make_shared<FakeMidiState>();
  const FakeMidiState& state = *shared;
  FakeMidiOutput port(shared);
  RecordingHost host;
  host.port = &port;
  const uint8_t bytes[] = {0xF0, 0x7E, 0x01, 0xF7};
  const SysExRef sysEx{0, 4, bytes};

  // With sendsMidiOutput at 0, SendMidiMessage answers false and the editor's SysEx is dropped,
  // although the host has a port.
  WrappedPlugin quiet(&host, false);
  EXPECT_FALSE(quiet.SendMidiMessage(Note(60)));
  quiet.SendSysExFromUI(sysEx);
  EXPECT_TRUE(state.sent.empty());

  WrappedPlugin sending(&host, true);
  EXPECT_TRUE(sending.SendMidiMessage(Note(60)));
  // Editor SysEx goes out at once, not at the next block.
  sending.SendSysExFromUI(sysEx);
  ASSERT_EQ(state.sent.size(), 2u);
  EXPECT_EQ(state.sent[0], (std::vector<uint8_t>{0x90, 60, 100}));
  EXPECT_EQ(state.sent[1], (std::vector<uint8_t>{0xF0, 0x7E, 0x01, 0xF7}));

  host.port = nullptr;
  EXPECT_FALSE(sending.SendMidiMessage(Note(61)));
}

TEST(AppWrapper, BlocksConvertBothWaysAndUnfedInputsReadSilence) {
  WrappedPlugin plugin(nullptr, false);
  Block block(100);
  ASSERT_TRUE(block.Run(plugin, 100));
  // The outputs hold the main inputs' 0.5 and -0.25, not the 7.0 they started with: the default
  // processing copies each input to its output.
  EXPECT_EQ(block.outLeft[0], 0.5);
  EXPECT_EQ(block.outRight[99], -0.25);

  // A mono device feeds one input: the second reads silence, not the host's buffer.
  plugin.SetHostInputChannels(1);
  Block mono(100);
  ASSERT_TRUE(mono.Run(plugin, 100));
  EXPECT_EQ(plugin.ConnectedChannelCount(IODirection::kInput), 1);
  EXPECT_EQ(mono.outLeft[50], 0.5);
  EXPECT_EQ(mono.outRight[50], 0.0);
}

// 600 frames is past the block size of 512: ProcessHostBlock answers false and both outputs are
// filled with 0.0, checked at the first and last frame.
TEST(AppWrapper, ABlockLongerThan512IsRefusedWithSilence) {
  WrappedPlugin plugin(nullptr, false);
  Block block(600);
  EXPECT_FALSE(block.Run(plugin, 600));
  EXPECT_EQ(block.outLeft[0], 0.0);
  EXPECT_EQ(block.outRight[599], 0.0);
}

// Each request answers false, even the first, which repeats the configured 300 by 200, and the
// asked size is stored all the same.
TEST(AppWrapper, ResizeRequestsStoreANewSizeAndAlwaysAnswerFalse) {
  WrappedPlugin plugin(nullptr, false);
  EXPECT_FALSE(plugin.RequestEditorResize(300, 200));
  EXPECT_EQ(plugin.EditorWidth(), 300);
  EXPECT_FALSE(plugin.RequestEditorResize(640, 480));
  EXPECT_EQ(plugin.EditorWidth(), 640);
  EXPECT_EQ(plugin.EditorHeight(), 480);
}

}  // namespace
}  // namespace plugfw
