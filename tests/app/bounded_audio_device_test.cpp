// The bounded audio device on its own, over a device that records which thread asks it what: a
// call given up before the device's thread took it up never runs, and whether a stream is open
// or running is what the device's thread found, never asked of the library on the caller's.

#include "app/bounded_audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace plugfw {
namespace {

constexpr int32_t kLimitMs = 3000;

// Answers at once; counts the questions about the stream asked on the caller's thread, which
// the library's own thread may be answering at the same time.
class RecordingDevice : public AudioDevice {
 public:
  RecordingDevice(std::thread::id caller, std::atomic<int32_t>& askedOnCaller)
      : caller_(caller), askedOnCaller_(askedOnCaller) {}
  std::vector<AudioDeviceId> DeviceIds() override { return {0}; }
  bool GetDeviceInfo(AudioDeviceId, AudioDeviceInfo&) override { return true; }
  bool OpenStream(const AudioStreamRequest&, AudioCallback, void*, uint32_t&) override {
    open_ = true;
    return true;
  }
  bool StartStream() override {
    running_ = true;
    return true;
  }
  void AbortStream() override { running_ = false; }
  void CloseStream() override { open_ = running_ = false; }
  bool IsStreamOpen() const override {
    Asked();
    return open_;
  }
  bool IsStreamRunning() const override {
    Asked();
    return running_;
  }

 private:
  void Asked() const {
    if (std::this_thread::get_id() == caller_) ++askedOnCaller_;
  }
  std::thread::id caller_;
  std::atomic<int32_t>& askedOnCaller_;
  bool open_ = false;
  bool running_ = false;
};

bool WaitUntilNoThreadIsLeftWaiting() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (BoundedAudioDevice::LibraryHeld()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A loaded machine may not run the device's thread for the whole limit: the caller then gives
// the call up before the job was taken up, and the job - here the device's making, which uses
// what the caller may free as soon as it has given up - must never run.
TEST(BoundedAudioDevice, AJobGivenUpBeforeItsThreadTookItUpNeverRuns) {
  auto made = std::make_shared<std::atomic<int32_t>>(0);
  // The clock's second look finds the limit passed: the call is given up while the caller still
  // holds the device's lock, before its thread can take the job.
  auto looks = std::make_shared<int32_t>(0);
  auto device = BoundedAudioDevice::Create(
      [made]() -> std::unique_ptr<AudioDevice> {
        ++*made;
        return nullptr;
      },
      [looks] { return (*looks)++ == 0 ? int64_t{0} : int64_t{kLimitMs}; }, kLimitMs);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->Answering());
  EXPECT_EQ(device->DeviceIds(), std::vector<AudioDeviceId>{});
  device.reset();
  ASSERT_TRUE(WaitUntilNoThreadIsLeftWaiting());
  EXPECT_EQ(made->load(), 0);
}

TEST(BoundedAudioDevice, WhetherAStreamIsOpenOrRunningIsWhatTheDevicesThreadFound) {
  std::atomic<int32_t> askedOnCaller{0};
  const std::thread::id caller = std::this_thread::get_id();
  auto device = BoundedAudioDevice::Create(
      [caller, &askedOnCaller] { return std::make_unique<RecordingDevice>(caller, askedOnCaller); },
      [] { return int64_t{0}; }, kLimitMs);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsStreamOpen());
  uint32_t frames = 512;
  ASSERT_TRUE(device->OpenStream(AudioStreamRequest{}, nullptr, nullptr, frames));
  EXPECT_TRUE(device->IsStreamOpen());
  EXPECT_FALSE(device->IsStreamRunning());
  ASSERT_TRUE(device->StartStream());
  EXPECT_TRUE(device->IsStreamRunning());
  device->AbortStream();
  EXPECT_FALSE(device->IsStreamRunning());
  EXPECT_TRUE(device->IsStreamOpen());
  device->CloseStream();
  EXPECT_FALSE(device->IsStreamOpen());
  EXPECT_EQ(askedOnCaller.load(), 0);
}

}  // namespace
}  // namespace plugfw
