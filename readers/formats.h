// The one table of file types Scorch takes in: for every audio format its extensions, its
// reader, the decoder template that decodes it and the order in which its tags name a
// track; and which extensions are cue sheets, playlists and web pages. Adding a format
// touches one row here and one reader (readers/formatreaders.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "readers/audioreader.h"

namespace scorch {

enum class AudioFormat {
  Aac,
  Mp4,
  Flac,
  MonkeysAudio,
  Mpeg,
  Musepack,
  OggVorbis,
  OptimFrog,
  Shorten,
  Wav,
  WavPack,
  Opus,    // Ogg Opus in an .opus file (Opus in .ogg/.oga is read by the Ogg row)
  Aiff,    // AIFF and AIFF-C
  Wave64,  // Sony Wave64
  Other,   // what FFmpeg's libavformat reads: WMA, TTA, Matroska and WebM audio, CAF, AC3, ...
};

enum class FileKind { Audio, CueSheet, M3uPlaylist, PlsPlaylist, FplPlaylist, XspfPlaylist, WebPage, Unknown };

// The CD's sample rate.
inline constexpr std::uint32_t kCdRate = 44100;

// One audio format.
struct AudioFormatRow {
  AudioFormat format = AudioFormat::Wav;
  std::array<std::string_view, 24> extensions{};  // lower case, with their dots; "" for none
  AudioReader read = nullptr;
  std::optional<Decoder> decoder{};  // WAV needs none
  // The sources that name a track, in order of preference (chooseTrackNames).
  std::span<const TagRule> tagOrder{};
  // Cue sheets may name the file: its playing time can be read for a track's length.
  bool lengthForCueSheets = true;
  // Most seconds a byte of the file may hold, for a header's length to be believed
  // (lengthFitsFile); 0 where the reader measures against the file itself.
  double maxSecondsPerByte = 1.0;
};

struct FileType {
  std::string_view extension;  // lower case, with its dot
  FileKind kind = FileKind::Unknown;
  std::optional<AudioFormat> format{};  // audio only
  std::optional<Decoder> decoder{};     // audio that needs a decoder program; WAV needs none
  // Cue sheets may name the file: its playing time can be read for a track's length.
  bool lengthForCueSheets = false;
};

// The rows of all audio formats, in the table's order.
std::span<const AudioFormatRow> audioFormatRows();
const AudioFormatRow& audioFormatRow(AudioFormat format);

// Whether a playing time read from a header can be held by a file of `fileSize` bytes. No
// encoder stores a second of CD audio in less than a byte (digital silence, the cheapest
// case, costs a Musepack file about 8 bytes a second); Monkey's Audio and OptimFROG frames
// may span half a minute, so for them a byte must hold at most four seconds. A header that
// claims more is damaged. Formats whose readers measure against the file themselves (WAV,
// MPEG audio) always fit.
bool lengthFitsFile(AudioFormat format, double seconds, std::uint64_t fileSize);

// The row of a lower-case extension (with its dot); Unknown for any other.
const FileType& fileTypeOf(std::string_view extension);

// The extensions (lower case, with their dots) of one kind of file, in the table's order.
std::vector<std::string_view> extensionsOf(FileKind kind);

// The settings key of a decoder template: "Aac", "Ape", ...
std::string_view decoderKey(Decoder decoder);
// Every decoder, in the order of their keys.
inline constexpr std::array kDecoders = {Decoder::Aac, Decoder::Ape,  Decoder::Flac, Decoder::Mp3,
                                         Decoder::Mpc, Decoder::Ofr,  Decoder::Ogg,  Decoder::Shn,
                                         Decoder::Wv,  Decoder::Opus, Decoder::Alac, Decoder::Other};

}  // namespace scorch
