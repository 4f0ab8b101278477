// The multi-leg order window's kinds and leg defaults: what each kind ("BSP", "SSP", "2L", "3L")
// opens, closes and writes on the three leg rows and the order row, the leg-1 row laid into the
// multi-leg grid, the leg and order lists, the default texts of the multi-leg fields and what
// committing a multi-leg field does.
//
// The price fields take checked numbers (input mode 11), which would wipe a placeholder written
// into them: every placeholder is written in the free mode and the field's mode set afterwards.
#include <algorithm>
#include <cstring>
#include <string>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/multilegorderwindow.h"
#include "orders/ordertext.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

using ordertext::Text;

// String-resource ids. The window recognises a placeholder by comparing a field's text with the
// same loaded string, so the id used to write a placeholder and the id used to test for it must
// stay the same.
constexpr UINT kStrOrderPrice = 65339;
constexpr UINT kStrOrderQuantity = 61650;
constexpr UINT kStrSymbol = 61646;
constexpr UINT kStrExpiry = 61647;
constexpr UINT kStrSeries = 61648;
constexpr UINT kStrStrike = 61649;
constexpr UINT kStrPriceDiff = 61674;
constexpr UINT kStrMarket = 61667;
constexpr UINT kStrOpen = 61621;
constexpr UINT kStrCover = 61625;
constexpr UINT kStrBuy = 61488;
constexpr UINT kStrSell = 61489;
constexpr UINT kStrCol = 65414;
constexpr UINT kStrLoadError = 61439;

// Compared with the text of a leg's instrument field. A match brings up that leg's price captions
// and the shared price-mode field.
constexpr const char* kFutIrt = "FUTIRT";
constexpr const char* kFutBln = "FUTBLN";
constexpr const char* kCaptions[3] = {"QUOTE PRC", "YIELD", "VAL PRC"};
// Lower bounds of instrument numbers, both inclusive: 201 to 1000 gets the futures layout, 1001
// and up the option layout, and anything lower the series layout.
constexpr int kFirstDerivative = 201;
constexpr int kFirstOption = 1001;

// The kinds' texts by the kind word of the multi-leg record (0 BSP, 1 SSP, 2 2L, 3 3L).
constexpr UINT kKindIds[4] = {61670, 61671, 61672, 61673};

std::string Str(UINT id) { return ::LoadString(id); }

// The session test comes first, so gApp's market data is not read without a session. The index is
// not checked against the array's range.
bool Active(int market) {
    return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1;
}
// The derivatives session lets the dealer change the cover letter, resp. the open/close letter.
bool CoverMayChange() { return SessionExists() && gApp.m_MarketSession[1].m_nCoverAllowed == 1; }
bool OpenCloseMayChange() { return SessionExists() && gApp.m_MarketSession[1].m_nOpenCloseAllowed == 1; }
// When set, the quantity factor comes from the request side's text and is locked, and the two-leg
// form is painted in a buy or sell colour.
bool FromCombinationRow() { return SessionExists() && gApp.m_bCombinationRow == 1; }
bool OptionChainSource() { return SessionExists() && gApp.IsOptionChainActive() != 0; }

// Accepts a null control, so callers can pass the result of a lookup directly.
void Show(CWidgetWnd* c, bool shown) {
    if (c) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}
void SetText(CWidgetWnd* c, const std::string& text) {
    if (c) c->SetWindowText(text);
}
// The control's own visibility, whether or not the window is shown yet.
bool Shown(CWidgetWnd* c) { return c != nullptr && (c->GetStyle() & WS_VISIBLE) != 0; }

// Per leg: its instrument field, price field and first price-mode caption.
struct LEG {
    int instrument;
    int price;
    // The leg's three captions are reached as this id plus 0, 1 and 2, so their label ids must
    // stay consecutive and in the order of kCaptions.
    int firstCaption;
};
constexpr LEG kLegs[3] = {
    {FLD_INSTRUMENT, FLD_PRICE, LBL_LEG1_QUOTEPRC},
    {FLD_LEG2_INSTRUMENT, FLD_LEG2_PRICE, LBL_LEG2_QUOTEPRC},
    {FLD_LEG3_INSTRUMENT, FLD_LEG3_PRICE, LBL_LEG3_QUOTEPRC},
};

// Not the opposite of IsCombinationKind: an empty or unknown text is neither, and callers that
// branch on one of the two must decide what happens then.
bool IsSpreadKind(const std::string& kind) { return kind == Str(kKindIds[0]) || kind == Str(kKindIds[1]); }
bool IsCombinationKind(const std::string& kind) { return kind == Str(kKindIds[2]) || kind == Str(kKindIds[3]); }

// ---- small steps of the set-ups ----

// A text into a field in the free mode, then the field in the mode given: a checked-number field
// would otherwise wipe a placeholder as it is written.
void WriteCheckedText(CMultiLegOrderWindow& w, int field, const std::string& text, int mode) {
    w.SetEditInputMode(field, GEM_FREE);
    w.SetFieldText(field, text);
    w.SetEditInputMode(field, mode);
}

void WriteKeepingMode(CMultiLegOrderWindow& w, int field, const std::string& text) {
    // The mode has to be read before the write, because WriteCheckedText switches the field to the
    // free mode first. A field that is no edit control is treated as being in the free mode.
    const CGEdit* edit = w.Field(field);
    WriteCheckedText(w, field, text, edit != nullptr ? edit->GetInputMode() : GEM_FREE);
}

// The fixed default quantity of the derivatives market, or "ORD QTY".
std::string DefaultLegQuantity() { return COrderWindow::GetDefaultQuantityText(); }

// The cover column selects "U" and the open/close column "O", each open only where the
// derivatives session lets the dealer change the letter. The form's cover columns hold no "U":
// the selection finds nothing and only the enabling shows.
void ApplyCoverAndOpenClose(CMultiLegOrderWindow& w, int coverField, int openCloseField) {
    // The selections are made before the locks, and whatever the session allows, so a column the
    // dealer may not change still gets its default letter.
    w.SelectEditItem(coverField, Str(kStrCover), 1, 0);
    w.OpenField(coverField, CoverMayChange());
    w.SelectEditItem(openCloseField, Str(kStrOpen), 1, 0);
    w.OpenField(openCloseField, OpenCloseMayChange());
}

// Hiding also empties the captions, so their texts have to be written again when the leg is shown.
void ShowLegCaptions(CMultiLegOrderWindow& w, int firstCaption, bool shown) {
    for (int i = 0; i < 3; ++i) {
        CWidgetWnd* label = w.GetLabel(firstCaption + i);
        SetText(label, shown ? kCaptions[i] : "");
        Show(label, shown);
    }
}

void HideLegCaptions(CMultiLegOrderWindow& w) {
    for (const LEG& leg : kLegs) ShowLegCaptions(w, leg.firstCaption, false);
}

// The leg-3 row closed: side, cover and open/close hidden (the side only with hideSide), the
// contract, quantity and price emptied and locked where they are.
void LockLegThreeRow(CMultiLegOrderWindow& w, bool hideSide) {
    // Emptying the side and instrument lists means that a set-up which reopens this row has to
    // fill them again, as SetupThreeLeg does.
    w.ClearEditItems(FLD_LEG3_BUYSELL);
    w.OpenField(FLD_LEG3_BUYSELL, false);
    // The two-leg set-up leaves the side visible but locked; the spreads hide it.
    if (hideSide) w.ShowField(FLD_LEG3_BUYSELL, false);
    // This call may enable both columns, but they are hidden straight afterwards.
    ApplyCoverAndOpenClose(w, FLD_LEG3_ORDERTYPE, FLD_LEG3_OPENCLOSE);
    w.ShowField(FLD_LEG3_ORDERTYPE, false);
    w.ShowField(FLD_LEG3_OPENCLOSE, false);
    w.ClearEditItems(FLD_LEG3_INSTRUMENT);
    w.OpenField(FLD_LEG3_INSTRUMENT, false);
    for (int f : {FLD_LEG3_SYMBOL, FLD_LEG3_EXPIRY, FLD_LEG3_STRIKE, FLD_LEG3_OPTTYPE, FLD_LEG3_QUANTITY,
                  FLD_LEG3_PRICE}) {
        WriteKeepingMode(w, f, std::string());
        w.OpenField(f, false);
    }
}

void ShowPriceModeField(CMultiLegOrderWindow& w) {
    w.OpenField(FLD_MLPRICEMODE, true);
    w.ShowField(FLD_MLPRICEMODE, true);
    // Reselects the window's current price mode instead of falling back to the first entry of the
    // list.
    w.SelectEditItem(FLD_MLPRICEMODE, w.GetMultiLegPriceMode(), 1, 0);
}

void PaintKind(CMultiLegOrderWindow& w, COLORREF form, COLORREF text) {
    // The colours must be in place before the repaint, which would otherwise draw the previous
    // kind's.
    w.SetFormColours(form, text);
    w.RepaintForm();
}

void PaintCombination(CMultiLegOrderWindow& w) {
    w.SetCombinationColours();
    w.RepaintForm();
}

}  // namespace

// ---- the kind set-ups ----

void CMultiLegOrderWindow::ApplyPriceSignRule(bool spread) {
    // A spread's price is a difference between two legs and can be below zero, while a leg's own
    // price cannot. Each kind set-up has to state its rule, or the previous kind's would stay in
    // force.
    if (CGEdit* price = Field(FLD_PRICE)) price->SetSignAllowed(spread);
}

// Rebuilds the form for two independently priced legs. It reads the instruments already in legs 1
// and 2 but does not choose them, resets leg 1's price and quantity on each run, and closes leg 3.
// SetupThreeLeg starts from this state.
void CMultiLegOrderWindow::SetupTwoLeg() {
    ApplyPriceSignRule(false);
    // Buy against sell is only the starting choice here: both sides stay open, unlike in a spread,
    // where the kind fixes them.
    SelectEditItem(FLD_BUYSELL, Str(kStrBuy), 1, 0);
    OpenField(FLD_BUYSELL, true);
    ApplyCoverAndOpenClose(*this, FLD_ORDERTYPE, FLD_OPENCLOSE);
    WriteCheckedText(*this, FLD_PRICE, Str(kStrOrderPrice), GEM_CHECKED_NUMBER);
    SetFieldText(FLD_QUANTITY, DefaultLegQuantity());
    const bool leg1Irt = FieldText(FLD_INSTRUMENT) == kFutIrt;
    ShowLegCaptions(*this, LBL_LEG1_QUOTEPRC, leg1Irt);

    SelectEditItem(FLD_LEG2_BUYSELL, Str(kStrSell), 1, 0);
    OpenField(FLD_LEG2_BUYSELL, true);
    ApplyCoverAndOpenClose(*this, FLD_LEG2_ORDERTYPE, FLD_LEG2_OPENCLOSE);
    // A leg-2 quantity the dealer entered keeps its price too.
    const std::string leg2Quantity = FieldText(FLD_LEG2_QUANTITY);
    // Empty counts as not entered because the spread set-up blanks this field, so going from "BSP"
    // to "2L" brings the defaults back. With 5 already typed, going from "2L" to "3L" keeps both
    // the 5 and the leg's price, while leg 1 is still reset.
    if (leg2Quantity.empty() || leg2Quantity == Str(kStrOrderQuantity)) {
        SetFieldText(FLD_LEG2_QUANTITY, DefaultLegQuantity());
        WriteCheckedText(*this, FLD_LEG2_PRICE, Str(kStrOrderPrice), GEM_CHECKED_NUMBER);
    }
    // A spread locks both fields, so they are reopened even when their contents were kept.
    for (int f : {FLD_LEG2_QUANTITY, FLD_LEG2_PRICE}) {
        OpenField(f, true);
        ShowField(f, true);
    }
    const bool leg2Irt = FieldText(FLD_LEG2_INSTRUMENT) == kFutIrt;
    ShowLegCaptions(*this, LBL_LEG2_QUOTEPRC, leg2Irt);

    SetText(GetLabel(LBL_LEG3), std::string());
    Show(GetLabel(LBL_LEG3), false);
    ShowLegCaptions(*this, LBL_LEG3_QUOTEPRC, false);
    // Runs for "3L" as well; SetupThreeLeg undoes it afterwards.
    LockLegThreeRow(*this, false);

    // A combination is fixed to IOC: the box is ticked and locked, and AON is left to the dealer.
    // SetupBuySpread unlocks it again.
    SetChecked(FLD_IOC, true);
    OpenField(FLD_IOC, false);
    SetChecked(FLD_AON, false);
    OpenField(FLD_AON, true);

    // Without a request the side is 0, which selects the sell colour below if the combination row
    // is active.
    const int side = m_pRequest != nullptr ? m_pRequest->nSide : 0;
    if (FromCombinationRow()) {
        // ComputeLegTwoQuantity multiplies leg 1's quantity by this text: a factor of 1.5 and a
        // quantity of 10 give 15 for leg 2. The field is locked so that the dealer cannot alter
        // the ratio.
        SetFieldText(FLD_QTYFACTOR, CUtility::GetMarketWatchValueText(static_cast<int16_t>(side)));
        OpenField(FLD_QTYFACTOR, false);
        ShowField(FLD_QTYFACTOR, true);
    }
    // One such leg is enough, since the legs share a single price mode. Nothing is hidden here
    // when neither leg qualifies; ShowLegPriceModeCaptions and SetupBuySpread do that.
    if (leg1Irt || leg2Irt) ShowPriceModeField(*this);

    if (!FromCombinationRow())
        PaintCombination(*this);
    else
        PaintKind(*this, side == 1 ? kMultiLegBuyBackground : kMultiLegSellBackground, kMultiLegLightText);

    // The COL box belongs to the spreads, which write its caption again when they show it.
    SetText(GetControl(FLD_COL), std::string());
    ShowField(FLD_COL, false);
}

void CMultiLegOrderWindow::SetupThreeLeg() {
    // Must come first: it empties and locks the leg-3 row, so anything done to that row earlier
    // would be lost.
    SetupTwoLeg();

    SetText(GetLabel(LBL_LEG3), "LEG 3");
    Show(GetLabel(LBL_LEG3), true);
    // The list was emptied with the row, and a selection needs its items.
    FillSideList(FLD_LEG3_BUYSELL);
    SelectEditItem(FLD_LEG3_BUYSELL, Str(kStrSell), 1, 0);
    OpenField(FLD_LEG3_BUYSELL, true);
    ShowField(FLD_LEG3_BUYSELL, true);
    ApplyCoverAndOpenClose(*this, FLD_LEG3_ORDERTYPE, FLD_LEG3_OPENCLOSE);
    ShowField(FLD_LEG3_ORDERTYPE, true);
    ShowField(FLD_LEG3_OPENCLOSE, true);

    FillLegInstrumentList(FLD_LEG3_INSTRUMENT);
    SelectEditItem(FLD_LEG3_INSTRUMENT, kFutBln, 1, 0);
    OpenField(FLD_LEG3_INSTRUMENT, true);
    SetFieldText(FLD_LEG3_SYMBOL, Str(kStrSymbol));
    OpenField(FLD_LEG3_SYMBOL, true);
    // The instrument is fixed to the default, so the futures layout is requested directly, without
    // the number lookup that CommitField makes for a typed instrument.
    ShowFuturesContract(FLD_LEG3_INSTRUMENT);

    SetFieldText(FLD_LEG3_QUANTITY, DefaultLegQuantity());
    OpenField(FLD_LEG3_QUANTITY, true);
    ShowField(FLD_LEG3_QUANTITY, true);
    // The leg-1 price is held in the free mode while leg 3's is written; its text is not touched.
    SetEditInputMode(FLD_PRICE, GEM_FREE);
    WriteCheckedText(*this, FLD_LEG3_PRICE, Str(kStrOrderPrice), GEM_CHECKED_NUMBER);
    OpenField(FLD_LEG3_PRICE, true);
    ShowField(FLD_LEG3_PRICE, true);
    // Leg 1's price ends in the checked-number mode whatever mode it was in before.
    SetEditInputMode(FLD_PRICE, GEM_CHECKED_NUMBER);
    // With the default instrument just selected this normally hides the captions; they appear once
    // FUTIRT is committed in leg 3.
    ShowLegCaptions(*this, LBL_LEG3_QUOTEPRC, FieldText(FLD_LEG3_INSTRUMENT) == kFutIrt);

    SetChecked(FLD_IOC, true);
    OpenField(FLD_IOC, false);
    SetChecked(FLD_AON, false);
    // Replaces the buy or sell colour that SetupTwoLeg may have painted for a combination row.
    PaintCombination(*this);
}

// Sets the form for a spread entered as one price difference in leg 1's price field. It also
// serves as the fallback for a text that names no kind and as the base of SetupSellSpread, so a
// change here reaches both spreads.
void CMultiLegOrderWindow::SetupBuySpread() {
    ApplyPriceSignRule(true);
    SelectEditItem(FLD_BUYSELL, Str(kStrSell), 1, 0);
    // The kind itself defines the sides, here sell on leg 1 and buy on leg 2, so both are locked;
    // a changed side would contradict the kind shown.
    OpenField(FLD_BUYSELL, false);
    ApplyCoverAndOpenClose(*this, FLD_ORDERTYPE, FLD_OPENCLOSE);
    TogglePriceDiffText();

    SelectEditItem(FLD_LEG2_BUYSELL, Str(kStrBuy), 1, 0);
    OpenField(FLD_LEG2_BUYSELL, false);
    ApplyCoverAndOpenClose(*this, FLD_LEG2_ORDERTYPE, FLD_LEG2_OPENCLOSE);
    for (int f : {FLD_LEG2_QUANTITY, FLD_LEG2_PRICE}) {
        // Emptied rather than given placeholders, because a spread takes no separate quantity or
        // price for leg 2. SetupTwoLeg relies on the empty quantity to know that defaults are due.
        WriteKeepingMode(*this, f, std::string());
        OpenField(f, false);
    }

    SetText(GetLabel(LBL_LEG3), std::string());
    Show(GetLabel(LBL_LEG3), false);
    LockLegThreeRow(*this, true);

    SetChecked(FLD_IOC, false);
    OpenField(FLD_IOC, true);
    SetChecked(FLD_AON, false);
    OpenField(FLD_AON, true);
    SetChecked(FLD_COL, false);
    OpenField(FLD_COL, true);
    SetText(GetControl(FLD_COL), Str(kStrCol));
    ShowField(FLD_COL, true);

    PaintKind(*this, kMultiLegBuyBackground, kMultiLegLightText);
    OpenField(FLD_MLPRICEMODE, false);
    // Spreads have no price mode. Only the field is hidden: the stored mode string is left as it
    // is.
    ShowField(FLD_MLPRICEMODE, false);
    HideLegCaptions(*this);
}

void CMultiLegOrderWindow::SetupSellSpread() {
    // Everything but the sides and the colour is shared with the buy spread, so the lines below
    // must follow this call to override it.
    SetupBuySpread();
    SelectEditItem(FLD_BUYSELL, Str(kStrBuy), 1, 0);
    OpenField(FLD_BUYSELL, false);
    SelectEditItem(FLD_LEG2_BUYSELL, Str(kStrSell), 1, 0);
    OpenField(FLD_LEG2_BUYSELL, false);
    PaintKind(*this, kMultiLegSellBackground, kMultiLegLightText);
    SetText(GetControl(FLD_COL), Str(kStrCol));
    OpenField(FLD_COL, true);
}

// ---- the leg rows for a new order ----

int CMultiLegOrderWindow::ResetLegRows() {
    // Legs 2 and 3 are described by one table so that the loop treats them alike. The series
    // fields have no column here and are left as they are.
    struct ROW {
        int side, openClose, cover, instrument, symbol, expiry, strike, optionType, quantity, price;
    };
    static constexpr ROW kRows[2] = {
        {FLD_LEG2_BUYSELL, FLD_LEG2_OPENCLOSE, FLD_LEG2_ORDERTYPE, FLD_LEG2_INSTRUMENT, FLD_LEG2_SYMBOL,
         FLD_LEG2_EXPIRY, FLD_LEG2_STRIKE, FLD_LEG2_OPTTYPE, FLD_LEG2_QUANTITY, FLD_LEG2_PRICE},
        {FLD_LEG3_BUYSELL, FLD_LEG3_OPENCLOSE, FLD_LEG3_ORDERTYPE, FLD_LEG3_INSTRUMENT, FLD_LEG3_SYMBOL,
         FLD_LEG3_EXPIRY, FLD_LEG3_STRIKE, FLD_LEG3_OPTTYPE, FLD_LEG3_QUANTITY, FLD_LEG3_PRICE},
    };
    // The field is shown even when it is locked, so a locked strike still keeps its place in the
    // row.
    auto open = [this](int field, const std::string& text, bool enabled) {
        WriteKeepingMode(*this, field, text);
        OpenField(field, enabled);
        ShowField(field, true);
    };
    for (const ROW& row : kRows) {
        FillSideList(row.side);
        // Locked until a kind set-up decides: the combinations open the sides, the spreads keep
        // them locked.
        OpenField(row.side, false);
        ShowField(row.side, true);
        ClearEditItems(row.openClose);
        FillOpenCloseList(row.openClose);
        ShowField(row.openClose, true);
        ClearEditItems(row.cover);
        ClearEditItems(row.instrument);
        FillLegInstrumentList(row.instrument);
        OpenField(row.instrument, true);
        ShowField(row.instrument, true);
        open(row.symbol, Str(kStrSymbol), true);
        open(row.expiry, Str(kStrExpiry), true);
        // Strike and option type start locked, since the default instrument of the row is a
        // future.
        open(row.strike, std::string(), false);
        ClearEditItems(row.optionType);
        FillOptionTypeList(row.optionType);
        OpenField(row.optionType, false);
        ShowField(row.optionType, true);
        open(row.quantity, Str(kStrOrderQuantity), true);
        open(row.price, Str(kStrOrderPrice), true);
    }

    ClearEditItems(FLD_MLKIND);
    // Selects a default kind but calls no set-up, so the rows keep the neutral state given above
    // until a kind is committed or restored.
    FillKindList(FLD_MLKIND);
    OpenField(FLD_MLKIND, true);
    ShowField(FLD_MLKIND, true);

    for (int label : {LBL_STATUS_CENTRE, LBL_STATUS_LEFT, LBL_STATUS_RIGHT}) SetText(GetLabel(label), std::string());
    ShowField(FLD_ORDERTYPE, true);

    // An empty mode means the list has not been filled yet. Filling it again would put the mode
    // back to "QP" and lose the dealer's choice.
    if (m_strMultiLegPriceMode.empty()) {
        ClearEditItems(FLD_MLPRICEMODE);
        FillPriceModeList(FLD_MLPRICEMODE);
    }
    SetText(GetControl(FLD_COL), Str(kStrCol));
    ShowField(FLD_COL, true);
    return 1;
}

// ---- the default text of one field ----

void CMultiLegOrderWindow::RestorePlaceholder(int field) {
    // Read on entry, before the switch: the price cases depend on the kind, and the kind's own
    // case changes it.
    const std::string kind = FieldText(FLD_MLKIND);
    auto select = [this, field](const std::string& text) { SelectEditItem(field, text, 1, 0); };
    switch (field) {
    case FLD_PRICE:
        // A text that names no kind gets the plain order-price placeholder, like a combination.
        if (IsSpreadKind(kind))
            WriteCheckedText(*this, FLD_PRICE, Str(kStrPriceDiff), GEM_CHECKED_NUMBER);
        else
            WriteCheckedText(*this, FLD_PRICE, Str(kStrOrderPrice), GEM_DECIMAL);
        break;
    case FLD_LEG2_BUYSELL:
    case FLD_LEG3_BUYSELL: select(Str(kStrSell)); break;
    case FLD_LEG2_OPENCLOSE:
    case FLD_LEG3_OPENCLOSE: select(Str(kStrOpen)); break;
    case FLD_LEG2_ORDERTYPE:
    case FLD_LEG3_ORDERTYPE: select(Str(kStrCover)); break;
    case FLD_LEG2_INSTRUMENT:
    case FLD_LEG3_INSTRUMENT:
        // The layout has to follow the default instrument, or the row could keep the fields of an
        // option chosen earlier.
        select(kFutBln);
        ShowFuturesContract(field);
        break;
    case FLD_LEG2_SYMBOL:
    case FLD_LEG3_SYMBOL: SetFieldText(field, Str(kStrSymbol)); break;
    case FLD_LEG2_SERIES:
    case FLD_LEG3_SERIES: SetFieldText(field, Str(kStrSeries)); break;
    case FLD_LEG2_EXPIRY:
    case FLD_LEG3_EXPIRY: SetFieldText(field, Str(kStrExpiry)); break;
    case FLD_LEG2_STRIKE:
    case FLD_LEG3_STRIKE: WriteKeepingMode(*this, field, Str(kStrStrike)); break;
    case FLD_LEG2_QUANTITY:
    case FLD_LEG3_QUANTITY: SetFieldText(field, Str(kStrOrderQuantity)); break;
    case FLD_LEG2_PRICE:
    case FLD_LEG3_PRICE: {
        // These two fields act as a toggle for a combination but not for a spread, where the same
        // placeholder is written each time.
        if (IsSpreadKind(kind)) {
            WriteCheckedText(*this, field, Str(kStrPriceDiff), GEM_CHECKED_NUMBER);
            break;
        }
        // With no recognised kind the field keeps its text.
        if (!IsCombinationKind(kind)) break;
        const int instrument = field == FLD_LEG2_PRICE ? FLD_LEG2_INSTRUMENT : FLD_LEG3_INSTRUMENT;
        // A yield or value price of an interest-rate future has no market toggle.
        if (FieldText(instrument) == kFutIrt && FieldText(FLD_MLPRICEMODE) != "QP") break;
        const std::string shown = FieldText(field);
        // For a combination, "MARKET" or an empty field becomes the order-price placeholder, and
        // any other text, including that placeholder, becomes "MARKET". So 101.25 turns into
        // "MARKET", the next call gives the placeholder and the one after that "MARKET" again. A
        // typed price is lost on the first call.
        const bool toLimit = shown.empty() || shown == Str(kStrMarket);
        WriteCheckedText(*this, field, Str(toLimit ? kStrOrderPrice : kStrMarket), GEM_DECIMAL);
        break;
    }
    case FLD_MLKIND:
        select(Str(kKindIds[0]));
        // The form is set up here because restoring the kind does not pass through CommitField.
        SetupBuySpread();
        break;
    case FLD_IOC:
    case FLD_AON:
        if (IsChecked(field)) SetChecked(field, false);
        break;
    default: break;
    }
}

// ---- price modes of interest-rate futures legs ----

void CMultiLegOrderWindow::ShowLegPriceModeCaptions(int field) {
    // The leg index below treats whatever is not leg 1 or leg 2 as leg 3, so other fields must be
    // turned away first.
    if (field != FLD_INSTRUMENT && field != FLD_LEG2_INSTRUMENT && field != FLD_LEG3_INSTRUMENT) return;
    const std::string kind = FieldText(FLD_MLKIND);
    const bool irt[3] = {
        FieldText(FLD_INSTRUMENT) == kFutIrt,
        FieldText(FLD_LEG2_INSTRUMENT) == kFutIrt,
        Shown(GetControl(FLD_LEG3_INSTRUMENT)) && FieldText(FLD_LEG3_INSTRUMENT) == kFutIrt,
    };
    const bool twoLeg = kind == Str(kKindIds[2]);
    const bool threeLeg = kind == Str(kKindIds[3]);
    const int leg = field == FLD_INSTRUMENT ? 0 : field == FLD_LEG2_INSTRUMENT ? 1 : 2;
    // Leg 3 has captions only under "3L"; legs 1 and 2 have them under either combination. Under a
    // spread the leg's captions are hidden.
    const bool kindShowsLeg = leg == 2 ? threeLeg : (twoLeg || threeLeg);
    if (irt[leg] && kindShowsLeg) {
        ShowLegCaptions(*this, kLegs[leg].firstCaption, true);
        ShowPriceModeField(*this);
    } else {
        ShowLegCaptions(*this, kLegs[leg].firstCaption, false);
    }
    // The price mode is shared, so it goes only when no leg of the kind needs it. Under "2L" with
    // FUTIRT in leg 1, committing FUTBLN in leg 2 removes leg 2's captions but keeps the mode
    // field.
    if ((twoLeg && !irt[0] && !irt[1]) || (threeLeg && !irt[0] && !irt[1] && !irt[2])) {
        OpenField(FLD_MLPRICEMODE, false);
        ShowField(FLD_MLPRICEMODE, false);
    }
}

void CMultiLegOrderWindow::TogglePriceDiffText() {
    // Writes the spread's price difference. The field's present text is not consulted: the result
    // comes from the request, with the "PRICE DIFF" placeholder as the fallback.
    if (GetControl(FLD_PRICE) == nullptr) return;
    SetEditInputMode(FLD_PRICE, GEM_FREE);
    std::string text;
    const ORDER_ACTION_REQUEST* r = m_pRequest.get();
    const bool depth = r != nullptr && (r->nRequester == kRequesterDepth || r->nRequester == kRequesterTBillDepth);
    const bool fromWatch = SessionExists() && gApp.m_bDefaultFromMW != 0;
    // A request from either depth window supplies a price only if the market-watch default is
    // switched on; other requesters do not need the switch. From a depth window with the switch at
    // 0, the block is skipped and the placeholder is written.
    if (r != nullptr && !(depth && !fromWatch)) {
        // A request that still carries the quantity placeholder brings no price, so the text stays
        // empty.
        if (Text(r->cQuantity) != Str(kStrOrderQuantity)) text = CUtility::GetMarketWatchText(r->nSide);
        // This row value discards the text just fetched, so the test has to come after it.
        if (r->lCombinationRow == 3) text.clear();
    }
    if (text.empty()) text = Str(kStrPriceDiff);
    SetFieldText(FLD_PRICE, text);
    SetEditInputMode(FLD_PRICE, GEM_CHECKED_NUMBER);
}

// ---- the lists ----

int CMultiLegOrderWindow::FillLegInstrumentList(int field) {
    ClearEditItems(field);
    LdbInstrumentList instruments;
    // Without a session or database the list stays empty and ends in the same load-error message
    // as an empty result.
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    if (instruments.empty()) {
        CUtility::ShowMessageBox(this, static_cast<uint16_t>(kStrLoadError), MB_OK | MB_ICONWARNING, 0);
        return 0;
    }
    for (auto& record : instruments) {
        // Instruments numbered below 201 are not offered as legs.
        if (record->iInstrumentNumber >= kFirstDerivative)
            AddEditItem(field, Text(record->cInstrumentName), record->iInstrumentNumber);
        // Releases each record as soon as its name and number are in the list, so the records are
        // not held until the function returns. After the loop the list must not be read again.
        record.reset();
    }
    // Only the selection is made; the contract layout that goes with it is the caller's task.
    SelectEditItem(field, kFutBln, 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

int CMultiLegOrderWindow::FillKindList(int field) {
    // Offers no kinds when market 0 is active without market 1. If neither is active, the list is
    // still filled.
    if (Active(0) && !Active(1)) return 0;
    OpenField(field, true);
    const bool chain = OptionChainSource();
    // "2L" and "3L" are offered only to a request that says four legs; the option chain offers
    // only those two.
    const bool combinations = m_pRequest != nullptr && m_pRequest->lLegsOrFocus == 4;
    for (int i = 0; i < 4; ++i) {
        const bool spread = i < 2;
        // An ordinary request gets "BSP" and "SSP", and one that says four legs gets all four
        // kinds. From the option chain a four-leg request gets "2L" and "3L", and any other leaves
        // the list empty.
        if (spread ? chain : !combinations) continue;
        // The item's value is the kind word, so the loop index must keep to the order of kKindIds.
        AddEditItem(field, Str(kKindIds[i]), i);
    }
    SelectEditItem(field, Str(kKindIds[chain ? 2 : 0]), 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

int CMultiLegOrderWindow::FillTwoLegOnlyKindList(int field) {
    if (Active(0) && !Active(1)) return 0;
    OpenField(field, true);
    // Unlike FillKindList this selects nothing, so the kind shown is up to the caller.
    AddEditItem(field, Str(kKindIds[2]), 2);
    SetEditListWrap(field, 1);
    return 1;
}

int CMultiLegOrderWindow::FillPriceModeList(int field) {
    OpenField(field, true);
    for (const char* mode : {"QP", "YD", "VP"}) AddEditItem(field, mode, 0);
    // Besides giving the default, a non-empty value tells ResetLegRows that the list has been
    // filled. The list is not cleared here; the caller does that first.
    m_strMultiLegPriceMode = "QP";
    SelectEditItem(field, m_strMultiLegPriceMode, 1, 0);
    SetEditListWrap(field, 1);
    return 1;
}

// ---- requests ----

int CMultiLegOrderWindow::FillLegTwoFromRequest(const ORDER_ACTION_REQUEST& request) {
    // The list fields take the texts as they are, without a selection.
    SetFieldText(FLD_LEG2_INSTRUMENT, Text(request.cLeg2Instrument));
    // A commit of the leg-2 instrument after this would replace the symbol with its placeholder,
    // so CommitField must not follow for that field.
    SetFieldText(FLD_LEG2_SYMBOL, Text(request.cLeg2Symbol));
    SetFieldText(FLD_LEG2_SERIES, Text(request.cLeg2Series));
    SetFieldText(FLD_LEG2_EXPIRY, Text(request.cLeg2ExpiryDate));
    WriteKeepingMode(*this, FLD_LEG2_STRIKE, Text(request.cLeg2StrikePrice));
    SetFieldText(FLD_LEG2_OPTTYPE, Text(request.cLeg2OptionType));
    return 1;
}

int CMultiLegOrderWindow::CheckRequestInstrument() {
    // With only market 0 active the request is refused without a message. With only market 1
    // active the instrument must be numbered 201 or higher, or the dealer gets an error. If both
    // or neither are active, it passes.
    const bool cm = Active(0), co = Active(1);
    if (!co && cm) return 0;
    if (co && !cm) {
        const std::string name = m_pRequest != nullptr ? Text(m_pRequest->cInstrument) : std::string();
        if (InstrumentNumber(name) < kFirstDerivative) {
            AfxMessageBox("Error in instrument", MB_OK);
            return 0;
        }
    }
    return 1;
}

// ---- the leg-1 row in the multi-leg grid ----

int CMultiLegOrderWindow::LayoutLegOne() {
    struct PLACE {
        int field;
        // Each edge is a scaled part plus a fixed pixel offset, and the right edge is a position,
        // not a width. The top and bottom are plain pixels and do not scale.
        float leftUnits;
        int leftPixels;
        float rightUnits;
        int rightPixels;
        int top;
        int bottom;
    };
    // The side as wide as the legs' sides (see kLegColumns).
    static constexpr PLACE kFieldPlaces[] = {
        {FLD_BUYSELL, 12, 35, 34, 45, 5, 18},        {FLD_OPENCLOSE, 34, 48, 49, 48, 5, 18},
        {FLD_ORDERTYPE, 59, 48, 89, 48, 5, 18},      {FLD_INSTRUMENT, 64, 48, 124, 48, 5, 18},
        {FLD_SYMBOL, 136, 48, 221, 48, 5, 18},       {FLD_SERIES, 233, 48, 308, 48, 5, 18},
        {FLD_EXPIRY, 231, 48, 306, 48, 5, 18},       {FLD_STRIKE, 316, 48, 376, 48, 5, 18},
        {FLD_OPTTYPE, 386, 48, 406, 48, 5, 18},      {FLD_QUANTITY, 416, 48, 466, 48, 5, 18},
        {FLD_PRICE, 476, 48, 476, 120, 5, 18},       {FLD_PROCLI, 216, 255, 246, 255, 59, 72},
        {FLD_ACCOUNT, 258, 255, 328, 255, 59, 72},   {FLD_PARTICIPANT, 340, 255, 405, 255, 59, 72},
        {FLD_REMARKS, 417, 255, 417, 255, 59, 72},
    };
    static constexpr PLACE kLabelPlaces[] = {
        {LBL_STATUS_LEFT, 1, 0, 351, 0, 77, 90},
        {LBL_STATUS_RIGHT, 351, 0, 791, 0, 77, 90},
        {LBL_STATUS_CENTRE, 1, 0, 791, 0, 77, 90},
    };
    // Without a session the grid is laid out unscaled.
    const float u = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // The whole sum is formed before it is cut to a pixel.
    auto rect = [u](const PLACE& p) {
        // With a factor of 1.25 the instrument field runs from 64 * 1.25 + 48 = 128 to 124 * 1.25
        // + 48 = 203. The price field has 476 units on both edges, so it stays 120 - 48 = 72
        // pixels wide at any factor, apart from the cut to whole pixels.
        return RECT{static_cast<int>(p.leftUnits * u + static_cast<float>(p.leftPixels)), p.top,
                    static_cast<int>(p.rightUnits * u + static_cast<float>(p.rightPixels)), p.bottom};
    };
    for (const PLACE& p : kFieldPlaces) {
        RECT r = rect(p);
        if (CWidgetWnd* c = GetControl(p.field)) c->MoveWindow(&r, TRUE);
        if (p.field == FLD_SYMBOL) {
            if (CGEdit* symbol = Field(FLD_SYMBOL)) symbol->SetAutoCompleteCombo(SymbolCombo(1));
        } else if (p.field == FLD_PRICE) {
            if (CGEdit* price = Field(FLD_PRICE)) price->ResetTextLimit();
            // Eleven characters match what PreparePriceField computes for two decimals, 7 + 2 + 2.
            // That method sets the limit again from the symbol's precision when the field gets the
            // focus.
            LimitControlText(FLD_PRICE, 11);
            if (CGEdit* price = Field(FLD_PRICE)) price->EnableDecimalPart();
        }
    }
    // The centre label spans the same strip as the left and right ones together, 1 to 791 units,
    // so texts in both would overlap.
    for (const PLACE& p : kLabelPlaces) {
        RECT r = rect(p);
        if (CWidgetWnd* l = GetLabel(p.field)) l->MoveWindow(&r, TRUE);
    }
    ShowField(FLD_BOOKTYPE, false);
    // The series field lies almost exactly over the expiry, 233 to 308 units against 231 to 306,
    // so the two cannot be shown together.
    ShowField(FLD_SERIES, false);
    // These loops hide whole ranges of field ids: a field id added inside a range would be hidden
    // here too.
    for (int f = FLD_VALIDITY; f <= FLD_DISCLOSED; ++f) ShowField(f, false);
    for (int f = FLD_TRIGGER; f <= FLD_TIME2; ++f) ShowField(f, false);
    ShowField(FLD_YIELD, false);
    // The single order form's price-mode captions would lie over leg 2's: each leg has its own.
    for (int label : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) Show(GetLabel(label), false);
    FillLegInstrumentList(FLD_INSTRUMENT);
    return 1;
}

// ---- the commit ----

void CMultiLegOrderWindow::CommitField(int field) {
    // The base class commits first, so the code below works on the texts it leaves behind.
    COrderWindow::CommitField(field);
    switch (field) {
    case FLD_INSTRUMENT:
        // A price typed for the previous instrument does not carry over; the kind decides which
        // placeholder replaces it.
        RestorePlaceholder(FLD_PRICE);
        ShowLegPriceModeCaptions(FLD_INSTRUMENT);
        break;
    case FLD_LEG2_INSTRUMENT:
    case FLD_LEG3_INSTRUMENT: {
        char name[8] = {};
        const std::string text = FieldText(field);
        // At most 7 characters are copied into the zeroed 8-byte buffer, so the last byte stays as
        // the terminator. A longer name is cut before the lookup.
        std::memcpy(name, text.data(), std::min<size_t>(text.size(), 7));
        ldb_instrument_info info{};
        // A failed lookup may have left the record partly filled, so it is cleared. The number is
        // then 0 and the leg gets the series layout.
        if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(name, &info) != 0) info = {};
        const int number = info.iInstrumentNumber;
        // The higher bound has to be tested first, since an option's number also passes the
        // futures test.
        if (number >= kFirstOption)
            ShowOptionContract(field);
        else if (number >= kFirstDerivative)
            ShowFuturesContract(field);
        else
            ShowSeriesContract(field);
        // The leg's own open/close column is refilled: leg 1's keeps the letter chosen there.
        FillOpenCloseList(field - 2);
        // The neighbours are found by id: open/close two below the instrument, the symbol one
        // above. Both legs must keep that order. The old symbol is dropped because it was chosen
        // for the previous instrument.
        SetFieldText(field + 1, Str(kStrSymbol));
        ShowLegPriceModeCaptions(field);
        break;
    }
    case FLD_MLKIND: {
        const std::string kind = FieldText(FLD_MLKIND);
        if (kind == Str(kKindIds[1]))
            SetupSellSpread();
        else if (kind == Str(kKindIds[2]))
            SetupTwoLeg();
        else if (kind == Str(kKindIds[3]))
            SetupThreeLeg();
        else
            SetupBuySpread();  // "BSP" and any text that names no kind
        // A text that names no kind set up a spread's form, but keeps to the combination's rule.
        ApplyPriceSignRule(IsSpreadKind(FieldText(FLD_MLKIND)));
        break;
    }
    case FLD_MLPRICEMODE:
        // Stored so that later set-ups reselect this mode and ResetLegRows does not fill the list
        // again.
        m_strMultiLegPriceMode = FieldText(FLD_MLPRICEMODE);
        for (const LEG& leg : kLegs) {
            // The mode applies only to FUTIRT legs, so prices of other instruments stay as typed.
            if (FieldText(leg.instrument) != kFutIrt) continue;
            // A number keyed as a quote would mean something else as a yield or a value, so the
            // price is cleared to its placeholder instead of being reinterpreted.
            WriteCheckedText(*this, leg.price, Str(kStrOrderPrice),
                             leg.price == FLD_PRICE ? GEM_DECIMAL : GEM_CHECKED_NUMBER);
            // Their visibility stays as the legs' commits left it.
            for (int i = 0; i < 3; ++i) SetText(GetLabel(leg.firstCaption + i), kCaptions[i]);
        }
        break;
    default: break;
    }
}
