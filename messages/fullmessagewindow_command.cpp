// The application's "&Full Message Window" command and its rerun around a logon or log-off.
#include "messages/fullmessagewindow.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"
#include "winbase/position.h"

namespace {
// These are heights of the message strip in the saved layout. Only a strip saved at exactly 196 is
// shortened to 36 before the full window is placed.
constexpr int32_t kMessageStripTall = 196;
constexpr int32_t kMessageStripShort = 36;

CFullMessageWindow* TheWindow() {
    return SessionExists() ? dynamic_cast<CFullMessageWindow*>(gApp.GetWindow(WT_FULL_MESSAGE, 0)) : nullptr;
}
}  // namespace

void CFullMessageWindow::RunWindowCommand() {
    if (!SessionExists() || gApp.m_bDownloadRunning) return;
    CFullMessageWindow* view = TheWindow();
    if (view == nullptr) return;
    if (view->IsWindowVisible()) {
        view->HideView();
        return;
    }
    gApp.m_bFullMessageRefresh = 1;
    CPosition position;
    // The strip is shortened and arranged first, so the full window is arranged against the layout
    // the strip ends up with.
    if (gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0) == kMessageStripTall) {
        gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, kMessageStripShort);
        position.Arrange(WT_MESSAGE_WINDOW);
    }
    position.Arrange(WT_FULL_MESSAGE);
    if (CMDIChild* frame = view->GetFrame()) {
        frame->ShowChild(1);
        frame->BringWindowToTop();
    }
    view->SetFocus();
    // Posted rather than sent, so the page loads from the message loop after this function has
    // returned.
    view->PostMessage(WM_OPEN_WINDOW, 0, 0);
}

void CFullMessageWindow::RefreshAfterLogonChange() {
    CFullMessageWindow* view = TheWindow();
    if (view == nullptr) return;
    // The command toggles: a call on a visible window hides it and leaves the mark, and a later
    // call that finds only the mark shows it again.
    if (gApp.m_bFullMessageRefresh) {
        RunWindowCommand();
        view->m_bReopen = 1;
    } else if (view->m_bReopen) {
        RunWindowCommand();
        view->m_bReopen = 0;
    }
}

void CFullMessageWindow::HideAfterLogOff() {
    platform::RunOnGuiThread([] {
        CFullMessageWindow* view = TheWindow();
        if (view != nullptr && view->IsWindowVisible()) view->HideView();
    });
}
