/*
 * Turns the settings file into a DeviceSettings record and back, driven by one table that gives
 * each key its section, name, format, target field, default and check. Reading walks the table and
 * takes the default key by key. Writing walks it twice: first every key goes into the pending
 * rewrite, then every key is read back, and only when both passes succeed does EndWrite replace
 * the file; any failure calls AbandonWrite. The two audio member tables drive both
 * AudioSettingsEqual and CopyAudioSettings, so comparing and copying cover the same fields.
 */
#include "app/device_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/utf8_text.h"

namespace plugfw {
namespace {

// The keys "indev" and "outdev" exist in both sections, so a key is only identified by section and
// key together.
constexpr const char* kAudioSection = "audio";
constexpr const char* kMidiSection = "midi";

// Compares bytes, so names that differ only in letter case count as different.
bool SameText(const HeapString& a, const HeapString& b) { return std::strcmp(a.Get(), b.Get()) == 0; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// kUnsigned and kSigned differ only in how WrittenForm prints the number; reading parses both with
// ParseSettingsNumber, which takes no sign.
enum class Format { kText, kUnsigned, kSigned };
using NumberCheck = bool (*)(int32_t);

// Only 0 passes, so any other stored driver number falls back to the default, which is also 0.
bool AnyDriver(int32_t value) { return value == 0; }
bool ChannelNumber(int32_t value) { return value >= 1; }
// Inclusive bounds: 8000 and 384000 pass, while 7999 falls back to 44100.
bool SampleRateInRange(int32_t value) { return value >= kMinSampleRate && value <= kMaxSampleRate; }
bool MidiChannel(int32_t value) { return value >= 0 && value <= kMaxMidiChannel; }

// One key of the file, in the order it is written.
struct SettingsKey {
  const char* section;
  const char* key;
  Format format;
  // Set only for kText entries; number is set for the other two formats.
  HeapString DeviceSettings::*text;
  int32_t DeviceSettings::*number;
  const char* defaultText;
  int32_t defaultNumber;
  // Null on text entries, so it may be called only for number formats, which is what ReadKey does.
  NumberCheck check;
};

// Keys are written and read back in this order.
const SettingsKey kSettingsKeys[] = {
    {kAudioSection, "driver", Format::kUnsigned, nullptr, &DeviceSettings::driver, nullptr, 0, AnyDriver},
    {kAudioSection, "indev", Format::kText, &DeviceSettings::audioInputDevice, nullptr, "Built-in Input", 0,
     nullptr},
    {kAudioSection, "outdev", Format::kText, &DeviceSettings::audioOutputDevice, nullptr, "Built-in Output",
     0, nullptr},
    {kAudioSection, "in1", Format::kUnsigned, nullptr, &DeviceSettings::firstInputChannel, nullptr, 1,
     ChannelNumber},
    {kAudioSection, "in2", Format::kUnsigned, nullptr, &DeviceSettings::secondInputChannel, nullptr, 2,
     ChannelNumber},
    {kAudioSection, "out1", Format::kUnsigned, nullptr, &DeviceSettings::firstOutputChannel, nullptr, 1,
     ChannelNumber},
    {kAudioSection, "out2", Format::kUnsigned, nullptr, &DeviceSettings::secondOutputChannel, nullptr, 2,
     ChannelNumber},
    {kAudioSection, "buffer", Format::kSigned, nullptr, &DeviceSettings::bufferSize, nullptr, 512,
     IsOfferedBufferSize},
    {kAudioSection, "sr", Format::kSigned, nullptr, &DeviceSettings::sampleRate, nullptr, 44100,
     SampleRateInRange},
    {kMidiSection, "indev", Format::kText, &DeviceSettings::midiInputPort, nullptr, "no input", 0, nullptr},
    {kMidiSection, "outdev", Format::kText, &DeviceSettings::midiOutputPort, nullptr, "no output", 0,
     nullptr},
    {kMidiSection, "inchan", Format::kUnsigned, nullptr, &DeviceSettings::midiInputChannel, nullptr, 0,
     MidiChannel},
    {kMidiSection, "outchan", Format::kUnsigned, nullptr, &DeviceSettings::midiOutputChannel, nullptr, 0,
     MidiChannel},
};

// The audio half of the settings: what a stream is opened with.
HeapString DeviceSettings::*const kAudioNames[] = {&DeviceSettings::audioInputDevice,
                                                   &DeviceSettings::audioOutputDevice};
// Lists the fields that AudioSettingsEqual compares and CopyAudioSettings copies; an audio field
// left out of this table or kAudioNames is neither compared nor copied.
int32_t DeviceSettings::*const kAudioNumbers[] = {&DeviceSettings::driver,
                                                  &DeviceSettings::sampleRate,
                                                  &DeviceSettings::bufferSize,
                                                  &DeviceSettings::firstInputChannel,
                                                  &DeviceSettings::secondInputChannel,
                                                  &DeviceSettings::firstOutputChannel,
                                                  &DeviceSettings::secondOutputChannel};

// A usable name is non-empty, well-formed UTF-8 without control characters.
bool IsUsableName(const char* text) {
  // A negative answer from HasUtf8 counts as malformed text.
  if (text[0] == '\0' || HasUtf8(text) < 0) return false;
  for (const char* c = text; *c != '\0'; ++c) {
    // The cast keeps multibyte UTF-8 bytes (0x80 and up) from reading as negative, so only bytes
    // 0x00-0x1F and DEL are refused.
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
  }
  return true;
}

bool ReadKey(SettingsStore& store, const SettingsKey& entry, DeviceSettings& settings) {
  // Zero-filled, so the buffer is an empty string even when ReadText writes nothing into it.
  char value[kSettingsTextBytes] = {};
  const bool present = store.ReadText(entry.section, entry.key, value, kSettingsTextBytes);
  if (entry.format == Format::kText) {
    const bool usable = present && IsUsableName(value);
    (settings.*entry.text).Set(usable ? value : entry.defaultText);
    return usable;
  }
  int32_t number = 0;
  // The value must be present, parse strictly and pass the key's check: a "buffer" of "500" parses
  // but is not offered, so 512 is stored.
  const bool usable = present && ParseSettingsNumber(value, number) && entry.check(number);
  settings.*entry.number = usable ? number : entry.defaultNumber;
  return usable;
}

// The value of a key as the file holds it.
std::string WrittenForm(const SettingsKey& entry, const DeviceSettings& settings) {
  // 16 bytes hold any printed 32-bit value: at most 11 characters ("-2147483648") plus the NUL.
  char number[16];
  if (entry.format == Format::kText) return (settings.*entry.text).Get();
  if (entry.format == Format::kUnsigned) {
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(settings.*entry.number));
  } else {
    std::snprintf(number, sizeof number, "%i", static_cast<int>(settings.*entry.number));
  }
  return number;
}

// The profile reader gives a value back without the blanks around it and without one pair of
// quotes around that; a value written whole reads back as itself or as that.
std::string AsTheProfileReaderGivesIt(const std::string& value) {
  const size_t first = value.find_first_not_of(" \t");
  // A value made only of blanks reads back as empty.
  if (first == std::string::npos) return std::string();
  std::string trimmed = value.substr(first, value.find_last_not_of(" \t") - first + 1);
  // Either kind of quote, but both ends must match: 'x' gives x, while 'x" is kept as it stands.
  const bool quoted = trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
                      trimmed.back() == trimmed.front();
  return quoted ? trimmed.substr(1, trimmed.size() - 2) : trimmed;
}

bool ReadsBackAsWritten(SettingsStore& store, const SettingsKey& entry, const std::string& written) {
  // Room for one byte more than was written, so that a longer value is seen as different too.
  std::vector<char> value(written.size() + 2, '\0');
  // A failed read-back counts as a mismatch.
  if (!store.ReadWrittenText(entry.section, entry.key, value.data(), static_cast<int32_t>(value.size())))
    return false;
  const std::string readBack = value.data();
  // A name written as "  Mic  " passes when it reads back as "Mic".
  return readBack == written || readBack == AsTheProfileReaderGivesIt(written);
}

}  // namespace

bool DeviceSettings::Equals(const DeviceSettings& other) const {
  return AudioSettingsEqual(*this, other) && MidiSettingsEqual(*this, other);
}

bool AudioSettingsEqual(const DeviceSettings& a, const DeviceSettings& b) {
  for (HeapString DeviceSettings::*name : kAudioNames) {
    if (!SameText(a.*name, b.*name)) return false;
  }
  for (int32_t DeviceSettings::*number : kAudioNumbers) {
    if (a.*number != b.*number) return false;
  }
  return true;
}

// Unlike the audio half, this comparison is not driven by a table, so a new MIDI field has to be
// added here by hand.
bool MidiSettingsEqual(const DeviceSettings& a, const DeviceSettings& b) {
  return SameText(a.midiInputPort, b.midiInputPort) && SameText(a.midiOutputPort, b.midiOutputPort) &&
         a.midiInputChannel == b.midiInputChannel && a.midiOutputChannel == b.midiOutputChannel;
}

// The MIDI fields of to are left as they were.
void CopyAudioSettings(const DeviceSettings& from, DeviceSettings& to) {
  for (HeapString DeviceSettings::*name : kAudioNames) to.*name = from.*name;
  for (int32_t DeviceSettings::*number : kAudioNumbers) to.*number = from.*number;
}

bool IsOfferedBufferSize(int32_t frames) {
  // Exact match only: 500 is refused even though it lies between 256 and 512.
  for (int32_t offered : kBufferSizeOptions) {
    if (offered == frames) return true;
  }
  return false;
}

int32_t FirstChannelChoices(int32_t deviceChannels) {
  // Worked values: 8 channels give 7 first channels (pairs 1-2 up to 7-8), 1 channel gives 1, and
  // 0 or fewer give 0.
  return deviceChannels >= 1 ? std::max(deviceChannels - 1, 1) : 0;
}

bool DeviceCarriesPair(int32_t deviceChannels, int32_t first, int32_t second) {
  // The second channel is checked only as first plus one, never against deviceChannels: on a
  // one-channel device, 1 and 2 pass.
  return first >= 1 && first <= FirstChannelChoices(deviceChannels) && second == first + 1;
}

bool ParseSettingsNumber(const char* text, int32_t& value) {
  // On every false return, value keeps what it held.
  if (text == nullptr) return false;
  while (IsBlank(*text)) ++text;
  int64_t result = 0;
  int32_t digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
    result = result * 10 + (*text - '0');
    // Checked after each digit, so "2147483648" fails on its last digit; the result stays at most
    // INT32_MAX before multiplying, so the int64 never overflows.
    if (result > INT32_MAX) return false;
  }
  while (IsBlank(*text)) ++text;
  // Refuses "", "  ", "12a" and "-5", since a sign is not a digit.
  if (digits == 0 || *text != '\0') return false;
  value = static_cast<int32_t>(result);
  return true;
}

int32_t ReadDeviceSettings(SettingsStore& store, DeviceSettings& settings) {
  int32_t valid = 0;
  // Every key is read, even after an earlier one fails, so each field gets either the file's value
  // or its default.
  for (const SettingsKey& entry : kSettingsKeys) valid += ReadKey(store, entry, settings) ? 1 : 0;
  return valid;
}

bool WriteDeviceSettings(SettingsStore& store, const DeviceSettings& settings) {
  // When BeginWrite fails, no rewrite was begun, so there is nothing to abandon.
  if (!store.BeginWrite()) return false;
  for (const SettingsKey& entry : kSettingsKeys) {
    if (!store.WriteText(entry.section, entry.key, WrittenForm(entry, settings).c_str())) {
      store.AbandonWrite();
      return false;
    }
  }
  // Reads back only after every write has succeeded, and before EndWrite, so a bad rewrite never
  // replaces the file.
  for (const SettingsKey& entry : kSettingsKeys) {
    if (!ReadsBackAsWritten(store, entry, WrittenForm(entry, settings))) {
      store.AbandonWrite();
      return false;
    }
  }
  // The result of EndWrite is the answer; its failure is not followed by AbandonWrite here.
  return store.EndWrite();
}

}  // namespace plugfw
