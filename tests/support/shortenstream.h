// Shorten files written here from the format's description, since no Debian package
// writes them: the magic "ajkg", version 2, the header numbers (16-bit little-endian
// samples, the channels, the block size, no prediction, no block means, nothing to skip),
// the original file's header as a verbatim block, then each block's samples as plain
// differences from zero, Rice-coded with a width chosen per block, a shorter last block
// announced by its block size, and the quit command. ffmpeg's Shorten decoder reads them;
// the tests hold that it decodes them to the very samples written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scorch::test {

enum class ShortenHeader { Wave, Aiff };

// A Shorten file of 16-bit samples (interleaved, `channels` of them a frame) at `rate`; the
// verbatim header is a canonical WAV header (or an AIFF one) that declares
// `declaredFrames` frames (by default the frames given).
std::string shortenFile(const std::vector<std::int16_t>& samples, int channels, std::uint32_t rate,
                        ShortenHeader header = ShortenHeader::Wave, std::int64_t declaredFrames = -1,
                        int blockSize = 256);

// Noise of `frames` frames, the same for the same seed.
std::vector<std::int16_t> noiseSamples(std::int64_t frames, int channels, unsigned seed);

}  // namespace scorch::test
