// FLAC reader: the STREAMINFO block (channels, sample rate, bits per sample, total samples)
// and the Vorbis comment block, found by walking the metadata blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"
#include "readers/vorbiscomment.h"

namespace scorch {

class TFLACfile final {
 public:
  // Most bytes read from a file: STREAMINFO, the metadata block headers walked over and the
  // comment block. Blocks or comment entries beyond them are not read.
  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;

  TFLACfile() { Clear(); }

  // Empties every value, the owned tag readers included.
  void Clear();
  // True when the file starts with "fLaC" and its metadata blocks could be read. After a
  // damaged block chain the STREAMINFO values stay, so IsValid may still hold.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const;
  double LengthSeconds() const;

  std::uint8_t ChannelCount = 0;
  std::int32_t SampleRate = 0;
  std::uint8_t BitsPerSample = 0;
  std::int64_t FileSize = 0;
  // Total samples per channel (the whole 36-bit field).
  std::int64_t SampleCount = 0;

  // Cleared with the reader, never loaded by it.
  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TVorbisComment VorbisComments;
};

}  // namespace scorch
