// Byte builders that several test files share: integer writers and the tags and blocks
// many formats carry (ID3v1, ID3v2, APE, Vorbis comments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scorch::test {

// All the bytes of a literal, zero bytes included.
template <std::size_t N>
std::string bytesOf(const char (&bytes)[N]) {
  return std::string(bytes, N - 1);
}

void le64(std::string& out, std::uint64_t v);
void be32(std::string& out, std::uint32_t v);
// The low `count` bytes of v, most significant first.
std::string bigEndian(std::uint32_t v, int count);
// Four bytes of seven bits each, most significant first (ID3v2 sizes).
std::string synchsafe(std::uint32_t v);

// An ID3v2.3 tag of `total` bytes (header included, at least 10), with no frames.
std::string emptyId3v2Tag(std::uint32_t total);
// "TAG" and 125 zero bytes.
std::string emptyId3v1Tag();

// One APE tag item: value size (or `declaredSize` when given), flags 0, key, zero, value.
std::string apeItem(const std::string& key, const std::string& value, std::uint32_t declaredSize = 0xFFFFFFFF);
// The 32-byte APE tag footer.
std::string apeFooter(std::uint32_t version, std::uint32_t tagSize, std::uint32_t itemCount);
// An APE tag version 2 with a footer only, from its items as key and value.
std::string apeTagV2(const std::vector<std::pair<std::string, std::string>>& items);

// A Vorbis comment block: vendor length and vendor, entry count, each entry's length and
// bytes (lengths 32-bit little-endian).
std::string vorbisComments(const std::string& vendor, const std::vector<std::string>& entries);

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, bit by bit) of a whole page, its
// checksum field taken as zero.
std::uint32_t oggChecksum(const std::string& page);
// One Ogg page with a valid checksum holding `payload`: as segments of one packet that ends
// on the page (`packetEnds`), or runs on into the next page (every lacing value 255: the
// payload is then a multiple of 255 bytes).
std::string oggPage(std::uint64_t granule, const std::string& payload, std::uint8_t headerType = 0,
                    std::uint32_t serial = 0x1234, std::uint32_t sequence = 0, bool packetEnds = true);
// One Ogg page holding whole packets, each ending on it.
std::string oggPageOfPackets(std::uint64_t granule, const std::vector<std::string>& packets,
                             std::uint8_t headerType = 0, std::uint32_t serial = 0x1234, std::uint32_t sequence = 0);

// A RIFF chunk: its four-character id, its size (little-endian), its body and, after an odd
// body, the pad byte.
std::string chunk(const std::string& id, const std::string& body);

}  // namespace scorch::test
