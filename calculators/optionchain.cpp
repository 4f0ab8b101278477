/*
 * Builds and runs the option chain window: labels, three contract fields, the pricing model
 * buttons and a grid with the strike column between its two sides. OpenView takes the contract
 * from the market watch, clears the former chain and, if the contract is complete, sets up the new
 * one; m_Data supplies database values, subscriptions and stored settings. Layout comes before the
 * grid, because it fixes the grid's top edge. A hidden or disabled grid means that no chain is
 * shown, which focus, painting and keys all test. Layout and display flags are written back when
 * the window is destroyed.
 */
#include "calculators/optionchain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QCursor>
#include <QFont>
#include <QMdiSubWindow>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/wndhideguard.h"
#include "ldb/razevurodb.h"
#include "marketwatch/mwresults.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

using namespace resources;

std::string Str(UINT id) { return ::LoadString(id); }

// WindowProc answers these private messages. Their senders must use the same numbers, so a change
// here has to be made there too.
constexpr UINT kWmChainLayout = WM_USER + 355;
constexpr UINT kWmSetColourBlock = WM_USER + 356;
constexpr UINT kWmGetColourBlock = WM_USER + 357;
constexpr UINT kWmOrderFromSelection = WM_USER + 232;
// Places in the session's font table. MakeFonts creates the first two; the fields' font is just
// read.
constexpr int kFontLabels = 19;
constexpr int kFontTitle = 18;
constexpr int kFontEdits = 8;
// The group code and kind that TakeWatchContract requires before it treats the watch's contract as
// an option.
constexpr int kOptionGroup = 10012;
constexpr int kOptionKind = 1;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kCentred = kLabelStyle | SS_CENTER;
// Repaint at once, header, fit on divider double-click, bit 0x10, selection, row and column lines,
// wrap keys, keep the selection on outside clicks, left double-click, header click, keep the
// selection visible.
constexpr UINT kGridOptions = 0x410107B7;

// In the order of the colour block's first eight entries. The bytes run blue, green, red, so
// 0x00FF0000 is blue, 0x000000FF is red and 0x006496FF is an orange.
constexpr COLORREF kDefaultColours[8] = {0x00414141, 0x00FFFFFF, 0x00FF0000, 0x000000FF,
                                        0x00FFFFFF, 0x00FFFFFF, 0x006496FF, 0x00515151};

// Without a session the scale is 1, so layout works before one exists.
float XFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
float YFactor() { return SessionExists() ? gApp.m_fYFactor : 1.0f; }
bool UnitScale() { return XFactor() == 1.0f && YFactor() == 1.0f; }
// Cuts off the fraction: at a scale of 0.8 a width of 74 becomes 59. Vertical gaps in the layout
// go through this horizontal factor as well.
int Scaled(double v) { return static_cast<int>(v * XFactor()); }

std::string OcCut(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// The fonts of the labels (19) and the title (18), by the layout scale.
void MakeFonts() {
    // Replaces fonts held in the session's table and deletes the old ones, so a pointer taken from
    // the table earlier is dead afterwards. Code that needs a font should look it up at the time
    // of use, as OnPaint does.
    if (!SessionExists()) return;
    const int small = UnitScale() ? 14 : 15;
    const int large = UnitScale() ? 15 : 16;
    auto make = [](int entry, int height, int weight) {
        delete gApp.m_pFont[static_cast<size_t>(entry)];
        auto* font = new QFont("Verdana");
        font->setPixelSize(height);
        font->setWeight(static_cast<QFont::Weight>(weight));
        gApp.m_pFont[static_cast<size_t>(entry)] = font;
    };
    make(kFontLabels, small, QFont::Medium);
    make(kFontTitle, large, QFont::Bold);
}

}  // namespace

// Makes the window creatable by its class name and gives the controls a way to ask for the
// selected contract. The callback looks the chain up at each call instead of keeping a pointer, so
// it answers 0 once no chain is open.
void COptionChain::Register() {
    CAppFactory::RegisterViewClass("COptionChain", [] { return static_cast<CMDIChildView*>(new COptionChain()); });
    controls::SetOptionChainContractSource([](CONTRACT_SELECTION* out) -> int {
        if (!SessionExists()) return 0;
        auto* chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
        return chain != nullptr ? chain->GetSelectedContract(out) : 0;
    });
}

// Relies on the placeholder strings having consecutive ids in the order of the fields; other
// controls get an empty text.
std::string COptionChain::Placeholder(int control) {
    return control >= kInstrument && control <= kExpiry ? Str(IDS_OC_PLACEHOLDER_BASE + static_cast<UINT>(control))
                                                        : std::string();
}

// The strike and side colours are set after the defaults are copied and come from the system's
// button face, with black text. All colours have to be ready here, since OnCreate hands them to
// the labels.
COptionChain::COptionChain() : CMDIChildView(WT_OPTION_CHAIN, 6, kLabelCount - 6), m_strStateTitle(Str(IDS_OC_TITLE)) {
    std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), m_Colours.c);
    m_Colours.c[kStrikeBack] = GetSysColor(COLOR_BTNFACE);
    m_Colours.c[kStrikeText] = 0;
    m_Colours.c[kSideBack] = GetSysColor(COLOR_BTNFACE);
    m_Colours.c[kSideText] = 0;
    SetTabColours(m_Colours.c[kBackground], m_Colours.c[kForeground]);
}

// The settings go first because they are read from the live grid. The grid's window is then
// destroyed before its object is released, and the chain's own window goes last.
COptionChain::~COptionChain() {
    SaveChainSettings();
    if (m_pGrid && m_pGrid->GetSafeHwnd() != nullptr) m_pGrid->DestroyWindow();
    m_pGrid.reset();
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

COLORREF* COptionChain::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_OPTION_CHAIN ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// This and the next three helpers take a missing label or field as empty text or as nothing to do,
// so callers need not check that a control was created.
std::string COptionChain::LabelText(int label) const {
    CWidgetWnd* l = GetLabel(label);
    return l != nullptr ? l->GetWindowTextString() : std::string();
}

std::string COptionChain::FieldText(int control) const {
    CWidgetWnd* c = GetControl(control);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

void COptionChain::SetLabel(int label, const std::string& text) {
    if (CWidgetWnd* l = GetLabel(label)) l->SetWindowText(text);
}

void COptionChain::SetField(int control, const std::string& text) {
    if (CWidgetWnd* c = GetControl(control)) c->SetWindowText(text);
}

// ---- creation ----

int COptionChain::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    // The order matters from here on. The fonts must exist before controls pick them up,
    // CreateControls lays out the labels and so sets the grid's top for CreateGrid, and the two
    // flags must be read before the colours that depend on them are applied.
    MakeFonts();
    RECT client{};
    GetClientRect(&client);
    // A client area that has no width yet is replaced by the screen's width, so the first layout
    // still has usable positions.
    const int width = client.right > client.left ? client.right - client.left : GetSystemMetrics(SM_CXSCREEN);
    CreateControls(width);
    CreateGrid(width);
    m_nGridLines = m_Data.ReadGridVisible();
    m_nHighlight = m_Data.ReadGridHighlight();
    ApplyColours();
    ApplyGridLineColour();
    return 0;
}

void COptionChain::CreateControls(int width) {
    auto label = [this](int index, UINT text, DWORD style, int font) {
        const bool price = index == kLblFuturePrice || index == kLblUnderlyingPrice;
        CreateLabel(text != 0 ? Str(text) : price ? " " : "-", style, RECT{}, this, font, m_Colours.c[kForeground],
                    m_Colours.c[kBackground], index);
    };
    // Text 0: a value label, "-" for the series and a blank for the prices until a chain is shown.
    label(kLblTitle, IDS_OC_TITLE, kCentred, kFontTitle);
    label(kLblInstrument, IDS_OC_INSTRUMENT, kLabelStyle, kFontLabels);
    label(kLblSymbol, IDS_OC_SYMBOL, kLabelStyle, kFontLabels);
    label(kLblExpiry, IDS_OC_EXPIRY, kLabelStyle, kFontLabels);
    label(kLblFuture, IDS_OC_FUTURE_PRICE, kCentred, kFontLabels);
    label(kLblFuturePrice, 0, kCentred, kFontLabels);
    label(kLblShowing, IDS_OC_SHOWING, kLabelStyle, kFontLabels);
    label(kLblShownInstrument, 0, kCentred, kFontLabels);
    // Without SS_NOPREFIX an ampersand in a symbol would be taken as a mnemonic mark: "A&B" would
    // show as "AB" with the B underlined.
    label(kLblShownSymbol, 0, kCentred | SS_NOPREFIX, kFontLabels);
    label(kLblShownExpiry, 0, kCentred, kFontLabels);
    label(kLblUnderlying, IDS_OC_UNDERLYING_PRICE, kCentred, kFontLabels);
    label(kLblUnderlyingPrice, 0, kCentred, kFontLabels);
    label(kLblModel, IDS_OC_PRICING_MODEL, kLabelStyle, kFontLabels);
    label(kLblCalls, IDS_OC_CALLS, kCentred | WS_BORDER, kFontLabels);
    label(kLblPuts, IDS_OC_PUTS, kCentred | WS_BORDER, kFontLabels);

    // Indexed by the field's number, which requires the instrument, symbol and expiry fields to be
    // 0, 1 and 2. OpenView's array of texts relies on the same numbering.
    const int modes[3] = {GEM_ITEMLIST, GEM_FREE, GEM_DATE};
    for (int i = kInstrument; i <= kExpiry; ++i) {
        GEDIT_CREATE c;
        c.text = Placeholder(i);
        // The expiry field starts disabled; OpenView and OnSelectModel enable it.
        c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE | (i == kExpiry ? WS_DISABLED : 0);
        c.parent = this;
        c.id = static_cast<UINT>(i);
        c.inputMode = modes[i];
        c.keyNotify = 1;
        c.autoComplete = i == kSymbol ? 1 : 0;
        c.listSubMode = -1;
        CreateEdit(c);
        auto* edit = dynamic_cast<CGEdit*>(GetControl(i));
        if (edit == nullptr) continue;
        edit->SetInputMode(modes[i]);
        if (i == kInstrument) {
            edit->EnableListCompletion(TRUE);
            edit->SetListWrap(TRUE);
        }
        if (i == kSymbol) LimitControlText(i, 10);
        if (QFont* font = SessionExists() ? gApp.m_pFont[kFontEdits] : nullptr) edit->SetFont(*font);
    }
    // The three buttons take consecutive ids from kBlackScholes on. OnCommand and CheckRadioButton
    // treat them as one range, so the order must stay unbroken.
    for (int i = 0; i < 3; ++i)
        CreateButton(Str(IDS_OC_MODEL_BASE + static_cast<UINT>(i)), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{},
                     this, kBlackScholes + i);
    LayOutControls(width);
}

// Places the labels and fields in rows from fixed sizes times the scale, and ends by setting
// m_nGridTop. StretchGrid and OnPaint use that value, so this has to run before them whenever the
// width changes.
void COptionChain::LayOutControls(int width) {
    const float s = XFactor();
    // Nothing past the window's right edge: the prices' labels were, by a few pixels.
    auto place = [width](CWidgetWnd* w, int left, int widthPx, int top, int bottom) {
        if (w != nullptr) w->MoveWindow(left, top, std::min(widthPx, width - left), bottom - top);
    };
    // Each label as high as its font's line: the title, the future's price and CALLS and PUTS
    // (inside their border) were cut at the foot.
    place(GetLabel(kLblTitle), 0, width - Scaled(2), 0, 20);
    int x = static_cast<int>(10 * s * s);
    // Keeps x at the right edge of the last control. At scale 1 the first label starts at 10 and
    // ends at 84, its field runs from 89 to 179, and the next label starts at 229.
    auto next = [&](CWidgetWnd* w, int gap, int widthPx, int top, int bottom) {
        place(w, x + gap, widthPx, top, bottom);
        x += gap + widthPx;
    };
    x = 0;
    next(GetLabel(kLblInstrument), static_cast<int>(10 * s * s), Scaled(74), 28, 46);
    next(GetControl(kInstrument), Scaled(5), Scaled(90), 29, 43);
    next(GetLabel(kLblSymbol), Scaled(50), Scaled(50), 28, 46);
    next(GetControl(kSymbol), Scaled(5), Scaled(90), 29, 43);
    next(GetLabel(kLblExpiry), Scaled(50), Scaled(44), 28, 46);
    next(GetControl(kExpiry), Scaled(5), Scaled(90), 29, 43);
    next(GetLabel(kLblFuture), Scaled(5), Scaled(120), 28, 46);
    next(GetLabel(kLblFuturePrice), static_cast<int>(5 * s / 2) + 11, Scaled(100), 28, 46);

    // Each row hangs on the one above. At scale 1 they start at 62, 92 and 112, which puts the
    // grid's top at 132.
    const int r3 = 42 + Scaled(20);
    const int r4 = r3 + 18 + Scaled(2) + 10;
    const int r5 = r4 + 18 + Scaled(2);
    x = 0;
    next(GetLabel(kLblShowing), static_cast<int>(10 * s * s), Scaled(180), r3, r3 + 18);
    next(GetLabel(kLblShownInstrument), Scaled(5), Scaled(80), r3, r3 + 18);
    next(GetLabel(kLblShownSymbol), Scaled(5), Scaled(100), r3, r3 + 18);
    next(GetLabel(kLblShownExpiry), Scaled(5), Scaled(90), r3, r3 + 18);
    // This pair is set from the right edge, not from the labels before it. At scale 1 the price
    // starts 98 pixels from the edge, so the limit in place trims its width from 100 to 98.
    x = width - Scaled(220);
    next(GetLabel(kLblUnderlying), 0, Scaled(120), r3, r3 + 18);
    next(GetLabel(kLblUnderlyingPrice), static_cast<int>(5 * s / 2), Scaled(100), r3, r3 + 18);

    // The pricing model row has fixed positions and widths; only its height on the window follows
    // the scale.
    place(GetLabel(kLblModel), 10, 140, r4, r4 + 18);
    place(GetControl(kBlackScholes), 160, 140, r4, r4 + 18);
    place(GetControl(kGarman), 310, 150, r4, r4 + 18);
    place(GetControl(kBlack76), 470, 140, r4, r4 + 18);

    place(GetLabel(kLblCalls), 0, width / 2, r5, r5 + 20);
    place(GetLabel(kLblPuts), width / 2, width / 2 - Scaled(2), r5, r5 + 20);
    m_nGridTop = r5 + 20;
}

void COptionChain::CreateGrid(int width) {
    RECT client{};
    GetClientRect(&client);
    // At least 200 pixels high, so the grid gets a usable area even if the window has no height
    // yet. OnSize later fits it to the client.
    const RECT rect{0, m_nGridTop, width - Scaled(2), std::max(client.bottom, m_nGridTop + 200)};
    GRIDCREATE create;
    create.rect = &rect;
    create.parent = this;
    create.id = kGridId;
    create.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
    create.rows = kDefaultRows;
    create.columns = kColumns;
    create.textColor = RGB(0, 0, 0);
    create.bkColor = RGB(255, 255, 255);
    create.options = kGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    // The grid object stays in m_pGrid even if its window could not be created, which is why the
    // destructor tests the handle as well as the pointer.
    if (m_pGrid->GetSafeHwnd() == nullptr) return;
    if (QFont* font = SessionExists() ? gApp.m_pFont[kFontLabels] : nullptr) m_pGrid->GetSafeWidget()->setFont(*font);
    // The divider treats columns 0 to 8 and 10 to 18 as two separate sides. Column 9, the strike,
    // belongs to neither.
    m_Divider.Attach(m_pGrid.get(), 0, 8, 10, 18);
    for (int c = 0; c < kColumns; ++c) m_pGrid->SetColumnTitle(c, Str(IDS_OC_COLUMN_BASE + static_cast<UINT>(c)));
    // Each row carries four values besides its cells. ResetDisplay takes attributes 0 and 2 as the
    // contract tokens to unsubscribe.
    m_pGrid->SetRowDataCount(4);
    std::string layout;
    m_Data.ReadColumnSettings(layout);
    // The default widths apply when nothing was stored or the grid rejects the stored layout.
    if (layout.empty() || m_pGrid->SetColumnLayout(layout) == 0) SetDefaultColumnWidths();
    // The general alignment goes first and the strike column's own is laid over it. ResetDisplay
    // repeats the pair in the same order.
    m_pGrid->SetRangeAlign(-1, DT_RIGHT, 3);
    m_pGrid->SetRangeAlign(kStrikeColumn, DT_CENTER, 2);
    m_pGrid->SetNotifyKeyDown(1);
    m_pGrid->SetNotifyLButtonDown(1);
    m_pGrid->SetNotifyLButtonUp(1);
    m_pGrid->SetNotifyRButtonDown(1);
    m_pGrid->SetNotifyRButtonUp(1);
    m_pGrid->SetNotifyLDblClk(1);
    m_pGrid->SetNotifyRDblClk(1);
    m_pGrid->SetNotifyKeyUp(1);
    m_pGrid->SetNotifyHeaderRClick(1);
    m_pGrid->SetNotifyHeaderClick(1);
    m_pGrid->SetNotifyHeaderDblClk(1);
    m_pGrid->SetNotifyDividerDblClk(1);
    // Empty until a chain is set up.
    m_pGrid->EnableWindow(FALSE);
    // Disabled and hidden together is the sign for no chain; OnPaint then draws the prompt in the
    // grid's place.
    m_pGrid->ShowWindow(SW_HIDE);
}

// Used when no column layout is stored, when the screen's width has changed and from the context
// menu. It replaces whatever widths the user had set.
void COptionChain::SetDefaultColumnWidths() {
    if (!m_pGrid) return;
    CWndHideGuard hide(m_pGrid.get());
    const bool unit = UnitScale();
    for (int c = 0; c < kColumns; ++c) {
        // The widths mirror each other around the strike column: column c and column 18 - c get
        // the same base. Columns 4, 5, 8 and their partners 14, 13, 10 keep the 35 set here. A
        // change to one side should be made on the other too.
        int w = 35;
        switch (c) {
        case 0:
        case 18: w = 27; break;
        case 1: case 2: case 6: case 7: case 11: case 12: case 16: case 17: w = 45; break;
        case 3:
        case 15: w = unit ? 42 : 46; break;
        case 9: w = unit ? 47 : 55; break;
        default: break;
        }
        // No column narrower than its title: "Change In LTP" showed as "ange In L". The titles take
        // no more than their room, as nineteen of them in the chain's font fill a 1280 screen; the
        // grid scrolls sideways for what does not fit.
        m_pGrid->SetColumnWidth(c, std::max(Scaled(w), m_pGrid->HeaderTitleWidth(m_pGrid->GetColumnTitle(c))));
    }
}

// ---- colours ----

void COptionChain::ApplyMarkColours() {
    if (!m_pGrid) return;
    // Marks 1 and 2 are the decreased and increased values. With highlighting off they get the
    // plain colours instead of being removed, so switching it back on needs no new marks. This
    // must run again after a change of m_nHighlight or of the colours.
    const COLORREF text = m_Colours.c[kForeground], back = m_Colours.c[kBackground];
    m_pGrid->SetMarkColors(text, back, 0);
    if (m_nHighlight) {
        m_pGrid->SetMarkColors(m_Colours.c[kDecText], m_Colours.c[kDecBack], 1);
        m_pGrid->SetMarkColors(m_Colours.c[kIncText], m_Colours.c[kIncBack], 2);
    } else {
        m_pGrid->SetMarkColors(text, back, 1);
        m_pGrid->SetMarkColors(text, back, 2);
    }
    m_pGrid->SetMarkColors(text, back, 3);
}

void COptionChain::ApplyGridLineColour() {
    if (!m_pGrid) return;
    // Lines that are switched off are not removed but drawn in the grid's background colour, so
    // they have to be coloured again whenever that background changes.
    m_pGrid->SetGridLineColor(m_nGridLines ? m_Colours.c[kGridLines] : m_pGrid->GetBkColor());
}

// Carries the colour block over to the tab, the grid and the window. OnCreate calls it once, and
// OnColoursChanged again after the block has been altered.
void COptionChain::ApplyColours() {
    SetTabColours(m_Colours.c[kBackground], m_Colours.c[kForeground]);
    if (m_pGrid) {
        m_pGrid->SetTextColor(m_Colours.c[kForeground]);
        m_pGrid->SetBkColor(m_Colours.c[kBackground]);
        m_pGrid->SetOwnSelectionColors(1);
        m_pGrid->SetSelectionBkColor(m_Colours.c[kRowSelector]);
        m_pGrid->SetSelectionTextColor(m_Colours.c[kForeground]);
        ApplyMarkColours();
        // Must follow SetBkColor above, because hidden grid lines take their colour from the
        // grid's current background.
        ApplyGridLineColour();
        m_pGrid->SetColumnBkColor(kStrikeColumn, m_Colours.c[kStrikeBack]);
        m_pGrid->SetColumnTextColor(kStrikeColumn, m_Colours.c[kStrikeText]);
        m_pGrid->Invalidate();
    }
    // The labels and the area around the grid use the same colours, so the window itself is
    // repainted too.
    Invalidate();
}

LRESULT COptionChain::OnColoursChanged() {
    ApplyColours();
    return 1;
}

// Finds out by pointer which child is being painted. Labels take the chain's colours, with CALLS
// and PUTS using the side colours, while the contract fields stay black on the button face
// whatever the theme. The brush comes from the base class on each path.
HBRUSH COptionChain::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (dc == nullptr || wnd == nullptr) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    for (int i = 0; i < kLabelCount; ++i) {
        if (GetLabel(i) != wnd) continue;
        const bool side = i == kLblCalls || i == kLblPuts;
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(m_Colours.c[side ? kSideText : kForeground]);
        dc->SetBkColor(m_Colours.c[side ? kSideBack : kBackground]);
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    }
    for (int i = kInstrument; i <= kExpiry; ++i) {
        if (GetControl(i) != wnd) continue;
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    }
    return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
}

// Fills the background and, while no chain is shown, writes the prompt where the grid would be.
// The frames around the contract fields are drawn here on the window and not by the fields
// themselves.
void COptionChain::OnPaint() {
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(client, m_Colours.c[kBackground]);
    if (QFont* font = SessionExists() ? gApp.m_pFont[kFontLabels] : nullptr) dc.SelectQtFont(*font);
    if (!(m_pGrid && m_pGrid->IsWindowEnabled() && m_pGrid->IsWindowVisible())) {
        RECT prompt{client.left, m_nGridTop, client.right, client.bottom};
        dc.SetTextColor(m_Colours.c[kForeground]);
        dc.SetBkColor(m_Colours.c[kBackground]);
        dc.DrawText(Str(IDS_OC_PROMPT), &prompt, DT_CENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS);
    }
    for (int i = kInstrument; i <= kExpiry; ++i) {
        CWidgetWnd* edit = GetControl(i);
        if (edit == nullptr) continue;
        RECT r{};
        edit->GetWindowRect(&r);
        ScreenToClient(&r);
        // Grows the rectangle by one pixel for the inner frame and again for the outer one. A
        // field that starts at 89 gets its dark line at 88 and the light one at 87.
        r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
        dc.FrameRect(&r, &shadow);
        r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        CBrush light(0x00C8C8C8);
        dc.FrameRect(&r, &light);
    }
}

// ---- size, focus, layout ----

void COptionChain::StretchGrid() {
    if (!m_pGrid) return;
    RECT client{};
    GetClientRect(&client);
    // The limits at 0 keep the size from going negative in a small window: with the grid's top at
    // 132 and a client height of 100 the height becomes 0.
    m_pGrid->MoveWindow(0, m_nGridTop, std::max(0, client.right - Scaled(2)), std::max(0, client.bottom - m_nGridTop));
}

void COptionChain::OnSize(UINT type, int cx, int cy) {
    CMDIChildView::OnSize(type, cx, cy);
    // A width of 0, as when the window is minimised, keeps the old layout. The controls are placed
    // before the grid is stretched because their layout sets the grid's top.
    if (cx > 0) LayOutControls(cx);
    StretchGrid();
}

void COptionChain::OnSetFocus(CWidgetWnd* oldWnd) {
    if (SessionExists()) gApp.m_bOptionChainFocus = 1;
    // The frame first: activating it moves the keyboard into the sub-window.
    if (GetFrame() != nullptr) GetFrame()->ActivateFrame(-1);
    // A shown grid gets the keyboard. If neither side is active yet, side 1 is selected at its own
    // row first, so that the arrow keys have a place to start from.
    if (m_pGrid && m_pGrid->IsWindowEnabled() && m_pGrid->IsWindowVisible()) {
        if (m_Divider.GetActiveSide() == 0) m_Divider.SelectSide(1, m_Divider.GetSideRow(1), 0);
        m_pGrid->SetFocus();
    } else if (CWidgetWnd* instrument = GetControl(kInstrument)) {
        instrument->SetFocus();
    } else {
        CMDIChildView::OnSetFocus(oldWnd);
    }
}

void COptionChain::FitToWorkArea() {
    RECT work{};
    if (SessionExists() && gApp.GetWorkArea(&work) && GetFrame() != nullptr) {
        GetFrame()->MoveWindow(work.left, work.top, work.right - work.left, work.bottom - work.top);
        GetFrame()->Invalidate();
    }
    // Called directly, so the grid is fitted even when there is no session, work area or frame and
    // nothing was moved.
    StretchGrid();
}

// Runs once per window. Column widths saved on a screen of another width are dropped for the
// defaults, for example those saved at 1280 and opened at 1920. Nothing stored, or text that is
// not a number, reads as 0 and keeps the widths.
void COptionChain::CheckResolution() {
    if (m_nWidthChecked) return;
    m_nWidthChecked = 1;
    std::string saved;
    m_Data.ReadResolution(saved);
    const int width = std::atoi(saved.c_str());
    if (width != 0 && width != GetSystemMetrics(SM_CXSCREEN)) SetDefaultColumnWidths();
}

// Marks the chain as inactive in the session even if there is no grid; the settings themselves
// need one. The screen's width is saved with the layout so that CheckResolution can compare it at
// the next opening.
void COptionChain::SaveChainSettings() {
    if (!SessionExists()) return;
    gApp.SetOptionChainActive(0);
    if (!m_pGrid) return;
    std::string layout;
    m_pGrid->GetColumnLayout(layout);
    m_Data.WriteColumnSettings(layout);
    m_Data.WriteGridVisible(m_nGridLines);
    m_Data.WriteGridHighlight(m_nHighlight);
    m_Data.WriteResolution(std::to_string(GetSystemMetrics(SM_CXSCREEN)));
}

// ---- frame state and themes ----

void COptionChain::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    // The default rectangle is a starting value; FitToWorkArea at the end moves the frame over the
    // whole work area when one is known.
    if (SessionExists()) layout.rcWindow = gApp.m_rcDefaultChild;
    layout.nMinTrackWidth = 150;
    layout.nMinTrackHeight = 150;
    layout.nMaxTrackWidth = GetSystemMetrics(SM_CXSCREEN);
    layout.nMaxTrackHeight = 650;
    layout.cMoveRule = 0;
    layout.cSizingRule = 0;
    layout.cZOrderLevel = 16;
    layout.cVisibility = 0;
    layout.cTabState = 2;
    layout.cCaptionState = 0;
    layout.nPaneOption = 0;
    layout.cMaxTitle = 16;
    // These are the values kept for the theme, not the live flags. The highlight reaches the grid
    // when OnActivatePane copies it.
    m_nHeaderShown = 1;
    m_nStateGridLines = 1;
    m_nStateHighlight = 1;
    m_strStateTitle = Str(IDS_OC_TITLE);
    frame->SetWindowText(m_strStateTitle);
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 16);
    FitToWorkArea();
}

void COptionChain::OnActivatePane(int value) {
    if (m_pGrid) {
        // The header is forced on at a scale below 1, whatever the stored flag says.
        // ApplyThemeState follows the same rule.
        m_pGrid->ShowHeader(m_nHeaderShown == 1 || XFactor() < 1.0f ? 1 : 0);
        // Copied before ApplyMarkColours, which reads the live flag.
        m_nHighlight = m_nStateHighlight;
        ApplyMarkColours();
        m_pGrid->Invalidate();
    }
    CMDIChildView::OnActivatePane(value);
}

// Packs the state as three 32-bit values followed by two texts. ApplyThemeState reads the same
// order back, so both must change together. The live flags are copied into the state before the
// null test, so a call with a null block still takes that snapshot.
uint16_t COptionChain::GetStateBlock(std::vector<uint8_t>* block) {
    m_nStateGridLines = m_nGridLines;
    m_nStateHighlight = m_nHighlight;
    if (block == nullptr) return 0;
    block->clear();
    for (int32_t v : {m_nHeaderShown, m_nStateGridLines, m_nStateHighlight}) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        block->insert(block->end(), p, p + sizeof v);
    }
    const std::string texts[2] = {m_strReserved, m_strStateTitle};
    // Leaves room for both texts and one extra byte each.
    std::vector<char> packed(texts[0].size() + texts[1].size() + 2);
    const int length = gApp.m_Utility.PackStrings(texts, packed.data(), 2, packed.size());
    // A negative length from the packing adds no bytes, and the block then holds just the three
    // numbers.
    block->insert(block->end(), packed.begin(), packed.begin() + std::max(0, length));
    return static_cast<uint16_t>(block->size());
}

void COptionChain::ApplyThemeState(const uint8_t* data, size_t size) {
    // The three numbers take 12 bytes, at offsets 0, 4 and 8. A shorter or null block is ignored
    // and the values already held are applied again. Copying byte by byte means the data need not
    // be aligned.
    if (data != nullptr && size >= 12) {
        std::memcpy(&m_nHeaderShown, data, 4);
        std::memcpy(&m_nStateGridLines, data + 4, 4);
        std::memcpy(&m_nStateHighlight, data + 8, 4);
        std::string texts[2];
        // If the texts cannot be unpacked, the old title stays while the numbers just read still
        // count.
        if (gApp.m_Utility.UnpackStrings(texts, reinterpret_cast<const char*>(data + 12), 2, size - 12) >= 0)
            m_strStateTitle = texts[1];
        m_strReserved.clear();
    }
    if (m_pGrid) {
        m_pGrid->ShowHeader(m_nHeaderShown == 1 || XFactor() < 1.0f ? 1 : 0);
        m_nHighlight = m_nStateHighlight;
        ApplyMarkColours();
        m_pGrid->Invalidate();
    }
    CMDIChildView::ApplyThemeState(data, size);
}

int COptionChain::GetNumericId() {
    return kNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_OPTION_CHAIN) : 0);
}

// ---- messages ----

LRESULT COptionChain::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_HOST_DATA:
    case WM_MW_DELIVERIES: return OnHostData(msg, wParam, lParam);
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    case kWmChainLayout: FitToWorkArea(); return 1;
    case kWmSetColourBlock:
        // Stores the block without repainting; the new colours appear when WM_COLOURS_CHANGED runs
        // ApplyColours. The pointer must lead to a whole block, since its full size is copied here
        // and in the reverse message below.
        if (lParam != 0) std::memcpy(&m_Colours, reinterpret_cast<const void*>(lParam), sizeof m_Colours);
        return 1;
    case kWmGetColourBlock:
        if (lParam != 0) std::memcpy(reinterpret_cast<void*>(lParam), &m_Colours, sizeof m_Colours);
        return 1;
    case WM_OC_INDEX_VALUE:
    case WM_OC_UNDERLYING_LTP:
    case WM_OC_UNDERLYING_LTP_ROW: return OnPriceLabel(msg, wParam, lParam);
    // A wParam other than 1 counts as 0.
    case kWmOrderFromSelection: return OrderFromSelection(wParam == 1 ? 1 : 0);
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

void COptionChain::OnTimer(UINT id) {
    // Other timers, and the chain's own while there is no grid, go to the base class.
    if (id != kDecayTimer || !m_pGrid) {
        CMDIChildView::OnTimer(id);
        return;
    }
    // The two calls bracket the fading of the change marks and must stay paired, or the grid would
    // be left in batch mode.
    m_pGrid->SetBatchPaint(1, 200);
    m_pGrid->DecayChangeMarks();
    m_pGrid->SetBatchPaint(0, 200);
}

BOOL COptionChain::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A high word of 0 is a button's click. The menu commands below also require lParam to be 0,
    // which tells them from a control's notification with the same id.
    if (HIWORD(wParam) == 0 && id >= kBlackScholes && id <= kBlack76) {
        OnSelectModel(id == kBlackScholes ? 'B' : id == kGarman ? 'G' : 'K');
        return TRUE;
    }
    if (HIWORD(wParam) == 0 && lParam == 0 && id >= kCmdConfiguration && id <= kCmdDefaultWidths) {
        OnMenuCommand(id);
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

// The highlight and grid line items name what a click will do, so their texts are the opposite of
// the current state. The choice comes back as a command through OnCommand, which passes it to
// OnMenuCommand.
void COptionChain::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdConfiguration, Str(IDS_OC_MENU_CONFIGURATION));
    menu.AppendMenu(MF_STRING, kCmdHighlight, Str(m_nHighlight ? IDS_OC_MENU_HIGHLIGHT_OFF : IDS_OC_MENU_HIGHLIGHT_ON));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdGridLines,
                    Str(m_nGridLines ? IDS_OC_MENU_GRID_LINES_OFF : IDS_OC_MENU_GRID_LINES_ON));
    menu.AppendMenu(MF_STRING, kCmdDefaultWidths, Str(IDS_OC_MENU_DEFAULT_WIDTHS));
    // The menu opens at the cursor in screen coordinates, so the point of the click is not needed.
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void COptionChain::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
}

void COptionChain::OnMenuCommand(UINT id) {
    // The toggles change the live flags and the grid at once. They reach the registry when
    // SaveChainSettings runs.
    switch (id) {
    case kCmdConfiguration: ShowSystemConfigurationFor(WT_OPTION_CHAIN, this); break;
    case kCmdGridLines:
        m_nGridLines = m_nGridLines ? 0 : 1;
        ApplyGridLineColour();
        break;
    case kCmdHighlight:
        m_nHighlight = m_nHighlight ? 0 : 1;
        ApplyMarkColours();
        if (m_pGrid) m_pGrid->Invalidate();
        break;
    case kCmdHeader:
        if (m_pGrid) m_pGrid->ShowHeader(m_pGrid->IsHeaderVisible() ? 0 : 1);
        break;
    case kCmdDefaultWidths: SetDefaultColumnWidths(); break;
    default: break;
    }
}

// ---- opening ----

bool COptionChain::TakeWatchContract(CONTRACT_SELECTION* contract, bool* complete) {
    *contract = CONTRACT_SELECTION{};
    *complete = false;
    // There are three outcomes. No instrument gives true with an empty contract and complete
    // false. An instrument that is not an option is refused with a message when kind is 0 or more,
    // and otherwise is cleared and treated as none. An option gives true, and counts as complete
    // when its symbol and expiry are filled.
    const int kind = CUtility::FindContractInMarketWatch(contract);
    const std::string instrument = OcCut(contract->cInstrumentName, sizeof contract->cInstrumentName);
    const bool option = kind == kOptionKind && CUtility::GetInstrumentGroupCode(instrument) == kOptionGroup;
    if (!instrument.empty() && !option) {
        if (kind >= 0) {
            AfxMessageBox(Str(IDS_OC_NOT_FROM_HERE), MB_OK);
            // The shell hid an active chain before asking: refused, it stays as it was.
            if (SessionExists() && gApp.IsOptionChainActive() && GetFrame()) GetFrame()->ShowChild(SW_SHOW);
            if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
            return false;
        }
        *contract = CONTRACT_SELECTION{};
    }
    *complete = option && contract->cSymbol[0] != '\0' && contract->cExpiryDate[0] != '\0';
    return true;
}

void COptionChain::PublishShown(bool shown) {
    if (!SessionExists()) return;
    WINDOW_VIEW view;
    view.cVisible = shown ? 1 : 0;
    gApp.PublishWindowView(WT_OPTION_CHAIN, GetSafeHwnd(), view);
}

void COptionChain::SetPlaceholders() {
    // The texts are written after the selection, so what the field shows does not depend on the
    // list holding such an item.
    SelectEditItem(kInstrument, Placeholder(kInstrument), 1, 1);
    for (int i = kInstrument; i <= kExpiry; ++i) SetField(i, Placeholder(i));
}

// Refills the instrument list, then asks the market watch for a contract; a refusal ends here,
// with any earlier chain untouched. Otherwise the window is shown, the fields are filled and
// ResetDisplay ends the old subscriptions. The pricing model is read before SetUpChain, because
// volatilities are worked out with it.
BOOL COptionChain::OpenView(WPARAM, LPARAM) {
    if (GetFrame()) GetFrame()->SetWindowText(Str(IDS_OC_TITLE));
    // The list is refilled under the text the field shows.
    const std::string shown = FieldText(kInstrument);
    ClearEditItems(kInstrument);
    LdbInstrumentList instruments;
    if (m_Data.GetOptionInstruments(instruments))
        for (const auto& i : instruments) AddEditItem(kInstrument, i->cInstrumentName, i->iInstrumentNumber);
    SelectEditItem(kInstrument, shown, 1, 1);
    SetField(kInstrument, shown);

    CONTRACT_SELECTION contract{};
    bool complete = false;
    if (!TakeWatchContract(&contract, &complete)) return 1;
    if (GetFrame()) {
        GetFrame()->ShowChild(SW_SHOW);
        GetFrame()->ActivateFrame(SW_SHOW);
    }
    ShowWindow(SW_SHOW);
    PublishShown(true);

    const std::string texts[3] = {OcCut(contract.cInstrumentName, sizeof contract.cInstrumentName),
                                  OcCut(contract.cSymbol, sizeof contract.cSymbol),
                                  OcCut(contract.cExpiryDate, sizeof contract.cExpiryDate)};
    const bool option = CUtility::GetInstrumentGroupCode(texts[0]) == kOptionGroup;
    // Once set, this stays set for the fields that follow. An option whose symbol is empty gets
    // placeholders for both symbol and expiry, even if the watch supplied an expiry.
    bool placeholder = !option;
    for (int i = kInstrument; i <= kExpiry; ++i) {
        placeholder = placeholder || texts[i].empty();
        SetField(i, placeholder ? Placeholder(i) : texts[i]);
    }
    SelectEditItem(kInstrument, FieldText(kInstrument), 1, 1);
    ResetDisplay();

    ldb_assetvolforintrate_info rates{};
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetAssetVolIntRateFromDB('1', 0, &rates) == 0) {
        // The model is the record's second byte. A letter other than these three leaves the
        // current model and its button as they were.
        const char model = reinterpret_cast<const char*>(&rates)[1];
        if (model == 'B' || model == 'G' || model == 'K') {
            m_Data.SetPricingModel(model);
            CheckRadioButton(kBlackScholes, kBlack76, model == 'B' ? kBlackScholes : model == 'G' ? kGarman : kBlack76);
        }
    }
    // Passes on the option type and strike of the watch's contract, where OnEnterKey passes both
    // empty.
    if (complete && !placeholder)
        SetUpChain(OcCut(contract.cOptionType, sizeof contract.cOptionType),
                   OcCut(contract.cStrikePrice, sizeof contract.cStrikePrice), true);
    if (CWidgetWnd* expiry = GetControl(kExpiry)) {
        expiry->ShowWindow(SW_SHOW);
        expiry->EnableWindow(TRUE);
    }
    if (SessionExists()) gApp.SetOptionChainActive(1);
    FitToWorkArea();
    CheckResolution();
    FocusChain();
    return 1;
}

void COptionChain::FocusChain() {
    if (m_pGrid && m_pGrid->IsWindowEnabled() && m_pGrid->IsWindowVisible())
        m_pGrid->SetFocus();
    else if (CWidgetWnd* instrument = GetControl(kInstrument))
        instrument->SetFocus();
}

void COptionChain::OnSelectModel(char model) {
    // The model is set before the rebuild, so that the new volatilities use it. It stays set even
    // if the watch's contract is refused below and the method returns early.
    m_Data.SetPricingModel(model);
    CheckRadioButton(kBlackScholes, kBlack76, model == 'B' ? kBlackScholes : model == 'G' ? kGarman : kBlack76);
    CONTRACT_SELECTION contract{};
    bool complete = false;
    if (!TakeWatchContract(&contract, &complete)) return;
    if (GetFrame()) GetFrame()->ShowChild(SW_SHOW);
    if (complete) RebuildFromShown();
    if (CWidgetWnd* expiry = GetControl(kExpiry)) {
        expiry->ShowWindow(SW_SHOW);
        expiry->EnableWindow(TRUE);
    }
    if (SessionExists()) gApp.SetOptionChainActive(1);
    FitToWorkArea();
    CheckResolution();
}

// Takes the chain down to its empty state, and is used both before a new chain and on closing. The
// contracts are unsubscribed first, since their tokens are kept in the rows that are wiped further
// down.
void COptionChain::ResetDisplay() {
    if (m_pGrid) {
        for (int row = 0; row < m_pGrid->GetRowCount(); ++row)
            for (int attribute : {0, 2}) {
                const int32_t token = m_pGrid->GetRowData(row, attribute);
                if (token > 0) m_Data.UnsubscribeContract(token);
            }
    }
    // The subscription must end before the token is set to 0, because the call takes no token and
    // relies on the one m_Data holds. The futures below follow the same order.
    m_Data.UnsubscribeUnderlying();
    m_Data.SetUnderlyingToken(0);
    if (m_pGrid) {
        m_pGrid->SetRowCount(kDefaultRows);
        for (int row = 0; row < kDefaultRows; ++row) {
            for (int c = 0; c < kColumns; ++c) m_pGrid->SetItemText(row, c, "");
            for (int a = 0; a < 4; ++a) m_pGrid->SetRowData(row, 0, a);
        }
        m_pGrid->SetRangeAlign(-1, DT_RIGHT, 3);
        m_pGrid->SetRangeAlign(kStrikeColumn, DT_CENTER, 2);
    }
    // One empty entry for each default row, to match the row count set above.
    m_RowTypes.assign(kDefaultRows, {});
    m_Divider.Reset();
    SetLabel(kLblShowing, Str(IDS_OC_SHOWING));
    SetLabel(kLblShownInstrument, "-");
    SetLabel(kLblShownSymbol, "-");
    SetLabel(kLblShownExpiry, "-");
    SetLabel(kLblUnderlying, Str(IDS_OC_UNDERLYING_PRICE));
    SetLabel(kLblUnderlyingPrice, "-");
    SetLabel(kLblFuture, Str(IDS_OC_FUTURE_PRICE));
    SetLabel(kLblFuturePrice, "-");
    SetLabel(kLblModel, Str(IDS_OC_PRICING_MODEL));
    m_Data.UnsubscribeFutures();
    m_Data.SetFuturesToken(0);
    if (m_pGrid) {
        // With the grid disabled and hidden, the repaint that follows shows the prompt again.
        m_pGrid->EnableWindow(FALSE);
        m_pGrid->ShowWindow(SW_HIDE);
    }
    Invalidate();
}

void COptionChain::CloseChain() {
    PublishShown(false);
    ResetDisplay();
    SetPlaceholders();
    if (SessionExists()) gApp.SetOptionChainActive(0);
    // An id of 0 means that no timer runs. Setting it back to 0 keeps a second close from stopping
    // it twice.
    if (m_nTimerId != 0) {
        KillTimer(kDecayTimer);
        m_nTimerId = 0;
    }
}

void COptionChain::HideView() { OnEscape(); }

void COptionChain::OnEnterKey(UINT id, UINT) {
    // Enter in one of the three contract fields sets up the chain from what they show, with no
    // option type or strike given.
    if (id <= kExpiry) SetUpChain("", "", false);
}

// Tab walks from instrument to symbol to expiry, then to side 1 of the grid. With Shift the walk
// is reversed, and from the instrument it enters side 2. While no chain is shown, the grid is left
// out and the walk wraps between expiry and instrument.
void COptionChain::OnControlKey(UINT id, UINT key, UINT) {
    const bool gridShown = m_pGrid && m_pGrid->IsWindowEnabled() && m_pGrid->IsWindowVisible();
    // A negative key state means that the key is held down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (key != VK_TAB || id > kExpiry) return;
    auto focus = [this](int control) {
        if (CWidgetWnd* c = GetControl(control)) c->SetFocus();
    };
    // Used only where gridShown is true, so m_pGrid needs no test here. The side is entered at the
    // row it last had.
    auto toGrid = [this](int side) {
        m_Divider.SelectSide(side, m_Divider.GetSideRow(side), 1);
        m_pGrid->SetFocus();
    };
    if (!shift) {
        if (id == kInstrument) focus(kSymbol);
        else if (id == kSymbol) focus(kExpiry);
        else if (gridShown) toGrid(1);
        else focus(kInstrument);
    } else {
        if (id == kExpiry) focus(kSymbol);
        else if (id == kSymbol) focus(kInstrument);
        else if (gridShown) toGrid(2);
        else focus(kExpiry);
    }
}
