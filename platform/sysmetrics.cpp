/*
 * Answers metrics and colours by index. Screen and work-area sizes are read from Qt at each call,
 * while the other metrics are constants. GetSysColor reads the colour table directly, and
 * GetSysColorBrush keeps a parallel array of brushes built from it on first use, so both use the
 * same index.
 */
#include "platform/sysmetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <array>

#include "platform/gdi.h"

namespace {

QRect ScreenRect(bool available) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a fixed size is given, so that layout arithmetic does not start from zero.
    if (screen == nullptr) return QRect(0, 0, 1024, 768);
    return available ? screen->availableGeometry() : screen->geometry();
}

// The standard Windows colours.
constexpr std::array<COLORREF, 25> kSysColors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
};

}  // namespace

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return ScreenRect(false).width();
    case SM_CYSCREEN: return ScreenRect(false).height();
    // These use the available geometry, which leaves out panels and taskbars.
    case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return ScreenRect(true).width();
    case SM_CYFULLSCREEN: case SM_CYMAXIMIZED: return ScreenRect(true).height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 22;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CYMENU: return 19;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 18;
    default: return 0;
    }
}

COLORREF GetSysColor(int index) {
    // An index outside 0 to 24 gives 0, which cannot be told from an entry that really is black.
    return index >= 0 && index < static_cast<int>(kSysColors.size()) ? kSysColors[static_cast<size_t>(index)] : 0;
}

CBrush* GetSysColorBrush(int index) {
    // A static is initialised once even when two threads call first together. The array is not
    // freed, so a brush pointer stays usable until the process ends.
    static std::array<CBrush*, 25>* brushes = [] {
        auto* b = new std::array<CBrush*, 25>();
        for (size_t i = 0; i < b->size(); ++i) (*b)[i] = new CBrush(kSysColors[i]);
        return b;
    }();
    return index >= 0 && index < static_cast<int>(brushes->size()) ? (*brushes)[static_cast<size_t>(index)] : nullptr;
}
