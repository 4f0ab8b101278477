#include "shell/zortmain.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>

#include "platform/sysmetrics.h"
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

BOOL CZORTMain::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case ID_APP_LOGOUT: PostMessage(WM_CLOSE); return TRUE;
    default: return CWidgetWnd::OnCommand(wParam, lParam);
    }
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
