#include "app/midi_session.h"

#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "app/app_wrapper.h"
#include "app/device_settings.h"
#include "app/host_environment.h"

namespace plugfw {

namespace {

constexpr const char* kInputClient = "RtMidi Input Client";
constexpr const char* kOutputClient = "RtMidi Output Client";
constexpr const char* kInputPortName = "RtMidi Input";
constexpr const char* kOutputPortName = "RtMidi Output";
constexpr size_t kShortMessageLimit = 4;

// MIDI objects of a run whose audio device stopped answering, with the gate their input thread
// calls: deleting them would call into the library, so they stay, reachable, until the process
// ends.
struct KeptMidi {
  std::unique_ptr<MidiInput> input;
  std::unique_ptr<MidiOutput> output;
  std::unique_ptr<MidiInputGate> gate;
};
std::vector<KeptMidi>& KeptMidiObjects() {
  static auto* kept = new std::vector<KeptMidi>;
  return *kept;
}

}  // namespace

// Between the MIDI library's input thread and the session. Entering and the session pointer are
// sequentially consistent, so once Close has returned no input is inside the session's code and
// none will enter it: a gate kept with ports left open may outlive the session.
struct MidiInputGate {
  explicit MidiInputGate(MidiSession* owner) : session(owner) {}
  std::atomic<MidiSession*> session;
  std::atomic<int32_t> inside{0};

  // MIDI input thread.
  static void Pass(const uint8_t* bytes, size_t size, void* gateData) {
    auto* gate = static_cast<MidiInputGate*>(gateData);
    gate->inside.fetch_add(1);
    if (MidiSession* session = gate->session.load()) session->OnInput(bytes, size);
    gate->inside.fetch_sub(1);
  }
  // UI thread. Waits only for the session's own lock-free queueing.
  void Close() {
    session.store(nullptr);
    while (inside.load() != 0) std::this_thread::yield();
  }
};

MidiSession::MidiSession(HostEnvironment& environment, IAppWrapper& plugin)
    : environment_(environment), plugin_(plugin) {}

MidiSession::~MidiSession() { End(false); }

bool MidiSession::Create() {
  std::string error;
  input_.reset();
  input_ = environment_.CreateMidiInput(kInputClient, kQueueLimit, &OnError, error);
  if (input_ == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  if (gate_ == nullptr) gate_ = std::make_unique<MidiInputGate>(this);
  input_->SetCallback(&MidiInputGate::Pass, gate_.get());
  output_.reset();
  output_ = environment_.CreateMidiOutput(kOutputClient, &OnError, error);
  if (output_ == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

void MidiSession::Probe() {
  if (!HasBoth()) return;
  inputNames_.assign(1, DeviceSettings::kPortOff);
  outputNames_.assign(1, DeviceSettings::kPortOff);
  for (uint32_t i = 0, n = input_->PortCount(); i < n; ++i) inputNames_.push_back(input_->PortName(i));
  for (uint32_t i = 0, n = output_->PortCount(); i < n; ++i) outputNames_.push_back(output_->PortName(i));
}

void MidiSession::ForgetPorts() {
  inputNames_.clear();
  outputNames_.clear();
}

int32_t MidiSession::Find(MidiDirection direction, const char* name) const {
  if (name == nullptr) return -1;
  if (std::strcmp(name, DeviceSettings::kPortOff) == 0) return 0;
  const std::vector<std::string>& names = Names(direction);
  // Entry 0 is "off"; the ports follow.
  for (size_t k = 1; k < names.size(); ++k) {
    if (names[k] == name) return static_cast<int32_t>(k);
  }
  return -1;
}

MidiPorts* MidiSession::Ports(MidiDirection direction) const {
  if (direction == MidiDirection::kInput) return input_.get();
  return output_.get();
}

bool MidiSession::Open(MidiDirection direction, int32_t index) {
  MidiPorts* ports = Ports(direction);
  if (ports == nullptr || index < 0) return false;
  ports->ClosePort();
  if (index == 0) return true;
  const char* portName = direction == MidiDirection::kInput ? kInputPortName : kOutputPortName;
  return ports->OpenPort(static_cast<uint32_t>(index - 1), portName);
}

void MidiSession::End(bool leaveLibraryAlone) {
  if (gate_ != nullptr) gate_->Close();
  if (leaveLibraryAlone) {
    if (input_ != nullptr || output_ != nullptr)
      KeptMidiObjects().push_back({std::move(input_), std::move(output_), std::move(gate_)});
    return;
  }
  if (input_ != nullptr) input_->CancelCallback();
  if (output_ != nullptr) output_->ClosePort();
  output_.reset();
  input_.reset();
  gate_.reset();
}

void MidiSession::OnInput(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0 || mute_.load(std::memory_order_acquire)) return;
  if (size < kShortMessageLimit) {
    MidiMessage message;
    message.status = bytes[0];
    message.data1 = size > 1 ? bytes[1] : 0;
    message.data2 = size > 2 ? bytes[2] : 0;
    plugin_.QueueMidiInput(message);
    return;
  }
  if (size > static_cast<size_t>(kSysExMaxBytes)) return;
  SysExMessage message;
  message.size = static_cast<int32_t>(size);
  std::memcpy(message.data, bytes, size);
  plugin_.QueueSysExInput(message);
}

void MidiSession::OnError(const char* message) {
  std::fprintf(stderr, "\nerrorCallback: %s\n\n", message != nullptr ? message : "");
}

}  // namespace plugfw
