#include "burn/model/jobfolder.h"

#include <filesystem>
#include <system_error>

#include "platform/model/paths.h"

namespace scorch {

namespace fs = std::filesystem;

std::string jobDirectoryIn(const std::string& tempFolder) {
  return withTrailingSlash(tempFolder) + "scorch_temp/";
}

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
