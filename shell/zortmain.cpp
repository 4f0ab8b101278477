#include "shell/zortmain.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>

#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "shell/aboutdlg.h"
#include "shell/app.h"
#include "shell/mdichild.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "shell/maintoolbar.h"
#include "shell/shellmetrics.h"

CZORTMain::CZORTMain() = default;

CZORTMain::~CZORTMain() {
    if (SessionExists() && gApp.m_pMainFrame == this) gApp.m_pMainFrame = nullptr;
    if (CAppRegistry::GetMainToolbar() == m_pToolbar.get()) CAppRegistry::SetMainToolbar(nullptr);
    SetMainClientRectSource(nullptr);
}

BOOL CZORTMain::CreateFrame() {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return Create("ZORT-CO", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, screen, nullptr, 0);
}

QWidget* CZORTMain::CreateWidget(QWidget* parent) {
    auto* main = new QMainWindow(parent);
    m_pMdiArea = new QMdiArea(main);
    m_pMdiArea->setObjectName("mdiclient");
    main->setCentralWidget(m_pMdiArea);
    return main;
}

QMainWindow* CZORTMain::MainWindow() const { return qobject_cast<QMainWindow*>(GetSafeWidget()); }

QWidget* CZORTMain::ClientWidget() const { return m_pMdiArea; }

int CZORTMain::OnCreate(CREATESTRUCT* cs) {
    if (CWidgetWnd::OnCreate(cs) == -1) return -1;
    if (SessionExists()) {
        gApp.m_pMainFrame = this;
        gApp.RegisterWindow(WT_MAIN_FRAME, this);
    }
    m_pToolbar = std::make_unique<CMainToolbar>(MainWindow());
    CAppRegistry::SetMainToolbar(m_pToolbar.get());
    SetMainClientRectSource([this] {
        RECT r{};
        GetClientRect(&r);
        if (m_pMdiArea) r = RECT{0, 0, m_pMdiArea->width(), m_pMdiArea->height()};
        return r;
    });
    return 0;
}

void CZORTMain::OnDestroy() {
    SetMainClientRectSource(nullptr);
    if (CAppRegistry::GetMainToolbar() == m_pToolbar.get()) CAppRegistry::SetMainToolbar(nullptr);
    if (SessionExists()) gApp.UnregisterWindow(WT_MAIN_FRAME, this);
    CWidgetWnd::OnDestroy();
}

void CZORTMain::OnClose() {
    // The sign-off and shutdown sequence of a running session comes with the main frame's close.
    DestroyWindow();
    QCoreApplication::quit();
}

namespace {

CMDIChild* ActiveChild(QMdiArea* area) {
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? dynamic_cast<CMDIChild*>(CWidgetWnd::FromWidget(sub)) : nullptr;
}

bool HandledHere(UINT id) { return id == ID_APP_ABOUT || id == ID_APP_LOGOUT; }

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
            if (!a->menu() && !a->isSeparator()) a->setEnabled(frame->IsCommandEnabled(a->data().toUInt()));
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
    if (HandledHere(id)) return true;
    if (CMDIChild* child = ActiveChild(m_pMdiArea); child && child->HandlesCommand(id)) return true;
    VEVARORADEre* app = AfxGetApp();
    return app != nullptr && app->IsCommandEnabled(id);
}

BOOL CZORTMain::TranslateAccelerator(MSG* msg) {
    return platform::TranslateAccelerator(GetSafeHwnd(), platform::LoadAccelerators(m_nAccelerators), msg);
}

void CZORTMain::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

BOOL CZORTMain::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Menu items and keys (lParam 0) arrive here; a command its enabling refuses does nothing.
    if (lParam == 0 && id != 0) {
        if (!IsCommandEnabled(id)) return TRUE;
        if (CMDIChild* child = ActiveChild(m_pMdiArea); child && child->HandlesCommand(id))
            return child->SendMessage(WM_COMMAND, wParam, lParam) != 0 ? TRUE : TRUE;
        switch (id) {
        case ID_APP_LOGOUT: PostMessage(WM_CLOSE); return TRUE;
        case ID_APP_ABOUT: OnAbout(); return TRUE;
        default: break;
        }
        if (VEVARORADEre* app = AfxGetApp(); app && app->OnCommand(id)) return TRUE;
    }
    return CWidgetWnd::OnCommand(wParam, lParam);
}

std::string CZORTMain::BuildCaptionText() const {
    std::string text = "ZORT-CO";
    if (!SessionExists()) return text;
    // Before logon the version follows the product directly.
    if (gApp.CountActiveMarkets() == 0) text += "- Version " + gApp.GetVersionText();
    return text + gApp.m_Clock.GetCaptionText();
}

void CZORTMain::RemoveLoggedOnMenu() {
    if (QMainWindow* main = MainWindow()) main->menuBar()->clear();
    if (SessionExists()) gApp.m_bMenuShown = 0;
}

void CZORTMain::OnNcPaint() { SetWindowText(BuildCaptionText()); }

LRESULT CZORTMain::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCPAINT) {
        OnNcPaint();
        return 0;
    }
    return CWidgetWnd::WindowProc(msg, wParam, lParam);
}
