// Audio files of the formats that FFmpeg's libavformat reads and no reader of our own does
// (WMA, TTA, Matroska and WebM audio, CAF, AC-3 and E-AC-3, DTS, M4B, MPEG audio in other
// containers, ...): the container is opened over the byte source and its stream information
// read; the library decodes at most what it needs to learn a stream's layout.
//
// The libraries are loaded the first time a file is read, not when the program starts: they
// bring a hundred more with them, which ordinary files need not wait for.
//
// Hostile files are kept in bounds: only the demuxers of kFormats may take a file, the
// library reads through the byte source alone (no file name, no protocol: every other
// resource a container names is refused), and it reads at most kProbeBytes to recognise
// the format and the streams. Its own messages are silenced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "readers/bytesource.h"

namespace scorch {

class FfmpegFile final {
 public:
  // Most bytes the library reads to recognise the container and the layout of its streams.
  static constexpr std::int64_t kProbeBytes = std::int64_t{2} << 20;
  // The demuxers (libavformat's names) that may read a file.
  static constexpr std::string_view kFormats =
      "asf,tta,matroska,caf,ac3,eac3,dts,dtshd,mov,mp3,mpeg,amr,au,tak,ogg,rm,oma,mlp,truehd";

  FfmpegFile() = default;

  void clear() { *this = FfmpegFile(); }
  // False when the file cannot be opened, and as the load from a source.
  bool load(const std::string& path);
  // Opens the container and reads the first audio stream's layout, length and the tags.
  // True when a container of kFormats was recognised (its audio stream may still be
  // missing or unusable: isValid). Never throws.
  bool load(ByteSource& source) noexcept;

  // An audio stream with a rate and channels was found.
  bool isValid() const { return audioStream && sampleRate > 0 && channels > 0; }
  double lengthSeconds() const { return isValid() ? seconds : 0.0; }

  // FFmpeg's libraries, which are loaded when the first file is read, are not installed.
  bool libraryMissing = false;
  std::string formatName;  // the demuxer, e.g. "matroska,webm"
  std::string codecName;   // of the audio stream, e.g. "wmav2"
  // The container holds an audio stream: the first one is read (as ffmpeg's "-map 0:a:0"
  // decodes it).
  bool audioStream = false;
  unsigned channels = 0;
  std::uint32_t sampleRate = 0;
  unsigned bitsPerSample = 0;  // a lossless codec's sample size; 0 for lossy ones
  double seconds = 0.0;
  // Samples per channel, where the container counts them in samples of the stream's rate.
  std::optional<std::uint64_t> samples;
  // The codec is lossless: it decodes to exactly `samples`.
  bool lossless = false;
  // The tags of the container, or else of the stream, in UTF-8.
  std::string title;
  std::string artist;
  std::string album;
  std::string albumArtist;
  int trackNumber = 0;
  int discNumber = 0;
};

}  // namespace scorch
