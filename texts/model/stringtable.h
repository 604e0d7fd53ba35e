// The numbered string table: the built-in English texts (kTextCount of them), of which a
// language file can replace any leading run.
//
// A language file is a text file "NAME.lng" in the language folder. Every line that
// begins with a digit is an entry; all other lines are comments. The entries are sorted
// as text without regard to letter case, and the entry at sorted position k supplies
// string k, its first four characters (a three-digit number and a separator) dropped.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "texts/model/message.h"
#include "texts/model/textid.h"

namespace scorch {

class StringTable {
 public:
  static constexpr int kTextCount = 334;
  // What a "|" becomes in the two multi-line hints (strings 72 and 107), and the line
  // break inside the built-in texts.
  static constexpr std::string_view kLineBreak = "\r\n";

  // Compares two texts: negative, zero or positive. The default compares without regard
  // to letter case; the program may install the user's locale collation instead.
  using Compare = std::function<int(std::string_view, std::string_view)>;

  StringTable();

  // The built-in texts, indexed 0 to kTextCount - 1.
  std::vector<std::string> defaultTexts;
  // The entry lines of the current language file, filtered and sorted; empty when no
  // language file is in use.
  std::vector<std::string> loadedTexts;

  // String n in the current language: line n of loadedTexts without its first four
  // characters when the file has that many entries, else the built-in text. In strings
  // 72 and 107 every "|" becomes a line break. An index outside 0..kTextCount - 1 that no loaded
  // line covers gives an empty text.
  std::string text(int n) const;
  // The same by name; what the program uses.
  std::string text(TextId id) const { return text(static_cast<int>(id)); }
  // The same with "%1", "%2", ... replaced by the values in order (file names, counts).
  std::string text(TextId id, std::initializer_list<std::string_view> values) const;
  // A message put into words: its text with its values and parts filled in, then its detail.
  std::string text(const Message& message) const;

  // Refills loadedTexts from languageFolder/languageName.lng. A missing or unreadable
  // file empties loadedTexts (the built-in texts rule) and gives false.
  bool loadLanguageFile(const std::string& languageFolder, const std::string& languageName);
  // The same from bytes in memory.
  void loadLanguageText(std::string_view bytes);

  void setCompare(Compare compare);

  // The names of the "*.lng" files in the folder (without the extension), sorted without
  // regard to letter case; empty when the folder is missing or holds none.
  static std::vector<std::string> languageNames(const std::string& languageFolder, const Compare& compare = {});

  // The settings dialog's language list: the files' names, enabled; or the single entry
  // "English", disabled, when there are none. `selected` is the entry equal to
  // `languageName` (letter case counts), else 0.
  struct LanguageChoices {
    std::vector<std::string> entries;
    bool enabled = false;
    int selected = 0;
  };
  static LanguageChoices languageChoices(const std::string& languageFolder, const std::string& languageName,
                                         const Compare& compare = {});

  static std::string languageFilePath(const std::string& languageFolder, const std::string& languageName);
  // The language's name in its own words (string 0 of its file, "Deutsch" for German), so a
  // list of languages reads for whoever needs it; the file's name when the file has none.
  static std::string ownLanguageName(const std::string& languageFolder, const std::string& languageName);

  // Case-blind comparison of UTF-8 texts (ASCII letters folded).
  static int compareCaseless(std::string_view a, std::string_view b);

  // The built-in texts.
  static const std::array<std::string_view, kTextCount>& builtInTexts();

 private:
  Compare compare_;
};

}  // namespace scorch
