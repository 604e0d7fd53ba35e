// The job folder of one running Scorch: its own, locked, and cleaned of Scorch's files only,
// never through a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "burn/model/jobfolder.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

TEST(JobFileName, OnlyTheNamesScorchGivesItsFiles) {
  struct Case {
    const char* name;
    bool scorch;
  };
  const Case cases[] = {
      {"01_Song.wav", true},
      {"100_x.wav", true},
      {"07_a b.c.wav", true},
      {"toc-0123abcd.wav", true},
      {".01_a.wav.tmp-123-456", true},
      {".01_a.wav.wavegain-9-1", true},
      {".01_a.wav.loudness", true},
      {".pregap01_a.wav.loudness", true},
      {"pregap01_Hidden.wav", true},
      {".pregap01_Hidden.wav.tmp-12-3", true},
      {"pregap_x.wav", false},
      {"pregap1_x.wav", false},
      {"pregapxy_x.wav", false},
      {"a.wav.loudness", false},
      {".loudness", false},
      {"1_short.wav", false},
      {"notes.txt", false},
      {"_01.wav", false},
      {".01_a.wav.tmp-123", false},
      {".01_a.wav.tmp-x-1", false},
      {"toc-.txt", false},
      {".lock", false},
      {"ab_01.wav", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isJobFileName(c.name), c.scorch) << c.name;
}

class JobFolderTest : public ::testing::Test {
 protected:
  static bool isLink(const std::string& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
  }
  test::ScratchDir temp;
  test::ScratchDir outside;
};

TEST_F(JobFolderTest, EachFolderIsNewPrivateAndLocked) {
  JobFolder a;
  JobFolder b;
  std::string error;
  ASSERT_TRUE(a.create(temp.path(), &error)) << error;
  ASSERT_TRUE(b.create(temp.path() + "/", &error)) << error;
  EXPECT_NE(a.path(), b.path());
  EXPECT_EQ(a.path().rfind(temp.path() + "/scorch-", 0), 0u) << a.path();
  EXPECT_EQ(a.path().back(), '/');
  EXPECT_EQ(a.tempFolder(), temp.path() + "/");
  struct stat st {};
  ASSERT_EQ(::lstat(a.path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_regular_file(a.path() + ".lock"));
  // Both are in use: a clean-up of stale folders leaves them.
  EXPECT_EQ(removeStaleJobFolders(temp.path()), 0);
  EXPECT_TRUE(fs::exists(a.path()));
  EXPECT_TRUE(fs::exists(b.path()));
}

TEST_F(JobFolderTest, ATempFolderThatCannotBeUsedGivesTheSystemsReason) {
  test::writeFile(temp.file("plain"), "x");
  JobFolder folder;
  std::string error;
  EXPECT_FALSE(folder.create(temp.file("plain") + "/sub", &error));
  EXPECT_FALSE(folder.isOpen());
  EXPECT_NE(error.find(temp.file("plain") + "/sub/"), std::string::npos) << error;
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

TEST_F(JobFolderTest, RemovingDeletesScorchsFilesAndLinksButNeverWhatTheyPointTo) {
  const std::string victim = outside.file("precious.wav");
  test::writeFile(victim, "keep me");
  std::string path;
  {
    JobFolder folder;
    std::string error;
    ASSERT_TRUE(folder.create(temp.path(), &error)) << error;
    path = folder.path();
    test::writeFile(path + "01_a.wav", "a");
    test::writeFile(path + ".02_b.wav.tmp-1234-99", "partial");
    fs::create_symlink(victim, path + "toc-00ff.wav");
    fs::create_symlink(victim, path + "03_planted.wav");
    fs::create_symlink(outside.path(), path + "04_folder");
    folder.deleteFiles();
    EXPECT_FALSE(fs::exists(path + "01_a.wav"));
    EXPECT_FALSE(fs::exists(path + ".02_b.wav.tmp-1234-99"));
    EXPECT_FALSE(isLink(path + "toc-00ff.wav"));
    EXPECT_FALSE(isLink(path + "03_planted.wav"));
    EXPECT_FALSE(isLink(path + "04_folder"));
    EXPECT_TRUE(fs::is_directory(path));  // the folder stays for the session
    test::writeFile(path + "05_e.wav", "e");
  }
  // The folder goes with the object.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(test::readFile(victim), "keep me");
  EXPECT_TRUE(fs::is_directory(outside.path()));
}

TEST_F(JobFolderTest, AFileScorchDidNotMakeStaysAndKeepsTheFolder) {
  JobFolder folder;
  std::string error;
  ASSERT_TRUE(folder.create(temp.path(), &error)) << error;
  const std::string path = folder.path();
  test::writeFile(path + "notes.txt", "mine");
  test::writeFile(path + "01_a.wav", "a");
  folder.remove();
  EXPECT_FALSE(folder.isOpen());
  EXPECT_EQ(test::readFile(path + "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(path + "01_a.wav"));
}

TEST_F(JobFolderTest, DeletingThroughALinkedFolderDeletesNothing) {
  // A job folder path that is a link (a planted "scorch_temp" pointing elsewhere): the
  // files of the folder it points to stay.
  test::writeFile(outside.file("01_mine.wav"), "mine");
  fs::create_symlink(outside.path(), temp.file("scorch_temp"));
  deleteJobFiles(temp.file("scorch_temp") + "/");
  EXPECT_EQ(test::readFile(outside.file("01_mine.wav")), "mine");
}

TEST_F(JobFolderTest, StaleFoldersGoAndEverythingElseStays) {
  // Left by a killed Scorch: its lock file is there and nobody holds it.
  const std::string stale = temp.file("scorch-AbC123");
  fs::create_directory(stale);
  test::writeFile(stale + "/.lock", "");
  test::writeFile(stale + "/01_a.wav", "a");
  test::writeFile(stale + "/.01_a.wav.tmp-4242-7", "partial");
  // Kept by --toc: no lock file.
  const std::string kept = temp.file("scorch-Kept01");
  fs::create_directory(kept);
  test::writeFile(kept + "/01_a.wav", "a");
  // A link with a job folder's name, pointing at a folder that looks stale.
  const std::string target = outside.file("scorch-Victim");
  fs::create_directory(target);
  test::writeFile(target + "/.lock", "");
  test::writeFile(target + "/01_mine.wav", "mine");
  fs::create_symlink(target, temp.file("scorch-Linked"));
  // Other names are never looked at.
  fs::create_directory(temp.file("scorch_temp"));
  test::writeFile(temp.file("scorch_temp") + "/01_a.wav", "a");
  fs::create_directory(temp.file("scorch-toolongname"));
  test::writeFile(temp.file("scorch-toolongname") + "/.lock", "");
  // One in use.
  JobFolder live;
  std::string error;
  ASSERT_TRUE(live.create(temp.path(), &error)) << error;

  EXPECT_EQ(removeStaleJobFolders(temp.path()), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(kept + "/01_a.wav"));
  EXPECT_TRUE(fs::exists(target + "/01_mine.wav"));
  EXPECT_TRUE(fs::exists(target + "/.lock"));
  EXPECT_TRUE(fs::exists(temp.file("scorch_temp") + "/01_a.wav"));
  EXPECT_TRUE(fs::exists(temp.file("scorch-toolongname")));
  EXPECT_TRUE(fs::exists(live.path() + ".lock"));
}

TEST_F(JobFolderTest, AKeptFolderKeepsItsFilesAndIsNoLongerStale) {
  std::string path;
  {
    JobFolder folder;
    std::string error;
    ASSERT_TRUE(folder.create(temp.path(), &error)) << error;
    path = folder.path();
    test::writeFile(path + "01_a.wav", "a");
    folder.keep();
    EXPECT_FALSE(folder.isOpen());
  }
  EXPECT_TRUE(fs::exists(path + "01_a.wav"));
  EXPECT_FALSE(fs::exists(path + ".lock"));
  EXPECT_EQ(removeStaleJobFolders(temp.path()), 0);
  EXPECT_TRUE(fs::exists(path + "01_a.wav"));
}

// A folder --toc keeps notes its TOC file: while that file names the folder's files it
// stays, and once a later burn wrote another TOC file (or it is gone) the folder goes, at
// the next look for stale folders or at once when the burn that replaced it says so.
TEST_F(JobFolderTest, AKeptFolderGoesOnceItsTocFileNamesItNoLonger) {
  const std::string toc = outside.file("scorch.toc");
  const auto keptFolder = [&] {
    JobFolder folder;
    std::string error;
    EXPECT_TRUE(folder.create(temp.path(), &error)) << error;
    const std::string path = folder.path();
    test::writeFile(path + "01_a.wav", "a");
    test::writeFile(toc, "CD_ROM_XA\r\n\r\nTRACK AUDIO\r\nFILE \"" + path + "01_a.wav\" 0\r\n");
    folder.keep(toc);
    return path;
  };
  const std::string first = keptFolder();
  EXPECT_EQ(removeStaleJobFolders(temp.path()), 0);
  EXPECT_TRUE(fs::exists(first + "01_a.wav"));
  EXPECT_EQ(removeReleasedJobFolders(test::readFile(toc)), 0);

  // A second --toc: its TOC file names its own folder; the old text names the first.
  const std::string before = test::readFile(toc);
  const std::string second = keptFolder();
  EXPECT_EQ(removeReleasedJobFolders(before), 1);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second + "01_a.wav"));

  // The TOC file gone: nothing names the folder.
  fs::remove(toc);
  EXPECT_EQ(removeStaleJobFolders(temp.path()), 1);
  EXPECT_FALSE(fs::exists(second));

  // A TOC file that cannot be read may still name it; a file Scorch did not make keeps it.
  const std::string third = keptFolder();
  fs::remove(toc);
  fs::create_directory(toc);
  EXPECT_EQ(removeStaleJobFolders(temp.path()), 0);
  fs::remove(toc);
  test::writeFile(third + "mine.txt", "mine");
  EXPECT_EQ(removeStaleJobFolders(temp.path()), 0);
  EXPECT_EQ(test::readFile(third + "mine.txt"), "mine");
}

}  // namespace
}  // namespace scorch
