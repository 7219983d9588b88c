// The main window under Wine with the standalone host over fake devices and the plug-in's editor
// in it: its client area, which follows the editor's own resizes and, sized by a user, is
// filled by the editor as shown on the screen; keys through the program's
// loop to the editor; menu and accelerators, the command-line screenshot, a window that cannot
// be made, a display without OpenGL 2.0; the message loop's dialog lookup. The commands and the
// end of the program: main_window_commands_win32_test.cpp.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "app/main_window.h"
#include "app/main_window_sizing.h"
#include "app/message_loop.h"
#include "app/single_instance.h"
#include "app/standalone_host.h"
#include "core/heap_string.h"
#include "core/resources.h"
#include "effect/halcyra.h"
#include "graphics/gfx.h"
#include "graphics/platform/gfx_win_win32.h"
#include "resources/resource_ids.h"
#include "tests/app/fake_host_environment.h"
#include "tests/app/main_window_test_fixture.h"
#include "tests/editor/editor_road_win32.h"
#include "tests/editor/shown_editor_win32.h"
#include "tests/graphics/platform/cannot_draw_notice_expectations_win32.h"
#include "tests/graphics/platform/shown_pixels_win32.h"

namespace plugfw {

// For failure messages.
std::ostream& operator<<(std::ostream& out, const PixelSize& size) {
  return out << size.width << " x " << size.height;
}

namespace {

using namespace main_window_test;

TEST_F(MainWindowTest, AClientAreaOfTheEditorsSizeUnderFileAndHelp) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MainWindowHandle(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  EXPECT_STREQ(title, L"HALCYRA");
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);

  const float dpi = WindowDpiScale(window);
  EXPECT_EQ(ClientOf(window), EditorPixelSize(1180, 800, 1.0f, dpi));
  EXPECT_EQ(ClientOf(window), (PixelSize{1180, 800})) << "the test display runs at 96 DPI";

  HMENU menu = GetMenu(window);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  wchar_t entry[32] = {};
  GetMenuStringW(menu, 0, entry, 32, MF_BYPOSITION);
  EXPECT_STREQ(entry, L"&File");
  GetMenuStringW(menu, 1, entry, 32, MF_BYPOSITION);
  EXPECT_STREQ(entry, L"&Help");

  // Tracking bounds are window sizes: the editor's bounds in pixels with the frame around them.
  MINMAXINFO limits = {};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const PixelSize frame = FrameOf(window);
  EXPECT_GT(frame.height, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(limits.ptMinTrackSize.x, 393 + frame.width);
  EXPECT_EQ(limits.ptMinTrackSize.y, 266 + frame.height);
  EXPECT_EQ(limits.ptMaxTrackSize.x, 3540 + frame.width);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 2400 + frame.height);
}

TEST_F(MainWindowTest, TheEditorFillsTheClientAreaAndTheWindowFollowsItsResizes) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HWND editor = EditorOf(window);
  ASSERT_NE(editor, nullptr) << "no editor in the main window";
  gfx::IGfx* graphics = EditorGraphics();
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(WindowSizeOf(editor), (PixelSize{1180, 800}));
  EXPECT_EQ(ClientOf(window), WindowSizeOf(editor));

  // What the corner resizer asks while it is dragged: the draw scale changes, the units stay.
  struct Step {
    float scale;
    PixelSize pixels;
  };
  const Step steps[] = {{1.25f, {1475, 1000}}, {0.875f, {1032, 700}}, {1.0f, {1180, 800}}};
  for (const Step& step : steps) {
    graphics->ResizeEditor(1180, 800, step.scale, true);
    RunProgramLoopFor(window, 300);
    EXPECT_EQ(WindowSizeOf(editor), step.pixels) << step.scale;
    EXPECT_EQ(ClientOf(window), step.pixels) << step.scale;
    EXPECT_FLOAT_EQ(graphics->GetDrawScale(), step.scale);
    // Settled: nothing goes back and forth between the window and the editor afterwards.
    const PixelSize outer = WindowSizeOf(window);
    RunProgramLoopFor(window, 300);
    EXPECT_EQ(WindowSizeOf(window), outer) << step.scale;
    EXPECT_FLOAT_EQ(graphics->GetDrawScale(), step.scale);
  }

  // A minimised window's empty client area is no size for the editor, and restoring finds it as
  // it was.
  ShowWindow(window, SW_MINIMIZE);
  RunProgramLoopFor(window, 300);
  ASSERT_TRUE(IsIconic(window));
  EXPECT_EQ(WindowSizeOf(editor), (PixelSize{1180, 800}));
  EXPECT_FLOAT_EQ(graphics->GetDrawScale(), 1.0f);
  ShowWindow(window, SW_RESTORE);
  RunProgramLoopFor(window, 300);
  EXPECT_EQ(ClientOf(window), (PixelSize{1180, 800}));
  EXPECT_EQ(WindowSizeOf(editor), (PixelSize{1180, 800}));
  EXPECT_FLOAT_EQ(graphics->GetDrawScale(), 1.0f);
}

TEST_F(MainWindowTest, AWindowSizedBelowInsideOrAboveTheZoomRangeIsFilledByTheEditor) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HWND editor = EditorOf(window);
  ASSERT_NE(editor, nullptr);
  RunProgramLoopFor(window, 300);
  struct Sizing {
    PixelSize asked;   // the client area the user dragged the window to
    PixelSize filled;  // the editor at once, and the client area it asks for from its next tick
  };
  // Each twice in a row: the second time the editor already has the zoom it needs.
  const Sizing sizings[] = {
      {{800, 600}, {1003, 680}},    {{800, 600}, {1003, 680}},    {{1500, 1050}, {1500, 1016}},
      {{1500, 1050}, {1500, 1016}}, {{2400, 1600}, {1770, 1200}}, {{2400, 1600}, {1770, 1200}},
  };
  for (const Sizing& sizing : sizings) {
    SCOPED_TRACE(::testing::Message() << sizing.asked.width << " x " << sizing.asked.height);
    const PixelSize outer = WindowSizeForClient(sizing.asked, FrameOf(window));
    SetWindowPos(window, nullptr, 0, 0, outer.width, outer.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    EXPECT_EQ(ClientOf(window), sizing.asked) << "not resized from inside its own size change";
    EXPECT_EQ(WindowSizeOf(editor), sizing.filled);
    const DWORD start = GetTickCount();
    while (ClientOf(window) != sizing.filled && GetTickCount() - start < 8000) RunProgramLoopFor(window, 50);
    EXPECT_EQ(ClientOf(window), sizing.filled);
    EXPECT_EQ(WindowSizeOf(editor), sizing.filled);
    // What a person sees there is all the editor, to its own bottom-right corner.
    EXPECT_TRUE(halcyra_test::EventuallyShowsTheEditorOnItsBackdrop(window, editor, sizing.filled.width,
                                                                    sizing.filled.height));
    EXPECT_TRUE(gfx::test::ShownAsDrawn(editor));
  }
}

// The system holds a maximized window's size: the editor takes its largest zoom in it, and its
// request for the size it fills leaves the window as it is. (Without a window manager Wine shows a
// maximized window's top rows off the screen, so its pixels are not read here; the backdrop
// beside the editor is judged through a host's window.)
TEST_F(MainWindowTest, AMaximizedWindowKeepsItsSizeAndTheEditorItsLargestZoomInIt) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HWND editor = EditorOf(window);
  ASSERT_NE(editor, nullptr);
  gfx::IGfx* graphics = EditorGraphics();
  ASSERT_NE(graphics, nullptr);
  RunProgramLoopFor(window, 300);
  ShowWindow(window, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(window));
  const PixelSize client = ClientOf(window);
  ASSERT_GT(client.width, 1770);
  ASSERT_GT(client.height, 1200);
  EXPECT_EQ(WindowSizeOf(editor), (PixelSize{1770, 1200}));
  EXPECT_TRUE(graphics->HostRequestPending()) << "the size it fills is asked for from its next tick";
  const DWORD start = GetTickCount();
  while (graphics->HostRequestPending() && GetTickCount() - start < 8000) RunProgramLoopFor(window, 50);
  EXPECT_FALSE(graphics->HostRequestPending());
  RunProgramLoopFor(window, 300);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_EQ(ClientOf(window), client);
  EXPECT_EQ(WindowSizeOf(editor), (PixelSize{1770, 1200}));
  ShowWindow(window, SW_RESTORE);
  RunProgramLoopFor(window, 300);
  EXPECT_EQ(WindowSizeOf(editor), (PixelSize{1180, 800})) << "restored, the window's own size again";
  EXPECT_EQ(ClientOf(window), (PixelSize{1180, 800}));
}

TEST_F(MainWindowTest, KeysReachTheEditorThroughTheProgramsLoop) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HWND editor = EditorOf(window);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(WindowSizeOf(editor), (PixelSize{1180, 800}));
  HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  const IParam* bypass = StandaloneHost::Instance()->Plugin().GetParam(3);
  ASSERT_NE(bypass, nullptr);
  ASSERT_EQ(bypass->Value(), 0.0);
  // A key goes to the control under the pointer: the BYPASS toggle.
  POINT over = {101, 778};
  ClientToScreen(editor, &over);
  ASSERT_TRUE(SetCursorPos(over.x, over.y));
  RunProgramLoopFor(window, 100, table);

  // Space and Enter would be the dialog's own (default button, navigation) if it kept them.
  struct Case {
    WPARAM key;
    LPARAM data;
    double after;
  };
  const Case cases[] = {{VK_SPACE, 0x00390001, 1.0}, {VK_RETURN, 0x001C0001, 0.0}};
  for (const Case& c : cases) {
    PostMessageW(editor, WM_KEYDOWN, c.key, c.data);
    PostMessageW(editor, WM_KEYUP, c.key, c.data | 0xC0000000);
    RunProgramLoopFor(window, 200, table);
    EXPECT_EQ(bypass->Value(), c.after) << c.key;
  }
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(Boxes().empty());
  DestroyAcceleratorTable(table);
}

TEST_F(MainWindowTest, AcceleratorsKeepSaveScreenshotWithoutTheDebugMenu) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  ASSERT_NE(table, nullptr);
  ACCEL entries[8] = {};
  ASSERT_EQ(CopyAcceleratorTableW(table, entries, 8), 6);
  const BYTE control = FVIRTKEY | FCONTROL;
  const ACCEL expected[] = {{control, VK_OEM_COMMA, IDM_PREFERENCES},
                            {control, 'B', IDM_SHOW_CONTROL_BOUNDS},
                            {control, 'D', IDM_SHOW_DRAWN_AREA},
                            {control, 'F', IDM_SHOW_FPS},
                            {control, 'E', IDM_LIVE_EDIT},
                            {control | FSHIFT, 'S', IDM_SAVE_SCREENSHOT}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(entries[i].fVirt & ~0x80, expected[i].fVirt) << i;  // the last entry carries the end bit
    EXPECT_EQ(entries[i].key, expected[i].key) << i;
    EXPECT_EQ(entries[i].cmd, expected[i].cmd) << i;
  }

  // Ctrl+Shift+S as the message loop sees it.
  BYTE keys[256] = {};
  keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  MSG press = {window, WM_KEYDOWN, 'S', 0x001F0001, 0, {0, 0}};
  EXPECT_TRUE(PreTranslateProgramMessage(press, window, table));
  MSG debug = {window, WM_KEYDOWN, 'E', 0x00120001, 0, {0, 0}};
  keys[VK_SHIFT] = keys[VK_LSHIFT] = 0;
  SetKeyboardState(keys);
  PreTranslateProgramMessage(debug, window, table);  // the debug commands do nothing
  std::fill(std::begin(keys), std::end(keys), 0);
  SetKeyboardState(keys);
  DestroyAcceleratorTable(table);

  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "Screenshot Saved");
  EXPECT_EQ(Boxes()[0].type, static_cast<UINT>(MB_YESNO));
  const std::string prefix = "Screenshot saved to:\n";
  const std::string suffix = "\n\nOpen it?";
  const std::string& text = Boxes()[0].text;
  ASSERT_GT(text.size(), prefix.size() + suffix.size());
  const std::string path = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  EXPECT_EQ(path.rfind(TemporaryFolder() + "HALCYRA_screenshot_", 0), 0u) << path;
  EXPECT_TRUE(DeleteUtf8(path)) << path;
}

TEST_F(MainWindowTest, TheCommandLineScreenshotIsTakenThenTheProgramEnds) {
  struct Case {
    std::string path;
    int exitCode;
  };
  const Case cases[] = {{TemporaryFolder() + "halcyra_main_window_shot.png", 0},
                        {TemporaryFolder() + "no such folder\\shot.png", 1}};
  for (const Case& c : cases) {
    MainWindowOptions options;
    options.screenshotPath = c.path;
    options.unattended = true;
    ASSERT_NE(Open(options), nullptr);
    const DWORD started = GetTickCount();
    EXPECT_EQ(RunMessageLoop(nullptr), c.exitCode) << c.path;
    EXPECT_GE(GetTickCount() - started, kScreenshotDelayMs - 20);
    EXPECT_EQ(MainWindowExitCode(), c.exitCode);
    EXPECT_EQ(MainWindowHandle(), nullptr);
    EXPECT_EQ(DeleteUtf8(c.path), c.exitCode == 0) << c.path;
  }
}

TEST_F(MainWindowTest, ACommandLineScreenshotWithoutAnEditorFailsAndWritesNothing) {
  MainWindowOptions options;
  options.screenshotPath = TemporaryFolder() + "halcyra_main_window_no_editor.png";
  options.unattended = true;
  StandaloneHost* host = StandaloneHost::Create(std::make_unique<test::FakeHostEnvironment>(state));
  ASSERT_NE(host, nullptr);
  host->SetNoIo(true);
  ASSERT_TRUE(host->Init());
  host->Plugin().SetMakeGraphicsFunction([]() -> std::unique_ptr<gfx::IGfx> { return nullptr; });
  HWND window = CreateMainWindow(GetModuleHandleW(nullptr), options);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(EditorOf(window), nullptr) << "the editor was meant to fail to open";
  EXPECT_EQ(RunMessageLoop(nullptr), 1);
  EXPECT_EQ(MainWindowExitCode(), 1);
  EXPECT_FALSE(DeleteUtf8(options.screenshotPath)) << "no picture of an empty window";
}

TEST_F(MainWindowTest, AWindowThatCannotBeMadeLeavesNoWindow) {
  // No dialog resource in that module.
  StandaloneHost::Create(std::make_unique<test::FakeHostEnvironment>(state));
  EXPECT_EQ(CreateMainWindow(GetModuleHandleW(L"kernel32.dll"), {}), nullptr);
  // No host to run the window with.
  StandaloneHost::Destroy();
  EXPECT_EQ(CreateMainWindow(GetModuleHandleW(nullptr), {}), nullptr);
  EXPECT_EQ(MainWindowHandle(), nullptr);
  EXPECT_EQ(FindMainWindowOfRunningInstance(kMainWindowTitle), nullptr);
}

// On a display without OpenGL 2.0 the main window shows the editor's message on the backdrop's
// colour over its whole client area, and a click on a knob's value box opens no value entry.
// Runs alone, on a display that offers no OpenGL at all.
TEST_F(MainWindowTest, WithoutOpenGL2TheWindowSaysSoAndOpensNoValueEntry) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  HWND editor = EditorOf(window);
  ASSERT_NE(editor, nullptr);
  auto* graphics = dynamic_cast<gfx::IGfxWin*>(EditorGraphics());
  ASSERT_NE(graphics, nullptr);
  ASSERT_TRUE(graphics->CannotDraw()) << "this display offers OpenGL";
  EXPECT_EQ(ClientOf(window), WindowSizeOf(editor));
  RunProgramLoopFor(window, 300);
  // The backdrop's plain colour, the last of its shading, which a window that cannot draw shows.
  gfx::test::ExpectCannotDrawNotice(editor, gfx::Colour(255, 18, 25, 29));

  // The RATE knob's value box.
  POINT valueBox = {130, 490};
  MapWindowPoints(editor, nullptr, &valueBox, 1);
  SetCursorPos(valueBox.x, valueBox.y);
  const LPARAM place = MAKELPARAM(130, 490);
  PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, place);
  PostMessageW(editor, WM_LBUTTONUP, 0, place);
  RunProgramLoopFor(window, 300);
  EXPECT_EQ(graphics->GetControlInTextEntry(), nullptr);
}

HWND MakeDialogClassWindow(HWND parent, DWORD style, const wchar_t* title = L"") {
  return CreateWindowExW(0, L"#32770", title, style, 0, 0, 100, 100, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST(DialogForMessage, TheTopLevelDialogElseTheOutermostChildDialog) {
  HWND top = MakeDialogClassWindow(nullptr, WS_POPUP);
  HWND inner = MakeDialogClassWindow(top, WS_CHILD);
  HWND button = CreateWindowW(L"BUTTON", L"", WS_CHILD, 0, 0, 10, 10, inner, nullptr, nullptr, nullptr);
  EXPECT_EQ(DialogForMessage(button), top);
  EXPECT_EQ(DialogForMessage(top), top);

  HWND frame = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND outer = MakeDialogClassWindow(frame, WS_CHILD);
  HWND nested = MakeDialogClassWindow(outer, WS_CHILD);
  HWND edit = CreateWindowW(L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, nested, nullptr, nullptr, nullptr);
  EXPECT_EQ(DialogForMessage(edit), outer);
  EXPECT_EQ(DialogForMessage(frame), nullptr);
  DestroyWindow(top);
  DestroyWindow(frame);
}

}  // namespace
}  // namespace plugfw
