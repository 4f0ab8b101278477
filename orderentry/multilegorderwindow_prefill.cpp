// How the multi-leg order window opens: every WM_OPEN_WINDOW carries a pooled node that the window
// copies out of and releases exactly once, whatever path the handler takes. A request (open kind 0)
// fills the first free leg of a spread or, from a combination row, both legs of a "2L" order after
// the order model has looked the legs' contracts up; the window's own inquiries come back as open
// kinds 3 (modification) and 4 (cancellation) with the fetched multi-leg order.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/multilegorderwindow.h"
#include "orders/ordertext.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

namespace {

using ordertext::Put;
using ordertext::PutWhole;
using ordertext::Text;

// These texts are both written to the form and compared with what the form holds, so the kind of
// an order and an empty field are recognised by the loaded resource text. Writing a literal
// instead of the resource would break those comparisons.
constexpr UINT kStrCoNotLoggedOn = 61260;
constexpr UINT kStrPro = 61480;
constexpr UINT kStrCli = 61481;
constexpr UINT kStrBuy = 61488;
constexpr UINT kStrSell = 61489;
constexpr UINT kStrSymbol = 61646;
constexpr UINT kStrNoDate = 61647;
constexpr UINT kStrNoQuantity = 61650;
constexpr UINT kStrNoPrice = 61651;
constexpr UINT kStrBuySpread = 61670;
constexpr UINT kStrSellSpread = 61671;
constexpr UINT kStrTwoLeg = 61672;
constexpr UINT kStrThreeLeg = 61673;
constexpr UINT kStrPriceDiff = 61674;
constexpr UINT kStrNoDecimals = 65287;
constexpr UINT kStrOrdPrc = 65339;

// A fetched order of three legs is shown as the host sends it: a spread of its first two legs.
// Modifying it would send two legs and lose the third, so only its cancellation is offered.
constexpr const char* kThreeLegNotModifiable = "A three-leg order cannot be modified; it can be cancelled.";

// Index into gApp.m_pFont, read by SetFieldFont.
constexpr int kPriceFont = 8;
// The first of three consecutive label ids for each leg. ShowRateFutureLeg reaches the other two
// as first + 1 and first + 2, so the ids of a leg must stay adjacent.
constexpr int kLegLabels[3] = {LBL_LEG1_QUOTEPRC, LBL_LEG2_QUOTEPRC, LBL_LEG3_QUOTEPRC};

std::string Str(UINT id) { return ::LoadString(id); }

// A field that still shows its placeholder text counts as empty, exactly like one with no text at
// all.
bool EmptyOr(const std::string& text, UINT id) { return text.empty() || text == Str(id); }

// A leg's columns, from its instrument field (4, 39 or 50).
constexpr int kInstrumentFields[3] = {FLD_INSTRUMENT, FLD_LEG2_INSTRUMENT, FLD_LEG3_INSTRUMENT};
// Indexed by the same leg number, 0 to 2, as kInstrumentFields, so the order of the entries must
// match across these tables.
constexpr int kSideFields[3] = {FLD_BUYSELL, FLD_LEG2_BUYSELL, FLD_LEG3_BUYSELL};
constexpr int kQuantityFields[3] = {FLD_QUANTITY, FLD_LEG2_QUANTITY, FLD_LEG3_QUANTITY};
constexpr int kPriceFields[3] = {FLD_PRICE, FLD_LEG2_PRICE, FLD_LEG3_PRICE};

// An id that is no instrument field falls back to leg 0 instead of reporting an error, so callers
// must pass one of the three listed fields.
int LegOf(int instrumentField) {
    for (int leg = 0; leg < 3; ++leg)
        if (kInstrumentFields[leg] == instrumentField) return leg;
    return 0;
}
int SideField(int leg) { return kSideFields[leg]; }
int QuantityField(int leg) { return kQuantityFields[leg]; }
int PriceField(int leg) { return kPriceFields[leg]; }

// Exchange seconds of a request's expiry text at the contracts' time of day.
int32_t ExpirySeconds(const std::string& text) {
    int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Only the first eleven characters reach the parser, so whatever follows the date is ignored.
    // The broken-down parts are required by the call but discarded here; only the seconds are
    // kept.
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(&y, &mo, &d, text.substr(0, 11).c_str(), &h, &mi, &s, nullptr));
}

// A strike text in hundredths, truncated; -1 when there is none. The windows write "-1" for a
// future's strike, which is no strike of -1.00.
int32_t StrikeHundredths(const std::string& instrument, const std::string& text) {
    // The "-1" rule holds only for names that begin with FUT. For another instrument the text "-1"
    // would go through the conversion below and give -100.
    if (text.empty() || (instrument.rfind("FUT", 0) == 0 && ordertext::Trimmed(text) == "-1")) return -1;
    // "1250.50" becomes 125050. Text that holds no number gives 0 from atof, which differs from
    // the -1 that stands for no strike.
    return static_cast<int32_t>(std::atof(text.c_str()) * 100.0);
}

// Fills the contract except its expiry, which the caller must set in lExpiryDate itself. An empty
// option type is stored as "XX".
void PutLegContract(MULTILEG_WINDOW_LEG& leg, const std::string& instrument, const std::string& symbol,
                    const std::string& strike, const std::string& optionType) {
    Put(leg.cInstrumentName, instrument);
    Put(leg.cSymbol, symbol);
    leg.lStrikePrice = StrikeHundredths(instrument, strike);
    Put(leg.cOptionType, optionType.empty() ? std::string("XX") : optionType);
}

// Turns the kind shown on the form into the number kept in lSpreadKind. A text that is none of the
// four gives -1, which BuildContracts takes as a reason to leave the stored kind alone.
int32_t KindWord(const std::string& kind) {
    if (kind == Str(kStrBuySpread)) return 0;
    if (kind == Str(kStrSellSpread)) return 1;
    if (kind == Str(kStrTwoLeg)) return 2;
    if (kind == Str(kStrThreeLeg)) return 3;
    return -1;
}

std::string FourDecimals(double value, const char* none) {
    // Written as a negated comparison so that a NaN, like zero and negative values, yields the
    // replacement text. A value of 98.5 gives "98.5000".
    if (!(value > 0)) return none;
    char text[32];
    std::snprintf(text, sizeof text, "%.4lf", value);
    return text;
}

}  // namespace

// ---- the message ----

LRESULT CMultiLegOrderWindow::PrefillOrder(WPARAM wParam, LPARAM lParam) {
    // Without a node there is nothing to copy or release, so this is the one exit that does not
    // call release.
    if (lParam == 0) return 0;
    // Copied out at once and released on every path below.
    bool released = false;
    // The flag makes a second call do nothing, so a path may call this without knowing whether the
    // node has already gone back.
    const auto release = [&] {
        if (!released) gApp.m_Utility.ReleaseMessage(lParam, 1);
        released = true;
    };
    // The low word carries the open kind and the high word the byte length of the record, which is
    // checked below before anything is copied.
    const int kind = LOWORD(wParam);
    const size_t length = HIWORD(wParam);
    const bool fetched = kind == kMultiLegOpenModification || kind == kMultiLegOpenCancellation;
    // A new order asks the rights of the window as the order window asks for its own.
    if (!fetched && gApp.m_Utility.IsFunctionAllowed(WT_MULTI_LEG_ORDER) == 0) {
        // The window slot is freed only while the frame is hidden. A request refused by a window
        // that is already on screen must not give up that window's slot.
        if (!IsFrameShown()) gApp.SetWindowFree(WT_MULTI_LEG_ORDER, 0, 1);
        release();
        return 0;
    }

    // Outside a combination row the price accepts checked numbers only. WritePrice later saves
    // this mode and puts it back around texts the mode would refuse.
    if (gApp.m_bCombinationRow == 0) {
        if (CGEdit* price = Field(FLD_PRICE)) price->SetInputMode(GEM_CHECKED_NUMBER);
        OpenField(FLD_QTYFACTOR, false);
        ShowField(FLD_QTYFACTOR, false);
    }
    const float u = gApp.m_fXFactor;
    if (CWidgetWnd* price = GetControl(FLD_PRICE)) {
        // Only the 476 units scale with the factor; the width stays at 72. A factor of 1.0 gives
        // 524 to 596, and 1.25 gives 643 to 715.
        const RECT place{static_cast<int>(476.0f * u + 48.0f), 5, static_cast<int>(476.0f * u + 120.0f), 18};
        price->MoveWindow(&place, TRUE);
    }
    if (CGEdit* symbol = Field(FLD_LEG2_SYMBOL)) symbol->SetAutoCompleteCombo(SymbolCombo(1));

    // Market 1 must be logged on for all open kinds, fetched orders included. It is the same
    // market number that is later written into the request.
    if (gApp.m_MarketSession[1].m_bActive.Load() != 1) {
        CUtility::ShowMessageBox(this, kStrCoNotLoggedOn, MB_ICONWARNING, 0);
        if (!IsFrameShown()) gApp.SetWindowFree(WT_MULTI_LEG_ORDER, 0, 1);
        release();
        return 0;
    }

    const void* data = nullptr;
    // The two kinds carry different records, so the minimum length follows from the kind in the
    // message.
    const size_t needed = fetched ? sizeof(MULTILEG_ORDER_REC) : sizeof(ORDER_ACTION_REQUEST);
    // A record shorter than its kind's opens nothing.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < needed) {
        if (!IsFrameShown()) gApp.SetWindowFree(WT_MULTI_LEG_ORDER, 0, 1);
        release();
        return 0;
    }

    if (fetched) {
        MULTILEG_ORDER_REC row{};
        // The record is copied before release because data points into the pooled node. After
        // release only the local copy may be used, and the form work below runs without holding
        // the node.
        std::memcpy(&row, data, sizeof row);
        release();
        OpenFetchedOrder(row, kind == kMultiLegOpenModification);
    } else {
        ORDER_ACTION_REQUEST request{};
        // Same order as for a fetched order: copy, release, then open.
        std::memcpy(&request, data, sizeof request);
        release();
        OpenNewMultiLegOrder(request);
    }

    // Runs after either opening, since it reads the account and participant back from the fields
    // that the opening has filled.
    SetLastAccount(FieldText(FLD_ACCOUNT), FieldText(FLD_PARTICIPANT));
    if (CWidgetWnd* point = GetLabel(LBL_PRICEPOINT)) {
        point->EnableWindow(FALSE);
        point->ShowWindow(SW_HIDE);
    }
    // Hidden and closed after the form has been set up, whichever kind was opened.
    for (int field : {FLD_PRICEDEC, FLD_PRICEMODE, FLD_YIELD}) {
        OpenField(field, false);
        ShowField(field, false);
    }
    if (CGEdit* price = Field(FLD_PRICE)) price->SetDecimalDigits(7, 2);
    // The result says that the message was handled, not that an order is ready: it is also 1 when
    // the contract lookup failed and only an error message is shown.
    return 1;
}

// Drops what an earlier order left, loads the row, sets the mode and then shows the form.
// m_pOrderInfo has to be reset first, because LoadOrderRow builds the account details only when
// that pointer is null.
void CMultiLegOrderWindow::OpenFetchedOrder(const MULTILEG_ORDER_REC& row, bool modification) {
    // The host sends every fetched order as a spread; a third leg would be lost by a modification.
    const bool threeLegs = !Text(row.Legs[2].cInstrumentName).empty();
    m_bFetched = 1;
    m_pOrderInfo.reset();
    m_pOrder = std::make_unique<COrderFO>();
    m_pFetchedRow.reset();
    LoadOrderRow(row);
    const int32_t mode = modification ? kMultiLegModeModify : kMultiLegModeCancel;
    SetOrderMode(mode);
    // The action is noted in the window's own copy, which exists only since LoadOrderRow; the row
    // passed in stays unchanged.
    m_pFetchedRow->lAction = mode;
    if (modification && threeLegs) {
        // Tested after loading, because the refusal still displays the order from m_pFetchedRow.
        RefuseThreeLegModification();
        return;
    }
    if (modification) {
        ShowModification(*m_pFetchedRow);
    } else {
        ShowCancellation(*m_pFetchedRow);
        SetFocus();
    }
}

void CMultiLegOrderWindow::RefuseThreeLegModification() {
    // Shown as for a cancellation, every field locked, but nothing is offered to send.
    ShowCancellation(*m_pFetchedRow);
    // Cleared only now, since ShowCancellation was reading this row through a reference. From here
    // on m_pFetchedRow is null, so code that uses it must check.
    m_pFetchedRow.reset();
    m_bFetched = 0;
    // Must follow ShowCancellation, which leaves the state at 0.
    m_nState = 2;
    ShowMessage(kThreeLegNotModifiable, -1);
}

// Copies the request, sets up the contract record and the current leg, looks the legs up and only
// then fills the form. The mode has to be set before the contracts are built, because
// BuildContracts reads it to decide whether the form needs a reset.
void CMultiLegOrderWindow::OpenNewMultiLegOrder(const ORDER_ACTION_REQUEST& request) {
    m_pRequest.reset();
    CopyRequest(request);
    // Overrides whatever market the request named, so FillLegFromRequest later uses entry 1 of
    // m_ClientDetail.
    m_pRequest->nMarket = 1;
    SetOrderMode(kMultiLegModeNew);
    const bool combinationRow = gApp.m_bCombinationRow == 1;
    if (combinationRow)
        BuildTwoLegContracts(*m_pRequest);
    else
        BuildSpreadContracts(*m_pRequest);
    m_pOrder = std::make_unique<COrderFO>();
    const std::string expiry = Text(m_pRequest->cExpiryDate);
    // A request without an expiry date skips the lookup and counts as a success. Otherwise the
    // lookup gets the contract record and m_nCurrentLeg, both prepared by the build step just
    // above.
    const int code = EmptyOr(expiry, kStrNoDate) ? 0 : m_pOrder->LoadMultiLegLegs(&m_ContractRecord, m_nCurrentLeg);
    if (code == 0) {
        if (combinationRow)
            ShowTwoLegOrder(*m_pRequest);
        else
            ShowSpreadOrder(*m_pRequest);
        m_bFetched = 0;
        return;
    }
    // The lookup failed: the frame is shown, but the request is not written into the leg fields.
    // The kind gets the focus and the error text is displayed.
    ShowAndFocusFrame();
    if (CWidgetWnd* kindField = GetControl(FLD_MLKIND)) {
        kindField->SetFocus();
        // The range 0 to -1 selects the whole text of the edit field.
        kindField->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }
    m_nState = 0;
    UpdateStatusLine();
    Invalidate();
    // Set after the status line has been updated with state 0, so the window ends in state 2 with
    // the message, as it does after a refused modification.
    m_nState = 2;
    std::string text;
    int field = -1;
    m_pOrder->GetErrorText(text, &field);
    ShowMessage(text, code);
}

// ---- shared steps ----

bool CMultiLegOrderWindow::IsFrameShown() const {
    // A missing frame counts as not shown, so callers treat it like a window that is being opened
    // for the first time.
    CMDIChild* frame = GetFrame();
    return frame != nullptr && frame->IsWindowVisible();
}

void CMultiLegOrderWindow::ShowAndFocusFrame() {
    if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
        frame->SetFocus();
    }
}

// Leg one is judged by its symbol field alone; the other columns may hold text and the leg still
// counts as empty.
bool CMultiLegOrderWindow::LegOneEmpty() const { return EmptyOr(FieldText(FLD_SYMBOL), kStrSymbol); }

int CMultiLegOrderWindow::ResetForNewOrder() {
    // The steps run in this order and stop at the first that returns 0, so a later step never runs
    // on a form whose earlier reset failed.
    if (ResetForm() == 0 || ResetLegRows() == 0 || LayoutLegOne() == 0) return 0;
    return 1;
}

void CMultiLegOrderWindow::SetKindColours(bool sell) {
    SetFormColours(sell ? kMultiLegSellBackground : kMultiLegBuyBackground, kMultiLegLightText);
}

// The multi-leg order mode, and the base's opening kind in the base's own meaning of it.
void CMultiLegOrderWindow::SetOrderMode(int32_t mode) {
    // Three places hold the mode and are changed together here. The base class value differs:
    // modification is 1, cancellation 2 and everything else 0.
    m_nOrderMode = mode;
    m_OrderRecord.lAction = mode;
    m_nOpeningKind = mode == kMultiLegModeModify ? 1 : mode == kMultiLegModeCancel ? 2 : 0;
}

// A control that does not exist counts as closed. A closed symbol field is how the new-order paths
// notice that an earlier order left the form locked.
bool CMultiLegOrderWindow::IsFieldOpen(int field) const {
    CWidgetWnd* c = GetControl(field);
    return c != nullptr && c->IsWindowEnabled() != 0;
}

void CMultiLegOrderWindow::SetFieldFont(int field, int font) {
    CWidgetWnd* c = GetControl(field);
    // An empty font slot leaves the field's present font in place.
    if (c != nullptr && gApp.m_pFont[static_cast<size_t>(font)] != nullptr) c->SetFont(*gApp.m_pFont[static_cast<size_t>(font)], TRUE);
}

void CMultiLegOrderWindow::SetupSpreadBySide(int16_t side) {
    // Only 2 means sell. Any other value, 0 included, sets up a buy spread.
    const bool sell = side == 2;
    SelectEditItem(FLD_MLKIND, Str(sell ? kStrSellSpread : kStrBuySpread), 1, 0);
    if (sell)
        SetupSellSpread();
    else
        SetupBuySpread();
    SetKindColours(sell);
}

// Reads the kind back from the form instead of the request, so it is right even when filling the
// leg has changed the kind. Texts other than the two spreads get the combination colours.
void CMultiLegOrderWindow::ApplyColoursOfKind() {
    const std::string kind = FieldText(FLD_MLKIND);
    if (kind == Str(kStrBuySpread) || kind == Str(kStrSellSpread)) {
        SetKindColours(kind == Str(kStrSellSpread));
    } else {
        SetCombinationColours();
    }
}

// The reset and kind of a new order's form, as a spread or as a combination row's "2L".
void CMultiLegOrderWindow::ResetAndSetUpKind(const ORDER_ACTION_REQUEST& request, bool twoLeg) {
    ResetForNewOrder();
    if (twoLeg) {
        FillTwoLegOnlyKindList(FLD_MLKIND);
        SelectEditItem(FLD_MLKIND, Str(kStrTwoLeg), 1, 0);
        SetupTwoLeg();
    } else {
        SetupSpreadBySide(request.nSide);
    }
    // Comes after the reset and the kind setup so that neither works on a leg two that is already
    // filled. A request without a second instrument skips it.
    if (!Text(request.cLeg2Instrument).empty()) FillLegTwoFromRequest(request);
}

// ---- the contract record of a request ----

void CMultiLegOrderWindow::BuildContracts(ORDER_ACTION_REQUEST& request, bool twoLeg) {
    // Two cases need a fresh form: a hidden window with nothing in leg one, and a new order
    // arriving on a form whose symbol field is closed. This has to come first because the leg
    // choice and the kind below are read from the form.
    if (!IsFrameShown() && LegOneEmpty()) ResetAndSetUpKind(request, twoLeg);
    if (m_nOrderMode == kMultiLegModeNew && !IsFieldOpen(FLD_SYMBOL)) ResetAndSetUpKind(request, twoLeg);

    const bool secondContract = !Text(request.cLeg2Instrument).empty();
    if (LegOneEmpty()) {
        // An empty form starts at leg one. A request that names a second contract also starts
        // there and replaces what was entered. Any other request goes to the next free leg: with
        // leg one filled and leg two still showing its placeholder, m_nCurrentLeg becomes 1.
        m_nCurrentLeg = 0;
    } else if (secondContract) {
        m_nCurrentLeg = 0;
        ResetAndSetUpKind(request, twoLeg);
    } else {
        // Leg one is already on the form, so its instrument, symbol and expiry are carried back
        // into the record for the lookup, which covers the legs up to the current one.
        MULTILEG_WINDOW_LEG& first = m_ContractRecord.Legs[0];
        Put(first.cInstrumentName, FieldText(FLD_INSTRUMENT));
        Put(first.cSymbol, FieldText(FLD_SYMBOL));
        first.lExpiryDate = ExpirySeconds(FieldText(FLD_EXPIRY));
        if (EmptyOr(FieldText(FLD_LEG2_SYMBOL), kStrSymbol))
            m_nCurrentLeg = 1;
        else if (IsFieldOpen(FLD_LEG3_SYMBOL))
            m_nCurrentLeg = 2;
    }

    // This text is the two placeholders joined by a point, that is, a price nobody entered. On an
    // empty first leg it becomes the price difference text; on leg two it becomes empty.
    if (!twoLeg && Text(request.cPrice) == Str(kStrNoPrice) + "." + Str(kStrNoDecimals)) {
        if (m_nCurrentLeg == 0)
            Put(request.cPrice, LegOneEmpty() ? Str(kStrPriceDiff) : std::string());
        else if (m_nCurrentLeg == 1)
            Put(request.cPrice, std::string());
    }

    const int32_t kindWord = KindWord(FieldText(FLD_MLKIND));
    // An unknown kind gives -1 and keeps the number already in the record.
    if (kindWord >= 0) m_ContractRecord.lSpreadKind = kindWord;

    if (twoLeg) {
        // The legs of a "2L" order take opposite sides: side 1 gives buy and sell, any other value
        // sell and buy. FillLegFromRequest reads these fields to choose quantity and price, so
        // they must be set before it runs.
        const bool buy = request.nSide == 1;
        SetFieldText(FLD_BUYSELL, Str(buy ? kStrBuy : kStrSell));
        SetFieldText(FLD_LEG2_BUYSELL, Str(buy ? kStrSell : kStrBuy));
    }

    // The index is clamped to 0 to 2. When leg two is taken and leg three is closed, the branch
    // above leaves m_nCurrentLeg at its earlier value.
    MULTILEG_WINDOW_LEG& leg = m_ContractRecord.Legs[m_nCurrentLeg < 0 ? 0 : m_nCurrentLeg > 2 ? 2 : m_nCurrentLeg];
    PutLegContract(leg, Text(request.cInstrument), Text(request.cSymbol), Text(request.cStrikePrice),
                   Text(request.cOptionType));
    leg.lExpiryDate = ExpirySeconds(Text(request.cExpiryDate));

    if (secondContract) {
        // Cannot overwrite the leg written just above, because m_nCurrentLeg is 0 whenever the
        // request has a second contract.
        MULTILEG_WINDOW_LEG& second = m_ContractRecord.Legs[1];
        PutLegContract(second, Text(request.cLeg2Instrument), Text(request.cLeg2Symbol), Text(request.cLeg2StrikePrice),
                       Text(request.cLeg2OptionType));
        // The record describes the whole contract, though only the legs up to the current one are checked.
        second.lExpiryDate = ExpirySeconds(Text(request.cLeg2ExpiryDate));
    }
}

void CMultiLegOrderWindow::BuildTwoLegContracts(ORDER_ACTION_REQUEST& request) { BuildContracts(request, true); }

void CMultiLegOrderWindow::BuildSpreadContracts(ORDER_ACTION_REQUEST& request) { BuildContracts(request, false); }

// ---- a request on the form ----

int CMultiLegOrderWindow::ShowTwoLegOrder(ORDER_ACTION_REQUEST& request) {
    // The leg is filled before the frame is shown, so a request that cannot be filled leaves
    // through OnEscape without being brought up here.
    if (FillLegFromRequest() == 0) {
        OnEscape();
        return 0;
    }
    ShowAndFocusFrame();
    // With the kind locked the user goes straight to entry: the price when a cross currency is
    // set, otherwise the quantity.
    if (request.lLegsOrFocus == 2 || request.lLegsOrFocus == 3) {
        OpenField(FLD_MLKIND, false);
        if (CWidgetWnd* c = GetControl(gApp.m_nCrossCurrency != 0 ? FLD_PRICE : FLD_QUANTITY)) c->SetFocus();
    }
    // Set for every order from a combination row, whereas a spread gets it only when
    // lCombinationRow is 2 or 3.
    SetChecked(FLD_IOC, true);
    m_nState = 0;
    UpdateStatusLine();
    SetFieldFont(FLD_PRICE, kPriceFont);
    Invalidate();
    SetFieldText(FLD_REMARKS, std::string());
    OpenField(FLD_REMARKS, false);
    // Sides, covers and contracts of both legs stay as the row gave them.
    for (int field = FLD_BUYSELL; field <= FLD_OPTTYPE; ++field) OpenField(field, false);
    for (int field = FLD_LEG2_BUYSELL; field <= FLD_LEG2_OPTTYPE; ++field) OpenField(field, false);
    return 1;
}

int CMultiLegOrderWindow::ShowSpreadOrder(ORDER_ACTION_REQUEST& request) {
    // BuildContracts does not write leg one's fields, so a newly opened window still meets this
    // test and is set up again here. This time an active option chain selects the "2L" kind
    // instead of a spread.
    if (!IsFrameShown() && LegOneEmpty()) {
        ResetForNewOrder();
        if (gApp.IsOptionChainActive()) {
            SelectEditItem(FLD_MLKIND, Str(kStrTwoLeg), 1, 0);
            SetupTwoLeg();
        } else {
            SetupSpreadBySide(request.nSide);
        }
        if (!Text(request.cLeg2Instrument).empty()) FillLegTwoFromRequest(request);
    }
    if (m_nOrderMode == kMultiLegModeNew && !IsFieldOpen(FLD_SYMBOL)) {
        ResetForNewOrder();
        SetupBuySpread();
    }
    if (FillLegFromRequest() == 0) {
        OnEscape();
        return 0;
    }
    ShowAndFocusFrame();
    // The first focus target. It moves on below when the kind is locked, because a disabled
    // control cannot take input.
    if (CWidgetWnd* c = GetControl(FLD_MLKIND)) c->SetFocus();
    // Follows the fill, which may have reset the form to another kind.
    ApplyColoursOfKind();
    if (request.lLegsOrFocus == 2 || request.lLegsOrFocus == 3) {
        OpenField(FLD_MLKIND, false);
        // With a fixed default quantity there is nothing to enter there, so the price gets the
        // focus.
        if (CWidgetWnd* c = GetControl(HasFixedDefaultQuantity() ? FLD_PRICE : FLD_QUANTITY)) c->SetFocus();
    }
    if (request.lCombinationRow == 2 || request.lCombinationRow == 3) SetChecked(FLD_IOC, true);
    m_nState = 0;
    UpdateStatusLine();
    SetFieldFont(FLD_PRICE, kPriceFont);
    Invalidate();
    SetFieldText(FLD_REMARKS, std::string());
    OpenField(FLD_REMARKS, false);
    return 1;
}

// ---- the first free leg ----

int CMultiLegOrderWindow::FillLegFromRequest() {
    // Returns 0 when there is no request, when the form reset fails or when the instrument check
    // refuses; both callers then call OnEscape.
    if (m_pRequest == nullptr) return 0;
    ORDER_ACTION_REQUEST& r = *m_pRequest;

    // Values other than 1 and 2 leave the account type on the form as it is.
    if (r.nAccountKind == 1 || r.nAccountKind == 2) {
        const std::string kindText = Str(r.nAccountKind == 1 ? kStrPro : kStrCli);
        SelectEditItem(FLD_PROCLI, kindText, 1, 1);
        if (r.nAccountKind == 1)
            ApplyProAccountType(FLD_PROCLI);
        else
            ApplyClientAccountType(FLD_PROCLI);
    }
    // The length is bounded by the array, so an account that fills every character without a
    // terminator is still read within it.
    const std::string account(r.cAccount, strnlen(r.cAccount, sizeof r.cAccount));
    SetFieldText(FLD_ACCOUNT, account.empty() ? std::string(kNoAccount) : account);
    const CLIENT_DETAIL& last = gApp.m_ClientDetail[r.nMarket == 0 ? 0 : 1];
    // The stored client detail is preferred. Otherwise the participant is looked up by account,
    // and an empty answer leaves the field unchanged.
    if (last.a == 1 && !Text(last.t2).empty()) {
        SetFieldText(FLD_PARTICIPANT, Text(last.t2));
    } else {
        const std::string participant = GetClientParticipant(account);
        if (!participant.empty()) SetFieldText(FLD_PARTICIPANT, participant);
    }
    if (!Text(r.cRemarks).empty()) SetFieldText(FLD_REMARKS, Text(r.cRemarks));

    // Leg two is the default, leg one is used while it is empty, and leg three only when leg two
    // is filled and leg three is open. With leg two filled and leg three closed, leg two is
    // therefore written again.
    int target = FLD_LEG2_INSTRUMENT;
    if (LegOneEmpty())
        target = FLD_INSTRUMENT;
    else if (!EmptyOr(FieldText(FLD_LEG2_SYMBOL), kStrSymbol) && IsFieldOpen(FLD_LEG3_SYMBOL))
        target = FLD_LEG3_INSTRUMENT;
    const int leg = LegOf(target);

    const std::string instrument = Text(r.cInstrument);
    ldb_instrument_info info{};
    char name[8] = {};
    Put(name, instrument);
    // A missing database or a failed lookup gives 0, which the test below treats like an
    // instrument that is no derivative.
    const int code = gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(name, &info) == 0 ? info.iInstrumentNumber : 0;
    const std::string kind = FieldText(FLD_MLKIND);
    const bool spread = kind == Str(kStrBuySpread) || kind == Str(kStrSellSpread);
    const bool twoLeg = kind == Str(kStrTwoLeg);
    const bool threeLeg = kind == Str(kStrThreeLeg);

    // The instrument number decides the path: up to 200 no derivative, 201 to 1000 a future, above
    // 1000 an option with strike and option type.
    if (code < 201) {
        // Not a derivative: an empty spread form by the request's side.
        if (ResetForNewOrder() == 0) return 0;
        SetupSpreadBySide(r.nSide);
        RepaintForm();
    } else {
        if (CheckRequestInstrument() == 0) return 0;
        SelectEditItem(target, instrument, 1, 0);
        if (code <= 1000) {
            ShowFuturesContract(target);
            // The columns lie at fixed offsets from the instrument: 1 symbol, 3 expiry, 4 strike,
            // 5 option type. For leg two, whose instrument is field 39, the expiry is field 42 and
            // the symbol field 40.
            SetFieldText(target + 3, Text(r.cExpiryDate));
        } else {
            ShowOptionContract(target);
            SetFieldText(target + 3, Text(r.cExpiryDate));
            SetFieldText(target + 4, Text(r.cStrikePrice));
            SetFieldText(target + 5, Text(r.cOptionType));
        }
        SetFieldText(target + 1, Text(r.cSymbol));

        const bool combinationRow = gApp.m_bCombinationRow == 1;
        // Picks by the side shown on the form: a buy leg takes the request's first quantity and
        // price, any other leg the second. The lengths are bounded because the arrays may have no
        // terminator.
        const auto bySide = [&](int sideLeg, const char* own, const char* other, size_t ownSize, size_t otherSize) {
            return FieldText(SideField(sideLeg)) == Str(kStrBuy) ? std::string(own, strnlen(own, ownSize))
                                                                 : std::string(other, strnlen(other, otherSize));
        };
        const std::string quantity = bySide(leg, r.cQuantity, r.cLeg2Quantity, sizeof r.cQuantity, sizeof r.cLeg2Quantity);
        const std::string price = bySide(leg, r.cPrice, r.cLeg2Price, sizeof r.cPrice, sizeof r.cLeg2Price);

        if (spread && leg == 0) {
            // The request's quantity is used only from these sources; otherwise the placeholder is
            // shown. A later leg of a spread gets neither quantity nor price here, since a spread
            // is entered with one of each.
            const bool fromRow = CUtility::GetMarketWatchSelection() == 5 || r.nRequester == kRequesterDepth ||
                                 r.nRequester == kRequesterTBillDepth || HasFixedDefaultQuantity();
            SetFieldText(FLD_QUANTITY, fromRow ? quantity : Str(kStrNoQuantity));
            if ((r.nRequester == kRequesterDepth || r.nRequester == kRequesterTBillDepth) && price != Str(kStrPriceDiff))
                WritePrice(FLD_PRICE, price);
        } else if (twoLeg || threeLeg) {
            SetFieldText(QuantityField(leg), quantity);
            if (leg == 0) {
                WritePrice(FLD_PRICE, price);
                if (twoLeg && combinationRow) {
                    // For a combination row the choice by side is replaced by the row's own order.
                    // With leg one on the sell side, bySide had picked cLeg2Quantity; leg one now
                    // gets cQuantity and leg two cLeg2Quantity.
                    SetFieldText(FLD_QUANTITY, Text(r.cQuantity));
                    SetFieldText(FLD_LEG2_QUANTITY, Text(r.cLeg2Quantity));
                }
                if (combinationRow) {
                    WritePrice(FLD_PRICE, Text(r.cPrice));
                    WritePrice(FLD_LEG2_PRICE, Text(r.cLeg2Price));
                }
            } else {
                // A later leg without a price shows the order price text instead of staying blank.
                WritePrice(PriceField(leg), price.empty() ? Str(kStrOrdPrc) : price);
            }
            // Runs after the price has been written, because it may replace that price with a
            // converted one.
            ShowRateFutureLeg(leg, instrument, price);
        }
        if (spread) SetChecked(FLD_COL, r.lColFlag == 1);
    }

    SetFieldText(FLD_REMARKS, std::string());
    OpenField(FLD_REMARKS, false);
    return 1;
}

// The interest-rate future's three price views of a combination leg; other instruments hide them.
void CMultiLegOrderWindow::ShowRateFutureLeg(int leg, const std::string& instrument, const std::string& price) {
    const int first = kLegLabels[leg];
    auto label = [this](int index, const std::string& text) {
        if (CWidgetWnd* l = GetLabel(index)) l->SetWindowText(text);
    };
    auto showLabels = [this, first](bool shown) {
        for (int i = 0; i < 3; ++i)
            if (CWidgetWnd* l = GetLabel(first + i)) l->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    if (instrument != "FUTIRT") {
        // Hides only this leg's three labels, so another leg that holds a rate future keeps its
        // own.
        showLabels(false);
        return;
    }
    OpenField(FLD_MLPRICEMODE, true);
    ShowField(FLD_MLPRICEMODE, true);
    // The last chosen price mode is applied again. "QP" keeps the quote, "YD" puts the yield into
    // the price field and any other mode the value.
    SelectEditItem(FLD_MLPRICEMODE, m_strMultiLegPriceMode, 1, 0);
    label(first, "QUOTE PRC");
    label(first + 1, "YIELD");
    label(first + 2, "VAL PRC");
    showLabels(true);
    // A quote stays as entered: its conversion comes with the legs' validation.
    if (m_strMultiLegPriceMode == "QP") return;
    const int field = PriceField(leg);
    const double quote = std::atof(price.c_str());
    CGEdit* edit = Field(field);
    // Texts such as "ORD PRC" and an empty price also come out of atof as 0, so there is nothing
    // to convert. The text needs the free mode, and the field then goes to decimal mode.
    if (quote == 0) {
        if (edit) edit->SetInputMode(GEM_FREE);
        SetFieldText(field, Str(kStrOrdPrc));
        if (edit) edit->SetInputMode(GEM_DECIMAL);
        return;
    }
    // A result that is not above zero shows the label's heading word instead of a number.
    const std::string valueText = FourDecimals(CUtility::TBillQuoteToPrice(quote), "VAL PRC");
    const std::string yieldText = FourDecimals(CUtility::TBillQuoteToYield(quote), "YIELD");
    label(first, price);
    label(first + 1, yieldText);
    label(first + 2, valueText);
    WritePrice(field, m_strMultiLegPriceMode == "YD" ? yieldText : valueText);
}

// A price field's checked mode refuses texts such as "MARKET" or "ORD PRC": written in the free
// mode, then back in its own.
void CMultiLegOrderWindow::WritePrice(int field, const std::string& text) {
    CGEdit* edit = Field(field);
    // The mode is read before it is changed so that the field gets back whichever mode it had.
    // When the field has no edit control, only the text is set.
    const int mode = edit != nullptr ? edit->GetInputMode() : GEM_FREE;
    if (edit) edit->SetInputMode(GEM_FREE);
    SetFieldText(field, text);
    if (edit) edit->SetInputMode(mode);
}

// ---- fetched orders ----

void CMultiLegOrderWindow::LoadOrderRow(const MULTILEG_ORDER_REC& row) {
    // The window keeps its own copy, so the caller's row need not outlive this call.
    m_pFetchedRow = std::make_unique<MULTILEG_ORDER_REC>(row);
    if (m_pOrderInfo == nullptr) {
        m_pOrderInfo = std::make_unique<ORDER_INFO>();
        ORDER_INFO& info = *m_pOrderInfo;
        // An own-account order, mark 2, leaves the account blank in the order details, while the
        // request below still receives it.
        Put(info.cAccountNumber, row.lClientMark == 2 ? std::string() : Text(row.cAccount));
        Put(info.cPan, Text(row.cPan));
        Put(info.cParticipant, Text(row.cParticipant));
        Put(info.cOERemarks, Text(row.cRemarks));
    }
    // Refreshed on each load, even when the order details already existed and were kept.
    m_pOrderInfo->lExtraValue = row.lExtraValue;
    m_pOrderInfo->iExtraFlag = row.iExtraFlag;

    if (m_pRequest == nullptr) m_pRequest = std::make_unique<ORDER_ACTION_REQUEST>();
    ORDER_ACTION_REQUEST& r = *m_pRequest;
    // Clears the whole request first, so fields the row does not supply cannot keep values from an
    // earlier request.
    r = ORDER_ACTION_REQUEST{};
    // The side of a spread is taken from its second leg: a second leg marked 2 makes
    // ResetForFetchedOrder set up a sell spread.
    r.nSide = static_cast<int16_t>(row.Legs[1].lBuySell);
    // For a fetched order this field carries the spread kind, 0 to 3 as in KindWord.
    r.nAction = static_cast<int16_t>(row.lSpreadKind);
    r.dOrderNumber = row.dOrderNumber;
    r.nRequester = static_cast<int16_t>(m_nOrderMode);
    r.nMarket = 1;
    const MULTILEG_WINDOW_LEG& first = row.Legs[0];
    Put(r.cInstrument, Text(first.cInstrumentName));
    Put(r.cSymbol, Text(first.cSymbol));
    Put(r.cSeries, "XX");
    char date[16] = {};
    CUtility::FormatDateTime(first.lExpiryDate, date, nullptr);
    Put(r.cExpiryDate, date);
    char strike[32] = {};
    CUtility::FormatPriceField(first.lStrikePrice, strike, 2, 1);
    Put(r.cStrikePrice, strike);
    Put(r.cOptionType, Text(first.cOptionType));
    // The row counts 1 client and 2 own account; the request 1 own account and 2 client.
    r.nAccountKind = row.lClientMark == 2 ? 1 : row.lClientMark == 1 ? 2 : 0;
    PutWhole(r.cAccount, Text(row.cAccount));
    Put(r.cRemarks, Text(row.cRemarks));
}

void CMultiLegOrderWindow::ResetForFetchedOrder() {
    // A visible window keeps its form, and the caller then writes the order over it. Only a hidden
    // one is reset, with a buy spread when there is no request.
    if (IsFrameShown()) return;
    ResetForNewOrder();
    SetupSpreadBySide(m_pRequest != nullptr && m_pRequest->nSide == 2 ? 2 : 1);
    RepaintForm();
}

// Fills the form first, then locks what identifies the order and opens what may change: quantity,
// price and the two order conditions.
int CMultiLegOrderWindow::ShowModification(const MULTILEG_ORDER_REC& row) {
    ResetForFetchedOrder();
    FillFormFromOrder(row);
    // Contracts, sides and the kind of every leg stay as the order has them.
    for (int leg = 0; leg < 3; ++leg) {
        OpenField(SideField(leg), false);
        // The six fields from the instrument to the option type, for example 50 to 55 for leg
        // three.
        for (int field = kInstrumentFields[leg]; field <= kInstrumentFields[leg] + 5; ++field) OpenField(field, false);
    }
    OpenField(FLD_MLKIND, false);
    OpenField(FLD_IOC, true);
    // The field is shown for the two spread kinds only, and even there it is closed to changes.
    if (row.lSpreadKind == 0 || row.lSpreadKind == 1) {
        ShowField(FLD_COL, true);
        OpenField(FLD_COL, false);
    }
    OpenField(FLD_AON, true);
    for (int field : {FLD_PROCLI, FLD_ACCOUNT, FLD_PARTICIPANT}) OpenField(field, false);
    SetFieldText(FLD_REMARKS, std::string());
    OpenField(FLD_REMARKS, false);
    OpenField(FLD_QUANTITY, true);
    OpenField(FLD_PRICE, true);
    // Leg three's quantity and price can be edited only when the order's kind is the three-leg
    // one.
    const bool threeLeg = row.lSpreadKind == 3;
    OpenField(FLD_LEG3_QUANTITY, threeLeg);
    OpenField(FLD_LEG3_PRICE, threeLeg);
    ShowAndFocusFrame();
    // Comes after the quantity has been opened and the frame shown, since a disabled or hidden
    // field could not take the focus.
    if (CWidgetWnd* c = GetControl(FLD_QUANTITY)) c->SetFocus();
    m_nState = 0;
    UpdateStatusLine();
    Invalidate();
    return 1;
}

// Also serves to display a three-leg order whose modification is refused, so it must not assume
// that a cancellation will follow.
int CMultiLegOrderWindow::ShowCancellation(const MULTILEG_ORDER_REC& row) {
    ResetForFetchedOrder();
    FillFormFromOrder(row);
    // Closes every field from 0 up to FLD_COL after the form has been filled. A field numbered
    // above FLD_COL would stay open and needs its own call.
    for (int field = 0; field <= FLD_COL; ++field) OpenField(field, false);
    SetFieldText(FLD_REMARKS, std::string());
    ShowAndFocusFrame();
    // With the fields closed, the window itself takes the keyboard focus after the frame has had
    // it.
    SetFocus();
    m_nState = 0;
    UpdateStatusLine();
    Invalidate();
    return 1;
}

