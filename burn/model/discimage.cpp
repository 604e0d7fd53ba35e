/*
 * Turns a disc's track list into a single raw audio image with a matching cue sheet and TOC
 * description. imageLayout comes first: it checks the pieces against the lengths of their WAV
 * files and fixes where each track begins, has its index 1 and ends. Its result feeds the other
 * steps, so writeImageAudio, imageCueText and imageTocDisc must be given the same layout or the
 * texts will not match the audio. The layout counts stretches in sample frames but track positions
 * in CD frames. The remaining functions form the names of the files.
 */
#include "burn/model/discimage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "burn/model/cdaudio.h"
#include "disc/model/disccodes.h"
#include "disc/model/frames.h"
#include "disc/model/timetext.h"
#include "platform/model/newfiles.h"

namespace scorch {

namespace {

// The factor between the two units used here: stretches and pieces count sample frames, while
// ImageTrack and the cue sheet count CD frames.
constexpr std::int64_t kFrameSamples = Frames::kSamplesPerFrame;
constexpr std::size_t kSampleBytes = 4;  // 16-bit stereo
constexpr std::string_view kCueLineEnd = "\r\n";

std::string frameText(std::int64_t frames) { return Frames(static_cast<std::int32_t>(frames)).text(); }

}  // namespace

// A cue sheet string in double quotes: it has no escape, so a quote becomes an apostrophe,
// and a line break would end the line.
std::string cueString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"')
      out += '\'';
    else if (c == '\r' || c == '\n' || c == '\t')
      out += ' ';
    else
      out += c;
  }
  return out + "\"";
}

namespace {

void cueLine(std::string& out, const std::string& text) {
  out += text;
  out += kCueLineEnd;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

// Walks the tracks once with a running position that carries on from track to track. Every track
// is padded to a whole CD frame, so the next one begins on a frame boundary and the divisions for
// begin and end lose nothing.
std::optional<ImageLayout> imageLayout(const TocDisc& disc, const SampleCountOf& sampleCountOf, Message* error) {
  const auto fail = [error](Message message) -> std::optional<ImageLayout> {
    if (error) *error = message;
    return std::nullopt;
  };
  // Sample counts by file name, so a file that many pieces share is asked for its length once.
  std::map<std::string, std::int64_t> counts;
  ImageLayout layout;
  std::int64_t at = 0;  // sample frames
  for (const TocTrack& track : disc.tracks) {
    ImageTrack placed;
    const std::int64_t begin = at;
    placed.begin = begin / kFrameSamples;
    for (const TocPiece& piece : track.pieces) {
      ImageStretch stretch{piece.wavFile, piece.start, piece.length.value_or(0)};
      if (!piece.wavFile.empty()) {
        auto found = counts.find(piece.wavFile);
        if (found == counts.end()) {
          const std::optional<std::int64_t> count = sampleCountOf(piece.wavFile);
          if (!count) return fail({TextId::ImageCannotRead, {piece.wavFile}});
          found = counts.emplace(piece.wavFile, *count).first;
        }
        // A piece without a length runs to the end of its file: with 10000 samples and a start of
        // 4000 it gets 6000. A start of 12000 gives -2000, which the next check refuses.
        if (!piece.length) stretch.length = found->second - piece.start;
        if (piece.start < 0 || stretch.length < 0 || piece.start + stretch.length > found->second)
          return fail({TextId::ImageCannotRead, {piece.wavFile}, {}, "(" + std::to_string(stretch.length) + ")"});
      }
      // Empty pieces, including silence given without a length, add nothing. This comes after the
      // range check, so a bad start is still reported.
      if (stretch.length <= 0) continue;
      at += stretch.length;
      // A stretch that goes on where the one before it ended is one stretch.
      ImageStretch* last = layout.stretches.empty() ? nullptr : &layout.stretches.back();
      // The joining also works across a track boundary, because the tracks keep their own
      // positions. Samples 0 to 1000 followed by 500 more from 1000 become one stretch of 1500.
      // Silence joins silence whatever its start.
      if (last && last->wavFile == stretch.wavFile &&
          (stretch.wavFile.empty() || last->start + last->length == stretch.start))
        last->length += stretch.length;
      else
        layout.stretches.push_back(std::move(stretch));
    }
    // cdrdao pads a track's data with zero samples to a whole frame.
    const std::int64_t padding = (kFrameSamples - (at - begin) % kFrameSamples) % kFrameSamples;
    // With 588 samples to a CD frame, a track of 1000 samples leaves a remainder of 412 and gets
    // 176 zero samples, making two frames. The outer remainder turns a full 588 into 0 for a track
    // that already fits.
    if (padding > 0) {
      if (!layout.stretches.empty() && layout.stretches.back().wavFile.empty())
        layout.stretches.back().length += padding;
      else
        layout.stretches.push_back(ImageStretch{std::string(), 0, padding});
      at += padding;
    }
    placed.end = at / kFrameSamples;
    // Index 1 on the frame at or before its place, inside the track.
    placed.index1 = std::clamp<std::int64_t>(placed.begin + std::max<std::int64_t>(0, track.index1) / kFrameSamples,
                                             placed.begin, placed.end);
    layout.tracks.push_back(placed);
  }
  layout.frames = at / kFrameSamples;
  return layout;
}

// Copies the stretches in order, in blocks of at most 65536 sample frames (262144 bytes), so
// memory use does not grow with the disc. Progress is reported in bytes, first with 0 and then
// after each block, and a false answer stops the copy with the blocks so far already handed to
// `out`.
ImageWriteOutcome writeImageAudio(const ImageLayout& layout, NewFileSet& out, std::size_t target,
                                  const ImageProgress& progress, Message* error) {
  const auto fail = [error](Message message) {
    if (error) *error = message;
    return ImageWriteOutcome::Failed;
  };
  const std::uint64_t total = layout.bytes();
  std::uint64_t done = 0;
  constexpr std::size_t blockFrames = 64 * 1024;
  std::vector<char> block(blockFrames * kSampleBytes);
  if (progress && !progress(0, total)) return ImageWriteOutcome::Cancelled;

  // The file read last stays open for the stretch after it (an image's tracks follow on).
  std::unique_ptr<std::FILE, FileCloser> file;
  std::string openFile;
  PcmFormat format;
  for (const ImageStretch& stretch : layout.stretches) {
    if (!stretch.wavFile.empty() && stretch.wavFile != openFile) {
      format = inspectWav(stretch.wavFile);
      if (!format.valid) return fail(format.problem);
      // The offset and block sizes below assume four bytes per sample frame and the samples are
      // copied unconverted, so any other format has to be refused here.
      if (!format.isCdAudio()) return fail({TextId::ImageNotCdAudio, {stretch.wavFile}});
      file.reset(std::fopen(stretch.wavFile.c_str(), "rb"));
      if (!file) return fail({TextId::ImageCannotRead, {stretch.wavFile}, {}, std::strerror(errno)});
      openFile = stretch.wavFile;
    }
    if (!stretch.wavFile.empty()) {
      // Each stretch seeks for itself, even in a file that is still open, since it may start
      // anywhere: a start of 588 lies 2352 bytes into the audio data.
      const std::uint64_t offset = format.dataOffset + static_cast<std::uint64_t>(stretch.start) * kSampleBytes;
      if (::fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0)
        return fail({TextId::ImageCannotRead, {stretch.wavFile}, {}, std::strerror(errno)});
    } else {
      // The block may still hold audio from the stretch before. One fill is enough, as the loop
      // below reads nothing into it for silence.
      std::fill(block.begin(), block.end(), 0);
    }
    std::int64_t left = stretch.length;
    while (left > 0) {
      const auto frames = static_cast<std::size_t>(std::min<std::int64_t>(left, blockFrames));
      const std::size_t bytes = frames * kSampleBytes;
      // A short read fails the whole image, since going on would shift all later tracks. At a
      // plain end of file errno says nothing useful, so the reason stays empty.
      if (!stretch.wavFile.empty() && std::fread(block.data(), 1, bytes, file.get()) != bytes)
        return fail({TextId::ImageCannotRead,
                     {stretch.wavFile},
                     {},
                     std::ferror(file.get()) ? std::string(std::strerror(errno)) : std::string()});
      if (!out.write(target, block.data(), bytes))
        return fail({TextId::CannotWriteNamedFile, {out.path(target)}, {}, out.reason()});
      left -= static_cast<std::int64_t>(frames);
      done += bytes;
      if (progress && !progress(done, total)) return ImageWriteOutcome::Cancelled;
    }
  }
  return ImageWriteOutcome::Written;
}

// All times count from the start of the one image file, not from the track, because the sheet has
// a single FILE line.
std::string imageCueText(const TocDisc& disc, const ImageLayout& layout, const std::string& binName) {
  std::string out;
  if (isValidCatalog(disc.catalog)) cueLine(out, "CATALOG " + disc.catalog);
  if (!disc.performer.empty()) cueLine(out, "PERFORMER " + cueString(disc.performer));
  if (!disc.title.empty()) cueLine(out, "TITLE " + cueString(disc.title));
  if (!disc.texts.message.empty()) cueLine(out, "REM MESSAGE " + cueString(disc.texts.message));
  cueLine(out, "FILE " + cueString(binName) + " BINARY");
  for (std::size_t i = 0; i < disc.tracks.size() && i < layout.tracks.size(); ++i) {
    const TocTrack& track = disc.tracks[i];
    const ImageTrack& placed = layout.tracks[i];
    cueLine(out, "  TRACK " + twoDigits(static_cast<std::int32_t>(i + 1)) + " AUDIO");
    // cdrdao refuses an empty string in a cue sheet.
    if (!track.title.empty()) cueLine(out, "    TITLE " + cueString(track.title));
    if (!track.performer.empty()) cueLine(out, "    PERFORMER " + cueString(track.performer));
    if (!track.texts.songwriter.empty()) cueLine(out, "    SONGWRITER " + cueString(track.texts.songwriter));
    // The cue format has no place for these; players read the comments some rippers write.
    if (!track.texts.composer.empty()) cueLine(out, "    REM COMPOSER " + cueString(track.texts.composer));
    if (!track.texts.arranger.empty()) cueLine(out, "    REM ARRANGER " + cueString(track.texts.arranger));
    if (!track.texts.message.empty()) cueLine(out, "    REM MESSAGE " + cueString(track.texts.message));
    if (isValidIsrc(track.isrc)) cueLine(out, "    ISRC " + track.isrc);
    // INDEX 00 is written only when there is a pregap: a track beginning at frame 1000 with index
    // 1 at 1150 gets both lines, one with index 1 at 1000 gets INDEX 01 alone.
    if (placed.index1 > placed.begin) cueLine(out, "    INDEX 00 " + frameText(placed.begin));
    cueLine(out, "    INDEX 01 " + frameText(placed.index1));
  }
  return out;
}

// Describes the same disc as read from the image: each track becomes one piece of `binName`,
// however many files it was built from. Texts and codes are taken over unchanged.
TocDisc imageTocDisc(const TocDisc& disc, const ImageLayout& layout, const std::string& binName) {
  TocDisc out;
  out.title = disc.title;
  out.performer = disc.performer;
  out.texts = disc.texts;
  out.catalog = disc.catalog;
  for (std::size_t i = 0; i < disc.tracks.size() && i < layout.tracks.size(); ++i) {
    const ImageTrack& placed = layout.tracks[i];
    TocTrack track;
    track.title = disc.tracks[i].title;
    track.performer = disc.tracks[i].performer;
    track.texts = disc.tracks[i].texts;
    track.isrc = disc.tracks[i].isrc;
    TocPiece piece;
    piece.wavFile = binName;
    piece.start = placed.begin * kFrameSamples;
    piece.length = (placed.end - placed.begin) * kFrameSamples;
    // The samples went into the image in the little-endian order of the WAV files, and this flag
    // records that they need swapping.
    piece.swapBytes = true;
    track.pieces.push_back(piece);
    // Counted from the track's own start, unlike the layout's index1, and already rounded down to
    // a whole CD frame.
    track.index1 = (placed.index1 - placed.begin) * kFrameSamples;
    out.tracks.push_back(std::move(track));
  }
  return out;
}

// Builds "artist - title", or whichever of the two is left after cleaning, or else the cleaned
// fallback. The result can still be empty, and `mostBytes` does not include the four-byte endings
// that imageFiles adds.
std::string imageBaseName(const std::string& artist, const std::string& title, const std::string& fallback,
                          std::size_t mostBytes) {
  const auto clean = [](const std::string& text) {
    std::string out;
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '/' || c == '\\')
        out += '-';
      else if (c == '"')
        out += '\'';
      else if (c < 0x20 || c == 0x7F)
        out += ' ';
      else
        out += ch;
    }
    // Blanks at the ends, and dots at the start (a hidden file), go.
    const std::size_t first = out.find_first_not_of(" .");
    // Dots at the end stay, so " ..Live. " becomes "Live.". Text of only blanks and dots has no
    // first character to keep and gives an empty string.
    const std::size_t last = out.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first, last - first + 1);
  };
  const std::string a = clean(artist);
  const std::string t = clean(title);
  std::string name = !a.empty() && !t.empty() ? a + " - " + t : !a.empty() ? a : t;
  if (name.empty()) name = clean(fallback);
  if (name.size() > mostBytes) {
    // Steps back while the first byte to be cut off is a UTF-8 continuation byte, so no character
    // is split: "abé" is four bytes, and a limit of 3 leaves "ab". A blank laid bare by the cut is
    // then dropped.
    std::size_t end = mostBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.resize(end);
    while (!name.empty() && name.back() == ' ') name.pop_back();
  }
  return name;
}

ImageFiles imageFiles(const std::string& base) { return {base + ".bin", base + ".cue", base + ".toc"}; }

}  // namespace scorch
