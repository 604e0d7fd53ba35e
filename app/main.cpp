// Program entry: the command-line listing, or the windows.
#include <QApplication>
#include <QCoreApplication>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/core/listing.h"
#include "app/gui/program.h"

int main(int argc, char* argv[]) {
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
