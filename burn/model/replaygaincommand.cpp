#include "burn/model/replaygaincommand.h"

#include <algorithm>

#include "platform/model/paths.h"
#include "runner/model/outputlines.h"
#include "tools/model/extragain.h"

namespace scorch {

namespace {
bool lessIgnoringCase(const std::string& a, const std::string& b) { return lowerAscii(a) < lowerAscii(b); }
bool sameIgnoringCase(const std::string& a, const std::string& b) { return lowerAscii(a) == lowerAscii(b); }
}  // namespace

std::vector<std::string> gainFileList(const std::vector<std::string>& wavFiles) {
  std::vector<std::string> files;
  files.reserve(wavFiles.size());
  for (const std::string& file : wavFiles) files.push_back(trimBlanks(file));
  std::stable_sort(files.begin(), files.end(), lessIgnoringCase);
  files.erase(std::unique(files.begin(), files.end(), sameIgnoringCase), files.end());
  return files;
}

ToolCommand wavegainCommand(bool album, const GainOptions& options, const std::vector<std::string>& wavFiles) {
  return wavegainCommand(album, options, wavFiles, GainChoices{});
}

ToolCommand wavegainCommand(bool album, const GainOptions& options, const std::vector<std::string>& wavFiles,
                            const GainChoices& choices) {
  ToolCommand command;
  command.words = {"wavegain", album ? "-a" : "-r", "-y"};
  std::string display = std::string("wavegain ") + (album ? "-a" : "-r") + " -y ";
  if (choices.ebuR128) {
    command.words.push_back("-e");
    display += "-e ";
  }
  double ceiling = kDefaultTruePeakCeilingDb;
  if (!choices.truePeakCeiling.empty() &&
      (!parseDecibels(choices.truePeakCeiling, ceiling) || ceiling != kDefaultTruePeakCeilingDb)) {
    // One word whatever it holds, as the additional gain.
    command.words.insert(command.words.end(), {"-c", choices.truePeakCeiling});
    display += "-c " + choices.truePeakCeiling + " ";
  }
  if (!choices.gainList.empty()) {
    command.words.insert(command.words.end(), {"-l", choices.gainList});
    display += "-l \"" + choices.gainList + "\" ";
  }
  if (options.dither) {
    const std::string type = std::to_string(options.ditherType + 1);
    command.words.insert(command.words.end(), {"-d", type});
    display += "-d " + type + " ";
  }
  if (options.additionalGain) {
    // One word whatever it holds: the tool judges the number, no text can add an option.
    command.words.insert(command.words.end(), {"-g", options.gainText});
    display += "-g " + options.gainText + " ";
  }
  if (options.hardLimiter) {
    command.words.push_back("-t");
    display += "-t";
  }
  for (const std::string& file : gainFileList(wavFiles)) {
    command.words.push_back(file);
    display += " \"" + file + "\"";
  }
  command.displayText = std::move(display);
  return command;
}

bool isShownGainLine(std::string_view line) {
  return line.find("Recommended") != std::string_view::npos || line.find("WaveGain") != std::string_view::npos;
}

std::string shownGainLine(std::string_view line) { return trimBlanks(collapseSpaces(std::string(line))); }

}  // namespace scorch
