// SPDX-License-Identifier: GPL-2.0-or-later
// scorch-settings-manual PAGE OUT: copies the man page source PAGE to OUT with the list of
// the scorch.ini keys between its marker lines made afresh from the table of keys. The
// build runs it on scorch(1); run with PAGE and OUT both data/scorch.1 it brings the copy
// in the source tree up to date. A key without a description is listed all the same and
// named on standard error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "settings/model/settingsmanual.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: scorch-settings-manual PAGE OUT\n";
    return 2;
  }
  const std::string pagePath = argv[1], outPath = argv[2];
  std::ifstream in(pagePath, std::ios::binary);
  if (!in) {
    std::cerr << "scorch-settings-manual: cannot read " << pagePath << "\n";
    return 1;
  }
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::optional<std::string> made = scorch::withSettingsManual(page);
  if (!made) {
    std::cerr << "scorch-settings-manual: " << pagePath << " lacks the lines\n"
              << scorch::kManualKeysBegin << "\n"
              << scorch::kManualKeysEnd << "\n"
              << "(once each) between which the keys of scorch.ini go\n";
    return 1;
  }
  for (const std::string& key : scorch::undescribedSettings())
    std::cerr << "scorch-settings-manual: " << key << " has no description in settings/model/settingsmanual.cpp\n";
  const std::string temporary = outPath + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << *made;
    out.close();
    if (!out) {
      std::cerr << "scorch-settings-manual: cannot write " << temporary << "\n";
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), outPath.c_str()) != 0) {
    std::cerr << "scorch-settings-manual: cannot rename " << temporary << " to " << outPath << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
