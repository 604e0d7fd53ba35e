// The one RIFF WAVE header parser: the container's form, the walk over the chunks to the
// "fmt " and "data" chunks, the format description (WAVE_FORMAT_EXTENSIBLE included) and
// the data size cut to what the file holds. It reads chunk headers only, never the audio,
// and never past the end of the source. The WAV reader of the list, the CD-audio converter
// and the wavegain tool each build on it and apply their own rules to what it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr std::uint16_t kWaveFormatFloat = 3;
inline constexpr std::uint16_t kWaveFormatALaw = 6;
inline constexpr std::uint16_t kWaveFormatMuLaw = 7;
inline constexpr std::uint16_t kWaveFormatImaAdpcm = 0x11;
inline constexpr std::uint16_t kWaveFormatGsm = 0x31;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// What the first 12 bytes name: "RIFF", "RF64" (64-bit sizes in a "ds64" chunk) or "BW64",
// each followed by "WAVE" at byte 8; None for anything else.
enum class RiffForm { None, Riff, Rf64, Bw64 };
RiffForm riffFormOf(const Bytes& head);

// A "fmt " chunk's body.
struct WaveFormat {
  std::uint16_t formatTag = 0;  // as written: 1 PCM, 3 float, 0xFFFE extensible, ...
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t bytesPerSecond = 0;
  std::uint16_t blockAlign = 0;  // bytes of one frame (one sample of every channel)
  std::uint16_t bitsPerSample = 0;
  // WAVE_FORMAT_EXTENSIBLE: true when the body holds the whole extension (40 bytes, an
  // extension size of at least 22); then validBits is its valid-bits field and subFormat
  // the first two bytes of its sub-format GUID, as written, and standardGuid tells whether
  // the GUID's other bytes are those of the standard family
  // "xxxxxxxx-0000-0010-8000-00AA00389B71".
  bool extensionRead = false;
  std::uint16_t validBits = 0;
  std::uint16_t subFormat = 0;
  bool standardGuid = false;
  // IMA and MS ADPCM and GSM 6.10: the samples (per channel) each block of blockAlign
  // bytes decodes to, from the extension after the basic format; 0 when the body does not
  // hold it.
  std::uint16_t samplesPerBlock = 0;

  bool extensible() const { return formatTag == kWaveFormatExtensible; }
  // The code of the sample type: the format tag, or an extensible chunk's sub-format (0
  // when its extension is missing or names no standard type).
  std::uint16_t sampleCode() const;
  // The samples are stored as integers or floating point numbers, which the CD-audio
  // conversion reads itself; any other code (mu-law, A-law, ADPCM, GSM, ...) needs a
  // decoder.
  bool plainSamples() const;
};

// Decodes a fmt chunk body; bytes it does not hold read as 0 (callers check that at least
// the 16 bytes of the basic format are there).
WaveFormat decodeWaveFormat(const Bytes& body);

// Bytes of a chunk of `declared` bytes starting at `offset` that a file of `fileSize`
// bytes holds.
std::uint64_t bytesInFile(std::uint64_t declared, std::uint64_t offset, std::uint64_t fileSize);

// Structural damage met on the walk. Only the first is kept.
enum class WaveDamage {
  None,
  ChunkPastEnd,      // a chunk other than "data" claims more bytes than the file holds
  SecondFormat,      // a second "fmt " chunk before the data chunk
  DataBeforeFormat,  // the data chunk comes before the fmt chunk
};

struct WaveHeader {
  RiffForm form = RiffForm::None;
  std::uint64_t fileSize = 0;

  // The first "fmt " chunk: its size field, and the format when at least 16 bytes of it
  // could be read (formatRead).
  bool formatFound = false;
  std::uint32_t formatSize = 0;
  bool formatRead = false;
  WaveFormat format;

  // The first "data" chunk: where its audio starts, its size field, the size it declares
  // (an RF64 file's 64-bit size from its "ds64" chunk where the field says 0xFFFFFFFF) and
  // how many of those bytes the file holds.
  bool dataFound = false;
  std::uint64_t dataOffset = 0;
  std::uint32_t dataSizeField = 0;
  std::uint64_t declaredDataSize = 0;
  std::uint64_t dataInFile = 0;

  // The first damage, the four-letter identifier of the chunk it was met at, and whether
  // that was before the fmt chunk was taken (or at the fmt chunk itself).
  WaveDamage damage = WaveDamage::None;
  std::string damagedChunk;
  bool damageBeforeFormat = false;

  // The sample frame count of a "fact" chunk met before the walk ended.
  std::optional<std::uint32_t> factFrames{};

  // The data size field is a placeholder a program writing to a stream left: 0 or
  // 0xFFFFFFFF in a RIFF file.
  bool dataSizeIsPlaceholder() const;
  // Bytes of the data chunk the file holds: its declared size cut to the file, or, for a
  // placeholder size, everything from its start to the end of the file.
  std::uint64_t dataBytes() const;
  // Sample frames the data decodes to: its bytes over the block align for PCM, floating
  // point, mu-law and A-law; for IMA and MS ADPCM and GSM its whole blocks of
  // samplesPerBlock and what a last partial ADPCM block decodes to (as FFmpeg's decoders
  // count them; more than a fact chunk counts when the encoder filled the last block up);
  // for any other code the fact chunk's count. nullopt when the header does not tell.
  std::optional<std::uint64_t> sampleFrames() const;
};

// Most chunks one walk visits: a file of tiny chunks cannot keep it reading for long.
inline constexpr std::size_t kMaxWaveChunks = 100000;

// Walks the chunks after the 12-byte RIFF header, following each chunk's size and the pad
// byte of odd sizes, until both the first fmt and the first data chunk are known (a data
// chunk before any fmt chunk whose size is a placeholder ends it too: nothing after such a
// chunk can be found), the file ends or kMaxWaveChunks were visited. Nothing is walked
// when the head names no RIFF form.
WaveHeader parseWaveHeader(ByteSource& source);

}  // namespace scorch
