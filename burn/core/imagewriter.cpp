#include "burn/core/imagewriter.h"

#include <cerrno>

#include "burn/core/tocwriter.h"
#include "platform/model/paths.h"

namespace scorch {

std::string imageTocText(const TocDisc& disc, const ImageLayout& layout, const std::string& binName) {
  return tocText(latin1TocDisc(imageTocDisc(disc, layout, binName)));
}

ImageResult writeDiscImage(const TocDisc& toc, const std::string& base, const ImageProgress& progress, CancelGate* gate,
                           const std::vector<NewFileSet::Replaceable>& replaceable) {
  ImageResult result;
  result.files = imageFiles(base);
  const auto fail = [&result](Message error) {
    result.outcome = ImageWriteOutcome::Failed;
    result.error = std::move(error);
    return result;
  };
  Message error;
  const std::optional<ImageLayout> layout = imageLayout(toc, wavSampleCount, &error);
  if (!layout) return fail(error);
  // The cue sheet and the TOC file name the image by its name alone: the three files go
  // together wherever they are moved.
  const std::string folder = folderOf(result.files.bin);
  const auto nameOf = [&folder](const std::string& path) { return path.substr(folder.size()); };
  const std::string binName = nameOf(result.files.bin);
  constexpr std::size_t kBin = 0, kCue = 1, kToc = 2;

  NewFileSet files("tmp");
  if (!files.open(folder.empty() ? "." : folder,
                  {nameOf(result.files.bin), nameOf(result.files.cue), nameOf(result.files.toc)}))
    return fail({TextId::CannotCreateNamedFile, {files.failedPath()}, {}, files.reason()});
  const ImageProgress watched = [&](std::uint64_t done, std::uint64_t total) {
    if (gate && gate->cancelled()) return false;
    return !progress || progress(done, total);
  };
  result.outcome = writeImageAudio(*layout, files, kBin, watched, &error);
  if (result.outcome != ImageWriteOutcome::Written) {
    result.error = error;
    return result;
  }
  if (!files.write(kCue, imageCueText(toc, *layout, binName)) ||
      !files.write(kToc, imageTocText(toc, *layout, binName)) || !files.finish())
    return fail({TextId::CannotWriteNamedFile, {files.failedPath()}, {}, files.reason()});
  // From here on the image is put in place: a cancel that comes now is too late.
  if (gate && !gate->commit()) {
    files.discard();
    result.outcome = ImageWriteOutcome::Cancelled;
    return result;
  }
  if (!files.place(replaceable)) {
    if (files.errorCode() == EEXIST) {
      Message taken{TextId::ImageFilesKept};
      for (const std::string& path : files.takenPaths()) taken.detail += "\n\"" + path + "\"";
      return fail(taken);
    }
    return fail({TextId::CannotCreateNamedFile, {files.failedPath()}, {}, files.reason()});
  }
  result.outcome = ImageWriteOutcome::Written;
  return result;
}

}  // namespace scorch
