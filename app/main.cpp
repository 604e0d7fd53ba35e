// Program entry: the command-line commands, or the windows.
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <iostream>
#include <string>
#include <vector>

#include "app/core/burncommand.h"
#include "app/core/listing.h"
#include "app/gui/program.h"

#ifndef SCORCH_VERSION
#define SCORCH_VERSION "0.1.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: scorch [PATH...]\n"
    "       scorch --list PATH...\n"
    "       scorch --toc PATH...\n"
    "       scorch --burn [--simulate] PATH...\n"
    "       scorch --burn --copies N PATH...\n"
    "       scorch --image DIR PATH...\n"
    "       scorch --help | --version\n"
    "\n"
    "Without options Scorch opens its window and takes in the files named.\n"
    "PATHs are audio files, cue sheets and playlists, taken in as one drop on the window.\n"
    "  --list      print the disc and its tracks, tab-separated; skipped files on stderr\n"
    "  --toc       decode the tracks and write the TOC file; prints its path\n"
    "  --burn      decode, write the TOC file and write the disc with cdrdao\n"
    "  --simulate  with --burn: let cdrdao simulate the write\n"
    "  --copies N  with --burn: write N discs (1 to 99) from the same files; after each but\n"
    "              the last the tray opens, and Enter goes on with the next blank disc\n"
    "              (the end of the input stops)\n"
    "  --image DIR decode, write the TOC file and, instead of a disc, a disc image in DIR:\n"
    "              NAME.bin (raw CD audio), NAME.cue and NAME.toc (for `cdrdao write NAME.toc`\n"
    "              in DIR), NAME from the disc's artist and title; prints the three paths\n"
    "              and never replaces files of those names\n"
    "  --help      print this text\n"
    "  --version   print the program's version\n"
    "Settings (decoders, writer, speed, options) come from scorch.ini in the program folder.\n";

// The options the windowing toolkit takes for itself; the ones listed with a value take the
// next argument too. They are accepted here and left to QApplication.
const char* const kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",  "qwindowtitle",
    "display",  "geometry",           "style",         "stylesheet", "session",         "qmljsdebugger"};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "sync"};

// The paths among the arguments as the bytes the system gave: a file name need not be
// valid UTF-8, and the text the parser holds for such a name ("caf\xe9" as "caf\uFFFD")
// names no file. The parser's positional arguments come in the order of argv, so each is
// the next argument whose text is the same.
std::vector<std::string> localPaths(const QStringList& positional, int argc, char* argv[]) {
  std::vector<std::string> paths;
  int next = 1;
  for (const QString& a : positional) {
    int at = next;
    while (at < argc && QFile::decodeName(QByteArray(argv[at])) != a) ++at;
    if (at < argc) {
      paths.emplace_back(argv[at]);
      next = at + 1;
    } else {
      paths.push_back(QFile::encodeName(a).toStdString());
    }
  }
  return paths;
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(QByteArray(argv[i]));

  QCommandLineParser parser;
  // "-style fusion" is one option with its value, as the toolkit reads it.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  const QCommandLineOption list(QStringLiteral("list"));
  const QCommandLineOption toc(QStringLiteral("toc"));
  const QCommandLineOption burn(QStringLiteral("burn"));
  const QCommandLineOption simulate(QStringLiteral("simulate"));
  const QCommandLineOption image(QStringLiteral("image"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption copies(QStringLiteral("copies"), QString(), QStringLiteral("N"));
  parser.addOptions({help, version, list, toc, burn, simulate, image, copies});
  for (const char* name : kToolkitValueOptions) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : kToolkitFlags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  if (!parser.parse(arguments)) {
    std::cerr << "scorch: " << parser.errorText().toStdString() << "\n\n" << kUsage;
    return 2;
  }
  if (parser.isSet(help)) {
    std::cout << kUsage;
    return 0;
  }
  if (parser.isSet(version)) {
    std::cout << "Scorch " << SCORCH_VERSION << '\n';
    return 0;
  }
  const int commands =
      int(parser.isSet(list)) + int(parser.isSet(toc)) + int(parser.isSet(burn)) + int(parser.isSet(image));
  if (commands > 1 || (parser.isSet(simulate) && !parser.isSet(burn)) ||
      (parser.isSet(copies) && (!parser.isSet(burn) || parser.isSet(simulate)))) {
    std::cerr << "scorch: --list, --toc, --burn and --image go alone; --simulate and --copies only with --burn, "
                 "not together\n\n"
              << kUsage;
    return 2;
  }
  int copyCount = 1;
  if (parser.isSet(copies)) {
    bool number = false;
    copyCount = parser.value(copies).toInt(&number);
    if (!number || copyCount < 1 || copyCount > 99) {
      std::cerr << "scorch: --copies takes a number from 1 to 99\n\n" << kUsage;
      return 2;
    }
  }
  const std::vector<std::string> paths = localPaths(parser.positionalArguments(), argc, argv);
  if (parser.isSet(image)) {
    if (paths.empty()) {
      std::cerr << kUsage;
      return 2;
    }
    QCoreApplication app(argc, argv);
    // The folder as the bytes the system gave, like the paths.
    const std::string folder = QFile::encodeName(parser.value(image)).toStdString();
    return scorch::runBurnCommand(scorch::BurnCommand::Image, paths, std::cout, std::cerr, folder);
  }
  if (parser.isSet(toc) || parser.isSet(burn)) {
    if (paths.empty()) {
      std::cerr << kUsage;
      return 2;
    }
    QCoreApplication app(argc, argv);
    const scorch::BurnCommand command = parser.isSet(toc)        ? scorch::BurnCommand::Toc
                                        : parser.isSet(simulate) ? scorch::BurnCommand::Simulate
                                                                 : scorch::BurnCommand::Burn;
    return scorch::runBurnCommand(command, paths, std::cout, std::cerr, {}, copyCount);
  }
  if (parser.isSet(list)) {
    QCoreApplication app(argc, argv);
    return scorch::runListing(paths, std::cout, std::cerr);
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Scorch"));
  QApplication::setApplicationDisplayName(QStringLiteral("Scorch"));
  QApplication::setApplicationVersion(QStringLiteral(SCORCH_VERSION));
  QApplication::setQuitOnLastWindowClosed(false);
  // The program's name, then the files to take in.
  std::vector<std::string> programArguments{argv[0]};
  programArguments.insert(programArguments.end(), paths.begin(), paths.end());
  int rc = 0;
  {
    scorch::ScorchProgram program(std::move(programArguments));
    rc = program.exec();
  }
  return rc;
}
