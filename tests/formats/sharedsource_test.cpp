// One open source serves a format reader, the tags it holds and the LAME block, so an
// admission reads its file once: the values are those the readers find by the file's path.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "readers/aacfile.h"
#include "readers/lametag.h"
#include "readers/monkeyaudiofile.h"
#include "readers/mpegaudiofile.h"
#include "readers/musepackfile.h"
#include "readers/optimfrogfile.h"
#include "readers/wavpackfile.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

template <class Tag>
void expectSameTag(const Tag& held, const std::string& path) {
  Tag byPath;
  byPath.load(path);
  EXPECT_EQ(held.tagPresent, byPath.tagPresent) << path;
  EXPECT_EQ(held.title, byPath.title) << path;
  EXPECT_EQ(held.artist, byPath.artist) << path;
  EXPECT_EQ(held.album, byPath.album) << path;
}

// Loads the reader from one source and checks its values and held tags against loads by
// path; returns how many bytes the shared source handed out.
template <class Reader>
void expectOneSourceServesAll(const std::string& name) {
  SCOPED_TRACE(name);
  const std::string path = test::fixture("admission/" + name);
  auto source = FileSource::openOrThrow(path);
  Reader shared;
  ASSERT_TRUE(shared.load(*source));
  ASSERT_TRUE(shared.isValid());
  Reader byPath;
  byPath.load(path);
  EXPECT_EQ(shared.lengthSeconds(), byPath.lengthSeconds());
  expectSameTag(shared.id3v1Tag, path);
  expectSameTag(shared.id3v2Tag, path);
  expectSameTag(shared.apeTag, path);
}

TEST(SharedSource, FormatReadersAndTheirTags) {
  for (const char* name : {"ape.mp3", "id3v1.mp3", "id3v2.mp3", "id3v2-notitle.mp3", "notag.mp3", "nolame.mp3"})
    expectOneSourceServesAll<MpegAudioFile>(name);
  for (const char* name : {"tagged.mpc", "id3v1.mpc", "notag.mpc"}) expectOneSourceServesAll<MusepackFile>(name);
  for (const char* name : {"tagged.aac", "notag.aac"}) expectOneSourceServesAll<AacFile>(name);
  expectOneSourceServesAll<MonkeyAudioFile>("tagged.ape");
  expectOneSourceServesAll<OptimFrogFile>("tagged.ofr");
  for (const char* name : {"tagged.wv", "notag.wv"}) expectOneSourceServesAll<WavPackFile>(name);
}

TEST(SharedSource, LameBlockAfterTheMpegReader) {
  for (const char* name : {"ape.mp3", "id3v2.mp3", "notag.mp3", "nolame.mp3"}) {
    SCOPED_TRACE(name);
    const std::string path = test::fixture(std::string("admission/") + name);
    auto source = FileSource::openOrThrow(path);
    MpegAudioFile mpeg;
    ASSERT_TRUE(mpeg.load(*source));
    LameTag shared;
    shared.load(*source);
    const LameTag byPath(path);
    EXPECT_EQ(shared.encoderVersion(), byPath.encoderVersion());
    EXPECT_EQ(shared.encoderDelay(), byPath.encoderDelay());
    EXPECT_EQ(shared.encoderPadding(), byPath.encoderPadding());
  }
}

TEST(SharedSource, ReusedLameReaderForgetsThePreviousFile) {
  LameTag lame(test::fixture("admission/notag.mp3"));
  ASSERT_FALSE(lame.encoderVersion().empty());
  MemorySource empty("");
  lame.load(empty);
  EXPECT_EQ(lame.encoderVersion(), "");
  EXPECT_EQ(lame.encoderDelay(), 0);
  EXPECT_EQ(lame.encoderPadding(), 0);
}

// A pipe named like an audio file is refused at once instead of waiting for a writer.
TEST(SharedSource, PipeIsRefusedWithoutWaiting) {
  test::ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.mp3").c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(FileSource::open(dir.file("pipe.mp3"), &error), nullptr);
  EXPECT_EQ(error, "Not a regular file");
  MpegAudioFile mpeg;
  EXPECT_FALSE(mpeg.load(dir.file("pipe.mp3")));
}

}  // namespace
}  // namespace scorch
