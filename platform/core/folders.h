// Where the program keeps its files and finds its tools.
#pragma once

#include <string>
#include <vector>

namespace scorch {

// What decides the folders: the executable's folder (with a trailing "/") and the
// environment variables SCORCH_HOME, XDG_CONFIG_HOME and HOME (empty when unset).
struct FolderInputs {
  std::string executableFolder;
  std::string scorchHome;
  std::string configHome;
  std::string home;
};

// The folders the program uses, each with a trailing "/".
struct ProgramFolders {
  // True when the executable lies in an installed layout: PREFIX/bin/scorch with the
  // language files that came with it in PREFIX/share/scorch/Language/.
  bool installed = false;
  // scorch.ini, scorch.toc, scorch.m3u and the user's own Language/: SCORCH_HOME when set;
  // else, installed, "scorch/" in the user's configuration folder ($XDG_CONFIG_HOME, or
  // ~/.config when that is unset or not absolute); else the executable's folder.
  std::string program;
  // The folder whose Language/ came with the program: PREFIX/share/scorch/ installed, the
  // executable's folder in a build tree.
  std::string data;
  // Where an outside program named without a folder is looked for, in this order, before
  // PATH: the program folder (so a test's stand-in in its SCORCH_HOME comes first), then,
  // installed, PREFIX/libexec/scorch/ (Scorch's own helpers such as wavegain, kept off the
  // PATH), then the executable's folder (where a build tree has them).
  std::vector<std::string> tools;
};

// The folders for those inputs. Reads the disk only to tell an installed layout.
ProgramFolders programFoldersFor(const FolderInputs& inputs);

// The inputs of the running program: its executable's folder and its environment.
FolderInputs currentFolderInputs();

// programFoldersFor(currentFolderInputs()).
ProgramFolders currentProgramFolders();

// The program folder of the running program (see ProgramFolders::program). An installed
// program's folder in the configuration folder is created (owner only) when missing, so
// the first save has somewhere to go.
std::string programFolder();

// The folder the language files are read from, with a trailing "/": the program folder's
// Language/ when it holds a language file, else the one that came with the program (so a
// folder of one's own still offers the languages installed with Scorch).
std::string languageFolder();
// The same choice between the program folder and the folder that came with the program
// (each with a trailing "/").
std::string languageFolderOf(const std::string& programDir, const std::string& dataDir);

// The system's temporary folder (honours TMPDIR) with a trailing "/".
std::string systemTempFolder();

// Full path of an outside program named without a folder: the first executable file of
// that name in `folders`, in their order. Empty when none has it.
std::string findToolIn(const std::string& name, const std::vector<std::string>& folders);

// Full path of an outside program named without a folder: looked up in the running
// program's tool folders (ProgramFolders::tools), then on PATH. Empty when not found.
std::string findTool(const std::string& name);

}  // namespace scorch
