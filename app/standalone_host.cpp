#include "app/standalone_host.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "app/ui_work.h"
#include "effect/halcyra.h"

namespace plugfw {
namespace {

constexpr const char* kHostName = "standalone";
constexpr int32_t kMaxStreamChannels = 2;  // the main pair; the side-chain is never fed here
constexpr int32_t kFirstOfPair = 1;
constexpr int32_t kSecondOfPair = 2;

// The process-wide host: replaced by Create, deleted by Destroy or at exit.
std::unique_ptr<StandaloneHost>& HostSingleton() {
  static std::unique_ptr<StandaloneHost> host;
  return host;
}

}  // namespace

StandaloneHost* StandaloneHost::Create(std::unique_ptr<HostEnvironment> environment) {
  std::unique_ptr<StandaloneHost> host;
  try {
    host.reset(new StandaloneHost(std::move(environment)));
    IAppWrapper::InstanceInfo info;
    info.host = host.get();
    host->plugin_ = halcyra::CreatePluginInstance(info);
    if (host->plugin_ == nullptr) return nullptr;
    host->audio_ = std::make_unique<AudioSession>(host->environment_, *host->plugin_, host->state_);
    host->midi_ = std::make_unique<MidiSession>(*host->environment_, *host->plugin_);
  } catch (...) {
    return nullptr;  // the host's own parts could not be had
  }
  // Only a host that was made whole replaces the older one.
  HostSingleton() = std::move(host);
  return HostSingleton().get();
}

StandaloneHost* StandaloneHost::Instance() { return HostSingleton().get(); }

void StandaloneHost::Destroy() { HostSingleton().reset(); }

StandaloneHost::StandaloneHost(std::unique_ptr<HostEnvironment> environment)
    : environment_(std::move(environment)) {}

// The audio device goes before MIDI, so that one found not answering as it closes or goes also
// leaves the MIDI objects as they are.
StandaloneHost::~StandaloneHost() {
  if (midi_ != nullptr) midi_->Mute();
  if (audio_ != nullptr) audio_->Release();
  if (BoundedAudioDevice::LibraryHeld()) LeaveMidiAlone();
  if (midi_ != nullptr) midi_->End(state_.MidiLeftAlone());
  midi_.reset();
  audio_.reset();
  plugin_.reset();
}

bool StandaloneHost::Init() {
  UiWork::Scope work;
  plugin_->SetHost(kHostName, plugin_->VersionNumber());
  if (!ReadSettings()) return false;
  CreateAudio();
  ProbeAudioDevices();
  // MIDI stays off until the audio device answers when it did not (see the header).
  if (!state_.MidiLeftAlone()) StartMidi();
  plugin_->OnAllParamsChanged(ParamSource::kReset);
  plugin_->SetActive(true);
  return true;
}

void StandaloneHost::ReportError(const char* text, const char* title) {
  UiWork::Scope work;
  environment_->ShowError(text, title);
}

// ---- Settings file ----

bool StandaloneHost::ReadSettings() {
  std::unique_ptr<SettingsStore> store = environment_->OpenSettings(settingsPath_);
  // Without a folder the defaults serve for this run.
  if (store == nullptr) return true;
  if (store->Exists()) ReadDeviceSettings(*store, settings_);
  WriteSettings();
  return true;
}

bool StandaloneHost::WriteSettings() {
  if (WithoutDevices()) return false;
  UiWork::Scope work;
  std::string path;
  std::unique_ptr<SettingsStore> store = environment_->OpenSettings(path);
  if (store != nullptr && WriteDeviceSettings(*store, settings_)) {
    state_.SaveWorked();
    return true;
  }
  // The file keeps what was saved before; what the user chooses now would be lost unsaid.
  if (state_.SaveFailureIsNews()) {
    const std::string& where = path.empty() ? settingsPath_ : path;
    const std::string text = "The settings could not be saved" + (where.empty() ? "" : " to " + where) +
                             ". Audio and MIDI choices made now are lost when HALCYRA ends.";
    environment_->ShowError(text.c_str(), kErrorTitle);
  }
  return false;
}

// ---- Audio ----

void StandaloneHost::CreateAudio() {
  UiWork::Scope work;
  if (WithoutDevices()) {
    audio_->Release();
    return;
  }
  settings_.driver = 0;
  audio_->Create();
  if (state_.MidiLeftAlone()) LeaveMidiAlone();
}

// The lists go, so that the preferences offer no port to open; the ports open stay open.
void StandaloneHost::LeaveMidiAlone() {
  if (!state_.MidiLeftAlone()) state_.LetGo();
  midi_->ForgetPorts();
}

// Without an answer from the device the lists stay as they were, so that the preferences still
// show the devices to choose from.
void StandaloneHost::ProbeAudioDevices() {
  UiWork::Scope work;
  if (state_.Lost()) return;
  std::vector<AudioDeviceInfo> devices;
  if (audio_->HasDevice()) {
    if (!audio_->Probe(devices)) {
      LeaveMidiAlone();
      return;
    }
    // The drivers answer again: MIDI comes back, its ports as the settings now say.
    if (state_.DevicesAnswered()) StartMidi();
  }
  devices_.Take(std::move(devices));
}

void StandaloneHost::ReportAudioFailure(const char* text, FailureReport report) {
  if (report == FailureReport::kQuiet || !state_.FailureIsNews(text, settings_)) return;
  environment_->ShowError(text, kErrorTitle);
}

// News even on the quiet roads: what the user was told before did not say that audio is off.
void StandaloneHost::ReportAudioOff() {
  if (const char* text = state_.AudioOffNotice(BoundedAudioDevice::LibraryHeld()))
    environment_->ShowError(text, kErrorTitle);
}

// The channels chosen belonged to the device that is missing: the default's start from its first.
bool StandaloneHost::UseDefaultsForMissingDevices(AudioDeviceId& inputId, bool& inputKnown,
                                                  AudioDeviceId& outputId, bool& outputKnown) {
  bool replaced = false;
  if (!inputKnown && devices_.DefaultInput().found) {
    inputId = devices_.DefaultInput().id;
    inputKnown = true;
    settings_.audioInputDevice.Set(devices_.Name(inputId).c_str());
    settings_.firstInputChannel = kFirstOfPair;
    settings_.secondInputChannel = kSecondOfPair;
    replaced = true;
  }
  if (!outputKnown && devices_.DefaultOutput().found) {
    outputId = devices_.DefaultOutput().id;
    outputKnown = true;
    settings_.audioOutputDevice.Set(devices_.Name(outputId).c_str());
    settings_.firstOutputChannel = kFirstOfPair;
    settings_.secondOutputChannel = kSecondOfPair;
    replaced = true;
  }
  return replaced;
}

bool StandaloneHost::ApplyAudioSettings(FailureReport report) {
  if (WithoutDevices()) return true;
  UiWork::Scope work;
  // The user hears how this goes: a stop learned before or during it is not told apart.
  if (report == FailureReport::kOnce) state_.ApplyTold();
  if (state_.Lost()) {
    ReportAudioOff();
    return false;
  }
  AudioDeviceId inputId = 0;
  AudioDeviceId outputId = 0;
  bool inputKnown = devices_.Find(settings_.audioInputDevice.Get(), true, inputId);
  bool outputKnown = devices_.Find(settings_.audioOutputDevice.Get(), false, outputId);
  bool replaced = UseDefaultsForMissingDevices(inputId, inputKnown, outputId, outputKnown);
  if (inputKnown && outputKnown && FitChannelPairs(inputId, outputId, report)) replaced = true;
  if (replaced) WriteSettings();
  if (!inputKnown || !outputKnown) {
    ReportAudioFailure(kMissingDeviceText, report);
    return false;
  }
  const bool opened =
      OpenAudio(inputId, outputId, settings_.sampleRate, static_cast<uint32_t>(settings_.bufferSize));
  if (report == FailureReport::kOnce) state_.ApplyTold();
  if (opened) return true;
  if (state_.Lost()) {
    ReportAudioOff();
  } else {
    ReportAudioFailure(kStreamFailedText, report);
  }
  return false;
}

bool StandaloneHost::FitChannelPairs(AudioDeviceId inputId, AudioDeviceId outputId, FailureReport report) {
  const AudioDeviceInfo* input = devices_.Info(inputId);
  const AudioDeviceInfo* output = devices_.Info(outputId);
  std::string told = FitPair("Input", settings_.audioInputDevice.Get(), input ? input->inputChannels : 0,
                             settings_.firstInputChannel, settings_.secondInputChannel);
  const std::string outputTold =
      FitPair("Output", settings_.audioOutputDevice.Get(), output ? output->outputChannels : 0,
              settings_.firstOutputChannel, settings_.secondOutputChannel);
  if (!told.empty() && !outputTold.empty()) told += "\n";
  told += outputTold;
  if (told.empty()) return false;
  if (report != FailureReport::kQuiet) environment_->ShowError(told.c_str(), kNoticeTitle);
  return true;
}

void StandaloneHost::CloseAudio() {
  UiWork::Scope work;
  audio_->Close();
}

void StandaloneHost::LearnStreamStop() {
  UiWork::Scope work;
  audio_->LearnStop();
}

// What it tells is settled before the box shows: the box's own message loop lets the timer in
// again. Inside another operation's box it waits: that operation may go on with the device or
// the MIDI ports once its box returns, on what it found before.
void StandaloneHost::WatchStream() {
  if (UiWork::UnderWay()) return;
  UiWork::Scope work;
  const bool lostBefore = state_.Lost();
  audio_->LearnStop();
  if (state_.Lost() && !lostBefore) {
    LeaveMidiAlone();
    ReportAudioOff();
    return;
  }
  const std::string stop = state_.TakeStopNotice();
  if (!stop.empty()) environment_->ShowError(stop.c_str(), kErrorTitle);
}

bool StandaloneHost::OpenAudio(AudioDeviceId inputId, AudioDeviceId outputId, int32_t sampleRate,
                               uint32_t bufferFrames) {
  UiWork::Scope work;
  const int32_t pluginInputs = plugin_->ChannelCount(IODirection::kInput);
  const int32_t pluginOutputs = plugin_->ChannelCount(IODirection::kOutput);
  const AudioDeviceInfo* inputInfo = devices_.Info(inputId);
  const AudioDeviceInfo* outputInfo = devices_.Info(outputId);
  // Only the main pair is captured (one channel where the device has no second): the side-chain
  // inputs are never fed in this program and stay disconnected. The output is both channels or
  // none: one channel would play the left side alone, into the device's right.
  const StreamChannels inputs =
      ChosenChannels(settings_.firstInputChannel, std::min(pluginInputs, kMaxStreamChannels),
                     inputInfo != nullptr ? &inputInfo->inputChannels : nullptr);
  const StreamChannels outputs = ChosenChannels(
      settings_.firstOutputChannel, pluginOutputs,
      outputInfo != nullptr && outputInfo->outputChannels > 0 ? &outputInfo->outputChannels : nullptr);
  if (!audio_->HasDevice()) return false;
  if (outputs.count != pluginOutputs || (pluginInputs > 0 && inputs.count == 0)) {
    // Nothing opens, but what played is stopped all the same, as any new stream would stop it.
    audio_->Close();
    return false;
  }
  AudioStreamRequest request;
  request.inputDevice = inputId;
  request.inputChannels = inputs.count;
  request.inputFirstChannel = inputs.first;
  request.outputDevice = outputId;
  request.outputChannels = outputs.count;
  request.outputFirstChannel = outputs.first;
  request.sampleRate = sampleRate;
  request.bufferFrames = bufferFrames;
  const bool opened = audio_->Open(request, pluginInputs, pluginOutputs);
  if (state_.MidiLeftAlone()) LeaveMidiAlone();
  if (!opened) return false;
  lastApplied_ = settings_;
  streamStarted_ = true;
  return true;
}

// ---- MIDI ----

bool StandaloneHost::OpenMidi() {
  if (WithoutDevices()) return true;
  UiWork::Scope work;
  return midi_->Create();
}

void StandaloneHost::StartMidi() {
  UiWork::Scope work;
  if (!midi_->HasBoth()) OpenMidi();
  midi_->Probe();
  // Copies: selecting may replace the saved name.
  const HeapString savedInput(settings_.midiInputPort);
  const HeapString savedOutput(settings_.midiOutputPort);
  SelectMidiPort(MidiDirection::kInput, savedInput.Get());
  SelectMidiPort(MidiDirection::kOutput, savedOutput.Get());
}

void StandaloneHost::ProbeMidiPorts() {
  if (state_.MidiLeftAlone()) return;
  UiWork::Scope work;
  midi_->Probe();
}

int32_t StandaloneHost::FindMidiPort(MidiDirection direction, const char* name) const {
  if (!state_.MidiLeftAlone()) return midi_->Find(direction, name);
  return name != nullptr && std::strcmp(name, DeviceSettings::kPortOff) == 0 ? 0 : -1;
}

const std::vector<std::string>& StandaloneHost::MidiPortNames(MidiDirection direction) const {
  static const std::vector<std::string> kNoPorts;
  return state_.MidiLeftAlone() ? kNoPorts : midi_->Names(direction);
}

HeapString& StandaloneHost::SavedPortName(MidiDirection direction) {
  return direction == MidiDirection::kInput ? settings_.midiInputPort : settings_.midiOutputPort;
}

bool StandaloneHost::SelectMidiPort(MidiDirection direction, const char* name) {
  // Without the library's object nothing is known about the ports: the saved name stays.
  if (WithoutDevices() || !midi_->Has(direction) || state_.MidiLeftAlone()) return false;
  UiWork::Scope work;
  int32_t index = midi_->Find(direction, name);
  if (index < 0) {
    SavedPortName(direction).Set(DeviceSettings::kPortOff);
    WriteSettings();
    index = 0;
  }
  return midi_->Open(direction, index);
}

// ---- Editor ----

bool StandaloneHost::OpenEditor(void* parentWindow) {
  return plugin_->OpenEditorWindow(parentWindow) != nullptr;
}

void StandaloneHost::CloseEditor() { plugin_->CloseEditorWindow(); }

}  // namespace plugfw
