#include "import/core/cueimport.h"

#include "app/core/intake.h"

namespace scorch {

void ImportCueSheet(Intake&, const std::string&) {}

}  // namespace scorch
