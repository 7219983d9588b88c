#pragma once
// StandaloneHost: the plug-in's host inside the standalone program, and the front that the main
// window and the preferences use. It owns the plug-in, the device settings with their file, and
// the parts that do the work: the device list (AudioDeviceList), the audio device and its stream
// (AudioSession), the MIDI ports (MidiSession), and what the device is doing and what the user
// has been told about it (DeviceState). It applies the settings to the devices - missing devices
// fall back to the defaults, channel pairs are fitted to the device - and tells failures once.
// One host exists at a time.
// UI thread, every entry except OnMidiInput (MIDI input thread); the audio thread reaches only
// the AudioSession's callback. Every operation that may call the device or show a box is UI work
// (UiWork): a box's loop may dispatch a close or a timer meanwhile, and those wait for its end.
// Once the audio device has stopped answering, the MIDI library is not called again until a new
// audio object answers its probe: WinMM loads the system's sound drivers, and a call into them
// may wait behind the device for good. The ports stay as they are until then, and are then
// brought to what the settings say.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_wrapper.h"
#include "app/audio_device_list.h"
#include "app/audio_session.h"
#include "app/device_settings.h"
#include "app/device_state.h"
#include "app/host_environment.h"
#include "app/midi_session.h"
#include "core/heap_string.h"

namespace halcyra {
class Halcyra;
}

namespace plugfw {

// Whether a stream that does not open is reported to the user.
enum class FailureReport {
  kOnce,   // unless the same failure of the same audio settings was told since a stream last started
  kQuiet,  // going back to settings the user has already been told about, or chose to return to
};

class StandaloneHost : public AppHost {
 public:
  static constexpr int32_t kDeviceAnswerLimitMs = AudioSession::kDeviceAnswerLimitMs;
  static constexpr int32_t kFadeWaitMaxMs = AudioSession::kFadeWaitMaxMs;
  static constexpr const char* kErrorTitle = "Error";
  static constexpr const char* kMissingDeviceText = "Please check the audio settings";
  static constexpr const char* kStreamFailedText =
      "The audio devices could not be opened with these settings";
  static constexpr const char* kNoticeTitle = "HALCYRA";
  static constexpr const char* kDeviceStoppedText = DeviceState::kDeviceStoppedText;
  static constexpr const char* kRestartNeededText = DeviceState::kRestartNeededText;

  using DefaultDevice = AudioDeviceList::DefaultDevice;

  // UI thread. Makes the host with its plug-in and then destroys an older one; null, never
  // throwing and with the older host kept, when memory for either could not be had. The process
  // keeps the host until Destroy or exit.
  static StandaloneHost* Create(std::unique_ptr<HostEnvironment> environment);
  // UI thread.
  static StandaloneHost* Instance();
  // UI thread.
  static void Destroy();
  ~StandaloneHost() override;

  // UI thread. Command-line modes, set before Init: no audio or MIDI device is touched and the
  // settings file is read but never written.
  void SetNoIo(bool noIo) { noIo_ = noIo; }
  void SetScreenshotPath(const char* path) { screenshotPath_.Set(path); }
  bool WithoutDevices() const { return noIo_ || !screenshotPath_.Empty(); }

  // UI thread, like every operation below but the callbacks.
  bool Init();

  // The depth of the device's ring in buffers for the streams opened from now on; 0 (the start
  // value) leaves it to the audio library. Emulated sound stacks such as Wine's DirectSound need a
  // deeper ring than the library's default to run without dropouts.
  void SetDeviceBufferCount(int32_t buffers) { audio_->SetDeviceBufferCount(buffers); }

  // Settings file. A save that fails is told once, until a save works again.
  bool ReadSettings();
  bool WriteSettings();

  // Audio. A device that stops answering is let go (AudioLost) and the program goes on without
  // audio; the user is told once. While the call it stopped in has not returned, the library is
  // left alone, and asking for audio again tells once that it comes back with the next start.
  // Closes the stream and makes a new audio object (see AudioSession::Create).
  void CreateAudio();
  // The audio device stopped answering and was let go; CreateAudio tries anew.
  bool AudioLost() const { return state_.Lost(); }
  // Whether audio is lost and cannot be tried yet: a call let go is still inside the library, and
  // anything new of it would only wait behind that call, so CreateAudio makes nothing.
  bool AudioBlocked() const { return state_.Lost() && BoundedAudioDevice::LibraryHeld(); }
  // Whether the MIDI library is left alone (the audio device stopped answering): no port is
  // opened, closed or listed until the audio device answers again.
  bool MidiLeftAlone() const { return state_.MidiLeftAlone(); }
  // Lists the devices. After a loss, a device that answers gives MIDI back (see the header).
  void ProbeAudioDevices();
  std::string GetAudioDeviceName(AudioDeviceId id) const { return devices_.Name(id); }
  // The first device of that direction whose name matches; false when none does.
  bool FindAudioDevice(const char* name, bool input, AudioDeviceId& id) const {
    return devices_.Find(name, input, id);
  }
  // Opens the stream with the current settings; false when none runs. Missing devices fall back
  // to the defaults; a failure is told as report says. After a loss it answers at once. A stop of
  // the stream not yet told is not told apart: the user hears how applying went.
  bool ApplyAudioSettings(FailureReport report = FailureReport::kOnce);
  bool OpenAudio(AudioDeviceId inputId, AudioDeviceId outputId, int32_t sampleRate, uint32_t bufferFrames);
  void CloseAudio();
  // As the device's thread last found it; nothing is asked of the library here.
  bool IsStreamRunning() const { return audio_->IsStreamRunning(); }
  // Asks the device, within its bound, whether the library stopped the stream by itself since
  // the last look (only after the library reported an error from its own thread); a device that
  // does not answer is let go.
  void LearnStreamStop();
  // Now and then (the main window's timer); nothing while other UI work is under way. The library
  // can stop the stream by itself when a call into the system fails on its own thread (an
  // interface unplugged, a driver that gives up): such a stop is told once, naming the input or
  // the output device and its reason, unless a new stream has started since.
  void WatchStream();

  // MIDI.
  bool OpenMidi();
  // Makes the MIDI objects where there are none, lists the ports and opens those the settings name.
  void StartMidi();
  void ProbeMidiPorts();
  // 0 for "off", k + 1 for port k, -1 when no port has that name.
  // While MIDI is left alone no port is known.
  int32_t FindMidiPort(MidiDirection direction, const char* name) const;
  bool SelectMidiPort(MidiDirection direction, const char* name);
  // "off" first, then the ports; empty while MIDI is left alone or was never listed.
  const std::vector<std::string>& MidiPortNames(MidiDirection direction) const;

  // Editor.
  bool OpenEditor(void* parentWindow);
  void CloseEditor();

  // MIDI input thread, lock-free.
  void OnMidiInput(const uint8_t* bytes, size_t size) { midi_->OnInput(bytes, size); }
  // UI thread. An error for the user, as the environment shows them (a box, or standard error).
  void ReportError(const char* text, const char* title);

  // Audio thread (the plug-in's MIDI output).
  MidiOutput* MidiOutputPort() override { return midi_->Output(); }

  halcyra::Halcyra& Plugin() { return *plugin_; }
  AudioSession& Audio() { return *audio_; }
  DeviceSettings& CurrentSettings() { return settings_; }
  DeviceSettings& DialogSettings() { return dialogSettings_; }
  const DeviceSettings& LastAppliedSettings() const { return lastApplied_; }
  // Whether a stream has started since the host was made: only then do the last-applied
  // settings hold settings that worked.
  bool HasWorkedSettings() const { return streamStarted_; }
  const std::string& SettingsPath() const { return settingsPath_; }
  const std::vector<AudioDeviceId>& InputDeviceIds() const { return devices_.InputIds(); }
  const std::vector<AudioDeviceId>& OutputDeviceIds() const { return devices_.OutputIds(); }
  const std::vector<AudioDeviceInfo>& Devices() const { return devices_.Devices(); }
  const DefaultDevice& DefaultInput() const { return devices_.DefaultInput(); }
  const DefaultDevice& DefaultOutput() const { return devices_.DefaultOutput(); }
  double StreamSampleRate() const { return audio_->StreamSampleRate(); }
  uint32_t BufferFrames() const { return audio_->BufferFrames(); }
  int32_t StreamInputChannels() const { return audio_->StreamInputChannels(); }
  uint32_t FramesProcessed() const { return audio_->FramesProcessed(); }
  bool CallbackSeen() const { return audio_->CallbackSeen(); }
  bool AudioDone() const { return audio_->AudioDone(); }

 private:
  explicit StandaloneHost(std::unique_ptr<HostEnvironment> environment);
  HeapString& SavedPortName(MidiDirection direction);
  void ReportAudioFailure(const char* text, FailureReport report);
  bool FitChannelPairs(AudioDeviceId inputId, AudioDeviceId outputId, FailureReport report);
  bool UseDefaultsForMissingDevices(AudioDeviceId& inputId, bool& inputKnown, AudioDeviceId& outputId,
                                    bool& outputKnown);
  void ReportAudioOff();
  void LeaveMidiAlone();

  // Shared with the audio device's thread, which may make a device from it after the host is gone.
  std::shared_ptr<HostEnvironment> environment_;
  std::unique_ptr<halcyra::Halcyra> plugin_;
  DeviceState state_;
  AudioDeviceList devices_;
  // Made with the plug-in, which they feed; they go before it.
  std::unique_ptr<AudioSession> audio_;
  std::unique_ptr<MidiSession> midi_;
  DeviceSettings settings_;
  DeviceSettings dialogSettings_;
  DeviceSettings lastApplied_;
  bool streamStarted_ = false;
  bool noIo_ = false;
  std::string settingsPath_;
  HeapString screenshotPath_;
};

}  // namespace plugfw
