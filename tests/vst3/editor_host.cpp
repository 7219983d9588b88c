/*
 * Provides a single Windows host window and an IPlugFrame that tests drive to see how an editor
 * view behaves when attached, resized and printed. Resize requests come into
 * RecordingPlugFrame::resizeView, which answers them according to the chosen Answer mode and
 * records counts and sizes. Resizing the host window raises WM_SIZE, which the window procedure
 * forwards to the registered frame and on to the view's onSize. ModuleEditorTest makes the plugin
 * from a linked or loaded factory, registers the frame first, opens the view, attaches it and
 * waits until it paints, then tears down in reverse order.
 */
#include "tests/vst3/editor_host.h"

#include <algorithm>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "tests/core/message_pump.h"

namespace halcyra_test {

using namespace Steinberg;

namespace {

// Set by SetHostWindowFrame; while it is null, the host window's messages only reach
// DefWindowProcW.
RecordingPlugFrame* hostWindowFrame = nullptr;
// Set by UseLinkedPlugin; when its factory is null, the tests load the module instead.
LinkedPlugin linkedPlugin;
// Posted to the host window: a host that answers a resize request later gives its own size now.
constexpr UINT kGiveOwnSizeMessage = WM_APP + 1;

// Compares extents only and ignores position.
bool SameSize(const ViewRect& a, const ViewRect& b) {
  return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight();
}

LRESULT CALLBACK HostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && hostWindowFrame != nullptr) hostWindowFrame->OnHostWindowSized();
  if (message == kGiveOwnSizeMessage && hostWindowFrame != nullptr) hostWindowFrame->GiveOwnSize();
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void SetHostWindowFrame(RecordingPlugFrame* frame) { hostWindowFrame = frame; }

void UseLinkedPlugin(const LinkedPlugin& linked) { linkedPlugin = linked; }

tresult PLUGIN_API RecordingPlugFrame::resizeView(IPlugView* requester, ViewRect* newSize) {
  // Only the view this frame was given may ask; any other requester is an invalid argument.
  if (requester == nullptr || newSize == nullptr || requester != view) return kInvalidArgument;
  // While the frame is resizing the window itself, the WM_SIZE it causes can make the view ask
  // again. Such nested requests are counted and refused, which stops the recursion.
  if (inside_) {
    ++nestedRequests;
    return kResultFalse;
  }
  ++resizeRequests;
  lastSize = *newSize;
  // Records the view's own size at the moment it asks.
  requester->getSize(&sizeSeenInside);
  switch (answer) {
    case Answer::kRefuses:
      return kResultFalse;
    case Answer::kLater:
      // The request is accepted now but applied only when AnswerLate runs.
      late_ = *newSize;
      lateWaiting_ = true;
      return kResultTrue;
    case Answer::kSmallerInside: {
      inside_ = true;
      // The size is clamped to the screen extents; the WM_SIZE then gives the view less than it
      // asked for.
      ViewRect given(0, 0, std::min<long>(newSize->getWidth(), screenWidth),
                     std::min<long>(newSize->getHeight(), screenHeight));
      SizeHostWindow(given.getWidth(), given.getHeight());
      inside_ = false;
      return kResultTrue;
    }
    case Answer::kOwnSizeInside:
      inside_ = true;
      GiveOwnSize();
      inside_ = false;
      return kResultTrue;
    case Answer::kOwnSizeLater:
      // Posted, not sent, so the host's own size arrives only after this call returns and the
      // message loop is pumped.
      PostMessageW(HostWindow(), kGiveOwnSizeMessage, 0, 0);
      return kResultTrue;
    case Answer::kReference:
      break;
  }
  // When the view is already at the requested size, nothing needs to change.
  if (SameSize(sizeSeenInside, *newSize)) return kResultTrue;
  inside_ = true;
  // The WM_SIZE raised here may already resize the view through OnHostWindowSized, so onSize is
  // called below only if the view still differs.
  SizeHostWindow(newSize->getWidth(), newSize->getHeight());
  ViewRect now;
  requester->getSize(&now);
  if (!SameSize(now, *newSize)) requester->onSize(newSize);
  inside_ = false;
  return kResultTrue;
}

// The new size comes from the client area. onSize is called only when it differs from the view's,
// so repeated WM_SIZE messages at one size leave the view alone.
void RecordingPlugFrame::OnHostWindowSized() {
  if (view == nullptr) return;
  RECT client = {};
  GetClientRect(HostWindow(), &client);
  ViewRect size(0, 0, client.right, client.bottom);
  ViewRect current;
  view->getSize(&current);
  if (!SameSize(current, size)) view->onSize(&size);
}

// Returns whether a request was waiting, and clears the flag first so a second call does not apply
// it again.
bool RecordingPlugFrame::AnswerLate() {
  if (!lateWaiting_) return false;
  lateWaiting_ = false;
  SizeHostWindow(late_.getWidth(), late_.getHeight());
  return true;
}

// The view is told the host's size explicitly even when the window's WM_SIZE has already delivered
// it.
void RecordingPlugFrame::GiveOwnSize() {
  if (view == nullptr) return;
  SizeHostWindow(ownWidth, ownHeight);
  ViewRect own(0, 0, ownWidth, ownHeight);
  view->onSize(&own);
}

// Answers only IPlugFrame and FUnknown, adding a reference; any other interface yields a null
// output.
tresult PLUGIN_API RecordingPlugFrame::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    *obj = this;
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

HWND HostWindow() {
  // Created once on first use and reused by every test. It is shown without activation so it does
  // not take focus, and WS_CLIPCHILDREN keeps its background from painting over the editor child.
  static const HWND window = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"HalcyraTestHostWindow";
    RegisterClassW(&windowClass);
    HWND created = CreateWindowExW(0, windowClass.lpszClassName, L"HALCYRA test host",
                                   WS_POPUP | WS_CLIPCHILDREN, 0, 0, kHostWindowWidth, kHostWindowHeight,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(created, SW_SHOWNOACTIVATE);
    return created;
  }();
  return window;
}

// Keeps the window's position and z-order; the WM_SIZE that follows reaches the frame through the
// window procedure.
void SizeHostWindow(long width, long height) {
  SetWindowPos(HostWindow(), nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
               SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// Acts like a user dragging the window edge: the view may adjust the proposal through
// checkSizeConstraint, and the adjusted size is used unless it answers kResultTrue. With no view,
// the size is applied as given.
void UserSizesHostWindow(IPlugView* view, long width, long height) {
  ViewRect proposal(0, 0, width, height);
  if (view != nullptr && view->checkSizeConstraint(&proposal) != kResultTrue) {
    width = proposal.getWidth();
    height = proposal.getHeight();
  }
  SizeHostWindow(width, height);
}

// The editor is taken to be the host window's first child.
HWND EditorChildWindow() { return GetWindow(HostWindow(), GW_CHILD); }

PixelSize ClientSize(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

// Returns true only when a capture succeeded and at least one pixel is not pure black.
bool PrintedEditor::Print(HWND editor) {
  if (editor == nullptr || !pixels_.CapturePrint(editor)) return false;
  for (int y = 0; y < pixels_.Height(); ++y) {
    for (int x = 0; x < pixels_.Width(); ++x) {
      const plugfw::gfx::Colour colour = pixels_.At(x, y);
      if (colour.red != 0 || colour.green != 0 || colour.blue != 0) return true;
    }
  }
  return false;
}

// Counts the pixels in the half-open rectangle whose red component exceeds the threshold.
int PrintedEditor::LightPixels(int left, int top, int right, int bottom, int threshold) const {
  int light = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) light += Red(x, y) > threshold ? 1 : 0;
  }
  return light;
}

// Sent rather than posted, so the editor handles it before this returns; x and y are client
// coordinates packed into the low and high words.
void SendPress(HWND window, int x, int y) {
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}
void SendDrag(HWND window, int x, int y) { SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
void SendRelease(HWND window, int x, int y) { SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

// Pumps messages for 50 ms at a time, then prints. It tries at least once even with a zero
// timeout, and succeeds only when more than 200 light pixels show in that rectangle.
bool WaitUntilPainted(HWND editor, PrintedEditor& printed, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  do {
    plugfw::test::PumpMessagesFor(50);
    if (printed.Print(editor) && printed.LightPixels(36, 45, 250, 82) > 200) return true;
  } while (GetTickCount64() < end);
  return false;
}

void ModuleEditorTest::SetUp() {
  // The frame is registered before any view exists, so host window messages reach it from the
  // start.
  SetHostWindowFrame(&frame_);
  // The display's pointer waits in its far corner, where no editor grows under it and hovers a
  // control into showing its tooltip over the picture.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  // A linked factory takes priority, and owned adopts the reference that the factory function
  // returns.
  if (linkedPlugin.factory != nullptr) {
    linked_ = Steinberg::owned(linkedPlugin.factory());
    ASSERT_NE(linked_.get(), nullptr);
  } else {
    loaded_ = std::make_unique<LoadedFactory>();
    ASSERT_NE(loaded_->Factory(), nullptr);
  }
  plugin_ = NewPlugin();
  ASSERT_TRUE(plugin_->Ready());
}

std::unique_ptr<PluginInstance> ModuleEditorTest::NewPlugin() {
  IPluginFactory* factory = linked_ ? linked_.get() : loaded_->Factory();
  auto plugin = std::make_unique<PluginInstance>(factory, &host_, &handler_);
  // The prepare hook runs only on an instance that is ready.
  if (plugin->Ready() && linkedPlugin.prepare != nullptr) linkedPlugin.prepare(*plugin);
  return plugin;
}

void ModuleEditorTest::TearDown() {
  // The view is closed before the frame forgets it and the window procedure stops forwarding.
  CloseView();
  frame_.view = nullptr;
  SetHostWindowFrame(nullptr);
  // Restores the window size so the next test starts from the same host window.
  SizeHostWindow(kHostWindowWidth, kHostWindowHeight);
  plugin_.reset();
  // Dispatches what teardown queued so it does not spill into the next test.
  plugfw::test::DispatchPending();
}

IPlugView* ModuleEditorTest::CreateView(float contentScale) {
  IPlugView* view = plugin_->controller->createView(Vst::ViewType::kEditor);
  if (view == nullptr) return nullptr;
  view->setFrame(&frame_);
  // A scale of zero or less leaves the view's scale as it is, and a view without scale support is
  // left unscaled.
  if (contentScale > 0.f) {
    auto* scaling = FUnknownPtr<IPlugViewContentScaleSupport>(view).getInterface();
    if (scaling != nullptr) scaling->setContentScaleFactor(contentScale);
  }
  return view;
}

HWND ModuleEditorTest::Attach(IPlugView* view) {
  if (view == nullptr) return nullptr;
  ViewRect size;
  // Sizing the host window to the view first lets the editor open at its own size.
  if (view->getSize(&size) == kResultOk) SizeHostWindow(size.getWidth(), size.getHeight());
  // Set before attached so resize requests during attachment pass the requester check.
  frame_.view = view;
  if (view->attached(HostWindow(), kPlatformTypeHWND) != kResultOk) {
    frame_.view = nullptr;
    return nullptr;
  }
  plugfw::test::DispatchPending();
  HWND editor = EditorChildWindow();
  EXPECT_TRUE(editor == nullptr || plugfw::gfx::test::OnTestedRoad(editor))
      << "not on the road Windows takes";
  return editor;
}

HWND ModuleEditorTest::OpenEditor(float contentScale) {
  view_ = CreateView(contentScale);
  editor_ = Attach(view_);
  // On failure this returns null but keeps view_ so CloseView still releases it.
  if (editor_ == nullptr || !WaitUntilPainted(editor_, printed_)) return nullptr;
  return editor_;
}

void ModuleEditorTest::CloseView(IPlugView* view) {
  // A null argument means the fixture's own view, whose members are cleared here.
  if (view == nullptr) {
    view = view_;
    view_ = nullptr;
    editor_ = nullptr;
  }
  if (view == nullptr) return;
  // The frame forgets the view before removal, so no late request from it is matched.
  if (frame_.view == view) frame_.view = nullptr;
  view->removed();
  view->setFrame(nullptr);
  view->release();
  plugfw::test::DispatchPending();
}

}  // namespace halcyra_test
