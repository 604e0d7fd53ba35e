#include "burn/model/tocfile.h"

#include <algorithm>

#include "disc/model/disccodes.h"
#include "disc/model/frames.h"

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

constexpr std::int64_t kFrameSamples = Frames::kSamplesPerFrame;

// A place or length in a FILE or SILENCE statement: mm:ss:ff on a frame edge, else the
// plain count of sample frames, which cdrdao reads as well.
std::string samplesText(std::int64_t samples) {
  if (samples % kFrameSamples == 0) return Frames(static_cast<std::int32_t>(samples / kFrameSamples)).text();
  return std::to_string(samples);
}

std::string pieceLine(const TocPiece& piece) {
  if (piece.wavFile.empty()) return "SILENCE " + samplesText(piece.length.value_or(0));
  std::string text =
      "FILE " + tocPathString(piece.wavFile) + (piece.swapBytes ? " SWAP " : " ") + samplesText(piece.start);
  if (piece.length) text += " " + samplesText(*piece.length);
  return text;
}

// Which of the further CD-TEXT items the disc carries: those that the disc or a track has.
TocTexts itemsUsed(const TocDisc& disc) {
  TocTexts used;
  const auto note = [&used](const TocTexts& texts) {
    if (!texts.songwriter.empty()) used.songwriter = "x";
    if (!texts.composer.empty()) used.composer = "x";
    if (!texts.arranger.empty()) used.arranger = "x";
    if (!texts.message.empty()) used.message = "x";
  };
  note(disc.texts);
  for (const TocTrack& track : disc.tracks) note(track.texts);
  return used;
}

// The further CD-TEXT items of one block, each after a blank.
std::string furtherItems(const TocTexts& texts, const TocTexts& used) {
  std::string out;
  if (!used.songwriter.empty()) out += " SONGWRITER " + tocCdTextString(texts.songwriter);
  if (!used.composer.empty()) out += " COMPOSER " + tocCdTextString(texts.composer);
  if (!used.arranger.empty()) out += " ARRANGER " + tocCdTextString(texts.arranger);
  if (!used.message.empty()) out += " MESSAGE " + tocCdTextString(texts.message);
  return out;
}

void trackGroup(std::string& out, const TocTrack& track, const TocTexts& used) {
  line(out, "TRACK AUDIO");
  if (isValidIsrc(track.isrc)) line(out, "ISRC " + tocExactString(track.isrc));
  line(out, "CD_TEXT {LANGUAGE 0 {TITLE " + tocCdTextString(track.title) + " PERFORMER " +
                tocCdTextString(track.performer) + furtherItems(track.texts, used) + " ISRC " +
                tocExactString(track.isrc) + "}}");
  // Index 1 on the frame at or before its place.
  const std::int64_t startFrames = std::max<std::int64_t>(0, track.index1) / kFrameSamples;
  std::size_t first = 0;
  // Silence up to index 1 and nothing else before it: the track's PREGAP.
  if (!track.pieces.empty() && track.pieces.front().wavFile.empty()) {
    const std::int64_t silence = track.pieces.front().length.value_or(0);
    if (silence % kFrameSamples == 0 && silence / kFrameSamples == startFrames && startFrames > 0) {
      line(out, "PREGAP " + Frames(static_cast<std::int32_t>(startFrames)).text());
      first = 1;
    }
  }
  for (std::size_t i = first; i < track.pieces.size(); ++i) line(out, pieceLine(track.pieces[i]));
  if (first == 0 && startFrames > 0) line(out, "START " + Frames(static_cast<std::int32_t>(startFrames)).text());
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

std::vector<std::string> tocFilePaths(std::string_view text) {
  std::vector<std::string> paths;
  constexpr std::string_view statement = "FILE \"";
  for (std::size_t at = text.find(statement); at != std::string_view::npos; at = text.find(statement, at)) {
    // A statement begins a line, after blanks at most.
    std::size_t before = at;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
    at += statement.size();
    if (before > 0 && text[before - 1] != '\n') continue;
    std::string path;
    bool closed = false;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\' || at >= text.size()) {
        path += c;
        continue;
      }
      // \" and the octal escapes (\134 a backslash) stand for one byte each.
      if (text[at] == '"') {
        path += '"';
        ++at;
      } else if (at + 2 < text.size() && text[at] >= '0' && text[at] <= '3' && text[at + 1] >= '0' &&
                 text[at + 1] <= '7' && text[at + 2] >= '0' && text[at + 2] <= '7') {
        path += static_cast<char>((text[at] - '0') * 64 + (text[at + 1] - '0') * 8 + (text[at + 2] - '0'));
        at += 3;
      } else {
        path += c;
      }
    }
    if (closed) paths.push_back(std::move(path));
  }
  return paths;
}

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
  const TocTexts used = itemsUsed(disc);
  line(out, "CD_TEXT {LANGUAGE_MAP {0: 9} LANGUAGE 0 {TITLE " + tocCdTextString(disc.title) + " PERFORMER " +
                tocCdTextString(disc.performer) + furtherItems(disc.texts, used) + "}}");
  line(out, "");
  for (const TocTrack& track : disc.tracks) {
    trackGroup(out, track, used);
    line(out, "");
  }
  return out;
}

TocDisc gaplessDisc(const TocDisc& disc) {
  // Every piece on one line of samples: where it begins, and where each track begins.
  struct Placed {
    const TocPiece* piece;
    std::int64_t at;
  };
  std::vector<Placed> placed;
  std::vector<std::int64_t> begins;
  std::int64_t total = 0;
  for (const TocTrack& track : disc.tracks) {
    begins.push_back(total);
    for (const TocPiece& piece : track.pieces) {
      const std::int64_t length = std::max<std::int64_t>(0, piece.length.value_or(0));
      if (length == 0) continue;
      placed.push_back({&piece, total});
      total += length;
    }
  }
  // The boundaries on frame edges: the nearest one, never before the one before.
  const std::size_t count = disc.tracks.size();
  std::vector<std::int64_t> edges(count + 1, total);
  for (std::size_t k = 0; k < count; ++k) {
    const std::int64_t nearest = k == 0 ? 0 : (begins[k] + kFrameSamples / 2 - 1) / kFrameSamples * kFrameSamples;
    edges[k] = std::clamp<std::int64_t>(nearest, k == 0 ? 0 : edges[k - 1], total);
  }
  for (std::size_t k = count; k-- > 1;) edges[k - 1] = std::min(edges[k - 1], edges[k]);

  TocDisc out = disc;
  std::size_t next = 0;  // the first placed piece that may reach into the track
  for (std::size_t k = 0; k < count; ++k) {
    TocTrack& track = out.tracks[k];
    const std::int64_t from = edges[k];
    const std::int64_t to = edges[k + 1];
    track.pieces.clear();
    while (next < placed.size() && placed[next].at + *placed[next].piece->length <= from) ++next;
    for (std::size_t i = next; i < placed.size() && placed[i].at < to; ++i) {
      const TocPiece& piece = *placed[i].piece;
      const std::int64_t cutFrom = std::max(from, placed[i].at);
      const std::int64_t cutTo = std::min(to, placed[i].at + *piece.length);
      if (cutTo <= cutFrom) continue;
      TocPiece cut = piece;
      cut.start = piece.start + (cutFrom - placed[i].at);
      cut.length = cutTo - cutFrom;
      TocPiece* last = track.pieces.empty() ? nullptr : &track.pieces.back();
      // A stretch that goes on where the one before it ended is one stretch.
      if (last && last->wavFile == cut.wavFile && (cut.wavFile.empty() || last->start + *last->length == cut.start))
        *last->length += *cut.length;
      else
        track.pieces.push_back(std::move(cut));
    }
    // Index 1 stays where it was on the disc, on the frame at or before it.
    const std::int64_t index1 = (begins[k] + disc.tracks[k].index1) / kFrameSamples * kFrameSamples;
    track.index1 = std::clamp<std::int64_t>(index1 - from, 0, std::max<std::int64_t>(0, to - from));
  }
  return out;
}

}  // namespace scorch
