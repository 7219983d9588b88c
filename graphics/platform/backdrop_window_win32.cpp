#include "graphics/platform/backdrop_window_win32.h"

#include <algorithm>
#include <cmath>

namespace plugfw::gfx {
namespace {

constexpr const wchar_t* kClassName = L"PlugFwBackdrop";
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// Registered while any backdrop window of the process is open, like the editor's own class.
int openWindows = 0;

int Channel(int top, int bottom, float along) {
  return static_cast<int>(std::lround(static_cast<float>(top) + static_cast<float>(bottom - top) * along));
}

}  // namespace

LRESULT CALLBACK BackdropWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND: {
      const auto* backdrop =
          reinterpret_cast<const BackdropWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (backdrop != nullptr) backdrop->Paint(reinterpret_cast<HDC>(wParam));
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

COLORREF BackdropWindow::RowColour(int y) const {
  // Pixel centres, as the editor's own gradient is sampled.
  const float along =
      shadedHeight_ > 0.f ? std::min(1.f, (static_cast<float>(y) + 0.5f) / shadedHeight_) : 1.f;
  return RGB(Channel(top_.red, bottom_.red, along), Channel(top_.green, bottom_.green, along),
             Channel(top_.blue, bottom_.blue, along));
}

void BackdropWindow::Paint(HDC dc) const {
  RECT area = {};
  if (GetClipBox(dc, &area) == ERROR) GetClientRect(window_, &area);
  HGDIOBJ brush = GetStockObject(DC_BRUSH);
  // One fill for each run of rows of one colour: a few dozen over the whole shading.
  for (int y = area.top; y < area.bottom;) {
    const COLORREF colour = RowColour(y);
    int end = y + 1;
    while (end < area.bottom && RowColour(end) == colour) ++end;
    SetDCBrushColor(dc, colour);
    const RECT band = {area.left, y, area.right, end};
    FillRect(dc, &band, static_cast<HBRUSH>(brush));
    y = end;
  }
}

bool BackdropWindow::Open(HWND parent, HINSTANCE module, const Colour& top, const Colour& bottom) {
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
  top_ = top;
  bottom_ = bottom;
  shadedHeight_ = 0.f;
  window_ = CreateWindowExW(0, kClassName, L"", kStyle, 0, 0, 0, 0, parent, nullptr, module, nullptr);
  if (window_ == nullptr) {
    Close();
    return false;
  }
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void BackdropWindow::Cover(int width, int height, float shadedHeight) {
  if (window_ == nullptr) return;
  RECT client = {};
  GetClientRect(GetParent(window_), &client);
  if (shadedHeight != shadedHeight_) {
    // The editor zoomed: its shading spans other rows, though the parent may keep its size.
    shadedHeight_ = shadedHeight;
    InvalidateRect(window_, nullptr, TRUE);
  }
  // Below every sibling: the editor shows over it.
  SetWindowPos(window_, HWND_BOTTOM, 0, 0, std::max<int>(width, client.right),
               std::max<int>(height, client.bottom), SWP_NOACTIVATE);
}

void BackdropWindow::Close() {
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
  if (module_ == nullptr) return;
  if (--openWindows == 0) UnregisterClassW(kClassName, module_);
  module_ = nullptr;
}

}  // namespace plugfw::gfx
