/*
 * Builds a grid control with its key and mouse notifications switched on, and creates the font
 * such grids use from the session's settings. The font function fills a CFont that the grid
 * function can then take as its font argument.
 */
#include "controls/windowgrid.h"

#include <QFont>

#include "controls/gridctrl.h"
#include "platform/gdi.h"
#include "session/appsession.h"

std::unique_ptr<CGridCtrl> CreateWindowGrid(CWidgetWnd* parent, UINT id, const RECT& rect, DWORD style, int rows,
                                            int columns, UINT options, CFont* font, COLORREF text, COLORREF background) {
    GRIDCREATE create;
    create.rect = &rect;
    create.parent = parent;
    create.id = id;
    create.style = style;
    create.rows = rows;
    create.columns = columns;
    create.font = font;
    create.textColor = text;
    create.bkColor = background;
    create.markTextColor = text;
    create.markBkColor = background;
    create.options = options;
    auto grid = std::make_unique<CGridCtrl>(create);
    // A failed creation still returns the object, so callers test the window handle, and the
    // setters below run only on a real window.
    if (grid->GetSafeHwnd() == nullptr) return grid;
    grid->SetNotifyKeyDown(1);
    grid->SetNotifyLButtonDown(1);
    grid->SetNotifyRButtonDown(1);
    grid->SetNotifyLDblClk(1);
    grid->SetNotifyRDblClk(1);
    return grid;
}

void CreateGridFont(CFont& font) {
    // A null font entry takes the same fallback as a missing session. A font sized in points
    // reports pixelSize() as -1 and so gets height 14.
    if (const QFont* f = SessionExists() ? gApp.m_pFont[3] : nullptr)
        font.CreateFont(f->pixelSize() > 0 ? f->pixelSize() : 14, 0, 0, 0, f->weight(), 0, 0, 0, 0, 0, 0, 0, 0,
                        f->family().toStdString().c_str());
    else
        font.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}
