// Feeds arbitrary bytes to the MPEG audio reader and asks for every value.
#include <cstddef>
#include <cstdint>

#include "readers/mpegaudiofile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scorch::MemorySource source(data, size);
  scorch::MpegAudioFile mpeg;
  const bool loaded = mpeg.load(source);
  // Reading more than four blocks beside the tags would be a fault, and more than the file
  // once more when its frames are counted one by one.
  const std::uint64_t walked = mpeg.walk.done ? size + size / 16 + 64 * 1024 : 0;
  if (source.bytesRead() > 4 * scorch::MpegAudioFile::kBlockSize + 64 * 1024 + walked) __builtin_trap();
  // A walk from the first byte never counts more frames than the file could hold.
  if (mpeg.firstFrame.found) {
    const scorch::MpegAudioFile::FrameWalk from0 = mpeg.walkFrames(source, 0);
    if (from0.frames < 0 || from0.bytes > static_cast<std::int64_t>(size)) __builtin_trap();
  }
  if (mpeg.walk.done && mpeg.walk.bytes > static_cast<std::int64_t>(size)) __builtin_trap();
  volatile double length = mpeg.lengthSeconds();
  // Every value is asked for; the sum only keeps the calls alive and may wrap.
  volatile std::uint64_t n =
      static_cast<std::uint64_t>(loaded) + static_cast<std::uint64_t>(mpeg.isValid()) +
      static_cast<std::uint64_t>(mpeg.sampleCount()) + static_cast<std::uint64_t>(mpeg.bitRateKbps()) +
      static_cast<std::uint64_t>(mpeg.frameCount()) +
      static_cast<std::uint64_t>(static_cast<std::int64_t>(mpeg.channelModeText().size() + mpeg.encoderText.size() +
                                                           mpeg.vbrHeader.kind.size())) +
      static_cast<std::uint64_t>(mpeg.firstFrame.frameLength) + static_cast<std::uint64_t>(mpeg.firstFrame.position) +
      static_cast<std::uint64_t>(mpeg.fileSize);
  (void)length;
  (void)n;
  return 0;
}
