// The signal display against crafted records on the recording graphics context, and against the
// real engine running a tone through the plug-in.

#include "editor/signal_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/math_constants.h"
#include "editor/palette.h"
#include "effect/analyser.h"
#include "effect/halcyra.h"
#include "tests/editor/drawn_shapes.h"
#include "tests/editor/snapshot_feed.h"
#include "tests/graphics/support/recording_gfx.h"
#include "tests/graphics/support/test_clock.h"

namespace halcyra::test {
namespace {

using plugfw::gfx::Colour;
using plugfw::gfx::Rect;
using plugfw::gfx::TextAlign;
using plugfw::gfx::test::RecordingGfx;
using plugfw::gfx::test::ScopedTestClock;

// Quiet NaN fed into records and meters, to show that non-finite fields are drawn as a fallback
// and never used as coordinates.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Stroke colour of the scope trace; StrokedLines finds the trace by this colour and a thickness of
// 1.
constexpr Colour kScopeTrace{130, 166, 150, 230};
// Stroke thickness of both spectrum curves; with BlueColour it picks out the input curve, with
// TealColour the output curve.
constexpr float kCurveThickness = 1.2f;
// Spectrum plot box: left 757, top 143, right 1065, bottom 245, so 308 units wide and 102 tall; it
// is also the rect of the waiting text.
const Rect kPlot{757, 143, 1065, 245};
// About 33.33 ms per frame.
constexpr double kFrameMs = 1000.0 / 30.0;  // the editor's frame rate

// x where spectrum segment `bin` ends (and the next begins).
float BinX(int bin) { return 757.f + static_cast<float>(bin) * 308.f / 255.f; }

// A default record with only signalPresent set, so the display leaves its waiting look while every
// other field keeps its DisplaySnapshot default.
DisplaySnapshot LiveDisplay() {
  DisplaySnapshot display;
  display.signalPresent = 1;
  return display;
}

// Fixture: a plug-in, a recording context sized to the editor, and a SignalDisplay reading crafted
// records from feed_ instead of the engine. The fixture keeps display_ only as a raw pointer after
// attaching it and never deletes it.
class SignalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = CreatePluginInstance({});
    ASSERT_NE(plugin_, nullptr);
    // Built from *plugin_, which is why TearDown releases it before the plug-in.
    gfx_ = std::make_unique<RecordingGfx>(*plugin_, Halcyra::kEditorWidth, Halcyra::kEditorHeight);
    display_ = new SignalDisplay(plugin_.get(), feed_.Reader());
    // A failed ASSERT here ends SetUp only, and gtest then skips the test body.
    ASSERT_NE(gfx_->AttachControl(display_), nullptr);
  }
  void TearDown() override {
    // Released before plugin_, in reverse order of construction.
    gfx_.reset();
    plugin_.reset();
  }

  // One frame: the frame's question, then the drawing.
  void Frame() {
    // The display reads the feed and checks the clock when asked IsDirty; the engine tests read
    // Display() right after IsDirty, so skipping it would draw the previous record.
    display_->IsDirty();
    // Cleared so that shapes_ and texts_ hold only this frame's calls.
    gfx_->log.Clear();
    display_->Draw(*gfx_);
    shapes_ = DrawnShapes(gfx_->log);
    texts_ = DrawnTexts(gfx_->log);
  }
  // Publishes the record and meters, then draws one frame so they are on screen.
  void Show(const DisplaySnapshot& display, const MeterSnapshot& meters = MeterSnapshot()) {
    feed_.Publish(display, meters);
    Frame();
  }

  // Checks only the first text with this string; an ASSERT failure returns from this helper, not
  // from the test.
  void ExpectText(const std::string& text, Colour colour) {
    const DrawnText* drawn = FindText(texts_, text);
    ASSERT_NE(drawn, nullptr) << text;
    EXPECT_EQ(drawn->style.textColour, colour) << text;
  }
  int32_t CountTexts(const std::string& text) const {
    return static_cast<int32_t>(
        std::count_if(texts_.begin(), texts_.end(), [&](const DrawnText& t) { return t.text == text; }));
  }
  // The meter fills (not the tracks) of k = 0, 1, 2 as boxes, with their colour.
  std::vector<std::pair<Rect, Colour>> MeterFills(float left) const {
    // Meter fills are filled shapes not drawn in RuleColour, with a left edge within 0.01 of
    // `left` and a bottom of 229, the meters' floor.
    std::vector<std::pair<Rect, Colour>> fills;
    for (const DrawnShape& shape : shapes_) {
      if (!shape.filled || shape.colour == RuleColour) continue;
      const Rect box = ShapeBounds(shape);
      if (std::fabs(box.left - left) < 0.01f && box.bottom == 229.f) fills.push_back({box, shape.colour});
    }
    return fills;
  }

  // Frames at the editor's rate while `ms` pass with nothing published.
  void FramesFor(double ms) {
    // The last step is cut to what remains, so the clock moves by `ms` in total, up to rounding,
    // with a frame drawn after each step.
    for (double passed = 0; passed < ms; passed += kFrameMs) {
      clock_.AdvanceMs(std::min(kFrameMs, ms - passed));
      Frame();
    }
  }

  ScopedTestClock clock_;  // time passes only when a test says so
  std::unique_ptr<Halcyra> plugin_;
  std::unique_ptr<RecordingGfx> gfx_;
  SnapshotFeed feed_;
  // Attached to gfx_ in SetUp; set to null once removed.
  SignalDisplay* display_ = nullptr;
  std::vector<DrawnShape> shapes_;
  std::vector<DrawnText> texts_;
};

// Nothing has been published yet, so the display shows the no-signal look.
TEST_F(SignalDisplayTest, BeforeAnySignalItWaitsAndDrawsNoTraces) {
  Frame();
  ExpectText("WAITING FOR REAL SIGNAL", MutedColour);
  EXPECT_EQ(FindText(texts_, "WAITING FOR REAL SIGNAL")->rect, kPlot);
  EXPECT_TRUE(StrokedLines(shapes_, BlueColour, kCurveThickness).empty());
  EXPECT_TRUE(StrokedLines(shapes_, TealColour, kCurveThickness).empty());
  EXPECT_TRUE(StrokedLines(shapes_, kScopeTrace, 1.f).empty());
  // Both correlations read "--", their dots muted in the middle of the tracks.
  EXPECT_EQ(CountTexts("--"), 2);
  ExpectText("--", MutedColour);
  const auto dots = Circles(shapes_, MutedColour, true);
  ASSERT_EQ(dots.size(), 2u);
  // Correlation tracks map -1..+1 onto 957..1109, 76 units for each unit of correlation; a dot at
  // 0 sits at 957 + 76 = 1033.
  EXPECT_FLOAT_EQ(dots[0].cx, 1033.f);
  EXPECT_FLOAT_EQ(dots[0].cy, 280.f);
  EXPECT_FLOAT_EQ(dots[1].cx, 1033.f);
  EXPECT_FLOAT_EQ(dots[1].cy, 306.f);
  // All three meters read -inf.
  EXPECT_EQ(CountTexts("-inf"), 3);
  ExpectText("ENV -inf / DUCK 0.0dB", MutedColour);
  // The rate readout stays teal and reads zero even before any signal.
  ExpectText("ACTUAL 0.00Hz / 0.00ms", TealColour);
}

TEST_F(SignalDisplayTest, LiveRecordDrawsBothSpectraTheScopeAndTheCorrelations) {
  DisplaySnapshot display = LiveDisplay();
  std::fill(std::begin(display.inputSpectrumDb), std::end(display.inputSpectrumDb), -96.f);
  display.inputSpectrumDb[100] = 0.f;
  display.outputSpectrumDb[200] = -48.f;
  std::fill(std::begin(display.scopeSide), std::end(display.scopeSide), 0.5f);
  std::fill(std::begin(display.scopeMid), std::end(display.scopeMid), -0.25f);
  // Point 10 gets a NaN side and a mid of 3, to check the centre fallback and the clamp to the
  // edge.
  display.scopeSide[10] = kNaN;
  display.scopeMid[10] = 3.f;
  display.inputCorrelation = 0.87f;
  display.outputCorrelation = -0.25f;
  display.envelopeDb = -12.5f;
  display.duckDb = -3.f;
  display.rateHz = 0.8f;
  display.depthMs = 4.5f;
  Show(display);

  EXPECT_EQ(FindText(texts_, "WAITING FOR REAL SIGNAL"), nullptr);
  const auto input = StrokedLines(shapes_, BlueColour, kCurveThickness);
  const auto output = StrokedLines(shapes_, TealColour, kCurveThickness);
  // One segment joins each pair of neighbouring bins; segment i runs from bin i to bin i+1, so
  // segment 99 ends at BinX(100).
  ASSERT_EQ(input.size(), 255u);
  ASSERT_EQ(output.size(), 255u);
  // A 0 dB bin reaches the top of the plot, -96 dB lies on the bottom, -48 dB halfway.
  EXPECT_NEAR(input[99].x2, BinX(100), 1e-3);
  EXPECT_FLOAT_EQ(input[99].y2, 143.f);
  EXPECT_FLOAT_EQ(input[100].y1, 143.f);
  EXPECT_FLOAT_EQ(input[0].y1, 245.f);
  // -48 dB over a 96 dB range drawn 102 units tall: 143 + 102 × 48 / 96 = 194.
  EXPECT_FLOAT_EQ(output[199].y2, 194.f);
  EXPECT_FLOAT_EQ(output[0].y1, 245.f);  // the idle -120 dB is below the range
  EXPECT_FLOAT_EQ(input[254].x2, 1065.f);

  // Side across, mid up; a NaN point is drawn at the centre, an overshoot at the edge.
  const auto trace = StrokedLines(shapes_, kScopeTrace, 1.f);
  // The scope is centred at (793.5, 309.5); side 1.0 spans 52.5 units across and mid 1.0 spans
  // 41.5 units up.
  ASSERT_EQ(trace.size(), 255u);
  // Side 0.5 × 52.5 = 26.25 to the right; mid -0.25 × 41.5 = 10.375, drawn downwards because mid
  // grows upwards.
  EXPECT_FLOAT_EQ(trace[0].x1, 793.5f + 26.25f);
  EXPECT_FLOAT_EQ(trace[0].y1, 309.5f + 10.375f);
  // Segment 9 ends at point 10: its NaN side falls back to the centre x, and its mid of 3 is
  // clamped to 1, giving 309.5 - 41.5 = 268.
  EXPECT_FLOAT_EQ(trace[9].x2, 793.5f);
  EXPECT_FLOAT_EQ(trace[9].y2, 268.f);

  ExpectText("+0.87", TealColour);
  ExpectText("-0.25", TealColour);
  const auto dots = Circles(shapes_, TealColour, true);
  ASSERT_EQ(dots.size(), 2u);
  // 957 + (0.87 + 1) × 76; the second dot is -0.25 + 1 = 0.75 units in.
  EXPECT_NEAR(dots[0].cx, 957.f + 1.87f * 76.f, 1e-3);
  EXPECT_NEAR(dots[1].cx, 957.f + 0.75f * 76.f, 1e-3);
  // A duck of -3 dB reads as its size, "3.0dB".
  ExpectText("ENV -12.5dBFS / DUCK 3.0dB", MutedColour);
  ExpectText("ACTUAL 0.80Hz / 4.50ms", TealColour);
}

TEST_F(SignalDisplayTest, AnalyzerOffLeavesThePlotWordedAndTheScopeBare) {
  DisplaySnapshot display = LiveDisplay();
  std::fill(std::begin(display.scopeSide), std::end(display.scopeSide), 0.5f);
  // The Analyzer switch turned off while the record still carries scope data.
  plugin_->GetParam(kParamAnalyzer)->Set(0);
  Show(display);
  ExpectText("ANALYZER OFF", MutedColour);
  EXPECT_TRUE(StrokedLines(shapes_, BlueColour, kCurveThickness).empty());
  EXPECT_TRUE(StrokedLines(shapes_, kScopeTrace, 1.f).empty());
  // The axes still stand.
  int32_t axes = 0;
  for (const DrawnLine& line : StrokedLines(shapes_, RuleColour, 1.f)) {
    axes += (line.y1 == 309.5f && line.x1 == 741.f && line.x2 == 846.f) ||
            (line.x1 == 793.5f && line.y1 == 268.f && line.y2 == 351.f);
  }
  EXPECT_EQ(axes, 2);
}

TEST_F(SignalDisplayTest, MicroPitchReadsItsHeadRateAndWindow) {
  DisplaySnapshot display = LiveDisplay();
  display.rateHz = 1.25f;
  display.depthMs = 19.5f;
  // In micro-pitch mode the readout shows the window as twice depthMs: 19.5 ms reads 39.00ms.
  plugin_->GetParam(kParamModel)->Set(static_cast<double>(Structure::kMicroPitch));
  Show(display);
  ExpectText("HEAD 1.25Hz / WINDOW 39.00ms", TealColour);
}

struct FrequencyGridCase {
  double sampleRate;
  const char* topLabel;
};

// Runs the grid test once for each FrequencyGridCase in SampleRates.
class FrequencyGrid : public SignalDisplayTest, public ::testing::WithParamInterface<FrequencyGridCase> {};

TEST_P(FrequencyGrid, EndsAtTheHighestFrequencyTheRateCarries) {
  DisplaySnapshot display = LiveDisplay();
  display.sampleRate = GetParam().sampleRate;
  Show(display);
  std::vector<std::string> labels;
  for (const DrawnText& text : texts_) {
    // Grid labels are the texts whose row starts at 246, just under the plot's bottom of 245.
    if (text.rect.top == 246.f) labels.push_back(text.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"20", "200", "2.0k", GetParam().topLabel}));
  std::vector<float> lineX;
  for (const DrawnLine& line : StrokedLines(shapes_, RuleColour, 1.f)) {
    // Grid lines are vertical rule strokes that span the plot's full height.
    if (line.x1 == line.x2 && line.y1 == 143.f && line.y2 == 245.f) lineX.push_back(line.x1);
  }
  ASSERT_EQ(lineX.size(), 4u);
  EXPECT_FLOAT_EQ(lineX.front(), 757.f);  // 20 Hz on the left edge
  EXPECT_FLOAT_EQ(lineX.back(), 1065.f);  // the top on the right edge
  // At a 20 kHz top the axis runs 20..20000 Hz, three decades, so on a log scale each decade takes
  // a third of the 308 units.
  if (std::string(GetParam().topLabel) == "20.0k") {
    // Three decades: 200 Hz and 2 kHz a third and two thirds across.
    EXPECT_NEAR(lineX[1], 757.f + 308.f / 3.f, 1e-3);
    EXPECT_NEAR(lineX[2], 757.f + 2.f * 308.f / 3.f, 1e-3);
  }
}

// The top label follows the rate: 44.1 and 48 kHz both stop at 20.0k, and 8 kHz reads the same as
// 22.05 kHz.
INSTANTIATE_TEST_SUITE_P(SampleRates, FrequencyGrid,
                         ::testing::Values(FrequencyGridCase{22050, "10.8k"},
                                           FrequencyGridCase{32000, "15.7k"},
                                           FrequencyGridCase{44100, "20.0k"},
                                           FrequencyGridCase{48000, "20.0k"},
                                           FrequencyGridCase{8000, "10.8k"}));

struct MeterCase {
  float peak;
  const char* label;
  // Zero stands for "no fill".
  float fillTop;  // 0 when no fill
  // The full-scale case fills in AmberColour; otherwise each meter keeps its quiet colour.
  bool amber;
};

class Meters : public SignalDisplayTest, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(Meters, FillAndReadTheirPeaks) {
  const MeterCase& c = GetParam();
  MeterSnapshot meters;
  // The same peak goes to all three meters, so each case checks three readings and three fills.
  meters.inPeak = meters.wetPeak = meters.outPeak = c.peak;
  Show(LiveDisplay(), meters);
  int32_t readings = 0;
  // Readings are the texts whose row starts at 231, just under the meters' floor of 229.
  for (const DrawnText& text : texts_) readings += text.rect.top == 231.f && text.text == c.label;
  EXPECT_EQ(readings, 3);
  // Quiet fill colours: blue for the input meter, teal for the wet and output meters.
  const Colour quiet[] = {BlueColour, TealColour, TealColour};
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Meters stand 18 units apart, at x 1081, 1099 and 1117.
    const auto fills = MeterFills(1081.f + 18.f * k);
    if (c.fillTop == 0.f) {
      EXPECT_TRUE(fills.empty());
      continue;
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].first.top, c.fillTop, 1e-3);
    EXPECT_EQ(fills[0].second, c.amber ? AmberColour : quiet[k]);
  }
}

// Fills span 148..229 over a 60 dB range, so -20 dB reaches 229 - 81 × 40 / 60 = 175.
INSTANTIATE_TEST_SUITE_P(Peaks, Meters,
                         ::testing::Values(MeterCase{1.0f, "0", 148.f, true},       // full scale: full, amber
                                           MeterCase{0.001f, "-60", 0.f, false},    // -60 dB: empty
                                           MeterCase{0.f, "-inf", 0.f, false},      // silence
                                           MeterCase{0.1f, "-20", 175.f, false},    // -20 dB: two thirds full
                                           MeterCase{kNaN, "-inf", 0.f, false},     // no reading
                                           MeterCase{-0.5f, "-inf", 0.f, false}));  // floored at 0

TEST_F(SignalDisplayTest, FieldsThatAreNotFiniteNeverReachACoordinate) {
  DisplaySnapshot display = LiveDisplay();
  std::fill(std::begin(display.inputSpectrumDb), std::end(display.inputSpectrumDb), kNaN);
  std::fill(std::begin(display.outputSpectrumDb), std::end(display.outputSpectrumDb),
            std::numeric_limits<float>::infinity());
  std::fill(std::begin(display.scopeMid), std::end(display.scopeMid), kNaN);
  // A negated NaN, so NaNs of either sign take the fallback.
  std::fill(std::begin(display.scopeSide), std::end(display.scopeSide), -kNaN);
  display.inputCorrelation = display.outputCorrelation = kNaN;
  display.envelopeDb = kNaN;
  display.duckDb = kNaN;
  display.rateHz = display.depthMs = kNaN;
  display.sampleRate = std::numeric_limits<double>::quiet_NaN();
  MeterSnapshot meters;
  meters.inPeak = meters.wetPeak = meters.outPeak = kNaN;
  Show(display, meters);

  for (const auto& call : gfx_->log.Calls()) {
    if (call.name == "DoDrawText") continue;
    EXPECT_EQ(call.text.find("nan"), std::string::npos) << call.text;
    EXPECT_EQ(call.text.find("inf"), std::string::npos) << call.text;
  }
  // A NaN input bin lies on the plot's bottom.
  for (const DrawnLine& bin : StrokedLines(shapes_, BlueColour, kCurveThickness)) EXPECT_EQ(bin.y2, 245.f);
  // The sample rate counts as 48 kHz, the envelope as silence.
  EXPECT_NE(FindText(texts_, "20.0k"), nullptr);
  ExpectText("ENV -inf / DUCK 0.0dB", MutedColour);
  ExpectText("ACTUAL 0.00Hz / 0.00ms", TealColour);
  // NaN correlations read "+0.00" on both tracks.
  EXPECT_EQ(CountTexts("+0.00"), 2);
}

TEST_F(SignalDisplayTest, KeepsTheLastRecordWhenEveryReadAttemptFails) {
  DisplaySnapshot display = LiveDisplay();
  display.inputCorrelation = 0.5f;
  MeterSnapshot meters;
  meters.outPeak = 0.25f;
  Show(display, meters);
  // The writer never finishes while this frame reads: no flicker to the idle record.
  feed_.HoldWriting();
  // While the write is held, every read attempt this frame fails, and the display keeps its last
  // good record.
  Frame();
  EXPECT_EQ(display_->Display().signalPresent, 1);
  EXPECT_FLOAT_EQ(display_->Display().inputCorrelation, 0.5f);
  EXPECT_FLOAT_EQ(display_->Meters().outPeak, 0.25f);
  EXPECT_EQ(FindText(texts_, "WAITING FOR REAL SIGNAL"), nullptr);
  feed_.ReleaseWriting();
  display.inputCorrelation = -0.5f;
  Show(display, meters);
  // Once writing is released, the next publication is taken up again.
  EXPECT_FLOAT_EQ(display_->Display().inputCorrelation, -0.5f);
}

TEST_F(SignalDisplayTest, RedrawsWhenWhatItShowsChangesAndIgnoresTheMouse) {
  // Marks the display clean, then asks whether anything has changed since.
  const auto dirtyAfterCleaning = [this] {
    display_->SetClean();
    return display_->IsDirty();
  };
  EXPECT_TRUE(dirtyAfterCleaning()) << "the first frame";
  EXPECT_FALSE(dirtyAfterCleaning()) << "a stopped host's editor draws nothing";
  DisplaySnapshot display;
  // Only a spectrum bin differs from the default record, and that is enough to count as new.
  display.inputSpectrumDb[40] = -30.f;
  feed_.Publish(display);
  EXPECT_TRUE(dirtyAfterCleaning()) << "a new record";
  EXPECT_FALSE(dirtyAfterCleaning());
  MeterSnapshot meters;
  meters.inPeak = 0.5f;
  feed_.Publish(display, meters);
  EXPECT_TRUE(dirtyAfterCleaning()) << "a meter moved";
  // A parameter change alone, with nothing published, also makes the display dirty.
  plugin_->GetParam(kParamAnalyzer)->Set(0);
  EXPECT_TRUE(dirtyAfterCleaning()) << "the Analyzer switch changes the plot";
  EXPECT_FALSE(dirtyAfterCleaning());
  // The display sits in the rect 724,106..1144,374 and lets mouse events pass through.
  EXPECT_TRUE(display_->GetIgnoreMouse());
  EXPECT_EQ(display_->GetRect(), Rect(724, 106, 1144, 374));
}

// A record as a tone leaves it: both spectra, a scope trace, correlations, envelope, ducking and
// the three meters risen.
DisplaySnapshot ToneDisplay(double sampleRate) {
  // Levels are chosen inside the plot's range so that every curve and the scope trace are drawn.
  DisplaySnapshot display = LiveDisplay();
  std::fill(std::begin(display.inputSpectrumDb), std::end(display.inputSpectrumDb), -60.f);
  std::fill(std::begin(display.outputSpectrumDb), std::end(display.outputSpectrumDb), -50.f);
  std::fill(std::begin(display.scopeSide), std::end(display.scopeSide), 0.25f);
  std::fill(std::begin(display.scopeMid), std::end(display.scopeMid), 0.5f);
  display.inputCorrelation = 0.87f;
  display.outputCorrelation = 0.5f;
  display.envelopeDb = -12.5f;
  display.duckDb = -3.f;
  display.rateHz = 0.8f;
  display.depthMs = 4.5f;
  display.sampleRate = sampleRate;
  return display;
}
MeterSnapshot ToneMeters() {
  MeterSnapshot meters;
  // 0.5 is about -6 dBFS, so all three meters read "-6".
  meters.inPeak = meters.wetPeak = meters.outPeak = 0.5f;
  return meters;
}

struct StopCase {
  double sampleRate;
  double stillShownMs;  // the last record still stands after this long without a block
  double settledMs;     // and has given way to the no-signal look by then
};
// Names each parameter case by its sample rate.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.sampleRate << " Hz"; }

class StoppedStream : public SignalDisplayTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  // The full tone record as drawn: both curves, the trace, the correlation readout, the envelope
  // readout and the meters' readings.
  void ExpectToneShown() {
    EXPECT_EQ(FindText(texts_, "WAITING FOR REAL SIGNAL"), nullptr);
    EXPECT_EQ(StrokedLines(shapes_, BlueColour, kCurveThickness).size(), 255u);
    EXPECT_EQ(StrokedLines(shapes_, kScopeTrace, 1.f).size(), 255u);
    ExpectText("+0.87", TealColour);
    ExpectText("ENV -12.5dBFS / DUCK 3.0dB", MutedColour);
    EXPECT_EQ(CountTexts("-6"), 3) << "the meters read the tone's -6 dBFS";
  }
  // What the panel shows when no sound has ever reached it.
  void ExpectNoSignal() {
    ExpectText("WAITING FOR REAL SIGNAL", MutedColour);
    EXPECT_TRUE(StrokedLines(shapes_, BlueColour, kCurveThickness).empty());
    EXPECT_TRUE(StrokedLines(shapes_, TealColour, kCurveThickness).empty());
    EXPECT_TRUE(StrokedLines(shapes_, kScopeTrace, 1.f).empty());
    EXPECT_EQ(CountTexts("--"), 2) << "both correlations";
    ExpectText("ENV -inf / DUCK 0.0dB", MutedColour);
    EXPECT_EQ(CountTexts("-inf"), 3) << "the meters at their floor";
    // No meter draws a fill at any of its three positions.
    for (float left : {1081.f, 1099.f, 1117.f}) EXPECT_TRUE(MeterFills(left).empty()) << left;
  }
};

// The device stops its stream, or the host stops calling process: the records stop moving.
TEST_P(StoppedStream, TheLastRecordGivesWayToTheNoSignalLookAfterTheLongestBlockAndReturnsWithTheNext) {
  const StopCase& c = GetParam();
  Show(ToneDisplay(c.sampleRate), ToneMeters());
  ExpectToneShown();
  // Only the clock moves here; frames are drawn but nothing is published.
  FramesFor(c.stillShownMs);
  ExpectToneShown();
  FramesFor(c.settledMs - c.stillShownMs);
  ExpectNoSignal();
  // The settings the engine last stated still stand.
  ExpectText("ACTUAL 0.80Hz / 4.50ms", TealColour);
  // Eight more seconds without blocks: the no-signal look holds and does not flicker back.
  FramesFor(8000);
  ExpectNoSignal();

  // A new publication brings the tone straight back.
  Show(ToneDisplay(c.sampleRate), ToneMeters());
  ExpectToneShown();
}

// The longest block is 8192 frames; the stream counts as stopped after two of them, and never
// within half a second.
INSTANTIATE_TEST_SUITE_P(SampleRates, StoppedStream,
                         ::testing::Values(StopCase{48000, 450, 550},     // two blocks take 341 ms
                                           StopCase{192000, 450, 550},    // 85 ms
                                           StopCase{8000, 2000, 2100},    // two blocks of 1.024 s
                                           StopCase{kNaN, 2000, 2100}));  // a rate unknown: the lowest

TEST_F(SignalDisplayTest, ARecordOfSilenceThatKeepsMovingIsShownAsPublished) {
  // A host that keeps processing silence: the engine's own readings fall as its measures decay,
  // and the panel follows them however long the silence lasts.
  DisplaySnapshot display = ToneDisplay(48000);
  const MeterSnapshot silent;
  // Each block is 512 / 48 = 10.67 ms, so 500 blocks take about 5.3 s, well past the stop timeout,
  // yet records keep arriving.
  for (int32_t block = 0; block < 500; ++block) {  // 10.7 ms each: over 5 s
    // The last block, number 499, sets -12.5 - 0.1 × 499 = -62.4 dB.
    display.envelopeDb = -12.5f - 0.1f * static_cast<float>(block);
    feed_.Publish(display, silent);
    clock_.AdvanceMs(512.0 / 48.0);
    // Only IsDirty, with no drawing, so the display takes up every record and clock step.
    display_->IsDirty();
  }
  Frame();
  EXPECT_EQ(FindText(texts_, "WAITING FOR REAL SIGNAL"), nullptr);
  EXPECT_EQ(StrokedLines(shapes_, BlueColour, kCurveThickness).size(), 255u);
  ExpectText("+0.87", TealColour);
  ExpectText("ENV -62.4dBFS / DUCK 3.0dB", MutedColour);
}

TEST_F(SignalDisplayTest, TheEngineMeasuresSpectraWhileTheDisplayIsAttached) {
  // Attaching the display registers it with the engine as a reader; removing it unregisters it.
  EXPECT_TRUE(plugin_->Engine().DisplayReaderPresent());
  gfx_->RemoveControl(display_);
  // Nulled because the control has been removed from gfx_.
  display_ = nullptr;
  EXPECT_FALSE(plugin_->Engine().DisplayReaderPresent());
}

// The real road: a tone through the plug-in's block entry, the engine's publication, the
// display's copy.
class SignalDisplayOnTheEngine : public ::testing::Test {
 protected:
  static constexpr double kSampleRate = 48000.0;
  static constexpr double kToneHz = 1000.0;
  static constexpr int32_t kFrames = 512;

  // The rate is set, processing reset and the plug-in activated before any block is processed.
  void SetUp() override {
    plugin_ = CreatePluginInstance({});
    ASSERT_NE(plugin_, nullptr);
    plugin_->SetSampleRate(kSampleRate);
    plugin_->ResetProcessing();
    plugin_->SetActive(true);
    gfx_ = std::make_unique<RecordingGfx>(*plugin_, Halcyra::kEditorWidth, Halcyra::kEditorHeight);
  }
  void TearDown() override {
    gfx_.reset();
    plugin_.reset();
  }

  // Blocks of the tone (or of silence) in step with the clock; with a display, a frame after each.
  void PlayTone(int32_t blocks, double amplitude = 0.5, SignalDisplay* display = nullptr) {
    // Four input channels and two outputs; the tone goes only to channels 0 and 1, and channels 2
    // and 3 stay silent.
    std::vector<float> in[4], out[2];
    for (auto& channel : in) channel.assign(kFrames, 0.f);
    for (auto& channel : out) channel.assign(kFrames, 0.f);
    float* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    for (int32_t block = 0; block < blocks; ++block) {
      for (int32_t n = 0; n < kFrames; ++n) {
        // sample_ carries across calls, so the sine's phase stays continuous from one call to the
        // next.
        const double t = static_cast<double>(sample_++) / kSampleRate;
        in[0][n] = in[1][n] = static_cast<float>(amplitude * std::sin(plugfw::kTwoPi * kToneHz * t));
      }
      plugin_->ProcessAudio(inputs, outputs, kFrames);
      // The clock moves by one block's length, 10.67 ms, so the time the display sees tracks the
      // audio processed.
      clock_.AdvanceMs(kBlockMs);
      if (display != nullptr) display->IsDirty();
    }
  }

  // 1000 × 512 / 48000 = 10.67 ms.
  static constexpr double kBlockMs = 1000.0 * kFrames / kSampleRate;
  ScopedTestClock clock_;
  std::unique_ptr<Halcyra> plugin_;
  std::unique_ptr<RecordingGfx> gfx_;
  int64_t sample_ = 0;
};

// Picks the bin whose centre frequency is closest on a log scale; ties keep the lower bin, since
// only a strictly smaller distance replaces it.
int32_t BinNearest(double frequency, double sampleRate) {
  int32_t nearest = 0;
  for (int32_t bin = 1; bin < kSnapshotSpectrumBins; ++bin) {
    if (std::fabs(std::log(SpectrumBinFrequency(bin, sampleRate) / frequency)) <
        std::fabs(std::log(SpectrumBinFrequency(nearest, sampleRate) / frequency)))
      nearest = bin;
  }
  return nearest;
}

TEST_F(SignalDisplayOnTheEngine, AToneLeavesTheIdleStateAtItsFrequency) {
  // Built without a feed, so it reads the engine's own publications.
  auto* display = new SignalDisplay(plugin_.get());
  ASSERT_NE(gfx_->AttachControl(display), nullptr);
  // 24 blocks, about 256 ms of tone.
  PlayTone(24);
  display->IsDirty();
  const DisplaySnapshot& seen = display->Display();
  ASSERT_EQ(seen.signalPresent, 1);
  const int32_t toneBin = BinNearest(kToneHz, kSampleRate);
  std::vector<float> others;
  for (int32_t bin = 0; bin < kSnapshotSpectrumBins; ++bin) {
    // Bins within 8 of the tone are left out, so the tone's spread does not raise the median.
    if (std::abs(bin - toneBin) > 8) others.push_back(seen.inputSpectrumDb[bin]);
  }
  std::nth_element(others.begin(), others.begin() + others.size() / 2, others.end());
  // The tone bin must stand more than 30 dB above the median of the other bins.
  EXPECT_GT(seen.inputSpectrumDb[toneBin], others[others.size() / 2] + 30.f);
  // A 0.5 sine peaks at -6 dBFS on the input meter.
  EXPECT_NEAR(display->Meters().inPeak, 0.5f, 0.01f);
  EXPECT_GT(display->Meters().outPeak, 0.05f);
  // At least one voice is flagged active.
  EXPECT_NE(std::count(std::begin(seen.voiceActive), std::end(seen.voiceActive), 1), 0);
}

TEST_F(SignalDisplayOnTheEngine, WithoutTheDisplayTheSpectraAreNotMeasured) {
  PlayTone(24);
  DisplaySnapshot seen;
  MeterSnapshot meters;
  // The engine publishes meters even with no display attached, but its spectra stay at kIdleDb.
  ASSERT_TRUE(plugin_->Engine().TryReadSnapshots(seen, meters));
  EXPECT_NEAR(meters.inPeak, 0.5f, 0.01f);
  EXPECT_EQ(*std::max_element(std::begin(seen.inputSpectrumDb), std::end(seen.inputSpectrumDb)),
            DisplaySnapshot::kIdleDb);
}

// The device stops its stream mid-tone: the panel settles to no signal no later than it does when
// the input falls silent, and follows the sound again when blocks come.
TEST_F(SignalDisplayOnTheEngine, AStoppedStreamSettlesNoLaterThanASilentInputAndFollowsAgain) {
  auto* display = new SignalDisplay(plugin_.get());
  ASSERT_NE(gfx_->AttachControl(display), nullptr);
  const auto signalShown = [display] { return display->Display().signalPresent != 0; };
  // A limit of 20 s, so that neither loop can run forever.
  constexpr double kPatienceMs = 20000;

  PlayTone(24, 0.5, display);
  ASSERT_TRUE(signalShown());
  double silentMs = 0;
  // Feeds silent blocks until the engine's own readings settle to no signal, and counts how long
  // that takes.
  while (signalShown() && silentMs < kPatienceMs) {
    PlayTone(1, 0.0, display);
    silentMs += kBlockMs;
  }
  ASSERT_FALSE(signalShown()) << "silence never settled";

  PlayTone(24, 0.5, display);
  ASSERT_TRUE(signalShown());
  ASSERT_NEAR(display->Meters().inPeak, 0.5f, 0.01f);
  double stoppedMs = 0;
  // No blocks at all now: only the clock moves, and the display must settle on its own.
  while (signalShown() && stoppedMs < kPatienceMs) {
    clock_.AdvanceMs(kFrameMs);
    display->IsDirty();
    stoppedMs += kFrameMs;
  }
  EXPECT_LE(stoppedMs, silentMs);
  std::printf("after a -6 dBFS tone: silence settles in %.0f ms, a stopped stream in %.0f ms\n", silentMs,
              stoppedMs);
  // After a stop the meters read exactly zero and the envelope reads kIdleDb.
  EXPECT_EQ(display->Meters().inPeak, 0.f);
  EXPECT_EQ(display->Meters().wetPeak, 0.f);
  EXPECT_EQ(display->Meters().outPeak, 0.f);
  EXPECT_EQ(display->Display().envelopeDb, DisplaySnapshot::kIdleDb);

  // Two blocks of tone are enough for the signal and the meters to return.
  PlayTone(2, 0.5, display);
  EXPECT_TRUE(signalShown());
  EXPECT_NEAR(display->Meters().inPeak, 0.5f, 0.01f);
}

}  // namespace
}  // namespace halcyra::test
