// The market watch's rows: how a contract becomes a row (the security list's batch, a drop, the
// typed entry, the import, the reload from the store) and stops being one, with the
// subscriptions to the thread handler and the composition lines to the store that go with it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/gridctrl.h"
#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/securityfields.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mwrowreads.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "net/msgserverth.h"
#include "net/othosthelper.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mainframe.h"

using namespace mwcells;

namespace {

constexpr int kUserTypeNoQuantities = 3;
constexpr int kLogonReloadStep = 70;
// A reload walks the stored snapshots while they number at most this many a row; past that each
// row left reads its own.
constexpr size_t kSnapshotsWalkedPerRow = 8;
// What arrives while a batch runs, handled at its end.
constexpr unsigned kDeferSelected = 1, kDeferPortfolio = 2, kDeferRelay = 4, kDeferReload = 8, kDeferAfterLast = 16,
                   kDeferPortfolioAfterLast = 32;

CRazeVuroDB* Db() { return gApp.m_pDB; }

// A field of the record as a terminated text of at most width characters.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// A date of the security record as the grid shows it; none (0 or -1) is no text, not today.
std::string DateTextOf(int32_t seconds) {
    if (seconds <= 0) return {};
    char date[16] = {};
    CUtility::SecondsToDateText(seconds, date);
    return date;
}

void CopyText(char* out, size_t size, const char* field, size_t width) {
    mwcells::PutText(out, size, std::string_view(field, strnlen(field, width)));
}

// The control of that id in the window or below it.
CWidgetWnd* FindControl(CWidgetWnd* wnd, int id) {
    if (wnd == nullptr) return nullptr;
    if (CWidgetWnd* found = wnd->GetDlgItem(id)) return found;
    for (CWidgetWnd* child : wnd->Children()) {
        if (CWidgetWnd* found = FindControl(child, id)) return found;
    }
    return nullptr;
}

// The tokens of the security list's items: the selected ones of the contract list, or every one
// of the portfolio list. Each item's data begins with the token.
std::vector<int32_t> SecurityListTokens(bool portfolio, CWidgetWnd** page) {
    std::vector<int32_t> tokens;
    auto* list = dynamic_cast<CWidgetWnd*>(gApp.GetWindow(WT_SECURITY_LIST, 0));
    auto* control = dynamic_cast<CListCtrl*>(
        FindControl(list, portfolio ? CMarketWatch::kSecurityPortfolioList : CMarketWatch::kSecurityContractList));
    if (control == nullptr) return tokens;
    *page = control->GetParent();
    for (int item = 0; item < control->GetItemCount(); ++item) {
        if (!portfolio && !(control->GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED)) continue;
        const auto* data = reinterpret_cast<const int32_t*>(control->GetItemData(item));
        if (data != nullptr) tokens.push_back(*data);
    }
    return tokens;
}

// The cells a row's fill writes are repainted together when it ends: the grid finds the view's
// places once, not once a cell. No box may show while one lives (the queued cells would not be
// repainted under it).
class BatchedCells {
public:
    explicit BatchedCells(CGridCtrl& grid) : m_grid(grid), m_outer(grid.SetBatchPaint(1)) {}
    ~BatchedCells() {
        if (!m_outer) m_grid.SetBatchPaint(0);
    }
    BatchedCells(const BatchedCells&) = delete;
    BatchedCells& operator=(const BatchedCells&) = delete;

private:
    CGridCtrl& m_grid;
    int m_outer;
};

}  // namespace

MW_CONTRACT_DESC CMarketWatch::DescribeContract(const ldb_security_info& s) {
    MW_CONTRACT_DESC d{};
    CopyText(d.cInstrument, sizeof d.cInstrument, s.cInstrumentName, sizeof s.cInstrumentName);
    CopyText(d.cSymbol, sizeof d.cSymbol, s.cSymbol, sizeof s.cSymbol);
    CopyText(d.cSeries, sizeof d.cSeries, s.cSeries, sizeof s.cSeries);
    d.lExpiry = s.lExpiryDate;
    d.lStrike = s.lStrikePrice;
    CopyText(d.cOptionType, sizeof d.cOptionType, s.cOptionType, sizeof s.cOptionType);
    d.nCALevel = s.iCALevel;
    return d;
}

namespace {

// The values of a stored snapshot (record 10006) a row shows, read at the record's offsets.
struct SnapshotValues {
    int32_t lToken = 0;
    std::string instrument;
    std::string optionType;
    char cLastPriceIndicator = 0;
    int32_t lBuyVolume = 0, lBuyPrice = 0, lSellVolume = 0, lSellPrice = 0, lLastPrice = 0;
    int32_t lOpenInterest = 0, lTradedQty = 0;
    int16_t nPercentChange = 0;  // hundredths of a percent
    int32_t lHighPrice = 0, lLowPrice = 0, lPriceChange = 0;
    int32_t lCostOfCarry = 0;    // hundredths
    int32_t lImpliedVolatility = 0;  // hundredths of a percent
};

SnapshotValues ReadSnapshot(const ldb_watch_info& record) {
    const auto* bytes = reinterpret_cast<const char*>(&record);
    auto i32 = [bytes](size_t at) {
        int32_t v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    };
    SnapshotValues s;
    s.lToken = record.lToken;
    s.instrument = Text(bytes + 8, 7);
    s.optionType = Text(bytes + 29, 3);
    s.cLastPriceIndicator = bytes[44];
    s.lBuyVolume = i32(48);
    s.lBuyPrice = i32(52);
    s.lSellVolume = i32(56);
    s.lSellPrice = i32(60);
    s.lLastPrice = i32(64);
    s.lOpenInterest = i32(72);
    s.lTradedQty = i32(76);
    std::memcpy(&s.nPercentChange, bytes + 84, sizeof s.nPercentChange);
    s.lHighPrice = i32(96);
    s.lLowPrice = i32(100);
    s.lPriceChange = i32(104);
    s.lCostOfCarry = i32(144);
    s.lImpliedVolatility = i32(kSnapshotImpliedVolatility);
    return s;
}

// Writes the open interest a duplicate row carries over into the snapshot.
void SetSnapshotOpenInterest(ldb_watch_info* record, int32_t oi) {
    std::memcpy(reinterpret_cast<char*>(record) + 72, &oi, sizeof oi);
}

}  // namespace

// ---- the keys of a row ----

int CMarketWatch::GetRowKind(int row) const {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return 0;
    return m_pGrid->GetRowData(row, kMwAttrKind) & kKindMask;
}

int CMarketWatch::RowAtPosition(int position) const {
    if (!m_pGrid || position < 0 || position >= m_pGrid->GetRowCount()) return -1;
    return m_pGrid->GetRowOrderArray()[static_cast<size_t>(position)];
}

int CMarketWatch::RowPrecision(int row) const { return m_pGrid->GetRowData(row, kMwAttrPrecision); }

bool CMarketWatch::GrowRows() {
    const int count = m_pGrid->GetRowCount();
    if (count >= kMaxRows) return false;
    m_pGrid->SetRowCount(std::min(kMaxRows, count + kRowBlock));
    ApplyColumnAlignments();
    return true;
}

// ---- subscriptions and composition lines ----

void CMarketWatch::SendRowUnsubscription(int row) {
    const int32_t token = m_pGrid->GetRowData(row, kMwAttrToken);
    const int32_t second = m_pGrid->GetRowData(row, kMwAttrSecond);
    m_pGrid->SetRowData(row, 0, kMwAttrSubscribedTo);
    const HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0);
    if (handler == nullptr) return;
    const WPARAM watch = static_cast<WPARAM>(m_nWatchNumber);
    switch (GetRowKind(row)) {
    case kSpreadKind:
    case kPairKind: {
        const int32_t legs[2] = {token, second};
        gApp.m_Utility.PostToWindow(handler, GetRowKind(row) == kSpreadKind ? WM_MW_UNSUBSCRIBE_SPREAD : WM_MW_REMOVE_PAIR,
                                    static_cast<WORD>(m_nWatchNumber), legs, sizeof legs);
        break;
    }
    case kAssetKind: ::PostMessage(handler, WM_MW_UNSUBSCRIBE_ASSET, watch, token); break;
    default:
        if (token == 0) break;
        ::PostMessage(handler, WM_MW_UNSUBSCRIBE, static_cast<WPARAM>(static_cast<uint32_t>(token)), m_nWatchNumber);
        ::PostMessage(handler, WM_MW_UNSUBSCRIBE_ASSET, watch, second);
        break;
    }
}

void CMarketWatch::PostCompositionLine(int row) {
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    if (store == nullptr || !m_pGrid) return;
    if (m_bLinesWithSaves && m_nBatchedSaves > 0) {
        const int position = m_pGrid->GetRowDisplayIndex(row);
        // The store writes a posted line into the settings market's file.
        SaveRows(position, position, m_nWatchNumber, 0, 0, 0, 0, SettingsMarket());
        return;
    }
    // The row's line: watch, display position, token, kind, second token and quote mode.
    MW_COMPOSITION line{};
    line.iLine1 = static_cast<int16_t>(m_nWatchNumber);
    line.iLine2 = static_cast<int16_t>(m_pGrid->GetRowDisplayIndex(row));
    line.lToken = m_pGrid->GetRowData(row, kMwAttrToken);
    line.iBookType = static_cast<int16_t>(GetRowKind(row));
    const bool twoLeg = line.iBookType == kSpreadKind || line.iBookType == kPairKind;
    line.lFurther = twoLeg ? m_pGrid->GetRowData(row, kMwAttrSecond) : 0;
    line.lFurther2 = m_pGrid->GetRowData(row, kMwAttrCombination);
    // A line that cannot be delivered is lost; the post frees its node.
    gApp.m_Utility.PostToWindow(store, WM_MW_STORE_ROW, 0, &line, sizeof line);
}

// Read under the order helper's own lock, not by a send to thread 3: a reload fills hundreds of
// rows, and each send waited for that thread's turn. The totals a trade changes meanwhile still
// reach the row by the post that follows it.
int CMarketWatch::GetUserTradedQty(int32_t token, double* bought, double* sold) {
    COTHostHelper* helper = GetOTHostHelperFO();
    if (helper == nullptr) return 0;
    TRDQTYDATA totals{};
    const int found = helper->LookupTradedQty(token, &totals);
    if (bought != nullptr) *bought = totals.dBought;
    if (sold != nullptr) *sold = totals.dSold;
    return found;
}

// ---- the not-found notice ----

void CMarketWatch::ShowNotFound(int row) { ShowNote(row, kColUpdate, kDoesNotExist); }

// Removes a row note or the not-found notice. A status note's text sits in "Buy Volume": blanked
// with it, or it would read as the volume until the quantity next changes.
void CMarketWatch::ClearRowNote(int row) {
    const int from = m_pGrid->GetRowSpanColumn(row);
    if (from < 0) return;
    m_pGrid->SetItemText(row, kColUpdate, "");
    if (from != kColUpdate) m_pGrid->SetItemText(row, from, "");
    m_pGrid->SetRowSpanColumn(row, -1);
    m_pGrid->GetRowRect(row, 1);
}

// ---- filling ----

int CMarketWatch::FindSecurity(const MW_CONTRACT_DESC& desc, ldb_security_info* security) {
    CRazeVuroDB* db = Db();
    if (db == nullptr) return -1;
    ldb_contract_key key{};
    CopyText(key.cInstrumentName, sizeof key.cInstrumentName, desc.cInstrument, sizeof desc.cInstrument);
    CopyText(key.cSymbol, sizeof key.cSymbol, desc.cSymbol, sizeof desc.cSymbol);
    const std::string_view series(desc.cSeries, strnlen(desc.cSeries, sizeof desc.cSeries));
    mwcells::PutText(key.cSeries, sizeof key.cSeries, series.empty() ? "XX" : series);
    key.lExpiryDate = desc.lExpiry < 1 ? -1 : desc.lExpiry;
    key.lStrikePrice = desc.lStrike;
    if (desc.lStrike == 0 && std::strncmp(desc.cInstrument, "FUT", 3) == 0) key.lStrikePrice = -1;
    const std::string_view option(desc.cOptionType, strnlen(desc.cOptionType, sizeof desc.cOptionType));
    mwcells::PutText(key.cOptionType, sizeof key.cOptionType, option.empty() ? "XX" : option);
    key.iCALevel = desc.nCALevel;
    // Any failure of the lookup counts as a missing contract.
    return db->GetSecurityByContract(key, security, 0) == 0 ? 0 : -1;
}

CGridRowFill& CMarketWatch::RowFill() {
    if (!m_pRowFill) m_pRowFill = std::make_unique<CGridRowFill>();
    return *m_pRowFill;
}

// A row's cells are staged and written in one pass: a reload fills hundreds of rows, and each
// cell written on its own was formatted, stored and queued again for every later write of it.
void CMarketWatch::FillContractRow(int row, const ldb_security_info& s, RowReads* reads, bool valuesFollow) {
    CGridRowFill& fill = RowFill();
    StageContractRow(row, s, reads, valuesFollow, fill);
    m_pGrid->FillRow(row, fill);
}

void CMarketWatch::StageContractRow(int row, const ldb_security_info& s, RowReads* reads, bool valuesFollow,
                                    CGridRowFill& fill) {
    ClearRowNote(row);
    // A row that held a contract gives its subscription back first, so that the thread
    // handler's counters stay true (the row is subscribed again below). A row filled again with
    // the contract the same handler holds for it keeps that subscription: a reload refills every
    // row, and the two posts per row and their wake-ups of the handler's thread were most of it.
    const HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0);
    const auto handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(handler));
    const bool subscribed = handler != nullptr && m_pGrid->GetRowData(row, kMwAttrSubscribedTo) == handle &&
                            m_pGrid->GetRowData(row, kMwAttrToken) == s.lToken &&
                            m_pGrid->GetRowData(row, kMwAttrSecond) == s.lAssetToken && GetRowKind(row) == kContractKind;
    if (!subscribed) SendRowUnsubscription(row);
    const std::string instrument = Text(s.cInstrumentName, sizeof s.cInstrumentName);
    int typeNumber = 0;
    ldb_instrument_info info{};
    if (Db() != nullptr && Db()->ValidateInstrument(instrument, &info) == 0) {
        typeNumber = info.iInstrumentNumber;
    } else {
        // An instrument the database does not know: its columns follow the contract's own fields.
        const std::string option = Text(s.cOptionType, sizeof s.cOptionType);
        typeNumber = !option.empty() && option != "XX" ? kFirstOptionType : s.lExpiryDate > 0 ? kFirstDatedType : 0;
    }
    m_pGrid->SetRowData(row, s.lToken, kMwAttrToken);
    m_pGrid->SetRowData(row, s.lAssetToken, kMwAttrSecond);
    m_pGrid->SetRowData(row, s.iPricePrecision, kMwAttrPrecision);
    // Kind 1, the status and the period; the added-here flag cleared.
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    const int inPeriod = secfield::InDatedPeriod(s, today) ? 1 : 0;
    const uint32_t kind = static_cast<uint32_t>(kContractKind) | (static_cast<uint32_t>(s.MarketTypes[0].iStatus & 0xF) << 4) |
                          (static_cast<uint32_t>(inPeriod) << 8);
    m_pGrid->SetRowData(row, static_cast<int32_t>(kind), kMwAttrKind);
    const int precision = s.iPricePrecision;
    fill.SetText(kColInstrument, instrument);
    fill.SetText(kColSymbol, Text(s.cSymbol, sizeof s.cSymbol));
    if (typeNumber < kFirstDatedType) {
        fill.SetText(kColExpiry, "");
        fill.SetText(kColValueDate, "");
    } else {
        fill.SetText(kColExpiry, DateTextOf(s.lExpiryDate));
        fill.SetText(kColValueDate, DateTextOf(s.lIPDate));
        fill.SetInt(kColCA, static_cast<int32_t>(s.iCALevel));
    }
    if (typeNumber >= kFirstOptionType) {
        fill.SetDouble(kColStrike, s.lStrikePrice / 100.0, precision);
        fill.SetText(kColOptionType, Text(s.cOptionType, sizeof s.cOptionType));
    } else {
        fill.SetText(kColStrike, "");
        fill.SetText(kColOptionType, "");
    }
    if (handler != nullptr && !subscribed) {
        auto* subscription = new MW_SUBSCRIPTION;
        subscription->iMarketKind = kContractKind;
        subscription->lExpiry = s.lExpiryDate;
        subscription->lStrike = s.lStrikePrice;
        std::memcpy(subscription->szOptionType, s.cOptionType, sizeof subscription->szOptionType);
        subscription->lUnderlyingToken = s.lAssetToken;
        subscription->iSubscriber = m_nWatchNumber;
        subscription->iHeld = 1;
        std::memcpy(subscription->szInstrument, s.cInstrumentName, sizeof subscription->szInstrument);
        const bool posted = CMktWatchThrdHndlr::PostSubscription(s.lToken, subscription);
        const int32_t asset[3] = {m_nWatchNumber, 0, s.lAssetToken};
        const bool assetPosted = gApp.m_Utility.PostToWindow(handler, WM_MW_SUBSCRIBE_ASSET, 0, asset, sizeof asset);
        // Only a subscription the handler surely got is kept; else the next fill sends it again.
        if (posted && assetPosted) m_pGrid->SetRowData(row, handle, kMwAttrSubscribedTo);
    }
    ResetRowValues(row, instrument, typeNumber, valuesFollow, fill);
    // The snapshot's values write the update mark and the open interest themselves.
    if (!valuesFollow) {
        fill.SetText(kColUpdate, "?");
        ldb_openinterest_info oi{};
        const int walked =
            m_pRowReads != nullptr && Db() != nullptr ? m_pRowReads->OpenInterest(*Db(), s.lToken, &oi) : -1;
        const bool oiFound =
            walked >= 0 ? walked == 1 : Db() != nullptr && Db()->GetOpenInterestRecord(s.lToken, &oi) == 0;
        if (oiFound) fill.SetInt(kColContractOI, oi.lOpenInterest);
        if (reads != nullptr) *reads = RowReads{true, oiFound, oiFound ? oi.lOpenInterest : 0};
    }
    fill.SetText(kColMatchType, "");
    m_pGrid->SetRowData(row, 0, kMwAttrCombination);
    double bought = 0;
    double sold = 0;
    if (GetUserTradedQty(s.lToken, &bought, &sold) == 1) {
        fill.SetText(kColUserBuy, std::to_string(clamp32::ToInt32(bought)));
        fill.SetText(kColUserSell, std::to_string(clamp32::ToInt32(sold)));
    }
}

void CMarketWatch::ResetRowValues(int row, const std::string& instrument, int typeNumber, bool valuesFollow,
                                  CGridRowFill& fill) {
    const int precision = RowPrecision(row);
    // What WriteSnapshotValues writes is left to it: the zeros would be overwritten at once.
    if (!valuesFollow) {
        for (int column : {kColPriceChange, kColHigh, kColLow, kColBuyPrice, kColSellPrice, kColLtp})
            fill.SetDouble(column, 0.0, precision);
        for (int column : {kColBuyVolume, kColSellVolume, kColContractOI, kColTradedQty})
            fill.SetText(column, "0");
        fill.SetDouble(kColPercentChange, 0.0, 2);
    }
    fill.SetText(kColUnderlyingOI, "0");
    if (instrument != "FUTIRT") fill.SetDouble(kColCC, 0.0, 2);
    fill.SetDouble(kColIV, 0.0, 2);
    fill.SetDouble(kColSpread, 0.0, precision);
    if (instrument == "FUTIRD" || instrument == "FUTIRC") {
        for (int column : {kColBuyYield, kColSellYield, kColLtpYield}) fill.SetDouble(column, 0.0, precision);
    }
    if (typeNumber >= kFirstOptionType) {
        for (int column = kColDelta; column <= kColRho; ++column) fill.SetDouble(column, 0.0, 4);
        fill.SetText(kColSpread, "");
    }
    if (gApp.m_MarketSession[static_cast<size_t>(CurrentMarket())].m_nUserType != kUserTypeNoQuantities) {
        fill.SetText(kColUserBuy, "0");
        fill.SetText(kColUserSell, "0");
    }
}

void CMarketWatch::WriteSnapshotValues(int row, const ldb_watch_info& record, CGridRowFill& fill) {
    const SnapshotValues s = ReadSnapshot(record);
    const int precision = RowPrecision(row);
    fill.SetInt(kColBuyVolume, s.lBuyVolume);
    fill.SetInt(kColSellVolume, s.lSellVolume);
    fill.SetInt(kColTradedQty, s.lTradedQty);
    fill.SetInt(kColContractOI, s.lOpenInterest);
    const std::pair<int, int32_t> prices[] = {{kColBuyPrice, s.lBuyPrice}, {kColSellPrice, s.lSellPrice},
                                              {kColLtp, s.lLastPrice},     {kColHigh, s.lHighPrice},
                                              {kColLow, s.lLowPrice},      {kColPriceChange, s.lPriceChange}};
    for (const auto& [column, value] : prices) fill.SetDouble(column, value / 100.0, precision);
    const char indicator = s.cLastPriceIndicator;
    fill.SetText(kColLtpIndicator, indicator > ' ' ? std::string(1, indicator) : std::string());
    fill.SetText(kColUpdate, "?");
    fill.SetDouble(kColPercentChange, s.nPercentChange / 100.0, 2);
}

// The contract fill clears the row's note, so the snapshot's values always follow it.
void CMarketWatch::FillRowFromSnapshotCM(int row, const ldb_watch_info& snapshot) {
    ldb_security_info security{};
    if (Db() == nullptr || Db()->GetSecurityByToken(snapshot.lToken, &security) != 0) return;
    CGridRowFill& fill = RowFill();
    StageContractRow(row, security, nullptr, true, fill);
    WriteSnapshotValues(row, snapshot, fill);
    m_pGrid->FillRow(row, fill);
}

void CMarketWatch::FillRowFromSnapshotCO(int row, const ldb_watch_info& snapshot) {
    ldb_security_info security{};
    if (Db() == nullptr || Db()->GetSecurityByToken(snapshot.lToken, &security) != 0) return;
    CGridRowFill& fill = RowFill();
    StageContractRow(row, security, nullptr, true, fill);
    WriteSnapshotValues(row, snapshot, fill);
    const SnapshotValues s = ReadSnapshot(snapshot);
    if (!s.optionType.empty()) {
        fill.SetDouble(kColIV, s.lImpliedVolatility / 100.0, 2);
    } else if (s.instrument != "FUTIRT") {
        fill.SetDouble(kColCC, s.lCostOfCarry / 100.0, 2);
    }
    m_pGrid->FillRow(row, fill);
}

// ---- the add operation ----

int CMarketWatch::AddContractToRow(const MW_CONTRACT_DESC& desc, int row, int, int quietNotFound,
                                   int primeSkipIfPending, int primeResult, int keepIfSame) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return -2;
    // 1. The limit, by display position.
    const int position = m_pGrid->GetRowDisplayIndex(row);
    if (position >= kMaxRows) {
        AfxMessageBox(kCannotAddRows, MB_OK);
        return -2;
    }
    if (position >= m_pGrid->GetRowCount() - 1 && position <= kLastGrowingPosition) GrowRows();
    // 2. Nothing before the rows are ready.
    if (!GetRowsReady()) return 0;
    // 3, 4. The lookup.
    ldb_security_info security{};
    if (FindSecurity(desc, &security) != 0) {
        if (!quietNotFound) ShowNotFound(row);
        return -1;
    }
    const int32_t token = security.lToken;
    // 5. Another row holding the contract.
    int holder = -1;
    bool sameRow = false;
    const int rows = m_pGrid->GetRowCount();
    for (int i = m_pGrid->FindRowByData(token, 0, kMwAttrToken); i >= 0;
         i = i + 1 < rows ? m_pGrid->FindRowByData(token, i + 1, kMwAttrToken) : -1) {
        if (GetRowKind(i) != kContractKind) continue;
        if (i == row) {
            sameRow = true;
            continue;
        }
        holder = i;
        break;
    }
    const bool duplicate = holder >= 0;
    // 6. The notice, once per batch; the contract is added all the same.
    if (duplicate && !m_bDuplicateNotice) {
        AfxMessageBox(kAlreadySetUp, MB_OK);
        m_bDuplicateNotice = 1;
    }
    std::optional<BatchedCells> cells(std::in_place, *m_pGrid);
    // 7.
    if (!(keepIfSame && sameRow)) ClearRowNote(row);
    // 8. Filling.
    RowReads reads;
    if (!duplicate && !sameRow) {
        FillContractRow(row, security, &reads);
    } else {
        MW_MARKET_SNAPSHOT snapshot{};
        const bool stored = Db() != nullptr && Db()->GetTokenMarketRecord(token, kContractKind, 0, &snapshot,
                                                                          static_cast<int16_t>(CurrentMarket())) == 0;
        if (stored) {
            if (!(keepIfSame && sameRow)) ClearRow(row);
            if (duplicate) {
                int32_t oi = 0;
                if (m_pGrid->GetItemInt(holder, kColContractOI, &oi)) SetSnapshotOpenInterest(&snapshot, oi);
            }
            if (!keepIfSame) {
                if (token > kLastCmToken) FillRowFromSnapshotCO(row, snapshot);
                else FillRowFromSnapshotCM(row, snapshot);
            } else if (!sameRow) {
                FillContractRow(row, security, &reads);
            }
        } else if (!sameRow) {
            FillContractRow(row, security, &reads);
        }
    }
    cells.reset();
    // 9. Finishing.
    PostCompositionLine(row);
    if (CUtility::GetMarketWatchEntryValue(m_nWatchNumber) < row)
        SaveRows(position, position, m_nWatchNumber, 0, 0, 0, 0, CurrentMarket());
    m_pGrid->SetRowData(row, static_cast<int32_t>(static_cast<uint32_t>(m_pGrid->GetRowData(row, kMwAttrKind)) | kAddedHere),
                        kMwAttrKind);
    PrimeOrRequestRow(row, token, MarketOfToken(token), primeSkipIfPending, primeResult, keepIfSame, &reads);
    return 0;
}

int CMarketWatch::PrimeRow(int row, int postLine, int skipIfPending, int primeResult, int noPriming,
                           const RowReads* reads) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return 0;
    const int32_t token = m_pGrid->GetRowData(row, kMwAttrToken);
    if (token <= 0 || noPriming) return 0;
    static constexpr int16_t kMarketTypeOfKind[] = {0, 1, 5, 6};
    const int kind = GetRowKind(row);
    ldb_market_info_idx_mkttkbkau key{};
    key.lToken = token;
    key.iMarketType = kind >= 1 && kind <= 3 ? kMarketTypeOfKind[kind] : 1;
    ldb_market_info info{};
    const int walked = m_pRowReads != nullptr && Db() != nullptr ? m_pRowReads->MarketInfo(*Db(), key, &info) : -1;
    const bool found = walked >= 0 ? walked == 1 : Db() != nullptr && Db()->GetMarketInfoRecord(key, &info) == 0;
    if (!found && skipIfPending == 1 && !m_bRefreshGate && IsLoggedOn(MarketOfToken(token))) return 0;
    if (postLine) PostCompositionLine(row);
    // A CM answer changes no cell: only a CO row is primed.
    if (token > kLastCmToken) {
        std::array<uint8_t, kRefreshAnswerLength> answer{};
        ComposeRefreshAnswer(token, kind, found ? &info : nullptr, answer.data(), reads);
        // The answer's rows read the record just read here again only where its key differs.
        const KnownMarketInfo known{found ? &info : nullptr};
        ApplyRefreshAnswerCO(answer.data(), answer.size(), 1, kind >= 1 && kind <= 3 ? &known : nullptr);
    }
    return found ? primeResult : 0;
}

void CMarketWatch::ComposeRefreshAnswer(int32_t token, int kind, const ldb_market_info* info, uint8_t* answer,
                                        const RowReads* reads) {
    HOST_MSG_HEADER header{};
    header.nTransactionCode = TC_MARKET_WATCH_RESP;
    header.nMessageLength = kRefreshAnswerLength;
    // As a delivered node holds it: the header in host order, the body in wire order.
    std::memcpy(answer, &header, sizeof header);
    uint8_t* body = answer + kHostHeaderLength;
    int16_t status = -1;
    ldb_security_info security{};
    if (info != nullptr) {
        status = info->iTradingStatus;
    } else if (Db() != nullptr && Db()->GetSecurityByToken(token, &security) == 0 && kind >= 1 && kind <= 4) {
        status = security.MarketTypes[kind - 1].iStatus;
    }
    WriteBE32(body, static_cast<uint32_t>(token));
    WriteBE16(body + 4, static_cast<uint16_t>(kind));
    WriteBE16(body + 6, static_cast<uint16_t>(status));
    if (info == nullptr) return;
    // The flag word as the host sends it: its flags lie in the first byte.
    uint8_t flags = info->cNetChangeIndicator == '-' ? 0x40 : info->cNetChangeIndicator == '+' ? 0x80 : 0;
    if (info->cSecondIndicator == 1 || info->cSecondIndicator == 3) flags |= 0x20;
    if (info->cSecondIndicator == 2 || info->cSecondIndicator == 3) flags |= 0x10;
    body[8] = flags;
    // The best levels are kept in network order already.
    std::memcpy(body + 10, info->Depth[0], 8);
    std::memcpy(body + 18, info->Depth[5], 8);
    WriteBE32(body + 26, static_cast<uint32_t>(info->LastTradedPrice));
    WriteBE32(body + 30, static_cast<uint32_t>(info->LastTradedPrice));
    ldb_openinterest_info oi{};
    const int32_t openInterest = reads != nullptr && reads->openInterestRead ? reads->openInterest
                                 : Db() != nullptr && Db()->GetOpenInterestRecord(token, &oi) == 0 ? oi.lOpenInterest
                                                                                                   : 0;
    WriteBE32(body + 34, static_cast<uint32_t>(openInterest));
}

int CMarketWatch::ClearRow(int row) {
    if (!m_pGrid) return -1;
    if (row >= 0 && row < m_pGrid->GetRowCount()) SendRowUnsubscription(row);
    if (row < 0 || row >= m_pGrid->GetRowCount()) return -1;
    for (int column = 0; column < kColumnCount; ++column) m_pGrid->SetItemText(row, column, "");
    for (int attribute : {kMwAttrToken, kMwAttrKind, kMwAttrSecond}) m_pGrid->SetRowData(row, 0, attribute);
    m_pGrid->GetRowRect(row, 1);
    m_pGrid->SetRowSpanColumn(row, -1);
    return row;
}

int CMarketWatch::AdvanceRow() {
    if (!m_pGrid) return -1;
    const int selected = m_pGrid->GetSelectedRow();
    if (selected < 0) return -1;
    const int position = m_pGrid->GetRowDisplayIndex(selected);
    if (position < 0 || position >= kMaxRows) return -1;
    if (position == m_pGrid->GetRowCount() - 1) {
        if (position > kLastGrowingPosition) return -1;
        GrowRows();
    }
    const int next = RowAtPosition(position + 1);
    if (next < 0) return -1;
    m_pGrid->SelectRow(next, 1);
    return next;
}

int CMarketWatch::SelectRowAfterLastUsed() {
    if (!m_pGrid) return -1;
    int last = -1;
    for (int p = 0; p < m_pGrid->GetRowCount(); ++p) {
        const int r = RowAtPosition(p);
        if (r >= 0 && m_pGrid->GetRowData(r, kMwAttrToken) != 0) last = p;
    }
    const int position = last + 1;
    if (position >= kMaxRows) return -1;
    if (position >= m_pGrid->GetRowCount() && !GrowRows()) return -1;
    const int row = RowAtPosition(position);
    if (row >= 0) m_pGrid->SelectRow(row, 1);
    return row;
}

// ---- the security list's batch ----

bool CMarketWatch::BatchStopped(int pageControl, int exitControl) {
    // The page is looked up again: it may have gone while the batch ran.
    CWidgetWnd* control = FindControl(dynamic_cast<CWidgetWnd*>(gApp.GetWindow(WT_SECURITY_LIST, 0)), pageControl);
    CWidgetWnd* page = control != nullptr ? control->GetParent() : nullptr;
    bool stopped = false;
    platform::PumpInputOnce([&](const MSG& m) {
        CWidgetWnd* target = CWidgetWnd::FromHandle(m.hwnd);
        if (page == nullptr || target == nullptr) return false;
        const bool exit = target->GetParent() == page && target->GetDlgCtrlID() == static_cast<UINT>(exitControl) &&
                          (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP);
        bool close = m.message == WM_CLOSE || (m.message == WM_SYSCOMMAND && (m.wParam & 0xFFF0) == SC_CLOSE);
        if (close) {
            bool ancestor = false;
            for (CWidgetWnd* w = page; w != nullptr && !ancestor; w = w->GetParent()) ancestor = w == target;
            close = ancestor;
        }
        if (exit || close) stopped = true;
        // The exit and the close are the dealer's to have; other input waits no more than the batch.
        return exit || close;
    });
    return stopped;
}

LRESULT CMarketWatch::OnAddFromSecurityList(bool portfolio, bool afterLastRow) {
    if (!m_pGrid) return 0;
    if (m_bInBatch) {
        m_nDeferred |= portfolio ? (afterLastRow ? kDeferPortfolioAfterLast : kDeferPortfolio)
                               : (afterLastRow ? kDeferAfterLast : kDeferSelected);
        return 0;
    }
    if (m_pGrid->IsEditing()) m_pGrid->EndRowEdit(false);
    m_bDuplicateNotice = 0;
    CWidgetWnd* page = nullptr;
    const std::vector<int32_t> tokens = SecurityListTokens(portfolio, &page);
    if (afterLastRow && !tokens.empty() && SelectRowAfterLastUsed() < 0) {
        AfxMessageBox(kCannotAddRows, MB_OK);
        return 0;
    }
    int target = m_pGrid->GetSelectedRow();
    if (target < 0) {
        // No selected row: the batch starts at the first empty row.
        for (int p = 0; p < m_pGrid->GetRowCount() && target < 0; ++p) {
            const int r = RowAtPosition(p);
            if (m_pGrid->GetRowData(r, kMwAttrToken) == 0) target = r;
        }
        if (target < 0 && GrowRows()) target = RowAtPosition(m_pGrid->GetRowCount() - kRowBlock);
    }
    m_bInBatch = true;
    for (size_t i = 0; i < tokens.size() && target >= 0; ++i) {
        ldb_security_info security{};
        // A security missing from the local database is skipped without a word.
        if (Db() == nullptr || Db()->GetSecurityByToken(tokens[i], &security) != 0) continue;
        if (portfolio) m_bRefreshThrottle = 0;
        if (AddContractToRow(DescribeContract(security), target, kContractKind, 1, 0, 1, 0) == -2) break;
        const int position = m_pGrid->GetRowDisplayIndex(target);
        if (position > kMaxRows - 2) {
            AfxMessageBox(kCannotAddRows, MB_OK);
            break;
        }
        target = RowAtPosition(position + 1);
        if (target < 0) break;
        m_pGrid->SelectRow(target, 1);
        if (i + 1 < tokens.size() && BatchStopped()) break;
    }
    m_bInBatch = false;
    m_bDuplicateNotice = 0;
    if (portfolio) m_bRefreshThrottle = 1;
    // What arrived meanwhile runs now, in a fresh turn of the loop.
    const unsigned deferred = std::exchange(m_nDeferred, 0u);
    if (deferred & kDeferSelected) PostMessage(WM_ADD_SECURITIES_TO_MW, 0, 0);
    if (deferred & kDeferAfterLast) PostMessage(WM_ADD_SECURITIES_TO_MW, kMwAddAfterLastRow, 0);
    if (deferred & kDeferPortfolio) PostMessage(WM_MW_ADD_PORTFOLIO, 0, 0);
    if (deferred & kDeferPortfolioAfterLast) PostMessage(WM_MW_ADD_PORTFOLIO, kMwAddAfterLastRow, 0);
    if (deferred & kDeferRelay) PostMessage(WM_LOGON_RELAY, 0, 0);
    if (deferred & kDeferReload) PostMessage(WM_MW_RELOAD, 0, 0);
    return 0;
}

// ---- the reload ----

LRESULT CMarketWatch::OnLogonRelay() {
    if (m_bInBatch) {
        m_nDeferred |= kDeferRelay;
        return 0;
    }
    PrepareRows(gApp.CountActiveMarkets() == 1 ? 1 : 0);
    return 0;
}

LRESULT CMarketWatch::OnReload(LPARAM node) {
    // The dispatcher's note carries nothing to read.
    if (node != 0) gApp.m_Utility.ReleaseMessage(node, 1);
    if (m_bInBatch) {
        m_nDeferred |= kDeferReload;
        return 0;
    }
    LoadRowsFromStore();
    return 1;
}

int CMarketWatch::LoadRowsFromStore() {
    if (!m_pGrid || Db() == nullptr) return 0;
    const int saved = CUtility::GetMarketWatchEntryValue(m_nWatchNumber);
    if (saved <= 0 || saved > kMaxRows) return 0;
    const int16_t market = static_cast<int16_t>(CurrentMarket());
    std::vector<MW_COMPOSITION> lines;
    Db()->GetWatchRecords(static_cast<int16_t>(m_nWatchNumber), 0, lines, market, saved);
    // The rows' snapshots from one walk of the stored ones, not a read a row.
    using SnapshotKey = std::tuple<int32_t, int16_t, int32_t>;
    auto keyOf = [](const ldb_watch_info& s) { return SnapshotKey(s.lToken, s.iBookType, s.lFurther); };
    std::vector<ldb_watch_info> snapshots;
    const int walk = Db()->GetTokenMarketRecords(snapshots, market, kSnapshotsWalkedPerRow * lines.size());
    auto readSnapshot = [&](const MW_COMPOSITION& line, MW_MARKET_SNAPSHOT* out) {
        // The point read's key: the second token counts for books 5 and 7 alone.
        const SnapshotKey key(line.lToken, line.iBookType,
                              line.iBookType == 5 || line.iBookType == 7 ? line.lFurther : 0);
        const bool walked = walk == 0 || (walk == 1 && !snapshots.empty() && key <= keyOf(snapshots.back()));
        if (!walked) return Db()->GetTokenMarketRecord(line.lToken, line.iBookType, line.lFurther, out, market) == 0;
        // Of equal keys the walk holds the first, which the point read would find.
        const auto at = std::lower_bound(snapshots.begin(), snapshots.end(), key,
                                         [&](const ldb_watch_info& s, const SnapshotKey& k) { return keyOf(s) < k; });
        if (at == snapshots.end() || keyOf(*at) != key) return false;
        *out = *at;
        return true;
    };
    // The rows' open interest and market pictures walked ahead too.
    std::vector<int32_t> tokens;
    for (const MW_COMPOSITION& line : lines)
        if (line.lToken > 0) tokens.push_back(line.lToken);
    CMwRowReads rowReads;
    rowReads.Read(*Db(), std::move(tokens));
    std::optional<RowReadsScope> walked(std::in_place, *this, &rowReads);
    // Each primed row's save and the closing one go as one request.
    BatchedSaves batch(*this);
    for (const MW_COMPOSITION& line : lines) {
        if (line.iLine2 < 0 || line.iLine2 >= kMaxRows) continue;
        while (line.iLine2 >= m_pGrid->GetRowCount() && GrowRows()) {
        }
        const int row = RowAtPosition(line.iLine2);
        if (row < 0 || line.lToken <= 0) continue;
        // Two-leg and asset rows are built by their own builders.
        if (ReloadSpecialRow(row, line.iBookType, line.lToken, line.lFurther, line.lFurther2)) continue;
        const BatchedCells cells(*m_pGrid);
        MW_MARKET_SNAPSHOT snapshot{};
        if (readSnapshot(line, &snapshot)) {
            if (snapshot.lToken > kLastCmToken) FillRowFromSnapshotCO(row, snapshot);
            else if (snapshot.lToken > 0) FillRowFromSnapshotCM(row, snapshot);
            continue;
        }
        ldb_security_info security{};
        if (Db()->GetSecurityByToken(line.lToken, &security) != 0) continue;
        RowReads reads;
        FillContractRow(row, security, &reads);
        PrimeRow(row, 1, 0, 1, 0, &reads);
    }
    walked.reset();
    SaveRows(0, kMaxRows, m_nWatchNumber, 0, 0, 1, 0, market);
    batch.Send();
    ShowLogonProgress(kLogonReloadStep);
    return 1;
}
