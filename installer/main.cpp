// The installer's entry point.
#include <QApplication>

#include <clocale>

#include "installer/installerapp.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#ifdef ZORTCO_PRINTED_BOXES
#include "screenshot/printedboxes.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    platform::StartGuiService();
#ifdef ZORTCO_PRINTED_BOXES
    InstallPrintedMessageBoxAnswers();
#endif
    installer::CInstallerApp theApp;
    const int code = theApp.Run(installer::JoinCommandLine(argc, argv));
    platform::StopGuiService();
    return code;
}
