#pragma once
// BoundedAudioDevice: the audio library as the UI thread may use it. A sound server or driver that
// stops answering blocks the library for good (a stream's stop waits on a play position that never
// moves, its close on a thread stuck in that wait), so every call into the library runs on a
// thread of the device's own, and the UI thread waits for it a stated time only. A call that does
// not come back in time is abandoned, and with it the device: every later call fails at once, and
// the owner goes on without audio. The library's callbacks reach the owner's through a gate that
// closes before a call is abandoned, so a stream that wakes up later never touches the owner.
// UI thread, except the stream callback (audio thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/audio_device.h"

namespace plugfw {

class BoundedAudioDevice : public AudioDevice {
 public:
  // Makes the library's device; null for none. Called once, on the device's thread.
  using Factory = std::function<std::unique_ptr<AudioDevice>()>;
  // Milliseconds of a clock that never goes back. UI thread.
  using Clock = std::function<int64_t()>;

  // UI thread. Null when the factory made no device; a device that no longer answers when the
  // factory did not return within limitMs. What the factory throws is thrown here.
  static std::unique_ptr<BoundedAudioDevice> Create(Factory factory, Clock clock, int32_t limitMs);
  // A device that still answers is deleted on its thread, within the limit; one that does not is
  // left to its thread, which deletes it if the call it waits in ever returns.
  ~BoundedAudioDevice() override;

  // False from the first call that did not return in time.
  bool Answering() const;
  // Any thread. How many threads of abandoned devices are still inside the library.
  static int32_t ThreadsLeftWaiting();

  // As AudioDevice says; once the device no longer answers: nothing, no devices, false.
  std::vector<AudioDeviceId> DeviceIds() override;
  bool GetDeviceInfo(AudioDeviceId id, AudioDeviceInfo& info) override;
  bool OpenStream(const AudioStreamRequest& request, AudioCallback callback, void* userData,
                  uint32_t& grantedFrames) override;
  bool StartStream() override;
  void AbortStream() override;
  void CloseStream() override;
  bool IsStreamOpen() const override;
  bool IsStreamRunning() const override;

 private:
  struct Shared;
  BoundedAudioDevice(Clock clock, int32_t limitMs);
  // Runs job on the device's thread and waits for it within the limit; false when the device no
  // longer answers (job is then never run, or left running).
  bool Call(std::function<void()> job);
  static void Work(std::shared_ptr<Shared> shared);

  Clock clock_;
  int32_t limitMs_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace plugfw
