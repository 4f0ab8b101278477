// The spread activity log: the inquiry helper of kind 8 and window 39 (creation, the fills and the
// filter, notifications, the menu and the outputs, the order request and the frame).
#include "orderstatus/spdactivitylog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "controls/windowgrid.h"
#include "core/ctrlnotify.h"
#include "core/systime.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/razevurodb.h"
#include "orderentry/otinitiator.h"
#include "orderstatus/logmenu.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

constexpr int kSalNumericIdBase = 39000;
constexpr const char* kSalCaptionPrefix = "Spread Activity Log as of ";
// Used when the session holds no saved set. ApplyColours takes them in this order: background,
// text, then the body's selection and grid lines.
constexpr COLOR_SPD_ACTIVITY_LOG kSalDefaultColours{{RGB(0, 100, 0), RGB(255, 255, 255), RGB(255, 255, 0)}};

// Width is the unscaled pixel width; OnCreate applies the screen factor. An empty tip means the
// column shows no tool tip.
struct SalColumn {
    const char* title;
    const char* tip;
    int width;
    int align;  // 0 left, 1 centre, 2 right
};
// The order is a contract with RowCells, which fills its cells by the same index. Moving a column
// here means moving it there too.
const SalColumn kSalColumns[kSalBodyColumns] = {
    {"Buy/Sell Ind.", "Buy/Sell Ind.", 45, 0}, {"Order No.", "Order Number", 100, 1},
    {"Quantity", "Quantity", 65, 2},           {"Price Diff.", "Price Difference", 65, 2},
    {"Status", "Order Status", 50, 1},         {"Participant", "Participant", 85, 0},
    {"Account No.", "Account Number", 80, 0},  {"Trade Num1", "Trade Number1", 70, 0},
    {"Trade Num2", "Trade Number2", 70, 0},    {"Duration", "", 45, 1},
    {"Activity Time", "Activity Time", 65, 1}, {"Order Type", "Order Type", 55, 1},
};
// Six columns for each leg with an empty one between them, so leg 2 starts at column 7. The empty
// text marks the gap, for which AddHeaderTips registers nothing.
const char* const kSalHeaderTips[kSalHeaderColumns] = {
    "Market Type 1", "Instrument 1", "Symbol 1", "Expiry Date 1", "Strike Price 1", "Option Type 1", "",
    "Market Type 2", "Instrument 2", "Symbol 2", "Expiry Date 2", "Strike Price 2", "Option Type 2"};
const int kSalHeaderWidths[kSalHeaderColumns] = {25, 60, 80, 90, 90, 30, 35, 25, 60, 80, 90, 90, 30};

// The record fields have a fixed size and may be filled to the last byte without a terminator, so
// the length is bounded by the field size.
std::string SalText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The reverse of SalText. The target is cleared first and at most N - 1 characters are copied, so
// the result is terminated even when longer text has to be cut: a field of 10 bytes keeps 9
// characters.
template <size_t N>
void SalPut(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

float SalX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
float SalY() { return SessionExists() ? gApp.m_fYFactor : 1.0f; }
// The cast drops the fraction: 45 at a factor of 1.25 is 56.25 and becomes 56.
int SalScaled(int v, float f) { return static_cast<int>(static_cast<float>(v) * f); }

bool SalIsControlCode(UINT code) { return code <= 0xFF || code == 513; }

// The database key holds the expiry as a number of seconds, so the date text is converted and the
// time of day at which contracts expire is added.
int32_t SalExpiry(const char* text, size_t size) {
    const std::string date = SalText(text, size);
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    return CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), &h, &mi, &s, nullptr));
}

int32_t SalStrike(const char* text, size_t size) {
    std::string strike = SalText(text, size);
    // The text -1 stands for a leg without a strike and goes into the key as that number. It is
    // caught before the price conversion, which is meant for real prices.
    if (strike == "-1") return -1;
    CUtility::PriceTextToDigits(strike);
    return static_cast<int32_t>(std::atol(strike.c_str()));
}

// Every line of a grid (all: every row and column; else the visible block).
std::vector<std::string> SalBlock(CGridCtrl* grid, int header, const std::string& separator, bool all) {
    std::vector<std::string> lines;
    if (grid == nullptr) return lines;
    if (all) grid->GetBlockText(&lines, 0, 0, grid->GetRowCount() - 1, grid->GetColumnCount() - 1, header, 1, separator);
    else grid->GetBlockText(&lines, -2, -2, -2, -2, header, 1, separator);
    return lines;
}

}  // namespace

// ---- the helper of kind 8 ----

int CSpdAL::StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) {
    // The status is set to 1 before the checks, so a caller that gets 0 back still finds 1 there.
    // The size is in bytes and must cover two legs, as the window reads both.
    if (status != nullptr) *status = 1;
    if (!SessionExists() || legs == nullptr || size < static_cast<int>(2 * sizeof(INQUIRY_CONTRACT))) return 0;
    // The first inquiry creates the window. Its slot is marked free beforehand, and the call below
    // then asks for a free window to take.
    if (gApp.GetWindow(WT_SPREAD_ACTIVITY_LOG, 0) == nullptr) {
        gApp.SetWindowFree(WT_SPREAD_ACTIVITY_LOG, gApp.GetWindowCount(WT_SPREAD_ACTIVITY_LOG), TRUE);
        CAppFactory().CreateSpdActivityLog(1);
    }
    // When no window is free, the one in slot 0 is reused and its contents are replaced by the new
    // legs. The message appears only if that one is missing too.
    CWnd* wnd = gApp.TakeFreeWindow(WT_SPREAD_ACTIVITY_LOG, WindowInstanceLimit(WT_SPREAD_ACTIVITY_LOG));
    if (wnd == nullptr) wnd = gApp.GetWindow(WT_SPREAD_ACTIVITY_LOG, 0);
    if (wnd == nullptr) {
        AfxMessageBox("Cannot display more tasks.", MB_OK);
        return 0;
    }
    // Sent, not posted: the window reads the legs before this returns.
    wnd->SendMessage(WM_OPEN_WINDOW, 0, reinterpret_cast<LPARAM>(legs));
    return 1;
}

// ---- class ----

void CSpdActivityLog::Register() {
    // Ties the view to its class name and the helper to its inquiry kind. Each lambda makes a new
    // object when the factory asks for one.
    CAppFactory::RegisterViewClass("CSpdActivityLog", [] { return static_cast<CMDIChildView*>(new CSpdActivityLog()); });
    CComInquiryWnd::RegisterHelper(INQ_SPREAD_ACTIVITY_LOG, [] { return std::make_unique<CSpdAL>(); });
}

CSpdActivityLog::CSpdActivityLog() : CMDIChildView(WT_SPREAD_ACTIVITY_LOG, 2, 0), m_Colours(kSalDefaultColours) {
    // The first saved colour set replaces the defaults. This has to happen before OnCreate, which
    // builds the label and the grids with these colours.
    if (SessionExists() && !gApp.m_ColourArrays.spreadActivityLog.empty()) m_Colours = gApp.m_ColourArrays.spreadActivityLog[0];
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
    SetTitle("Spread Activity Log");
}

CSpdActivityLog::~CSpdActivityLog() {
    // The grids were created with the address of m_GridFont. Releasing them in the destructor body
    // lets them go while the font member still exists.
    for (auto& g : m_Grids) g.reset();
}

// Returns null for an id out of range and for a grid not yet created, so callers that can run
// early must test the result.
CGridCtrl* CSpdActivityLog::Grid(UINT id) const { return id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

std::string CSpdActivityLog::FieldText(int field) const {
    std::string text;
    if (CWidgetWnd* c = GetControl(field)) c->GetWindowText(text);
    return text;
}

std::string CSpdActivityLog::CaptionText() const {
    std::string text;
    if (CWidgetWnd* l = GetLabel(1)) l->GetWindowText(text);
    return text;
}

// Hands out this window's own colours for its own kind only; any other kind gets null.
COLORREF* CSpdActivityLog::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_SPREAD_ACTIVITY_LOG ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// ---- creation ----

int CSpdActivityLog::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    if (CMDIChild* frame = GetFrame()) frame->SetWindowText("Spread Activity Log");
    CreateLabel(kSalCaptionPrefix, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, RECT{10, 2, sw - 10, 20}, this, 2, m_Colours.c[1],
                m_Colours.c[0], 1);
    // The font must be set up before the grids are created, because both receive its address.
    CreateGridFont(m_GridFont);
    m_Grids[kSalHeaderGrid] = CreateWindowGrid(this, kSalHeaderGrid, RECT{2, 20, sw - 2, 35}, 0x50010000, 1,
                                               kSalHeaderColumns, 0x1, &m_GridFont, m_Colours.c[1], m_Colours.c[0]);
    m_Grids[kSalBodyGrid] = CreateWindowGrid(this, kSalBodyGrid, RECT{2, 60, sw - 2, 194}, 0x50010000, kSalMinRows,
                                             kSalBodyColumns, 0x410104ae, &m_GridFont, m_Colours.c[1], m_Colours.c[0]);
    CGridCtrl* header = Grid(kSalHeaderGrid);
    CGridCtrl* body = Grid(kSalBodyGrid);
    // The window cannot work without both grids, so creation fails if either has no window handle.
    if (header->GetSafeHwnd() == nullptr || body->GetSafeHwnd() == nullptr) return -1;
    const float x = SalX();
    header->ShowHeader(0);
    for (int c = 0; c < kSalHeaderColumns; ++c) {
        header->SetColumnWidth(c, SalScaled(kSalHeaderWidths[c], x), 1);
        header->SetItemAlign(0, c, 0);
    }
    for (int c = 0; c < kSalBodyColumns; ++c) {
        // The first column keeps its plain width; the others follow the horizontal factor. The
        // result is remembered because the column menu hides a column by setting its width to 0
        // and needs the old value to bring it back.
        m_Widths[static_cast<size_t>(c)] = c == 0 ? kSalColumns[c].width : SalScaled(kSalColumns[c].width, x);
        body->SetColumnTitle(c, kSalColumns[c].title);
        body->SetColumnWidth(c, m_Widths[static_cast<size_t>(c)], 1);
    }
    // Both grids report keys and mouse buttons to this window, where OnNotify passes them to
    // OnGridNotify. Tool tips and the column menu are asked for on the body alone.
    for (auto* g : {header, body}) {
        g->SetNotifyKeyDown(1);
        g->SetNotifyLButtonDown(1);
        g->SetNotifyRButtonDown(1);
        g->SetNotifyLDblClk(1);
        g->SetNotifyRDblClk(1);
    }
    body->SetNotifyToolTip(1);
    body->SetNotifyColumnMenu(1);
    body->SetHorzGridLines(1);
    body->SetVertGridLines(1);
    ApplyAlignments();
    // The filter and the account fields.
    const RECT places[2] = {{10, 40, 85, 52}, {110, 40, 185, 52}};
    // The loop index becomes the control id. Index 0 is read-only and picks from an item list;
    // index 1 takes typed letters and digits.
    for (int i = 0; i < 2; ++i) {
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE | (i == 0 ? ES_READONLY : 0);
        c.rect = places[i];
        c.parent = this;
        c.id = static_cast<UINT>(i);
        c.inputMode = i == 0 ? GEM_ITEMLIST : GEM_ALNUM;
        c.keyNotify = 1;
        c.listSubMode = -1;
        if (!CreateEdit(c)) continue;
        if (auto* e = dynamic_cast<CGEdit*>(GetControl(i))) {
            e->SetInputMode(c.inputMode);
            if (QFont* font = SessionExists() ? gApp.m_pFont[2] : nullptr) e->SetFont(*font);
        }
        // Ten characters are one fewer than the item ALL CLIENTS has, which is why FillBody
        // compares with two spellings.
        LimitControlText(i, 10);
    }
    int n = 0;
    for (const char* item : {"ALL", "PRO", "CLIENT A/C", "ALL CLIENTS"}) AddEditItem(kSalFilterField, item, n++);
    SetEditListWrap(kSalFilterField, 1);
    // The window starts with every row allowed and the account field off; Show returns to this
    // same state for each new inquiry.
    SelectEditItem(kSalFilterField, "ALL", 1, 0);
    if (CWidgetWnd* account = GetControl(kSalAccountField)) account->EnableWindow(FALSE);
    // Comes last because it also sets the body's selection and line colours, which were not given
    // at creation.
    ApplyColours();
    return 0;
}

void CSpdActivityLog::OnPaint() { CMDIChildView::OnPaint(); }

// Alignment is set cell by cell for the rows that exist now, so it has to be repeated after the
// row count changes, as FillBody does.
void CSpdActivityLog::ApplyAlignments() {
    CGridCtrl* body = Grid(kSalBodyGrid);
    if (body == nullptr) return;
    for (int r = 0; r < body->GetRowCount(); ++r)
        for (int c = 0; c < kSalBodyColumns; ++c) body->SetItemAlign(r, c, kSalColumns[c].align);
}

// Each tip is bound to the rectangle its cell has at the time of the call. Tool ids are the column
// number plus one, so they start at 1.
void CSpdActivityLog::AddHeaderTips() {
    CGridCtrl* header = Grid(kSalHeaderGrid);
    if (!SessionExists() || gApp.m_pTip == nullptr || header == nullptr) return;
    for (int c = 0; c < kSalHeaderColumns; ++c)
        if (kSalHeaderTips[c][0] != '\0')
            gApp.m_pTip->AddToolRect(header, kSalHeaderTips[c], header->GetCellRect(0, c), static_cast<UINT_PTR>(c + 1));
}

// ---- the fills ----

ldb_spd_key_legpair CSpdActivityLog::KeyOf(const INQUIRY_CONTRACT& a, const INQUIRY_CONTRACT& b) {
    // Builds the lookup key for the pair. The order of the legs counts: the first argument becomes
    // leg 1, and swapping the two gives a different key. Market letter and series are not part of
    // it.
    ldb_spd_key_legpair key{};
    SalPut(key.cLeg1Instrument, SalText(a.cInstrumentName, sizeof a.cInstrumentName));
    SalPut(key.cLeg1Symbol, SalText(a.cSymbol, sizeof a.cSymbol));
    key.lLeg1Expiry = SalExpiry(a.cExpiryDate, sizeof a.cExpiryDate);
    key.lLeg1Strike = SalStrike(a.cStrikePrice, sizeof a.cStrikePrice);
    SalPut(key.cLeg1OptionType, SalText(a.cOptionType, sizeof a.cOptionType));
    SalPut(key.cLeg2Instrument, SalText(b.cInstrumentName, sizeof b.cInstrumentName));
    SalPut(key.cLeg2Symbol, SalText(b.cSymbol, sizeof b.cSymbol));
    key.lLeg2Expiry = SalExpiry(b.cExpiryDate, sizeof b.cExpiryDate);
    key.lLeg2Strike = SalStrike(b.cStrikePrice, sizeof b.cStrikePrice);
    SalPut(key.cLeg2OptionType, SalText(b.cOptionType, sizeof b.cOptionType));
    return key;
}

void CSpdActivityLog::FillHeaderGrid(const INQUIRY_CONTRACT* legs) {
    CGridCtrl* header = Grid(kSalHeaderGrid);
    // Clears what the previous inquiry left. Without this a leg with no strike would keep the old
    // strike and option type, as those cells are skipped below.
    header->SetDefaultText("", 0, 3);
    for (int leg = 0; leg < 2; ++leg) {
        const INQUIRY_CONTRACT& c = legs[leg];
        const int at = leg == 0 ? 0 : 7;
        header->SetItemText(0, at, SalText(c.cMarketLetter, sizeof c.cMarketLetter), 0);
        header->SetItemText(0, at + 1, SalText(c.cInstrumentName, sizeof c.cInstrumentName), 0);
        header->SetItemText(0, at + 2, SalText(c.cSymbol, sizeof c.cSymbol), 0);
        header->SetItemText(0, at + 3, SalText(c.cExpiryDate, sizeof c.cExpiryDate), 0);
        // A leg without a strike leaves the strike and option cells blank. ReadLegsFromHeader
        // turns the blanks back into -1 and XX, so both methods must agree on this.
        if (SalText(c.cStrikePrice, sizeof c.cStrikePrice) != "-1") {
            header->SetItemText(0, at + 4, SalText(c.cStrikePrice, sizeof c.cStrikePrice), 0);
            header->SetItemText(0, at + 5, SalText(c.cOptionType, sizeof c.cOptionType), 0);
        }
    }
    header->Invalidate();
}

void CSpdActivityLog::ReadLegsFromHeader(INQUIRY_CONTRACT* legs) const {
    // The legs are rebuilt from the cells on display, so a later refill with a filter needs no
    // copy of the inquiry. It also means the header grid must be filled before FillBody runs.
    CGridCtrl* header = Grid(kSalHeaderGrid);
    for (int leg = 0; leg < 2; ++leg) {
        INQUIRY_CONTRACT& c = legs[leg];
        c = INQUIRY_CONTRACT{};
        const int at = leg == 0 ? 0 : 7;
        SalPut(c.cMarketLetter, header->GetItemText(0, at));
        SalPut(c.cInstrumentName, header->GetItemText(0, at + 1));
        SalPut(c.cSymbol, header->GetItemText(0, at + 2));
        // The header has no series column, so a fixed text stands in; KeyOf does not read it.
        SalPut(c.cSeries, "XX");
        SalPut(c.cExpiryDate, header->GetItemText(0, at + 3));
        const std::string strike = header->GetItemText(0, at + 4);
        const std::string option = header->GetItemText(0, at + 5);
        SalPut(c.cStrikePrice, strike.empty() ? std::string("-1") : strike);
        SalPut(c.cOptionType, option.empty() ? std::string("XX") : option);
    }
}

// Turns one order record into the texts of a body row. The filtered view differs from the first
// fill in three places: the quantity of kind 5, the blanks in the trade number cells and the COL
// mark on trades.
std::array<std::string, kSalBodyColumns> CSpdActivityLog::RowCells(const ldb_spd_order_info& row, bool filtered) const {
    std::array<std::string, kSalBodyColumns> cells;
    const SPD_LEG leg1 = GetSpreadLeg(row, 0);
    const SPD_LEG leg2 = GetSpreadLeg(row, 1);
    const int16_t kind = row.iOrderTradeStatus;
    // Kinds 3 and 4, shown below as PT and FT, are the ones that carry fills.
    const bool trade = kind == 3 || kind == 4;
    // A sell-buy spread shows its difference negated.
    const bool sellBuy = leg1.iBuySell == 2 && leg2.iBuySell == 1;
    // Only a first leg with side 2 and a second with side 1 gives BSP. Any other pair shows SSP
    // and keeps the stored sign.
    cells[0] = sellBuy ? "BSP" : "SSP";
    const int32_t difference = sellBuy ? -row.lSpreadPrice : row.lSpreadPrice;
    // Prices are stored in hundredths: 1250 with a precision of 2 becomes 12.50. Zero is written
    // as a bare 0 whatever the precision.
    if (difference == 0) {
        cells[3] = "0";
    } else {
        char text[32] = {};
        std::snprintf(text, sizeof text, "%.*f", m_nPrecision, difference / 100.0);
        cells[3] = text;
    }
    char number[40] = {};
    // The order number is stored as a double; this format prints it in full, with neither decimals
    // nor an exponent.
    std::snprintf(number, sizeof number, "%.0f", row.dOrderNumber);
    cells[1] = number;
    int32_t quantity = leg1.lQuantities[3];
    // In the first fill every row of kind 5 takes quantity 2; in the filtered view only one whose
    // latest status is 1 does, and the rest keep quantity 3.
    const bool cancelShown = kind == 5 && (!filtered || row.iLatestStatus == 1);
    if (cancelShown) quantity = leg1.lQuantities[2];
    // A trade shows the size of its last fill, from leg 2 if that leg has a fill and otherwise
    // from leg 1. A fill number of -1 means the leg has none.
    if (trade) quantity = leg2.lLastFillNumber != -1 ? leg2.lLastFillQty : leg1.lLastFillQty;
    cells[2] = std::to_string(quantity);
    switch (kind) {
    case 1: cells[4] = " "; break;
    case 2: cells[4] = "SOM"; break;
    case 3: cells[4] = "PT"; break;
    case 4: cells[4] = "FT"; break;
    case 5:
        // Unlike the quantity above, this text depends on the latest status in both views; a row
        // of kind 5 with another status leaves the cell empty.
        if (row.iLatestStatus == 1) cells[4] = "SOC";
        break;
    default: break;
    }
    cells[5] = SalText(row.cParticipant, sizeof row.cParticipant);
    cells[6] = SalText(row.cAccountNumber, sizeof row.cAccountNumber);
    if (filtered) cells[7] = cells[8] = " ";
    if (trade) {
        // Each leg's number appears only if that leg has a fill, so a trade on one leg leaves the
        // other cell as it was.
        if (leg1.lLastFillNumber != -1) cells[7] = std::to_string(leg1.lLastFillNumber);
        if (leg2.lLastFillNumber != -1) cells[8] = std::to_string(leg2.lLastFillNumber);
    }
    cells[9] = row.cTermsCharB == '0' ? "DAY" : row.cTermsCharB == '1' ? "IOC" : "";
    char time[16] = {};
    CUtility::SecondsToTimeText(row.lLastModified, time);
    cells[10] = time;
    int16_t bookCode = 0;
    // The code is read by byte offset instead of through a member. The 356 is tied to the layout
    // of ldb_spd_order_info and must change with it; memcpy makes the read independent of
    // alignment.
    std::memcpy(&bookCode, reinterpret_cast<const uint8_t*>(&row) + 356, sizeof bookCode);
    // The first fill leaves the mark off trades, while the filtered view shows it on them as well.
    if (bookCode == 1 && (filtered || !trade)) cells[11] = "COL";
    return cells;
}

// Reads the legs from the header, fetches the pair's orders, picks the rows to keep and rewrites
// the grid. Show calls it unfiltered for a new pair; OnDefaultAction calls it filtered. Without a
// session or a database the list stays empty and the grid shows blank rows.
void CSpdActivityLog::FillBody(bool filtered) {
    CGridCtrl* body = Grid(kSalBodyGrid);
    if (body == nullptr) return;
    INQUIRY_CONTRACT legs[2];
    ReadLegsFromHeader(legs);
    const ldb_spd_key_legpair key = KeyOf(legs[0], legs[1]);
    body->SetDefaultText("", 0, 3);
    LdbSpreadOrderList rows;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetSpdActivityLog(key, rows);
    const std::string filter = FieldText(kSalFilterField);
    const std::string account = FieldText(kSalAccountField);
    // These pointers refer to records owned by the list above, so they are valid only while that
    // list lives and is left unchanged.
    std::vector<const ldb_spd_order_info*> kept;
    for (const auto& row : rows) {
        // The first fill ignores both fields. Show relies on this, because it resets them only
        // after the rows are in.
        if (!filtered) {
            kept.push_back(row.get());
            continue;
        }
        const std::string rowAccount = SpreadAccount(*row);
        const std::string broker = SpreadBrokerId(*row);
        bool keep = true;
        // PRO keeps rows whose account is the broker id itself. CLIENT A/C needs an exact match
        // with the typed account; an empty field or the broker id matches nothing. ALL has no
        // branch, so every row stays.
        if (filter == "PRO") keep = rowAccount == broker;
        else if (filter == "CLIENT A/C") keep = !account.empty() && account != broker && account == rowAccount;
        // The ten-character field holds the item "ALL CLIENTS" cut to "ALL CLIENT".
        else if (filter == "ALL CLIENTS" || filter == "ALL CLIENT") keep = rowAccount != broker;
        if (keep) kept.push_back(row.get());
    }
    // The grid never shrinks below its minimum, so a short result is followed by blank rows. The
    // cells are cleared again after the resize so that no earlier text remains in them.
    body->SetRowCount(std::max(static_cast<int>(kept.size()), kSalMinRows));
    body->SetDefaultText("", 0, 3);
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto cells = RowCells(*kept[i], filtered);
        for (int c = 0; c < kSalBodyColumns; ++c) body->SetItemText(static_cast<int>(i), c, cells[static_cast<size_t>(c)], 0);
    }
    ApplyAlignments();
    body->Invalidate();
}

void CSpdActivityLog::SetCaption() {
    // The zone offset is added by hand and the sum is split with gmtime_r, so the machine's own
    // time zone plays no part. Without a session the system clock replaces the exchange clock.
    const int64_t now = SessionExists() ? gApp.m_Clock.ComputeExchangeTime() : static_cast<int64_t>(std::time(nullptr));
    const time_t wall = static_cast<time_t>(now + kExchangeZoneOffset);
    struct tm tmv {};
    gmtime_r(&wall, &tmv);
    char clock[32] = {}, date[32] = {};
    FormatTimeInCLocale(clock, sizeof clock, "  %H:%M:%S", &tmv);
    FormatTimeInCLocale(date, sizeof date, "  %d%b%Y", &tmv);
    if (CWidgetWnd* l = GetLabel(1)) l->SetWindowText(std::string(kSalCaptionPrefix) + clock + date);
}

void CSpdActivityLog::Show(const INQUIRY_CONTRACT* legs) {
    // 2-3.
    m_nPrecision = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(SalText(legs[0].cSymbol, sizeof legs[0].cSymbol)) : 2;
    FillHeaderGrid(legs);
    // 4-7.
    FillBody(false);
    // 8. The common inquiry window is free again.
    if (SessionExists()) {
        // The inquiry window is hidden before its slot is marked free for the next inquiry.
        if (CWnd* common = gApp.GetWindow(WT_COMMON_INQUIRY, 0)) {
            if (auto* view = dynamic_cast<CMDIChildView*>(common); view != nullptr && view->GetFrame() != nullptr)
                view->GetFrame()->ShowChild(SW_HIDE);
            gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
        }
    }
    if (CMDIChild* frame = GetFrame()) frame->ShowChild(SW_SHOW);
    AddHeaderTips();
    // 9.
    Grid(kSalBodyGrid)->SetFocus();
    Grid(kSalBodyGrid)->SelectRow(0, 1, -1, -1);
    // 10-11.
    SetCaption();
    // The rows above were filled without a filter, so the fields must say the same. A choice left
    // from the last inquiry would describe rows that are not on display.
    SelectEditItem(kSalFilterField, "ALL", 1, 0);
    if (CWidgetWnd* account = GetControl(kSalAccountField)) {
        account->SetWindowText("");
        account->EnableWindow(FALSE);
    }
}

BOOL CSpdActivityLog::OpenView(WPARAM, LPARAM lParam) {
    // With legs the window starts a new inquiry; with a null pointer it only comes up again with
    // the contents it had.
    if (lParam != 0) {
        Show(reinterpret_cast<const INQUIRY_CONTRACT*>(lParam));
    } else if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
    }
    return 1;
}

// ---- the filter and the account ----

void CSpdActivityLog::OnDefaultAction() { FillBody(true); }

void CSpdActivityLog::OnSelectionChange(UINT id) {
    if (static_cast<int>(id) != kSalFilterField) return;
    CWidgetWnd* account = GetControl(kSalAccountField);
    if (account == nullptr) return;
    // The account is switched off first and on again only for CLIENT A/C. Any other choice also
    // clears the text, so no old account stays behind.
    account->EnableWindow(FALSE);
    const std::string filter = FieldText(kSalFilterField);
    if (filter == "CLIENT A/C") {
        account->EnableWindow(TRUE);
        account->SetFocus();
    } else {
        account->SetWindowText("");
    }
}

void CSpdActivityLog::HideView() { CMDIChildView::HideView(); }

// ---- notifications ----

BOOL CSpdActivityLog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CMDIChildView::OnNotify(wParam, lParam, result);
    // The sender's handle is compared as well as the id, because the edit fields also have small
    // numbers as ids and the id alone need not tell a field from a grid.
    if ((id == kSalHeaderGrid || id == kSalBodyGrid) && Grid(id) != nullptr && hdr->hwndFrom == Grid(id)->GetSafeHwnd()) {
        LRESULT r = 1;
        OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), &r);
        if (result) *result = r;
        return TRUE;
    }
    if (SalIsControlCode(hdr->code) && hdr->code == VK_TAB) {
        // Tab: filter, account (when enabled), the body.
        CWidgetWnd* account = GetControl(kSalAccountField);
        if (id == kSalFilterField && account != nullptr && account->IsWindowEnabled()) account->SetFocus();
        else Grid(kSalBodyGrid)->SetFocus();
        if (result) *result = 1;
        return TRUE;
    }
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

BOOL CSpdActivityLog::OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result) {
    *result = 1;
    // The result starts at 1, and a handled key or a column toggle changes it to 0. Home, End and
    // the column toggle act on the body even when the header grid sent the notification or holds
    // the focus.
    CGridCtrl* body = Grid(kSalBodyGrid);
    switch (note->hdr.code) {
    case GN_LBUTTONDOWN: OnActivatePane(1); return TRUE;
    case GN_RBUTTONDOWN: ShowContextMenu(); return TRUE;
    case GN_TOOLTIP:
        if (id == kSalBodyGrid && note->value == 1 && note->column >= 0 && note->column < kSalBodyColumns) {
            const char* tip = kSalColumns[note->column].tip;
            // For this code the extra value is the address of a string that receives the tip. If
            // it is 0, the result still says whether the column has one; Duration, for instance,
            // gives 0.
            if (note->extra != 0 && tip[0] != '\0') *reinterpret_cast<std::string*>(note->extra) = tip;
            *result = tip[0] != '\0' ? 1 : 0;
        }
        return TRUE;
    case GN_COLUMNMENU:
        // Switches the column between hidden and its remembered width: the first one goes from 45
        // to 0 and back to 45.
        if (id == kSalBodyGrid && note->column >= 0 && note->column < kSalBodyColumns)
            body->SetColumnWidth(note->column,
                                 body->GetColumnWidth(note->column) != 0 ? 0 : m_Widths[static_cast<size_t>(note->column)], 1);
        *result = 0;
        return TRUE;
    case GN_KEYDOWN: {
        const UINT key = static_cast<UINT>(note->extra);
        if (key == VK_TAB) {
            if (CWidgetWnd* f = GetControl(kSalFilterField)) f->SetFocus();
            *result = 0;
        } else if (key == VK_ESCAPE) {
            HideView();
            *result = 0;
        } else if (key == VK_END) {
            // The last row of the grid, which may be one of the blank rows that fill it up to its
            // minimum.
            body->SelectRow(body->GetRowCount() - 1, 1, -1, -1);
            *result = 0;
        } else if (key == VK_HOME) {
            body->SelectRow(0, 1, -1, -1);
            *result = 0;
        }
        return TRUE;
    }
    default: return TRUE;
    }
}

void CSpdActivityLog::OnRButtonDown(UINT flags, CPoint point) {
    // The flags must be exactly the right button with Shift; a further key or button prevents the
    // menu. Over the grids a plain right click is enough, through GN_RBUTTONDOWN.
    if (flags == (MK_RBUTTON | MK_SHIFT)) ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
}

// ---- menu ----

void CSpdActivityLog::ShowContextMenu() {
    actlog::ShowMenu(this, kSalCmdConfig, Grid(kSalBodyGrid)->IsHeaderVisible() != 0, HasFrameCaption() != 0);
}

void CSpdActivityLog::OnMenuCommand(UINT id) {
    switch (id) {
    case kSalCmdConfig: actlog::ShowConfiguration(m_nWindowType, this); return;
    case kSalCmdHeader: {
        CGridCtrl* body = Grid(kSalBodyGrid);
        body->ShowHeader(body->IsHeaderVisible() ? 0 : 1);
        body->SelectRow(-1, 0, -1, -1);
        return;
    }
    case kSalCmdCaption: ToggleFrameCaption(0); return;
    case kSalCmdPreview:
    case kSalCmdPrint: {
        // Print and preview share one print view, so a request during a running job is dropped
        // without a message.
        if (CPrintView::Get().IsPrinting()) return;
        // The page is turned to landscape before the job starts, as the body lines are wide.
        VEVARORADEre::SetPrinterLandscape();
        report::Print(this, "SPREAD ACTIVITY LOG  REPORT", "End of SPREAD ACTIVITY LOG  REPORT", PrintLines(),
                      id == kSalCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT);
        return;
    }
    case kSalCmdExport:
        for (UINT g : {kSalHeaderGrid, kSalBodyGrid}) Grid(g)->SelectBlock(-1, -1, -1, -1);
        // The helper calls back with the layout, and the lines are built then with the cell
        // separator that belongs to it.
        report::Export(this, "Spread Activity Log Data Export",
                       [this](ReportLayout layout) { return ExportLines(ReportSeparatorsOf(layout).cell); });
        return;
    case kSalCmdCopy: report::Copy(this, CopyLines()); return;
    default: return;
    }
}

// ---- outputs ----

std::vector<std::string> CSpdActivityLog::CopyLines() const {
    // The copy keeps the block in view.
    std::vector<std::string> out{std::string(39, ' ') + "SPREAD  ACTIVITY  LOG  REPORT"};
    // The header grid is taken without its titles and the body with them; each line has a blank
    // one before it.
    for (const std::string& l : SalBlock(Grid(kSalHeaderGrid), 0, "\t", false)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + l);
    }
    for (const std::string& l : SalBlock(Grid(kSalBodyGrid), 1, "\t", false)) {
        out.emplace_back();
        out.push_back(l);
    }
    out.emplace_back();
    out.push_back(std::string(36, ' ') + "End of SPREAD ACTIVITY  LOG  REPORT");
    return out;
}

// Same arrangement as CopyLines, but over the full grids and with the separator of the chosen
// layout.
std::vector<std::string> CSpdActivityLog::ExportLines(const std::string& separator) const {
    // Every row and column, not only what the frame shows.
    std::vector<std::string> out{std::string(39, ' ') + "SPREAD  ACTIVITY  LOG  REPORT"};
    for (const std::string& l : SalBlock(Grid(kSalHeaderGrid), 0, separator, true)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + l);
    }
    for (const std::string& l : SalBlock(Grid(kSalBodyGrid), 1, separator, true)) {
        out.emplace_back();
        out.push_back(l);
    }
    out.emplace_back();
    out.push_back(std::string(41, ' ') + "End of SPREAD  ACTIVITY  LOG  REPORT");
    return out;
}

std::vector<std::string> CSpdActivityLog::PrintLines() const {
    std::vector<std::string> header = SalBlock(Grid(kSalHeaderGrid), 0, std::string(6, ' '), true);
    const std::vector<std::string> body = SalBlock(Grid(kSalBodyGrid), 1, "  ", true);
    // Pads the first header line with spaces to the length of the first body line and never cuts
    // it. With 60 and 90 characters it grows to 90, and the indent below then makes it 102.
    if (!header.empty() && !body.empty() && body[0].size() > header[0].size()) header[0].resize(body[0].size(), ' ');
    std::vector<std::string> out;
    for (const std::string& l : header) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + l);
    }
    for (const std::string& l : body) {
        out.emplace_back();
        out.push_back(l);
    }
    // Title and end line are absent because OnMenuCommand passes them to the print helper itself.
    return out;
}

// ---- colours, the order request, frame ----

void CSpdActivityLog::ApplyColours() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1], third = m_Colours.c[2];
    SetTabColours(bg, fg);
    SetBackgroundBrush(1, bg);
    for (UINT id : {kSalHeaderGrid, kSalBodyGrid}) {
        CGridCtrl* g = Grid(id);
        // A grid that does not exist is skipped, and the other one still gets its colours.
        if (g == nullptr) continue;
        g->SetBkColor(bg);
        g->SetTextColor(fg);
        // Marked cells use text and background colour swapped.
        g->SetMarkColors(fg, bg, 0);
        if (id == kSalBodyGrid) {
            g->SetSelectionBkColor(third);
            g->SetGridLineColor(third, 0);
        }
        g->Invalidate();
    }
    Invalidate();
}

BOOL CSpdActivityLog::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    // The result is 1 on every path, so it does not tell the caller whether the request was
    // filled.
    if (request == nullptr || !SessionExists()) return 1;
    for (int slot = 0; slot < WindowInstanceLimit(WT_MARKET_WATCH); ++slot) {
        auto* watch = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MARKET_WATCH, slot));
        // Hidden watches are passed over and the first visible one fills the request. If there is
        // none, the request stays untouched.
        if (watch == nullptr || watch->GetSafeHwnd() == nullptr || !watch->IsWindowVisible()) continue;
        watch->FillOrderRequest(request);
        // Written after the call so that this window's number replaces whatever the watch may have
        // put there.
        request->nRequester = 8;
        return 1;
    }
    return 1;
}

void CSpdActivityLog::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float v = SalY();
    const int top = static_cast<int>(80.0f * v);
    LAYOUT_BLOCK& layout = frame->Layout();
    // The frame spans the screen width. At a factor of 1 it reaches from 80 to 245, at 1.5 from
    // 120 to 365; the last 5 pixels are not scaled.
    layout.rcWindow = RECT{0, top, GetSystemMetrics(SM_CXSCREEN), static_cast<int>(80.0f * v + 160.0f * v + 5.0f)};
    // Equal minimum and maximum leave no room for resizing by dragging. These sizes do not follow
    // the screen factors.
    layout.nMinTrackWidth = 700;
    layout.nMinTrackHeight = 195;
    layout.nMaxTrackWidth = 700;
    layout.nMaxTrackHeight = 195;
    layout.cZOrderLevel = 20;
    // Opened and closed by the dealer, not a helper that the frame never hides.
    layout.cVisibility = 0;
    frame->SetWindowText("Spread Activity Log");
    // The level repeats the one stored in the layout above; change both together.
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 20);
}

int CSpdActivityLog::GetNumericId() {
    // With two windows counted the number is 39002; without a session it is the base itself.
    return kSalNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_SPREAD_ACTIVITY_LOG) : 0);
}

LRESULT CSpdActivityLog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    // ApplyColours repaints from m_Colours, the block that GetColourBlock hands out, so new values
    // must be in it before this message arrives.
    case WM_COLOURS_CHANGED: ApplyColours(); return 1;
    case WM_COMMAND:
        // Accepts menu choices only, and only ids from the configuration to the copy command. A
        // new command must lie between these two, or it never reaches OnMenuCommand.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kSalCmdConfig && LOWORD(wParam) <= kSalCmdCopy) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}
