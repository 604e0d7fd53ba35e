// Cue sheets in the legacy code pages Windows programs wrote them in, made with iconv: each
// is read in its own code page when the detector is sure of another script, and in
// Windows-1252 as before when it is Western text or the detection is unsure.
#include "platform/model/codepage.h"

#include <gtest/gtest.h>

#include "import/model/cuesheet.h"
#include "import/model/textlines.h"
#include "platform/model/text.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

// The bytes of UTF-8 `text` in `encoding`, as iconv writes them.
std::string encoded(const std::string& text, const std::string& encoding) {
  test::ScratchDir dir;
  test::writeFile(dir.file("utf8.txt"), text);
  std::string out;
  const int status = test::runSplit({"iconv", "-f", "UTF-8", "-t", encoding, dir.file("utf8.txt")}, &out, nullptr);
  EXPECT_EQ(status, 0) << encoding;
  return out;
}

const char* const kRussian =
    "REM GENRE Rock\r\nREM DATE 1988\r\nPERFORMER \"Кино\"\r\nTITLE \"Группа крови\"\r\n"
    "FILE \"Кино - Группа крови.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Группа крови\"\r\n    PERFORMER \"Кино\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Закрой за мной дверь, я ухожу\"\r\n    INDEX 01 04:46:00\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"Война\"\r\n    INDEX 01 09:02:00\r\n";
const char* const kJapanese =
    "PERFORMER \"宇多田ヒカル\"\r\nTITLE \"First Love\"\r\nFILE \"宇多田ヒカル - First Love.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Automatic -Part II-\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"ひとり\"\r\n    INDEX 01 04:46:00\r\n"
    "  TRACK 03 AUDIO\r\n    TITLE \"甘いワナ\"\r\n    INDEX 01 09:02:00\r\n";
const char* const kGreek =
    "PERFORMER \"Μίκης Θεοδωράκης\"\r\nTITLE \"Ζορμπάς ο Έλληνας\"\r\nFILE \"zorba.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Ο χορός του Ζορμπά\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Άρνηση\"\r\n    INDEX 01 03:00:00\r\n";
const char* const kGerman =
    "PERFORMER \"Die Ärzte\"\nTITLE \"Lücken am Ende\"\nFILE \"image.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"Schrei nach Liebe\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Straße – weiß\"\n    INDEX 01 04:46:00\n";
const char* const kFrench =
    "PERFORMER \"Édith Piaf\"\nTITLE \"La Vie en rose\"\nFILE \"image.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"Non, je ne regrette rien\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Hymne à l'amour\"\n    INDEX 01 04:46:00\n"
    "  TRACK 03 AUDIO\n    TITLE \"Mon légionnaire, ça\"\n    INDEX 01 07:46:00\n";

TEST(CodePage, SheetsAreReadInTheirOwnCodePageOrAsBefore) {
  struct Case {
    const char* what;
    const char* text;
    const char* encoding;
    const char* detected;  // what the detection gives
  };
  const Case cases[] = {
      {"Russian, Windows-1251", kRussian, "WINDOWS-1251", "windows-1251"},
      {"Russian, KOI8-R", kRussian, "KOI8-R", "KOI8-R"},
      {"Japanese, Shift-JIS", kJapanese, "SHIFT-JIS", "windows-31j"},
      {"Japanese, Windows-932", kJapanese, "CP932", "windows-31j"},
      {"one Japanese title", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"ひとり\"\n", "SHIFT-JIS",
       "windows-31j"},
      {"Greek, Windows-1253", kGreek, "WINDOWS-1253", "windows-1253"},
      {"German, Windows-1252", kGerman, "WINDOWS-1252", "windows-1252"},
      {"French, Windows-1252", kFrench, "WINDOWS-1252", "windows-1252"},
      {"Icelandic, Windows-1252", "TITLE \"Björk – Jóga\"\nPERFORMER \"Sigur Rós\"\n", "WINDOWS-1252", "windows-1252"},
      {"one word with an accent", "TITLE \"Café\"\n", "WINDOWS-1252", "windows-1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = encoded(c.text, c.encoding);
    ASSERT_FALSE(isValidUtf8(bytes));
    EXPECT_EQ(detectLegacyCodePage(bytes), c.detected);
    EXPECT_EQ(decodeCueSheetText(bytes), c.text);
  }
}

TEST(CodePage, UnsureDetectionKeepsWindows1252) {
  // Two short Chinese titles: the detector cannot tell GBK from its neighbours, so the
  // lines read as they always did.
  const std::string bytes = encoded("TITLE \"周杰伦\"\nPERFORMER \"七里香\"\n", "GBK");
  EXPECT_EQ(detectLegacyCodePage(bytes), "windows-1252");
  EXPECT_EQ(decodeCueSheetText(bytes), decodeTextByLine(bytes));
}

TEST(CodePage, UtfEightLinesStayAndTheOthersReadInTheDetectedPage) {
  // A sheet edited by hand in a UTF-8 editor after a Windows ripper wrote it.
  const std::string legacy = encoded("TITLE \"Группа крови\"\n    TITLE \"Закрой за мной дверь\"\n", "WINDOWS-1251");
  const std::string bytes = "PERFORMER \"Кино\"\n" + legacy + "REM COMMENT \"Ärzte\"\n";
  EXPECT_EQ(detectLegacyCodePage(bytes), "windows-1251");
  EXPECT_EQ(decodeCueSheetText(bytes),
            "PERFORMER \"Кино\"\nTITLE \"Группа крови\"\n    TITLE \"Закрой за мной дверь\"\nREM COMMENT \"Ärzte\"\n");
  // A sheet that is UTF-8 throughout is left alone; so is one with a byte order mark.
  EXPECT_EQ(decodeCueSheetText(kRussian), kRussian);
  EXPECT_EQ(decodeCueSheetText(std::string("\xEF\xBB\xBF") + kRussian), kRussian);
}

TEST(CodePage, TheSheetsTitlesReadInTheirScript) {
  const CueSheet sheet = parseCueSheet(decodeCueSheetText(encoded(kRussian, "WINDOWS-1251")), "/cues/");
  EXPECT_EQ(sheet.performer, "Кино");
  EXPECT_EQ(sheet.title, "Группа крови");
  ASSERT_EQ(sheet.tracks.size(), 3u);
  EXPECT_EQ(sheet.tracks[1].title, "Закрой за мной дверь, я ухожу");
  EXPECT_EQ(sheet.files, std::vector<std::string>{"/cues/Кино - Группа крови.wav"});
}

}  // namespace
}  // namespace scorch
