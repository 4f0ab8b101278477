#include "shell/zortmain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>

#include <QThread>
#include <QEvent>
#include <QKeyEvent>
#include <mutex>
#include <QToolBar>

#include "controls/razevurotip.h"
#include "core/registry.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "net/netmessages.h"
#include "net/zplusthread.h"
#include "offline/buyback.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "winbase/appfactory.h"
#include "winbase/commandrules.h"
#include "winbase/mdichildview.h"
#include "platform/resource.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "platform/sysmetrics.h"
#include "shell/aboutdlg.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"
#include "winbase/position.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "shell/maintoolbar.h"
#include "winbase/shellmetrics.h"

CZORTMain::CZORTMain() = default;

CZORTMain::~CZORTMain() {
    if (SessionExists() && gApp.m_pMainFrame == this) gApp.m_pMainFrame = nullptr;
    if (CAppRegistry::GetMainToolbar() == m_pToolbar.get()) CAppRegistry::SetMainToolbar(nullptr);
    SetMainClientRectSource(nullptr);
}

namespace {

std::mutex gHookLock;
CZORTMain::ReportReprintDialog gReportReprint;

CZORTMain::ReportReprintDialog InstalledReprint() {
    std::lock_guard guard(gHookLock);
    return gReportReprint;
}

// The window manager minimises and restores the frame without a resize Qt would report: the
// frame hears of it as WM_SIZE all the same.
class FrameStateWatcher : public QObject {
public:
    FrameStateWatcher(CZORTMain* frame, QObject* parent) : QObject(parent), m_frame(frame) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                const WPARAM type = w->isMinimized() ? SIZE_MINIMIZED : (w->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED);
                m_frame->SendMessage(WM_SIZE, type, MAKELPARAM(static_cast<WORD>(w->width()), static_cast<WORD>(w->height())));
            }
        }
        return false;
    }

private:
    CZORTMain* m_frame;
};

// The MDI area without Qt's own Ctrl+Tab window switching: Qt's area takes every Ctrl+Tab of the
// application before any window sees it, while here Ctrl+Tab and Ctrl+Shift+Tab are the frame's
// accelerators, and a Ctrl let go must not activate another window.
class FrameMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if ((key->modifiers() & Qt::ControlModifier) || key->key() == Qt::Key_Control) return false;
        }
        return QMdiArea::eventFilter(object, event);
    }
};

// The frame lays itself out again whenever its MDI area changes size: with the frame, but also
// when the menu bar or the toolbar comes or goes. The message window keeps the bottom band.
class ClientAreaWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize && SessionExists()) CPosition().Arrange(WT_MESSAGE_WINDOW);
        return false;
    }
};

}  // namespace

void CZORTMain::SetConfigurationSheetAt(ConfigurationSheetAt sheet) {
    // The hook below the windows knows the frame only as a window.
    mainframe::ConfigurationSheetAt hook;
    if (sheet)
        hook = [sheet = std::move(sheet)](CWidgetWnd* frame, int page) { sheet(dynamic_cast<CZORTMain*>(frame), page); };
    mainframe::SetConfigurationSheetAt(std::move(hook));
}

void CZORTMain::SetReportReprintDialog(ReportReprintDialog dialog) {
    std::lock_guard guard(gHookLock);
    gReportReprint = std::move(dialog);
}

BOOL CZORTMain::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style = static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    cs.x = 0;
    cs.y = 0;
    cs.cx = GetSystemMetrics(SM_CXSCREEN);
    cs.cy = GetSystemMetrics(SM_CYSCREEN);
    return TRUE;
}

BOOL CZORTMain::CreateFrame() {
    CREATESTRUCT cs{};
    cs.lpszName = "ZORT-CO";
    if (!PreCreateWindow(cs)) return FALSE;
    const RECT place{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    return Create(cs.lpszName, static_cast<DWORD>(cs.style), place, nullptr, 0);
}

QWidget* CZORTMain::CreateWidget(QWidget* parent) {
    auto* main = new QMainWindow(parent);
    // No sizing border and no maximise box: the frame keeps the whole screen.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (GetStyle() & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    main->setWindowFlags(flags);
    main->installEventFilter(new FrameStateWatcher(this, main));
    m_pMdiArea = new FrameMdiArea(main);
    m_pMdiArea->setObjectName("mdiclient");
    m_pMdiArea->installEventFilter(new ClientAreaWatcher(m_pMdiArea));
    main->setCentralWidget(m_pMdiArea);
    return main;
}

QMainWindow* CZORTMain::MainWindow() const { return qobject_cast<QMainWindow*>(GetSafeWidget()); }

QWidget* CZORTMain::ClientWidget() const { return m_pMdiArea; }

int CZORTMain::OnCreate(CREATESTRUCT* cs) {
    if (CWidgetWnd::OnCreate(cs) == -1) return -1;
    m_pToolbar = std::make_unique<CMainToolbar>(this, MainWindow());
    CAppRegistry::SetMainToolbar(m_pToolbar.get());
    StartLockTimer();
    SetMainClientRectSource([this] {
        RECT r{};
        GetClientRect(&r);
        if (m_pMdiArea) r = RECT{0, 0, m_pMdiArea->width(), m_pMdiArea->height()};
        return r;
    });
    if (!SessionExists()) return 0;
    gApp.m_pMainFrame = this;
    // The session keeps the main menu; before logon the frame shows none.
    gApp.m_Menu.DestroyMenu();
    gApp.m_Menu.LoadMenu(resources::IDR_MAIN_MENU);
    SetMenuShown(false);
    gApp.m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (m_bStartsWorkers && !StartWorkerThreads()) {
        AfxMessageBox("Sorry. Application shutting down due to system failure.", MB_OK);
        QuitWorkerThreads();
        return -1;
    }
    gApp.RegisterWindow(WT_MAIN_FRAME, this);
    if (m_bStartsWorkers) {
        // Thread messages: the threads' own windows take them from there.
        if (CZPlusThread* t = GetWorker(1)) PostThreadMessage(t->ThreadId(), WM_THREAD_CREATE_BROADCAST, 0, 0);
        if (CZPlusThread* t = GetWorker(2)) PostThreadMessage(t->ThreadId(), WM_THREAD_CREATE_INTERACTIVE, 0, 0);
    }
    // The one tool tip the grids and lists borrow from the session.
    m_pTip.reset(new CRazeVuroTip);
    if (m_pTip->Create(this, 0))
        gApp.m_pTip = m_pTip.get();
    else
        m_pTip.reset();
    return 0;
}

void CZORTMain::OnDestroy() {
    QuitWorkerThreads();
    // The logon progress box was the frame's to make.
    if (SessionExists()) {
        gApp.DestroyDialog(kKeptLogonProgress);
        gApp.DestroyDialog(kKeptBuyBack);
    }
    SetMainClientRectSource(nullptr);
    if (CAppRegistry::GetMainToolbar() == m_pToolbar.get()) CAppRegistry::SetMainToolbar(nullptr);
    if (SessionExists()) gApp.UnregisterWindow(WT_MAIN_FRAME, this);
    if (SessionExists() && gApp.m_pTip == m_pTip.get()) gApp.m_pTip = nullptr;
    m_pTip.reset();
    CWidgetWnd::OnDestroy();
}

namespace {

CMDIChild* ActiveChild(QMdiArea* area) {
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? dynamic_cast<CMDIChild*>(CWidgetWnd::FromWidget(sub)) : nullptr;
}

bool HandledHere(UINT id) {
    if (id == ID_SYSTEM_CONFIGURATION_USER) return static_cast<bool>(mainframe::InstalledConfigurationSheetAt());
    if (id == ID_REPORT_REPRINT) return static_cast<bool>(InstalledReprint());
    return id == ID_APP_ABOUT || id == ID_APP_LOGOUT || id == ID_RETURN_TO_LOGON || id == ID_SYMBOL_QUANTITY_LIMITS ||
           id == ID_VIEW_TOOLBAR || id == ID_FILE_PRINT || id == ID_PREVIEW_CLOSE;
}

void AddItems(QMenu* menu, const CMenu& from, CZORTMain* frame) {
    for (const CMenu::Item& item : from.Items()) {
        if (item.flags & MF_SEPARATOR) {
            menu->addSeparator();
        } else if ((item.flags & MF_POPUP) && item.popup) {
            AddItems(menu->addMenu(QString::fromStdString(item.text)), *item.popup, frame);
        } else {
            QAction* action = menu->addAction(QString::fromStdString(item.text));
            const UINT id = item.id;
            action->setData(id);
            QObject::connect(action, &QAction::triggered, [frame, id] { frame->PostMessage(WM_COMMAND, id, 0); });
        }
    }
    // Items follow the command's enabling each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, [menu, frame] {
        for (QAction* a : menu->actions()) {
            if (a->menu() || a->isSeparator()) continue;
            const UINT id = a->data().toUInt();
            a->setEnabled(frame->IsCommandEnabled(id));
            // Only an item its rule checks shows a mark; the others are plain commands.
            const int check = frame->GetCommandCheck(id);
            a->setCheckable(check == 1);
            a->setChecked(check == 1);
        }
    });
}

}  // namespace

BOOL CZORTMain::LoadMenuBar(UINT menuId) {
    QMainWindow* main = MainWindow();
    if (main == nullptr || !SessionExists()) return FALSE;
    CMenu& menu = gApp.m_Menu;
    menu.DestroyMenu();
    if (!menu.LoadMenu(menuId)) return FALSE;
    QMenuBar* bar = main->menuBar();
    bar->clear();
    for (const CMenu::Item& item : menu.Items()) {
        if ((item.flags & MF_POPUP) && item.popup) AddItems(bar->addMenu(QString::fromStdString(item.text)), *item.popup, this);
    }
    bar->show();
    if (SessionExists()) gApp.m_bMenuShown = 1;
    return TRUE;
}

bool CZORTMain::IsCommandEnabled(UINT id) const {
    // A locked terminal does nothing but show its help until the password is given again.
    if (SessionExists() && gApp.m_bTerminalLocked && id != ID_HELP_FILE) return false;
    // A command its rule disables is off whoever handles it.
    if (const COMMAND_RULE rule = EvaluateCommandRule(id, CurrentCommandState()); rule.hasRule && !rule.enabled)
        return false;
    if (HandledHere(id) || (m_pToolbar && m_pToolbar->HandlesCommand(id))) return true;
    if (CMDIChild* child = ActiveChild(m_pMdiArea); child && child->HandlesCommand(id)) return true;
    VEVARORADEre* app = AfxGetApp();
    return app != nullptr && app->IsCommandEnabled(id);
}

int CZORTMain::GetCommandCheck(UINT id) const { return EvaluateCommandRule(id, CurrentCommandState()).check; }

BOOL CZORTMain::TranslateAccelerator(MSG* msg) {
    return platform::TranslateAccelerator(GetSafeHwnd(), platform::LoadAccelerators(m_nAccelerators), msg);
}

void CZORTMain::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

BOOL CZORTMain::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Menu items, keys and toolbar buttons arrive here; a command its enabling refuses does
    // nothing, whatever sent it. Notifications of the frame's own controls pass on.
    if (id != 0 && (lParam == 0 || HIWORD(wParam) == 0)) {
        if (!IsCommandEnabled(id)) return TRUE;
        if (CMDIChild* child = ActiveChild(m_pMdiArea); child && child->HandlesCommand(id))
            return child->SendMessage(WM_COMMAND, wParam, lParam) != 0 ? TRUE : TRUE;
        switch (id) {
        case ID_APP_LOGOUT: PostMessage(WM_CLOSE); return TRUE;
        case ID_APP_ABOUT: OnAbout(); return TRUE;
        case ID_RETURN_TO_LOGON:
            if (SessionExists()) gApp.ReturnToLogonState();
            return TRUE;
        case ID_SYMBOL_QUANTITY_LIMITS: return TRUE;
        case ID_SYSTEM_CONFIGURATION_USER: OnSystemConfiguration(); return TRUE;
        case ID_REPORT_REPRINT: OnReportReprint(); return TRUE;
        case ID_FILE_PRINT: OnFilePrint(); return TRUE;
        case ID_PREVIEW_CLOSE:
            platform::ClosePrintPreview();
            return TRUE;
        case ID_VIEW_TOOLBAR:
            if (m_pToolbar && m_pToolbar->Bar()) m_pToolbar->Bar()->setVisible(!m_pToolbar->IsVisible());
            return TRUE;
        default: break;
        }
        if (m_pToolbar && m_pToolbar->OnCommand(id)) return TRUE;
        if (VEVARORADEre* app = AfxGetApp(); app && app->OnCommand(id)) return TRUE;
    }
    return CWidgetWnd::OnCommand(wParam, lParam);
}

std::string CZORTMain::BuildCaptionText() const {
    std::string text = "ZORT-CO";
    if (!SessionExists()) return text;
    // Before logon the version follows the product directly; then who is logged on.
    text += BuildSessionText(" - ");
    return text + gApp.GetLinkStatusText() + gApp.m_Clock.GetCaptionText();
}

void CZORTMain::DetachMenuBar() {
    if (QMainWindow* main = MainWindow()) {
        main->menuBar()->clear();
        main->menuBar()->hide();
    }
}

// The logon window over a running session takes the menu off for a while: the menu-shown flag
// keeps what the session comes back to.
void CZORTMain::RemoveLoggedOnMenu() { DetachMenuBar(); }

void CZORTMain::SetMenuShown(bool shown) {
    if (shown && MainWindow() != nullptr && SessionExists()) {
        LoadMenuBar(resources::IDR_MAIN_MENU);
        return;
    }
    DetachMenuBar();
    if (SessionExists()) gApp.m_bMenuShown = 0;
}

void CZORTMain::OnNcPaint() { SetWindowText(BuildCaptionText()); }

void CZORTMain::OnSystemConfiguration() {
    if (mainframe::ConfigurationSheetAt sheet = mainframe::InstalledConfigurationSheetAt()) sheet(this, 2);
}

void CZORTMain::OnReportReprint() {
    if (ReportReprintDialog dialog = InstalledReprint()) dialog(this);
}

void CZORTMain::OnFilePrint() {
    // The preview's Print arrives here: the lines it kept print with the texts it took.
    CPrintView& view = CPrintView::Get();
    view.m_bTakeHeadings = 0;
    view.OnCommand(ID_FILE_PRINT, this);
}

void CZORTMain::OnMoving(UINT, RECT* rect) {
    if (rect != nullptr) *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void CZORTMain::OnMove(int x, int y) {
    CWidgetWnd::OnMove(x, y);
    // The window manager moves a window before anyone is asked: a frame dragged away goes back.
    // A maximised frame is the window manager's to place.
    QMainWindow* main = MainWindow();
    if (main == nullptr || main->isMinimized() || main->isMaximized() || (x == 0 && y == 0)) return;
    RECT proposed{x, y, x + main->width(), y + main->height()};
    OnMoving(0, &proposed);
    main->move(proposed.left, proposed.top);
}

void CZORTMain::OnSize(UINT type, int cx, int cy) {
    if (SessionExists() && gApp.GetWindowHandle(WT_SECURITY_GRAPH, 0) != nullptr && !gApp.IsWindowFree(WT_SECURITY_GRAPH, 0)) {
        HWND graph = gApp.GetDialogHandle(kKeptSecurityGraph);
        const BOOL visible = ::IsWindowVisible(gApp.GetWindowHandle(WT_SECURITY_GRAPH, 0));
        if (type == SIZE_MINIMIZED && visible) ::ShowWindow(graph, SW_HIDE);
        if ((type == SIZE_RESTORED || type == SIZE_MAXIMIZED) && !visible) ::ShowWindow(graph, SW_SHOWNORMAL);
    }
    CWidgetWnd::OnSize(type, cx, cy);
    // The frame's layout: the message window keeps the bottom band of the new client area.
    if (SessionExists() && type != SIZE_MINIMIZED) CPosition().Arrange(WT_MESSAGE_WINDOW);
}

LRESULT CZORTMain::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCPAINT: OnNcPaint(); return 0;
    case WM_CHANNEL_READY: return OnChannelReady(wParam);
    case WM_LOGON_COMPLETE: return OnLogonComplete(wParam);
    case WM_SIGN_OFF_RESET: return OnSignOffReset(wParam);
    case WM_LOGON_RELAY: return OnLogonRelay(wParam);
    case WM_LOGON_FINISHED: return OnLogonFinished();
    case WM_INTERACTIVE_LOST: return OnInteractiveLost(wParam);
    case WM_THREAD_CLOSE_INDIVIDUAL_DB: return OnCloseIndividualDatabase(wParam);
    case WM_DISPLAYCHANGE: return OnDisplayChange();
    default: break;
    }
    return CWidgetWnd::WindowProc(msg, wParam, lParam);
}
