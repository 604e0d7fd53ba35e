#include "import/core/playlistimport.h"

#include "app/core/intake.h"

namespace scorch {

void ImportM3u(Intake&, const std::string&) {}
void ImportPls(Intake&, const std::string&) {}
void ImportFpl(Intake&, const std::string&) {}
void RenameWebPage(const std::string&) {}

}  // namespace scorch
