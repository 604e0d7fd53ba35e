#include "tools/model/wavpcm.h"

#include "readers/waveheader.h"

namespace scorch {

namespace {

// An fmt chunk is 16, 18 or 40 bytes; anything past this is not a format description.
constexpr std::uint32_t kLargestFmtChunk = 1024;

WavPcmResult failure(std::string problem) {
  WavPcmResult r;
  r.problem = std::move(problem);
  return r;
}

std::string damageText(const WaveHeader& h) {
  switch (h.damage) {
    case WaveDamage::ChunkPastEnd: return "damaged: chunk \"" + h.damagedChunk + "\" runs past the end of the file";
    case WaveDamage::SecondFormat: return "damaged: two format chunks";
    case WaveDamage::DataBeforeFormat: return "the data chunk comes before the format chunk";
    case WaveDamage::None: break;
  }
  return {};
}

// Why the format cannot be rewritten by the tool, or "" when it can.
std::string formatProblem(const WaveHeader& h) {
  if (h.formatSize < 16 || h.formatSize > kLargestFmtChunk)
    return "damaged: format chunk of " + std::to_string(h.formatSize) + " bytes";
  const WaveFormat& f = h.format;
  if (f.extensible() && !f.extensionRead) return "damaged: extensible format chunk too short";
  const std::uint16_t code = f.extensible() ? (f.standardGuid ? f.subFormat : 0) : f.formatTag;
  const std::uint16_t validBits = f.extensible() ? f.validBits : f.bitsPerSample;
  if (code == kWaveFormatFloat) return "floating-point samples, only 16-bit PCM is supported";
  if (code != kWaveFormatPcm) return "sample format " + std::to_string(code) + ", only 16-bit PCM is supported";
  if (f.bitsPerSample != 16 || validBits != 16)
    return std::to_string(validBits) + "-bit samples, only 16-bit PCM is supported";
  if (f.channels != 1 && f.channels != 2)
    return std::to_string(f.channels) + " channels, only mono and stereo are supported";
  if (f.blockAlign != 2u * f.channels)
    return "damaged: block size " + std::to_string(f.blockAlign) + " does not fit the format";
  if (f.sampleRate == 0) return "damaged: sample rate 0";
  return {};
}

}  // namespace

WavPcmResult readWavPcmLayout(ByteSource& source) {
  const WaveHeader h = parseWaveHeader(source);
  if (h.form == RiffForm::Rf64 || h.form == RiffForm::Bw64) return failure("RF64 WAV files are not supported");
  if (h.form != RiffForm::Riff) return failure("not a WAV file");
  // The first thing wrong, in the order the chunks come.
  if (h.damage != WaveDamage::None && h.damageBeforeFormat) return failure(damageText(h));
  if (!h.formatFound) return failure("not a WAV file: no format chunk");
  if (std::string problem = formatProblem(h); !problem.empty()) return failure(std::move(problem));
  if (h.damage != WaveDamage::None) return failure(damageText(h));
  if (!h.dataFound) return failure("no sample data: no data chunk");

  WavPcmResult r;
  r.ok = true;
  WavPcmLayout& layout = r.layout;
  layout.channels = h.format.channels;
  layout.sampleRate = h.format.sampleRate;
  layout.bitsPerSample = h.format.bitsPerSample;
  layout.blockAlign = h.format.blockAlign;
  layout.fileSize = h.fileSize;
  layout.dataOffset = h.dataOffset;
  layout.truncated = h.dataInFile < h.declaredDataSize;
  layout.frameCount = h.dataInFile / layout.blockAlign;
  return r;
}

}  // namespace scorch
