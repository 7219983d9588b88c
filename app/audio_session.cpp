/*
 * Drives one stream of the bounded device. Create makes the device object, Probe lists the
 * devices, and Open primes the plug-in and then opens and starts the stream. StopStream fades out,
 * aborts and closes the stream. The callback runs the plug-in block by block over each device
 * buffer, pointing channels the device lacks at shared silence or discard buffers. Atomic flags
 * carry the fade handshake between the threads. After calls into the device, LetGoIfNotAnswering
 * drops a device that stopped answering and records that in the state.
 */
#include "app/audio_session.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/app_wrapper.h"
#include "app/audio_blocks.h"

namespace plugfw {

void PrintAudioError(const char* message) {
  std::fprintf(stderr, "\nerrorCallback: %s\n\n", message != nullptr ? message : "");
}

AudioSession::AudioSession(std::shared_ptr<HostEnvironment> environment, IAppWrapper& plugin,
                           DeviceState& state)
    : environment_(std::move(environment)),
      plugin_(plugin),
      state_(state),
      silence_(IAppWrapper::kBlockFrames, 0.0),
      discard_(IAppWrapper::kBlockFrames, 0.0) {}

AudioSession::~AudioSession() { Release(); }

void AudioSession::Release() {
  Close();
  device_.reset();
}

void AudioSession::Create() {
  // If the device is lost inside this Close, it is not replaced. Reading Lost before Close
  // separates that case from a device lost earlier, which is made anew.
  const bool lostBefore = state_.Lost();
  Close();
  if (state_.Lost() && !lostBefore) return;
  device_.reset();
  if (BoundedAudioDevice::LibraryHeld()) {
    state_.LetGo();
    return;
  }
  state_.DeviceMade();
  // The lambdas capture a copy of the shared environment rather than the session, because the
  // device's thread may call them after the session is gone.
  std::shared_ptr<HostEnvironment> environment = environment_;
  device_ = BoundedAudioDevice::Create(
      [environment](AudioErrorCallback onError) { return environment->CreateAudioDevice(onError); },
      &PrintAudioError, [environment] { return environment->NowMs(); }, kDeviceAnswerLimitMs);
  // Create can hand back a device that is already not answering, when the factory did not return
  // in time.
  LetGoIfNotAnswering();
}

// After calls into the device: one that stopped answering is never called again.
void AudioSession::LetGoIfNotAnswering() {
  if (device_ == nullptr || device_->Answering()) return;
  device_.reset();
  state_.LetGo();
}

bool AudioSession::Probe(std::vector<AudioDeviceInfo>& devices) {
  if (device_ == nullptr) return false;
  devices.clear();
  for (AudioDeviceId id : device_->DeviceIds()) {
    // Ids index the result, so the vector grows to the largest id seen. Ids the library skips
    // remain empty entries with no channels.
    if (devices.size() <= id) devices.resize(id + 1);
    // A device that cannot be probed offers no channels and is listed in neither direction.
    if (!device_->GetDeviceInfo(id, devices[id])) devices[id] = AudioDeviceInfo{};
  }
  LetGoIfNotAnswering();
  // A call that stopped answering mid-probe gives false, and devices may then hold a partial list.
  return device_ != nullptr;
}

int32_t AudioSession::FadeWaitLimitMs() const {
  // Example: 4 buffers of 512 frames at 44100 Hz is about 46 ms, which is raised to the 100 ms
  // minimum. 4 buffers of 4096 frames is about 372 ms.
  const double rate = sampleRate_ > 0.0 ? sampleRate_ : 44100.0;
  const double buffersMs = kFadeWaitBuffers * 1000.0 * bufferFrames_ / rate;
  return static_cast<int32_t>(std::clamp(buffersMs, double{kFadeWaitMinMs}, double{kFadeWaitMaxMs}));
}

// Fades the running stream out and stops it. The callback normally answers within one buffer;
// a device that stops calling back must not hang the program, so the wait is bounded and the
// stream is aborted either way - within the device's own bound too, as a stalled device can
// block the abort itself. One that does not answer is let go. A stream the library stopped by
// itself has no callback left to fade: that stop is learned first.
void AudioSession::StopStream() {
  LearnStop();
  if (device_ == nullptr) return;
  if (device_->IsStreamRunning()) {
    // The next callback sees this, fades its buffer and sets audioDone_, which ends the wait
    // early.
    fadeOutRequested_.store(true, std::memory_order_release);
    const int32_t limit = FadeWaitLimitMs();
    for (int32_t waited = 0; !audioDone_.load(std::memory_order_acquire) && waited < limit;
         waited += kFadeWaitStepMs) {
      environment_->SleepMs(kFadeWaitStepMs);
    }
    // The stream is aborted whether or not the fade finished. A stream that is open but not
    // running is only closed.
    device_->AbortStream();
  }
  device_->CloseStream();
  state_.StreamClosed();
  LetGoIfNotAnswering();
}

void AudioSession::Close() {
  if (device_ == nullptr || !device_->IsStreamOpen()) return;
  StopStream();
}

void AudioSession::LearnStop() {
  if (device_ == nullptr) return;
  std::string message;
  if (device_->StoppedByItself(message)) state_.StoppedByItself(message);
  LetGoIfNotAnswering();
}

bool AudioSession::Open(AudioStreamRequest request, int32_t pluginInputs, int32_t pluginOutputs) {
  if (device_ == nullptr) return false;
  // Stopping the old stream can let the device go, hence the second null check.
  if (device_->IsStreamOpen()) StopStream();
  if (device_ == nullptr) return false;
  // The session's ring depth overrides whatever the caller put in the request.
  request.deviceBuffers = deviceBuffers_;

  // These are reset before the stream opens, so the new stream's first buffer fades in and no
  // earlier fade-out carries over.
  bufferFrames_ = request.bufferFrames;
  framesProcessed_.store(0, std::memory_order_relaxed);
  callbackSeen_.store(false, std::memory_order_relaxed);
  sampleRate_ = request.sampleRate;
  fadeOutRequested_.store(false, std::memory_order_relaxed);
  audioDone_.store(false, std::memory_order_relaxed);

  plugin_.SetBlockSize(IAppWrapper::kBlockFrames);
  plugin_.SetSampleRate(request.sampleRate);
  plugin_.ResetProcessing();
  plugin_.SetHostInputChannels(request.inputChannels);
  streamInputChannels_ = request.inputChannels;
  streamOutputChannels_ = request.outputChannels;
  // Assigning here sizes the pointer vectors, so that the callback only repoints them and never
  // allocates.
  inputPointers_.assign(static_cast<size_t>(pluginInputs), silence_.data());
  outputPointers_.assign(static_cast<size_t>(pluginOutputs), discard_.data());

  uint32_t granted = request.bufferFrames;
  if (!device_->OpenStream(request, &AudioSession::OnAudio, this, granted)) {
    LetGoIfNotAnswering();
    return false;
  }
  bufferFrames_ = granted;
  // StartStream leaves a failed stream open, so it is closed here.
  if (!device_->StartStream()) {
    device_->CloseStream();
    LetGoIfNotAnswering();
    return false;
  }
  state_.StreamStarted();
  return true;
}

int AudioSession::OnAudio(double* output, double* input, uint32_t frames, double /*streamTime*/,
                          bool /*overOrUnderflow*/, void* userData) {
  auto* session = static_cast<AudioSession*>(userData);
  session->ProcessBuffer(output, input, static_cast<int32_t>(frames));
  // This is set only after the first buffer is processed, so that first buffer is still faded in.
  session->callbackSeen_.store(true, std::memory_order_release);
  return 0;
}

void AudioSession::ProcessBuffer(double* output, double* input, int32_t frames) {
  if (output == nullptr || frames <= 0) return;
  const size_t outputSamples = static_cast<size_t>(frames) * static_cast<size_t>(streamOutputChannels_);
  // Once the fade-out buffer has gone, every later callback writes silence until the stream is
  // aborted.
  if (audioDone_.load(std::memory_order_acquire)) {
    std::fill(output, output + outputSamples, 0.0);
    return;
  }
  const bool fadeOut = fadeOutRequested_.load(std::memory_order_acquire);
  // Fading applies to the stream's first buffer and to the buffer after a fade-out request. Input
  // is faded before the plug-in reads it and output after the plug-in writes it.
  const bool fading = !callbackSeen_.load(std::memory_order_relaxed) || fadeOut;
  if (fading && input != nullptr) FadeBuffers(input, streamInputChannels_, frames, fadeOut);
  ForEachBlock(frames, IAppWrapper::kBlockFrames, [&](int32_t start, int32_t blockFrames) {
    PointChannels(output, input, frames, start);
    plugin_.ProcessHostBlock(inputPointers_.data(), outputPointers_.data(), blockFrames);
    framesProcessed_.fetch_add(static_cast<uint32_t>(blockFrames), std::memory_order_relaxed);
  });
  if (fading) FadeBuffers(output, streamOutputChannels_, frames, fadeOut);
  // This is set after the faded buffer is written, so StopStream stops waiting only once that
  // buffer is out.
  if (fadeOut) audioDone_.store(true, std::memory_order_release);
}

void AudioSession::PointChannels(double* output, double* input, int32_t frames, int32_t start) {
  for (size_t c = 0; c < inputPointers_.size(); ++c) {
    const bool carried = input != nullptr && static_cast<int32_t>(c) < streamInputChannels_;
    // Channel c starts at c * frames, and start selects this block within it. Example: with frames
    // 1024 and start 512, channel 1 points at input + 1536.
    inputPointers_[c] = carried ? input + static_cast<int64_t>(c) * frames + start : silence_.data();
  }
  for (size_t c = 0; c < outputPointers_.size(); ++c) {
    const bool carried = static_cast<int32_t>(c) < streamOutputChannels_;
    // Plug-in channels the device lacks all write into the one discard_ buffer, which never
    // reaches the device.
    outputPointers_[c] = carried ? output + static_cast<int64_t>(c) * frames + start : discard_.data();
  }
}

}  // namespace plugfw
