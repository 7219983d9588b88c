#pragma once
// What a person sees: the X screen that Wine draws on, captured with the X server's own
// xwd (started as a Unix program from inside Wine) and read from its XWD file.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "graphics/colour.h"

namespace plugfw::gfx::test {

// A file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::wstring& path) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return bytes;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

class XScreen {
 public:
  // How long one capture may take: xwd shares the machine with whatever else runs.
  static constexpr DWORD kCaptureDeadlineMs = 30000;

  // Captures the whole screen; false when xwd could not be run, or gave no file, by the deadline.
  // xwd reads the screen window by window, and fails when one of them goes while it reads it
  // (another program's, or one Wine closes): it is then run again.
  bool Capture() {
    const std::wstring unixPath = CaptureFilePath();
    const std::wstring windowsPath = L"Z:" + unixPath;
    const std::wstring partPath = unixPath + L".part";
    const std::wstring failedPath = unixPath + L".failed";
    // xwd writes its file a piece at a time, slowly on a busy machine: it writes under another
    // name, renamed once whole, so that the file is read once, when it is all there. A failure
    // leaves what xwd said under a third name.
    std::wstring command = L"Z:\\bin\\sh -c \"/usr/bin/xwd -root -silent -out '" + partPath + L"' 2>'" +
                           partPath + L".err' && /bin/mv '" + partPath + L"' '" + unixPath +
                           L"' || /bin/mv '" + partPath + L".err' '" + failedPath + L"'\"";
    const ULONGLONG end = GetTickCount64() + kCaptureDeadlineMs;
    bool read = false;
    do {
      STARTUPINFOW startup = {};
      startup.cb = sizeof(startup);
      PROCESS_INFORMATION process = {};
      if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
      }
      const ULONGLONG now = GetTickCount64();
      WaitForSingleObject(process.hProcess, now < end ? static_cast<DWORD>(end - now) : 0);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      // The wait on a Unix program may return early: wait for either file instead.
      const std::wstring failed = L"Z:" + failedPath;
      while (GetFileAttributesW(windowsPath.c_str()) == INVALID_FILE_ATTRIBUTES &&
             GetFileAttributesW(failed.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < end) {
        Sleep(20);
      }
      read = Read(windowsPath);
      lastFailure_ = read ? std::string() : ReadWholeFile(failed);
      for (const std::wstring& path : {partPath, partPath + L".err", failedPath})
        DeleteFileW((L"Z:" + path).c_str());
      DeleteFileW(windowsPath.c_str());
    } while (!read && GetTickCount64() < end);
    return read;
  }

  // What xwd said when the last capture failed; empty after one that succeeded.
  const std::string& LastFailure() const { return lastFailure_; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // The colour at a screen point (opaque).
  Colour At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Colour(0, 0, 0, 0);
    const uint8_t* pixel = pixels_.data() + static_cast<size_t>(y) * bytesPerLine_ + x * bytesPerPixel_;
    return Colour(255, pixel[2], pixel[1], pixel[0]);
  }

 private:
  // A file of this capture's own in the temporary folder: test programs in other Wine prefixes
  // have the same process ids, and a file another user's run left there cannot be replaced.
  static std::wstring CaptureFilePath() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"TMPDIR", folder, MAX_PATH);
    std::wstring path = length > 0 && length < MAX_PATH ? folder : L"/tmp";
    std::random_device random;
    wchar_t name[64];
    swprintf(name, 64, L"/halcyra-xwd-%lu-%08x%08x.xwd", GetCurrentProcessId(), random(), random());
    return path + name;
  }

  static uint32_t BigEndian(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  }

  // The XWD header's 25 words, the colour map, then the rows (little-endian pixels here).
  bool Read(const std::wstring& path) {
    const std::string bytes = ReadWholeFile(path);
    constexpr size_t kHeaderWords = 25;
    if (bytes.size() < kHeaderWords * 4) return false;
    auto word = [&](size_t i) { return BigEndian(reinterpret_cast<const uint8_t*>(bytes.data()) + 4 * i); };
    const uint32_t headerSize = word(0);
    const uint32_t byteOrder = word(7);
    const uint32_t bitsPerPixel = word(11);
    const uint32_t colours = word(19);
    width_ = static_cast<int32_t>(word(4));
    height_ = static_cast<int32_t>(word(5));
    bytesPerLine_ = word(12);
    bytesPerPixel_ = bitsPerPixel / 8;
    const size_t start = headerSize + colours * 12;
    const size_t size = static_cast<size_t>(bytesPerLine_) * static_cast<size_t>(height_);
    if (byteOrder != 0 || (bytesPerPixel_ != 3 && bytesPerPixel_ != 4) || bytes.size() < start + size)
      return false;
    pixels_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return true;
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t bytesPerLine_ = 0;
  uint32_t bytesPerPixel_ = 0;
  std::vector<uint8_t> pixels_;
  std::string lastFailure_;
};

}  // namespace plugfw::gfx::test
