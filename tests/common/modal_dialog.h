// Looks at a modal dialog from inside its own loop: open() makes the dialog of type Dialog modal,
// look() is called once with it while it runs, and the dialog is cancelled afterwards if look()
// left it showing. A dialog that never shows is ended after a generous bound, only against a hang.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

#include "platform/dialog.h"
#include "platform/msgbox.h"

namespace modaltest {

// True when look() ran.
template <typename Dialog>
bool WithModalDialog(const std::function<void()>& open, const std::function<void(Dialog&)>& look) {
    bool looked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<Dialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
        if (dialog == nullptr || looked) return;
        poll.stop();
        looked = true;
        look(*dialog);
        // A dialog that look() ended keeps the result look() gave it.
        if (QWidget* w = dialog->GetSafeWidget(); w != nullptr && w->isVisible()) dialog->EndDialog(IDCANCEL);
    });
    // Only against a hang: a loaded machine runs a long look() well past 15 s, and ending the
    // dialog under it would fail the look's later steps.
    QObject failsafe;
    QTimer::singleShot(120000, &failsafe, [] {
        if (auto* d = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()))) d->EndDialog(-5);
    });
    poll.start();
    open();
    return looked;
}

}  // namespace modaltest
