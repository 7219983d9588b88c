#pragma once
// AudioSession: the audio device and its stream - the device object (bounded: one that stops
// answering is let go), the stream's opening with a fade-in and its closing after a fade-out
// handshake with the audio thread, the plug-in run from the device's callback in blocks of at
// most 512 frames, and the stops the library makes by itself. What the device does is kept in
// the host's DeviceState, which owns what the user is told about it.
// UI thread, except OnAudio (audio thread: the device's callback). The flags shared with the
// audio thread are atomic; no lock is taken.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/audio_device.h"
#include "app/bounded_audio_device.h"
#include "app/device_state.h"
#include "app/host_environment.h"

namespace plugfw {

class IAppWrapper;

class AudioSession {
 public:
  static constexpr int32_t kFadeWaitStepMs = 10;
  // The fade-out handshake waits this many device buffers, within the bounds below.
  static constexpr int32_t kFadeWaitBuffers = 4;
  static constexpr int32_t kFadeWaitMinMs = 100;
  static constexpr int32_t kFadeWaitMaxMs = 1000;
  // How long the UI thread waits for one call into the audio library before the device counts as
  // no longer answering.
  static constexpr int32_t kDeviceAnswerLimitMs = 3000;

  // UI thread. The environment is shared with the device's thread, which may make a device from
  // it after the session is gone.
  AudioSession(std::shared_ptr<HostEnvironment> environment, IAppWrapper& plugin, DeviceState& state);
  ~AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // Closes the stream and makes a new device object - unless the old one stopped answering in
  // this very call, or a call let go earlier still waits inside the library: a new one would only
  // wait behind it, so the device counts as lost.
  void Create();
  // Lets the device go for good, closing its stream first.
  void Release();
  bool HasDevice() const { return device_ != nullptr; }
  // What the device lists, indexed by id; false (nothing) when there is no device or it stopped
  // answering.
  bool Probe(std::vector<AudioDeviceInfo>& devices);

  // Opens and starts the stream; false when none runs. request's buffer size may be changed by
  // the device (BufferFrames then tells).
  bool Open(AudioStreamRequest request, int32_t pluginInputs, int32_t pluginOutputs);
  void Close();
  bool IsStreamOpen() const { return device_ != nullptr && device_->IsStreamOpen(); }
  // What the device's thread last found; nothing is asked here.
  bool IsStreamRunning() const { return device_ != nullptr && device_->IsStreamRunning(); }
  // Learns a stop the library made by itself since the last look, into the state: a bounded call
  // into the device, made only after the library reported an error from its own thread; a device
  // that does not answer it is let go.
  void LearnStop();

  // The depth of the device's ring in buffers for streams opened from now on; 0 leaves it to the
  // library.
  void SetDeviceBufferCount(int32_t buffers) { deviceBuffers_ = buffers > 0 ? buffers : 0; }

  // Audio thread: the device's callback, with the session as userData. No allocation, no lock.
  static int OnAudio(double* output, double* input, uint32_t frames, double streamTime, bool overOrUnderflow,
                     void* userData);

  double StreamSampleRate() const { return sampleRate_; }
  uint32_t BufferFrames() const { return bufferFrames_; }
  int32_t StreamInputChannels() const { return streamInputChannels_; }
  uint32_t FramesProcessed() const { return framesProcessed_.load(std::memory_order_acquire); }
  bool CallbackSeen() const { return callbackSeen_.load(std::memory_order_acquire); }
  bool AudioDone() const { return audioDone_.load(std::memory_order_acquire); }

 private:
  void StopStream();
  int32_t FadeWaitLimitMs() const;
  void LetGoIfNotAnswering();
  void ProcessBuffer(double* output, double* input, int32_t frames);
  void PointChannels(double* output, double* input, int32_t frames, int32_t start);

  std::shared_ptr<HostEnvironment> environment_;
  IAppWrapper& plugin_;
  DeviceState& state_;
  std::unique_ptr<BoundedAudioDevice> device_;
  double sampleRate_ = 44100.0;
  std::atomic<uint32_t> framesProcessed_{0};
  std::atomic<bool> callbackSeen_{false};
  uint32_t bufferFrames_ = 512;
  std::atomic<bool> fadeOutRequested_{false};
  std::atomic<bool> audioDone_{false};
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

// Any thread (the audio library's): one line to standard error.
void PrintAudioError(const char* message);

}  // namespace plugfw
