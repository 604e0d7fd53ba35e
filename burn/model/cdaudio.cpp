#include "burn/model/cdaudio.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/model/atomicfile.h"
#include "readers/aifffile.h"
#include "readers/wave64file.h"
#include "readers/waveheader.h"

namespace scorch {

namespace {

// Largest audio size a 44-byte-header WAV can declare.
constexpr std::uint64_t kMaxWavData = 0xFFFFFFFFull - 36;

PcmFormat invalid(PcmFormat f, Message problem) {
  f.valid = false;
  f.problem = std::move(problem);
  return f;
}

// Fills the sample layout from the parsed fmt chunk.
void takeFormat(const WaveFormat& w, PcmFormat& f) {
  f.formatTag = w.formatTag;
  f.channels = w.channels;
  f.sampleRate = w.sampleRate;
  f.blockAlign = w.blockAlign;
  f.bitsPerSample = w.bitsPerSample;
  f.extensible = w.extensible();
  f.validBits = f.bitsPerSample;
  if (f.extensible && w.extensionRead && w.standardGuid && w.validBits > 0 && w.validBits <= f.bitsPerSample)
    f.validBits = w.validBits;

  const std::uint16_t code = w.sampleCode();
  const std::uint16_t bits = f.bitsPerSample;
  if (code == kWaveFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
    f.encoding = SampleEncoding::Integer;
  else if (code == kWaveFormatFloat && (bits == 32 || bits == 64))
    f.encoding = SampleEncoding::Float;
  else
    f.encoding = SampleEncoding::Unknown;

  // A frame whose size does not match its samples leaves the layout unclear.
  if (f.encoding != SampleEncoding::Unknown && std::uint32_t{f.blockAlign} != std::uint32_t{f.channels} * (bits / 8u))
    f.encoding = SampleEncoding::Unknown;
}

// Whether every sample of an integer WAV file of more than 16 bits has zeros below its top
// 16 bits: read block by block up to the first sample that does not. nullopt when the
// progress hook asked to stop; a file that cannot be read to its end counts as not (the
// conversion then says why).
std::optional<bool> holdsSixteenBits(ByteSource& in, const PcmFormat& f, const ConversionProgress& progress) {
  const unsigned width = f.bitsPerSample / 8u;
  if (width <= 2) return true;
  constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  const std::size_t block = kBlockBytes / f.blockAlign * f.blockAlign;
  std::vector<std::uint8_t> raw(block);
  for (std::uint64_t done = 0; done < f.dataSize;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(block, f.dataSize - done));
    if (in.readAt(f.dataOffset + done, raw.data(), n) != n) return false;
    // Little-endian: the low bytes of each sample come first.
    for (std::size_t at = 0; at < n; at += width)
      for (unsigned b = 0; b + 2 < width; ++b)
        if (raw[at + b] != 0) return false;
    done += n;
    if (progress && !progress(0, f.frameCount)) return std::nullopt;
  }
  return true;
}

std::string describeFormat(const PcmFormat& f) {
  if (f.container == PcmContainer::Aiff)
    return "AIFF-C compression \"" + f.compression + "\", " + std::to_string(f.validBits) + " bits";
  std::string s = f.extensible ? "extensible format" : "format code " + std::to_string(f.formatTag);
  return s + ", " + std::to_string(f.bitsPerSample) + " bits";
}

// Brings one block of samples as the file stores them into the WAV layout decodeBlock reads:
// little-endian, 8-bit samples offset binary.
void toWavLayout(const PcmFormat& f, std::uint8_t* raw, std::size_t bytes) {
  const unsigned width = f.bitsPerSample / 8u;
  if (f.bigEndian && width > 1)
    for (std::size_t i = 0; i + width <= bytes; i += width) std::reverse(raw + i, raw + i + width);
  if (f.signedBytes && width == 1)
    for (std::size_t i = 0; i < bytes; ++i) raw[i] ^= 0x80u;
}

template <typename Convert>
void decodeSamples(const std::uint8_t* raw, std::size_t count, unsigned width, float* out, Convert convert) {
  for (std::size_t i = 0; i < count; ++i) out[i] = convert(raw + i * width);
}

// Turns one block of file bytes into interleaved stereo samples in [-1, 1].
void decodeBlock(const PcmFormat& f, const std::uint8_t* raw, std::size_t frames, float* out) {
  const unsigned width = f.bitsPerSample / 8u;
  const std::size_t count = frames * f.channels;
  if (f.encoding == SampleEncoding::Integer) {
    switch (width) {
      case 1:
        decodeSamples(raw, count, width, out,
                      [](const std::uint8_t* p) { return static_cast<float>(int{p[0]} - 128) * (1.0f / 128.0f); });
        break;
      case 2:
        decodeSamples(raw, count, width, out, [](const std::uint8_t* p) {
          const auto s = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
          return static_cast<float>(s) * (1.0f / 32768.0f);
        });
        break;
      case 3:
        decodeSamples(raw, count, width, out, [](const std::uint8_t* p) {
          const std::uint32_t u = std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 24;
          return static_cast<float>(static_cast<std::int32_t>(u)) * (1.0f / 2147483648.0f);
        });
        break;
      default:
        decodeSamples(raw, count, width, out, [](const std::uint8_t* p) {
          const std::uint32_t u =
              std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
          return static_cast<float>(static_cast<std::int32_t>(u)) * (1.0f / 2147483648.0f);
        });
        break;
    }
  } else {
    // Not-a-number and infinite samples (a broken decoder) become silence.
    if (width == 4) {
      decodeSamples(raw, count, width, out, [](const std::uint8_t* p) {
        float x;
        std::memcpy(&x, p, 4);  // little-endian host
        return std::isfinite(x) ? x : 0.0f;
      });
    } else {
      decodeSamples(raw, count, width, out, [](const std::uint8_t* p) {
        double x;
        std::memcpy(&x, p, 8);
        return std::isfinite(x) ? static_cast<float>(x) : 0.0f;
      });
    }
  }
  if (f.channels == 1) {
    // Spread to both channels, from the end so nothing is overwritten before it is read.
    for (std::size_t i = frames; i-- > 0;) out[2 * i] = out[2 * i + 1] = out[i];
  }
}

// Reduces interleaved stereo samples in [-1, 1] to 16 bits, with triangular (TPDF) dither
// of +-1 LSB when asked, limiting to full scale. A mono source gets the same dither on both
// channels, so that it stays mono.
class Quantizer {
 public:
  Quantizer(bool dither, bool mono) : dither_(dither), mono_(mono) {}

  void run(const float* in, std::size_t count, std::int16_t* out) {
    float noise = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
      float x = in[i] * 32768.0f;
      if (dither_ && (!mono_ || i % 2 == 0)) noise = triangular();
      x += noise;
      if (x > 32767.0f) {
        x = 32767.0f;
        ++clipped_;
      } else if (x < -32768.0f) {
        x = -32768.0f;
        ++clipped_;
      }
      // Rounded to nearest; the offset keeps the value positive, so truncation rounds down.
      out[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(x + 32768.5f) - 32768);
    }
  }

  std::uint64_t clipped() const { return clipped_; }

 private:
  // The difference of two uniform values in [0, 1): triangular noise in (-1, 1). Both
  // come from one step of xorshift64*, which is fast and gives the same noise on every run.
  float triangular() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 0x2545F4914F6CDD1Dull;
    constexpr float kScale = 1.0f / 16777216.0f;
    return static_cast<float>(r >> 40) * kScale - static_cast<float>((r >> 16) & 0xFFFFFF) * kScale;
  }

  bool dither_;
  bool mono_;
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
  std::uint64_t clipped_ = 0;
};

void putLe(std::uint8_t* p, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The canonical 44-byte header of 44.1 kHz 16-bit stereo PCM with `frames` frames.
void cdHeader(std::uint8_t* h, std::uint64_t frames) {
  const auto dataBytes = static_cast<std::uint32_t>(frames * 4);
  std::memcpy(h, "RIFF", 4);
  putLe(h + 4, dataBytes + 36, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLe(h + 16, 16, 4);
  putLe(h + 20, kWaveFormatPcm, 2);
  putLe(h + 22, 2, 2);
  putLe(h + 24, kCdSampleRate, 4);
  putLe(h + 28, kCdSampleRate * 4, 4);
  putLe(h + 32, 4, 2);
  putLe(h + 34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  putLe(h + 40, dataBytes, 4);
}

struct SoxrDeleter {
  void operator()(soxr_t s) const { soxr_delete(s); }
};
using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter>;

}  // namespace

bool PcmFormat::isCdAudio() const {
  return valid && container == PcmContainer::Wav && !extensible && formatTag == kWaveFormatPcm &&
         encoding == SampleEncoding::Integer && bitsPerSample == 16 && channels == 2 && sampleRate == kCdSampleRate &&
         blockAlign == 4 && !sizeFromFile && declaredDataSize > 0 && dataOffset > 0 && !rf64;
}

bool PcmFormat::isConvertible() const {
  return valid && encoding != SampleEncoding::Unknown && (channels == 1 || channels == 2) && sampleRate > 0;
}

PcmFormat inspectWav(const std::string& path) {
  std::string why;
  auto source = FileSource::open(path, &why);
  if (!source) return invalid(PcmFormat{}, {TextId::WavCannotOpen, {why}});
  return inspectWav(*source);
}

namespace {

PcmFormat inspectAiff(ByteSource& source) {
  PcmFormat f;
  f.container = PcmContainer::Aiff;
  AiffFile aiff;
  aiff.load(source);
  if (!aiff.commRead) return invalid(f, {TextId::PcmNoFormat, {"AIFF"}});
  if (!aiff.ssndFound) return invalid(f, {TextId::PcmNoData, {"AIFF"}});
  f.compression = aiff.compression;
  f.channels = aiff.channelCount;
  f.sampleRate = aiff.sampleRateHz();
  f.dataOffset = aiff.dataOffset;
  f.declaredDataSize = aiff.declaredDataSize;
  if (f.channels == 0) return invalid(f, {TextId::WavNoChannels});
  if (f.sampleRate == 0) return invalid(f, {TextId::WavNoRate});
  const AiffSamples kind = aiff.samples();
  const unsigned width = aiff.bytesPerSample();
  f.bitsPerSample = static_cast<std::uint16_t>(width * 8);
  f.validBits = kind == AiffSamples::Float || kind == AiffSamples::UnsignedByte ? f.bitsPerSample : aiff.sampleSize;
  f.bigEndian = kind == AiffSamples::BigEndian || kind == AiffSamples::Float;
  f.signedBytes = kind == AiffSamples::BigEndian || kind == AiffSamples::LittleEndian;
  const bool integer =
      kind == AiffSamples::BigEndian || kind == AiffSamples::LittleEndian || kind == AiffSamples::UnsignedByte;
  if (integer && width >= 1 && width <= 4 && aiff.sampleSize >= 1 && aiff.sampleSize <= width * 8) {
    f.encoding = SampleEncoding::Integer;
    f.formatTag = kWaveFormatPcm;
  } else if (kind == AiffSamples::Float && (width == 4 || width == 8)) {
    f.encoding = SampleEncoding::Float;
    f.formatTag = kWaveFormatFloat;
  } else {
    f.validBits = aiff.sampleSize;
  }
  if (f.encoding != SampleEncoding::Unknown && std::uint32_t{f.channels} * width <= 0xFFFFu) {
    f.blockAlign = static_cast<std::uint16_t>(f.channels * width);
    f.frameCount = aiff.frameCount();
    f.dataSize = f.frameCount * f.blockAlign;
    // COMM counts the frames; the SSND chunk may hold fewer (a file cut short).
    f.sizeFromFile = f.frameCount < aiff.sampleFrames;
  } else {
    f.encoding = SampleEncoding::Unknown;
  }
  f.valid = true;
  return f;
}

PcmFormat inspectWave64(ByteSource& source) {
  PcmFormat f;
  f.container = PcmContainer::Wave64;
  Wave64File w64;
  w64.load(source);
  if (!w64.formatRead) return invalid(f, {TextId::PcmNoFormat, {"Wave64"}});
  takeFormat(w64.format, f);
  if (!w64.dataFound) return invalid(f, {TextId::PcmNoData, {"Wave64"}});
  f.dataOffset = w64.dataOffset;
  f.declaredDataSize = w64.declaredDataSize;
  if (f.channels == 0) return invalid(f, {TextId::WavNoChannels});
  if (f.sampleRate == 0) return invalid(f, {TextId::WavNoRate});
  f.sizeFromFile = w64.dataInFile != w64.declaredDataSize;
  if (f.blockAlign > 0) {
    f.frameCount = w64.dataInFile / f.blockAlign;
    f.dataSize = f.frameCount * f.blockAlign;
  }
  f.valid = true;
  return f;
}

}  // namespace

PcmFormat inspectWav(ByteSource& source) {
  const Bytes head = source.read(0, 12);
  if (head.matches(0, "FORM") && (head.matches(8, "AIFF") || head.matches(8, "AIFC"))) return inspectAiff(source);
  if (head.matches(0, std::string_view("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB", 12))) return inspectWave64(source);
  PcmFormat f;
  const WaveHeader h = parseWaveHeader(source);
  f.rf64 = h.form == RiffForm::Rf64 || h.form == RiffForm::Bw64;
  if (f.rf64) f.container = PcmContainer::Rf64;
  if (h.form != RiffForm::Riff && !f.rf64) return invalid(f, {TextId::WavNotWav});
  if (h.formatFound && !h.formatRead) return invalid(f, {TextId::WavFormatCutShort});
  if (h.formatRead) takeFormat(h.format, f);
  if (h.dataFound) {
    f.dataOffset = h.dataOffset;
    f.declaredDataSize = h.declaredDataSize;
  }
  if (!h.formatFound) return invalid(f, {TextId::WavNoFormat});
  if (!h.dataFound) return invalid(f, {TextId::WavNoData});
  if (f.channels == 0) return invalid(f, {TextId::WavNoChannels});
  if (f.sampleRate == 0) return invalid(f, {TextId::WavNoRate});

  // A decoder that wrote to a stream left a placeholder size: the data runs to the end.
  std::uint64_t usable = h.dataInFile;
  if (h.dataSizeIsPlaceholder()) usable = bytesInFile(~std::uint64_t{0}, h.dataOffset, h.fileSize);
  f.sizeFromFile = usable != f.declaredDataSize;
  if (f.blockAlign > 0) {
    f.frameCount = usable / f.blockAlign;
    f.dataSize = f.frameCount * f.blockAlign;
  }
  f.valid = true;
  return f;
}

std::uint64_t cdFrameCount(std::uint64_t frames, std::uint32_t rate) {
  if (rate == 0) return 0;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(frames) * kCdSampleRate + rate / 2;
  return static_cast<std::uint64_t>(scaled / rate);
}

ConversionResult convertToCdAudio(const std::string& source, const std::string& target,
                                  const ConversionProgress& progress, ConversionMode mode) {
  ConversionResult r;
  const auto failed = [&](Message error) {
    r.outcome = ConversionResult::Outcome::Failed;
    r.error = std::move(error);
    return r;
  };
  const auto cannotConvert = [&](Message why) { return failed({TextId::CannotConvert, {source}, {std::move(why)}}); };

  std::string why;
  auto in = FileSource::open(source, &why);
  if (!in) return failed({TextId::CannotOpenNamedFile, {source}, {}, why});
  r.source = inspectWav(*in);
  const PcmFormat& f = r.source;
  if (!f.valid) return cannotConvert(f.problem);
  if (mode == ConversionMode::SkipCdAudio && f.isCdAudio()) {
    r.outcome = ConversionResult::Outcome::AlreadyCdAudio;
    return r;
  }
  if (f.isCdAudio()) {
    // Already what the writer reads: the copy is the file's bytes as they are.
    AtomicFile out({.tag = "tmp", .sync = AtomicFile::Sync::None});
    const auto copyFailed = [&] { return failed({TextId::CannotWriteNamedFile, {target}, {}, out.reason()}); };
    if (!out.open(target)) return copyFailed();
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    const std::uint64_t size = in->size();
    for (std::uint64_t done = 0; done < size;) {
      if (progress && !progress(f.frameCount * done / size, f.frameCount)) {
        r.outcome = ConversionResult::Outcome::Cancelled;
        return r;
      }
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
      if (!in->readExact(done, buffer.data(), n)) return cannotConvert({TextId::ConvertReadShort});
      if (!out.write(buffer.data(), n)) return copyFailed();
      done += n;
    }
    if (!out.commit()) return copyFailed();
    r.outcome = ConversionResult::Outcome::Converted;
    r.framesWritten = f.frameCount;
    return r;
  }
  if (f.encoding == SampleEncoding::Unknown)
    return cannotConvert({TextId::ConvertUnsupportedFormat, {describeFormat(f)}});
  if (f.channels > 2) return cannotConvert({TextId::ConvertTooManyChannels, {std::to_string(f.channels)}});
  if (f.frameCount == 0) return cannotConvert({TextId::ConvertNoAudio});

  const std::uint64_t total = f.frameCount;
  const std::uint64_t outTotal = cdFrameCount(total, f.sampleRate);
  if (outTotal > kMaxWavData / 4) return cannotConvert({TextId::ConvertTooLong});

  r.resampled = f.sampleRate != kCdSampleRate;
  r.dithered = r.resampled || f.encoding == SampleEncoding::Float || f.validBits > 16;
  // A decoder that writes wider samples than its source holds (ffmpeg's 32-bit WAV of a
  // 16-bit file) leaves every bit below the 16th empty: such a file is taken as it is, its
  // lossless samples kept exactly, not dithered.
  if (r.dithered && !r.resampled && f.encoding == SampleEncoding::Integer) {
    const std::optional<bool> only16 = holdsSixteenBits(*in, f, progress);
    if (!only16) {
      r.outcome = ConversionResult::Outcome::Cancelled;
      return r;
    }
    r.dithered = !*only16;
  }

  Resampler resampler;
  if (r.resampled) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler.reset(soxr_create(f.sampleRate, kCdSampleRate, 2, &error, &io, &quality, &runtime));
    if (!resampler || error) return cannotConvert({TextId::ConvertResamplerFailed, {soxr_strerror(error)}});
  }

  // The target is written beside itself and renamed over it at the end; the decoded files
  // are scratch copies, so nothing waits for the disk.
  AtomicFile out({.tag = "tmp", .sync = AtomicFile::Sync::None});
  const auto writeFailed = [&] { return failed({TextId::CannotWriteNamedFile, {target}, {}, out.reason()}); };
  if (!out.open(target)) return writeFailed();
  std::uint8_t header[44];
  cdHeader(header, outTotal);
  if (!out.write(header, sizeof header)) return writeFailed();

  constexpr std::size_t kBlockFrames = 16384;
  const double ratio = static_cast<double>(kCdSampleRate) / f.sampleRate;
  const std::size_t outCapacity = static_cast<std::size_t>(std::ceil(kBlockFrames * ratio)) + 64;
  std::vector<std::uint8_t> raw(kBlockFrames * f.blockAlign);
  std::vector<float> samples(kBlockFrames * 2);
  std::vector<float> resampled(r.resampled ? outCapacity * 2 : 0);
  std::vector<std::int16_t> pcm(std::max(kBlockFrames, outCapacity) * 2);
  Quantizer quantizer(r.dithered, f.channels == 1);
  std::uint64_t written = 0;

  // Quantizes and writes stereo frames, never beyond the exact output length.
  const auto emit = [&](const float* data, std::size_t frames) {
    frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, outTotal - written));
    if (frames == 0) return true;
    quantizer.run(data, frames * 2, pcm.data());
    written += frames;
    return out.write(pcm.data(), frames * 4);  // little-endian host
  };

  std::uint64_t done = 0;
  while (done < total) {
    const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, total - done));
    const std::size_t bytes = frames * f.blockAlign;
    if (in->readAt(f.dataOffset + done * f.blockAlign, raw.data(), bytes) != bytes)
      return cannotConvert({TextId::ConvertReadShort});
    toWavLayout(f, raw.data(), bytes);
    decodeBlock(f, raw.data(), frames, samples.data());
    if (!r.resampled) {
      if (!emit(samples.data(), frames)) return writeFailed();
    } else {
      std::size_t consumed = 0;
      while (consumed < frames) {
        std::size_t used = 0;
        std::size_t made = 0;
        const soxr_error_t error = soxr_process(resampler.get(), samples.data() + 2 * consumed, frames - consumed,
                                                &used, resampled.data(), outCapacity, &made);
        if (error) return cannotConvert({TextId::ConvertResamplerError, {error}});
        if (used == 0 && made == 0) return cannotConvert({TextId::ConvertResamplerStopped});
        consumed += used;
        if (!emit(resampled.data(), made)) return writeFailed();
      }
    }
    done += frames;
    if (progress && !progress(done, total)) {
      r.outcome = ConversionResult::Outcome::Cancelled;
      return r;
    }
  }
  if (r.resampled) {
    // Input ended: drain what the filter still holds.
    for (;;) {
      std::size_t made = 0;
      const soxr_error_t error =
          soxr_process(resampler.get(), nullptr, 0, nullptr, resampled.data(), outCapacity, &made);
      if (error) return cannotConvert({TextId::ConvertResamplerError, {error}});
      if (made == 0) break;
      if (!emit(resampled.data(), made)) return writeFailed();
    }
  }
  // The resampler's own count may differ from the rounded length by a frame; the header
  // promised outTotal frames, so any shortfall is closed with silence.
  if (written < outTotal) {
    std::fill(samples.begin(), samples.end(), 0.0f);
    Quantizer silence(false, false);
    while (written < outTotal) {
      const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockFrames, outTotal - written));
      silence.run(samples.data(), frames * 2, pcm.data());
      if (!out.write(pcm.data(), frames * 4)) return writeFailed();
      written += frames;
    }
  }
  if (!out.commit()) return writeFailed();
  r.outcome = ConversionResult::Outcome::Converted;
  r.framesWritten = written;
  r.clippedSamples = quantizer.clipped();
  return r;
}

}  // namespace scorch

namespace scorch {

ConversionResult wavFromRawCdAudio(const std::string& source, const std::string& target,
                                   const ConversionProgress& progress) {
  ConversionResult r;
  const auto failed = [&](Message error) {
    r.outcome = ConversionResult::Outcome::Failed;
    r.error = std::move(error);
    return r;
  };
  std::string why;
  auto in = FileSource::open(source, &why);
  if (!in) return failed({TextId::CannotOpenNamedFile, {source}, {}, why});
  PcmFormat& f = r.source;
  f.valid = true;
  f.formatTag = 1;
  f.encoding = SampleEncoding::Integer;
  f.channels = 2;
  f.sampleRate = kCdSampleRate;
  f.bitsPerSample = 16;
  f.validBits = 16;
  f.blockAlign = 4;
  f.frameCount = in->size() / 4;
  f.dataSize = f.declaredDataSize = f.frameCount * 4;
  if (f.frameCount == 0) return failed({TextId::CannotConvert, {source}, {Message(TextId::ConvertNoAudio)}});
  if (f.frameCount > kMaxWavData / 4)
    return failed({TextId::CannotConvert, {source}, {Message(TextId::ConvertTooLong)}});

  AtomicFile out({.tag = "tmp", .sync = AtomicFile::Sync::None});
  const auto writeFailed = [&] { return failed({TextId::CannotWriteNamedFile, {target}, {}, out.reason()}); };
  if (!out.open(target)) return writeFailed();
  std::uint8_t header[44];
  cdHeader(header, f.frameCount);
  if (!out.write(header, sizeof header)) return writeFailed();
  constexpr std::size_t blockBytes = 1 << 20;
  std::vector<std::uint8_t> block(blockBytes);
  for (std::uint64_t done = 0; done < f.dataSize;) {
    const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, f.dataSize - done));
    if (in->readAt(done, block.data(), bytes) != bytes)
      return failed({TextId::CannotConvert, {source}, {Message(TextId::ConvertReadShort)}});
    if (!out.write(block.data(), bytes)) return writeFailed();
    done += bytes;
    if (progress && !progress(done / 4, f.frameCount)) {
      r.outcome = ConversionResult::Outcome::Cancelled;
      return r;
    }
  }
  if (!out.commit()) return writeFailed();
  r.outcome = ConversionResult::Outcome::Converted;
  r.framesWritten = f.frameCount;
  return r;
}

}  // namespace scorch
