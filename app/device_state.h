#pragma once
// DeviceState: what the audio device is doing as the UI thread knows it, and what the user has
// been told about it - one owner for every "told once" rule of the standalone host:
//   - a stream the library stopped by itself is told once, with the device's reason, unless a
//     stream starts again first, or the user is applying settings (Apply's own outcome is told);
//   - a device that stopped answering is told once; asked for audio again while the call it
//     stopped in holds the library, the user learns once that only a new start brings it back;
//   - a stream that fails to open is told once per failure and audio settings, until a stream
//     starts again;
//   - a settings file that cannot be saved is told once, until a save works again;
//   - after a loss the MIDI library is left alone until a new audio device answers.
// Portable; UI thread.

#include <string>
#include <vector>

#include "app/device_settings.h"

namespace plugfw {

enum class AudioCondition {
  kNoStream,         // the device answers (or none was made); nothing plays
  kRunning,          // a stream started and, as far as anything learned, runs
  kStoppedByItself,  // the library stopped the running stream on its own thread
  kLost,             // the device stopped answering and was let go
  kRetrying,         // a new device object after a loss, not yet heard from
};

const char* AudioConditionName(AudioCondition condition);

class DeviceState {
 public:
  static constexpr const char* kDeviceStoppedText =
      "The audio device stopped answering, so audio is off. Choose the device again in Preferences "
      "once it is back.";
  static constexpr const char* kRestartNeededText =
      "Audio stays off: the audio device has still not answered. Audio comes back when HALCYRA is "
      "started again; your settings are kept.";
  // A stream the library stopped by itself: "Audio stopped: the audio <device> failed." or, where
  // the library's message holds the device's reason, "... reported "<reason>".", then the advice.
  static constexpr const char* kStreamStoppedLead = "Audio stopped: the audio";
  static constexpr const char* kStreamStoppedAdvice = "Press Apply in Preferences to start it again.";

  AudioCondition Condition() const { return condition_; }
  // The device was let go and no new one has been made since.
  bool Lost() const { return condition_ == AudioCondition::kLost; }
  // No port is opened, closed or listed: the audio device stopped answering, and WinMM, which
  // loads the same drivers, may wait behind it.
  bool MidiLeftAlone() const {
    return condition_ == AudioCondition::kLost || condition_ == AudioCondition::kRetrying;
  }

  // ---- Events ----
  // A stream started: what was told before is old news.
  void StreamStarted();
  // The host closed the stream (or it failed to open).
  void StreamClosed();
  // The library stopped the running stream; message is its report.
  void StoppedByItself(const std::string& message);
  // The device stopped answering in a call and was let go.
  void LetGo();
  // A new device object was made after a loss.
  void DeviceMade();
  // The device listed its devices. True when that ends a loss: MIDI is to be brought back.
  bool DevicesAnswered();
  // The user applies settings now and hears how that went: a stop not yet told is not told apart.
  void ApplyTold();

  // ---- What to tell ----
  // The stop to tell, once; empty when there is none.
  std::string TakeStopNotice();
  // After a loss, when audio is asked for: the loss once, then - while the library is held - once
  // that only a new start helps. Null when there is nothing new to tell.
  const char* AudioOffNotice(bool libraryHeld);
  // Whether this failure of these settings is news.
  bool FailureIsNews(const char* text, const DeviceSettings& settings);
  // Whether a failed save is news; a save that works makes the next failure news again.
  bool SaveFailureIsNews();
  void SaveWorked() { saveFailureTold_ = false; }

 private:
  struct ToldFailure {
    const char* text;
    DeviceSettings settings;
  };

  AudioCondition condition_ = AudioCondition::kNoStream;
  bool stopToTell_ = false;
  std::string stopMessage_;
  bool lossTold_ = false;
  bool restartNeededTold_ = false;
  bool saveFailureTold_ = false;
  std::vector<ToldFailure> toldFailures_;
};

// The words for a stop the library reported with message: which device (its read position is
// the input's, its write position the output's) and its reason, when the message holds them.
std::string StreamStopText(const std::string& message);

}  // namespace plugfw
