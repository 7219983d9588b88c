#include "graphics/platform/backdrop_window_win32.h"

#include <algorithm>

namespace plugfw::gfx {
namespace {

constexpr const wchar_t* kClassName = L"PlugFwBackdrop";
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// Registered while any backdrop window of the process is open, like the editor's own class.
int openWindows = 0;

}  // namespace

LRESULT CALLBACK BackdropWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND: {
      RECT client = {};
      GetClientRect(window, &client);
      auto brush = reinterpret_cast<HBRUSH>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (brush != nullptr) FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool BackdropWindow::Open(HWND parent, HINSTANCE module, const Colour& colour) {
  Close();
  if (openWindows == 0) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &BackdropWindow::WindowProcedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  ++openWindows;
  module_ = module;
  brush_ = CreateSolidBrush(RGB(colour.red, colour.green, colour.blue));
  window_ = CreateWindowExW(0, kClassName, L"", kStyle, 0, 0, 0, 0, parent, nullptr, module, nullptr);
  if (window_ == nullptr) {
    Close();
    return false;
  }
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
  return true;
}

void BackdropWindow::Cover(int width, int height) {
  if (window_ == nullptr) return;
  RECT client = {};
  GetClientRect(GetParent(window_), &client);
  // Below every sibling: the editor shows over it.
  SetWindowPos(window_, HWND_BOTTOM, 0, 0, std::max<int>(width, client.right),
               std::max<int>(height, client.bottom), SWP_NOACTIVATE);
}

void BackdropWindow::Close() {
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
  if (brush_ != nullptr) DeleteObject(brush_);
  brush_ = nullptr;
  if (module_ == nullptr) return;
  if (--openWindows == 0) UnregisterClassW(kClassName, module_);
  module_ = nullptr;
}

}  // namespace plugfw::gfx
