/*
 * Builds the job folder's path afresh on each call: a TempFolder of "/a" gives "/a/scorch_temp/".
 */
#include "app/core/appstate.h"

#include "platform/model/paths.h"

namespace scorch {

std::string AppState::jobDirectory() const {
  const std::string& base = TempFolder.empty() ? SystemTempPath : TempFolder;
  return withTrailingSlash(base) + "scorch_temp/";
}

}  // namespace scorch
