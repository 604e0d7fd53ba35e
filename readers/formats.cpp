#include "readers/formats.h"

#include "readers/formatreaders.h"

namespace scorch {

namespace {

using enum AudioFormat;
using K = FileKind;

// Which tags name a track, format by format.
// An APE tag names the track only with a title (a tag of only a date, or only the
// ReplayGain items a gain tagger leaves, gives way to the file name); without one its
// artist still performs.
constexpr TagRule kApeTag[] = {{TagSource::Ape, Decides::WhenTitled}};
// A raw AAC file's APE tag (as foobar2000 and Mp3tag write one) names the track with a
// title; else its ID3v2 tag.
constexpr TagRule kApeThenId3v2[] = {{TagSource::Ape, Decides::WhenTitled}, {TagSource::Id3v2}};
constexpr TagRule kApeThenId3v1[] = {{TagSource::Ape, Decides::WhenTitled}, {TagSource::Id3v1, Decides::WhenTitled}};
// A comment block names the track only with a title; without one its artist still performs.
constexpr TagRule kComments[] = {{TagSource::Comments, Decides::WhenTitled}};
// A FLAC file's comments, then an ID3v2 tag a tagger put in front of the stream.
constexpr TagRule kCommentsThenId3v2[] = {{TagSource::Comments, Decides::WhenTitled},
                                          {TagSource::Id3v2, Decides::WhenTitled}};
// An APE tag holding only ReplayGain items gives way to the ID3 tags; what a tag leaves
// untitled the split file name, or the later tags and the file name, fill in.
constexpr TagRule kMpegTags[] = {
    {TagSource::Ape, Decides::WhenNamingOrAlone, Untitled::FileNameSplit},
    {TagSource::Id3v2, Decides::Always, Untitled::LaterTitlesThenFileName},
    {TagSource::Id3v1, Decides::Always, Untitled::LaterTitlesThenFileName},
};
// A Wave64 file has no tags: its file name names it.
constexpr TagRule kFileName[] = {{TagSource::FileName}};
// A WAV or AIFF file's ID3v2 chunk, then its LIST INFO chunk (WAV) or its NAME and AUTH
// chunks (AIFF), name it when they hold a title; else its file name does.
constexpr TagRule kChunkTags[] = {
    {TagSource::Id3v2, Decides::WhenTitled}, {TagSource::Comments, Decides::WhenTitled}, {TagSource::FileName}};

constexpr AudioFormatRow kFormats[] = {
    {.format = Aac, .extensions = {".aac"}, .read = readAac, .decoder = Decoder::Aac, .tagOrder = kApeThenId3v2},
    // MP4 files are admitted by their movie header. An MP4 file that faad does not decode
    // (ALAC, fragments, a video track first) names its own decoder.
    {.format = Mp4, .extensions = {".mp4", ".m4a"}, .read = readMp4, .decoder = Decoder::Aac, .tagOrder = kComments},
    {.format = Flac,
     .extensions = {".flac"},
     .read = readFlac,
     .decoder = Decoder::Flac,
     .tagOrder = kCommentsThenId3v2},
    {.format = MonkeysAudio,
     .extensions = {".ape", ".mac", ".apl"},
     .read = readMonkeysAudio,
     .decoder = Decoder::Ape,
     .tagOrder = kApeTag,
     .maxSecondsPerByte = 4.0},
    {.format = Mpeg,
     .extensions = {".mp3", ".mp2", ".mp1"},
     .read = readMpeg,
     .decoder = Decoder::Mp3,
     .tagOrder = kMpegTags,
     .maxSecondsPerByte = 0.0},
    {.format = Musepack,
     .extensions = {".mpc", ".mp+", ".mpp"},
     .read = readMusepack,
     .decoder = Decoder::Mpc,
     .tagOrder = kApeThenId3v1},
    // Vorbis, Opus or FLAC in Ogg: the reader tells which and the decoder the file needs.
    {.format = OggVorbis,
     .extensions = {".ogg", ".oga"},
     .read = readOggVorbis,
     .decoder = Decoder::Ogg,
     .tagOrder = kComments},
    {.format = OptimFrog,
     .extensions = {".ofr"},
     .read = readOptimFrog,
     .decoder = Decoder::Ofr,
     .tagOrder = kApeTag,
     .maxSecondsPerByte = 4.0},
    {.format = Shorten, .extensions = {".shn"}, .read = readShorten, .decoder = Decoder::Shn, .tagOrder = kApeTag},
    {.format = Wav,
     .extensions = {".wav"},
     .read = readWav,
     .decoder = std::nullopt,
     .tagOrder = kChunkTags,
     .maxSecondsPerByte = 0.0},
    {.format = WavPack, .extensions = {".wv"}, .read = readWavPack, .decoder = Decoder::Wv, .tagOrder = kApeTag},
    {.format = Opus, .extensions = {".opus"}, .read = readOpus, .decoder = Decoder::Opus, .tagOrder = kComments},
    // Uncompressed AIFF and Wave64 are made CD audio without a decoder, like WAV.
    {.format = Aiff,
     .extensions = {".aif", ".aiff", ".aifc"},
     .read = readAiff,
     .decoder = std::nullopt,
     .tagOrder = kChunkTags,
     .maxSecondsPerByte = 0.0},
    {.format = Wave64,
     .extensions = {".w64"},
     .read = readWave64,
     .decoder = std::nullopt,
     .tagOrder = kFileName,
     .maxSecondsPerByte = 0.0},
    // What FFmpeg's libavformat reads and no reader of our own takes: Windows Media Audio,
    // True Audio, Matroska and WebM audio, Apple's Core Audio files, AC-3, E-AC-3, DTS,
    // MP4 audio books, MPEG audio in program streams, AMR, Sun audio, TAK, Speex,
    // RealAudio, ATRAC in OpenMG, MLP and TrueHD. The demuxer is found from the content,
    // among the few the reader allows (FfmpegFile::kFormats).
    {.format = Other,
     .extensions = {".wma", ".tta", ".mka",   ".webm", ".weba", ".caf", ".ac3", ".eac3",
                    ".ec3", ".dts", ".dtshd", ".m4b",  ".mpa",  ".m2a", ".amr", ".au",
                    ".snd", ".tak", ".spx",   ".ra",   ".oma",  ".aa3", ".mlp", ".thd"},
     .read = readOther,
     .decoder = Decoder::Other,
     .tagOrder = kComments},
};

constexpr FileType other(std::string_view ext, FileKind kind) { return {ext, kind, std::nullopt, std::nullopt, false}; }

constexpr FileType kOtherTypes[] = {
    other(".cue", K::CueSheet),      other(".m3u", K::M3uPlaylist), other(".m3u8", K::M3uPlaylist),
    other(".xspf", K::XspfPlaylist), other(".pls", K::PlsPlaylist), other(".fpl", K::FplPlaylist),
    other(".asp", K::WebPage),       other(".htm", K::WebPage),     other(".html", K::WebPage),
};

// One row per audio extension, made from the format rows on first use.
const std::vector<FileType>& audioTypes() {
  static const std::vector<FileType> types = [] {
    std::vector<FileType> out;
    for (const AudioFormatRow& row : kFormats)
      for (std::string_view ext : row.extensions)
        if (!ext.empty()) out.push_back({ext, K::Audio, row.format, row.decoder, row.lengthForCueSheets});
    return out;
  }();
  return types;
}

constexpr FileType kUnknown{};

}  // namespace

std::span<const AudioFormatRow> audioFormatRows() { return kFormats; }

const AudioFormatRow& audioFormatRow(AudioFormat format) {
  for (const AudioFormatRow& row : kFormats)
    if (row.format == format) return row;
  return kFormats[0];  // every format has its row
}

const FileType& fileTypeOf(std::string_view extension) {
  for (const FileType& type : audioTypes())
    if (type.extension == extension) return type;
  for (const FileType& type : kOtherTypes)
    if (type.extension == extension) return type;
  return kUnknown;
}

std::vector<std::string_view> extensionsOf(FileKind kind) {
  std::vector<std::string_view> out;
  for (const FileType& type : audioTypes())
    if (type.kind == kind) out.push_back(type.extension);
  for (const FileType& type : kOtherTypes)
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
    case Decoder::Opus: return "Opus";
    case Decoder::Alac: return "Alac";
    case Decoder::Other: return "Other";
  }
  return {};
}

bool lengthFitsFile(AudioFormat format, double seconds, std::uint64_t fileSize) {
  const double secondsPerByte = audioFormatRow(format).maxSecondsPerByte;
  return secondsPerByte <= 0.0 || seconds <= static_cast<double>(fileSize) * secondsPerByte;
}

}  // namespace scorch
