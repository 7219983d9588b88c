#pragma once
// StandaloneHost: the plug-in's host inside the standalone program. It owns the plug-in, the
// audio device and the MIDI port objects and the device settings; it lists devices and ports,
// opens the duplex stream with a fade-in and closes it after a fade-out handshake, runs the
// plug-in from the audio callback in blocks of at most 512 frames, and queues incoming MIDI for
// the plug-in. One host exists at a time.
// UI thread, every entry except OnAudio (audio thread: the device's callback), OnMidiInput (MIDI
// input thread) and OnAudioError. The flags those share with the UI thread are atomic; no lock
// is taken.
// Once the audio device has stopped answering, the MIDI library is not called again until a new
// audio object answers its probe: WinMM loads the system's sound drivers, and a call into them
// may wait behind the device for good. The ports stay as they are until then, and are then
// brought to what the settings say.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_wrapper.h"
#include "app/audio_device.h"
#include "app/bounded_audio_device.h"
#include "app/device_settings.h"
#include "app/host_environment.h"
#include "app/midi_ports.h"
#include "core/heap_string.h"

namespace halcyra {
class Halcyra;
}

namespace plugfw {

enum class MidiDirection : int32_t { kInput = 0, kOutput = 1 };

struct MidiInputGate;

// Whether a stream that does not open is reported to the user.
enum class FailureReport {
  kOnce,   // unless the same failure of the same audio settings was told since a stream last started
  kQuiet,  // going back to settings the user has already been told about, or chose to return to
};

class StandaloneHost : public AppHost {
 public:
  static constexpr int32_t kMidiQueueLimit = 100;
  static constexpr int32_t kFadeWaitStepMs = 10;
  // The fade-out handshake waits this many device buffers, within the bounds below.
  static constexpr int32_t kFadeWaitBuffers = 4;
  static constexpr int32_t kFadeWaitMinMs = 100;
  static constexpr int32_t kFadeWaitMaxMs = 1000;
  // How long the UI thread waits for one call into the audio library before the device counts as
  // no longer answering.
  static constexpr int32_t kDeviceAnswerLimitMs = 3000;
  static constexpr const char* kErrorTitle = "Error";
  static constexpr const char* kMissingDeviceText = "Please check the audio settings";
  static constexpr const char* kStreamFailedText =
      "The audio devices could not be opened with these settings";
  static constexpr const char* kNoticeTitle = "HALCYRA";
  static constexpr const char* kDeviceStoppedText =
      "The audio device stopped answering, so audio is off. Choose the device again in Preferences "
      "once it is back.";
  // A stream the library stopped by itself: kStreamStoppedText, or, where the library's message
  // holds the device's reason, kStreamStoppedWithReason with the reason in quotes, then the advice.
  static constexpr const char* kStreamStoppedText = "Audio stopped: the audio device failed.";
  static constexpr const char* kStreamStoppedWithReason = "Audio stopped: the audio device reported";
  static constexpr const char* kStreamStoppedAdvice = "Press Apply in Preferences to start it again.";
  static constexpr const char* kRestartNeededText =
      "Audio stays off: the audio device has still not answered. Audio comes back when HALCYRA is "
      "started again; your settings are kept.";

  struct DefaultDevice {
    AudioDeviceId id = 0;
    bool found = false;
  };

  // UI thread. Makes the host with its plug-in and then destroys an older one; null, never
  // throwing and with the older host kept, when memory for either could not be had. The process
  // keeps the host until Destroy or exit.
  static StandaloneHost* Create(std::unique_ptr<HostEnvironment> environment);
  static StandaloneHost* Instance();
  static void Destroy();
  ~StandaloneHost() override;

  // Command-line modes, set before Init: no audio or MIDI device is touched and the settings file
  // is read but never written.
  void SetNoIo(bool noIo) { noIo_ = noIo; }
  void SetScreenshotPath(const char* path) { screenshotPath_.Set(path); }
  bool WithoutDevices() const { return noIo_ || !screenshotPath_.Empty(); }

  bool Init();

  // The depth of the device's ring in buffers for the streams opened from now on; 0 (the start
  // value) leaves it to the audio library. Emulated sound stacks such as Wine's DirectSound need a
  // deeper ring than the library's default to run without dropouts.
  void SetDeviceBufferCount(int32_t buffers) { deviceBuffers_ = buffers > 0 ? buffers : 0; }

  // Settings file. A save that fails is told once, until a save works again.
  bool ReadSettings();
  bool WriteSettings();

  // Audio. A device that stops answering is let go (AudioLost) and the program goes on without
  // audio; the user is told once. While the call it stopped in has not returned, the library is
  // left alone, and asking for audio again tells once that it comes back with the next start.
  // Closes the stream and makes a new audio object - unless the old one stopped answering in this
  // very call, or a call let go earlier still waits inside the library: a new one would only wait
  // behind it.
  void CreateAudio();
  // The audio device stopped answering and was let go; CreateAudio tries anew.
  bool AudioLost() const { return audioLost_; }
  // Whether audio is lost and cannot be tried yet: a call let go is still inside the library, and
  // anything new of it would only wait behind that call, so CreateAudio makes nothing.
  bool AudioBlocked() const { return audioLost_ && BoundedAudioDevice::LibraryHeld(); }
  // Whether the MIDI library is left alone (the audio device stopped answering): no port is
  // opened, closed or listed until the audio device answers again.
  bool MidiLeftAlone() const { return midiLeftAlone_; }
  // Lists the devices. After a loss, a device that answers gives MIDI back (see the header).
  void ProbeAudioDevices();
  std::string GetAudioDeviceName(AudioDeviceId id) const;
  // The first device of that direction whose name matches; false when none does.
  bool FindAudioDevice(const char* name, bool input, AudioDeviceId& id) const;
  // Opens the stream with the current settings; false when none runs. Missing devices fall back
  // to the defaults; a failure is told as report says. After a loss it answers at once.
  bool ApplyAudioSettings(FailureReport report = FailureReport::kOnce);
  bool OpenAudio(AudioDeviceId inputId, AudioDeviceId outputId, int32_t sampleRate, uint32_t bufferFrames);
  void CloseAudio();
  // As the bounded device's thread found it; the library is not asked here. A stop the library
  // made by itself is learned first (see WatchStream).
  bool IsStreamRunning();
  // Now and then (the main window's timer). The library can stop the stream by itself when a call
  // into the system fails on its own thread (an interface unplugged, a driver that gives up):
  // such a stop is told once, with the device's reason, unless a new stream has started since.
  // Learning it takes a bounded call into the device only after the library reported an error
  // from its own thread.
  void WatchStream();

  // MIDI.
  bool OpenMidi();
  // Makes the MIDI objects where there are none, lists the ports and opens those the settings name.
  void StartMidi();
  void ProbeMidiPorts();
  // 0 for "off", k + 1 for port k, -1 when no port has that name.
  int32_t FindMidiPort(MidiDirection direction, const char* name) const;
  bool SelectMidiPort(MidiDirection direction, const char* name);

  // Editor.
  bool OpenEditor(void* parentWindow);
  void CloseEditor();

  // Audio thread: the device's callback. No allocation, no lock.
  static int OnAudio(double* output, double* input, uint32_t frames, double streamTime, bool overOrUnderflow,
                     void* userData);
  // MIDI input thread, lock-free.
  void OnMidiInput(const uint8_t* bytes, size_t size);
  // Any thread (the audio library's): one line to standard error.
  static void OnAudioError(const char* message);
  // The thread of the MIDI call that failed: one line to standard error.
  static void OnMidiError(const char* message);
  // UI thread. An error for the user, as the environment shows them (a box, or standard error).
  void ReportError(const char* text, const char* title) { environment_->ShowError(text, title); }

  MidiOutput* MidiOutputPort() override { return midiOutput_.get(); }

  halcyra::Halcyra& Plugin() { return *plugin_; }
  DeviceSettings& CurrentSettings() { return settings_; }
  DeviceSettings& DialogSettings() { return dialogSettings_; }
  const DeviceSettings& LastAppliedSettings() const { return lastApplied_; }
  // Whether a stream has started since the host was made: only then do the last-applied
  // settings hold settings that worked.
  bool HasWorkedSettings() const { return streamStarted_; }
  const std::string& SettingsPath() const { return settingsPath_; }
  const std::vector<AudioDeviceId>& InputDeviceIds() const { return inputIds_; }
  const std::vector<AudioDeviceId>& OutputDeviceIds() const { return outputIds_; }
  const std::vector<AudioDeviceInfo>& Devices() const { return devices_; }
  const DefaultDevice& DefaultInput() const { return defaultInput_; }
  const DefaultDevice& DefaultOutput() const { return defaultOutput_; }
  const std::vector<std::string>& MidiPortNames(MidiDirection direction) const {
    return direction == MidiDirection::kInput ? midiInputNames_ : midiOutputNames_;
  }
  double StreamSampleRate() const { return sampleRate_; }
  uint32_t BufferFrames() const { return bufferFrames_; }
  int32_t StreamInputChannels() const { return streamInputChannels_; }
  uint32_t FramesProcessed() const { return framesProcessed_.load(std::memory_order_acquire); }
  bool CallbackSeen() const { return callbackSeen_.load(std::memory_order_acquire); }
  bool AudioDone() const { return audioDone_.load(std::memory_order_acquire); }

 private:
  explicit StandaloneHost(std::unique_ptr<HostEnvironment> environment);
  void StopStream();
  int32_t FadeWaitLimitMs() const;
  void ProcessBuffer(double* output, double* input, int32_t frames);
  void PointChannels(double* output, double* input, int32_t frames, int32_t start);
  const AudioDeviceInfo* DeviceInfo(AudioDeviceId id) const;
  MidiPorts* Ports(MidiDirection direction);
  HeapString& SavedPortName(MidiDirection direction);
  void ReportAudioFailure(const char* text, FailureReport report);
  bool FitChannelPairs(AudioDeviceId inputId, AudioDeviceId outputId, FailureReport report);
  void LetGoIfNotAnswering();
  // Keeps a stop the library made by itself, with its message, to be told.
  void LearnStreamStop();
  void ReportAudioOff();
  void LeaveMidiAlone();
  void EndMidi();

  // Shared with the audio device's thread, which may make a device from it after the host is gone.
  std::shared_ptr<HostEnvironment> environment_;
  std::unique_ptr<halcyra::Halcyra> plugin_;
  std::unique_ptr<BoundedAudioDevice> audio_;
  bool audioLost_ = false;
  bool audioLostReported_ = false;
  bool restartNeededReported_ = false;
  bool streamStopToTell_ = false;
  std::string streamStopMessage_;
  bool midiLeftAlone_ = false;
  std::unique_ptr<MidiInput> midiInput_;
  std::unique_ptr<MidiOutput> midiOutput_;
  // What the MIDI input thread reaches the host through (see standalone_host.cpp).
  std::unique_ptr<MidiInputGate> midiGate_;
  DeviceSettings settings_;
  DeviceSettings dialogSettings_;
  DeviceSettings lastApplied_;
  bool streamStarted_ = false;
  bool saveFailureTold_ = false;
  // Every failure told since a stream last started, with the settings it was about, so that
  // each is told once.
  struct ReportedFailure {
    const char* text;
    DeviceSettings settings;
  };
  std::vector<ReportedFailure> reportedFailures_;
  double sampleRate_ = 44100.0;
  std::atomic<uint32_t> framesProcessed_{0};
  std::atomic<bool> callbackSeen_{false};
  uint32_t bufferFrames_ = 512;
  std::atomic<bool> midiMute_{false};
  std::atomic<bool> fadeOutRequested_{false};
  std::atomic<bool> audioDone_{false};
  bool noIo_ = false;
  DefaultDevice defaultInput_;
  DefaultDevice defaultOutput_;
  std::string settingsPath_;
  HeapString screenshotPath_;
  std::vector<AudioDeviceInfo> devices_;  // indexed by id
  std::vector<AudioDeviceId> inputIds_;
  std::vector<AudioDeviceId> outputIds_;
  std::vector<std::string> midiInputNames_;
  std::vector<std::string> midiOutputNames_;
  // Per block, one pointer per plug-in channel; channels the device does not carry read
  // silence_ or write into discard_.
  std::vector<double*> inputPointers_;
  std::vector<double*> outputPointers_;
  std::vector<double> silence_;
  std::vector<double> discard_;
  int32_t streamInputChannels_ = 0;
  int32_t streamOutputChannels_ = 0;
  int32_t deviceBuffers_ = 0;
};

}  // namespace plugfw
