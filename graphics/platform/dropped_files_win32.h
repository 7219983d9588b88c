#pragma once
// Files dropped on the editor window from the file manager. Windows-only header.
// UI thread.

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace plugfw::gfx {

struct DroppedFiles {
  std::vector<std::string> paths;  // UTF-8, whole, in the order the shell lists them
  POINT point = {0, 0};            // client pixels
};

// Reads every path of a drop at its full length, skipping one that has no UTF-8
// form, and finishes the drop: the handle is freed and must not be used again.
// A handle that does not lock, or a block that is no drop list, gives no paths
// and is not freed. The cost is linear in the drop's size.
DroppedFiles TakeDroppedFiles(HDROP drop);

}  // namespace plugfw::gfx
