#pragma once
// What an editor window shows, read as a person would see it on either road of the editor. Where
// frames go through GDI (Wine's road) that is the X screen. On the road Windows takes (see
// windows_road_win32.h) the GL context sits on the editor window and frames are shown with
// SwapBuffers; Wine shows no GL in a child window, so there the window's own GL framebuffer is
// read back, through a context of the test's on the window's device context. Links opengl32.

#include <windows.h>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/colour.h"
#include "tests/core/message_pump.h"
#include "tests/graphics/platform/windows_road_win32.h"
#include "tests/graphics/platform/x_screen_win32.h"

namespace plugfw::gfx::test {

class ShownPixels {
 public:
  // Reads the client area of window as it is shown; false when nothing could be read.
  bool Capture(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    return OnWindowsRoad() ? ReadFramebuffer(window, true) : ReadScreen(window);
  }

  // Reads the client area of window as the paints so far left it, painting nothing and
  // dispatching no message, so a paint that drew only part of the editor shows as it did: on
  // Wine's road the window's own pixels, which Wine hands to the X server as they are; on the
  // road Windows takes its GL framebuffer.
  bool CaptureAsPainted(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    if (OnWindowsRoad()) return ReadFramebuffer(window, false);
    HDC dc = GetDC(window);
    const bool read = dc != nullptr && ReadDc(dc, [&](HDC memory) {
                        return BitBlt(memory, 0, 0, width_, height_, dc, 0, 0, SRCCOPY) != FALSE;
                      });
    if (dc != nullptr) ReleaseDC(window, dc);
    return read;
  }

  // Reads the client area of window as the window prints itself (WM_PRINT): the editor copies
  // its main framebuffer, all it drew, whatever reached the screen.
  bool CapturePrint(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    HDC screen = GetDC(nullptr);
    const bool read = ReadDc(screen, [&](HDC memory) {
      SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
      return true;
    });
    ReleaseDC(nullptr, screen);
    return read;
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // The colour at a client pixel (opaque); transparent black outside the client area.
  Colour At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Colour(0, 0, 0, 0);
    const uint8_t* pixel = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return Colour(255, pixel[0], pixel[1], pixel[2]);
  }

 private:
  // Pixels that draw(memory) puts into a memory device context compatible with dc, of the
  // client area's size.
  template <typename Draw>
  bool ReadDc(HDC dc, Draw draw) {
    if (width_ <= 0 || height_ <= 0 || dc == nullptr) return false;
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool drawn = bits != nullptr && draw(memory);
    GdiFlush();
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    const auto* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; drawn && i < pixels_.size(); i += 4) {
      pixels_[i] = source[i + 2];  // blue, green, red, x in the DIB
      pixels_[i + 1] = source[i + 1];
      pixels_[i + 2] = source[i];
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return drawn;
  }

  bool ReadScreen(HWND window) {
    XScreen screen;
    if (!screen.Capture()) return false;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const Colour seen = screen.At(origin.x + x, origin.y + y);
        uint8_t* pixel = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
        pixel[0] = static_cast<uint8_t>(seen.red);
        pixel[1] = static_cast<uint8_t>(seen.green);
        pixel[2] = static_cast<uint8_t>(seen.blue);
      }
    }
    return true;
  }

  // SwapBuffers may exchange the buffers, leaving the frame before the last one in the back
  // buffer, so when asked to repaint the whole window is painted twice first and both hold the
  // frame shown. Without the repaint the back buffer is read as the last paint left it: Wine
  // draws a child window's GL offscreen, and its swap copies. It is read through a context of
  // the test's own, which leaves the editor's context alone.
  bool ReadFramebuffer(HWND window, bool repaint) {
    for (int paint = 0; repaint && paint < 2; ++paint)
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(window);
    HGLRC context = dc != nullptr ? wglCreateContext(dc) : nullptr;
    HDC savedDc = wglGetCurrentDC();
    HGLRC savedContext = wglGetCurrentContext();
    const bool current = context != nullptr && wglMakeCurrent(dc, context);
    if (current) {
      pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      std::vector<uint8_t> rows(pixels_.size());
      glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
      // GL counts rows from the bottom.
      const size_t stride = static_cast<size_t>(width_) * 4;
      for (int32_t y = 0; y < height_; ++y) {
        std::copy_n(rows.data() + (height_ - 1 - y) * stride, stride, pixels_.data() + y * stride);
      }
      wglMakeCurrent(savedDc, savedContext);
    }
    if (context != nullptr) wglDeleteContext(context);
    if (dc != nullptr) ReleaseDC(window, dc);
    return current;
  }

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> pixels_;  // red, green, blue, x; rows top-down
};

// A parent window's client area as a person sees it, with an editor window inside it: the X
// screen, and on the road Windows takes the editor window's own GL framebuffer at its place
// (Wine shows no GL in a child window there). Rows top-down.
class ShownClientArea {
 public:
  // False when nothing could be read.
  bool Capture(HWND parent, HWND editor) {
    RECT client = {};
    GetClientRect(parent, &client);
    width_ = client.right;
    height_ = client.bottom;
    XScreen screen;
    if (!screen.Capture()) return false;
    POINT origin = {0, 0};
    ClientToScreen(parent, &origin);
    pixels_.assign(static_cast<size_t>(width_) * height_, Colour());
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) pixels_[y * width_ + x] = screen.At(origin.x + x, origin.y + y);
    }
    if (!OnWindowsRoad() || editor == nullptr) return true;
    ShownPixels drawn;
    if (!drawn.Capture(editor)) return false;
    POINT place = {0, 0};
    MapWindowPoints(editor, parent, &place, 1);
    for (int32_t y = 0; y < drawn.Height(); ++y) {
      for (int32_t x = 0; x < drawn.Width(); ++x) {
        const int32_t parentX = place.x + x;
        const int32_t parentY = place.y + y;
        if (parentX >= 0 && parentY >= 0 && parentX < width_ && parentY < height_)
          pixels_[parentY * width_ + parentX] = drawn.At(x, y);
      }
    }
    return true;
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Opaque; transparent black outside the client area.
  Colour At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Colour(0, 0, 0, 0);
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Colour> pixels_;
};

// What goes through the X server (the screen on Wine's road) arrives when the server gets to it,
// which on a busy machine is a while after the paint. So a picture read from the screen is judged
// once it has arrived: look() reads and judges it, and is called again, with this thread's
// messages pumped in between, until it passes or the deadline has passed; then the last look's
// failure, which says what was seen. A picture that stays wrong fails. Pumping runs frame ticks:
// a test that judges a state before a tick reads what the paints left (CaptureAsPainted,
// CapturePrint), which needs no server, once.
inline constexpr DWORD kShownPictureDeadlineMs = 10000;
inline constexpr DWORD kBetweenLooksMs = 100;

template <typename Look>
::testing::AssertionResult UntilShown(Look look, DWORD deadlineMs = kShownPictureDeadlineMs) {
  const ULONGLONG start = GetTickCount64();
  for (int looks = 1;; ++looks) {
    ::testing::AssertionResult judged = look();
    const ULONGLONG waited = GetTickCount64() - start;
    if (judged) return judged;
    if (waited >= deadlineMs) {
      return ::testing::AssertionFailure()
             << judged.message() << " (still so after " << looks << " looks over " << waited << " ms)";
    }
    plugfw::test::PumpMessagesFor(kBetweenLooksMs);
  }
}

// One look: window's client area as shown against what it prints of itself, pixel by pixel within
// a step of rounding: the window's last column and row included, so a band of black or of another
// window's pixels counts.
inline ::testing::AssertionResult ShownAsPrinted(HWND window) {
  ShownPixels shown;
  ShownPixels printed;
  if (!shown.Capture(window) || !printed.CapturePrint(window))
    return ::testing::AssertionFailure() << "nothing could be read";
  int32_t differing = 0;
  int32_t firstX = -1;
  int32_t firstY = -1;
  for (int32_t y = 0; y < shown.Height(); ++y) {
    for (int32_t x = 0; x < shown.Width(); ++x) {
      const Colour a = shown.At(x, y);
      const Colour b = printed.At(x, y);
      if (std::abs(a.red - b.red) <= 2 && std::abs(a.green - b.green) <= 2 && std::abs(a.blue - b.blue) <= 2)
        continue;
      if (differing++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const Colour seen = shown.At(firstX, firstY);
  const Colour drawn = printed.At(firstX, firstY);
  return ::testing::AssertionFailure() << differing << " of " << shown.Width() * shown.Height()
                                       << " pixels shown differ from what the window "
                                       << "drew; the first at (" << firstX << ", " << firstY << "): shown ("
                                       << seen.red << ", " << seen.green << ", " << seen.blue << "), drawn ("
                                       << drawn.red << ", " << drawn.green << ", " << drawn.blue << ")";
}

// window shows what it drew, once the picture has arrived.
inline ::testing::AssertionResult ShownAsDrawn(HWND window) {
  return UntilShown([window] { return ShownAsPrinted(window); });
}

}  // namespace plugfw::gfx::test
