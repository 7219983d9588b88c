#pragma once
// The window behind the editor that fills the rest of a parent the editor cannot fill (a host
// window of another shape, or beyond the editor's zoom range) with the editor's backdrop
// colour, so that no host background, black or stale pixel shows beside the editor. A plain
// GDI child of the parent, below the editor in the z-order, passing the pointer to the parent.
// Windows-only header. UI thread.

#include <windows.h>

#include "graphics/colour.h"

namespace plugfw::gfx {

class BackdropWindow {
 public:
  BackdropWindow() = default;
  ~BackdropWindow() { Close(); }
  BackdropWindow(const BackdropWindow&) = delete;
  BackdropWindow& operator=(const BackdropWindow&) = delete;

  // UI thread. Opens it in parent at the bottom of its children, in colour; false when it could
  // not be made (the editor then shows without it).
  bool Open(HWND parent, HINSTANCE module, const Colour& colour);
  // UI thread. Covers the parent from its origin: at least width x height pixels, and the
  // parent's whole client area. Nothing while closed.
  void Cover(int width, int height);
  void Close();
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HBRUSH brush_ = nullptr;
  HINSTANCE module_ = nullptr;
};

}  // namespace plugfw::gfx
