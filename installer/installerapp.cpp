#include "installer/installerapp.h"

#include "installer/installerdlg.h"
#include "installer/installerresources.h"

namespace installer {

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

int CInstallerApp::Run(const std::string& commandLine) {
    InstallResources();
    CInstallerDlg dlg(commandLine);
    dlg.DoModal();
    RunPendingSelfDelete();
    return 0;
}

}  // namespace installer
