// The screen capture the pixel tests judge by, beside the other programs that share the machine's
// temporary folder and the display: test programs in other Wine prefixes, which have the same
// process ids as this one, the files earlier runs of other users left there, and windows that come
// and go while the screen is read.

#include "tests/graphics/platform/x_screen_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace plugfw::gfx::test {
namespace {

bool CapturedWholeScreen(XScreen& screen) {
  return screen.Capture() && screen.Width() == GetSystemMetrics(SM_CXSCREEN) &&
         screen.Height() == GetSystemMetrics(SM_CYSCREEN);
}

// A folder stands where a capture named only by its process id would write: what a file of
// another user is to this one, since it can be neither removed nor written.
TEST(XScreen, CapturesBesideWhatAnotherRunLeftUnderTheSameProcessId) {
  const std::wstring taken = L"Z:\\tmp\\halcyra-xwd-" + std::to_wstring(GetCurrentProcessId()) + L".xwd";
  ASSERT_TRUE(CreateDirectoryW(taken.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  XScreen screen;
  EXPECT_TRUE(CapturedWholeScreen(screen)) << screen.LastFailure();
  RemoveDirectoryW(taken.c_str());
}

// Another program's windows coming and going on the display while the screen is read, as on a
// display that other tests share: fourteen xlogo windows at a time, each for some 10 ms, round
// after round until the object goes (or a minute has passed). Each round is noted in a log.
class WindowsComingAndGoing {
 public:
  WindowsComingAndGoing() : stop_(TemporaryPath(L"stop")), log_(TemporaryPath(L"log")) {
    std::wstring command = L"Z:\\bin\\sh -c \"end=$(($(date +%s) + 60)); while [ ! -e " + stop_ +
                           L" ] && [ $(date +%s) -lt $end ]; do pids=; for x in 0 150 300 450 600 750 900; "
                           L"do for y in 0 400; do /usr/bin/xlogo -geometry 100x100+$x+$y 2>/dev/null & "
                           L"pids=$pids' '$!; done; done; sleep 0.01; kill $pids; wait; echo round >>" +
                           log_ + L"; done; echo ended >>" + log_ + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  ~WindowsComingAndGoing() {
    FILE* stop = _wfopen((L"Z:" + stop_).c_str(), L"w");
    if (stop != nullptr) std::fclose(stop);
    const ULONGLONG end = GetTickCount64() + 10000;
    while (Log().find("ended") == std::string::npos && GetTickCount64() < end) Sleep(20);
    DeleteFileW((L"Z:" + stop_).c_str());
    DeleteFileW((L"Z:" + log_).c_str());
  }
  WindowsComingAndGoing(const WindowsComingAndGoing&) = delete;
  WindowsComingAndGoing& operator=(const WindowsComingAndGoing&) = delete;

  // Rounds of windows that came and went so far.
  int Rounds() const {
    const std::string log = Log();
    int rounds = 0;
    for (size_t at = log.find("round"); at != std::string::npos; at = log.find("round", at + 1)) ++rounds;
    return rounds;
  }

 private:
  static std::wstring TemporaryPath(const wchar_t* what) {
    return L"/tmp/halcyra-x-screen-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64()) + L"." + what;
  }
  std::string Log() const { return ReadWholeFile(L"Z:" + log_); }

  std::wstring stop_;
  std::wstring log_;
};

// xwd fails when a window it reads goes meanwhile; the capture is made all the same.
TEST(XScreen, CapturesTheWholeScreenWhileWindowsComeAndGo) {
  WindowsComingAndGoing windows;
  const ULONGLONG begun = GetTickCount64() + 10000;
  while (windows.Rounds() == 0 && GetTickCount64() < begun) Sleep(20);
  ASSERT_GT(windows.Rounds(), 0) << "no window came and went";
  for (int capture = 0; capture < 20; ++capture) {
    XScreen screen;
    EXPECT_TRUE(CapturedWholeScreen(screen)) << "capture " << capture << ": " << screen.LastFailure();
  }
  EXPECT_GT(windows.Rounds(), 20) << "windows came and went meanwhile";
}

}  // namespace
}  // namespace plugfw::gfx::test
