#pragma once
// The window behind the editor that fills the rest of a parent the editor cannot fill (a host
// window of another shape, or beyond the editor's zoom range) with the editor's backdrop, so
// that no host background, black or stale pixel shows beside the editor. Beside the editor it
// continues the editor's vertical shading row by row, so that the two read as one surface; below
// the editor it shows the shading's last colour. A plain GDI child of the parent, below the
// editor in the z-order, passing the pointer to the parent. Windows-only header. UI thread.

#include <windows.h>

#include "graphics/colour.h"

namespace plugfw::gfx {

class BackdropWindow {
 public:
  BackdropWindow() = default;
  ~BackdropWindow() { Close(); }
  BackdropWindow(const BackdropWindow&) = delete;
  BackdropWindow& operator=(const BackdropWindow&) = delete;

  // UI thread. Opens it in parent at the bottom of its children, shaded from top to bottom;
  // false when it could not be made (the editor then shows without it).
  bool Open(HWND parent, HINSTANCE module, const Colour& top, const Colour& bottom);
  // UI thread. Covers the parent from its origin: at least width x height pixels, and the
  // parent's whole client area; the shading spans the editor's shadedHeight pixels from the
  // parent's top. Nothing while closed.
  void Cover(int width, int height, float shadedHeight);
  void Close();
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc) const;
  // The colour of pixel row y: the shading at the row's centre, the bottom colour below it.
  COLORREF RowColour(int y) const;

  HWND window_ = nullptr;
  HINSTANCE module_ = nullptr;
  Colour top_;
  Colour bottom_;
  float shadedHeight_ = 0.f;
};

}  // namespace plugfw::gfx
