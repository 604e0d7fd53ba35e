#include "platform/model/newfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes "bin", "cue", "toc" into a set of three files and finishes it.
bool writeThree(NewFileSet& set, const std::string& folder) {
  if (!set.open(folder, {"a.bin", "a.cue", "a.toc"})) return false;
  return set.write(0, "bin") && set.write(1, "cue") && set.write(2, "toc") && set.finish();
}

TEST(NewFileSet, AllFilesLandTogetherAndNoTemporaryFileStays) {
  ScratchDir dir;
  NewFileSet set;
  ASSERT_TRUE(writeThree(set, dir.path()));
  // Nothing is under the names before they are put in place.
  EXPECT_EQ(namesIn(dir.path()).size(), 3u);
  for (const std::string& name : namesIn(dir.path())) EXPECT_EQ(name.rfind(".a.", 0), 0u) << name;
  ASSERT_TRUE(set.place()) << set.reason();
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.bin", "a.cue", "a.toc"}));
  EXPECT_EQ(readFile(dir.file("a.cue")), "cue");
  EXPECT_EQ(set.path(2), dir.file("a.toc"));
}

// Whatever took one of the names (a file, a link to a file elsewhere, a folder) stays as it
// is, nothing is written through a link, and none of the set's files remains.
TEST(NewFileSet, ANameThatIsTakenStopsTheSetAndNothingOfItRemains) {
  struct Case {
    const char* name;
    const char* taken;
  };
  for (const Case c : {Case{"file", "a.cue"}, Case{"link", "a.bin"}, Case{"folder", "a.toc"}, Case{"last", "a.toc"}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ScratchDir elsewhere;
    const std::string target = elsewhere.file("target");
    writeFile(target, "theirs");
    NewFileSet set;
    ASSERT_TRUE(writeThree(set, dir.path()));
    const std::string name = c.taken;
    if (std::string(c.name) == "link")
      fs::create_symlink(target, dir.file(name));
    else if (std::string(c.name) == "folder")
      fs::create_directory(dir.file(name));
    else
      writeFile(dir.file(name), "mine");
    EXPECT_FALSE(set.place());
    EXPECT_EQ(set.errorCode(), EEXIST);
    EXPECT_EQ(set.takenPaths(), std::vector<std::string>{dir.file(name)});
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
    EXPECT_EQ(readFile(target), "theirs");
    if (std::string(c.name) == "file") {
      EXPECT_EQ(readFile(dir.file(name)), "mine");
    }
  }
}

// A file the user agreed to replace is replaced, while it is the very file agreed to; one
// changed since stops the set, and the files before it come back.
TEST(NewFileSet, OnlyTheFileAgreedToIsReplaced) {
  ScratchDir dir;
  writeFile(dir.file("a.bin"), "old bin");
  writeFile(dir.file("a.toc"), "old toc");
  const std::vector<NewFileSet::Replaceable> agreed = {{"a.bin", *nameIdentity(dir.file("a.bin"))},
                                                       {"a.toc", *nameIdentity(dir.file("a.toc"))}};
  {
    NewFileSet set;
    ASSERT_TRUE(writeThree(set, dir.path()));
    // The TOC file is written again after the question: not the file agreed to any more.
    ::usleep(20000);
    writeFile(dir.file("a.toc"), "new toc of mine");
    EXPECT_FALSE(set.place(agreed));
    EXPECT_EQ(set.takenPaths(), std::vector<std::string>{dir.file("a.toc")});
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.bin", "a.toc"}));
    EXPECT_EQ(readFile(dir.file("a.bin")), "old bin");
    EXPECT_EQ(readFile(dir.file("a.toc")), "new toc of mine");
  }
  const std::vector<NewFileSet::Replaceable> again = {{"a.bin", *nameIdentity(dir.file("a.bin"))},
                                                      {"a.toc", *nameIdentity(dir.file("a.toc"))}};
  NewFileSet set;
  ASSERT_TRUE(writeThree(set, dir.path()));
  ASSERT_TRUE(set.place(again)) << set.reason();
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.bin", "a.cue", "a.toc"}));
  EXPECT_EQ(readFile(dir.file("a.bin")), "bin");
  EXPECT_EQ(readFile(dir.file("a.toc")), "toc");
}

TEST(NewFileSet, AFolderThatIsNotThereIsToldAndADiscardLeavesNothing) {
  ScratchDir dir;
  NewFileSet missing;
  EXPECT_FALSE(missing.open(dir.file("nowhere"), {"a.bin"}));
  EXPECT_EQ(missing.failedPath(), dir.file("nowhere") + "/");
  EXPECT_EQ(missing.errorCode(), ENOENT);
  {
    NewFileSet set;
    ASSERT_TRUE(set.open(dir.path(), {"a.bin", "a.cue"}));
    ASSERT_TRUE(set.write(0, std::string(1 << 20, 'x')));
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
  NewFileSet set;
  ASSERT_TRUE(writeThree(set, dir.path()));
  set.discard();
  EXPECT_FALSE(set.place());
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace scorch
