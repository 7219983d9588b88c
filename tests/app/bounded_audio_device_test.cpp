// The bounded audio device on its own, over a device that records which thread asks it what: a
// call given up before the device's thread took it up never runs, whether a stream is open or
// running is what the device's thread found, never asked of the library on the caller's, and a
// stop the library makes by itself on a thread of its own is learned from its error report.

#include "app/bounded_audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace plugfw {
namespace {

constexpr int32_t kLimitMs = 3000;

// Answers at once; counts the questions about the stream asked on the caller's thread, which
// the library's own thread may be answering at the same time. Its errors go to onError on the
// thread they happen on, as the library's do once a stream has an error callback.
class RecordingDevice : public AudioDevice {
 public:
  RecordingDevice(std::thread::id caller, std::atomic<int32_t>& askedOnCaller,
                  AudioErrorCallback onError = nullptr)
      : caller_(caller), askedOnCaller_(askedOnCaller), onError_(onError) {}
  std::vector<AudioDeviceId> DeviceIds() override { return {0}; }
  bool GetDeviceInfo(AudioDeviceId, AudioDeviceInfo&) override { return true; }
  bool OpenStream(const AudioStreamRequest&, AudioCallback, void*, uint32_t&) override {
    open_ = true;
    return true;
  }
  // A start that fails reports on the thread that called it: the device's.
  bool StartStream() override {
    if (startFails) {
      onError_("RtApiDs::startStream: error (Generic error) starting output buffer!");
      return false;
    }
    running_ = true;
    return true;
  }
  // The library's own thread finds a system call failing: it stops the stream, then reports.
  void StopOnLibraryThread(const char* message) {
    std::thread library([this, message] {
      running_ = false;
      onError_(message);
    });
    library.join();
  }
  std::atomic<bool> startFails{false};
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
  AudioErrorCallback onError_;
  std::atomic<bool> open_{false};
  std::atomic<bool> running_{false};
};

std::atomic<int32_t> gOwnerReports{0};
void CountOwnerReport(const char*) { ++gOwnerReports; }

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
      [made](AudioErrorCallback) -> std::unique_ptr<AudioDevice> {
        ++*made;
        return nullptr;
      },
      nullptr, [looks] { return (*looks)++ == 0 ? int64_t{0} : int64_t{kLimitMs}; }, kLimitMs);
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
      [caller, &askedOnCaller](AudioErrorCallback) {
        return std::make_unique<RecordingDevice>(caller, askedOnCaller);
      },
      nullptr, [] { return int64_t{0}; }, kLimitMs);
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

// The library stops a running stream on its own thread and reports why: the next look learns it,
// once, with that report, and the state read anew on the device's thread is kept. An error a
// call on the device's thread reported is that call's answer, not a stop.
TEST(BoundedAudioDevice, AStopTheLibraryMadeOnItsOwnThreadIsLearnedOnceFromItsReport) {
  std::atomic<int32_t> askedOnCaller{0};
  const std::thread::id caller = std::this_thread::get_id();
  RecordingDevice* library = nullptr;
  auto device = BoundedAudioDevice::Create(
      [caller, &askedOnCaller, &library](AudioErrorCallback onError) {
        auto made = std::make_unique<RecordingDevice>(caller, askedOnCaller, onError);
        library = made.get();
        return made;
      },
      &CountOwnerReport, [] { return int64_t{0}; }, kLimitMs);
  ASSERT_NE(device, nullptr);
  gOwnerReports = 0;
  uint32_t frames = 512;
  ASSERT_TRUE(device->OpenStream(AudioStreamRequest{}, nullptr, nullptr, frames));
  ASSERT_TRUE(device->StartStream());

  std::string message;
  EXPECT_FALSE(device->StoppedByItself(message));
  library->StopOnLibraryThread("RtApiDs::callbackEvent: error (No driver) getting current write position!");
  library->StopOnLibraryThread("RtApiDs::callbackEvent: error (No driver) getting current read position!");
  EXPECT_TRUE(device->IsStreamRunning());  // nothing learned before the look
  EXPECT_TRUE(device->StoppedByItself(message));
  EXPECT_EQ(message, "RtApiDs::callbackEvent: error (No driver) getting current write position!");
  EXPECT_FALSE(device->IsStreamRunning());
  EXPECT_TRUE(device->IsStreamOpen());
  message.clear();
  EXPECT_FALSE(device->StoppedByItself(message));
  EXPECT_EQ(message, "");

  library->startFails = true;
  EXPECT_FALSE(device->StartStream());
  EXPECT_FALSE(device->StoppedByItself(message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(gOwnerReports.load(), 3);
  EXPECT_EQ(askedOnCaller.load(), 0);
}

// A device made anew starts with no note: a report an earlier device left unread is not the new
// one's reason.
TEST(BoundedAudioDevice, AReportAnEarlierDeviceLeftUnreadIsNotALaterDevicesReason) {
  std::atomic<int32_t> askedOnCaller{0};
  const std::thread::id caller = std::this_thread::get_id();
  RecordingDevice* library = nullptr;
  const auto make = [&] {
    return BoundedAudioDevice::Create(
        [caller, &askedOnCaller, &library](AudioErrorCallback onError) {
          auto made = std::make_unique<RecordingDevice>(caller, askedOnCaller, onError);
          library = made.get();
          return made;
        },
        nullptr, [] { return int64_t{0}; }, kLimitMs);
  };
  const auto startStream = [](BoundedAudioDevice& device) {
    uint32_t frames = 512;
    return device.OpenStream(AudioStreamRequest{}, nullptr, nullptr, frames) && device.StartStream();
  };
  auto earlier = make();
  ASSERT_NE(earlier, nullptr);
  ASSERT_TRUE(startStream(*earlier));
  library->StopOnLibraryThread(
      "RtApiDs::callbackEvent: error (Earlier device) getting current write position!");
  earlier.reset();

  auto later = make();
  ASSERT_NE(later, nullptr);
  ASSERT_TRUE(startStream(*later));
  std::string message;
  EXPECT_FALSE(later->StoppedByItself(message));
  library->StopOnLibraryThread("RtApiDs::callbackEvent: error (Later device) getting current read position!");
  EXPECT_TRUE(later->StoppedByItself(message));
  EXPECT_EQ(message, "RtApiDs::callbackEvent: error (Later device) getting current read position!");
}

}  // namespace
}  // namespace plugfw
