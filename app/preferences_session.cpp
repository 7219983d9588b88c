/*
 * Builds the preferences dialog's lists from the host's devices, settings and MIDI ports, and
 * writes each choice, given as a list index, straight into the host's current settings. Begin must
 * run first. It reprobes audio after a loss, turns saved MIDI ports that no longer exist off, and
 * copies the current settings into the dialog copy that Cancel restores and OK falls back to.
 * Apply, OK and Cancel compare settings against what the running stream was opened with, and share
 * OpenStream and ReopenQuietly. streamTouched_ records whether the stream was applied or the audio
 * object recreated since Begin, so Cancel can restore it even when the settings come back equal.
 */
#include "app/preferences_session.h"

#include <algorithm>
#include <iterator>

#include "app/ui_work.h"

namespace plugfw {

namespace {

// The stored driver index that hides the input device list and offers the driver configuration
// instead.
constexpr int32_t kSecondDriver = 1;
// Channels count from 1, and a device starts again with the pair 1 and 2.
constexpr int32_t kFirstChannel = 1;
constexpr int32_t kSecondChannel = 2;

// The entry at position value - 1 of a list counted from 1, when the list has it.
int32_t CountedSelection(int32_t value, size_t entries) {
  // With 4 entries, value 4 gives index 3, while value 0 or 5 gives -1, meaning nothing selected.
  return value >= 1 && static_cast<size_t>(value) <= entries ? value - 1 : -1;
}

// Texts are "1" to count, and a count of 0 or less gives an empty list with no selection. For
// example, count 3 with selectedValue 2 gives texts 1, 2, 3 with index 1 selected.
ChoiceList NumberList(int32_t count, int32_t selectedValue) {
  ChoiceList list;
  for (int32_t n = 1; n <= count; ++n) list.texts.push_back(std::to_string(n));
  list.selected = CountedSelection(selectedValue, list.texts.size());
  return list;
}

// A negative index fails before the cast, so -1 never wraps into a huge size_t that would pass the
// size test.
bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

}  // namespace

void PreferencesSession::Begin() {
  UiWork::Scope work;
  // A device let go (at a start during a stall, say) left nothing to choose from, while the user
  // was sent here to choose it: once the library is free, the devices are probed again.
  if (host_.AudioLost() && !host_.AudioBlocked()) {
    host_.CreateAudio();
    host_.ProbeAudioDevices();
  }
  // Skipped unless both directions have ports: after an audio loss the lists are empty, and the
  // saved ports must not be turned off for that.
  if (HasMidi()) {
    for (MidiDirection direction : {MidiDirection::kInput, MidiDirection::kOutput}) {
      DeviceSettings& settings = host_.CurrentSettings();
      HeapString& name =
          direction == MidiDirection::kInput ? settings.midiInputPort : settings.midiOutputPort;
      // Each direction is checked on its own, and a port still found is kept as saved.
      if (host_.FindMidiPort(direction, name.Get()) >= 0) continue;
      name.Set(DeviceSettings::kPortOff);
      host_.WriteSettings();
    }
  }
  // Taken after the port corrections, so Cancel puts back the corrected ports rather than ones
  // that no longer exist.
  host_.DialogSettings() = host_.CurrentSettings();
  streamTouched_ = false;
}

// ---- Lists ----

ChoiceList PreferencesSession::Drivers() const {
  ChoiceList list;
  // A single driver is listed, so a stored driver other than 0 leaves nothing selected.
  list.texts.push_back(kDriverName);
  list.selected =
      InRange(host_.CurrentSettings().driver, list.texts.size()) ? host_.CurrentSettings().driver : -1;
  return list;
}

bool PreferencesSession::InputDeviceSelectable() const {
  return host_.CurrentSettings().driver != kSecondDriver;
}

bool PreferencesSession::DriverConfigAvailable() const {
  return host_.CurrentSettings().driver == kSecondDriver;
}

ChoiceList PreferencesSession::DeviceList(bool input) const {
  ChoiceList list;
  const char* stored = input ? host_.CurrentSettings().audioInputDevice.Get()
                             : host_.CurrentSettings().audioOutputDevice.Get();
  // Names are matched against the stored name, and the first match wins. When two devices share a
  // name, the earlier one is selected.
  for (AudioDeviceId id : input ? host_.InputDeviceIds() : host_.OutputDeviceIds()) {
    list.texts.push_back(host_.GetAudioDeviceName(id));
    if (list.selected < 0 && list.texts.back() == stored)
      list.selected = static_cast<int32_t>(list.texts.size()) - 1;
  }
  // A stored name that is gone falls back to the first device. SelectedDevice then reports that
  // device while the settings still hold the old name.
  if (list.selected < 0 && !list.texts.empty()) list.selected = 0;
  return list;
}

ChoiceList PreferencesSession::InputDevices() const { return DeviceList(true); }

ChoiceList PreferencesSession::OutputDevices() const { return DeviceList(false); }

bool PreferencesSession::SelectedDevice(bool input, AudioDeviceId& id) const {
  const ChoiceList list = DeviceList(input);
  if (list.selected < 0) return false;
  // The list position maps back to the id list of the same direction, since DeviceList adds texts
  // in that list's order.
  id = (input ? host_.InputDeviceIds() : host_.OutputDeviceIds())[static_cast<size_t>(list.selected)];
  return true;
}

const AudioDeviceInfo* PreferencesSession::SelectedDeviceInfo(bool input) const {
  AudioDeviceId id = 0;
  // An id past the host's device table counts as no device, and callers then use 0 channels and no
  // rates.
  if (!SelectedDevice(input, id) || id >= host_.Devices().size()) return nullptr;
  return &host_.Devices()[id];
}

ChoiceList PreferencesSession::FirstInputChannels() const {
  const AudioDeviceInfo* info = SelectedDeviceInfo(true);
  return NumberList(FirstChannelChoices(info != nullptr ? info->inputChannels : 0),
                    host_.CurrentSettings().firstInputChannel);
}

ChoiceList PreferencesSession::SecondInputChannels() const {
  const AudioDeviceInfo* info = SelectedDeviceInfo(true);
  // With no selected device the list is empty, and a stored channel above the device's count
  // leaves nothing selected.
  return NumberList(info != nullptr ? info->inputChannels : 0, host_.CurrentSettings().secondInputChannel);
}

ChoiceList PreferencesSession::FirstOutputChannels() const {
  const AudioDeviceInfo* info = SelectedDeviceInfo(false);
  return NumberList(FirstChannelChoices(info != nullptr ? info->outputChannels : 0),
                    host_.CurrentSettings().firstOutputChannel);
}

ChoiceList PreferencesSession::SecondOutputChannels() const {
  const AudioDeviceInfo* info = SelectedDeviceInfo(false);
  return NumberList(info != nullptr ? info->outputChannels : 0, host_.CurrentSettings().secondOutputChannel);
}

std::vector<int32_t> PreferencesSession::SampleRateValues() const {
  std::vector<int32_t> rates;
  const AudioDeviceInfo* input = SelectedDeviceInfo(true);
  const AudioDeviceInfo* output = SelectedDeviceInfo(false);
  // Rates need both devices, so if either is missing no rate is offered.
  if (input == nullptr || output == nullptr) return rates;
  for (int32_t rate : input->sampleRates) {
    const bool offered =
        std::find(output->sampleRates.begin(), output->sampleRates.end(), rate) != output->sampleRates.end();
    // A rate is kept only when the output also offers it, and only once. For example, input 44100,
    // 48000, 48000, 96000 against output 48000, 44100 gives 44100, 48000.
    if (offered && std::find(rates.begin(), rates.end(), rate) == rates.end()) rates.push_back(rate);
  }
  return rates;
}

ChoiceList PreferencesSession::SampleRates() const {
  ChoiceList list;
  for (int32_t rate : SampleRateValues()) {
    // The selection is the index the text is about to take, and a stored rate not in the list
    // leaves -1.
    if (rate == host_.CurrentSettings().sampleRate) list.selected = static_cast<int32_t>(list.texts.size());
    list.texts.push_back(std::to_string(rate));
  }
  return list;
}

ChoiceList PreferencesSession::BufferSizes() const {
  ChoiceList list;
  for (int32_t frames : kBufferSizeOptions) {
    if (frames == host_.CurrentSettings().bufferSize) list.selected = static_cast<int32_t>(list.texts.size());
    list.texts.push_back(std::to_string(frames));
  }
  return list;
}

bool PreferencesSession::HasMidi() const {
  // One empty side hides MIDI altogether.
  return !host_.MidiPortNames(MidiDirection::kInput).empty() &&
         !host_.MidiPortNames(MidiDirection::kOutput).empty();
}

ChoiceList PreferencesSession::MidiPorts(MidiDirection direction) const {
  ChoiceList list;
  list.texts = host_.MidiPortNames(direction);
  const DeviceSettings& settings = host_.CurrentSettings();
  // The host's lookup gives the index, and a saved port it cannot find falls back to the first
  // entry.
  list.selected =
      host_.FindMidiPort(direction, direction == MidiDirection::kInput ? settings.midiInputPort.Get()
                                                                       : settings.midiOutputPort.Get());
  if (list.selected < 0 && !list.texts.empty()) list.selected = 0;
  return list;
}

ChoiceList PreferencesSession::MidiChannels(MidiDirection direction) const {
  ChoiceList list = NumberList(kMaxMidiChannel, 0);
  // The "all" entry goes in at index 0, so a list index equals the stored channel: 0 is all, 3 is
  // channel 3.
  list.texts.insert(list.texts.begin(), kAllMidiChannels);
  const DeviceSettings& settings = host_.CurrentSettings();
  const int32_t channel =
      direction == MidiDirection::kInput ? settings.midiInputChannel : settings.midiOutputChannel;
  list.selected = InRange(channel, list.texts.size()) ? channel : -1;
  return list;
}

// ---- Choices ----

void PreferencesSession::ChooseDriver(int32_t index) {
  UiWork::Scope work;
  DeviceSettings& settings = host_.CurrentSettings();
  // Choosing the driver already in use does nothing, so the devices are not probed again.
  if (!InRange(index, Drivers().texts.size()) || index == settings.driver) return;
  settings.driver = index;
  // The new driver needs a new audio object and a fresh probe. Marking the stream touched makes
  // Cancel restore it even if the driver comes back unchanged.
  host_.CreateAudio();
  host_.ProbeAudioDevices();
  streamTouched_ = true;
  // Each direction takes its first device when it has one, and an empty side keeps its old name.
  if (!host_.InputDeviceIds().empty())
    settings.audioInputDevice.Set(host_.GetAudioDeviceName(host_.InputDeviceIds().front()).c_str());
  if (!host_.OutputDeviceIds().empty())
    settings.audioOutputDevice.Set(host_.GetAudioDeviceName(host_.OutputDeviceIds().front()).c_str());
  // Other devices may not have the old channels: both pairs start again from the first.
  settings.firstInputChannel = kFirstChannel;
  settings.secondInputChannel = kSecondChannel;
  settings.firstOutputChannel = kFirstChannel;
  settings.secondOutputChannel = kSecondChannel;
}

void PreferencesSession::ChooseInputDevice(int32_t index) {
  UiWork::Scope work;
  // Checked against the host's id list, which has the order of the list the dialog shows.
  if (!InRange(index, host_.InputDeviceIds().size())) return;
  DeviceSettings& settings = host_.CurrentSettings();
  settings.audioInputDevice.Set(
      host_.GetAudioDeviceName(host_.InputDeviceIds()[static_cast<size_t>(index)]).c_str());
  settings.firstInputChannel = kFirstChannel;
  settings.secondInputChannel = kSecondChannel;
}

void PreferencesSession::ChooseOutputDevice(int32_t index) {
  UiWork::Scope work;
  if (!InRange(index, host_.OutputDeviceIds().size())) return;
  DeviceSettings& settings = host_.CurrentSettings();
  settings.audioOutputDevice.Set(
      host_.GetAudioDeviceName(host_.OutputDeviceIds()[static_cast<size_t>(index)]).c_str());
  settings.firstOutputChannel = kFirstChannel;
  settings.secondOutputChannel = kSecondChannel;
}

void PreferencesSession::ChooseBufferSize(int32_t index) {
  // The index refers to the fixed option table that BufferSizes lists in the same order.
  if (InRange(index, std::size(kBufferSizeOptions))) {
    host_.CurrentSettings().bufferSize = kBufferSizeOptions[static_cast<size_t>(index)];
  }
}

void PreferencesSession::ChooseSampleRate(int32_t index) {
  // Recomputed from both devices, so the index refers to the list as the dialog built it from the
  // same state.
  const std::vector<int32_t> rates = SampleRateValues();
  if (InRange(index, rates.size())) host_.CurrentSettings().sampleRate = rates[static_cast<size_t>(index)];
}

void PreferencesSession::ChooseFirstInputChannel(int32_t index) {
  if (!InRange(index, FirstInputChannels().texts.size())) return;
  // The second channel follows right after the first: index 0 gives channels 1 and 2, and index 3
  // gives 4 and 5.
  host_.CurrentSettings().firstInputChannel = index + 1;
  host_.CurrentSettings().secondInputChannel = index + 2;
}

void PreferencesSession::ChooseFirstOutputChannel(int32_t index) {
  if (!InRange(index, FirstOutputChannels().texts.size())) return;
  host_.CurrentSettings().firstOutputChannel = index + 1;
  host_.CurrentSettings().secondOutputChannel = index + 2;
}

void PreferencesSession::ChooseMidiPort(MidiDirection direction, int32_t index) {
  UiWork::Scope work;
  const std::vector<std::string>& names = host_.MidiPortNames(direction);
  if (!InRange(index, names.size())) return;
  DeviceSettings& settings = host_.CurrentSettings();
  HeapString& stored = direction == MidiDirection::kInput ? settings.midiInputPort : settings.midiOutputPort;
  stored.Set(names[static_cast<size_t>(index)].c_str());
  // On success the chosen name stays. On failure the error is told once, and off is stored and
  // selected so the open port and the settings agree.
  if (host_.SelectMidiPort(direction, stored.Get())) return;
  host_.ReportError(kMidiPortFailedText, StandaloneHost::kErrorTitle);
  stored.Set(DeviceSettings::kPortOff);
  host_.SelectMidiPort(direction, stored.Get());
}

void PreferencesSession::ChooseMidiChannel(MidiDirection direction, int32_t index) {
  if (!InRange(index, MidiChannels(direction).texts.size())) return;
  DeviceSettings& settings = host_.CurrentSettings();
  (direction == MidiDirection::kInput ? settings.midiInputChannel : settings.midiOutputChannel) = index;
}

// ---- Apply, OK and Cancel ----

ApplyOutcome PreferencesSession::OpenStream() {
  // Set before opening, so Cancel restores the stream even when this attempt fails.
  streamTouched_ = true;
  // Choosing again is how audio comes back after the device stopped answering.
  if (host_.AudioLost()) {
    host_.CreateAudio();
    host_.ProbeAudioDevices();
  }
  // ApplyAudioSettings reports the failure itself, and the outcome only tells the caller.
  return host_.ApplyAudioSettings() ? ApplyOutcome::kOpened : ApplyOutcome::kFailed;
}

void PreferencesSession::ReopenQuietly() {
  host_.CreateAudio();
  host_.ProbeAudioDevices();
  streamTouched_ = true;
  // Failures here are not told, since the user was already told or is going back.
  host_.ApplyAudioSettings(FailureReport::kQuiet);
}

bool PreferencesSession::RunsWith(const DeviceSettings& settings) const {
  // A stream that no longer runs never matches, so the same settings get opened again.
  return host_.IsStreamRunning() && AudioSettingsEqual(settings, host_.LastAppliedSettings());
}

ApplyOutcome PreferencesSession::Apply() {
  UiWork::Scope work;
  // After a loss, or a stop the library made, no stream runs, so the same settings are tried
  // again too.
  host_.LearnStreamStop();
  // Equal audio settings on a running stream, such as after a MIDI-only change, leave the stream
  // alone.
  if (RunsWith(host_.CurrentSettings())) return ApplyOutcome::kUnchanged;
  return OpenStream();
}

ApplyOutcome PreferencesSession::Ok() {
  UiWork::Scope work;
  const ApplyOutcome outcome = Apply();
  // A device that stopped answering failed, not the settings: they are kept for its return, and
  // going back would only wait on it again.
  if (outcome != ApplyOutcome::kFailed || host_.AudioLost()) return outcome;
  // Restores the last settings that opened a stream, or those of Begin when none has.
  const DeviceSettings& worked =
      host_.HasWorkedSettings() ? host_.LastAppliedSettings() : host_.DialogSettings();
  // Only the audio part is copied, so MIDI and other choices from the dialog survive OK.
  CopyAudioSettings(worked, host_.CurrentSettings());
  ReopenQuietly();
  return outcome;
}

void PreferencesSession::ReopenMidiPort(MidiDirection direction, const HeapString& name) {
  const HeapString copy(name);  // selecting may rewrite the stored name
  // Told only while MIDI lists exist; after an audio loss they are empty and nothing is shown.
  if (!host_.SelectMidiPort(direction, copy.Get()) && HasMidi())
    host_.ReportError(kMidiPortFailedText, StandaloneHost::kErrorTitle);
}

void PreferencesSession::Cancel() {
  UiWork::Scope work;
  // A copy, because the next lines overwrite the current settings with the opening ones.
  const DeviceSettings changed = host_.CurrentSettings();
  const DeviceSettings& opening = host_.DialogSettings();
  host_.CurrentSettings() = opening;
  // A device that stopped answering is not waited on again: audio stays off until chosen again.
  // A stream that already plays what is put back (applied unchanged, as the advice after a stop
  // says) plays on.
  const bool touched = !AudioSettingsEqual(changed, opening) || streamTouched_;
  if (touched && !host_.AudioLost()) {
    host_.LearnStreamStop();
    // The loss is checked again because learning the stop may find one.
    if (!host_.AudioLost() && !RunsWith(opening)) ReopenQuietly();
  }
  // Ports are compared as text and reopened only in the directions the dialog changed.
  if (std::string(changed.midiInputPort.Get()) != opening.midiInputPort.Get())
    ReopenMidiPort(MidiDirection::kInput, opening.midiInputPort);
  if (std::string(changed.midiOutputPort.Get()) != opening.midiOutputPort.Get())
    ReopenMidiPort(MidiDirection::kOutput, opening.midiOutputPort);
}

}  // namespace plugfw
