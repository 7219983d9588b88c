#pragma once
// BoundedAudioDevice: the audio library as the UI thread may use it. A sound server or driver that
// stops answering blocks the library for good (a stream's stop waits on a play position that never
// moves, its close on a thread stuck in that wait), so every call into the library runs on a
// thread of the device's own, and the UI thread waits for it a stated time only. A call that does
// not come back in time is abandoned, and with it the device: every later call fails at once, and
// the owner goes on without audio. The library's callbacks reach the owner's through a gate that
// closes before a call is abandoned, so a stream that wakes up later never touches the owner.
// A call abandoned still holds the library's locks (and, with DirectSound, the system's device
// object that every new stream on that device shares): while one is inside the library, the
// owner makes no new device, as anything new would only wait or play nothing behind it.
// The library may also stop a running stream by itself (a failing system call on its own thread:
// it aborts the stream, then reports the error): an error that comes from a thread other than the
// device's is noted, and the next look has the device's thread read the stream's state anew.
// UI thread, except the stream callback (audio thread) and the library's error callback.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/audio_device.h"

namespace plugfw {

class BoundedAudioDevice : public AudioDevice {
 public:
  // Makes the library's device, which reports its errors to onError; null for none. Called once,
  // on the device's thread, unless the call was abandoned before the thread took it up; it owns
  // what it uses.
  using Factory = std::function<std::unique_ptr<AudioDevice>(AudioErrorCallback onError)>;
  // Milliseconds of a clock that never goes back. UI thread.
  using Clock = std::function<int64_t()>;

  // UI thread. Null when the factory made no device; a device that no longer answers when the
  // factory did not return within limitMs. What the factory throws is thrown here. onError
  // receives every error the library reports, on the thread it reports it; like the library's,
  // it is one for the process: the last device made sets it.
  static std::unique_ptr<BoundedAudioDevice> Create(Factory factory, AudioErrorCallback onError, Clock clock,
                                                    int32_t limitMs);
  // A device that still answers is deleted on its thread, within the limit; one that does not is
  // left to its thread, which deletes it if the call it waits in ever returns.
  ~BoundedAudioDevice() override;

  // False from the first call that did not return in time.
  bool Answering() const;
  // Any thread. How many threads of abandoned devices are still inside the library.
  static int32_t ThreadsLeftWaiting();
  // Any thread. Whether a call abandoned earlier is still inside the library (its call, or the late
  // deletion of its device), so that any new object or call of the library would wait behind it.
  static bool LibraryHeld() { return ThreadsLeftWaiting() > 0; }

  // As AudioDevice says; once the device no longer answers: nothing, no devices, false. Whether a
  // stream is open or running is what the device's thread last found after a call of this
  // device's, never asked of the library here: the library's thread may be writing it.
  std::vector<AudioDeviceId> DeviceIds() override;
  bool GetDeviceInfo(AudioDeviceId id, AudioDeviceInfo& info) override;
  bool OpenStream(const AudioStreamRequest& request, AudioCallback callback, void* userData,
                  uint32_t& grantedFrames) override;
  bool StartStream() override;
  void AbortStream() override;
  void CloseStream() override;
  bool IsStreamOpen() const override;
  bool IsStreamRunning() const override;

  // Whether the library stopped the running stream by itself since the last look. Only after an
  // error from the library's own thread does the device's thread read the stream's state anew
  // (within the limit; a call that does not answer leaves none), and what it finds is kept.
  // message receives the first such error since the last look, or nothing.
  bool StoppedByItself(std::string& message);

 private:
  struct Shared;
  // What the device's thread found after a call: read from the library there, kept here.
  struct StreamState {
    bool open = false;
    bool running = false;
    static StreamState Of(const AudioDevice& device) {
      return {device.IsStreamOpen(), device.IsStreamRunning()};
    }
  };
  BoundedAudioDevice(Clock clock, int32_t limitMs);
  // The stream's state after a call; a call that did not answer leaves none.
  void Keep(const StreamState& state);
  // Runs job on the device's thread and waits for it within the limit; false when the device no
  // longer answers (job is then never run, or left running).
  bool Call(std::function<void()> job);
  static void Work(std::shared_ptr<Shared> shared);
  // Any thread: the library's error callback.
  static void OnLibraryError(const char* message);

  Clock clock_;
  int32_t limitMs_;
  bool streamOpen_ = false;
  bool streamRunning_ = false;
  uint32_t strayErrorsSeen_ = 0;  // errors from the library's own thread, counted when last looked
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace plugfw
