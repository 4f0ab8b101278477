// The chain's rows: set up from the fields or the shown labels, one row per strike, and the live
// cells and price labels as thread 5 hands the chain its contracts' broadcasts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "calculators/optionchain.h"
#include "controls/gridctrl.h"
#include "controls/wndhideguard.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mwresults.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

// Each side's columns: implied volatility, last price, change, traded quantity, open interest,
// bid quantity, bid price, offer price, offer quantity.
struct SideColumns {
    int iv, ltp, change, traded, oi, bidQty, bid, offer, offerQty;
};
// Indexed by side: 1 for calls, 2 for puts, while entry 0 is empty so that the side number can be
// used as it is. The two sides mirror each other around column 9, which is in neither: volatility
// sits outermost at 0 and 18. The book columns do not mirror, and run bid quantity, bid, offer,
// offer quantity from left to right on both sides.
constexpr SideColumns kSides[3] = {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {18, 17, 16, 15, 14, 10, 11, 12, 13}};

// Zeroes the whole field before copying, so the text ends in a null and no stale bytes follow it.
// Text of width or more characters is cut to width - 1. The width must be at least 1.
void OcPut(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::strncpy(field, text.c_str(), width - 1);
}

// Calls are "CE" and "CA", puts "PE" and "PA": the first letter decides.
int SideOfType(const char* type) { return type[0] == 'C' ? 1 : type[0] == 'P' ? 2 : 0; }

}  // namespace

// Takes rupees, so callers holding hundredths divide first: 1750025 / 100.0 gives "17500.25" at a
// precision of 2.
std::string COptionChain::Price(double value) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", m_nPrecision, value);
    return text;
}

// Fields not set below stay zero from the initialiser, so the key names the chain as a whole and
// no single strike.
CONTRACT_SELECTION COptionChain::ChainKey(const std::string& instrument, const std::string& symbol,
                                          const std::string& expiry) const {
    CONTRACT_SELECTION key{};
    OcPut(key.cMarketLetter, sizeof key.cMarketLetter, CUtility::GetMarketTypeLetter(1).substr(0, 1));
    OcPut(key.cInstrumentName, sizeof key.cInstrumentName, instrument);
    OcPut(key.cSymbol, sizeof key.cSymbol, symbol);
    OcPut(key.cExpiryDate, sizeof key.cExpiryDate, expiry);
    return key;
}

// Returns 1 only when at least one contract was found. Callers rely on that to read
// contracts.front() without a check of their own. The list is cleared first, so a refused name
// leaves it empty rather than holding an earlier chain.
int COptionChain::CollectContracts(const std::string& instrument, const std::string& symbol,
                                   const std::string& expiry, ChainBuild& build) {
    build.contracts.clear();
    if (instrument.empty() || instrument.size() > 6) return 0;
    // The placeholder is text the field shows while nothing is entered, so it counts as empty
    // here. The length limits turn away names before the database is asked.
    if (symbol.empty() || symbol.size() > 10 || symbol == Placeholder(kSymbol)) return 0;
    if (expiry.empty() || expiry.size() > 11 || expiry == Placeholder(kExpiry)) return 0;
    m_Data.GetChainContracts(build.contracts, instrument.c_str(), symbol.c_str(), expiry.c_str());
    return build.contracts.empty() ? 0 : 1;
}

// Needs the contracts that CollectContracts put into the same build. It fills the strike list and
// the call and put maps keyed by strike, which the row builders then join: a strike may be in one
// map and not in the other. A result of 0 means failure to the callers.
int COptionChain::BuildChain(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                             ChainBuild& build) {
    return m_Data.BuildStrikeList(static_cast<int>(build.contracts.size()), build.contracts, build.calls, build.puts,
                                  &build.strikes, &build.count, ChainKey(instrument, symbol, expiry));
}

// Returns 0 when no future is found, which ShowPrices and OnPriceLabel take as "no futures
// contract".
int32_t COptionChain::FindFutureToken(const std::string& instrument, const std::string& symbol,
                                      const std::string& expiry) {
    // For this instrument the underlying is itself the future. The token is read back from m_Data,
    // so BuildRows, which stores it there, has to run before this call.
    if (instrument == "OPTFUT") return m_Data.GetUnderlyingToken();
    if (instrument.size() < 3) return 0;
    // Keeps the last three letters of the option instrument: "OPTIDX" becomes "FUTIDX". The size
    // check above keeps the subtraction from wrapping round.
    const std::string futures = "FUT" + instrument.substr(instrument.size() - 3);
    ldb_security_info record{};
    if (m_Data.FindContract(futures.c_str(), symbol.c_str(), expiry.c_str(), "XX", "-1", &record) != 0) return 0;
    return record.lToken;
}

void COptionChain::ShowPrices() {
    // Both in rupees, as the local database keeps them.
    double underlying = 0;
    // A missing or zero price leaves the label as it stands instead of showing 0.
    if (m_Data.GetUnderlyingPrice(&underlying) && underlying > 0) SetLabel(kLblUnderlyingPrice, Price(underlying));
    const int32_t futures = m_Data.GetFuturesToken();
    if (futures != 0) {
        const double last = m_Data.GetLastPrice(futures);
        if (last > 0) SetLabel(kLblFuturePrice, Price(last));
    }
}

// Reads the fields, then checks and builds the new chain before ResetDisplay touches the old one,
// so a return of kNoContracts or kNotBuilt leaves the rows on screen. The shown labels are written
// only once the rows are built, because RebuildFromShown and RefreshFromShown later take their
// chain from them. A strike and option type, when both are given, pick the row and side to select.
int COptionChain::SetUpChain(const std::string& optionType, const std::string& strikeText, bool centre) {
    const std::string instrument = FieldText(kInstrument), symbol = FieldText(kSymbol), expiry = FieldText(kExpiry);
    ChainBuild build;
    if (!CollectContracts(instrument, symbol, expiry, build)) {
        // Read before the message box, which takes the focus for itself, so that the same window
        // can get it back afterwards. When no window has the focus, no message is shown.
        CWidgetWnd* focused = CWidgetWnd::GetFocus();
        if (focused != nullptr) AfxMessageBox(::LoadString(resources::IDS_OC_NO_CONTRACTS), MB_OK);
        // "-" in the label means that no chain is shown. With a chain on screen the fields go back
        // to its names, so that they agree with the rows still there. Otherwise they go back to
        // their placeholders.
        const bool shown = LabelText(kLblShownInstrument) != "-";
        SetField(kInstrument, shown ? LabelText(kLblShownInstrument) : Placeholder(kInstrument));
        SetField(kSymbol, shown ? LabelText(kLblShownSymbol) : Placeholder(kSymbol));
        SetField(kExpiry, shown ? LabelText(kLblShownExpiry) : Placeholder(kExpiry));
        if (focused != nullptr) {
            if (shown) {
                focused->SetFocus();
            } else if (CWidgetWnd* field = GetControl(kInstrument)) {
                field->SetFocus();
                // Selects the whole text, so the next key typed replaces it.
                if (auto* edit = dynamic_cast<CEdit*>(field)) edit->SetSel(0, -1);
            }
        }
        m_Divider.SelectSide(0, 0, 0);
        return kNoContracts;
    }
    if (!BuildChain(instrument, symbol, expiry, build)) {
        AfxMessageBox(::LoadString(resources::IDS_OC_NOT_PROCESSED), MB_OK);
        if (CWidgetWnd* field = GetControl(kInstrument)) field->SetFocus();
        return kNotBuilt;
    }
    // From here on the old chain is given up: the steps that could fail for want of contracts or
    // strikes are behind.
    ResetDisplay();
    if (!BuildRows(build, symbol, build.contracts.front()->lAssetToken, false)) {
        AfxMessageBox(::LoadString(resources::IDS_OC_NOT_SET_UP), MB_OK);
        if (CWidgetWnd* field = GetControl(kInstrument)) field->SetFocus();
        return kRowsNotBuilt;
    }
    // Comes after BuildRows, since FindFutureToken may return the underlying token that BuildRows
    // has just stored. SubscribeFutures takes no token and so has to follow the setter.
    m_Data.SetFuturesToken(FindFutureToken(instrument, symbol, expiry));
    m_Data.SubscribeFutures();
    SetLabel(kLblShownInstrument, instrument);
    SetLabel(kLblShownSymbol, symbol);
    SetLabel(kLblShownExpiry, expiry);
    ShowPrices();

    if (!optionType.empty() && !strikeText.empty()) {
        const int side = SideOfType(optionType.c_str());
        for (int row = 0; row < m_pGrid->GetRowCount(); ++row) {
            // Compares the cell's text, not a number, so strikeText must have the same decimals as
            // the grid shows: "17500" does not match "17500.00". The first match ends the search,
            // and with no match nothing is selected.
            if (m_pGrid->GetItemText(row, kStrikeColumn) != strikeText) continue;
            if (centre) m_pGrid->CentreRow(row);
            if (side != 0) m_Divider.SelectSide(side, row, 0);
            break;
        }
    }
    m_pGrid->EnableWindow(TRUE);
    m_pGrid->ShowWindow(SW_SHOW);
    Invalidate();
    m_pGrid->SetFocus();
    // A non-zero id means the timer already runs, so showing another chain does not start a second
    // one. If it cannot start, the user is told and the chain still counts as shown.
    if (m_nTimerId == 0) {
        m_nTimerId = SetTimer(kDecayTimer, kDecayMs);
        if (m_nTimerId == 0) AfxMessageBox(::LoadString(resources::IDS_OC_NO_TIMER), MB_OK);
    }
    return kShown;
}

// Serves both a first set-up and a rebuild. On a rebuild, strikes of zero or less are skipped and
// the others move up, so strikes 0, 100, 200 fill rows 0 and 1 with 100 and 200. On a first set-up
// strike i goes to row i. Both ways subscribe the contracts through SetRow, so a caller with rows
// already subscribed must release them first.
int COptionChain::BuildRows(ChainBuild& build, const std::string& symbol, int32_t underlying, bool rebuild) {
    if (!m_pGrid || build.count <= 0) return 0;
    {
        CWndHideGuard hide(m_pGrid.get());
        m_pGrid->SetRowCount(build.count);
        // One entry per grid row, emptied here. SetRow fills in the option types of the sides that
        // can be traded.
        m_RowTypes.assign(static_cast<size_t>(build.count), {});
        m_pGrid->SetRangeAlign(-1, DT_RIGHT, 3);
        m_pGrid->SetRangeAlign(kStrikeColumn, DT_CENTER, 2);
        // Has to be set before any row is written, since the price cells and Price use it. Without
        // a session the previous precision stays.
        if (SessionExists()) m_nPrecision = gApp.m_Utility.GetSymbolPrecision(symbol);
        bool ratesLoaded = false;
        int row = 0;
        for (int i = 0; i < build.count && i < static_cast<int>(build.strikes.size()); ++i) {
            const int32_t strike = build.strikes[static_cast<size_t>(i)];
            if (rebuild && strike <= 0) continue;
            const auto call = build.calls.find(strike);
            const auto put = build.puts.find(strike);
            const ldb_security_info* c = call != build.calls.end() ? call->second : nullptr;
            const ldb_security_info* p = put != build.puts.end() ? put->second : nullptr;
            // Loaded once per build, at the first strike that has a call and before that row is
            // written.
            if (c != nullptr && !ratesLoaded) {
                m_Data.LoadRates(c->lAssetToken);
                ratesLoaded = true;
            }
            SetRow(rebuild ? row : i, strike, c, p);
            ++row;
        }
    }
    // The token is stored first because SubscribeUnderlying takes none. Live underlying prices are
    // later matched against this same token.
    m_Data.SetUnderlyingToken(underlying);
    m_Data.SubscribeUnderlying();
    // A rebuild leaves the focus where the user has it.
    if (!rebuild) m_pGrid->SetFocus();
    return 1;
}

// Writes strike i to row i without comparing it with the strike already in that row, so the list
// must match the rows on screen. Row count, row data and subscriptions stay as they are.
int COptionChain::RefreshRows(ChainBuild& build) {
    if (!m_pGrid) return 0;
    for (int i = 0; i < build.count && i < static_cast<int>(build.strikes.size()); ++i) {
        const int32_t strike = build.strikes[static_cast<size_t>(i)];
        const auto call = build.calls.find(strike);
        const auto put = build.puts.find(strike);
        RefreshRow(i, call != build.calls.end() ? call->second : nullptr, put != build.puts.end() ? put->second : nullptr);
    }
    return 1;
}

// Puts a dash in the side's nine columns and sets its token and expiry to 0. FindToken indexes
// only tokens above 0, so live data cannot reach a missing side.
void COptionChain::MarkMissing(int row, int side) {
    const SideColumns& s = kSides[side];
    for (int column : {s.iv, s.ltp, s.change, s.traded, s.oi, s.bidQty, s.bid, s.offer, s.offerQty})
        m_pGrid->SetItemText(row, column, "-");
    m_pGrid->SetRowData(row, 0, side == 1 ? 0 : 2);
    m_pGrid->SetRowData(row, 0, side == 1 ? 1 : 3);
}

// Fills a row from scratch: zeroes in both sides, then the strike, then for each side either its
// contract's values or dashes. A row with neither call nor put is left untouched. The grid and
// m_RowTypes are grown when the row lies past their end, so that both can be indexed below.
void COptionChain::SetRow(int row, int32_t strike, const ldb_security_info* call, const ldb_security_info* put) {
    if ((call == nullptr && put == nullptr) || row < 0 || !m_pGrid) return;
    if (row >= m_pGrid->GetRowCount()) m_pGrid->SetRowCount(row + 1);
    if (row >= static_cast<int>(m_RowTypes.size())) m_RowTypes.resize(static_cast<size_t>(row) + 1);
    for (int side = 1; side <= 2; ++side) {
        const SideColumns& s = kSides[side];
        // The cells get real numbers first, because the live rules compare each new value with the
        // one in the cell. WriteSide does not write the change column, so that stays 0 until a
        // live last price brings a change.
        for (int column : {s.iv, s.ltp, s.change, s.bid, s.offer}) m_pGrid->SetItemDouble(row, column, 0, 0, column == s.iv ? 2 : m_nPrecision);
        for (int column : {s.traded, s.oi, s.bidQty, s.offerQty}) m_pGrid->SetItemLong(row, column, 0L);
    }
    for (int a = 0; a < 4; ++a) m_pGrid->SetRowData(row, 0, a);
    // Strikes are kept in hundredths: 1750000 is shown as 17500.
    m_pGrid->SetItemDouble(row, kStrikeColumn, strike / 100.0, 0, m_nPrecision);
    m_RowTypes[static_cast<size_t>(row)] = {};
    const ldb_security_info* records[3] = {nullptr, call, put};
    for (int side = 1; side <= 2; ++side) {
        const ldb_security_info* record = records[side];
        if (record != nullptr && m_Data.IsContractTradable(record)) {
            // Row data 0 and 2 hold the call and put tokens, 1 and 3 their expiry dates. FindToken
            // reads the tokens to place live data, and RebuildFromShown reads them to unsubscribe,
            // so they must name exactly the contracts subscribed here.
            m_pGrid->SetRowData(row, record->lToken, side == 1 ? 0 : 2);
            m_pGrid->SetRowData(row, record->lExpiryDate, side == 1 ? 1 : 3);
            // The length is bounded by the field's size, as the option type may fill it with no
            // null at the end.
            m_RowTypes[static_cast<size_t>(row)][static_cast<size_t>(side - 1)] =
                std::string(record->cOptionType, strnlen(record->cOptionType, sizeof record->cOptionType));
            m_Data.SubscribeContract(record);
            WriteSide(row, side, record, false);
        } else {
            MarkMissing(row, side);
        }
    }
}

// Updates cells in place, without subscribing or touching row data. A side that is missing or
// cannot be traded keeps its present cells, where SetRow would write dashes.
void COptionChain::RefreshRow(int row, const ldb_security_info* call, const ldb_security_info* put) {
    if ((call == nullptr && put == nullptr) || row < 0 || !m_pGrid || row >= m_pGrid->GetRowCount()) return;
    m_pGrid->SetBatchPaint(1, 200);
    const ldb_security_info* records[3] = {nullptr, call, put};
    for (int side = 1; side <= 2; ++side)
        if (records[side] != nullptr && m_Data.IsContractTradable(records[side])) WriteSide(row, side, records[side], true);
    m_pGrid->SetBatchPaint(0, 200);
}

// Shared by the first fill and the refresh. When no values can be had, the cells stay as they are.
void COptionChain::WriteSide(int row, int side, const ldb_security_info* record, bool refresh) {
    OC_CONTRACT_VALUES v;
    // During a first set-up the shown labels may still hold "-", as they are written only after
    // the rows, so each name then comes from its field.
    if (!m_Data.GetContractValues(record, &v,
                                  ChainKey(LabelText(kLblShownInstrument) == "-" ? FieldText(kInstrument)
                                                                                 : LabelText(kLblShownInstrument),
                                           LabelText(kLblShownSymbol) == "-" ? FieldText(kSymbol)
                                                                             : LabelText(kLblShownSymbol),
                                           LabelText(kLblShownExpiry) == "-" ? FieldText(kExpiry)
                                                                             : LabelText(kLblShownExpiry))))
        return;
    const SideColumns& s = kSides[side];
    m_pGrid->SetItemDouble(row, s.ltp, v.dLtp, 0, m_nPrecision);
    m_pGrid->SetItemLong(row, s.traded, static_cast<long>(v.lTradedQty));
    m_pGrid->SetItemLong(row, s.bidQty, static_cast<long>(v.lBidQty));
    m_pGrid->SetItemDouble(row, s.bid, v.dBidPrice, 0, m_nPrecision);
    m_pGrid->SetItemDouble(row, s.offer, v.dOfferPrice, 0, m_nPrecision);
    m_pGrid->SetItemLong(row, s.offerQty, static_cast<long>(v.lOfferQty));
    // -1 means no volatility is known, and the cell keeps its content. A refresh goes through
    // VolatilityRule, which colours the cell against its old value. A first fill writes directly,
    // since a comparison with the zero just put there would colour the cell as a rise.
    if (v.dImpliedVolatility != -1) {
        if (refresh)
            VolatilityRule(row, s.iv, v.dImpliedVolatility);
        else
            m_pGrid->SetItemDouble(row, s.iv, v.dImpliedVolatility, 0, 2);
    }
    if (v.lOpenInterest != -1) m_pGrid->SetItemLong(row, s.oi, static_cast<long>(v.lOpenInterest));
}

// ---- the chain shown again ----

int COptionChain::RebuildFromShown() {
    // Taken from the labels and not from the fields, so that text the user is still typing does
    // not change which chain is rebuilt.
    const std::string instrument = LabelText(kLblShownInstrument), symbol = LabelText(kLblShownSymbol),
                      expiry = LabelText(kLblShownExpiry);
    ChainBuild build;
    // Both checks come before any unsubscribing, so a failure here leaves the shown rows and their
    // subscriptions as they were.
    if (!CollectContracts(instrument, symbol, expiry, build)) return kNoContracts;
    if (!BuildChain(instrument, symbol, expiry, build)) return kNotBuilt;
    // Subscriptions are counted per subscriber: the shown contracts go before they come again.
    for (int row = 0; row < m_pGrid->GetRowCount(); ++row)
        for (int attribute : {0, 2})
            if (const int32_t token = m_pGrid->GetRowData(row, attribute); token > 0) m_Data.UnsubscribeContract(token);
    // Neither call takes a token, so both come before BuildRows and SetFuturesToken store new
    // ones.
    m_Data.UnsubscribeUnderlying();
    m_Data.UnsubscribeFutures();
    if (!BuildRows(build, symbol, build.contracts.front()->lAssetToken, true)) return kRowsNotBuilt;
    m_Data.SetFuturesToken(FindFutureToken(instrument, symbol, expiry));
    m_Data.SubscribeFutures();
    ShowPrices();
    return kShown;
}

// The lighter counterpart of RebuildFromShown: it reads the contracts again but writes only cells
// and price labels, and keeps rows, tokens and subscriptions.
int COptionChain::RefreshFromShown() {
    const std::string instrument = LabelText(kLblShownInstrument), symbol = LabelText(kLblShownSymbol),
                      expiry = LabelText(kLblShownExpiry);
    ChainBuild build;
    if (!CollectContracts(instrument, symbol, expiry, build)) return kNoContracts;
    if (!BuildChain(instrument, symbol, expiry, build)) return kNotBuilt;
    if (!RefreshRows(build)) return kRowsNotBuilt;
    ShowPrices();
    return kShown;
}

// ---- live cells ----

bool COptionChain::FindToken(int32_t token, int* row, int* side) const {
    // A token of 0 marks a missing side and must not match one. On false, row and side are left
    // unwritten.
    if (!m_pGrid || token <= 0) return false;
    TokenIndex& index = m_TokenIndex;
    const uint64_t generation = m_pGrid->RowsGeneration();
    const int rows = m_pGrid->GetRowCount();
    // The sorted index is kept between calls and rebuilt only when the grid, its row generation or
    // its row count differs, so a burst of lookups costs one pass over the rows and then binary
    // searches.
    if (index.grid != m_pGrid.get() || index.generation != generation || index.rows != rows) {
        index.grid = m_pGrid.get();
        index.generation = generation;
        index.rows = rows;
        index.byToken.clear();
        for (int position = 0; position < rows; ++position) {
            const int r = m_pGrid->GetRowOrder()[position];
            for (int s = 1; s <= 2; ++s)
                if (const int32_t t = m_pGrid->GetRowData(r, s == 1 ? 0 : 2); t > 0) index.byToken.push_back({t, r, s});
        }
        // Stable: a token's entries stay in display order, calls first.
        std::stable_sort(index.byToken.begin(), index.byToken.end(),
                         [](const TokenRow& a, const TokenRow& b) { return a.token < b.token; });
    }
    // Finds the first entry with the token. If a contract stood in two rows, the one displayed
    // higher would be returned.
    const auto found = std::lower_bound(index.byToken.begin(), index.byToken.end(), token,
                                        [](const TokenRow& a, int32_t t) { return a.token < t; });
    if (found == index.byToken.end() || found->token != token) return false;
    *row = found->row;
    *side = found->side;
    return true;
}

// ---- the cells of a burst ----

void COptionChain::BeginShadow() {
    // Between BeginShadow and EndShadow the cell rules read and write these slots instead of the
    // grid. A cell changed many times in a burst then reaches the grid once, with its last value
    // and colour.
    CellShadow& sh = m_Shadow;
    const size_t size = static_cast<size_t>(m_pGrid->GetRowCount()) * static_cast<size_t>(m_pGrid->GetColumnCount());
    // The column count is checked as well as the size, because 10 by 20 and 20 by 10 cells have
    // the same size but different slot numbers. When both agree the slots are reused, since
    // EndShadow has emptied those it used.
    if (sh.cells.size() != size || sh.columns != m_pGrid->GetColumnCount()) {
        sh.cells.assign(size, ShadowCell{});
        sh.columns = m_pGrid->GetColumnCount();
    }
    sh.active = true;
}

void COptionChain::EndShadow() {
    // Only touched slots are visited. Each is emptied after writing, so the next burst reads the
    // grid anew and sees what a refresh or rebuild wrote in between.
    for (const int index : m_Shadow.touched) {
        WriteShadowCell(index);
        m_Shadow.cells[static_cast<size_t>(index)] = ShadowCell{};
    }
    m_Shadow.touched.clear();
    m_Shadow.active = false;
}

// Returns null outside a burst or for a cell outside the shadow, and callers then go straight to
// the grid. A first request lists the slot as touched even for a read, so that EndShadow also
// drops remembered numbers.
COptionChain::ShadowCell* COptionChain::ShadowOf(int row, int column) {
    CellShadow& sh = m_Shadow;
    if (!sh.active || row < 0 || column < 0 || column >= sh.columns) return nullptr;
    // Slots run row by row: with 19 columns, row 2 and column 17 give 2 * 19 + 17 = 55.
    // WriteShadowCell turns 55 back into row 2 and column 17.
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(sh.columns) + static_cast<size_t>(column);
    if (index >= sh.cells.size()) return nullptr;
    ShadowCell& c = sh.cells[index];
    if (!c.touched) {
        c.touched = true;
        sh.touched.push_back(static_cast<int>(index));
    }
    return &c;
}

void COptionChain::WriteShadowCell(int index) {
    ShadowCell& c = m_Shadow.cells[static_cast<size_t>(index)];
    const int row = index / m_Shadow.columns, column = index % m_Shadow.columns;
    if (c.coloured) m_pGrid->SetItemColorIndex(row, column, c.colour);
    if (c.written && c.isDouble) m_pGrid->SetItemDouble(row, column, c.value, c.mark, c.precision);
    else if (c.written) m_pGrid->SetItemLong(row, column, c.whole, c.mark);
    // Cleared because CellWhole may call this in the middle of a burst. Without it EndShadow would
    // write the same value a second time.
    c.coloured = c.written = false;
}

// Asks the grid at most once per cell in a burst. After that the slot answers, with the number
// read or with the one written since.
double COptionChain::CellNumber(int row, int column) {
    ShadowCell* c = ShadowOf(row, column);
    if (c != nullptr && c->haveNumber) return c->number;
    double v = 0;
    m_pGrid->GetItemDouble(row, column, &v);
    if (c != nullptr) c->KeepNumber(v);
    return v;
}

// Like CellNumber, but for whole quantities. A slot written by CellDouble has no whole number, so
// its pending value goes to the grid first and is read back from there.
long COptionChain::CellWhole(int row, int column) {
    ShadowCell* c = ShadowOf(row, column);
    if (c != nullptr && c->haveWhole) return c->whole;
    // Only a number's text has no whole yet: written out first, read as the grid reads it.
    if (c != nullptr) WriteShadowCell(static_cast<int>(c - m_Shadow.cells.data()));
    long v = 0;
    m_pGrid->GetItemLong(row, column, &v);
    if (c != nullptr) c->KeepWhole(v);
    return v;
}

// Within a burst the last colour wins. The rules below use 0 for unchanged, 1 for worse or lower
// and 2 for better or higher.
void COptionChain::CellColour(int row, int column, int index) {
    ShadowCell* c = ShadowOf(row, column);
    if (c == nullptr) {
        m_pGrid->SetItemColorIndex(row, column, index);
        return;
    }
    c->colour = index;
    c->coloured = true;
}

void COptionChain::CellDouble(int row, int column, double value, int mark, int precision) {
    ShadowCell* c = ShadowOf(row, column);
    if (c == nullptr) {
        m_pGrid->SetItemDouble(row, column, value, mark, precision);
        return;
    }
    // The slot keeps the raw value for the grid and, apart from it, the number that its text would
    // read back as. The next comparison in the burst then gives the same result as if the cell had
    // been written at once. Any earlier whole number no longer holds.
    c->written = c->isDouble = c->haveNumber = true;
    c->haveWhole = false;
    c->value = value;
    c->number = ShownNumber(row, value, precision);
    c->precision = precision;
    c->mark = mark;
}

bool COptionChain::ReadsBackAsWritten(double value, int precision) {
    // A value of whole units of its last decimal (a price of whole hundredths, a rounded
    // volatility): its text is those units' digits, read back by the same division that made it.
    // Fifteen digits at most, as the grid reads a text back.
    static constexpr double kUnits[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (precision < 0 || precision >= static_cast<int>(std::size(kUnits))) return false;
    // At a precision of 2, 123.45 gives 12345 units, and 12345 / 100 is 123.45 again, so the
    // result is true. 12.346 rounds to 1235 units, which is 12.35 and not the value, so the result
    // is false.
    const double units = std::nearbyint(value * kUnits[precision]);
    return std::fabs(units) < 1e14 && units / kUnits[precision] == value;
}

double COptionChain::ShownNumber(int row, double value, int precision) const {
    // The test spares the grid a conversion to text and back in the common case. Both branches
    // must yield the same number, or colours would depend on how updates fall into bursts.
    return ReadsBackAsWritten(value, precision) ? value : m_pGrid->ShownDouble(row, value, precision);
}

void COptionChain::CellLong(int row, int column, long value, int mark) {
    ShadowCell* c = ShadowOf(row, column);
    if (c == nullptr) {
        m_pGrid->SetItemLong(row, column, value, mark);
        return;
    }
    // A whole number serves as both number and whole, so later reads by CellNumber and CellWhole
    // need no grid access.
    c->written = c->haveNumber = c->haveWhole = true;
    c->isDouble = false;
    c->whole = value;
    c->number = static_cast<double>(value);
    c->mark = mark;
}

// The fold of the chain's share on thread 5 (MwChainRewrites) leaves out a record only where these
// rules would leave the cells as they are: a change to them is a change to it.
bool COptionChain::PairRule(int row, int priceColumn, int quantityColumn, double price, int32_t quantity, bool bid) {
    // A price of 0 with a quantity is not taken as a quote, and the caller then judges the
    // quantity alone. Both being 0 is accepted, and empties the pair.
    if (price == 0 && quantity != 0) return false;
    const double old = CellNumber(row, priceColumn);
    // Prices are compared in hundredths with the rest cut off: 100.251 and 100.259 both become
    // 10025 and count as unchanged, so the cell keeps its old text.
    const auto was = static_cast<int64_t>(old * 100), now = static_cast<int64_t>(price * 100);
    int index = 0;
    // Index 2 goes to a rising bid or a falling offer, 1 to the opposite. An offer going from 101
    // to 100 has now > was false and bid false, which are equal, so it gets 2.
    if (now != was) index = (now > was) == bid ? 2 : 1;
    CellColour(row, priceColumn, index);
    CellColour(row, quantityColumn, index);
    // False tells ApplyBook that the quantity is still to be handled. QuantityRule then replaces
    // the colour just set on the quantity cell.
    if (now == was) return false;
    CellDouble(row, priceColumn, price, 1, m_nPrecision);
    CellLong(row, quantityColumn, static_cast<long>(quantity), 1);
    return true;
}

void COptionChain::QuantityRule(int row, int column, int32_t value) {
    // A negative quantity is ignored and leaves both the number and the colour. An equal one still
    // resets the colour to 0.
    if (value < 0) return;
    const long old = CellWhole(row, column);
    CellColour(row, column, value > old ? 2 : value < old ? 1 : 0);
    if (value != old) CellLong(row, column, static_cast<long>(value), 1);
}

void COptionChain::LastPriceRule(int row, int side, double price, double change) {
    if (price < 0) return;
    const SideColumns& s = kSides[side];
    const int compared = CUtility::CompareDecimals(price, CellNumber(row, s.ltp));
    const int index = compared > 0 ? 2 : compared < 0 ? 1 : 0;
    CellColour(row, s.ltp, index);
    // An unchanged price only loses its colour, and the change column is left alone.
    if (compared == 0) return;
    CellDouble(row, s.ltp, price, 1, m_nPrecision);
    // A change of 0 means that none was given, as in round-robin data, so the old one stays. When
    // written, it takes the colour of the last price's movement and not one from its own old
    // value.
    if (change != 0) {
        CellDouble(row, s.change, change, 1, m_nPrecision);
        CellColour(row, s.change, index);
    }
}

void COptionChain::VolatilityRule(int row, int column, double value) {
    if (value == 0) return;
    // Rounded first because the cell holds two decimals: 18.237 becomes 18.24 and is equal to a
    // cell showing 18.24, where the raw value could pass for a fall.
    const double rounded = mwcells::ShownValue(value, 2);
    const int compared = CUtility::CompareDecimals(rounded, CellNumber(row, column));
    CellColour(row, column, compared > 0 ? 2 : compared < 0 ? 1 : 0);
    if (compared != 0) CellDouble(row, column, rounded, 1, 2);
}

// Unlike QuantityRule this sets no colour and writes with a mark of 0.
void COptionChain::TradedQuantityRule(int row, int column, int32_t value) {
    if (value < 0) return;
    if (value != CellWhole(row, column)) CellLong(row, column, static_cast<long>(value), 0);
}

// Each side of the book is first tried as a price and quantity pair. Only when the price did not
// move, or was refused, is the quantity compared by itself.
void COptionChain::ApplyBook(int row, int side, int32_t bidQty, double bid, int32_t offerQty, double offer) {
    const SideColumns& s = kSides[side];
    if (!PairRule(row, s.bid, s.bidQty, bid, bidQty, true)) QuantityRule(row, s.bidQty, bidQty);
    if (!PairRule(row, s.offer, s.offerQty, offer, offerQty, false)) QuantityRule(row, s.offerQty, offerQty);
}

LRESULT COptionChain::OnHostData(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Enough to fold a busy second's quotes, few enough that the grid paints between bursts.
    static constexpr size_t kMostDeliveries = 2048;
    static constexpr UINT kHostData[] = {WM_HOST_DATA, WM_MW_DELIVERIES};
    // The message in hand comes first, followed by those waiting at the head of the queue, so
    // arrival order is kept.
    std::vector<MSG> posts{MSG{GetSafeHwnd(), msg, wParam, lParam, 0}};
    platform::TakeLeadingPosts(GetSafeHwnd(), kHostData, std::size(kHostData), posts, kMostDeliveries);
    // Thread 5's share holds what it gathered since the last take, each token's pictures folded.
    const std::vector<MSG> burst = OpenMwPosts(posts);
    CGridCtrl* const grid = m_pGrid.get();
    if (grid != nullptr) {
        // Opened once for the burst and closed below after EndShadow, so that the shadow's writes
        // also fall inside the batch.
        grid->SetBatchPaint(1, 200);
        BeginShadow();
    }
    // Each delivery is asked for a few deliveries before it is read (its set and node, then what
    // they point to), so the misses on what other threads wrote overlap.
    constexpr size_t kHoldersAhead = 8, kContentsAhead = 4;
    for (size_t j = 0; j < burst.size(); ++j) {
        if (j + kHoldersAhead < burst.size()) FetchMwDeliveryHolders(burst[j + kHoldersAhead]);
        if (j + kContentsAhead < burst.size()) FetchMwDeliveryContents(burst[j + kContentsAhead]);
        ApplyHostData(burst[j].wParam, burst[j].lParam);
    }
    // The grid is compared again because the shadow's slots belong to the grid the burst began
    // with. If it was replaced meanwhile, writing them would put old cells into the new one.
    if (grid != nullptr && grid == m_pGrid.get()) {
        EndShadow();
        grid->SetBatchPaint(0, 200);
    } else {
        m_Shadow = CellShadow{};  // another grid's cells: nothing of them to write
    }
    return 1;
}

void COptionChain::ApplyHostData(WPARAM wParam, LPARAM lParam) {
    // Decodes the delivery into m_Data. The lines below read only what this call left there, so it
    // must come first.
    m_Data.OnMarketData(wParam, lParam);
    // COCData keeps the futures price in rupees already.
    if (m_Data.IsFuturesPriceUpdated()) SetLabel(kLblFuturePrice, Price(m_Data.GetFuturesPrice()));
    // Tested after the futures label, as a futures price can arrive without any update for the
    // cells.
    if (!m_Data.IsUpdated() || !m_pGrid) return;
    const int32_t kind = m_Data.GetLastUpdateKind();
    if (kind == COCData::kUpdateCM) {
        const COCDataMBPCM& cm = m_Data.CMSource();
        // Prices of other securities are dropped, and so is token 0, which would match an
        // underlying not yet set.
        if (cm.lToken != m_Data.GetUnderlyingToken() || cm.lToken == 0) return;
        SetLabel(kLblUnderlyingPrice, Price(cm.lPrice / 100.0));
        for (int position = 0; position < m_pGrid->GetRowCount(); ++position) {
            const int row = m_pGrid->GetRowOrder()[position];
            for (int side = 1; side <= 2; ++side) {
                const auto it = cm.mapImpliedVolatility.find(m_pGrid->GetRowData(row, side == 1 ? 0 : 2));
                // The map is searched by the row's token. The check for a token above 0 keeps a
                // missing side, whose token is 0, from being given a volatility.
                if (it != cm.mapImpliedVolatility.end() && it->first > 0) VolatilityRule(row, kSides[side].iv, it->second);
            }
        }
        return;
    }
    int row = 0, side = 0;
    if (kind == COCData::kUpdateFO) {
        const COCDataMBPFO& fo = m_Data.FOSource();
        // The count comes with the data, so it is also held to the size of the entries array.
        for (int i = 0; i < fo.nCount && i < COCDataMBPFO::kEntries; ++i) {
            const OC_MBP_FO_ENTRY& e = fo.entries[static_cast<size_t>(i)];
            if (e.iMarketKind != kOptionKind || !FindToken(e.lToken, &row, &side)) continue;
            ApplyBook(row, side, e.lBidQty, e.dBidPrice, e.lOfferQty, e.dOfferPrice);
            // -1 stands for no last price in this entry. The cell and its colour then stay as they
            // are.
            if (e.dLtp != -1) LastPriceRule(row, side, e.dLtp, e.dChangeInLtp);
            TradedQuantityRule(row, kSides[side].traded, e.lTradedQty);
            if (e.dImpliedVolatility > 0) VolatilityRule(row, kSides[side].iv, e.dImpliedVolatility);
        }
    } else if (kind == COCData::kUpdateRoundRobin) {
        const COCDataRoundRobinFO& rr = m_Data.RoundRobinSource();
        for (int i = 0; i < rr.nCount && i < COCDataRoundRobinFO::kEntries; ++i) {
            const OC_ROUND_ROBIN_ENTRY& e = rr.entries[static_cast<size_t>(i)];
            if (!FindToken(e.lToken, &row, &side)) continue;
            ApplyBook(row, side, e.lBidQty, e.dBidPrice, e.lOfferQty, e.dOfferPrice);
            // These entries pass no change, and the 0 makes LastPriceRule leave that column alone.
            LastPriceRule(row, side, e.dLtp, 0);
            QuantityRule(row, kSides[side].oi, e.lOpenInterest);
            if (e.dImpliedVolatility > 0) VolatilityRule(row, kSides[side].iv, e.dImpliedVolatility);
        }
    } else if (kind == COCData::kUpdateTicker) {
        const COCDataTickerFO& ticker = m_Data.TickerSource();
        for (int i = 0; i < ticker.nCount && i < COCDataTickerFO::kEntries; ++i) {
            const OC_TICKER_ENTRY& e = ticker.entries[static_cast<size_t>(i)];
            if (e.iMarketType != 1 || !FindToken(e.lToken, &row, &side)) continue;
            // Ticker entries update open interest only.
            QuantityRule(row, kSides[side].oi, e.lOpenInterest);
        }
    }
}

// Takes a price in hundredths and its token from a posted notice. Returns 1 when the price was
// shown, and 0 when it was negative or for a token the chain does not follow.
LRESULT COptionChain::OnPriceLabel(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto price = static_cast<int32_t>(wParam);
    const auto token = static_cast<int32_t>(lParam);
    if (price < 0) return 0;
    if (msg == WM_OC_INDEX_VALUE) {
        if (token != m_Data.GetUnderlyingToken() || token == 0) return 0;
        SetLabel(kLblUnderlyingPrice, Price(price / 100.0));
        return 1;
    }
    // The test for 0 matters because a chain without a future holds token 0, which a notice with
    // no token would match.
    if (token != m_Data.GetFuturesToken() || token == 0) return 0;
    SetLabel(kLblFuturePrice, Price(price / 100.0));
    if (msg == WM_OC_UNDERLYING_LTP_ROW && m_Data.GetPricingModel() == 'K') {
        CONTRACT_SELECTION contract{};
        bool complete = false;
        // The refresh reads the stored prices, which the store may not have reached yet: the
        // volatilities are worked out on the price this notice brought, and the label keeps it.
        if (TakeWatchContract(&contract, &complete) && complete) {
            // Set only around the refresh and put back to 0 at once, so that later reads do not go
            // on using this notice's price.
            m_Data.SetNoticedFuturesPrice(token, price);
            RefreshFromShown();
            m_Data.SetNoticedFuturesPrice(0, 0);
            // RefreshFromShown ends in ShowPrices, which may have put the stored price into the
            // label, so the notice's price is written again.
            SetLabel(kLblFuturePrice, Price(price / 100.0));
        }
    }
    return 1;
}
