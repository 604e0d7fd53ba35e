/*
 * Checks how settings travel between INI text, the Settings value and SettingsModel, down to the
 * exact bytes of a saved file. A test usually builds a text or a file, loads it over the start
 * settings, compares the values and the reported faults, then saves and looks at the text or loads
 * it again. The free functions are tried first, including conversions, range checks, damaged files
 * and files that cannot be read or written. The model tests come last and add an observer that
 * records which changes are announced. Expected texts are spelled out here, so a changed default,
 * key order or message has to be changed here as well.
 */
#include "settings/model/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/messagetext.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::runUnprivileged;

namespace fs = std::filesystem;
using test::readFile;
using test::ScratchDir;
using test::writeFile;

// Has to agree with the "Temp=/tmp/" line of kDefaultFile, because the defaults are built from
// this folder and then compared with that text.
const std::string kTemp = "/tmp/";

// The file a first shutdown writes from the defaults.
const char* const kDefaultFile =
    "[Scorch]\n"
    "Writer=\n"
    "Speed=16\n"
    "Aac=faad -o %d %s\n"
    "Ape=ffmpeg -nostdin -v error -i file:%s -map 0:a:0 -c:a pcm_s32le -rf64 auto -f wav -y file:%d\n"
    "Flac=flac -d -f -o %d %s\n"
    "Mp3=lame --decode %s %d\n"
    "Mpc=mpcdec %s %d\n"
    "Ofr=ofr --decode %s --output %d\n"
    "Ogg=oggdec -o %d %s\n"
    "Shn=ffmpeg -nostdin -v error -i file:%s -map 0:a:0 -c:a pcm_s32le -rf64 auto -f wav -y file:%d\n"
    "Wv=wvunpack -y %s -o %d\n"
    "Opus=opusdec --quiet --rate 48000 %s %d\n"
    "Alac=ffmpeg -nostdin -v error -i file:%s -map 0:a:0 -c:a pcm_s32le -rf64 auto -f wav -y file:%d\n"
    "Other=ffmpeg -nostdin -v error -i file:%s -map 0:a:0 -c:a pcm_s32le -rf64 auto -f wav -y file:%d\n"
    "Left=192\n"
    "Top=107\n"
    "Temp=/tmp/\n"
    "Eject=True\n"
    "OnTop=False\n"
    "QuickErase=True\n"
    "Language=English\n"
    "SPTI=False\n"
    "CloseCD=True\n"
    "CD-TEXT=True\n"
    "DecodeJobs=0\n"
    "Gapless=True\n"
    "Width=452\n"
    "Height=514\n"
    "Simulate=False\n"
    "\n"
    "[Pre-Processing]\n"
    "ReplayGain=False\n"
    "ReplayGainType=0\n"
    "AlbumAdditionalGain=False\n"
    "AlbumAdditionalGainValue=0.0\n"
    "AlbumHardLimiter=False\n"
    "AlbumDither=True\n"
    "AlbumDitherType=2\n"
    "TrackAdditionalGain=False\n"
    "TrackAdditionalGainValue=0.0\n"
    "TrackHardLimiter=False\n"
    "TrackDither=True\n"
    "TrackDitherType=2\n"
    "Loudness=0\n"
    "UntaggedLoudness=0\n"
    "TruePeakCeiling=-1.0\n"
    "\n"
    "[VIDuzuri]\n"
    "Visible=False\n"
    "Left=650\n"
    "Top=107\n"
    "Width=460\n"
    "Height=539\n"
    "Replace=True\n"
    "ReplaceFrom=.wav\n"
    "ReplaceTo=.mpc\n"
    "CaseSensitive=True\n"
    "Paths=True\n";

// Loads from text alone, without touching the disk. It begins with startSettings rather than
// defaultSettings, so a key that the load failed to fill with its default could show up as a
// difference, as with the window's start position. The result is overwritten on each call, so a
// test can pass the same object several times.
Settings loaded(const std::string& text, SettingsLoadResult* result = nullptr) {
  Settings s = startSettings(kTemp);
  const SettingsLoadResult r = loadSettings(IniFile::fromText(text), s, kTemp);
  if (result) *result = r;
  return s;
}

// A settings object in which every value differs from its default.
Settings everythingChanged() {
  Settings s = defaultSettings(kTemp);
  s.writer = "/dev/sr1";
  // Has to be an entry of the speed list; a number such as 51 would be reported on loading and
  // replaced by 16, and the round trip would fail.
  s.speed = "52";
  s.decoders[Decoder::Aac] = "a %s %d";
  s.decoders[Decoder::Ape] = "b %s %d";
  s.decoders[Decoder::Flac] = "c %s %d";
  s.decoders[Decoder::Mp3] = "d %s %d";
  s.decoders[Decoder::Mpc] = "e %s %d";
  s.decoders[Decoder::Ofr] = "f %s %d";
  s.decoders[Decoder::Ogg] = "g %s %d";
  s.decoders[Decoder::Shn] = "h %s %d";
  // The quotes inside the value check that a template containing them comes back from the file
  // unchanged.
  s.decoders[Decoder::Wv] = "i \"%s\" -o %d";
  // Window places are not range checked on loading, so a negative one and a very large one must
  // both survive.
  s.mainLeft = -30;
  s.mainTop = 2000;
  // Text outside ASCII and the trailing slash both have to come back unchanged.
  s.tempFolder = "/var/tmp/Übung/";
  s.eject = false;
  s.quickErase = false;
  s.onTop = true;
  s.language = "German";
  s.scsiPassThrough = true;
  s.closeDisc = false;
  s.cdText = false;
  s.replayGain = true;
  s.replayGainType = 1;
  s.albumAdditionalGain = true;
  // The gains have to stay within -20.0 to 12.0, and the ceiling below within -20.0 to 0.0, or a
  // load would reject them. The track gain of 12.0 sits right on its upper limit, which is still
  // accepted.
  s.albumAdditionalGainValue = "-3.5";
  s.albumHardLimiter = true;
  s.albumDither = false;
  s.albumDitherType = 0;
  s.trackAdditionalGain = true;
  s.trackAdditionalGainValue = "12.0";
  s.trackHardLimiter = true;
  s.trackDither = false;
  s.trackDitherType = 3;
  s.loudness = 2;
  s.untaggedLoudness = 1;
  s.truePeakCeiling = "-2.5";
  s.editorVisible = true;
  s.editorLeft = 5;
  s.editorTop = 6;
  // Must not be below kEditorMinWidth, since a load raises a smaller width to that minimum and the
  // comparison after a round trip would then fail.
  s.editorWidth = 800;
  s.editorHeight = 600;
  s.replace = false;
  s.replaceFrom = ".flac";
  s.replaceTo = ".wv";
  s.caseSensitive = false;
  s.namesOnly = false;
  s.simulate = true;
  return s;
}

// Saving into an empty IniFile leaves nothing but what saveSettings wrote, so the whole text can
// be compared. The count is made up of 29 keys in [Scorch], 15 in [Pre-Processing] and 10 in
// [VIDuzuri]; a new key changes the text and both sizes.
TEST(Settings, DefaultsWriteAll54KeysInWritingOrder) {
  IniFile ini;
  saveSettings(defaultSettings(kTemp), ini);
  EXPECT_EQ(ini.text(), kDefaultFile);
  EXPECT_EQ(settingsReadingOrder().size(), 54u);
  EXPECT_EQ(settingsWritingOrder().size(), 54u);
}

TEST(Settings, ReadingOrderDiffersFromWritingOnlyInOnTopAndQuickErase) {
  const auto& r = settingsReadingOrder();
  const auto& w = settingsWritingOrder();
  std::vector<std::string> readKeys, writeKeys;
  // The section is part of the compared name because Left, Top, Width and Height occur in both
  // [Scorch] and [VIDuzuri].
  for (const auto& k : r) readKeys.push_back(std::string(k.section) + "/" + std::string(k.key));
  for (const auto& k : w) writeKeys.push_back(std::string(k.section) + "/" + std::string(k.key));
  EXPECT_EQ(readKeys[17], "Scorch/Eject");
  EXPECT_EQ(readKeys[18], "Scorch/QuickErase");
  EXPECT_EQ(readKeys[19], "Scorch/OnTop");
  EXPECT_EQ(writeKeys[18], "Scorch/OnTop");
  EXPECT_EQ(writeKeys[19], "Scorch/QuickErase");
  // With this one pair exchanged the two lists must be equal, which proves that no other key
  // differs in place. Counting from 0, Writer is 0, Speed 1, the twelve decoders 2 to 13, Left 14,
  // Top 15, Temp 16 and Eject 17, so the pair sits at 18 and 19.
  std::swap(writeKeys[18], writeKeys[19]);
  EXPECT_EQ(readKeys, writeKeys);
  int booleans = 0, integers = 0;
  for (const auto& k : r) {
    // A comparison adds 1 when it holds and 0 otherwise. 19 booleans and 14 integers leave 21 of
    // the 54 keys for the other kinds, so a key given the wrong kind changes a count.
    booleans += k.kind == SettingKind::Boolean;
    integers += k.kind == SettingKind::Integer;
  }
  EXPECT_EQ(booleans, 19);
  EXPECT_EQ(integers, 14);
}

TEST(Settings, NoFileGivesDefaultsAndAFirstSaveWritesThemAll) {
  ScratchDir dir;
  const std::string path = settingsFilePath(dir.path());
  EXPECT_EQ(path, dir.path() + "/scorch.ini");
  Settings s = startSettings(kTemp);
  const SettingsLoadResult r = loadSettingsFile(path, s, kTemp);
  EXPECT_TRUE(r.invalid.empty());
  EXPECT_FALSE(r.unreadable);
  EXPECT_EQ(test::english(r.message), "");  // a missing file is no fault
  // The start settings hold a different window position, so equality here shows that loading a
  // missing file really puts the defaults in place instead of leaving the object as it was.
  EXPECT_EQ(s, defaultSettings(kTemp));
  EXPECT_EQ(s.mainLeft, 192);
  EXPECT_EQ(s.speed, "16");
  EXPECT_TRUE(s.writer.empty());
  Message error;
  ASSERT_TRUE(saveSettingsFile(s, path, &error)) << error;
  // The same text as the in-memory save gives, so the file path adds nothing of its own.
  EXPECT_EQ(readFile(path), kDefaultFile);
}

TEST(Settings, RoundTrip) {
  const Settings original = everythingChanged();
  IniFile ini;
  saveSettings(original, ini);
  SettingsLoadResult r;
  const Settings back = loaded(ini.text(), &r);
  EXPECT_TRUE(r.invalid.empty()) << test::english(r.message);
  // Compares whole objects, so a field lost or altered on the way is caught without being named
  // here.
  EXPECT_EQ(back, original);

  // The same trip once more through a real file, which also covers the reading and writing of the
  // file itself.
  ScratchDir dir;
  const std::string path = settingsFilePath(dir.path());
  ASSERT_TRUE(saveSettingsFile(original, path));
  Settings fromFile = startSettings(kTemp);
  EXPECT_EQ(loadSettingsFile(path, fromFile, kTemp).message, std::nullopt);
  EXPECT_EQ(fromFile, original);
}

// A file written before the decoders of Monkey's Audio and Shorten went through ffmpeg keeps
// the templates it names, through a load and a save; a file without them gets ffmpeg.
TEST(Settings, OldFilesKeepTheirDecoderTemplates) {
  SettingsLoadResult r;
  const Settings old = loaded("[Scorch]\nApe=mac %s %d -d\nShn=shorten -x %s %d\n", &r);
  EXPECT_EQ(old.decoders[Decoder::Ape], "mac %s %d -d");
  EXPECT_EQ(old.decoders[Decoder::Shn], "shorten -x %s %d");
  // Alac is not named in the text, so it gets its default without disturbing the two templates
  // that are.
  EXPECT_EQ(old.decoders[Decoder::Alac], defaultSettings(kTemp).decoders[Decoder::Alac]);
  IniFile ini;
  saveSettings(old, ini);
  EXPECT_NE(ini.text().find("Ape=mac %s %d -d\n"), std::string::npos);
  // rfind with start position 0 can match at the very beginning or not at all, so a result of 0
  // means that the template starts with "ffmpeg ".
  EXPECT_EQ(loaded("[Scorch]\n", &r).decoders[Decoder::Ape].rfind("ffmpeg ", 0), 0u);
  // Each default decoder names the Debian package its program comes in; OptimFROG has none.
  for (const Decoder d : kAllDecoders) EXPECT_EQ(defaultDecoderPackage(d).empty(), d == Decoder::Ofr);
}

// A key that is present but empty is a fault for a boolean, unlike a key that is missing, which
// quietly gets its default. The values around Eject differ from their defaults, so they prove that
// they were read.
TEST(Settings, EmptyEjectIsReportedAndTheLoadGoesOn) {
  SettingsLoadResult r;
  const Settings s = loaded(
      "[Scorch]\nWriter=/dev/sr0\nSpeed=8\nLeft=10\nTemp=/x/\nEject=\nQuickErase=False\nLanguage=German\n"
      "[VIDuzuri]\nLeft=3\nVisible=True\n",
      &r);
  // Comparing the whole list also proves that nothing else was reported.
  EXPECT_EQ(r.invalid, (std::vector<InvalidSetting>{{"Scorch", "Eject", "'' is not a valid boolean value"}}));
  EXPECT_FALSE(r.unreadable);
  // Everything before Eject was read...
  EXPECT_EQ(s.writer, "/dev/sr0");
  EXPECT_EQ(s.speed, "8");
  EXPECT_EQ(s.mainLeft, 10);
  EXPECT_EQ(s.tempFolder, "/x/");
  // ...eject has its default...
  EXPECT_EQ(s.eject, defaultSettings(kTemp).eject);
  // ...and everything after it was read too.
  EXPECT_EQ(s.quickErase, false);
  EXPECT_EQ(s.language, "German");
  // Left occurs in two sections of this text, with 10 for the main window and 3 here, so a mix-up
  // of the sections would show.
  EXPECT_EQ(s.editorLeft, 3);
  EXPECT_EQ(s.editorVisible, true);
}

TEST(Settings, EveryInvalidValueIsReportedAndGetsItsDefault) {
  SettingsLoadResult r;
  const Settings s =
      loaded("[Scorch]\nLeft=abc\nTemp=/x/\nEject=Maybe\nOnTop=True\n[VIDuzuri]\nLeft=3\nHeight=5.5\n", &r);
  // The reports come in reading order. 5.5 is refused as an integer rather than rounded or cut to
  // 5.
  EXPECT_EQ(r.invalid, (std::vector<InvalidSetting>{{"Scorch", "Left", "'abc' is not a valid integer value"},
                                                    {"Scorch", "Eject", "'Maybe' is not a valid boolean value"},
                                                    {"VIDuzuri", "Height", "'5.5' is not a valid integer value"}}));
  const Settings defaults = defaultSettings(kTemp);
  EXPECT_EQ(s.mainLeft, defaults.mainLeft);  // the default, not the window's start position 218
  EXPECT_EQ(s.eject, defaults.eject);
  EXPECT_EQ(s.editorHeight, defaults.editorHeight);
  EXPECT_EQ(s.tempFolder, "/x/");
  EXPECT_TRUE(s.onTop);
  EXPECT_EQ(s.editorLeft, 3);

  EXPECT_EQ(test::english(invalidSettingsMessage("/home/u/scorch.ini", r.invalid)),
            "Some settings in \"/home/u/scorch.ini\" are not valid and were set to their defaults:\n"
            "[Scorch] Left: 'abc' is not a valid integer value\n"
            "[Scorch] Eject: 'Maybe' is not a valid boolean value\n"
            "[VIDuzuri] Height: '5.5' is not a valid integer value");
  // An empty list gives no message at all, not a heading without lines, so a caller can test the
  // result to decide whether there is something to show.
  EXPECT_EQ(invalidSettingsMessage("/home/u/scorch.ini", {}), std::nullopt);
}

// An invalid value early in the file costs the user none of the settings after it: they
// load, and a save writes them back unchanged.
TEST(Settings, AnInvalidValueLosesNoLaterSettingOverASave) {
  const Settings changed = everythingChanged();
  IniFile written;
  saveSettings(changed, written);
  // Both faults are put into an otherwise complete file, one early and one in a later section, so
  // that plenty of settings follow the first and some follow the second.
  written.write("Scorch", "Eject", "Maybe");
  written.write("Pre-Processing", "ReplayGainType", "one");
  ScratchDir dir;
  const std::string path = settingsFilePath(dir.path());
  writeFile(path, written.text());

  Settings s = startSettings(kTemp);
  const SettingsLoadResult r = loadSettingsFile(path, s, kTemp);
  EXPECT_FALSE(r.unreadable);
  ASSERT_EQ(r.invalid.size(), 2u);
  // The file-level load builds its message from the path and the list, so it must match what the
  // message function gives for the same two.
  EXPECT_EQ(r.message, invalidSettingsMessage(path, r.invalid));
  EXPECT_NE(test::english(r.message).find(path), std::string::npos);
  EXPECT_NE(test::english(r.message).find("[Scorch] Eject: 'Maybe' is not a valid boolean value"), std::string::npos);
  EXPECT_NE(test::english(r.message).find("[Pre-Processing] ReplayGainType: 'one' is not a valid integer value"),
            std::string::npos);

  // What should be left after the load: the changed settings, with just the two damaged keys back
  // at their defaults.
  Settings expected = changed;
  expected.eject = defaultSettings(kTemp).eject;
  expected.replayGainType = defaultSettings(kTemp).replayGainType;
  EXPECT_EQ(s, expected);

  Message error;
  ASSERT_TRUE(saveSettingsFile(s, path, &error)) << error;
  // The save replaced the bad texts with the defaults, so a second load has nothing to report. The
  // user is told about the fault once and not at every start.
  Settings again = startSettings(kTemp);
  const SettingsLoadResult second = loadSettingsFile(path, again, kTemp);
  EXPECT_TRUE(second.invalid.empty());
  EXPECT_EQ(second.message, std::nullopt);
  EXPECT_EQ(again, expected);
}

// A settings file that is there but cannot be read is reported, the defaults are used,
// and a save leaves it as it is.
TEST(Settings, AnUnreadableFileIsReportedAndNeverSavedOver) {
  ScratchDir dir;
  struct Case {
    const char* name;
    // Puts something at the settings path that is not a regular file. The return type is void
    // because a GoogleTest ASSERT can be used only in a function returning void; a failed one
    // leaves just the lambda.
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "Is a directory"},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "Not a regular file"},
  };
  for (const Case& c : cases) {
    // settingsFilePath gives the same file name in any folder, so the two cases need folders of
    // their own.
    const std::string folder = dir.file(c.name);
    fs::create_directory(folder);
    const std::string path = settingsFilePath(folder);
    c.make(path);
    Settings s = startSettings(kTemp);
    // A plain blocking open of a pipe for reading waits for a writer, and there is none here. A
    // load that opened the path that way before looking at its type would hang the test instead of
    // failing it.
    const SettingsLoadResult r = loadSettingsFile(path, s, kTemp);
    EXPECT_TRUE(r.unreadable) << c.name;
    EXPECT_TRUE(r.invalid.empty()) << c.name;
    EXPECT_EQ(r.message, unreadableSettingsMessage(path, c.reason)) << c.name;
    EXPECT_EQ(s, defaultSettings(kTemp)) << c.name;
    Message error;
    // The save has to make its own check: it is given just the settings and the path, not the
    // result of the failed load, and must still refuse with the same message.
    EXPECT_FALSE(saveSettingsFile(s, path, &error)) << c.name;
    EXPECT_EQ(error, unreadableSettingsMessage(path, c.reason)) << c.name;
    // The folder or the pipe must still be there, which shows that the save did not swap it for a
    // new file. The name is compared through std::string because two char pointers would compare
    // addresses, not text.
    EXPECT_EQ(fs::status(path).type(),
              c.name == std::string("folder") ? fs::file_type::directory : fs::file_type::fifo);
  }
  EXPECT_EQ(test::english(unreadableSettingsMessage("/p/scorch.ini", "Permission denied")),
            "Cannot read the settings file \"/p/scorch.ini\" (Permission denied). Scorch runs with the default "
            "settings and leaves the file as it is.");
}

TEST(Settings, AFileWithoutReadPermissionIsNotSavedOver) {
  ScratchDir dir;
  const std::string folder = dir.file("program");
  fs::create_directory(folder);
  const std::string path = settingsFilePath(folder);
  // Both values differ from the defaults, so a load that got at the contents after all would fail
  // the comparison with the defaults below.
  writeFile(path, "[Scorch]\nSpeed=8\nLanguage=German\n");
  ::chmod(path.c_str(), 0000);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(folder.c_str(), 0777);  // the folder would let the file be replaced
  // Root is not held back by permission bits, so the load and the save have to run without its
  // rights. The checks are folded into one bool, false at the first deviation, and that bool is
  // judged after the permissions are restored.
  const bool refused = runUnprivileged([&] {
    Settings s = startSettings(kTemp);
    const SettingsLoadResult r = loadSettingsFile(path, s, kTemp);
    if (!r.unreadable || r.message != unreadableSettingsMessage(path, "Permission denied")) return false;
    if (!(s == defaultSettings(kTemp))) return false;
    Message error;
    // The save must fail with the very message of the load, not with a general write error.
    return !saveSettingsFile(s, path, &error) && error == r.message;
  });
  ::chmod(folder.c_str(), 0755);
  ::chmod(path.c_str(), 0644);
  EXPECT_TRUE(refused);
  // Can be read again because the mode was put back to 0644 just before; the text has to be the
  // original byte for byte.
  EXPECT_EQ(readFile(path), "[Scorch]\nSpeed=8\nLanguage=German\n");
}

// The words True and False count in any mix of upper and lower case; other text has to be a
// complete decimal number, where zero in any spelling is false and the rest is true. So "-0" and
// "0.0" are false, while ".5" and "1e3" are true. Abbreviations, hexadecimal and unfinished
// numbers such as "1e" give no value.
TEST(Settings, BooleanConversions) {
  struct Case {
    const char* text;
    // Empty means that the text cannot be converted, which must stay distinct from false: a load
    // reports the one and accepts the other.
    std::optional<bool> value;
  };
  const Case cases[] = {
      {"True", true}, {"true", true}, {"tRuE", true}, {"False", false}, {"FALSE", false}, {"0", false},  {"1", true},
      {"-1", true},   {"42", true},   {"00", false},  {"0.0", false},   {"2.5", true},    {".5", true},  {"-0", false},
      {"1e3", true},  {"", {}},       {"yes", {}},    {"on", {}},       {"1x", {}},       {"Truee", {}}, {"-", {}},
      {".", {}},      {"1e", {}},     {"0x1", {}},    {"T", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(textToBool(c.text), c.value) << "'" << c.text << "'";
  EXPECT_EQ(boolToText(true), "True");
  EXPECT_EQ(boolToText(false), "False");
  EXPECT_EQ(invalidBooleanMessage("yes"), "'yes' is not a valid boolean value");
}

TEST(Settings, IntegerConversions) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Covers both ends of the 32-bit range and the first number beyond each. 2147483648 must give no
  // value rather than wrap to a negative one. A plus sign and leading zeros are accepted, but the
  // whole text has to be the number, so "12a" is not read as 12.
  const Case cases[] = {
      {"0", 0},
      {"192", 192},
      {"-30", -30},
      {"+7", 7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"99999999999999999999999", {}},
      {"", {}},
      {"-", {}},
      {"1.5", {}},
      {"12a", {}},
      {"True", {}},
      {"1 2", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(textToInt(c.text), c.value) << "'" << c.text << "'";
  EXPECT_EQ(invalidIntegerMessage("12a"), "'12a' is not a valid integer value");
}

TEST(Settings, EjectValuesAreRewrittenAsWords) {
  struct Case {
    const char* stored;
    bool value;
    const char* written;
  };
  const Case cases[] = {{"0", false, "False"}, {"1", true, "True"}, {"tRUE", true, "True"}, {"false", false, "False"}};
  for (const auto& c : cases) {
    const Settings s = loaded(std::string("[Scorch]\nEject=") + c.stored + "\n");
    EXPECT_EQ(s.eject, c.value) << c.stored;
    // The save goes into a file that already holds the key in its old spelling, so this checks the
    // rewriting of an existing line, not the adding of a new one.
    IniFile ini = IniFile::fromText(std::string("[Scorch]\nEject=") + c.stored + "\n");
    saveSettings(s, ini);
    EXPECT_EQ(ini.read("Scorch", "Eject"), c.written);
    // "[Scorch]" and its line end take 9 characters, so offset 9 is the first position after the
    // section header.
    EXPECT_EQ(ini.text().find("Eject="), 9u);  // kept its place at the top of the section
  }
}

TEST(Settings, SpeedSelectsTheMatchingEntryOrIsReported) {
  struct Case {
    const char* file;
    const char* speed;
    bool reported;
  };
  // A speed that is no entry of the list would burn at a speed nobody chose: it is
  // reported, and the default speed is used.
  const Case cases[] = {
      {"[Scorch]\nSpeed=7\n", "16", true},
      {"[Scorch]\nSpeed=24\n", "24", false},
      {"[Scorch]\nSpeed= 52 \n", "52", false},
      {"[Scorch]\nSpeed=\n", "16", true},
      {"[Scorch]\nSpeed=016\n", "16", true},
      {"[Scorch]\nSpeed=16x\n", "16", true},
      {"[Scorch]\n", "16", false},
      {"", "16", false},
  };
  // Speeds are matched as text after the blanks around them are dropped: " 52 " is accepted, but
  // "016" is not, although it equals 16 as a number. An empty value is reported, while a missing
  // key or an empty file gives 16 without a report.
  for (const auto& c : cases) {
    SettingsLoadResult r;
    EXPECT_EQ(loaded(c.file, &r).speed, c.speed) << c.file;
    EXPECT_EQ(r.invalid.size(), c.reported ? 1u : 0u) << c.file;
  }
  // The index counts from 0 in the list 1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 52, so 52
  // is at 13. A text that is not in the list gives -1.
  EXPECT_EQ(speedEntryIndex("1"), 0);
  EXPECT_EQ(speedEntryIndex("52"), 13);
  EXPECT_EQ(speedEntryIndex("7"), -1);
}

// Values outside a setting's list or range are reported once, naming the key, and get
// the key's default, as values that cannot be converted do.
TEST(Settings, ValuesOutsideTheirListsAreReportedAndGetTheirDefaults) {
  struct Case {
    const char* line;  // in [Pre-Processing] unless it names its section
    const char* key;
    const char* reason;  // in English, "" when the value is taken
  };
  // The less obvious rows: 1e1 equals 10 and would be in range, but exponents are not accepted for
  // decibels; a comma is accepted as the decimal sign, as in -0,5; an empty gain is accepted,
  // while an empty ceiling is reported. The limits themselves count as valid, as -20.0 and 64
  // show.
  const Case cases[] = {
      {"[Scorch]\nSpeed=abc", "Speed",
       "'abc' is not one of the values this setting takes (1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 52)"},
      {"ReplayGainType=7", "ReplayGainType", "'7' is not one of the values this setting takes (0 .. 1)"},
      {"ReplayGainType=-1", "ReplayGainType", "'-1' is not one of the values this setting takes (0 .. 1)"},
      {"ReplayGainType=1", "ReplayGainType", ""},
      {"AlbumDitherType=99", "AlbumDitherType", "'99' is not one of the values this setting takes (0 .. 3)"},
      {"TrackDitherType=3", "TrackDitherType", ""},
      {"AlbumAdditionalGainValue=nan", "AlbumAdditionalGainValue",
       "'nan' is not a number of decibels from -20.0 to 12.0"},
      {"TrackAdditionalGainValue=12.5", "TrackAdditionalGainValue",
       "'12.5' is not a number of decibels from -20.0 to 12.0"},
      {"TrackAdditionalGainValue=1e1", "TrackAdditionalGainValue",
       "'1e1' is not a number of decibels from -20.0 to 12.0"},
      {"TrackAdditionalGainValue=-20.0", "TrackAdditionalGainValue", ""},
      {"TrackAdditionalGainValue=", "TrackAdditionalGainValue", ""},  // nothing typed yet
      {"[Scorch]\nDecodeJobs=65", "DecodeJobs", "'65' is not one of the values this setting takes (0 .. 64)"},
      {"[Scorch]\nDecodeJobs=64", "DecodeJobs", ""},
      {"Loudness=2", "Loudness", ""},
      {"Loudness=3", "Loudness", "'3' is not one of the values this setting takes (0 .. 2)"},
      {"UntaggedLoudness=2", "UntaggedLoudness", "'2' is not one of the values this setting takes (0 .. 1)"},
      {"TruePeakCeiling=-0,5", "TruePeakCeiling", ""},
      {"TruePeakCeiling=0.5", "TruePeakCeiling", "'0.5' is not a number of decibels from -20.0 to 0.0"},
      {"TruePeakCeiling=-21", "TruePeakCeiling", "'-21' is not a number of decibels from -20.0 to 0.0"},
      {"TruePeakCeiling=", "TruePeakCeiling", "'' is not a number of decibels from -20.0 to 0.0"},
  };
  const Settings defaults = defaultSettings(kTemp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = c.line;
    // A row without a section gets one in front: "ReplayGainType=7" becomes "[Pre-Processing]" on
    // one line and the key on the next. Rows that start with a bracket already name theirs.
    const std::string file = line[0] == '[' ? line + "\n" : "[Pre-Processing]\n" + line + "\n";
    SettingsLoadResult r;
    const Settings s = loaded(file, &r);
    // An empty reason marks a value that must be accepted; there is no report to look at, so the
    // row ends here.
    if (!*c.reason) {
      EXPECT_TRUE(r.invalid.empty()) << test::english(invalidSettingsMessage("f", r.invalid));
      continue;
    }
    // Has to stop the test on failure, since the lines below use the first element.
    ASSERT_EQ(r.invalid.size(), 1u);
    EXPECT_EQ(r.invalid[0].key, c.key);
    ASSERT_TRUE(r.invalid[0].reason.has_value());
    EXPECT_EQ(test::english(*r.invalid[0].reason), c.reason);
    // The key has its default.
    IniFile ini;
    // Saving both the loaded and the default settings lets the key be compared by its name in the
    // file, without a table from keys to fields. For "ReplayGainType=7" both sides read "0".
    saveSettings(s, ini);
    Settings d = defaults;
    IniFile defaultIni;
    saveSettings(d, defaultIni);
    // Holds because the rows that name their own section all use [Scorch]; a row for [VIDuzuri]
    // would need another case here.
    const std::string section = line[0] == '[' ? "Scorch" : "Pre-Processing";
    EXPECT_EQ(ini.read(section, c.key), defaultIni.read(section, c.key));
  }
  // All of them in one message that names the file, one line each, after any conversion
  // message in reading order.
  SettingsLoadResult r;
  // Mixes list, conversion and range faults. They come out in reading order whatever their kind,
  // so the Speed fault stands before the Eject one.
  loaded("[Scorch]\nSpeed=abc\nEject=Maybe\n[Pre-Processing]\nReplayGainType=7\nAlbumAdditionalGainValue=nan\n", &r);
  EXPECT_EQ(test::english(invalidSettingsMessage("/home/u/scorch.ini", r.invalid)),
            "Some settings in \"/home/u/scorch.ini\" are not valid and were set to their defaults:\n"
            "[Scorch] Speed: 'abc' is not one of the values this setting takes (1, 2, 4, 6, 8, 10, 12, 16, 20, 24, "
            "32, 40, 48, 52)\n"
            "[Scorch] Eject: 'Maybe' is not a valid boolean value\n"
            "[Pre-Processing] ReplayGainType: '7' is not one of the values this setting takes (0 .. 1)\n"
            "[Pre-Processing] AlbumAdditionalGainValue: 'nan' is not a number of decibels from -20.0 to 12.0");
}

TEST(Settings, PlacesAndFoldersAreTakenAsTheyCome) {
  SettingsLoadResult r;
  const Settings s = loaded(
      "[Scorch]\nLeft=-5000\nTop=99999\nTemp=\nWriter=\n"
      "[Pre-Processing]\nTrackDitherType=3\n"
      "[VIDuzuri]\nWidth=100\nHeight=2000\n",
      &r);
  EXPECT_TRUE(r.invalid.empty());
  // A place off every screen is brought onto one when the window opens.
  EXPECT_EQ(s.mainLeft, -5000);
  EXPECT_EQ(s.mainTop, 99999);
  EXPECT_EQ(s.tempFolder, "");  // present and empty: not the default
  EXPECT_EQ(s.trackDitherType, 3);
  // A width of 100 is raised to the minimum without a report, unlike a value outside a list, which
  // is reported and replaced by its default. The height of 2000 is kept.
  EXPECT_EQ(s.editorWidth, kEditorMinWidth);
  EXPECT_EQ(s.editorHeight, 2000);
  IniFile ini;
  saveSettings(s, ini);
  // An empty folder is written back as empty and is not turned into the default by the save.
  EXPECT_EQ(ini.read("Scorch", "Temp"), "");
}

TEST(Settings, MessySettingsFile) {
  // 102400 characters, far beyond the 2047 that a load keeps of a value.
  const std::string big(100 * 1024, 'q');
  const std::string file =
      "garbage before sections\r\n"
      "[Scorch]\r\n"
      "Speed=24\r\n"
      "this line means nothing\r\n"
      "Speed=8\r\n"  // a second Speed: the first wins
      "Mp3=" +
      big +
      "\r\n"
      "[VIDuzuri\r\n"  // unterminated: the keys after it stay in [Scorch]
      "eject=0\r\n"
      "[scorch]\r\n"
      "OnTop=True\r\n"  // in a second [Scorch] section: not seen
      "[Pre-Processing]\r\n"
      "ReplayGain=1\r\n"
      "[VIDuzuri]\r\n"
      "Visible=true\r\n"
      "Width=500\r\n";
  SettingsLoadResult r;
  const Settings s = loaded(file, &r);
  EXPECT_TRUE(r.invalid.empty()) << test::english(r.message);
  // Neither the second Speed nor the default of 16, so the value can have come only from the first
  // line.
  EXPECT_EQ(s.speed, "24");
  EXPECT_EQ(s.decoders[Decoder::Mp3], std::string(2047, 'q'));
  // The key is written in lower case and stands after the broken header. As Eject is True by
  // default, false shows that it was found in [Scorch] and that case does not matter for key
  // names.
  EXPECT_FALSE(s.eject);
  EXPECT_FALSE(s.onTop);
  EXPECT_TRUE(s.replayGain);
  EXPECT_TRUE(s.editorVisible);
  EXPECT_EQ(s.editorWidth, 500);

  // Saves over the same messy text, as a program start followed by a save would do.
  IniFile ini = IniFile::fromText(file);
  saveSettings(s, ini);
  const std::string out = ini.text();
  // Foreign lines stay, line ends stay CR LF, and every key is readable again.
  EXPECT_NE(out.find("garbage before sections\r\n"), std::string::npos);
  EXPECT_NE(out.find("this line means nothing\r\n"), std::string::npos);
  EXPECT_NE(out.find("[VIDuzuri\r\n"), std::string::npos);
  // A doubled carriage return would mean that a line end was added to a line that still had its
  // own.
  EXPECT_EQ(out.find("\r\r"), std::string::npos);
  // The save wrote the shortened Mp3 value over the long one, so the full run is gone.
  EXPECT_EQ(out.find(big), std::string::npos);
  // The final proof: the cleaned-up text gives the same settings as the messy one did.
  EXPECT_EQ(loaded(out), s);
}

TEST(Settings, KeysAlreadyInTheFileKeepTheirPlace) {
  IniFile ini = IniFile::fromText("[VIDuzuri]\nPaths=False\n\n[Scorch]\nLanguage=German\n");
  saveSettings(defaultSettings(kTemp), ini);
  const std::string out = ini.text();
  // Paths keeps its line and just changes its value; keys missing from the section follow after it
  // in writing order, starting with Visible. rfind from position 0 ties the match to the start of
  // the text.
  EXPECT_EQ(out.rfind("[VIDuzuri]\nPaths=True\nVisible=False\n", 0), 0u);
  // The same happens in [Scorch], where Language stays first and Writer follows. [Pre-Processing]
  // was not in the file and comes after the sections that were.
  EXPECT_LT(out.find("[Scorch]\nLanguage=English\nWriter=\n"), out.find("[Pre-Processing]"));
}

// The file itself can be read, so the save gets past the check for unreadable files and must fail
// on the folder, in which a process without special rights can neither create nor rename a file.
// The message is therefore the general one about writing.
TEST(Settings, ReadOnlyFolderReportsAndKeepsTheOldFile) {
  ScratchDir dir;
  const std::string folder = dir.file("program");
  fs::create_directory(folder);
  const std::string path = settingsFilePath(folder);
  writeFile(path, "[Scorch]\nSpeed=8\nLanguage=German\n");
  ::chmod(path.c_str(), 0644);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  const bool reported = runUnprivileged([&] {
    Settings s = defaultSettings(kTemp);
    s.speed = "52";
    Message error;
    return !saveSettingsFile(s, path, &error) && test::english(error) == "Unable to write to " + path;
  });
  ::chmod(folder.c_str(), 0755);
  EXPECT_TRUE(reported);
  // Loading after the failed save shows that the old file was neither shortened nor partly
  // overwritten.
  Settings next = startSettings(kTemp);
  EXPECT_EQ(loadSettingsFile(path, next, kTemp).message, std::nullopt);
  EXPECT_EQ(next.speed, "8");
  EXPECT_EQ(next.language, "German");
}

TEST(Settings, DecoderDefaultsResetOnlyTheTemplates) {
  SettingsModel model(kTemp);
  model.replace(everythingChanged());
  model.restoreDefaultDecoders();
  const Settings& s = model.values();
  const Settings d = defaultSettings(kTemp);
  EXPECT_EQ(s.decoders[Decoder::Aac], d.decoders[Decoder::Aac]);
  // Written out as text, so these lines would also fail if the default templates themselves were
  // changed.
  EXPECT_EQ(s.decoders[Decoder::Wv], "wvunpack -y %s -o %d");
  EXPECT_EQ(s.decoders[Decoder::Mpc], "mpcdec %s %d");
  EXPECT_EQ(s.speed, "52");
  EXPECT_EQ(s.tempFolder, "/var/tmp/Übung/");
}

// What the model tells its observers, in order.
struct SettingsRecord final : SettingsObserver {
  // A field is named either by a pointer to a member of Settings or by a Decoder, since the
  // templates share one member. One list for both kinds keeps the order in which they were told.
  std::vector<SettingField> changed;
  int replaced = 0;
  void settingChanged(const SettingField& field) override { changed.push_back(field); }
  void settingsReplaced() override { ++replaced; }
};

TEST(SettingsModel, StartsAtTheDefaultsAndTellsEveryChange) {
  // A folder other than kTemp shows that the constructor's argument reaches both the values and
  // the defaults.
  SettingsModel model("/tmp/system/");
  EXPECT_EQ(model.values(), defaultSettings("/tmp/system/"));
  EXPECT_EQ(model.defaults().tempFolder, "/tmp/system/");
  SettingsRecord record;
  // The model is given an address, so the record has to stay alive as long as it is registered and
  // changes are made.
  model.addObserver(&record);

  model.set(&Settings::speed, "24");
  model.set(&Settings::speed, "24");  // the same value: nothing to tell
  model.set(&Settings::eject, false);
  model.set(&Settings::albumDitherType, 3);
  model.setDecoder(Decoder::Flac, "flac -d %s %d");
  model.setDecoder(Decoder::Flac, "flac -d %s %d");
  // Six calls but four entries: setting speed and the Flac template a second time to the same text
  // is not announced.
  EXPECT_EQ(record.changed,
            (std::vector<SettingField>{&Settings::speed, &Settings::eject, &Settings::albumDitherType, Decoder::Flac}));
  EXPECT_EQ(model.values().speed, "24");
  EXPECT_FALSE(model.values().eject);
  EXPECT_EQ(model.values().decoders[Decoder::Flac], "flac -d %s %d");
  EXPECT_EQ(record.replaced, 0);

  // Replacing the settings is announced once as a whole and not field by field; the count of 4 at
  // the end of the test confirms that no single changes were added.
  model.replace(everythingChanged());
  EXPECT_EQ(record.replaced, 1);
  EXPECT_EQ(model.values(), everythingChanged());
  EXPECT_EQ(model.defaults(), defaultSettings("/tmp/system/"));  // the defaults stay

  model.removeObserver(&record);
  // "4" differs from the current "52", so a record that was still registered would have grown to 5
  // entries.
  model.set(&Settings::speed, "4");
  EXPECT_EQ(record.changed.size(), 4u);
}

TEST(SettingsModel, GainDefaultsResetBothGroupsAndNothingElse) {
  SettingsModel model(kTemp);
  model.replace(everythingChanged());
  // Done before the observer is added, so this change itself is not recorded.
  model.set(&Settings::trackDitherType, 2);  // already at its default: not told again
  SettingsRecord record;
  model.addObserver(&record);
  model.restoreDefaultGains();
  const Settings& s = model.values();
  const Settings d = defaultSettings(kTemp);
  // Pointers to members let one loop compare the same flag in both objects.
  for (bool Settings::*flag : {&Settings::albumAdditionalGain, &Settings::albumHardLimiter, &Settings::albumDither,
                               &Settings::trackAdditionalGain, &Settings::trackHardLimiter, &Settings::trackDither})
    EXPECT_EQ(s.*flag, d.*flag);
  EXPECT_EQ(s.albumAdditionalGainValue, "0.0");
  EXPECT_EQ(s.trackAdditionalGainValue, "0.0");
  EXPECT_EQ(s.albumDitherType, 2);
  EXPECT_EQ(s.trackDitherType, 2);
  EXPECT_FALSE(s.albumAdditionalGain);
  EXPECT_TRUE(s.albumDither);
  // The page's loudness choices too.
  EXPECT_EQ(s.loudness, 0);
  EXPECT_EQ(s.untaggedLoudness, 0);
  EXPECT_EQ(s.truePeakCeiling, "-1.0");
  // The reset covers 13 fields: six flags, two gain values, two dither types and three loudness
  // settings. trackDitherType already stood at 2, which leaves 12 to announce.
  EXPECT_EQ(record.changed.size(), 12u);
  // The rest is as it was.
  EXPECT_TRUE(s.replayGain);
  EXPECT_EQ(s.replayGainType, 1);
  EXPECT_EQ(s.speed, "52");
  EXPECT_EQ(s.decoders[Decoder::Aac], "a %s %d");
}

TEST(SettingsModel, LoadsAndSavesItsFile) {
  ScratchDir dir;
  const std::string path = settingsFilePath(dir.path());
  writeFile(path, "[Scorch]\nSpeed=8\nEject=Maybe\nMp3=lame -S --decode %s %d\n");
  SettingsModel model(kTemp);
  SettingsRecord record;
  model.addObserver(&record);
  // Loading through the model replaces its settings in one step, even when a value was invalid, so
  // the observer is told once.
  const SettingsLoadResult r = model.load(path);
  EXPECT_EQ(r.message, invalidSettingsMessage(path, {{"Scorch", "Eject", "'Maybe' is not a valid boolean value"}}));
  EXPECT_EQ(record.replaced, 1);
  EXPECT_EQ(model.values().speed, "8");
  // The default, taken in place of the rejected "Maybe".
  EXPECT_TRUE(model.values().eject);
  EXPECT_EQ(model.values().decoders[Decoder::Mp3], "lame -S --decode %s %d");
  model.set(&Settings::speed, "32");
  Message error;
  ASSERT_TRUE(model.save(path, &error)) << error;
  Settings back = defaultSettings(kTemp);
  // No message this time, because the save wrote True over the invalid Eject value.
  EXPECT_EQ(loadSettingsFile(path, back, kTemp).message, std::nullopt);
  EXPECT_EQ(back, model.values());
}

}  // namespace
}  // namespace scorch
