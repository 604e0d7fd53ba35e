// Command lines of the outside tools. A command is kept as its words (program first) and is
// started without a shell, so no character of a file name can add, remove or change an
// argument. The one-string form is kept beside the words for display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scorch {

struct ToolCommand {
  // The program (named without a folder, or by a path) and then its arguments.
  std::vector<std::string> words;
  // The whole command line as one text, for showing to the user.
  std::string displayText;

  // The first word; empty for an empty command.
  std::string program() const { return words.empty() ? std::string() : words.front(); }
  std::vector<std::string> arguments() const {
    return words.empty() ? std::vector<std::string>() : std::vector<std::string>(words.begin() + 1, words.end());
  }
};

// Splits a command template into words: blanks (spaces and tabs) separate words, double
// quotes group blanks into a word and are removed ("" alone gives an empty word).
std::vector<std::string> splitCommandTemplate(std::string_view commandTemplate);

// A decoder command from its template: the template is split into words first; then the
// first "%s" is replaced by `source` without leading and trailing blanks, and the first
// "%d" of the template by `wav`, inside the words. Both replacements are case-sensitive and
// happen once; a template without the placeholder keeps its text. A "%d" inside the source
// path is never taken for the template's. The display text is the template with the paths
// put in double quotes: ... "source" ... "wav" ...
ToolCommand decoderCommand(std::string_view commandTemplate, std::string_view source, std::string_view wav);

// Leading and trailing blanks (spaces and control characters) removed.
std::string trimBlanks(std::string_view text);

}  // namespace scorch
