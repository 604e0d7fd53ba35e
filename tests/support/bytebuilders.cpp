#include "tests/support/bytebuilders.h"

#include "tests/support/testsupport.h"

namespace scorch::test {

void le64(std::string& out, std::uint64_t v) {
  le32(out, static_cast<std::uint32_t>(v));
  le32(out, static_cast<std::uint32_t>(v >> 32));
}

void be32(std::string& out, std::uint32_t v) { out += bigEndian(v, 4); }

std::string bigEndian(std::uint32_t v, int count) {
  std::string out;
  for (int i = count - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string synchsafe(std::uint32_t v) {
  std::string out;
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (7 * i)) & 0x7F);
  return out;
}

std::string emptyId3v2Tag(std::uint32_t total) {
  const std::uint32_t body = total - 10;
  return "ID3" + std::string("\x03\x00\x00", 3) + synchsafe(body) + std::string(body, '\0');
}

std::string emptyId3v1Tag() { return "TAG" + std::string(125, '\0'); }

std::string apeItem(const std::string& key, const std::string& value, std::uint32_t declaredSize) {
  std::string out;
  le32(out, declaredSize == 0xFFFFFFFF ? static_cast<std::uint32_t>(value.size()) : declaredSize);
  le32(out, 0);
  return out + key + '\0' + value;
}

std::string apeFooter(std::uint32_t version, std::uint32_t tagSize, std::uint32_t itemCount) {
  std::string out = "APETAGEX";
  le32(out, version);
  le32(out, tagSize);
  le32(out, itemCount);
  le32(out, 0);
  return out + std::string(8, '\0');
}

std::string apeTagV2(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string body;
  for (const auto& [key, value] : items) body += apeItem(key, value);
  return body + apeFooter(2000, static_cast<std::uint32_t>(body.size() + 32), static_cast<std::uint32_t>(items.size()));
}

std::string vorbisComments(const std::string& vendor, const std::vector<std::string>& entries) {
  std::string b;
  le32(b, static_cast<std::uint32_t>(vendor.size()));
  b += vendor;
  le32(b, static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    le32(b, static_cast<std::uint32_t>(e.size()));
    b += e;
  }
  return b;
}

std::string chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  le32(out, static_cast<std::uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

std::uint32_t oggChecksum(const std::string& page) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::uint32_t byte = i >= 22 && i < 26 ? 0u : static_cast<std::uint8_t>(page[i]);
    crc ^= byte << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

namespace {

std::string pageWithLacing(std::uint64_t granule, const std::string& lacing, const std::string& body,
                           std::uint8_t headerType, std::uint32_t serial, std::uint32_t sequence) {
  std::string p = "OggS";
  p += '\0';
  p += static_cast<char>(headerType);
  le64(p, granule);
  le32(p, serial);
  le32(p, sequence);
  le32(p, 0);
  p += static_cast<char>(lacing.size());
  p += lacing + body;
  const std::uint32_t crc = oggChecksum(p);
  for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return p;
}

std::string lacingOf(std::size_t n, bool ends) {
  std::string lacing;
  while (n >= 255) {
    lacing += '\xFF';
    n -= 255;
  }
  if (ends) lacing += static_cast<char>(n);
  return lacing;
}

}  // namespace

std::string oggPage(std::uint64_t granule, const std::string& payload, std::uint8_t headerType, std::uint32_t serial,
                    std::uint32_t sequence, bool packetEnds) {
  return pageWithLacing(granule, lacingOf(payload.size(), packetEnds), payload, headerType, serial, sequence);
}

std::string oggPageOfPackets(std::uint64_t granule, const std::vector<std::string>& packets, std::uint8_t headerType,
                             std::uint32_t serial, std::uint32_t sequence) {
  std::string lacing;
  std::string body;
  for (const std::string& packet : packets) {
    lacing += lacingOf(packet.size(), true);
    body += packet;
  }
  return pageWithLacing(granule, lacing, body, headerType, serial, sequence);
}

}  // namespace scorch::test
