// The installer's application: its one dialog, run modally; the program ends when it closes.
#pragma once

#include <string>

namespace installer {

// The command line as the dialog keeps it: the arguments after the program's name joined by
// blanks, neither split again nor freed of quotation marks.
std::string JoinCommandLine(int argc, char** argv);

class CInstallerApp {
public:
    // Installs the installer's resources and runs the dialog; the program's exit code.
    int Run(const std::string& commandLine);
};

}  // namespace installer
