/*
 * Asks the host for auctions and shows the answer one page at a time in a grid, from which orders
 * can be started. The view opens as a form for symbol, series and auction number; OnDefaultAction
 * turns that into a request, which PostRequest sends and notes in a process-wide ledger. Answers
 * arrive in OnHostData, which uses the ledger to tell this window's own from those of others, and
 * TakeAuctionList fills the grid and swaps it in for the form. Page keys repeat the cycle, and
 * status messages change single cells. Copy, export and printing read the grid's text back.
 */
#include "inquiry/aucinquiry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>

#include <QCursor>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/cominquiry_shared.h"
#include "ldb/razevurodb.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/windowcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

using cominq::Field;

namespace {

constexpr int16_t kAucRequestCode = 1090;
constexpr int16_t kAucAnswerCode = 1091;
constexpr int16_t kAucStatusCode = 6581;
constexpr int16_t kAucStatusEndCode = 6582;
// The token is the last field of the request: it starts at byte 56 and takes four bytes, which
// gives 60. PostRequest writes by literal offsets, so a change of layout has to be made in both
// places.
constexpr int kAucRequestLength = 60;
// These offsets count from the start of the message, header included. The record count takes two
// bytes at 40, so the first record starts at 42.
constexpr size_t kAucCountAt = 40;
constexpr size_t kAucRecordsAt = 42;
constexpr size_t kAucStatusNumberAt = 72;
constexpr size_t kAucStatusLetterAt = 74;
constexpr int kAucNumericIdBase = 47000;
constexpr UINT kAucStrInvalidSymbol = 61713;
constexpr UINT kAucStrAllFields = 61226;
constexpr UINT kAucStrNoAuction = 65191;
constexpr UINT kAucStrAuction = 61551;
constexpr UINT kAucStrAta = 61572;
constexpr UINT kAucStrSymbol = 61646;
constexpr UINT kAucStrCoNotLoggedOn = 61260;
constexpr UINT kAucGridOptions = 0x101002e;
constexpr const char* kAucTitle = "Auction Inquiry";
constexpr const char* kAucEndOfList = "End of list";
constexpr const char* kAucFirstPage = "First page is being viewed";
constexpr const char* kAucReport = "AUCTION  INQUIRY  REPORT";
constexpr const char* kAucReportEnd = "End of AUCTION  INQUIRY  REPORT";
constexpr const char* kAucCaption = "                     Auction  Inquiry  as  of  ";
constexpr COLORREF kAucWhite = RGB(255, 255, 255);

// One grid column. The width is in unscaled pixels and OnCreate multiplies it by the horizontal
// factor. The order of the table must match the cells array in FillGrid, and other methods read
// cells by fixed index: 0 auction number, 1 status, 2 initiator, 3 symbol, 4 series.
struct AUC_COLUMN {
    const char* title;
    int width;
    int align;  // 0 left, 2 right, 6 centre
};
// clang-format off
const AUC_COLUMN kAucColumns[CAucInquiry::kColumns] = {
    {"Auc. No.", 40, 2}, {"Status", 30, 6}, {"Init. Type", 45, 6}, {"Symbol", 100, 6}, {"Series", 30, 6},
    {"Total Buy Qty", 75, 2}, {"Best Buy Prc", 85, 2}, {"Best Sell Prc", 85, 2}, {"Total Sell Qty", 75, 2},
    {"Auc. Qty.", 75, 2}, {"Auc. Prc.", 90, 2}, {"Sett. Period", 30, 6},
};
// clang-format on

float AucX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
// Without a session the factor is 1, so the layout falls back to its unscaled pixel values.
float AucY() { return SessionExists() ? gApp.m_fYFactor : 1.0f; }

// Which window each request of the process was sent for, by its running number. Answers come in
// request order, and every window is sent every answer, so a window's n-th answer since it was
// made is the process's (base + n)-th. Requests still out when the CO connection ended are never
// answered: a new sign-on starts a new count (a new epoch), from which every window counts anew.
struct AucLedger {
    // The number the next request will get, counted from 0. With sent at 7 and answered at 5,
    // requests 5 and 6 are still out.
    int64_t sent = 0;
    int64_t answered = 0;
    int32_t serials = 0;
    // Maps a request's running number to the serial of the window that sent it.
    std::map<int64_t, int32_t> owners;
    int32_t signOn = 0;
    int32_t epoch = 0;
};
// Go through this function and not a kept reference when the count matters: the check for a new
// sign-on runs here, on each call. Without a session the sign-on count reads as 0.
AucLedger& Ledger() {
    static AucLedger ledger;
    const int32_t signOn = SessionExists() ? gApp.m_nSignOns[1].load() : 0;
    if (signOn != ledger.signOn) {
        ledger.signOn = signOn;
        // Requests still out are written off by moving answered up to sent. With 7 sent and 5
        // answered, the next answer expected is number 7, the first request of the new epoch.
        ledger.answered = ledger.sent;
        ledger.owners.clear();
        ++ledger.epoch;
    }
    return ledger;
}

// Copies text into a fixed field, cutting it to N - 1 characters. The field is zeroed first, so a
// terminating zero always remains and no bytes of an earlier, longer value survive.
template <size_t N>
void AucPut(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Prices are held as whole hundredths, and the token's precision sets only how many decimals are
// printed: 12345 becomes "123.45" with two and "123.4500" with four. A negative precision, or no
// session, gives two decimals.
std::string AucPrice(int32_t token, int32_t hundredths) {
    int decimals = SessionExists() ? gApp.m_Utility.GetTokenPrecision(token) : 2;
    if (decimals < 0) decimals = 2;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, hundredths / 100.0);
    return text;
}

// A price of zero is replaced by the resource text only when there is quantity on that side.
// Quantity 500 at price 0 shows the text, while quantity 0 at price 0 shows a plain zero price.
std::string AucSidePrice(int32_t token, int32_t quantity, int32_t price) {
    return quantity != 0 && price == 0 ? ::LoadString(kAucStrAta) : AucPrice(token, price);
}

}  // namespace

// ---- the helper ----

void CAucInqHlpCM::SwapRecords(const uint8_t* wire, int count, AUCTION_INQ_RECORD* out) {
    // The fields are read big-endian at packed offsets, so the struct's own padding and byte order
    // play no part. There is no length check here: the caller must make sure that count records
    // are present in wire and that out has room for them. TakeAuctionList does both.
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = wire + kRecordSize * static_cast<size_t>(i);
        AUCTION_INQ_RECORD& a = out[i];
        a.lToken = static_cast<int32_t>(ReadBE32(r));
        a.nAuctionNumber = static_cast<int16_t>(ReadBE16(r + 4));
        a.nStatus = static_cast<int16_t>(ReadBE16(r + 6));
        a.nInitiatorType = static_cast<int16_t>(ReadBE16(r + 8));
        a.lTotalBuyQty = static_cast<int32_t>(ReadBE32(r + 10));
        a.lBestBuyPrice = static_cast<int32_t>(ReadBE32(r + 14));
        a.lTotalSellQty = static_cast<int32_t>(ReadBE32(r + 18));
        a.lBestSellPrice = static_cast<int32_t>(ReadBE32(r + 22));
        a.lAuctionPrice = static_cast<int32_t>(ReadBE32(r + 26));
        a.lAuctionQty = static_cast<int32_t>(ReadBE32(r + 30));
        a.nSettlementPeriod = static_cast<int16_t>(ReadBE16(r + 34));
    }
}

// Returns two zero-terminated strings in one array: the symbol at 0 to 9 with its zero at 10, and
// the series at 11 and 12 with its zero at 13. If there is no session or database, or the token is
// not found, the array stays zeroed and both read as empty.
std::array<char, 14> CAucInqHlpCM::GetSymbolSeries(int32_t token) {
    std::array<char, 14> out{};
    ldb_security_info s{};
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByToken(token, &s) != 0) return out;
    const std::string symbol = Field(s.cSymbol, sizeof s.cSymbol), series = Field(s.cSeries, sizeof s.cSeries);
    std::memcpy(out.data(), symbol.data(), std::min<size_t>(symbol.size(), 10));
    std::memcpy(out.data() + 11, series.data(), std::min<size_t>(series.size(), 2));
    return out;
}

void CAucInqHlpCM::FillGrid(CGridCtrl* grid, const AUCTION_INQ_RECORD* records, int count) {
    if (grid == nullptr) return;
    // All rows are blanked first, because a page with fewer records than the one before would
    // otherwise keep old rows below the new ones.
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < CAucInquiry::kColumns; ++c) grid->SetItemText(r, c, "", 0);
    grid->Invalidate();
    // Records beyond the grid's row count are dropped.
    for (int i = 0; i < count && i < grid->GetRowCount(); ++i) {
        const AUCTION_INQ_RECORD& a = records[i];
        const std::array<char, 14> names = GetSymbolSeries(a.lToken);
        char number[16];
        std::snprintf(number, sizeof number, "%hd", a.nAuctionNumber);
        char settlement[16];
        std::snprintf(settlement, sizeof settlement, "%hd", a.nSettlementPeriod);
        // A letter of 0 means the code has none; the cell is then left empty, so that no zero
        // character gets into the text.
        const char letter = CUtility::TypeCodeToLetter(a.nStatus);
        // The order here is the column order of kAucColumns. Cell readers such as SendPageRequest,
        // TakeAuctionStatus and FillRequestFromRow depend on it, as the grid text is their source
        // and not the records.
        const std::string cells[CAucInquiry::kColumns] = {
            number,
            letter != 0 ? std::string(1, letter) : std::string(),
            GetInitiatorText(a.nInitiatorType),
            std::string(names.data()),
            std::string(names.data() + 11),
            std::to_string(a.lTotalBuyQty),
            AucSidePrice(a.lToken, a.lTotalBuyQty, a.lBestBuyPrice),
            AucSidePrice(a.lToken, a.lTotalSellQty, a.lBestSellPrice),
            std::to_string(a.lTotalSellQty),
            std::to_string(a.lAuctionQty),
            AucPrice(a.lToken, a.lAuctionPrice),
            settlement,
        };
        for (int c = 0; c < CAucInquiry::kColumns; ++c) grid->SetItemText(i, c, cells[c], 1);
    }
}

// ---- the window ----

void CAucInquiry::Register() {
    CAppFactory::RegisterViewClass("CAucInquiry", [] { return static_cast<CMDIChildView*>(new CAucInquiry()); });
}

CAucInquiry::CAucInquiry()
    : CComInquiryWnd(WT_AUCTION_INQUIRY, kInquiryControlCount,
                     static_cast<int>(kInquiryLabelCount) + 2 - static_cast<int>(kInquiryControlCount)) {
    // A scheme's block, once one has been set; until then the header's own colours.
    if (SessionExists() && !gApp.m_ColourArrays.auctionInquiry.empty()) {
        // A block whose colours are all 0 counts as not set. One non-zero entry is enough for the
        // whole block to be taken, including any entries that are 0.
        const COLOR_INQUIRY& scheme = gApp.m_ColourArrays.auctionInquiry[0];
        if (std::any_of(std::begin(scheme.c), std::end(scheme.c), [](COLORREF c) { return c != 0; })) m_Colours = scheme;
    }
    AucLedger& ledger = Ledger();
    m_nSerial = ++ledger.serials;
    m_nEpoch = ledger.epoch;
    // The window counts from the answers already seen, not from the requests sent. If 5 were sent
    // and 2 answered when it is made, it will first see answers 2, 3 and 4, which belong to other
    // windows, and its own first request, number 5, is then matched correctly.
    m_nAnswerBase = ledger.answered;
}

// Brings this window's count in line with the ledger after a new sign-on. It must run before an
// answer is counted or a request is entered; a base from the old epoch would match answers to the
// wrong requests.
void CAucInquiry::FollowLedgerEpoch() {
    const AucLedger& ledger = Ledger();
    if (m_nEpoch == ledger.epoch) return;
    // Whatever this window counted before the new sign-on is past: it counts from the epoch's start.
    m_nEpoch = ledger.epoch;
    m_nAnswerBase = ledger.answered;
    m_nAnswersSeen = 0;
}

CAucInquiry::~CAucInquiry() {
    // The grid was created with a pointer to m_Font. Resetting it in the destructor body removes
    // it while the font member still exists.
    m_pHelper.reset();
    m_pGrid.reset();
}

std::string CAucInquiry::Cell(int row, int column) const { return m_pGrid ? m_pGrid->GetItemText(row, column) : std::string(); }

std::string CAucInquiry::CaptionLine() const {
    CWidgetWnd* label = GetLabel(kCaptionLabel);
    return label ? label->GetWindowTextString() : std::string();
}

// Builds the grid, the caption label and the column layout on top of what the base class creates.
// Returns -1 if the base fails or the grid gets no window, and the caller must not use the view
// then.
int CAucInquiry::OnCreate(CREATESTRUCT* cs) {
    // 1.
    if (CComInquiryWnd::OnCreate(cs) == -1) return -1;
    // 2.
    if (CMDIChild* frame = GetFrame()) {
        const float v = AucY();
        // Only the top edge follows the vertical factor; the height stays 143 pixels. At factor 1
        // the frame runs from 125 to 268, and with the shift below from 316 to 459.
        int top = static_cast<int>(125 * v), bottom = static_cast<int>(125 * v + 143);
        // The session keeps no database-rebuilt flag: the view settings alone decide.
        if (SessionExists() && gApp.m_nStandardView == 0 && gApp.m_nStandardView != gApp.m_nPreviousView) {
            top += static_cast<int>(191 * v);
            bottom += static_cast<int>(191 * v);
        }
        frame->MoveWindow(0, top, GetSystemMetrics(SM_CXSCREEN), bottom - top);
    }
    // 3.
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) {
        RECT r{};
        status->GetWindowRect(&r);
        // The rectangle is in screen coordinates, while MoveWindow on a child takes those of its
        // parent, so it is converted before the label goes 15 pixels down.
        ScreenToClient(&r);
        status->MoveWindow(r.left, r.top + 15, r.right - r.left, r.bottom - r.top);
    }
    // 4.
    RECT client{};
    GetClientRect(&client);
    // The vertical limits 20 and 115 are repeated in OnSize and in the header command of
    // OnMenuCommand. A change here must be made there too, or the grid will jump at the first
    // resize.
    RECT area{client.left + 2, 20, client.right - 2, 115};
    if (const QFont* f = SessionExists() ? gApp.m_pFont[3] : nullptr)
        m_Font.CreateFont(f->pixelSize() > 0 ? f->pixelSize() : 13, 0, 0, 0, f->weight(), 0, 0, 0, 0, 0, 0, 0, 0,
                          f->family().toStdString().c_str());
    else
        m_Font.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    GRIDCREATE create;
    create.rect = &area;
    create.parent = this;
    create.id = kGridId;
    create.style = WS_CHILD | WS_TABSTOP;
    create.rows = kRows;
    create.columns = kColumns;
    create.font = &m_Font;
    create.textColor = m_Colours.c[1];
    create.bkColor = m_Colours.c[0];
    // The mark colours equal the normal ones, so a marked cell does not stand out by colour.
    // ApplyGridColours keeps the same pairing.
    create.markTextColor = m_Colours.c[1];
    create.markBkColor = m_Colours.c[0];
    create.defaultText = "";
    create.options = kAucGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    if (m_pGrid->GetSafeHwnd() == nullptr) return -1;
    m_pGrid->SetNotifySelChange(1);
    m_pGrid->SetGridLineColor(kAucWhite, 0);
    m_pGrid->SetSelectionBkColor(kAucWhite);
    m_pGrid->SetVertGridLines(0);
    m_pGrid->SetHorzGridLines(0);
    m_pGrid->SetHorzLineWidth(1);
    m_pGrid->SetVertLineWidth(1);
    m_pGrid->SetNotifyKeyDown(1);
    m_pGrid->SetNotifyLButtonDown(1);
    m_pGrid->SetNotifyRButtonDown(1);
    m_pGrid->SetNotifyLDblClk(1);
    m_pGrid->SetNotifyRDblClk(1);
    m_pGrid->SetNotifyToolTip(1);
    // 5.
    CreateLabel("", WS_CHILD | SS_CENTER | SS_NOPREFIX, RECT{2, 2, area.right, 17}, this, 3, m_Colours.c[1],
                m_Colours.c[0], kCaptionLabel);
    // 6.
    const float h = AucX();
    for (int c = 0; c < kColumns; ++c) {
        m_pGrid->SetColumnTitle(c, kAucColumns[c].title);
        // Never narrower than its title ("Sett. Period").
        m_DefaultWidths[static_cast<size_t>(c)] =
            std::max(static_cast<int>(kAucColumns[c].width * h), m_pGrid->HeaderTitleWidth(kAucColumns[c].title) + 6);
        // The width is also kept in m_DefaultWidths, from which the column menu restores a hidden
        // column.
        m_pGrid->SetColumnWidth(c, m_DefaultWidths[static_cast<size_t>(c)]);
        for (int r = 0; r < kRows; ++r) m_pGrid->SetItemAlign(r, c, kAucColumns[c].align);
    }
    m_pGrid->ShowWindow(SW_HIDE);
    // Mode 0 means the form is showing, mode 1 the result grid. OnNotify, OnSetFocus,
    // OnDefaultAction and the answer handlers all branch on it.
    m_nDisplayMode = 0;
    return 0;
}

// The grid and its caption follow the window's width: the grid kept the width it was made with.
void CAucInquiry::OnSize(UINT type, int cx, int cy) {
    CComInquiryWnd::OnSize(type, cx, cy);
    // Without its header the grid starts 15 pixels lower and still ends at 115, so its height is
    // 95 with the header and 80 without.
    const int top = m_bHeaderShown ? 20 : 35;
    // The lower limit of 10 keeps the width positive when the frame is made very narrow.
    if (m_pGrid) m_pGrid->MoveWindow(2, top, std::max(cx - 4, 10), 115 - top);
    if (CWidgetWnd* caption = GetLabel(kCaptionLabel)) caption->MoveWindow(2, 2, std::max(cx - 4, 10), 15);
}

BOOL CAucInquiry::OpenView(WPARAM wParam, LPARAM lParam) {
    // 1.
    if (!CComInquiryWnd::OpenView(INQ_AUCTION, lParam)) return 0;
    (void)wParam;
    // 2.
    LinkSymbolList(IC_SYMBOL, 0);
    // 3.
    SetTitleText(kAucTitle);
    if (CMDIChild* frame = GetFrame()) frame->SetWindowText(kAucTitle);
    // 4.
    const std::string instrument = EntryText(IC_INSTRUMENT).substr(0, 6);
    std::string upper = instrument;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold. Upper-casing makes the comparison below ignore case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Entries left from before are kept only if the series is filled and the instrument is UNDIRD;
    // otherwise symbol, series and instrument are all reset together.
    if (EntryText(IC_SERIES).empty() || upper != "UNDIRD") {
        SetEntry(IC_SYMBOL, "SYMBOL");
        SetEntry(IC_SERIES, "GS");
        SetEntry(IC_INSTRUMENT, "UNDIRD");
    }
    // 5.
    SetEntry(IC_BOOKTYPE, ::LoadString(kAucStrAuction));
    // These entries take no part in the input here and are hidden with their captions. Their text
    // stays readable, and the instrument is still tested above when the view is opened again.
    for (int i : {IC_MARKET, IC_INSTRUMENT, IC_EXPIRY, IC_STRIKE, IC_OPTTYPE, IC_BOOKTYPE}) {
        ShowEntry(i, false);
        ShowCaption(i, false);
    }
    // 6.
    const float h = AucX();
    // Moves an entry and its label to the same x, with the label at y 30 and the control at 57.
    // Heights are kept and extra is added to both widths. A missing label or control is skipped.
    auto place = [&](int i, int x, int extra) {
        for (CWidgetWnd* w : {GetLabel(i), GetControl(i)}) {
            if (w == nullptr) continue;
            RECT r{};
            w->GetWindowRect(&r);
            w->MoveWindow(x, w == GetLabel(i) ? 30 : 57, r.right - r.left + extra, r.bottom - r.top);
        }
    };
    place(IC_SYMBOL, static_cast<int>(280 * h), 0);
    place(IC_SERIES, static_cast<int>(400 * h), 0);
    place(IC_AUCTION, static_cast<int>(470 * h), 10);
    // 7.
    EnableSelectionFields(true);
    ApplyGridColours();
    if (m_pGrid) m_pGrid->ShowWindow(SW_HIDE);
    ShowSelectionFields(true);
    FocusEntry(IC_SYMBOL);
    if (CGEdit* symbol = Entry(IC_SYMBOL)) symbol->SetSel(0, -1);
    // 8.
    m_nDisplayMode = 0;
    m_bAwaitingAnswer = 1;
    return 1;
}

void CAucInquiry::EnableSelectionFields(bool enable) {
    EnableEntry(IC_SYMBOL, enable);
    EnableEntry(IC_SERIES, enable);
    EnableEntry(IC_AUCTION, enable);
}

// The form and the result view share one strip of the window: the title goes with the entries and
// the caption with the grid, so exactly one of the two labels is switched on.
void CAucInquiry::ShowSelectionFields(bool show) {
    if (CWidgetWnd* caption = GetLabel(kCaptionLabel)) caption->ShowWindow(show ? SW_HIDE : SW_SHOW);
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) title->ShowWindow(show ? SW_SHOW : SW_HIDE);
    for (int i : {IC_SYMBOL, IC_SERIES, IC_AUCTION}) {
        ShowEntry(i, show);
        ShowCaption(i, show);
    }
}

// Has to be called again whenever the scheme changes or the grid comes into view, since the grid
// holds its own copy of the colours set here.
void CAucInquiry::ApplyGridColours() {
    if (!m_pGrid) return;
    m_pGrid->SetBkColor(m_Colours.c[0]);
    m_pGrid->SetTextColor(m_Colours.c[1]);
    m_pGrid->SetMarkColors(m_Colours.c[1], m_Colours.c[0], 0);
    m_pGrid->SetSelectionBkColor(kAucWhite);
    m_pGrid->SetGridLineColor(kAucWhite, 0);
    m_pGrid->Invalidate();
}

// ---- the first request ----

bool CAucInquiry::PostRequest(const std::string& symbol, char symbolPad, const std::string& series, int16_t auction,
                              char direction, int32_t token) {
    // Only a logged-on CO market is asked.
    if (!SessionExists() || gApp.m_MarketSession[1].m_bActive.Load() != 1) {
        // Nothing is sent and nothing is entered in the ledger, so the false result leaves the
        // answer count unaffected.
        ShowStatusMessage(kAucStrCoNotLoggedOn);
        return false;
    }
    // The buffer starts zeroed, so byte 55, between the direction and the token, goes out as 0.
    uint8_t request[kAucRequestLength] = {};
    HOST_MSG_HEADER header{};
    header.nTransactionCode = kAucRequestCode;
    header.nMessageLength = kAucRequestLength;
    header.cAlphaChar[0] = header.cAlphaChar[1] = ' ';
    std::memcpy(request, &header, sizeof header);
    // The whole field is filled with the pad first and the symbol laid over it. With a space as
    // pad, "ABC" goes out as ABC and seven spaces; a page request for one security pads with zero
    // bytes instead.
    std::memset(request + 40, static_cast<unsigned char>(symbolPad), 10);
    std::memcpy(request + 40, symbol.data(), std::min<size_t>(symbol.size(), 10));
    std::memset(request + 50, ' ', 2);
    std::memcpy(request + 50, series.data(), std::min<size_t>(series.size(), 2));
    WriteBE16(request + 52, static_cast<uint16_t>(auction));
    request[54] = static_cast<uint8_t>(direction);
    WriteBE32(request + 56, static_cast<uint32_t>(token));
    if (!gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, request, kAucRequestLength))
        return false;
    // The request is entered only after it was posted. A failed post that took a number would
    // shift the matching of each later answer by one.
    FollowLedgerEpoch();
    AucLedger& ledger = Ledger();
    // The entry has to carry the number that answers will be counted by, so sent goes up exactly
    // once for each posted request.
    ledger.owners[ledger.sent++] = m_nSerial;
    return true;
}

void CAucInquiry::OnDefaultAction() {
    // A double-click on the background acts only while the fields show.
    if (m_nDisplayMode != 0) return;
    // 1.
    const std::string symbol = EntryText(IC_SYMBOL).substr(0, 10);
    const std::string series = EntryText(IC_SERIES).substr(0, 2);
    const std::string auctionText = EntryText(IC_AUCTION).substr(0, 4);
    // Empty or non-numeric text gives 0, which is treated as no auction number.
    const int16_t auction = static_cast<int16_t>(std::atoi(auctionText.c_str()));
    // 2.
    int kind = 0;
    int32_t token = 0;
    if (symbol.empty()) {
        // Kind 1 is a request without a symbol, kind 2 one for a security, and kind 3 one for a
        // single auction of that security. A symbol without a series is refused. For example, ABC
        // with GS and auction 12 is kind 3, and the same without the 12 is kind 2.
        kind = 1;
    } else if (!series.empty()) {
        char key[11] = {}, seriesKey[3] = {};
        std::memcpy(key, symbol.data(), symbol.size());
        std::memcpy(seriesKey, series.data(), series.size());
        if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetTokenNo(key, seriesKey, &token) == -2) {
            ShowStatusMessage(kAucStrInvalidSymbol);
            return;
        }
        kind = auction != 0 ? 3 : 2;
    } else {
        ShowStatusMessage(kAucStrAllFields);
        return;
    }
    // 3-4.
    ShowStatusMessage(0);
    // A first request carries 'X' or a space in place of a paging letter. TakeAuctionList tests
    // for these two to tell a first answer from a page.
    const char direction = kind == 1 ? ' ' : 'X';
    // If the request could not be sent, the method leaves here with the entries still enabled and
    // the paging state unchanged, so the user can try again.
    if (!PostRequest(kind == 1 ? std::string() : symbol, ' ', series, auction, direction, kind == 1 ? 0 : token)) return;
    EnableEntry(IC_SYMBOL, false);
    EnableEntry(IC_AUCTION, false);
    // 5.
    m_bFirstPage = 1;
    m_nOwnSlot = static_cast<int16_t>(CUtility::FindWindowSlot(WT_AUCTION_INQUIRY, this));
    m_cDirection = direction;
    if (kind != 1) m_bLastPage = 1;
    // Kept for paging: SendPageRequest names the security again only for kind 2.
    m_nSelectionKind = kind;
}

// ---- paging ----

void CAucInquiry::OnPageKey(UINT key) {
    // 1.
    const char old = m_cDirection;
    switch (key) {
    case VK_PRIOR: m_cDirection = 'U'; break;
    case VK_NEXT: m_cDirection = 'D'; break;
    case VK_END: m_cDirection = 'E'; break;
    case VK_HOME: m_cDirection = 'H'; break;
    default: return;
    }
    // 2-3.
    if ((m_cDirection == 'D' || m_cDirection == 'E') && m_bLastPage == 1) {
        ShowStatusText(kAucEndOfList);
        m_cDirection = old;
        return;
    }
    if ((m_cDirection == 'U' || m_cDirection == 'H') && m_bFirstPage == 1) {
        ShowStatusText(kAucFirstPage);
        m_cDirection = old;
        return;
    }
    // 4.
    ShowStatusMessage(0);
    SendPageRequest(m_cDirection);
}

// Turns a direction into a request relative to the page on show. Down sends the last auction
// number of the page and Up the first: with auctions 12 to 20 showing, Page Down sends 20 and Page
// Up 12. End and Home send 0.
void CAucInquiry::SendPageRequest(char direction) {
    // 1.
    int16_t auction = 0;
    if (direction == 'D') auction = m_nLastAuction;
    else if (direction == 'U') auction = m_nFirstAuction;
    else if (direction == 'E') m_bLastPage = 1;
    else if (direction == 'H') m_bFirstPage = 1;
    // 2. Kind 2 pages through the security of the page's first row.
    std::string symbol;
    int32_t token = 0;
    if (m_nSelectionKind == 2) {
        // Symbol and series come from the grid, not from the form. Row 0 is filled whenever a page
        // is on show, because an empty answer leaves the previous page in place.
        symbol = Cell(0, 3);
        char key[11] = {}, series[3] = {};
        std::memcpy(key, symbol.data(), std::min<size_t>(symbol.size(), 10));
        const std::string s = Cell(0, 4);
        std::memcpy(series, s.data(), std::min<size_t>(s.size(), 2));
        // A failed lookup resets the token to 0, so no partly written value is sent.
        if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetTokenNo(key, series, &token) != 0) token = 0;
    }
    // 3.
    PostRequest(symbol, m_nSelectionKind == 2 ? '\0' : ' ', "", auction, direction, token);
}

// ---- answers ----

LRESULT CAucInquiry::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_ORDER_COMMAND: return OnOrderCommand(wParam);
    case WM_COLOURS_CHANGED:
        // The grid is recoloured here and the message still goes to the base.
        ApplyGridColours();
        Invalidate();
        return CComInquiryWnd::WindowProc(msg, wParam, lParam);
    case WM_COMMAND:
        // Menu commands come with lParam 0 and a high word of 0; notifications from child controls
        // do not take this path. The range test relies on all the menu ids lying between
        // kCmdCaption and kCmdCopy.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kCmdCaption && LOWORD(wParam) <= kCmdCopy) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CComInquiryWnd::WindowProc(msg, wParam, lParam);
}

// Counts one answer and tells whether this window asked for it. It must be called exactly once for
// each answer message, own or not, since the position in the sequence is the only link between an
// answer and its request.
bool CAucInquiry::TakeAnswer() {
    FollowLedgerEpoch();
    AucLedger& ledger = Ledger();
    // With a base of 5, the first answer this window sees is number 5 and the second number 6. The
    // count goes up even when the answer belongs to another window.
    const int64_t index = m_nAnswerBase + m_nAnswersSeen++;
    // Several windows count the same answer, and the maximum keeps a window that is behind from
    // moving the total back. The clean-up below leaves a margin of 1024: entry 0 goes when
    // answered reaches 1025.
    ledger.answered = std::max(ledger.answered, index + 1);
    // Entries every window has passed are forgotten.
    while (!ledger.owners.empty() && ledger.owners.begin()->first + 1024 < ledger.answered)
        ledger.owners.erase(ledger.owners.begin());
    // A number without an entry is treated as someone else's, and the answer is ignored.
    const auto it = ledger.owners.find(index);
    return it != ledger.owners.end() && it->second == m_nSerial;
}

void CAucInquiry::ShowHostError(const uint8_t* msg, size_t length, int market) {
    std::string text;
    CUtility::GetHostErrorTextString(msg, text, market, TRUE, length);
    MessageBox(GetSafeHwnd(), text, "ZORT-CO", MB_OK | MB_ICONWARNING);
}

// Entry point for host messages. List answers are checked against the ledger, status messages are
// taken by all windows that show the auction, and other codes are dropped. The return value is 1
// in each case.
LRESULT CAucInquiry::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0 || !SessionExists()) return 1;
    // 1.
    const void* data = nullptr;
    // The high word of wParam is the message length and the low byte the market; lParam identifies
    // the shared message block.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < sizeof(HOST_MSG_HEADER)) {
        // The block is released on this path too, even when locking it failed.
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    // The message is copied and its block released before any work is done, so the block is not
    // held while the error box waits for the user.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    HOST_MSG_HEADER header{};
    std::memcpy(&header, copy.data(), sizeof header);
    // Every answer counts in this window's place in the ledger, shown or not.
    const bool own = header.nTransactionCode == kAucAnswerCode && TakeAnswer();
    if (header.nTransactionCode == kAucStatusEndCode) return 1;
    if (header.nTransactionCode == kAucAnswerCode) {
        if (!own) return 1;
        m_bAwaitingAnswer = 0;
        if (header.nErrorCode != 0) {
            // In form mode the entries were locked when the request went out. After an error they
            // must be unlocked, or no new request could be typed.
            if (m_nDisplayMode == 0) EnableSelectionFields(true);
            ShowHostError(copy.data(), length, market);
            return 1;
        }
        TakeAuctionList(copy.data(), length);
        return 1;
    }
    if (header.nTransactionCode == kAucStatusCode) TakeAuctionStatus(copy.data(), length);
    return 1;
}

// Handles an own answer that carries no error. An empty one leaves the grid as it is and only
// reports; one with records replaces the page, updates the paging state and brings the grid into
// view.
void CAucInquiry::TakeAuctionList(const uint8_t* msg, size_t length) {
    // Never more records than arrived, nor than the page holds.
    const int stated = length >= kAucRecordsAt ? static_cast<int16_t>(ReadBE16(msg + kAucCountAt)) : 0;
    const int present = length >= kAucRecordsAt ? static_cast<int>((length - kAucRecordsAt) / CAucInqHlpCM::kRecordSize) : 0;
    // The stated count is signed, so it can be negative; the clamp turns that into 0. If 10
    // records are stated but the bytes hold 3, three are shown.
    const int count = std::clamp(std::min(stated, present), 0, kRows);
    if (count <= 0) {
        // In form mode there is no page to fall back on, so the entries are unlocked and the focus
        // returns to the symbol.
        if (m_nDisplayMode == 0) {
            ShowStatusMessage(kAucStrNoAuction);
            EnableSelectionFields(true);
            FocusEntry(IC_SYMBOL);
            return;
        }
        // An empty page after Down or Up means the edge has been reached. The flag makes OnPageKey
        // refuse the next such key without asking the host.
        if (m_cDirection == 'D') {
            m_bLastPage = 1;
            ShowStatusText(kAucEndOfList);
        } else if (m_cDirection == 'U') {
            m_bFirstPage = 1;
            ShowStatusText(kAucFirstPage);
        }
        return;
    }
    if (!m_pHelper) m_pHelper = std::make_unique<CAucInqHlpCM>();
    m_Records.assign(static_cast<size_t>(count), AUCTION_INQ_RECORD{});
    CAucInqHlpCM::SwapRecords(msg + kAucRecordsAt, count, m_Records.data());
    CAucInqHlpCM::FillGrid(m_pGrid.get(), m_Records.data(), count);
    // These two numbers are the starting points for the next Up and Down, and the range in which
    // TakeAuctionStatus looks for an auction.
    m_nFirstAuction = m_Records.front().nAuctionNumber;
    m_nLastAuction = m_Records.back().nAuctionNumber;
    m_nRecordsShown = count;
    if (m_nFirstAuction == 1) m_bFirstPage = 1;
    if (count < kRows) {
        m_bLastPage = 1;
        const int selected = m_pGrid->GetSelectedRow();
        // After paging down to a short page, the selection may lie on a blank row; it is moved to
        // the last record. With 3 records and row 6 selected, row 2 is chosen.
        if (m_cDirection == 'D' && (selected < 0 || selected >= count)) m_pGrid->SelectRow(count - 1);
    } else {
        m_bLastPage = 0;
    }
    // After a page key the direction alone decides and overrides the flags set above: Home marks
    // the first page, End the last, and Up or Down clear both. The edge is then found by an empty
    // answer.
    if (m_cDirection != 'X' && m_cDirection != ' ') {
        m_bFirstPage = m_cDirection == 'H' ? 1 : 0;
        m_bLastPage = m_cDirection == 'E' ? 1 : 0;
    }
    if (CMDIChild* frame = GetFrame()) frame->ShowChild(SW_SHOW);
    ShowStatusMessage(0);
    ShowSelectionFields(false);
    ShowResultGrid();
}

// Changes the status cell of one auction on the page in place. The helper exists only from the
// first filled list until the view is hidden, so it also serves as the test for a page being
// there. The length test ensures that the letter's byte has arrived.
void CAucInquiry::TakeAuctionStatus(const uint8_t* msg, size_t length) {
    if (!m_pHelper || length <= kAucStatusLetterAt) return;
    const int16_t number = static_cast<int16_t>(ReadBE16(msg + kAucStatusNumberAt));
    // A quick refusal that relies on the page being in ascending order of auction number. With 12
    // to 20 on show, a message for 25 stops here.
    if (number < m_nFirstAuction || number > m_nLastAuction) return;
    for (int r = 0; r < m_nRecordsShown; ++r) {
        // The row is found by the number as displayed, and only filled rows are searched; blank
        // rows would read as 0.
        if (std::atoi(Cell(r, 0).c_str()) != number) continue;
        m_pGrid->SetItemText(r, 1, std::string(1, static_cast<char>(msg[kAucStatusLetterAt])), 1);
        m_pGrid->Invalidate();
        return;
    }
}

void CAucInquiry::ShowResultGrid() {
    ApplyGridColours();
    // The mode is set before the focus moves below, because OnSetFocus passes the focus on to the
    // grid only in mode 1.
    m_nDisplayMode = 1;
    // The exchange's wall clock, as the caption shows it, whatever the PC's zone.
    char clock[16] = {};
    CUtility::SecondsToTimeText(0, clock);
    if (CWidgetWnd* caption = GetLabel(kCaptionLabel)) caption->SetWindowText(std::string(kAucCaption) + clock);
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) title->ShowWindow(SW_HIDE);
    if (CWidgetWnd* caption = GetLabel(kCaptionLabel)) caption->ShowWindow(SW_SHOW);
    if (CMDIChild* frame = GetFrame()) {
        frame->SetFocusOnShow(1);
        frame->SetDefaultFocusOnShow(1);
    }
    if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
    if (m_pGrid) {
        m_pGrid->ShowWindow(SW_SHOW);
        // The grid takes the focus last, after the default window was given it, so the page keys
        // reach the grid.
        m_pGrid->SetFocus();
    }
}

// ---- notifications and keys ----

BOOL CAucInquiry::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CComInquiryWnd::OnNotify(wParam, lParam, result);
    // The grid is recognised by its window handle and not by the id in wParam.
    const bool fromGrid = m_pGrid && hdr->hwndFrom == m_pGrid->GetSafeHwnd();
    if (m_nDisplayMode == 0) {
        const int id = static_cast<int>(wParam);
        // In form mode a double-click in any of the three entries sends the request, the same as
        // one on the background.
        if (!fromGrid && hdr->code == GEN_DBLCLK && (id == IC_SYMBOL || id == IC_SERIES || id == IC_AUCTION)) {
            OnDefaultAction();
            if (result) *result = 1;
            return TRUE;
        }
        return CComInquiryWnd::OnNotify(wParam, lParam, result);
    }
    if (fromGrid) {
        // The result is preset to 1, and OnGridNotify sets it to 0 for the cases that need it. The
        // preset must therefore come before the call.
        if (result) *result = 1;
        OnGridNotify(hdr->code, reinterpret_cast<const void*>(lParam), result);
        return TRUE;
    }
    return CComInquiryWnd::OnNotify(wParam, lParam, result);
}

// The return value tells whether the code was known. OnNotify ignores it and treats each grid
// notification as handled.
bool CAucInquiry::OnGridNotify(UINT code, const void* data, LRESULT* result) {
    const auto* note = static_cast<const GRIDNOTIFY*>(data);
    switch (code) {
    case GN_HEADERCLICK:
        if (result) *result = 0;
        return true;
    case GN_RBUTTONDOWN: ShowContextMenu(); return true;
    case GN_LDBLCLK: OrderFromRow(); return true;
    case GN_SELCHANGE: {
        int row = m_pGrid->GetSelectedRow();
        // Keeps the selection off blank rows. With 3 records, stepping down from row 2 to row 3
        // goes round to row 0. On a full page no row has this index, so the test does not apply.
        if (row == m_nRecordsShown) {
            m_pGrid->SelectRow(0);
            // Without this, a page that is one short of full would pass the next test as well and
            // move the selection straight on to the last record.
            row = 0;
        }
        if (row == kRows - 1 && m_nRecordsShown != kRows && m_nRecordsShown > 0) m_pGrid->SelectRow(m_nRecordsShown - 1);
        return true;
    }
    case GN_KEYDOWN: OnGridKey(static_cast<UINT>(note->extra), static_cast<UINT>(note->value), result); return true;
    case GN_COLUMNMENU: {
        // Toggles a column: a width of 0 is the hidden state. A column shown again gets its
        // default width, not one the user had dragged it to.
        const int column = note->column;
        if (column >= 0 && column < kColumns)
            m_pGrid->SetColumnWidth(column, m_pGrid->GetColumnWidth(column) == 0 ? m_DefaultWidths[static_cast<size_t>(column)] : 0);
        if (result) *result = 0;
        return true;
    }
    default: return false;
    }
}

// Shares the keyboard between this grid and an open order window. Page keys always act on the
// list, while Escape, digits and arrows go to the order window if there is one.
void CAucInquiry::OnGridKey(UINT key, UINT flags, LRESULT* result) {
    CWnd* order = CUtility::GetTopWindowOfKind(WT_ORDER_WINDOW);
    // Uses order without a test, so it may be called only where order is known to be set.
    auto toOrderWindow = [&](WPARAM k, LPARAM value) {
        if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(1);
        order->SendMessage(WM_AUCTION_LIST_KEY, k, value);
        if (result) *result = 0;
    };
    if (key == VK_ESCAPE) {
        // With an order window open, Escape belongs to it and the list stays; otherwise it hides
        // this view.
        if (order != nullptr) return toOrderWindow(27, 0);
        HideView();
        if (result) *result = 0;
        return;
    }
    if (key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME) {
        OnPageKey(key);
        if (result) *result = 0;
        return;
    }
    if (order == nullptr) return;
    if (key == VK_UP || key == VK_DOWN) {
        // The order window is told the auction number one row on from the current selection, in
        // the key's direction: with row 2 selected, Down sends the number in row 3. At either end
        // the row stays put, and a blank row sends 0. The result is left as it was preset in
        // OnNotify.
        int row = std::max(0, m_pGrid->GetSelectedRow());
        if (key == VK_DOWN && row < kRows - 1) ++row;
        if (key == VK_UP && row > 0) --row;
        order->SendMessage(WM_AUCTION_LIST_KEY, key, std::atoi(Cell(row, 0).c_str()));
        return;
    }
    // The order window takes a digit as the character it is, from either row of keys.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return toOrderWindow('0' + (key - VK_NUMPAD0), 0);
    if ((key >= '0' && key <= '9') || (key == VK_RETURN && flags == 0x11C)) toOrderWindow(key, 0);
}

void CAucInquiry::OnSetFocus(CWidgetWnd* oldWnd) {
    // With the grid on show the inquiry base is bypassed, and the focus goes to the grid instead
    // of the form.
    if (m_nDisplayMode == 1 && m_pGrid) {
        CWidgetWnd::OnSetFocus(oldWnd);
        m_pGrid->SetFocus();
        if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(2);
        return;
    }
    CComInquiryWnd::OnSetFocus(oldWnd);
}

void CAucInquiry::OnLButtonDown(UINT flags, CPoint point) {
    CComInquiryWnd::OnLButtonDown(flags, point);
    if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(2);
    if (m_nDisplayMode == 1 && m_pGrid) m_pGrid->SetFocus();
}

void CAucInquiry::OnLButtonDblClk(UINT, CPoint) { OnDefaultAction(); }

// ---- orders ----

void CAucInquiry::FillRequestFromRow(int row, ORDER_ACTION_REQUEST* r) const {
    r->nAction = kActionNewOrder;
    r->nRequester = kRequesterAuction;
    AucPut(r->cBook, "A");
    AucPut(r->cInstrument, "FUTCUR");
    AucPut(r->cSymbol, ::LoadString(kAucStrSymbol));
    AucPut(r->cSeries, Cell(row, 4));
    r->nAuctionNumber = static_cast<int16_t>(std::atoi(Cell(row, 0).c_str()));
}

// Starts an order from the row that was double-clicked. Blank rows are refused, as they hold no
// auction number.
void CAucInquiry::OrderFromRow() {
    const int row = m_pGrid ? m_pGrid->GetSelectedRow() : -1;
    if (row < 0 || row >= m_nRecordsShown) return;
    ORDER_ACTION_REQUEST r{};
    // The side comes from the displayed initiator text, so it depends on GetInitiatorText giving
    // exactly "Buy" for that case; any other text gives 1.
    r.nSide = Cell(row, 2) == "Buy" ? 2 : 1;
    r.lFetchAtOnce = 1;
    FillRequestFromRow(row, &r);
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
}

// Here the caller gives the side in wParam, unlike OrderFromRow, which derives it from the row.
// With nothing selected, the first row is selected and used.
LRESULT CAucInquiry::OnOrderCommand(WPARAM wParam) {
    if (!m_pGrid) return 1;
    int row = m_pGrid->GetSelectedRow();
    if (row < 0) {
        row = 0;
        m_pGrid->SelectRow(0);
    }
    ORDER_ACTION_REQUEST r{};
    r.nSide = static_cast<int16_t>(wParam);
    r.lFetchAtOnce = 1;
    FillRequestFromRow(row, &r);
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
    return 1;
}

// Fills a request for the caller and opens no window itself. It returns 0 and leaves the request
// untouched while the form is showing.
BOOL CAucInquiry::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (m_nDisplayMode == 0 || request == nullptr) return 0;
    request->nAction = kActionNewOrder;
    request->nRequester = kRequesterAuction;
    request->lFetchAtOnce = 0;
    AucPut(request->cBook, "A");
    AucPut(request->cInstrument, "EQUITY");
    AucPut(request->cSymbol, Cell(0, 3));
    AucPut(request->cSeries, Cell(0, 4));
    request->nAuctionNumber = static_cast<int16_t>(std::atoi(Cell(0, 0).c_str()));
    return 1;
}

// ---- frame ----

void CAucInquiry::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float v = AucY();
    LAYOUT_BLOCK& layout = frame->Layout();
    // The same unshifted position as in OnCreate: top scaled, height fixed at 143. The two should
    // be changed together.
    layout.rcWindow = RECT{0, static_cast<int>(125 * v), GetSystemMetrics(SM_CXSCREEN), static_cast<int>(125 * v + 143)};
    layout.nMinTrackWidth = 300;
    layout.nMinTrackHeight = 150;
    // The columns are scaled by the screen: a fixed 780 cut off the prices and quantities.
    layout.nMaxTrackWidth = GetSystemMetrics(SM_CXSCREEN);
    layout.nMaxTrackHeight = 158;
    layout.cSizingRule = 0;
    layout.cMoveRule = 2;
    layout.cZOrderLevel = 30;
    layout.cVisibility = 0;
    layout.cCaptionState = 0;
    layout.cSelectedTab = 0;
    frame->SetDefaultFocusOnShow(2);
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 30);
    frame->SetWindowText(kAucTitle);
}

int CAucInquiry::GetNumericId() {
    // The id depends on the number of auction windows at the time of the call: with two counted it
    // is 47002.
    return kAucNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_AUCTION_INQUIRY) : 0);
}

void CAucInquiry::HideView() {
    // Dropping the helper also stops status updates, since TakeAuctionStatus does nothing without
    // it. The next filled list creates a new one.
    m_pHelper.reset();
    m_bAwaitingAnswer = 0;
    m_nOwnSlot = -1;
    CMDIChildView::HideView();
}

// ---- menu and reports ----

void CAucInquiry::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    // The labels name what the command will do, so they follow the present state of the grid,
    // header and caption. The choice comes back as WM_COMMAND and is passed to OnMenuCommand by
    // WindowProc.
    const bool lines = m_pGrid && m_pGrid->HasVertGridLines();
    menu.AppendMenu(MF_STRING, kCmdGridLines, lines ? "Hide &Grid Lines" : "Show &Grid Lines");
    menu.AppendMenu(MF_STRING, kCmdHeader, m_bHeaderShown ? "Hide &Header" : "Show &Header");
    menu.AppendMenu(MF_STRING, kCmdCaption, m_bCaptionShown ? "Hide &Caption" : "Show &Caption");
    menu.AppendMenu(MF_SEPARATOR);
    // Preview and print are greyed while a print is running.
    const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
    menu.AppendMenu(MF_STRING | printing, kCmdPreview, "Print P&review");
    menu.AppendMenu(MF_STRING | printing, kCmdPrint, "&Print");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdExport, "&Export");
    menu.AppendMenu(MF_STRING, kCmdCopy, "&Copy");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CAucInquiry::OnMenuCommand(UINT id) {
    switch (id) {
    case kCmdCaption:
        ToggleFrameCaption(0);
        m_bCaptionShown = m_bCaptionShown ? 0 : 1;
        break;
    case kCmdHeader: {
        if (!m_pGrid) break;
        m_bHeaderShown = m_bHeaderShown ? 0 : 1;
        m_pGrid->ShowHeader(m_bHeaderShown);
        RECT client{};
        GetClientRect(&client);
        // Moves the top edge by the 15 pixels of the header and keeps the bottom at 115, as OnSize
        // does.
        const int top = m_bHeaderShown ? 20 : 35;
        m_pGrid->MoveWindow(client.left + 2, top, client.right - client.left - 4, 115 - top);
        break;
    }
    case kCmdGridLines: {
        if (!m_pGrid) break;
        // The vertical lines stand for both directions, so the two are always set to the same
        // state.
        const int on = m_pGrid->HasVertGridLines() ? 0 : 1;
        m_pGrid->SetVertGridLines(on);
        m_pGrid->SetHorzGridLines(on);
        m_pGrid->Invalidate();
        break;
    }
    case kCmdPreview: PrintReport(ID_FILE_PRINT_PREVIEW); break;
    case kCmdPrint: PrintReport(ID_FILE_PRINT); break;
    case kCmdExport:
        if (!m_pGrid) break;
        m_pGrid->SelectBlock(-1, -1, -1, -1);
        // Only the extension of these names matters: ExportLines reads the layout from it and
        // opens no file.
        report::Export(this, "Auction Inquiry Data Export", [this](ReportLayout layout) {
            return ExportLines(layout == ReportLayout::Text ? "x.txt" : "x.csv");
        });
        break;
    case kCmdCopy: report::Copy(this, CopyLines()); break;
    default: break;
    }
}

// Common source of text for copy, export and print, which differ in the separator. Without a grid
// the list is empty, and the callers then produce just their title and end lines or nothing.
std::vector<std::string> CAucInquiry::BlockLines(const std::string& separator) const {
    std::vector<std::string> lines;
    if (m_pGrid) m_pGrid->GetBlockText(&lines, -2, -2, -2, -2, 1, 0, separator);
    return lines;
}

std::vector<std::string> CAucInquiry::CopyLines() const {
    const std::vector<std::string> block = BlockLines("\t");
    std::vector<std::string> out;
    // The title is centred over the header line, a tab counted as five characters.
    size_t width = 0;
    if (!block.empty())
        for (char c : block.front()) width += c == '\t' ? 5 : 1;
    const std::string title = kAucReport, ending = kAucReportEnd;
    out.push_back(std::string(width > title.size() ? (width - title.size()) / 2 : 0, ' ') + title);
    for (const std::string& line : block) {
        out.emplace_back();
        out.push_back(line);
    }
    out.emplace_back();
    out.push_back(std::string(width > ending.size() ? (width - ending.size()) / 2 : 0, ' ') + ending);
    return out;
}

// Builds the lines of an export, with a blank line before each grid line. The path serves only to
// choose between the text and comma layouts.
std::vector<std::string> CAucInquiry::ExportLines(const std::string& path) const {
    const ReportLayout layout = ReportLayoutOfPath(path);
    const std::vector<std::string> block = BlockLines(layout == ReportLayout::Text ? "       " : "      ,");
    std::vector<std::string> out;
    // The indent is fixed at 47 spaces here, unlike in CopyLines, where it follows the width of
    // the data.
    out.push_back(std::string(47, ' ') + kAucReport);
    for (const std::string& line : block) {
        out.emplace_back();
        out.push_back(line);
    }
    out.emplace_back();
    out.push_back(std::string(47, ' ') + kAucReportEnd);
    return out;
}

// The title and end line are passed to the print routine separately, so only the indented grid
// lines are collected here, each after a blank one. The command selects preview or print.
void CAucInquiry::PrintReport(UINT command) {
    std::vector<std::string> lines;
    for (const std::string& line : BlockLines("  ")) {
        lines.emplace_back();
        lines.push_back("    " + line);
    }
    // The orientation is set before the report is started.
    if (VEVARORADEre* app = AfxGetApp()) app->SetPrinterLandscape();
    report::Print(this, kAucReport, kAucReportEnd, lines, command);
}
