// Playlist import (M3U, PLS, FPL): every listed path goes back to DispatchFile. Dropped web
// pages are renamed after their titles.
#pragma once

#include <string>

namespace scorch {

class Intake;

void ImportM3u(Intake& intake, const std::string& path);
void ImportPls(Intake& intake, const std::string& path);
void ImportFpl(Intake& intake, const std::string& path);
void RenameWebPage(const std::string& path);

}  // namespace scorch
