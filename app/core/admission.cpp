// The admission routines of the compressed formats.
#include "app/core/intake.h"

namespace scorch {

void Intake::AddOgg(const std::string&, const std::string&) {}
void Intake::AddFlac(const std::string&, const std::string&) {}
void Intake::AddApe(const std::string&, const std::string&) {}
void Intake::AddOfr(const std::string&, const std::string&) {}
void Intake::AddShn(const std::string&, const std::string&) {}
void Intake::AddWv(const std::string&, const std::string&) {}
void Intake::AddAac(const std::string&, const std::string&) {}
void Intake::AddMp4(const std::string&, const std::string&) {}
void Intake::AddMpc(const std::string&, const std::string&) {}
void Intake::AddMp3(const std::string&, const std::string&) {}

}  // namespace scorch
