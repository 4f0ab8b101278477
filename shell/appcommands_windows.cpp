// The menu commands that open or place windows: the pre-created inquiry windows, the message
// windows, the menu bar, the tickers, the help file and the keys that only answer with a notice.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <filesystem>

#include "core/utility.h"
#include "messages/fullmessagewindow.h"
#include "messages/onlinefilter.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/shellopen.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "shell/appcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "messages/messageserverview.h"
#include "winbase/position.h"
#include "shell/zortmain.h"

namespace appcmd {

CMDIChildView* ViewOf(CWnd* wnd) { return dynamic_cast<CMDIChildView*>(wnd); }

CMDIChild* FrameOf(CWnd* wnd) {
    if (auto* frame = dynamic_cast<CMDIChild*>(wnd)) return frame;
    CMDIChildView* view = ViewOf(wnd);
    return view ? view->GetFrame() : nullptr;
}

bool IsShown(CWnd* wnd) { return wnd != nullptr && CUtility::IsVisibleWindow(wnd) != 0; }

CMDIChildView* ActiveChildView() {
    auto* main = SessionExists() ? dynamic_cast<CZORTMain*>(gApp.m_pMainFrame) : nullptr;
    QMdiSubWindow* sub = main && main->MdiArea() ? main->MdiArea()->activeSubWindow() : nullptr;
    auto* frame = sub ? dynamic_cast<CMDIChild*>(CWidgetWnd::FromWidget(sub)) : nullptr;
    return frame && frame->IsWindowVisible() ? frame->GetView() : nullptr;
}

int TypeOf(CWnd* wnd) {
    if (auto* info = dynamic_cast<ISessionFrame*>(wnd)) return info->GetSessionViewType();
    return -1;
}

bool OpenInquiry(int type, int kind, HideBy hide, Reuse reuse, FactoryMethod create, bool focusFirst) {
    if (!SessionExists()) return false;
    if (create != nullptr) {
        const int count = gApp.GetWindowCount(type);
        if (count < WindowInstanceLimit(type)) {
            // The new window may be handed out as soon as it exists.
            gApp.SetWindowFree(type, count, TRUE);
            CAppFactory factory;
            if ((factory.*create)(1) == nullptr) return false;
        }
    }
    CWnd* instance = gApp.GetWindow(type, 0);
    if (reuse == Reuse::kMustExist && instance == nullptr) return false;
    if (gApp.TakeFreeWindow(type, 1) == nullptr) {
        // In use: a hidden one cannot be taken over; a shown one is opened again for this kind.
        if (!IsShown(instance)) {
            AfxMessageBox(kOpenTaskErrorText, MB_OK);
            return false;
        }
        if (reuse != Reuse::kReinitVisible) {
            if (CMDIChild* frame = FrameOf(instance)) {
                if (hide == HideBy::kShowChild)
                    frame->ShowChild(SW_HIDE);
                else
                    frame->ShowWindow(SW_HIDE);
            }
            gApp.SetWindowFree(type, 0, TRUE);
        }
    }
    if (reuse == Reuse::kMustExist) gApp.SetWindowFree(type, 0, TRUE);
    if (focusFirst) {
        if (CMDIChildView* view = ViewOf(gApp.GetWindow(type, 0))) view->SetFocus();
    }
    return gApp.PostToWindow(type, 0, WM_OPEN_WINDOW, static_cast<WPARAM>(kind), 0) != 0;
}

bool IsTypedCharacter(const MSG* msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN) return false;
    const UINT key = static_cast<UINT>(msg->wParam);
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) return false;
    if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->isEditable();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
           qobject_cast<QAbstractSpinBox*>(focus);
}

}  // namespace appcmd

namespace {

using namespace appcmd;

constexpr int kCollapsedMessageHeight = 36;
constexpr int kExpandedMessageHeight = 196;

CZORTMain* MainFrame() { return SessionExists() ? dynamic_cast<CZORTMain*>(gApp.m_pMainFrame) : nullptr; }

// Shows a hidden window's frame, hides a shown one.
void ToggleFrame(CWnd* wnd) {
    if (CMDIChild* frame = FrameOf(wnd)) frame->ShowChild(IsShown(wnd) ? SW_HIDE : SW_SHOW);
}

// The message window in use: the active one, else the first.
int ActiveMessageWindow() {
    CWnd* active = ActiveChildView();
    for (int slot = 0; active != nullptr && slot < gApp.GetSlotCount(WT_MESSAGE_WINDOW); ++slot) {
        if (gApp.GetWindow(WT_MESSAGE_WINDOW, slot) == active) return slot;
    }
    return 0;
}

void RunMessageWindowCommand() {
    if (gApp.m_bDownloadRunning) return;
    const int index = ActiveMessageWindow();
    if (!IsShown(gApp.GetWindow(WT_FULL_MESSAGE, 0))) {
        const bool expanded = gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, index) == kExpandedMessageHeight;
        gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, index, expanded ? kCollapsedMessageHeight : kExpandedMessageHeight);
        gApp.m_nMessageWindowIndex = index;
        CPosition().Arrange(WT_MESSAGE_WINDOW);
    }
    gApp.NotifyOptionChainLayout();
}

void RunOnlineFilter() {
    // The filter of the first visible message window's kind; the first when none shows.
    int kind = 0;
    for (int slot = 0; slot < gApp.GetSlotCount(WT_MESSAGE_WINDOW); ++slot) {
        if (IsShown(gApp.GetWindow(WT_MESSAGE_WINDOW, slot))) {
            kind = slot;
            break;
        }
    }
    auto* server = dynamic_cast<CMessageServerView*>(gApp.GetWindow(WT_MESSAGE_SERVER, 0));
    auto* filter = server ? dynamic_cast<COnLineFilter*>(server->Server().GetFilter(kind)) : nullptr;
    if (filter != nullptr) filter->DoModal();
}

void RunOfflineFilter() {
    CWnd* full = gApp.GetWindow(WT_FULL_MESSAGE, 0);
    if (full == nullptr) return;
    if (!IsShown(full)) CFullMessageWindow::RunWindowCommand();
    full->PostMessage(WM_COMMAND, CFullMessageWindow::kFilter, 0);
}

void RunMenuBarCommand() {
    if (IsShown(gApp.GetWindow(WT_FULL_MESSAGE, 0))) return;
    CWnd* logon = gApp.GetWindow(WT_LOGON, 0);
    CZORTMain* main = MainFrame();
    if (logon != nullptr && !IsShown(logon) && main != nullptr) {
        main->SetMenuShown(gApp.m_bMenuShown == 0);
    }
    gApp.NotifyOptionChainLayout();
}

// The help file is the terminal's own, by its fixed name in the default market's database root:
// nothing from outside picks the file, and it is handed to the desktop's viewer as a document.
void RunHelp() {
    const std::string path =
        CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 4) + "\\" + kHelpFileName);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        AfxMessageBox(std::string("The help file ") + kHelpFileName + " could not be found.", MB_OK);
        return;
    }
    platform::OpenDocument(path);
}

void RunRestrictedUserNotice() {
    const CMarketSession& cm = gApp.m_MarketSession[0];
    const CMarketSession& co = gApp.m_MarketSession[1];
    const int type = co.m_nUserType;
    if ((cm.m_bActive.Load() && cm.m_nUserType == 3) ||
        (co.m_bActive.Load() && (type == 3 || (co.m_nUserCategory == 3 && (type == 4 || type == 0)))))
        ShowRestrictedUserMessage();
}

}  // namespace

void VEVARORADEre::RegisterWindowCommands() {
    RegisterCommand(ID_MESSAGE_WINDOW, RunMessageWindowCommand);
    RegisterCommand(ID_ONLINE_FILTER, RunOnlineFilter);
    RegisterCommand(ID_OFFLINE_FILTER, RunOfflineFilter);
    RegisterCommand(ID_MENU_BAR, RunMenuBarCommand);
    RegisterCommand(ID_CO_TICKER, [] {
        if (CWnd* ticker = gApp.GetWindow(WT_FO_TICKER, 0)) ToggleFrame(ticker);
        // Shown, it goes to the top of the client area.
        CPosition().Arrange(WT_FO_TICKER);
        gApp.NotifyOptionChainLayout();
    });
    RegisterCommand(
        ID_ASSET_WINDOW, [] { ToggleFrame(gApp.GetWindow(WT_INDEX_WINDOW, 0)); },
        [] { return IsWaitingCommandReady(ID_ASSET_WINDOW); });
    RegisterCommand(ID_HELP_FILE, RunHelp);
    RegisterCommand(ID_RESTRICTED_USER_NOTICE, RunRestrictedUserNotice);
    RegisterCommand(ID_FUNCTION_NOT_AVAILABLE, [] { AfxMessageBox(std::string("Function") + " not available!", MB_OK); });
    // Keys that do nothing at the application level; a window may take them while it is active.
    for (UINT id : {ID_INDEX_INQUIRY, ID_MULTIPLE_INDEX_DATA, ID_BASKET_TRADING, ID_EXERCISE_POST_LIQUIDATION,
                    ID_EXPL_OFFLINE_ORDER, ID_SHIFT_L_KEY, ID_CM_TICKER, ID_KEY_32784, ID_TICKER_AUTOMATIC,
                    ID_ALT_PGUP_KEY, ID_KEY_32793, ID_KEY_32830, ID_CTRL_SHIFT_ALT_T_KEY})
        RegisterCommand(id, [] {});
}
