// Cue sheets that rippers leave inside the audio file they describe: a FLAC file's CUESHEET
// metadata block (`flac --cuesheet`, `metaflac --import-cuesheet-from`), or a CUESHEET tag
// holding the text of a whole sheet (a Vorbis comment in FLAC, an APE item in WavPack and
// Monkey's Audio files). Every read is bounded by the source and by the limits below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/bytesource.h"

namespace scorch {

// The CUESHEET block as the FLAC format lays it out: a 128-byte catalog number, the lead-in
// in samples, the CD flag and 258 reserved bytes, a track count, then each track (its offset
// in samples from the start of the audio, number, 12-byte ISRC, audio and pre-emphasis
// flags, 13 reserved bytes, index count) followed by its index points (offset in samples
// from the track's, number, 3 reserved bytes). The last track is the lead-out. Numbers are
// big-endian.
struct FlacCueIndex {
  std::uint64_t offset = 0;
  int number = 0;
};
struct FlacCueTrack {
  std::uint64_t offset = 0;
  int number = 0;
  std::string isrc;  // printable ASCII up to the first NUL
  bool audio = true;
  bool preEmphasis = false;
  std::vector<FlacCueIndex> indexes;
};
struct FlacCueSheet {
  std::string catalog;  // printable ASCII up to the first NUL
  std::uint64_t leadIn = 0;
  bool isCd = false;
  std::vector<FlacCueTrack> tracks;  // the lead-out last
};

class EmbeddedCueSheet final {
 public:
  // Most metadata block headers walked, and most bytes read of a comment block, of a
  // CUESHEET block and of an APE tag's cue sheet item.
  static constexpr std::size_t kMaxBlocks = 1024;
  static constexpr std::size_t kMaxCommentBytes = 1u << 20;
  static constexpr std::size_t kMaxCueBlockBytes = 1u << 18;
  static constexpr std::size_t kMaxItemBytes = 1u << 20;
  // Bytes read at once from the start of a FLAC file.
  static constexpr std::size_t kHeadBytes = 4096;

  EmbeddedCueSheet() = delete;

  // The body of a CUESHEET block (without its 4-byte header); nullopt when it is cut short,
  // holds no track, or counts more than the block holds.
  static std::optional<FlacCueSheet> parseFlacBlock(const Bytes& body);

  // The block as the text of a cue sheet with one FILE line naming `fileName`: CATALOG, and
  // every track but the lead-out with its type (AUDIO, or MODE1/2352 for data), FLAGS PRE,
  // ISRC and its INDEX lines, each index's sample offset in mm:ss:ff at `sampleRate`
  // (75 frames a second, rounded down). Empty when the rate is 0.
  static std::string flacBlockText(const FlacCueSheet& sheet, std::uint32_t sampleRate, std::string_view fileName);

  // The cue sheet a FLAC file carries, as UTF-8 text: its CUESHEET tag when it has one (the
  // ripper's whole sheet, titles and performers included), else its CUESHEET block as
  // flacBlockText gives it, with a FILE line that names no file. An ID3v2 tag in front of
  // "fLaC" is stepped over. nullopt when the file carries no sheet.
  static std::optional<std::string> ofFlac(ByteSource& source);

  // The text of the "Cuesheet" item (any letter case) of the APE tag at the end of the
  // source, before an ID3v1 tag if there is one (WavPack, Monkey's Audio); nullopt when
  // there is none or it is not a text item.
  static std::optional<std::string> ofApeTag(ByteSource& source);
};

}  // namespace scorch
