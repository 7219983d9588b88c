#pragma once
// Backdrop: the whole editor's background - a dark vertical gradient with faint scan lines,
// the product title, the rules and the two panels that hold the knob rows. Ignores the mouse.
// UI thread.

#include "graphics/control.h"

namespace halcyra {

// The gradient's first and last colours: beside the editor a window shows the same gradient,
// and below it the last colour.
inline constexpr plugfw::gfx::Colour kBackdropTopColour{255, 35, 35, 46};
inline constexpr plugfw::gfx::Colour kBackdropBottomColour{255, 18, 25, 29};

class Backdrop : public plugfw::gfx::IControl {
 public:
  Backdrop();
  ~Backdrop() override;

  void Draw(plugfw::gfx::IGfx& g) override;
};

}  // namespace halcyra
