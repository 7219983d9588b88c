// The settings file's rules: every key checked on read with its own fallback, the written form
// and order, a rewrite that fails part-way or is cut short while answered as done, and the
// comparisons of settings records.

#include "app/device_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/app/fake_host_environment.h"

namespace plugfw {
namespace {

using test::FakeSettingsFile;
using test::FakeSettingsStore;

// Each call reads through a fresh store into a default-made DeviceSettings, so any field the file
// does not set shows the reader's fallback.
DeviceSettings ReadFrom(FakeSettingsFile& file) {
  FakeSettingsStore store(file);
  DeviceSettings settings;
  ReadDeviceSettings(store, settings);
  return settings;
}

// Only the sample rate is in the file; every other field must come out as the fallback listed
// here.
TEST(ReadDeviceSettings, MissingKeysGiveTheFileDefaults) {
  FakeSettingsFile file;
  file.Set("audio", "sr", "48000");
  const DeviceSettings settings = ReadFrom(file);
  EXPECT_EQ(settings.sampleRate, 48000);
  EXPECT_STREQ(settings.audioInputDevice.Get(), "Built-in Input");
  EXPECT_STREQ(settings.audioOutputDevice.Get(), "Built-in Output");
  EXPECT_STREQ(settings.midiInputPort.Get(), "no input");
  EXPECT_STREQ(settings.midiOutputPort.Get(), "no output");
  EXPECT_EQ(settings.bufferSize, 512);
  EXPECT_EQ(settings.driver, 0);
  EXPECT_EQ(settings.firstInputChannel, 1);
  EXPECT_EQ(settings.secondInputChannel, 2);
  EXPECT_EQ(settings.firstOutputChannel, 1);
  EXPECT_EQ(settings.secondOutputChannel, 2);
  EXPECT_EQ(settings.midiInputChannel, 0);
  EXPECT_EQ(settings.midiOutputChannel, 0);
}

// field is a pointer to member, so one loop can read and check whichever int32_t field a case
// names through settings.*field.
struct NumberCase {
  const char* section;
  const char* key;
  const char* value;
  int32_t DeviceSettings::*field;
  int32_t expected;
};

TEST(ReadDeviceSettings, EveryNumberIsCheckedAndFallsBackAlone) {
  // A sample rate holds from 8000 to 384000 and otherwise reads 44100; a buffer of 32, 1024 or
  // 8192 holds, but 500 falls back to 512 though it lies between them, so the rule is more than a
  // range; MIDI channels hold 16 and refuse 17 and -1; unreadable and overflowing numbers fall
  // back like out-of-range ones.
  const NumberCase cases[] = {
      {"audio", "sr", "48000", &DeviceSettings::sampleRate, 48000},
      {"audio", "sr", "8000", &DeviceSettings::sampleRate, 8000},
      {"audio", "sr", "384000", &DeviceSettings::sampleRate, 384000},
      {"audio", "sr", "7999", &DeviceSettings::sampleRate, 44100},
      {"audio", "sr", "384001", &DeviceSettings::sampleRate, 44100},
      {"audio", "sr", "0", &DeviceSettings::sampleRate, 44100},
      {"audio", "sr", "-48000", &DeviceSettings::sampleRate, 44100},
      {"audio", "sr", "48k", &DeviceSettings::sampleRate, 44100},
      {"audio", "sr", "99999999999999999999", &DeviceSettings::sampleRate, 44100},
      {"audio", "sr", "", &DeviceSettings::sampleRate, 44100},
      {"audio", "buffer", "1024", &DeviceSettings::bufferSize, 1024},
      {"audio", "buffer", "32", &DeviceSettings::bufferSize, 32},
      {"audio", "buffer", "8192", &DeviceSettings::bufferSize, 8192},
      {"audio", "buffer", "500", &DeviceSettings::bufferSize, 512},
      {"audio", "buffer", "0", &DeviceSettings::bufferSize, 512},
      {"audio", "buffer", "1000000000", &DeviceSettings::bufferSize, 512},
      {"audio", "buffer", "garbage", &DeviceSettings::bufferSize, 512},
      {"audio", "driver", "0", &DeviceSettings::driver, 0},
      {"audio", "driver", "3", &DeviceSettings::driver, 0},
      {"audio", "in1", "3", &DeviceSettings::firstInputChannel, 3},
      {"audio", "in1", "0", &DeviceSettings::firstInputChannel, 1},
      {"audio", "in2", "x", &DeviceSettings::secondInputChannel, 2},
      {"audio", "out1", "0", &DeviceSettings::firstOutputChannel, 1},
      {"audio", "out2", "4294967295", &DeviceSettings::secondOutputChannel, 2},
      {"midi", "inchan", "16", &DeviceSettings::midiInputChannel, 16},
      {"midi", "inchan", "17", &DeviceSettings::midiInputChannel, 0},
      {"midi", "outchan", "5", &DeviceSettings::midiOutputChannel, 5},
      {"midi", "outchan", "-1", &DeviceSettings::midiOutputChannel, 0},
  };
  for (const NumberCase& c : cases) {
    FakeSettingsFile file;
    file.Set(c.section, c.key, c.value);
    // Every case also stores a valid sample rate of 96000, unless it is itself a sample-rate case,
    // so a bad key can be seen to fall back alone without pulling its neighbour back to its
    // default.
    file.Set("audio", "sr", c.key == std::string("sr") ? c.value : "96000");  // a valid neighbour
    const DeviceSettings settings = ReadFrom(file);
    EXPECT_EQ(settings.*c.field, c.expected) << c.section << "/" << c.key << " = '" << c.value << "'";
    if (std::string(c.key) != "sr") {
      EXPECT_EQ(settings.sampleRate, 96000) << c.key;
    }
  }
}

struct NameCase {
  const char* label;
  std::string value;
  std::string expected;
};

TEST(ReadDeviceSettings, NamesKeepUtf8AndRefuseWhatNoDeviceCanBear) {
  const std::string longName(3000, 'n');
  // The overlong name is cut to kSettingsTextBytes - 1 bytes, leaving room for the terminator; the
  // empty, malformed and control-character names fall back to the input-device default, while the
  // non-ASCII name must come back byte for byte.
  const NameCase cases[] = {
      {"plain", "Speakers (USB)", "Speakers (USB)"},
      {"non-ASCII", "Lautsprecher (Realtek\xC2\xAE Audio) \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC",
       "Lautsprecher (Realtek\xC2\xAE Audio) \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC"},
      {"120 bytes survive whole", std::string(120, 'a'), std::string(120, 'a')},
      {"overlong cut to the buffer", longName, std::string(kSettingsTextBytes - 1, 'n')},
      {"empty", "", "Built-in Input"},
      {"malformed UTF-8", "Bad \xC3 name", "Built-in Input"},
      {"control character", "Bad\x01name", "Built-in Input"},
  };
  for (const NameCase& c : cases) {
    FakeSettingsFile file;
    file.Set("audio", "indev", c.value);
    EXPECT_EQ(ReadFrom(file).audioInputDevice.Get(), c.expected) << c.label;
  }
}

// A sample rate under an unknown section is not taken for the audio one and stays 44100, while the
// valid buffer beside the unknown key still reads.
TEST(ReadDeviceSettings, UnknownKeysAndSectionsAreIgnored) {
  FakeSettingsFile file;
  file.Set("audio", "volume", "11");
  file.Set("video", "sr", "22050");
  file.Set("audio", "buffer", "256");
  const DeviceSettings settings = ReadFrom(file);
  EXPECT_EQ(settings.bufferSize, 256);
  EXPECT_EQ(settings.sampleRate, 44100);
}

// Thirteen keys, nine audio and four MIDI, are written in this fixed order; the MIDI output port,
// left unset, is written as "off", yet reading the file back gives settings equal to those
// written.
TEST(WriteDeviceSettings, WritesAllThirteenKeysInFileOrderAndReadsBackTheSame) {
  DeviceSettings written;
  written.audioInputDevice.Set(
      "Mikrofon (\xC3\x9C"
      "ber)");
  written.audioOutputDevice.Set("Speakers");
  written.midiInputPort.Set("Keys 1");
  written.sampleRate = 96000;
  written.bufferSize = 128;
  written.midiOutputChannel = 16;
  written.secondInputChannel = 7;
  FakeSettingsFile file;
  FakeSettingsStore store(file);
  ASSERT_TRUE(WriteDeviceSettings(store, written));
  const std::vector<std::pair<std::string, std::string>> order = {
      {"audio", "driver"}, {"audio", "indev"}, {"audio", "outdev"}, {"audio", "in1"}, {"audio", "in2"},
      {"audio", "out1"},   {"audio", "out2"},  {"audio", "buffer"}, {"audio", "sr"},  {"midi", "indev"},
      {"midi", "outdev"},  {"midi", "inchan"}, {"midi", "outchan"}};
  EXPECT_EQ(file.writeOrder, order);
  EXPECT_EQ(file.Get("audio", "sr"), "96000");
  EXPECT_EQ(file.Get("midi", "outdev"), "off");
  EXPECT_TRUE(ReadFrom(file).Equals(written));
}

TEST(WriteDeviceSettings, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
  FakeSettingsFile file;
  FakeSettingsStore store(file);
  DeviceSettings good;
  good.audioInputDevice.Set("Line In");
  good.sampleRate = 96000;
  ASSERT_TRUE(WriteDeviceSettings(store, good));
  const auto before = file.values;

  DeviceSettings changed;
  changed.audioInputDevice.Set("USB Mic");
  changed.sampleRate = 22050;
  // failingWrite set to 0, 1, 5 and 12 makes the first, second, a middle and the last of the
  // thirteen writes fail; each time the values stay as the first write left them and rewrites
  // stays at 1, so a part-done rewrite is never kept.
  for (int32_t failing : {0, 1, 5, 12}) {
    file.failingWrite = failing;
    EXPECT_FALSE(WriteDeviceSettings(store, changed)) << failing;
    EXPECT_EQ(file.values, before) << "a write failing at key " << failing;
  }
  EXPECT_EQ(file.rewrites, 1);
  const DeviceSettings read = ReadFrom(file);
  EXPECT_STREQ(read.audioInputDevice.Get(), "Line In");
  EXPECT_EQ(read.sampleRate, 96000);
}

// The fake file on a disk that fills up: every write is answered as done, as the platform's
// profile writer answers on a full disk, but only the first room bytes of the rewrite's
// "key=value" lines are stored, so the key where the room ends keeps part of its value and the
// later ones nothing.
class FullDiskStore : public SettingsStore {
 public:
  // Wraps a FakeSettingsStore on the same file; reads pass straight through, and only WriteText is
  // limited.
  FullDiskStore(FakeSettingsFile& file, size_t room) : store_(file), room_(room) {}
  bool Exists() override { return store_.Exists(); }
  bool ReadText(const char* section, const char* key, char* out, int32_t size) override {
    return store_.ReadText(section, key, out, size);
  }
  bool ReadWrittenText(const char* section, const char* key, char* out, int32_t size) override {
    return store_.ReadWrittenText(section, key, out, size);
  }
  bool BeginWrite() override {
    // used_ goes back to zero at each BeginWrite, so each rewrite has the whole room.
    used_ = 0;
    return store_.BeginWrite();
  }
  bool WriteText(const char* section, const char* key, const char* value) override {
    // Each line counts its key plus one for the equals sign, its value, and two for the line end;
    // with room 19, "driver" and "0" use 10, leaving 9 for indev, whose key takes 6, so the first
    // 3 bytes, "USB", are stored.
    const size_t left = room_ > used_ ? room_ - used_ : 0;
    const size_t keyBytes = std::strlen(key) + 1;
    used_ += keyBytes + std::strlen(value) + 2;
    // When not even the key and its equals sign fit, the key is not stored at all, yet WriteText
    // still answers true.
    if (left > keyBytes)
      store_.WriteText(section, key, std::string(value).substr(0, left - keyBytes).c_str());
    return true;
  }
  bool EndWrite() override { return store_.EndWrite(); }
  void AbandonWrite() override { store_.AbandonWrite(); }
  size_t Used() const { return used_; }

 private:
  FakeSettingsStore store_;
  size_t room_;
  size_t used_ = 0;
};

TEST(WriteDeviceSettings, ARewriteAnsweredAsDoneButCutShortNeverReplacesTheFile) {
  FakeSettingsFile file;
  FakeSettingsStore store(file);
  DeviceSettings good;
  good.audioInputDevice.Set("Line In");
  good.bufferSize = 1024;
  ASSERT_TRUE(WriteDeviceSettings(store, good));
  const auto before = file.values;

  DeviceSettings changed;
  changed.audioInputDevice.Set("USB Mic");
  changed.bufferSize = 256;
  changed.midiOutputChannel = 16;
  // Writing to a scratch file with unlimited room gives whole, the size of the complete rewrite,
  // from which the first case's room is taken.
  FakeSettingsFile scratch;
  FullDiskStore measuring(scratch, SIZE_MAX);
  ASSERT_TRUE(WriteDeviceSettings(measuring, changed));
  const size_t whole = measuring.Used();
  struct Case {
    const char* what;
    size_t room;
  };
  // With whole - 3, outchan's line of 8 + 2 + 2 = 12 bytes has 9 left; its key takes 8 and one
  // byte, "1", is stored, so the value 16 would read back as 1.
  const Case cases[] = {
      {"the last value cut in the middle", whole - 3},  // "outchan=1", no "6"
      {"cut inside a device name", 19},                 // "indev=USB"
      {"nothing stored", 0},
  };
  // Every WriteText here answers true, so the false answer and the untouched file cannot come from
  // the store's writes refusing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullDiskStore full(file, c.room);
    EXPECT_FALSE(WriteDeviceSettings(full, changed));
    EXPECT_EQ(file.values, before);
  }
  EXPECT_EQ(file.rewrites, 1);
}

// The value written has a blank at each end; the write still answers true and counts as one
// rewrite.
TEST(WriteDeviceSettings, AValueTheReaderGivesBackWithoutItsBlanksCountsAsWritten) {
  FakeSettingsFile file;
  FakeSettingsStore store(file);
  DeviceSettings settings;
  settings.audioInputDevice.Set(" Line In ");
  EXPECT_TRUE(WriteDeviceSettings(store, settings));
  EXPECT_EQ(file.rewrites, 1);
}

TEST(ParseSettingsNumber, AcceptsOnlyPlainDecimals) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Blanks around the digits are allowed but not between them; any sign, a hex prefix, a value
  // past INT32_MAX, and an empty or all-blank text are refused.
  const Case cases[] = {{"0", true, 0},           {"  42 ", true, 42}, {"2147483647", true, INT32_MAX},
                        {"2147483648", false, 0}, {"+5", false, 0},    {"-5", false, 0},
                        {"5x", false, 0},         {"0x10", false, 0},  {"", false, 0},
                        {"  ", false, 0},         {"1 2", false, 0}};
  for (const Case& c : cases) {
    // value starts at -7 and is checked only on success: what a refused text leaves in it is not
    // tested.
    int32_t value = -7;
    EXPECT_EQ(ParseSettingsNumber(c.text, value), c.ok) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(SettingsComparison, AudioAndMidiHalvesAreComparedApart) {
  DeviceSettings a;
  DeviceSettings b;
  EXPECT_TRUE(a.Equals(b));
  // A different MIDI channel leaves the audio half equal but makes Equals false: Equals needs both
  // halves to match.
  b.midiInputChannel = 3;
  EXPECT_TRUE(AudioSettingsEqual(a, b));
  EXPECT_FALSE(MidiSettingsEqual(a, b));
  EXPECT_FALSE(a.Equals(b));
  b = a;
  // A device name belongs to the audio half: changing it leaves the MIDI half equal.
  b.audioOutputDevice.Set("Default Device ");  // exact bytes
  EXPECT_FALSE(AudioSettingsEqual(a, b));
  EXPECT_TRUE(MidiSettingsEqual(a, b));
  b = a;
  // Channel numbers are audio settings too.
  b.secondOutputChannel = 5;
  EXPECT_FALSE(AudioSettingsEqual(a, b));
}

}  // namespace
}  // namespace plugfw
