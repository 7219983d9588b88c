// The plug-in's editor as a host opens it through the module: attached to the host's window and
// closed again, its pixels in its framebuffer and as shown (the X screen, or on the road Windows
// takes the window's GL framebuffer), its size through the view as hosts of several kinds size
// their windows, the corner resizer and a content scale, many openings and a second view. Runs on
// an X display of its own, large enough for the largest editor, so no other test's window covers
// the screen it captures.

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "tests/core/message_pump.h"
#include "tests/editor/shown_editor_win32.h"
#include "tests/graphics/platform/shown_pixels_win32.h"
#include "tests/vst3/editor_host.h"

namespace halcyra_test {
namespace {

using namespace Steinberg;

struct Probe {
  const char* what;
  int x, y;
  int red, green, blue;
  int tolerance;
};
// At scale 1: the backdrop's shading left of the panels, between two scan lines; the RATE knob
// at 0.35 Hz (0.47 of its travel), its amber value arc on the left, its unlit track on the
// right and its shaded body.
const Probe kProbes[] = {
    {"backdrop", 20, 302, 29, 31, 40, 3},
    {"knob arc", 97, 448, 215, 165, 109, 4},
    {"knob track", 162, 448, 54, 67, 73, 4},
    {"knob body", 130, 448, 47, 60, 66, 6},
};

::testing::AssertionResult Near(const Probe& probe, int red, int green, int blue) {
  if (std::abs(probe.red - red) <= probe.tolerance && std::abs(probe.green - green) <= probe.tolerance &&
      std::abs(probe.blue - blue) <= probe.tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << probe.what << ": expected (" << probe.red << ", " << probe.green << ", " << probe.blue
         << ") got (" << red << ", " << green << ", " << blue << ")";
}

PixelSize ViewSize(IPlugView* view) {
  ViewRect size;
  view->getSize(&size);
  return {size.getWidth(), size.getHeight()};
}

// The memory the process has committed, in bytes (Wine reports no private usage).
double CommittedBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof(counters));
  return static_cast<double>(counters.PagefileUsage);
}

using EditorView = ModuleEditorTest;

TEST_F(EditorView, AttachingOpensTheEditorInTheHostsWindowAndRemovingClosesIt) {
  view_ = CreateView();
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(EditorChildWindow(), nullptr);
  editor_ = Attach(view_);
  ASSERT_NE(editor_, nullptr);
  EXPECT_EQ(GetParent(editor_), HostWindow());
  EXPECT_TRUE(IsWindowVisible(editor_));
  EXPECT_EQ(ClientSize(editor_), kEditorSize);
  EXPECT_EQ(ViewSize(view_), kEditorSize);
  EXPECT_EQ(view_->attached(HostWindow(), kPlatformTypeHWND), kResultFalse) << "already attached";

  EXPECT_EQ(view_->removed(), kResultOk);
  plugfw::test::DispatchPending();
  EXPECT_EQ(EditorChildWindow(), nullptr);
  EXPECT_FALSE(IsWindow(editor_));
  editor_ = nullptr;
}

TEST_F(EditorView, AttachingIsRefusedWhenNoEditorWindowCouldOpen) {
  // A parent the host destroyed a moment ago: no child window can open in it.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  view_ = CreateView();
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(view_->attached(gone, kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view_->attached(HostWindow(), kPlatformTypeNSView), kResultFalse);
  EXPECT_EQ(EditorChildWindow(), nullptr);
  // Nothing is left half open: the view opens the editor in a real window afterwards.
  editor_ = Attach(view_);
  EXPECT_NE(editor_, nullptr);
}

TEST_F(EditorView, TheEditorShowsItsBackdropTitleAndKnobsInItsFramebufferAndOnTheScreen) {
  ASSERT_NE(OpenEditor(), nullptr);
  // The editor prints its main framebuffer: what GL drew.
  for (const Probe& probe : kProbes) {
    EXPECT_TRUE(Near(probe, printed_.Red(probe.x, probe.y), printed_.Green(probe.x, probe.y),
                     printed_.Blue(probe.x, probe.y)));
  }
  EXPECT_GT(printed_.LightPixels(36, 45, 250, 82), 200) << "the title HALCYRA";
  EXPECT_EQ(printed_.LightPixels(300, 45, 440, 82), 0) << "nothing beside the title";
  EXPECT_GT(printed_.LightPixels(70, 482, 190, 502), 30) << "the RATE knob's value 0.35 Hz";

  // And a person sees the same, once it has reached the screen.
  EXPECT_TRUE(plugfw::gfx::test::UntilShown([this]() -> ::testing::AssertionResult {
    plugfw::gfx::test::ShownPixels shown;
    if (!shown.Capture(editor_)) return ::testing::AssertionFailure() << "nothing could be read";
    for (const Probe& probe : kProbes) {
      const plugfw::gfx::Colour seen = shown.At(probe.x, probe.y);
      ::testing::AssertionResult matches = Near(probe, seen.red, seen.green, seen.blue);
      if (!matches) return matches << " as shown";
    }
    int lightTitle = 0;
    for (int y = 45; y < 82; ++y) {
      for (int x = 36; x < 250; ++x) lightTitle += shown.At(x, y).red > 180 ? 1 : 0;
    }
    if (lightTitle <= 200)
      return ::testing::AssertionFailure() << "the title as shown: " << lightTitle << " light pixels";
    return ::testing::AssertionSuccess();
  }));
}

// The host window, the view and the editor's window agree on the size, the editor sits in the
// host window's corner and the window shows all of it.
void ExpectTheEditorFillsTheHostWindow(IPlugView* view, HWND editor, PrintedEditor& printed, PixelSize size) {
  EXPECT_EQ(ClientSize(HostWindow()), size);
  EXPECT_EQ(ClientSize(editor), size);
  EXPECT_EQ(ViewSize(view), size);
  RECT place = {};
  GetWindowRect(editor, &place);
  MapWindowPoints(nullptr, HostWindow(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  ASSERT_TRUE(WaitUntilPainted(editor, printed));
  EXPECT_TRUE(EventuallyShowsTheEditorOnItsBackdrop(HostWindow(), editor, size.width, size.height));
  EXPECT_TRUE(plugfw::gfx::test::ShownAsDrawn(editor));
}

// A host window the editor does not fill: the view has the host's size, the editor the nearest
// zoom's, and its backdrop fills the rest.
void ExpectTheBackdropFillsTheRest(IPlugView* view, HWND editor, PixelSize host, PixelSize editorSize) {
  EXPECT_EQ(ClientSize(HostWindow()), host);
  EXPECT_EQ(ViewSize(view), host) << "the size the host gave";
  EXPECT_EQ(ClientSize(editor), editorSize);
  EXPECT_TRUE(
      EventuallyShowsTheEditorOnItsBackdrop(HostWindow(), editor, editorSize.width, editorSize.height));
}

// Until the request that the next tick sends has come, or a while has passed.
bool WaitForRequests(const RecordingPlugFrame& frame, int requests) {
  return plugfw::test::PumpMessagesUntil([&] { return frame.resizeRequests >= requests; }, 8000);
}

void DragCorner(HWND editor, PixelSize from, int dx, int dy) {
  const int x = static_cast<int>(from.width) - 10;
  const int y = static_cast<int>(from.height) - 10;
  SendPress(editor, x, y);
  SendDrag(editor, x + dx, y + dy);
  SendRelease(editor, x + dx, y + dy);
  // And the pointer leaves, so no tooltip of the handle stays over the picture.
  SendMessageW(editor, WM_MOUSELEAVE, 0, 0);
}

TEST_F(EditorView, TheCornerResizerDraggedOutAndBackInSizesTheHostWindowWithTheEditor) {
  ASSERT_NE(OpenEditor(), nullptr);
  // The handle covers the last 20 pixels; dragged out by a fifth of the editor's size.
  DragCorner(editor_, kEditorSize, 234, 158);
  EXPECT_EQ(frame_.resizeRequests, 1);
  EXPECT_EQ(frame_.nestedRequests, 0);
  EXPECT_EQ((PixelSize{frame_.lastSize.getWidth(), frame_.lastSize.getHeight()}), (PixelSize{1416, 960}));
  EXPECT_EQ((PixelSize{frame_.sizeSeenInside.getWidth(), frame_.sizeSeenInside.getHeight()}), kEditorSize)
      << "inside resizeView the view has the size it had";
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1416, 960});

  // And back in, from where the corner now is.
  DragCorner(editor_, {1416, 960}, -234, -158);
  EXPECT_EQ(frame_.resizeRequests, 2);
  const PixelSize back = ClientSize(editor_);
  EXPECT_LT(back.width, 1416);
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, back);
}

struct HostSizing {
  PixelSize asked;    // what the user sized the host window to
  PixelSize nearest;  // the editor at the nearest zoom, which the host is then asked for
};
// Below the smallest zoom, above the largest, of another shape, and one the editor fills.
const HostSizing kHostSizings[] = {
    {{800, 600}, {1003, 680}},
    {{2400, 1600}, {1770, 1200}},
    {{1300, 900}, {1300, 881}},
    {{1475, 1000}, {1475, 1000}},
};

TEST_F(EditorView, AUserSizedHostWindowShowsTheBackdropBesideTheEditorUntilTheNextTickAsksOnce) {
  ASSERT_NE(OpenEditor(), nullptr);
  for (const HostSizing& sizing : kHostSizings) {
    // Twice: the second time the editor has the zoom it needs already, and the host must still
    // hear of the size.
    for (int time = 0; time < 2; ++time) {
      SCOPED_TRACE(::testing::Message() << "sized to " << sizing.asked << ", time " << time);
      const int requests = frame_.resizeRequests;
      UserSizesHostWindow(view_, sizing.asked.width, sizing.asked.height);
      EXPECT_EQ(ViewSize(view_), sizing.asked) << "the size the host gave";
      EXPECT_EQ(ClientSize(editor_), sizing.nearest);
      EXPECT_EQ(frame_.resizeRequests, requests) << "nothing asked from inside onSize";
      const bool fills = sizing.asked == sizing.nearest;
      if (!fills) {
        ASSERT_TRUE(WaitForRequests(frame_, requests + 1));
        EXPECT_EQ((PixelSize{frame_.lastSize.getWidth(), frame_.lastSize.getHeight()}), sizing.nearest);
      }
      ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, sizing.nearest);
      EXPECT_EQ(frame_.resizeRequests, requests + (fills ? 0 : 1)) << "asked once";
      EXPECT_EQ(frame_.nestedRequests, 0);
    }
  }
}

TEST_F(EditorView, AHostThatRefusesKeepsItsSizeAndTheBackdropFillsWhatTheEditorCannot) {
  frame_.answer = RecordingPlugFrame::Answer::kRefuses;
  ASSERT_NE(OpenEditor(), nullptr);
  // The corner resizer asks for more; the host says no, and nothing changes.
  DragCorner(editor_, kEditorSize, 234, 158);
  EXPECT_EQ(frame_.resizeRequests, 1);
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, kEditorSize);

  // Each size twice, in turn: the host window keeps a size it was given, and one it has already
  // brings no onSize.
  for (int round = 0; round < 2; ++round) {
    for (const HostSizing& sizing : kHostSizings) {
      if (sizing.asked == sizing.nearest) continue;
      SCOPED_TRACE(::testing::Message() << "sized to " << sizing.asked << ", round " << round);
      const int requests = frame_.resizeRequests;
      UserSizesHostWindow(view_, sizing.asked.width, sizing.asked.height);
      ASSERT_TRUE(WaitForRequests(frame_, requests + 1));
      ExpectTheBackdropFillsTheRest(view_, editor_, sizing.asked, sizing.nearest);
      EXPECT_EQ(frame_.resizeRequests, requests + 1) << "asked once, not again at every tick";
    }
  }
}

TEST_F(EditorView, AHostThatAnswersLaterHasTheEditorChangeOnlyWhenItDoes) {
  frame_.answer = RecordingPlugFrame::Answer::kLater;
  ASSERT_NE(OpenEditor(), nullptr);
  DragCorner(editor_, kEditorSize, 234, 158);
  EXPECT_EQ(frame_.resizeRequests, 1);
  EXPECT_EQ(ViewSize(view_), kEditorSize) << "nothing given yet";
  EXPECT_EQ(ClientSize(editor_), kEditorSize);
  plugfw::test::PumpMessagesFor(200);
  EXPECT_EQ(ClientSize(editor_), kEditorSize);

  ASSERT_TRUE(frame_.AnswerLate());
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1416, 960});
  EXPECT_EQ(frame_.resizeRequests, 1);
}

TEST_F(EditorView, AHostGivingLessInsideResizeViewIsFollowedAndTheNextDragAsksFromThere) {
  frame_.answer = RecordingPlugFrame::Answer::kSmallerInside;
  frame_.screenWidth = 1300;
  frame_.screenHeight = 1000;
  ASSERT_NE(OpenEditor(), nullptr);
  // 1416 x 960 asked, 1300 x 960 given: the editor zooms to the width, and the next tick asks
  // for the height it then needs, which the host gives.
  DragCorner(editor_, kEditorSize, 234, 158);
  EXPECT_EQ(ClientSize(editor_), (PixelSize{1300, 881}));
  EXPECT_EQ(ViewSize(view_), (PixelSize{1300, 960}));
  ASSERT_TRUE(WaitForRequests(frame_, 2));
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1300, 881});

  // Dragged further out, the editor asks from the size it has, and gets no more than the screen.
  DragCorner(editor_, {1300, 881}, 150, 100);
  EXPECT_EQ(frame_.resizeRequests, 3);
  EXPECT_GT(frame_.lastSize.getWidth(), 1300);
  ASSERT_TRUE(WaitForRequests(frame_, 4));
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1300, 881});

  // And in: the host gives all that is asked.
  DragCorner(editor_, {1300, 881}, -200, -140);
  EXPECT_EQ(frame_.resizeRequests, 5);
  const PixelSize smaller = {frame_.lastSize.getWidth(), frame_.lastSize.getHeight()};
  EXPECT_LT(smaller.width, 1300);
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, smaller);
}

// A host that gives its own size whatever is asked - a docked panel - and says so with onSize
// each time, from inside resizeView or later: the editor asks once for the size it needs in that
// panel, not again at every tick while it stays open, and once more when the panel changes.
TEST_F(EditorView, AHostGivingItsOwnSizeIsAskedOnceForEachSizeOfItsPanel) {
  for (const auto answer :
       {RecordingPlugFrame::Answer::kOwnSizeInside, RecordingPlugFrame::Answer::kOwnSizeLater}) {
    SCOPED_TRACE(answer == RecordingPlugFrame::Answer::kOwnSizeInside ? "from inside resizeView"
                                                                      : "later, through onSize");
    ASSERT_NE(OpenEditor(), nullptr);
    frame_.answer = answer;
    frame_.resizeRequests = 0;
    frame_.ownWidth = 1300;
    frame_.ownHeight = 900;
    // The panel docks at 1300 x 900; the editor fills its width, 19 pixels short of its height.
    frame_.GiveOwnSize();
    ASSERT_TRUE(WaitForRequests(frame_, 1));
    EXPECT_EQ((PixelSize{frame_.lastSize.getWidth(), frame_.lastSize.getHeight()}), (PixelSize{1300, 881}));
    plugfw::test::PumpMessagesFor(1500);
    EXPECT_EQ(frame_.resizeRequests, 1) << "asked once, not at every tick";
    ExpectTheBackdropFillsTheRest(view_, editor_, {1300, 900}, {1300, 881});

    // The panel grows to 1400 x 900: the editor fills its height, and asks once from there.
    frame_.ownWidth = 1400;
    frame_.GiveOwnSize();
    ASSERT_TRUE(WaitForRequests(frame_, 2));
    EXPECT_EQ((PixelSize{frame_.lastSize.getWidth(), frame_.lastSize.getHeight()}), (PixelSize{1327, 900}));
    plugfw::test::PumpMessagesFor(1500);
    EXPECT_EQ(frame_.resizeRequests, 2) << "asked once, not at every tick";
    EXPECT_EQ(frame_.nestedRequests, 0);
    CloseView();
  }
}

TEST_F(EditorView, ASizeGivenBeforeAttachingOrWhileRemovedIsTheOneTheEditorOpensIn) {
  view_ = CreateView();
  ASSERT_NE(view_, nullptr);
  // The host shows the view's place at its size before it attaches it.
  frame_.view = view_;
  SizeHostWindow(1475, 1000);
  EXPECT_EQ(ViewSize(view_), (PixelSize{1475, 1000}));
  editor_ = Attach(view_);
  ASSERT_NE(editor_, nullptr);
  ASSERT_TRUE(WaitUntilPainted(editor_, printed_));
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1475, 1000});

  // Removed, the window sized meanwhile, attached again.
  EXPECT_EQ(view_->removed(), kResultOk);
  plugfw::test::DispatchPending();
  SizeHostWindow(1770, 1200);
  editor_ = Attach(view_);
  ASSERT_NE(editor_, nullptr);
  ASSERT_TRUE(WaitUntilPainted(editor_, printed_));
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1770, 1200});
  EXPECT_EQ(frame_.resizeRequests, 0);
}

TEST_F(EditorView, AHostThatAsksFirstIsOfferedOnlySizesTheEditorFills) {
  ASSERT_NE(OpenEditor(), nullptr);
  // The rule itself is FitScaleToParent's; here the view's wiring of it.
  ViewRect rect(0, 0, 1300, 900);
  EXPECT_EQ(view_->checkSizeConstraint(&rect), kResultOk);
  EXPECT_EQ((PixelSize{rect.getWidth(), rect.getHeight()}), (PixelSize{1300, 881}));
  SizeHostWindow(rect.getWidth(), rect.getHeight());
  plugfw::test::PumpMessagesFor(200);
  EXPECT_EQ(frame_.resizeRequests, 0) << "nothing left to ask";
  ExpectTheEditorFillsTheHostWindow(view_, editor_, printed_, {1300, 881});
}

TEST_F(EditorView, WithoutAFrameToAskTheEditorTakesTheSizeItWants) {
  ASSERT_NE(OpenEditor(), nullptr);
  view_->setFrame(nullptr);
  DragCorner(editor_, kEditorSize, 234, 158);
  EXPECT_EQ(frame_.resizeRequests, 0);
  EXPECT_EQ(ClientSize(editor_), (PixelSize{1416, 960}));
  EXPECT_EQ(ViewSize(view_), kEditorSize) << "the host gave no other";
}

TEST_F(EditorView, AContentScaleSentBeforeAttachingIsAppliedWhenTheEditorOpens) {
  view_ = CreateView(1.5f);
  editor_ = Attach(view_);
  ASSERT_NE(editor_, nullptr);
  EXPECT_EQ(ClientSize(editor_), (PixelSize{1770, 1200}));
  EXPECT_EQ(frame_.lastSize.getWidth(), 1770);
  // The window's own display scale (96 DPI here) does not overrule the host's.
  plugfw::test::PumpMessagesFor(300);
  EXPECT_EQ(ClientSize(editor_), (PixelSize{1770, 1200}));

  auto* scaling = FUnknownPtr<IPlugViewContentScaleSupport>(view_).getInterface();
  ASSERT_NE(scaling, nullptr);
  EXPECT_EQ(scaling->setContentScaleFactor(1.25f), kResultOk);
  EXPECT_EQ(ClientSize(editor_), (PixelSize{1475, 1000}));
  ASSERT_TRUE(WaitUntilPainted(editor_, printed_));
}

// The bytes in use on the process's heaps: what the editor's own objects (and Wine's Windows side)
// hold. The GL driver's memory lies outside them.
double HeapBytesInUse() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
  heaps.resize(
      std::min<size_t>(heaps.size(), GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data())));
  double inUse = 0;
  for (HANDLE heap : heaps) {
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) inUse += entry.cbData;
    }
    HeapUnlock(heap);
  }
  return inUse;
}

struct MemoryReadings {
  std::vector<double> committed;
  std::vector<double> heapInUse;

  void Add(double committedBytes, double heapBytes) {
    committed.push_back(committedBytes);
    heapInUse.push_back(heapBytes);
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// What each of the thirteen openings between the early closings (3rd to 7th) and the late ones
// (the last five) kept, from the least reading of each five: memory still held for a while after a
// closing only ever adds to a reading.
double KeptPerOpening(const std::vector<double>& afterClosings) {
  const double early = *std::min_element(afterClosings.begin() + 2, afterClosings.begin() + 7);
  const double late = *std::min_element(afterClosings.end() - 5, afterClosings.end());
  return (late - early) / 13;
}

std::string InKilobytes(const std::vector<double>& bytes) {
  std::string text;
  for (double each : bytes) text += (text.empty() ? "" : " ") + std::to_string(std::lround(each / 1024));
  return text;
}

TEST_F(EditorView, TwentyOpeningsAndClosingsLeaveNothingBehind) {
  constexpr int kCycles = 20;
  MemoryReadings open;                       // an open editor's share, cycle by cycle
  MemoryReadings closed;                     // the process after each closing
  for (auto* readings : {&open, &closed}) {  // no allocation of the test's own among the readings
    readings->committed.reserve(kCycles);
    readings->heapInUse.reserve(kCycles);
  }
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(cycle);
    IPlugView* view = CreateView();
    ASSERT_NE(view, nullptr);
    HWND editor = Attach(view);
    ASSERT_NE(editor, nullptr);
    // Measured once drawn: before its first frame an editor has yet to make most of its GL
    // objects, and the measure would swing with the machine's load.
    ASSERT_TRUE(WaitUntilPainted(editor, printed_));
    const double openedCommitted = CommittedBytes();
    const double openedHeap = HeapBytesInUse();
    CloseView(view);
    EXPECT_EQ(EditorChildWindow(), nullptr);
    EXPECT_FALSE(IsWindow(editor));
    closed.Add(CommittedBytes(), HeapBytesInUse());
    open.Add(openedCommitted - closed.committed.back(), openedHeap - closed.heapInUse.back());
  }
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(L"HALCYRA.vst3"), L"PlugFwWndClass", &info))
      << "the last window took its class with it";
  ASSERT_GT(Median(open.committed), 4.0 * 1024 * 1024) << "the measure sees an editor at all";
  ASSERT_GT(Median(open.heapInUse), 1.0 * 1024 * 1024) << "the heaps hold an open editor's objects";

  // An open editor's own objects (its renderer, some 300 controls, the frame it shows) take some
  // 5 MB of the heaps, and a closing gives all of it back, to within a few bytes, however busy the
  // machine. The frame alone, left behind each time, would be 3.6 MB.
  constexpr double kMostHeapKeptPerOpening = 64.0 * 1024;
  EXPECT_LT(KeptPerOpening(closed.heapInUse), kMostHeapKeptPerOpening)
      << "kept on the heaps by each opening; in use after each closing, in KB: "
      << InKilobytes(closed.heapInUse);

  // The GL driver beneath holds some 15 MB more for an open editor. Its allocator keeps some of that
  // after a closing, for a closing or two and now and then for the rest of the run (an editor's
  // worth at a time, more often on a busy machine), and Wine keeps 300 to 450 KB of every font
  // installed from memory and removed again, which each opening does once. Together that stays
  // below 3 MB an opening; a GL context left behind each time keeps some 30 MB.
  constexpr double kMostCommittedKeptPerOpening = 6.0 * 1024 * 1024;
  EXPECT_LT(KeptPerOpening(closed.committed), kMostCommittedKeptPerOpening)
      << "committed by each opening; after each closing, in KB: " << InKilobytes(closed.committed);
}

TEST_F(EditorView, ASecondViewIsRefusedWhileTheFirstShowsTheEditor) {
  ASSERT_NE(OpenEditor(), nullptr);
  IPlugView* second = CreateView();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->attached(HostWindow(), kPlatformTypeHWND), kResultFalse) << "it would show nothing";
  CloseView(second);
  EXPECT_TRUE(IsWindow(editor_)) << "removing the refused view leaves the editor open";

  CloseView();
  IPlugView* again = CreateView();
  EXPECT_NE(Attach(again), nullptr) << "once the first is closed the second may open it";
  CloseView(again);
}

TEST_F(EditorView, ResizeRequestsReachTheFrameOfTheViewThatShowsTheEditor) {
  ASSERT_NE(OpenEditor(), nullptr);
  // A view the host creates and releases while the first shows the editor takes nothing from it,
  // and leaves nothing dangling.
  RecordingPlugFrame passingFrame;
  IPlugView* passing = plugin_->controller->createView(Vst::ViewType::kEditor);
  ASSERT_NE(passing, nullptr);
  passing->setFrame(&passingFrame);
  passing->setFrame(nullptr);
  passing->release();
  SendPress(editor_, 1170, 790);
  SendDrag(editor_, 1404, 948);
  SendRelease(editor_, 1404, 948);
  EXPECT_EQ(frame_.resizeRequests, 1);
  EXPECT_EQ(passingFrame.resizeRequests, 0);
  EXPECT_EQ(ViewSize(view_), (PixelSize{1416, 960}));

  EXPECT_EQ(view_->removed(), kResultOk);
  plugfw::test::DispatchPending();

  // Attached again, the view takes the requests once more.
  editor_ = Attach(view_);
  ASSERT_NE(editor_, nullptr);
  ASSERT_TRUE(WaitUntilPainted(editor_, printed_));
  EXPECT_EQ(ClientSize(editor_), (PixelSize{1416, 960})) << "reopened at the size it had";
  SendPress(editor_, 1406, 950);
  SendDrag(editor_, 1180 + 6, 800 + 6);
  SendRelease(editor_, 1186, 806);
  EXPECT_EQ(frame_.resizeRequests, 2);
  EXPECT_LT(frame_.lastSize.getWidth(), 1416) << "smaller again";
}

TEST_F(EditorView, AViewReleasedWithoutBeingRemovedClosesTheEditorItShowed) {
  ASSERT_NE(OpenEditor(), nullptr);
  IPlugView* careless = view_;
  view_ = nullptr;
  careless->setFrame(nullptr);
  careless->release();
  plugfw::test::DispatchPending();
  EXPECT_FALSE(IsWindow(editor_)) << "no editor is left in the host's window without its view";
  editor_ = nullptr;
  // The editor can be opened again, and resizes reach the new view's frame, not the freed one.
  editor_ = OpenEditor();
  ASSERT_NE(editor_, nullptr);
  SendPress(editor_, 1170, 790);
  SendDrag(editor_, 1404, 948);
  SendRelease(editor_, 1404, 948);
  EXPECT_EQ(frame_.resizeRequests, 1);
  EXPECT_EQ(ViewSize(view_), (PixelSize{1416, 960}));
}

// A host that lets go of the plug-in while its editor shows and the musician holds a voice in the
// field, then of the view: nothing of the plug-in is reached once it has gone, the window goes
// with the view, and the module opens an editor again.
TEST_F(EditorView, AHostLettingGoOfThePluginWhileAVoiceIsHeldLeavesNothingBehind) {
  ASSERT_NE(OpenEditor(), nullptr);
  // Voice 1 alone in use, at the centre of the field, halfway up its 80 ms axis: (377, 253).
  Vst::IEditController* controller = plugin_->controller;
  const auto setPlain = [controller](Vst::ParamID id, double plain) {
    controller->setParamNormalized(id, controller->plainParamToNormalized(id, plain));
  };
  setPlain(4, 0);   // Structure: Digital Classic
  setPlain(5, 1);   // Voices
  setPlain(6, 40);  // Base Delay
  setPlain(64, 1);  // voice 1 Enabled
  setPlain(65, 0);  // voice 1 Delay Offset
  setPlain(70, 0);  // voice 1 Pan
  plugfw::test::DispatchPending();
  SendPress(editor_, 377, 253);
  SendDrag(editor_, 407, 243);
  int begun = 0;
  for (const RecordingComponentHandler::Edit& edit : handler_.Edits()) begun += edit.kind == 'b';
  ASSERT_EQ(begun, 2) << "the drag holds Pan and Delay Offset";

  plugin_.reset();
  EXPECT_TRUE(IsWindow(editor_)) << "the view still shows the editor";
  IPlugView* last = view_;
  view_ = nullptr;
  last->setFrame(nullptr);
  last->release();
  plugfw::test::DispatchPending();
  EXPECT_FALSE(IsWindow(editor_));
  editor_ = nullptr;

  plugin_ = NewPlugin();
  ASSERT_TRUE(plugin_->Ready());
  EXPECT_NE(OpenEditor(), nullptr);
}

}  // namespace
}  // namespace halcyra_test
