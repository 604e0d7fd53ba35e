#include "readers/formatreaders.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

#include "readers/waveheader.h"

namespace scorch {

namespace {

// The fixed headers each reader reads first: a file shorter than its header holds no audio.
constexpr std::uint64_t kCanonicalWaveHeaderBytes = 44;
constexpr std::uint64_t kOggHeadBytes = 58;          // a page header with one segment, the identification header
constexpr std::uint64_t kFlacHeadBytes = 42;         // "fLaC", the STREAMINFO block
constexpr std::uint64_t kMonkeyOldHeaderBytes = 36;  // the shorter of the two header layouts
constexpr std::uint64_t kOptimFrogHeaderBytes = 23;
constexpr std::uint64_t kWavPackHeaderBytes = 32;  // a block header
constexpr std::uint64_t kMusepackHeaderBytes = 32;
constexpr std::uint64_t kShortenHeadBytes = 5;  // "ajkg" and the version

// Loads a reader class from the source and tells its verdict in the interface's terms:
// read when its values are usable, partial when its load came short after that; and the
// playing time it works out, rounded for the list.
template <class Reader>
AudioInfo load(Reader& reader, ByteSource& source) {
  const bool loaded = reader.load(source);
  AudioInfo info;
  info.outcome = reader.isValid() ? ReadOutcome::Read : ReadOutcome::NotUnderstood;
  info.partial = info.outcome == ReadOutcome::Read && !loaded;
  // A file that is not usable has no length (a reader's own value may then be anything,
  // a negative count over a rate among them).
  info.properties.seconds = info.outcome == ReadOutcome::Read ? reader.lengthSeconds() : 0.0;
  info.properties.listSeconds = roundedSeconds(info.properties.seconds);
  return info;
}

// The audio layout as a reader class keeps it (negative values, which no header means,
// count as unknown).
void describe(AudioProperties& p, std::optional<std::int64_t> channels, std::int64_t sampleRate,
              std::int64_t bitsPerSample = 0, std::optional<std::int64_t> samples = std::nullopt) {
  if (channels && *channels >= 0) p.channels = static_cast<unsigned>(*channels);
  p.sampleRate = static_cast<std::uint32_t>(std::max<std::int64_t>(sampleRate, 0));
  p.bitsPerSample = static_cast<unsigned>(std::max<std::int64_t>(bitsPerSample, 0));
  if (samples && *samples >= 0) p.samples = static_cast<std::uint64_t>(*samples);
}

// A file that is not usable and ends before the reader's fixed header does (or before the
// fixed block it reads) is merely short, not damaged.
void refuseShort(AudioInfo& info, const ByteSource& source, std::uint64_t headerBytes) {
  if (info.outcome == ReadOutcome::NotUnderstood && source.size() < headerBytes) info.unusable = Unusable::TooShort;
}

// A tag's fields when the file holds the tag.
template <class Tag>
std::optional<TagFields> present(const Tag& tag) {
  if (!tag.tagPresent) return std::nullopt;
  return TagFields{tag.title, tag.artist, tag.album};
}

// The LAME block's numbers are used from encoder version 3.90 on, compared as text,
// character code by character code: "3.90." and "3.97" qualify, "" and "3.89" do not.
// "3.100" does not qualify either (as text it sorts before "3.90"), so the decoded WAV of
// such a file is left as the decoder wrote it.
bool lameVersionQualifies(const std::string& version) { return version >= std::string_view("3.90"); }

}  // namespace

AudioInfo readWav(ReaderSet& readers, ByteSource& source) {
  // The list's length follows the reader's own rule (the data chunk of the canonical
  // header in frames of its block align); the exact count comes from the chunks.
  WavFile& wav = readers.wav;
  AudioInfo info = load(wav, source);
  const WaveHeader header = parseWaveHeader(source);
  if (info.outcome == ReadOutcome::NotUnderstood) {
    if (header.form == RiffForm::Rf64 || header.form == RiffForm::Bw64)
      info.unusable = Unusable::Rf64;
    else if (header.formatRead && header.format.channels > 2)
      info.unusable = Unusable::NotStereo;
    refuseShort(info, source, kCanonicalWaveHeaderBytes);
  }
  std::optional<std::int64_t> samples;
  if (header.formatRead && header.dataFound && header.format.blockAlign > 0 && !header.dataSizeIsPlaceholder())
    samples = static_cast<std::int64_t>(header.dataInFile / header.format.blockAlign);
  describe(info.properties, wav.channelCount, wav.sampleRate, wav.bitsPerSample, samples);
  return info;
}

AudioInfo readOggVorbis(ReaderSet& readers, ByteSource& source) {
  OggVorbisFile& ogg = readers.oggVorbis;
  AudioInfo info = load(ogg, source);
  // A stream whose headers are fine but that plays no longer than a tenth of a second.
  if (info.outcome == ReadOutcome::NotUnderstood && (ogg.channelCount == 1 || ogg.channelCount == 2) &&
      ogg.sampleRate > 0 && ogg.lengthSeconds() <= 0.1 && ogg.bitRateKbps() > 0)
    info.unusable = Unusable::TooShort;
  refuseShort(info, source, kOggHeadBytes);
  describe(info.properties, ogg.channelCount, ogg.sampleRate, 0,
           ogg.sampleCount > 0 ? std::optional<std::int64_t>(ogg.sampleCount) : std::nullopt);
  info.tags.comments = TagFields{ogg.title, ogg.artist, ogg.album};
  return info;
}

AudioInfo readFlac(ReaderSet& readers, ByteSource& source) {
  FlacFile& flac = readers.flac;
  AudioInfo info = load(flac, source);
  refuseShort(info, source, kFlacHeadBytes);
  describe(info.properties, flac.channelCount, flac.sampleRate, flac.bitsPerSample, flac.sampleCount);
  // The list's titles come from the comment scan, not from the reader's comment block.
  FlacCommentScan& scan = readers.flacComments;
  scan.load(source);
  info.tags.comments = TagFields{scan.title, scan.artist, scan.album};
  return info;
}

AudioInfo readMonkeysAudio(ReaderSet& readers, ByteSource& source) {
  MonkeyAudioFile& monkey = readers.monkey;
  AudioInfo info = load(monkey, source);
  refuseShort(info, source, kMonkeyOldHeaderBytes);
  describe(info.properties, monkey.channelCount, monkey.sampleRate, monkey.bitsPerSample, monkey.sampleCount);
  info.tags.ape = present(monkey.apeTag);
  return info;
}

AudioInfo readOptimFrog(ReaderSet& readers, ByteSource& source) {
  OptimFrogFile& ofr = readers.optimFrog;
  AudioInfo info = load(ofr, source);
  refuseShort(info, source, kOptimFrogHeaderBytes);
  // Channel mode 0 is mono, 1 stereo.
  describe(info.properties, ofr.channelMode <= 1 ? std::optional<std::int64_t>(ofr.channelMode + 1) : std::nullopt,
           ofr.sampleRate, 0, static_cast<std::int64_t>(ofr.sampleCount()));
  info.tags.ape = present(ofr.apeTag);
  return info;
}

AudioInfo readWavPack(ReaderSet& readers, ByteSource& source) {
  WavPackFile& wv = readers.wavPack;
  AudioInfo info = load(wv, source);
  if (info.outcome == ReadOutcome::NotUnderstood && wv.dsdAudio) info.unusable = Unusable::DsdAudio;
  refuseShort(info, source, kWavPackHeaderBytes);
  describe(info.properties, wv.channelCount, wv.sampleRate, wv.bitsPerSample,
           wv.sampleCount > 0 ? std::optional<std::int64_t>(wv.sampleCount) : std::nullopt);
  info.tags.ape = present(wv.apeTag);
  return info;
}

AudioInfo readAac(ReaderSet& readers, ByteSource& source) {
  AacFile& aac = readers.aac;
  AudioInfo info = load(aac, source);
  // The tag readers need the last 128 bytes of the file.
  refuseShort(info, source, 128);
  describe(info.properties, aac.channelCount, aac.sampleRate);
  info.tags.id3v2 = present(aac.id3v2Tag);
  return info;
}

AudioInfo readMusepack(ReaderSet& readers, ByteSource& source) {
  MusepackFile& mpc = readers.musepack;
  AudioInfo info = load(mpc, source);
  // Stream versions 4 to 6 are Musepack all right, but no decoder at hand decodes them:
  // refused now rather than when the burn reaches them.
  if (info.outcome == ReadOutcome::Read && mpc.streamVersion >= 4 && mpc.streamVersion <= 6) {
    info.outcome = ReadOutcome::NotUnderstood;
    info.unusable = Unusable::OldMusepack;
  }
  refuseShort(info, source, kMusepackHeaderBytes);
  // Stream version 8 counts its samples; older versions whole frames only.
  describe(info.properties, mpc.channelCount, mpc.sampleRate, 0,
           mpc.streamVersion == 8 ? std::optional<std::int64_t>(mpc.sampleCount - mpc.beginningSilence) : std::nullopt);
  info.tags.ape = present(mpc.apeTag);
  info.tags.id3v1 = present(mpc.id3v1Tag);
  return info;
}

AudioInfo readMpeg(ReaderSet& readers, ByteSource& source) {
  MpegAudioFile& mpeg = readers.mpegAudio;
  AudioInfo info = load(mpeg, source);
  // A frame was found, but the file ends before the block read at its end: it is short,
  // not damaged. The tag readers need the last 128 bytes.
  if (info.partial && source.size() < MpegAudioFile::kBlockSize + 128) info.unusable = Unusable::TooShort;
  refuseShort(info, source, 128);
  // Frames counted by a VBR header are exact; a constant bit rate's count is worked out
  // from the file size.
  const bool counted = mpeg.vbrHeader.found && mpeg.vbrHeader.frameTotal > 0;
  describe(info.properties,
           mpeg.firstFrame.found ? std::optional<std::int64_t>(mpeg.firstFrame.channelMode == 3 ? 1 : 2) : std::nullopt,
           MpegAudioFile::sampleRateHz(mpeg.firstFrame), 0,
           counted ? std::optional<std::int64_t>(static_cast<std::uint32_t>(mpeg.sampleCount())) : std::nullopt);
  info.tags.ape = present(mpeg.apeTag);
  info.tags.id3v2 = present(mpeg.id3v2Tag);
  info.tags.id3v1 = present(mpeg.id3v1Tag);
  // The encoder's delay and padding, and the stream's length in samples, for the decoding
  // stage's trimming.
  LameTag& lame = readers.lame;
  lame.load(source);
  if (lameVersionQualifies(lame.encoderVersion()))
    info.tags.trim = EncoderTrim{lame.encoderDelay(), lame.encoderPadding(), mpeg.sampleCount()};
  return info;
}

AudioInfo readMp4(ReaderSet& readers, ByteSource& source) {
  Mp4File& mp4 = readers.mp4;
  AudioInfo info = load(mp4, source);
  if (info.outcome == ReadOutcome::NotUnderstood && mp4.noSoundTrack) info.unusable = Unusable::NoAudioTrack;
  // A file smaller than the reader's first block is not read.
  refuseShort(info, source, Mp4File::blockSize(source.size()));
  // The list counts whole seconds of the media header's duration, the remainder dropped.
  // An audio track's media time scale is mostly its sample rate, its duration then its
  // samples (not so for HE-AAC, whose header keeps the core rate, half the decoded one).
  info.properties.sampleRate = mp4.outputRate != 0 ? mp4.outputRate : mp4.timeScale;
  if (mp4.isValid()) {
    info.properties.listSeconds = static_cast<std::int32_t>(
        std::min<std::uint64_t>(mp4.duration / mp4.timeScale, std::numeric_limits<std::int32_t>::max()));
    if (info.properties.sampleRate == mp4.timeScale) info.properties.samples = mp4.duration;
  }
  const bool alac = mp4.sampleEntry == "alac";
  if (alac && mp4.channels > 0) info.properties.channels = mp4.channels;
  if (alac) info.properties.bitsPerSample = mp4.bitsPerSample;
  // ALAC counts its samples exactly, in a time scale of its own rate.
  info.properties.lossless = alac && info.properties.samples.has_value();
  // faad decodes AAC in an MP4 file whose first track is its sound track and that is not
  // fragmented; the rest ffmpeg decodes.
  constexpr std::uint8_t kMpegAudioTypes[] = {0x69, 0x6B};
  const bool mpegAudio =
      std::find(std::begin(kMpegAudioTypes), std::end(kMpegAudioTypes), mp4.objectType) != std::end(kMpegAudioTypes);
  if (alac)
    info.decoder = Decoder::Alac;
  else if (mp4.isValid() && (mp4.fragmented || mp4.soundTrackNotFirst ||
                             (!mp4.sampleEntry.empty() && mp4.sampleEntry != "mp4a") || mpegAudio))
    info.decoder = Decoder::Other;
  info.tags.comments = TagFields{mp4.name, mp4.artist, mp4.album};
  return info;
}

AudioInfo readShorten(ReaderSet& readers, ByteSource& source) {
  ShortenFile& shn = readers.shorten;
  AudioInfo info = load(shn, source);
  refuseShort(info, source, kShortenHeadBytes);
  describe(
      info.properties, shn.channelCount, shn.sampleRate, shn.bitsPerSample,
      static_cast<std::int64_t>(std::min<std::uint64_t>(shn.sampleCount, std::numeric_limits<std::int64_t>::max())));
  info.tags.ape = present(shn.apeTag);
  return info;
}

AudioInfo readOther(ReaderSet& readers, ByteSource& source) {
  FfmpegFile& file = readers.ffmpeg;
  AudioInfo info = load(file, source);
  // A container read whose streams hold no sound (a video alone).
  if (info.outcome == ReadOutcome::NotUnderstood && !file.formatName.empty() && !file.audioStream)
    info.unusable = Unusable::NoAudioTrack;
  if (file.channels > 2) info.unusable = Unusable::NotStereo;
  if (file.libraryMissing) info.unusable = Unusable::NoLibrary;
  describe(info.properties, file.audioStream ? std::optional<std::int64_t>(file.channels) : std::nullopt,
           file.sampleRate, file.bitsPerSample,
           file.samples ? std::optional<std::int64_t>(
                              std::min<std::uint64_t>(*file.samples, std::numeric_limits<std::int64_t>::max()))
                        : std::nullopt);
  info.properties.lossless = file.lossless;
  info.tags.comments =
      TagFields{file.title, file.artist, file.album, file.albumArtist, file.trackNumber, file.discNumber};
  return info;
}

}  // namespace scorch
