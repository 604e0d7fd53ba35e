#include "tools/model/gainlist.h"

#include <charconv>
#include <cmath>
#include <set>

#include "tools/model/wavegainoptions.h"

namespace scorch {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The next field of `rest` (up to a blank), and `rest` after it and the blanks behind it.
std::string_view takeField(std::string_view& rest) {
  std::size_t end = 0;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  const std::string_view field = rest.substr(0, end);
  while (end < rest.size() && isBlank(rest[end])) ++end;
  rest = rest.substr(end);
  return field;
}

// A problem with one line, or nothing.
std::optional<std::string> readGain(std::string_view& rest, GivenGain& out) {
  const std::string_view gain = takeField(rest);
  if (gain.empty()) return "no gain";
  if (!parseDecibels(gain, out.gainDb) || std::fabs(out.gainDb) > kMostGivenGainDb)
    return "the gain \"" + std::string(gain) + "\" is no number of decibels from -100 to +100";
  const std::string_view peak = takeField(rest);
  if (peak.empty()) return "no peak (\"-\" when there is none)";
  if (peak == "-") return std::nullopt;
  double value = 0.0;
  if (!parseDecibels(peak, value) || value < 0.0 || value > kHighestGivenPeak)
    return "the peak \"" + std::string(peak) + "\" is no fraction of full scale from 0 to 100";
  out.peak = value;
  return std::nullopt;
}

void appendNumber(std::string& out, double value) {
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

GainListResult parseGainList(std::string_view text) {
  GainListResult result;
  std::set<std::string, std::less<>> files;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto fail = [&](const std::string& what) {
      result.problem = "line " + std::to_string(number) + ": " + what;
      result.list = {};
      return result;
    };
    std::string_view rest = line;
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#') continue;
    const std::string_view kind = takeField(rest);
    GivenGain gain;
    if (kind == "album") {
      if (result.list.album) return fail("a second album gain");
      if (const auto problem = readGain(rest, gain)) return fail(*problem);
      if (!rest.empty()) return fail("more than a gain and a peak after \"album\"");
      result.list.album = gain;
    } else if (kind == "track") {
      if (const auto problem = readGain(rest, gain)) return fail(*problem);
      if (rest.empty()) return fail("no file named");
      if (rest.find('\0') != std::string_view::npos) return fail("a file name with a NUL byte in it");
      if (!files.insert(std::string(rest)).second) return fail(std::string(rest) + " is listed a second time");
      result.list.tracks.push_back({std::string(rest), gain});
    } else {
      return fail("\"" + std::string(kind) + "\" is neither \"track\" nor \"album\"");
    }
  }
  result.ok = true;
  return result;
}

bool listableFileName(std::string_view file) {
  return !file.empty() && !isBlank(file.front()) && file.back() != '\r' &&
         file.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

std::optional<std::string> gainListText(const GainList& list) {
  std::string text;
  const auto append = [&](const GivenGain& g) {
    appendNumber(text, g.gainDb);
    text += ' ';
    if (g.peak)
      appendNumber(text, *g.peak);
    else
      text += '-';
  };
  if (list.album) {
    text += "album ";
    append(*list.album);
    text += '\n';
  }
  for (const GainList::Track& t : list.tracks) {
    if (!listableFileName(t.file)) return std::nullopt;
    text += "track ";
    append(t.gain);
    text += ' ' + t.file + '\n';
  }
  return text;
}

}  // namespace scorch
