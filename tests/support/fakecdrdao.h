// The stand-in cdrdao (tests/support/fake-cdrdao) for tests that drive a CD writer.
#pragma once

#include <string>
#include <vector>

namespace scorch::test {

// Copies the stand-in into `folder` as an executable named "cdrdao" and returns its path.
// With `folder` as SCORCH_HOME the tool lookup finds it before the real cdrdao.
std::string installFakeCdrdao(const std::string& folder);

// Links the ReplayGain tool this build made into `folder` as "wavegain", where the tool
// lookup finds it when `folder` is SCORCH_HOME. Returns its path there.
std::string installWavegain(const std::string& folder);

// The calls a stand-in logged to FAKE_CDRDAO_LOG: the arguments of each call.
std::vector<std::vector<std::string>> fakeCdrdaoCalls(const std::string& logPath);

}  // namespace scorch::test
