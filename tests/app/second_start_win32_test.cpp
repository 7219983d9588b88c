// HALCYRA.exe started while something holds the program's single-instance name but no HALCYRA
// window exists (an instance hung while closing, or another program using the name): the start
// says so, in a box for a person and on standard error for an unattended run, and fails; there
// the test holds the name itself. And a start right after File > Quit, while the quitting
// instance still ends: it runs and shows its own window. The program's path comes in
// HALCYRA_PROGRAM.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "resources/resource_ids.h"

namespace plugfw {
namespace {

constexpr const char* kNotAnswering = "HALCYRA is already running but does not answer.";
constexpr DWORD kPollMs = 50;
constexpr DWORD kLimitMs = 90000;  // far beyond the program's own wait for a running window
constexpr int kMessageBoxTextId = 0xFFFF;

std::string Utf8(const std::wstring& wide) {
  std::string text(wide.size() * 3 + 1, '\0');
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(),
                                        static_cast<int>(text.size()), nullptr, nullptr);
  text.resize(bytes > 0 ? static_cast<size_t>(bytes - 1) : 0);
  return text;
}

// The program as Windows names it, from the machine's path that Wine shows as drive Z:.
std::wstring ProgramPath() {
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"HALCYRA_PROGRAM", path, MAX_PATH) == 0) return std::wstring();
  std::wstring windows = path;
  for (wchar_t& c : windows) {
    if (c == L'/') c = L'\\';
  }
  return windows[0] == L'\\' ? L"Z:" + windows : windows;
}

// Held as a running instance holds it, by the thread that took it.
class HeldInstanceName {
 public:
  HeldInstanceName() : mutex_(CreateMutexW(nullptr, TRUE, L"Halcyra")) {}
  ~HeldInstanceName() { CloseHandle(mutex_); }
  HeldInstanceName(const HeldInstanceName&) = delete;
  HeldInstanceName& operator=(const HeldInstanceName&) = delete;
  bool Held() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_;
};

// The program started with arguments, its standard error read through a pipe.
class StartedProgram {
 public:
  explicit StartedProgram(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd_, &writeEnd, &inherit, 0)) return;
    SetHandleInformation(readEnd_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = writeEnd;
    startup.hStdOutput = writeEnd;
    std::wstring commandLine = L"\"" + ProgramPath() + L"\" " + arguments;
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &info)) {
      process_ = info.hProcess;
      processId_ = info.dwProcessId;
      CloseHandle(info.hThread);
    }
    CloseHandle(writeEnd);
  }
  ~StartedProgram() {
    if (process_ != nullptr) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
    if (readEnd_ != nullptr) CloseHandle(readEnd_);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool Started() const { return process_ != nullptr; }

  // Its message box, once one shows; null when the program ends or the time is up first.
  HWND WaitForBox() const { return WaitForWindow(WindowKind::kBox); }

  // Its main window, once it shows; null when the program ends or the time is up first.
  HWND WaitForMainWindow() const { return WaitForWindow(WindowKind::kMain); }

  // The exit code, or STILL_ACTIVE when it did not end in time.
  DWORD WaitForExit() const {
    WaitForSingleObject(process_, kLimitMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_, &code);
    return code;
  }

  // Everything written to standard error and output; call after the program ended.
  std::string Output() const {
    std::string text;
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(readEnd_, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    return text;
  }

 private:
  // Both are shown windows of the dialog class; only the main window has a menu.
  enum class WindowKind { kBox, kMain };
  struct Search {
    DWORD processId;
    WindowKind kind;
    HWND found;
  };
  static BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner != search->processId || lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window) ||
        (GetMenu(window) != nullptr) != (search->kind == WindowKind::kMain))
      return TRUE;
    search->found = window;
    return FALSE;
  }
  HWND FindWindowOfKind(WindowKind kind) const {
    Search search = {processId_, kind, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  HWND WaitForWindow(WindowKind kind) const {
    for (DWORD waited = 0; waited < kLimitMs; waited += kPollMs) {
      if (HWND window = FindWindowOfKind(kind)) return window;
      if (WaitForSingleObject(process_, kPollMs) == WAIT_OBJECT_0) return FindWindowOfKind(kind);
    }
    return nullptr;
  }

  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HANDLE readEnd_ = nullptr;
};

class SecondStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ProgramPath().empty()) GTEST_SKIP() << "HALCYRA_PROGRAM names no program";
    ASSERT_TRUE(name_.Held());
  }
  HeldInstanceName name_;
};

TEST_F(SecondStart, WithoutAWindowToBringForwardTellsThePersonAndFails) {
  StartedProgram program(L"");
  ASSERT_TRUE(program.Started());
  HWND box = program.WaitForBox();
  ASSERT_NE(box, nullptr) << "no box; the program ended with " << program.WaitForExit();
  wchar_t title[64] = {};
  GetWindowTextW(box, title, 64);
  EXPECT_EQ(Utf8(title), kProgramTitle);
  wchar_t text[512] = {};
  GetDlgItemTextW(box, kMessageBoxTextId, text, 512);
  EXPECT_EQ(Utf8(text).rfind(kNotAnswering, 0), 0u) << Utf8(text);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(program.WaitForExit(), 1u);
}

TEST_F(SecondStart, UnattendedSaysItOnStandardErrorAndFails) {
  StartedProgram program(L"--no-io");
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.WaitForExit(), 1u);
  EXPECT_NE(program.Output().find(kNotAnswering), std::string::npos) << program.Output();
}

// Quitting, HALCYRA hides its main window at once but holds it and the name until its devices
// are closed and its settings written; a musician starts it again meanwhile.
TEST(StartAfterQuit, RunsAndShowsItsOwnWindow) {
  if (ProgramPath().empty()) GTEST_SKIP() << "HALCYRA_PROGRAM names no program";
  StartedProgram quitting(L"--no-io");
  ASSERT_TRUE(quitting.Started());
  HWND window = quitting.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "the first start showed no window; it ended with " << quitting.WaitForExit();
  PostMessageW(window, WM_COMMAND, IDM_QUIT, 0);
  // Started again once the quit is under way (the window hidden at once): a start while the window
  // still shows is one beside a running instance, and brings that forward.
  for (DWORD waited = 0; IsWindowVisible(window) && waited < kLimitMs; waited += kPollMs) Sleep(kPollMs);
  ASSERT_FALSE(IsWindowVisible(window)) << "the quit was not taken up";
  StartedProgram again(L"--no-io");
  ASSERT_TRUE(again.Started());
  HWND own = again.WaitForMainWindow();
  ASSERT_NE(own, nullptr) << "no window; the start ended with " << again.WaitForExit() << "\n"
                          << again.Output();
  EXPECT_EQ(quitting.WaitForExit(), 0u);
  PostMessageW(own, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.WaitForExit(), 0u);
}

}  // namespace
}  // namespace plugfw
