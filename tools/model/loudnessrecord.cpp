/*
 * Turns a loudness measurement into a small text file beside the audio and back again. Writing
 * stamps the text with the audio file's present state; reading takes a fresh stamp and hands it to
 * the parser with the text, and the two stamp lines must be equal. The parser is strict: a line
 * out of place, a number out of range or a section without its end makes the whole record count as
 * absent, so a caller gets a full result or none.
 */
#include "tools/model/loudnessrecord.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace scorch {

namespace {

constexpr const char* kHeader = "scorch loudness 1";
constexpr std::string_view kReplayGainSection = "peak ";
constexpr std::string_view kR128Section = "ebur128 ";
// A record is a few hundred kilobytes at most (an hour of audio has 36000 gating blocks).
constexpr std::streamsize kLargestRecord = 64 << 20;
// No true peak of 16-bit samples comes near this; the K-weighted energy of full-scale
// samples stays far below the other bound.
constexpr double kHighestTruePeak = 16.0;
constexpr double kHighestEnergy = 1e6;
constexpr std::uint64_t kMostBlocks = std::uint64_t{1} << 40;

// What names one state of one file.
std::optional<std::string> stampOf(const std::string& path) {
  // stat follows symbolic links, so a link is stamped by its target. Anything but a regular file
  // gets no stamp, and without one no record is written or accepted.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ostringstream out;
  out << "file " << st.st_dev << ' ' << st.st_ino << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << ' '
      << st.st_mtim.tv_nsec;
  return out.str();
}

// The shortest text that reads back as the same double.
void appendNumber(std::string& out, double value) {
  // to_chars ignores the locale, and its exact round trip matters: an energy right at the gate,
  // rounded down, would fail the reader's range check.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

// Splits the text into lines ("\n" ends each; the last may lack it).
class Lines {
 public:
  // Keeps a view, not a copy, so the text must outlive this object and the lines it hands out.
  // "a\n\nb" gives "a", "" and "b"; a newline at the very end adds no empty line.
  explicit Lines(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t nl = rest_.find('\n');
    line = rest_.substr(0, nl);
    rest_ = nl == std::string_view::npos ? std::string_view() : rest_.substr(nl + 1);
    return true;
  }

 private:
  std::string_view rest_;
};

// Numbers separated by single blanks, nothing else on the line.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}
  template <typename T>
  bool take(T& value) {
    if (rest_.empty()) return false;
    const std::size_t blank = rest_.find(' ');
    const std::string_view word = rest_.substr(0, blank);
    rest_ = blank == std::string_view::npos ? std::string_view() : rest_.substr(blank + 1);
    if (blank != std::string_view::npos && rest_.empty()) return false;  // a blank at the end
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must use up its word: "12x" sets value to 12 and still fails, so a value must not
    // be used after false. Two blanks in a row leave an empty word, which fails too.
    return ec == std::errc() && end == word.data() + word.size();
  }
  bool done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

// The ReplayGain 1 section after its "peak " line, through its "end".
bool readReplayGainSection(std::string_view first, Lines& lines, FileLoudness& out) {
  // The peak and the counts go straight into out, so a failure leaves it half filled; the parser
  // then drops the whole result.
  Words peak(first);
  if (!peak.take(out.peak) || !peak.done() || !within(out.peak, 0.0, 1.0)) return false;
  std::size_t lastSlot = 0;
  // Slot 0 is a valid first step but equals the starting lastSlot, hence this flag. After "6482 3"
  // (three blocks at 64.82 dB) a second 6482 or any lower step is refused, so no step is added
  // twice.
  bool any = false;
  for (std::string_view line; lines.next(line);) {
    if (line == "end") {
      out.replayGain1 = true;
      return true;
    }
    Words entry(line);
    std::size_t slot = 0;
    std::uint32_t count = 0;
    if (!entry.take(slot) || !entry.take(count) || !entry.done() || slot >= LoudnessHistogram::kSlots) return false;
    // The steps come in order, each once.
    if (any && slot <= lastSlot) return false;
    any = true;
    lastSlot = slot;
    out.histogram.count(slot, count);
  }
  return false;  // cut short
}

// The EBU R128 section after its "ebur128 " line, through its "end".
bool readR128Section(std::string_view first, Lines& lines, FileLoudness& out) {
  R128Loudness r;
  Words head(first);
  if (!head.take(r.blocks) || !head.take(r.truePeak) || !head.take(r.samplePeak) || !head.done()) return false;
  if (r.blocks > kMostBlocks || !within(r.truePeak, 0.0, kHighestTruePeak) || !within(r.samplePeak, 0.0, 1.0))
    return false;
  const double gate = r128GateEnergy();
  for (std::string_view line; lines.next(line);) {
    if (line == "end") {
      out.r128 = std::move(r);
      return true;
    }
    Words entry(line);
    double energy = 0.0;
    if (!entry.take(energy) || !entry.done() || !within(energy, gate, kHighestEnergy)) return false;
    // Blocks under the gate are counted in the head but not listed, so there may be fewer energies
    // than blocks but not more: with a count of 3, a fourth energy line is refused.
    if (r.blockEnergies.size() >= r.blocks) return false;
    r.blockEnergies.push_back(energy);
  }
  return false;  // cut short
}

}  // namespace

std::string loudnessRecordPath(const std::string& wavPath) {
  const std::size_t slash = wavPath.rfind('/');
  // The slash stays with the folder: "/music/a.wav" gives "/music/.a.wav.loudness", and a plain
  // "a.wav" gives ".a.wav.loudness".
  const std::string folder = slash == std::string::npos ? std::string() : wavPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? wavPath : wavPath.substr(slash + 1);
  return folder + "." + name + ".loudness";
}

std::string loudnessRecordText(const std::string& stamp, const FileLoudness& loudness) {
  std::string text = std::string(kHeader) + '\n' + stamp + '\n';
  if (loudness.replayGain1) {
    text += kReplayGainSection;
    appendNumber(text, loudness.peak);
    text += '\n';
    for (std::size_t slot = 0; slot < LoudnessHistogram::kSlots; ++slot)
      if (const std::uint32_t n = loudness.histogram.at(slot))
        text += std::to_string(slot) + ' ' + std::to_string(n) + '\n';
    text += "end\n";
  }
  if (loudness.r128) {
    const R128Loudness& r = *loudness.r128;
    text += kR128Section;
    text += std::to_string(r.blocks) + ' ';
    appendNumber(text, r.truePeak);
    text += ' ';
    appendNumber(text, r.samplePeak);
    text += '\n';
    for (const double e : r.blockEnergies) {
      appendNumber(text, e);
      text += '\n';
    }
    text += "end\n";
  }
  return text;
}

std::optional<FileLoudness> parseLoudnessRecord(std::string_view text, std::string_view stamp) {
  Lines lines(text);
  std::string_view line;
  if (!lines.next(line) || line != kHeader) return std::nullopt;
  if (!lines.next(line) || line != stamp) return std::nullopt;
  FileLoudness result;
  bool any = false;
  while (lines.next(line)) {
    bool read = false;
    // Testing any instead of replayGain1 refuses this section after an R128 one as well as after
    // another of its own kind.
    if (line.starts_with(kReplayGainSection) && !any)
      read = readReplayGainSection(line.substr(kReplayGainSection.size()), lines, result);
    else if (line.starts_with(kR128Section) && !result.r128)
      read = readR128Section(line.substr(kR128Section.size()), lines, result);
    if (!read) return std::nullopt;
    any = true;
  }
  if (!any) return std::nullopt;
  result.ok = true;
  return result;
}

bool writeLoudnessRecord(const std::string& wavPath, const FileLoudness& loudness) {
  if (!loudness.ok || (!loudness.replayGain1 && !loudness.r128)) return false;
  const std::optional<std::string> stamp = stampOf(wavPath);
  if (!stamp) return false;
  const std::string text = loudnessRecordText(*stamp, loudness);
  const std::string path = loudnessRecordPath(wavPath);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing first flushes the buffer, so the check below also sees late errors such as a full
  // disk; a partial record is then removed.
  out.close();
  if (!out) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

std::optional<FileLoudness> readLoudnessRecord(const std::string& wavPath) {
  std::ifstream in(loudnessRecordPath(wavPath), std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The stream was opened at its end, so its position is the size, or -1 on failure. The limit is
  // checked before the text is allocated.
  const std::streamsize size = in.tellg();
  if (size < 0 || size > kLargestRecord) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return std::nullopt;
  const std::optional<std::string> stamp = stampOf(wavPath);
  if (!stamp) return std::nullopt;
  return parseLoudnessRecord(text, *stamp);
}

void removeLoudnessRecord(const std::string& wavPath) { ::unlink(loudnessRecordPath(wavPath).c_str()); }

}  // namespace scorch
