// The CF_HDROP bytes for the drag source and for the clipboard, and how a dropped block is read:
// whatever its bytes say, never past its end.

#include "graphics/platform/drop_files_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plugfw::gfx {
namespace {

// Reads a little-endian 32-bit word from the block.
uint32_t WordAt(const std::vector<uint8_t>& block, size_t offset) {
  return block[offset] | block[offset + 1] << 8 | block[offset + 2] << 16 |
         static_cast<uint32_t>(block[offset + 3]) << 24;
}

// Reads count UTF-16 units stored little-endian, two bytes each.
std::u16string UnitsAt(const std::vector<uint8_t>& block, size_t offset, size_t count) {
  std::u16string units;
  for (size_t i = 0; i < count; ++i) {
    units += static_cast<char16_t>(block[offset + 2 * i] | block[offset + 2 * i + 1] << 8);
  }
  return units;
}

TEST(BuildDropFilesBlock, DragSourceFormHoldsThePathAndFourZeroBytes) {
  const std::u16string path = u"C:\\take.wav";  // 11 units, 12 with the terminator
  const std::vector<uint8_t> block = BuildDropFilesBlock({path}, DropBlockForm::kDragSource);
  // A 20-byte header, then 12 units of 2 bytes, then 4 zero bytes that end the list.
  ASSERT_EQ(block.size(), 20u + 2 * 12 + 4);
  EXPECT_EQ(WordAt(block, 0), 20u) << "the list follows the header";
  // The drop point's x and y words at 4 and 8 are left at zero by the builder.
  EXPECT_EQ(WordAt(block, 4), 0u);
  EXPECT_EQ(WordAt(block, 8), 0u);
  EXPECT_EQ(WordAt(block, 12), 0u) << "not in the non-client area";
  EXPECT_EQ(WordAt(block, 16), 1u) << "wide paths";
  EXPECT_EQ(UnitsAt(block, 20, 12), path + u'\0');
  EXPECT_EQ(WordAt(block, 44), 0u);
}

TEST(BuildDropFilesBlock, ClipboardFormHasTheNonClientFlagAndOneMoreZeroUnit) {
  const std::u16string path = u"C:\\caf\u00E9.wav";
  const std::vector<uint8_t> block = BuildDropFilesBlock({path}, DropBlockForm::kClipboard);
  // Against the drag-source form, the list ends in a single extra zero unit of 2 bytes instead of
  // 4 zero bytes.
  ASSERT_EQ(block.size(), 20u + 2 * (path.size() + 1) + 2);
  EXPECT_EQ(WordAt(block, 12), 1u);
  EXPECT_EQ(UnitsAt(block, 20, path.size() + 2), path + u'\0' + u'\0');
}

TEST(BuildDropFilesBlock, ListsSeveralPathsInOrderEndingInAnEmptyOne) {
  const std::vector<std::u16string> paths = {u"C:\\a.wav", u"D:\\b\\c.aif", u"E:\\d"};
  const std::vector<uint8_t> block = BuildDropFilesBlock(paths, DropBlockForm::kDragSource);
  size_t at = 20;
  for (const std::u16string& path : paths) {
    EXPECT_EQ(UnitsAt(block, at, path.size() + 1), path + u'\0');
    // Each path takes its length plus its terminator in units, at 2 bytes a unit.
    at += 2 * (path.size() + 1);
  }
  EXPECT_EQ(block.size(), at + 4);
  EXPECT_EQ(WordAt(block, at), 0u);
}

TEST(ReadDropFilesBlock, ReadsBackWhatEitherFormHolds) {
  const std::vector<std::u16string> paths = {u"C:\\a.wav", u"D:\\Chor\u00E4le\\b.aif"};
  for (DropBlockForm form : {DropBlockForm::kDragSource, DropBlockForm::kClipboard}) {
    std::vector<uint8_t> block = BuildDropFilesBlock(paths, form);
    // Only the low byte of each point word is set; 120 and 45 fit in a byte, so the whole word
    // reads as that value.
    block[4] = 120;  // x
    block[8] = 45;   // y
    DropFilesList list;
    ASSERT_TRUE(ReadDropFilesBlock(block.data(), block.size(), &list));
    EXPECT_TRUE(list.wide);
    EXPECT_EQ(list.widePaths, paths);
    EXPECT_EQ(list.x, 120);
    EXPECT_EQ(list.y, 45);
  }
}

// The platform rounds a block up, and a stray message may hand over anything: the read stops
// at the block's end whatever the header and the list claim.
TEST(ReadDropFilesBlock, StaysInsideTheBlock) {
  const std::vector<uint8_t> good =
      BuildDropFilesBlock({u"C:\\a.wav", u"C:\\b.wav"}, DropBlockForm::kDragSource);
  // "C:\a.wav" is 8 units plus its terminator: 9 units, 18 bytes each. The second path ends at 20
  // + 18 + 18 = 56.
  const size_t secondPathEnd = 20 + 2 * 9 + 2 * 9;  // both paths with their terminators
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    bool isDrop;
    std::vector<std::u16string> paths;
  };
  std::vector<uint8_t> listBeforeHeaderEnd = good;
  // A list offset of 16 points inside the 20-byte header and must be refused.
  listBeforeHeaderEnd[0] = 16;
  std::vector<uint8_t> listPastEnd = good;
  // An offset equal to the block's size leaves no byte for a list and also counts as no drop.
  listPastEnd[0] = static_cast<uint8_t>(good.size());
  const Case cases[] = {
      {"no list terminator",
       std::vector<uint8_t>(good.begin(), good.begin() + secondPathEnd),
       true,
       {u"C:\\a.wav", u"C:\\b.wav"}},
      {"the last path cut by the end",
       std::vector<uint8_t>(good.begin(), good.begin() + secondPathEnd - 3),
       true,
       {u"C:\\a.wav"}},
      {"no path at all", std::vector<uint8_t>(good.begin(), good.begin() + 21), true, {}},
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 19), false, {}},
      {"list inside the header", listBeforeHeaderEnd, false, {}},
      {"list past the end", listPastEnd, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropFilesList list;
    EXPECT_EQ(ReadDropFilesBlock(c.block.data(), c.block.size(), &list), c.isDrop);
    EXPECT_EQ(list.widePaths, c.paths);
  }
}

TEST(ReadDropFilesBlock, ReadsNarrowPathsAsTheirBytes) {
  std::vector<uint8_t> block(20, 0);
  block[0] = 20;
  // The literal holds two terminated paths, and sizeof counts the array's own terminator, which
  // gives the empty path that ends the list.
  const char list[] = "C:\\caf\xE9.wav\0D:\\b.aif\0";  // and the array's own terminator
  block.insert(block.end(), list, list + sizeof list);
  DropFilesList parsed;
  ASSERT_TRUE(ReadDropFilesBlock(block.data(), block.size(), &parsed));
  EXPECT_FALSE(parsed.wide);
  // Narrow paths come back byte for byte; 0xE9 is kept as it is, not converted.
  EXPECT_EQ(parsed.narrowPaths, (std::vector<std::string>{"C:\\caf\xE9.wav", "D:\\b.aif"}));
}

}  // namespace
}  // namespace plugfw::gfx
