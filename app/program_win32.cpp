// HALCYRA.exe: the program entry. One instance at a time; the command line; per-monitor DPI
// awareness; the standalone host with its settings and devices; the main window and the
// message loop. Exit code 0, or 1 when the program could not start, a command-line screenshot
// failed, or an exception ended it.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bounded_audio_device.h"
#include "app/command_line.h"
#include "app/error_reporting_environment.h"
#include "app/main_window.h"
#include "app/message_loop.h"
#include "app/preferences_session.h"
#include "app/single_instance.h"
#include "app/standalone_host.h"
#include "app/ui_work.h"
#include "app/utf8_shims.h"
#include "core/heap_string.h"
#include "core/resources.h"
#include "resources/resource_ids.h"

namespace plugfw {

namespace {

constexpr const wchar_t* kInstanceMutexName = L"Halcyra";
constexpr const wchar_t* kWheelMessageName = L"MSWHEEL_ROLLMSG";
constexpr intptr_t kPerMonitorAwareV2 = -4;
// How long a second start waits for the running instance's window, or for a quitting one to end,
// before it calls it silent.
constexpr DWORD kRunningInstanceAnswerMs = 10000;
constexpr const char* kNotAnsweringText =
    "HALCYRA is already running but does not answer. End it (in the Task Manager if need be) and start "
    "HALCYRA again.";

UINT gWheelMessage = 0;  // registered for the mouse drivers that send it; read by nothing here

// The words after the program's name, from the wide command line: the narrow one cannot carry a
// path outside the system's code page.
std::vector<std::string> CommandLineWords() {
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return words;
  for (int i = 1; i < count; ++i) {
    HeapString word;
    Utf16ToUtf8(arguments[i], &word);
    words.emplace_back(word.Get());
  }
  LocalFree(arguments);
  return words;
}

// Before any window exists: the awareness cannot change once one does.
void EnablePerMonitorDpiAwareness() {
  using SetAwarenessContext = BOOL(WINAPI*)(HANDLE);
  static SetAwarenessContext setAwareness = nullptr;
  static bool lookedUp = false;
  if (!lookedUp) {
    lookedUp = true;
    if (HMODULE user32 = LoadLibraryUtf8("user32.dll")) {
      setAwareness = reinterpret_cast<SetAwarenessContext>(
          reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    }
  }
  if (setAwareness != nullptr) setAwareness(reinterpret_cast<HANDLE>(kPerMonitorAwareV2));
}

void InitialiseCommonControls() {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
}

struct Notice {
  std::string text;
  std::string title;
};

// Notices given before the main window exists. A box then would stand where a second start looks
// for the running instance's window, and that start would call the instance silent.
std::vector<Notice>& HeldNotices() {
  static std::vector<Notice> held;
  return held;
}

// Over the main window, or the preferences while they are open; held until there is one.
void ShowErrorOnMainWindow(const char* text, const char* title) {
  if (MainWindowHandle() == nullptr) {
    HeldNotices().push_back({text, title});
    return;
  }
  ShowNoticeOverMainWindow(text, title);
}

// Once the main window exists, or when none will: in the order given.
void ShowHeldNotices() {
  const std::vector<Notice> held = std::move(HeldNotices());
  HeldNotices().clear();
  for (const Notice& notice : held) {
    if (MainWindowHandle() != nullptr) {
      ShowNoticeOverMainWindow(notice.text.c_str(), notice.title.c_str());
    } else {
      MessageBoxUtf8(nullptr, notice.text.c_str(), notice.title.c_str(), MB_OK);
    }
  }
}

// A box for a musician, standard error for an unattended run.
void ReportError(const CommandLineOptions& options, const std::string& boxText, const std::string& lineText) {
  if (options.Unattended()) {
    std::fprintf(stderr, "HALCYRA: %s\n", lineText.c_str());
    std::fflush(stderr);
    return;
  }
  MessageBoxUtf8(nullptr, boxText.c_str(), kProgramTitle, MB_OK | MB_ICONERROR);
}

// A failure that ends the program.
void ReportFatal(const CommandLineOptions& options, const std::string& what) {
  ReportError(options, "HALCYRA has to close: " + what, what);
}

// Another instance holds the program's name. Its window comes forward. One that is quitting lets
// go of the name as it ends, and this start then runs as the one instance. Neither in time (an
// instance hung while starting or closing, or another program holding a mutex of that name): a
// start that showed nothing would leave the user guessing, so it says why and fails.
int AnswerSecondStart(const CommandLineOptions& options, HWND running) {
  if (running == nullptr) {
    ReportError(options, kNotAnsweringText, kNotAnsweringText);
    return 1;
  }
  BringToFront(running);
  if (options.screenshotPath.empty()) return 0;
  // The screenshot asked for is not taken: saying success would report a file never written.
  std::fprintf(stderr, "HALCYRA: another instance is running; no screenshot was saved to %s\n",
               options.screenshotPath.c_str());
  return 1;
}

int RunProgram(HINSTANCE module, const CommandLineOptions& options) {
  StandaloneHost* host = StandaloneHost::Create(
      WithErrorSink(CreateWin32HostEnvironment(),
                    options.Unattended() ? &PrintErrorToStandardError : &ShowErrorOnMainWindow));
  if (host == nullptr) {
    ReportFatal(options, "the effect could not be created");
    return 1;
  }
  host->SetNoIo(options.noIo);
  host->SetScreenshotPath(options.screenshotPath.c_str());
  if (!host->Init()) {
    ReportFatal(options, "the settings could not be read");
    return 1;
  }
  HACCEL accelerators = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDR_ACCELERATORS));

  MainWindowOptions windowOptions;
  windowOptions.screenshotPath = options.screenshotPath;
  windowOptions.unattended = options.Unattended();
  if (CreateMainWindow(module, windowOptions) == nullptr) {
    ShowHeldNotices();
    ReportFatal(options, "the main window could not be created");
    return 1;
  }
  {
    // A close during these boxes comes again once the stream has been opened.
    UiWork::Scope work;
    ShowHeldNotices();
    // After the window shows, so that a device that keeps the stream waiting cannot keep the
    // window from the user, and a failure is told over it. A stream that does not open is
    // reported; the program runs on so the preferences can mend it.
    host->ApplyAudioSettings();
  }
  const int loopCode = RunMessageLoop(accelerators);
  if (HWND window = MainWindowHandle()) DestroyWindow(window);
  const int code = loopCode != 0 ? loopCode : MainWindowExitCode();
  if (!MainWindowFailure().empty()) ReportFatal(options, MainWindowFailure());
  return code;
}

// Everything after the single-instance check; the host never outlives it.
int RunGuarded(HINSTANCE module, const CommandLineOptions& options, SingleInstance& instance) {
  int code = 1;
  try {
    code = RunProgram(module, options);
  } catch (const std::exception& error) {
    ReportFatal(options, error.what());
  } catch (...) {
    ReportFatal(options, "an unknown error");
  }
  try {
    StandaloneHost::Destroy();
  } catch (...) {
    code = 1;
  }
  // The devices are closed, and the settings were written as they changed: a start waiting for
  // the name may run now, while this process still unloads its libraries and ends.
  instance.Release();
  // A thread left in the audio library by a device that stopped answering holds the library's
  // locks, and the library's unloading at exit would wait on them or crash: the process ends as it
  // stands, the settings long written.
  if (BoundedAudioDevice::ThreadsLeftWaiting() > 0) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  }
  return code;
}

}  // namespace

}  // namespace plugfw

// Entry point of HALCYRA.exe. UI thread.
int WINAPI WinMain(HINSTANCE module, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  using namespace plugfw;
  CommandLineOptions options;
  try {
    options = ParseCommandLine(CommandLineWords());
  } catch (...) {
    return 1;
  }
  SingleInstance instance(kInstanceMutexName);
  if (!instance.IsFirst()) {
    const RunningInstance running =
        AwaitRunningInstance(instance, kMainWindowTitle, kRunningInstanceAnswerMs);
    if (!running.ended) return AnswerSecondStart(options, running.window);
  }
  EnablePerMonitorDpiAwareness();
  InitialiseCommonControls();
  gWheelMessage = RegisterWindowMessageW(kWheelMessageName);
  return RunGuarded(module, options, instance);
}
