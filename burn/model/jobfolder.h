// The job folder the burn decodes into.
#pragma once

#include <string>

namespace scorch {

// The job folder inside a temporary folder: TEMP/scorch_temp/.
std::string jobDirectoryIn(const std::string& tempFolder);

// Deletes every file in the job folder; the folder stays. Files that cannot be deleted
// are left.
void deleteJobFiles(const std::string& jobDirectory);

}  // namespace scorch
