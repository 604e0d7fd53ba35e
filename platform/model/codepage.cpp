#include "platform/model/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/model/text.h"

namespace scorch {

namespace {

constexpr const char* kWestern = "windows-1252";

// Code pages of scripts other than Latin that the detector tells apart well enough, and the
// converter each is read with (the Windows form, as the sheets come from Windows programs).
// Latin code pages other than Windows-1252 (Central European, Turkish) share most letters
// with it and are told apart from it unreliably: their text stays Windows-1252.
struct Script {
  const char* detected;
  const char* converter;
  bool multiByte;
};
constexpr std::array kScripts = {
    Script{"windows-1251", "windows-1251", false},
    Script{"KOI8-R", "KOI8-R", false},
    Script{"ISO-8859-5", "ISO-8859-5", false},
    Script{"ISO-8859-7", "windows-1253", false},
    Script{"windows-1253", "windows-1253", false},
    Script{"Shift_JIS", "windows-31j", true},
    Script{"EUC-JP", "EUC-JP", true},
    Script{"GB18030", "GB18030", true},
    Script{"Big5", "windows-950", true},
    Script{"EUC-KR", "windows-949", true},
};

// Confidence the detector gives any multi-byte code page whose sequences are merely valid;
// only more than that is evidence.
constexpr int kBaseConfidence = 10;
// How far the chosen code page must lie ahead of the next one.
constexpr int kLead = 5;

const Script* scriptOf(std::string_view name) {
  for (const Script& s : kScripts)
    if (name == s.detected) return &s;
  return nullptr;
}

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Calls `each` with every line of `bytes` (without its line end) and the line end after it.
template <class Each>
void forEachLine(std::string_view bytes, Each each) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    std::size_t next = end;
    while (next < bytes.size() && (bytes[next] == '\r' || bytes[next] == '\n')) ++next;
    each(bytes.substr(start, end - start), bytes.substr(end, next - end));
    start = next;
  }
}

// What the lines that are not UTF-8 say: their words that hold bytes above ASCII (the
// detector's n-grams learn nothing from the commands and numbers around them), and how
// many of their letters lie above ASCII and how many are ASCII letters. The first word of
// a line is its command (TITLE, PERFORMER) and counts for neither.
struct LegacyText {
  std::string words;
  std::size_t highBytes = 0;
  std::size_t asciiLetters = 0;
};

LegacyText legacyTextOf(std::string_view bytes) {
  LegacyText out;
  forEachLine(bytes, [&](std::string_view line, std::string_view) {
    if (isValidUtf8(line)) return;
    bool first = true;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      const std::size_t begin = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      const std::string_view word = line.substr(begin, i - begin);
      if (word.empty()) continue;
      bool high = false;
      for (const char c : word) {
        if (isHigh(c)) {
          high = true;
          if (!first) ++out.highBytes;
        } else if (!first && isAsciiLetter(c)) {
          ++out.asciiLetters;
        }
      }
      if (high) {
        if (!out.words.empty()) out.words += ' ';
        out.words += word;
      }
      first = false;
    }
  });
  return out;
}

// Shift-JIS whose bytes above ASCII all pair up as two-byte characters, with no half-width
// katakana among them: Japanese text, where Cyrillic read the same way breaks somewhere
// (its capitals are half-width katakana there).
bool isPairedShiftJis(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) continue;
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!isLead || i + 1 >= text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
  }
  return true;
}

struct DetectorDeleter {
  void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};
struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// The text in UTF-8 read in `converter`; false when a byte has no character there.
bool convert(std::string_view bytes, const char* converter, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UConverter, ConverterDeleter> cnv(ucnv_open(converter, &status));
  if (U_FAILURE(status)) return false;
  ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return false;
  std::vector<UChar> units(bytes.size() * 2 + 4);
  const int32_t length = ucnv_toUChars(cnv.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return false;
  int32_t utf8Length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &utf8Length, units.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  out.assign(static_cast<std::size_t>(utf8Length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), utf8Length, nullptr, units.data(), length, &status);
  return U_SUCCESS(status);
}

}  // namespace

std::string detectLegacyCodePage(std::string_view bytes) {
  const LegacyText text = legacyTextOf(bytes);
  // Western words with a few accents stay Windows-1252, whatever the detector makes of them.
  if (text.words.empty() || text.highBytes < text.asciiLetters) return kWestern;

  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, DetectorDeleter> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return kWestern;
  ucsdet_setText(detector.get(), text.words.data(), static_cast<int32_t>(text.words.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status) || !matches) return kWestern;

  // The best match and the best of the rest; UTF-16 cannot be, as the lines were cut on
  // single bytes, and UTF-8 they are not.
  const Script* best = nullptr;
  int bestConfidence = 0;
  int runnerUp = 0;
  bool shiftJisListed = false;
  for (int32_t i = 0; i < count; ++i) {
    status = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &status);
    const int confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || !name) continue;
    const std::string_view n(name);
    if (n.substr(0, 6) == "UTF-16" || n.substr(0, 6) == "UTF-32" || n == "UTF-8") continue;
    if (n == "Shift_JIS") shiftJisListed = true;
    if (confidence > bestConfidence) {
      runnerUp = bestConfidence;
      bestConfidence = confidence;
      best = scriptOf(n);
    } else {
      runnerUp = std::max(runnerUp, confidence);
    }
  }
  // A few Japanese characters read like Cyrillic to the detector: paired Shift-JIS decides.
  if (shiftJisListed && isPairedShiftJis(text.words))
    best = scriptOf("Shift_JIS");
  else if (!best || bestConfidence <= kBaseConfidence || bestConfidence < runnerUp + kLead)
    return kWestern;

  // Every line that is not UTF-8 must read in it.
  bool reads = true;
  std::string scratch;
  forEachLine(bytes, [&](std::string_view line, std::string_view) {
    if (reads && !isValidUtf8(line)) reads = convert(line, best->converter, scratch);
  });
  return reads ? best->converter : kWestern;
}

std::string legacyLinesToUtf8(std::string_view bytes) {
  const std::string codePage = detectLegacyCodePage(bytes);
  const bool western = codePage == kWestern;
  std::string text;
  text.reserve(bytes.size());
  std::string converted;
  forEachLine(bytes, [&](std::string_view line, std::string_view end) {
    // CR and LF never occur inside a UTF-8 sequence, nor inside a character of the code
    // pages above, so lines can be cut on the bytes.
    if (!western && !isValidUtf8(line) && convert(line, codePage.c_str(), converted))
      text += converted;
    else
      text += legacyToUtf8(line);
    text.append(end);
  });
  return text;
}

}  // namespace scorch
