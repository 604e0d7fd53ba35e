// Feeds arbitrary bytes to the MPEG audio reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/mpegaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::TMPEGaudio mpeg;
  const bool loaded = mpeg.Load(source);
  // Reading more than three blocks beside the tags would be a fault.
  if (source.bytesRead() > 3 * scorch::TMPEGaudio::kBlockSize + 64 * 1024) __builtin_trap();
  volatile double length = mpeg.LengthSeconds();
  // Every value is asked for; the sum only keeps the calls alive and may wrap.
  volatile std::uint64_t n = static_cast<std::uint64_t>(loaded) +
                             static_cast<std::uint64_t>(mpeg.IsValid()) +
                             static_cast<std::uint64_t>(mpeg.SampleCount()) +
                             static_cast<std::uint64_t>(mpeg.BitRateKbps()) +
                             static_cast<std::uint64_t>(mpeg.FrameCount()) +
                             static_cast<std::uint64_t>(static_cast<std::int64_t>(mpeg.ChannelModeText().size() + mpeg.EncoderText.size() + mpeg.VbrHeader.Kind.size())) +
                             static_cast<std::uint64_t>(mpeg.FirstFrame.FrameLength) +
                             static_cast<std::uint64_t>(mpeg.FirstFrame.Position) +
                             static_cast<std::uint64_t>(mpeg.FileSize);
  (void)length;
  (void)n;
  return 0;
}
