// The market-by-price window: the hand-over of a contract, the host messages and underlying values
// that keep it current, and the totals lines with their carrying costs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/depthviewstate.h"
#include "depth/mbp.h"
#include "ldb/razevurodb.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

// OnHostData sends this code to ApplySecurityOpen, and both status codes below to
// ApplySecurityStatus, which reads them with the same offsets.
constexpr int16_t kMbpSecurityOpen = 6013;
constexpr int16_t kMbpStatusRecord = 7305;
constexpr int16_t kMbpStatusRecordAlt = 7340;

// Reads up to the first zero or the end of the array, so a field without a terminator gives its
// full text and no more.
std::string MbpText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

template <size_t N>
void MbpPut(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    // The copy stops one byte short of the array, so text that is too long is cut and still ends
    // in a zero.
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// The status of a book type in the security record: the first for books 1 to 4, then 5, 6, 7.
int MbpStatusSlot(int bookType) {
    if (bookType >= 1 && bookType <= 4) return 0;
    if (bookType >= 5 && bookType <= 7) return bookType - 4;
    // A negative slot means the security record has no status for this book type. Callers must
    // test for it before indexing MarketTypes or the offset table.
    return -1;
}

// A code outside 1 to 4 keeps the letter already shown. This is why ResetRecord carries the letter
// over while clearing everything else.
char MbpStatusLetter(int code, char keep) {
    switch (code) {
    case 1: return 'P';
    case 2: return 'O';
    case 3: return 'S';
    case 4: return 'E';
    default: return keep;
    }
}

}  // namespace

// ---- the hand-over ----

void CMBP::ClearView() {
    // Blanks the cells only: filters, record and contract stay, so the next matching update fills
    // the window again.
    for (UINT id = 1; id <= 8; ++id)
        if (CGridCtrl* g = Grid(id)) g->SetDefaultText(" ", 0, 3);
    Invalidate();
}

void CMBP::SetToken(int32_t token) {
    // The filter is changed before publishing, since Publish sends the current token, book type
    // and visibility together. SetBookType follows the same order.
    m_lTokenFilter = token;
    Publish();
}

void CMBP::SetBookType(int16_t bookType) {
    m_nBookTypeFilter = bookType;
    Publish();
}

// Nothing is published or drawn here. The values take effect when the next underlying message is
// compared with the asset id.
void CMBP::SetUnderlying(const MBP_UNDERLYING& underlying) { m_Underlying = underlying; }

void CMBP::SetContract(const INQUIRY_CONTRACT& contract, int32_t answerInWireOrder) {
    m_Contract = contract;
    m_nAnswerInWireOrder = answerInWireOrder;
    // No real token matches -1, so ApplySecurityOpen and ApplySecurityStatus stop treating the
    // kept security record as current until a new one has been read.
    m_lReadToken = -1;
    ldb_instrument_info inst{};
    int code = 0;
    const std::string name = MbpText(contract.cInstrumentName, sizeof contract.cInstrumentName);
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(name.c_str(), &inst) == 0)
        code = inst.iInstrumentNumber;
    // Codes up to 200 are cash, 201 to 1000 futures and those above 1000 options. A failed lookup
    // leaves the code at 0 and counts as cash.
    const bool cash = code < 201, future = code >= 201 && code <= 1000;
    // Tips that do not fit the new kind are set to empty text, because the grids are reused and
    // would go on showing those of the previous contract.
    SetToolTip(Grid(kMbpTitleGrid), 4, cash ? "Series" : "");
    SetToolTip(Grid(kMbpContractGrid), 1, cash ? "" : "Expiry Date");
    SetToolTip(Grid(kMbpContractGrid), 2, code > 1000 ? "Strike Price" : "");
    SetToolTip(Grid(kMbpContractGrid), 3, code > 1000 ? "Option Type" : "");
    if (cash) {
        SetToolTip(Grid(kMbpStatsGrid), 4, "Total Traded Value");
        SetToolTip(Grid(kMbpBuyTotalsGrid), 0, "");
        SetToolTip(Grid(kMbpSellTotalsGrid), 1, "");
    }
    // Currency futures and index options name the underlying as a value, the remaining futures and
    // options as a last traded price.
    const char* underlying = cash     ? "No Underlying Asset"
                             : future ? (name == "FUTCUR" ? "Underlying Asset Value" : "Underlying Asset LTP")
                                      : (name == "OPTIDX" ? "Underlying Index Value" : "Underlying Asset LTP");
    SetToolTip(Grid(m_nUnderlyingGrid), m_nUnderlyingColumn, underlying);
}

// The UI helper forwards 7208 by what the window publishes: token, book type, visibility.
void CMBP::Publish() {
    // A window whose handle does not exist yet publishes nothing; the setters may still be called
    // then, as the filters are kept for a later Publish.
    if (!SessionExists() || GetSafeHwnd() == nullptr) return;
    WINDOW_VIEW view;
    view.nToken = m_lTokenFilter;
    view.nMarketType = m_nBookTypeFilter;
    view.cVisible = IsFrameVisible() ? 1 : 0;
    m_bPublishedVisible = view.cVisible != 0;
    gApp.PublishWindowView(m_nWindowType, GetSafeHwnd(), view);
}

// ---- messages ----

LRESULT CMBP::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostBurst(wParam, lParam);
    case WM_UNDERLYING_DATA: return OnUnderlyingData(wParam, lParam);
    // A window that is not to save at log-off still answers 1, the message being dealt with.
    case WM_SAVE_USER_SETTINGS: return DepthSavesAtLogOff(lParam) ? SaveSettings() : 1;
    case WM_COLOURS_CHANGED:
        ApplyColours();
        for (UINT id = 1; id <= 8; ++id) Grid(id)->Invalidate();
        Invalidate();
        return 1;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

void CMBP::SetBatchPaint(int on) {
    for (UINT id = 1; id <= 8; ++id)
        if (CGridCtrl* g = Grid(id)) g->SetBatchPaint(on, 200);
}

LRESULT CMBP::OnHostBurst(WPARAM wParam, LPARAM lParam) {
    // A busy book sends pictures faster than a screen shows them: each draws the whole book, so
    // the burst's last one shows what the dealer needs (the marks against what was shown).
    static constexpr size_t kMostMessages = 2048;
    static constexpr UINT kHostData[] = {WM_HOST_DATA};
    // The burst starts with the message in hand, followed by the host messages already waiting for
    // this window. They are worked through in that order, so the record ends up as if they had
    // come singly.
    std::vector<MSG> burst{MSG{GetSafeHwnd(), WM_HOST_DATA, wParam, lParam, 0}};
    platform::TakeLeadingPosts(GetSafeHwnd(), kHostData, 1, burst, kMostMessages);
    size_t lastPicture = burst.size();
    // Searches backwards for the last picture of the window's own book. A single message skips the
    // search, and lastPicture then stays at the size, which stands for none.
    for (size_t i = burst.size(); burst.size() > 1 && i-- > 0;) {
        if (IsOwnPicture(burst[i].wParam, burst[i].lParam)) {
            lastPicture = i;
            break;
        }
    }
    LRESULT result = 0;
    for (size_t i = 0; i < burst.size(); ++i) {
        // Only pictures before the last one lose their drawing. In a burst of own picture, status,
        // own picture, the first is applied undrawn, the status is handled as usual and the second
        // picture is drawn.
        const bool later = i < lastPicture && lastPicture < burst.size() && IsOwnPicture(burst[i].wParam, burst[i].lParam);
        result = OnHostData(burst[i].wParam, burst[i].lParam, !later);
    }
    return result;
}

// This only looks at the message and does not release it, as the same message still has to pass
// through OnHostData.
bool CMBP::IsOwnPicture(WPARAM wParam, LPARAM lParam) const {
    const void* data = nullptr;
    // The low byte of wParam is the market and its high word the length: 0x01F40001 is market 1
    // with 500 bytes.
    const int market = static_cast<int>(wParam & 0xFF);
    const int length = HIWORD(wParam);
    // The length must cover the header before it is copied, and a hidden window has no picture
    // worth holding back.
    if ((market != 0 && market != 1) || !IsFrameVisible() || length < static_cast<int>(sizeof(HOST_MSG_HEADER)) ||
        !gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr)
        return false;
    HOST_MSG_HEADER header{};
    std::memcpy(&header, data, sizeof header);
    if (header.nErrorCode != 0 || header.nTransactionCode != TC_MBP_BCAST) return false;
    std::vector<depth::MbpRecord> records;
    SwapMbpRecords(static_cast<const uint8_t*>(data), length, market, records);
    const auto mine = [&](const depth::MbpRecord& r) {
        return r.Trade.lToken == m_lTokenFilter && r.Trade.nBookType == m_nBookTypeFilter;
    };
    // This test has to agree with the one in OnHostData. If it accepted a message that is refused
    // there, earlier pictures would go undrawn with nothing drawn in their place.
    return !records.empty() && (mine(records[0]) || (records.size() != 1 && mine(records[1])));
}

LRESULT CMBP::OnHostData(WPARAM wParam, LPARAM lParam, bool draw) {
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    // 1. Hidden: dropped unread. 2. A refusal: the routing hands every 1021 to every window, but
    // the common inquiry window asked and shows the host's text; none of these says so again.
    HOST_MSG_HEADER header{};
    const uint8_t* msg = TakeDepthAnswer(*this, wParam, lParam, header, false);
    if (msg == nullptr) return 0;
    bool released = false;
    // The message memory is in use until the handlers are done. The flag makes a second call
    // harmless, so the node is given back once.
    auto release = [&] {
        if (!released) gApp.m_Utility.ReleaseMessage(lParam, 1);
        released = true;
    };
    // 3.
    m_nMarket = market;
    const int len = static_cast<int>(length);
    int applied = 0;
    if (market == 0 || market == 1) {
        switch (header.nTransactionCode) {
        case TC_MBP_BCAST: {
            std::vector<depth::MbpRecord> records;
            SwapMbpRecords(msg, len, market, records);
            // This runs before the test for the window's own book, since a broadcast may carry the
            // underlying without carrying the contract shown.
            if (market == 0) ApplyUnderlyingBroadcast(records);
            // Record 0, or record 1 when the count is not 1, names the window's book; then every
            // record of it in order, the later one last, within the message's length.
            auto mine = [&](const depth::MbpRecord& r) {
                return r.Trade.lToken == m_lTokenFilter && r.Trade.nBookType == m_nBookTypeFilter;
            };
            const bool ours = !records.empty() && (mine(records[0]) || (records.size() != 1 && mine(records[1])));
            if (!ours) break;
            // Painting is held back while the records are applied and drawn. The breaks below
            // leave only the loop, so the matching call that switches it off is reached in each
            // case.
            SetBatchPaint(1);
            bool drawn = false;
            for (const depth::MbpRecord& r : records) {
                if (!mine(r)) continue;
                // A result of 0 means the contract could not be read. The record is then empty, so
                // even an earlier success in this message must not be drawn.
                if (ApplyBook(r.Trade, r.Levels, r, r.nBuyTotalFlag, r.nSellTotalFlag, false, market) == 0) {
                    drawn = false;
                    break;
                }
                drawn = true;
            }
            // Each applied record replaces the one before, so several records of the same book
            // need one drawing, showing the last.
            if (drawn && draw) DrawDepth(market);
            SetBatchPaint(0);
            applied = drawn && draw ? 1 : 0;
            break;
        }
        case TC_MBP_RESP:
        case TC_MARKET_DEPTH_BCAST: {
            const bool answer = header.nTransactionCode == TC_MBP_RESP;
            // The three-column sell ladder's widths (a derived window keeps its own).
            if (answer && market == 1 && m_nWindowType == WT_MBP) {
                CGridCtrl* sell = Grid(kMbpSellGrid);
                const float x = gApp.m_fXFactor;
                // At factor 1 the widths are 80, 60 and 45; the extra 15 on the last column is not
                // scaled.
                sell->SetColumnWidth(0, static_cast<int>(80 * x), 1);
                sell->SetColumnWidth(1, static_cast<int>(60 * x), 1);
                sell->SetColumnWidth(2, static_cast<int>(30 * x) + 15, 1);
            }
            // Answers are always handed over in the wire form; the flag lasts one answer.
            if (answer) m_nAnswerInWireOrder = 1;
            depth::MbpBook book;
            if (!SwapMbpRecord(msg, len, market, book)) break;
            if (book.Trade.lToken != m_lTokenFilter || book.Trade.nBookType != m_nBookTypeFilter) break;
            // Passing true refreshes m_Display, from which the carrying cost later takes its
            // instrument, symbol and expiry. These messages have no total flags, so both are
            // passed as 0 and the totals show no star.
            if (ApplyBook(book.Trade, book.Levels, book, 0, 0, true, market) == 0) break;
            DrawDepth(market);
            applied = 1;
            break;
        }
        case kMbpSecurityOpen: applied = ApplySecurityOpen(msg, length, market); break;
        case kMbpStatusRecord:
        case kMbpStatusRecordAlt: applied = ApplySecurityStatus(msg, length, market); break;
        default: break;
        }
    }
    // The handlers read straight from the message, so it can be given back only now.
    release();
    // Nothing was redrawn, so the selections need no renewal. This includes a picture that was
    // applied without drawing.
    if (applied == 0) return 0;
    // 5. The selections again.
    for (UINT id : {kMbpSellGrid, kMbpBuyGrid}) {
        CGridCtrl* g = Grid(id);
        if (g->GetSelectedRow() >= 0) g->SelectRow(g->GetSelectedRow(), 1, -1, -1);
    }
    return 1;
}

// Starts the record afresh so that no value of the previous book survives. The status letter is
// the exception, for status codes that have no letter of their own.
void CMBP::ResetRecord() {
    const char letter = m_Record.cStatusLetter;
    m_Record = MarketRecord{};
    m_Record.cStatusLetter = letter;
    for (LevelRow& r : m_Shown) r = LevelRow{};
}

// Steps 4 to 8 of a depth update: the record and the level tables from one book.
int CMBP::ApplyBook(const depth::TradeInfo& trade, const depth::Level (&levels)[10], const depth::Trailer& trailer,
                    int16_t buyFlag, int16_t sellFlag, bool fromAnswer, int market) {
    // Resetting before the contract is read means that a failure leaves an empty record and not
    // the previous book's figures.
    ResetRecord();
    if (!ReadContract(trade.lToken)) return 0;
    const ldb_security_info& s = m_Reads.security;
    if (fromAnswer) {
        MbpPut(m_Display.cInstrumentName, MbpText(s.cInstrumentName, sizeof s.cInstrumentName));
        MbpPut(m_Display.cSymbol, MbpText(s.cSymbol, sizeof s.cSymbol));
        char date[16] = {};
        CUtility::FormatDateTime(s.lExpiryDate, date, nullptr);
        MbpPut(m_Display.cExpiryDate, date);
    }
    m_Record.strInstrument = MbpText(s.cInstrumentName, sizeof s.cInstrumentName);
    m_Record.strSymbol = MbpText(s.cSymbol, sizeof s.cSymbol);
    m_Record.strSeries = MbpText(s.cSeries, sizeof s.cSeries);
    m_Record.strOptionType = MbpText(s.cOptionType, sizeof s.cOptionType);
    m_Record.lExpiry = s.lExpiryDate;
    m_Record.lStrike = s.lStrikePrice;
    m_Record.nBookType = trade.nBookType;
    // For a book type without a slot the status stays 0 from the reset and the letter stays what
    // it was.
    const int slot = MbpStatusSlot(trade.nBookType);
    if (slot >= 0) {
        m_Record.nStatus = s.MarketTypes[slot].iStatus;
        m_Record.cStatusLetter = MbpStatusLetter(m_Record.nStatus, m_Record.cStatusLetter);
    }
    m_Record.lVolume = trade.lVolumeTradedToday;
    m_Record.lLast = trade.lLastTradedPrice;
    m_Record.cNetChange = trade.cNetChangeIndicator;
    m_Record.lAverage = trade.lAverageTradePrice;
    m_Record.lHigh = trailer.lHighestPrice;
    m_Record.lLow = trailer.lLowestPrice;
    m_Record.dTotalBuy = trailer.dTotalBuyQuantity;
    m_Record.dTotalSell = trailer.dTotalSellQuantity;
    m_Record.nBuyTotalFlag = buyFlag;
    m_Record.nSellTotalFlag = sellFlag;
    if (market == 1) {
        // Truncated toward zero in whole numbers: in binary 0.29 % came out 28.999... and showed 0.28.
        const int64_t v = trade.lChangeValue, p = trade.lLastTradedPrice;
        // On market 1 the change field is the price to compare with. The result is in hundredths
        // of a percent: 10125 against 10000 gives 125, or 1.25 %. Dividing by the size of v keeps
        // the sign right below zero: -90 against -100 gives +10.00 %. A base of 0 gives 0 instead
        // of a division by zero.
        const int64_t change = v == 0 ? 0 : (p - v) * 10000 / (v < 0 ? -v : v);
        // A tiny base can exceed 32 bits: a last price of 1000001 against 1 gives 10000000000,
        // which is held at the largest value.
        m_Record.lPercentChange = static_cast<int32_t>(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
    } else {
        // On market 0 the field is already the percentage and is taken unchanged.
        m_Record.lPercentChange = trade.lChangeValue;
    }
    for (int i = 0; i < 5; ++i) {
        m_Incoming[i] = LevelRow{};
        // The first five levels are the buy side and the next five the sell side, so row 2 joins
        // levels 2 and 7.
        m_Incoming[i].buy = {levels[i].lQuantity, levels[i].lPrice, levels[i].nOrders, 1};
        m_Incoming[i].sell = {levels[i + 5].lQuantity, levels[i + 5].lPrice, levels[i + 5].nOrders, 2};
        m_Shown[i] = m_Incoming[i];
    }
    return 1;
}

// Step 9: the panel, the blanked rows of empty levels, the ladders and the totals.
void CMBP::DrawDepth(int market) {
    if (market == 1)
        ShowMarketInfo();
    else
        ShowMarketInfoCM();
    auto filled = [](const LevelSide& s) { return s.lQuantity != 0 || s.lPrice != 0 || s.nOrders != 0; };
    int nb = 0, ns = 0;
    // Counts the filled levels on each side; a level is empty only if quantity, price and orders
    // are all 0. The count serves as the first row to blank, which relies on filled levels coming
    // first: with 3 of them, rows 3 and 4 are blanked.
    for (const LevelRow& r : m_Shown) {
        nb += filled(r.buy) ? 1 : 0;
        ns += filled(r.sell) ? 1 : 0;
    }
    for (int r = nb; r < 5; ++r)
        for (int c = 0; c < 3; ++c) Grid(kMbpBuyGrid)->SetItemText(r, c, "", 1);
    for (int r = ns; r < 5; ++r)
        for (int c = 0; c < 3; ++c) Grid(kMbpSellGrid)->SetItemText(r, c, "", 1);
    // The counts are handed on before the rows are drawn, and for market 1 alone.
    if (market == 1) OnLadderDepth(nb, ns);
    for (int i = 0; i < 10; ++i) {
        if (market == 1)
            ShowLadderRow(i);
        else
            ShowLadderRowCM(i);
    }
    ShowTotals(market);
}

int CMBP::ApplyUnderlyingBroadcast(const std::vector<depth::MbpRecord>& records) {
    if (records.empty()) return 0;
    // The underlying is looked for in the first record and, if there is more than one, in the
    // second; with a single record both tests look at the same one.
    const size_t key = records.size() == 1 ? 0 : 1;
    auto isUnderlying = [&](const depth::MbpRecord& r) {
        return r.Trade.lToken == m_Underlying.lAssetId && r.Trade.nBookType == m_Underlying.nBookType;
    };
    if (!isUnderlying(records[0]) && !isUnderlying(records[key])) return 0;
    // Once the message qualifies, the token alone decides, so the last record with the asset's
    // token sets the value.
    for (const depth::MbpRecord& r : records)
        if (r.Trade.lToken == m_Underlying.lAssetId) m_Underlying.lValue = r.Trade.lLastTradedPrice;
    CGridCtrl* prices = Grid(kMbpPricesGrid);
    // For tokens below 1001 the cell shows 0.00, although the value itself has been stored.
    if (m_lTokenFilter < 1001) {
        prices->SetItemText(0, 4, "0.00", 1);
        return 1;
    }
    // The shown price has to be read before PutPrice replaces it. An old value of 0 means there is
    // nothing to compare with, so no mark is set.
    const int32_t old = OldPrice(prices, 0, 4);
    m_Record.lUnderlyingShown = m_Underlying.lValue;
    if (old != 0) MarkCompare(prices, 4, m_Underlying.lValue, old);
    char text[CUtility::kFixedTextSize];
    CUtility::FormatHundredths(m_Underlying.lValue, 7, GetPricePrecision(), text);
    PutPrice(prices, 0, 4, text, m_Underlying.lValue, GetPricePrecision());
    return 1;
}

int CMBP::ApplySecurityOpen(const uint8_t* msg, size_t length, int market) {
    // The token starts at byte 52 and takes up to 4 bytes, so 56 is the least length that can be
    // read. Market 0 uses 2 bytes there, market 1 uses 4.
    if (length < 56) return 0;
    const int32_t token = market == 0 ? static_cast<int16_t>(ReadBE16(msg + 52)) : static_cast<int32_t>(ReadBE32(msg + 52));
    if (token != m_lTokenFilter) return 0;
    // Book types 1 to 4 share status slot 0, the one changed here. For other types the status
    // stays and only the panel is redrawn.
    if (m_Record.nBookType >= 1 && m_Record.nBookType <= 4) {
        // The kept security record opens too, or the next depth update puts the old status back.
        if (m_lReadToken == token && m_Reads.haveSecurity) m_Reads.security.MarketTypes[0].iStatus = 2;
        m_Record.nStatus = 2;
        m_Record.cStatusLetter = 'O';
        Grid(kMbpStatsGrid)->SetItemBkColorIndex(0, 0, 3);
        Grid(kMbpStatsGrid)->SetItemTextColorIndex(0, 0, 3);
    }
    if (market == 1)
        ShowMarketInfo();
    else
        ShowMarketInfoCM();
    return 1;
}

int CMBP::ApplySecurityStatus(const uint8_t* msg, size_t length, int market) {
    // The row is the market and the column the slot from MbpStatusSlot: on market 1 book type 6
    // has slot 2 and so its status at byte 114.
    static constexpr int kOffsets[2][4] = {{84, 88, 92, 96}, {106, 110, 114, 118}};
    const int m = market == 0 ? 0 : 1;
    // The check uses the last slot, so whichever is chosen lies within the message: at least 98
    // bytes on market 0 and 120 on market 1.
    if (length < static_cast<size_t>(kOffsets[m][3] + 2)) return 0;
    const int32_t token = m == 0 ? static_cast<int16_t>(ReadBE16(msg + 40)) : static_cast<int32_t>(ReadBE32(msg + 40));
    if (token != m_lTokenFilter) return 0;
    const int slot = MbpStatusSlot(m_Record.nBookType);
    if (slot >= 0) {
        const int16_t status = static_cast<int16_t>(ReadBE16(msg + kOffsets[m][slot]));
        // The kept security record follows the message, so the next depth update shows it too.
        if (m_lReadToken == token && m_Reads.haveSecurity) m_Reads.security.MarketTypes[slot].iStatus = status;
        // An unchanged status keeps its cell colours; only a real change sets the mark.
        if (status != m_Record.nStatus) {
            m_Record.nStatus = status;
            Grid(kMbpStatsGrid)->SetItemBkColorIndex(0, 0, 3);
            Grid(kMbpStatsGrid)->SetItemTextColorIndex(0, 0, 3);
            m_Record.cStatusLetter = MbpStatusLetter(status, m_Record.cStatusLetter);
        }
    }
    if (market == 1)
        ShowMarketInfo();
    else
        ShowMarketInfoCM();
    return 1;
}

LRESULT CMBP::OnUnderlyingData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || HIWORD(wParam) < sizeof(ASSET_PRICE_MESSAGE)) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    // The node holds the asset window's copy with the token and spot already in host order.
    ASSET_PRICE_MESSAGE m{};
    // The values are copied out so that the message can be released before the database is asked.
    std::memcpy(&m, data, sizeof m);
    const int32_t asset = m.lToken, spot = m.lSpot;
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    ldb_asset_info rec{};
    // The message's token is looked up, and the asset token in the record found must be the one
    // this window follows. Messages for other assets are ignored, but still answered with 1.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->ReadAssetInfo(asset, &rec) != 0 || rec.lAssetToken != m_Underlying.lAssetId)
        return 1;
    CGridCtrl* prices = Grid(m_nUnderlyingGrid);
    const int column = m_nUnderlyingColumn;
    const double old = ShownNumber(prices, 0, column);
    m_Record.lUnderlyingShown = spot;
    // The spot is in hundredths, so 12345 is compared as 123.45. Comparing at two decimals avoids
    // a mark when the shown figure does not change. An equal value sets entry 0 and so removes an
    // earlier mark.
    const int cmp = CUtility::CompareRounded2(spot / 100.0, old);
    const int entry = cmp == 1 ? 2 : cmp == -1 ? 1 : 0;
    prices->SetItemBkColorIndex(0, column, entry);
    prices->SetItemTextColorIndex(0, column, entry);
    char text[CUtility::kFixedTextSize];
    CUtility::FormatHundredths(spot, 7, GetPricePrecision(), text);
    m_Underlying.lValue = spot;
    PutPrice(prices, 0, column, text, spot, GetPricePrecision());
    return 1;
}

// ---- totals ----

void CMBP::ShowTotals(int market) {
    const int code = m_Reads.instrumentCode;
    char text[CUtility::kFixedTextSize];
    // Carrying cost is shown for futures only, codes 201 to 1000, leaving out FUTIRT on market 1.
    // In the other cases the two cells are not touched.
    if (code >= 201 && code <= 1000 && !(market == 1 && m_Record.strInstrument == "FUTIRT")) {
        auto carry = [&](CGridCtrl* g, int column, int32_t price, const char* stars) {
            const double old = ShownNumber(g, 0, column);
            int16_t valid = 0;
            // The cost is cut, not rounded, to two decimals, so 7.259 shows as 7.25. When it is
            // not valid, stars take its place.
            const double cost = ComputeCarryCost(m_Display, price, &valid);
            // A cost of -0.00 reads as 0.00. Market 0 too shows two decimals: the width-7 whole
            // form failed the number test.
            if (valid == 0)
                std::snprintf(text, sizeof text, "%s", stars);
            else
                CUtility::FormatFixed(std::trunc(cost * 100) / 100 + 0.0, 0, 2, text);
            // The mark compares the text to be shown, not the full cost, so a change beyond the
            // second decimal goes unmarked. Stars count as 0.
            MarkCompare(g, column, std::atof(text), old);
            g->SetItemText(0, column, IsNumberText(text) ? std::string(text) : std::string(stars), 1);
        };
        carry(Grid(kMbpBuyTotalsGrid), 0, m_Shown[0].buy.lPrice, "    ***");
        carry(Grid(kMbpSellTotalsGrid), 1, m_Shown[0].sell.lPrice, "  ***");
    }
    CGridCtrl* buy = Grid(kMbpBuyTotalsGrid);
    // The old total is taken from the cell, so the mark must be set before the new text goes in.
    MarkCompare(buy, 1, m_Record.dTotalBuy, ShownNumber(buy, 0, 1));
    // A total the host marks with its flag is shown after a star.
    auto total = [&](double quantity, bool starred) {
        CUtility::FormatFixed(quantity, 12, 0, text);
        return starred ? "*       " + std::string(text) : std::string(text);
    };
    // 1e12 has 13 digits and does not fit the width of 12, so an unflagged total of that size is
    // shown as 0.
    if (m_Record.nBuyTotalFlag != 1 && m_Record.dTotalBuy >= 1e12) m_Record.dTotalBuy = 0;
    buy->SetItemText(0, 1, total(m_Record.dTotalBuy, m_Record.nBuyTotalFlag == 1), 1);
    CGridCtrl* sell = Grid(kMbpSellTotalsGrid);
    MarkCompare(sell, 0, m_Record.dTotalSell, ShownNumber(sell, 0, 0));
    sell->SetItemText(0, 0, total(m_Record.dTotalSell, m_Record.nSellTotalFlag == 1), 1);
}

double CMBP::ComputeCarryCost(const INQUIRY_CONTRACT& contract, int32_t price, int16_t* valid) {
    *valid = 0;
    // Leaving with valid at 0 makes ShowTotals print stars, so a missing database does not look
    // like a cost of 0.00.
    if (!SessionExists() || gApp.m_pDB == nullptr) return 0;
    // The key's token and the years to expiry are the contract's: read once per hand-over.
    if (!m_Reads.carryKnown) {
        char date[10] = {};
        std::memcpy(date, contract.cExpiryDate, 9);
        int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        const int32_t expiry =
            CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &mo, &d, date, &h, &mi, &s, nullptr));
        ldb_contract_key key{};
        MbpPut(key.cInstrumentName, MbpText(contract.cInstrumentName, sizeof contract.cInstrumentName));
        MbpPut(key.cSymbol, MbpText(contract.cSymbol, sizeof contract.cSymbol));
        // The cost is that of the future, so the key has no option type, series or strike: "XX"
        // twice and -1.
        MbpPut(key.cOptionType, "XX");
        MbpPut(key.cSeries, "XX");
        key.lExpiryDate = expiry;
        key.lStrikePrice = -1;
        key.iCALevel = 0;
        int32_t token = 0;
        // Returning before carryKnown is set means the lookup is tried again at the next drawing.
        if (gApp.m_pDB->GetSecurityToken(key, &token) != 0) return 0;
        ldb_security_info sec{};
        char text[16] = {};
        if (gApp.m_pDB->GetSecurityData(token, &sec) == 0 && CUtility::SecondsToDateText(sec.lExpiryDate, text))
            m_Reads.years = CUtility::GetYearsToDate(text);
        m_Reads.carryToken = token;
        m_Reads.carryKnown = true;
    }
    const int32_t token = m_Reads.carryToken;
    ldb_security_info strike{};
    const int32_t asset = gApp.m_pDB->GetAssetTokenWithStrike(token, &strike) == 0 ? strike.lAssetToken : 0;
    int32_t spot = 0;
    // Asset tokens 1 to 1000 have their price in the asset table; others, including the 0 of a
    // failed lookup, are sought in the market information.
    if (asset >= 1 && asset <= 1000) {
        ldb_asset_info rec{};
        if (gApp.m_pDB->ReadAssetInfo(asset, &rec) == 0) spot = rec.lDealPrice;
    } else {
        ldb_market_info rec{};
        if (gApp.m_pDB->GetSpotFromMktInfo(asset, &rec) == 0) spot = rec.LastTradedPrice;
    }
    int32_t deduction = 0;
    const std::string name = MbpText(contract.cInstrumentName, sizeof contract.cInstrumentName);
    // The deduction applies to instruments whose name begins with FUT, from token 1001 on, and
    // only while the session of market 1 is active. Otherwise it stays 0.
    if (token >= 1001 && name.rfind("FUT", 0) == 0) {
        if (gApp.m_MarketSession[1].m_bActive.Load() == 1) {
            ldb_inquiryprice_info rate{};
            if (gApp.m_pDB->GetDivIrate(token, &rate, 1) == 0) deduction = rate.lPrice1;
        }
    }
    // Without a time to expiry, or with a spot equal to the deduction, no rate can be worked out.
    // The test also catches a spot that was not found when there is no deduction, both being 0.
    if (spot == deduction || m_Reads.years == 0) return 0;
    *valid = 1;
    // A price of 0, as on an empty ladder, gives a valid cost of 0, shown as 0.00 and not as
    // stars.
    if (price >= 1 && spot >= 1) return CUtility::ComputeCarryRate(deduction, spot, price, m_Reads.years);
    return 0;
}

// Accepts an optional minus, digits and at most one point that must have a digit after it, in 11
// characters or fewer. "-12.50", "7" and ".5" pass; "12.", "-" and text with a space do not.
bool CMBP::IsNumberText(const std::string& text) {
    if (text.empty() || text.size() > 11) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false;
    for (; i < text.size() && text[i] != '.'; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        digits = true;
    }
    // Without a point at least one digit is needed, which is what refuses a lone minus.
    if (i == text.size()) return digits;
    ++i;  // the point
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
