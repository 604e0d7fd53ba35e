#include "readers/formatreaders.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "readers/waveheader.h"

namespace scorch {

namespace {

// A reader class's verdict in the interface's terms: read when its values are usable;
// partial when its load came short after that.
template <class Reader>
AudioInfo verdict(const Reader& reader, bool loaded) {
  AudioInfo info;
  info.outcome = reader.isValid() ? ReadOutcome::Read : ReadOutcome::NotUnderstood;
  info.partial = info.outcome == ReadOutcome::Read && !loaded;
  return info;
}

// The playing time the reader works out, rounded for the list.
void setSeconds(AudioProperties& p, double seconds) {
  p.seconds = seconds;
  p.listSeconds = roundedSeconds(seconds);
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
  WavFile& wav = readers.wav;
  const bool loaded = wav.load(source);
  AudioInfo info = verdict(wav, loaded);
  AudioProperties& p = info.properties;
  // The list's length follows the reader's own rule (the data size in frames of four
  // bytes); the exact count comes from the chunks.
  setSeconds(p, wav.lengthSeconds());
  p.channels = wav.channelCount;
  p.sampleRate = wav.sampleRate;
  p.bitsPerSample = wav.bitsPerSample;
  const WaveHeader header = parseWaveHeader(source);
  if (header.formatRead && header.dataFound && header.format.blockAlign > 0 && !header.dataSizeIsPlaceholder())
    p.samples = header.dataInFile / header.format.blockAlign;
  return info;
}

AudioInfo readOggVorbis(ReaderSet& readers, ByteSource& source) {
  OggVorbisFile& ogg = readers.oggVorbis;
  const bool loaded = ogg.load(source);
  AudioInfo info = verdict(ogg, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, ogg.lengthSeconds());
  p.channels = ogg.channelCount;
  p.sampleRate = ogg.sampleRate;
  if (ogg.sampleCount > 0) p.samples = static_cast<std::uint64_t>(ogg.sampleCount);
  info.tags.comments = TagFields{ogg.title, ogg.artist, ogg.album};
  return info;
}

AudioInfo readFlac(ReaderSet& readers, ByteSource& source) {
  FlacFile& flac = readers.flac;
  const bool loaded = flac.load(source);
  AudioInfo info = verdict(flac, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, flac.lengthSeconds());
  p.channels = flac.channelCount;
  p.sampleRate = static_cast<std::uint32_t>(flac.sampleRate);
  p.bitsPerSample = flac.bitsPerSample;
  p.samples = static_cast<std::uint64_t>(flac.sampleCount);
  // The list's titles come from the comment scan, not from the reader's comment block.
  FlacCommentScan& scan = readers.flacComments;
  scan.load(source);
  info.tags.comments = TagFields{scan.title, scan.artist, scan.album};
  return info;
}

AudioInfo readMonkeysAudio(ReaderSet& readers, ByteSource& source) {
  MonkeyAudioFile& monkey = readers.monkey;
  const bool loaded = monkey.load(source);
  AudioInfo info = verdict(monkey, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, monkey.lengthSeconds());
  p.channels = static_cast<unsigned>(std::max(monkey.channelCount, 0));
  p.sampleRate = static_cast<std::uint32_t>(monkey.sampleRate);
  p.bitsPerSample = static_cast<unsigned>(std::max(monkey.bitsPerSample, 0));
  p.samples = static_cast<std::uint64_t>(monkey.sampleCount);
  info.tags.ape = present(monkey.apeTag);
  return info;
}

AudioInfo readOptimFrog(ReaderSet& readers, ByteSource& source) {
  OptimFrogFile& ofr = readers.optimFrog;
  const bool loaded = ofr.load(source);
  AudioInfo info = verdict(ofr, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, ofr.lengthSeconds());
  if (ofr.channelMode <= 1) p.channels = ofr.channelMode + 1u;  // 0 mono, 1 stereo
  p.sampleRate = static_cast<std::uint32_t>(std::max(ofr.sampleRate, 0));
  p.samples = ofr.sampleCount();
  info.tags.ape = present(ofr.apeTag);
  return info;
}

AudioInfo readWavPack(ReaderSet& readers, ByteSource& source) {
  WavPackFile& wv = readers.wavPack;
  const bool loaded = wv.load(source);
  AudioInfo info = verdict(wv, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, wv.lengthSeconds());
  p.channels = static_cast<unsigned>(std::max(wv.channelCount, 0));
  p.sampleRate = static_cast<std::uint32_t>(std::max(wv.sampleRate, 0));
  p.bitsPerSample = static_cast<unsigned>(std::max(wv.bitsPerSample, 0));
  if (wv.sampleCount > 0) p.samples = wv.sampleCount;
  info.tags.ape = present(wv.apeTag);
  return info;
}

AudioInfo readAac(ReaderSet& readers, ByteSource& source) {
  AacFile& aac = readers.aac;
  const bool loaded = aac.load(source);
  AudioInfo info = verdict(aac, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, aac.lengthSeconds());
  p.channels = aac.channelCount;
  p.sampleRate = static_cast<std::uint32_t>(std::max(aac.sampleRate, 0));
  info.tags.id3v2 = present(aac.id3v2Tag);
  return info;
}

AudioInfo readMusepack(ReaderSet& readers, ByteSource& source) {
  MusepackFile& mpc = readers.musepack;
  const bool loaded = mpc.load(source);
  AudioInfo info = verdict(mpc, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, mpc.lengthSeconds());
  p.channels = mpc.channelCount;
  p.sampleRate = static_cast<std::uint32_t>(std::max(mpc.sampleRate, 0));
  if (mpc.streamVersion == 8) p.samples = mpc.sampleCount - mpc.beginningSilence;
  info.tags.ape = present(mpc.apeTag);
  info.tags.id3v1 = present(mpc.id3v1Tag);
  return info;
}

AudioInfo readMpeg(ReaderSet& readers, ByteSource& source) {
  MpegAudioFile& mpeg = readers.mpegAudio;
  const bool loaded = mpeg.load(source);
  AudioInfo info = verdict(mpeg, loaded);
  AudioProperties& p = info.properties;
  setSeconds(p, mpeg.lengthSeconds());
  if (mpeg.firstFrame.found) p.channels = mpeg.firstFrame.channelMode == 3 ? 1u : 2u;
  p.sampleRate = static_cast<std::uint32_t>(MpegAudioFile::sampleRateHz(mpeg.firstFrame));
  // Frames counted by a VBR header are exact; a constant bit rate's count is worked out
  // from the file size.
  if (mpeg.vbrHeader.found && mpeg.vbrHeader.frameTotal > 0)
    p.samples = static_cast<std::uint32_t>(mpeg.sampleCount());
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
  const bool loaded = mp4.load(source);
  AudioInfo info = verdict(mp4, loaded);
  AudioProperties& p = info.properties;
  // The list counts whole seconds of the media header's duration, the remainder dropped.
  p.seconds = mp4.lengthSeconds();
  if (mp4.isValid())
    p.listSeconds = static_cast<std::int32_t>(
        std::min<std::uint64_t>(mp4.duration / mp4.timeScale, std::numeric_limits<std::int32_t>::max()));
  // An audio track's media time scale is its sample rate, its duration its samples.
  p.sampleRate = mp4.timeScale;
  if (mp4.isValid()) p.samples = mp4.duration;
  info.tags.comments = TagFields{mp4.name, mp4.artist, mp4.album};
  return info;
}

AudioInfo readShorten(ReaderSet& readers, ByteSource& source) {
  ApeTag& ape = readers.apeTag;
  ape.load(source);
  AudioInfo info;
  info.outcome = ReadOutcome::Read;
  info.tags.ape = present(ape);
  return info;
}

}  // namespace scorch
