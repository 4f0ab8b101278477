// The market watch's 36 columns, their editors, and the layout settings a watch keeps in the
// registry and in the theme.
#include <algorithm>
#include <array>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "marketwatch/marketwatch.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"

namespace {

// Describes the grid's columns in one table, sets the grid up from it, and saves and restores how
// a watch looks. SetupColumns applies titles, alignments, editors and types, then takes the widths
// from the table or from the user's stored layout. StoreLayout and RestoreLayout must agree on one
// text format for the frame, GetStateBlock and ApplyThemeState on one byte layout for the theme.
// Whether grid lines are shown is worked out from the grid's colours by AreGridLinesShown, on
// which both saving methods and the toggle rely.
constexpr int kPrice = -1;
constexpr int kLeft = 0;
constexpr int kRight = 2;
constexpr int kCentre = 6;
// This value and kNoWidth are not above 0, which makes ApplyBuiltInWidths pass them on unchanged
// instead of widening the column to its title.
constexpr int kHidden = -1;
constexpr int kNoWidth = 0;

// The index in this table is the column id, so a row moved or inserted here shifts titles, types
// and widths against the ids used elsewhere (1 is the symbol, 11 the buy price). kPrice is not a
// grid type: SetupColumns puts 7 or 2 in its place, according to the price font.
const std::array<MW_COLUMN, CMarketWatch::kColumnCount> kColumns = {{
    {"Instrument", 3, kLeft, 64, "Instrument Name"},
    {"Symbol", 3, kLeft, 111, "Symbol"},
    {"Expiry", 4, kLeft, 86, "Expiry Date"},
    {"Strike", 11, kRight, 61, "Strike Price"},
    {"Option Type", 3, kLeft, 26, "Option Type"},
    {"CA", 3, kLeft, 23, "CA Level"},
    {"Match Type", 3, kLeft, 36, nullptr},
    {"Value Date", 4, kLeft, kHidden, nullptr},
    {"Update Indicator", 3, kCentre, 23, "Update Indicator"},
    {"Buy Volume", 2, kRight, 40, "Buy Volume"},
    {"Buy Yield", kPrice, kRight, kHidden, "Buy Yield"},
    {"Buy Price", kPrice, kRight, 80, "Buy Price"},
    {"Sell Price", kPrice, kRight, 80, "Sell Price"},
    {"Sell Yield", kPrice, kRight, kHidden, "Sell Yield"},
    {"Sell Volume", 2, kRight, 55, "Sell Volume"},
    {"LTP", kPrice, kRight, 80, "Last Traded Price"},
    {"LTP Yield", kPrice, kRight, 80, "LTP Yield"},
    {"User Buy Qty", 2, kRight, 50, nullptr},
    {"User Sell Qty", 2, kRight, 50, nullptr},
    {"Spread", kPrice, kRight, 80, nullptr},
    {"Money Indicator", 3, kCentre, 39, "In The Money Indicator"},
    {"Traded Quantity", 2, kRight, 70, "Traded Quantity"},
    {"LTP Indicator", 3, kCentre, 23, "Last Trade More Or Less Indicator"},
    {"% Price Change", 2, kRight, 41, "Percentage Change From Prev Close"},
    {"Price Change", 2, kRight, 64, "Price Change in Rupees"},
    {"Contract OI", 2, kRight, 52, "Contract OI"},
    {"Underlying OI", 2, kRight, kNoWidth, nullptr},
    {"High Price", 2, kRight, 64, "High Price"},
    {"Low Price", 2, kRight, 64, "Low Price"},
    {"CC", 2, kRight, 58, "Cost Of Carry"},
    {"IV", 2, kRight, 58, "Implied Volatility"},
    {"Delta", 2, kRight, 70, nullptr},
    {"Gamma", 2, kRight, 70, nullptr},
    {"Theta", 2, kRight, 70, nullptr},
    {"Vega", 2, kRight, 70, nullptr},
    {"Rho", 2, kRight, 70, nullptr},
}};

// The order in which the built-in widths are set (column 26 keeps its width).
constexpr int kWidthOrder[] = {0, 1, 2, 7, 3, 4, 5, 9, 14, 11, 10, 12, 13, 15, 16, 19, 22, 8,
                               25, 21, 23, 20, 30, 27, 28, 24, 29, 6, 31, 32, 33, 34, 35, 17, 18};
// The same seven columns that have the type kPrice in kColumns. A new price column has to be added
// in both places, or SwitchPriceFont would leave it in its old type.
constexpr int kPriceColumns[] = {11, 12, 15, 19, 10, 13, 16};

// The in-place editors of the typed contract entry, in their order of creation.
struct EDITOR_SETUP {
    int column;
    int mode;
    // Handed to the grid as the editor's completion setting.
    int keyReport;
    int listSubMode;
    bool upperCase;
    int limit;  // 0: none
};
constexpr EDITOR_SETUP kEditors[] = {
    {1, GEM_FREE, 1, 0, true, 10},       {0, GEM_ITEMLIST, 1, 3, true, 0},       {2, GEM_DATE, 0, 0, true, 0},
    {3, GEM_CHECKED_NUMBER, 0, 0, false, 10}, {4, GEM_ITEMLIST, 0, 3, true, 2}, {5, GEM_DIGITS, 0, 0, false, 2},
};
// The place in this list is also the number given to the editor's item: CA is 0, PE is 3.
constexpr const char* kOptionTypes[] = {"CA", "CE", "PA", "PE"};


// The value when it exists; a missing value is told from an empty one.
bool ReadExisting(const std::string& name, std::string& value, int market) {
    CAppRegistry reg;
    return reg.ReadUserValue(name.c_str(), value, static_cast<int16_t>(market)) == 1 &&
           reg.UserValueExists(name.c_str(), static_cast<int16_t>(market));
}

// A single space counts as unset too, so RestoreLayout falls back on its defaults for it.
bool IsBlank(const std::string& text) { return text.empty() || text == " "; }

// The height of the main frame's bars the stored rectangle leaves out while they are hidden.
int HiddenBarsHeight() {
    // StoreLayout adds this height and RestoreLayout subtracts it. With a hidden bar of 28 pixels,
    // a frame at top 100 is stored as 128; restored with the bar still hidden it returns to 100,
    // and with the bar shown it goes to 128, lower by the bar's height.
    int height = 0;
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    // Having no toolbar at all counts like a hidden one.
    if (toolbar == nullptr || !toolbar->IsVisible()) height += gApp.GetToolbarHeight();
    if (!gApp.m_bMenuShown) height += GetSystemMetrics(SM_CYMENU);
    return height;
}

}  // namespace

const MW_COLUMN& CMarketWatch::Column(int index) {
    // An index out of range gives the first column, so the reference is valid for any argument.
    return kColumns[static_cast<size_t>(index >= 0 && index < kColumnCount ? index : 0)];
}

int CMarketWatch::GetColumnTip(int column, std::string& text) {
    if (column < 0 || column >= kColumnCount) return 0;
    // A column without a tip leaves the caller's text as it was and still returns 1; only a bad
    // column number gives 0.
    if (kColumns[static_cast<size_t>(column)].tip != nullptr) text = kColumns[static_cast<size_t>(column)].tip;
    return 1;
}

void CMarketWatch::SetupColumns() {
    CGridCtrl& grid = *m_pGrid;
    grid.SetGridLineColor(RGB(0, 0, 0), 0);
    for (int i = 0; i < kColumnCount; ++i) grid.SetColumnTitle(i, kColumns[static_cast<size_t>(i)].title);
    ApplyColumnAlignments();
    // The editor has to be attached to its column before it can be fetched and adjusted. If the
    // grid gives none back, the column is left without the extra settings.
    for (const EDITOR_SETUP& e : kEditors) {
        GRIDEDITOR editor;
        editor.inputMode = e.mode;
        editor.completion = e.keyReport;
        editor.listSubMode = e.listSubMode;
        grid.SetColumnEditor(e.column, &editor);
        CGEdit* edit = grid.GetColumnEditor(e.column);
        if (edit == nullptr) continue;
        if (e.upperCase) edit->ModifyStyle(0, ES_UPPERCASE);
        if (e.limit > 0) edit->LimitText(e.limit);
        // The lists are emptied here and the option types added further down; clearing after that
        // would leave nothing to choose from.
        if (e.column == 4 || e.column == 5) edit->ClearItems();
        if (e.column == 3) edit->EnableDecimalPart();
        if (e.column == 0) edit->EnableListCompletion(TRUE);
    }
    // Has to match the choice in SwitchPriceFont, or a new watch would show its prices in another
    // type than the open ones.
    const int priceType = gApp.m_bMarketWatchPriceFont == 1 ? 7 : 2;
    for (int i = 0; i < kColumnCount; ++i) {
        const int type = kColumns[static_cast<size_t>(i)].type;
        grid.SetColumnType(i, static_cast<UINT>(type == kPrice ? priceType : type));
    }
    FillInstrumentList(12);
    if (CGEdit* instruments = grid.GetColumnEditor(0)) instruments->SetListWrap(TRUE);
    if (CGEdit* optionTypes = grid.GetColumnEditor(4)) {
        for (unsigned i = 0; i < std::size(kOptionTypes); ++i) optionTypes->AddItem(kOptionTypes[i], i);
        optionTypes->SetListWrap(TRUE);
    }
    grid.SetHorzLineWidth(1);
    grid.SetVertLineWidth(1);
    const int market = SettingsMarket();
    CAppRegistry reg;
    std::string defaults;
    std::string user;
    reg.ReadUserValue("MWColSettingsDefault", defaults, static_cast<int16_t>(market));
    // The default layout is read per market, the user's per watch as well: watch 3 reads
    // MWColSettingsUser-MW3.
    reg.ReadUserValue(("MWColSettingsUser-MW" + std::to_string(m_nWatchNumber)).c_str(), user,
                      static_cast<int16_t>(market));
    // A user layout equal to the recorded default holds no choice of the user's own, so the
    // built-in widths are used. They are also used, whatever is stored, when the user database was
    // restored.
    if (user.empty() || user == defaults || gApp.m_bUserDbRestored != 0) ApplyBuiltInWidths();
    else grid.SetColumnLayoutQuiet(user);
    grid.SetMarkColors(RGB(255, 255, 255), RGB(0, 0, 255), 0);
    grid.SetMarkColors(RGB(0, 0, 0), RGB(255, 0, 0), 1);
    grid.SetMarkColors(RGB(0, 0, 0), RGB(255, 255, 255), 2);
    grid.SetSelectionBkColor(RGB(255, 0, 255));
    grid.SetHighlightTicks(kHighlightTicks);
    grid.SetNotifyEndEdit(1);
    grid.SetNotifyScroll(1);
    grid.SetNotifyToolTip(1);
    grid.SetFitMenu(1);
    grid.SetNoDividerMessage(0);
    // The member holds the interval only while a timer exists; 0 means that none could be started.
    m_nHighlightTimerMs = SetTimer(kHighlightTimer, kHighlightTimerMs) != 0 ? kHighlightTimerMs : 0;
    if (m_nHighlightTimerMs == 0) AfxMessageBox("Couldn't initialize random MW update timer!", MB_OK);
}

void CMarketWatch::ApplyBuiltInWidths() {
    // A shown column is at least as wide as its title at the header's font: a cut title reads as
    // another word ("tch Ty" for "Match Type").
    for (int column : kWidthOrder) {
        const MW_COLUMN& c = kColumns[static_cast<size_t>(column)];
        // With a table width of 36 and a title measured at 58 the column gets 58; with 111 and the
        // same title it keeps 111. Widths of 0 and -1 skip the comparison, which would otherwise
        // bring hidden columns into view.
        const int width = c.width > 0 ? std::max(c.width, m_pGrid->HeaderTitleWidth(c.title)) : c.width;
        m_pGrid->SetColumnWidth(column, width);
    }
}

void CMarketWatch::ApplyColumnAlignments() {
    for (int i = 0; i < kColumnCount; ++i) {
        const int align = kColumns[static_cast<size_t>(i)].align;
        // Left-aligned columns are skipped, so this counts on the grid starting out left-aligned
        // and can't turn a column back to the left.
        if (align != kLeft) m_pGrid->SetRangeAlign(i, align, 2);
    }
}

void CMarketWatch::SetColumnsToDefault() {
    // The empty layout puts the columns at the grid's own widths, so the built-in widths have to
    // come after it.
    m_pGrid->SetColumnLayout(std::string());
    ApplyBuiltInWidths();
}

void CMarketWatch::SetPriceColumnType(int type) {
    for (int column : kPriceColumns) m_pGrid->SetColumnType(column, static_cast<UINT>(type));
}

void CMarketWatch::SwitchPriceFont() {
    // The flag belongs to the application, not to this watch. It is flipped once, and the loop
    // then brings the open watches in line with it.
    gApp.m_bMarketWatchPriceFont = gApp.m_bMarketWatchPriceFont == 1 ? 0 : 1;
    const int type = gApp.m_bMarketWatchPriceFont == 1 ? 7 : 2;
    for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot) {
        auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, slot));
        if (watch == nullptr || !watch->m_pGrid) continue;
        watch->SetPriceColumnType(type);
        watch->m_pGrid->Invalidate();
    }
}

// ---- grid lines ----

int CMarketWatch::AreGridLinesShown() const {
    // Lines in the background colour count as hidden, as that is how SetGridLines hides them. When
    // the background colour changes, hidden lines have to be set again, or they would appear in
    // the old colour.
    return m_pGrid && m_pGrid->GetGridLineColor() != m_pGrid->GetBkColor() ? 1 : 0;
}

void CMarketWatch::SetGridLines(int shown) {
    if (!m_pGrid) return;
    m_pGrid->SetGridLineColor(shown ? m_Colours.c[kMwGridLines] : m_pGrid->GetBkColor(), 1);
}

void CMarketWatch::ToggleGridLines() { SetGridLines(AreGridLinesShown() ? 0 : 1); }

void CMarketWatch::ReadGridLinesSetting() {
    std::string value;
    // A setting that doesn't exist leaves the grid as it is. One that exists but is empty counts
    // as on, and a text other than 0 or 1 changes nothing.
    if (!ReadExisting("MWGridSettings-MW" + std::to_string(m_nWatchNumber), value, SettingsMarket())) return;
    if (value == "0") m_pGrid->SetGridLineColor(m_pGrid->GetBkColor(), 0);
    else if (value == "1" || value.empty()) m_pGrid->SetGridLineColor(m_Colours.c[kMwGridLines], 0);
}

void CMarketWatch::RecordDefaultLayout() {
    std::string value;
    // Written only while the setting exists and is empty. A default recorded earlier stays,
    // because SetupColumns compares the user's layout with it.
    if (!ReadExisting("MWColSettingsDefault", value, SettingsMarket()) || !value.empty()) return;
    std::string layout;
    m_pGrid->GetColumnLayout(layout);
    CAppRegistry().WriteUserValue("MWColSettingsDefault", layout.c_str(), static_cast<int16_t>(SettingsMarket()));
}

// ---- the frame's layout ----

BOOL CMarketWatch::RestoreLayout(int) {
    // The slot is part of the key for the grid lines below, so a watch without a slot restores
    // nothing.
    const int slot = CUtility::FindWindowSlot(WT_MARKET_WATCH, this);
    if (slot < 0) return 0;
    CAppRegistry reg;
    std::string value;
    // The value has five fields in the order StoreLayout writes them: rectangle, caption, title,
    // tab bar and selected tab. If it can't be read, the frame is left alone and only the grid
    // lines are restored.
    if (reg.ReadCurrentUserValue("MW_CONTAINER", value) == 1) {
        if (IsBlank(value)) {
            value = kContainerDefault;
            reg.WriteCurrentUserValue("MW_CONTAINER", value.c_str());
        }
        std::string field;
        CMDIChild* frame = Frame();
        if (frame != nullptr) {
            RECT rect{};
            CUtility::GetDelimitedField(0, value, field, '|');
            if (CUtility::ParseRectText(field, &rect)) {
                // The stored rectangle is in screen coordinates, while MoveWindow takes a child's
                // place in those of its parent, hence the conversion. A text that can't be parsed
                // leaves the frame where it is.
                rect.top -= HiddenBarsHeight();
                rect.bottom -= HiddenBarsHeight();
                if (CWidgetWnd* mdi = frame->GetParent()) mdi->ScreenToClient(&rect);
                frame->MoveWindow(&rect, TRUE);
            }
            CUtility::GetDelimitedField(1, value, field, '|');
            if (std::atoi(field.c_str()) != 0) {
                frame->ModifyStyle(0, WS_CAPTION);
            } else {
                frame->ModifyStyle(WS_CAPTION, 0);
                CUtility::RefreshControlFrame(this);
            }
            CUtility::GetDelimitedField(2, value, field, '|');
            frame->SetWindowText(field);
            CUtility::GetDelimitedField(3, value, field, '|');
            // The tab bar is switched only when its state differs from the stored one; a text
            // other than 0 or 1 keeps it.
            if (field == "0" && frame->AreTabsVisible()) frame->HideTabs(0);
            else if (field == "1" && !frame->AreTabsVisible()) frame->ShowTabs();
            CUtility::GetDelimitedField(4, value, field, '|');
            frame->SetSelectedTab(std::atoi(field.c_str()));
            frame->SwitchToSelectedPane();
        }
    }
    std::string lines;
    reg.ReadCurrentUserValue(("MW" + std::to_string(slot)).c_str(), lines);
    // With nothing stored for this slot the grid lines are shown.
    if (IsBlank(lines)) {
        SetGridLines(1);
        return 1;
    }
    std::string first;
    CUtility::GetDelimitedField(0, lines, first, '|');
    if (first == "1") SetGridLines(1);
    else if (first == "0") SetGridLines(0);
    return 1;
}

BOOL CMarketWatch::StoreLayout() {
    CMDIChild* frame = Frame();
    if (frame == nullptr) return 0;
    RECT rect{};
    frame->GetWindowRect(&rect);
    rect.top += HiddenBarsHeight();
    rect.bottom += HiddenBarsHeight();
    std::string title;
    frame->GetWindowText(title);
    if (title.empty()) title = " ";
    const int selected = frame->GetSelectedTab();
    char head[96];
    // WS_CAPTION is made of two style bits, one of which alone is just a border, so the whole mask
    // is compared.
    std::snprintf(head, sizeof head, "%d,%d,%d,%d|%d|", static_cast<int>(rect.left), static_cast<int>(rect.top),
                  static_cast<int>(rect.right), static_cast<int>(rect.bottom),
                  (frame->GetStyle() & WS_CAPTION) == WS_CAPTION ? 1 : 0);
    // A frame from 10,100 to 800,600 with caption and tab bar, its first tab selected and a
    // 28-pixel bar hidden, is stored as 10,128,800,628|1|Market Watch|1|0|.
    const std::string value = std::string(head) + title + "|" + std::to_string(frame->IsTabBarOn() ? 1 : 0) + "|" +
                              std::to_string(selected < 0 ? 0 : selected) + "|";
    CAppRegistry reg;
    if (!reg.WriteCurrentUserValue("MW_CONTAINER", value.c_str())) {
        AfxMessageBox("Couldn't store column settings!", MB_OK);
        return 0;
    }
    const int slot = CUtility::FindWindowSlot(WT_MARKET_WATCH, this);
    const std::string lines = std::to_string(AreGridLinesShown()) + "|";
    return reg.WriteCurrentUserValue(("MW" + std::to_string(slot < 0 ? 0 : slot)).c_str(), lines.c_str()) ? 1 : 0;
}

// ---- the theme ----

uint16_t CMarketWatch::GetStateBlock(std::vector<uint8_t>* block) {
    if (block == nullptr) return 0;
    block->clear();
    // Without a grid the block is built from the values the members last held.
    if (m_pGrid) {
        m_bGridLines = AreGridLinesShown();
        m_pGrid->GetColumnLayout(m_strColumnLayout);
    }
    const std::string texts[2] = {m_strColumnLayout, m_strPaneKey};
    // Each text takes one byte more than its characters. A layout of 10 characters and the key MW1
    // give 4 + 11 + 4 = 19 bytes in all.
    const size_t strings = texts[0].size() + 1 + texts[1].size() + 1;
    block->resize(sizeof(int32_t) + strings);
    std::memcpy(block->data(), &m_bGridLines, sizeof(int32_t));
    gApp.m_Utility.PackStrings(texts, reinterpret_cast<char*>(block->data() + sizeof(int32_t)), 2, strings);
    // The result is only the low 16 bits of the size; the vector itself carries the full size.
    return static_cast<uint16_t>(block->size() & 0xFFFF);
}

void CMarketWatch::ApplyThemeState(const uint8_t* data, size_t size) {
    // The block must be longer than the leading flag. A shorter one changes nothing here, but the
    // base class is still given it.
    if (m_pGrid && data != nullptr && size > sizeof(int32_t)) {
        int32_t lines = 1;
        std::memcpy(&lines, data, sizeof lines);
        std::string texts[2];
        gApp.m_Utility.UnpackStrings(texts, reinterpret_cast<const char*>(data + sizeof(int32_t)), 2,
                                     size - sizeof(int32_t));
        // An empty layout would give every column the grid's own width: the watch keeps its columns.
        if (!texts[0].empty()) {
            m_strColumnLayout = texts[0];
            m_pGrid->SetColumnLayout(m_strColumnLayout);
        }
        if (!texts[1].empty()) m_strPaneKey = texts[1];
        m_bGridLines = lines != 0 ? 1 : 0;
        SetGridLines(m_bGridLines);
    }
    CMDIChildView::ApplyThemeState(data, size);
}

void CMarketWatch::SetFrameState() {
    CMDIChild* frame = Frame();
    if (frame == nullptr) return;
    m_strPaneKey = "MW" + std::to_string(gApp.GetWindowCount(WT_MARKET_WATCH));
    const float xf = gApp.m_fXFactor;
    const float yf = gApp.m_fYFactor;
    // With both factors at 1 and a screen 768 pixels high, the right edge is 802 and the bottom
    // 768 - 31 + 3 - 191 = 549.
    RECT rect{1, 20, static_cast<LONG>(802.0f * xf),
              static_cast<LONG>(static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) - 31.0f + 3.0f * yf - 191.0f * yf)};
    POINT bottom{0, rect.bottom};
    // Only the bottom edge was worked out from the screen's height, so only it is converted; the x
    // of the point isn't used.
    if (CWidgetWnd* mdi = frame->GetParent()) mdi->ScreenToClient(&bottom);
    rect.bottom = bottom.y;
    // Both edges move by the same amount, so the height stays as computed while the frame makes
    // room for the bars at the top.
    const int bars = CUtility::GetTopBarsHeight() + 2;
    rect.top += bars;
    rect.bottom += bars;
    gApp.m_rcDefaultChild = rect;
    // The frame's own default place, which the theme's layout falls back on.
    gApp.m_rcMarketWatch = rect;
    frame->SetWindowText("Market Watch");
    m_bGridLines = 1;
    m_strColumnLayout = kThemeDefaultLayout;
    // A reference, so the assignments below change the frame's layout directly and no call is
    // needed to hand it back.
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.rcWindow = rect;
    layout.nMinTrackWidth = 150;
    layout.nMinTrackHeight = 150;
    layout.nMaxTrackWidth = GetSystemMetrics(SM_CXSCREEN);
    layout.nMaxTrackHeight = 650;
    layout.cSizingRule = 3;
    layout.cMoveRule = 2;
    layout.cZOrderLevel = 15;
    layout.cVisibility = 3;
    layout.cTabState = 1;
    layout.cViewFlag = 0;
    layout.cCaptionState = 0;
    layout.nPaneOption = 1;
    layout.cMaxTitle = 8;
    layout.cSelectedTab = 0;
}
