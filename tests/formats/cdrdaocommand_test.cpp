/*
 * Checks the cdrdao command lines built for writing, disk info, blanking, unlocking and bus
 * scanning. A builder returns a ToolCommand holding the same command twice: displayText, one
 * string for reading, and words, the separate arguments. The table tests compare displayText with
 * a literal, then split that literal and compare the result with words, so the two forms cannot
 * drift apart. Nothing is run and no drive is needed.
 */
#include "runner/model/cdrdaocommand.h"

#include <gtest/gtest.h>

namespace scorch {
namespace {

using Words = std::vector<std::string>;

// The words of a display text that quotes nothing.
Words wordsOf(const std::string& display) { return splitCommandTemplate(display); }

// closeCd works in reverse: false adds --multi, true adds nothing. cdText changes only the number
// after the driver name, 0x10 when true and 0x00200000 when false.
TEST(CdrdaoCommand, WriteLinesForEveryOptionSet) {
  const struct {
    bool eject, closeCd, cdText;
    const char* display;
  } cases[] = {
      {false, true, true,
       "cdrdao write -v 2 --device /dev/sr0 --driver generic-mmc:0x10 --reload --speed 16 -n --buffers 256 "
       "\"/home/u/scorch/scorch.toc\""},
      {true, true, true,
       "cdrdao write -v 2 --device /dev/sr0 --driver generic-mmc:0x10 --eject --reload --speed 16 -n "
       "--buffers 256 \"/home/u/scorch/scorch.toc\""},
      {false, false, true,
       "cdrdao write -v 2 --device /dev/sr0 --driver generic-mmc:0x10 --multi --reload --speed 16 -n "
       "--buffers 256 \"/home/u/scorch/scorch.toc\""},
      {true, false, false,
       "cdrdao write -v 2 --device /dev/sr0 --driver generic-mmc:0x00200000 --eject --multi --reload "
       "--speed 16 -n --buffers 256 \"/home/u/scorch/scorch.toc\""},
  };
  for (const auto& c : cases) {
    CdrdaoWriteOptions options;
    options.writerId = "/dev/sr0";
    options.speed = "16";
    options.eject = c.eject;
    options.closeCd = c.closeCd;
    options.cdText = c.cdText;
    options.tocPath = "/home/u/scorch/scorch.toc";
    const ToolCommand command = cdrdaoWriteCommand(options);
    EXPECT_EQ(command.displayText, c.display);
    // The path is quoted in the display but bare in words, so this match also relies on the
    // splitter dropping the quotes.
    EXPECT_EQ(command.words, wordsOf(c.display)) << c.display;
    EXPECT_EQ(command.program(), "cdrdao");
  }
}

TEST(CdrdaoCommand, TheTocPathIsOneWordWhateverItHolds) {
  CdrdaoWriteOptions options;
  options.writerId = "/dev/sr1";
  options.speed = "8";
  options.tocPath = "/home/u/my \"cd\" folder/scorch.toc";
  const ToolCommand command = cdrdaoWriteCommand(options);
  EXPECT_EQ(command.words.back(), options.tocPath);
  // Fourteen words precede the path, so the untouched defaults must add neither --eject nor
  // --multi.
  EXPECT_EQ(command.words.size(), 15u);
  const std::string quoted = "\"" + options.tocPath + "\"";
  // The path's own quotes appear unescaped in the display, so its tail is compared directly
  // instead of being split.
  EXPECT_EQ(command.displayText.substr(command.displayText.size() - quoted.size()), quoted);
}

// For blanking, the third argument adds --eject and the fourth picks minimal over full; the two
// rows set them oppositely, so swapped arguments would fail.
TEST(CdrdaoCommand, DriveOperations) {
  const std::pair<ToolCommand, const char*> cases[] = {
      {cdrdaoDiskInfoCommand("/dev/sr0", "24"),
       "cdrdao disk-info -v 0 --device /dev/sr0 --driver generic-mmc:0x10 --reload --overburn --speed 24 -n --buffers "
       "256"},
      {cdrdaoBlankCommand("/dev/sr0", "4", false, true),
       "cdrdao blank -v 2 --device /dev/sr0 --driver generic-mmc:0x10 --reload --blank-mode minimal --overburn "
       "--speed 4 -n --buffers 256"},
      {cdrdaoBlankCommand("/dev/sr0", "4", true, false),
       "cdrdao blank -v 2 --device /dev/sr0 --driver generic-mmc:0x10 --eject --reload --blank-mode full --overburn "
       "--speed 4 -n --buffers 256"},
      {cdrdaoUnlockCommand("/dev/sr0", "16"),
       "cdrdao unlock --device /dev/sr0 --driver generic-mmc:0x10 --reload --overburn --speed 16 -n --buffers 256"},
      {cdrdaoScanbusCommand(), "cdrdao scanbus -v 0"},
  };
  for (const auto& [command, display] : cases) {
    EXPECT_EQ(command.displayText, display);
    EXPECT_EQ(command.words, wordsOf(display)) << display;
  }
}

TEST(CdrdaoCommand, EmptyValuesStayInTheirPlace) {
  // An empty speed still takes its place after "--speed", as the joined pieces have it.
  const ToolCommand command = cdrdaoUnlockCommand("/dev/sr0", "");
  EXPECT_EQ(command.displayText,
            "cdrdao unlock --device /dev/sr0 --driver generic-mmc:0x10 --reload --overburn --speed  -n "
            "--buffers 256");
  // ASSERT stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(command.words.size(), 13u);
  EXPECT_EQ(command.words[8], "--speed");
  EXPECT_EQ(command.words[9], "");
  EXPECT_EQ(command.words[10], "-n");
}

}  // namespace
}  // namespace scorch
