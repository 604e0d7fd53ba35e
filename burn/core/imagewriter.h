// Writing a disc image: NAME.bin with the audio a writer would put on the disc, NAME.cue
// that names its tracks, and NAME.toc for `cdrdao write NAME.toc` in the image's folder,
// with the CD-TEXT the burn's TOC file carries. The three are written to temporary files
// beside their names and, once all three are complete and on the disk, put in place
// together without replacing any file there (NewFileSet): either all three land or none.
#pragma once

#include <string>
#include <vector>

#include "burn/model/cancelgate.h"
#include "burn/model/discimage.h"
#include "burn/model/tocfile.h"
#include "platform/model/newfiles.h"

namespace scorch {

// The TOC file of an image (texts of `disc` in UTF-8, converted here as the burn's TOC
// converts them), naming `binName` as it stands: the image's folder is the current one.
std::string imageTocText(const TocDisc& disc, const ImageLayout& layout, const std::string& binName);

struct ImageResult {
  ImageWriteOutcome outcome = ImageWriteOutcome::Failed;
  Message error;  // Failed: what failed, naming the file
  ImageFiles files;
};

// Writes the image of `toc` (the burn's disc, texts UTF-8, pieces naming the decoded WAV
// files) at `base` (its path without extension). `progress` hears the bytes of NAME.bin
// and may stop the write; `gate`, when given, is closed by a cancel: the write stops, or,
// once the files are being put in place, the cancel comes too late and the image is
// written. Files of the three names are never replaced, except those of `replaceable`
// while they are as they were when the user agreed. Nothing is left of a write that failed
// or was stopped, and any older files of those names stay as they were.
ImageResult writeDiscImage(const TocDisc& toc, const std::string& base, const ImageProgress& progress = {},
                           CancelGate* gate = nullptr, const std::vector<NewFileSet::Replaceable>& replaceable = {});

}  // namespace scorch
