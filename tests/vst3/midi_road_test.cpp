// The portable pieces of the VST3 MIDI road: the outgoing MIDI queue's own edges (room made from
// consumed messages, a set-up without memory) and the conversions between MIDI messages and the
// host's events and MIDI-controller parameters. The queue's order, growth, failed growth and
// sizing are tested on the road a host uses, in tests/vst3/midi_plugin_test.cpp.

#include <gtest/gtest.h>

#include <vector>

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "tests/core/counting_allocator.h"
#include "vst3/midi_output_queue.h"
#include "vst3/vst3_midi_events.h"

namespace plugfw {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Builds a message with the data bytes defaulting to 0, so one-byte messages such as the clock
// tick 0xF8 need only a status.
MidiMessage Midi(int32_t offset, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
  MidiMessage message;
  message.sampleOffset = offset;
  message.status = status;
  message.data1 = data1;
  message.data2 = data2;
  return message;
}

TEST(MidiOutputQueue, ConsumedMessagesMakeRoomBeforeTheQueueGrows) {
  MidiOutputQueue queue;
  // The queue takes 512 messages, and the test below shows that 512 is also its capacity.
  for (int32_t i = 0; i < 512; ++i) ASSERT_TRUE(queue.Add(Midi(i, 0x90, 60, 100)));
  // Consuming 100 removes offsets 0 to 99 from the front, which leaves 412 messages and 100 free
  // slots.
  queue.Consume(100);
  {
    test::AllocationCounter counter;
    for (int32_t i = 0; i < 100; ++i) ASSERT_TRUE(queue.Add(Midi(1000 + i, 0x80, 60)));
    // No allocation here means the 100 new messages went into the slots freed by Consume, so the
    // queue did not grow.
    EXPECT_EQ(counter.Count(), 0);
  }
  EXPECT_EQ(queue.Capacity(), 512);
  EXPECT_EQ(queue.Count(), 512);
  // The oldest message left is offset 100, so consuming keeps the remaining messages in order at
  // the front.
  EXPECT_EQ(queue.At(0).sampleOffset, 100);
}

TEST(MidiOutputQueue, SetUpWithoutMemoryKeepsTheQueue) {
  MidiOutputQueue queue;
  queue.Add(Midi(3, 0x90, 60, 100));
  bool reserved = true;
  {
    // A limit of zero allocations makes any growth inside this scope fail.
    test::AllocationLimit nothing(0);
    reserved = queue.Reserve(8192);
  }
  EXPECT_FALSE(reserved);
  // The failed Reserve leaves the old capacity and the queued message as they were.
  EXPECT_EQ(queue.Capacity(), 512);
  ASSERT_EQ(queue.Count(), 1);
  EXPECT_EQ(queue.At(0).sampleOffset, 3);
}

// ---------------------------------------------------------------------------------------------

struct Bytes {
  uint8_t status, data1, data2;
  bool operator==(const Bytes& other) const {
    return status == other.status && data1 == other.data1 && data2 == other.data2;
  }
};
// Prints the three bytes in hex, so that a failed EXPECT_EQ on Bytes shows readable status and
// data values.
std::ostream& operator<<(std::ostream& out, const Bytes& b) {
  return out << std::hex << int(b.status) << " " << int(b.data1) << " " << int(b.data2);
}
Bytes BytesOf(const MidiMessage& m) { return {m.status, m.data1, m.data2}; }

Event NoteOn(int16 channel, int16 pitch, float velocity) {
  Event event{};
  event.type = Event::kNoteOnEvent;
  // A fixed, nonzero offset lets the tests check that the converter copies the offset rather than
  // setting it.
  event.sampleOffset = 17;
  event.noteOn.channel = channel;
  event.noteOn.pitch = pitch;
  event.noteOn.velocity = velocity;
  event.noteOn.noteId = -1;
  return event;
}

// The status byte is the message kind ORed with the channel, so note-on on channel 3 gives 0x93
// and poly pressure on channel 15 gives 0xAF. A velocity or pressure of 0.5 comes out as 64, and
// the note-off's 0.8 velocity is dropped.
TEST(MidiFromHostEvent, NotesAndPolyPressureBecomeTheirMessages) {
  Event noteOff{};
  noteOff.type = Event::kNoteOffEvent;
  noteOff.noteOff = NoteOffEvent{2, 64, 0.8f, -1, 0.0f};
  Event pressure{};
  pressure.type = Event::kPolyPressureEvent;
  pressure.polyPressure = PolyPressureEvent{15, 127, 0.5f, -1};
  struct Case {
    const char* name;
    Event event;
    Bytes expected;
  };
  const Case cases[] = {
      {"NoteOnVelocity100", NoteOn(3, 60, 100 / 127.0f), {0x93, 60, 100}},
      {"NoteOnFullVelocity", NoteOn(0, 0, 1.0f), {0x90, 0, 127}},
      {"NoteOffHasNoVelocity", noteOff, {0x82, 64, 0}},
      {"PolyPressureHalf", pressure, {0xAF, 127, 64}},
  };
  for (const Case& c : cases) {
    MidiMessage message;
    ASSERT_TRUE(MidiFromHostEvent(c.event, message)) << c.name;
    EXPECT_EQ(BytesOf(message), c.expected) << c.name;
    // The note-off and pressure events are value-initialised, so they check that an offset of 0 is
    // carried through.
    EXPECT_EQ(message.sampleOffset, c.event.sampleOffset) << c.name;
  }
}

// Each of the 127 velocities, sent as velocity/127, must come back as the same byte, with no float
// step lost.
TEST(MidiFromHostEvent, EveryVelocityComesBackAsSent) {
  for (int velocity = 1; velocity < 128; ++velocity) {
    MidiMessage message;
    ASSERT_TRUE(MidiFromHostEvent(NoteOn(0, 60, velocity / 127.0f), message));
    EXPECT_EQ(message.data2, velocity);
  }
}

TEST(MidiFromHostEvent, RefusesWhatNoMidiByteCarries) {
  Event chord{};
  chord.type = Event::kChordEvent;
  MidiMessage message;
  // Channel 16 and channel -1 fall outside 0 to 15, pitch 128 needs more than seven bits, and a
  // chord has no MIDI message, so each conversion must return false.
  for (const Event& event : {NoteOn(16, 60, 0.5f), NoteOn(-1, 60, 0.5f), NoteOn(0, 128, 0.5f), chord})
    EXPECT_FALSE(MidiFromHostEvent(event, message));
}

// The ids are 0x10002 plus channel times 130 plus the controller. For example, 0x10002 + 2*130 +
// 11 is controller 11 on channel 2, 0x10082 (128) is channel pressure and 0x10083 (129) is pitch
// bend. Values above 1 or below 0 are clamped.
TEST(MidiFromControllerParameter, ControllersPressureAndPitchBend) {
  struct Case {
    const char* name;
    ParamID id;
    double value;
    Bytes expected;
  };
  const Case cases[] = {
      {"MainVolumeFull", 0x10009, 1.0, {0xB0, 7, 127}},
      {"ModulationHalf", 0x10003, 0.5, {0xB0, 1, 64}},
      {"ValueAboveOneIsFull", 0x10003, 1.7, {0xB0, 1, 127}},
      {"ChannelPressure", 0x10082, 1.0, {0xD0, 127, 0}},
      // Pitch bend: 8192 at the centre, the low seven bits first.
      {"PitchBendCentre", 0x10083, 0.5, {0xE0, 0x00, 0x40}},
      {"PitchBendTop", 0x10083, 1.0, {0xE0, 0x7F, 0x7F}},
      {"PitchBendBottom", 0x10083, 0.0, {0xE0, 0x00, 0x00}},
      {"PitchBendHalfUp", 0x10083, 0.75, {0xE0, 0x00, 0x60}},             // 12288
      {"PitchBendHalfDown", 0x10083, 0.25, {0xE0, 0x00, 0x20}},           // 4096
      {"PitchBendAFifthUp", 0x10083, 0.6, {0xE0, 0x66, 0x4C}},            // 8192 + 1638 = 9830
      {"PitchBendAFifthDown", 0x10083, 0.4, {0xE0, 0x1A, 0x33}},          // 8192 - 1638 = 6554
      {"PitchBendJustBelowCentre", 0x10083, 0.4999, {0xE0, 0x7F, 0x3F}},  // 8192 - 1 = 8191
      {"PitchBendBeyondTheTop", 0x10083, 1.5, {0xE0, 0x7F, 0x7F}},
      {"PitchBendBeyondTheBottom", 0x10083, -0.5, {0xE0, 0x00, 0x00}},
      {"ThirdChannelsExpression", 0x10002 + 2 * 130 + 11, 0.0, {0xB2, 11, 0}},
  };
  for (const Case& c : cases) {
    MidiMessage message;
    ASSERT_TRUE(MidiFromControllerParameter(c.id, c.value, 33, message)) << c.name;
    EXPECT_EQ(BytesOf(message), c.expected) << c.name;
    EXPECT_EQ(message.sampleOffset, 33) << c.name;
  }
  MidiMessage message;
  // 0x10001 lies below the first controller id.
  EXPECT_FALSE(MidiFromControllerParameter(0x10001, 1.0, 0, message));
  // Channel 16 starts 16*130 ids past the base, one whole block beyond the last channel.
  EXPECT_FALSE(MidiFromControllerParameter(0x10002 + 16 * 130, 1.0, 0, message)) << "a seventeenth channel";
}

// Note messages become note events with velocity byte/127. Every other message becomes a legacy
// controller event whose value and value2 carry the two data bytes.
TEST(HostEventFromMidi, NotesAsNoteEventsTheRestAsLegacyControllers) {
  struct Case {
    const char* name;
    Bytes message;
    uint16 type;
    int32 controller;  // of a legacy controller event
    int32 value, value2;
  };
  const Case cases[] = {
      {"ControlChange", {0xB5, 7, 99}, Event::kLegacyMIDICCOutEvent, 7, 99, 0},
      {"PolyPressure", {0xA1, 60, 30}, Event::kLegacyMIDICCOutEvent, kCtrlPolyPressure, 60, 30},
      {"ProgramChange", {0xC0, 5, 0}, Event::kLegacyMIDICCOutEvent, kCtrlProgramChange, 5, 0},
      {"ChannelPressure", {0xD3, 77, 0}, Event::kLegacyMIDICCOutEvent, kAfterTouch, 77, 0},
      {"PitchBend", {0xE0, 0x12, 0x34}, Event::kLegacyMIDICCOutEvent, kPitchBend, 0x12, 0x34},
  };
  for (const Case& c : cases) {
    Event event{};
    ASSERT_TRUE(HostEventFromMidi(Midi(250, c.message.status, c.message.data1, c.message.data2), event))
        << c.name;
    EXPECT_EQ(event.type, c.type) << c.name;
    EXPECT_EQ(event.sampleOffset, 250) << c.name;
    EXPECT_EQ(event.midiCCOut.controlNumber, c.controller) << c.name;
    // The channel is the status byte's low nibble; 0xB5 gives 5.
    EXPECT_EQ(event.midiCCOut.channel, c.message.status & 0x0F) << c.name;
    EXPECT_EQ(event.midiCCOut.value, c.value) << c.name;
    EXPECT_EQ(event.midiCCOut.value2, c.value2) << c.name;
  }

  // One event is reused across the conversions below, so each call must set the fields it is
  // checked on.
  Event event{};
  ASSERT_TRUE(HostEventFromMidi(Midi(0, 0x92, 60, 127), event));
  EXPECT_EQ(event.type, Event::kNoteOnEvent);
  EXPECT_EQ(event.noteOn.channel, 2);
  EXPECT_EQ(event.noteOn.pitch, 60);
  EXPECT_FLOAT_EQ(event.noteOn.velocity, 1.0f);
  ASSERT_TRUE(HostEventFromMidi(Midi(0, 0x82, 60, 64), event));
  EXPECT_EQ(event.type, Event::kNoteOffEvent);
  EXPECT_FLOAT_EQ(event.noteOff.velocity, 64 / 127.0f);
  // A note-on with velocity 0 is turned into a note-off event.
  ASSERT_TRUE(HostEventFromMidi(Midi(0, 0x90, 60, 0), event));
  EXPECT_EQ(event.type, Event::kNoteOffEvent) << "a note-on of velocity 0 ends the note";
  EXPECT_FALSE(HostEventFromMidi(Midi(0, 0xF8), event)) << "a clock tick has no host event";
}

}  // namespace
}  // namespace plugfw
