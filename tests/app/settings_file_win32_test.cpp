// The settings file on the platform's profile functions: UTF-16 with a byte order mark so that
// non-ASCII names survive, names cut only between characters, a table of bad files, none of
// which stops a start and each of which is rewritten with every value valid, folders where the
// file or its temporary belong, and, on a file system the script around this test makes small,
// a disk that fills up while the profile writer answers every write as done.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/device_settings.h"
#include "app/host_environment.h"
#include "app/standalone_host.h"
#include "tests/app/fake_host_environment.h"

namespace plugfw {
namespace {

// Converts UTF-8 to UTF-16. A buffer of one unit per input byte plus one is always enough, since
// no UTF-8 sequence yields more UTF-16 units than it has bytes. The length of -1 makes the count
// include the terminator, hence units - 1. For "ab", the buffer holds 3 units, 3 are written and
// the result is resized to 2. A failed conversion returns 0 and gives an empty string.
std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<size_t>(units - 1) : 0);
  return wide;
}

// The platform's settings file in a folder of the test's own; fake devices, one default each.
class PlatformSettingsEnvironment : public test::FakeHostEnvironment {
 public:
  // The settings store comes from the real Win32 environment rooted at folder, while the devices
  // and error reports come from the shared fake state.
  PlatformSettingsEnvironment(test::FakeEnvironmentState& state, const std::string& folder)
      : FakeHostEnvironment(state), platform_(CreateWin32HostEnvironment(folder.c_str())) {}
  // The caller's path is handed straight to the platform environment, so whatever that environment
  // reports there is what the host sees.
  std::unique_ptr<SettingsStore> OpenSettings(std::string& path) override {
    return platform_->OpenSettings(path);
  }

 private:
  std::unique_ptr<HostEnvironment> platform_;
};

class SettingsFileTest : public ::testing::Test {
 protected:
  // The folder is named after the process id, so separate test processes never share one.
  // RemoveAll runs first to clear anything an earlier run with the same id left behind.
  // GetTempPathW ends its result with a backslash, so the name is appended directly. The UTF-8
  // buffer has three bytes per UTF-16 unit, the most one unit can need.
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    char utf8[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, temp, -1, utf8, sizeof utf8, nullptr, nullptr);
    folder_ = std::string(utf8) + "halcyra-settings-" + std::to_string(GetCurrentProcessId()) + "\\";
    path_ = folder_ + "settings.ini";
    RemoveAll();
    CreateDirectoryW(Wide(folder_).c_str(), nullptr);
    // The two fake devices are each their direction's default, and tests expect their names in the
    // file after ApplyAudioSettings.
    AudioDeviceInfo input;
    input.name =
        "Mikrofon (\xC3\x9C"
        "SB)";
    input.inputChannels = 2;
    input.isDefaultInput = true;
    AudioDeviceInfo output;
    output.name = "Lautsprecher";
    output.outputChannels = 2;
    output.isDefaultOutput = true;
    state_.audio.devices = {input, output};
  }
  // Destroy runs even for tests that never create a host.
  void TearDown() override {
    StandaloneHost::Destroy();
    RemoveAll();
  }
  // The file and its temporary may each be a plain file or a folder holding keep.txt, as the tests
  // make them, so both forms are removed. Every call may target a name that does not exist, and
  // its failure is ignored.
  void RemoveAll() {
    for (const std::string& file : {path_, path_ + ".new"}) {
      DeleteFileW(Wide(file).c_str());
      DeleteFileW(Wide(file + "\\keep.txt").c_str());
      RemoveDirectoryW(Wide(file).c_str());
    }
    // Numbered temporaries from .1.new to .8.new are cleared too, so none carries over into the
    // next case or run.
    for (int spare = 1; spare <= 8; ++spare)
      DeleteFileW(Wide(path_ + "." + std::to_string(spare) + ".new").c_str());
    // This removal only succeeds once the folder is empty.
    RemoveDirectoryW(Wide(folder_).c_str());
  }
  // A folder at path, holding a file when withContents.
  void MakeFolder(const std::string& path, bool withContents) const {
    ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr));
    if (!withContents) return;
    HANDLE file =
        CreateFileW(Wide(path + "\\keep.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  // The names in the settings folder.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder_ + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      char name[MAX_PATH * 3] = {};
      WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr);
      if (std::string(name) != "." && std::string(name) != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Each call opens a fresh platform store, so every read goes back to the file on disk rather
  // than to a store used earlier. The reported path is discarded.
  std::unique_ptr<SettingsStore> Store() {
    std::string path;
    return CreateWin32HostEnvironment(folder_.c_str())->OpenSettings(path);
  }
  // Returns an empty string both for a missing file and for an empty one.
  std::string FileBytes() const {
    std::string bytes;
    HANDLE file =
        CreateFileW(Wide(path_).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
  }
  void WriteFileBytes(const std::string& bytes) const {
    // CREATE_ALWAYS truncates any existing file. The result of WriteFile is not checked.
    HANDLE file = CreateFileW(Wide(path_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  // FF FE is the UTF-16 little-endian byte order mark, and the text follows as raw two-byte
  // wchar_t units.
  static std::string Utf16File(const std::wstring& text) {
    std::string bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes;
  }

  std::string folder_;
  std::string path_;
  test::FakeEnvironmentState state_;
};

TEST_F(SettingsFileTest, NonAsciiNamesSurviveInAUtf16FileWithByteOrderMark) {
  DeviceSettings written;
  written.audioInputDevice.Set(
      "Mikrofon (\xC3\x9C"
      "SB) \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5");
  written.audioOutputDevice.Set("Lautsprecher");
  written.midiInputPort.Set("Clavier \xC3\xA9lectrique");
  written.sampleRate = 48000;
  // The file must start with the byte order mark, and every name, including multi-byte characters,
  // must read back equal. A complete read returns 13, the same count expected after every good
  // write in this file.
  ASSERT_TRUE(WriteDeviceSettings(*Store(), written));
  EXPECT_EQ(FileBytes().substr(0, 2), "\xFF\xFE");
  DeviceSettings read;
  EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
  EXPECT_TRUE(read.Equals(written)) << read.audioInputDevice.Get();
}

// The input is 700 two-byte characters, 1400 bytes. The stored name must be shorter than
// kSettingsTextBytes, at most two bytes under it, even in length and a prefix of the input, so no
// character is split. For an even limit of 512, only 510 bytes would pass.
TEST_F(SettingsFileTest, AnOverlongNameIsCutBetweenCharacters) {
  std::string longName;
  for (int i = 0; i < 700; ++i) longName += "\xC3\xA9";  // 1400 bytes of two-byte characters
  DeviceSettings written;
  written.audioInputDevice.Set(longName.c_str());
  ASSERT_TRUE(WriteDeviceSettings(*Store(), written));
  DeviceSettings read;
  ReadDeviceSettings(*Store(), read);
  const std::string got = read.audioInputDevice.Get();
  EXPECT_LT(got.size(), static_cast<size_t>(kSettingsTextBytes));
  EXPECT_GE(got.size(), static_cast<size_t>(kSettingsTextBytes - 2));
  EXPECT_EQ(got.size() % 2, 0u);
  EXPECT_EQ(longName.compare(0, got.size(), got), 0);
}

TEST_F(SettingsFileTest, FirstRunCreatesTheFolderAndWritesTheDefaults) {
  // The folder itself is removed, so Init has to create it. The file then holds the defaults, and
  // ApplyAudioSettings replaces the default name with the fake default device's name and saves it.
  RemoveAll();
  auto* host = StandaloneHost::Create(std::make_unique<PlatformSettingsEnvironment>(state_, folder_));
  ASSERT_TRUE(host->Init());
  EXPECT_EQ(host->SettingsPath(), path_);
  DeviceSettings read;
  EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
  EXPECT_STREQ(read.audioInputDevice.Get(), "Default Device");
  EXPECT_STREQ(read.midiOutputPort.Get(), "off");
  ASSERT_TRUE(host->ApplyAudioSettings());
  ReadDeviceSettings(*Store(), read);
  EXPECT_STREQ(read.audioInputDevice.Get(),
               "Mikrofon (\xC3\x9C"
               "SB)");
}

// The platform's store, with the write of one key refused, as a full disk would.
class FailingWriteStore : public SettingsStore {
 public:
  // WriteText calls are counted from zero. The call numbered failingWrite returns false without
  // reaching the platform store, while calls before and after pass through. The post-increment
  // compares the old count, so with 5 the sixth write fails.
  FailingWriteStore(std::unique_ptr<SettingsStore> platform, int32_t failingWrite)
      : platform_(std::move(platform)), failingWrite_(failingWrite) {}
  bool Exists() override { return platform_->Exists(); }
  bool ReadText(const char* section, const char* key, char* out, int32_t size) override {
    return platform_->ReadText(section, key, out, size);
  }
  bool BeginWrite() override { return platform_->BeginWrite(); }
  bool WriteText(const char* section, const char* key, const char* value) override {
    return writes_++ != failingWrite_ && platform_->WriteText(section, key, value);
  }
  bool ReadWrittenText(const char* section, const char* key, char* out, int32_t size) override {
    return platform_->ReadWrittenText(section, key, out, size);
  }
  bool EndWrite() override { return platform_->EndWrite(); }
  void AbandonWrite() override { platform_->AbandonWrite(); }

 private:
  std::unique_ptr<SettingsStore> platform_;
  int32_t failingWrite_;
  int32_t writes_ = 0;
};

// After the sixth key is refused, the write must report failure, leave the old file byte for byte
// as it was, and leave no .new temporary.
TEST_F(SettingsFileTest, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
  DeviceSettings good;
  good.audioInputDevice.Set("Line In");
  good.sampleRate = 96000;
  ASSERT_TRUE(WriteDeviceSettings(*Store(), good));
  const std::string before = FileBytes();

  DeviceSettings changed;
  changed.audioInputDevice.Set("USB Mic");
  changed.sampleRate = 22050;
  FailingWriteStore failing(Store(), 5);
  EXPECT_FALSE(WriteDeviceSettings(failing, changed));
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(GetFileAttributesW(Wide(path_ + ".new").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the abandoned rewrite was left behind";
  DeviceSettings read;
  EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
  EXPECT_TRUE(read.Equals(good));
}

// The profile reader strips the surrounding quotes, so the value read back differs from the one
// written. The write must still report success.
TEST_F(SettingsFileTest, AValueTheProfileReaderUnquotesStillCountsAsWritten) {
  DeviceSettings written;
  written.audioInputDevice.Set("\"Studio\"");
  ASSERT_TRUE(WriteDeviceSettings(*Store(), written));
  DeviceSettings read;
  ReadDeviceSettings(*Store(), read);
  EXPECT_STREQ(read.audioInputDevice.Get(), "Studio");
}

// A temporary left as a folder (by another program, or a crash of an older version) used to
// stop every save at its first step.
TEST_F(SettingsFileTest, AFolderInTheTemporarysWayIsRemovedOrSteppedAround) {
  // Each pass starts from an empty folder with a folder at the temporary's name. An empty folder
  // there must be gone after the save. One with contents must remain, keep.txt included, while the
  // save still succeeds.
  for (bool withContents : {false, true}) {
    SCOPED_TRACE(withContents ? "a folder with contents, stepped around" : "an empty folder, removed");
    RemoveAll();
    CreateDirectoryW(Wide(folder_).c_str(), nullptr);
    MakeFolder(path_ + ".new", withContents);
    DeviceSettings written;
    written.bufferSize = 2048;
    ASSERT_TRUE(WriteDeviceSettings(*Store(), written));
    DeviceSettings read;
    EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
    EXPECT_EQ(read.bufferSize, 2048);
    const std::vector<std::string> left = withContents
                                              ? std::vector<std::string>{"settings.ini", "settings.ini.new"}
                                              : std::vector<std::string>{"settings.ini"};
    EXPECT_EQ(FolderEntries(), left);
    if (withContents) {
      EXPECT_NE(GetFileAttributesW(Wide(path_ + ".new\\keep.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
}

TEST_F(SettingsFileTest, AnEmptyFolderWhereTheFileBelongsIsReplacedByIt) {
  // An empty folder sits where the file belongs, and the save must still succeed and read back.
  MakeFolder(path_, false);
  DeviceSettings written;
  written.sampleRate = 48000;
  ASSERT_TRUE(WriteDeviceSettings(*Store(), written));
  DeviceSettings read;
  EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
  EXPECT_EQ(read.sampleRate, 48000);
}

// A folder with contents where the file belongs is nobody's to delete: the save fails, the
// user is told once, and nothing is lost or left behind.
TEST_F(SettingsFileTest, ASaveThatCannotBeMadeIsToldOnceAndLeavesNothing) {
  // A folder with contents sits at the file's path, so no save can succeed. Init and
  // ApplyAudioSettings still succeed, and after at least two failed saves, exactly one error
  // message has been recorded. The folder and its keep.txt stay untouched.
  MakeFolder(path_, true);
  auto* host = StandaloneHost::Create(std::make_unique<PlatformSettingsEnvironment>(state_, folder_));
  ASSERT_TRUE(host->Init());
  ASSERT_TRUE(host->ApplyAudioSettings());  // the default devices replace the unknown ones: another save
  host->CurrentSettings().bufferSize = 1024;
  EXPECT_FALSE(host->WriteSettings());
  EXPECT_EQ(state_.errors,
            std::vector<std::string>{"Error: The settings could not be saved to " + path_ +
                                     ". Audio and MIDI choices made now are lost when HALCYRA ends."});
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"settings.ini"});
  EXPECT_NE(GetFileAttributesW(Wide(path_ + "\\keep.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// When present is false, no file is written at all. This differs from the "empty" case, which
// writes zero bytes. The expected rate and buffer are what the device is asked for and what the
// rewritten file holds.
struct BadFile {
  const char* label;
  bool present;
  std::string bytes;
  int32_t expectedRate;
  int32_t expectedBuffer;
};

TEST_F(SettingsFileTest, NoBadFileStopsAStartAndEachIsRewrittenValid) {
  std::string garbage;
  // A fixed pattern of 3000 bytes, the same on every run.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  // Only "valid values kept" and the two cases with a valid sr keep their values. Unknown keys,
  // unknown sections and keys outside any section are ignored, and every other number falls back
  // to 44100 and 512.
  const BadFile cases[] = {
      {"missing", false, "", 44100, 512},
      {"empty", true, "", 44100, 512},
      {"byte order mark only", true, "\xFF\xFE", 44100, 512},
      {"binary garbage", true, garbage, 44100, 512},
      {"garbage numbers", true,
       "[audio]\r\ndriver=abc\r\nsr=forty-eight\r\nbuffer=0x200\r\nin1=-1\r\nin2=\r\n[midi]\r\ninchan="
       "300\r\n",
       44100, 512},
      {"absurd rate and buffer", true, "[audio]\r\nsr=999999999\r\nbuffer=7\r\n", 44100, 512},
      {"tiny rate, huge buffer", true, "[audio]\r\nsr=100\r\nbuffer=1048576\r\n", 44100, 512},
      {"valid values kept", true, "[audio]\r\nsr=96000\r\nbuffer=256\r\nwhatever=1\r\n[junk]\r\nx=y\r\n",
       96000, 256},
      {"overlong name", true, "[audio]\r\nindev=" + std::string(5000, 'x') + "\r\nsr=22050\r\n", 22050, 512},
      {"ANSI non-ASCII name", true, "[audio]\r\nindev=Mikrofon (\xDCSB)\r\nsr=48000\r\n", 48000, 512},
      {"UTF-16 garbage numbers", true, Utf16File(L"[audio]\r\nsr=\u00BD\r\nbuffer=512\u00B2\r\n"), 44100,
       512},
      {"no sections", true, "sr=48000\r\nbuffer=64\r\n", 44100, 512},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.label);
    RemoveAll();
    CreateDirectoryW(Wide(folder_).c_str(), nullptr);
    // Each case starts from a fresh folder, and only present cases get a file.
    if (c.present) WriteFileBytes(c.bytes);
    StandaloneHost* host =
        StandaloneHost::Create(std::make_unique<PlatformSettingsEnvironment>(state_, folder_));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->Init());
    EXPECT_TRUE(host->ApplyAudioSettings());
    EXPECT_EQ(state_.audio.lastRequest.sampleRate, c.expectedRate);
    EXPECT_EQ(state_.audio.lastRequest.bufferFrames, static_cast<uint32_t>(c.expectedBuffer));
    // The host is destroyed before the file is read, so the checks see the file the host left.
    StandaloneHost::Destroy();

    EXPECT_EQ(FileBytes().substr(0, 2), "\xFF\xFE");
    DeviceSettings read;
    EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
    EXPECT_EQ(read.sampleRate, c.expectedRate);
    EXPECT_EQ(read.bufferSize, c.expectedBuffer);
    // Whatever names the bad file held, the rewritten file names the fake default devices, MIDI
    // input off, channel 0 and driver 0.
    EXPECT_STREQ(read.audioInputDevice.Get(),
                 "Mikrofon (\xC3\x9C"
                 "SB)");
    EXPECT_STREQ(read.audioOutputDevice.Get(), "Lautsprecher");
    EXPECT_STREQ(read.midiInputPort.Get(), "off");
    EXPECT_EQ(read.midiInputChannel, 0);
    EXPECT_EQ(read.driver, 0);
  }
}

// On a file system of 12 KiB made by tests/app/settings_small_disk_test.sh, which names its
// folder in HALCYRA_SMALL_DISK_FOLDER: a file of about 6 KB fits once, not twice, so a rewrite
// runs out of room part-way while the profile writer answers every write as done.
class SettingsOnASmallDisk : public SettingsFileTest {
 protected:
  // The base SetUp is not called, so this fixture has no fake devices. GTEST_SKIP in SetUp skips
  // the test body. The variable's folder must end in a separator, because "settings.ini" is
  // appended to it directly.
  void SetUp() override {
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"HALCYRA_SMALL_DISK_FOLDER", folder, MAX_PATH) == 0) {
      GTEST_SKIP() << "runs on the small file system of settings_small_disk_test.sh";
    }
    char utf8[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, folder, -1, utf8, sizeof utf8, nullptr, nullptr);
    folder_ = utf8;
    path_ = folder_ + "settings.ini";
    RemoveAll();
    CreateDirectoryW(Wide(folder_).c_str(), nullptr);
  }
  void TearDown() override {
    // The filler is removed first, so the base TearDown can empty and remove the folder.
    DeleteFileW(Wide(folder_ + "filler").c_str());
    SettingsFileTest::TearDown();
  }

  // Names long enough that the file takes about 6 KB as UTF-16.
  static DeviceSettings LongNames(char letter, int32_t bufferSize) {
    DeviceSettings settings;
    for (HeapString* name : {&settings.audioInputDevice, &settings.audioOutputDevice, &settings.midiInputPort,
                             &settings.midiOutputPort}) {
      name->Set(std::string(700, letter).c_str());
    }
    settings.bufferSize = bufferSize;
    return settings;
  }
};

// The size check confirms the first file is large enough that a second copy cannot fit beside it.
// The rewrite must then fail, keep the old bytes and leave no temporary.
TEST_F(SettingsOnASmallDisk, ARewriteCutShortNeverReplacesTheGoodFile) {
  const DeviceSettings good = LongNames('g', 256);
  ASSERT_TRUE(WriteDeviceSettings(*Store(), good));
  const std::string before = FileBytes();
  ASSERT_GT(before.size(), 5000u);

  EXPECT_FALSE(WriteDeviceSettings(*Store(), LongNames('c', 1024)));
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"settings.ini"}) << "a temporary was left";
  DeviceSettings read;
  EXPECT_EQ(ReadDeviceSettings(*Store(), read), 13);
  EXPECT_TRUE(read.Equals(good));
}

TEST_F(SettingsOnASmallDisk, AFirstWriteOnAFullDiskLeavesNoEmptyTemporary) {
  // Writes 512-byte blocks until WriteFile fails or writes nothing, leaving the small file system
  // full.
  HANDLE filler =
      CreateFileW(Wide(folder_ + "filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(filler, INVALID_HANDLE_VALUE);
  const std::vector<char> block(512, 'f');
  DWORD written = 0;
  while (WriteFile(filler, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
         written > 0) {
  }
  CloseHandle(filler);

  // Only the filler may remain: not even an empty temporary is left behind.
  EXPECT_FALSE(WriteDeviceSettings(*Store(), LongNames('c', 1024)));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"filler"});
}

}  // namespace
}  // namespace plugfw
