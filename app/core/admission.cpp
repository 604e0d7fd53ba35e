// The admission of an audio file: one routine for every format, driven by the format's row
// in the table of file types. It reads everything it needs through the row's reader before
// it appends the track, so a read that fails leaves neither a row nor an entry behind and
// the list and the track table always stay in step.
#include <algorithm>
#include <utility>

#include "app/core/intake.h"

namespace scorch {

namespace {

SkipReason reasonOf(Unusable unusable) {
  switch (unusable) {
    case Unusable::Damaged: break;
    case Unusable::TooShort: return SkipReason::TooShort;
    case Unusable::NotStereo: return SkipReason::NotStereo;
    case Unusable::DsdAudio: return SkipReason::DsdAudio;
    case Unusable::NoAudioTrack: return SkipReason::NoAudioTrack;
    case Unusable::UnknownCompression: return SkipReason::UnknownCompression;
    case Unusable::OldMusepack: return SkipReason::OldMusepack;
    case Unusable::NoLibrary: return SkipReason::FfmpegMissing;
  }
  return SkipReason::DamagedHeader;
}

// Where a file lies on its album: the first disc and track numbers its tags give, in the
// order of its format's tags.
AlbumPlace albumPlaceOf(std::span<const TagRule> order, const AudioTags& tags) {
  AlbumPlace place;
  for (const TagRule& rule : order) {
    const std::optional<TagFields>& fields = tags.of(rule.source);
    if (!fields) continue;
    if (place.disc == 0) place.disc = std::max(0, fields->discNumber);
    if (place.track == 0) place.track = std::max(0, fields->trackNumber);
  }
  return place;
}

}  // namespace

void Intake::admit(const std::string& path, const std::string& ext, const AudioFormatRow& row) {
  const AudioInfo file = readAudioFile(row.read, readers_, path);
  switch (file.outcome) {
    case ReadOutcome::CannotOpen: return skip(path, SkipReason::Unreadable);
    case ReadOutcome::NotUnderstood: return skip(path, reasonOf(file.unusable));
    case ReadOutcome::Read: break;
  }
  if (file.partial) return skip(path, reasonOf(file.unusable));
  const AudioProperties& p = file.properties;
  if (!lengthFitsFile(row.format, p.seconds, file.fileSize)) return skip(path, SkipReason::DamagedHeader);
  // Mono sources come in too: the burn makes them stereo with the one channel on both
  // sides. More channels than two the conversion cannot fold down.
  if (p.channels && (*p.channels < 1 || *p.channels > 2)) return skip(path, SkipReason::NotStereo);
  // The burn decodes the file with the decoder it was read to need (ALAC in an MP4 file),
  // else with its format's; a file no installed program decodes is not taken in.
  const std::optional<Decoder> decoder = file.decoder ? file.decoder : row.decoder;
  if (const auto missing = missingDecoder(decoder)) return skip(path, SkipReason::DecoderMissing, *missing);

  const TrackNames names = chooseTrackNames(row.tagOrder, file.tags, path);
  Track track;
  track.sourceFile = path;
  track.fileType = ext;
  track.decoder = decoder;
  track.title = names.title;
  track.performer = names.performer;
  track.seconds = p.listSeconds;
  track.replayGain = file.tags.replayGain;
  track.album = names.discTitle;
  if (const auto& trim = file.tags.trim) track.lame = {trim->delay, trim->padding, trim->streamSamples};
  std::optional<TagFields> imageTags;
  if (file.tags.cueSheet)
    for (const TagRule& rule : row.tagOrder)
      if (!imageTags) imageTags = file.tags.of(rule.source);
  take({path, std::move(track), names, file.tags.cueSheet, std::move(imageTags), false,
        albumPlaceOf(row.tagOrder, file.tags)});
}

std::optional<std::int32_t> Intake::lengthOfFile(const std::string& path, const std::string& ext) {
  const FileType& type = fileTypeOf(ext);
  if (!type.lengthForCueSheets) return std::nullopt;
  const AudioFormatRow& row = audioFormatRow(*type.format);
  const AudioInfo file = readAudioFile(row.read, readers_, path);
  if (file.outcome != ReadOutcome::Read) return std::nullopt;
  measuredDecoders_[path] = file.decoder ? file.decoder : row.decoder;
  // A header whose length the file cannot hold gives no length.
  if (!lengthFitsFile(row.format, file.properties.seconds, file.fileSize)) return std::nullopt;
  return file.properties.listSeconds;
}

}  // namespace scorch
