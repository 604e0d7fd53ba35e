// Making a decoded WAV file fit for the disc writer, which takes only 44.1 kHz 16-bit stereo
// PCM: what a WAV file holds (inspectWav), and the conversion of any other PCM or
// floating-point WAV into that form, resampled and dithered (convertToCdAudio). AIFF, AIFF-C,
// Wave64 and RF64 files are read the same way, so they need no decoder program.
//
// Both work on files of any length: the audio is read and written in blocks, never held
// whole. Neither touches Qt, and neither keeps state between calls, so they may run on a
// worker thread; each call uses only its own files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "readers/bytesource.h"
#include "texts/model/message.h"

namespace scorch {

inline constexpr std::uint32_t kCdSampleRate = 44100;

enum class SampleEncoding {
  Unknown,
  Integer,  // PCM: 8-bit unsigned, 16/24/32-bit signed
  Float,    // IEEE floating point, 32 or 64 bits
};

// The containers the conversion reads.
enum class PcmContainer {
  Wav,     // RIFF WAVE
  Rf64,    // RF64 or BW64 WAVE: 64-bit sizes in a ds64 chunk
  Aiff,    // AIFF or AIFF-C: big-endian samples (little-endian for AIFF-C "sowt")
  Wave64,  // Sony Wave64
};

// The audio layout of a WAV (or AIFF, Wave64) file, found by walking its chunks.
struct PcmFormat {
  // True when the file is a RIFF (or RF64) WAVE file with a usable fmt chunk and a data
  // chunk, or an AIFF or Wave64 file with what stands for them; otherwise `problem` says
  // why ("not a WAV file", ...).
  bool valid = false;
  Message problem;

  PcmContainer container = PcmContainer::Wav;
  bool rf64 = false;            // an RF64 or BW64 file (64-bit sizes in its ds64 chunk)
  bool bigEndian = false;       // samples of more than a byte are stored big-endian (AIFF)
  bool signedBytes = false;     // 8-bit samples are signed (AIFF), not offset binary (WAV)
  std::string compression;      // AIFF-C: the compression type ("NONE" for AIFF)
  std::uint16_t formatTag = 0;  // as written: 1 PCM, 3 float, 0xFFFE extensible, ...
  bool extensible = false;      // the sample type came from an extensible fmt chunk
  SampleEncoding encoding = SampleEncoding::Unknown;
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;  // bits each sample occupies in the file: 8, 16, 24, 32, 64
  std::uint16_t validBits = 0;      // significant bits (smaller than bitsPerSample in some files)
  std::uint16_t blockAlign = 0;     // bytes of one frame (one sample of every channel)

  std::uint64_t dataOffset = 0;        // file position of the first audio byte
  std::uint64_t declaredDataSize = 0;  // the data chunk's size field (RF64: its 64-bit size)
  std::uint64_t dataSize = 0;          // audio bytes actually usable: whole frames inside the file
  std::uint64_t frameCount = 0;        // dataSize / blockAlign
  // The size field was 0 or 0xFFFFFFFF (a decoder that wrote to a stream) or larger than
  // the file, so the file's real size was used instead.
  bool sizeFromFile = false;

  // The disc writer can read the file as it stands: a RIFF WAVE file of plain PCM (format
  // code 1, not extensible), 16 bits, two channels, 44100 Hz, with a data size that tells the
  // truth.
  bool isCdAudio() const;
  // The converter can read the samples: a valid file whose sample type is supported and
  // that has one or two channels.
  bool isConvertible() const;
  double seconds() const { return sampleRate ? static_cast<double>(frameCount) / sampleRate : 0.0; }
};

// Reads the file's chunk headers (not its audio): a WAV, RF64, AIFF, AIFF-C or Wave64 file,
// told apart by its first bytes. A file that cannot be opened gives a format that is not
// valid and a problem naming the file and the system's reason.
PcmFormat inspectWav(const std::string& path);
PcmFormat inspectWav(ByteSource& source);

// Frames a conversion to 44100 Hz writes for `frames` input frames at `rate`:
// round(frames * 44100 / rate).
std::uint64_t cdFrameCount(std::uint64_t frames, std::uint32_t rate);

// Called every block with the input frames read so far and the total; return false to
// stop the conversion (the target is then left as it was).
using ConversionProgress = std::function<bool(std::uint64_t framesDone, std::uint64_t framesTotal)>;

struct ConversionResult {
  enum class Outcome {
    AlreadyCdAudio,  // nothing written: the source can be used as it is
    Converted,       // the target now holds the 44.1 kHz 16-bit stereo version
    Cancelled,       // the progress hook asked to stop; the target is untouched
    Failed,          // `error` says what went wrong; the target is untouched
  };
  Outcome outcome = Outcome::Failed;
  Message error;                     // for Failed: a sentence naming the file and the failure
  PcmFormat source;                  // what the source held
  std::uint64_t framesWritten = 0;   // frames in the target (Converted only)
  bool resampled = false;            // the rate was changed
  bool dithered = false;             // TPDF dither was added when reducing to 16 bits
  std::uint64_t clippedSamples = 0;  // samples that exceeded full scale and were limited

  bool ok() const { return outcome == Outcome::AlreadyCdAudio || outcome == Outcome::Converted; }
};

enum class ConversionMode {
  SkipCdAudio,  // a source that already is CD audio is left alone (AlreadyCdAudio)
  Always,       // always write the target (a CD-audio source is copied byte for byte)
};

// Writes `target` as a canonical 44-byte-header WAV of 44100 Hz, 16-bit, stereo PCM made
// from `source`: resampled with high quality when the rate differs, mono doubled to both
// channels, reduced to 16 bits with TPDF dither when the source has more precision (no
// dither when the rate is kept and the source samples are 16 bits or fewer, or wider
// integers whose bits below the 16th are all zero, as a decoder writing 32 bits makes of a
// 16-bit source), and limited to
// full scale. The output has exactly cdFrameCount(source frames, source rate) frames.
//
// The target is written to a temporary file beside it and renamed over it at the end, so
// it is never left half-written; `target` may be the same path as `source` (a decoded file
// converted in place). Any failure is returned in the result, nothing is thrown.
ConversionResult convertToCdAudio(const std::string& source, const std::string& target,
                                  const ConversionProgress& progress = {},
                                  ConversionMode mode = ConversionMode::SkipCdAudio);

// Writes `target` as a canonical 44-byte-header WAV of the raw CD audio in `source`:
// 16-bit little-endian stereo samples at 44.1 kHz without a header, as the BINARY file of a
// disc image's cue sheet holds them (a last partial sample frame is left out). Written
// through a temporary file beside the target, as convertToCdAudio writes; `source` in the
// result describes the raw audio as if it were such a WAV file.
ConversionResult wavFromRawCdAudio(const std::string& source, const std::string& target,
                                   const ConversionProgress& progress = {});

}  // namespace scorch
