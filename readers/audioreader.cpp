/*
 * Opens a file for a format's reader, and picks a track's names from the tags that reader found.
 * The choice follows an ordered list of rules: the first source that is present and whose rule
 * lets it decide supplies the names, and the rule also says how gaps are filled. The file name
 * counts as a source that is present every time.
 */
#include "readers/audioreader.h"

#include <cmath>
#include <limits>

#include "platform/model/paths.h"
#include "readers/filenamesplit.h"

namespace scorch {

const std::optional<TagFields>& AudioTags::of(TagSource source) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::optional<TagFields> kNone;
  switch (source) {
    case TagSource::Ape: return ape;
    case TagSource::Id3v2: return id3v2;
    case TagSource::Id3v1: return id3v1;
    case TagSource::Comments: return comments;
    case TagSource::FileName: break;
  }
  return kNone;
}

AudioInfo readAudioFile(AudioReader reader, ReaderSet& readers, const std::string& path) {
  const auto source = FileSource::open(path);
  if (!source) {
    AudioInfo info;
    info.outcome = ReadOutcome::CannotOpen;
    return info;
  }
  AudioInfo info = reader(readers, *source);
  // Set after the reader returns, so it replaces any size the reader filled in.
  info.fileSize = source->size();
  return info;
}

std::int32_t roundedSeconds(double seconds) {
  // Negated so that a NaN gives 0 as well.
  if (!(seconds > 0)) return 0;
  const double rounded = std::floor(seconds + 0.5);
  // Checked before the cast, since converting a double outside the integer's range is undefined.
  // 2.5 seconds gives 3.
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

TrackNames chooseTrackNames(std::span<const TagRule> order, const AudioTags& tags, std::string_view path) {
  FileNameParts name;
  name.split(path);
  const auto fieldsOf = [&](TagSource source) -> std::optional<TagFields> {
    if (source == TagSource::FileName) return TagFields{name.title, name.artist, {}};
    return tags.of(source);
  };
  // A FileName rule further down the order makes this true, as that source is present every time.
  const auto laterThere = [&](std::size_t i) {
    for (std::size_t k = i + 1; k < order.size(); ++k)
      if (fieldsOf(order[k].source)) return true;
    return false;
  };

  for (std::size_t i = 0; i < order.size(); ++i) {
    const TagRule& rule = order[i];
    const std::optional<TagFields> fields = fieldsOf(rule.source);
    if (!fields) continue;
    const bool decides = rule.decides == Decides::Always ||
                         (rule.decides == Decides::WhenTitled && !fields->title.empty()) ||
                         (rule.decides == Decides::WhenNamingOrAlone &&
                          (!fields->title.empty() || !fields->artist.empty() || !laterThere(i)));
    if (!decides) continue;

    // The album's artist, where the tag names one, is the disc's artist: the performer of a
    // track of a compilation or a guest's track is not.
    TrackNames names{fields->title, fields->artist, fields->albumArtist.empty() ? fields->artist : fields->albumArtist,
                     fields->album};
    // The disc's artist was fixed above, so a performer filled in from the split file name is not
    // offered to the disc.
    switch (rule.untitled) {
      case Untitled::StaysEmpty: break;
      case Untitled::FileNameSplit:
        if (names.title.empty()) names.title = name.title;
        if (names.performer.empty()) names.performer = name.artist;
        break;
      case Untitled::LaterTitlesThenFileName:
        // Later sources are asked for their title whatever their own rule says about deciding; the
        // loop ends at the first one that is not empty.
        for (std::size_t k = i + 1; k < order.size() && names.title.empty(); ++k)
          if (const auto later = fieldsOf(order[k].source)) names.title = later->title;
        if (names.title.empty()) names.title = baseNameOf(path);
        break;
    }
    return names;
  }

  TrackNames names;
  names.title = baseNameOf(path);
  // Stops at the first source present even if its artist is empty, so the performer may stay
  // empty.
  for (const TagRule& rule : order) {
    if (const auto fields = fieldsOf(rule.source)) {
      names.performer = fields->artist;
      break;
    }
  }
  return names;
}

}  // namespace scorch
