#pragma once
// The bytes of a CF_HDROP block (a DROPFILES header and a double-terminated list
// of paths), built and read without the platform so the layout can be checked
// anywhere. Any thread: no shared state.

#include <cstdint>
#include <string>
#include <vector>

namespace plugfw::gfx {

// Header: offset of the list (4 bytes), drop point (2 × 4), non-client flag (4),
// wide flag (4).
constexpr int32_t kDropFilesHeaderBytes = 20;

enum class DropBlockForm {
  kDragSource,  // handed out by the drag source: a zero unit and two more zero bytes end the list
  kClipboard,   // put on the clipboard: the non-client flag set, one zero unit ends the list
};

// The block for paths, in order, each with its terminator; an empty list still
// ends with the list's terminator.
std::vector<uint8_t> BuildDropFilesBlock(const std::vector<std::u16string>& paths, DropBlockForm form);

// What a dropped block holds. Paths come as UTF-16 units, or, from a producer that
// clears the wide flag, as bytes in the system's code page.
struct DropFilesList {
  int32_t x = 0;
  int32_t y = 0;
  bool wide = true;
  std::vector<std::u16string> widePaths;
  std::vector<std::string> narrowPaths;
};

// Reads the block of size bytes in one pass, never past its end. False when the
// header does not fit or places the list outside the block. The list ends at an
// empty path or at the block's end; a path cut by the end is not taken.
bool ReadDropFilesBlock(const uint8_t* block, size_t size, DropFilesList* list);

}  // namespace plugfw::gfx
