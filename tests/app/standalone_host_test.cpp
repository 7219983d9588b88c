// The standalone host over fake devices: start-up with good and bad settings, device fallbacks,
// the stream it asks for, the callback's blocks and fades, the bounded fade-out handshake, failed
// opens and how often they are told, MIDI ports (none at all, missing, present) and incoming MIDI,
// and the device-less modes. A device that stops its stream or stops answering:
// standalone_host_device_trouble_test.cpp.

#include "app/standalone_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "effect/halcyra.h"
#include "effect/param_table.h"
#include "tests/app/fake_host_environment.h"
#include "tests/app/host_test_fixture.h"

namespace plugfw {
namespace {

// A first start over an empty settings file writes the defaults at once: the generic default
// device name, 44100 and MIDI "off". Applying then finds that name among none of the fake devices,
// puts the library's default devices in its place and saves exactly once more, so the rewrite
// count rises by one. The request names those devices by index: capture at 2, output at 0.
TEST_F(HostTest, FirstRunWritesDefaultsThenReplacesUnknownDevicesByTheDefaults) {
  StandaloneHost& h = Start();
  EXPECT_EQ(state.settings.Get("audio", "indev"), "Default Device");
  EXPECT_EQ(state.settings.Get("audio", "sr"), "44100");
  EXPECT_EQ(state.settings.Get("midi", "indev"), "off");
  const int32_t rewrites = state.settings.rewrites;
  ASSERT_TRUE(h.ApplyAudioSettings());
  EXPECT_EQ(state.settings.rewrites, rewrites + 1);
  EXPECT_EQ(state.settings.Get("audio", "indev"), "Primary Sound Capture Driver");
  EXPECT_EQ(state.settings.Get("audio", "outdev"), "Primary Sound Driver");
  EXPECT_EQ(state.audio.lastRequest.inputDevice, 2u);
  EXPECT_EQ(state.audio.lastRequest.outputDevice, 0u);
  EXPECT_TRUE(h.IsStreamRunning());
  // A successful apply makes the last applied settings equal the current ones; the failure cases
  // below check that a failed apply leaves them untouched.
  EXPECT_TRUE(h.LastAppliedSettings().Equals(h.CurrentSettings()));
}

// Stored device names are matched against the fake list ("Line In" is index 3, "Speakers" index
// 1). The request asks for two input and two output channels, and the plugin is told the same
// input count the stream carries.
TEST_F(HostTest, TheStreamCapturesOnlyTheMainPairOrOneMonoChannel) {
  state.settings.Set("audio", "indev", "Line In");
  state.settings.Set("audio", "outdev", "Speakers");
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  EXPECT_EQ(state.audio.lastRequest.inputDevice, 3u);
  EXPECT_EQ(state.audio.lastRequest.outputDevice, 1u);
  EXPECT_EQ(state.audio.lastRequest.inputChannels, 2);
  EXPECT_EQ(state.audio.lastRequest.outputChannels, 2);
  EXPECT_EQ(state.audio.lastRequest.deviceBuffers, 0);
  EXPECT_EQ(h.Plugin().HostInputChannels(), 2);

  // Switching to a mono input device shrinks both the request and the plugin's input count to one,
  // so the two never disagree.
  h.CurrentSettings().audioInputDevice.Set("Mono Mic");
  ASSERT_TRUE(h.ApplyAudioSettings());
  EXPECT_EQ(state.audio.lastRequest.inputChannels, 1);
  EXPECT_EQ(h.Plugin().HostInputChannels(), 1);
}

// Stored channel numbers are one-based while the request's first channel is zero-based: inputs 3
// and 4 give inputFirstChannel 2, outputs 5 and 6 give outputFirstChannel 4, and each side still
// carries a pair.
TEST_F(HostTest, TheStreamCarriesTheChosenChannelPairs) {
  state.audio.devices.push_back(Device("Interface", 4, 6));
  state.settings.Set("audio", "indev", "Interface");
  state.settings.Set("audio", "outdev", "Interface");
  state.settings.Set("audio", "in1", "3");
  state.settings.Set("audio", "in2", "4");
  state.settings.Set("audio", "out1", "5");
  state.settings.Set("audio", "out2", "6");
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  const AudioStreamRequest& request = state.audio.lastRequest;
  EXPECT_EQ(request.inputFirstChannel, 2);
  EXPECT_EQ(request.inputChannels, 2);
  EXPECT_EQ(request.outputFirstChannel, 4);
  EXPECT_EQ(request.outputChannels, 2);

  // The pairs of a device that has gone go with it: the default device plays from its first.
  h.CurrentSettings().audioInputDevice.Set("Unplugged");
  h.CurrentSettings().audioOutputDevice.Set("Unplugged");
  // request is a reference to state.audio.lastRequest, so after this apply it reads the new
  // request. The stored pairs are rewritten to the first pair, one-based "1" and "2".
  ASSERT_TRUE(h.ApplyAudioSettings());
  EXPECT_EQ(request.inputFirstChannel, 0);
  EXPECT_EQ(request.outputFirstChannel, 0);
  EXPECT_EQ(state.settings.Get("audio", "in1"), "1");
  EXPECT_EQ(state.settings.Get("audio", "out2"), "2");
}

// A pair the device does not have would play nothing or half of it (a pair from a stereo
// device's second channel put the left side nowhere and garbled the right): it moves to the
// device's first pair, the user is told once, and the file holds what plays.
TEST_F(HostTest, AStoredPairTheDeviceCannotCarryFallsBackToItsFirstPair) {
  // Builds the one line told for each pair the device lacks; a case with both sides wrong joins
  // two of these with a newline into one error.
  const auto told = [](const char* pair) {
    return std::string(pair) + " of the settings are not on Interface: its first channels are used instead.";
  };
  struct Case {
    const char* what;
    int32_t deviceChannels;
    const char* in1;
    const char* in2;
    const char* out1;
    const char* out2;
    int32_t inputFirst;
    int32_t inputCount;
    int32_t outputFirst;
    std::vector<std::string> errors;
  };
  // Each row gives the device's channel count, the four stored channel numbers, the expected
  // zero-based first channels, the input count and what is told. For example, on four channels
  // inputs 4 and 5 run past the end and fall back to first channel 0, while outputs 3 and 4 fit
  // and stay at first channel 2. Inputs 1 and 4 are not neighbours and fall back too. A mono
  // device's stored 1 and 2 become its single channel, with nothing told.
  const Case cases[] = {
      {"input past a stereo device",
       2,
       "3",
       "4",
       "1",
       "2",
       0,
       2,
       0,
       {"HALCYRA: " + told("Input channels 3 and 4")}},
      {"output past a stereo device",
       2,
       "1",
       "2",
       "3",
       "4",
       0,
       2,
       0,
       {"HALCYRA: " + told("Output channels 3 and 4")}},
      {"output from a stereo device's second channel",
       2,
       "1",
       "2",
       "2",
       "3",
       0,
       2,
       0,
       {"HALCYRA: " + told("Output channels 2 and 3")}},
      {"input from a four-channel device's last",
       4,
       "4",
       "5",
       "3",
       "4",
       0,
       2,
       2,
       {"HALCYRA: " + told("Input channels 4 and 5")}},
      {"a pair that is no pair",
       4,
       "1",
       "4",
       "1",
       "2",
       0,
       2,
       0,
       {"HALCYRA: " + told("Input channels 1 and 4")}},
      {"both at once, told together",
       2,
       "3",
       "4",
       "5",
       "6",
       0,
       2,
       0,
       {"HALCYRA: " + told("Input channels 3 and 4") + "\n" + told("Output channels 5 and 6")}},
      {"a pair the device has stays", 4, "3", "4", "3", "4", 2, 2, 2, {}},
      {"a mono device's pair is its one channel", 1, "1", "2", "1", "2", 0, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.errors.clear();
    // A fresh settings file for each case, so values one case mended cannot carry into the next.
    state.settings = test::FakeSettingsFile{};
    // The output side gets at least two channels, so outputChannels is 2 in every case, even on
    // the mono device.
    state.audio.devices = {Device("Interface", c.deviceChannels, std::max(c.deviceChannels, 2), true, true)};
    state.settings.Set("audio", "indev", "Interface");
    state.settings.Set("audio", "outdev", "Interface");
    state.settings.Set("audio", "in1", c.in1);
    state.settings.Set("audio", "in2", c.in2);
    state.settings.Set("audio", "out1", c.out1);
    state.settings.Set("audio", "out2", c.out2);
    // Both starts expect the same single list of errors: the second start reads the file the first
    // one mended and tells nothing more.
    for (int32_t start = 0; start < 2; ++start) {  // the second start finds the file mended
      StandaloneHost& h = Start();
      ASSERT_TRUE(h.ApplyAudioSettings());
      const AudioStreamRequest& request = state.audio.lastRequest;
      EXPECT_EQ(request.inputFirstChannel, c.inputFirst);
      EXPECT_EQ(request.inputChannels, c.inputCount);
      EXPECT_EQ(request.outputFirstChannel, c.outputFirst);
      EXPECT_EQ(request.outputChannels, 2);
      EXPECT_EQ(state.errors, c.errors);
      // The file holds the channels that play, one-based: a zero-based first channel of 2 is saved
      // as "3" and "4".
      EXPECT_EQ(state.settings.Get("audio", "in1"), std::to_string(c.inputFirst + 1));
      EXPECT_EQ(state.settings.Get("audio", "in2"), std::to_string(c.inputFirst + 2));
      EXPECT_EQ(state.settings.Get("audio", "out1"), std::to_string(c.outputFirst + 1));
      EXPECT_EQ(state.settings.Get("audio", "out2"), std::to_string(c.outputFirst + 2));
      StandaloneHost::Destroy();
    }
  }
}

// A one-channel output device cannot carry the stereo output, so the apply fails before any open
// is tried (opens stays 0) and the generic open error is told.
TEST_F(HostTest, TheOutputOpensWithBothChannelsOrNotAtAll) {
  state.audio.devices.push_back(Device("Mono Speaker", 0, 1));
  state.settings.Set("audio", "outdev", "Mono Speaker");
  StandaloneHost& h = Start();
  EXPECT_FALSE(h.ApplyAudioSettings());
  EXPECT_EQ(state.audio.opens, 0);
  EXPECT_EQ(state.errors,
            std::vector<std::string>{"Error: The audio devices could not be opened with these settings"});
}

TEST_F(HostTest, APrefixedDeviceIsSavedWithoutPrefixAndFoundAgainNextStart) {
  // Started once with the prefixed name, which falls back to the default; the second start then
  // picks the device the way the preferences would.
  state.settings.Set("audio", "indev", "Capture: Line In");  // the library's full name matches nothing
  Start().ApplyAudioSettings();
  StandaloneHost::Destroy();
  // The user picks the prefixed device; its name is saved, read back and matched.
  StandaloneHost& h = Start();
  AudioDeviceId lineIn = 0;
  ASSERT_TRUE(h.FindAudioDevice("Line In", true, lineIn));
  // GetAudioDeviceName gives the name without its prefix, and that is what is written and later
  // matched back to index 3.
  h.CurrentSettings().audioInputDevice.Set(h.GetAudioDeviceName(lineIn).c_str());
  h.WriteSettings();
  EXPECT_EQ(state.settings.Get("audio", "indev"), "Line In");
  StandaloneHost::Destroy();
  StandaloneHost& again = Start();
  ASSERT_TRUE(again.ApplyAudioSettings());
  EXPECT_EQ(state.audio.lastRequest.inputDevice, 3u);
  EXPECT_STREQ(again.CurrentSettings().audioInputDevice.Get(), "Line In");
  // An older file that kept the blank after the colon matches too.
  AudioDeviceId found = 0;
  // A stored name with a leading blank finds the same device, index 3.
  EXPECT_TRUE(again.FindAudioDevice(" Line In", true, found));
  EXPECT_EQ(found, 3u);
}

// The only device is an output and none is the default: the apply fails, exactly one error is told
// and no stream is opened.
TEST_F(HostTest, WithoutADefaultDeviceTheUserIsToldAndNoStreamOpens) {
  state.audio.devices = {Device("Speakers", 0, 2)};
  StandaloneHost& h = Start();
  EXPECT_FALSE(h.ApplyAudioSettings());
  ASSERT_EQ(state.errors.size(), 1u);
  EXPECT_EQ(state.errors[0], "Error: Please check the audio settings");
  EXPECT_EQ(state.audio.opens, 0);
}

// Neither a failed open nor a failed start changes the last applied settings. After a failed start
// the fake device is closed again, so no half-opened stream is left behind.
TEST_F(HostTest, AFailedOpenOrStartLeavesNoStreamAndTheLastAppliedSettings) {
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  const DeviceSettings applied = h.LastAppliedSettings();

  h.CurrentSettings().sampleRate = 96000;
  state.audio.openSucceeds = false;
  EXPECT_FALSE(h.ApplyAudioSettings());
  EXPECT_FALSE(h.IsStreamRunning());
  EXPECT_TRUE(h.LastAppliedSettings().Equals(applied));

  state.audio.openSucceeds = true;
  state.audio.startSucceeds = false;
  EXPECT_FALSE(h.ApplyAudioSettings());
  EXPECT_FALSE(state.audio.open);
  EXPECT_TRUE(h.LastAppliedSettings().Equals(applied));
}

// Three buffers of 1000, 1000 and 256 frames count 2256 frames. The output holds one block per
// channel, so the second channel of the 256-frame buffer starts at index 256. By that buffer the
// fade-in and the bypass smoothing are over, and the 0.5 input comes out unchanged.
TEST_F(HostTest, TheCallbackRunsEveryFrameFromTheFirstAndFadesTheFirstBufferIn) {
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  // Bypassed, the effect passes its input through, so the ramps are visible as they are.
  h.Plugin().GetParam(halcyra::kParamBypass)->Set(1.0);
  std::vector<double> output, input;
  for (uint32_t frames : {1000u, 1000u, 256u}) {
    input.assign(static_cast<size_t>(frames) * 2, 0.5);
    state.audio.RunCallback(output, input, frames);
  }
  EXPECT_EQ(h.FramesProcessed(), 2256u);
  EXPECT_TRUE(h.CallbackSeen());
  // The last buffer is past the fade-in and the bypass smoothing: input through on both channels.
  EXPECT_NEAR(output[0], 0.5, 1e-6);
  EXPECT_NEAR(output[255], 0.5, 1e-6);
  EXPECT_NEAR(output[256 + 255], 0.5, 1e-6);
}

// In the first 512-frame buffer, sample 0 of each channel (indices 0 and 512) is exactly zero and
// the level grows toward the end: the fade-in ramp.
TEST_F(HostTest, TheFirstBufferOfAStreamStartsFromSilence) {
  StandaloneHost& h = Start();
  h.Plugin().GetParam(halcyra::kParamBypass)->Set(1.0);
  ASSERT_TRUE(h.ApplyAudioSettings());
  std::vector<double> output, input(1024, 0.5);
  state.audio.RunCallback(output, input, 512);
  EXPECT_EQ(output[0], 0.0);
  EXPECT_EQ(output[512], 0.0);
  EXPECT_LT(std::fabs(output[10]), std::fabs(output[500]));
}

// A real thread plays the device, calling back with 256-frame buffers every 200 microseconds until
// RunCallback returns false once the stream is gone. After 20 buffers (5120 frames) CloseAudio
// runs the fade-out. Buffers are kept only once AudioDone reports true: the first of them is the
// faded one, from above 0.1 down to exactly zero, and every later one is silence. One abort closes
// the stream.
TEST_F(HostTest, FadeOutHandshakeWithALiveDeviceThreadEndsAtZeroThenSilence) {
  StandaloneHost& h = Start();
  h.Plugin().GetParam(halcyra::kParamBypass)->Set(1.0);
  ASSERT_TRUE(h.ApplyAudioSettings());
  // Real sleeping lets the host's fade wait give the device thread time to deliver the faded
  // buffer.
  state.realSleep = true;
  std::vector<std::vector<double>> buffers;
  std::thread device([&] {
    std::vector<double> output, input;
    for (;;) {
      input.assign(2 * 256, 0.5);
      if (!state.audio.RunCallback(output, input, 256)) break;
      if (h.AudioDone()) buffers.push_back(output);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  while (h.FramesProcessed() < 256 * 20) std::this_thread::yield();
  h.CloseAudio();
  device.join();
  EXPECT_EQ(state.audio.aborts, 1);
  EXPECT_FALSE(state.audio.open);
  ASSERT_FALSE(buffers.empty());
  // The faded buffer ends at exactly 0; any buffer after it is all zeros.
  EXPECT_EQ(buffers[0][255], 0.0);
  EXPECT_GT(buffers[0][0], 0.1);
  for (size_t b = 1; b < buffers.size(); ++b) {
    for (double sample : buffers[b]) ASSERT_EQ(sample, 0.0);
  }
}

// A device that answers its calls but never calls back: the fade-out wait is bounded, then the
// stream is aborted anyway.
TEST_F(HostTest, ASilentDeviceDoesNotHangClosing) {
  // An 8192-frame buffer and no callbacks at all: the host sleeps a positive time no longer than
  // kFadeWaitMaxMs, then aborts once. The device still answered its calls, so audio is not counted
  // as lost.
  state.settings.Set("audio", "buffer", "8192");
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  h.CloseAudio();
  EXPECT_GT(state.sleptMs, 0);
  EXPECT_LE(state.sleptMs, StandaloneHost::kFadeWaitMaxMs);
  EXPECT_EQ(state.audio.aborts, 1);
  EXPECT_FALSE(state.audio.open);
  EXPECT_FALSE(h.AudioLost());
}

// Failures are told once each until a stream starts, not only the last one.
TEST_F(HostTest, EachFailureIsToldOnceUntilAStreamStarts) {
  // The default 512 frames and then 1024 each fail and are each told once. Trying 512, 1024 and
  // 512 again tells nothing more, so the count stays 2. After a stream starts, the next failure is
  // news: 3.
  state.audio.openSucceeds = false;
  StandaloneHost& h = Start();
  const std::string failed = std::string("Error: ") + StandaloneHost::kStreamFailedText;
  EXPECT_FALSE(h.ApplyAudioSettings());
  h.CurrentSettings().bufferSize = 1024;
  EXPECT_FALSE(h.ApplyAudioSettings());
  EXPECT_EQ(state.errors, (std::vector<std::string>{failed, failed}));
  for (int32_t frames : {512, 1024, 512}) {
    h.CurrentSettings().bufferSize = frames;
    EXPECT_FALSE(h.ApplyAudioSettings());
  }
  EXPECT_EQ(state.errors.size(), 2u);

  state.audio.openSucceeds = true;
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.audio.openSucceeds = false;
  h.CurrentSettings().bufferSize = 1024;
  EXPECT_FALSE(h.ApplyAudioSettings());
  EXPECT_EQ(state.errors.size(), 3u);
}

// On start each bad value becomes its default: driver 7 becomes 0, the huge rate 44100, the
// negative buffer 512, the non-numeric channel 1 and MIDI channel 99 becomes 0. The unknown key is
// dropped ("<missing>" is how the fake reports an absent key). The empty and the 5000-character
// device names match nothing and are replaced on apply.
TEST_F(HostTest, BadSettingsNeverStopAStartAndTheFileIsRewrittenSanely) {
  state.settings.Set("audio", "driver", "7");
  state.settings.Set("audio", "sr", "1000000000");
  state.settings.Set("audio", "buffer", "-3");
  state.settings.Set("audio", "in1", "zero");
  state.settings.Set("audio", "indev", "");
  state.settings.Set("audio", "outdev", std::string(5000, 'x'));
  state.settings.Set("midi", "inchan", "99");
  state.settings.Set("midi", "stray", "1");
  StandaloneHost& h = Start();
  EXPECT_EQ(state.settings.Get("audio", "driver"), "0");
  EXPECT_EQ(state.settings.Get("audio", "sr"), "44100");
  EXPECT_EQ(state.settings.Get("audio", "buffer"), "512");
  EXPECT_EQ(state.settings.Get("audio", "in1"), "1");
  EXPECT_EQ(state.settings.Get("midi", "inchan"), "0");
  EXPECT_EQ(state.settings.Get("midi", "stray"), "<missing>");
  ASSERT_TRUE(h.ApplyAudioSettings());
  EXPECT_EQ(state.settings.Get("audio", "indev"), "Primary Sound Capture Driver");
  EXPECT_EQ(state.settings.Get("audio", "outdev"), "Primary Sound Driver");
  EXPECT_EQ(state.audio.lastRequest.sampleRate, 44100);
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 512u);
}

TEST_F(HostTest, ASaveThatFailsIsToldOnceAndTheFileKeepsWhatItHeld) {
  state.settings.Set("audio", "sr", "48000");
  // The start's own save fails and is told once. The apply's save and the explicit WriteSettings
  // fail as well, yet nothing more is told and the file still holds exactly what it held before.
  state.settings.failingWrite = 0;
  const auto before = state.settings.values;
  StandaloneHost& h = Start();  // the start's own save
  const std::vector<std::string> told = {
      "Error: The settings could not be saved to fake/settings.ini. Audio and MIDI choices made now are lost "
      "when HALCYRA ends."};
  EXPECT_EQ(state.errors, told);
  ASSERT_TRUE(h.ApplyAudioSettings());  // the default devices replace the unknown ones: another save
  h.CurrentSettings().bufferSize = 1024;
  EXPECT_FALSE(h.WriteSettings());  // as after OK in the preferences
  EXPECT_EQ(state.errors, told);
  EXPECT_EQ(state.settings.values, before);

  // Once a save works again, a new failure is news.
  state.settings.failingWrite = -1;
  EXPECT_TRUE(h.WriteSettings());
  EXPECT_EQ(state.settings.Get("audio", "buffer"), "1024");
  state.settings.failingWrite = 3;
  EXPECT_FALSE(h.WriteSettings());
  EXPECT_EQ(state.errors.size(), 2u);
}

// Without a settings folder the message names no path, and it is told only once across the apply's
// save and the explicit one.
TEST_F(HostTest, WithoutASettingsFolderTheUserIsToldOnceThatNothingIsSaved) {
  state.hasSettingsFolder = false;
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());  // the default devices replace the unknown ones
  EXPECT_FALSE(h.WriteSettings());
  EXPECT_EQ(state.errors, std::vector<std::string>{"Error: The settings could not be saved. Audio and MIDI "
                                                   "choices made now are lost when HALCYRA ends."});
}

// With no ports the list is just "off" at index 0 and the saved "Keyboard" is not found (-1). The
// saved port becomes "off" both in memory and in the file, and no input port is open (-1).
TEST_F(HostTest, ZeroMidiPortsTurnASavedPortOffAndKeepWorking) {
  state.settings.Set("midi", "indev", "Keyboard");
  state.settings.Set("midi", "outdev", "off");
  StandaloneHost& h = Start();
  EXPECT_EQ(h.MidiPortNames(MidiDirection::kInput), (std::vector<std::string>{"off"}));
  EXPECT_EQ(h.FindMidiPort(MidiDirection::kInput, "off"), 0);
  EXPECT_EQ(h.FindMidiPort(MidiDirection::kInput, "Keyboard"), -1);
  EXPECT_STREQ(h.CurrentSettings().midiInputPort.Get(), "off");
  EXPECT_EQ(state.settings.Get("midi", "indev"), "off");
  EXPECT_EQ(state.midi.openInputPort, -1);
}

// The names list puts "off" first, so the library's port index is one less than the list position:
// "Keyboard" is opened as port 1. Selecting "off" closes the input again (-1).
TEST_F(HostTest, SavedPortsThatExistAreOpenedByIndex) {
  state.midi.inputPorts = {"Loop A", "Keyboard"};
  state.midi.outputPorts = {"Synth"};
  state.settings.Set("midi", "indev", "Keyboard");
  state.settings.Set("midi", "outdev", "Synth");
  StandaloneHost& h = Start();
  EXPECT_EQ(h.MidiPortNames(MidiDirection::kInput), (std::vector<std::string>{"off", "Loop A", "Keyboard"}));
  EXPECT_EQ(state.midi.openInputPort, 1);
  EXPECT_EQ(state.midi.inputPortName, "RtMidi Input");
  EXPECT_EQ(state.midi.openOutputPort, 0);
  EXPECT_TRUE(h.SelectMidiPort(MidiDirection::kInput, "off"));
  EXPECT_EQ(state.midi.openInputPort, -1);
}

// When the MIDI library cannot be made, selecting a port fails and the saved name stays in the
// file for a later run.
TEST_F(HostTest, WithoutMidiLibraryTheSavedPortsStay) {
  state.midi.createFails = true;
  state.settings.Set("midi", "indev", "Keyboard");
  StandaloneHost& h = Start();
  EXPECT_FALSE(h.SelectMidiPort(MidiDirection::kInput, "Keyboard"));
  EXPECT_EQ(state.settings.Get("midi", "indev"), "Keyboard");
}

// Start(true) is the device-less mode: applying reports success without making an audio or MIDI
// object, and the file is never rewritten, bad values and all. In memory the sample rate still
// falls back to 44100 and the MIDI name is kept.
TEST_F(HostTest, NoIoTouchesNoDeviceAndWritesNothing) {
  state.settings.Set("midi", "indev", "Keyboard");
  state.settings.Set("audio", "indev", "Gone");
  state.settings.Set("audio", "sr", "garbage");
  StandaloneHost& h = Start(true);
  EXPECT_TRUE(h.ApplyAudioSettings());
  EXPECT_EQ(state.audioCreations, 0);
  EXPECT_EQ(state.midi.creations, 0);
  EXPECT_EQ(state.settings.rewrites, 0);
  EXPECT_EQ(state.settings.Get("midi", "indev"), "Keyboard");
  EXPECT_STREQ(h.CurrentSettings().midiInputPort.Get(), "Keyboard");
  EXPECT_EQ(h.CurrentSettings().sampleRate, 44100);
}

// Setting a screenshot path before Init gives the same device-less run: no device object of either
// kind and no save.
TEST_F(HostTest, ScreenshotModeIsDeviceLessToo) {
  host = StandaloneHost::Create(std::make_unique<test::FakeHostEnvironment>(state));
  ASSERT_NE(host, nullptr);
  host->SetScreenshotPath("shot.png");
  ASSERT_TRUE(host->Init());
  EXPECT_TRUE(host->ApplyAudioSettings());
  EXPECT_EQ(state.audioCreations + state.midi.creations + state.settings.rewrites, 0);
}

// A 3-byte note and a 2-byte channel pressure are queued as messages; the zero-length call is
// dropped, leaving 2. The 600-byte message is not queued as sysex, while the 5-byte one framed by
// 0xF0 and 0xF7 is.
TEST_F(HostTest, IncomingMidiBecomesMessagesOrSysExOrIsDropped) {
  state.midi.inputPorts = {"Keyboard"};
  StandaloneHost& h = Start();
  ASSERT_NE(state.midi.callback, nullptr);
  const uint8_t note[] = {0x90, 60, 100};
  const uint8_t pressure[] = {0xD0, 42};
  std::vector<uint8_t> longSysEx(600, 0x11);
  const uint8_t shortSysEx[] = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
  state.midi.callback(note, 3, state.midi.userData);
  state.midi.callback(pressure, 2, state.midi.userData);
  state.midi.callback(note, 0, state.midi.userData);
  EXPECT_EQ(h.Plugin().PendingMidiInput(), 2);
  state.midi.callback(longSysEx.data(), longSysEx.size(), state.midi.userData);
  EXPECT_EQ(h.Plugin().PendingSysExInput(), 0);
  state.midi.callback(shortSysEx, sizeof shortSysEx, state.midi.userData);
  EXPECT_EQ(h.Plugin().PendingSysExInput(), 1);
  // The next block takes everything queued.
  ASSERT_TRUE(h.ApplyAudioSettings());
  std::vector<double> output, input;
  state.audio.RunCallback(output, input, 64);
  EXPECT_EQ(h.Plugin().PendingMidiInput(), 0);
  EXPECT_EQ(h.Plugin().PendingSysExInput(), 0);
}

}  // namespace
}  // namespace plugfw
