#include "readers/formatreaders.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

#include "readers/embeddedcuesheet.h"
#include "readers/oggpages.h"
#include "readers/waveheader.h"
#include "readers/wavetags.h"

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
// A page header with one segment and the 19-byte OpusHead packet.
constexpr std::uint64_t kOpusHeadBytes = 47;
// A page header with one segment and the 51-byte first packet of FLAC in Ogg.
constexpr std::uint64_t kOggFlacHeadBytes = 79;
// The FORM header and a COMM chunk.
constexpr std::uint64_t kAiffHeadBytes = 38;
// The "riff" and "wave" GUIDs with the size, and a 16-byte fmt chunk.
constexpr std::uint64_t kWave64HeadBytes = 80;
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
std::optional<TagFields> present(const ApeTag& tag) {
  if (!tag.tagPresent) return std::nullopt;
  return TagFields{tag.title, tag.artist, tag.album, tag.albumArtist, tag.trackNumber, tag.discNumber};
}
std::optional<TagFields> present(const Id3v2Tag& tag) {
  if (!tag.tagPresent) return std::nullopt;
  return TagFields{tag.title, tag.artist, tag.album, tag.albumArtist, tag.trackNumber, tag.discNumber};
}
// ID3v1.1 keeps a track number; ID3v1.0 none.
std::optional<TagFields> present(const Id3v1Tag& tag) {
  if (!tag.tagPresent) return std::nullopt;
  return TagFields{tag.title, tag.artist, tag.album, {}, tag.tagVersion == 2 ? tag.trackNumber : 0, 0};
}

// The first of two tags' ReplayGain values that holds a gain.
ReplayGainTags firstGains(const ReplayGainTags& first, const ReplayGainTags& second) {
  return first.any() ? first : second;
}

// The LAME block's numbers are used from encoder version 3.90 on, compared as text,
// character code by character code: "3.90." and "3.97" qualify, "" and "3.89" do not.
// "3.100" does not qualify either (as text it sorts before "3.90"), so the decoded WAV of
// such a file is left as the decoder wrote it.
bool lameVersionQualifies(const std::string& version) { return version >= std::string_view("3.90"); }

// The codec of an Ogg file's first stream, by the first bytes of its first packet.
enum class OggCodec { Vorbis, Opus, Flac, Unknown };
OggCodec oggCodecOf(ByteSource& source) {
  const std::optional<OggPage> first = readOggPage(source, oggStreamStart(source));
  if (!first) return OggCodec::Unknown;
  const Bytes start = source.read(first->bodyOffset(), 8);
  if (start.matches(0, "\x01vorbis")) return OggCodec::Vorbis;
  if (start.matches(0, "OpusHead")) return OggCodec::Opus;
  if (start.matches(0, "\177FLAC")) return OggCodec::Flac;
  return OggCodec::Unknown;
}

AudioInfo readOpusStream(ReaderSet& readers, ByteSource& source) {
  OpusFile& opus = readers.opus;
  AudioInfo info = load(opus, source);
  // Headers that are fine, but no audio after them.
  if (info.outcome == ReadOutcome::NotUnderstood && opus.channelCount > 0) info.unusable = Unusable::TooShort;
  refuseShort(info, source, kOpusHeadBytes);
  // The granule positions count samples at 48 kHz, whatever rate the encoder was given.
  describe(info.properties, opus.channelCount, OpusFile::kRate, 0,
           opus.sampleCount > 0 ? std::optional<std::int64_t>(opus.sampleCount) : std::nullopt);
  const CommentFields fields = opus.comments.fields();
  info.tags.comments = fields.tagFields();
  info.tags.replayGain = fields.replayGain.opusTags();
  return info;
}

AudioInfo readOggFlacStream(ReaderSet& readers, ByteSource& source) {
  OggFlacFile& flac = readers.oggFlac;
  AudioInfo info = load(flac, source);
  if (info.outcome == ReadOutcome::NotUnderstood && flac.channelCount > 0 && flac.sampleRate > 0 &&
      flac.sampleCount == 0)
    info.unusable = Unusable::TooShort;
  refuseShort(info, source, kOggFlacHeadBytes);
  describe(info.properties, flac.channelCount, flac.sampleRate, flac.bitsPerSample,
           flac.sampleCount > 0 ? std::optional<std::int64_t>(flac.sampleCount) : std::nullopt);
  const CommentFields fields = flac.comments.fields();
  info.tags.comments = fields.tagFields();
  info.tags.replayGain = fields.replayGain.tags();
  return info;
}

AudioInfo readVorbisStream(ReaderSet& readers, ByteSource& source) {
  OggVorbisFile& ogg = readers.oggVorbis;
  AudioInfo info = load(ogg, source);
  // A stream whose headers are fine but that plays no longer than a tenth of a second.
  if (info.outcome == ReadOutcome::NotUnderstood && (ogg.channelCount == 1 || ogg.channelCount == 2) &&
      ogg.sampleRate > 0 && ogg.lengthSeconds() <= 0.1 && ogg.bitRateKbps() > 0)
    info.unusable = Unusable::TooShort;
  refuseShort(info, source, kOggHeadBytes);
  describe(info.properties, ogg.channelCount, ogg.sampleRate, 0,
           ogg.sampleCount > 0 ? std::optional<std::int64_t>(ogg.sampleCount) : std::nullopt);
  info.tags.comments = TagFields{ogg.title, ogg.artist, ogg.album, ogg.albumArtist, ogg.trackNumber, ogg.discNumber};
  info.tags.replayGain = ogg.replayGain;
  return info;
}

// A WAV file in the 64-bit form (RF64, BW64): its sizes from the ds64 chunk.
AudioInfo readRf64(const WaveHeader& header) {
  AudioInfo info;
  const WaveFormat& f = header.format;
  const bool plain = f.sampleCode() == kWaveFormatPcm || f.sampleCode() == kWaveFormatFloat;
  const std::uint64_t frames =
      header.formatRead && header.dataFound && f.blockAlign > 0 ? header.dataInFile / f.blockAlign : 0;
  if (!header.formatRead || f.channels == 0 || f.sampleRate == 0) {
    info.unusable = Unusable::Damaged;
  } else if (!plain) {
    info.unusable = Unusable::UnknownCompression;
  } else if (!header.dataFound) {
    info.unusable = Unusable::Damaged;
  } else if (frames == 0) {
    info.unusable = Unusable::TooShort;
  } else {
    info.outcome = ReadOutcome::Read;
    info.properties.seconds = static_cast<double>(frames) / f.sampleRate;
    info.properties.listSeconds = roundedSeconds(info.properties.seconds);
    describe(info.properties, f.channels, f.sampleRate, f.bitsPerSample, static_cast<std::int64_t>(frames));
  }
  return info;
}

}  // namespace

AudioInfo readWav(ReaderSet& readers, ByteSource& source) {
  // The reader tells whether the header is usable; the length comes from the chunks: the
  // sample frames of the data chunk, counted in what the file holds (also when a program
  // writing to a pipe left the sizes at 0xFFFFFFFF). The reader's own rule stands in only
  // where the chunks do not tell.
  WavFile& wav = readers.wav;
  AudioInfo info = load(wav, source);
  const WaveHeader header = parseWaveHeader(source);
  if (header.form == RiffForm::Rf64 || header.form == RiffForm::Bw64) return readRf64(header);
  if (info.outcome == ReadOutcome::NotUnderstood) {
    if (header.formatRead && header.format.channels > 2) info.unusable = Unusable::NotStereo;
    refuseShort(info, source, kCanonicalWaveHeaderBytes);
  }
  const std::optional<std::uint64_t> frames = header.sampleFrames();
  std::optional<std::int64_t> samples;
  if (frames)
    samples = static_cast<std::int64_t>(std::min<std::uint64_t>(*frames, std::numeric_limits<std::int64_t>::max()));
  if (info.outcome == ReadOutcome::Read && samples && wav.sampleRate > 0) {
    info.properties.seconds = static_cast<double>(*samples) / wav.sampleRate;
    info.properties.listSeconds = roundedSeconds(info.properties.seconds);
  }
  describe(info.properties, wav.channelCount, wav.sampleRate, wav.bitsPerSample, samples);
  // Mu-law, A-law and ADPCM samples are decoded by FFmpeg before the conversion to CD
  // audio, which reads integer and floating-point samples only.
  if (header.formatRead && !header.format.plainSamples()) info.decoder = Decoder::Other;
  const WaveTags tags = readWaveTags(source);
  info.tags.id3v2 = present(tags.id3v2);
  info.tags.comments = tags.info;
  info.tags.replayGain = tags.id3v2.replayGain;
  return info;
}

AudioInfo readOggVorbis(ReaderSet& readers, ByteSource& source) {
  // An Ogg file may hold Vorbis, Opus or FLAC: the first packet tells which, and the file
  // then needs that codec's decoder.
  AudioInfo info;
  switch (oggCodecOf(source)) {
    case OggCodec::Opus:
      info = readOpusStream(readers, source);
      info.decoder = Decoder::Opus;
      break;
    case OggCodec::Flac:
      info = readOggFlacStream(readers, source);
      info.decoder = Decoder::Flac;
      break;
    case OggCodec::Vorbis:
    case OggCodec::Unknown: info = readVorbisStream(readers, source); break;
  }
  return info;
}

AudioInfo readOpus(ReaderSet& readers, ByteSource& source) { return readOpusStream(readers, source); }

AudioInfo readAiff(ReaderSet& readers, ByteSource& source) {
  AiffFile& aiff = readers.aiff;
  AudioInfo info = load(aiff, source);
  if (info.outcome == ReadOutcome::NotUnderstood && aiff.commRead) {
    if (aiff.samples() == AiffSamples::Unknown)
      info.unusable = Unusable::UnknownCompression;
    else if (aiff.ssndFound && aiff.channelCount > 0 && aiff.sampleRateHz() > 0 && aiff.frameCount() == 0)
      info.unusable = Unusable::TooShort;
  }
  refuseShort(info, source, kAiffHeadBytes);
  const bool compressed = aiff.samples() == AiffSamples::Compressed;
  describe(info.properties, aiff.commRead ? std::optional<std::int64_t>(aiff.channelCount) : std::nullopt,
           aiff.sampleRateHz(), compressed ? 0 : aiff.sampleSize,
           info.outcome == ReadOutcome::Read ? std::optional<std::int64_t>(aiff.frameCount()) : std::nullopt);
  // µ-law, A-law, ADPCM and the like are decoded by ffmpeg; the rest the conversion reads.
  if (compressed) info.decoder = Decoder::Other;
  info.tags.comments = TagFields{aiff.name, aiff.author, {}};
  if (aiff.id3Found) {
    info.tags.id3v2 = present(aiff.id3v2Tag);
    info.tags.replayGain = aiff.id3v2Tag.replayGain;
  }
  return info;
}

AudioInfo readWave64(ReaderSet& readers, ByteSource& source) {
  Wave64File& w64 = readers.wave64;
  AudioInfo info = load(w64, source);
  if (info.outcome == ReadOutcome::NotUnderstood && w64.formatRead && w64.format.channels > 0 &&
      w64.format.sampleRate > 0) {
    if (!w64.plainSamples())
      info.unusable = Unusable::UnknownCompression;
    else if (w64.dataFound && w64.format.blockAlign > 0 && w64.frameCount() == 0)
      info.unusable = Unusable::TooShort;
  }
  refuseShort(info, source, kWave64HeadBytes);
  describe(info.properties, w64.formatRead ? std::optional<std::int64_t>(w64.format.channels) : std::nullopt,
           w64.format.sampleRate, w64.format.bitsPerSample,
           info.outcome == ReadOutcome::Read ? std::optional<std::int64_t>(w64.frameCount()) : std::nullopt);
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
  info.tags.id3v2 = present(flac.id3v2Tag);
  info.tags.comments =
      TagFields{scan.title, scan.artist, scan.album, scan.albumArtist, scan.trackNumber, scan.discNumber};
  info.tags.cueSheet = EmbeddedCueSheet::ofFlac(source);
  info.tags.replayGain = firstGains(scan.replayGain, flac.id3v2Tag.replayGain);
  return info;
}

AudioInfo readMonkeysAudio(ReaderSet& readers, ByteSource& source) {
  MonkeyAudioFile& monkey = readers.monkey;
  AudioInfo info = load(monkey, source);
  refuseShort(info, source, kMonkeyOldHeaderBytes);
  describe(info.properties, monkey.channelCount, monkey.sampleRate, monkey.bitsPerSample, monkey.sampleCount);
  info.tags.ape = present(monkey.apeTag);
  info.tags.replayGain = monkey.apeTag.replayGain;
  if (monkey.apeTag.tagPresent) info.tags.cueSheet = EmbeddedCueSheet::ofApeTag(source);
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
  info.tags.replayGain = ofr.apeTag.replayGain;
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
  info.tags.replayGain = wv.apeTag.replayGain;
  if (wv.apeTag.tagPresent) info.tags.cueSheet = EmbeddedCueSheet::ofApeTag(source);
  return info;
}

AudioInfo readAac(ReaderSet& readers, ByteSource& source) {
  AacFile& aac = readers.aac;
  AudioInfo info = load(aac, source);
  // The tag readers need the last 128 bytes of the file.
  refuseShort(info, source, 128);
  describe(info.properties, aac.channelCount, aac.sampleRate);
  info.tags.ape = present(aac.apeTag);
  info.tags.id3v2 = present(aac.id3v2Tag);
  info.tags.replayGain = firstGains(aac.apeTag.replayGain, aac.id3v2Tag.replayGain);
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
  info.tags.replayGain = mpc.apeTag.replayGain;
  info.tags.id3v1 = present(mpc.id3v1Tag);
  return info;
}

AudioInfo readMpeg(ReaderSet& readers, ByteSource& source) {
  MpegAudioFile& mpeg = readers.mpegAudio;
  AudioInfo info = load(mpeg, source);
  const int rate = MpegAudioFile::sampleRateHz(mpeg.firstFrame);
  const std::int64_t frameSamples = std::int64_t{MpegAudioFile::coefficient(mpeg.firstFrame)} * 8;
  // Frames counted by a VBR header (or by walking the frames of a stream whose bit rate
  // changes without one) are exact; a constant bit rate's count is worked out from the
  // file size.
  std::optional<std::int64_t> samples;
  if ((mpeg.vbrHeader.found && mpeg.vbrHeader.frameTotal > 0) || (mpeg.walk.done && mpeg.walk.frames > 0))
    samples = static_cast<std::uint32_t>(mpeg.sampleCount());
  if (info.outcome == ReadOutcome::Read && mpeg.streamCut()) {
    // The file ends before the stream its VBR header describes: its length is that of the
    // frames there (after the header's own frame), and the list refuses it as it refuses
    // a file whose end cannot be read.
    const MpegAudioFile::FrameWalk there =
        mpeg.walkFrames(source, static_cast<std::uint64_t>(mpeg.firstFrameAt) + mpeg.firstFrame.frameLength);
    info.partial = true;
    samples = there.frames * frameSamples;
    info.properties.seconds = rate > 0 ? static_cast<double>(*samples) / rate : 0.0;
    info.properties.listSeconds = roundedSeconds(info.properties.seconds);
  }
  // A frame was found, but the file ends before the block read at its end: it is short,
  // not damaged. The tag readers need the last 128 bytes.
  if (info.partial && source.size() < MpegAudioFile::kBlockSize + 128) info.unusable = Unusable::TooShort;
  refuseShort(info, source, 128);
  describe(info.properties,
           mpeg.firstFrame.found ? std::optional<std::int64_t>(mpeg.firstFrame.channelMode == 3 ? 1 : 2) : std::nullopt,
           rate, 0, samples);
  info.tags.ape = present(mpeg.apeTag);
  info.tags.id3v2 = present(mpeg.id3v2Tag);
  info.tags.id3v1 = present(mpeg.id3v1Tag);
  info.tags.replayGain = firstGains(mpeg.apeTag.replayGain, mpeg.id3v2Tag.replayGain);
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
  info.tags.comments = TagFields{mp4.name, mp4.artist, mp4.album, mp4.albumArtist, mp4.trackNumber, mp4.discNumber};
  info.tags.replayGain = mp4.replayGain;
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
  info.tags.replayGain = shn.apeTag.replayGain;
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
