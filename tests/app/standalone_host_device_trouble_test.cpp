// The standalone host when its audio device goes wrong, over fake devices: a stream the library
// stops by itself (told once, with the device's reason), a device that stops answering (closing,
// opening and starting within the device's bound, the library left alone while the call it
// stopped in has not returned, a restart told once), and MIDI left alone after a loss until the
// device answers again. Every case that lets a call go waits for it to come back before it ends,
// so that nothing of it reaches the next case.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/standalone_host.h"
#include "tests/app/fake_host_environment.h"
#include "tests/app/host_test_fixture.h"

namespace plugfw {
namespace {

using test::FakeEnvironmentState;

constexpr int64_t kHangingLookMs = FakeEnvironmentState::kHangingLookMs;
const std::string kStoppedError = std::string("Error: ") + StandaloneHost::kDeviceStoppedText;
const std::string kRestartError = std::string("Error: ") + StandaloneHost::kRestartNeededText;

// A call into the system fails while the stream plays (an interface unplugged, a driver that
// gives up): the library stops the stream on its own thread and reports why. The user is told
// once for the stop, however many lines the library wrote, with the device's own words when its
// message has them; the line on standard error stays. A new stream that stops again is told again.
TEST_F(HostTest, AStreamTheLibraryStopsByItselfIsToldOnceWithTheDevicesReason) {
  struct Case {
    const char* first;
    const char* second;
    const char* told;
  };
  const Case cases[] = {
      {"RtApiDs::callbackEvent: error (No driver) getting current write position!",
       "RtApiDs::callbackEvent: error (No driver) getting current read position!",
       "Error: Audio stopped: the audio output device reported \"No driver\". "
       "Press Apply in Preferences to start it again."},
      {"RtApiDs::callbackEvent: error (Buffer lost) getting current read position!",
       "RtApiDs::callbackEvent: error (Buffer lost) unlocking capture buffer!",
       "Error: Audio stopped: the audio input device reported \"Buffer lost\". "
       "Press Apply in Preferences to start it again."},
      {"RtApiDs::callbackEvent: the stream stopped!", "",
       "Error: Audio stopped: the audio device failed. Press Apply in Preferences to start it again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    StandaloneHost& h = Start();
    ASSERT_TRUE(h.ApplyAudioSettings());
    state.errors.clear();
    h.WatchStream();
    EXPECT_TRUE(state.errors.empty());

    testing::internal::CaptureStderr();
    state.audio.StopByItself(c.first);
    if (*c.second != '\0') state.audio.StopByItself(c.second);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(std::string("errorCallback: ") + c.first), std::string::npos) << printed;
    for (int32_t look = 0; look < 3; ++look) h.WatchStream();
    EXPECT_EQ(state.errors, std::vector<std::string>{c.told});
    EXPECT_FALSE(h.IsStreamRunning());
    EXPECT_FALSE(h.AudioLost());

    h.CurrentSettings().bufferSize = 1024;
    ASSERT_TRUE(h.ApplyAudioSettings());
    h.WatchStream();
    state.audio.StopByItself(c.first);
    h.WatchStream();
    EXPECT_EQ(state.errors, (std::vector<std::string>{c.told, c.told}));
    StandaloneHost::Destroy();
  }
}

// Quitting soon after such a stop, before anything looked: the stream no longer plays, so there is
// no fade to wait for, and nothing is told to a user who is leaving.
TEST_F(HostTest, QuitDoesNotWaitAFadeForAStreamTheLibraryStopped) {
  state.settings.Set("audio", "buffer", "8192");
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.errors.clear();
  state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  StandaloneHost::Destroy();
  EXPECT_EQ(state.sleptMs, 0);
  EXPECT_FALSE(state.audio.open);
  EXPECT_TRUE(state.errors.empty());
}

// Failures of the device's own calls are told as the stream's road tells them; the errors the
// library reports with them are no stop of a stream that played, and are not the reason told for
// a stop that comes later. Whether the stream runs is a query: only a look learns a stop.
TEST_F(HostTest, AnErrorOfACallTheHostMadeIsNoStopToTell) {
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.audio.startSucceeds = false;
  h.CurrentSettings().bufferSize = 1024;
  EXPECT_FALSE(h.ApplyAudioSettings());
  state.audio.openSucceeds = false;
  h.CurrentSettings().bufferSize = 2048;
  EXPECT_FALSE(h.ApplyAudioSettings());
  h.WatchStream();
  EXPECT_EQ(state.errors,
            (std::vector<std::string>{"Error: " + std::string(StandaloneHost::kStreamFailedText),
                                      "Error: " + std::string(StandaloneHost::kStreamFailedText)}));

  state.errors.clear();
  state.audio.startSucceeds = true;
  state.audio.openSucceeds = true;
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.audio.probeError = "RtApiDs::getDeviceInfo: error (Device busy) opening output device!";
  h.ProbeAudioDevices();
  state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  EXPECT_TRUE(h.IsStreamRunning());
  h.LearnStreamStop();
  EXPECT_FALSE(h.IsStreamRunning());
  h.WatchStream();
  EXPECT_EQ(state.errors, std::vector<std::string>{"Error: Audio stopped: the audio output device reported "
                                                   "\"No driver\". Press Apply in Preferences to start it "
                                                   "again."});
}

// A box of another operation is up (here a settings file that cannot be saved, as a saved MIDI
// port that has gone is put to "off"): the timer that runs inside its loop does not look at the
// stream, and what the operation goes on with after the box stands as it found it. The stop is
// told by the next look after it.
TEST_F(HostTest, TheWatchWaitsForAnOperationWhoseBoxIsUp) {
  state.midi.inputPorts = {"Keys"};
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.errors.clear();
  state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  state.hasSettingsFolder = false;
  std::vector<size_t> toldInsideTheBox;
  state.duringBox = [&] {
    h.WatchStream();
    toldInsideTheBox.push_back(state.errors.size());
  };
  EXPECT_TRUE(h.SelectMidiPort(MidiDirection::kInput, "Gone"));
  state.duringBox = nullptr;
  EXPECT_EQ(toldInsideTheBox, std::vector<size_t>{1});
  ASSERT_EQ(state.errors.size(), 1u);
  h.WatchStream();
  ASSERT_EQ(state.errors.size(), 2u);
  EXPECT_NE(state.errors[1].find("Audio stopped"), std::string::npos) << state.errors[1];
}

// The device stops answering as DirectSound does when its sound server stops: the abort waits
// for good on the stream's lock, which the stalled device thread holds. Closing ends within the
// fade-out wait and the device's bound on the fake clock; the device is let go, never waited on
// again, and the user is told once that audio is off.
TEST_F(HostTest, AStalledDeviceDoesNotHangClosing) {
  state.settings.Set("audio", "buffer", "8192");
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.audio.Stall();
  const int64_t before = state.NowMs();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { h.CloseAudio(); }));
  const int64_t waited = state.NowMs() - before;
  EXPECT_GE(waited, StandaloneHost::kDeviceAnswerLimitMs);
  EXPECT_LE(waited, StandaloneHost::kFadeWaitMaxMs + StandaloneHost::kDeviceAnswerLimitMs + kHangingLookMs);
  EXPECT_TRUE(h.AudioLost());
  EXPECT_FALSE(h.IsStreamRunning());

  const int64_t lost = state.NowMs();
  EXPECT_FALSE(h.ApplyAudioSettings());
  h.CloseAudio();
  EXPECT_EQ(state.NowMs(), lost);
  EXPECT_EQ(state.errors, std::vector<std::string>{kStoppedError});
}

// The sound server dies under a running stream and a new one starts: the call the device stopped
// in never returns, and holds the library, so that anything new of it would wait behind it (or,
// with DirectSound, open a stream on the same dead device that never plays). Asked for audio
// again, the host answers at once, makes no new device (no new thread, no wait) and tells once
// that audio comes back with the next start. Once the call returns, audio plays again.
TEST_F(HostTest, WhileTheCallTheDeviceStoppedInHasNotReturnedAudioIsNotTriedAgainAndARestartIsToldOnce) {
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  state.audio.Stall();
  h.CurrentSettings().bufferSize = 1024;
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_FALSE(h.ApplyAudioSettings()); }));
  ASSERT_TRUE(h.AudioLost());
  EXPECT_EQ(state.errors, std::vector<std::string>{kStoppedError});

  const int64_t lost = state.NowMs();
  const int32_t creations = state.audioCreations;
  for (int32_t frames : {512, 1024, 512}) {  // each as the preferences try: a new object, then the stream
    h.CurrentSettings().bufferSize = frames;
    ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] {
      h.CreateAudio();
      h.ProbeAudioDevices();
      EXPECT_FALSE(h.ApplyAudioSettings());
    }));
  }
  EXPECT_EQ(state.NowMs(), lost);
  EXPECT_EQ(state.audioCreations, creations);
  EXPECT_EQ(BoundedAudioDevice::ThreadsLeftWaiting(), 1);
  EXPECT_EQ(state.errors, (std::vector<std::string>{kStoppedError, kRestartError}));

  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  h.CreateAudio();
  h.ProbeAudioDevices();
  ASSERT_TRUE(h.ApplyAudioSettings());
  EXPECT_TRUE(h.IsStreamRunning());
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 512u);
  EXPECT_EQ(state.errors.size(), 2u);
}

// Each way a device can stop answering under a new stream: the road returns within the bounds,
// the device is let go and the user is told once.
TEST_F(HostTest, ANewStreamOnADeviceThatStopsAnsweringEndsWithinTheBound) {
  struct Case {
    const char* what;
    std::function<void(test::FakeAudioState&)> hang;
  };
  const Case cases[] = {
      {"the device stalls while the old stream runs", [](test::FakeAudioState& audio) { audio.Stall(); }},
      {"opening hangs", [](test::FakeAudioState& audio) { audio.openHangs = true; }},
      {"starting hangs", [](test::FakeAudioState& audio) { audio.startHangs = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandaloneHost& h = Start();
    ASSERT_TRUE(h.ApplyAudioSettings());
    state.errors.clear();
    c.hang(state.audio);
    h.CurrentSettings().bufferSize = 1024;
    const int64_t before = state.NowMs();
    ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_FALSE(h.ApplyAudioSettings()); }));
    EXPECT_LE(state.NowMs() - before,
              StandaloneHost::kFadeWaitMaxMs + StandaloneHost::kDeviceAnswerLimitMs + kHangingLookMs);
    EXPECT_TRUE(h.AudioLost());
    EXPECT_EQ(state.errors, std::vector<std::string>{kStoppedError});
    StandaloneHost::Destroy();
    ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  }
}

// A start while the sound server does not answer (probing the devices waits on it): the host is
// ready within the bound, without devices and without touching MIDI (whose library may wait on
// the same driver), keeping the saved port, and the stream's road says so once. Once the device
// answers, a new audio object - what choosing in the preferences makes - plays again.
TEST_F(HostTest, AStartOnAStalledDeviceIsReadyWithinTheBoundAndPlaysOnceItAnswers) {
  state.midi.inputPorts = {"Keys"};
  state.settings.Set("midi", "indev", "Keys");
  state.audio.Stall();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { Start(); }));
  EXPECT_LE(state.NowMs(), StandaloneHost::kDeviceAnswerLimitMs + kHangingLookMs);
  EXPECT_TRUE(host->AudioLost());
  EXPECT_TRUE(host->OutputDeviceIds().empty());
  EXPECT_EQ(state.midi.creations, 0);
  EXPECT_EQ(state.settings.Get("midi", "indev"), "Keys");
  EXPECT_FALSE(host->ApplyAudioSettings());
  EXPECT_EQ(state.errors, std::vector<std::string>{kStoppedError});

  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  host->CreateAudio();
  host->ProbeAudioDevices();
  EXPECT_FALSE(host->AudioLost());
  ASSERT_TRUE(host->ApplyAudioSettings());
  EXPECT_TRUE(host->IsStreamRunning());
  EXPECT_EQ(state.audioCreations, 2);
  EXPECT_EQ(state.errors.size(), 1u);
}

// A stream let go may wake up later and deliver the buffer it was waiting for: it never reaches
// the host, not even one already deleted, and plays silence.
TEST_F(HostTest, AStreamThatWakesUpAfterItWasLetGoNeverCallsTheHost) {
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  std::vector<double> output, input(2 * 256, 0.5);
  ASSERT_TRUE(state.audio.RunCallback(output, input, 256));
  state.audio.Stall();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { StandaloneHost::Destroy(); }));
  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  ASSERT_FALSE(state.audio.lateOutput.empty());
  for (double sample : state.audio.lateOutput) ASSERT_EQ(sample, 0.0);
}

// The library's object still being made when the host goes (the device stopped answering as it
// started, and the user quit): what the device's thread makes it with, the host's environment,
// stays until that thread is done with it.
TEST_F(HostTest, ADeviceStillBeingMadeWhenTheHostGoesStillHasItsEnvironment) {
  state.audio.creationHangs = true;
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { Start(); }));
  EXPECT_TRUE(host->AudioLost());
  StandaloneHost::Destroy();
  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  EXPECT_EQ(state.audioCreations, 1);
}

// A loss while the program runs, not only at its start, leaves the MIDI library alone to the
// end: no port is opened or closed, the ports open stay open, and the host's end makes no call
// into it. Input arriving after the host has gone reaches nothing.
TEST_F(HostTest, ALossLaterInTheRunLeavesMidiAloneToTheEnd) {
  state.midi.inputPorts = {"Keys"};
  state.midi.outputPorts = {"Synth"};
  state.settings.Set("midi", "indev", "Keys");
  StandaloneHost& h = Start();
  ASSERT_TRUE(h.ApplyAudioSettings());
  ASSERT_EQ(state.midi.openInputPort, 0);
  state.audio.Stall();
  h.CurrentSettings().bufferSize = 1024;
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_FALSE(h.ApplyAudioSettings()); }));
  ASSERT_TRUE(h.AudioLost());

  const int32_t calls = state.midi.calls;
  EXPECT_TRUE(h.MidiLeftAlone());
  EXPECT_FALSE(h.SelectMidiPort(MidiDirection::kOutput, "Synth"));
  EXPECT_TRUE(h.MidiPortNames(MidiDirection::kInput).empty());
  StandaloneHost::Destroy();
  EXPECT_EQ(state.midi.calls, calls);
  EXPECT_EQ(state.midi.openInputPort, 0);
  EXPECT_EQ(state.settings.Get("midi", "indev"), "Keys");
  ASSERT_NE(state.midi.callback, nullptr);
  const uint8_t note[] = {0x90, 60, 100};
  state.midi.callback(note, sizeof note, state.midi.userData);
}

// A host made while a call that an earlier host let go still holds the audio library (the
// program's window closed and opened again during a stall) leaves MIDI alone as any loss does:
// its drivers may wait behind that call. Once the call has returned and a new audio object
// answers, MIDI comes back with the saved port.
TEST_F(HostTest, AHostMadeWhileTheLibraryIsHeldLeavesMidiAloneUntilTheDeviceAnswers) {
  state.midi.inputPorts = {"Keys"};
  state.midi.outputPorts = {"Synth"};
  state.settings.Set("midi", "indev", "Keys");
  ASSERT_TRUE(Start().ApplyAudioSettings());
  state.audio.Stall();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [] { StandaloneHost::Destroy(); }));
  ASSERT_TRUE(BoundedAudioDevice::LibraryHeld());
  const int32_t calls = state.midi.calls;
  const int32_t creations = state.midi.creations;

  StandaloneHost& h = Start();
  EXPECT_TRUE(h.AudioLost());
  EXPECT_TRUE(h.MidiLeftAlone());
  EXPECT_EQ(state.midi.creations, creations);
  EXPECT_EQ(state.midi.calls, calls);

  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  h.CreateAudio();
  h.ProbeAudioDevices();
  EXPECT_FALSE(h.MidiLeftAlone());
  EXPECT_EQ(state.midi.creations, creations + 2);
  EXPECT_EQ(h.MidiPortNames(MidiDirection::kInput), (std::vector<std::string>{"off", "Keys"}));
  EXPECT_EQ(state.midi.openInputPort, 0);
  EXPECT_EQ(state.settings.Get("midi", "indev"), "Keys");
  EXPECT_TRUE(h.ApplyAudioSettings());
}

}  // namespace
}  // namespace plugfw
