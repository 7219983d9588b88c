// The framework's VST3 wrapper on its own roads, through a small plug-in that takes and sends MIDI
// (tests/vst3/midi_test_plugin.h): the MIDI-controller parameters and their units, the default
// processing road (parameter changes, MIDI in, audio and the host bypass, MIDI and SysEx out), the
// outgoing queue's order, set-up, growth and failed growth, the tail, the processing switch, and
// the default state form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/core/counting_allocator.h"
#include "tests/vst3/midi_test_plugin.h"
#include "tests/vst3/vst3_host.h"

namespace halcyra_test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using plugfw::MidiMessage;

// Sample rate given to every set-up; Sine also uses it to build its test tone.
constexpr double kRate = 48000.0;
// Default largest block and the frame count of each Play. Outgoing messages with offsets past it
// wait for a later block: an offset of 700 leaves in the next block at 700 - 512 = 188.
constexpr int32 kBlock = 512;

// A host event list held in a plain vector, so a test can fill it or read back what the plug-in
// added. addEvent appends, so the order seen is the order the plug-in adds events. addRef and
// release always return 1 and free nothing, so each list lives on the test's stack and outlives
// the block. queryInterface hands out no interface.
class EventList : public IEventList {
 public:
  std::vector<Event> events;
  int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
  tresult PLUGIN_API getEvent(int32 index, Event& event) override {
    // Any index outside 0..count-1, negative ones included, is refused rather than read past the
    // vector.
    if (index < 0 || index >= getEventCount()) return kInvalidArgument;
    event = events[static_cast<size_t>(index)];
    return kResultOk;
  }
  tresult PLUGIN_API addEvent(Event& event) override {
    events.push_back(event);
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
};

// Builds a host note-on, note-off or poly-pressure event. amount becomes the velocity, or the
// pressure for poly pressure. Any other type comes back with only its type and offset set and its
// payload left zeroed.
Event NoteEvent(uint16 type, int32 offset, int16 channel, int16 pitch, float amount) {
  Event event{};
  event.type = type;
  event.sampleOffset = offset;
  if (type == Event::kNoteOnEvent) event.noteOn = NoteOnEvent{channel, pitch, 0.0f, amount, 0, -1};
  if (type == Event::kNoteOffEvent) event.noteOff = NoteOffEvent{channel, pitch, amount, -1, 0.0f};
  if (type == Event::kPolyPressureEvent) event.polyPressure = PolyPressureEvent{channel, pitch, amount, -1};
  return event;
}

// A MidiMessage from its sample offset and three bytes, as the plug-in's own send calls take it.
MidiMessage Midi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
  MidiMessage message;
  message.sampleOffset = offset;
  message.status = status;
  message.data1 = data1;
  message.data2 = data2;
  return message;
}

// Formats offset, status in hex, then the two data bytes: Midi(10, 0xB0, 7, 25) reads "10:B0 7
// 25". This is the form the expected vectors use for the plug-in's incoming MIDI.
std::string Text(const MidiMessage& m) {
  char text[40];
  std::snprintf(text, sizeof text, "%d:%02X %d %d", m.sampleOffset, m.status, m.data1, m.data2);
  return text;
}

std::vector<std::string> Texts(const std::vector<MidiMessage>& messages) {
  std::vector<std::string> texts;
  for (const MidiMessage& m : messages) texts.push_back(Text(m));
  return texts;
}

// "offset:kind ..." of a host event, in the words the tests below expect.
std::string Text(const Event& e) {
  // Sixty characters hold the longest form, a legacy controller line with four numbers.
  char text[60];
  switch (e.type) {
    case Event::kNoteOnEvent:
      // Velocity is scaled back to 0..127 and rounded by %.0f, so the 100 / 127.0f sent in becomes
      // "100".
      std::snprintf(text, sizeof text, "%d:on %d %d %.0f", e.sampleOffset, e.noteOn.channel, e.noteOn.pitch,
                    e.noteOn.velocity * 127);
      break;
    case Event::kNoteOffEvent:
      std::snprintf(text, sizeof text, "%d:off %d %d", e.sampleOffset, e.noteOff.channel, e.noteOff.pitch);
      break;
    // Legacy controller events carry what is not a note. Controller numbers above 127 stand for
    // channel pressure (128), pitch bend (129), program change (130) and poly pressure (131), as
    // the expectations below show. value2 holds the second byte, which pitch bend uses.
    case Event::kLegacyMIDICCOutEvent:
      std::snprintf(text, sizeof text, "%d:cc%d %d %d %d", e.sampleOffset, e.midiCCOut.controlNumber,
                    e.midiCCOut.channel, e.midiCCOut.value, e.midiCCOut.value2);
      break;
    case Event::kDataEvent:
      // A SysEx event shows only its length; tests that need the bytes compare them with BytesOf
      // or memcmp.
      std::snprintf(text, sizeof text, "%d:data %u", e.sampleOffset, e.data.size);
      break;
    // Any other event type shows its number, so an event that should not have been passed out
    // stands out in a failure.
    default:
      std::snprintf(text, sizeof text, "%d:type %d", e.sampleOffset, e.type);
  }
  return text;
}

std::vector<std::string> Texts(const EventList& list) {
  std::vector<std::string> texts;
  for (const Event& e : list.events) texts.push_back(Text(e));
  return texts;
}

// Every test starts from a fresh, initialized plug-in and ends with it switched off in reverse
// order: processing, then activation, then terminate and release. Tests that never call Start
// leave the plug-in set up by nothing, which is how the pre-activation behaviour is checked.
class Vst3MidiPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = new MidiTestPlugin();
    ASSERT_TRUE(plugin_->IsComplete());
    ASSERT_EQ(kResultOk, plugin_->initialize(&host_));
  }
  void TearDown() override {
    plugin_->setProcessing(false);
    plugin_->setActive(false);
    plugin_->terminate();
    plugin_->release();
  }

  // Set-up, then activation, then processing, the order the tests rely on. The block size and
  // sample size given here are the limits process later holds each block to.
  void Start(int32 maxBlock = kBlock, int32 sampleSize = kSample32) {
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, kRate};
    ASSERT_EQ(kResultOk, plugin_->setupProcessing(setup));
    ASSERT_EQ(kResultOk, plugin_->setActive(true));
    ASSERT_EQ(kResultOk, plugin_->setProcessing(true));
  }

  // One block of silence carrying the changes and events given.
  tresult Play(ParameterChanges* changes = nullptr, EventList* in = nullptr, EventList* out = nullptr,
               int32 frames = kBlock) {
    // A block of frames with inputs and outputs in 32-bit samples. Null changes or event lists
    // reach the plug-in as absent, not as empty.
    AudioBlock block(frames, 2, 2, kSample32);
    block.Data().inputParameterChanges = changes;
    block.Data().inputEvents = in;
    block.Data().outputEvents = out;
    return plugin_->process(block.Data());
  }

  // Collects every parameter's info by index, keyed by id. A duplicated id would overwrite its
  // first entry, so the count is checked separately.
  std::map<ParamID, ParameterInfo> Infos() {
    std::map<ParamID, ParameterInfo> infos;
    for (int32 i = 0; i < plugin_->getParameterCount(); ++i) {
      ParameterInfo info{};
      EXPECT_EQ(kResultOk, plugin_->getParameterInfo(i, info));
      infos[info.id] = info;
    }
    return infos;
  }

  HostApplication host_;
  MidiTestPlugin* plugin_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Parameters, units and buses.

TEST_F(Vst3MidiPlugin, MidiControllersAreParametersOfTheFirstChannelsUnit) {
  // 134 in all: the 130 controllers checked below, gain, mode and tone, and one more.
  EXPECT_EQ(1 + 3 + 130, plugin_->getParameterCount());
  struct UnitRow {
    UnitID id, parent;
    const char* name;
  };
  // Listed in index order. There is no unit 3, so the MIDI CCs unit has index 3 but id 4, and CH1
  // has index 4 but id 5.
  const UnitRow units[] = {
      {0, -1, "Root"}, {1, 0, "Amp"}, {2, 0, "Filter"}, {4, 0, "MIDI CCs"}, {5, 4, "CH1"}};
  ASSERT_EQ(5, plugin_->getUnitCount());
  for (int32 i = 0; i < 5; ++i) {
    UnitInfo info{};
    ASSERT_EQ(kResultOk, plugin_->getUnitInfo(i, info));
    EXPECT_EQ(units[i].id, info.id) << units[i].name;
    EXPECT_EQ(units[i].parent, info.parentUnitId) << units[i].name;
    EXPECT_EQ(units[i].name, ToUtf8(info.name));
  }

  // The named controllers of the MIDI standard; every other number up to 127 is "Contr. " and the
  // number, then channel pressure and pitch bend.
  const std::map<int, std::string> named = {
      {0, "BankSel.MSB"},  {1, "Modulation"},
      {2, "BreathCtrl"},   {4, "Foot Ctrl"},
      {5, "Porta.Time"},   {6, "DataEntMSB"},
      {7, "MainVolume"},   {8, "Balance"},
      {10, "Pan"},         {11, "Expression"},
      {12, "FXControl1"},  {13, "FXControl2"},
      {16, "Gen.Purp.1"},  {17, "Gen.Purp.2"},
      {18, "Gen.Purp.3"},  {19, "Gen.Purp.4"},
      {32, "BankSel.LSB"}, {33, "Modul. LSB"},
      {34, "BrthCt LSB"},  {36, "FootCt LSB"},
      {37, "Port.T LSB"},  {38, "DataEntLSB"},
      {39, "MainVolLSB"},  {40, "BalanceLSB"},
      {42, "Pan LSB"},     {43, "Expr. LSB"},
      {48, "Gen.P.1LSB"},  {49, "Gen.P.2LSB"},
      {50, "Gen.P.3LSB"},  {51, "Gen.P.4LSB"},
      {64, "Damper Ped"},  {65, "Porta. Ped"},
      {66, "Sostenuto "},  {67, "Soft Pedal"},
      {68, "Legato Sw"},   {69, "Hold 2"},
      {70, "SoundCont 1"}, {71, "SoundCont 2"},
      {72, "SoundCont 3"}, {73, "SoundCont 4"},
      {74, "SoundCont 5"}, {75, "SoundCont 6"},
      {76, "SoundCont 7"}, {77, "SoundCont 8"},
      {78, "SoundCont 9"}, {79, "SoundCont 10"},
      {80, "Gen.Purp.5"},  {81, "Gen.Purp.6"},
      {82, "Gen.Purp.7"},  {83, "Gen.Purp.8"},
      {84, "Portamento"},  {91, "FX 1 Depth"},
      {92, "FX 2 Depth"},  {93, "FX 3 Depth"},
      {94, "FX 4 Depth"},  {95, "FX 5 Depth"},
      {96, "Data Incr"},   {97, "Data Decr"},
      {98, "Non-RegLSB"},  {99, "Non-RegMSB"},
      {100, "Reg LSB"},    {101, "Reg MSB"},
      {121, "Reset Ctrl"}, {122, "Local Ctrl"},
      {123, "AllNoteOff"}, {124, "OmniModOff"},
      {125, "OmniModeOn"}, {126, "MonoModeOn"},
      {127, "PolyModeOn"}, {128, "Channel Aftertouch"},
      {129, "Pitch Bend"},
  };
  std::map<ParamID, ParameterInfo> infos = Infos();
  for (int controller = 0; controller < 130; ++controller) {
    const auto name = named.find(controller);
    const std::string title = name != named.end() ? name->second : "Contr. " + std::to_string(controller);
    // Controller ids run on from 0x10002, so volume (7) is 0x10009, channel pressure (128) is
    // 0x10082 and pitch bend (129) is 0x10083. These match the ids in the mapping test.
    const ParamID id = 0x10002 + ParamID(controller);
    ASSERT_EQ(1u, infos.count(id)) << title;
    const ParameterInfo& info = infos[id];
    // Pitch bend's centre is normalized 0.5; every other controller rests at 0.
    const double resting = controller == 129 ? 0.5 : 0.0;  // pitch bend rests at its centre
    EXPECT_EQ(title, ToUtf8(info.title)) << "controller " << controller;
    EXPECT_EQ("", ToUtf8(info.units)) << title;
    EXPECT_EQ(0, info.stepCount) << title;
    // No flags: the controllers are not offered for automation, unlike Mode below.
    EXPECT_EQ(0, info.flags) << title;
    EXPECT_EQ(5, info.unitId) << title;
    EXPECT_EQ(resting, info.defaultNormalizedValue) << title;
    EXPECT_EQ(resting, plugin_->getParamNormalized(id)) << title;
  }
  // 0x10002 + 130 is where a second channel's controllers would begin. The processing test sends
  // changes to such ids, and no parameter stands behind them.
  EXPECT_EQ(0u, infos.count(0x10084)) << "only the first channel's controllers exist";
  EXPECT_EQ(1, infos[MidiTestPlugin::kGain].unitId);
  EXPECT_EQ(1, infos[MidiTestPlugin::kMode].unitId);
  // Mode is the one parameter here shown as a list, and it can be automated.
  EXPECT_EQ(int32(ParameterInfo::kCanAutomate | ParameterInfo::kIsList), infos[MidiTestPlugin::kMode].flags);
  EXPECT_EQ(2, infos[MidiTestPlugin::kTone].unitId);
}

TEST_F(Vst3MidiPlugin, EventBusesForMidiInAndOut) {
  // The same single event bus, with one channel and active by default, is expected in each
  // direction.
  for (BusDirection direction : {kInput, kOutput}) {
    ASSERT_EQ(1, plugin_->getBusCount(kEvent, direction));
    BusInfo info{};
    ASSERT_EQ(kResultOk, plugin_->getBusInfo(kEvent, direction, 0, info));
    EXPECT_EQ(direction == kInput ? "MIDI Input" : "MIDI Output", ToUtf8(info.name));
    EXPECT_EQ(1, info.channelCount);
    EXPECT_EQ(kMain, info.busType);
    EXPECT_EQ(uint32(BusInfo::kDefaultActive), info.flags);
  }
}

TEST_F(Vst3MidiPlugin, MidiMappingNamesTheControllerParameters) {
  // Each row is a query and its answer. A second bus, a channel other than 0, a negative channel
  // and program change are refused.
  const struct {
    int32 bus;
    int16 channel;
    CtrlNumber controller;
    tresult answer;
    ParamID id;
  } cases[] = {
      {0, 0, kCtrlVolume, kResultOk, 0x10009}, {0, 0, kCtrlBankSelectMSB, kResultOk, 0x10002},
      {0, 0, kAfterTouch, kResultOk, 0x10082}, {0, 0, kPitchBend, kResultOk, 0x10083},
      {1, 0, kCtrlVolume, kResultFalse, 0},    {0, 3, kCtrlVolume, kResultFalse, 0},
      {0, -1, kCtrlVolume, kResultFalse, 0},   {0, 0, kCtrlProgramChange, kResultFalse, 0},
  };
  for (const auto& c : cases) {
    // Preset to a value no case expects, so a success that leaves id unwritten fails. On refusal
    // id is not checked.
    ParamID id = 0xDEAD;
    EXPECT_EQ(c.answer, plugin_->getMidiControllerAssignment(c.bus, c.channel, c.controller, id))
        << "bus " << c.bus << " channel " << c.channel << " controller " << c.controller;
    if (c.answer == kResultOk) {
      EXPECT_EQ(c.id, id);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The default road.

TEST_F(Vst3MidiPlugin, ControllerParametersBecomeMidiForThePluginTheEditorAndTheHost) {
  // Controller parameters sent as host parameter changes come out as MIDI. Each point is scaled to
  // a 7-bit value: volume 0.2 gives 0.2 * 127 = 25.4, so 25. Channel pressure 0.5 gives 63.5, so
  // 64. Pitch bend 1.0 gives the top 14-bit value, 127 and 127.
  Start();
  ParameterChanges changes;
  changes.Queue(0x10009).Add(10, 0.2);
  changes.Queue(0x10009).Add(20, 1.0);  // a second queue: each is read, last point only
  changes.Queue(0x10082).Add(5, 0.5);
  changes.Queue(0x10083).Add(7, 1.0);
  // This id lies past the 130 controllers of the first channel, yet it still yields a modulation
  // message on the second channel, status B1.
  changes.Queue(0x10002 + 130 + 1).Add(0, 0.0);  // channel 2's modulation
  // A NaN point for channel 1's modulation yields no message at all.
  changes.Queue(0x10003).Add(0, std::nan(""));
  EventList out;
  ASSERT_EQ(kResultOk, Play(&changes, nullptr, &out));
  // The plug-in sees the messages in queue order, not offset order.
  const std::vector<std::string> expected = {"10:B0 7 25", "20:B0 7 127", "5:D0 64 0", "7:E0 127 127",
                                             "0:B1 1 0"};
  EXPECT_EQ(expected, Texts(plugin_->midiIn));
  // The editor's copy waits in a queue until this drain, so reading midiToEditor before it would
  // see nothing.
  plugin_->DrainProcessorQueues();
  EXPECT_EQ(expected, Texts(plugin_->midiToEditor));
  // What goes out to the host is sorted by sample offset, unlike what the plug-in received.
  EXPECT_EQ((std::vector<std::string>{"0:cc1 1 0 0", "5:cc128 0 64 0", "7:cc129 0 127 127", "10:cc7 0 25 0",
                                      "20:cc7 0 127 0"}),
            Texts(out));
}

TEST_F(Vst3MidiPlugin, ParameterChangesTakeTheirLastPointAndTheBypassSwitch) {
  Start();
  ParameterChanges changes;
  ParamValueQueue& gain = changes.Queue(MidiTestPlugin::kGain);
  gain.Add(0, 0.1);
  // Only the last point counts, so gain ends at 0.8 with that point's offset, 100.
  gain.Add(100, 0.8);
  // Normalized 1.0 on Mode is its third entry, plain value 2.0.
  changes.Queue(MidiTestPlugin::kMode).Add(40, 1.0);
  // An infinite point is not applied, so Tone keeps 1000.0.
  changes.Queue(MidiTestPlugin::kTone).Add(0, double(INFINITY));
  // 0.7 switches the host bypass on. The bypass is not reported among the plug-in's parameter
  // changes.
  changes.Queue(kBypassParamId).Add(3, 0.7);
  // Cleared so that only this block's changes are counted.
  plugin_->paramChanges.clear();
  ASSERT_EQ(kResultOk, Play(&changes));
  EXPECT_EQ(0.8, plugin_->GetParam(MidiTestPlugin::kGain)->Value());
  EXPECT_EQ(2.0, plugin_->GetParam(MidiTestPlugin::kMode)->Value());
  EXPECT_EQ(1000.0, plugin_->GetParam(MidiTestPlugin::kTone)->Value()) << "a non-finite point was taken";
  EXPECT_TRUE(plugin_->IsBypassed());
  // Two entries, gain then mode, in queue order even though mode's offset (40) is the earlier one.
  // The skipped tone point leaves no entry.
  ASSERT_EQ(2u, plugin_->paramChanges.size());
  EXPECT_EQ(MidiTestPlugin::kGain, plugin_->paramChanges[0].index);
  EXPECT_EQ(plugfw::ParamSource::kHost, plugin_->paramChanges[0].source);
  EXPECT_EQ(100, plugin_->paramChanges[0].sampleOffset);
  EXPECT_EQ(40, plugin_->paramChanges[1].sampleOffset);
}

// A note in a block plays with the values the block's parameter changes set, and what the block's
// audio sends goes out with the block.
TEST_F(Vst3MidiPlugin, ABlocksNotesFindItsParameterValuesAndItsAudiosMidiLeavesWithIt) {
  Start();
  ParameterChanges changes;
  // The change sits at offset 300, after the note at 0, yet the note is handled with 0.9. A
  // block's parameter changes are applied before its events.
  changes.Queue(MidiTestPlugin::kGain).Add(300, 0.9);
  EventList in;
  in.events.push_back(NoteEvent(Event::kNoteOnEvent, 0, 0, 60, 1.0f));
  // Queued out of order (511 before 100). They reach the host sorted in among the passed-through
  // note-on.
  plugin_->sendFromAudio = {Midi(511, 0x80, 60, 0), Midi(100, 0xB0, 7, 90)};
  EventList out;
  ASSERT_EQ(kResultOk, Play(&changes, &in, &out));
  ASSERT_EQ(1u, plugin_->gainAtMidi.size());
  EXPECT_EQ(0.9, plugin_->gainAtMidi[0]) << "the note came before the block's parameter changes";
  EXPECT_EQ((std::vector<std::string>{"0:on 0 60 127", "100:cc7 0 90 0", "511:off 0 60"}), Texts(out));
}

TEST_F(Vst3MidiPlugin, NotesAndSysExReachThePluginTheEditorAndTheHost) {
  Start();
  EventList in;
  // On channel 2 the note-on becomes status 0x92 with velocity 100.
  in.events.push_back(NoteEvent(Event::kNoteOnEvent, 0, 2, 60, 100 / 127.0f));
  in.events.push_back(NoteEvent(Event::kPolyPressureEvent, 64, 2, 60, 0.5f));
  // The note-off velocity of 0.3 does not carry over: the message below reads 82 60 0.
  in.events.push_back(NoteEvent(Event::kNoteOffEvent, 128, 2, 60, 0.3f));
  static const uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  Event sysEx{};
  sysEx.type = Event::kDataEvent;
  sysEx.sampleOffset = 200;
  sysEx.data = DataEvent{sizeof kIdentityRequest, DataEvent::kMidiSysEx, kIdentityRequest};
  in.events.push_back(sysEx);
  Event chord{};
  chord.type = Event::kChordEvent;
  // A chord event has no MIDI form. It reaches neither the plug-in's MIDI nor the host's output.
  in.events.push_back(chord);
  // What the editor sends the processor comes after the host's events.
  plugin_->SendMidiFromUI(Midi(0, 0xC0, 5, 0));
  static const uint8_t kEditorSysEx[] = {0xF0, 0x43, 0x10, 0xF7};
  plugin_->SendSysExFromUI(plugfw::SysExRef{0, sizeof kEditorSysEx, kEditorSysEx});

  EventList out;
  ASSERT_EQ(kResultOk, Play(nullptr, &in, &out));
  // The editor's program change, sent with offset 0, comes after all the host's events.
  EXPECT_EQ((std::vector<std::string>{"0:92 60 100", "64:A2 60 64", "128:82 60 0", "0:C0 5 0"}),
            Texts(plugin_->midiIn));
  // Host SysEx first, then the editor's.
  ASSERT_EQ(2u, plugin_->sysExIn.size());
  EXPECT_EQ(std::vector<uint8_t>(std::begin(kIdentityRequest), std::end(kIdentityRequest)),
            plugin_->sysExIn[0]);
  EXPECT_EQ(std::vector<uint8_t>(std::begin(kEditorSysEx), std::end(kEditorSysEx)), plugin_->sysExIn[1]);
  plugin_->DrainProcessorQueues();
  EXPECT_EQ((std::vector<std::string>{"0:92 60 100", "64:A2 60 64", "128:82 60 0"}),
            Texts(plugin_->midiToEditor))
      << "the editor hears the host's MIDI, not its own";

  // Passed through: notes as notes, the rest as legacy controllers, then the SysEx in offset order
  // with its bytes.
  EXPECT_EQ((std::vector<std::string>{"0:on 2 60 100", "0:cc130 0 5 0", "64:cc131 2 60 64", "128:off 2 60",
                                      "0:data 4", "200:data 6"}),
            Texts(out));
  // Notes pass through as notes and the rest as legacy controllers, all sorted by offset. The
  // editor's program change sorts after the host note-on at the same offset 0. Both SysEx follow
  // every MIDI event, ordered by their own offsets: the editor's at 0, then the host's at 200.
  ASSERT_EQ(6u, out.events.size());
  EXPECT_EQ(0, std::memcmp(kIdentityRequest, out.events[5].data.bytes, sizeof kIdentityRequest));
  EXPECT_EQ(uint32(DataEvent::kMidiSysEx), out.events[5].data.type);
}

TEST_F(Vst3MidiPlugin, OutgoingMidiKeepsItsOrderAndWaitsForItsBlock) {
  Start();
  // Offset 700 lies beyond this block, so it waits for the next one.
  plugin_->SendMidiMessage(Midi(700, 0x90, 60, 100));
  plugin_->SendMidiMessage(Midi(5, 0x90, 62, 100));
  plugin_->SendMidiMessage(Midi(511, 0x80, 62, 0));
  plugin_->SendMidiMessage(Midi(5, 0x90, 64, 100));
  EventList first, second, third;
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &first));
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &second));
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &third));
  // Messages at the same offset (5) keep the order they were sent in, 62 before 64.
  EXPECT_EQ((std::vector<std::string>{"5:on 0 62 100", "5:on 0 64 100", "511:off 0 62"}), Texts(first));
  // The waiting note arrives 512 samples earlier in the following block, at 188.
  EXPECT_EQ((std::vector<std::string>{"188:on 0 60 100"}), Texts(second));
  // Nothing is sent twice, and nothing stays in the queue.
  EXPECT_TRUE(third.events.empty());
}

// Copies an outgoing SysEx event's bytes so they can be compared with a vector.
std::vector<uint8_t> BytesOf(const Event& event) {
  return std::vector<uint8_t>(event.data.bytes, event.data.bytes + event.data.size);
}

TEST_F(Vst3MidiPlugin, OutgoingSysExWaitsForItsBlockLikeMidi) {
  Start();
  const std::vector<uint8_t> later = {0xF0, 0x7D, 0x01, 0xF7};
  const std::vector<uint8_t> now = {0xF0, 0x7D, 0x02, 0x03, 0xF7};
  // Sent at offset 700, this one waits for the next block, like MIDI does.
  ASSERT_TRUE(plugin_->SendSysEx(plugfw::SysExRef{700, int32_t(later.size()), later.data()}));
  ASSERT_TRUE(plugin_->SendSysEx(plugfw::SysExRef{5, int32_t(now.size()), now.data()}));
  EventList first;
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &first));
  ASSERT_EQ((std::vector<std::string>{"5:data 5"}), Texts(first));
  EXPECT_EQ(now, BytesOf(first.events[0]));

  // The next block's own SysEx (the host's, passed through) joins the one that waited.
  static const uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
  Event sysEx{};
  sysEx.type = Event::kDataEvent;
  sysEx.sampleOffset = 10;
  sysEx.data = DataEvent{sizeof kIdentityRequest, DataEvent::kMidiSysEx, kIdentityRequest};
  EventList in;
  in.events.push_back(sysEx);
  EventList second, third;
  ASSERT_EQ(kResultOk, Play(nullptr, &in, &second));
  // The host's SysEx at offset 10 comes before the waiting one, which now sits at 700 - 512 = 188.
  ASSERT_EQ((std::vector<std::string>{"10:data 6", "188:data 4"}), Texts(second));
  EXPECT_EQ(std::vector<uint8_t>(std::begin(kIdentityRequest), std::end(kIdentityRequest)),
            BytesOf(second.events[0]));
  EXPECT_EQ(later, BytesOf(second.events[1]));
  // The SysEx slots are empty again after this block.
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &third));
  EXPECT_TRUE(third.events.empty());

  // Four may wait at once.
  for (int32_t i = 0; i < plugfw::IVST3ProcessorBase::kSysExOutputSlots; ++i)
    EXPECT_TRUE(plugin_->SendSysEx(plugfw::SysExRef{5000, int32_t(later.size()), later.data()})) << i;
  // With all slots held, one more send is refused rather than overwriting a waiting message.
  EXPECT_FALSE(plugin_->SendSysEx(plugfw::SysExRef{0, int32_t(now.size()), now.data()}));
}

// No set-up is needed: the tail in samples is reported as the format's 32-bit count. Ordinary
// sizes pass unchanged, and the infinite tail becomes all ones.
TEST_F(Vst3MidiPlugin, TailsAreReportedInTheFormatsTerms) {
  const struct {
    int32_t samples;
    uint32 reported;
  } cases[] = {
      {0, 0u},
      {48000, 48000u},
      {INT32_MAX - 1, 0x7FFFFFFEu},
      {plugfw::IProcessor::kInfiniteTail, 0xFFFFFFFFu},  // the format's infinite tail
  };
  for (const auto& c : cases) {
    plugin_->SetTailSize(c.samples);
    EXPECT_EQ(c.reported, plugin_->getTailSamples()) << c.samples;
  }
}

// The set-up makes room for the block's messages in whole steps, never less than the queue holds.
TEST_F(Vst3MidiPlugin, SetUpSizesTheOutgoingQueueToTheBlockInSteps) {
  // Before any set-up the queue holds 512. Each set-up rounds the largest block up to a whole 512
  // step: 1000 becomes 1024, 1 stays at 512 and 513 becomes 1024. A later set-up can shrink the
  // queue again.
  EXPECT_EQ(512, plugin_->MidiOutputCapacity());
  const struct {
    int32_t held;
    int32 maxBlock;
    int32_t capacity;
  } cases[] = {{0, 1000, 1024}, {0, 1, 512}, {0, 512, 512}, {0, 513, 1024}, {0, 4096, 4096}, {700, 64, 1024}};
  for (const auto& c : cases) {
    // Offsets of 5000 and more lie beyond any block, so these stay queued. In the last case 700
    // are held, and a 64-frame set-up still leaves room for all of them, 1024.
    for (int32_t i = 0; i < c.held; ++i) ASSERT_TRUE(plugin_->SendMidiMessage(Midi(5000 + i, 0x90, 60, 100)));
    ProcessSetup setup{kRealtime, kSample64, c.maxBlock, kRate};
    ASSERT_EQ(kResultOk, plugin_->setupProcessing(setup));
    EXPECT_EQ(c.capacity, plugin_->MidiOutputCapacity()) << "block " << c.maxBlock << " holding " << c.held;
  }
}

// More messages in a block than the set-up made room for: the queue grows by one step on the audio
// thread - the one allocation the road may make - and when that fails, the extra messages are
// dropped and said to be, while the rest reach the host in order.
TEST_F(Vst3MidiPlugin, ABlockMayGrowTheOutgoingQueueOrDropWhatFindsNoRoom) {
  Start();
  int dropped = 0;
  {
    // No allocation is allowed in this scope, so the queue cannot grow and must refuse whatever
    // does not fit.
    plugfw::test::AllocationLimit nothing(0);
    // 512 volume messages fill the room; the modulation messages after them find none.
    for (int32 i = 0; i < 512; ++i) ASSERT_TRUE(plugin_->SendMidiMessage(Midi(511 - i, 0xB0, 7, i % 128)));
    for (int32 i = 0; i < 88; ++i) dropped += !plugin_->SendMidiMessage(Midi(i, 0xB0, 1, 64));
  }
  // Exactly the 88 beyond the 512 slots are refused.
  EXPECT_EQ(88, dropped);
  EventList out;
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &out));
  ASSERT_EQ(512u, out.events.size());
  for (size_t i = 0; i < out.events.size(); ++i) {
    ASSERT_EQ(int32(i), out.events[i].sampleOffset) << "out of order";
    ASSERT_EQ(7, out.events[i].midiCCOut.controlNumber) << "a dropped message was placed at " << i;
    // The message at offset i was sent as number 511 - i, so its value is (511 - i) % 128.
    ASSERT_EQ((511 - int32(i)) % 128, out.events[i].midiCCOut.value) << i;
  }

  // With allocation allowed again, 600 messages no longer fit in 512. The queue grows once, by one
  // step, to 1024, and all 600 go out.
  for (int32 i = 0; i < 600; ++i) ASSERT_TRUE(plugin_->SendMidiMessage(Midi(i % kBlock, 0xB0, 7, 1)));
  EXPECT_EQ(1024, plugin_->MidiOutputCapacity());
  EventList all;
  ASSERT_EQ(kResultOk, Play(nullptr, nullptr, &all));
  EXPECT_EQ(600u, all.events.size());
}

TEST_F(Vst3MidiPlugin, TheHostBypassPassesTheInputThroughDelayedByTheLatency) {
  Start();
  ParameterChanges half;
  half.Queue(MidiTestPlugin::kGain).Add(0, 0.5);
  ParameterChanges bypass;
  bypass.Queue(kBypassParamId).Add(0, 1.0);
  // The same 8-sample ramp goes through once at half gain and once under the host bypass.
  for (ParameterChanges* changes : {&half, &bypass}) {
    AudioBlock block(8, 2, 2, kSample32);
    const float ramp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    block.SetInput(0, 0, ramp);
    block.SetInput(0, 1, ramp);
    block.Data().inputParameterChanges = changes;
    ASSERT_EQ(kResultOk, plugin_->process(block.Data()));
    const std::vector<float> heard = block.OutputChannel(1);
    if (changes == &half) {
      EXPECT_EQ((std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4}), heard);
    } else {
      // Bypassed, the output is the untouched input delayed three samples, with zeros filling the
      // first three.
      EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 2, 3, 4, 5}), heard) << "not the input three samples later";
    }
  }
}

// A block without buses hands the plug-in silence, not the buffers the host gave the block before
// (which the host may have freed since).
TEST_F(Vst3MidiPlugin, ABlockWithoutBusesReadsNothingOfTheBlockBefore) {
  Start();
  // A first block with real input proves the plug-in makes sound, so the silence below means
  // something.
  const std::vector<float> sine = Sine(64, 440.0, kRate, 0.5);
  AudioBlock before(64, 2, 2, kSample32);
  before.SetInput(0, 0, sine.data());
  before.SetInput(0, 1, sine.data());
  ASSERT_EQ(kResultOk, plugin_->process(before.Data()));
  ASSERT_GT(Rms(before.OutputChannel(0)), 0.1);

  AudioBlock without(64, 2, 2, kSample32);
  // No input buses: the plug-in must hand the processing silence, not the previous block's input
  // buffers.
  without.Data().numInputs = 0;
  without.Data().inputs = nullptr;
  ASSERT_EQ(kResultOk, plugin_->process(without.Data()));
  EXPECT_EQ(0.0, Rms(without.OutputChannel(0))) << "the last block's input was read again";
  // The earlier block's output is marked, so any write into it by the next block shows.
  before.FillOutput(0.25);
  // With no outputs either, the plug-in has nowhere to write, and the earlier buffers must stay
  // untouched.
  without.Data().numOutputs = 0;
  without.Data().outputs = nullptr;
  ASSERT_EQ(kResultOk, plugin_->process(without.Data()));
  EXPECT_EQ(0.25, before.OutputSample(0, 0)) << "the last block's output was written again";
}

TEST_F(Vst3MidiPlugin, PausingResetsProcessingWhileActive) {
  Start();
  // Start's own reset count is taken as the base, so only the switch below is counted.
  const int afterStart = plugin_->resets;
  ASSERT_EQ(kResultOk, plugin_->setProcessing(false));
  // Stopping processing while active resets once.
  EXPECT_EQ(afterStart + 1, plugin_->resets);
  ASSERT_EQ(kResultOk, plugin_->setProcessing(true));
  ASSERT_EQ(kResultOk, plugin_->setActive(false));
  ASSERT_EQ(kResultOk, plugin_->setProcessing(false));
  // Once deactivated, stopping processing brings no further reset.
  EXPECT_EQ(afterStart + 1, plugin_->resets) << "nothing processes while inactive";
}

// No Start: the block still takes the gain change, but delivers no notes to the plug-in. It clears
// the output that was filled with 0.25, and flags both channels silent (bits 0 and 1, so 3).
TEST_F(Vst3MidiPlugin, BeforeActivationBlocksTakeParameterChangesAndAreSilent) {
  ParameterChanges changes;
  changes.Queue(MidiTestPlugin::kGain).Add(0, 1.0);
  EventList in;
  in.events.push_back(NoteEvent(Event::kNoteOnEvent, 0, 0, 60, 1.0f));
  AudioBlock block(64, 2, 2, kSample32);
  const std::vector<float> sine = Sine(64, 440.0, kRate, 0.5);
  block.SetInput(0, 0, sine.data());
  block.SetInput(0, 1, sine.data());
  block.FillOutput(0.25);
  block.Data().inputParameterChanges = &changes;
  block.Data().inputEvents = &in;
  ASSERT_EQ(kResultOk, plugin_->process(block.Data()));
  EXPECT_EQ(1.0, plugin_->GetParam(MidiTestPlugin::kGain)->Value());
  EXPECT_TRUE(plugin_->midiIn.empty());
  EXPECT_EQ(0.0, Rms(block.OutputChannel(0)));
  EXPECT_EQ(0.0, Rms(block.OutputChannel(1)));
  EXPECT_EQ(3u, block.Output().silenceFlags);
}

TEST_F(Vst3MidiPlugin, BlocksBeyondTheLayoutOrTheSetUpAreRefusedWithSilenceWithinThem) {
  // Blocks are limited to 64 frames here. Each case breaks one limit in an otherwise valid block.
  Start(64);
  const struct {
    const char* name;
    int32 frames;
    void (*spoil)(AudioBlock&);
  } cases[] = {
      {"ThreeOutputChannels", 64, [](AudioBlock& b) { b.Output().numChannels = 3; }},
      {"ThreeInputChannels", 64, [](AudioBlock& b) { b.Input(0).numChannels = 3; }},
      {"MoreFramesThanSetUp", 65, [](AudioBlock&) {}},
      {"NullOutputChannel", 64, [](AudioBlock& b) { b.Output().channelBuffers32[1] = nullptr; }},
      {"OtherSampleSize", 64, [](AudioBlock& b) { b.Data().symbolicSampleSize = kSample64; }},
  };
  for (const auto& c : cases) {
    AudioBlock block(c.frames, 2, 2, kSample32);
    block.FillOutput(0.25);
    c.spoil(block);
    EXPECT_EQ(kInvalidArgumentResult, plugin_->process(block.Data())) << c.name;
    // The block's guard areas show whether anything was written past the buffers the set-up
    // allows.
    EXPECT_TRUE(block.GuardsIntact()) << c.name << ": written beyond what the set-up allows";
  }
  AudioBlock block(64, 2, 2, kSample32);
  // Two input buses where the layout has one. The block is refused, and the output it did have is
  // cleared to silence.
  block.Data().numInputs = 2;  // a second input bus the layout does not have
  block.FillOutput(0.25);
  EXPECT_EQ(kInvalidArgumentResult, plugin_->process(block.Data()));
  EXPECT_EQ(0.0, Rms(block.OutputChannel(0)));
}

// ---------------------------------------------------------------------------------------------
// The default state form: the parameters as little-endian doubles, then the bypass word.

std::vector<uint8_t> StateBytes(double gain, double mode, double tone, int32_t bypass) {
  // 28 bytes: three doubles for gain, mode and tone at offsets 0, 8 and 16, as plain values rather
  // than normalized ones, then the 32-bit bypass word at 24.
  std::vector<uint8_t> bytes(28);
  const double values[3] = {gain, mode, tone};
  std::memcpy(bytes.data(), values, sizeof values);  // this test runs on a little-endian machine
  std::memcpy(bytes.data() + 24, &bypass, 4);
  return bytes;
}

TEST_F(Vst3MidiPlugin, DefaultStateHoldsTheValuesAndTheBypassAndRestoresThem) {
  Start();
  // Set through the normalized interface; Mode's 1.0 is stored as plain 2.0.
  ASSERT_EQ(kResultOk, plugin_->setParamNormalized(MidiTestPlugin::kGain, 0.25));
  ASSERT_EQ(kResultOk, plugin_->setParamNormalized(MidiTestPlugin::kMode, 1.0));
  ASSERT_EQ(kResultOk, plugin_->setParamNormalized(MidiTestPlugin::kTone, 0.5));
  ParameterChanges bypass;
  bypass.Queue(kBypassParamId).Add(0, 1.0);
  // A processed block switches bypass on, so that the state must carry it.
  ASSERT_EQ(kResultOk, Play(&bypass));
  TestStream written;
  ASSERT_EQ(kResultOk, plugin_->getState(&written));
  ASSERT_EQ(28u, written.Bytes().size());
  double tone = 0;
  // Tone is the third double, at byte 16.
  std::memcpy(&tone, written.Bytes().data() + 16, sizeof tone);
  // Tone halfway along 20..20000 Hz on its exponential shape: the geometric mean, the root of 400000.
  EXPECT_NEAR(632.455532, tone, 1e-6);
  EXPECT_EQ(StateBytes(0.25, 2.0, tone, 1), written.Bytes());

  // A second instance, never started, restores the same bytes.
  MidiTestPlugin* other = new MidiTestPlugin();
  ASSERT_EQ(kResultOk, other->initialize(&host_));
  TestStream restore(written.Bytes());
  restore.maxChunk = 5;  // a stream that hands over a few bytes per read
  ASSERT_EQ(kResultOk, other->setState(&restore));
  EXPECT_EQ(0.25, other->GetParam(MidiTestPlugin::kGain)->Value());
  EXPECT_EQ(2.0, other->GetParam(MidiTestPlugin::kMode)->Value());
  // Both plain values and the normalized values the host reads come back.
  EXPECT_EQ(0.25, other->getParamNormalized(MidiTestPlugin::kGain));
  EXPECT_NEAR(0.5, other->getParamNormalized(MidiTestPlugin::kTone), 1e-12);
  EXPECT_TRUE(other->IsBypassed());
  EXPECT_EQ(1.0, other->getParamNormalized(kBypassParamId));
  other->terminate();
  other->release();
}

TEST_F(Vst3MidiPlugin, DefaultStateRefusesWhatItCannotTakeAndChangesNothing) {
  // One byte over a megabyte, 0x100001, with a valid state in front.
  std::vector<uint8_t> tooLong = StateBytes(0.1, 1, 500, 0);
  tooLong.resize(0x100001, 0);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"BypassWordOfTwo", StateBytes(0.1, 1, 500, 2)},
      {"BypassWordCut", std::vector<uint8_t>(26, 0)},
      {"ValuesCut", std::vector<uint8_t>(20, 0)},
      {"Empty", {}},
      {"LongerThanAMegabyte", tooLong},
  };
  for (const auto& c : cases) {
    TestStream stream(c.bytes);
    EXPECT_EQ(kResultFalse, plugin_->setState(&stream)) << c.name;
    // After each refusal everything keeps its default: gain 0.5, mode 0, bypass off. Nothing is
    // half applied.
    EXPECT_EQ(0.5, plugin_->GetParam(MidiTestPlugin::kGain)->Value()) << c.name;
    EXPECT_EQ(0.0, plugin_->GetParam(MidiTestPlugin::kMode)->Value()) << c.name;
    EXPECT_EQ(0.5, plugin_->getParamNormalized(MidiTestPlugin::kGain)) << c.name;
    EXPECT_FALSE(plugin_->IsBypassed()) << c.name;
  }
  EXPECT_EQ(kResultFalse, plugin_->setState(nullptr));
}

// A stream that reports an error on every read yet hands over its bytes, as some hosts' do.
class ComplainingStream : public TestStream {
 public:
  using TestStream::TestStream;
  // Fills the buffer as the base stream does, but always reports failure.
  tresult PLUGIN_API read(void* buffer, int32 count, int32* done) override {
    TestStream::read(buffer, count, done);
    return kResultFalse;
  }
};

// A stream that keeps the size of every read it was asked for.
class ReadRecordingStream : public TestStream {
 public:
  using TestStream::TestStream;
  // Records the count asked for on each read, then reads as usual.
  tresult PLUGIN_API read(void* buffer, int32 count, int32* done) override {
    asked.push_back(count);
    return TestStream::read(buffer, count, done);
  }
  std::vector<int32> asked;
};

TEST_F(Vst3MidiPlugin, DefaultStateIsReadInPiecesOf128BytesUpToAMegabyte) {
  std::vector<uint8_t> megabyte = StateBytes(0.75, 1, 500, 1);
  // Exactly a megabyte is accepted. The zeros after the 28 state bytes are read but not taken as
  // state.
  megabyte.resize(0x100000, 0);  // what follows the state is the stream's, not the plug-in's
  ReadRecordingStream stream(megabyte);
  ASSERT_EQ(kResultOk, plugin_->setState(&stream));
  EXPECT_EQ(0.75, plugin_->GetParam(MidiTestPlugin::kGain)->Value());
  EXPECT_TRUE(plugin_->IsBypassed());
  // 0x100000 / 128 = 8192 full reads, plus a last one that finds the stream at its end, 8193 in
  // all.
  ASSERT_EQ(size_t(0x100000 / 128 + 1), stream.asked.size()) << "then one read that gives nothing";
  for (size_t i = 0; i < stream.asked.size(); ++i) ASSERT_EQ(128, stream.asked[i]) << "read " << i;
  // One byte more is refused: DefaultStateRefusesWhatItCannotTakeAndChangesNothing.
}

TEST_F(Vst3MidiPlugin, OnlyWaveLabsStreamsAreReadPastAnError) {
  ComplainingStream elsewhere(StateBytes(0.75, 1, 500, 0));
  // From an unnamed host, a read that reports an error ends the restore with nothing changed, even
  // though the bytes arrived.
  EXPECT_EQ(kResultFalse, plugin_->setState(&elsewhere));
  EXPECT_EQ(0.5, plugin_->GetParam(MidiTestPlugin::kGain)->Value());

  // Once SetHost names the host this code checks for, the same complaining stream is read to its
  // end and the state is taken.
  plugin_->SetHost("WaveLab Pro 12", 0);
  ComplainingStream inWaveLab(StateBytes(0.75, 1, 500, 0));
  EXPECT_EQ(kResultOk, plugin_->setState(&inWaveLab));
  EXPECT_EQ(0.75, plugin_->GetParam(MidiTestPlugin::kGain)->Value());
}

}  // namespace
}  // namespace halcyra_test
