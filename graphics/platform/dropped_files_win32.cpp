#include "graphics/platform/dropped_files_win32.h"

#include "graphics/platform/drop_files_block.h"
#include "graphics/platform/wide_text_win32.h"

namespace plugfw::gfx {
namespace {

// A producer that clears the wide flag lists its paths in the system's code page.
bool WideFromCodePage(const std::string& narrow, std::wstring* wide) {
  const int units =
      MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  if (units <= 0) return false;
  wide->assign(static_cast<size_t>(units), L'\0');
  return MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide->data(),
                             units) == units;
}

void TakePaths(const DropFilesList& list, DroppedFiles* dropped) {
  std::string path;
  std::wstring wide;
  dropped->paths.reserve(list.wide ? list.widePaths.size() : list.narrowPaths.size());
  for (const std::u16string& units : list.widePaths) {
    const auto* text = reinterpret_cast<const wchar_t*>(units.data());
    if (Utf8FromWide(text, static_cast<int32_t>(units.size()), &path))
      dropped->paths.push_back(std::move(path));
  }
  for (const std::string& narrow : list.narrowPaths) {
    if (WideFromCodePage(narrow, &wide) &&
        Utf8FromWide(wide.c_str(), static_cast<int32_t>(wide.size()), &path))
      dropped->paths.push_back(std::move(path));
  }
}

}  // namespace

// The block is read here in one pass: the shell's query by index walks the list from its start
// on every call, which made a drop of 100,000 files cost minutes of the UI thread. A handle that
// does not lock (a bogus value, another process's handle) is none of this process's memory and
// is left alone; a block that locks but is no drop is not freed, as it may be someone else's.
DroppedFiles TakeDroppedFiles(HDROP drop) {
  DroppedFiles dropped;
  if (drop == nullptr) return dropped;
  const auto* block = static_cast<const uint8_t*>(GlobalLock(drop));
  if (block == nullptr) return dropped;
  DropFilesList list;
  const bool isDrop = ReadDropFilesBlock(block, GlobalSize(drop), &list);
  GlobalUnlock(drop);
  if (!isDrop) return dropped;
  TakePaths(list, &dropped);
  dropped.point = {list.x, list.y};
  DragFinish(drop);
  return dropped;
}

}  // namespace plugfw::gfx
