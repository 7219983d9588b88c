// The editor's words inside their controls, drawn with the embedded Roboto on the tests' GL context
// and judged by the pixels they light: every display text of every menu, every button's caption,
// every recipe name, the knobs' captions and values, and every help text in its strip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/button.h"
#include "editor/context_help.h"
#include "editor/editor_layout.h"
#include "editor/enum_menu.h"
#include "editor/help_texts.h"
#include "editor/knob.h"
#include "editor/knob_geometry.h"
#include "editor/palette.h"
#include "editor/preset_menu.h"
#include "effect/factory_recipes.h"
#include "effect/halcyra.h"
#include "effect/param_table.h"
#include "tests/editor/editor_on_canvas.h"

namespace halcyra {
namespace {

using plugfw::gfx::Blend;
using plugfw::gfx::IControl;
using plugfw::gfx::Rect;
using plugfw::gfx::TextStyle;
using plugfw::gfx::test::Pixels;
using plugfw::gfx::test::TestCanvasGfx;

// The renderer as the editor window has it, keeping every line of text it is asked to draw; one
// line may be left undrawn, so that the pixels it lights show against the same frame without it.
class TextKeepingGfx : public TestCanvasGfx {
 public:
  using TestCanvasGfx::TestCanvasGfx;

  struct DrawnText {
    std::string text;
    TextStyle style;
    Rect rect;
  };

  void DoDrawText(const TextStyle& style, const char* text, const Rect& bounds, const Blend* blend) override {
    const bool hidden = static_cast<int>(drawn.size()) == hiddenText;
    drawn.push_back({text, style, bounds});
    if (!hidden) TestCanvasGfx::DoDrawText(style, text, bounds, blend);
  }

  std::vector<DrawnText> drawn;
  int hiddenText = -1;  // counted in drawing order; -1 draws every line
};

// The pixels a line of text lights, in editor units (pixels at scale 1), edges included.
struct Ink {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(editor_.Open(1.f));
    gfx_ = editor_.gfx.get();
    plugin_ = editor_.plugin.get();
  }

  template <typename Control>
  std::vector<Control*> ControlsOf() const {
    std::vector<Control*> found;
    for (int32_t i = 0; i < gfx_->NControls(); ++i) {
      if (auto* typed = dynamic_cast<Control*>(gfx_->GetControl(i))) found.push_back(typed);
    }
    return found;
  }

  // Draws the control inside a frame, unclipped, without the line hiddenText; the lines of text
  // it drew.
  std::vector<TextKeepingGfx::DrawnText> TextsOf(IControl& control, bool fillBlack = false,
                                                 int hiddenText = -1) {
    const Rect editor(0.f, 0.f, Halcyra::kEditorWidth, Halcyra::kEditorHeight);
    gfx_->BeginFrame();
    gfx_->PathTransformReset(true);
    gfx_->PathClear();
    gfx_->SetClipRegion(editor);
    gfx_->SetCurrentClip(editor);
    if (fillBlack) gfx_->FillRect(plugfw::gfx::ColourBlack, editor);
    gfx_->drawn.clear();
    gfx_->hiddenText = hiddenText;
    control.Draw(*gfx_);
    gfx_->hiddenText = -1;
    gfx_->EndFrame();
    return gfx_->drawn;
  }

  Pixels Frame() {
    return plugfw::gfx::test::ReadFramebuffer(gfx_->MainFramebuffer()->framebuffer, Halcyra::kEditorWidth,
                                              Halcyra::kEditorHeight);
  }

  // The control drawn whole on black: its lines of text and the frame they light.
  struct Drawing {
    std::vector<TextKeepingGfx::DrawnText> texts;
    Pixels pixels;
  };
  Drawing DrawOnBlack(IControl& control) {
    std::vector<TextKeepingGfx::DrawnText> texts = TextsOf(control, true);
    return {std::move(texts), Frame()};
  }

  // The pixels the control's line `index` lights: where its whole frame differs from the same
  // frame drawn without that line.
  Ink InkOf(IControl& control, Drawing& whole, int index) {
    TextsOf(control, true, index);
    Pixels without = Frame();
    Pixels& with = whole.pixels;
    Ink ink{with.Width(), with.Height(), -1, -1};
    const size_t rowBytes = static_cast<size_t>(with.Width()) * 4;
    for (int y = 0; y < with.Height(); ++y) {
      // Rows the text does not reach are the same byte for byte; only the others are looked into.
      const size_t row = static_cast<size_t>(with.Height() - 1 - y) * rowBytes;
      if (std::memcmp(with.Data() + row, without.Data() + row, rowBytes) == 0) continue;
      for (int x = 0; x < with.Width(); ++x) {
        const auto a = with.At(x, y), b = without.At(x, y);
        if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
    return ink;
  }

  // Names the text and where its pixels stand when they leave the room; a pixel of antialiasing
  // may stand on the room's edge either side.
  ::testing::AssertionResult Inside(IControl& control, Drawing& whole, int index, const Rect& room) {
    const Ink ink = InkOf(control, whole, index);
    const auto& text = whole.texts.at(static_cast<size_t>(index));
    const bool inside = !ink.Empty() && ink.left >= static_cast<int>(room.left) - 1 &&
                        ink.right < static_cast<int>(room.right) + 1 &&
                        ink.top >= static_cast<int>(room.top) - 1 &&
                        ink.bottom < static_cast<int>(room.bottom) + 1;
    if (inside) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "\"" << text.text << "\" at size " << text.style.size;
    if (ink.Empty()) {
      out << " lights no pixel";
    } else {
      out << " lights columns " << ink.left << " .. " << ink.right << ", rows " << ink.top << " .. "
          << ink.bottom;
    }
    out << "; its room " << room.left << " .. " << room.right << ", " << room.top << " .. " << room.bottom;
    return ::testing::AssertionFailure() << out.str();
  }

  test::EditorOnCanvas<TextKeepingGfx> editor_;
  TextKeepingGfx* gfx_ = nullptr;
  Halcyra* plugin_ = nullptr;
};

// The chevron's left end, as a musician sees the box: 18 units in from its right.
constexpr float kChevronReach = 18.f;

TEST_F(TextFitTest, EveryMenuValueStaysLeftOfItsChevron) {
  int32_t checked = 0;
  for (EnumMenu* menu : ControlsOf<EnumMenu>()) {
    const int32_t paramIdx = menu->GetParamIdx(0);
    plugfw::IParam* param = plugin_->GetParam(paramIdx);
    const Rect box = menu->BoxRect();
    const Rect room(box.left, box.top, box.right - kChevronReach, box.bottom);
    for (auto value = static_cast<int32_t>(param->Min()); value <= static_cast<int32_t>(param->Max());
         ++value) {
      param->Set(value);
      Drawing drawing = DrawOnBlack(*menu);
      ASSERT_FALSE(drawing.texts.empty());
      // The caption comes first when there is one; the value is the last line drawn.
      EXPECT_TRUE(Inside(*menu, drawing, static_cast<int>(drawing.texts.size()) - 1, room))
          << ParamName(paramIdx) << " = " << ParamValueLabel(paramIdx, value);
      EXPECT_FALSE(drawing.texts.back().text.empty());
      ++checked;
    }
    param->Set(param->GetDefault());
  }
  EXPECT_GT(checked, 100);
}

TEST_F(TextFitTest, EveryCaptionStaysInsideItsControl) {
  for (Button* button : ControlsOf<Button>()) {
    Rect room = button->GetRect().Padded(-1.f);  // inside the outline
    // A toggle's text stays clear of its lamp, 12.5 units in from the left.
    if (button->Kind() == ButtonKind::kToggle) room.left = button->GetRect().left + 12.5f;
    for (int flip = 0; flip < (button->Kind() == ButtonKind::kBank ? 2 : 1); ++flip) {
      if (flip == 1) plugin_->SwapBanks();  // "B" as well as "A"
      Drawing drawing = DrawOnBlack(*button);
      ASSERT_EQ(drawing.texts.size(), 1u) << button->Caption();
      EXPECT_TRUE(Inside(*button, drawing, 0, room));
    }
  }
  for (EnumMenu* menu : ControlsOf<EnumMenu>()) {
    Drawing drawing = DrawOnBlack(*menu);
    if (drawing.texts.size() == 2) {
      EXPECT_TRUE(Inside(*menu, drawing, 0, menu->GetRect()));
    }
  }
}

TEST_F(TextFitTest, EveryRecipeNameStaysLeftOfTheRecipeChevron) {
  PresetMenu* menu = ControlsOf<PresetMenu>().at(0);
  const Rect room(747.f, 40.f, 993.f, 82.f);
  for (int32_t recipe = 0; recipe < kFactoryRecipeCount; ++recipe) {
    plugin_->RecallRecipe(recipe);
    Drawing drawing = DrawOnBlack(*menu);
    ASSERT_EQ(drawing.texts.size(), 1u);
    EXPECT_TRUE(Inside(*menu, drawing, 0, room)) << FactoryRecipes()[recipe].name;
  }
}

TEST_F(TextFitTest, EveryKnobCaptionAndValueStaysInsideItsKnob) {
  for (Knob* knob : ControlsOf<Knob>()) {
    plugfw::IParam* param = plugin_->GetParam(knob->GetParamIdx(0));
    const KnobGeometry geometry = MeasureKnob(knob->GetRect());
    // The caption stays as it is at every value: it is judged once, at the default drawn last.
    for (const double value : {param->Min(), param->Max(), param->GetDefault()}) {
      param->Set(value);
      Drawing drawing = DrawOnBlack(*knob);
      ASSERT_EQ(drawing.texts.size(), 2u);
      if (value == param->GetDefault()) {
        EXPECT_TRUE(Inside(*knob, drawing, 0, knob->GetRect()));
      }
      EXPECT_TRUE(Inside(*knob, drawing, 1, geometry.valueBox.Padded(-1.f)))
          << param->Name() << " = " << value;
    }
    param->Set(param->GetDefault());
  }
}

// Every help text the editor writes into its strip: the views' own and every parameter's.
std::set<std::string> EveryHelpText() {
  std::set<std::string> texts;
  for (const HelpMessage& message : {kStartHelp, kPageHelp, kBankHelp, kRecipeMenuHelp, kVoiceFieldHelp,
                                     kVoicePressHelp, kBrandHelp, kInvalidValueHelp}) {
    texts.insert(message.text);
  }
  for (int32_t p = 0; p < kParamCount; ++p) texts.insert(ParamHelpText(p));
  texts.erase("");
  return texts;
}

// The pixels of the strip's words, read back unclipped: none may stand where the strip would cut
// them, above it (the knob panel) or below it (the footer's rule), and every word is drawn.
TEST_F(TextFitTest, EveryHelpTextFitsItsStripWhole) {
  ContextHelp* help = ControlsOf<ContextHelp>().at(0);
  const Rect strip = help->GetRect();
  const std::set<std::string> texts = EveryHelpText();
  EXPECT_GT(texts.size(), 50u);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    editor_.layout.view->SetHelp(kVoicePressHelp.title, text.c_str());
    const auto rows = TextsOf(*help, true);
    const Pixels pixels = Frame();
    int top = Halcyra::kEditorHeight, bottom = -1, left = Halcyra::kEditorWidth, right = -1;
    for (int y = 0; y < pixels.Height(); ++y) {
      for (int x = 0; x < pixels.Width(); ++x) {
        if (pixels.At(x, y).r == 0) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    EXPECT_GE(top, static_cast<int>(strip.top) - 1);
    EXPECT_LT(bottom, static_cast<int>(strip.bottom) + 1);
    EXPECT_GE(left, static_cast<int>(strip.left) - 1);
    EXPECT_LT(right, static_cast<int>(strip.right) + 1);
    // Nothing lost: the rows after the title hold the text's words in order.
    std::string words;
    for (size_t k = 1; k < rows.size(); ++k) words += (k > 1 ? " " : "") + rows[k].text;
    EXPECT_EQ(words, text);
  }
}

}  // namespace
}  // namespace halcyra
