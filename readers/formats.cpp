#include "readers/formats.h"

#include <array>

namespace scorch {

namespace {

using enum AudioFormat;
using K = FileKind;

constexpr FileType audio(std::string_view ext, AudioFormat format, std::optional<Decoder> decoder,
                         bool lengthForCueSheets = true) {
  return {ext, K::Audio, format, decoder, lengthForCueSheets};
}

constexpr FileType other(std::string_view ext, FileKind kind) {
  return {ext, kind, std::nullopt, std::nullopt, false};
}

const std::array kTypes = {
    audio(".aac", Aac, Decoder::Aac),
    // MP4 files are admitted by their movie header; cue sheets cannot take their length.
    audio(".mp4", Mp4, Decoder::Aac, false),
    audio(".m4a", Mp4, Decoder::Aac, false),
    audio(".flac", Flac, Decoder::Flac),
    audio(".ape", MonkeysAudio, Decoder::Ape),
    audio(".mac", MonkeysAudio, Decoder::Ape),
    audio(".apl", MonkeysAudio, Decoder::Ape),
    audio(".mp3", Mpeg, Decoder::Mp3),
    audio(".mp2", Mpeg, Decoder::Mp3),
    audio(".mp1", Mpeg, Decoder::Mp3),
    audio(".mpc", Musepack, Decoder::Mpc),
    audio(".mp+", Musepack, Decoder::Mpc),
    audio(".mpp", Musepack, Decoder::Mpc),
    audio(".ogg", OggVorbis, Decoder::Ogg),
    audio(".ofr", OptimFrog, Decoder::Ofr),
    audio(".shn", Shorten, Decoder::Shn),
    audio(".wav", Wav, std::nullopt),
    audio(".wv", WavPack, Decoder::Wv),
    other(".cue", K::CueSheet),
    other(".m3u", K::M3uPlaylist),
    other(".m3u8", K::M3uPlaylist),
    other(".xspf", K::XspfPlaylist),
    other(".pls", K::PlsPlaylist),
    other(".fpl", K::FplPlaylist),
    other(".asp", K::WebPage),
    other(".htm", K::WebPage),
    other(".html", K::WebPage),
};

constexpr FileType kUnknown{};

}  // namespace

const FileType& fileTypeOf(std::string_view extension) {
  for (const FileType& type : kTypes)
    if (type.extension == extension) return type;
  return kUnknown;
}

std::vector<std::string_view> extensionsOf(FileKind kind) {
  std::vector<std::string_view> out;
  for (const FileType& type : kTypes)
    if (type.kind == kind) out.push_back(type.extension);
  return out;
}

std::string_view decoderKey(Decoder decoder) {
  switch (decoder) {
    case Decoder::Aac: return "Aac";
    case Decoder::Ape: return "Ape";
    case Decoder::Flac: return "Flac";
    case Decoder::Mp3: return "Mp3";
    case Decoder::Mpc: return "Mpc";
    case Decoder::Ofr: return "Ofr";
    case Decoder::Ogg: return "Ogg";
    case Decoder::Shn: return "Shn";
    case Decoder::Wv: return "Wv";
  }
  return {};
}

bool lengthFitsFile(AudioFormat format, double seconds, std::uint64_t fileSize) {
  const double secondsPerByte =
      format == AudioFormat::MonkeysAudio || format == AudioFormat::OptimFrog ? 4.0 : 1.0;
  return seconds <= static_cast<double>(fileSize) * secondsPerByte;
}

}  // namespace scorch
