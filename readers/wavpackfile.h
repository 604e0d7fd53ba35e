// WavPack header reader. Two layouts: files of WavPack 4 and later, which start with a
// "wvpk" block (the format is in the block header and its metadata), and older files in
// a RIFF WAVE container whose "data" chunk starts with a "wvpk" header; a plain RIFF WAVE
// file is read as PCM. Either starts at the beginning of the file or right after an
// ID3v2 tag.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"

namespace scorch {

class TWAVPackfile final {
 public:
  TWAVPackfile() { Clear(); }

  void Clear();
  // True when a usable "fmt " chunk or WavPack header was read; whether the file is
  // usable is IsValid().
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const { return valid_; }
  // Worked out by the load: total samples / SampleRate, or for plain PCM the data size /
  // bytes per second; 0 when not known.
  double LengthSeconds() const { return lengthSeconds_; }
  // Average bit rate over the bytes between the tags, in kbit/s; 0 without a length.
  double BitRateKbps() const;

  std::int64_t FileSize = 0;
  std::int32_t ChannelCount = 0;
  std::int32_t SampleRate = 0;
  std::int32_t BitsPerSample = 0;
  std::uint64_t SampleCount = 0;  // samples per channel, from the WavPack header

  // Kept for completeness; nothing else looks at them.
  std::uint16_t FormatTag = 0;   // of the "fmt " chunk
  std::uint16_t Version = 0;     // of the WavPack header

  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TAPEtag ApeTag;

 private:
  bool readRiff(ByteSource& source, std::uint64_t start);
  bool readBlocks(ByteSource& source, std::uint64_t start);
  bool valid_ = false;
  double lengthSeconds_ = 0.0;
  std::uint32_t bytesPerSecond_ = 0;
};

}  // namespace scorch
