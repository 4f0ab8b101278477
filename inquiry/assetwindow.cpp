/*
 * Keeps a live board of assets, one grid row each, whose bid, ask, spot and change cells are
 * highlighted as broadcasts move them. At creation the asset master fills m_NameByToken, and its
 * iteration order fixes the row numbers shared by the grid, m_Rows and m_RowByToken, which must
 * stay in step. OnHostData checks a message, converts its numbers and passes them to
 * ApplyAssetPrices or ApplyAssetBestPrices. These find or add the row, update its ASSET_DATA and
 * leave the token in m_lLastToken, from which ShowAssetRow knows what to redraw. A price broadcast
 * is then also stored in the local database and forwarded to other windows.
 */
#include "inquiry/assetwindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

// The grid's option word and cell style.
constexpr UINT kAssetGridOptions = 0x0007538F;
constexpr DWORD kAssetGridStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kAssetRowHeight = 16;
// Rows 0 to 98 get an explicit height; later ones keep the grid's own.
constexpr int kAssetHeightedRows = 99;
constexpr int kAssetHighlightTicks = 5;
constexpr int kAssetFontIncrement = 5;
constexpr int kAssetUnknownPrecision = 4;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 6;
// The column type of the enlarged price font, and of the normal one.
constexpr UINT kEnlargedColumn = 7;
constexpr UINT kNormalColumn = 1;

// The order is that of the column numbers used in ShowAssetRow: 1 bid, 2 ask, 3 spot, 4 change, 5
// percent.
const char* const kAssetColumnTitles[CAssetWindow::kColumnCount] = {
    "Asset Name", "Bid value", "Ask value", "Spot value", "Price Change", "% Price Change"};
constexpr int kAssetColumnWidths[CAssetWindow::kColumnCount] = {80, 150, 90, 90, 80, 80};
// The colour configuration's defaults for the board, until the scheme writes its own.
constexpr COLORREF kAssetDefaultColours[8] = {0x3264C8, 0x64FFFF, 0xFF0000, 0x0000FF,
                                              0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF};
constexpr int16_t kAssetDepthCode = 7214;
// The 7214's reach: its first buy price at 58 and first sell price at 158.
constexpr int kAssetDepthNeeded = 162;
// A host-order 16-bit header field.
int16_t AssetHeaderField(const uint8_t* msg, size_t at) {
    // Copied byte by byte because the field may not be aligned for a 16-bit read. Unlike the
    // prices, which go through ReadBE32, it is not byte-swapped.
    int16_t v = 0;
    std::memcpy(&v, msg + at, sizeof v);
    return v;
}
// The instruments whose bid and ask the broadcast does not carry.
constexpr const char* kDealOnlyInstrument = "UNDIRD";
// Prices under this name reach the board and the forwarded message, but WriteAssetPrices returns
// before storing them.
constexpr const char* kUnstoredInstrument = "UNDIRT";

// Palette entries of a compare result: 1 increment colours (entry 2), -1 decrement (entry 1).
int AssetEntryOf(int compare) { return compare > 0 ? 2 : compare < 0 ? 1 : 0; }

// value rounded to decimals as its text shows it.
double AssetRounded(double value, int decimals) {
    // Formatting the value and parsing it back gives the same number that CellValue later reads
    // from the cell, so an unchanged figure does not look like a move through digits nobody sees.
    std::string format;
    BuildFloatFormat(format, -1, decimals, TRUE);
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return std::strtod(text, nullptr);
}

// A rotation button: an upward or downward triangle on the button face.
class CAssetRotateButton : public CButton {
public:
    explicit CAssetRotateButton(bool down) : m_bDown(down) {}
    void DrawItem(DRAWITEMSTRUCT* dis) override {
        if (dis == nullptr || dis->hDC == nullptr) return;
        CDC* dc = CDC::FromHandle(dis->hDC);
        const RECT& r = dis->rcItem;
        dc->FillSolidRect(r, ::GetSysColor(COLOR_BTNFACE));
        // For a button 17 by 8 pixels drawn from 0,0, the centre is 8, the top 2 and the bottom 6,
        // so the upward triangle has its corners at (8,2), (3,6) and (14,6).
        const int cx = (r.left + r.right) / 2;
        const int top = r.top + 2, bottom = r.bottom - 2;
        const POINT up[3] = {{cx, top}, {r.left + 3, bottom}, {r.right - 3, bottom}};
        const POINT down[3] = {{r.left + 3, top}, {r.right - 3, top}, {cx, bottom}};
        dc->Polygon(m_bDown ? down : up, 3);
    }

private:
    bool m_bDown;
};

}  // namespace

void CAssetWindow::Register() {
    // The factory's second entry of type 6 names the board by its other name; both make the one
    // window (the asset window command is offered once every entry of the type can be made).
    for (const char* name : kViewClassNames)
        CAppFactory::RegisterViewClass(name, [] { return static_cast<CMDIChildView*>(new CAssetWindow()); });
}

void CAssetWindow::Unregister() {
    for (const char* name : kViewClassNames) CAppFactory::UnregisterClass(name);
}

CAssetWindow::CAssetWindow() : CMDIChildView(WT_INDEX_WINDOW) {
    std::copy(std::begin(kAssetDefaultColours), std::end(kAssetDefaultColours), m_Colours.c);
    SetTabColours(m_Colours.c[kScreenBackground], m_Colours.c[kScreenForeground]);
}

// The window is destroyed while this class's part of the object still exists, so its own OnDestroy
// can run and stop the timer. From the base destructor that override would no longer be reached.
CAssetWindow::~CAssetWindow() {
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

// For another window type the result is null and bytes is left unwritten.
COLORREF* CAssetWindow::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_INDEX_WINDOW ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// The type takes the thousands and the window count the rest: a type of 6 with two windows counted
// would give 6002.
int CAssetWindow::GetNumericId() { return WT_INDEX_WINDOW * 1000 + (SessionExists() ? gApp.GetWindowCount(WT_INDEX_WINDOW) : 0); }

int CAssetWindow::GetRowOfToken(int32_t token) const {
    const auto it = m_RowByToken.find(token);
    return it == m_RowByToken.end() ? -1 : it->second;
}

// ---- creation ----

int CAssetWindow::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    m_nShortDisplay = 1;
    m_nCaptionShown = 0;
    m_nAssetCount = 0;
    // The master's assets in token order (the rows keep that order).
    std::vector<ldb_asset_info> assets;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllAssets(assets);
    // Keyed by token, so two records with the same token become one entry and the later one wins.
    for (const ldb_asset_info& a : assets) {
        ASSETNAMEPRECISION entry;
        entry.strName = std::string(a.cAssetName, strnlen(a.cAssetName, sizeof a.cAssetName));
        entry.nPrecision = a.iAssetValueA;
        m_NameByToken[a.lAssetToken] = entry;
    }
    // Taken from the map and not from the records read, because the map is what the rows are made
    // from.
    m_nAssetCount = static_cast<int16_t>(m_NameByToken.size());

    // The session's font 9: Verdana, 18 pixels, medium weight.
    const QFont* font9 = SessionExists() ? gApp.m_pFont[9] : nullptr;
    // A QFont sized in points reports a pixel size of -1, so anything not positive falls back to
    // 18.
    const int height = font9 != nullptr && font9->pixelSize() > 0 ? font9->pixelSize() : 18;
    m_Font.CreateFont(height, 0, 0, 0, font9 != nullptr ? font9->weight() : 500, 0, 0, 0, 0, 0, 0, 0, 0,
                      font9 != nullptr ? font9->family().toStdString().c_str() : "Verdana");
    // Room for a single row: 16 pixels high, like kAssetRowHeight, and 573 wide for columns that
    // add up to 570. The rotation buttons start at 575 and the scroll bar at 593, to the right of
    // it.
    const RECT gridRect{1, 1, 574, 17};
    GRIDCREATE create;
    create.rect = &gridRect;
    create.parent = this;
    create.id = kGridId;
    create.style = kAssetGridStyle;
    create.rows = m_nAssetCount;
    create.columns = kColumnCount;
    create.font = &m_Font;
    create.textColor = m_Colours.c[kScreenForeground];
    create.bkColor = m_Colours.c[kScreenBackground];
    create.markTextColor = m_Colours.c[kDataForeground];
    create.markBkColor = m_Colours.c[kDataBackground];
    create.defaultText = "";
    create.options = kAssetGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    // Returning -1 makes the creation of the whole window fail, so the later code of OnCreate can
    // use the grid untested.
    if (m_pGrid->GetSafeHwnd() == nullptr) return -1;
    for (int c = 0; c < kColumnCount; ++c) m_pGrid->SetColumnTitle(c, kAssetColumnTitles[c]);
    m_pGrid->m_secondFontIncrement = kAssetFontIncrement;
    // Needs both the grid and a filled m_NameByToken, so it comes after the two.
    InitGrid();
    m_pGrid->ShowHeader(0);
    for (int r = 0; r < std::min<int>(m_nAssetCount, kAssetHeightedRows); ++r) m_pGrid->SetRowHeight(r, kAssetRowHeight);

    m_pUpButton = std::make_unique<CAssetRotateButton>(false);
    m_pDownButton = std::make_unique<CAssetRotateButton>(true);
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_CENTER;
    m_pUpButton->Create("", buttonStyle, RECT{575, 1, 592, 9}, this, kRotateUpId);
    m_pDownButton->Create("", buttonStyle, RECT{575, 9, 592, 17}, this, kRotateDownId);

    // The view's vertical bar: hidden in the short display the board starts in.
    m_pScrollBar = std::make_unique<CScrollBar>();
    m_pScrollBar->Create(WS_CHILD | SBS_VERT, RECT{593, 1, 609, 17}, this, kScrollBarId);
    SetScrollRange();
    OnColoursChanged();

    // Sized from the map before the loop, so each index below is in range. The loop walks the map
    // in the same order as InitGrid, which makes row n here the same asset as row n of the grid.
    m_Rows.assign(m_NameByToken.size(), ASSET_DATA{});
    int row = 0;
    for (const auto& [token, entry] : m_NameByToken) {
        ASSET_DATA& d = m_Rows[static_cast<size_t>(row)];
        d.lToken = token;
        std::snprintf(d.szName, sizeof d.szName, "%s", entry.strName.c_str());
        d.nPrecision = entry.nPrecision;
        m_RowByToken[token] = row++;
    }
    // Posted and not called, so the visibility and the stored layout are dealt with after creation
    // has returned.
    PostMessage(WM_ASSET_WINDOW_CREATED, 0, 0);
    return 0;
}

void CAssetWindow::OnDestroy() {
    KillTimer(kMarkTimer);
    CMDIChildView::OnDestroy();
}

void CAssetWindow::InitGrid() {
    m_pGrid->SetHorzLineWidth(1);
    m_pGrid->SetVertLineWidth(1);
    int row = 0;
    for (const auto& [token, entry] : m_NameByToken) {
        m_pGrid->SetItemText(row, 0, entry.strName, 0);
        m_pGrid->SetItemAlign(row, 0, kAlignCentre);
        // No price is known before the asset's first broadcast: an empty cell, not a price of 0.
        for (int c = 1; c < kColumnCount; ++c) {
            m_pGrid->SetItemText(row, c, "", 1);
            m_pGrid->SetItemAlign(row, c, kAlignRight);
        }
        ++row;
    }
    for (int c = 0; c < kColumnCount; ++c) m_pGrid->SetColumnWidth(c, kAssetColumnWidths[c]);
    // A missing value, an empty text or "1": the enlarged font.
    std::string value;
    if (SessionExists()) CAppRegistry().ReadUserValue("AssetWindowPriceFont", value, static_cast<int16_t>(gApp.m_nMarket.load()));
    // Any other text, such as "0", gives the normal font. The choice is kept in the session, where
    // ApplyPriceFont reads it, so it has to be set before that call.
    if (SessionExists()) gApp.m_bAssetWindowPriceFont = value.empty() || value == "1" ? 1 : 0;
    ApplyPriceFont();
    // The entry numbers 0, 1 and 2 are those AssetEntryOf returns: unchanged, decrement,
    // increment. OnColoursChanged must use the same numbering.
    m_pGrid->SetMarkColors(m_Colours.c[kDataForeground], m_Colours.c[kDataBackground], 0);
    m_pGrid->SetMarkColors(m_Colours.c[kDecrementText], m_Colours.c[kDecrementHighlight], 1);
    m_pGrid->SetMarkColors(m_Colours.c[kIncrementText], m_Colours.c[kIncrementHighlight], 2);
    m_pGrid->SetHighlightTicks(kAssetHighlightTicks);
    // The timer drives the ageing of the highlights: OnTimer calls DecayChangeMarks on each tick
    // until OnDestroy stops it.
    SetTimer(kMarkTimer, kMarkTimerMs);
}

// Starts at column 1, so the asset name keeps its font. With no session to ask, the prices are
// enlarged.
void CAssetWindow::ApplyPriceFont() {
    const bool enlarged = !SessionExists() || gApp.m_bAssetWindowPriceFont == 1;
    for (int c = 1; c < kColumnCount; ++c) m_pGrid->SetColumnType(c, enlarged ? kEnlargedColumn : kNormalColumn);
}

void CAssetWindow::SetScrollRange() {
    if (!m_pScrollBar) return;
    const int step = ScrollStep();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // Up to 20 assets the range is zero. With 21 it is two steps and with 25 it is six (25 - 19).
    info.nMax = m_nAssetCount >= 21 ? step * (m_nAssetCount - 19) : 0;
    info.nPage = static_cast<UINT>(step);
    info.nPos = 0;
    m_pScrollBar->SetScrollInfo(&info, TRUE);
    // Kept equal to the position just given to the bar. FindOrAddRow calls this method too, so an
    // added row also puts the bar back at the top.
    m_nScrollPos = 0;
}

LRESULT CAssetWindow::OnColoursChanged() {
    SetTabColours(m_Colours.c[kScreenBackground], m_Colours.c[kScreenForeground]);
    // Before the grid exists there are only the tab colours to set. OnCreate calls this again once
    // the grid has been made.
    if (!m_pGrid) return 1;
    m_pGrid->SetTextColor(m_Colours.c[kScreenForeground]);
    m_pGrid->SetBkColor(m_Colours.c[kScreenBackground]);
    m_pGrid->SetMarkColors(m_Colours.c[kDataForeground], m_Colours.c[kDataBackground], 0);
    m_pGrid->SetMarkColors(m_Colours.c[kDecrementText], m_Colours.c[kDecrementHighlight], 1);
    m_pGrid->SetMarkColors(m_Colours.c[kIncrementText], m_Colours.c[kIncrementHighlight], 2);
    m_pGrid->Invalidate();
    return 1;
}

// ---- messages ----

LRESULT CAssetWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    case WM_ASSET_WINDOW_CREATED:
        PublishVisibility(IsWindowVisible() != 0);
        // The frame is placed by now: the user's stored layout goes over it.
        LoadSettings(0);
        return 1;
    // When DepthSavesAtLogOff declines, the message still counts as handled and nothing is saved.
    case WM_SAVE_USER_SETTINGS: return DepthSavesAtLogOff(lParam) ? SaveSettings() : 1;
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

void CAssetWindow::OnTimer(UINT id) {
    if (id == kMarkTimer && m_pGrid) m_pGrid->DecayChangeMarks();
}

void CAssetWindow::OnSetFocus(CWidgetWnd* oldWnd) {
    CMDIChildView::OnSetFocus(oldWnd);
    // The focus is passed on to the grid, so that it and not the frame gets the keyboard.
    if (m_pGrid) m_pGrid->SetFocus();
}

void CAssetWindow::OnShowWindow(BOOL show, UINT status) {
    CMDIChildView::OnShowWindow(show, status);
    PublishVisibility(show != 0);
}

void CAssetWindow::PublishVisibility(bool shown) {
    if (!SessionExists()) return;
    WINDOW_VIEW view;
    view.cVisible = shown ? 1 : 0;
    gApp.PublishWindowView(WT_INDEX_WINDOW, GetSafeHwnd(), view);
}

// Neither double click does anything on the board (the right one does not toggle the caption).
void CAssetWindow::OnLButtonDblClk(UINT, CPoint) {}
void CAssetWindow::OnRButtonDblClk(UINT, CPoint) {}

// The length comes in the high word of wParam and lParam stands for the shared message. Every path
// past the first test ends in ReleaseMessage, the refused ones included; a new early return has to
// release it as well.
LRESULT CAssetWindow::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    const void* data = nullptr;
    const int length = HIWORD(wParam);
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < kHostHeaderLength || !m_pGrid) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    const int16_t code = AssetHeaderField(msg, 10);
    if (code == TC_INDEX_BCAST) {
        // The shared node's bytes into the window's own copy, its numbers in host order.
        const int16_t claimed = AssetHeaderField(msg, 38);
        // Both the bytes received and the length claimed by the header must cover the record, and
        // the claim may not exceed what was received. A 200-byte message claiming 300 is refused,
        // because ForwardUnderlying copies as many bytes as the header claims.
        if (length < static_cast<int>(sizeof(ASSET_PRICE_MESSAGE)) || claimed < static_cast<int16_t>(sizeof(ASSET_PRICE_MESSAGE)) ||
            claimed > length) {
            CUtility::LogApplicationError("Asset price broadcast of " + std::to_string(length) + " bytes (header " +
                                          std::to_string(claimed) + ") is not whole: not applied");
        } else {
            ASSET_PRICE_MESSAGE copy{};
            std::memcpy(&copy, msg, sizeof copy);
            // The numbers are read from the message and not from the copy, so nothing is swapped
            // twice and the shared bytes stay as they came. The rest of the copy keeps its bytes
            // as received.
            copy.lToken = static_cast<int32_t>(ReadBE32(msg + 40));
            copy.lBid = static_cast<int32_t>(ReadBE32(msg + 44));
            copy.lAsk = static_cast<int32_t>(ReadBE32(msg + 48));
            copy.lSpot = static_cast<int32_t>(ReadBE32(msg + 52));
            copy.lClose = static_cast<int32_t>(ReadBE32(msg + 72));
            ApplyAssetPrices(copy, msg, claimed);
        }
    } else if (code == kAssetDepthCode) {
        // The token and the first buy and sell prices of the asset's depth.
        if (length >= kAssetDepthNeeded) {
            // The last of these reads takes bytes 158 to 161, hence the 162 bytes asked for above.
            ApplyAssetBestPrices(static_cast<int32_t>(ReadBE32(msg + 40)), static_cast<int32_t>(ReadBE32(msg + 58)),
                                 static_cast<int32_t>(ReadBE32(msg + 158)));
        } else {
            CUtility::LogApplicationError("Asset depth broadcast of " + std::to_string(length) + " bytes is short: not applied");
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

// ---- rows ----

int CAssetWindow::FindOrAddRow(int32_t token) {
    // A known token returns its row; an unknown one gets a new row at the end, not its place in
    // token order. m_lLastToken changes only when a row is returned, so a refused token never
    // redirects the drawing that follows.
    if (const int row = GetRowOfToken(token); row >= 0) {
        m_lLastToken = token;
        return row;
    }
    // The set of refused tokens keeps the log short: a token is reported once, since a second
    // insert yields false, and after kRowLimit different tokens nothing more is logged.
    if (static_cast<int>(m_Rows.size()) >= kRowLimit) {
        // The window's row commands reach the first hundred positions: no room for more.
        if (m_RefusedTokens.size() < static_cast<size_t>(kRowLimit) && m_RefusedTokens.insert(token).second)
            CUtility::LogApplicationError("Asset window: no row for asset token " + std::to_string(token) +
                                          " (the board holds " + std::to_string(kRowLimit) + "); its prices are dropped");
        return -1;
    }
    m_lLastToken = token;
    // The number of rows so far is the next free index: with rows 0 to 11 the new one is 12. The
    // map and m_Rows must therefore grow together.
    const int row = static_cast<int>(m_RowByToken.size());
    m_RowByToken[token] = row;
    // Growing the vector may move its elements, so callers take their reference into m_Rows after
    // this method returns, never before.
    m_Rows.push_back(ASSET_DATA{});
    // Raised first, because the scroll range and the grid's row count below are both worked out
    // from it.
    ++m_nAssetCount;
    SetScrollRange();
    m_pGrid->SetRowCount(m_nAssetCount);
    if (row < kAssetHeightedRows) m_pGrid->SetRowHeight(row, kAssetRowHeight);
    return row;
}

void CAssetWindow::ApplyAssetPrices(const ASSET_PRICE_MESSAGE& msg, const uint8_t* raw, int length) {
    const int row = FindOrAddRow(msg.lToken);
    if (row < 0) return;
    const std::string instrument(msg.cInstrumentName, strnlen(msg.cInstrumentName, sizeof msg.cInstrumentName));
    // For these two names the row keeps the bid and ask it had, so a depth broadcast's prices are
    // not overwritten.
    const bool dealOnly = instrument == kDealOnlyInstrument || instrument == kUnstoredInstrument;
    // The value that remains if GetPriceDivisor writes none. With 100, a transmitted 123456
    // becomes 1234.56.
    double divisor = 100;
    CUtility::GetPriceDivisor(0, &divisor);
    ASSET_DATA& d = m_Rows[static_cast<size_t>(row)];
    if (!dealOnly) {
        d.dAsk = msg.lAsk / divisor;
        d.dBid = msg.lBid / divisor;
    }
    d.dSpot = msg.lSpot / divisor;
    // Sets the row's precision, which the rounding of the change below depends on.
    NameRow(d, msg.lToken);
    // The integer difference first, then the division.
    d.dChange = static_cast<double>(static_cast<int64_t>(msg.lSpot) - msg.lClose) / divisor;
    // A spot of 10250 and a close of 10000 with divisor 100 give a change of 2.5 and 2.5 * 100 /
    // 100 = 2.5 percent. The absolute value keeps the sign of the change when the close is
    // negative, and a zero close gives 0 instead of a division by zero. It is computed before the
    // change is rounded, so that rounding does not carry into the percentage.
    d.dChangePercent = msg.lClose != 0 ? d.dChange * 100 / (std::abs(static_cast<double>(msg.lClose)) / divisor) : 0;
    d.dChange = AssetRounded(d.dChange, d.nPrecision);
    d.dChangePercent = AssetRounded(d.dChangePercent, 2);
    ShowAssetPrices();
    // FindOrAddRow does not add to m_NameByToken, so an asset that got its row from a broadcast is
    // shown and forwarded but not stored.
    if (m_NameByToken.count(msg.lToken) != 0) WriteAssetPrices(msg, instrument);
    ForwardUnderlying(msg, raw, length);
}

void CAssetWindow::WriteAssetPrices(const ASSET_PRICE_MESSAGE& msg, const std::string& instrument) {
    if (!SessionExists() || gApp.m_pDB == nullptr || CUtility::IsUnlistedInstrumentName(instrument) != 1 ||
        instrument == kUnstoredInstrument)
        return;
    ldb_asset_info image{};
    image.lLastUpdateTime = static_cast<int32_t>(gApp.m_Clock.GetCurrentTime() & 0xFFFFFFFF);
    image.lDealPrice = msg.lSpot;
    // The store keeps the ask at 8 and the bid at 12, as the asset depth's writer does.
    if (instrument != kDealOnlyInstrument) {
        image.lBidPrice = msg.lAsk;
        image.lAskPrice = msg.lBid;
    }
    image.lAssetToken = msg.lToken;
    // The close is stored as raw bytes in host order, so a reader must copy them back into an
    // integer the same way.
    std::memcpy(image.cFiller4, &msg.lClose, sizeof image.cFiller4);
    // For the deal-only name the bid and ask in the image are still zero, which is why it goes
    // through a call of its own.
    const int rc = instrument == kDealOnlyInstrument ? gApp.m_pDB->WriteDealPriceFromAssetBcast(image)
                                                     : gApp.m_pDB->WriteAssetInfo(image);
    // A failed write is logged and goes no further: the board is already updated and the message
    // is still forwarded.
    if (rc != 0)
        CUtility::LogApplicationError("Asset window: prices of asset " + std::to_string(msg.lToken) +
                                      " not written to the local database (" + std::to_string(rc) + ")");
}

void CAssetWindow::ForwardUnderlying(const ASSET_PRICE_MESSAGE& msg, const uint8_t* raw, int length) {
    if (!SessionExists()) return;
    // The whole message as the header counts it, the record's numbers in host order.
    std::vector<uint8_t> copy(raw, raw + length);
    // Lays the converted record over the start of the raw bytes. It fits because OnHostData has
    // refused any claimed length shorter than the record.
    std::memcpy(copy.data(), &msg, sizeof msg);
    auto post = [&](int type, int slot) {
        const HWND target = gApp.GetWindowHandle(type, slot);
        // Passes over a slot that has no window, whose window is gone, or that the session marks
        // as free.
        if (target == nullptr || !::IsWindow(target) || gApp.IsWindowFree(type, slot)) return;
        // The size comes from a positive 16-bit header field, at most 32767, so the cast to WORD
        // loses nothing.
        gApp.m_Utility.PostToWindow(target, WM_UNDERLYING_DATA, 0, copy.data(), static_cast<WORD>(copy.size()));
    };
    for (int slot = 0; slot < gApp.GetSlotCount(WT_MBP); ++slot) post(WT_MBP, slot);
    post(WT_TBILL_MBP, 0);
}

void CAssetWindow::ShowAssetPrices() { ShowAssetRow(true); }

void CAssetWindow::ShowAssetRow(bool withChange) {
    // The row is found through m_lLastToken, so FindOrAddRow must have succeeded for the asset
    // just before.
    const int row = GetRowOfToken(m_lLastToken);
    if (row < 0 || !m_pGrid) return;
    const ASSET_DATA& d = m_Rows[static_cast<size_t>(row)];
    // The price broadcast compares prices to two decimals, the depth broadcast as its cells show.
    auto compare = withChange ? &CUtility::CompareRounded2 : &CUtility::CompareDecimals;
    // All comparisons are made before the first WriteMarked, which overwrites the text they read.
    // A bid going from 101.50 to 101.75 gets entry 2, and so does an ask falling from 102.00 to
    // 101.50, as its result is negated. An empty cell counts as 0, so a first positive bid shows
    // as a rise.
    const int bid = AssetEntryOf(compare(d.dBid, CellValue(row, 1)));
    // A falling ask is good news: the increment colours.
    const int ask = AssetEntryOf(-compare(d.dAsk, CellValue(row, 2)));
    const int spot = AssetEntryOf(compare(d.dSpot, CellValue(row, 3)));
    const int change = withChange ? AssetEntryOf(CUtility::CompareDecimals(d.dChange, CellValue(row, 4))) : 0;
    const int percent = withChange ? AssetEntryOf(CUtility::CompareDecimals(d.dChangePercent, CellValue(row, 5))) : 0;
    WriteMarked(row, 1, d.dBid, d.nPrecision, bid);
    WriteMarked(row, 2, d.dAsk, d.nPrecision, ask);
    WriteMarked(row, 3, d.dSpot, d.nPrecision, spot);
    // A depth broadcast carries neither spot nor close, so the two change columns keep their text
    // and their marks.
    if (!withChange) return;
    WriteMarked(row, 4, d.dChange, d.nPrecision, change);
    WriteMarked(row, 5, d.dChangePercent, 2, percent);
}

// Repeated at each broadcast. A token the master does not know gets an empty name and four
// decimals, so its 12.5 is shown as 12.5000.
void CAssetWindow::NameRow(ASSET_DATA& d, int32_t token) const {
    d.lToken = token;
    const auto named = m_NameByToken.find(token);
    std::snprintf(d.szName, sizeof d.szName, "%s", named != m_NameByToken.end() ? named->second.strName.c_str() : "");
    d.nPrecision = named != m_NameByToken.end() ? named->second.nPrecision : static_cast<int16_t>(kAssetUnknownPrecision);
}

// Replaces the bid and ask alone; spot and change stay as the last price broadcast left them.
// Nothing is stored or forwarded from here.
void CAssetWindow::ApplyAssetBestPrices(int32_t token, int32_t buyPrice, int32_t sellPrice) {
    const int row = FindOrAddRow(token);
    if (row < 0) return;
    double divisor = 100;
    CUtility::GetPriceDivisor(0, &divisor);
    ASSET_DATA& d = m_Rows[static_cast<size_t>(row)];
    d.dAsk = sellPrice / divisor;
    d.dBid = buyPrice / divisor;
    NameRow(d, token);
    ShowAssetBestPrices();
}

void CAssetWindow::ShowAssetBestPrices() { ShowAssetRow(false); }

// Reads the previous price back from the grid, so what counts as a move is judged against the text
// the user sees.
double CAssetWindow::CellValue(int row, int column) const {
    const std::string text = m_pGrid->GetItemText(row, column);
    return text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
}

void CAssetWindow::WriteMarked(int row, int column, double value, int decimals, int entry) {
    char text[64];
    // A negative precision would be taken by printf as none given, which means six decimals;
    // raised to 0, a value of 12.3 prints as "12" and not as "12.300000".
    std::snprintf(text, sizeof text, "%.*f", std::max(0, decimals), value);
    // Entry 0 is written too, so an unchanged value replaces the mark left by an earlier move.
    m_pGrid->SetItemColorIndex(row, column, entry);
    m_pGrid->SetItemText(row, column, text, 1);
}
