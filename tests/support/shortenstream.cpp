#include "tests/support/shortenstream.h"

#include <algorithm>
#include <random>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch::test {

namespace {

class BitWriter {
 public:
  void bits(std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bit((value >> i) & 1u);
  }
  // A Rice code: the high part as that many zeros and a one, then `k` low bits.
  void rice(std::uint64_t value, unsigned k) {
    for (std::uint64_t q = value >> k; q > 0; --q) bit(0);
    bit(1);
    bits(value & ((std::uint64_t{1} << k) - 1), k);
  }
  // A version 2 number: the width of its code, then the code.
  void number(std::uint64_t value, unsigned width) {
    rice(width, 2);
    rice(value, width);
  }
  std::string bytes() {
    std::string out = bytes_;
    if (used_ > 0) out += static_cast<char>(current_ << (8 - used_));
    return out;
  }

 private:
  void bit(unsigned b) {
    current_ = static_cast<std::uint8_t>((current_ << 1) | b);
    if (++used_ == 8) {
      bytes_ += static_cast<char>(current_);
      current_ = 0;
      used_ = 0;
    }
  }
  std::string bytes_;
  std::uint8_t current_ = 0;
  unsigned used_ = 0;
};

std::string be16(std::uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// An 80-bit extended number of a whole rate.
std::string extended(std::uint32_t rate) {
  int exponent = 31;
  while (exponent > 0 && !(rate & (1u << exponent))) --exponent;
  std::string out = be16(static_cast<std::uint16_t>(16383 + exponent));
  const std::uint64_t mantissa = std::uint64_t{rate} << (63 - exponent);
  for (int i = 7; i >= 0; --i) out += static_cast<char>((mantissa >> (8 * i)) & 0xFF);
  return out;
}

std::string aiffHeader(int channels, std::uint32_t rate, std::uint32_t frames) {
  std::string comm = be16(static_cast<std::uint16_t>(channels));
  be32(comm, frames);
  comm += be16(16) + extended(rate);
  std::string ssnd;
  be32(ssnd, 0);
  be32(ssnd, 0);
  std::string body = "AIFF";
  body += "COMM";
  be32(body, static_cast<std::uint32_t>(comm.size()));
  body += comm + "SSND";
  be32(body, static_cast<std::uint32_t>(ssnd.size() + frames * 2u * static_cast<std::uint32_t>(channels)));
  body += ssnd;
  std::string out = "FORM";
  be32(out, static_cast<std::uint32_t>(body.size() + frames * 2u * static_cast<std::uint32_t>(channels)));
  return out + body;
}

}  // namespace

std::string shortenFile(const std::vector<std::int16_t>& samples, int channels, std::uint32_t rate,
                        ShortenHeader header, std::int64_t declaredFrames, int blockSize) {
  const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / channels;
  const auto declared = static_cast<std::uint32_t>(declaredFrames < 0 ? frames : declaredFrames);
  const std::string verbatim = header == ShortenHeader::Wave
                                   ? wavHeader(static_cast<std::uint16_t>(channels), rate, 16,
                                               declared * 2u * static_cast<std::uint32_t>(channels))
                                   : aiffHeader(channels, rate, declared);
  BitWriter out;
  out.number(header == ShortenHeader::Wave ? 5 : 3, 4);  // 16-bit little-endian (AIFF: big-endian)
  out.number(static_cast<std::uint64_t>(channels), 0);
  out.number(static_cast<std::uint64_t>(blockSize), 8);
  out.number(0, 2);  // no prediction
  out.number(0, 0);  // no block means
  out.number(0, 1);  // nothing to skip
  out.rice(9, 2);    // verbatim
  out.rice(verbatim.size(), 5);
  for (const char c : verbatim) out.rice(static_cast<std::uint8_t>(c), 8);
  int size = blockSize;
  for (std::int64_t first = 0; first < frames; first += size) {
    if (frames - first < size) {
      size = static_cast<int>(frames - first);
      out.rice(5, 2);  // a shorter block from here on
      out.number(static_cast<std::uint64_t>(size), 8);
    }
    for (int c = 0; c < channels; ++c) {
      std::vector<std::uint64_t> folded;
      std::uint64_t sum = 0;
      for (int i = 0; i < size; ++i) {
        const std::int64_t s = samples[static_cast<std::size_t>((first + i) * channels + c)];
        folded.push_back(s >= 0 ? static_cast<std::uint64_t>(2 * s) : static_cast<std::uint64_t>(-2 * s - 1));
        sum += folded.back();
      }
      unsigned k = 0;
      while (k < 16 && (std::uint64_t{1} << (k + 1)) * static_cast<std::uint64_t>(size) < sum) ++k;
      out.rice(0, 2);  // differences from zero
      out.rice(k, 3);  // the width of the residuals' codes, one less than written
      for (const std::uint64_t u : folded) out.rice(u, k + 1);
    }
  }
  out.rice(4, 2);  // quit
  return "ajkg" + std::string(1, '\x02') + out.bytes();
}

std::vector<std::int16_t> noiseSamples(std::int64_t frames, int channels, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-12000, 12000);
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames * channels));
  for (auto& s : out) s = static_cast<std::int16_t>(value(random));
  return out;
}

}  // namespace scorch::test
