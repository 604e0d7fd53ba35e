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
#include "readers/flaccommentscan.h"
#include "readers/mp4file.h"
#include "readers/filenamesplit.h"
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

// The APE tag the reader found, from the same file.
Choice apeChoice(const ApeTag& ape, const std::string& path) {
  if (ape.tagPresent) return {ape.title, ape.artist, ape.artist, ape.album};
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

// Appends the track and offers the disc fields; false when the list had no room.
bool admitTrack(Disc& disc, Track track, const Choice& choice) {
  if (!disc.append(std::move(track))) return false;
  if (choice.discArtist) disc.offerArtist(*choice.discArtist);
  if (choice.discTitle) disc.offerTitle(*choice.discTitle);
  return true;
}

bool admitTrack(Disc& disc, const std::string& path, const std::string& ext, const Choice& choice,
                std::int32_t seconds) {
  return admitTrack(disc, newTrack(path, ext, choice, seconds), choice);
}

}  // namespace

void Intake::admitWav(const std::string& path, const std::string& ext) {
  WavFile& wav = readers_.wav;
  if (!wav.load(path) || !wav.isValid()) return skipUnreadableOrDamaged(path);
  if (wav.channelModeText() != "Stereo") return skip(path, SkipReason::NotStereo);
  FileNameParts name;
  name.split(path);
  if (!admitTrack(disc_, path, ext, {name.title, name.artist, name.artist, std::nullopt},
                  roundSeconds(wav.lengthSeconds())))
    skip(path, SkipReason::ListFull);
}

void Intake::admitOgg(const std::string& path, const std::string& ext) {
  OggVorbisFile& ogg = readers_.oggVorbis;
  if (!ogg.load(path) || !ogg.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::OggVorbis, ogg.lengthSeconds(), ogg.fileSize))
    return skip(path, SkipReason::DamagedHeader);
  if (ogg.channelModeText() != "Stereo") return skip(path, SkipReason::NotStereo);
  if (!admitTrack(disc_, path, ext, commentChoice(ogg.title, ogg.artist, ogg.album, path),
                  roundSeconds(ogg.lengthSeconds())))
    skip(path, SkipReason::ListFull);
}

void Intake::admitFlac(const std::string& path, const std::string& ext) {
  FlacFile& flac = readers_.flac;
  if (!flac.load(path) || !flac.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::Flac, flac.lengthSeconds(), flac.fileSize))
    return skip(path, SkipReason::DamagedHeader);
  if (flac.channelCount != 2) return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(flac.lengthSeconds());
  auto source = FileSource::openOrThrow(path);
  FlacCommentScan tags;
  tags.load(*source);
  source.reset();
  if (!admitTrack(disc_, path, ext, commentChoice(tags.title, tags.artist, tags.album, path), seconds))
    skip(path, SkipReason::ListFull);
}

void Intake::admitMonkeysAudio(const std::string& path, const std::string& ext) {
  MonkeyAudioFile& monkey = readers_.monkey;
  if (!monkey.load(path) || !monkey.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::MonkeysAudio, monkey.lengthSeconds(), monkey.fileSize))
    return skip(path, SkipReason::DamagedHeader);
  if (monkey.channelCount != 2) return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(monkey.lengthSeconds());
  if (!admitTrack(disc_, path, ext, apeChoice(monkey.apeTag, path), seconds)) skip(path, SkipReason::ListFull);
}

void Intake::admitOptimFrog(const std::string& path, const std::string& ext) {
  OptimFrogFile& ofr = readers_.optimFrog;
  if (!ofr.load(path) || !ofr.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::OptimFrog, ofr.lengthSeconds(), ofr.fileSize))
    return skip(path, SkipReason::DamagedHeader);
  if (ofr.channelModeText() != "Stereo") return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(ofr.lengthSeconds());
  if (!admitTrack(disc_, path, ext, apeChoice(ofr.apeTag, path), seconds)) skip(path, SkipReason::ListFull);
}

void Intake::admitShorten(const std::string& path, const std::string& ext) {
  // A Shorten file is not examined and always counts 59 seconds; only a path that is no
  // readable file at all (a playlist may name anything) is left out.
  const auto source = FileSource::open(path);
  if (!source) return skip(path, SkipReason::Unreadable);
  ApeTag& ape = readers_.apeTag;
  ape.load(*source);
  if (!admitTrack(disc_, path, ext, apeChoice(ape, path), kShortenSeconds)) skip(path, SkipReason::ListFull);
}

void Intake::admitWavPack(const std::string& path, const std::string& ext) {
  WavPackFile& wv = readers_.wavPack;
  wv.load(path);  // its result says nothing the checks below do not
  if (!wv.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::WavPack, wv.lengthSeconds(), wv.fileSize)) return skip(path, SkipReason::DamagedHeader);
  if (wv.channelCount != 2) return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(wv.lengthSeconds());
  if (!admitTrack(disc_, path, ext, apeChoice(wv.apeTag, path), seconds)) skip(path, SkipReason::ListFull);
}

void Intake::admitAac(const std::string& path, const std::string& ext) {
  AacFile& aac = readers_.aac;
  if (!aac.load(path) || !aac.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::Aac, aac.lengthSeconds(), aac.fileSize)) return skip(path, SkipReason::DamagedHeader);
  if (aac.channelCount != 2) return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(aac.lengthSeconds());
  const Id3v2Tag& id3v2 = aac.id3v2Tag;
  Choice choice{baseNameOf(path), "", std::nullopt, std::nullopt};
  if (id3v2.tagPresent) choice = {id3v2.title, id3v2.artist, id3v2.artist, id3v2.album};
  if (!admitTrack(disc_, path, ext, choice, seconds)) skip(path, SkipReason::ListFull);
}

void Intake::admitMp4(const std::string& path, const std::string& ext) {
  // The scan never raises: a file that cannot be opened or read is refused like any other.
  auto source = FileSource::open(path);
  if (!source) return skip(path, SkipReason::Unreadable);
  Mp4File scan;
  scan.load(*source);
  const std::uint64_t fileSize = source->size();
  source.reset();
  // No time scale at all: the header is not understood.
  if (scan.timeScale != 44100)
    return skip(path, scan.timeScale == 0 ? SkipReason::DamagedHeader : SkipReason::NotCdRate);
  if (!lengthFitsFile(AudioFormat::Mp4, static_cast<double>(scan.duration) / scan.timeScale, fileSize))
    return skip(path, SkipReason::DamagedHeader);
  if (!admitTrack(disc_, path, ext, commentChoice(scan.name, scan.artist, scan.album, path),
                  wholeSeconds(scan.duration, scan.timeScale)))
    skip(path, SkipReason::ListFull);
}

void Intake::admitMusepack(const std::string& path, const std::string& ext) {
  MusepackFile& mpc = readers_.musepack;
  if (!mpc.load(path) || !mpc.isValid()) return skipUnreadableOrDamaged(path);
  if (!lengthFitsFile(AudioFormat::Musepack, mpc.lengthSeconds(), mpc.fileSize))
    return skip(path, SkipReason::DamagedHeader);
  const std::string mode = mpc.channelModeText();
  if (mode != "Stereo" && mode != "Joint Stereo") return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(mpc.lengthSeconds());
  const ApeTag& ape = mpc.apeTag;
  const Id3v1Tag& id3v1 = mpc.id3v1Tag;
  Choice choice{baseNameOf(path), "", std::nullopt, std::nullopt};
  if (ape.tagPresent)
    choice = {ape.title, ape.artist, ape.artist, ape.album};
  else if (id3v1.tagPresent)
    choice = {id3v1.title, id3v1.artist, id3v1.artist, id3v1.album};
  if (!admitTrack(disc_, path, ext, choice, seconds)) skip(path, SkipReason::ListFull);
}

void Intake::admitMpeg(const std::string& path, const std::string& ext) {
  // One open file serves the stream, its LAME block and its three tags.
  const auto source = FileSource::open(path);
  if (!source) return skip(path, SkipReason::Unreadable);
  MpegAudioFile& mpeg = readers_.mpegAudio;
  if (!mpeg.load(*source) || !mpeg.isValid()) return skip(path, SkipReason::DamagedHeader);
  const std::string mode = mpeg.channelModeText();
  if (mode != "Stereo" && mode != "Joint Stereo" && mode != "Dual Channel") return skip(path, SkipReason::NotStereo);
  const std::int32_t seconds = roundSeconds(mpeg.lengthSeconds());

  // The encoder's delay and padding, and the stream's length in samples, for the decoding
  // stage's trimming.
  std::int32_t lameDelay = 0, lamePadding = 0, streamSamples = 0;
  {
    const LameTag lame(*source);
    if (lameVersionQualifies(lame.encoderVersion())) {
      lameDelay = lame.encoderDelay();
      lamePadding = lame.encoderPadding();
      streamSamples = mpeg.sampleCount();
    }
  }

  const ApeTag& ape = mpeg.apeTag;
  const Id3v2Tag& id3v2 = mpeg.id3v2Tag;
  const Id3v1Tag& id3v1 = mpeg.id3v1Tag;
  Choice choice{baseNameOf(path), "", std::nullopt, std::nullopt};
  // A ReplayGain tagger leaves an APE tag holding only gain items: such a tag decides
  // nothing while an ID3 tag is there to name the track.
  const bool apeNamesTrack = !ape.title.empty() || !ape.artist.empty();
  if (ape.tagPresent && (apeNamesTrack || (!id3v2.tagPresent && !id3v1.tagPresent))) {
    FileNameParts name;
    name.split(path);
    choice = {ape.title.empty() ? name.title : ape.title, ape.artist.empty() ? name.artist : ape.artist,
              ape.artist, ape.album};
  } else if (id3v2.tagPresent) {
    std::string title = id3v2.title;
    if (title.empty() && id3v1.tagPresent) title = id3v1.title;
    if (title.empty()) title = baseNameOf(path);  // no tag names it: the file name does
    choice = {title, id3v2.artist, id3v2.artist, id3v2.album};
  } else if (id3v1.tagPresent) {
    choice = {id3v1.title.empty() ? baseNameOf(path) : id3v1.title, id3v1.artist, id3v1.artist, id3v1.album};
  }

  Track track = newTrack(path, ext, choice, seconds);
  track.lame = {lameDelay, lamePadding, streamSamples};
  if (!admitTrack(disc_, std::move(track), choice)) skip(path, SkipReason::ListFull);
}

}  // namespace scorch
