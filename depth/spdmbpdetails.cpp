// The spread market-by-price window: labels and ladders, the helper's hand-over, the host's 1023
// and 7211, the spread order a click opens, the print and the settings value.
#include "depth/spdmbpdetails.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QCursor>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "depth/depthtext.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "orderentry/otinitiator.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

// Menu command ids, which OnCommand tells apart from control messages by a zero lParam.
constexpr UINT kSpdCmdPrint = 1;
constexpr UINT kSpdCmdConfig = 2;
constexpr DWORD kSpdLabelStyle = 0x50000000;
constexpr DWORD kSpdLabelCentred = 0x50000001;
constexpr DWORD kSpdLadderStyle = 0x50810000;
constexpr UINT kSpdLadderOptions = 0x00055220;
constexpr size_t kSpdStatusLength = 75;
constexpr const char* kSpdNoBroadcast = "Error in receiving broadcast";
constexpr const char* kSpdNoAnswer = "Error in receiving response from host. Please try again.";
// In order: the background of the window and its labels, the label text, the ladder background and
// the ladder text. The first two also colour the tab.
constexpr COLOR_SPREAD_MBP kSpdDefaultColours{{0x640000, 0xFFFFFF, 0xFFFFCD, 0x000000}};

// A text cut to n characters and padded on the left to n.
std::string SpdFixed(const std::string& text, size_t n) {
    // SpdFixed("1234", 9) gives five blanks and 1234, while "Total Buy:" at 9 loses its colon.
    std::string out = text.substr(0, n);
    if (out.size() < n) out.insert(0, n - out.size(), ' ');
    return out;
}

// The fraction is dropped: 91 at a factor of 1.25 is 113.75 and gives 113.
int SpdScaled(float value, float factor) { return static_cast<int>(value * factor); }

}  // namespace

void CSpdMBPDetails::Register() {
    CAppFactory::RegisterViewClass("CSpdMBPDetails", [] { return static_cast<CMDIChildView*>(new CSpdMBPDetails()); });
}

CSpdMBPDetails::CSpdMBPDetails() : CMDIChildView(WT_SPREAD_MBP_DETAILS, 2, kSpdLabelCount - 2), m_Colours(kSpdDefaultColours) {
    // The session's first spread colour set replaces the defaults when there is one. It is copied,
    // so a later change reaches the window through its own block.
    if (SessionExists() && !gApp.m_ColourArrays.spreadMbp.empty()) m_Colours = gApp.m_ColourArrays.spreadMbp[0];
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
    SetTitle("Spread MBP");
}

COLORREF* CSpdMBPDetails::GetColourBlock(int kind, size_t* bytes) {
    // Other window types get null, so a colour change meant for them does not touch this window.
    return kind == WT_SPREAD_MBP_DETAILS ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

std::string CSpdMBPDetails::LabelText(int index) const {
    std::string text;
    if (CWidgetWnd* l = GetLabel(index)) l->GetWindowText(text);
    return text;
}

bool CSpdMBPDetails::LabelShown(int index) const {
    CWidgetWnd* l = GetLabel(index);
    return l != nullptr && l->IsWindowVisible();
}

// The text is set even when the label is hidden, so LabelText, and with it the print, still finds
// it.
void CSpdMBPDetails::SetLabel(int index, const std::string& text, bool shown) {
    CWidgetWnd* l = GetLabel(index);
    if (l == nullptr) return;
    l->SetWindowText(text);
    l->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// ---- creation ----

int CSpdMBPDetails::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    // Only left and right edges are scaled by this factor; tops and bottoms stay fixed. Without a
    // session the layout is drawn at 1.
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    auto at = [&](float left, int top, float right, int bottom) {
        return RECT{SpdScaled(left, x), top, SpdScaled(right, x), bottom};
    };
    struct Place {
        int index;
        DWORD style;
        RECT rect;
        const char* text;
    };
    // Left edges of the five fields of each leg, 71 apart for labels 70 wide, which leaves a gap
    // of one. The fifth field, the option type, is 16 wide, so leg 1 ends at 320.
    const float legLeft[2][5] = {{20, 91, 162, 233, 304}, {339, 410, 481, 552, 623}};
    // The one-line labels are 14 high, not 13, so the font's descent is not cut.
    std::vector<Place> places = {
        {kSpdLeg1Market, kSpdLabelCentred, at(2, 42, 14, 56), ""},
        {kSpdLeg2Market, kSpdLabelCentred, at(321, 42, 337, 56), ""},  // ends before leg 2's instrument
        {kSpdBuyTitle, kSpdLabelCentred, at(2, 58, 320, 72), "BUY"},
        {kSpdSellTitle, kSpdLabelCentred, at(455.5f, 58, 505.5f, 72), "SELL"},
        {kSpdTimeTitle, kSpdLabelStyle, at(0, 10, 75, 25), "Spd MBP as of"},
        {kSpdTime, kSpdLabelStyle, at(80, 10, 130, 25), ""},
        {kSpdTotalBuyTitle, kSpdLabelCentred, at(120, 150, 170, 220), "Total Buy:"},
        {kSpdTotalSellTitle, kSpdLabelCentred, at(440, 150, 500, 220), "Total Sell:"},
        {kSpdTotalBuy, kSpdLabelStyle, at(180, 150, 240, 220), ""},
        {kSpdTotalSell, kSpdLabelStyle, at(510, 150, 580, 220), ""},
        {kSpdStatus, kSpdLabelCentred, at(2, 106, 308, 119), ""},
        {kSpdOpen, kSpdLabelStyle, at(145, 10, 240, 25), "Open PD  10.00"},
        {kSpdLow, kSpdLabelStyle, at(250, 10, 345, 25), "Low PD  5.00"},
        {kSpdHigh, kSpdLabelStyle, at(355, 10, 450, 25), "High PD  16.00"},
        {kSpdLast, kSpdLabelStyle, at(460, 10, 560, 23), "LTPD  10.00"},
        {kSpdTraded, kSpdLabelStyle, at(570, 10, 670, 23), "TTQ  999999999"},
    };
    // The fields go in as instrument, symbol, expiry, strike and option type, leg 1 from index 1
    // and leg 2 from kSpdLeg2First. ShowContract fills them by the same order, so both must change
    // together.
    for (int leg = 0; leg < 2; ++leg)
        for (int i = 0; i < 5; ++i) {
            const float left = legLeft[leg][i];
            places.push_back({(leg == 0 ? 1 : kSpdLeg2First) + i, kSpdLabelCentred,
                              at(left, 42, left + (i == 4 ? 16 : 70), 56), ""});
        }
    for (const Place& p : places)
        CreateLabel(p.text, p.style, p.rect, this, 2, RGB(255, 255, 255), RGB(0, 0, 100), p.index);
    // The labels' tips: each label is its own tool.
    const struct {
        int index;
        const char* text;
    } tips[] = {{0, "Market type"},        {1, "Leg1 Instrument"},    {2, "Leg1 Symbol"},
                {3, "Leg1 Expiry date"},   {4, "Leg1 strike price"},  {5, "Leg1 option type"},
                {6, "Leg2 Instrument"},    {7, "Leg2 Symbol"},        {8, "Leg2 Expiry date"},
                {9, "Leg2 strike price"},  {10, "Leg2 option type"},  {14, "Time when the data was received"},
                {17, "Total quantity for the best buys"},             {18, "Total quantity for the best sells"},
                {20, "Leg2 Market type"}};
    // Tips are optional: without a session or a tip control the labels work the same.
    if (SessionExists() && gApp.m_pTip != nullptr)
        for (const auto& t : tips)
            if (CWidgetWnd* l = GetLabel(t.index)) gApp.m_pTip->AddToolWindow(l, t.text);

    // QFont gives a pixel size of -1 when the font was set in points, hence the fallback to 13.
    // Without a session font a 13 pixel Arial is used.
    if (const QFont* f = SessionExists() ? gApp.m_pFont[2] : nullptr)
        m_font.CreateFont(f->pixelSize() > 0 ? f->pixelSize() : 13, 0, 0, 0, f->weight(), 0, 0, 0, 0, 0, 0, 0, 0,
                          f->family().toStdString().c_str());
    else
        m_font.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // The shared edge of the two ladders: at a factor of 1 it is 320, so the buy ladder spans 1 to
    // 320 and the sell ladder 320 to 638.
    const int middle = SpdScaled(319, x) + 1;
    const RECT rects[2] = {RECT{1, 76, middle, 146}, RECT{middle, 76, SpdScaled(638, x), 146}};
    for (UINT id : {kSpdMbpBuyLadder, kSpdMbpSellLadder}) {
        GRIDCREATE create;
        create.rect = &rects[id == kSpdMbpBuyLadder ? 0 : 1];
        create.parent = this;
        create.id = id;
        create.style = kSpdLadderStyle;
        create.rows = 5;
        create.columns = 3;
        create.font = &m_font;
        create.textColor = m_Colours.c[3];
        create.bkColor = m_Colours.c[2];
        // Marked cells get the same colours as plain ones. WM_COLOURS_CHANGED later sets only the
        // plain pair.
        create.markTextColor = m_Colours.c[3];
        create.markBkColor = m_Colours.c[2];
        create.options = kSpdLadderOptions;
        auto ladder = std::make_unique<CGridCtrl>(create);
        // Returning -1 makes the creation of the whole window fail, so later code can use both
        // ladders without a null test.
        if (ladder->GetSafeHwnd() == nullptr) return -1;
        // These notifications are what OnNotify acts on: keys, left and right clicks and double
        // clicks.
        ladder->SetNotifyKeyDown(1);
        ladder->SetNotifyLButtonDown(1);
        ladder->SetNotifyRButtonDown(1);
        ladder->SetNotifyLDblClk(1);
        // A third of the ladder each, less its border, so the last column ends inside it.
        RECT inside{};
        ladder->GetClientRect(&inside);
        // The smaller of two widths wins: at a factor of 1 the first is 318 / 3 + 1 = 107, but a
        // client width of 317 allows 105, and 105 is used.
        for (int c = 0; c < 3; ++c) ladder->SetColumnWidth(c, std::min(SpdScaled(318, x) / 3 + 1, static_cast<int>(inside.right) / 3), 1);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c) ladder->SetItemAlign(r, c, 2);
        (id == kSpdMbpBuyLadder ? m_pBuy : m_pSell) = std::move(ladder);
    }
    return 0;
}

void CSpdMBPDetails::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_Colours.c[0]);
}

HBRUSH CSpdMBPDetails::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    // Anything but an enabled static label gets the brush made last, or the base class's choice
    // while there is none yet.
    if (nCtlColor != CTLCOLOR_STATIC || dc == nullptr || wnd == nullptr || !wnd->IsWindowEnabled()) {
        if (m_pBrush) return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_Colours.c[1]);
    // A new brush for each label call picks up a changed background colour. m_pBrush owns it, so
    // the returned handle lasts until the next label replaces it.
    m_pBrush = std::make_unique<CBrush>(m_Colours.c[0]);
    return static_cast<HBRUSH>(m_pBrush->GetSafeHandle());
}

// ---- the hand-over ----

void CSpdMBPDetails::SetSelection(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2) {
    // Only stored here: the labels change when WM_OPEN_WINDOW leads to ShowView, so the helper can
    // set legs, data and status in turn without a half-filled display.
    m_Legs[0] = leg1;
    m_Legs[1] = leg2;
}

void CSpdMBPDetails::ClearSpreadData() { m_Data = SPREAD_MBP_DATA{}; }

void CSpdMBPDetails::SetSpreadData(const SPREAD_MBP_DATA& data) { m_Data = data; }

void CSpdMBPDetails::SetStatusText(const std::string& text, int flag) {
    // The flag decides what ShowTotalsAndStatus shows: 1 puts the text in place of the totals, 0
    // drops the text and brings the totals back.
    m_bStatus = flag != 0 ? 1 : 0;
    m_strStatus = flag != 0 ? text.substr(0, kSpdStatusLength) : std::string();
}

// ---- messages ----

LRESULT CSpdMBPDetails::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_OPEN_WINDOW: return ShowView();
    // The new values are already in m_Colours; the ladders were given theirs at creation and have
    // to be told again.
    case WM_COLOURS_CHANGED:
        for (CGridCtrl* l : {m_pBuy.get(), m_pSell.get()}) {
            l->SetTextColor(m_Colours.c[3]);
            l->SetBkColor(m_Colours.c[2]);
            l->Invalidate();
        }
        SetTabColours(m_Colours.c[0], m_Colours.c[1]);
        Invalidate();
        return 1;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

LRESULT CSpdMBPDetails::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // The high word of wParam is the message length and the low byte the market: 400 bytes from
    // market 1 arrive as 0x01900001.
    const size_t length = HIWORD(wParam);
    const bool locked = gApp.m_Utility.LockMessage(lParam, &data, 1);
    // A window whose frame is not visible drops the data, as do other markets and messages too
    // short for a header. The message is released on this path too.
    if (!locked || data == nullptr || !IsFrameVisible() || (wParam & 0xFF) != 1 || length < sizeof(HOST_MSG_HEADER)) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    HOST_MSG_HEADER header{};
    // Copied out, so the message needs no particular alignment; code and error are read in host
    // order.
    std::memcpy(&header, msg, sizeof header);
    bool changed = false;
    const bool answer = header.nTransactionCode == TC_SPREAD_MBP_RESP;
    if (answer || header.nTransactionCode == TC_SPREAD_MBP_BCAST) {
        depth::SpreadBook book;
        // An error changes only the status. m_Data keeps the last good book, which shows again
        // when the status is cleared.
        if (header.nErrorCode != 0) {
            SetStatusText(answer ? kSpdNoAnswer : kSpdNoBroadcast, 1);
            changed = true;
        } else if (SwapSpdMbpRecord(msg, static_cast<int>(length), book)) {
            SPREAD_MBP_DATA d{};
            // The answer's buy differences are the buyer's view of the pair: shown negated.
            ConvertSpreadMbp(book, d, answer ? 1 : 0);
            // A record for another pair changes nothing, neither the book nor the status text.
            if (SpreadPairMatches(d, m_Legs[0].lToken, m_Legs[1].lToken)) {
                // This field is kept from an answer only; a broadcast sets it to zero.
                if (!answer) d.lSpreadField3 = 0;
                m_Data = d;
                SetStatusText("", 0);
                changed = true;
            }
        }
    }
    // Nothing reads the message after this point: what is shown comes from m_Data and m_strStatus.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (changed) {
        // This also writes the clock label, so the time shown is that of the last accepted record
        // or error, not of the last message received.
        ShowTotalsAndStatus();
        m_pBuy->Invalidate();
        m_pSell->Invalidate();
        Invalidate();
    }
    return 1;
}

BOOL CSpdMBPDetails::ShowView() {
    // The labels and ladders are filled before the frame is shown, so the previous pair does not
    // appear first.
    ShowContract();
    ShowTotalsAndStatus();
    m_pBuy->Invalidate();
    m_pSell->Invalidate();
    Invalidate();
    if (GetFrame() != nullptr) GetFrame()->ShowChild(SW_SHOW);
    if (SessionExists()) {
        auto* inquiry = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
        // The inquiry window is hidden and given back as free only when it has a frame; otherwise
        // its state is left alone.
        if (inquiry != nullptr && inquiry->GetFrame() != nullptr) {
            inquiry->GetFrame()->ShowChild(SW_HIDE);
            gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
        }
    }
    // Focus is set after the inquiry window is hidden, so that hiding it cannot take the focus
    // away again.
    if (GetFrame() != nullptr) GetFrame()->SetFocus();
    ClearSelection(m_pBuy.get());
    ClearSelection(m_pSell.get());
    return 1;
}

void CSpdMBPDetails::ShowContract() {
    for (int leg = 0; leg < 2; ++leg) {
        const INQUIRY_CONTRACT& c = m_Legs[leg];
        const int first = leg == 0 ? 1 : kSpdLeg2First;
        SetLabel(leg == 0 ? kSpdLeg1Market : kSpdLeg2Market, DepthText(c.cMarketLetter, 1));
        SetLabel(first, DepthText(c.cInstrumentName, sizeof c.cInstrumentName));
        SetLabel(first + 1, DepthText(c.cSymbol, sizeof c.cSymbol));
        SetLabel(first + 2, DepthText(c.cExpiryDate, sizeof c.cExpiryDate));
        const std::string strike = DepthText(c.cStrikePrice, sizeof c.cStrikePrice);
        // A strike of "-1" and an option type of "XX" mark a leg without them. Their labels are
        // hidden, but keep the text.
        SetLabel(first + 3, strike, strike != "-1");
        const std::string type = DepthText(c.cOptionType, sizeof c.cOptionType);
        SetLabel(first + 4, type, type != "XX");
    }
}

void CSpdMBPDetails::ShowTotalsAndStatus() {
    if (m_bStatus != 0) {
        // The range needs the two total titles and the two total values to have consecutive label
        // indexes.
        for (int i = kSpdTotalBuyTitle; i <= kSpdTotalSell; ++i)
            if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(SW_HIDE);
        SetLabel(kSpdStatus, m_strStatus);
    } else {
        char text[64];
        // The totals are doubles and are printed without decimals: 1250000.0 becomes 1250000.
        std::snprintf(text, sizeof text, "%.0f", m_Data.dTotalBuyQuantity);
        SetLabel(kSpdTotalBuy, text);
        std::snprintf(text, sizeof text, "%.0f", m_Data.dTotalSellQuantity);
        SetLabel(kSpdTotalSell, text);
        SetLabel(kSpdStatus, "", false);
        // The values came back through SetLabel; the titles keep their text and only need showing
        // after a status had hidden them.
        for (int i : {kSpdTotalBuyTitle, kSpdTotalSellTitle})
            if (CWidgetWnd* l = GetLabel(i)) l->ShowWindow(SW_SHOW);
    }
    SetLabel(kSpdTime, SessionExists() ? gApp.m_Clock.GetClockText() : std::string());
    // The ladders are filled in both cases, so with a status text they still show what m_Data
    // holds.
    FillLadders();
}

void CSpdMBPDetails::FillLadders() {
    int decimals = 2;
    if (SessionExists()) {
        const int p = gApp.m_Utility.GetSymbolPrecision(DepthText(m_Legs[0].cSymbol, sizeof m_Legs[0].cSymbol));
        // A negative precision leaves the default of 2 in place. The first leg's symbol decides
        // for both ladders and the price differences above them.
        if (p >= 0) decimals = p;
    }
    char text[CUtility::kFixedTextSize];
    auto side = [&](CGridCtrl* ladder, const SPREAD_MBP_DATA::Row* rows, bool buy) {
        // A level counts as empty when orders, quantity and difference are all zero; a difference
        // of zero alone is a real price.
        int empty = 0;
        for (int r = 0; r < 5; ++r)
            if (rows[r].nOrders == 0 && rows[r].lQuantity == 0 && rows[r].lPriceDifference == 0) ++empty;
        // The sell ladder mirrors the buy ladder, so the two difference columns meet in the
        // middle. OpenSpreadOrder reads the price from these same columns, 2 for buy and 0 for
        // sell.
        const int ordersCol = buy ? 0 : 2, diffCol = buy ? 2 : 0;
        for (int r = 0; r < 5; ++r) {
            // With two empty levels, rows 3 and 4 are blanked. This relies on the filled levels
            // coming first in the record.
            if (r >= 5 - empty) {
                for (int c = 0; c < 3; ++c) ladder->SetItemText(r, c, "");
                continue;
            }
            ladder->SetItemText(r, ordersCol, std::to_string(rows[r].nOrders));
            ladder->SetItemText(r, 1, std::to_string(rows[r].lQuantity));
            CUtility::FormatHundredths(rows[r].lPriceDifference, 7, decimals, text);
            ladder->SetItemText(r, diffCol, text);
        }
    };
    side(m_pBuy.get(), m_Data.Buy, true);
    side(m_pSell.get(), m_Data.Sell, false);
    auto difference = [&](int label, const char* name, int32_t value) {
        // The lambda writes into the same buffer as the ladders, so each text is handed on before
        // the next one is formatted.
        CUtility::FormatHundredths(value, 7, decimals, text);
        SetLabel(label, std::string(name) + "   " + text);
    };
    difference(kSpdOpen, "Open PD", m_Data.lOpenPriceDifference);
    difference(kSpdLow, "Low PD", m_Data.lLowPriceDifference);
    difference(kSpdHigh, "High PD", m_Data.lHighPriceDifference);
    difference(kSpdLast, "LTPD", m_Data.lLastTradedPriceDifference);
    // The cast gives snprintf the exact type that %ld expects.
    std::snprintf(text, sizeof text, "TTQ  %ld", static_cast<long>(m_Data.lTotalTradedQuantity));
    SetLabel(kSpdTraded, text);
}

// ---- mouse, keys and the menu ----

void CSpdMBPDetails::ClearSelection(CGridCtrl* ladder) {
    // Row -1 selects nothing, and GetSelectedRow is tested for a negative row before an order is
    // opened.
    if (ladder != nullptr) ladder->SelectRow(-1, 0, -1, -1);
}

void CSpdMBPDetails::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kSpdCmdConfig, "System Config&uration");
    // Print is greyed while another print is running.
    menu.AppendMenu(MF_STRING | (CPrintView::Get().IsPrinting() ? MF_GRAYED : 0), kSpdCmdPrint, "&Print");
    // The cursor's screen position is used, because the menu is also opened from ladder
    // notifications, which pass no point here.
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CSpdMBPDetails::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    m_pBuy->SetFocus();
    CMDIChildView::OnRButtonDown(flags, point);
}

BOOL CSpdMBPDetails::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A menu command has a zero lParam, while a control sends its handle, so a control with id 1
    // or 2 is not mistaken for the menu.
    if (lParam == 0 && id == kSpdCmdPrint) {
        FillPrintView();
        return TRUE;
    }
    if (lParam == 0 && id == kSpdCmdConfig) {
        ShowSystemConfigurationFor(GetWindowType(), this);
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

// Handles clicks and keys from the two ladders and plain notifications with id 0. The result is
// preset to 1, and TRUE is returned for everything except the up and down keys.
BOOL CSpdMBPDetails::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (result) *result = 1;
    if (hdr == nullptr) return TRUE;
    CGridCtrl* ladder = Ladder(id);
    // The id alone is not enough: the sender's handle must also be that of the ladder.
    if (ladder != nullptr && hdr->hwndFrom == ladder->GetSafeHwnd()) {
        const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
        const bool buy = id == kSpdMbpBuyLadder;
        CGridCtrl* other = buy ? m_pSell.get() : m_pBuy.get();
        switch (hdr->code) {
        case GN_LBUTTONDOWN:
        case GN_LDBLCLK:
            if (GetFrame()) GetFrame()->SetFocusOnShow(2);
            // Clearing the other ladder keeps the selection on one side at a time.
            ClearSelection(other);
            ladder->SetFocus();
            // The row is selected before the order is opened, because OpenSpreadOrder reads the
            // clicked level from the selection.
            ladder->SelectRow(note->row, 1, -1, -1);
            // A buy level is taken by a sell of the spread, a sell level by a buy.
            OpenSpreadOrder(buy ? 2 : 1, buy ? 3 : 2, true);
            break;
        case GN_RBUTTONDOWN:
            ShowContextMenu();
            if (GetFrame()) GetFrame()->SetFocusOnShow(2);
            ClearSelection(other);
            ladder->SetFocus();
            break;
        case GN_KEYDOWN: {
            const UINT key = static_cast<UINT>(note->extra);
            // HideView empties the window's data and legs, so this is more than hiding the frame.
            if (key == VK_ESCAPE) HideView();
            // FALSE leaves the arrow keys unclaimed here, unlike the other notifications.
            if (key == VK_UP || key == VK_DOWN) return FALSE;
            break;
        }
        default: break;
        }
        return TRUE;
    }
    // Id 0 belongs to no ladder: code 27 hides the window and other codes clear both selections.
    if (id == 0) {
        if (hdr->code == 27) {
            HideView();
        } else {
            if (GetFrame()) GetFrame()->SetFocusOnShow(2);
            ClearSelection(m_pBuy.get());
            ClearSelection(m_pSell.get());
        }
    }
    return TRUE;
}

// ---- the spread order ----

BOOL CSpdMBPDetails::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 1;
    // An order asked for by key has no clicked row, so the last argument makes the best level, row
    // 0, the source.
    OpenSpreadOrder(request->nSide, request->lLegsOrFocus, false);
    // The order window is open: the caller hands nothing on.
    return 0;
}

// Builds the order from both legs and one ladder level, then gives it to the order initiator. With
// clicked set, the selected row supplies price and quantity and an unusable row opens nothing;
// without it, row 0 is used and missing figures are filled in.
void CSpdMBPDetails::OpenSpreadOrder(int16_t side, int32_t spreadSide, bool clicked) {
    ORDER_ACTION_REQUEST r{};
    r.nSide = side;
    r.nAction = kActionSpreadOrder;
    // The key's (or the ladder's) side code: the multi-leg window fixes the spread's kind by it.
    r.lLegsOrFocus = spreadSide;
    r.nRequester = kRequesterDepth;
    DepthPut(r.cBook, DepthText(m_Legs[0].cMarketLetter, sizeof m_Legs[0].cMarketLetter));
    DepthPut(r.cInstrument, DepthText(m_Legs[0].cInstrumentName, sizeof m_Legs[0].cInstrumentName));
    DepthPut(r.cSymbol, DepthText(m_Legs[0].cSymbol, sizeof m_Legs[0].cSymbol));
    DepthPut(r.cExpiryDate, DepthText(m_Legs[0].cExpiryDate, sizeof m_Legs[0].cExpiryDate));
    DepthPut(r.cLeg2Instrument, DepthText(m_Legs[1].cInstrumentName, sizeof m_Legs[1].cInstrumentName));
    DepthPut(r.cLeg2Symbol, DepthText(m_Legs[1].cSymbol, sizeof m_Legs[1].cSymbol));
    DepthPut(r.cLeg2ExpiryDate, DepthText(m_Legs[1].cExpiryDate, sizeof m_Legs[1].cExpiryDate));
    // Stays 0 when the instrument is not found, which falls under the single-level case below.
    int code = 0;
    ldb_instrument_info inst{};
    const std::string name = DepthText(m_Legs[0].cInstrumentName, sizeof m_Legs[0].cInstrumentName);
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(name.c_str(), &inst) == 0)
        code = inst.iInstrumentNumber;
    // Side 2 sells the spread and so takes its price from the buy ladder; the other side takes it
    // from the sell ladder.
    CGridCtrl* ladder = side == 2 ? m_pBuy.get() : m_pSell.get();
    const int row = clicked ? ladder->GetSelectedRow() : 0;
    // Only a click can end here, when no row is selected.
    if (row < 0) return;
    const std::string price = DepthTrimLeft(ladder->GetItemText(row, side == 2 ? 2 : 0));
    long quantity = 0;
    // From code 201 up the quantity is the sum down to the row: with 50, 100 and 75, row 2 gives
    // 225. Below 201 it is that row alone, 75.
    for (int i = code >= 201 ? 0 : row; i <= row; ++i) {
        long q = 0;
        ladder->GetItemLong(i, 1, &q);
        quantity += q;
    }
    // A blank or zero level would give an order for nothing, so the quantity is at least 1.
    if (quantity == 0) quantity = 1;
    // A click on a blank level opens no order. By key the window still opens, with "PRICE DIFF"
    // standing in for the price.
    if (clicked && price.empty()) return;
    const std::string qty = std::to_string(quantity);
    const std::string priceText = price.empty() ? "PRICE DIFF" : price;
    // The multi-leg window takes the first leg's figures by the leg's side: both are given.
    DepthPut(r.cQuantity, qty);
    DepthPut(r.cLeg2Quantity, qty);
    DepthPut(r.cPrice, priceText);
    DepthPut(r.cLeg2Price, priceText);
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
}

// ---- Escape, frame and settings ----

void CSpdMBPDetails::HideView() {
    // In this visibility state the window is neither hidden nor emptied.
    if (GetFrame() != nullptr && GetFrame()->Layout().cVisibility == 3) return;
    m_Data = SPREAD_MBP_DATA{};
    // With the legs emptied, late records for the old pair no longer match in OnHostData and
    // cannot refill the window.
    m_Legs[0] = INQUIRY_CONTRACT{};
    m_Legs[1] = INQUIRY_CONTRACT{};
    CMDIChildView::HideView();
}

void CSpdMBPDetails::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    SetDepthFrameDefaults(*frame, RECT{0, 114, SpdScaled(650, x), 294}, "Spread MBP");
    LAYOUT_BLOCK& layout = frame->Layout();
    // Scaled as the labels and ladders are: a fixed 644 cut off leg 2 on a wider screen.
    layout.nMinTrackWidth = layout.nMaxTrackWidth = SpdScaled(644, x);
    // Equal minimum and maximum fix the frame's size. At a factor of 1.25 the width is 805, while
    // the height stays 145.
    layout.nMinTrackHeight = layout.nMaxTrackHeight = 145;
    layout.cMaxTitle = 20;
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 20);
}

std::string CSpdMBPDetails::SettingsText() const { return DepthFrameSettingsFields(GetFrame()); }

BOOL CSpdMBPDetails::SaveSettings() {
    // Each window slot has its own key, such as "SMBP-1"; without a session or a slot the settings
    // go under "SMBP-0".
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    return StoreDepthSettings("SMBP-" + std::to_string(slot < 0 ? 0 : slot), SettingsText());
}

// Depends on the number of spread windows at the time of the call: with two of them it is 8002.
int CSpdMBPDetails::GetNumericId() { return 8000 + (SessionExists() ? gApp.GetWindowCount(WT_SPREAD_MBP_DETAILS) : 0); }

// ---- print ----

std::vector<std::string> CSpdMBPDetails::PrintLines() const {
    std::vector<std::string> out;
    std::string contract;
    // Label order on paper: leg 1's market and five fields, leg 2's five fields, then leg 2's
    // market, which has index 20.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}) {
        std::string text = LabelText(index);
        // Short texts are padded on the left to 9, so "ABCDE" gets four blanks; longer ones are
        // kept whole and shift the rest of the line.
        if (text.size() < 9) CUtility::PrependBlanks(text, static_cast<int>(9 - text.size()));
        contract += text;
        if (index != 10) contract += "  ";
    }
    out.push_back(contract);
    out.push_back(std::string(23, ' ') + "BUY   " + "\t\t" + std::string(38, ' ') + "SELL  " + std::string(6, ' ') +
                  "TIME:" + LabelText(kSpdTime));
    std::vector<std::string> left, right;
    m_pBuy->GetBlockText(&left, -2, -2, -2, -2, 1, 0, "\t\t");
    m_pSell->GetBlockText(&right, -2, -2, -2, -2, 1, 0, "\t\t");
    // Buy and sell rows are joined side by side, stopping at the shorter list so that neither is
    // read past its end.
    for (size_t i = 0; i < left.size() && i < right.size(); ++i) out.push_back("\t" + left[i] + "\t\t|\t" + right[i]);
    out.push_back("\t\t" + SpdFixed(LabelText(kSpdTotalBuyTitle), 9) + SpdFixed(LabelText(kSpdTotalBuy), 9) +
                  "\t\t\t|\t\t" + SpdFixed(LabelText(kSpdTotalSellTitle), 9) + SpdFixed(LabelText(kSpdTotalSell), 9));
    return out;
}

void CSpdMBPDetails::FillPrintView() {
    // The lines are built from the labels and ladders as they stand, so the print matches the
    // window at this moment and not a newer record.
    report::Print(this, "Spread Market By Price", "End of Report", PrintLines(), ID_FILE_PRINT_PREVIEW);
}
