#include "readers/ffmpegfile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
}

#include "platform/model/text.h"
#include "readers/tagtext.h"

namespace scorch {

namespace {

// The library's buffer between the source and the demuxer.
constexpr int kIoBufferBytes = 64 * 1024;
// Most streams a container may declare before it is given up.
constexpr int kMaxStreams = 64;

// FFmpeg's libraries, loaded the first time a file of their formats is read: they bring
// a hundred more libraries with them, which a listing of ordinary files (and the start of
// the window) should not wait for. The functions this reader calls, from the versions the
// build's headers describe.
struct Libraries {
  bool loaded = false;
  decltype(&av_log_set_level) logSetLevel = nullptr;
  decltype(&av_malloc) malloc = nullptr;
  decltype(&av_free) free = nullptr;
  decltype(&av_freep) freep = nullptr;
  decltype(&av_dict_set) dictSet = nullptr;
  decltype(&av_dict_set_int) dictSetInt = nullptr;
  decltype(&av_dict_get) dictGet = nullptr;
  decltype(&av_dict_free) dictFree = nullptr;
  decltype(&avio_alloc_context) ioAlloc = nullptr;
  decltype(&avio_context_free) ioFree = nullptr;
  decltype(&avformat_alloc_context) formatAlloc = nullptr;
  decltype(&avformat_open_input) openInput = nullptr;
  decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
  decltype(&avformat_close_input) closeInput = nullptr;
  decltype(&avcodec_get_name) codecName = nullptr;
  decltype(&avcodec_descriptor_get) codecDescriptor = nullptr;
};

template <class F>
bool resolve(void* library, const char* name, F& function) {
  function = library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
  return function != nullptr;
}

const Libraries& libraries() {
  static const Libraries loaded = [] {
    Libraries l;
    // The libraries stay loaded for the rest of the run.
    void* util = ::dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* codec = ::dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* format = ::dlopen("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    l.loaded = resolve(util, "av_log_set_level", l.logSetLevel) && resolve(util, "av_malloc", l.malloc) &&
               resolve(util, "av_free", l.free) && resolve(util, "av_freep", l.freep) &&
               resolve(util, "av_dict_set", l.dictSet) && resolve(util, "av_dict_set_int", l.dictSetInt) &&
               resolve(util, "av_dict_get", l.dictGet) && resolve(util, "av_dict_free", l.dictFree) &&
               resolve(format, "avio_alloc_context", l.ioAlloc) && resolve(format, "avio_context_free", l.ioFree) &&
               resolve(format, "avformat_alloc_context", l.formatAlloc) &&
               resolve(format, "avformat_open_input", l.openInput) &&
               resolve(format, "avformat_find_stream_info", l.findStreamInfo) &&
               resolve(format, "avformat_close_input", l.closeInput) &&
               resolve(codec, "avcodec_get_name", l.codecName) &&
               resolve(codec, "avcodec_descriptor_get", l.codecDescriptor);
    // The library reports through a log of its own; a listing has no place for it.
    if (l.loaded) l.logSetLevel(AV_LOG_QUIET);
    return l;
  }();
  return loaded;
}

// The custom I/O: the demuxer reads and seeks in the byte source, nowhere else.
struct SourceReader {
  ByteSource& source;
  std::uint64_t position = 0;
};

int readPacket(void* opaque, std::uint8_t* buffer, int size) {
  auto& reader = *static_cast<SourceReader*>(opaque);
  if (size <= 0) return 0;
  try {
    const std::size_t n = reader.source.readAt(reader.position, buffer, static_cast<std::size_t>(size));
    if (n == 0) return AVERROR_EOF;
    reader.position += n;
    return static_cast<int>(n);
  } catch (...) {
    return AVERROR(EIO);
  }
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
  auto& reader = *static_cast<SourceReader*>(opaque);
  const auto size = static_cast<std::int64_t>(std::min<std::uint64_t>(reader.source.size(), INT64_MAX));
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<std::int64_t>(reader.position); break;
    case SEEK_END: base = size; break;
    default: return AVERROR(EINVAL);
  }
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return AVERROR(EINVAL);
  reader.position = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

// A container that names another file or an address (a reference movie, a playlist) is
// not followed.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Everything the library allocated for one load, freed together.
struct Opened {
  const Libraries& av;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVDictionary* options = nullptr;
  ~Opened() {
    av.closeInput(&format);
    if (io) av.freep(&io->buffer);
    av.ioFree(&io);
    av.dictFree(&options);
  }
};

// The value of a tag, in UTF-8 (a text that is not UTF-8 is taken as Windows-1252).
std::string tagOf(const Libraries& av, const AVDictionary* tags, const char* key) {
  const AVDictionaryEntry* entry = av.dictGet(tags, key, nullptr, 0);
  return entry && entry->value ? trimControls(legacyToUtf8(entry->value)) : std::string();
}

int numberOf(const std::string& text) {
  return static_cast<int>(std::min<std::uint32_t>(trackNumberOf(text), std::numeric_limits<int>::max()));
}

// The tags of the container, where it holds them, else of the stream (Ogg keeps them there).
void readTags(const Libraries& av, const AVFormatContext& format, const AVStream& stream, FfmpegFile& file) {
  const auto take = [&](std::string& field, const char* key) {
    field = tagOf(av, format.metadata, key);
    if (field.empty()) field = tagOf(av, stream.metadata, key);
  };
  take(file.title, "title");
  take(file.artist, "artist");
  take(file.album, "album");
  take(file.albumArtist, "album_artist");
  std::string number;
  take(number, "track");
  file.trackNumber = numberOf(number);
  take(number, "disc");
  file.discNumber = numberOf(number);
}

// The containers whose sample count is that of the decoded audio: True Audio's header,
// an MP4 file's sample table, a Sun audio file's data size.
bool countsSamples(std::string_view format) {
  return format == "tta" || format.rfind("mov,", 0) == 0 || format == "au";
}

bool knownLength(const AVFormatContext& format, const AVStream& stream) {
  return (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) ||
         (format.duration != AV_NOPTS_VALUE && format.duration > 0);
}

}  // namespace

bool FfmpegFile::load(const std::string& path) { return loadFile(*this, path); }

bool FfmpegFile::load(ByteSource& source) noexcept {
  clear();
  const Libraries& av = libraries();
  if (!av.loaded) {
    libraryMissing = true;
    return false;
  }
  SourceReader reader{source};
  Opened opened{av};
  auto* buffer = static_cast<std::uint8_t*>(av.malloc(kIoBufferBytes));
  if (!buffer) return false;
  opened.io = av.ioAlloc(buffer, kIoBufferBytes, 0, &reader, readPacket, nullptr, seekTo);
  if (!opened.io) {
    av.free(buffer);
    return false;
  }
  opened.format = av.formatAlloc();
  if (!opened.format) return false;
  opened.format->pb = opened.io;
  opened.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  opened.format->io_open = refuseNestedOpen;
  av.dictSet(&opened.options, "format_whitelist", std::string(kFormats).c_str(), 0);
  av.dictSet(&opened.options, "protocol_whitelist", "none", 0);
  av.dictSetInt(&opened.options, "probesize", kProbeBytes, 0);
  av.dictSetInt(&opened.options, "formatprobesize", kProbeBytes, 0);
  av.dictSetInt(&opened.options, "max_streams", kMaxStreams, 0);
  // A failed open frees the context (the I/O stays ours).
  if (av.openInput(&opened.format, "", nullptr, &opened.options) < 0) return false;
  formatName = opened.format->iformat && opened.format->iformat->name ? opened.format->iformat->name : "";

  // The first audio stream, as ffmpeg's "-map 0:a:0" takes it.
  AVStream* stream = nullptr;
  for (unsigned i = 0; i < opened.format->nb_streams && !stream; ++i)
    if (opened.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) stream = opened.format->streams[i];
  // Raw streams tell their layout and length only once packets are read (a bounded read:
  // the probe size); most containers tell them in their header.
  const auto complete = [&] {
    return stream && stream->codecpar->sample_rate > 0 && stream->codecpar->ch_layout.nb_channels > 0 &&
           knownLength(*opened.format, *stream);
  };
  // (A stream may be found only then: a program stream announces none in a header.)
  if (!complete()) {
    opened.format->probesize = kProbeBytes;
    if (av.findStreamInfo(opened.format, nullptr) >= 0) {
      stream = nullptr;
      for (unsigned i = 0; i < opened.format->nb_streams && !stream; ++i)
        if (opened.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) stream = opened.format->streams[i];
    }
  }
  if (!stream) return true;

  audioStream = true;
  const AVCodecParameters& codec = *stream->codecpar;
  codecName = av.codecName(codec.codec_id);
  sampleRate = codec.sample_rate > 0 ? static_cast<std::uint32_t>(codec.sample_rate) : 0;
  channels = codec.ch_layout.nb_channels > 0 ? static_cast<unsigned>(codec.ch_layout.nb_channels) : 0;
  const AVCodecDescriptor* descriptor = av.codecDescriptor(codec.codec_id);
  lossless = descriptor && (descriptor->props & AV_CODEC_PROP_LOSSLESS) && !(descriptor->props & AV_CODEC_PROP_LOSSY);
  if (lossless) {
    const int bits = codec.bits_per_raw_sample > 0 ? codec.bits_per_raw_sample : codec.bits_per_coded_sample;
    bitsPerSample = bits > 0 && bits <= 64 ? static_cast<unsigned>(bits) : 0;
  }

  // The stream's own duration, where the container keeps one, else the container's.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.num > 0 &&
      stream->time_base.den > 0) {
    seconds = static_cast<double>(stream->duration) * stream->time_base.num / stream->time_base.den;
    // Counted in samples of the stream's own rate: exact.
    if (stream->time_base.num == 1 && sampleRate > 0 && static_cast<std::uint32_t>(stream->time_base.den) == sampleRate)
      samples = static_cast<std::uint64_t>(stream->duration);
  } else if (opened.format->duration != AV_NOPTS_VALUE && opened.format->duration > 0) {
    seconds = static_cast<double>(opened.format->duration) / AV_TIME_BASE;
  }
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0.0;
  // A lossless stream decodes to exactly its count only where the container counts what
  // the encoder wrote: a length in milliseconds (Matroska) is an estimate, and so is the
  // packet table of a Core Audio file, which ffmpeg fills with whole packets.
  if (!samples || !countsSamples(formatName)) lossless = false;
  readTags(av, *opened.format, *stream, *this);
  return true;
}

}  // namespace scorch
