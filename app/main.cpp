// Program entry: the command-line listing, or the windows.
#include <QApplication>
#include <QCoreApplication>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/core/listing.h"
#include "burn/core/burncommand.h"
#include "app/gui/program.h"

namespace {

constexpr const char* kUsage =
    "Usage: scorch [CUESHEET]\n"
    "       scorch --list PATH...\n"
    "       scorch --toc PATH...\n"
    "       scorch --burn [--simulate] PATH...\n"
    "\n"
    "Without options Scorch opens its window (and imports the cue sheet named first).\n"
    "PATHs are audio files, cue sheets and playlists, taken in as one drop on the window.\n"
    "  --list      print the disc and its tracks, tab-separated\n"
    "  --toc       decode the tracks and write the TOC file; prints its path\n"
    "  --burn      decode, write the TOC file and write the disc with cdrdao\n"
    "  --simulate  with --burn: let cdrdao simulate the write\n"
    "Settings (decoders, writer, speed, options) come from scorch.ini in the program folder.\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc >= 2 && (std::strcmp(argv[1], "--toc") == 0 || std::strcmp(argv[1], "--burn") == 0)) {
    QCoreApplication app(argc, argv);
    int first = 2;
    scorch::BurnCommand command = std::strcmp(argv[1], "--toc") == 0 ? scorch::BurnCommand::Toc : scorch::BurnCommand::Burn;
    if (command == scorch::BurnCommand::Burn && argc >= 3 && std::strcmp(argv[2], "--simulate") == 0) {
      command = scorch::BurnCommand::Simulate;
      first = 3;
    }
    if (first >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    std::vector<std::string> paths(argv + first, argv + argc);
    return scorch::runBurnCommand(command, paths, std::cout, std::cerr);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> paths(argv + 2, argv + argc);
    return scorch::runListing(paths, std::cout, std::cerr);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Scorch"));
  QApplication::setApplicationDisplayName(QStringLiteral("Scorch"));
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> arguments(argv, argv + argc);
  int rc = 0;
  {
    scorch::ScorchProgram program(std::move(arguments));
    rc = program.exec();
  }
  return rc;
}
