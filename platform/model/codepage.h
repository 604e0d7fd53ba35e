// Text of files that name no encoding (cue sheets above all), written by programs that used
// the legacy code page of their system: each line that is valid UTF-8 stays as it is, and
// the other lines are read in the one code page ICU's charset detector finds in them.
#pragma once

#include <string>
#include <string_view>

namespace scorch {

// The legacy code page that the lines of `bytes` that are not valid UTF-8 are written in,
// as an ICU converter name ("windows-1251", "windows-31j", ...), or "windows-1252" when
// they are Western text or the detection is unsure. A legacy reading other than
// Windows-1252 is taken only when most letters of those lines lie above ASCII (text in
// another script, not Western words with a few accents), the detector names a code page
// of such a script clearly ahead of every other, and the lines read in it without a byte
// it has no character for.
std::string detectLegacyCodePage(std::string_view bytes);

// The lines of `bytes` as UTF-8: a line that is valid UTF-8 stays as it is, every other
// line is read in the code page detectLegacyCodePage finds (Windows-1252 as before for
// Western text). Line ends are kept as they are.
std::string legacyLinesToUtf8(std::string_view bytes);

}  // namespace scorch
