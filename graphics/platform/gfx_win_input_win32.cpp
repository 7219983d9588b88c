// IGfxWin's input: mouse, wheel, keys, touches and dropped files turned into the graphics
// context's events in editor units, the hover tooltip, and the cursor.

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <vector>

#include "graphics/control.h"
#include "graphics/platform/dropped_files_win32.h"
#include "graphics/platform/gfx_win_win32.h"
#include "graphics/platform/input_rules.h"
#include "graphics/platform/wide_text_win32.h"

namespace plugfw::gfx {
namespace {

// The buttons whose hold makes a move a drag; the middle button is not among them.
constexpr WPARAM kHeldButtons = MK_LBUTTON | MK_RBUTTON;
constexpr int kKeyStateBytes = 256;
// Room for the UTF-16 units ToUnicode may give for one key.
constexpr int kKeyTextUnits = 8;
constexpr int kTooltipMaxWidth = 250;

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

// Converts a message's client pixels to editor units by the backing scale and records the point as
// the last mouse position, which drags measure from and hiding the cursor keeps; at backing 2,
// pixel 300 becomes 150.
MouseState IGfxWin::MouseStateAt(LPARAM lParam, WPARAM wParam) {
  const float backing = GetBackingScale();
  MouseState state;
  state.x = static_cast<float>(GET_X_LPARAM(lParam)) / backing;
  state.y = static_cast<float>(GET_Y_LPARAM(lParam)) / backing;
  state.mod.leftButton = (wParam & MK_LBUTTON) != 0;
  state.mod.rightButton = (wParam & MK_RBUTTON) != 0;
  state.mod.shift = (wParam & MK_SHIFT) != 0;
  state.mod.control = (wParam & MK_CONTROL) != 0;
  // The message's flags carry no Alt, so it is read from the key state.
  state.mod.alt = KeyDown(VK_MENU);
  lastMouseX_ = state.x;
  lastMouseY_ = state.y;
  return state;
}

bool IGfxWin::NativeTextEntryInProgress() const {
  // True when a control is in text entry but GetTextEntryControl gives none; drags are then not
  // passed on.
  return GetControlInTextEntry() != nullptr && GetTextEntryControl() == nullptr;
}

void IGfxWin::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  // Only a touch the window also receives as touch input is dropped; a pen moves the mouse.
  if (IsDuplicateOfTouchInput(static_cast<uint64_t>(GetMessageExtraInfo()), touchRegistered_)) return;
  // With a left or right button held the move is a drag, taken only while this window holds the
  // capture and no native text entry runs.
  if (wParam & kHeldButtons) {
    if (GetCapture() != window_ || NativeTextEntryInProgress()) return;
    // Kept before MouseStateAt overwrites the last position.
    const float previousX = lastMouseX_;
    const float previousY = lastMouseY_;
    MouseState state = MouseStateAt(lParam, wParam);
    state.dX = state.x - previousX;
    state.dY = state.y - previousY;
    // A move that lands on the last position is not passed on as a drag step.
    if (state.dX == 0.f && state.dY == 0.f) return;
    MouseDragAll({state});
    // Back to where the drag began, so every step is measured from the same point.
    if (cursorLocked_) MoveMouseCursor(hiddenCursorX_, hiddenCursorY_);
    return;
  }
  const MouseState state = MouseStateAt(lParam, wParam);
  const int32_t previousIdx = GetMouseOverIdx();
  // When MouseOverAt declines nothing more happens; otherwise leave tracking is asked for again,
  // with hover when the hovered control changed.
  if (!MouseOverAt(state.x, state.y, state.mod)) return;
  TrackMouseLeave(GetMouseOverIdx() != previousIdx);
}

void IGfxWin::TrackMouseLeave(bool hoverChanged) {
  TRACKMOUSEEVENT tracking = {};
  tracking.cbSize = sizeof(tracking);
  tracking.dwFlags = TME_LEAVE;
  tracking.hwndTrack = window_;
  tracking.dwHoverTime = HOVER_DEFAULT;
  // Only a newly hovered control arms the tooltip: its index is kept for ShowTooltipOfArmedControl
  // and any tip still shown is emptied.
  if (TooltipsEnabled() && hoverChanged && GetMouseOverIdx() >= 0) {
    tracking.dwFlags |= TME_HOVER;
    tooltipControlIdx_ = GetMouseOverIdx();
    HideTooltip();
  }
  // Each TrackMouseEvent asks for one notice, so it is asked again on every move the hover check
  // accepts.
  TrackMouseEvent(&tracking);
}

void IGfxWin::OnButtonDown(WPARAM wParam, LPARAM lParam) {
  if (IsDuplicateOfTouchInput(static_cast<uint64_t>(GetMessageExtraInfo()), touchRegistered_)) return;
  HideTooltip();
  // While the edit box is open a press only tells its state; the controls do not hear it and
  // capture is not taken.
  if (editBox_.IsOpen()) {
    editBox_.State().EditorButtonDown();
    return;
  }
  // Focus brings key messages here; capture keeps the moves and the release coming while the
  // pointer is outside the window.
  SetFocus(window_);
  SetCapture(window_);
  MouseDownAll({MouseStateAt(lParam, wParam)});
}

void IGfxWin::OnButtonUp(UINT message, WPARAM wParam, LPARAM lParam) {
  // Released on every button up, whether or not this window held the capture.
  ReleaseCapture();
  MouseState state = MouseStateAt(lParam, wParam);
  // wParam holds the buttons still down, without the one just released: the controls hear
  // which one that was.
  if (message == WM_LBUTTONUP) state.mod.leftButton = true;
  if (message == WM_RBUTTONUP) state.mod.rightButton = true;
  MouseUpAll({state});
}

void IGfxWin::OnMiddleButtonUp(WPARAM wParam) {
  // The middle button's press took the capture and began edits; with no other button held
  // its release gives both back, so no edit stays open on the host.
  if (GetCapture() != window_ || (wParam & kHeldButtons) != 0) return;
  ReleaseCapture();
  ReleaseMouseCapture();
}

void IGfxWin::OnDoubleClick(WPARAM wParam, LPARAM lParam) {
  if (IsDuplicateOfTouchInput(static_cast<uint64_t>(GetMessageExtraInfo()), touchRegistered_)) return;
  const MouseState state = MouseStateAt(lParam, wParam);
  // Capture is taken only when a control takes the double click, so the drag that may follow
  // passes the capture check of OnMouseMove.
  if (MouseDoubleClick(state.x, state.y, state.mod)) SetCapture(window_);
}

void IGfxWin::OnWheel(WPARAM wParam, LPARAM lParam) {
  // A wheel turn while the edit box is open asks it to cancel and reaches no control.
  if (editBox_.IsOpen()) {
    editBox_.State().CancelRequested();
    return;
  }
  // The wheel's point is on the screen.
  POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(window_, &point);
  // The client point is packed back into an lParam so MouseStateAt reads it like a mouse message;
  // the key flags come from wParam's low word.
  const MouseState state = MouseStateAt(MAKELPARAM(point.x, point.y), GET_KEYSTATE_WPARAM(wParam));
  MouseWheel(state.x, state.y, state.mod, WheelNotches(static_cast<uint64_t>(wParam)));
}

LRESULT IGfxWin::OnKey(UINT message, WPARAM wParam, LPARAM lParam) {
  POINT point;
  // Key messages carry no point, so the cursor's current client position is used.
  GetCursorPos(&point);
  ScreenToClient(window_, &point);
  BYTE keyboard[kKeyStateBytes] = {};
  GetKeyboardState(keyboard);
  wchar_t units[kKeyTextUnits] = {};
  // Bits 16 to 23 of lParam hold the scan code.
  const UINT scanCode = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  // ToUnicode gives the key's text under the full keyboard state; its count is negative for a dead
  // key and zero for a key with no text.
  const int count = ToUnicode(static_cast<UINT>(wParam), scanCode, keyboard, units, kKeyTextUnits, 0);

  KeyEvent key;
  key.keyCode = static_cast<int32_t>(wParam);
  key.shift = KeyDown(VK_SHIFT);
  key.control = KeyDown(VK_CONTROL);
  key.alt = KeyDown(VK_MENU);
  // A key whose text does not convert, or one the editor does not handle, goes on to the root
  // window.
  if (KeyTextFromUtf16(reinterpret_cast<const uint16_t*>(units), count, key.utf8)) {
    const float backing = GetBackingScale();
    const float x = static_cast<float>(point.x) / backing;
    const float y = static_cast<float>(point.y) / backing;
    const bool handled = message == WM_KEYDOWN ? OnKeyDown(x, y, key) : OnKeyUp(x, y, key);
    if (handled) return 0;
  }
  return ForwardKeyToRoot(message, wParam, lParam);
}

LRESULT IGfxWin::ForwardKeyToRoot(UINT message, WPARAM wParam, LPARAM lParam) {
  // The host or the program sees the keys the editor leaves: once, never back to itself.
  HWND self = window_;
  HWND root = GetAncestor(self, GA_ROOT);
  // Forwarding stops at a window that is its own root and at a key that comes back while one is
  // being forwarded, which would otherwise recurse.
  if (forwardingKey_ || root == nullptr || root == self) return DefWindowProcW(self, message, wParam, lParam);
  forwardingKey_ = true;
  SendMessageW(root, message, wParam, lParam);
  // The host may have closed the editor on that key; then nothing of it may be touched.
  if (!IsWindow(self)) return 0;
  // Reset only once the window is known to live, since the flag belongs to this object.
  forwardingKey_ = false;
  return DefWindowProcW(self, message, wParam, lParam);
}

void IGfxWin::OnDropFiles(HDROP drop) {
  const DroppedFiles dropped = TakeDroppedFiles(drop);
  if (dropped.paths.empty()) return;  // a drop of nothing, or no drop at all
  const float backing = GetBackingScale();
  // The drop point is in client pixels, divided down to editor units.
  const float x = static_cast<float>(dropped.point.x) / backing;
  const float y = static_cast<float>(dropped.point.y) / backing;
  // One path goes to DropOnControl; more go to DropMultipleOnControl as pointers into dropped's
  // strings, which outlive the call.
  if (dropped.paths.size() == 1) {
    DropOnControl(dropped.paths.front().c_str(), x, y);
    return;
  }
  std::vector<const char*> paths;
  paths.reserve(dropped.paths.size());
  for (const std::string& path : dropped.paths) paths.push_back(path.c_str());
  DropMultipleOnControl(paths, x, y);
}

void IGfxWin::OnTouch(WPARAM wParam, LPARAM lParam) {
  // The low word of wParam counts the touch points.
  const UINT count = LOWORD(wParam);
  if (count == 0) return;
  auto* handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  // One TOUCHINPUT per point; past the zero check the handle is closed whether or not the read
  // succeeded.
  std::vector<TOUCHINPUT> inputs(count);
  if (GetTouchInputInfo(handle, count, inputs.data(), sizeof(TOUCHINPUT))) {
    const float backing = GetBackingScale();
    std::vector<TouchPoint> points;
    points.reserve(count);
    for (const TOUCHINPUT& input : inputs) {
      // Hundredths of a screen pixel.
      POINT point = {input.x / 100, input.y / 100};
      ScreenToClient(window_, &point);
      TouchPoint touch;
      touch.id = static_cast<int64_t>(input.dwID);
      touch.x = static_cast<float>(point.x) / backing;
      touch.y = static_cast<float>(point.y) / backing;
      // The contact width is used only when the mask marks it valid, zero otherwise.
      touch.contactRadius =
          (input.dwMask & TOUCHINPUTMASKF_CONTACTAREA) ? static_cast<float>(input.cxContact) : 0.f;
      // Down wins over up when both flags are set; anything else is a move.
      if (input.dwFlags & TOUCHEVENTF_DOWN) {
        touch.phase = TouchPoint::kDown;
      } else if (input.dwFlags & TOUCHEVENTF_UP) {
        touch.phase = TouchPoint::kUp;
      } else {
        touch.phase = TouchPoint::kMove;
      }
      points.push_back(touch);
    }
    // The lists touches_ gives are delivered downs first, then ups, then moves.
    const TouchLists lists = touches_.Take(points.data(), static_cast<int32_t>(points.size()));
    if (!lists.downs.empty()) MouseDownAll(lists.downs);
    if (!lists.ups.empty()) MouseUpAll(lists.ups);
    if (!lists.moves.empty()) MouseDragAll(lists.moves);
  }
  CloseTouchInputHandle(handle);
}

// The one tool of the editor's tooltip: the whole window.
TOOLINFOW IGfxWin::EditorTool(wchar_t* text) const {
  TOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_IDISHWND makes uId the window itself; TTF_SUBCLASS lets the tooltip watch the window's
  // mouse messages without their being relayed.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(window_);
  tool.lpszText = text;
  return tool;
}

void IGfxWin::CreateTooltips() {
  // ICC_TAB_CLASSES registers the tooltip class among others.
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             module_, nullptr);
  // Tooltips are switched off when their window cannot be made.
  if (tooltip_ == nullptr) {
    EnableTooltips(false);
    return;
  }
  // Topmost so the tip shows above the host's windows.
  SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The tool starts with no text; text is set only when a tip is shown.
  TOOLINFOW tool = EditorTool(nullptr);
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, kTooltipMaxWidth);
}

void IGfxWin::DestroyTooltips() {
  if (tooltip_ != nullptr) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
  tooltipShown_ = false;
  tooltipControlIdx_ = -1;
}

void IGfxWin::ShowTooltipOfArmedControl() {
  if (tooltip_ == nullptr) return;
  IControl* control = GetControl(tooltipControlIdx_);
  if (control == nullptr) return;
  const char* tip = control->GetTooltip();
  // A control without a tip gets empty text; text lives until SendMessageW returns, which is all
  // the tooltip needs of it here.
  std::wstring text = WideFromUtf8(tip != nullptr ? tip : "");
  TOOLINFOW tool = EditorTool(text.data());
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  tooltipShown_ = true;
}

void IGfxWin::HideTooltip() {
  // The tip is emptied by setting the tool's text to none; nothing is sent when no tip is shown.
  if (!tooltipShown_ || tooltip_ == nullptr) return;
  TOOLINFOW tool = EditorTool(nullptr);
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  tooltipShown_ = false;
}

void IGfxWin::GetMouseLocation(float& x, float& y) const {
  POINT point;
  GetCursorPos(&point);
  ScreenToClient(window_, &point);
  const float backing = GetBackingScale();
  x = static_cast<float>(point.x) / backing;
  y = static_cast<float>(point.y) / backing;
}

void IGfxWin::HideMouseCursor(bool hide, bool lock) {
  // A repeated call with the same hide does nothing, which keeps ShowCursor's display count
  // balanced.
  if (hide == cursorHidden_) return;
  if (hide) {
    // The position at hiding is where a locked cursor is held and where it returns when shown.
    hiddenCursorX_ = lastMouseX_;
    hiddenCursorY_ = lastMouseY_;
    ShowCursor(FALSE);
    cursorHidden_ = true;
    // A pen never locks, as MoveMouseCursor does not move it.
    cursorLocked_ = lock && !penInput_;
    return;
  }
  if (cursorLocked_) MoveMouseCursor(hiddenCursorX_, hiddenCursorY_);
  ShowCursor(TRUE);
  cursorHidden_ = false;
  cursorLocked_ = false;
}

void IGfxWin::MoveMouseCursor(float x, float y) {
  if (penInput_ || window_ == nullptr) return;
  const float backing = GetBackingScale();
  // Editor units back to pixels, rounded: 150.4 at backing 2 is 300.8, pixel 301.
  POINT point = {static_cast<LONG>(std::roundf(backing * x)), static_cast<LONG>(std::roundf(backing * y))};
  ClientToScreen(window_, &point);
  // The position is read back after the move, since the system may clip it, and becomes both the
  // last and the held position.
  if (!SetCursorPos(point.x, point.y)) return;
  POINT now;
  GetCursorPos(&now);
  ScreenToClient(window_, &now);
  lastMouseX_ = hiddenCursorX_ = static_cast<float>(now.x) / backing;
  lastMouseY_ = hiddenCursorY_ = static_cast<float>(now.y) / backing;
}

int32_t IGfxWin::SetMouseCursor(int32_t kind) {
  // Sets the system cursor for the kind, then returns what IGfx::SetMouseCursor gives for it.
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(SystemCursorIdOfKind(kind))));
  return IGfx::SetMouseCursor(kind);
}

}  // namespace plugfw::gfx
