// The editor window's input under Wine, run in a prefix whose display has 144 DPI and on an X
// display with a French keyboard: the first tick takes the editor from the whole scale it opens
// at to 1.5, and every message then reaches the test controls in editor units.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/text_entry_control.h"
#include "tests/graphics/platform/editor_window_fixture_win32.h"

namespace plugfw::gfx {
namespace {

using test::ControlEvent;
using test::EditorHost;
using test::kBlueBounds;

// The prefix's 144 DPI over the 96 of scale 1; after SetUp every client pixel is divided by it, so
// pixel (75, 60) reaches a control as editor units (50, 40).
constexpr float kScale = 1.5f;

// Client pixels packed as mouse messages carry them, x in the low word and y in the high; these
// are window pixels, not editor units.
LPARAM Pixels(int x, int y) { return MAKELPARAM(x, y); }

class EditorInput : public testing::Test {
 protected:
  // Waiting for the first tick's switch to 1.5 keeps the scale from changing under a test, so
  // every unit the tests expect is a pixel divided by 1.5.
  void SetUp() override {
    window_ = host_.Open();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return host_.Gfx()->GetScreenScale() == kScale; }))
        << "the display's 144 DPI";
  }

  // SendMessageW runs the window procedure before returning, so a control's events are recorded by
  // the time Send returns, with no pumping.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(window_, message, wParam, lParam);
  }
  // The cursor over a pixel of the editor, where keys are dispatched.
  void PutCursorAt(int x, int y) {
    // SetCursorPos takes screen coordinates, hence the conversion from the editor's client pixel.
    POINT point = {x, y};
    ClientToScreen(window_, &point);
    SetCursorPos(point.x, point.y);
  }
  // The lParam of a real keystroke: repeat count 1 in bits 0 to 15 and the layout's scan code from
  // bit 16; a release also sets bit 30 (key was down) and bit 31 (going up).
  LRESULT Key(UINT message, UINT virtualKey) {
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    LPARAM lParam = 1 | (static_cast<LPARAM>(scanCode) << 16);
    if (message == WM_KEYUP) lParam |= 0xC0000000;
    return Send(message, virtualKey, lParam);
  }
  void Wheel(short delta, int x, int y) {
    // WM_MOUSEWHEEL, unlike the button messages, carries the cursor in screen coordinates, so the
    // client pixel is converted first.
    POINT point = {x, y};
    ClientToScreen(window_, &point);
    // The delta rides in wParam's high word; the cast to WORD keeps a negative delta's bits, and
    // the low word of zero means no keys are held.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(point.x, point.y));
  }

  EditorHost host_;
  HWND window_ = nullptr;
};

// Opened without pumping, the window is 300 x 200 pixels at scale 1; one tick later it is 300 x
// 1.5 = 450 by 200 x 1.5 = 300.
TEST(EditorAt144Dpi, OpensAtTheWholeScaleAndTheFirstTickSwitchesToOneAndAHalf) {
  EditorHost host;
  // Opened without pumping, so the first tick has not come yet.
  HWND window = static_cast<HWND>(host.Delegate().OpenEditorWindow(host.Parent()));
  ASSERT_NE(window, nullptr);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, test::kEditorWidth) << "opened at scale 1";
  EXPECT_EQ(host.Gfx()->GetScreenScale(), 1.f);
  ASSERT_TRUE(host.WaitForTicks(1));
  EXPECT_EQ(host.Gfx()->GetScreenScale(), kScale);
  EXPECT_EQ(host.Gfx()->GetPlatformWindowScale(), kScale);
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 450);
  EXPECT_EQ(client.bottom, 300);
}

TEST_F(EditorInput, APressDragAndReleaseReachTheControlInEditorUnits) {
  test::RecordingControl& red = *host_.Red();
  Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Pixels(75, 60));
  // The press takes the capture, so a drag keeps reaching the editor outside it until the release
  // gives it back.
  EXPECT_EQ(GetCapture(), window_);
  Send(WM_MOUSEMOVE, MK_LBUTTON, Pixels(90, 75));
  Send(WM_MOUSEMOVE, MK_LBUTTON, Pixels(90, 75));  // no movement: dropped
  // Traced: pixels (90, 75) are units (60, 50), 10 and 10 from the press at (50, 40); the repeat
  // at (90, 75) moves nothing; (96, 72) is (64, 48), a step of 4 and -2.
  Send(WM_MOUSEMOVE, MK_LBUTTON, Pixels(96, 72));
  Send(WM_LBUTTONUP, 0, Pixels(96, 72));
  EXPECT_EQ(GetCapture(), nullptr);

  ASSERT_EQ(red.Kinds(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
  const ControlEvent& down = red.events[0];
  EXPECT_FLOAT_EQ(down.x, 50.f);
  EXPECT_FLOAT_EQ(down.y, 40.f);
  EXPECT_TRUE(down.mod.leftButton);
  EXPECT_TRUE(down.mod.shift);
  EXPECT_FALSE(down.mod.rightButton);
  const ControlEvent& drag = red.events[1];
  EXPECT_FLOAT_EQ(drag.x, 60.f);
  EXPECT_FLOAT_EQ(drag.dX, 10.f);
  EXPECT_FLOAT_EQ(drag.dY, 10.f);
  EXPECT_FLOAT_EQ(red.events[2].dX, 4.f);
  EXPECT_FLOAT_EQ(red.events[2].dY, -2.f);
  EXPECT_FLOAT_EQ(red.events[3].x, 64.f);
  EXPECT_TRUE(red.events[3].mod.leftButton) << "the release names the button released";
  // The layout binds the red control to parameter 0, so the press and release bracket an edit of
  // that parameter.
  EXPECT_TRUE(host_.Delegate().GestureFaults().empty()) << "the press's edit was begun and ended";
}

TEST(EditorTextEntry, AReleaseEndsTheSelectionWhereTheButtonWasReleased) {
  EditorHost host;
  host.AttachTextEntryAtLayout();
  HWND window = host.Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return host.Gfx()->GetScreenScale() == kScale; }));
  IGfx& gfx = *host.Gfx();
  // The entry opens over the blue control with ten characters; the blue control starts at x = 140
  // units.
  gfx.CreateTextEntry(host.Blue(), TextStyle(), kBlueBounds, "0123456789", 0);
  ITextEntryControl* entry = gfx.GetTextEntryControl();
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->IsEditing());
  // Ten units a character, so positions do not hang on a font.
  entry->GetEngine().SetMeasure(
      [](const char* text) { return 10.f * static_cast<float>(std::strlen(text)); });

  // Pressed on a character, dragged across two more and released further on without a move in
  // between, with the messages Windows sends: the release's wParam no longer holds the button.
  const int y = static_cast<int>(140 * kScale);
  // Pressed at 185 units; the drag to 205 covers 20 units, two characters at ten units each, and
  // the release at 235 covers 30 more, three characters.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, Pixels(static_cast<int>(185 * kScale), y));
  const int32_t pressed = entry->GetCursor();
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, Pixels(static_cast<int>(205 * kScale), y));
  const int32_t dragged = entry->GetCursor();
  ASSERT_EQ(dragged, pressed + 2);
  SendMessageW(window, WM_LBUTTONUP, 0, Pixels(static_cast<int>(235 * kScale), y));
  EXPECT_EQ(entry->GetCursor(), dragged + 3) << "the release is the drag's last step";
  EXPECT_EQ(entry->GetSelectionStart(), pressed);
  EXPECT_TRUE(entry->CaretVisible());
}

TEST_F(EditorInput, TheMiddleButtonsReleaseGivesBackTheCaptureAndTheEdit) {
  // Pixel (75, 60) is units (50, 40), inside the red control, which is bound to parameter 0.
  Send(WM_MBUTTONDOWN, MK_MBUTTON, Pixels(75, 60));
  EXPECT_EQ(GetCapture(), window_);
  EXPECT_TRUE(host_.Delegate().GestureOpen(0)) << "the press began an edit of the red control's parameter";
  Send(WM_MBUTTONUP, 0, Pixels(75, 60));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(host_.Delegate().GestureOpen(0));
  EXPECT_TRUE(host_.Delegate().GestureFaults().empty());
}

TEST_F(EditorInput, ARightPressOnAnUnboundControlIsAPress) {
  // Pixel (300, 210) is units (200, 140), inside the blue control's (140, 100, 280, 180), which
  // the layout binds to no parameter.
  Send(WM_RBUTTONDOWN, MK_RBUTTON, Pixels(300, 210));
  Send(WM_RBUTTONUP, 0, Pixels(300, 210));
  ASSERT_EQ(host_.Blue()->Kinds(), (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(host_.Blue()->events[0].mod.rightButton);
  EXPECT_TRUE(host_.Blue()->events[1].mod.rightButton);
  EXPECT_FALSE(host_.Blue()->events[1].mod.leftButton);
  EXPECT_FLOAT_EQ(host_.Blue()->events[0].x, 200.f);
}

TEST_F(EditorInput, TheWheelTurnsInWholeNotches) {
  // Expected in whole notches of 120: 60 gives 0, -240 gives -2 and 120 gives 1; the half notch
  // still arrives, with delta 0.
  Wheel(60, 300, 210);    // half a notch of a fine wheel
  Wheel(-240, 300, 210);  // two notches down
  Wheel(120, 300, 210);
  const std::vector<ControlEvent>& events = host_.Blue()->events;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].delta, 0.f);
  EXPECT_EQ(events[1].delta, -2.f);
  EXPECT_EQ(events[2].delta, 1.f);
  EXPECT_FLOAT_EQ(events[2].x, 200.f);
  EXPECT_FLOAT_EQ(events[2].y, 140.f);
}

TEST_F(EditorInput, ADoubleClickReachesTheControlAndTakesTheCapture) {
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, Pixels(300, 210));
  ASSERT_EQ(host_.Blue()->Kinds(), std::vector<std::string>{"double"});
  EXPECT_FLOAT_EQ(host_.Blue()->events[0].x, 200.f);
  EXPECT_FLOAT_EQ(host_.Blue()->events[0].y, 140.f);
  // The button-up that follows gives the capture back, so it does not reach into the next test.
  EXPECT_EQ(GetCapture(), window_);
  Send(WM_LBUTTONUP, 0, Pixels(300, 210));
}

TEST_F(EditorInput, KeysCarryTheirCharacterAsUtf8) {
  PutCursorAt(300, 210);
  // The blue control takes keys, so the window returns 0 for them.
  EXPECT_EQ(Key(WM_KEYDOWN, 'A'), 0);
  EXPECT_EQ(Key(WM_KEYUP, 'A'), 0);
  // On the French layout the key of the digit 2 gives é.
  Key(WM_KEYDOWN, '2');
  const std::vector<ControlEvent>& events = host_.Blue()->events;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, "keydown");
  EXPECT_EQ(events[0].key.keyCode, 'A');
  EXPECT_STREQ(events[0].key.utf8, "a");
  EXPECT_EQ(events[1].kind, "keyup");
  EXPECT_STREQ(events[2].key.utf8, "\xC3\xA9");
  EXPECT_FLOAT_EQ(events[2].x, 200.f) << "at the cursor, in editor units";
}

LRESULT CALLBACK CountKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window procedure has no closure, so CountKeys reads its count and target from these globals,
// reset before each use.
int keysAtRoot = 0;
HWND childOfRoot = nullptr;

TEST_F(EditorInput, AKeyNoControlTakesGoesToTheRootWindowOnce) {
  host_.Blue()->takeKeys = false;
  // The root is the shared parent every EditorHost opens in; the assertion shows the editor is a
  // child of it.
  HWND root = GetAncestor(window_, GA_ROOT);
  ASSERT_NE(root, window_);
  // The root hands the key straight back to the editor, as a careless host might.
  const WNDPROC original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(root, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountKeys)));
  childOfRoot = window_;
  keysAtRoot = 0;
  PutCursorAt(300, 210);
  Key(WM_KEYDOWN, 'B');
  // Put back before the expectations, so the shared parent, which lives for the whole program,
  // does not keep counting keys in later tests.
  SetWindowLongPtrW(root, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  EXPECT_EQ(keysAtRoot, 1);
  // One key at the root shows the key it handed back was not passed up a second time, which would
  // recurse between the two windows.
  EXPECT_EQ(host_.Blue()->events.size(), 2u) << "once from the window, once back from the root";
}

// Hands each key-down straight back to the editor, synchronously; everything else goes to
// DefWindowProcW, the shared parent class's own procedure.
LRESULT CALLBACK CountKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    ++keysAtRoot;
    return SendMessageW(childOfRoot, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(EditorInput, ALockedCursorReturnsToWhereItWasHidden) {
  test::RecordingControl& red = *host_.Red();
  red.onMouseDown = [](IGfx& gfx) { gfx.HideMouseCursor(true, true); };
  red.onMouseUp = [](IGfx& gfx) { gfx.HideMouseCursor(false); };
  PutCursorAt(75, 60);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, Pixels(75, 60));
  // A move of 15 pixels right from (75, 60) is a drag of 10 units; the locked cursor is then put
  // back at the pixel where it was hidden.
  Send(WM_MOUSEMOVE, MK_LBUTTON, Pixels(90, 66));
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(window_, &cursor);
  EXPECT_EQ(cursor.x, 75);
  EXPECT_EQ(cursor.y, 60);
  // Measured from (75, 60) again, (81, 63) is 6 and 3 pixels, so 4 and 2 units.
  Send(WM_MOUSEMOVE, MK_LBUTTON, Pixels(81, 63));
  Send(WM_LBUTTONUP, 0, Pixels(81, 63));
  ASSERT_EQ(red.Kinds(), (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_FLOAT_EQ(red.events[1].dX, 10.f);
  EXPECT_FLOAT_EQ(red.events[2].dX, 4.f) << "each step measured from where the cursor was hidden";
  EXPECT_FLOAT_EQ(red.events[2].dY, 2.f);
  GetCursorPos(&cursor);
  ScreenToClient(window_, &cursor);
  EXPECT_EQ(cursor.x, 75) << "shown again where it was hidden";
  EXPECT_EQ(cursor.y, 60);
}

// A CF_HDROP block as the shell hands it over: the header, then the paths, each terminated,
// and one more terminator.
HDROP MakeDrop(const std::vector<std::wstring>& paths, POINT point) {
  // One unit for the closing terminator, and each path's length plus its own; "C:\a.wav" alone
  // gives 1 + 9 = 10 units, 20 bytes after the header.
  size_t units = 1;
  for (const std::wstring& path : paths) units += path.size() + 1;
  const size_t bytes = sizeof(DROPFILES) + units * sizeof(wchar_t);
  // Zeroed memory supplies the list's final terminator and the header fields not set below.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset from the header's start to the first path, here right after the header.
  header->pFiles = sizeof(DROPFILES);
  header->pt = point;
  // The paths are UTF-16, so a reader takes them as wide strings.
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(header) + sizeof(DROPFILES));
  for (const std::wstring& path : paths) {
    std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    text += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(EditorInput, DroppedFilesArriveWhole) {
  Send(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\Samples\\Caf\u00e9.wav"}, {300, 210})), 0);
  std::wstring longPath = L"C:\\";
  while (longPath.size() < 1100) longPath += L"\u00e9chantillons\\";
  longPath += L"end.aif";
  Send(WM_DROPFILES,
       reinterpret_cast<WPARAM>(MakeDrop({L"C:\\a.wav", longPath, L"D:\\\u266a.flac"}, {300, 210})), 0);

  const std::vector<ControlEvent>& events = host_.Blue()->events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, "drop");
  EXPECT_EQ(events[0].paths, std::vector<std::string>{"C:\\Samples\\Caf\xC3\xA9.wav"});
  EXPECT_FLOAT_EQ(events[0].x, 200.f);
  EXPECT_EQ(events[1].kind, "drops");
  ASSERT_EQ(events[1].paths.size(), 3u);
  EXPECT_EQ(events[1].paths[0], "C:\\a.wav");
  const std::string& whole = events[1].paths[1];
  EXPECT_GT(whole.size(), 1024u) << "longer than the old 1024-byte cut";
  EXPECT_EQ(whole.substr(whole.size() - 8), "\\end.aif");
  EXPECT_EQ(events[1].paths[2], "D:\\\xE2\x99\xAA.flac");
}

TEST_F(EditorInput, ADropOfNoFileOrNoDropAtAllReachesNoControl) {
  Send(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({}, {300, 210})), 0);
  Send(WM_DROPFILES, 0x1230, 0);  // a handle that does not lock: another process's, or none
  for (const ControlEvent& event : host_.Blue()->events) {
    // rfind at position 0 tests for a prefix, so this catches both "drop" and "drops".
    EXPECT_NE(event.kind.rfind("drop", 0), 0u) << event.kind;
  }
}

TEST_F(EditorInput, TheCursorKindIsTheEditorsOwn) {
  host_.Gfx()->SetMouseCursor(11);
  // HTCLIENT in the low word asks the window to set the cursor for its client area, where the
  // editor's own kind applies.
  Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  // SetMouseCursor returns the kind it replaces, so setting 0 both restores the default and
  // confirms 11 was kept.
  EXPECT_EQ(host_.Gfx()->SetMouseCursor(0), 11);
}

}  // namespace
}  // namespace plugfw::gfx
