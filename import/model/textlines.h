// Text files written by other programs (cue sheets, M3U playlists, web pages): their bytes
// turned into UTF-8 text and cut into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorch {

// How the bytes of a text file were taken, so that text read from it can be written back
// the same way.
enum class TextEncoding { Utf8, Windows1252, Utf16LittleEndian, Utf16BigEndian };
struct TextFileForm {
  TextEncoding encoding = TextEncoding::Utf8;
  // The file starts with a byte order mark (always so for UTF-16).
  bool byteOrderMark = false;
  bool operator==(const TextFileForm&) const = default;
};

// The form decodeTextFile takes the bytes in (see below).
TextFileForm detectTextForm(std::string_view bytes);

// The text of a whole file as UTF-8. A UTF-8 byte order mark is dropped; a UTF-16 byte
// order mark (little or big endian) makes the rest UTF-16, converted to UTF-8; anything
// else is taken as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise.
std::string decodeTextFile(std::string_view bytes);

// The text of a file that names files, as UTF-8, each line taken on its own: a line that is
// valid UTF-8 stays as it is, any other line is read as Windows-1252. On this system a
// path is bytes, so one line from another program must not change how the others read.
// Byte order marks count as in decodeTextFile (UTF-16 is read whole); line ends are kept.
std::string decodeTextByLine(std::string_view bytes);

// The text of a cue sheet as UTF-8: as decodeTextByLine, but the lines that are not UTF-8
// are read in the legacy code page detected in them (legacyLinesToUtf8): a sheet written
// in Windows-1251 or Shift-JIS reads in its own script, one written in a Western code page
// or whose code page is unsure in Windows-1252 as before.
std::string decodeCueSheetText(std::string_view bytes);

// The lines of a text. A line ends at LF, CR LF or a lone CR; no line holds a CR or LF.
// A final line end does not start another (empty) line.
std::vector<std::string> splitTextLines(std::string_view text);

// Characters (not bytes) of UTF-8 text, counted from 1: characters from .. to, both
// included (clamped to the text; empty when from > to), the last `count` characters (the
// whole text when it is shorter), and the number of characters.
std::string utf8Chars(std::string_view text, std::size_t from, std::size_t to);
std::size_t utf8Length(std::string_view text);

// The folder of a path as this system writes it: everything up to and including the last
// "/" (empty when there is none).
std::string folderOfPath(std::string_view path);

// A file name read from a cue sheet or playlist turned into a path: a name with a drive
// letter ("C:...") stays as it is (it simply fails to open here); otherwise backslashes
// become "/", and a name that is not absolute is put after `folder` (which ends in "/"
// or is empty).
std::string resolveListedPath(std::string_view name, std::string_view folder);

}  // namespace scorch
