#include "burn/model/tocfile.h"

#include <algorithm>

namespace scorch {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool isControl(unsigned char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void appendOctal(std::string& out, unsigned char c) {
  out += '\\';
  out += static_cast<char>('0' + ((c >> 6) & 7));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

// cdrdao's string rules: \" is a quote, a backslash followed by three octal digits is that
// byte, every other backslash stands for itself - except that a final backslash would
// escape the closing quote, and one before a digit makes a broken escape. So every
// backslash is written as \134.
std::string escapedExactly(std::string_view bytes, bool latin1Text) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\134";
    } else if (latin1Text ? isControl(c) : (c < 0x20 || c == 0x7F)) {
      appendOctal(out, c);
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

void line(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

std::string fileLine(const std::string& path, std::string_view position) {
  return "FILE " + tocPathString(path) + " " + std::string(position);
}

std::string timeText(const std::optional<Frames>& frames) { return frames ? frames->text() : std::string(); }

void trackGroup(std::string& out, const TocDisc& disc, std::size_t i) {
  const TocTrack& track = disc.tracks[i];
  const TocTrack* previous = i > 0 ? &disc.tracks[i - 1] : nullptr;
  const TocTrack* next = i + 1 < disc.tracks.size() ? &disc.tracks[i + 1] : nullptr;
  // INDEX 00 in the previous file needs a previous track; the first track has none and
  // then simply has no pregap.
  const bool pregapInPreviousFile = track.pregapFrames < Frames(0) && previous;
  const std::string index00 = timeText(track.index00);
  const std::string startOfStretch = track.index00.value_or(Frames(0)).text();

  line(out, "TRACK AUDIO");
  line(out, "CD_TEXT {LANGUAGE 0 {TITLE " + tocCdTextString(track.title) + " PERFORMER " +
                tocCdTextString(track.performer) + " ISRC " + tocExactString(track.isrc) + "}}");
  if (track.pregap) line(out, "PREGAP " + track.pregap->text());

  std::string start;
  if (pregapInPreviousFile) {
    line(out, fileLine(previous->wavFile, startOfStretch));
    start = "START ";
  } else {
    if (track.lastOfCueSheet)
      line(out, fileLine(track.wavFile, startOfStretch));
    else if (index00 == "00:00:00" && track.length.text() == "00:00:00")
      line(out, fileLine(track.wavFile, "00:00:00"));
    else
      line(out, fileLine(track.wavFile, index00 + " " + track.length.text()));
    start = "START " + std::max(track.pregapFrames, Frames(0)).text();
  }
  if (!track.pregap && start != "START 00:00:00") line(out, start);

  if (pregapInPreviousFile) {
    const std::string nextIndex00 = next ? timeText(next->index00) : std::string();
    if (track.lastOfCueSheet || nextIndex00 == "00:00:00")
      line(out, fileLine(track.wavFile, "00:00:00"));
    else
      line(out, fileLine(track.wavFile, "00:00:00 " + nextIndex00));
  }
}

}  // namespace

std::string tocCdTextString(std::string_view latin1) {
  std::string out = "\"";
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"')
      out += '\'';
    else if (c == '\\')
      out += "\\134";
    else if (isControl(c))
      out += ' ';
    else
      out += ch;
  }
  out += '"';
  return out;
}

std::string tocExactString(std::string_view bytes) { return escapedExactly(bytes, true); }

// Paths are bytes, not ISO-8859-1 text: bytes from 0x80 up (UTF-8 names) stay as they are.
std::string tocPathString(std::string_view path) { return escapedExactly(path, false); }

bool cdrdaoReadsAsWav(std::string_view path) {
  if (path.size() > kTocStringLimit || path.size() < 4) return false;
  const std::string_view end = path.substr(path.size() - 4);
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return end[0] == '.' && lower(end[1]) == 'w' && lower(end[2]) == 'a' && lower(end[3]) == 'v';
}

std::string tocText(const TocDisc& disc) {
  std::string out;
  line(out, "CD_ROM_XA");
  if (!disc.catalog.empty()) line(out, "CATALOG " + tocExactString(disc.catalog));
  line(out, "CD_TEXT {LANGUAGE_MAP {0: 9} LANGUAGE 0 {TITLE " + tocCdTextString(disc.title) + " PERFORMER " +
                tocCdTextString(disc.performer) + "}}");
  line(out, "");
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    trackGroup(out, disc, i);
    line(out, "");
  }
  return out;
}

}  // namespace scorch
