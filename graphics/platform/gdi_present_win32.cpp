/*
 * Detects Wine once per process and copies a rectangle of the GL framebuffer bound for reading
 * into a GDI device context. The copy clips the area to the framebuffer, reads it back as BGRA
 * into the caller's scratch buffer, and hands it to SetDIBitsToDevice as a bottom-up 32-bit DIB
 * placed at the same spot.
 */
#include "graphics/platform/gdi_present_win32.h"

#include <algorithm>

namespace plugfw::gfx {
namespace {

// Blue, green, red, alpha: the byte order of a 32-bit DIB.
constexpr GLenum kGLBgra = 0x80E1;
constexpr int32_t kBytesPerPixel = 4;

// An area wholly outside gives right <= left or bottom <= top, which the copy treats as nothing to
// do.
PixelRect ClipToFramebuffer(const PixelRect& area, int32_t width, int32_t height) {
  return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
          std::min(area.bottom, height)};
}

}  // namespace

bool RunningUnderWine() {
  // The local static runs the lookup once, on the first call, and is thread-safe to initialise.
  static const bool underWine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

bool CopyFramebufferToDc(const GLFunctions& gl, HDC dc, const PixelRect& area, int32_t width, int32_t height,
                         std::vector<uint8_t>& scratch) {
  const PixelRect clipped = ClipToFramebuffer(area, width, height);
  const int32_t columns = clipped.right - clipped.left;
  const int32_t rows = clipped.bottom - clipped.top;
  if (dc == nullptr || columns <= 0 || rows <= 0 || gl.ReadPixels == nullptr) return false;
  scratch.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows) * kBytesPerPixel);
  // GL counts rows from the bottom; a DIB of positive height does too.
  gl.PixelStorei(GL_PACK_ALIGNMENT, kBytesPerPixel);
  // Turns the top-left area into GL's bottom-up rows: top 10, bottom 30 in a buffer 100 high reads
  // 20 rows starting at row 70.
  gl.ReadPixels(clipped.left, height - clipped.bottom, columns, rows, kGLBgra, GL_UNSIGNED_BYTE,
                scratch.data());

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = columns;
  info.bmiHeader.biHeight = rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int copied =
      SetDIBitsToDevice(dc, clipped.left, clipped.top, static_cast<DWORD>(columns), static_cast<DWORD>(rows),
                        0, 0, 0, static_cast<UINT>(rows), scratch.data(), &info, DIB_RGB_COLORS);
  // SetDIBitsToDevice returns the scan lines it set; fewer than rows counts as failure.
  return copied == rows;
}

}  // namespace plugfw::gfx
