#include "runner/model/toolcommand.h"

#include <optional>
#include <utility>

namespace scorch {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where a placeholder sits: the word and the offset inside it.
struct Spot {
  std::size_t word = 0;
  std::size_t offset = 0;
};

std::optional<Spot> findIn(const std::vector<std::string>& words, std::string_view placeholder) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t at = words[i].find(placeholder);
    if (at != std::string::npos) return Spot{i, at};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> splitCommandTemplate(std::string_view commandTemplate) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : commandTemplate) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (isBlank(c) && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::string trimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

ToolCommand decoderCommand(std::string_view commandTemplate, std::string_view source, std::string_view wav) {
  const std::string trimmedSource = trimBlanks(source);
  ToolCommand command;

  // Both placeholders are found in the template's own words before either is replaced, so
  // a "%d" inside the source path is never taken for the template's. Within one word the
  // later placeholder is replaced first, so the earlier one keeps its offset.
  command.words = splitCommandTemplate(commandTemplate);
  const std::optional<Spot> sourceSpot = findIn(command.words, "%s");
  const std::optional<Spot> wavSpot = findIn(command.words, "%d");
  std::vector<std::pair<Spot, std::string_view>> edits;
  if (sourceSpot) edits.emplace_back(*sourceSpot, trimmedSource);
  if (wavSpot) edits.emplace_back(*wavSpot, wav);
  const auto before = [](const Spot& a, const Spot& b) {
    return a.word < b.word || (a.word == b.word && a.offset < b.offset);
  };
  if (edits.size() == 2 && before(edits[0].first, edits[1].first)) std::swap(edits[0], edits[1]);
  for (const auto& [spot, value] : edits) command.words[spot.word].replace(spot.offset, 2, value);

  // The display text, from the template text itself, the paths in double quotes.
  std::string text(commandTemplate);
  const std::string quotedSource = "\"" + trimmedSource + "\"";
  const std::string quotedWav = "\"" + std::string(wav) + "\"";
  std::vector<std::pair<std::size_t, const std::string*>> textEdits;
  if (const std::size_t at = text.find("%s"); at != std::string::npos) textEdits.emplace_back(at, &quotedSource);
  if (const std::size_t at = text.find("%d"); at != std::string::npos) textEdits.emplace_back(at, &quotedWav);
  if (textEdits.size() == 2 && textEdits[0].first < textEdits[1].first) std::swap(textEdits[0], textEdits[1]);
  for (const auto& [at, value] : textEdits) text.replace(at, 2, *value);
  command.displayText = std::move(text);
  return command;
}

}  // namespace scorch
