/*
 * Keeps the dialog's widget on the GUI thread while the owning thread holds only an open flag and
 * the name of the showing. Show and Close change that flag at once and hand the widget work over
 * through a shared State. Cancel goes the other way: the widget is closed first, then WM_COMMAND
 * is posted, and the owner catches up through MarkCancelled. Queued work holds the State itself,
 * so the dialog object may be destroyed before that work has run.
 */
#include "net/vxperrordlg.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/messages.h"
#include "platform/msgbox.h"

struct CVXPErrorDlg::State {
    bool wanted = false;  // GUI thread only
    HWND notify = nullptr;
    WORD showing = 0;
    QPointer<QDialog> dialog;
};

namespace {

std::atomic<int> gShown{0};
std::atomic<int> gOpen{0};
// Names of showings, never 0, unique across dialogs until they wrap.
std::atomic<unsigned> gShowings{0};

// Only the low 16 bits of the counter are kept: 65536 becomes 0 and is skipped, so the next name
// is 1.
WORD NextShowing() {
    WORD n = 0;
    while (n == 0) n = static_cast<WORD>(++gShowings);
    return n;
}

// The name sits in the high word: showing 3 with IDCANCEL (2) gives 0x00030002.
WPARAM CancelCommand(const CVXPErrorDlg::State& st) { return static_cast<WPARAM>(MAKELONG(IDCANCEL, st.showing)); }
// Dialogs on screen now (GUI thread only).
std::vector<std::weak_ptr<CVXPErrorDlg::State>> gShowing;

void OnGui(std::function<void()> fn) { platform::PostToGuiThread(std::move(fn)); }

void Forget(const std::shared_ptr<CVXPErrorDlg::State>& st) {
    std::erase_if(gShowing, [&](const std::weak_ptr<CVXPErrorDlg::State>& w) {
        auto s = w.lock();
        return !s || s == st;
    });
}

void CloseWidget(const std::shared_ptr<CVXPErrorDlg::State>& st) {
    // Cleared first, so that a second Cancel signal of the same showing posts nothing.
    st->wanted = false;
    Forget(st);
    if (st->dialog) {
        QDialog* d = st->dialog;
        st->dialog = nullptr;
        d->hide();
        // Deferred, because this can run inside the clicked signal of the dialog's own button.
        d->deleteLater();
    }
}

void BuildWidget(const std::shared_ptr<CVXPErrorDlg::State>& st) {
    // Listed before the check for widgets, so PressCancel works in a process that has none.
    gShowing.push_back(st);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no widgets here
    auto* d = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    d->setWindowTitle("ZORTCO");
    auto* layout = new QVBoxLayout(d);
    auto* label = new QLabel("Error While Sending Packet To Host", d);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* cancel = new QPushButton("Cancel", d);
    layout->addWidget(cancel);
    std::weak_ptr<CVXPErrorDlg::State> weak = st;
    auto onCancel = [weak] {
        auto s = weak.lock();
        if (!s || !s->wanted) return;
        HWND notify = s->notify;
        const WPARAM command = CancelCommand(*s);
        CloseWidget(s);
        ::PostMessage(notify, WM_COMMAND, command, kVxpDialogId);
    };
    QObject::connect(cancel, &QPushButton::clicked, d, onCancel);
    QObject::connect(d, &QDialog::rejected, d, onCancel);
    st->dialog = d;
    d->show();
}

}  // namespace

CVXPErrorDlg::CVXPErrorDlg() : m_state(std::make_shared<State>()) {}

CVXPErrorDlg::~CVXPErrorDlg() { Close(); }

void CVXPErrorDlg::Show(HWND notify) {
    if (m_bOpen) return;
    m_bOpen = true;
    m_nShowing = NextShowing();
    ++gShown;
    ++gOpen;
    auto st = m_state;
    OnGui([st, notify, showing = m_nShowing] {
        // Taken over even when a widget is already up; its Cancel then names this newer showing.
        st->notify = notify;
        st->showing = showing;
        if (st->wanted) return;
        st->wanted = true;
        BuildWidget(st);
    });
}

void CVXPErrorDlg::Close() {
    if (!m_bOpen) return;
    m_bOpen = false;
    --gOpen;
    auto st = m_state;
    OnGui([st] { CloseWidget(st); });
}

// Queues nothing for the GUI thread, as the widget was closed before the Cancel was posted.
void CVXPErrorDlg::MarkCancelled() {
    if (!m_bOpen) return;
    m_bOpen = false;
    --gOpen;
}

int CVXPErrorDlg::ShowCount() { return gShown.load(); }

int CVXPErrorDlg::OpenCount() { return gOpen.load(); }

bool CVXPErrorDlg::PressCancel() {
    if (!platform::IsGuiThread()) return false;
    for (auto& w : gShowing) {
        auto st = w.lock();
        if (!st || !st->wanted) continue;
        HWND notify = st->notify;
        const WPARAM command = CancelCommand(*st);
        // This erases the entry w refers to, so the loop must not go on after it.
        CloseWidget(st);
        ::PostMessage(notify, WM_COMMAND, command, kVxpDialogId);
        return true;
    }
    return false;
}
