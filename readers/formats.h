// The one table of file types Scorch takes in: for every extension, which audio format it
// is (and so which admission routine and which length reader serve it) and which decoder
// template decodes it; and which extensions are cue sheets, playlists and web pages.
// Adding a format touches this table and the routines it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace scorch {

enum class AudioFormat { Aac, Mp4, Flac, MonkeysAudio, Mpeg, Musepack, OggVorbis, OptimFrog, Shorten, Wav, WavPack };

// The settings keys of the decoder templates.
enum class Decoder { Aac, Ape, Flac, Mp3, Mpc, Ofr, Ogg, Shn, Wv };

enum class FileKind { Audio, CueSheet, M3uPlaylist, PlsPlaylist, FplPlaylist, XspfPlaylist, WebPage, Unknown };

struct FileType {
  std::string_view extension;  // lower case, with its dot
  FileKind kind = FileKind::Unknown;
  std::optional<AudioFormat> format;  // audio only
  std::optional<Decoder> decoder;     // audio that needs a decoder program; WAV needs none
  // Cue sheets may name the file: its playing time can be read for a track's length.
  bool lengthForCueSheets = false;
};

// Shorten files are not examined: each counts this many seconds, in the list and in cue sheets.
inline constexpr int kShortenSeconds = 59;

// Whether a playing time read from a header can be held by a file of `fileSize` bytes. No
// encoder stores a second of CD audio in less than a byte (digital silence, the cheapest
// case, costs a Musepack file about 8 bytes a second); Monkey's Audio and OptimFROG frames
// may span half a minute, so for them a byte must hold at most four seconds. A header that
// claims more is damaged.
bool lengthFitsFile(AudioFormat format, double seconds, std::uint64_t fileSize);

// The row of a lower-case extension (with its dot); Unknown for any other.
const FileType& fileTypeOf(std::string_view extension);

// The extensions (lower case, with their dots) of one kind of file, in the table's order.
std::vector<std::string_view> extensionsOf(FileKind kind);

// The settings key of a decoder template: "Aac", "Ape", ...
std::string_view decoderKey(Decoder decoder);

}  // namespace scorch
