// A file's measured loudness kept beside it, so that whoever changes its gain later need not
// read it again: the burn measures each decoded file as soon as it is ready, while the other
// tracks still decode, and the wavegain tool it runs afterwards takes these measurements
// instead of measuring the files itself.
//
// The record is ".NAME.loudness" in the file's folder. It names the file it was made from by
// device, inode, size and modification time; a file changed or replaced since (as every
// file wavegain rewrites is) no longer fits its record, which is then ignored.
//
// The text, line by line:
//   scorch loudness 1
//   file DEVICE INODE SIZE SECONDS NANOSECONDS
// then one section per standard the file was measured by, ReplayGain 1's first:
//   peak PEAK                          ReplayGain 1: the sample peak (0 .. 1),
//   SLOT COUNT                         one line per non-empty step of the histogram,
//   end
//   ebur128 BLOCKS TRUEPEAK SAMPLEPEAK EBU R128: every gating block and the peaks,
//   ENERGY                             one line per block above the absolute gate,
//   end
// A reader that knows only ReplayGain 1 stops at its section's "end"; a record without a
// ReplayGain 1 section (an R128 measurement alone) does not fit it, and a record without an
// R128 section does not fit an R128 run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/model/loudness.h"

namespace scorch {

std::string loudnessRecordPath(const std::string& wavPath);

// Writes the record of a measured file; false when it cannot (the tool then measures).
bool writeLoudnessRecord(const std::string& wavPath, const FileLoudness& loudness);

// The record of the file as it is now; nothing when there is none, it is damaged, or it
// was made from another state of the file.
std::optional<FileLoudness> readLoudnessRecord(const std::string& wavPath);

void removeLoudnessRecord(const std::string& wavPath);

// The text of a record for the file state `stamp` (the "file ..." line), and its reading:
// nothing when the text is damaged or names another state.
std::string loudnessRecordText(const std::string& stamp, const FileLoudness& loudness);
std::optional<FileLoudness> parseLoudnessRecord(std::string_view text, std::string_view stamp);

}  // namespace scorch
