#include "app/core/session.h"

#include "platform/model/paths.h"

namespace scorch {

std::string Session::jobDirectory() const {
  const std::string& base = tempFolder.empty() ? systemTempPath : tempFolder;
  return withTrailingSlash(base) + "scorch_temp/";
}

}  // namespace scorch
