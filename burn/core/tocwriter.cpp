#include "burn/core/tocwriter.h"

#include <QChar>
#include <QList>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include "platform/model/wholefile.h"

#include <memory>

#include "platform/model/atomicfile.h"

namespace scorch {

namespace {

namespace fs = std::filesystem;

// A character's ISO-8859-1 form without its marks ("ř" gives "r"); empty when no Latin-1
// base remains.
std::string latin1Of(char32_t codePoint) {
  if (codePoint <= 0xFF) return std::string(1, static_cast<char>(codePoint));
  const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_KD);
  std::string base;
  for (const uint part : decomposed.toUcs4()) {
    if (QChar::isMark(part)) continue;
    if (part > 0xFF) return {};
    base += static_cast<char>(part);
  }
  return base;
}

// Typographic double quotes become the plain one; ICU would make "„" two commas.
bool isDoubleQuote(char32_t c) { return c == 0x201C || c == 0x201D || c == 0x201E || c == 0x201F || c == 0x2033; }

// Characters without a Latin-1 form, in Latin letters: Cyrillic, Greek and kana spelled
// out, "Ł" as "L", "’" as "'", "–" as "-". What still does not fit becomes "?".
std::string transliterated(const std::u32string& run) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Transliterator> latin(
      icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
  icu::UnicodeString text = icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(run.data()),
                                                          static_cast<std::int32_t>(run.size()));
  if (U_SUCCESS(status) && latin) latin->transliterate(text);
  std::string out;
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    out += c >= 0 && c <= 0xFF ? std::string(1, static_cast<char>(c)) : std::string("?");
  }
  return out;
}

std::string hex64(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
  return out;
}

// FNV-1a: a stable name for the link of one path, the same on every run.
std::uint64_t pathHash(std::string_view path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string linkTarget(const std::string& link) {
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
  if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return {};
  target.resize(static_cast<std::size_t>(n));
  return target;
}

std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string cdTextLatin1(std::string_view utf8) {
  const QString text =
      QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).normalized(QString::NormalizationForm_C);
  std::string out;
  std::u32string run;  // characters in a row that need ICU, taken together for their context
  const auto flush = [&] {
    if (!run.empty()) out += transliterated(run);
    run.clear();
  };
  for (const uint codePoint : text.toUcs4()) {
    const auto c = static_cast<char32_t>(codePoint);
    if (isDoubleQuote(c)) {
      flush();
      out += '"';
      continue;
    }
    const std::string latin1 = latin1Of(c);
    if (latin1.empty()) {
      run += c;
      continue;
    }
    flush();
    out += latin1;
  }
  flush();
  return out;
}

std::string tocWavPath(const std::string& wavPath, const std::string& jobFolder, Message* error) {
  if (cdrdaoReadsAsWav(wavPath)) return wavPath;

  std::error_code ec;
  std::string target = wavPath;
  if (target.empty() || target.front() != '/') target = fs::absolute(fs::path(target), ec).string();
  const std::string folder = withSlash(jobFolder);
  const std::string link = folder + "toc-" + hex64(pathHash(target)) + ".wav";
  const auto fail = [&](std::string reason) {
    if (error) *error = {TextId::CannotCreateLink, {link, wavPath, std::move(reason)}};
    return std::string();
  };
  const auto failFor = [&](TextId why) {
    if (error) *error = {TextId::CannotCreateLink, {link, wavPath}, {{why}}};
    return std::string();
  };
  if (wavPath.empty()) return failFor(TextId::TrackHasNoWav);
  if (!cdrdaoReadsAsWav(link)) return failFor(TextId::JobFolderPathTooLong);
  if (linkTarget(link) == target) return link;

  fs::create_directories(folder, ec);
  // Made under a temporary name and renamed over the old one, so that a link of an earlier
  // write is replaced in one step.
  const std::string temporary = link + ".new-" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0) return fail(std::strerror(errno));
  if (::rename(temporary.c_str(), link.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    return fail(std::strerror(code));
  }
  return link;
}

namespace {
TocTexts latin1Texts(const TocTexts& texts) {
  return TocTexts{cdTextLatin1(texts.songwriter), cdTextLatin1(texts.composer), cdTextLatin1(texts.arranger),
                  cdTextLatin1(texts.message)};
}
}  // namespace

TocDisc latin1TocDisc(const TocDisc& disc) {
  TocDisc latin1 = disc;
  latin1.title = cdTextLatin1(disc.title);
  latin1.performer = cdTextLatin1(disc.performer);
  latin1.texts = latin1Texts(disc.texts);
  latin1.catalog = cdTextLatin1(disc.catalog);
  for (TocTrack& track : latin1.tracks) {
    track.title = cdTextLatin1(track.title);
    track.performer = cdTextLatin1(track.performer);
    track.texts = latin1Texts(track.texts);
    track.isrc = cdTextLatin1(track.isrc);
  }
  return latin1;
}

bool writeTocFile(const std::string& path, const TocDisc& disc, const std::string& jobFolder, Message* error) {
  TocDisc latin1 = latin1TocDisc(disc);
  std::map<std::string, std::string> linked;  // link -> the WAV it stands for
  for (TocTrack& out : latin1.tracks) {
    for (TocPiece& piece : out.pieces) {
      if (piece.wavFile.empty()) continue;  // silence
      const std::string wav = piece.wavFile;
      piece.wavFile = tocWavPath(wav, jobFolder, error);
      if (piece.wavFile.empty()) return false;
      if (piece.wavFile != wav) {
        const auto [it, added] = linked.emplace(piece.wavFile, wav);
        if (!added && it->second != wav) {
          if (error) *error = {TextId::CannotCreateLink, {piece.wavFile, wav}, {{TextId::LinkNameTaken, {it->second}}}};
          return false;
        }
      }
    }
  }

  // A TOC file that already reads so is left as it is (a list written again unchanged).
  const std::string text = tocText(latin1);
  const WholeFile existing = readWholeFile(path, text.size() + 1);
  if (existing.ok() && existing.bytes == text) return true;
  std::string reason;
  if (writeFileAtomically(path, text, &reason)) return true;
  if (error) *error = {TextId::CannotCreateNamedFile, {path}, {}, reason};
  return false;
}

}  // namespace scorch
