// Files dropped on a window, from drop handles built here as the shell builds them, and handles
// that are no drop at all, as another process or a stray message can hand over.

#include "graphics/platform/dropped_files_win32.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/platform/drop_files_block.h"

namespace plugfw::gfx {
namespace {

// A drop holding exactly these bytes.
HDROP DropOfBytes(const std::vector<uint8_t>& block) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
  if (memory == nullptr) return nullptr;
  std::memcpy(GlobalLock(memory), block.data(), block.size());
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// A drop handle holding paths (UTF-16) dropped at (x, y).
HDROP MakeDrop(const std::vector<std::u16string>& paths, LONG x, LONG y) {
  std::vector<uint8_t> block = BuildDropFilesBlock(paths, DropBlockForm::kDragSource);
  reinterpret_cast<DROPFILES*>(block.data())->pt = {x, y};
  return DropOfBytes(block);
}

TEST(TakeDroppedFiles, ReadsOneFileWithItsPoint) {
  const DroppedFiles dropped = TakeDroppedFiles(MakeDrop({u"C:\\Audio\\take.wav"}, 120, 45));
  ASSERT_EQ(dropped.paths.size(), 1u);
  EXPECT_EQ(dropped.paths[0], "C:\\Audio\\take.wav");
  EXPECT_EQ(dropped.point.x, 120);
  EXPECT_EQ(dropped.point.y, 45);
}

TEST(TakeDroppedFiles, ReadsThreeFilesWholeAndInOrderOneOfThemLong) {
  std::u16string longPath = u"\\\\?\\D:\\Sessions\\";
  for (int i = 0; i < 60; ++i) longPath += u"Br\u00FCcke ";  // 480 characters, umlauts on the way
  longPath += u"mix.wav";
  const DroppedFiles dropped =
      TakeDroppedFiles(MakeDrop({u"C:\\a.wav", longPath, u"C:\\Chor\u00E4le\\b.aif"}, 0, 0));
  ASSERT_EQ(dropped.paths.size(), 3u);
  EXPECT_EQ(dropped.paths[0], "C:\\a.wav");
  std::string expectedLong = "\\\\?\\D:\\Sessions\\";
  for (int i = 0; i < 60; ++i)
    expectedLong +=
        "Br\xC3\xBC"
        "cke ";
  expectedLong += "mix.wav";
  EXPECT_EQ(dropped.paths[1], expectedLong) << "not cut at 1024 bytes or inside a character";
  EXPECT_EQ(dropped.paths[2], "C:\\Chor\xC3\xA4le\\b.aif");
}

TEST(TakeDroppedFiles, SkipsAPathWithoutUtf8Form) {
  const std::u16string broken = std::u16string(u"C:\\bad") + char16_t(0xD800) + u".wav";
  const DroppedFiles dropped = TakeDroppedFiles(MakeDrop({u"C:\\one.wav", broken, u"C:\\two.wav"}, 0, 0));
  ASSERT_EQ(dropped.paths.size(), 2u);
  EXPECT_EQ(dropped.paths[0], "C:\\one.wav");
  EXPECT_EQ(dropped.paths[1], "C:\\two.wav");
}

TEST(TakeDroppedFiles, AHandleThatDoesNotLockIsIgnored) {
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 64);
  ASSERT_NE(freed, nullptr);
  GlobalFree(freed);
  struct Case {
    const char* what;
    HDROP handle;
  };
  const Case cases[] = {
      {"an address nothing is mapped at", reinterpret_cast<HDROP>(uintptr_t{0x1230})},
      {"a value shaped like a movable handle", reinterpret_cast<HDROP>(uintptr_t{0x7FFE0002})},
      {"a handle already freed", static_cast<HDROP>(freed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DroppedFiles dropped = TakeDroppedFiles(c.handle);
    EXPECT_TRUE(dropped.paths.empty());
  }
}

TEST(TakeDroppedFiles, ABlockThatIsNoDropListGivesNothingAndIsNotFreed) {
  std::vector<uint8_t> listOutside = BuildDropFilesBlock({u"C:\a.wav"}, DropBlockForm::kDragSource);
  listOutside[0] = 0xF0;  // the list would start far past the block's end
  const std::vector<uint8_t> shorterThanItsHeader(12, 0);
  for (const std::vector<uint8_t>& block : {listOutside, shorterThanItsHeader}) {
    HDROP drop = DropOfBytes(block);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(TakeDroppedFiles(drop).paths.empty());
    EXPECT_EQ(GlobalFree(drop), nullptr) << "the block was freed, though it may be someone else's";
  }
}

TEST(TakeDroppedFiles, ADropOfNoFileGivesNoPath) {
  EXPECT_TRUE(TakeDroppedFiles(MakeDrop({}, 10, 10)).paths.empty());
}

TEST(TakeDroppedFiles, ReadsPathsInTheSystemsCodePage) {
  std::vector<uint8_t> block(20, 0);
  block[0] = 20;  // the list follows the header; the wide flag stays clear
  for (const char* path : {"C:\\one.wav", "D:\\two.aif"})
    block.insert(block.end(), path, path + std::strlen(path) + 1);
  block.push_back(0);
  const DroppedFiles dropped = TakeDroppedFiles(DropOfBytes(block));
  EXPECT_EQ(dropped.paths, (std::vector<std::string>{"C:\\one.wav", "D:\\two.aif"}));
}

// A folder of samples dragged in whole: every path arrives, in order, without the UI thread
// spending minutes on it (the time is the benchmark's business, not this test's).
TEST(TakeDroppedFiles, ReadsADropOfAHundredThousandPaths) {
  constexpr int kPaths = 100000;
  const auto nameOf = [](int i) {
    char name[40];
    std::snprintf(name, sizeof name, "C:\\Samples\\take %06d.wav", i);
    return std::string(name);
  };
  std::vector<std::u16string> paths;
  paths.reserve(kPaths);
  for (int i = 0; i < kPaths; ++i) {
    const std::string name = nameOf(i);
    paths.emplace_back(name.begin(), name.end());
  }
  const DroppedFiles dropped = TakeDroppedFiles(MakeDrop(paths, 33, 44));
  ASSERT_EQ(dropped.paths.size(), static_cast<size_t>(kPaths));
  for (int i = 0; i < kPaths; ++i) ASSERT_EQ(dropped.paths[i], nameOf(i)) << "path " << i;
  EXPECT_EQ(dropped.point.x, 33);
  EXPECT_EQ(dropped.point.y, 44);
}

}  // namespace
}  // namespace plugfw::gfx
