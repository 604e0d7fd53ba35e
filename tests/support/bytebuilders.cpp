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

}  // namespace scorch::test
