/*
 * Shows one contract's quote as a single-row strip, reached from a line of header fields or from a
 * typed short name. Enter fills m_Contracts[0] and m_nLeg1Instrument, which must be set before a
 * quote is asked for: they pick the market and supply the naming cells. The quote is taken from
 * the local database when it holds one, otherwise a request goes to the market's channel window
 * and the answer returns as WM_HOST_DATA. Both routes fill the same quote members, which
 * FillQuoteRow writes to the grid before ShowRow swaps the header for the row. A display timer or
 * Escape then closes the view through HideView.
 */
#include "inquiry/snapquote.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QCursor>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/depthviewstate.h"
#include "inquiry/cominquiry_shared.h"
#include "ldb/razevurodb.h"
#include "platform/commondlg.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

using cominq::Field;

namespace {

constexpr int16_t kSqRequestCode = 1120;
constexpr int16_t kSqAnswerCode = 1121;
// Both requests start with 40 bytes of head. CM adds a two-byte token and a two-byte market type
// (44), CO a four-byte token and the type (46).
constexpr int kSqLengthCM = 44;
constexpr int kSqLengthCO = 46;
// The CO answer's fields lie two bytes further on than the CM answer's: error text 54 against 52,
// status 46 against 44, indicator 48 against 46.
constexpr size_t kSqErrorTextCM = 52;
constexpr size_t kSqErrorTextCO = 54;
constexpr size_t kSqErrorTextLength = 81;
constexpr UINT kSqStrDataNotAvailable = 61231;
constexpr UINT kSqStrProcessing = 61444;
constexpr UINT kSqStrSuspended = 61520;
constexpr const char* kSqNoShortName = " Short Descriptor Does Not Exist";
// Bounds both the typed text and the bytes copied into the lookup key, so the two stay in step.
constexpr size_t kSqShortNameLength = 15;
constexpr UINT kSqGridOptions = 0x44101;
// Width of the value date column while it carries the suspended text across the row; the next
// normal quote sets the table's width again.
constexpr int kSqSuspendedWidth = 600;
constexpr int kSqNumericIdBase = 30000;
// Until a colour scheme gives the window its own: black on a light green strip, grey lines.
constexpr COLORREF kSqDefaultColours[7] = {RGB(200, 230, 200), RGB(0, 0, 0),       RGB(0, 0, 0), RGB(0, 0, 0),
                                           RGB(0, 0, 0),       RGB(0, 0, 0), RGB(128, 128, 128)};

// The layout of one grid column. Widths are unscaled: FillQuoteRow multiplies them by the
// session's x factor. The tip doubles as the column title.
struct SQ_COLUMN {
    const char* tip;  // null: no tip
    int width;
    int align;  // 0 left, 2 right, 6 centre
};
// clang-format off
const SQ_COLUMN kSqColumns[CSnapQuote::kColumns] = {
    {"Instrument Name", 60, 0}, {"Symbol", 60, 0}, {"Expiry Date", 65, 0}, {"Strike Price", 60, 0},
    {"Option Type", 20, 0}, {"Value Date", 65, 0}, {nullptr, 20, 6}, {"Buy Volume", 60, 2}, {"Buy Price", 60, 2},
    {"Sell Price", 60, 2}, {"Sell Volume", 60, 2}, {"Last Trade Price", 60, 2},
    {"LastTradeMoreLess Indicator", 20, 6}, {"Open Interest", 60, 2},
};
// clang-format on

std::string SqUpper(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for negative values, which a char
    // above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Fills a fixed text field so that it ends in a zero and keeps nothing of its old content. Longer
// text is cut: a 4-byte field given "FUTCUR" holds "FUT" and the zero.
template <size_t N>
void SqPut(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Null without a session, so callers test the result before each use.
CRazeVuroDB* SqDb() { return SessionExists() ? gApp.m_pDB : nullptr; }

// The market is used as an index unchecked; the callers here pass 0 (CM) or 1 (CO).
bool SqActive(int market) { return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1; }

float SqXFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

// The marks of an answer's indicator byte.
char SqIndicatorMark(uint8_t byte) { return (byte & 0x20) != 0 ? '#' : ' '; }
// Bit 0x80 is tested first, so it wins when 0x40 is set too. A byte of 0xA0 gives '+' here and '#'
// as the indicator mark.
char SqDirection(uint8_t byte) { return (byte & 0x80) != 0 ? '+' : (byte & 0x40) != 0 ? '-' : ' '; }

}  // namespace

void CSnapQuote::Register() {
    CAppFactory::RegisterViewClass("CSnapQuote", [] { return static_cast<CMDIChildView*>(new CSnapQuote()); });
}

// Starts from the default colours and takes the session's scheme only when at least one of its
// colours is not zero; an all-zero block counts as not set.
CSnapQuote::CSnapQuote() : CComInquiryWnd(WT_SNAP_QUOTE) {
    std::copy(std::begin(kSqDefaultColours), std::end(kSqDefaultColours), m_SnapColours.c);
    if (SessionExists() && !gApp.m_ColourArrays.snapQuote.empty()) {
        const COLOR_SNAPQUOTE& scheme = gApp.m_ColourArrays.snapQuote[0];
        if (std::any_of(std::begin(scheme.c), std::end(scheme.c), [](COLORREF c) { return c != 0; })) m_SnapColours = scheme;
    }
    m_bCaptionShown = 0;
}

// The grid was given the address of m_Font, so it is released here, before the members themselves
// are destroyed.
CSnapQuote::~CSnapQuote() {
    m_pGrid.reset();
    m_pNameList.reset();
}

// Answers for this window's own kind only; any other kind gets null and leaves bytes untouched.
COLORREF* CSnapQuote::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_SNAP_QUOTE ? ColourBlockOf(m_SnapColours, bytes) : nullptr;
}

std::string CSnapQuote::Cell(int column) const { return m_pGrid ? m_pGrid->GetItemText(0, column) : std::string(); }

// The grid's visibility is the state itself: HideView, the context menu and WM_HIDE_INQUIRY all
// tell the quote row from the header by it, and no separate flag has to be kept in step.
bool CSnapQuote::IsRowShown() const { return m_pGrid && m_pGrid->IsWindowVisible(); }

// ---- creation and showing ----

int CSnapQuote::OnCreate(CREATESTRUCT* cs) {
    // Returning -1 makes the window's creation fail; that happens when the base class fails and
    // when the grid gets no window of its own.
    if (CComInquiryWnd::OnCreate(cs) == -1) return -1;
    RECT client{};
    GetClientRect(&client);
    // The font must exist before the grid, which receives a pointer to it.
    CreateDepthFont(m_Font);
    GRIDCREATE create;
    create.rect = &client;
    create.parent = this;
    create.id = kGridId;
    create.style = WS_CHILD | WS_TABSTOP;
    create.rows = 1;
    create.columns = kColumns;
    create.font = &m_Font;
    create.textColor = m_SnapColours.c[kText];
    create.bkColor = m_SnapColours.c[kBackground];
    // Marked cells get the same colours as the others, so a selection does not show on the strip.
    // OnColoursChanged keeps this up.
    create.markTextColor = m_SnapColours.c[kText];
    create.markBkColor = m_SnapColours.c[kBackground];
    create.defaultText = "";
    create.options = kSqGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    if (m_pGrid->GetSafeHwnd() == nullptr) return -1;
    m_pGrid->ShowHeader(0);
    m_pGrid->SetGridLineColor(m_SnapColours.c[kGridLines], 0);
    m_pGrid->SetNotifyToolTip(1);
    for (int c = 0; c < kColumns; ++c) m_pGrid->SetColumnTitle(c, kSqColumns[c].tip ? kSqColumns[c].tip : "");
    // The window begins with its header; ShowRow uncovers the grid once there is a quote.
    m_pGrid->ShowWindow(SW_HIDE);
    return 0;
}

BOOL CSnapQuote::OpenView(WPARAM wParam, LPARAM lParam) {
    // 1.
    KillTimer(kDisplayTimer);
    // Brings the window back to its header state first, whatever it showed when it was last
    // closed: no running display timer, no short-name mode, no visible row.
    ResetHeader();
    if (m_bShortNameMode) LeaveShortNameMode();
    // 2.
    if (m_pGrid) {
        RECT client{};
        GetClientRect(&client);
        m_pGrid->MoveWindow(client.left, client.top, client.right - client.left, client.bottom - client.top);
        m_pGrid->ShowWindow(SW_HIDE);
    }
    // 3.
    if (!CComInquiryWnd::OpenView(wParam, lParam)) return 0;
    // 4. Above the previous-trades window, when there is one.
    if (CMDIChild* frame = GetFrame()) {
        // The starting place is 24 pixels high and leaves 20 pixels of the screen's width free;
        // PlaceRectAboveWindow may change it before the frame is moved.
        RECT r{2, 286, GetSystemMetrics(SM_CXSCREEN) - 18, 310};
        CUtility::PlaceRectAboveWindow(WT_PREVIOUS_TRADES_INQUIRY, &r);
        frame->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The first showing widens the frame: the row follows it, or the quote's columns past the
        // narrow first width (the prices) would lie outside the grid.
        if (m_pGrid) {
            RECT client{};
            GetClientRect(&client);
            m_pGrid->MoveWindow(client.left, client.top, client.right - client.left, client.bottom - client.top);
        }
    }
    // 5. The derivatives' instruments, but the interest-rate underlying.
    if (CGEdit* instrument = Entry(IC_INSTRUMENT)) {
        // Emptied first, so opening the window again does not list the instruments twice.
        instrument->ClearItems();
        LdbInstrumentList all;
        if (CRazeVuroDB* db = SqDb()) db->GetAllInstruments(all);
        for (const auto& i : all) {
            const std::string name = Field(i->cInstrumentName, sizeof i->cInstrumentName);
            // Only numbers above 200 are listed, and each item carries its number along with the
            // name.
            if (i->iInstrumentNumber > 200 && name != "UNDINT")
                instrument->AddItem(name, static_cast<unsigned>(i->iInstrumentNumber));
        }
    }
    // 6-7.
    ShowEntry(IC_BOOKTYPE, false);
    // Market 0 opens on EQUITY with the cash fields. Any other market, and no session at all,
    // opens on FUTCUR with the futures fields.
    if (SessionExists() && gApp.m_nMarket.load() == 0) {
        SelectEditItem(IC_INSTRUMENT, "EQUITY", 1, 0);
        SetupFieldsForCash(1);
    } else {
        SelectEditItem(IC_INSTRUMENT, "FUTCUR", 1, 0);
        SetupFieldsForFutures(1);
    }
    SetEntry(IC_SYMBOL, "SYMBOL");
    // 8-9.
    LayoutHeader();
    // The layout is done by now, so the instrument takes the focus in its final place, with its
    // text selected for the first key typed to replace it.
    EnableEntry(IC_INSTRUMENT, true);
    FocusEntry(IC_INSTRUMENT);
    if (CGEdit* instrument = Entry(IC_INSTRUMENT)) instrument->SetSel(0, -1);
    return 1;
}

// Sets the fields side by side from x 2 with gaps of 2 and gives the status line the rest. Each
// field keeps its current width, but at least 40. Widths 80, 60, 60, 60 and 30 put the fields at
// 2, 84, 146, 208 and 270; the last is raised to 40, so the status starts at 312. In a client area
// 500 wide it gets 186 pixels.
void CSnapQuote::LayoutHeader() {
    for (int label = 0; label <= IC_DIV; ++label) ShowCaption(label, false);
    ShowCaption(IL_TITLE, false);
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) title->ShowWindow(SW_HIDE);
    if (CWidgetWnd* edit = GetControl(IC_STRIKE)) {
        if (auto* e = dynamic_cast<CGEdit*>(edit)) e->SetInputMode(GEM_FREE);
    }
    int x = 2;
    int height = 13;
    for (int control : {IC_INSTRUMENT, IC_SYMBOL, IC_EXPIRY, IC_STRIKE, IC_OPTTYPE}) {
        CWidgetWnd* c = GetControl(control);
        if (c == nullptr) continue;
        RECT r{};
        c->GetWindowRect(&r);
        const int width = std::max<int>(r.right - r.left, 40);
        // Overwritten on each turn, so the status line takes the height of the last field placed.
        height = std::max<int>(r.bottom - r.top, 13);
        c->MoveWindow(x, 2, width, height);
        x += width + 2;
    }
    RECT client{};
    GetClientRect(&client);
    // The lower bound of 10 keeps the width positive when the fields already fill a narrow client
    // area.
    if (CWidgetWnd* status = GetLabel(IL_STATUS))
        status->MoveWindow(x, 2, std::max<int>(client.right - 2 - x, 10), height);
}

void CSnapQuote::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.rcWindow = RECT{2, 286, GetSystemMetrics(SM_CXSCREEN) - 18, 310};
    // Minimum and maximum are equal, which leaves one track size only: 680 by 16.
    layout.nMinTrackWidth = layout.nMaxTrackWidth = 680;
    layout.nMinTrackHeight = layout.nMaxTrackHeight = 16;
    // The same level, 31, is passed to InsertWindowZOrder below; change both together.
    layout.cZOrderLevel = 31;
    layout.cCaptionState = 0;
    layout.cVisibility = 0;
    layout.cViewFlag = 1;
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 31);
    frame->SetWindowText("Snap Quote");
}

// Nothing is read or written here: both calls just report success.
BOOL CSnapQuote::LoadSettings(int) { return 1; }
BOOL CSnapQuote::SaveSettings() { return 1; }

// The base plus the number of open windows of this kind: with two open the result is 30002.
// Without a session it is the base alone.
int CSnapQuote::GetNumericId() { return kSqNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_SNAP_QUOTE) : 0); }

// ---- Enter ----

void CSnapQuote::OnDefaultAction() {
    // The common window validates the header without an inquiry of its own.
    m_nKind = -1;
    // Two ways to a contract. In short-name mode SelectByShortName fills it in; otherwise the
    // common window validates the header fields. Each path out sets m_nKind back to
    // INQ_SNAP_QUOTE, which a new early return must do as well.
    if (m_bShortNameMode) {
        std::string name = EntryText(IC_SYMBOL);
        if (name.empty()) {
            m_nKind = INQ_SNAP_QUOTE;
            return;
        }
        // Zero means no contract was found under the name. The dealer stays in short-name mode and
        // can type another.
        if (SelectByShortName(name) == 0) {
            m_nKind = INQ_SNAP_QUOTE;
            ShowStatusText(kSqNoShortName);
            // EnterShortNameMode hid the status line, so it has to be shown again or the text
            // would not be seen.
            if (CWidgetWnd* status = GetLabel(IL_STATUS)) {
                status->ShowWindow(SW_SHOW);
                status->EnableWindow(TRUE);
            }
            return;
        }
    } else {
        CComInquiryWnd::OnDefaultAction();
        EnableHeaderFields(1);
        // A zero token means the header gave no contract, so no quote is asked for.
        if (m_Contracts[0].lToken == 0) {
            m_nKind = INQ_SNAP_QUOTE;
            return;
        }
        ShowStatusMessage(0);
    }
    m_nKind = INQ_SNAP_QUOTE;
    // The instrument number picks the market: 100 and below goes the CM way, 101 and above the CO
    // way. The senders and the answer handlers use the same bound.
    if (m_nLeg1Instrument > 100) RequestQuoteCO();
    else RequestQuoteCM();
}

// Looks up the status kept for the contract's market type. It gives -1 without a database, for an
// unknown contract and for the letter "A"; FillQuoteRow treats only 3 as suspended, so -1 still
// shows a quote. Letters not tested here fall to the first entry.
int16_t CSnapQuote::GetSecurityStatus() const {
    CRazeVuroDB* db = SqDb();
    ldb_security_info s{};
    if (db == nullptr || db->GetSecurityByContract(CPrimaryInquiry::ContractKey(m_Contracts[0]), &s, 0) != 0) return -1;
    // The entry of the letter's market type: "N" the first, "O" the second, "D" the third;
    // the auctions keep none.
    const std::string letter = Field(m_Contracts[0].cMarketLetter, sizeof m_Contracts[0].cMarketLetter);
    if (letter == "O") return s.MarketTypes[1].iStatus;
    if (letter == "D") return s.MarketTypes[2].iStatus;
    if (letter == "A") return -1;
    return s.MarketTypes[0].iStatus;
}

// Fills the quote members from the local database and returns false when it cannot. All lookups
// come before the first assignment, so a false result leaves the previous values untouched and the
// caller can turn to the host.
bool CSnapQuote::TakeLocalQuote(bool co) {
    CRazeVuroDB* db = SqDb();
    if (db == nullptr) return false;
    const INQUIRY_CONTRACT& c = m_Contracts[0];
    ldb_market_info m{};
    const int book = CUtility::GetBookTypeFromMarketText(Field(c.cMarketLetter, sizeof c.cMarketLetter));
    if (db->GetMarketInfoRecordB(c.lToken, book, &m) != 0) return false;
    ldb_openinterest_info oi{};
    // A CO quote needs the open interest record too; without it the whole quote is asked from the
    // host.
    if (co && db->GetOpenInterest(c.lToken, &oi) != 0) return false;
    m_cIndicator = m.cSecondIndicator == 1 || m.cSecondIndicator == 3 ? '#' : ' ';
    // The depth keeps the broadcast's byte order: quantity, then price; five buy levels, then five sell.
    m_lBuyQuantity = static_cast<int32_t>(ReadBE32(m.Depth[0]));
    m_lBuyPrice = static_cast<int32_t>(ReadBE32(m.Depth[0] + 4));
    m_lSellQuantity = static_cast<int32_t>(ReadBE32(m.Depth[5]));
    m_lSellPrice = static_cast<int32_t>(ReadBE32(m.Depth[5] + 4));
    m_lLastPrice = m.LastTradedPrice;
    // Any other value becomes a blank, so the cell shows '+', '-' or nothing, as it does for a
    // host answer.
    m_cDirection = m.cNetChangeIndicator == '+' || m.cNetChangeIndicator == '-' ? m.cNetChangeIndicator : ' ';
    m_nSecurityStatus = GetSecurityStatus();
    // Tokens below 1001 get -1 instead of the stored figure: 1000 gives -1, 1001 the record's
    // value.
    m_lOpenInterest = co && c.lToken >= 1001 ? oi.lOpenInterest : -1;
    return true;
}

// Zero stands for no date, whether the database or the contract is missing; FillQuoteRow leaves
// the cell empty for it.
void CSnapQuote::ReadValueDate() {
    ldb_security_info s{};
    CRazeVuroDB* db = SqDb();
    m_lValueDate = db != nullptr && db->GetSecInfo(m_Contracts[0].lToken, &s) == 0 ? s.lIPDate : 0;
}

void CSnapQuote::RequestQuoteCM() {
    // The local quote is tried before the logged-on test, so a market that is not active can still
    // show what the database holds.
    if (TakeLocalQuote(false)) {
        // Cleared so that nothing from an earlier CO quote stays in the members; TakeLocalQuote
        // has just set the open interest to -1.
        m_lValueDate = 0;
        m_lOpenInterest = 0;
        FillQuoteRow(0);
        ShowRow();
        return;
    }
    if (!SqActive(0)) {
        ShowStatusMessage(kSqStrDataNotAvailable);
        return;
    }
    const int16_t type = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(Field(m_Contracts[0].cMarketLetter, 2)));
    SendSnapQuoteRequestCM(CPrimaryInquiry::ContractKey(m_Contracts[0]), type);
    // Stays on the status line until the answer comes: ShowRow hides it with the header, or
    // ShowHostError replaces it.
    ShowStatusMessage(kSqStrProcessing);
}

void CSnapQuote::RequestQuoteCO() {
    if (TakeLocalQuote(true)) {
        ReadValueDate();
        FillQuoteRow(1);
        ShowRow();
        return;
    }
    if (!SqActive(1)) {
        ShowStatusMessage(kSqStrDataNotAvailable);
        return;
    }
    const int16_t type = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(Field(m_Contracts[0].cMarketLetter, 2)));
    SendSnapQuoteRequestCO(CPrimaryInquiry::ContractKey(m_Contracts[0]), type);
    // ShowAnswerCO sets no value date, so it is read from the local database here, ready for the
    // row.
    ReadValueDate();
    // Comes before the message because leaving the mode shows the status line again, on which the
    // message appears.
    if (m_bShortNameMode) LeaveShortNameMode();
    ShowStatusMessage(kSqStrProcessing);
}

namespace {

// The header and symbol letters of a 1120; length 44 or 46.
void SqFillRequestHead(uint8_t* request, int length, const ldb_contract_key& key) {
    HOST_MSG_HEADER header{};
    header.nTransactionCode = kSqRequestCode;
    header.nMessageLength = static_cast<int16_t>(length);
    std::memcpy(request, &header, sizeof header);
    // The symbol's first two letters follow at bytes 8 and 9. An empty symbol writes two zeros
    // without looking at the second letter. Bytes 10 to 39 stay zero from the caller's
    // initialisation.
    request[8] = static_cast<uint8_t>(key.cSymbol[0]);
    request[9] = key.cSymbol[0] != 0 ? static_cast<uint8_t>(key.cSymbol[1]) : 0;
}

// Hands the request to the channel window of the given market. Without a session nothing is posted
// and the result is 0.
int SqPost(int market, const uint8_t* request, int length) {
    if (!SessionExists()) return 0;
    return gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(market), WM_SEND_TO_HOST, 0, request,
                                       static_cast<WORD>(length));
}

}  // namespace

// The token goes out as 16 bits at byte 40, high byte first: 1594 is sent as 06 3A. It comes from
// m_Contracts[0], the symbol letters from the key, so both must describe the same contract.
int CSnapQuote::SendSnapQuoteRequestCM(const ldb_contract_key& key, int16_t marketType) {
    uint8_t request[kSqLengthCM] = {};
    SqFillRequestHead(request, kSqLengthCM, key);
    WriteBE16(request + 40, static_cast<uint16_t>(m_Contracts[0].lToken & 0xFFFF));
    WriteBE16(request + 42, static_cast<uint16_t>(marketType));
    return SqPost(m_nLeg1Instrument > 100 ? 1 : 0, request, kSqLengthCM);
}

// Differs from the CM request in the token, which takes four bytes, and so in the place of the
// market type, byte 44. Token 35001 is sent as 00 00 88 B9.
int CSnapQuote::SendSnapQuoteRequestCO(const ldb_contract_key& key, int16_t marketType) {
    uint8_t request[kSqLengthCO] = {};
    SqFillRequestHead(request, kSqLengthCO, key);
    WriteBE32(request + 40, static_cast<uint32_t>(m_Contracts[0].lToken));
    WriteBE16(request + 44, static_cast<uint16_t>(marketType));
    return SqPost(m_nLeg1Instrument > 100 ? 1 : 0, request, kSqLengthCO);
}

// ---- answers ----

LRESULT CSnapQuote::OnQuoteAnswer(WPARAM wParam, LPARAM lParam) {
    // There is no message to lock or release for a null handle.
    if (lParam == 0) return 1;
    const void* data = nullptr;
    // The high word carries the length and the low byte the market: 0x00480001 is 72 bytes from
    // market 1.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        if (market == 0) ShowAnswerCM(msg, length);
        else if (market == 1) ShowAnswerCO(msg, length);
    }
    // Done on every path from here, also when the lock failed or the market is neither 0 nor 1.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CSnapQuote::ShowHostError(const uint8_t* msg, size_t length, size_t at) {
    // Read within what arrived, shown as plain text without its trailing blanks and full stop.
    std::string text;
    // The shorter of the field and what is left of the message: 100 bytes with the text at 52 give
    // 48, not 81. A message that ends before the text gives an empty one.
    if (length > at) text.assign(reinterpret_cast<const char*>(msg + at), std::min(kSqErrorTextLength, length - at));
    text = text.substr(0, text.find('\0'));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // One full stop at most goes, and only after the blanks: "Invalid token.  " becomes "Invalid
    // token".
    if (!text.empty() && text.back() == '.') text.pop_back();
    ShowStatusText(text);
}

void CSnapQuote::ShowAnswerCM(const uint8_t* msg, size_t length) {
    if (length < sizeof(HOST_MSG_HEADER)) return;
    HOST_MSG_HEADER header{};
    std::memcpy(&header, msg, sizeof header);
    if (header.nTransactionCode != kSqAnswerCode) return;
    // Tested before the 72-byte check, so an error answer shorter than a full quote still shows
    // its text.
    if (header.nErrorCode != 0) return ShowHostError(msg, length, kSqErrorTextCM);
    if (length < 72) {
        CUtility::LogApplicationError("Snap quote answer of " + std::to_string(length) + " bytes: not shown");
        return;
    }
    // From here on the fixed offsets need no further checks: the last field read ends at byte 68,
    // within the 72 required above. The numbers arrive high byte first.
    m_nSecurityStatus = static_cast<int16_t>(ReadBE16(msg + 44));
    m_cIndicator = SqIndicatorMark(msg[46]);
    m_cDirection = SqDirection(msg[46]);
    m_lBuyQuantity = static_cast<int32_t>(ReadBE32(msg + 48));
    m_lBuyPrice = static_cast<int32_t>(ReadBE32(msg + 52));
    m_lSellQuantity = static_cast<int32_t>(ReadBE32(msg + 56));
    m_lSellPrice = static_cast<int32_t>(ReadBE32(msg + 60));
    m_lLastPrice = static_cast<int32_t>(ReadBE32(msg + 64));
    FillQuoteRow(m_nLeg1Instrument > 100 ? 1 : 0);
    ShowRow();
}

// Works like ShowAnswerCM with each field two bytes further on, and also reads the open interest.
void CSnapQuote::ShowAnswerCO(const uint8_t* msg, size_t length) {
    if (length < sizeof(HOST_MSG_HEADER)) return;
    HOST_MSG_HEADER header{};
    std::memcpy(&header, msg, sizeof header);
    if (header.nTransactionCode != kSqAnswerCode) return;
    if (header.nErrorCode != 0) return ShowHostError(msg, length, kSqErrorTextCO);
    // The open interest takes bytes 74 to 77, so 78 is the least length that holds all the fields
    // read below.
    if (length < 78) {
        CUtility::LogApplicationError("Snap quote answer of " + std::to_string(length) + " bytes: not shown");
        return;
    }
    m_nSecurityStatus = static_cast<int16_t>(ReadBE16(msg + 46));
    m_cIndicator = SqIndicatorMark(msg[48]);
    m_cDirection = SqDirection(msg[48]);
    m_lBuyQuantity = static_cast<int32_t>(ReadBE32(msg + 50));
    m_lBuyPrice = static_cast<int32_t>(ReadBE32(msg + 54));
    m_lSellQuantity = static_cast<int32_t>(ReadBE32(msg + 58));
    m_lSellPrice = static_cast<int32_t>(ReadBE32(msg + 62));
    m_lLastPrice = static_cast<int32_t>(ReadBE32(msg + 66));
    m_lOpenInterest = static_cast<int32_t>(ReadBE32(msg + 74));
    FillQuoteRow(m_nLeg1Instrument > 100 ? 1 : 0);
    ShowRow();
}

// ---- the row ----

void CSnapQuote::FillQuoteRow(int market) {
    // Writes the quote members and the contract's names into row 0 and starts the display timer.
    // It does not make the row visible; callers follow it with ShowRow. The market, 0 or 1,
    // decides the display time and whether value date and open interest are filled.
    if (!m_pGrid) return;
    const INQUIRY_CONTRACT& c = m_Contracts[0];
    // 1.
    int decimals = gApp.m_Utility.GetTokenPrecision(c.lToken);
    // A negative precision means none is known for the token; two decimals are used then.
    if (decimals < 0) decimals = 2;
    SetPrecision(decimals);
    // 2. The market's display time, else the first logged-on market's.
    int seconds = 0;
    if (SqActive(market)) seconds = gApp.m_MarketSession[static_cast<size_t>(market)].m_nQuoteDisplayTime;
    else if (SqActive(0)) seconds = gApp.m_MarketSession[0].m_nQuoteDisplayTime;
    else if (SqActive(1)) seconds = gApp.m_MarketSession[1].m_nQuoteDisplayTime;
    // Seconds to milliseconds, with negative settings taken as zero: 5 gives 5000.
    m_nDisplayMs = std::max(0, seconds) * 1000;
    // Setting a timer with the same id replaces the running one, so a new quote gets its full
    // display time.
    SetTimer(kDisplayTimer, static_cast<UINT>(m_nDisplayMs));
    // 3.
    if (m_nSecurityStatus != 3 && m_pGrid->GetRowSpanColumn(0) >= 0) {
        // The last quote was a suspended one: its text and its span over the columns must go, or
        // they would cover the values written below.
        m_pGrid->SetItemText(0, 5, "", 1);
        m_pGrid->SetRowSpanColumn(0, -1);
        m_pGrid->Invalidate();
    }
    // 4.
    for (int col : {2, 3, 4, 7, 8, 9, 10, 11, 12, 13}) m_pGrid->SetItemText(0, col, "", 1);
    // 5.
    const float xf = SqXFactor();
    // Sets width and alignment again on every write, because a suspended quote changes both for
    // column 5. Widths are truncated: 65 at a factor of 1.25 gives 81.
    auto write = [&](int col, const std::string& text) {
        m_pGrid->SetColumnWidth(col, static_cast<int>(kSqColumns[col].width * xf));
        m_pGrid->SetItemText(0, col, text, 1);
        m_pGrid->SetItemAlign(0, col, kSqColumns[col].align);
    };
    const std::string expiry = Field(c.cExpiryDate, sizeof c.cExpiryDate);
    const std::string strike = Field(c.cStrikePrice, sizeof c.cStrikePrice);
    const std::string option = Field(c.cOptionType, sizeof c.cOptionType);
    write(0, Field(c.cInstrumentName, sizeof c.cInstrumentName));
    write(1, Field(c.cSymbol, sizeof c.cSymbol));
    // "-1" for expiry or strike and "XX" for the option type mean the contract has none, and their
    // cells stay empty.
    write(2, SqUpper(expiry) == "-1" ? std::string() : expiry);
    write(3, strike == "-1" ? std::string() : strike);
    write(4, option == "XX" ? std::string() : option);
    // The cash market carries no value date or open interest.
    std::string valueDate;
    if (market == 1 && m_lValueDate != 0) {
        char date[16] = {};
        CUtility::FormatDateTime(m_lValueDate, date, nullptr);
        valueDate = date;
    }
    // 6.
    if (m_nSecurityStatus == 3) {
        // The text takes the place of the value date and spans the columns from there. The early
        // return leaves the cells that follow empty: those that hold figures were cleared in step
        // 4.
        m_pGrid->SetColumnWidth(5, kSqSuspendedWidth);
        m_pGrid->SetItemText(0, 5, ::LoadString(kSqStrSuspended), 1);
        m_pGrid->SetItemAlign(0, 5, 0);
        m_pGrid->SetRowSpanColumn(0, 5);
        return;
    }
    write(5, valueDate);
    std::string format;
    BuildFloatFormat(format, -1, decimals, FALSE);
    // Prices are whole hundredths: 4512345 prints as 45123.45 with two decimals. The precision
    // changes only the digits shown, not the divisor.
    auto price = [&](int64_t hundredths) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(hundredths) / 100.0);
        return std::string(text);
    };
    write(6, std::string(1, m_cIndicator));
    write(7, std::to_string(m_lBuyQuantity));
    write(8, price(m_lBuyPrice));
    write(9, price(m_lSellPrice));
    write(10, std::to_string(m_lSellQuantity));
    write(11, price(m_lLastPrice));
    write(12, std::string(1, m_cDirection));
    write(13, market == 1 ? std::to_string(m_lOpenInterest) : std::string());
}

void CSnapQuote::HideHeader() {
    for (int i = 0; i <= IC_DIV; ++i) ShowEntry(i, false);
    for (int label = 0; label <= IC_DIV; ++label) ShowCaption(label, false);
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) status->ShowWindow(SW_HIDE);
}

// The focus moves to the grid so that Escape reaches the window as the grid's GN_KEYDOWN
// notification, handled in OnNotify.
void CSnapQuote::ShowRow() {
    HideHeader();
    if (m_pGrid) {
        m_pGrid->ShowWindow(SW_SHOW);
        m_pGrid->SetFocus();
    }
}

int CSnapQuote::GetCellTip(int column, std::string* out) const {
    // Column 6 has a null tip, from which no string may be built, so it is turned away with the
    // columns out of range.
    if (column < 0 || column >= kColumns || column == 6 || out == nullptr) return 0;
    // Column 5 holds the suspended text instead of a date at status 3, so its tip changes its name
    // as well. A normal cell gives, for example, "Buy Price: 45.50".
    const bool suspended = column == 5 && m_nSecurityStatus == 3;
    *out = std::string(suspended ? "Security Status" : kSqColumns[column].tip) + ": " + Cell(column);
    return 1;
}

// ---- Escape and short names ----

void CSnapQuote::HideView() {
    // Escape depends on the state. On the header it opens the short-name field; on the short-name
    // field or the quote row it closes the view. From the header, then, a second Escape closes.
    if (IsRowShown() || m_bShortNameMode) {
        KillTimer(kDisplayTimer);
        if (m_pGrid) m_pGrid->ShowWindow(SW_HIDE);
        CComInquiryWnd::HideView();
        // Puts the header fields back after the view is hidden, so that it does not reopen in
        // short-name mode.
        if (m_bShortNameMode) LeaveShortNameMode();
        return;
    }
    EnterShortNameMode();
}

void CSnapQuote::EnterShortNameMode() {
    // Turns the symbol field into the entry for a short name: all other fields are hidden, and its
    // text, length limit, completion list and place are changed. LeaveShortNameMode takes these
    // changes back; a new one made here needs its counterpart there.
    m_bShortNameMode = 1;
    for (int i = 0; i <= IC_BOOKTYPE; ++i) ShowEntry(i, false);
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) status->ShowWindow(SW_HIDE);
    CGEdit* symbol = Entry(IC_SYMBOL);
    if (symbol == nullptr) return;
    SetEntry(IC_SYMBOL, "");
    LimitControlText(IC_SYMBOL, static_cast<int>(kSqShortNameLength));
    // The names complete from the session's list of short names.
    if (!m_pNameList) {
        // Created once and kept for later entries. It has no visible style, as it only feeds the
        // completion. If creation fails the pointer is dropped and the dealer types the name in
        // full.
        m_pNameList.reset(new CComboBox);
        if (!m_pNameList->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFE)) m_pNameList.reset();
    }
    if (m_pNameList) {
        // Filled anew each time, so names added or deleted since the last entry are followed.
        m_pNameList->ResetContent();
        if (SessionExists())
            for (const std::string& name : gApp.m_NameList) m_pNameList->AddString(name);
        symbol->SetAutoCompleteCombo(m_pNameList.get());
    }
    // Twenty pixels wider, its left edge at x 10 of the screen, its top kept.
    RECT r{};
    symbol->GetWindowRect(&r);
    // Only the x of this point is used; the top comes from the rectangle converted below.
    POINT left{10, r.top};
    ScreenToClient(&left);
    ScreenToClient(&r);
    symbol->MoveWindow(std::max<int>(static_cast<int>(left.x), 0), r.top, r.right - r.left + 20, r.bottom - r.top);
    ShowEntry(IC_SYMBOL, true);
    FocusEntry(IC_SYMBOL);
}

void CSnapQuote::LeaveShortNameMode() {
    // Cleared first. The field then gets back its limit of 10 characters and its symbol list,
    // which the short names had replaced.
    m_bShortNameMode = 0;
    LimitControlText(IC_SYMBOL, 10);
    LinkSymbolList(IC_SYMBOL, 1);
    // The contract the option chain or the watch has selected, unless none or a spread.
    CONTRACT_SELECTION selected{};
    TakeSelectedContract(&selected);
    const std::string symbol = Field(selected.cSymbol, sizeof selected.cSymbol);
    const std::string letter = Field(selected.cMarketLetter, sizeof selected.cMarketLetter);
    // Falls back to "SYMBOL" when nothing is selected or when the selection's letter is that of
    // market type 5, the spread.
    SetEntry(IC_SYMBOL, symbol.empty() || letter == CUtility::GetMarketTypeLetter(5) ? std::string("SYMBOL") : symbol);
    for (int i = 0; i <= IC_OPTTYPE; ++i) ShowEntry(i, true);
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) status->ShowWindow(SW_SHOW);
    if (m_pGrid) m_pGrid->ShowWindow(SW_HIDE);
    // Comes last, when the fields are shown again, to put the symbol field back in line after
    // EnterShortNameMode moved it.
    LayoutHeader();
}

// Finds the contract a short name stands for and fills m_Contracts[0] as header validation would.
// Returns 1 when found, otherwise 0 with the contract unchanged, since it is written only after
// both lookups succeed.
int CSnapQuote::SelectByShortName(const std::string& typed) {
    CRazeVuroDB* db = SqDb();
    if (db == nullptr) return 0;
    ldb_descriptor_text key{};
    // At most 15 characters are copied; the rest of the key stays zero from its initialisation.
    std::memcpy(key.cText, typed.data(), std::min(typed.size(), kSqShortNameLength));
    // CM is searched before CO and the first hit wins, so a name used in both gives the CM
    // contract. Markets not logged on are skipped.
    for (int market : {0, 1}) {
        if (!SqActive(market)) continue;
        ldb_shortdescriptor_info found{};
        if (db->GetShortDescription(key, &found, static_cast<int16_t>(market)) != 0) continue;
        ldb_security_info s{};
        // A name whose contract has left the master names nothing.
        if (db->GetSecurityByToken(found.lToken, &s) != 0) return 0;
        INQUIRY_CONTRACT& c = m_Contracts[0];
        // Emptied before filling, so no field of the earlier contract stays behind.
        c = INQUIRY_CONTRACT{};
        c.lToken = found.lToken;
        const std::string letter = CUtility::GetMarketTypeLetter(found.iMarketType);
        SqPut(c.cMarketLetter, letter);
        SqPut(c.cInstrumentName, Field(s.cInstrumentName, sizeof s.cInstrumentName));
        SqPut(c.cSymbol, Field(s.cSymbol, sizeof s.cSymbol));
        SqPut(c.cSeries, Field(s.cSeries, sizeof s.cSeries));
        SqPut(c.cOptionType, Field(s.cOptionType, sizeof s.cOptionType));
        char date[16] = {};
        CUtility::FormatDateTime(s.lExpiryDate, date, nullptr);
        SqPut(c.cExpiryDate, date);
        char strike[32];
        // For futures the stored number is written as it stands: a strike of -1 gives "-1", which
        // FillQuoteRow shows as an empty cell. Divided like an option's it would be -0.01 and no
        // longer match.
        if (std::strncmp(s.cInstrumentName, "FUT", 3) == 0) {
            std::snprintf(strike, sizeof strike, "%ld", static_cast<long>(s.lStrikePrice));
        } else {
            const int decimals = gApp.m_Utility.GetSymbolPrecision(Field(s.cSymbol, sizeof s.cSymbol));
            SetPrecision(decimals);
            std::string format;
            BuildFloatFormat(format, 7, decimals, FALSE);
            // Strikes other than the futures' are stored in hundredths: 1250000 becomes 12500.00
            // with two decimals.
            std::snprintf(strike, sizeof strike, format.c_str(), s.lStrikePrice / 100.0);
        }
        SqPut(c.cStrikePrice, strike);
        char book[8] = {};
        CUtility::GetBookTypeAbbreviation(CUtility::GetBookTypeFromMarketText(letter), book);
        SqPut(c.cBookTypeName, book);
        ldb_instrument_info info{};
        // OnDefaultAction reads this number right after the call to choose between the CM and the
        // CO request.
        if (db->ValidateInstrument(Field(s.cInstrumentName, sizeof s.cInstrumentName), &info) == 0)
            m_nLeg1Instrument = info.iInstrumentNumber;
        return 1;
    }
    return 0;
}

// ---- messages ----

LRESULT CSnapQuote::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_HOST_DATA: return OnQuoteAnswer(wParam, lParam);
    case WM_HIDE_INQUIRY:
        // Acts only while the header or the short-name field is visible; a quote on display stays,
        // and 0 reports that. The base class's HideView is called directly because this class's
        // own would answer a plain header by entering short-name mode.
        if (IsWindowVisible() && !IsRowShown()) {
            CComInquiryWnd::HideView();
            if (m_bShortNameMode) {
                CComInquiryWnd::HideView();
                LeaveShortNameMode();
            }
            return 1;
        }
        return 0;
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    case WM_COMMAND:
        // A zero lParam and a zero high word mark a menu command; notifications from controls
        // carry their window handle and go on to the base class. The command ids must stay one
        // unbroken range from kCmdConfiguration to kCmdExport.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kCmdConfiguration && LOWORD(wParam) <= kCmdExport) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CComInquiryWnd::WindowProc(msg, wParam, lParam);
}

void CSnapQuote::OnTimer(UINT id) {
    if (id != kDisplayTimer) return CComInquiryWnd::OnTimer(id);
    // A window timer repeats until killed; this one has to fire once per quote. HideView then
    // finds the row visible and closes the view.
    KillTimer(kDisplayTimer);
    HideView();
}

// The grid keeps its own copies of the colours, so each is handed over again. Grid lines hidden
// from the menu come back, because their colour is set anew from the scheme.
LRESULT CSnapQuote::OnColoursChanged() {
    if (!m_pGrid) return 1;
    m_pGrid->SetBkColor(m_SnapColours.c[kBackground]);
    m_pGrid->SetTextColor(m_SnapColours.c[kText]);
    m_pGrid->SetMarkColors(m_SnapColours.c[kText], m_SnapColours.c[kBackground], 0);
    m_pGrid->SetGridLineColor(m_SnapColours.c[kGridLines], 1);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 1;
}

void CSnapQuote::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_SnapColours.c[kBackground]);
}

HBRUSH CSnapQuote::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC && dc != nullptr && wnd != nullptr) {
        if (wnd == GetLabel(IL_STATUS)) {
            dc->SetTextColor(m_SnapColours.c[kText]);
            dc->SetBkMode(TRANSPARENT);
            // Held in a member because the returned handle is used after this function ends; a
            // local brush would be destroyed too early.
            m_pCtlBrush = std::make_unique<CBrush>(m_SnapColours.c[kBackground]);
            return *m_pCtlBrush;
        }
        // Windows also sends disabled edit fields as CTLCOLOR_STATIC, so the grey reaches the
        // locked header fields.
        if (!wnd->IsWindowEnabled()) {
            dc->SetBkMode(TRANSPARENT);
            m_pCtlBrush = std::make_unique<CBrush>(RGB(200, 200, 200));
            return *m_pCtlBrush;
        }
    }
    return CComInquiryWnd::OnCtlColor(dc, wnd, nCtlColor);
}

void CSnapQuote::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdConfiguration, "System Config&uration");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdCaption, m_bCaptionShown == 1 ? "&Hide Caption" : "&Show Caption");
    // The grid's commands are offered only with a quote on show, which also ensures that m_pGrid
    // exists where it is used below.
    if (IsRowShown()) {
        menu.AppendMenu(MF_SEPARATOR);
        // Hidden lines are lines drawn in the background colour; there is no flag for it.
        // kCmdGridLines toggles by the same comparison.
        const bool hidden = m_pGrid->GetGridLineColor() == m_pGrid->GetBkColor();
        menu.AppendMenu(MF_STRING, kCmdGridLines, hidden ? "Show &Grid" : "Hide &Grid");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdCopy, "&Copy");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdExport, "&Export");
    }
    const QPoint at = QCursor::pos();
    // The choice comes back to this window as WM_COMMAND, which WindowProc passes to
    // OnMenuCommand.
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CSnapQuote::OnRButtonDown(UINT, CPoint) { ShowContextMenu(); }

void CSnapQuote::OnMenuCommand(UINT id) {
    m_nKind = INQ_SNAP_QUOTE;
    switch (id) {
    case kCmdConfiguration:
        if (!SessionExists()) break;
        // Type, slot and mode tell the configuration which window it was called for, so they are
        // set before it is shown.
        gApp.m_nConfigWindowType = WT_SNAP_QUOTE;
        gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_SNAP_QUOTE, this);
        gApp.m_nConfigMode = 2;
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        break;
    case kCmdCaption:
        // ShowContextMenu words the caption item by this flag, so it is switched together with the
        // frame.
        m_bCaptionShown = m_bCaptionShown == 0 ? 1 : 0;
        ToggleFrameCaption(0);
        break;
    case kCmdGridLines:
        if (!m_pGrid) break;
        m_pGrid->SetGridLineColor(m_pGrid->GetGridLineColor() == m_pGrid->GetBkColor() ? m_SnapColours.c[kGridLines]
                                                                                       : m_pGrid->GetBkColor(),
                                  1);
        break;
    case kCmdCopy: {
        if (!m_pGrid) break;
        // The export works on the grid's selection, so the block is set first; the export command
        // does the same.
        m_pGrid->SelectBlock(-1, -1, -1, -1);
        m_pGrid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        std::string text;
        m_pGrid->ExportSelection(nullptr, 0, &text);
        std::vector<std::string> lines;
        size_t from = 0;
        // Splits the text into lines without their CR and LF. An ending line break adds no empty
        // last line, while an empty line in the middle is kept: "a\r\n\r\nb\r\n" gives "a", "" and
        // "b".
        while (from < text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(from, end - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            from = end + 1;
        }
        report::Copy(this, lines);
        break;
    }
    case kCmdExport: {
        if (!m_pGrid) break;
        m_pGrid->SelectBlock(-1, -1, -1, -1);
        CFileDialog dialog(FALSE, ".csv", "SnapQuoteDataExport", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                           "Comma Separated Value Files (*.csv)|*.csv||", this);
        // Cancelling writes nothing.
        if (dialog.DoModal() != IDOK) break;
        const std::string path = dialog.GetPathName();
        std::string unwritten;
        m_pGrid->ExportSelection(path.c_str(), 1, &unwritten);
        // A file that could not be opened leaves its text here: the dealer is told.
        if (!unwritten.empty()) AfxMessageBox(kReportFileOpenText, MB_OK);
        break;
    }
    default: break;
    }
}

BOOL CSnapQuote::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr || !m_pGrid || hdr->hwndFrom != m_pGrid->GetSafeHwnd()) {
        // Notification 8 from the symbol field ends here and does not reach the base class.
        if (hdr != nullptr && hdr->code == 8 && static_cast<int>(wParam) == IC_SYMBOL) return TRUE;
        return CComInquiryWnd::OnNotify(wParam, lParam, result);
    }
    // Only after the sender is known to be the grid may the pointer be read as a GRIDNOTIFY; other
    // controls send other structures.
    const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
    if (result) *result = 1;
    switch (hdr->code) {
    case GN_RBUTTONDOWN:
        ShowContextMenu();
        if (result) *result = 0;
        return TRUE;
    case GN_KEYDOWN:
        // The row has the focus while a quote is shown, so this is where Escape closes it.
        if (static_cast<UINT>(note->extra) == VK_ESCAPE) HideView();
        if (result) *result = 0;
        return TRUE;
    case GN_TOOLTIP: {
        if (note->value != 2) {
            if (result) *result = 0;
            return TRUE;
        }
        std::string tip;
        const int found = GetCellTip(note->column, &tip);
        // For a tip, extra carries the address of the string to fill, or zero when only the yes or
        // no in result is wanted.
        if (found && note->extra != 0) *reinterpret_cast<std::string*>(note->extra) = tip;
        if (result) *result = found;
        return TRUE;
    }
    default: return CComInquiryWnd::OnNotify(wParam, lParam, result);
    }
}
