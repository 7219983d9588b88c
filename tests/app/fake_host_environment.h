#pragma once
// Fakes for the standalone host's platform: a settings file held in a table (values come back
// without surrounding blanks, as the platform's profile reader gives them), an audio device whose
// devices, results and callbacks the test controls, which can stop answering as a stalled sound
// server does and stop its stream by itself as the library does when a system call fails, and
// MIDI objects with a chosen port list that count the calls made into them. Time is a fake clock:
// sleeping only adds up the time asked for, and while a device call hangs each look at the clock
// finds a little more time gone.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/bounded_audio_device.h"
#include "app/device_settings.h"
#include "app/host_environment.h"
#include "core/utf8_prefix.h"

namespace plugfw::test {

// A device as the audio library lists it; a default device is the default of each direction it has.
inline AudioDeviceInfo FakeDevice(const char* name, int32_t inputs, int32_t outputs,
                                  std::vector<int32_t> rates, bool isDefault = false) {
  AudioDeviceInfo info;
  info.name = name;
  info.inputChannels = inputs;
  info.outputChannels = outputs;
  info.isDefaultInput = isDefault && inputs > 0;
  info.isDefaultOutput = isDefault && outputs > 0;
  info.sampleRates = std::move(rates);
  return info;
}

struct FakeSettingsFile {
  bool exists = false;
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<std::pair<std::string, std::string>> writeOrder;  // of the last rewrite
  int32_t rewrites = 0;
  int32_t failingWrite = -1;  // the key of a rewrite (counted from 0) whose write fails; -1: none

  void Set(const char* section, const char* key, const std::string& value) {
    values[{section, key}] = value;
    exists = true;
  }
  std::string Get(const char* section, const char* key) const {
    auto found = values.find({section, key});
    return found == values.end() ? std::string("<missing>") : found->second;
  }
};

class FakeSettingsStore : public SettingsStore {
 public:
  explicit FakeSettingsStore(FakeSettingsFile& file) : file_(file) {}
  bool Exists() override { return file_.exists; }
  bool ReadText(const char* section, const char* key, char* out, int32_t size) override {
    return ReadFrom(file_.values, section, key, out, size);
  }
  bool ReadWrittenText(const char* section, const char* key, char* out, int32_t size) override {
    return ReadFrom(pending_, section, key, out, size);
  }
  // A rewrite goes to a copy of its own, which EndWrite puts in the file's place.
  bool BeginWrite() override {
    pending_.clear();
    pendingOrder_.clear();
    return true;
  }
  bool WriteText(const char* section, const char* key, const char* value) override {
    if (static_cast<int32_t>(pendingOrder_.size()) == file_.failingWrite) return false;
    pending_[{section, key}] = value;
    pendingOrder_.emplace_back(section, key);
    return true;
  }
  bool EndWrite() override {
    file_.values = pending_;
    file_.writeOrder = pendingOrder_;
    file_.exists = true;
    ++file_.rewrites;
    return true;
  }
  void AbandonWrite() override {
    pending_.clear();
    pendingOrder_.clear();
  }

 private:
  using Values = std::map<std::pair<std::string, std::string>, std::string>;

  static bool ReadFrom(const Values& values, const char* section, const char* key, char* out, int32_t size) {
    auto found = values.find({section, key});
    if (found == values.end()) return false;
    std::string value = found->second;
    const size_t first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string()
                                       : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    const int32_t kept = Utf8PrefixLength(value.c_str(), static_cast<int32_t>(value.size()), size - 1);
    std::memcpy(out, value.data(), static_cast<size_t>(kept));
    out[kept] = '\0';
    return true;
  }

  FakeSettingsFile& file_;
  Values pending_;
  std::vector<std::pair<std::string, std::string>> pendingOrder_;
};

struct FakeAudioState {
  std::vector<AudioDeviceInfo> devices;
  bool openSucceeds = true;
  std::function<bool(const AudioStreamRequest&)> refuses;  // a stream no device would open
  bool startSucceeds = true;
  std::string probeError;    // reported by every device probe, as a probe that meets a busy device does
  uint32_t grantFrames = 0;  // 0: the requested size
  bool open = false;
  std::atomic<bool> running{false};
  int32_t opens = 0;
  int32_t aborts = 0;
  int32_t closes = 0;
  AudioStreamRequest lastRequest;
  AudioCallback callback = nullptr;
  void* userData = nullptr;
  // Held through each callback and by abort, so no callback runs once a stream is aborted, as
  // the library guarantees.
  std::mutex callbackLock;

  // One device buffer through the host's callback; input and output are non-interleaved. False
  // (nothing called) once the stream is no longer running.
  bool RunCallback(std::vector<double>& output, std::vector<double>& input, uint32_t frames) {
    std::lock_guard<std::mutex> lock(callbackLock);
    if (!running) return false;
    output.assign(static_cast<size_t>(frames) * lastRequest.outputChannels, 0.0);
    input.resize(static_cast<size_t>(frames) * lastRequest.inputChannels, 0.0);
    callback(output.data(), input.empty() ? nullptr : input.data(), frames, 0.0, false, userData);
    return true;
  }

  // A device that stops answering, as DirectSound does when its sound server stops or dies: the
  // device thread waits, holding the stream's lock, for a play position that never moves. Abort
  // then waits for that lock, close for that thread, and every other call of the library -
  // making a new device object, probing, opening and starting, on any device object - waits
  // behind it (a stopped server keeps probing waiting; after a server died, a new stream on the
  // same device shares the dead one, and its own stop waits in turn). Nothing returns until
  // Resume lets every waiting call return; the device thread first delivers the buffer it waited
  // for, into lateOutput, if the stream still runs.
  void Stall() {
    std::unique_lock<std::mutex> lock(hangLock_);
    if (stalled_) return;
    stalled_ = true;
    stalledThread_ = std::thread([this] {
      std::lock_guard<std::mutex> stream(callbackLock);
      {
        std::unique_lock<std::mutex> waiting(hangLock_);
        holdingStream_ = true;
        answered_.notify_all();
        answered_.wait(waiting, [this] { return !stalled_; });
        holdingStream_ = false;
      }
      if (!running) return;
      constexpr uint32_t kFrames = 64;
      lateOutput.assign(static_cast<size_t>(kFrames) * lastRequest.outputChannels, 1.0);
      std::vector<double> input(static_cast<size_t>(kFrames) * lastRequest.inputChannels, 0.5);
      callback(lateOutput.data(), input.empty() ? nullptr : input.data(), kFrames, 0.0, false, userData);
    });
    answered_.wait(lock, [this] { return holdingStream_; });
  }
  std::vector<double> lateOutput;

  // The library's error callback, given when the device object was made.
  std::atomic<AudioErrorCallback> onError{nullptr};
  // A call into the system failing on the library's own thread while the stream runs, as an
  // unplugged interface or a driver that gives up makes it: the library, opened with an error
  // callback, clears the running flag and aborts the stream, then reports message, all on that
  // thread, which then ends. Returns once it has.
  void StopByItself(const char* message) {
    std::thread library([this, message] {
      {
        std::lock_guard<std::mutex> stream(callbackLock);
        running = false;
      }
      if (AudioErrorCallback report = onError.load()) report(message);
    });
    library.join();
  }
  // A failing call on the caller's thread reaches the error callback there, as the library's do.
  void ReportError(const char* message) {
    if (AudioErrorCallback report = onError.load()) report(message);
  }

  // Only these calls hang (until Resume), the stream running on.
  std::atomic<bool> openHangs{false};
  std::atomic<bool> startHangs{false};
  std::atomic<bool> creationHangs{false};
  void Resume() {
    {
      std::lock_guard<std::mutex> lock(hangLock_);
      stalled_ = false;
      openHangs = false;
      startHangs = false;
      creationHangs = false;
      answered_.notify_all();
    }
    if (stalledThread_.joinable()) stalledThread_.join();
  }
  // Resume, then wait until every call abandoned in the test has come back and the devices it
  // held are deleted, so that nothing left from this test writes into the next. A call that
  // still has not come back after a minute never will: the test fails.
  bool ResumeAndWaitForAbandonedCalls() {
    Resume();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (BoundedAudioDevice::LibraryHeld()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Stalled() {
    std::lock_guard<std::mutex> lock(hangLock_);
    return stalled_;
  }
  // Device calls waiting on the device now.
  std::atomic<int32_t> hangingCalls{0};
  // Device objects not yet deleted: an abandoned one is deleted late, by the thread left in it.
  std::atomic<int32_t> liveDevices{0};

  // A call that hangs (when hangs) until Resume, counted in hangingCalls meanwhile.
  void HangIf(bool hangs) {
    if (!hangs) return;
    std::unique_lock<std::mutex> lock(hangLock_);
    ++hangingCalls;
    answered_.wait(lock, [this] { return !stalled_ && !openHangs && !startHangs && !creationHangs; });
    --hangingCalls;
  }
  // The stream's lock, as abort takes it: waits while a stalled device thread holds it.
  std::unique_lock<std::mutex> LockStream() {
    const bool stalled = Stalled();
    if (stalled) ++hangingCalls;
    std::unique_lock<std::mutex> lock(callbackLock);
    if (stalled) --hangingCalls;
    return lock;
  }

  // A device left in a hanging call touches this state when it returns: the test's end lets it
  // return and waits until it is gone.
  ~FakeAudioState() {
    Resume();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (liveDevices.load() > 0) {
      if (std::chrono::steady_clock::now() > limit) {
        std::fprintf(stderr, "a fake audio device was never deleted\n");
        std::abort();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  std::mutex hangLock_;
  std::condition_variable answered_;
  bool stalled_ = false;
  bool holdingStream_ = false;
  std::thread stalledThread_;
};

class FakeAudioDevice : public AudioDevice {
 public:
  explicit FakeAudioDevice(FakeAudioState& state) : state_(state) { ++state_.liveDevices; }
  // The library's object closes its stream when deleted.
  ~FakeAudioDevice() override {
    {
      std::unique_lock<std::mutex> lock = state_.LockStream();
      state_.running = false;
      state_.open = false;
    }
    --state_.liveDevices;
  }
  std::vector<AudioDeviceId> DeviceIds() override {
    state_.HangIf(state_.Stalled());
    std::vector<AudioDeviceId> ids;
    for (AudioDeviceId id = 0; id < state_.devices.size(); ++id) ids.push_back(id);
    return ids;
  }
  bool GetDeviceInfo(AudioDeviceId id, AudioDeviceInfo& info) override {
    state_.HangIf(state_.Stalled());
    if (!state_.probeError.empty()) state_.ReportError(state_.probeError.c_str());
    if (id >= state_.devices.size()) return false;
    info = state_.devices[id];
    return true;
  }
  bool OpenStream(const AudioStreamRequest& request, AudioCallback callback, void* userData,
                  uint32_t& grantedFrames) override {
    state_.HangIf(state_.Stalled() || state_.openHangs);
    state_.lastRequest = request;
    ++state_.opens;
    if (!state_.openSucceeds || (state_.refuses && state_.refuses(state_.lastRequest))) {
      state_.ReportError(
          "RtApiDs::probeDeviceOpen: error (Invalid parameter) creating secondary buffer (Speakers)!");
      return false;
    }
    state_.callback = callback;
    state_.userData = userData;
    state_.open = true;
    grantedFrames = state_.grantFrames != 0 ? state_.grantFrames : request.bufferFrames;
    return true;
  }
  bool StartStream() override {
    state_.HangIf(state_.Stalled() || state_.startHangs);
    if (!state_.startSucceeds) {
      state_.ReportError("RtApiDs::startStream: error (Generic error) starting output buffer!");
      return false;
    }
    state_.running = true;
    return true;
  }
  void AbortStream() override {
    std::unique_lock<std::mutex> lock = state_.LockStream();
    ++state_.aborts;
    state_.running = false;
  }
  // Waits for the device thread to end, which a stalled device's never does.
  void CloseStream() override {
    state_.HangIf(state_.Stalled());
    if (state_.open) ++state_.closes;
    state_.open = false;
    state_.running = false;
  }
  bool IsStreamOpen() const override { return state_.open; }
  bool IsStreamRunning() const override { return state_.running; }

 private:
  FakeAudioState& state_;
};

struct FakeMidiState {
  // Every call into the library's objects, their deletion included.
  std::atomic<int32_t> calls{0};
  std::vector<std::string> inputPorts;
  std::vector<std::string> outputPorts;
  bool createFails = false;
  bool openFails = false;
  int32_t creations = 0;
  int32_t openInputPort = -1;
  int32_t openOutputPort = -1;
  std::string inputPortName;
  std::vector<std::vector<uint8_t>> sent;
  MidiInputCallback callback = nullptr;
  void* userData = nullptr;
};

// The ports of one direction. Kept by the host for the process's life once MIDI is left alone,
// so each holds the state it counts in by ownership.
template <typename Base>
class FakeMidiPorts : public Base {
 public:
  FakeMidiPorts(std::shared_ptr<FakeMidiState> state, bool input) : state_(std::move(state)), input_(input) {}
  ~FakeMidiPorts() override { ++state_->calls; }
  uint32_t PortCount() override {
    ++state_->calls;
    return static_cast<uint32_t>(Ports().size());
  }
  std::string PortName(uint32_t index) override {
    ++state_->calls;
    return Ports().at(index);
  }
  bool OpenPort(uint32_t index, const char* portName) override {
    ++state_->calls;
    if (index >= Ports().size() || state_->openFails) return false;
    OpenIndex() = static_cast<int32_t>(index);
    if (input_) state_->inputPortName = portName;
    return true;
  }
  void ClosePort() override {
    ++state_->calls;
    OpenIndex() = -1;
  }

 protected:
  std::vector<std::string>& Ports() { return input_ ? state_->inputPorts : state_->outputPorts; }
  int32_t& OpenIndex() { return input_ ? state_->openInputPort : state_->openOutputPort; }
  std::shared_ptr<FakeMidiState> state_;
  bool input_;
};

class FakeMidiInput : public FakeMidiPorts<MidiInput> {
 public:
  explicit FakeMidiInput(std::shared_ptr<FakeMidiState> state) : FakeMidiPorts(std::move(state), true) {}
  void SetCallback(MidiInputCallback callback, void* userData) override {
    ++state_->calls;
    state_->callback = callback;
    state_->userData = userData;
  }
  void CancelCallback() override {
    ++state_->calls;
    state_->callback = nullptr;
  }
};

class FakeMidiOutput : public FakeMidiPorts<MidiOutput> {
 public:
  explicit FakeMidiOutput(std::shared_ptr<FakeMidiState> state) : FakeMidiPorts(std::move(state), false) {}
  bool Send(const uint8_t* bytes, size_t size) override {
    ++state_->calls;
    state_->sent.emplace_back(bytes, bytes + size);
    return true;
  }
};

struct FakeEnvironmentState {
  // A call the host let go may still be inside the fakes, the host's environment with it: the
  // test's end lets it return and waits for it, before anything it may touch is gone.
  ~FakeEnvironmentState() {
    if (audio.ResumeAndWaitForAbandonedCalls()) return;
    std::fprintf(stderr, "a call into the fake audio library never came back\n");
    std::abort();
  }

  FakeSettingsFile settings;
  FakeAudioState audio;
  std::shared_ptr<FakeMidiState> midiShared = std::make_shared<FakeMidiState>();
  FakeMidiState& midi = *midiShared;
  bool hasSettingsFolder = true;
  bool audioAvailable = true;
  bool audioCreationThrows = false;  // as the audio library may
  std::atomic<int32_t> audioCreations{0};
  std::vector<std::string> errors;
  std::function<void()> duringBox;  // run inside every box, as its message loop would
  std::atomic<int64_t> sleptMs{0};
  bool realSleep = false;  // for tests with a device thread
  // The fake clock: what was slept, and what passed while a device call hung.
  static constexpr int64_t kHangingLookMs = 100;
  std::atomic<int64_t> hungMs{0};
  int64_t NowMs() const { return sleptMs + hungMs; }
};

class FakeHostEnvironment : public HostEnvironment {
 public:
  explicit FakeHostEnvironment(FakeEnvironmentState& state) : state_(state) {}
  // A new object of the library waits behind a stalled call, as every call does.
  std::unique_ptr<AudioDevice> CreateAudioDevice(AudioErrorCallback onError) override {
    state_.audio.HangIf(state_.audio.Stalled() || state_.audio.creationHangs);
    ++state_.audioCreations;
    state_.audio.onError = onError;
    if (state_.audioCreationThrows) throw std::runtime_error("RtApiDs: the sound system failed");
    if (!state_.audioAvailable) return nullptr;
    return std::make_unique<FakeAudioDevice>(state_.audio);
  }
  std::unique_ptr<MidiInput> CreateMidiInput(const char* /*clientName*/, uint32_t /*queueLimit*/,
                                             MidiErrorCallback /*onError*/, std::string& error) override {
    ++state_.midi.creations;
    if (state_.midi.createFails) {
      error = "MIDI input refused";
      return nullptr;
    }
    return std::make_unique<FakeMidiInput>(state_.midiShared);
  }
  std::unique_ptr<MidiOutput> CreateMidiOutput(const char* /*clientName*/, MidiErrorCallback /*onError*/,
                                               std::string& error) override {
    ++state_.midi.creations;
    if (state_.midi.createFails) {
      error = "MIDI output refused";
      return nullptr;
    }
    return std::make_unique<FakeMidiOutput>(state_.midiShared);
  }
  std::unique_ptr<SettingsStore> OpenSettings(std::string& path) override {
    if (!state_.hasSettingsFolder) return nullptr;
    path = "fake/settings.ini";
    return std::make_unique<FakeSettingsStore>(state_.settings);
  }
  // The box's own message loop runs what arrives while it is up (a close, a timer): duringBox.
  // Last: what it runs may delete the host, and with it this environment.
  void ShowError(const char* text, const char* title) override {
    state_.errors.push_back(std::string(title) + ": " + text);
    if (state_.duringBox) state_.duringBox();
  }
  void SleepMs(int32_t milliseconds) override {
    state_.sleptMs += milliseconds;
    if (state_.realSleep) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  int64_t NowMs() override {
    if (state_.audio.hangingCalls > 0) state_.hungMs += FakeEnvironmentState::kHangingLookMs;
    return state_.NowMs();
  }

 private:
  FakeEnvironmentState& state_;
};

// Runs call on this thread while the device hangs. A call that has not returned after a minute
// would never return: the test fails, and the device answers again so that the call can end.
inline bool ReturnsWhileTheDeviceHangs(FakeAudioState& audio, const std::function<void()>& call) {
  std::mutex lock;
  std::condition_variable returned;
  bool done = false;
  bool hung = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> waiting(lock);
    if (returned.wait_for(waiting, std::chrono::minutes(1), [&] { return done; })) return;
    hung = true;
    waiting.unlock();
    audio.Resume();
  });
  call();
  {
    std::lock_guard<std::mutex> finished(lock);
    done = true;
  }
  returned.notify_all();
  watchdog.join();
  return !hung;
}

// The MIDI ports "Keys" and "Synth", and saved choices to start from: Line In to Speakers at
// 48 kHz, MIDI in from "Keys", no MIDI out. The devices are the caller's.
inline void SaveStudioChoices(FakeEnvironmentState& state) {
  state.midi.inputPorts = {"Keys"};
  state.midi.outputPorts = {"Synth"};
  state.settings.Set("audio", "indev", "Line In");
  state.settings.Set("audio", "outdev", "Speakers");
  state.settings.Set("audio", "sr", "48000");
  state.settings.Set("midi", "indev", "Keys");
  state.settings.Set("midi", "outdev", "off");
}

}  // namespace plugfw::test
