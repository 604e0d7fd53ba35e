// The image of a whole CD that the cue sheet tests play: 5 minutes 30 seconds of silence,
// made once per test suite by sox and compressed by flac.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/testsupport.h"

namespace scorch::test {

// Writes `dir`/CD.flac.
inline void makeCdImage(const ScratchDir& dir) {
  const std::string wav = dir.file("cd.wav");
  ASSERT_EQ(run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "trim", "0", "330"}), 0);
  ASSERT_EQ(run({"flac", "--silent", "-o", dir.file("CD.flac"), wav}), 0);
  std::filesystem::remove(wav);
}

}  // namespace scorch::test
