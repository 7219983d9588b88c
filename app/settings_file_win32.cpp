// The settings file over the wide private-profile calls. The file is kept as UTF-16 with a byte
// order mark: only then do the profile functions store text in Unicode rather than in the ANSI
// code page, which would turn non-ASCII device names into question marks. Each rewrite goes to
// a temporary file that then replaces the old one, so an interrupted write leaves the old file;
// what stands in the temporary's way is removed when it is an empty folder and stepped around
// otherwise.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/device_settings.h"
#include "core/utf8_prefix.h"
#include "core/utf_conversion.h"

namespace plugfw {

namespace {

std::wstring Wide(const std::string& text) { return Utf16String<wchar_t>(text.data(), text.size()); }
std::wstring Wide(const char* text) { return Utf16String<wchar_t>(text); }

constexpr wchar_t kMissingMarker[] = L"\x01";
constexpr unsigned char kUtf16Bom[] = {0xFF, 0xFE};
constexpr wchar_t kTemporarySuffix[] = L".new";
constexpr int32_t kSpareTemporaries = 8;
constexpr DWORD kReplaceFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// A new file holding only the byte order mark. On failure nothing of it stays: a full disk must
// not leave an empty file behind.
bool WriteBomOnlyFile(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, kUtf16Bom, sizeof kUtf16Bom, &written, nullptr) && written == sizeof kUtf16Bom;
  CloseHandle(file);
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// An empty folder holds nothing anyone could lose; one with contents is left alone.
bool RemoveEmptyFolder(const std::wstring& path) { return IsFolder(path) && RemoveDirectoryW(path.c_str()); }

bool ReadProfileText(const std::wstring& file, const char* section, const char* key, char* out,
                     int32_t size) {
  if (out == nullptr || size <= 0) return false;
  out[0] = '\0';
  std::vector<wchar_t> wide(static_cast<size_t>(size) + 1);
  const DWORD units = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), kMissingMarker,
                                               wide.data(), static_cast<DWORD>(wide.size()), file.c_str());
  if (std::wcscmp(wide.data(), kMissingMarker) == 0) return false;
  int32_t kept = static_cast<int32_t>(units);
  // The platform cuts long values by units; never keep half a surrogate pair.
  if (kept > 0 && IsHighSurrogate(static_cast<uint16_t>(wide[kept - 1]))) --kept;
  const std::string utf8 = Utf8String(wide.data(), static_cast<size_t>(kept));
  const int32_t length = Utf8PrefixLength(utf8.c_str(), static_cast<int32_t>(utf8.size()), size - 1);
  std::memcpy(out, utf8.data(), static_cast<size_t>(length));
  out[length] = '\0';
  return true;
}

class ProfileSettingsStore : public SettingsStore {
 public:
  explicit ProfileSettingsStore(const std::string& path) : path_(Wide(path)) {}

  bool Exists() override { return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  bool ReadText(const char* section, const char* key, char* out, int32_t size) override {
    return ReadProfileText(path_, section, key, out, size);
  }

  bool BeginWrite() override {
    writing_ = StartTemporary();
    return writing_;
  }

  bool WriteText(const char* section, const char* key, const char* value) override {
    if (!writing_) return false;
    return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      temporary_.c_str()) != FALSE;
  }

  bool ReadWrittenText(const char* section, const char* key, char* out, int32_t size) override {
    if (!writing_) return false;
    // From the file itself, not from the platform's cache of what it was asked to write.
    FlushTemporary();
    return ReadProfileText(temporary_, section, key, out, size);
  }

  bool EndWrite() override {
    if (!writing_) return false;
    writing_ = false;
    FlushTemporary();
    if (MoveIntoPlace()) return true;
    DeleteFileW(temporary_.c_str());
    return false;
  }

  void AbandonWrite() override {
    if (!writing_) return;
    writing_ = false;
    FlushTemporary();
    DeleteFileW(temporary_.c_str());
  }

 private:
  // The usual temporary; when something that cannot be removed holds its name (a folder with
  // contents, a file this user may not replace), a spare name beside it.
  bool StartTemporary() {
    temporary_ = path_ + kTemporarySuffix;
    if (WriteBomOnlyFile(temporary_)) return true;
    if (RemoveEmptyFolder(temporary_) && WriteBomOnlyFile(temporary_)) return true;
    for (int32_t spare = 1; spare <= kSpareTemporaries; ++spare) {
      temporary_ = path_ + L"." + std::to_wstring(spare) + kTemporarySuffix;
      if (WriteBomOnlyFile(temporary_)) return true;
    }
    return false;
  }

  bool MoveIntoPlace() {
    if (MoveFileExW(temporary_.c_str(), path_.c_str(), kReplaceFlags)) return true;
    return RemoveEmptyFolder(path_) && MoveFileExW(temporary_.c_str(), path_.c_str(), kReplaceFlags);
  }

  // The platform caches profile files it wrote; the cache must be gone before the file is read
  // back, moved or deleted.
  void FlushTemporary() { WritePrivateProfileStringW(nullptr, nullptr, nullptr, temporary_.c_str()); }

  std::wstring path_;
  std::wstring temporary_;
  bool writing_ = false;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateProfileSettingsStore(const std::string& path) {
  return std::make_unique<ProfileSettingsStore>(path);
}

}  // namespace plugfw
