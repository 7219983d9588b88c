#pragma once
// MidiSession: the MIDI ports of the standalone host - the library's input and output objects,
// their port lists ("off" first), the port each direction has open, and incoming MIDI queued for
// the plug-in. Whether the library may be called at all (not after the audio device stopped
// answering) is the host's to decide; a session told to end while left alone keeps its objects,
// reachable, until the process ends, as deleting them would call into the library.
// UI thread, except OnInput (MIDI input thread).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/midi_ports.h"

namespace plugfw {

class HostEnvironment;
class IAppWrapper;

enum class MidiDirection : int32_t { kInput = 0, kOutput = 1 };

struct MidiInputGate;

class MidiSession {
 public:
  static constexpr int32_t kQueueLimit = 100;

  // UI thread. Incoming MIDI goes into plugin's input queues.
  MidiSession(HostEnvironment& environment, IAppWrapper& plugin);
  ~MidiSession();
  MidiSession(const MidiSession&) = delete;
  MidiSession& operator=(const MidiSession&) = delete;

  // Makes the input and the output object, each replacing an older one; false (the library's
  // message on standard error) when the library refused one.
  bool Create();
  bool HasBoth() const { return input_ != nullptr && output_ != nullptr; }
  bool Has(MidiDirection direction) const { return Ports(direction) != nullptr; }
  // Lists the ports of both objects; without both, nothing.
  void Probe();
  // Forgets the lists (the ports open stay open).
  void ForgetPorts();
  const std::vector<std::string>& Names(MidiDirection direction) const {
    return direction == MidiDirection::kInput ? inputNames_ : outputNames_;
  }
  // 0 for "off", k + 1 for port k, -1 when no port has that name.
  int32_t Find(MidiDirection direction, const char* name) const;
  // Closes the direction's port, then opens the port at index (Find's numbering) unless it is 0.
  // False without an object of that direction, or when the port did not open.
  bool Open(MidiDirection direction, int32_t index);
  MidiOutput* Output() { return output_.get(); }

  // Ends input at once: nothing more reaches the plug-in.
  void Mute() { mute_.store(true, std::memory_order_release); }
  // Closes the ports and deletes the objects - or, when the library must be left alone, keeps
  // them as they are for the rest of the process. No input reaches the plug-in afterwards.
  void End(bool leaveLibraryAlone);

  // MIDI input thread, lock-free.
  void OnInput(const uint8_t* bytes, size_t size);
  // The thread of the MIDI call that failed: one line to standard error.
  static void OnError(const char* message);

 private:
  MidiPorts* Ports(MidiDirection direction) const;

  HostEnvironment& environment_;
  IAppWrapper& plugin_;
  std::unique_ptr<MidiInput> input_;
  std::unique_ptr<MidiOutput> output_;
  // What the MIDI input thread reaches the session through (see midi_session.cpp).
  std::unique_ptr<MidiInputGate> gate_;
  std::vector<std::string> inputNames_;
  std::vector<std::string> outputNames_;
  std::atomic<bool> mute_{false};
};

}  // namespace plugfw
