#pragma once
// The main window's tests start from here: a host over fake devices with the plug-in's editor in
// the main window, recorded boxes and boxes that wait while a close request arrives, the program's
// loop, scripts run inside the modal preferences dialog, and another program's window in front.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_sizing.h"
#include "app/message_loop.h"
#include "app/standalone_host.h"
#include "core/heap_string.h"
#include "graphics/gfx.h"
#include "graphics/platform/gfx_win_win32.h"
#include "resources/resource_ids.h"
#include "tests/app/fake_host_environment.h"
#include "tests/editor/editor_road_win32.h"

namespace plugfw {
namespace main_window_test {

struct Box {
  std::string text, caption;
  UINT type;
  HWND owner;
  // Whether the main window and the host still stood when the box returned.
  bool windowStood, hostStood;
};

inline std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

inline void RecordReturningBox(HWND owner, const char* text, const char* caption, UINT type) {
  Boxes().push_back({text, caption, type, owner, IsWindow(MainWindowHandle()) != FALSE,
                     StandaloneHost::Instance() != nullptr});
}

inline int RecordBox(HWND owner, const char* text, const char* caption, UINT type) {
  RecordReturningBox(owner, text, caption, type);
  return IDNO;
}

// What a box's loop does with the messages of the thread while the box waits.
inline void RunBoxLoopFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  } while (GetTickCount() - start < milliseconds);
}

// A box that waits while a close request (run.sh's Ctrl-C, a task manager's End task) arrives.
inline int CloseWhileBoxWaits(HWND owner, const char* text, const char* caption, UINT type) {
  PostMessageW(MainWindowHandle(), WM_CLOSE, 0, 0);
  RunBoxLoopFor(200);
  RecordReturningBox(owner, text, caption, type);
  return IDOK;
}

// A box nobody answered would hold the test for ever: it fails the test and is ended.
inline constexpr UINT kLingeringBoxMs = 30000;

inline void CALLBACK EndLingeringBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND main = MainWindowHandle();
  HWND box = main != nullptr ? FindWindowExW(nullptr, nullptr, L"#32770", nullptr) : nullptr;
  for (; box != nullptr; box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
    if (GetWindow(box, GW_OWNER) == main && IsWindowEnabled(box)) break;
  }
  if (box == nullptr) return;
  ADD_FAILURE() << "the box stayed up";
  EndDialog(box, IDCANCEL);
}

// The system's own box, shown while a close request arrives.
inline int CloseWhileSystemBoxWaits(HWND owner, const char* text, const char* caption, UINT type) {
  PostMessageW(MainWindowHandle(), WM_CLOSE, 0, 0);
  const UINT_PTR watchdog = SetTimer(nullptr, 0, kLingeringBoxMs, &EndLingeringBox);
  const int answer = MessageBoxW(owner, L"A box of the program", L"HALCYRA test", type);
  KillTimer(nullptr, watchdog);
  RecordReturningBox(owner, text, caption, type);
  return answer;
}

inline std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  HeapString text;
  Utf16ToUtf8(folder, &text);
  return text.Get();
}

inline bool DeleteUtf8(const std::string& path) {
  const HeapBuffer wide = Utf8ToUtf16(path.c_str());
  return DeleteFileW(reinterpret_cast<const wchar_t*>(wide.Data())) != FALSE;
}

inline PixelSize ClientOf(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

inline PixelSize FrameOf(HWND window) {
  RECT outer = {};
  GetWindowRect(window, &outer);
  const PixelSize client = ClientOf(window);
  return {outer.right - outer.left - client.width, outer.bottom - outer.top - client.height};
}

// The quit code posted to this thread, if any; the queue is emptied.
inline int PostedQuitCode() {
  MSG message;
  int code = -1;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) code = static_cast<int>(message.wParam);
  }
  return code;
}

inline PixelSize WindowSizeOf(HWND window) {
  RECT outer = {};
  GetWindowRect(window, &outer);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

inline HWND EditorOf(HWND window) { return FindWindowExW(window, nullptr, nullptr, nullptr); }

inline gfx::IGfx* EditorGraphics() {
  StandaloneHost* host = StandaloneHost::Instance();
  return host != nullptr ? host->Plugin().GetEditorGraphics() : nullptr;
}

// What the program's loop does with the messages that arrive within the time given.
inline void RunProgramLoopFor(HWND window, DWORD milliseconds, HACCEL accelerators = nullptr) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      if (PreTranslateProgramMessage(message, window, accelerators)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  } while (GetTickCount() - start < milliseconds);
}

inline std::function<void()>& ModalScript() {
  static std::function<void()> script;
  return script;
}

inline void CALLBACK RunModalScript(HWND, UINT, UINT_PTR timer, DWORD) {
  if (FindWindowW(L"#32770", L"Preferences") == nullptr) return;
  KillTimer(nullptr, timer);
  const std::function<void()> script = std::move(ModalScript());
  if (script) script();
}

// A dialog that a script's button did not end would hold the test for ever: it fails the test
// and is cancelled instead.
inline constexpr UINT kLingeringDialogMs = 30000;

inline void CALLBACK CancelLingeringPreferences(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND dialog = FindWindowW(L"#32770", L"Preferences");
  if (dialog == nullptr) return;
  ADD_FAILURE() << "the preferences dialog stayed open; last box: "
                << (Boxes().empty() ? std::string("none") : Boxes().back().text);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// The host's errors in the program's boxes, as the program routes them.
class NoticesInBoxesEnvironment : public test::FakeHostEnvironment {
 public:
  using FakeHostEnvironment::FakeHostEnvironment;
  void ShowError(const char* text, const char* title) override {
    FakeHostEnvironment::ShowError(text, title);
    ShowNoticeOverMainWindow(text, title);
  }
};

// A window of another program in front: on a thread of its own, with an input state of its own,
// so that no window of this thread is active while it is.
class OtherProgramInFront {
 public:
  OtherProgramInFront() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &Run, this, 0, &threadId_);
    // Its activation deactivates this thread's window with a message sent here.
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(ready_, 0) != WAIT_OBJECT_0 && GetTickCount() - start < kWaitMs)
      RunBoxLoopFor(10);
    const DWORD settle = GetTickCount();
    while (GetActiveWindow() != nullptr && GetTickCount() - settle < kWaitMs) RunBoxLoopFor(10);
  }
  ~OtherProgramInFront() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    while (MsgWaitForMultipleObjects(1, &thread_, FALSE, kWaitMs, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
      RunBoxLoopFor(0);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  OtherProgramInFront(const OtherProgramInFront&) = delete;
  OtherProgramInFront& operator=(const OtherProgramInFront&) = delete;

 private:
  static constexpr DWORD kWaitMs = 10000;

  static DWORD WINAPI Run(void* self) {
    auto* other = static_cast<OtherProgramInFront*>(self);
    HWND window = CreateWindowW(L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                                200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetEvent(other->ready_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
    return 0;
  }

  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Boxes().clear();
    SetMainWindowMessageBox(&RecordBox);
    state.audio.devices = {test::FakeDevice("Speakers", 0, 2, {44100, 48000}, true),
                           test::FakeDevice("Line In", 2, 0, {44100, 48000}, true)};
  }
  void TearDown() override {
    if (HWND window = MainWindowHandle()) DestroyWindow(window);
    PostedQuitCode();
    StandaloneHost::Destroy();
    SetMainWindowMessageBox(nullptr);
  }

  HWND Open(MainWindowOptions options = {}, bool noIo = false) {
    std::unique_ptr<test::FakeHostEnvironment> environment =
        noticesInBoxes ? std::make_unique<NoticesInBoxesEnvironment>(state)
                       : std::make_unique<test::FakeHostEnvironment>(state);
    StandaloneHost* host = StandaloneHost::Create(std::move(environment));
    EXPECT_NE(host, nullptr);
    host->SetNoIo(noIo);
    host->SetScreenshotPath(options.screenshotPath.c_str());
    EXPECT_TRUE(host->Init());
    halcyra_test::OpenEditorsOnTestedRoad(host->Plugin());
    host->ApplyAudioSettings();
    HWND window = CreateMainWindow(GetModuleHandleW(nullptr), options);
    HWND editor = window != nullptr ? EditorOf(window) : nullptr;
    EXPECT_TRUE(editor == nullptr || gfx::test::OnTestedRoad(editor)) << "not on the road Windows takes";
    return window;
  }

  void Command(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  // Opens the preferences from the menu and runs script in them once they show.
  void RunPreferences(HWND window, std::function<void()> script) {
    ModalScript() = std::move(script);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunModalScript);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, kLingeringDialogMs, &CancelLingeringPreferences);
    Command(window, IDM_PREFERENCES);
    KillTimer(nullptr, timer);
    KillTimer(nullptr, watchdog);
  }

  test::FakeEnvironmentState state;
  bool noticesInBoxes = false;  // the host's errors shown as the program shows them
};

}  // namespace main_window_test
}  // namespace plugfw
