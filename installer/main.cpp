// The installer's entry point.
#include <QApplication>

#include <clocale>

#include "installer/installerapp.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#ifdef ZORTCO_PRINTED_BOXES
#include <QAbstractButton>
#include <QTimer>

#include "platform/dialog.h"
#include "screenshot/printedboxes.h"
#endif
#ifdef ZORTCO_INSTALLER_PICTURE
#include <QTimer>
#include <QWidget>

#include "platform/dialog.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // On Unix, QApplication sets the C locale from the environment, so this has to come after it.
    // With "C", the C library's number conversions use a point as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    platform::StartGuiService();
#ifdef ZORTCO_PRINTED_BOXES
    InstallPrintedMessageBoxAnswers();
    // Test equipment: $ZORTCO_INSTALLER_PRESS names a button of the dialog that is clicked once it
    // shows, as a dealer would.
    QTimer press;
    const int pressId = qEnvironmentVariableIntValue("ZORTCO_INSTALLER_PRESS");
    // The timer starts before Run and ticks once an event loop is running. A tick that finds no
    // dialog, or one without the button, leaves it going for another try.
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* dlg = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
        if (dlg == nullptr || dlg->GetDlgItem(pressId) == nullptr) return;
        // Stopped before the click, which may open another modal box whose event loop would let
        // the timer fire again.
        press.stop();
        if (auto* b = qobject_cast<QAbstractButton*>(dlg->GetDlgItem(pressId)->GetSafeWidget())) b->click();
    });
    // An unset or non-numeric variable reads as 0, and then nothing is pressed.
    if (pressId != 0) press.start(50);
#endif
#ifdef ZORTCO_INSTALLER_PICTURE
    // Test equipment: the dialog as it opens, written to the file named by the first argument.
    if (argc < 2) return 2;
    const QString picture = QString::fromLocal8Bit(argv[1]);
    bool written = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
        if (dlg == nullptr || !dlg->GetSafeWidget()->isVisible()) return;
        poll.stop();
        // The picture is taken before EndDialog closes the dialog; the save result becomes the
        // exit code, 0 when written.
        written = dlg->GetSafeWidget()->grab().save(picture);
        dlg->EndDialog(IDCANCEL);
    });
    poll.start(50);
    installer::CInstallerApp theApp;
    // The arguments are not passed on, since the first one is the picture's file name.
    theApp.Run("");
    platform::StopGuiService();
    return written ? 0 : 1;
#else
    installer::CInstallerApp theApp;
    const int code = theApp.Run(installer::JoinCommandLine(argc, argv));
#endif
#ifndef ZORTCO_INSTALLER_PICTURE
    platform::StopGuiService();
    return code;
#endif
}
