// Album folders dropped as people drop them from a file manager, with files made by the
// real encoders and taggers (flac, lame, metaflac, wavpack): their order, the cue sheets
// they hold, what they pass over, links that loop; images that carry their cue sheet; and
// the same through `scorch --list` and `scorch --toc`.
#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>
#include <sstream>

#include "app/core/intake.h"
#include "platform/core/collate.h"
#include "platform/model/paths.h"
#include "tests/support/cdimage.h"
#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

class DroppedFolderTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  DroppedFolderTest() { tempFolder = dir.path() + "/"; }

  static void SetUpTestSuite() {
    shared = new test::ScratchDir;
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", shared->file("tone.wav"), "synth",
                         "2", "sine", "440", "vol", "0.1"}),
              0);
    test::makeCdImage(*shared);
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }

  // `path` made in its folder (made too) from the shared tone: by flac with Vorbis
  // comments, by lame with ID3 tags (lame's own options), or copied as WAV.
  std::string make(const std::string& path, const std::vector<std::string>& tags = {}) {
    fs::create_directories(fs::path(path).parent_path());
    const std::string ext = lowerAscii(extensionOf(path));
    if (ext == ".flac") {
      std::vector<std::string> argv = {"flac", "-s", "-f", "-o", path};
      for (const std::string& tag : tags) argv.push_back("-T" + tag);
      argv.push_back(shared->file("tone.wav"));
      EXPECT_EQ(test::run(argv), 0) << path;
    } else if (ext == ".mp3") {
      std::vector<std::string> argv = {"lame", "--quiet"};
      argv.insert(argv.end(), tags.begin(), tags.end());
      argv.push_back(shared->file("tone.wav"));
      argv.push_back(path);
      EXPECT_EQ(test::run(argv), 0) << path;
    } else {
      fs::copy_file(shared->file("tone.wav"), path, fs::copy_options::overwrite_existing);
    }
    return path;
  }
  std::string text(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    test::writeFile(path, content);
    return path;
  }

  // The tracks' files, relative to the scratch folder, in list order.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (int i = 1; i <= disc.trackCount(); ++i) out.push_back(track(i).sourceFile.substr(dir.path().size() + 1));
    return out;
  }

  static test::ScratchDir* shared;
  test::ScratchDir dir;
};

test::ScratchDir* DroppedFolderTest::shared = nullptr;

TEST(NaturalOrder, NumbersByValueTextByTheLocaleIgnoringCase) {
  // The text between numbers follows the user's locale; in the C locale of the tests
  // numbers are still compared by their value.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::vector<std::string> names = {"Track 10.flac",   "track 2.flac", "Track 1.flac", "Disc 1 - 10.flac",
                                          "Disc 1 - 9.flac", "b.flac",       "A.flac",       "02 x.flac",
                                          "1 x.flac",        "Ärger.flac",   "10.flac",      "007.flac"};
  std::vector<std::string> sorted;
  for (const std::size_t i : naturalOrder(names)) sorted.push_back(names[i]);
  EXPECT_EQ(sorted, (std::vector<std::string>{"1 x.flac", "02 x.flac", "007.flac", "10.flac", "A.flac", "Ärger.flac",
                                              "b.flac", "Disc 1 - 9.flac", "Disc 1 - 10.flac", "Track 1.flac",
                                              "track 2.flac", "Track 10.flac"}));
  QLocale::setDefault(QLocale::c());
  std::vector<std::string> plain;
  for (const std::size_t i : naturalOrder({"Track 10", "Track 9", "Ärger", "Track 09"}))
    plain.push_back(std::to_string(i));
  EXPECT_EQ(plain, (std::vector<std::string>{"3", "1", "0", "2"}));
  QLocale::setDefault(before);
}

TEST(AlbumOrder, DiscThenTrackThenName) {
  // Places given in natural order of the names.
  const std::vector<AlbumPlace> places = {{0, 0}, {1, 2}, {2, 1}, {0, 3}, {1, 1}, {0, 0}, {2, 0}, {1, 10}};
  EXPECT_EQ(albumOrder(places), (std::vector<std::size_t>{4, 1, 3, 7, 0, 5, 2, 6}));
  EXPECT_TRUE(albumOrder({}).empty());
}

TEST_F(DroppedFolderTest, AlbumFolderInDiscTrackAndNaturalNameOrder) {
  const std::string album = dir.file("Album");
  make(album + "/b.flac", {"TRACKNUMBER=1", "TITLE=First"});
  make(album + "/a.flac", {"TRACKNUMBER=2/12", "TITLE=Second"});
  make(album + "/second disc.flac", {"TRACKNUMBER=1", "DISCNUMBER=2"});
  make(album + "/c.flac");
  make(album + "/Track 10.wav");
  make(album + "/Track 2.wav");
  make(album + "/y.mp3", {"--tn", "2"});
  make(album + "/z.mp3", {"--tn", "1"});
  // What a ripper leaves beside the tracks, and what a file manager or another system
  // hides; none of it is a track and none of it is worth a word.
  text(album + "/cover.jpg", "\xFF\xD8\xFF\xE0 not really a picture");
  text(album + "/rip.log", "Exact Audio Copy\n");
  text(album + "/album.m3u", "a.flac\nb.flac\n");
  text(album + "/album.nfo", "nfo");
  text(album + "/.hidden.flac", "garbage");
  text(album + "/._a.flac", "resource fork");
  text(album + "/Scans/front.png", "png");
  // Subfolders come after the folder's own files, in natural order.
  make(album + "/CD 10/ten.wav");
  make(album + "/CD 2/two.wav");
  intake.drop({album});
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(files(), (std::vector<std::string>{"Album/b.flac", "Album/z.mp3", "Album/a.flac", "Album/y.mp3",
                                               "Album/c.flac", "Album/Track 2.wav", "Album/Track 10.wav",
                                               "Album/second disc.flac", "Album/CD 2/two.wav", "Album/CD 10/ten.wav"}));
  EXPECT_EQ(track(1).title, "First");
  EXPECT_FALSE(disc.fixedOrder());
}

TEST_F(DroppedFolderTest, DiscFoldersAndDiscTags) {
  // Two discs in folders whose files both number from 1, and two discs in one folder told
  // apart by their tags only.
  const std::string box = dir.file("Box");
  make(box + "/Disc 2/01.flac", {"TRACKNUMBER=1", "DISCNUMBER=2"});
  make(box + "/Disc 1/02.flac", {"TRACKNUMBER=2", "DISCNUMBER=1"});
  make(box + "/Disc 1/01.flac", {"TRACKNUMBER=1", "DISCNUMBER=1"});
  make(box + "/Mixed/a.flac", {"TRACKNUMBER=1", "DISCNUMBER=2/2"});
  make(box + "/Mixed/b.flac", {"TRACKNUMBER=2", "DISCNUMBER=1/2"});
  make(box + "/Mixed/c.flac", {"TRACKNUMBER=1", "DISCNUMBER=1/2"});
  intake.drop({box});
  EXPECT_EQ(files(), (std::vector<std::string>{"Box/Disc 1/01.flac", "Box/Disc 1/02.flac", "Box/Disc 2/01.flac",
                                               "Box/Mixed/c.flac", "Box/Mixed/b.flac", "Box/Mixed/a.flac"}));
}

TEST_F(DroppedFolderTest, CueSheetFolderGivesTheSheetsTracksInsteadOfItsFiles) {
  const std::string album = dir.file("Image");
  fs::create_directories(album);
  fs::copy_file(shared->file("CD.flac"), album + "/Album.flac");
  // The ripper's sheet names the WAV it ripped to; only the FLAC made from it is there. A
  // second sheet of the same image (another tool's) adds nothing.
  const std::string sheet =
      "PERFORMER \"Band\"\nTITLE \"Live\"\nFILE \"Album.wav\" WAVE\n"
      "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 03:58:10\n    INDEX 01 04:00:10\n";
  text(album + "/Album.cue", sheet);
  text(album + "/Album (copy).cue", sheet);
  text(album + "/Album.log", "log");
  text(album + "/folder.jpg", "jpg");
  make(album + "/bonus.wav");  // named by no sheet: it comes in after them
  intake.drop({album});
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(files(), (std::vector<std::string>{"Image/Album.flac", "Image/Album.flac", "Image/bonus.wav"}));
  EXPECT_EQ(track(1).title, "One");
  EXPECT_EQ(track(2).pregapLength.count(), 150);
  EXPECT_EQ(disc.artist(), "Band");
  EXPECT_TRUE(disc.fixedOrder());
}

TEST_F(DroppedFolderTest, FoldersWithNothingToTakeSaySo) {
  const std::string pictures = dir.file("Pictures");
  text(pictures + "/front.jpg", "jpg");
  text(pictures + "/Back/back.jpg", "jpg");
  fs::create_directories(dir.file("Empty"));
  intake.drop({pictures, dir.file("Empty")});
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_EQ(skipped, (std::vector<SkippedFile>{{dir.file("Empty"), SkipReason::EmptyFolder},
                                               {pictures, SkipReason::EmptyFolder}}));
  EXPECT_EQ(skippedFilesMessage(skipped, strings), "These files were not added:\n" + dir.file("Empty") +
                                                       ": holds no audio files\n" + pictures +
                                                       ": holds no audio files");
  // A sheet whose files are gone, alone in its folder, says what is missing.
  skipped.clear();
  text(dir.file("Gone/gone.cue"), "FILE \"gone.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  intake.drop({dir.file("Gone")});
  EXPECT_EQ(errors.str(), "Referenced file \"" + dir.file("Gone/gone.flac") + "\" not found!\n");
  EXPECT_TRUE(skipped.empty());
}

TEST_F(DroppedFolderTest, DamagedAudioInAFolderIsNamed) {
  const std::string album = dir.file("Album");
  make(album + "/1.wav");
  text(album + "/2.flac", std::string(200, 'x'));  // no FLAC file at all
  intake.drop({album});
  EXPECT_EQ(files(), std::vector<std::string>{"Album/1.wav"});
  EXPECT_EQ(skipped, (std::vector<SkippedFile>{{album + "/2.flac", SkipReason::DamagedHeader}}));
}

TEST_F(DroppedFolderTest, LinksThatLoopAreTakenOnce) {
  const std::string album = dir.file("Album");
  make(album + "/1.wav");
  make(dir.file("Elsewhere/2.wav"));
  fs::create_directory_symlink("..", album + "/up");                     // back to the scratch folder
  fs::create_directory_symlink(album, album + "/self");                  // to itself
  fs::create_directory_symlink(dir.file("Elsewhere"), album + "/link");  // to a folder outside
  fs::create_directory_symlink(dir.file("Elsewhere"), album + "/link again");
  intake.drop({album});
  // The scratch folder holds only the album and Elsewhere, both taken already: each
  // folder comes in once, by the first way that reached it.
  EXPECT_EQ(files(), (std::vector<std::string>{"Album/1.wav", "Album/link/2.wav"}));
  EXPECT_TRUE(skipped.empty());
}

TEST_F(DroppedFolderTest, AFewLevelsDeep) {
  std::string folder = dir.file("Music");
  for (int level = 0; level <= Intake::kMaxFolderDepth + 1; ++level) {
    make(folder + "/" + std::to_string(level) + ".wav");
    folder += "/sub";
  }
  intake.drop({dir.file("Music")});
  ASSERT_EQ(disc.trackCount(), Intake::kMaxFolderDepth + 1);
  EXPECT_EQ(track(disc.trackCount()).title, std::to_string(Intake::kMaxFolderDepth));
}

TEST_F(DroppedFolderTest, LooseFilesKeepTheirOrderAndFoldersFollow) {
  make(dir.file("Folder 10/x.wav"));
  make(dir.file("Folder 2/y.wav"));
  const std::string ten = make(dir.file("Track 10.wav"));
  const std::string two = make(dir.file("Track 2.wav"));
  intake.drop({dir.file("Folder 10"), two, dir.file("Folder 2"), ten});
  EXPECT_EQ(files(), (std::vector<std::string>{"Track 10.wav", "Track 2.wav", "Folder 2/y.wav", "Folder 10/x.wav"}));
}

TEST_F(DroppedFolderTest, AFullListReadsNoMoreFolders) {
  const std::string album = dir.file("Album");
  for (int i = 1; i <= Disc::kMaxTracks + 2; ++i) make(album + "/" + std::to_string(i) + ".wav");
  make(dir.file("More/a.wav"));
  intake.drop({album, dir.file("More")});
  EXPECT_EQ(disc.trackCount(), Disc::kMaxTracks);
  EXPECT_EQ(track(Disc::kMaxTracks).title, std::to_string(Disc::kMaxTracks));
  ASSERT_EQ(skipped.size(), 3u);
  EXPECT_EQ(skipped.back(), (SkippedFile{dir.file("More/a.wav"), SkipReason::ListFull}));
}

// Images that carry their cue sheet, dropped alone or in their folder.
TEST_F(DroppedFolderTest, ImagesCarryingTheirSheetGiveItsTracks) {
  const std::string sheet = dir.file("rip.cue");
  text(sheet,
       "CATALOG \"0724384960650\"\nFILE \"Album.wav\" WAVE\n"
       "  TRACK 01 AUDIO\n    TITLE \"One\"\n    ISRC US-S1Z-99-00001\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 03:58:10\n    INDEX 01 04:00:10\n");
  // A CUESHEET block (no titles: the image's own tags name the disc and its performer).
  const std::string block = dir.file("Block/Album.flac");
  fs::create_directories(dir.file("Block"));
  fs::copy_file(shared->file("CD.flac"), block);
  ASSERT_EQ(test::run({"metaflac", "--import-cuesheet-from=" + sheet, "--set-tag=ARTIST=The Band",
                       "--set-tag=ALBUM=Live", block}),
            0);
  intake.drop({block});
  EXPECT_EQ(errors.str(), "");
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(1).sourceFile, block);
  EXPECT_EQ(track(1).isrc, "USS1Z9900001");
  EXPECT_EQ(track(2).pregapLength.count(), 150);
  EXPECT_EQ(track(2).performer, "The Band");
  EXPECT_EQ(disc.catalog(), "0724384960650");
  EXPECT_EQ(disc.artist(), "The Band");
  EXPECT_EQ(disc.title(), "Live");
  EXPECT_EQ(lengthText(1), "03:58");
  EXPECT_EQ(lengthText(2), "01:32");
  EXPECT_TRUE(disc.fixedOrder());

  // A CUESHEET tag, in a folder: the ripper's titles, and the tracks play the FLAC file
  // although the sheet names the WAV.
  clear();
  const std::string tagged = dir.file("Tagged/Album.flac");
  fs::create_directories(dir.file("Tagged"));
  fs::copy_file(shared->file("CD.flac"), tagged);
  ASSERT_EQ(test::run({"metaflac", "--set-tag-from-file=CUESHEET=" + sheet, tagged}), 0);
  intake.drop({dir.file("Tagged")});
  EXPECT_EQ(errors.str(), "");
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(2).title, "Two");
  EXPECT_EQ(track(2).sourceFile, tagged);
  ASSERT_EQ(track(2).pieces.size(), 1u);
  EXPECT_EQ(track(2).pieces[0].file, tagged);

  // WavPack's Cuesheet item.
  clear();
  const std::string wv = dir.file("Album.wv");
  ASSERT_EQ(test::run({"wavpack", "-q", "-y", shared->file("tone.wav"), "-w",
                       "Cuesheet=FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
                       "-o", wv}),
            0);
  intake.drop({wv});
  EXPECT_EQ(errors.str(), "");
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(2).sourceFile, wv);
  EXPECT_EQ(track(2).seconds, 1);
}

TEST_F(DroppedFolderTest, ACarriedSheetThatCannotBeUsedCostsTheFileNothing) {
  // Times past any file: the user is told, and the image comes in whole.
  const std::string image = make(dir.file("broken.flac"));
  ASSERT_EQ(test::run({"metaflac",
                       "--set-tag=CUESHEET=FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 01 00:00:xx\n",
                       image}),
            0);
  // A sheet of several files describes no image of this one: the file is one track.
  const std::string several = make(dir.file("several.flac"));
  ASSERT_EQ(test::run({"metaflac",
                       "--set-tag=CUESHEET=FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
                       several}),
            0);
  intake.drop({image, several});
  EXPECT_EQ(errors.str(), "Cue sheet \"" + image + "\", line 5: this is no time mm:ss:ff: \"00:00:xx\"\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"broken.flac", "several.flac"}));
  EXPECT_FALSE(disc.fixedOrder());
}

// Through the command line: `--list` of album folders prints them in album order, and
// `--toc` of an image with its sheet inside writes a TOC that cdrdao reads as the sheet.
TEST_F(DroppedFolderTest, ListAndTocOfFolders) {
  make(dir.file("Album/CD 2/b.flac"), {"TRACKNUMBER=2"});
  make(dir.file("Album/CD 2/a.flac"), {"TRACKNUMBER=3"});
  make(dir.file("Album/CD 10/a.wav"));
  make(dir.file("Album/1.flac"), {"TRACKNUMBER=1", "TITLE=Opening"});
  text(dir.file("Album/cover.jpg"), "jpg");
  text(dir.file("Pictures/a.png"), "png");
  // A live disc as an image with its sheet, and a link from a disc folder back to the album.
  fs::create_directories(dir.file("Album/Live"));
  fs::copy_file(shared->file("CD.flac"), dir.file("Album/Live/Live.flac"));
  text(dir.file("Album/Live/Live.cue"),
       "FILE \"Live.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n");
  fs::create_directory_symlink("..", dir.file("Album/CD 2/album"));
  std::string out, err;
  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--list", dir.file("Album"), dir.file("Pictures")}, &out, &err), 0) << err;
  EXPECT_EQ(err, "These files were not added:\n" + dir.file("Pictures") + ": holds no audio files\n");
  std::vector<std::string> sources;
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // the disc
  while (std::getline(lines, line)) sources.push_back(line.substr(line.rfind('\t') + 1));
  EXPECT_EQ(sources, (std::vector<std::string>{dir.file("Album/1.flac"), dir.file("Album/CD 2/b.flac"),
                                               dir.file("Album/CD 2/a.flac"), dir.file("Album/CD 10/a.wav"),
                                               dir.file("Album/Live/Live.flac"), dir.file("Album/Live/Live.flac")}));

  test::ScratchDir home;
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nTemp=" + home.file("tmp") + "\n");
  const std::string image = dir.file("Image/Album.flac");
  fs::create_directories(dir.file("Image"));
  fs::copy_file(shared->file("CD.flac"), image);
  const std::string sheet = text(dir.file("block.cue"),
                                 "FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 00 03:58:10\n    INDEX 01 04:00:10\n");
  ASSERT_EQ(test::run({"metaflac", "--import-cuesheet-from=" + sheet, image}), 0);
  ASSERT_EQ(test::runSplit({"env", "SCORCH_HOME=" + home.path(), SCORCH_EXE, "--toc", dir.file("Image")}, &out, &err),
            0)
      << err;
  const test::TocReading toc = test::readBackToc(home.file("scorch.toc"));
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  ASSERT_EQ(toc.tracks.size(), 2u);
  // Track 2's index 1 lies 4:00:10 into the image, its pregap of 2 s before it.
  EXPECT_EQ(toc.tracks[1].start, (4 * 60) * 75 + 10);
  EXPECT_EQ(toc.tracks[1].pregap, 150);
  EXPECT_EQ(toc.tracks[1].end, 330 * 75);
}

}  // namespace
}  // namespace scorch
