/*
 * Carries out DeviceState's events as moves between audio conditions and keeps the told-once
 * flags, and builds the words for a stream the library stopped. Each event changes the condition
 * only from the states it names, so an event that comes out of order is ignored. The notice
 * methods clear their flag as they answer, so a second call brings nothing until an event sets the
 * flag again.
 */
#include "app/device_state.h"

#include <cstring>

namespace plugfw {

namespace {

// "No driver" in "RtApiDs::callbackEvent: error (No driver) getting current write position!";
// empty when the message has no reason in it.
std::string DeviceReason(const std::string& message) {
  // Worked example: for "... error (No driver) getting ..." the text starts after "error (" and
  // ends at the next ')', giving "No driver".
  constexpr const char* kMarker = "error (";
  const size_t marker = message.find(kMarker);
  if (marker == std::string::npos) return std::string();
  const size_t start = marker + std::strlen(kMarker);
  const size_t end = message.find(')', start);
  if (end == std::string::npos) return std::string();
  return message.substr(start, end - start);
}

// The library reads the capture buffer's position and writes the playback buffer's.
const char* FailedDevice(const std::string& message) {
  // "read position" is checked first, so a message holding both phrases names the input device.
  if (message.find("read position") != std::string::npos) return "input device";
  if (message.find("write position") != std::string::npos) return "output device";
  return "device";
}

}  // namespace

const char* AudioConditionName(AudioCondition condition) {
  switch (condition) {
    case AudioCondition::kNoStream:
      return "no stream";
    case AudioCondition::kRunning:
      return "running";
    case AudioCondition::kStoppedByItself:
      return "stopped by itself";
    case AudioCondition::kLost:
      return "lost";
    case AudioCondition::kRetrying:
      return "retrying";
  }
  // Reached only for a value that is none of the enumerators.
  return "?";
}

std::string StreamStopText(const std::string& message) {
  const std::string device = std::string(DeviceState::kStreamStoppedLead) + " " + FailedDevice(message);
  const std::string reason = DeviceReason(message);
  // Worked example: "Audio stopped: the audio output device reported "No driver". Press Apply in
  // Preferences to start it again."
  const std::string what = reason.empty() ? device + " failed." : device + " reported \"" + reason + "\".";
  return what + " " + DeviceState::kStreamStoppedAdvice;
}

void DeviceState::StreamStarted() {
  condition_ = AudioCondition::kRunning;
  // Clears every told flag and the failure list except saveFailureTold_, which only SaveWorked
  // clears.
  stopToTell_ = false;
  lossTold_ = false;
  restartNeededTold_ = false;
  toldFailures_.clear();
}

void DeviceState::StreamClosed() {
  // Lost and Retrying are kept, since closing a stream does not end a loss.
  if (condition_ == AudioCondition::kRunning || condition_ == AudioCondition::kStoppedByItself)
    condition_ = AudioCondition::kNoStream;
}

void DeviceState::StoppedByItself(const std::string& message) {
  // A stop reported when nothing is running, such as after a loss, is ignored, and only the first
  // stop message is kept.
  if (condition_ != AudioCondition::kRunning) return;
  condition_ = AudioCondition::kStoppedByItself;
  stopToTell_ = true;
  stopMessage_ = message;
}

// The loss is what the user hears of; a stop before it is no longer news.
void DeviceState::LetGo() {
  condition_ = AudioCondition::kLost;
  stopToTell_ = false;
}

void DeviceState::DeviceMade() {
  if (condition_ == AudioCondition::kLost) condition_ = AudioCondition::kRetrying;
}

bool DeviceState::DevicesAnswered() {
  if (condition_ != AudioCondition::kRetrying) return false;
  condition_ = AudioCondition::kNoStream;
  return true;
}

void DeviceState::ApplyTold() { stopToTell_ = false; }

std::string DeviceState::TakeStopNotice() {
  if (!stopToTell_) return std::string();
  stopToTell_ = false;
  return StreamStopText(stopMessage_);
}

const char* DeviceState::AudioOffNotice(bool libraryHeld) {
  if (!lossTold_) {
    lossTold_ = true;
    return kDeviceStoppedText;
  }
  // The second notice is given at most once, and only while the library is held.
  if (restartNeededTold_ || !libraryHeld) return nullptr;
  restartNeededTold_ = true;
  return kRestartNeededText;
}

bool DeviceState::FailureIsNews(const char* text, const DeviceSettings& settings) {
  for (const ToldFailure& told : toldFailures_) {
    // Compares the text pointers, not their contents, so the same failure must come with the same
    // string.
    if (told.text == text && AudioSettingsEqual(told.settings, settings)) return false;
  }
  toldFailures_.push_back({text, settings});
  return true;
}

bool DeviceState::SaveFailureIsNews() {
  if (saveFailureTold_) return false;
  saveFailureTold_ = true;
  return true;
}

}  // namespace plugfw
