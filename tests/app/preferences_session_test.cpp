// The preferences dialog's rules over the standalone host with fake devices: the lists it shows,
// what a choice stores, and when Apply, OK and Cancel reopen the stream and the MIDI ports, also
// while and after the audio device stops answering.

#include "app/preferences_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui_work.h"
#include "tests/app/fake_host_environment.h"

namespace plugfw {
namespace {

using Texts = std::vector<std::string>;

class PreferencesSessionTest : public ::testing::Test {
 protected:
  enum Input { kCapture, kLineIn, kMonoMic };
  enum Output { kPrimary, kSpeakers };

  void SetUp() override {
    state.audio.devices = {test::FakeDevice("Primary Sound Driver", 0, 2, {44100, 48000}, true),
                           test::FakeDevice("Speakers", 0, 8, {48000, 96000}),
                           test::FakeDevice("Primary Sound Capture Driver", 2, 0, {44100, 48000}, true),
                           test::FakeDevice("Capture: Line In", 2, 0, {44100, 48000}),
                           test::FakeDevice("Mono Mic", 1, 0, {48000})};
    test::SaveStudioChoices(state);
  }
  void TearDown() override { StandaloneHost::Destroy(); }

  // The host started as the program starts it, with its stream running (unless the devices
  // refuse every stream), and the dialog opened.
  PreferencesSession& Open() {
    host = StandaloneHost::Create(std::make_unique<test::FakeHostEnvironment>(state));
    EXPECT_NE(host, nullptr);
    EXPECT_TRUE(host->Init());
    EXPECT_EQ(host->ApplyAudioSettings(), state.audio.openSucceeds);
    session = std::make_unique<PreferencesSession>(*host);
    session->Begin();
    return *session;
  }
  DeviceSettings& Settings() { return host->CurrentSettings(); }

  test::FakeEnvironmentState state;
  StandaloneHost* host = nullptr;
  std::unique_ptr<PreferencesSession> session;
};

TEST_F(PreferencesSessionTest, ChannelListsOfferPairsWithinTheSelectedDevices) {
  PreferencesSession& s = Open();
  EXPECT_EQ(s.InputDevices().texts, (Texts{"Primary Sound Capture Driver", "Line In", "Mono Mic"}));
  EXPECT_EQ(s.InputDevices().selected, kLineIn);
  EXPECT_EQ(s.FirstInputChannels().texts, Texts{"1"});
  EXPECT_EQ(s.SecondInputChannels().texts, (Texts{"1", "2"}));
  EXPECT_EQ(s.SecondInputChannels().selected, 1);
  EXPECT_EQ(s.FirstOutputChannels().texts.size(), 7u);
  EXPECT_EQ(s.SecondOutputChannels().texts.size(), 8u);

  s.ChooseFirstOutputChannel(2);
  EXPECT_EQ(Settings().firstOutputChannel, 3);
  EXPECT_EQ(Settings().secondOutputChannel, 4);
  EXPECT_EQ(s.SecondOutputChannels().selected, 3);
  s.ChooseFirstOutputChannel(7);  // not in the list: nothing changes
  EXPECT_EQ(Settings().firstOutputChannel, 3);

  // A mono device still shows its one channel as the first of the pair.
  s.ChooseInputDevice(kMonoMic);
  EXPECT_EQ(std::string(Settings().audioInputDevice.Get()), "Mono Mic");
  EXPECT_EQ(s.FirstInputChannels().texts, Texts{"1"});
  EXPECT_EQ(s.FirstInputChannels().selected, 0);
  EXPECT_EQ(s.SecondInputChannels().texts, Texts{"1"});
  EXPECT_EQ(s.SecondInputChannels().selected, -1);
}

TEST_F(PreferencesSessionTest, RatesAreThoseBothDevicesOfferAndBufferSizesTheElevenChoices) {
  PreferencesSession& s = Open();
  EXPECT_EQ(s.SampleRates().texts, Texts{"48000"});
  EXPECT_EQ(s.SampleRates().selected, 0);
  s.ChooseOutputDevice(kPrimary);
  EXPECT_EQ(s.SampleRates().texts, (Texts{"44100", "48000"}));
  s.ChooseSampleRate(0);
  EXPECT_EQ(Settings().sampleRate, 44100);
  s.ChooseOutputDevice(kSpeakers);
  EXPECT_EQ(s.SampleRates().selected, -1);  // the stored rate is not offered

  EXPECT_EQ(s.BufferSizes().texts,
            (Texts{"32", "64", "96", "128", "192", "256", "512", "1024", "2048", "4096", "8192"}));
  EXPECT_EQ(s.BufferSizes().selected, 6);
  s.ChooseBufferSize(10);
  EXPECT_EQ(Settings().bufferSize, 8192);
}

TEST_F(PreferencesSessionTest, AMissingMidiPortBecomesOffAndIsSavedBeforeTheCancelCopy) {
  state.settings.Set("midi", "outdev", "Unplugged Synth");
  state.midi.inputPorts.clear();  // "Keys" has gone too
  Open();
  // Start-up already replaced them; a port that goes while the program runs is caught here.
  Settings().midiOutputPort.Set("Gone Meanwhile");
  const int32_t rewrites = state.settings.rewrites;
  session->Begin();
  EXPECT_EQ(std::string(Settings().midiOutputPort.Get()), "off");
  EXPECT_EQ(std::string(host->DialogSettings().midiOutputPort.Get()), "off");
  EXPECT_EQ(state.settings.rewrites, rewrites + 1);
  EXPECT_EQ(state.settings.Get("midi", "outdev"), "off");
  EXPECT_EQ(session->MidiPorts(MidiDirection::kOutput).selected, 0);
}

TEST_F(PreferencesSessionTest, ApplyAndOkReopenOnlyForChangedAudioOrAStoppedStream) {
  PreferencesSession& s = Open();
  const int32_t opens = state.audio.opens;
  EXPECT_EQ(s.Apply(), ApplyOutcome::kUnchanged);
  // A MIDI-only change takes effect at once and leaves the stream running.
  s.ChooseMidiPort(MidiDirection::kOutput, 1);
  EXPECT_EQ(state.midi.openOutputPort, 0);
  s.ChooseMidiChannel(MidiDirection::kInput, 5);
  EXPECT_EQ(s.Ok(), ApplyOutcome::kUnchanged);
  EXPECT_EQ(state.audio.opens, opens);
  EXPECT_EQ(state.audio.aborts, 0);

  s.ChooseBufferSize(7);
  EXPECT_EQ(s.Ok(), ApplyOutcome::kOpened);
  EXPECT_EQ(state.audio.opens, opens + 1);
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 1024u);

  // A stream that stopped is opened again even with the settings it had, by Apply and by OK,
  // before anything told the stop: playing again, it is not told afterwards.
  state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  EXPECT_EQ(s.Apply(), ApplyOutcome::kOpened);
  EXPECT_EQ(state.audio.opens, opens + 2);
  state.audio.StopByItself("RtApiDs::callbackEvent: error (Buffer lost) getting current read position!");
  EXPECT_EQ(s.Ok(), ApplyOutcome::kOpened);
  EXPECT_EQ(state.audio.opens, opens + 3);
  EXPECT_TRUE(host->IsStreamRunning());
  host->WatchStream();
  EXPECT_TRUE(state.errors.empty());
}

TEST_F(PreferencesSessionTest, AFailedOkIsToldOnceAndGoesBackToTheAudioThatWorked) {
  PreferencesSession& s = Open();
  state.audio.refuses = [](const AudioStreamRequest& request) { return request.bufferFrames == 32; };
  s.ChooseBufferSize(0);
  s.ChooseMidiChannel(MidiDirection::kInput, 5);
  EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed);
  EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed);
  EXPECT_EQ(state.errors, Texts{"Error: The audio devices could not be opened with these settings"});
  // The 32 frames that failed are not kept; the stream runs again on the 512 that worked.
  EXPECT_EQ(Settings().bufferSize, 512);
  EXPECT_EQ(Settings().midiInputChannel, 5);
  EXPECT_TRUE(host->IsStreamRunning());
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 512u);

  // Devices that have gone are the host's own report, not a second one.
  state.errors.clear();
  state.audio.devices.clear();
  host->ProbeAudioDevices();
  s.ChooseBufferSize(7);
  EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed);
  EXPECT_EQ(state.errors, Texts{"Error: Please check the audio settings"});
}

TEST_F(PreferencesSessionTest, WhereNoAudioOpensOkStillSavesWhatWorksAndNoFailureIsToldTwice) {
  state.audio.openSucceeds = false;
  PreferencesSession& s = Open();
  const Texts startUp = {"Error: The audio devices could not be opened with these settings"};
  EXPECT_EQ(state.errors, startUp);

  // Nothing but MIDI changed: OK tries the stream again without telling the same failure.
  s.ChooseMidiPort(MidiDirection::kOutput, 1);
  EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed);
  EXPECT_EQ(state.errors, startUp);

  // Other audio settings fail too: told once, by Apply; Cancel going back does not tell again.
  session->Begin();
  s.ChooseBufferSize(7);
  EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed);
  EXPECT_EQ(state.errors.size(), 2u);
  s.Cancel();
  EXPECT_EQ(state.errors.size(), 2u);

  // Nor does OK, which keeps the audio settings of the opening moment and the rest as chosen.
  session->Begin();
  s.ChooseBufferSize(7);
  s.ChooseMidiChannel(MidiDirection::kOutput, 3);
  EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed);
  ASSERT_TRUE(host->WriteSettings());  // as the main window does after OK
  EXPECT_EQ(state.settings.Get("audio", "buffer"), "512");
  EXPECT_EQ(state.settings.Get("midi", "outdev"), "Synth");
  EXPECT_EQ(state.settings.Get("midi", "outchan"), "3");
  EXPECT_EQ(state.errors.size(), 2u);
}

// Issue: only the last failure was remembered, so going back to the start-up's settings told its
// failure a second time.
TEST_F(PreferencesSessionTest, ASecondOkWithNothingChangedTellsNoFailureAgain) {
  state.audio.openSucceeds = false;
  PreferencesSession& s = Open();
  s.ChooseBufferSize(7);
  EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed);  // a failure of other settings, told
  EXPECT_EQ(state.errors.size(), 2u);
  for (int pass = 0; pass < 2; ++pass) {
    session->Begin();
    EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed);
  }
  EXPECT_EQ(state.errors.size(), 2u);
}

// The device stops answering (its sound server stalled) while the stream runs and the user has
// chosen another buffer size (applied, before Cancel). Apply, OK and Cancel each end within the fade-out wait
// and the device's bound on the fake clock and tell once that audio is off; the lists still offer the
// devices; OK keeps what was chosen, Cancel what was there. Trying again before the call the
// device stopped in has returned answers at once and tells once that a new start brings audio
// back. Once it has returned, Apply with the same settings plays again.
TEST_F(PreferencesSessionTest, APressWhileTheDeviceStopsAnsweringEndsAndApplyLaterPlaysAgain) {
  enum Press { kApply, kOk, kCancel };
  struct Case {
    Press press;
    int32_t keptBufferSize;
  };
  const Case cases[] = {{kApply, 1024}, {kOk, 1024}, {kCancel, 512}};
  const Texts stopped = {std::string("Error: ") + StandaloneHost::kDeviceStoppedText};
  const std::string restart = std::string("Error: ") + StandaloneHost::kRestartNeededText;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    state.errors.clear();
    PreferencesSession& s = Open();
    const Texts inputs = s.InputDevices().texts;
    s.ChooseBufferSize(7);
    // Cancel goes back to a stream only when the one running has other settings.
    if (c.press == kCancel) {
      ASSERT_EQ(s.Apply(), ApplyOutcome::kOpened);
    }
    state.audio.Stall();
    const int64_t before = state.NowMs();
    ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] {
      if (c.press == kApply) {
        EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed);
      } else if (c.press == kOk) {
        EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed);
      } else {
        s.Cancel();
      }
    }));
    EXPECT_LE(state.NowMs() - before, StandaloneHost::kFadeWaitMaxMs + StandaloneHost::kDeviceAnswerLimitMs +
                                          test::FakeEnvironmentState::kHangingLookMs);
    EXPECT_EQ(state.errors, stopped);
    EXPECT_EQ(Settings().bufferSize, c.keptBufferSize);
    EXPECT_TRUE(host->AudioLost());
    session->Begin();
    EXPECT_EQ(s.InputDevices().texts, inputs);

    const int64_t lost = state.NowMs();
    for (int32_t press = 0; press < 2; ++press) {
      ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio,
                                                   [&] { EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed); }));
    }
    EXPECT_EQ(state.NowMs(), lost);
    EXPECT_EQ(state.errors, (Texts{stopped[0], restart}));

    ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
    EXPECT_EQ(s.Apply(), ApplyOutcome::kOpened);
    EXPECT_TRUE(host->IsStreamRunning());
    EXPECT_EQ(state.audio.lastRequest.bufferFrames, static_cast<uint32_t>(c.keptBufferSize));
    StandaloneHost::Destroy();
  }
}

// The sound server dies while the stream plays and a new one starts on the same socket; the user
// presses Apply with another buffer size, Apply with the old one, then OK. The call the device
// stopped in never returns. Only the first press waits (within the bounds); it says audio is off.
// The second answers at once and says once that audio comes back with a new start; OK answers at
// once and says nothing more. No press makes a new device. OK keeps the settings chosen, and
// once the call has returned, the dialog opened again plays with them.
TEST_F(PreferencesSessionTest, PressesAfterTheDeviceDiedAnswerAtOnceAndTellARestartOnce) {
  PreferencesSession& s = Open();
  state.audio.Stall();
  s.ChooseBufferSize(7);
  const int64_t before = state.NowMs();
  ASSERT_TRUE(
      test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed); }));
  EXPECT_LE(state.NowMs() - before, StandaloneHost::kFadeWaitMaxMs + StandaloneHost::kDeviceAnswerLimitMs +
                                        test::FakeEnvironmentState::kHangingLookMs);
  const Texts stopped = {std::string("Error: ") + StandaloneHost::kDeviceStoppedText};
  EXPECT_EQ(state.errors, stopped);

  const int64_t lost = state.NowMs();
  const int32_t creations = state.audioCreations;
  s.ChooseBufferSize(6);
  ASSERT_TRUE(
      test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed); }));
  const Texts told = {stopped[0], std::string("Error: ") + StandaloneHost::kRestartNeededText};
  EXPECT_EQ(state.errors, told);
  ASSERT_TRUE(
      test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_EQ(s.Ok(), ApplyOutcome::kFailed); }));
  EXPECT_EQ(state.errors, told);
  EXPECT_EQ(state.NowMs(), lost);
  EXPECT_EQ(state.audioCreations, creations);
  EXPECT_EQ(BoundedAudioDevice::ThreadsLeftWaiting(), 1);
  EXPECT_EQ(Settings().bufferSize, 512);

  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  session->Begin();
  EXPECT_EQ(s.Apply(), ApplyOutcome::kOpened);
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 512u);
  EXPECT_EQ(state.errors, told);
}

// A start while the sound server does not answer leaves nothing to choose from, while the user
// is told to choose the device in the preferences: opening them probes the devices again, within
// the device's bound, once the call the device stopped in has returned; before that it answers
// at once.
TEST_F(PreferencesSessionTest, OpeningAfterAStartDuringAStallProbesTheDevicesAgain) {
  state.audio.Stall();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] {
    host = StandaloneHost::Create(std::make_unique<test::FakeHostEnvironment>(state));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->Init());
    EXPECT_FALSE(host->ApplyAudioSettings());
  }));
  session = std::make_unique<PreferencesSession>(*host);
  const int64_t lost = state.NowMs();
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { session->Begin(); }));
  EXPECT_EQ(state.NowMs(), lost);
  EXPECT_TRUE(session->InputDevices().texts.empty());

  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  session->Begin();
  EXPECT_EQ(session->InputDevices().texts, (Texts{"Primary Sound Capture Driver", "Line In", "Mono Mic"}));
  EXPECT_EQ(session->OutputDevices().selected, kSpeakers);
  EXPECT_EQ(session->Apply(), ApplyOutcome::kOpened);
}

// After a loss while the program runs the MIDI library is left alone: the lists offer no port,
// a choice opens nothing, and Cancel reopens no port it changed before. Once the call the device
// stopped in has returned, the dialog opened again finds the audio device answering: MIDI comes
// back, and the port chosen before the loss, which the settings Cancel put back say is off, closes.
TEST_F(PreferencesSessionTest, AfterALossNoMidiPortIsOpenedOrClosedUntilTheDeviceAnswersAgain) {
  PreferencesSession& s = Open();
  s.ChooseMidiPort(MidiDirection::kOutput, 1);
  ASSERT_EQ(state.midi.openOutputPort, 0);
  state.audio.Stall();
  s.ChooseBufferSize(7);
  ASSERT_TRUE(
      test::ReturnsWhileTheDeviceHangs(state.audio, [&] { EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed); }));
  const int32_t calls = state.midi.calls;
  EXPECT_FALSE(s.HasMidi());
  s.ChooseMidiPort(MidiDirection::kInput, 0);
  ASSERT_TRUE(test::ReturnsWhileTheDeviceHangs(state.audio, [&] { s.Cancel(); }));
  EXPECT_EQ(state.midi.calls, calls);
  EXPECT_EQ(state.midi.openInputPort, 0);
  EXPECT_EQ(std::string(Settings().midiOutputPort.Get()), "off");
  EXPECT_EQ(state.errors, Texts{std::string("Error: ") + StandaloneHost::kDeviceStoppedText});

  ASSERT_TRUE(state.audio.ResumeAndWaitForAbandonedCalls());
  s.Begin();
  EXPECT_TRUE(s.HasMidi());
  EXPECT_EQ(s.MidiPorts(MidiDirection::kInput).texts, (Texts{"off", "Keys"}));
  EXPECT_EQ(s.MidiPorts(MidiDirection::kInput).selected, 1);
  EXPECT_EQ(s.MidiPorts(MidiDirection::kOutput).selected, 0);
  EXPECT_EQ(state.midi.openInputPort, 0);
  EXPECT_EQ(state.midi.openOutputPort, -1);
  s.ChooseMidiPort(MidiDirection::kOutput, 1);
  EXPECT_EQ(state.midi.openOutputPort, 0);
  EXPECT_EQ(s.Apply(), ApplyOutcome::kOpened);
  EXPECT_EQ(state.errors.size(), 1u);
}

TEST_F(PreferencesSessionTest, CancelPutsBackTheOpeningSettingsAndReopensWhatChanged) {
  PreferencesSession& s = Open();
  const int32_t opens = state.audio.opens;
  const int32_t creations = state.audioCreations;
  s.Cancel();
  EXPECT_EQ(state.audio.opens, opens);
  EXPECT_EQ(state.audioCreations, creations);

  // A change that was never applied: the old settings come back, and the stream, which still
  // runs with them, plays on.
  session->Begin();
  s.ChooseBufferSize(9);
  s.Cancel();
  EXPECT_EQ(Settings().bufferSize, 512);
  EXPECT_EQ(state.audio.opens, opens);
  EXPECT_EQ(state.audio.aborts, 0);

  // Applied: the stream goes back to the settings of the opening moment.
  session->Begin();
  s.ChooseBufferSize(9);
  ASSERT_EQ(s.Apply(), ApplyOutcome::kOpened);
  s.Cancel();
  EXPECT_EQ(Settings().bufferSize, 512);
  EXPECT_EQ(state.audio.opens, opens + 2);
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 512u);

  // Applied, then chosen back in the lists: the settings equal the opening ones, the stream does
  // not, and it is reopened all the same.
  session->Begin();
  s.ChooseBufferSize(9);
  ASSERT_EQ(s.Apply(), ApplyOutcome::kOpened);
  s.ChooseBufferSize(6);
  s.Cancel();
  EXPECT_EQ(state.audio.lastRequest.bufferFrames, 512u);
  EXPECT_TRUE(host->LastAppliedSettings().Equals(Settings()));
}

// The advice after a stop: open Preferences, press Apply, close the window. The sound that Apply
// brought back plays on.
TEST_F(PreferencesSessionTest, CancelAfterTheAdvisedApplyLeavesTheSoundPlaying) {
  constexpr const char* kStop = "RtApiDs::callbackEvent: error (No driver) getting current write position!";
  PreferencesSession& s = Open();
  state.audio.StopByItself(kStop);
  host->WatchStream();
  ASSERT_EQ(state.errors.size(), 1u);
  session->Begin();
  ASSERT_EQ(s.Apply(), ApplyOutcome::kOpened);
  const int32_t opens = state.audio.opens;
  s.Cancel();
  EXPECT_EQ(state.audio.opens, opens);
  EXPECT_EQ(state.audio.aborts, 0);
  EXPECT_TRUE(host->IsStreamRunning());
  EXPECT_EQ(state.errors.size(), 1u);
}

TEST_F(PreferencesSessionTest, CancelReopensTheMidiPortsItChangedAndLeavesTheStream) {
  PreferencesSession& s = Open();
  ASSERT_EQ(state.midi.openInputPort, 0);
  const int32_t opens = state.audio.opens;
  s.ChooseMidiPort(MidiDirection::kInput, 0);  // "off"
  s.ChooseMidiPort(MidiDirection::kOutput, 1);
  EXPECT_EQ(state.midi.openInputPort, -1);
  EXPECT_EQ(state.midi.openOutputPort, 0);
  s.Cancel();
  EXPECT_EQ(state.midi.openInputPort, 0);
  EXPECT_EQ(state.midi.openOutputPort, -1);
  EXPECT_EQ(std::string(Settings().midiInputPort.Get()), "Keys");
  EXPECT_EQ(state.audio.opens, opens);
  EXPECT_EQ(state.audio.aborts, 0);
}

TEST_F(PreferencesSessionTest, AMidiPortThatDoesNotOpenIsReportedAndOffIsChosen) {
  PreferencesSession& s = Open();
  state.midi.openFails = true;
  s.ChooseMidiPort(MidiDirection::kOutput, 1);
  EXPECT_EQ(state.errors, Texts{"Error: The MIDI port could not be opened"});
  EXPECT_EQ(std::string(Settings().midiOutputPort.Get()), "off");
  EXPECT_EQ(s.MidiPorts(MidiDirection::kOutput).selected, 0);
}

// A close request arrives in the loop of a box that an operation raised (run.sh's Ctrl-C, a task
// manager's End task): the program's end - the dialog's session and the host deleted - waits
// until the operation has returned, so nothing of either is used after it is freed.
TEST_F(PreferencesSessionTest, AProgramEndAskedForInsideABoxWaitsForTheOperation) {
  struct Case {
    const char* what;
    std::function<void(PreferencesSession&)> press;
  };
  const Case cases[] = {
      {"Apply that cannot open the stream", [](PreferencesSession& s) { s.Apply(); }},
      {"OK that cannot open the stream", [](PreferencesSession& s) { s.Ok(); }},
      {"a MIDI port that does not open",
       [](PreferencesSession& s) { s.ChooseMidiPort(MidiDirection::kOutput, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PreferencesSession& s = Open();
    s.ChooseBufferSize(9);
    state.audio.openSucceeds = false;
    state.midi.openFails = true;
    int32_t ends = 0;
    bool endedInsideTheBox = false;
    state.duringBox = [&] {
      UiWork::AfterWork([&] {
        ++ends;
        session.reset();
        StandaloneHost::Destroy();
        host = nullptr;
      });
      endedInsideTheBox = ends > 0;
    };
    c.press(s);
    state.duringBox = nullptr;
    EXPECT_FALSE(endedInsideTheBox);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(StandaloneHost::Instance(), nullptr);
    EXPECT_FALSE(UiWork::UnderWay());
    state.audio.openSucceeds = true;
    state.midi.openFails = false;
  }
}

// The library stopped the stream, and Apply, which learns that first, cannot open a new one: the
// user is told that Apply failed, and no advice to press Apply follows it.
TEST_F(PreferencesSessionTest, AStopLearnedByAnApplyThatFailsIsNotToldAfterItsFailure) {
  PreferencesSession& s = Open();
  state.audio.StopByItself("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  s.ChooseBufferSize(9);
  state.audio.openSucceeds = false;
  EXPECT_EQ(s.Apply(), ApplyOutcome::kFailed);
  host->WatchStream();
  EXPECT_EQ(state.errors, Texts{std::string("Error: ") + StandaloneHost::kStreamFailedText});
}

}  // namespace
}  // namespace plugfw
