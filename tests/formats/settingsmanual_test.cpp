// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/model/settingsmanual.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/model/settings.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

TEST(SettingsManual, DescribesEveryKeyOfTheTableAndNoOther) {
  const std::vector<std::string> missing = undescribedSettings();
  EXPECT_TRUE(missing.empty()) << "These keys of the table of keys have no description in kDescriptions "
                                  "(settings/model/settingsmanual.cpp); add a line such as\n"
                                  "    {kSectionScorch, \"Key\", \"What it does.\"},\n"
                                  "for each of them:\n"
                               << joined(missing);
  const std::vector<std::string> unknown = describedUnknownSettings();
  EXPECT_TRUE(unknown.empty()) << "kDescriptions describes keys the table of keys does not have:\n" << joined(unknown);
}

// The copy in the source tree is what a reader of the sources sees; the build makes the
// installed page's list afresh, so only this copy can fall behind the table.
TEST(SettingsManual, SourcePageHoldsTheListTheTableMakes) {
  const std::string page = test::readFile(SCORCH_SOURCE_DIR "/data/scorch.1");
  const std::optional<std::string> listed = settingsManualOf(page);
  ASSERT_TRUE(listed) << "data/scorch.1 lacks the marker lines\n" << kManualKeysBegin << "\n" << kManualKeysEnd;
  const std::string made = settingsManualText();
  EXPECT_EQ(*listed, made) << "data/scorch.1 lists the scorch.ini keys differently from the table of keys. Run\n"
                              "  " SCORCH_BINARY_DIR
                              "/scorch-settings-manual data/scorch.1 data/scorch.1\n"
                              "in the source folder, or put these lines between the marker lines:\n"
                           << made;
}

TEST(SettingsManual, ListsEachKeyWithItsKindValuesAndDefault) {
  const std::string text = settingsManualText();
  for (const SettingDefinition& d : settingDefinitions()) {
    SCOPED_TRACE("[" + std::string(d.section) + "] " + std::string(d.key));
    EXPECT_NE(text.find(".TP\n\\fB" + troffText(d.key) + "\\fR ("), std::string::npos);
  }
  // Each section once, in the table's order, and each key under its own section.
  const std::size_t scorch = text.find(".SS \"[Scorch]\"\n");
  const std::size_t gain = text.find(".SS \"[Pre\\-Processing]\"\n");
  const std::size_t editor = text.find(".SS \"[VIDuzuri]\"\n");
  ASSERT_EQ(scorch, 0u);
  ASSERT_NE(gain, std::string::npos);
  ASSERT_NE(editor, std::string::npos);
  EXPECT_LT(gain, editor);
  EXPECT_EQ(text.find(".SS", scorch + 1), gain);
  EXPECT_EQ(text.find(".SS", gain + 1), editor);
  EXPECT_EQ(text.find(".SS", editor + 1), std::string::npos);
  EXPECT_GT(text.find("\\fBReplayGainType\\fR"), gain);
  EXPECT_GT(text.find("\\fBCaseSensitive\\fR"), editor);

  // The paragraph of one key: from its tag line to the next paragraph.
  auto paragraph = [&text](std::size_t from, std::string_view key) {
    const std::size_t at = text.find(".TP\n\\fB" + troffText(key) + "\\fR", from);
    if (at == std::string::npos) return std::string();
    return text.substr(at, text.find(".TP\n", at + 1) - at);
  };
  struct Case {
    std::size_t section;
    std::string_view key;
    std::vector<std::string> pieces;
  };
  const std::vector<Case> cases = {
      {scorch, "Writer", {"(text)", ".br\nDefault: empty.\n"}},
      {scorch,
       "Speed",
       {"(text)", ".br\nValues: \\fB1\\fR, \\fB2\\fR, ",
        "\\fB48\\fR or \\fB52\\fR; any other text is reported and gets the default.", ".br\nDefault:\n.B \"16\"\n"}},
      {scorch, "Flac", {"(text)", "FLAC", ".br\nDefault:\n.B \"flac \\-d \\-f \\-o %d %s\"\n"}},
      {scorch, "Temp", {"(text)", ".br\nDefault: the system's temporary folder (\\fB$TMPDIR\\fR, or \\fB/tmp\\fR).\n"}},
      {scorch, "Gapless", {"(a switch)", ".br\nDefault:\n.B \"True\"\n"}},
      {scorch, "CD-TEXT", {"\\fBCD\\-TEXT\\fR (a switch)", ".br\nDefault:\n.B \"True\"\n"}},
      {scorch,
       "DecodeJobs",
       {"(a whole number)", "one per processor core", "Values: \\fB0\\fR to \\fB64\\fR;", ".br\nDefault:\n.B \"0\"\n"}},
      {scorch,
       "Width",
       {"(a whole number)", ".br\nValues: \\fB452\\fR or more; a smaller number reads as \\fB452\\fR.\n",
        ".br\nDefault:\n.B \"452\"\n"}},
      {gain, "ReplayGain", {"(a switch)", ".br\nDefault:\n.B \"False\"\n"}},
      {gain,
       "ReplayGainType",
       {"(a whole number)", "0 album gain", "1 track gain",
        ".br\nValues: \\fB0\\fR or \\fB1\\fR; any other number is reported and gets the default.\n",
        ".br\nDefault:\n.B \"0\"\n"}},
      {gain, "AlbumDitherType", {"Values: \\fB0\\fR to \\fB3\\fR;", ".br\nDefault:\n.B \"2\"\n"}},
      {gain,
       "TrackAdditionalGainValue",
       {"(text)", "\\-20 to +12", "Values: a decimal number of decibels from \\fB\\-20.0\\fR to \\fB12.0\\fR",
        ".br\nDefault:\n.B \"0.0\"\n"}},
      {editor, "Width", {"Values: \\fB460\\fR or more", ".br\nDefault:\n.B \"460\"\n"}},
      {editor, "ReplaceFrom", {"(text)", ".br\nDefault:\n.B \"\\&.wav\"\n"}},
  };
  for (const Case& c : cases) {
    const std::string p = paragraph(c.section, c.key);
    SCOPED_TRACE(std::string(c.key) + ":\n" + p);
    ASSERT_FALSE(p.empty());
    for (const std::string& piece : c.pieces) EXPECT_NE(p.find(piece), std::string::npos) << piece;
  }
  // A switch or a free text takes what the introduction says, with no list of values.
  EXPECT_EQ(paragraph(scorch, "Gapless").find("Values"), std::string::npos);
  EXPECT_EQ(paragraph(scorch, "Flac").find("Values"), std::string::npos);
}

TEST(SettingsManual, ReplacesTheLinesBetweenTheMarkersAndNothingElse) {
  const std::string before = ".TH X 1\n.SH SETTINGS\nIntro.\n";
  const std::string after = ".SH SEE ALSO\n.BR cdrdao (1)\n";
  const std::string markers = std::string(kManualKeysBegin) + "\n" + std::string(kManualKeysEnd) + "\n";
  const std::string old = std::string(kManualKeysBegin) + "\n.TP\nold\n" + std::string(kManualKeysEnd) + "\n";
  const std::string expected =
      before + std::string(kManualKeysBegin) + "\n" + settingsManualText() + std::string(kManualKeysEnd) + "\n" + after;
  EXPECT_EQ(withSettingsManual(before + markers + after), expected);
  EXPECT_EQ(withSettingsManual(before + old + after), expected);
  // Made again from its own output, the page stays as it is.
  EXPECT_EQ(withSettingsManual(expected), expected);
  EXPECT_EQ(settingsManualOf(before + old + after), ".TP\nold\n");
  EXPECT_EQ(settingsManualOf(expected), settingsManualText());
  // The end marker as the page's last line, without a line break after it.
  EXPECT_EQ(withSettingsManual(before + markers.substr(0, markers.size() - 1)),
            before + std::string(kManualKeysBegin) + "\n" + settingsManualText() + std::string(kManualKeysEnd));

  const std::vector<std::string> broken = {
      before + after,
      before + std::string(kManualKeysBegin) + "\n" + after,
      before + std::string(kManualKeysEnd) + "\n" + after,
      before + std::string(kManualKeysEnd) + "\n" + std::string(kManualKeysBegin) + "\n" + after,
      before + markers + markers + after,
      // A marker inside a line is no marker line.
      before + "x" + std::string(kManualKeysBegin) + "\n" + std::string(kManualKeysEnd) + "\n",
  };
  for (const std::string& page : broken) {
    SCOPED_TRACE(page);
    EXPECT_EQ(withSettingsManual(page), std::nullopt);
    EXPECT_EQ(settingsManualOf(page), std::nullopt);
  }
}

TEST(SettingsManual, TroffTextPrintsLiterally) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"flac -d -f", "flac \\-d \\-f"},
      {"C:\\Music", "C:\\eMusic"},
      {".wav", "\\&.wav"},
      {"'quoted'", "\\&'quoted'"},
      {"a.b", "a.b"},
      {"", ""},
      {"Dvořák", "Dvořák"},
  };
  for (const auto& [text, troff] : cases) EXPECT_EQ(troffText(text), troff) << text;
}

// The page the build installs: its list made by the build, formatted by man without a
// warning, naming every key.
TEST(SettingsManual, BuiltPageFormatsAndNamesEveryKey) {
  const std::string built = SCORCH_BINARY_DIR "/data/man/scorch.1";
  EXPECT_EQ(settingsManualOf(test::readFile(built)), settingsManualText());
  std::string out, err;
  ASSERT_EQ(test::runSplit({"env", "LC_ALL=C.UTF-8", "MANWIDTH=100", "man", "--warnings", "-l", built}, &out, &err), 0)
      << err;
  EXPECT_EQ(err, "");
  const std::size_t settings = out.find("\nSETTINGS\n");
  ASSERT_NE(settings, std::string::npos) << out;
  for (const SettingDefinition& d : settingDefinitions())
    EXPECT_NE(out.find("       " + std::string(d.key) + " (", settings), std::string::npos) << d.key;
  EXPECT_NE(out.find("flac -d -f -o %d %s", settings), std::string::npos);
}

}  // namespace
}  // namespace scorch
