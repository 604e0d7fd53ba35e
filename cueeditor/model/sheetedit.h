// The cue sheet editor's work on lines of text: reading a sheet and writing it back in the
// form it was read in, the two bulk changes (replace a text, cut the folders off FILE
// lines) and the split into one sheet per track. Nothing here touches the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/model/textlines.h"

namespace scorch {

// A text file as lines, with the form its bytes were in.
struct SheetText {
  std::vector<std::string> lines;
  TextFileForm form;
};

// The lines of a file's bytes, decoded as the cue sheet import decodes them.
SheetText readSheetText(std::string_view bytes);

// The bytes of `lines`, each followed by CR LF, in `form`. Text that Windows-1252 cannot
// hold is written as UTF-8 instead (without a byte order mark unless the form had one),
// so no character is ever lost; `formUsed` tells which form was written.
std::string sheetBytes(const std::vector<std::string>& lines, const TextFileForm& form,
                       TextFileForm* formUsed = nullptr);

// Every occurrence of `from` in `line` replaced by `to`, left to right, without looking
// again at replaced text. Without `caseSensitive` letters match whatever their case. An
// empty `from` changes nothing.
std::string replaceAll(std::string_view line, std::string_view from, std::string_view to, bool caseSensitive);

// A FILE line (the upper-case keyword at the start of the line) with the folders cut off
// the quoted path; any other line, or a FILE line without a quoted path, as it is.
std::string withoutFolders(std::string_view line);

// The upper case of one character, for the letters of the Latin, Greek and Cyrillic
// alphabets; any other character as it is.
std::uint32_t upperCaseOf(std::uint32_t codePoint);

// One sheet of the split: its file name (without a folder) and its lines.
struct TrackSheet {
  std::string fileName;
  std::vector<std::string> lines;
};

// One sheet per TRACK line, each with the disc's CATALOG (when there is one), PERFORMER
// and TITLE lines, the FILE line of the track and the track's TITLE, PERFORMER, ISRC,
// PREGAP, INDEX 00 and INDEX 01 lines. The file name is "NN - performer - title.cue".
std::vector<TrackSheet> splitIntoTracks(const std::vector<std::string>& lines);

// True when `name` can be the name of a file in a folder: not empty, no "/" and no NUL.
bool isPlainFileName(std::string_view name);

}  // namespace scorch
