// What other windows ask of the watch's focused row (the grid's selected row): its token, kind and
// contract, the order keys' prefill, the best prices of a contract for the order lists, and the
// hand-over of the row to an open order or order-related window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "orderentry/otinitiator.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace mwcells;

namespace {

// The common inquiry window takes the focused contract into its header (spread kinds).
constexpr UINT WM_INQUIRY_TAKE_CONTRACT = WM_USER + 248;
// The request modes the initiator reads (nReserved): the contract is filled; open a window.
constexpr int16_t kModeContractFilled = 1;
constexpr int16_t kModeOpenWindow = 2;
constexpr int16_t kModePriceYieldCalculator = 26;
// Kept-dialog slots that take the row's contract.
constexpr int kOfflineOrderSlot = 8;
constexpr int kCloseoutOrderSlot = 30;
constexpr int kPriceYieldCalculatorSlot = 34;
constexpr int kCloseoutOfflineSlot = 35;
// A currency pair's second quantity never goes beyond nine digits.
constexpr int32_t kLargestQuantity = 999999999;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

bool DialogKept(int slot) {
    const DIALOG_SNAPSHOT d = gApp.SnapshotDialog(slot);
    return d.bKept && d.hDialog != nullptr;
}

void Initiate(const ORDER_ACTION_REQUEST& request) {
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(request);
}

void PutLeg(const LEG_TEXTS& leg, ORDER_ACTION_REQUEST* r, bool second) {
    if (second) {
        Put(r->cLeg2Instrument, leg.cInstrumentName);
        Put(r->cLeg2Symbol, leg.cSymbol);
        Put(r->cLeg2Series, leg.cSeries);
        Put(r->cLeg2ExpiryDate, leg.cExpiryDate);
        Put(r->cLeg2StrikePrice, leg.cStrikePrice);
        Put(r->cLeg2OptionType, leg.cOptionType);
        return;
    }
    Put(r->cInstrument, leg.cInstrumentName);
    Put(r->cSymbol, leg.cSymbol);
    Put(r->cSeries, leg.cSeries);
    Put(r->cExpiryDate, leg.cExpiryDate);
    Put(r->cStrikePrice, leg.cStrikePrice);
    Put(r->cOptionType, leg.cOptionType);
}

void PutLegs(const SPREAD_LEG_TEXTS& texts, ORDER_ACTION_REQUEST* r) {
    Put(r->cBook, texts.cMarketLetter);
    PutLeg(texts.Legs[0], r, false);
    PutLeg(texts.Legs[1], r, true);
}

void ClearContract(ORDER_ACTION_REQUEST* r, bool secondLeg) {
    for (char* field :
         {r->cBook, r->cInstrument, r->cSymbol, r->cSeries, r->cExpiryDate, r->cStrikePrice, r->cOptionType})
        field[0] = '\0';
    if (!secondLeg) return;
    for (char* field : {r->cLeg2Instrument, r->cLeg2Symbol, r->cLeg2Series, r->cLeg2ExpiryDate, r->cLeg2StrikePrice,
                        r->cLeg2OptionType})
        field[0] = '\0';
}

}  // namespace

const char* CMarketWatch::KindLetter(int kind) {
    static const char* const kLetters[] = {"", "N", "O", "D", "A", "S", "T", "C"};
    return kind >= 1 && kind <= 7 ? kLetters[kind] : "";
}

// ---- focused-row queries ----

void CMarketWatch::GetFocusedRowToken(int32_t* token) {
    if (token == nullptr || !m_pGrid) return;
    const int row = m_pGrid->GetSelectedRow();
    if (row >= 0 && row < m_pGrid->GetRowCount()) *token = GetRowToken(row);
}

std::string CMarketWatch::GetFocusedRowTextKind5(int side) {
    const int row = m_pGrid ? m_pGrid->GetSelectedRow() : -1;
    if (GetRowMarketKind(row) != kSpreadKind) return {};
    if (side == 1) return m_pGrid->GetItemText(row, kColSellPrice);
    if (side == 2) return m_pGrid->GetItemText(row, kColBuyPrice);
    return {};
}

std::string CMarketWatch::GetFocusedRowTextKind7(int16_t side) {
    const int row = m_pGrid ? m_pGrid->GetSelectedRow() : -1;
    if (GetRowMarketKind(row) != kPairKind) return {};
    if (side == 1) return m_pGrid->GetItemText(row, kColSellPrice);
    if (side == 2) return m_pGrid->GetItemText(row, kColBuyPrice);
    return {};
}

int CMarketWatch::GetFocusedRowMarket() { return GetRowMarketKind(m_pGrid ? m_pGrid->GetSelectedRow() : -1); }

int CMarketWatch::GetFocusedRowContract(CONTRACT_SELECTION* contract) {
    const int row = m_pGrid ? m_pGrid->GetSelectedRow() : -1;
    if (contract == nullptr || row < 0 || row >= m_pGrid->GetRowCount()) return 0;
    // The market letter and the unused text are the caller's.
    Put(contract->cSymbol, m_pGrid->GetItemText(row, kColSymbol));
    Put(contract->cSeries, "XX");
    Put(contract->cInstrumentName, m_pGrid->GetItemText(row, kColInstrument));
    Put(contract->cStrikePrice, m_pGrid->GetItemText(row, kColStrike));
    Put(contract->cExpiryDate, m_pGrid->GetItemText(row, kColExpiry));
    Put(contract->cCALevel, m_pGrid->GetItemText(row, kColCA));
    Put(contract->cOptionType, m_pGrid->GetItemText(row, kColOptionType));
    return GetRowKind(row);
}

// ---- order prefills ----

void CMarketWatch::FillOrderFromRow(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr || !m_pGrid) return;
    // An empty row holds token 0: it prices nothing.
    const int32_t token = request->lReserved;
    if (token == 0) return;
    int row = m_pGrid->GetSelectedRow();
    if (GetRowToken(row) != token) {
        row = -1;
        for (int i = 0; i < m_pGrid->GetRowCount() && row < 0; ++i)
            if (GetRowToken(i) == token) row = i;
    }
    if (row < 0) return;
    if (request->nSide == 1) {
        Put(request->cQuantity, m_pGrid->GetItemText(row, kColSellVolume));
        Put(request->cPrice, m_pGrid->GetItemText(row, kColSellPrice));
    } else if (request->nSide == 2) {
        Put(request->cQuantity, m_pGrid->GetItemText(row, kColBuyVolume));
        Put(request->cPrice, m_pGrid->GetItemText(row, kColBuyPrice));
    }
}

BOOL CMarketWatch::FillOrderRequest(ORDER_ACTION_REQUEST* r) {
    const int row = m_pGrid ? m_pGrid->GetSelectedRow() : -1;
    if (r == nullptr || row < 0 || row >= m_pGrid->GetRowCount()) return 1;
    // The own side's best price first: a buy takes the offer, a sell the bid.
    const bool buy = r->nSide == 1;
    const int ownQuantity = buy ? kColSellVolume : kColBuyVolume, ownPrice = buy ? kColSellPrice : kColBuyPrice;
    const int otherQuantity = buy ? kColBuyVolume : kColSellVolume, otherPrice = buy ? kColBuyPrice : kColSellPrice;
    Put(r->cQuantity, m_pGrid->GetItemText(row, ownQuantity));
    Put(r->cPrice, m_pGrid->GetItemText(row, ownPrice));
    Put(r->cLeg2Quantity, m_pGrid->GetItemText(row, otherQuantity));
    Put(r->cLeg2Price, m_pGrid->GetItemText(row, otherPrice));
    // The contract texts name the contract; its token travels beside them.
    r->lReserved = GetRowToken(row);
    const int kind = GetRowKind(row);
    const bool spreadRequest =
        r->nAction == kActionSpreadOrder || r->nAction == kActionMultiLegModify || r->nAction == kActionMultiLegCancel;
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    int32_t leg1 = 0, leg2 = 0;
    if (kind == kPairKind && r->nAction == kActionSpreadOrder && IsLoggedOn(1) && db != nullptr &&
        GetCrossCurrencyLegs(row, &leg1, &leg2)) {
        ldb_crosscurrency_info pair{};
        if (db->GetCrossCurrencyContractInfo(leg1, leg2, &pair) == 0) {
            SPREAD_LEG_TEXTS texts{};
            CUtility::FillSpreadLegTextsB(pair, &texts);
            PutLegs(texts, r);
        }
        r->nReserved = kModeContractFilled;
        r->lCombinationRow = 0;
        // The pair's own default quantity, at the market price; its second leg in the
        // counter-currency: the first leg's price times the quantity.
        const std::string quantity = gApp.m_strCrossCurrency;
        if (gApp.m_nCrossCurrency != 0 && std::atof(quantity.c_str()) > 0) {
            int32_t second = 0;
            CUtility::MultiplyAndRound(std::atof(r->cPrice), std::atof(quantity.c_str()), &second);
            if (second > kLargestQuantity) second = kLargestQuantity;
            Put(r->cQuantity, quantity);
            Put(r->cLeg2Quantity, second > 0 ? std::to_string(second) : ::LoadString(61650));
            Put(r->cPrice, ::LoadString(61667));
            Put(r->cLeg2Price, ::LoadString(61667));
        } else {
            Put(r->cQuantity, ::LoadString(61650));
            Put(r->cLeg2Quantity, ::LoadString(61650));
            Put(r->cPrice, ::LoadString(65339));
            Put(r->cLeg2Price, ::LoadString(65339));
        }
        gApp.m_bCombinationRow = 1;
        return 1;
    }
    if (kind == kSpreadKind && spreadRequest && IsLoggedOn(1) && db != nullptr && GetSpreadLegs(row, &leg1, &leg2)) {
        ldb_spdcontract_info spread{};
        if (db->GetSpdContractInfo(leg1, leg2, &spread) == 0) {
            SPREAD_LEG_TEXTS texts{};
            CUtility::FillSpreadLegTexts(spread, &texts);
            PutLegs(texts, r);
            r->nReserved = kModeContractFilled;
            r->lCombinationRow = GetRowPairType(row);
            gApp.m_bCombinationRow = 0;
            return 1;
        }
    }
    // Two-leg and asset rows name no contract an ordinary order can take.
    if (kind == kSpreadKind || kind == kPairKind || kind == kAssetKind) {
        ClearContract(r, kind == kAssetKind);
        return 1;
    }
    Put(r->cBook, KindLetter(kind));
    Put(r->cInstrument, m_pGrid->GetItemText(row, kColInstrument));
    Put(r->cSymbol, m_pGrid->GetItemText(row, kColSymbol));
    Put(r->cExpiryDate, m_pGrid->GetItemText(row, kColExpiry));
    Put(r->cStrikePrice, m_pGrid->GetItemText(row, kColStrike));
    Put(r->cOptionType, m_pGrid->GetItemText(row, kColOptionType));
    r->nReserved = kModeContractFilled;
    return 1;
}

// ---- hand-over to an open window ----

int CMarketWatch::OnOrderFromWatch(int spread) {
    if (GetFocusedRowMarket() == kPairKind) return 0;
    ORDER_ACTION_REQUEST r{};
    r.nSide = 1;
    r.nAction = spread == 1 ? kActionSpreadOrder : 0;
    r.nRequester = kRequesterMarketWatch;
    FillOrderRequest(&r);
    CWnd* inquiry = gApp.GetWindow(WT_COMMON_INQUIRY, 0);
    if (CUtility::IsVisibleWindow(inquiry)) {
        inquiry->SendMessage(WM_INQUIRY_TAKE_CONTRACT, 0, 0);
        return 1;
    }
    r.nReserved = kModeOpenWindow;
    if (CUtility::IsVisibleWindow(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0))) {
        r.nAction = kActionSpreadOrder;
        // A currency pair's prefill is the pair window's own.
        if (gApp.m_bCombinationRow == 0) Initiate(r);
        return 1;
    }
    // The dialogs that take a contract, in the order they are served; the initiator routes each
    // by the action it carries.
    const struct {
        bool open;
        int16_t action;
    } takers[] = {
        {DialogKept(kOfflineOrderSlot), kActionOfflineOrder},
        {DialogKept(kCloseoutOrderSlot), kActionCloseoutOrder},
        {gApp.GetWindow(WT_MULTIPLE_TRADE_CANCEL, 0) != nullptr, kActionMultipleTradeCancel},
    };
    for (const auto& taker : takers) {
        if (!taker.open) continue;
        r.nAction = taker.action;
        Initiate(r);
        return 1;
    }
    if (DialogKept(kPriceYieldCalculatorSlot)) {
        // The initiator hands every request of this kind to the calculator.
        r.nReserved = kModePriceYieldCalculator;
        r.nRequester = kRequesterCalculator;
        Initiate(r);
        return 1;
    }
    if (DialogKept(kCloseoutOfflineSlot)) {
        r.nAction = kActionCloseoutOffline;
        Initiate(r);
        return 1;
    }
    return 0;
}
