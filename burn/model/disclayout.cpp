#include "burn/model/disclayout.h"

#include <algorithm>
#include <map>

#include "burn/model/cdaudio.h"
#include "disc/model/disccodes.h"

namespace scorch {

namespace {

constexpr std::int64_t kFrameSamples = Frames::kSamplesPerFrame;

}  // namespace

std::optional<std::int64_t> wavSampleCount(const std::string& wav) {
  const PcmFormat format = inspectWav(wav);
  if (!format.valid) return std::nullopt;
  return static_cast<std::int64_t>(format.frameCount);
}

std::optional<TocDisc> discLayout(const Disc& disc, bool gapless, const DecodedFileOf& decodedFileOf,
                                  const SampleCountOf& sampleCountOf, Message* error) {
  const auto fail = [error](Message message) -> std::optional<TocDisc> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::map<std::string, std::int64_t> counts;
  // The decoded file of a source with its sample count.
  const auto decoded = [&](const std::string& source, std::string& wav, std::int64_t& samples) {
    wav = decodedFileOf(source);
    if (wav.empty()) return false;
    auto found = counts.find(wav);
    if (found == counts.end()) {
      const std::optional<std::int64_t> count = sampleCountOf(wav);
      if (!count) return false;
      found = counts.emplace(wav, *count).first;
    }
    samples = found->second;
    return true;
  };

  TocDisc toc;
  toc.title = disc.title();
  toc.performer = disc.artist();
  toc.texts.message = disc.message();
  // cdrdao refuses the whole file for one malformed code: only valid ones are written.
  toc.catalog = isValidCatalog(disc.catalog()) ? disc.catalog() : std::string();
  for (const Track& t : disc.tracks()) {
    TocTrack track;
    track.title = t.title;
    track.performer = t.performer;
    track.texts = TocTexts{t.songwriter, t.composer, t.arranger, t.message};
    if (isValidIsrc(t.isrc)) track.isrc = t.isrc;
    if (!t.fromCueSheet()) {
      std::string wav;
      std::int64_t samples = 0;
      if (!decoded(t.sourceFile, wav, samples)) return fail({TextId::DecodedFileUnreadable, {t.sourceFile, wav}});
      // The pause before the track: silence up to its index 1.
      if (t.pause().count() > 0) {
        track.index1 = std::int64_t{t.pause().count()} * kFrameSamples;
        track.pieces.push_back(TocPiece{std::string(), 0, track.index1});
      }
      track.pieces.push_back(TocPiece{wav, 0, gapless ? std::optional<std::int64_t>(samples) : std::nullopt});
      toc.tracks.push_back(std::move(track));
      continue;
    }
    std::int64_t at = 0;  // samples from the track's beginning
    if (t.pregap && t.pregap->count() > 0) {
      track.pieces.push_back(TocPiece{std::string(), 0, std::int64_t{t.pregap->count()} * kFrameSamples});
      at = std::int64_t{t.pregap->count()} * kFrameSamples;
    }
    bool indexFound = false;
    for (const TrackPiece& piece : t.pieces) {
      std::string wav;
      std::int64_t samples = 0;
      if (!decoded(piece.file, wav, samples)) return fail({TextId::DecodedFileUnreadable, {piece.file, wav}});
      const std::int64_t start = std::int64_t{piece.start.count()} * kFrameSamples;
      std::int64_t length = piece.length ? std::int64_t{piece.length->count()} * kFrameSamples : samples - start;
      if (start > samples || (piece.length && start + length > samples)) {
        // The sheet's last stretch may end a few samples past a file whose length is not a
        // whole frame; anything more is a fault of the sheet.
        if (start + kFrameSamples > samples || start + length - samples >= kFrameSamples)
          return fail({TextId::CueTimesBeyondEnd,
                       {piece.file, Frames(static_cast<std::int32_t>(samples / kFrameSamples)).text()}});
        length = samples - start;
      }
      // Index 1 lies in the first stretch of the file that holds it.
      if (!indexFound && piece.file == t.sourceFile && t.index01) {
        track.index1 = at + std::max<std::int64_t>(0, std::int64_t{t.index01->count()} * kFrameSamples - start);
        indexFound = true;
      }
      track.pieces.push_back(
          TocPiece{wav, start, (gapless || piece.length) ? std::optional<std::int64_t>(length) : std::nullopt});
      at += length;
    }
    if (!indexFound) track.index1 = std::int64_t{t.pregap.value_or(Frames(0)).count()} * kFrameSamples;
    toc.tracks.push_back(std::move(track));
  }
  if (gapless) return gaplessDisc(toc);
  return toc;
}

}  // namespace scorch
