// The ReplayGain stage's command line and which of the tool's lines the burn shows.
#include "burn/model/replaygaincommand.h"

#include <gtest/gtest.h>

namespace scorch {
namespace {

using Words = std::vector<std::string>;

TEST(ReplayGainCommand, CommandLines) {
  const GainOptions defaults{true, 2, false, "0.0", false};  // as the settings start: dither with medium noise shaping
  GainOptions gainAndLimiter;
  gainAndLimiter.dither = false;
  gainAndLimiter.additionalGain = true;
  gainAndLimiter.gainText = "2.5";
  gainAndLimiter.hardLimiter = true;
  GainOptions everything{true, 0, true, "-12.0", true};

  struct Case {
    bool album;
    GainOptions options;
    Words files;
    const char* display;
    Words words;
  };
  const Case cases[] = {
      {true,
       defaults,
       {"/tmp/scorch_temp/01_a.wav", "/tmp/scorch_temp/02_b.wav"},
       "wavegain -a -y -d 3  \"/tmp/scorch_temp/01_a.wav\" \"/tmp/scorch_temp/02_b.wav\"",
       {"wavegain", "-a", "-y", "-d", "3", "/tmp/scorch_temp/01_a.wav", "/tmp/scorch_temp/02_b.wav"}},
      {false,
       gainAndLimiter,
       {"/j/01_a.wav", "/j/02_b.wav"},
       "wavegain -r -y -g 2.5 -t \"/j/01_a.wav\" \"/j/02_b.wav\"",
       {"wavegain", "-r", "-y", "-g", "2.5", "-t", "/j/01_a.wav", "/j/02_b.wav"}},
      {false,
       everything,
       {"/j/x.wav"},
       "wavegain -r -y -d 1 -g -12.0 -t \"/j/x.wav\"",
       {"wavegain", "-r", "-y", "-d", "1", "-g", "-12.0", "-t", "/j/x.wav"}},
      // Ten tracks of one image: one file.
      {true,
       defaults,
       Words(10, "/j/01_live.wav"),
       "wavegain -a -y -d 3  \"/j/01_live.wav\"",
       {"wavegain", "-a", "-y", "-d", "3", "/j/01_live.wav"}},
  };
  for (const Case& c : cases) {
    const ToolCommand command = wavegainCommand(c.album, c.options, c.files);
    EXPECT_EQ(command.displayText, c.display);
    EXPECT_EQ(command.words, c.words) << c.display;
  }
}

TEST(ReplayGainCommand, AGainTextIsOneWordWhateverItHolds) {
  GainOptions odd;
  odd.dither = false;
  odd.additionalGain = true;
  odd.gainText = "1 -y /etc/passwd";
  const ToolCommand command = wavegainCommand(true, odd, {"/j/a.wav"});
  EXPECT_EQ(command.words, (Words{"wavegain", "-a", "-y", "-g", "1 -y /etc/passwd", "/j/a.wav"}));
}

TEST(ReplayGainCommand, FilesSortedAndUniqueWithoutRegardToCase) {
  EXPECT_EQ(gainFileList({"/j/02_B.wav", " /j/01_a.wav ", "/j/10_c.wav", "/j/01_A.wav", "/j/02_b.wav", "/J/03.wav"}),
            (Words{"/j/01_a.wav", "/j/02_B.wav", "/J/03.wav", "/j/10_c.wav"}));
  EXPECT_TRUE(gainFileList({}).empty());
}

TEST(ReplayGainCommand, ShownLines) {
  const std::pair<const char*, const char*> shown[] = {
      {"Recommended Album Gain:  +3.21 dB", "Recommended Album Gain: +3.21 dB"},
      {"  WaveGain processing completed.  ", "WaveGain processing completed."},
      {"WaveGain error: 03_x.wav: not a 16-bit PCM WAV file", "WaveGain error: 03_x.wav: not a 16-bit PCM WAV file"},
  };
  for (const auto& [line, text] : shown) {
    EXPECT_TRUE(isShownGainLine(line)) << line;
    EXPECT_EQ(shownGainLine(line), text);
  }
  for (const char* line : {"", "Analyzing...", "recommended album gain", "wavegain", "Wavegain done"})
    EXPECT_FALSE(isShownGainLine(line)) << line;
}

}  // namespace
}  // namespace scorch

namespace scorch {
namespace {

TEST(ReplayGainCommand, TheStandardTheCeilingAndTheListOfGivenGains) {
  const GainOptions defaults{true, 2, false, "0.0", false};
  struct Case {
    GainChoices choices;
    const char* display;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      // The tool's own defaults add nothing.
      {{false, "-1.0", ""}, "wavegain -a -y -d 3  \"/j/01_a.wav\"", {"wavegain", "-a", "-y", "-d", "3", "/j/01_a.wav"}},
      {{false, "-1", ""}, "wavegain -a -y -d 3  \"/j/01_a.wav\"", {"wavegain", "-a", "-y", "-d", "3", "/j/01_a.wav"}},
      {{true, "-2,5", "/j/replaygain.list"},
       "wavegain -a -y -e -c -2,5 -l \"/j/replaygain.list\" -d 3  \"/j/01_a.wav\"",
       {"wavegain", "-a", "-y", "-e", "-c", "-2,5", "-l", "/j/replaygain.list", "-d", "3", "/j/01_a.wav"}},
      {{true, "0.0", ""},
       "wavegain -a -y -e -c 0.0 -d 3  \"/j/01_a.wav\"",
       {"wavegain", "-a", "-y", "-e", "-c", "0.0", "-d", "3", "/j/01_a.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    const ToolCommand command = wavegainCommand(true, defaults, {"/j/01_a.wav"}, c.choices);
    EXPECT_EQ(command.displayText, c.display);
    EXPECT_EQ(command.words, c.words);
  }
}

}  // namespace
}  // namespace scorch
