/*
 * Lays out and parses CF_HDROP bytes by hand, little-endian, with PutWord and WordAt for the
 * header's 32-bit fields and SplitList for the path list. BuildDropFilesBlock sizes the whole
 * block first and zero-fills it, so every terminator and unset field is already zero.
 * ReadDropFilesBlock checks the header size and list offset before reading anything, then splits
 * wide or narrow units up to the block's end.
 */
#include "graphics/platform/drop_files_block.h"

#include <cstddef>

namespace plugfw::gfx {
namespace {

constexpr size_t kListOffsetAt = 0;
constexpr size_t kPointAt = 4;
constexpr size_t kNonClientAt = 12;
constexpr size_t kWideAt = 16;

// Writes value little-endian; offset + 4 must lie within the block.
void PutWord(std::vector<uint8_t>* block, size_t offset, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) (*block)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t WordAt(const uint8_t* block, size_t offset) {
  uint32_t value = 0;
  for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
  return value;
}

// Splits the list at its terminators, from begin to the first empty path or the end.
template <typename Unit, typename Path>
void SplitList(const uint8_t* begin, const uint8_t* end, std::vector<Path>* paths) {
  Path path;
  // Only whole units are read: a trailing odd byte of a wide list is ignored.
  for (const uint8_t* at = begin; end - at >= static_cast<ptrdiff_t>(sizeof(Unit)); at += sizeof(Unit)) {
    Unit unit = 0;
    for (size_t i = 0; i < sizeof(Unit); ++i) unit |= static_cast<Unit>(at[i] << (8 * i));
    if (unit != 0) {
      path.push_back(static_cast<typename Path::value_type>(unit));
      continue;
    }
    // A zero right after a terminator (an empty path) ends the list; a path still open when the
    // bytes run out is never pushed.
    if (path.empty()) return;
    paths->push_back(std::move(path));
    path.clear();
  }
}

}  // namespace

std::vector<uint8_t> BuildDropFilesBlock(const std::vector<std::u16string>& paths, DropBlockForm form) {
  // The drag source's list ends in four zero bytes, the clipboard's in two.
  const size_t listEnd = form == DropBlockForm::kDragSource ? 4 : 2;

  // Two paths of 3 and 5 units in the drag-source form: 4 + 2 × 4 + 2 × 6 = 24 list bytes, 44 with
  // the header.
  size_t listBytes = listEnd;
  for (const std::u16string& path : paths) listBytes += 2 * (path.size() + 1);
  std::vector<uint8_t> block(kDropFilesHeaderBytes + listBytes, 0);

  // The list follows the header directly; the drop point stays 0, 0.
  PutWord(&block, kListOffsetAt, kDropFilesHeaderBytes);
  PutWord(&block, kNonClientAt, form == DropBlockForm::kClipboard ? 1 : 0);
  PutWord(&block, kWideAt, 1);
  size_t at = kDropFilesHeaderBytes;
  for (const std::u16string& path : paths) {
    for (char16_t unit : path) {
      block[at] = static_cast<uint8_t>(unit & 0xFF);
      block[at + 1] = static_cast<uint8_t>(unit >> 8);
      at += 2;
    }
    at += 2;  // the path's terminator, already zero
  }
  return block;
}

bool ReadDropFilesBlock(const uint8_t* block, size_t size, DropFilesList* list) {
  *list = DropFilesList{};
  if (block == nullptr || size < static_cast<size_t>(kDropFilesHeaderBytes)) return false;
  const uint32_t listOffset = WordAt(block, kListOffsetAt);
  // An offset inside the header is refused, and so is one at or past the end, which would leave no
  // list to read.
  if (listOffset < static_cast<uint32_t>(kDropFilesHeaderBytes) || listOffset >= size) return false;
  list->x = static_cast<int32_t>(WordAt(block, kPointAt));
  list->y = static_cast<int32_t>(WordAt(block, kPointAt + 4));
  list->wide = WordAt(block, kWideAt) != 0;
  if (list->wide) {
    SplitList<uint16_t>(block + listOffset, block + size, &list->widePaths);
  } else {
    SplitList<uint8_t>(block + listOffset, block + size, &list->narrowPaths);
  }
  return true;
}

}  // namespace plugfw::gfx
