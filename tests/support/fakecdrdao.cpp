#include "tests/support/fakecdrdao.h"

#include <filesystem>
#include <fstream>

namespace scorch::test {

std::string installFakeCdrdao(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(folder) / "cdrdao";
  fs::copy_file(fs::path(SCORCH_SOURCE_DIR) / "tests/support/fake-cdrdao", target,
                fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  return target.string();
}

std::string installWavegain(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(folder) / "wavegain";
  std::error_code ec;
  fs::remove(target, ec);
  fs::create_symlink(fs::path(SCORCH_WAVEGAIN), target);
  return target.string();
}

std::vector<std::vector<std::string>> fakeCdrdaoCalls(const std::string& logPath) {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(logPath);
  std::vector<std::string> call;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      calls.push_back(std::move(call));
      call.clear();
    } else {
      call.push_back(line);
    }
  }
  return calls;
}

}  // namespace scorch::test
