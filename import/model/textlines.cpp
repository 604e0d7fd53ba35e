#include "import/model/textlines.h"

#include <cstdint>

#include "platform/model/codepage.h"
#include "platform/model/paths.h"
#include "platform/model/text.h"

namespace scorch {

namespace {

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<std::uint8_t>(bytes[i]);
    const auto b = static_cast<std::uint8_t>(bytes[i + 1]);
    return bigEndian ? (std::uint32_t{a} << 8) | b : (std::uint32_t{b} << 8) | a;
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    std::uint32_t cp = unit(i);
    i += 2;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < bytes.size()) {
      const std::uint32_t low = unit(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    appendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

// Byte offsets at which the characters of UTF-8 text begin, plus the text's end.
std::vector<std::size_t> charStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  starts.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

bool isDriveLetterPath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

TextFileForm detectTextForm(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return {isValidUtf8(bytes.substr(3)) ? TextEncoding::Utf8 : TextEncoding::Windows1252, true};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {TextEncoding::Utf16LittleEndian, true};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {TextEncoding::Utf16BigEndian, true};
  return {isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252, false};
}

std::string decodeTextFile(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return legacyToUtf8(bytes.substr(3));
  if (bytes.substr(0, 2) == "\xFF\xFE") return utf16ToUtf8(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return utf16ToUtf8(bytes.substr(2), true);
  return legacyToUtf8(bytes);
}

std::string decodeTextByLine(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return decodeTextFile(bytes);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string text;
  text.reserve(bytes.size());
  std::size_t start = 0;
  while (start < bytes.size()) {
    // CR and LF never occur inside a UTF-8 sequence, so lines can be cut on the bytes.
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    text += legacyToUtf8(bytes.substr(start, end - start));
    std::size_t next = end;
    while (next < bytes.size() && (bytes[next] == '\r' || bytes[next] == '\n')) ++next;
    text.append(bytes.substr(end, next - end));
    start = next;
  }
  return text;
}

std::string decodeCueSheetText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return decodeTextFile(bytes);
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return legacyLinesToUtf8(bytes);
}

std::vector<std::string> splitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string utf8Chars(std::string_view text, std::size_t from, std::size_t to) {
  const std::vector<std::size_t> starts = charStarts(text);
  const std::size_t len = starts.size() - 1;
  if (from < 1) from = 1;
  if (to > len) to = len;
  if (from > to) return {};
  return std::string(text.substr(starts[from - 1], starts[to] - starts[from - 1]));
}

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string folderOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string resolveListedPath(std::string_view name, std::string_view folder) {
  if (isDriveLetterPath(name)) return std::string(name);
  std::string path = normaliseSeparators(name);
  if (isAbsolutePath(path)) return path;
  return std::string(folder) + path;
}

}  // namespace scorch
