#include "burn/core/sourcelength.h"

#include <algorithm>

#include "burn/model/cdaudio.h"
#include "platform/model/paths.h"
#include "readers/formats.h"
#include "readers/readerset.h"
#include "runner/model/toolcommand.h"

namespace scorch {

namespace {

// The header counts the samples, and the decoder (or the conversion) gives exactly those:
// the lossless formats, FLAC in an Ogg file among them.
bool countsExactly(AudioFormat format, const AudioInfo& info) {
  if (info.decoder == Decoder::Flac) return true;
  switch (format) {
    case AudioFormat::Flac:
    case AudioFormat::MonkeysAudio:
    case AudioFormat::OptimFrog:
    case AudioFormat::Shorten:
    case AudioFormat::Wav:
    case AudioFormat::WavPack:
    case AudioFormat::Aiff:
    case AudioFormat::Wave64: return true;
    default: return false;
  }
}

// Bytes per sample of the WAV file ffmpeg writes for a template of that program, by its
// audio codec ("-c:a pcm_s32le"); nullopt for any other program, which writes the
// source's own sample size.
std::optional<std::uint64_t> ffmpegSampleBytes(std::string_view decoderTemplate) {
  const std::vector<std::string> words = splitCommandTemplate(decoderTemplate);
  if (words.empty() || baseNameOf(words.front()) != "ffmpeg") return std::nullopt;
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] != "-c:a" && words[i] != "-acodec" && words[i] != "-codec:a" && words[i] != "-c") continue;
    const std::string& codec = words[i + 1];
    if (codec == "pcm_u8") return 1;
    if (codec == "pcm_s24le") return 3;
    if (codec == "pcm_s32le" || codec == "pcm_f32le") return 4;
    if (codec == "pcm_f64le") return 8;
  }
  return 2;  // ffmpeg's WAV writer takes 16-bit samples unless told otherwise
}

}  // namespace

SourceLength sourceLength(const std::string& path, const std::string& fileType) {
  SourceLength length;
  const FileType& type = fileTypeOf(fileType);
  if (type.kind != FileKind::Audio || !type.format) return length;
  const AudioFormatRow& row = audioFormatRow(*type.format);
  // The readers are large; one set is made for each question, which is asked once per track.
  auto readers = std::make_unique<ReaderSet>();
  const AudioInfo info = readAudioFile(row.read, *readers, path);
  if (info.outcome != ReadOutcome::Read) return length;
  const AudioProperties& p = info.properties;
  if (p.samples && p.sampleRate > 0) {
    length.cdSamples = p.sampleRate == kCdSampleRate ? *p.samples : cdFrameCount(*p.samples, p.sampleRate);
    length.exact = countsExactly(*type.format, info) || p.lossless;
  } else if (p.seconds > 0) {
    length.cdSamples = static_cast<std::uint64_t>(p.seconds * kCdSampleRate + 0.5);
  }
  return length;
}

std::optional<DecoderOutput> decoderOutput(const std::string& path, const std::string& fileType,
                                           std::string_view decoderTemplate) {
  const FileType& type = fileTypeOf(fileType);
  if (type.kind != FileKind::Audio || !type.format) return std::nullopt;
  const AudioFormatRow& row = audioFormatRow(*type.format);
  auto readers = std::make_unique<ReaderSet>();
  const AudioInfo info = readAudioFile(row.read, *readers, path);
  if (info.outcome != ReadOutcome::Read) return std::nullopt;
  const AudioProperties& p = info.properties;
  const std::uint32_t rate = p.sampleRate > 0 ? p.sampleRate : kCdSampleRate;
  const std::uint64_t channels = p.channels.value_or(2);
  // The lossless formats decode to their own sample size; the lossy decoders write 16 bits.
  const std::uint64_t sampleBytes =
      ffmpegSampleBytes(decoderTemplate)
          .value_or(countsExactly(*type.format, info) || p.lossless ? std::max(2u, (p.bitsPerSample + 7) / 8) : 2);
  const std::uint64_t frames =
      p.samples ? *p.samples : static_cast<std::uint64_t>(std::max(p.seconds, 0.0) * rate + 0.5);
  DecoderOutput out;
  out.bytes = 44 + frames * channels * sampleBytes;
  out.cdAudio = rate == kCdSampleRate && channels == 2 && sampleBytes == 2;
  return out;
}

std::uint64_t decodedLengthTolerance(const SourceLength& expected) {
  if (expected.exact || !expected.cdSamples) return 0;
  // Measured with lame, oggdec, mpcdec and faad on 30 s files: within 60 ms of the header.
  return kCdSampleRate + *expected.cdSamples / 1000;
}

TrackFrames trackFrames(const Track& track) {
  TrackFrames frames;
  if (track.fromCueSheet()) {
    // The stretches the track plays; one that runs to the end of its file takes the rest of
    // that file as its header tells it.
    std::uint64_t samples = 0;
    bool known = true;
    for (const TrackPiece& piece : track.pieces) {
      const std::uint64_t start = static_cast<std::uint64_t>(std::max(piece.start.count(), 0)) * kSamplesPerCdFrame;
      if (piece.length) {
        samples += static_cast<std::uint64_t>(std::max(piece.length->count(), 0)) * kSamplesPerCdFrame;
        continue;
      }
      const SourceLength file = sourceLength(piece.file, lowerAscii(extensionOf(piece.file)));
      if (!file.cdSamples) {
        known = false;
        break;
      }
      samples += *file.cdSamples > start ? *file.cdSamples - start : 0;
    }
    if (known) {
      const std::uint64_t audio = (samples + kSamplesPerCdFrame - 1) / kSamplesPerCdFrame;
      const std::uint64_t beforeIndex1 = static_cast<std::uint64_t>(std::max(track.pregapLength.count(), 0));
      frames.afterIndex1 = audio > beforeIndex1 ? audio - beforeIndex1 : 0;
      frames.total = audio + (track.pregap ? static_cast<std::uint64_t>(std::max(track.pregap->count(), 0)) : 0);
      return frames;
    }
  }
  const SourceLength source = sourceLength(track.sourceFile, track.fileType);
  const std::uint64_t samples =
      source.cdSamples ? *source.cdSamples : static_cast<std::uint64_t>(std::max(track.seconds, 0)) * kCdSampleRate;
  // cdrdao fills a track's last frame up with silence.
  frames.afterIndex1 = (samples + kSamplesPerCdFrame - 1) / kSamplesPerCdFrame;
  frames.total = frames.afterIndex1 + static_cast<std::uint64_t>(track.pause().count());
  return frames;
}

}  // namespace scorch
