#pragma once
// What an editor window shows where the editor cannot be drawn (a display without OpenGL 2.0):
// the editor's backdrop colour with a plain message in its middle, drawn with GDI alone.
// Windows-only header. UI thread.

#include <windows.h>

#include "graphics/colour.h"

namespace plugfw::gfx {

inline constexpr const wchar_t* kCannotDrawMessage =
    L"The editor cannot draw here: this display does not offer OpenGL 2.0.";

// Any thread. The message's colour: light on a dark backdrop, dark on a light one.
Colour CannotDrawTextColour(const Colour& backdrop);

// UI thread. Fills area of dc with backdrop and writes the message centred in it, in text of
// about 15 pixels times scale.
void DrawCannotDrawNotice(HDC dc, const RECT& area, const Colour& backdrop, float scale);

}  // namespace plugfw::gfx
