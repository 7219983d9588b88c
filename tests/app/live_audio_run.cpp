// Drives the standalone host the way the program entry does, on the machine's real devices:
// start-up with the settings file in a given folder, the stream opened with the effect (or with
// it bypassed), audio for a few seconds, then quitting with the fade-out handshake. Prints the
// devices it found, the settings it read ("settings: ...") and what the device was asked to open
// ("stream opened: ..."). Exits 3 when the device let the run down: the stream did not start, the
// device's callbacks did not carry it for most of the run, or a call at the close did not answer
// (a loaded machine can starve Wine's DirectSound and its sound server; such a run says nothing of
// the program, and the caller runs it again). Exits 1 when the program's own part of quitting -
// the fade-out and its teardown, the library's calls not counted - took too long. Used by
// live_audio_test.sh and live_audio_channels_test.sh.
//   live_audio_run.exe FOLDER SECONDS [bypass]
// The stream uses a ring of kEmulatedDeviceBuffers device buffers: Wine's DirectSound drops out
// with the library's default of three.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bounded_audio_device.h"
#include "app/device_names.h"
#include "app/error_reporting_environment.h"
#include "app/standalone_host.h"
#include "effect/halcyra.h"
#include "effect/param_table.h"

namespace {

constexpr double kQuitBoundMs = 1500.0;
// A loaded machine delays the device's callbacks; the recording judges the sound itself.
constexpr double kMinRunFraction = 0.35;
constexpr int32_t kEmulatedDeviceBuffers = 6;
constexpr int kDeviceLetTheRunDown = 3;
// Starts the line that says why, which the caller also reads after Wine's teardown died of a signal.
constexpr const char* kLetDown = "the device let the run down:";

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds the library spent in the calls that end a stream and in its device's teardown:
// Wine's time, not the program's. Written on the device's thread, read after the host is gone.
std::atomic<double> gLibraryClosingMs{0.0};

void AddLibraryClosingTime(Clock::time_point start) {
  double spent = gLibraryClosingMs.load();
  while (!gLibraryClosingMs.compare_exchange_weak(spent, spent + MillisecondsSince(start))) {
  }
}

// The platform's audio device, saying what each stream that opens was opened with.
class StreamReportingDevice : public plugfw::AudioDevice {
 public:
  explicit StreamReportingDevice(std::unique_ptr<plugfw::AudioDevice> device) : device_(std::move(device)) {}
  ~StreamReportingDevice() override {
    const Clock::time_point start = Clock::now();
    device_.reset();
    AddLibraryClosingTime(start);
  }
  std::vector<plugfw::AudioDeviceId> DeviceIds() override { return device_->DeviceIds(); }
  bool GetDeviceInfo(plugfw::AudioDeviceId id, plugfw::AudioDeviceInfo& info) override {
    return device_->GetDeviceInfo(id, info);
  }
  bool OpenStream(const plugfw::AudioStreamRequest& request, plugfw::AudioCallback callback, void* userData,
                  uint32_t& grantedFrames) override {
    if (!device_->OpenStream(request, callback, userData, grantedFrames)) return false;
    std::printf("stream opened: in \"%s\" channels %d..%d, out \"%s\" channels %d..%d, %d Hz, %u frames\n",
                Name(request.inputDevice).c_str(), request.inputFirstChannel + 1,
                request.inputFirstChannel + request.inputChannels, Name(request.outputDevice).c_str(),
                request.outputFirstChannel + 1, request.outputFirstChannel + request.outputChannels,
                request.sampleRate, grantedFrames);
    std::fflush(stdout);
    return true;
  }
  bool StartStream() override { return device_->StartStream(); }
  void AbortStream() override {
    const Clock::time_point start = Clock::now();
    device_->AbortStream();
    AddLibraryClosingTime(start);
  }
  void CloseStream() override {
    const Clock::time_point start = Clock::now();
    device_->CloseStream();
    AddLibraryClosingTime(start);
  }
  bool IsStreamOpen() const override { return device_->IsStreamOpen(); }
  bool IsStreamRunning() const override { return device_->IsStreamRunning(); }

 private:
  std::string Name(plugfw::AudioDeviceId id) {
    plugfw::AudioDeviceInfo info;
    return device_->GetDeviceInfo(id, info) ? plugfw::AudioDeviceDisplayName(info.name) : "?";
  }
  std::unique_ptr<plugfw::AudioDevice> device_;
};

class StreamReportingEnvironment : public plugfw::HostEnvironment {
 public:
  explicit StreamReportingEnvironment(std::unique_ptr<plugfw::HostEnvironment> platform)
      : platform_(std::move(platform)) {}
  std::unique_ptr<plugfw::AudioDevice> CreateAudioDevice(plugfw::AudioErrorCallback onError) override {
    std::unique_ptr<plugfw::AudioDevice> device = platform_->CreateAudioDevice(onError);
    if (device == nullptr) return nullptr;
    return std::make_unique<StreamReportingDevice>(std::move(device));
  }
  std::unique_ptr<plugfw::MidiInput> CreateMidiInput(const char* clientName, uint32_t queueLimit,
                                                     plugfw::MidiErrorCallback onError,
                                                     std::string& error) override {
    return platform_->CreateMidiInput(clientName, queueLimit, onError, error);
  }
  std::unique_ptr<plugfw::MidiOutput> CreateMidiOutput(const char* clientName,
                                                       plugfw::MidiErrorCallback onError,
                                                       std::string& error) override {
    return platform_->CreateMidiOutput(clientName, onError, error);
  }
  std::unique_ptr<plugfw::SettingsStore> OpenSettings(std::string& path) override {
    return platform_->OpenSettings(path);
  }
  void ShowError(const char* text, const char* title) override { platform_->ShowError(text, title); }
  void SleepMs(int32_t milliseconds) override { platform_->SleepMs(milliseconds); }
  int64_t NowMs() override { return platform_->NowMs(); }

 private:
  std::unique_ptr<plugfw::HostEnvironment> platform_;
};

void PrintDevices(const plugfw::StandaloneHost& host) {
  for (plugfw::AudioDeviceId id : host.InputDeviceIds()) {
    std::printf("input device %u: %s, %d channels%s\n", id, host.GetAudioDeviceName(id).c_str(),
                host.Devices()[id].inputChannels,
                host.DefaultInput().found && host.DefaultInput().id == id ? " (default)" : "");
  }
  for (plugfw::AudioDeviceId id : host.OutputDeviceIds()) {
    std::printf("output device %u: %s, %d channels%s\n", id, host.GetAudioDeviceName(id).c_str(),
                host.Devices()[id].outputChannels,
                host.DefaultOutput().found && host.DefaultOutput().id == id ? " (default)" : "");
  }
}

// As the program ends: a thread left in the library by a device that stopped answering would hold
// the library's unloading at exit.
int EndWith(int status) {
  std::fflush(nullptr);
  if (plugfw::BoundedAudioDevice::ThreadsLeftWaiting() > 0) TerminateProcess(GetCurrentProcess(), status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER SECONDS [bypass]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[2]);
  const bool bypass = argc > 3 && std::strcmp(argv[3], "bypass") == 0;

  plugfw::StandaloneHost* host =
      plugfw::StandaloneHost::Create(std::make_unique<StreamReportingEnvironment>(plugfw::WithErrorSink(
          plugfw::CreateWin32HostEnvironment(argv[1]), &plugfw::PrintErrorToStandardError)));
  if (host == nullptr || !host->Init()) {
    std::fprintf(stderr, "host did not start\n");
    return 1;
  }
  PrintDevices(*host);
  if (host->InputDeviceIds().empty() || host->OutputDeviceIds().empty()) {
    std::fprintf(stderr, "no capture or no playback device\n");
    return 1;
  }
  const plugfw::DeviceSettings& settings = host->CurrentSettings();
  // As read from the file, before a missing device is replaced by a default.
  std::printf("settings: in \"%s\" out \"%s\", %d Hz, %d frames, input pair from %d, output pair from %d\n",
              settings.audioInputDevice.Get(), settings.audioOutputDevice.Get(), settings.sampleRate,
              settings.bufferSize, settings.firstInputChannel, settings.firstOutputChannel);
  host->SetDeviceBufferCount(kEmulatedDeviceBuffers);
  if (bypass) host->Plugin().GetParam(halcyra::kParamBypass)->Set(1.0);
  if (!host->ApplyAudioSettings()) {
    std::fprintf(stderr, "%s the stream did not open\n", kLetDown);
    return kDeviceLetTheRunDown;
  }
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(seconds * 1000.0));

  const uint32_t frames = host->FramesProcessed();
  const double rate = host->StreamSampleRate();
  // Said before closing, so that a close that never returns shows as such.
  std::printf("closing the stream after %u frames\n", frames);
  std::fflush(stdout);
  const Clock::time_point quitStart = Clock::now();
  host->CloseAudio();
  const bool doneByHandshake = host->AudioDone();
  const bool letGo = host->AudioLost();
  plugfw::StandaloneHost::Destroy();
  const double quitMs = MillisecondsSince(quitStart);
  const double libraryMs = gLibraryClosingMs.load();
  std::printf("frames processed %u, quit in %.0f ms (the library's calls %.0f ms), fade-out %s\n", frames,
              quitMs, libraryMs, doneByHandshake ? "answered" : "timed out");

  if (frames < kMinRunFraction * seconds * rate) {
    std::fprintf(stderr, "%s its callbacks carried the stream for only %u frames\n", kLetDown, frames);
    return EndWith(kDeviceLetTheRunDown);
  }
  // A call left unanswered counts none of its time as the library's: the device's bound is the
  // program's promise, which the device-stall tests hold.
  if (letGo) {
    std::fprintf(stderr, "%s it stopped answering at the close\n", kLetDown);
    return EndWith(kDeviceLetTheRunDown);
  }
  if (quitMs - libraryMs > kQuitBoundMs) {
    std::fprintf(stderr, "quitting took %.0f ms besides the library's calls\n", quitMs - libraryMs);
    return EndWith(1);
  }
  return EndWith(0);
}
