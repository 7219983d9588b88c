// The device's state and what the user is told about it, one event at a time: each row starts
// from a condition reached by the events a musician's session goes through, applies one event,
// and states the condition after it and what is to be told then.

#include "app/device_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace plugfw {
namespace {

// The message the audio library gives when getting the playback buffer's write position fails.
// Stop passes it as the cause of every stop in the table below.
constexpr const char* kWriteStop =
    "RtApiDs::callbackEvent: error (No driver) getting current write position!";
// The text StreamStopText makes of kWriteStop: a write-position failure names the output device,
// as the first case of the last test also checks. Rows where a stop is still to be told expect
// this text.
constexpr const char* kOutputStopTold =
    "Audio stopped: the audio output device reported \"No driver\". Press Apply in Preferences to start it "
    "again.";

using Event = std::function<void(DeviceState&)>;

// Each event wraps one DeviceState call so that rows can list events as plain Event values.
void Start(DeviceState& s) { s.StreamStarted(); }
void Close(DeviceState& s) { s.StreamClosed(); }
void Stop(DeviceState& s) { s.StoppedByItself(kWriteStop); }
void LetGo(DeviceState& s) { s.LetGo(); }
void MakeDevice(DeviceState& s) { s.DeviceMade(); }
void Answer(DeviceState& s) { s.DevicesAnswered(); }
void Apply(DeviceState& s) { s.ApplyTold(); }

// A row replays before on a fresh DeviceState in order, applies event, then checks the condition,
// the MIDI flag and the stop notice.
struct Row {
  const char* what;
  std::vector<Event> before;
  Event event;
  // Compared by AudioConditionName, so a failing row prints a readable name.
  AudioCondition after;
  std::string stopTold;  // what the next look tells of a stop
  // Rows expect true from a LetGo until an Answer. MakeDevice alone keeps it, as in "a new device
  // after a loss".
  bool midiLeftAlone;
};

TEST(DeviceStateTest, EachEventMovesTheConditionAndWhatIsToBeTold) {
  // Traced example: Start gives kRunning, Stop gives kStoppedByItself with kOutputStopTold
  // pending, and Close then gives kNoStream with the notice still pending. LetGo in place of Close
  // leaves no stop to tell, and Apply after a stop clears it too.
  const Row rows[] = {
      {"a stream starts", {}, Start, AudioCondition::kRunning, "", false},
      {"the host closes it", {Start}, Close, AudioCondition::kNoStream, "", false},
      {"the library stops it", {Start}, Stop, AudioCondition::kStoppedByItself, kOutputStopTold, false},
      {"a stop with no stream is none", {}, Stop, AudioCondition::kNoStream, "", false},
      {"a second stop tells nothing new",
       {Start, Stop},
       Stop,
       AudioCondition::kStoppedByItself,
       kOutputStopTold,
       false},
      {"applying after a stop: its outcome is told",
       {Start, Stop},
       Apply,
       AudioCondition::kStoppedByItself,
       "",
       false},
      {"a stream starting after a stop", {Start, Stop}, Start, AudioCondition::kRunning, "", false},
      {"closing after a stop keeps the stop to tell",
       {Start, Stop},
       Close,
       AudioCondition::kNoStream,
       kOutputStopTold,
       false},
      {"the device stops answering", {Start}, LetGo, AudioCondition::kLost, "", true},
      {"a loss after a stop: the loss is told instead",
       {Start, Stop},
       LetGo,
       AudioCondition::kLost,
       "",
       true},
      {"a new device after a loss", {Start, LetGo}, MakeDevice, AudioCondition::kRetrying, "", true},
      {"the new device answers: MIDI comes back",
       {Start, LetGo, MakeDevice},
       Answer,
       AudioCondition::kNoStream,
       "",
       false},
      {"a device made without a loss changes nothing",
       {Start},
       MakeDevice,
       AudioCondition::kRunning,
       "",
       false},
      {"an answer without a loss changes nothing", {}, Answer, AudioCondition::kNoStream, "", false},
      {"the new device is lost again", {Start, LetGo, MakeDevice}, LetGo, AudioCondition::kLost, "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new state per row keeps one row's events and notices out of the next.
    DeviceState state;
    for (const Event& event : row.before) event(state);
    row.event(state);
    EXPECT_EQ(AudioConditionName(state.Condition()), std::string(AudioConditionName(row.after)));
    EXPECT_EQ(state.MidiLeftAlone(), row.midiLeftAlone);
    // TakeStopNotice hands the notice over and clears it. The second call must then be empty, rows
    // expecting "" included.
    EXPECT_EQ(state.TakeStopNotice(), row.stopTold);
    EXPECT_EQ(state.TakeStopNotice(), "");  // told once
  }
}

// After a loss, the first AudioOffNotice gives kDeviceStoppedText. A call with false then gives
// nullptr, the next call with true gives kRestartNeededText, and later calls give nullptr.
TEST(DeviceStateTest, ALossIsToldOnceAndARestartOnceWhileTheLibraryIsHeld) {
  DeviceState state;
  state.StreamStarted();
  state.LetGo();
  EXPECT_STREQ(state.AudioOffNotice(true), DeviceState::kDeviceStoppedText);
  EXPECT_STREQ(state.AudioOffNotice(false), nullptr);
  EXPECT_STREQ(state.AudioOffNotice(true), DeviceState::kRestartNeededText);
  EXPECT_STREQ(state.AudioOffNotice(true), nullptr);
  // A stream that starts again makes the next loss news.
  state.StreamStarted();
  state.LetGo();
  EXPECT_STREQ(state.AudioOffNotice(false), DeviceState::kDeviceStoppedText);
}

// FailureIsNews is true once for each message and settings pair. Changing only bufferSize to 1024
// makes the same message news again, and StreamStarted makes the first pair news again.
TEST(DeviceStateTest, AFailureIsNewsOncePerSettingsUntilAStreamStarts) {
  constexpr const char* kFailed = "could not open";
  DeviceState state;
  DeviceSettings settings;
  EXPECT_TRUE(state.FailureIsNews(kFailed, settings));
  EXPECT_FALSE(state.FailureIsNews(kFailed, settings));
  DeviceSettings other = settings;
  other.bufferSize = 1024;
  EXPECT_TRUE(state.FailureIsNews(kFailed, other));
  state.StreamStarted();
  EXPECT_TRUE(state.FailureIsNews(kFailed, settings));
}

// A save failure is told once, and SaveWorked makes the next failure news again.
TEST(DeviceStateTest, ASaveFailureIsNewsOnceUntilASaveWorks) {
  DeviceState state;
  EXPECT_TRUE(state.SaveFailureIsNews());
  EXPECT_FALSE(state.SaveFailureIsNews());
  state.SaveWorked();
  EXPECT_TRUE(state.SaveFailureIsNews());
}

// The library reads the capture buffer's position and writes the playback buffer's.
TEST(DeviceStateTest, AStopNamesTheDeviceTheLibrarysMessageNames) {
  // Each case pairs a library message with its notice. A read position names the input device and
  // a write position the output device. An empty message, one without a reason in parentheses, or
  // one with no closing parenthesis gets the generic device text.
  const std::pair<const char*, const char*> cases[] = {
      {"RtApiDs::callbackEvent: error (No driver) getting current write position!",
       "Audio stopped: the audio output device reported \"No driver\". Press Apply in Preferences to start "
       "it again."},
      {"RtApiDs::callbackEvent: error (Buffer lost) getting current read position!",
       "Audio stopped: the audio input device reported \"Buffer lost\". Press Apply in Preferences to start "
       "it "
       "again."},
      {"RtApiDs::callbackEvent: the stream stopped!",
       "Audio stopped: the audio device failed. Press Apply in Preferences to start it again."},
      {"", "Audio stopped: the audio device failed. Press Apply in Preferences to start it again."},
      {"RtApiDs: error (unclosed",
       "Audio stopped: the audio device failed. Press Apply in Preferences to start it again."},
  };
  for (const auto& [message, told] : cases) {
    // The trace names which message failed.
    SCOPED_TRACE(message);
    EXPECT_EQ(StreamStopText(message), told);
  }
}

}  // namespace
}  // namespace plugfw
