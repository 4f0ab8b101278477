/*
 * Runs at most one splash window, tracked by gSplash. Show creates it with its own copy of the
 * stored picture, so SetEnabled and SetPicture must come first. A key, a click or the timer leads
 * to Hide, which destroys the window; PostNcDestroy then deletes the object and the destructor
 * clears gSplash, so Show can work again.
 */
#include "shell/splashwnd.h"

#include <QPainter>

#include <atomic>

#include "platform/dc.h"

namespace {
std::atomic<bool> gEnabled{false};
CSplashWnd* gSplash = nullptr;
QPixmap* gPicture = nullptr;
}  // namespace

CSplashWnd::~CSplashWnd() {
    if (gSplash == this) gSplash = nullptr;
}

void CSplashWnd::SetEnabled(bool enabled) { gEnabled = enabled; }
bool CSplashWnd::IsEnabled() { return gEnabled; }
CSplashWnd* CSplashWnd::Current() { return gSplash; }

void CSplashWnd::SetPicture(const QPixmap& picture) {
    delete gPicture;
    gPicture = picture.isNull() ? nullptr : new QPixmap(picture);
}

void CSplashWnd::Show(CWidgetWnd* parent) {
    if (!gEnabled || gSplash != nullptr || gPicture == nullptr) return;
    auto* splash = new CSplashWnd();
    splash->m_picture = *gPicture;
    gSplash = splash;
    // Only the size matters here, as OnCreate centres the window: a 720 x 540 picture gives 0, 0,
    // 720, 540.
    const RECT r{0, 0, splash->m_picture.width(), splash->m_picture.height()};
    if (!splash->Create("", WS_POPUP | WS_VISIBLE, r, parent, 0)) {
        gSplash = nullptr;
        delete splash;
        return;
    }
    splash->UpdateWindow();
}

void CSplashWnd::Hide() {
    if (gSplash != nullptr) gSplash->DestroyWindow();
}

bool CSplashWnd::FilterAppMessage(const MSG* msg) {
    if (gSplash == nullptr || msg == nullptr) return false;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        Hide();
        return true;
    default: return false;
    }
}

int CSplashWnd::OnCreate(CREATESTRUCT* cs) {
    if (CWidgetWnd::OnCreate(cs) == -1) return -1;
    CenterWindow();
    SetTimer(1, 0);
    return 0;
}

void CSplashWnd::OnTimer(UINT) { Hide(); }

void CSplashWnd::OnPaint() {
    CPaintDC dc(this);
    if (QPainter* p = dc.GetPainter()) p->drawPixmap(0, 0, m_picture);
}

// The object must come from new, as in Show, and must not be used after this.
void CSplashWnd::PostNcDestroy() { delete this; }
