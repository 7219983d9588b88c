/*
 * Paints the notice for a window the editor cannot draw in: a solid backdrop fill, then the
 * message in a font scaled from 15 pixels, in a text colour picked by the backdrop's brightness,
 * wrapped to the area and centred vertically. The brush, font, background mode and text colour it
 * sets on the dc are deleted or put back before it returns.
 */
#include "graphics/platform/cannot_draw_notice_win32.h"

#include <cmath>

namespace plugfw::gfx {
namespace {

constexpr float kTextPixels = 15.f;
constexpr int kMarginPixels = 12;
constexpr Colour kLightText{255, 236, 236, 236};
constexpr Colour kDarkText{255, 24, 24, 24};

COLORREF ToColorRef(const Colour& colour) {
  return RGB(static_cast<BYTE>(colour.red), static_cast<BYTE>(colour.green), static_cast<BYTE>(colour.blue));
}

}  // namespace

Colour CannotDrawTextColour(const Colour& backdrop) {
  // Rec. 601 luma.
  const int luma = (299 * backdrop.red + 587 * backdrop.green + 114 * backdrop.blue) / 1000;
  return luma < 128 ? kLightText : kDarkText;
}

void DrawCannotDrawNotice(HDC dc, const RECT& area, const Colour& backdrop, float scale) {
  if (dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(ToColorRef(backdrop));
  if (brush != nullptr) {
    FillRect(dc, &area, brush);
    DeleteObject(brush);
  }
  // A non-positive scale counts as 1; scale 1.5 gives 22.5, rounded to 23 pixels, passed negative
  // so the font is sized by its character height.
  const int height = static_cast<int>(std::lround(kTextPixels * (scale > 0.f ? scale : 1.f)));
  HFONT font =
      CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
  // Without a font the dc's current one writes the message, and nothing is put back afterwards.
  HGDIOBJ previousFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = SetTextColor(dc, ToColorRef(CannotDrawTextColour(backdrop)));

  // Broken into lines to the area's width, the block centred both ways.
  RECT text = {area.left + kMarginPixels, area.top, area.right - kMarginPixels, area.bottom};
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  RECT measured = text;
  // DT_CALCRECT draws nothing: it only grows measured's bottom to the height of the wrapped block.
  DrawTextW(dc, kCannotDrawMessage, -1, &measured, format | DT_CALCRECT);
  const int blockHeight = measured.bottom - measured.top;
  // A block taller than the area gets a negative offset and starts above it: area 100 high, block
  // 140, top is 20 above the area.
  text.top = area.top + (area.bottom - area.top - blockHeight) / 2;
  text.bottom = text.top + blockHeight;
  DrawTextW(dc, kCannotDrawMessage, -1, &text, format);

  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  if (previousFont != nullptr) SelectObject(dc, previousFont);
  if (font != nullptr) DeleteObject(font);
}

}  // namespace plugfw::gfx
