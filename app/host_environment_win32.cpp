// The standalone host's Windows environment: DirectSound through RtAudio, WinMM through RtMidi,
// the settings file under the user's local application-data folder, message boxes, Sleep and the
// tick count.

#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>

#include "app/box_owner.h"
#include "app/host_environment.h"
#include "app/utf8_shims.h"
#include "core/utf_conversion.h"

namespace plugfw {

namespace {

constexpr int32_t kFolderPathBytes = 2048;
constexpr const char* kFolderName = "Halcyra";
constexpr const char* kSettingsFileName = "settings.ini";

// True only when the path exists and is a directory; a missing path or a plain file of that name
// gives false. The UTF-8 path is turned into UTF-16 for the wide API.
bool FolderExists(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(Utf16String<wchar_t>(folder.c_str()).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

class Win32HostEnvironment : public HostEnvironment {
 public:
  // A null folder is stored as empty, which OpenSettings takes as "use the default folder under
  // local application data".
  explicit Win32HostEnvironment(const char* settingsFolder)
      : settingsFolder_(settingsFolder != nullptr ? settingsFolder : "") {}

  std::unique_ptr<AudioDevice> CreateAudioDevice(AudioErrorCallback onError) override {
    return CreateRtAudioDevice(onError);
  }
  std::unique_ptr<MidiInput> CreateMidiInput(const char* clientName, uint32_t queueLimit,
                                             MidiErrorCallback onError, std::string& error) override {
    return CreateRtMidiInput(clientName, queueLimit, onError, error);
  }
  std::unique_ptr<MidiOutput> CreateMidiOutput(const char* clientName, MidiErrorCallback onError,
                                               std::string& error) override {
    return CreateRtMidiOutput(clientName, onError, error);
  }

  // On success, path receives the full settings-file path; on any failure it returns null and
  // leaves path as it was.
  std::unique_ptr<SettingsStore> OpenSettings(std::string& path) override {
    std::string folder = settingsFolder_;
    if (folder.empty()) {
      char appData[kFolderPathBytes] = {};
      if (!GetSpecialFolderPathUtf8(nullptr, appData, kFolderPathBytes, CSIDL_LOCAL_APPDATA, false))
        return nullptr;
      // The folder gets a trailing separator so the file name can be appended directly. For
      // example, "C:\Users\a\AppData\Local" becomes
      // "C:\Users\a\AppData\Local\<kFolderName>\settings.ini".
      folder = std::string(appData) + "\\" + kFolderName + "\\";
    }
    // CreateDirectoryW makes only the last level, so a folder whose parent is missing fails here.
    // A folder passed in by the caller must end in a separator, because the file name is appended
    // without one.
    if (!FolderExists(folder) && !CreateDirectoryW(Utf16String<wchar_t>(folder.c_str()).c_str(), nullptr)) {
      return nullptr;
    }
    path = folder + kSettingsFileName;
    return CreateProfileSettingsStore(path);
  }

  void ShowError(const char* text, const char* title) override {
    MessageBoxUtf8(BoxOwner(nullptr), text, title, MB_OK);
  }

  void SleepMs(int32_t milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }
  // Milliseconds since the system started; the difference between two calls is the time that
  // passed between them.
  int64_t NowMs() override { return static_cast<int64_t>(GetTickCount64()); }

 private:
  std::string settingsFolder_;
};

}  // namespace

// Callers reach the environment only through this factory and its HostEnvironment interface,
// because the class lives in an anonymous namespace.
std::unique_ptr<HostEnvironment> CreateWin32HostEnvironment(const char* settingsFolder) {
  return std::make_unique<Win32HostEnvironment>(settingsFolder);
}

}  // namespace plugfw
