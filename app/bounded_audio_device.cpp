#include "app/bounded_audio_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace plugfw {

namespace {

// How often the waiting UI thread looks at the clock; a call that returns wakes it at once.
constexpr std::chrono::milliseconds kClockLookInterval{5};

std::atomic<int32_t> gThreadsLeftWaiting{0};

std::atomic<AudioErrorCallback> gOwnerErrorCallback{nullptr};

// Set on every device's thread: an error reported there comes from a call of the device's own,
// whose result and the stream's state after it the thread reads anyway.
thread_local bool tOnDeviceThread = false;

// Errors the library reported from a thread of its own: how many, and the first since the UI
// thread last took one, written there without a lock or an allocation.
struct StrayErrors {
  static constexpr size_t kTextSize = 512;
  enum : int32_t { kEmpty, kWriting, kWritten };
  std::atomic<int32_t> slot{kEmpty};
  char text[kTextSize] = {};
  std::atomic<uint32_t> count{0};

  // The library's own thread.
  void Note(const char* message) {
    int32_t expected = kEmpty;
    if (slot.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) {
      size_t length = 0;
      for (; message != nullptr && message[length] != '\0' && length + 1 < kTextSize; ++length)
        text[length] = message[length];
      text[length] = '\0';
      slot.store(kWritten, std::memory_order_release);
    }
    count.fetch_add(1, std::memory_order_release);
  }

  // UI thread. Waits only for the few bytes a writer is copying.
  std::string Take() {
    int32_t state = kEmpty;
    while ((state = slot.load(std::memory_order_acquire)) == kWriting) std::this_thread::yield();
    if (state != kWritten) return std::string();
    std::string message(text);
    slot.store(kEmpty, std::memory_order_release);
    return message;
  }
};

StrayErrors gStrayErrors;

// Between the library's callback thread and the owner's callback. Entering and the open flag are
// sequentially consistent, so once Close has returned no callback is inside the owner's code and
// none will enter it.
struct CallbackGate {
  AudioCallback callback = nullptr;  // set while no stream is open
  void* userData = nullptr;
  int32_t outputChannels = 0;
  std::atomic<bool> open{false};
  std::atomic<int32_t> inside{0};

  // UI thread. Waits only for the owner's own callback code, which never blocks.
  void Close() {
    open.store(false);
    while (inside.load() != 0) std::this_thread::yield();
  }
};

// Audio thread: the library's callback.
int PassThroughGate(double* output, double* input, uint32_t frames, double streamTime, bool overOrUnderflow,
                    void* gateData) {
  auto* gate = static_cast<CallbackGate*>(gateData);
  gate->inside.fetch_add(1);
  int result = 0;
  if (gate->open.load()) {
    result = gate->callback(output, input, frames, streamTime, overOrUnderflow, gate->userData);
  } else if (output != nullptr) {
    std::fill(output, output + static_cast<size_t>(frames) * static_cast<size_t>(gate->outputChannels), 0.0);
  }
  gate->inside.fetch_sub(1);
  return result;
}

}  // namespace

// Everything the device's thread can reach. The thread holds it to its end, so a thread left in a
// call that never returns keeps it - the device, its stream and the gate its callbacks pass -
// alive for good: a deliberate leak, as the library may still call back into them whenever the
// device answers again, and nothing may be freed under it.
struct BoundedAudioDevice::Shared {
  std::mutex mutex;
  std::condition_variable wake;      // a job, or the end
  std::condition_variable finished;  // the job returned
  std::function<void()> job;
  bool busy = false;
  bool ending = false;
  bool abandoned = false;
  std::exception_ptr error;
  CallbackGate gate;  // declared before the device, so it outlives the device's stream
  std::unique_ptr<AudioDevice> device;
};

BoundedAudioDevice::BoundedAudioDevice(Clock clock, int32_t limitMs)
    : clock_(std::move(clock)), limitMs_(limitMs), shared_(std::make_shared<Shared>()) {
  worker_ = std::thread(&BoundedAudioDevice::Work, shared_);
}

std::unique_ptr<BoundedAudioDevice> BoundedAudioDevice::Create(Factory factory, AudioErrorCallback onError,
                                                               Clock clock, int32_t limitMs) {
  std::unique_ptr<BoundedAudioDevice> device(new BoundedAudioDevice(std::move(clock), limitMs));
  gOwnerErrorCallback.store(onError, std::memory_order_release);
  // What an earlier device left unread is not this one's: its first stop quotes its own report.
  device->strayErrorsSeen_ = gStrayErrors.count.load(std::memory_order_acquire);
  gStrayErrors.Take();
  Shared* shared = device->shared_.get();
  // Made on its own thread, as everything the library does from then on happens there.
  const bool answered = device->Call([shared, factory = std::move(factory)] {
    shared->device = factory(&BoundedAudioDevice::OnLibraryError);
  });
  if (answered && shared->device == nullptr) return nullptr;
  return device;
}

BoundedAudioDevice::~BoundedAudioDevice() {
  Shared* shared = shared_.get();
  try {
    Call([shared] { shared->device.reset(); });
  } catch (...) {
    // The library's destructor failed; the device is gone either way.
  }
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->ending = true;
  }
  shared_->wake.notify_one();
  if (Answering()) {
    worker_.join();
  } else {
    worker_.detach();
  }
}

void BoundedAudioDevice::Work(std::shared_ptr<Shared> shared) {
  tOnDeviceThread = true;
  std::unique_lock<std::mutex> lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->job != nullptr || shared->ending || shared->abandoned; });
    // A call abandoned before this thread took its job up (a busy machine can keep a thread from
    // running for the whole limit): no one waits for the job any more, so it never runs.
    if (shared->job == nullptr || shared->abandoned) break;
    std::function<void()> job = std::move(shared->job);
    shared->job = nullptr;
    lock.unlock();
    std::exception_ptr error;
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    job = nullptr;  // what it owned goes here, on this thread, before the caller hears of it
    lock.lock();
    shared->busy = false;
    shared->error = error;
    shared->finished.notify_all();
    if (shared->abandoned) break;
  }
  shared->job = nullptr;
  const bool abandoned = shared->abandoned;
  lock.unlock();
  // After an abandoned call no one waits for this: the device goes, closing its stream, on the
  // thread that used it.
  try {
    shared->device.reset();
  } catch (...) {
  }
  if (abandoned) --gThreadsLeftWaiting;
}

int32_t BoundedAudioDevice::ThreadsLeftWaiting() { return gThreadsLeftWaiting.load(); }

void BoundedAudioDevice::OnLibraryError(const char* message) {
  if (!tOnDeviceThread) gStrayErrors.Note(message);
  if (AudioErrorCallback owner = gOwnerErrorCallback.load(std::memory_order_acquire)) owner(message);
}

bool BoundedAudioDevice::Answering() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return !shared_->abandoned;
}

bool BoundedAudioDevice::Call(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  if (shared_->abandoned) return false;
  shared_->job = std::move(job);
  shared_->busy = true;
  shared_->error = nullptr;
  shared_->wake.notify_one();
  const int64_t start = clock_();
  while (shared_->busy) {
    if (clock_() - start >= limitMs_) {
      shared_->abandoned = true;
      ++gThreadsLeftWaiting;
      lock.unlock();
      shared_->gate.Close();
      return false;
    }
    shared_->finished.wait_for(lock, kClockLookInterval);
  }
  if (shared_->error != nullptr) {
    std::exception_ptr error = std::exchange(shared_->error, nullptr);
    lock.unlock();
    std::rethrow_exception(error);
  }
  return true;
}

std::vector<AudioDeviceId> BoundedAudioDevice::DeviceIds() {
  auto ids = std::make_shared<std::vector<AudioDeviceId>>();
  Shared* shared = shared_.get();
  if (!Call([shared, ids] { *ids = shared->device->DeviceIds(); })) return {};
  return *ids;
}

bool BoundedAudioDevice::GetDeviceInfo(AudioDeviceId id, AudioDeviceInfo& info) {
  struct Probe {
    bool probed = false;
    AudioDeviceInfo info;
  };
  auto probe = std::make_shared<Probe>();
  Shared* shared = shared_.get();
  if (!Call([shared, id, probe] { probe->probed = shared->device->GetDeviceInfo(id, probe->info); }))
    return false;
  if (probe->probed) info = probe->info;
  return probe->probed;
}

bool BoundedAudioDevice::OpenStream(const AudioStreamRequest& request, AudioCallback callback, void* userData,
                                    uint32_t& grantedFrames) {
  if (!Answering()) return false;
  CallbackGate& gate = shared_->gate;
  gate.callback = callback;
  gate.userData = userData;
  gate.outputChannels = request.outputChannels;
  gate.open.store(true);
  struct Opened {
    bool open = false;
    uint32_t frames = 0;
    StreamState state;
  };
  auto opened = std::make_shared<Opened>();
  opened->frames = grantedFrames;
  Shared* shared = shared_.get();
  const bool answered = Call([shared, request, opened] {
    opened->open = shared->device->OpenStream(request, &PassThroughGate, &shared->gate, opened->frames);
    opened->state = StreamState::Of(*shared->device);
  });
  Keep(answered ? opened->state : StreamState{});
  if (!answered || !opened->open) return false;
  grantedFrames = opened->frames;
  return true;
}

bool BoundedAudioDevice::StartStream() {
  struct Started {
    bool started = false;
    StreamState state;
  };
  auto started = std::make_shared<Started>();
  Shared* shared = shared_.get();
  const bool answered = Call([shared, started] {
    started->started = shared->device->StartStream();
    started->state = StreamState::Of(*shared->device);
  });
  Keep(answered ? started->state : StreamState{});
  return answered && started->started;
}

void BoundedAudioDevice::AbortStream() {
  auto state = std::make_shared<StreamState>();
  Shared* shared = shared_.get();
  const bool answered = Call([shared, state] {
    shared->device->AbortStream();
    *state = StreamState::Of(*shared->device);
  });
  Keep(answered ? *state : StreamState{});
}

void BoundedAudioDevice::CloseStream() {
  auto state = std::make_shared<StreamState>();
  Shared* shared = shared_.get();
  const bool answered = Call([shared, state] {
    shared->device->CloseStream();
    *state = StreamState::Of(*shared->device);
  });
  Keep(answered ? *state : StreamState{});
}

void BoundedAudioDevice::Keep(const StreamState& state) {
  streamOpen_ = state.open;
  streamRunning_ = state.running;
}

bool BoundedAudioDevice::IsStreamOpen() const { return streamOpen_; }

bool BoundedAudioDevice::IsStreamRunning() const { return streamRunning_; }

// The library aborts the stream before it reports the error that made it stop, so the state read
// after the note is the stream's as the library left it.
bool BoundedAudioDevice::StoppedByItself(std::string& message) {
  const uint32_t count = gStrayErrors.count.load(std::memory_order_acquire);
  if (count == strayErrorsSeen_) return false;
  strayErrorsSeen_ = count;
  message = gStrayErrors.Take();
  if (!streamRunning_) return false;
  auto state = std::make_shared<StreamState>();
  Shared* shared = shared_.get();
  const bool answered = Call([shared, state] { *state = StreamState::Of(*shared->device); });
  Keep(answered ? *state : StreamState{});
  return answered && !state->running;
}

}  // namespace plugfw
