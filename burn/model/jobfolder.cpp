#include "burn/model/jobfolder.h"

#include <filesystem>
#include <system_error>

namespace scorch {

namespace fs = std::filesystem;

void deleteJobFiles(const std::string& jobDirectory) {
  std::error_code ec;
  const fs::path dir(jobDirectory);
  if (!fs::is_directory(dir, ec)) return;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
  }
}

}  // namespace scorch
