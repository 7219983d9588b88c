// The MIDI road of the VST3 processor: the host's parameter changes (with the MIDI controllers'
// parameters), note events and SysEx toward the plug-in, and the plug-in's MIDI and SysEx back to
// the host as events. Audio thread throughout.

#include <algorithm>
#include <cstring>

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "vst3/vst3_midi_events.h"
#include "vst3/vst3_parameters.h"
#include "vst3/vst3_processor_base.h"

namespace plugfw {

using namespace Steinberg;
using namespace Steinberg::Vst;

void IVST3ProcessorBase::TakeMidi(const MidiMessage& message) {
  ProcessMidiMessage(message);
  plugin_.PushMidiToEditor(message);  // dropped when the editor's queue is full
}

void IVST3ProcessorBase::ProcessParameterChanges(ProcessData& data) {
  IParameterChanges* changes = data.inputParameterChanges;
  if (!changes) return;
  for (int32 q = 0; q < changes->getParameterCount(); ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    int32_t offset = 0;
    ParamValue value = 0;
    // Each queue gives at most one value, with its offset, and a queue LastFinitePoint rejects is
    // skipped.
    if (!LastFinitePoint(queue, offset, value)) continue;
    const ParamID id = queue->getParameterId();
    MidiMessage message;
    // IDs are matched in order: bypass (on above 0.5), then plug-in parameters below NParams, then
    // the MIDI controller parameters.
    if (id == kBypassParamId) {
      SetBypassed(value > 0.5);
    } else if (id < static_cast<ParamID>(plugin_.NParams())) {
      const auto index = static_cast<int32_t>(id);
      plugin_.GetParam(index)->SetNormalized(value);
      plugin_.OnParamChange(index, ParamSource::kHost, offset);
    } else if (MidiFromControllerParameter(id, value, offset, message)) {
      TakeMidi(message);
    }
  }
}

void IVST3ProcessorBase::ProcessMidiInput(ProcessData& data) {
  if (IEventList* events = data.inputEvents) {
    for (int32 i = 0; i < events->getEventCount(); ++i) {
      Event event{};
      if (events->getEvent(i, event) != kResultOk) continue;
      MidiMessage message;
      if (event.type == Event::kDataEvent) {
        const DataEvent& sysEx = event.data;
        // The size is checked against INT32_MAX before it is narrowed for SysExRef.
        if (sysEx.type == DataEvent::kMidiSysEx && sysEx.bytes && sysEx.size <= INT32_MAX)
          ProcessSysEx(SysExRef{event.sampleOffset, static_cast<int32_t>(sysEx.size), sysEx.bytes});
      } else if (MidiFromHostEvent(event, message)) {
        TakeMidi(message);
      }
    }
  }
  MidiMessage fromEditor;
  while (plugin_.PopMidiFromEditor(fromEditor)) ProcessMidiMessage(fromEditor);
  // One member buffer is reused for each SysEx popped from the editor.
  while (plugin_.PopSysExFromEditor(sysExFromEditor_)) {
    ProcessSysEx(SysExRef{sysExFromEditor_.sampleOffset, sysExFromEditor_.size, sysExFromEditor_.data});
  }
}

bool IVST3ProcessorBase::SendMidiMessage(const MidiMessage& message) { return midiOutput_.Add(message); }

void IVST3ProcessorBase::DropSysExTheHostHasRead() {
  if (sysExOutputSent_ == 0) return;
  // Messages given to the host in the last block stay in their slots until now, because their
  // events point at the slot bytes.
  std::move(sysExOutput_ + sysExOutputSent_, sysExOutput_ + sysExOutputCount_, sysExOutput_);
  sysExOutputCount_ -= sysExOutputSent_;
  sysExOutputSent_ = 0;
}

bool IVST3ProcessorBase::SendSysEx(const SysExRef& message) {
  DropSysExTheHostHasRead();
  if (sysExOutputCount_ == kSysExOutputSlots || message.size < 0 || message.size > kSysExMaxBytes ||
      (message.size > 0 && !message.data)) {
    return false;
  }
  int32_t at = sysExOutputCount_++;
  // Insertion by offset; an equal offset stops the shift, so sends at the same offset keep their
  // order.
  for (; at > 0 && sysExOutput_[at - 1].sampleOffset > message.sampleOffset; --at)
    sysExOutput_[at] = sysExOutput_[at - 1];
  SysExMessage& slot = sysExOutput_[at];
  slot.sampleOffset = message.sampleOffset;
  slot.size = message.size;
  if (message.size > 0) std::memcpy(slot.data, message.data, static_cast<size_t>(message.size));
  return true;
}

void IVST3ProcessorBase::ProcessMidiOutput(ProcessData& data) {
  IEventList* events = data.outputEvents;
  const int32_t frames = std::max(0, data.numSamples);
  int32_t sent = 0;
  // Only messages inside this block go out. Messages are still consumed when there is no output
  // list, so they are dropped rather than kept.
  for (; sent < midiOutput_.Count() && midiOutput_.At(sent).sampleOffset < frames; ++sent) {
    Event event{};
    if (!events || !HostEventFromMidi(midiOutput_.At(sent), event)) continue;
    event.sampleOffset = std::max(0, event.sampleOffset);
    events->addEvent(event);
  }
  midiOutput_.Consume(sent);
  midiOutput_.Compact();
  // Later messages move into the next block's time: with 64 frames, offset 100 becomes 36.
  midiOutput_.ShiftOffsets(frames);

  DropSysExTheHostHasRead();
  int32_t sentSysEx = 0;
  for (; sentSysEx < sysExOutputCount_ && sysExOutput_[sentSysEx].sampleOffset < frames; ++sentSysEx) {
    const SysExMessage& message = sysExOutput_[sentSysEx];
    if (!events) continue;
    Event event{};
    event.type = Event::kDataEvent;
    event.sampleOffset = std::max(0, message.sampleOffset);
    event.data.type = DataEvent::kMidiSysEx;
    event.data.size = static_cast<uint32>(message.size);
    event.data.bytes = message.data;
    events->addEvent(event);
  }
  // Sent SysEx is kept until the next DropSysExTheHostHasRead, so the bytes stay valid while the
  // host reads the events.
  sysExOutputSent_ = sentSysEx;
  // Unsent SysEx shifts by the block length, like the MIDI queue.
  for (int32_t i = sentSysEx; i < sysExOutputCount_; ++i) sysExOutput_[i].sampleOffset -= frames;
}

}  // namespace plugfw
