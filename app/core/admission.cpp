// The admission routines. Each one reads everything it needs
// (the reader of its format, the tags, the LAME block, the raw scans) before it appends
// the track, so a read that raises an error leaves neither a row nor an entry behind and
// the list and the track table always stay in step.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "app/core/intake.h"
#include "app/model/admissionscan.h"
#include "app/model/filenamesplit.h"
#include "platform/model/paths.h"
#include "readers/lametag.h"

namespace scorch {

namespace {

// Title, performer and the values offered to the disc Artist and Title fields.
struct Choice {
  std::string title;
  std::string performer;
  std::optional<std::string> discArtist;  // nullopt: the field is not touched
  std::optional<std::string> discTitle;
};

// A tag counts only when its reader loaded and found it.
template <typename Tag>
bool tagPresent(Tag& tag, const std::string& path) {
  return tag.LoadFile(path) && tag.TagPresent;
}

// The APE tag's texts when the file has one, else the file name as title.
Choice apeChoice(TAPEtag& ape, const std::string& path) {
  if (tagPresent(ape, path)) return {ape.Title, ape.Artist, ape.Artist, ape.Album};
  return {baseNameOf(path), "", std::nullopt, std::nullopt};
}

// Title from a comment that may be empty: the file name stands in, and the disc fields are
// offered the artist and album only when the title was there.
Choice commentChoice(const std::string& title, const std::string& artist, const std::string& album,
                     const std::string& path) {
  if (title.empty()) return {baseNameOf(path), artist, std::nullopt, std::nullopt};
  return {title, artist, artist, album};
}

// The LAME block's numbers are used from encoder version 3.90 on, compared as text,
// character code by character code: "3.90." and "3.97" qualify, "" and "3.89" do not.
// "3.100" does not qualify either (as text it sorts before "3.90"), so the decoded WAV of
// such a file is left as the decoder wrote it.
bool lameVersionQualifies(const std::string& version) { return version >= std::string_view("3.90"); }

std::int32_t wholeSeconds(std::uint64_t duration, std::uint32_t timeScale) {
  const std::uint64_t seconds = duration / timeScale;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(seconds, std::numeric_limits<std::int32_t>::max()));
}

// The track an admitted file becomes.
Track newTrack(const std::string& path, const std::string& ext, const Choice& choice, std::int32_t seconds) {
  Track track;
  track.sourceFile = path;
  track.fileType = ext;
  track.title = choice.title;
  track.performer = choice.performer;
  track.seconds = seconds;
  return track;
}

// Appends the track and offers the disc fields.
void admitTrack(Disc& disc, Track track, const Choice& choice) {
  if (!disc.append(std::move(track))) return;
  if (choice.discArtist) disc.offerArtist(*choice.discArtist);
  if (choice.discTitle) disc.offerTitle(*choice.discTitle);
}

void admitTrack(Disc& disc, const std::string& path, const std::string& ext, const Choice& choice,
                std::int32_t seconds) {
  admitTrack(disc, newTrack(path, ext, choice, seconds), choice);
}

}  // namespace

void Intake::admitWav(const std::string& path, const std::string& ext) {
  TWAVfile& wav = readers_.Wav;
  if (!wav.LoadFile(path) || !wav.IsValid() || wav.ChannelModeText() != "Stereo") return;
  TVozadZFilename name;
  name.Split(path);
  admitTrack(disc_, path, ext, {name.TitlePart, name.ArtistPart, name.ArtistPart, std::nullopt},
             roundSeconds(wav.LengthSeconds()));
}

void Intake::admitOgg(const std::string& path, const std::string& ext) {
  TOggVorbis& ogg = readers_.OggVorbis;
  if (!ogg.LoadFile(path) || !ogg.IsValid() || ogg.ChannelModeText() != "Stereo") return;
  admitTrack(disc_, path, ext, commentChoice(ogg.Title, ogg.Artist, ogg.Album, path), roundSeconds(ogg.LengthSeconds()));
}

void Intake::admitFlac(const std::string& path, const std::string& ext) {
  TFLACfile& flac = readers_.Flac;
  if (!flac.LoadFile(path) || !flac.IsValid() || flac.ChannelCount != 2) return;
  const std::int32_t seconds = roundSeconds(flac.LengthSeconds());
  auto source = FileSource::openOrThrow(path);
  const FlacCommentScan tags = ScanFlacComments(*source);
  source.reset();
  admitTrack(disc_, path, ext, commentChoice(tags.Title, tags.Artist, tags.Album, path), seconds);
}

void Intake::admitMonkeysAudio(const std::string& path, const std::string& ext) {
  TMonkey& monkey = readers_.Monkey;
  if (!monkey.LoadFile(path) || !monkey.IsValid() || monkey.ChannelCount != 2) return;
  const std::int32_t seconds = roundSeconds(monkey.LengthSeconds());
  admitTrack(disc_, path, ext, apeChoice(readers_.ApeTag, path), seconds);
}

void Intake::admitOptimFrog(const std::string& path, const std::string& ext) {
  TOptimFrog& ofr = readers_.OptimFrog;
  if (!ofr.LoadFile(path) || !ofr.IsValid() || ofr.ChannelModeText() != "Stereo") return;
  const std::int32_t seconds = roundSeconds(ofr.LengthSeconds());
  admitTrack(disc_, path, ext, apeChoice(readers_.ApeTag, path), seconds);
}

void Intake::admitShorten(const std::string& path, const std::string& ext) {
  // A Shorten file is not examined and always counts 59 seconds; only a path that is no
  // readable file at all (a playlist may name anything) is left out.
  if (!FileSource::open(path)) return;
  admitTrack(disc_, path, ext, apeChoice(readers_.ApeTag, path), kShortenSeconds);
}

void Intake::admitWavPack(const std::string& path, const std::string& ext) {
  TWAVPackfile& wv = readers_.WavPack;
  wv.LoadFile(path);  // its result says nothing the checks below do not
  if (!wv.IsValid() || wv.ChannelCount != 2) return;
  const std::int32_t seconds = roundSeconds(wv.LengthSeconds());
  admitTrack(disc_, path, ext, apeChoice(readers_.ApeTag, path), seconds);
}

void Intake::admitAac(const std::string& path, const std::string& ext) {
  TAACfile& aac = readers_.Aac;
  if (!aac.LoadFile(path) || !aac.IsValid() || aac.ChannelCount != 2) return;
  const std::int32_t seconds = roundSeconds(aac.LengthSeconds());
  TID3v2& id3v2 = readers_.Id3v2;
  Choice choice{baseNameOf(path), "", std::nullopt, std::nullopt};
  if (tagPresent(id3v2, path)) choice = {id3v2.Title, id3v2.Artist, id3v2.Artist, id3v2.Album};
  admitTrack(disc_, path, ext, choice, seconds);
}

void Intake::admitMp4(const std::string& path, const std::string& ext) {
  // The scan never raises: a file that cannot be opened or read is refused like any other.
  auto source = FileSource::open(path);
  if (!source) return;
  const Mp4Scan scan = ScanMp4(*source);
  source.reset();
  if (scan.TimeScale != 44100) return;
  admitTrack(disc_, path, ext, commentChoice(scan.Name, scan.Artist, scan.Album, path),
        wholeSeconds(scan.Duration, scan.TimeScale));
}

void Intake::admitMusepack(const std::string& path, const std::string& ext) {
  TMPEGplus& mpc = readers_.MpegPlus;
  if (!mpc.LoadFile(path) || !mpc.IsValid()) return;
  const std::string mode = mpc.ChannelModeText();
  if (mode != "Stereo" && mode != "Joint Stereo") return;
  const std::int32_t seconds = roundSeconds(mpc.LengthSeconds());
  TAPEtag& ape = readers_.ApeTag;
  TID3v1& id3v1 = readers_.Id3v1;
  Choice choice{baseNameOf(path), "", std::nullopt, std::nullopt};
  if (tagPresent(ape, path))
    choice = {ape.Title, ape.Artist, ape.Artist, ape.Album};
  else if (tagPresent(id3v1, path))
    choice = {id3v1.Title, id3v1.Artist, id3v1.Artist, id3v1.Album};
  admitTrack(disc_, path, ext, choice, seconds);
}

void Intake::admitMpeg(const std::string& path, const std::string& ext) {
  TMPEGaudio& mpeg = readers_.MpegAudio;
  if (!mpeg.LoadFile(path) || !mpeg.IsValid()) return;
  const std::string mode = mpeg.ChannelModeText();
  if (mode != "Stereo" && mode != "Joint Stereo" && mode != "Dual Channel") return;
  const std::int32_t seconds = roundSeconds(mpeg.LengthSeconds());

  // The encoder's delay and padding, and the stream's length in samples, for the decoding
  // stage's trimming.
  std::int32_t lameDelay = 0, lamePadding = 0, streamSamples = 0;
  {
    const TBasicLameTagReader lame(path);
    if (lameVersionQualifies(lame.EncoderVersion())) {
      lameDelay = lame.EncoderDelay();
      lamePadding = lame.EncoderPadding();
      streamSamples = mpeg.SampleCount();
    }
  }

  TAPEtag& ape = readers_.ApeTag;
  TID3v2& id3v2 = readers_.Id3v2;
  TID3v1& id3v1 = readers_.Id3v1;
  Choice choice{baseNameOf(path), "", std::nullopt, std::nullopt};
  if (tagPresent(ape, path)) {
    TVozadZFilename name;
    name.Split(path);
    choice = {ape.Title.empty() ? name.TitlePart : ape.Title, ape.Artist.empty() ? name.ArtistPart : ape.Artist,
              ape.Artist, ape.Album};
  } else if (tagPresent(id3v2, path)) {
    std::string title = id3v2.Title;
    if (title.empty() && tagPresent(id3v1, path)) title = id3v1.Title;
    choice = {title, id3v2.Artist, id3v2.Artist, id3v2.Album};
  } else if (tagPresent(id3v1, path)) {
    choice = {id3v1.Title, id3v1.Artist, id3v1.Artist, id3v1.Album};
  }

  Track track = newTrack(path, ext, choice, seconds);
  track.lame = {lameDelay, lamePadding, streamSamples};
  admitTrack(disc_, std::move(track), choice);
}

}  // namespace scorch
