// The order entry window's field commit rules: what committing a field does to the rest of the
// form. Commit never refuses a value and shows nothing; the checks come with the validation.
// During a quick cancellation the book type, instrument, account type and market fields follow
// the quick-cancellation form's own rules, which take over after the steps shared here.
#include <cstdio>
#include <cstdlib>

#include "controls/gedit.h"
#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/keys.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

using ordertext::Text;

// ShowPriceModeCaptions and CommitPriceMode both write these three texts, so a caption changed
// here changes for both.
constexpr const char* kQuoteCaption = "QUOTE PRC";
constexpr const char* kYieldCaption = "  YIELD ";
constexpr const char* kValueCaption = "VAL PRC";

// A missing control is skipped here and in the helpers below, so a layout can name a field without
// checking that its control exists.
void SetText(CWidgetWnd* c, const std::string& text) {
    if (c) c->SetWindowText(text);
}
void Show(CWidgetWnd* c, bool shown) {
    if (c) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}
void Enable(CWidgetWnd* c, bool enabled) {
    if (c) c->EnableWindow(enabled ? TRUE : FALSE);
}
bool Visible(CWidgetWnd* c) { return c != nullptr && c->IsWindowVisible(); }

// The shorthand of the layout tables: locked (text emptied, disabled), off (locked and hidden),
// shown empty (locked and shown), open with a text.
void Locked(CWidgetWnd* c) {
    SetText(c, std::string());
    Enable(c, false);
}
void Off(CWidgetWnd* c) {
    Locked(c);
    Show(c, false);
}
void ShownEmpty(CWidgetWnd* c) {
    Locked(c);
    Show(c, true);
}
void Open(CWidgetWnd* c, const std::string& text) {
    SetText(c, text);
    Enable(c, true);
    Show(c, true);
}

// The contract fields of the instrument at index field: the expiry in place of the series.
void ExpiryInPlaceOfSeries(COrderWindow& w, int field) {
    // The contract fields are reached by offset from the instrument: 2 is the series, 3 the
    // expiry, 4 the strike and 5 the option type. Renumbering the FLD_ constants would send these
    // writes to other fields.
    Off(w.GetControl(field + 2));
    Open(w.GetControl(field + 3), ::LoadString(61647));
}

// A text of the fetched order, or the placeholder when there is no order or the text is empty.
template <size_t N>
std::string FetchedOr(const ORDER_INFO* order, char (ORDER_INFO::*field)[N], const std::string& placeholder) {
    // Callers pass null when the form was not opened for the kind of order they want to read, so
    // null simply means the placeholder.
    if (order == nullptr) return placeholder;
    const std::string text = Text(order->*field);
    return text.empty() ? placeholder : text;
}

// The seconds are narrowed to 16 bits, so a value must not exceed 32767, a little over nine hours.
std::string MinSec(int seconds) {
    char text[8] = {};
    CUtility::SecondsToMinSecText(static_cast<int16_t>(seconds), text);
    return text;
}

// The interest-rate futures whose price the form shows beside a yield.
bool IsYieldInstrument(const std::string& instrument) { return instrument == "FUTIRD" || instrument == "FUTIRC"; }

// The market is used as an array index, so a value outside 0 and 1 gives a period of 0 here
// instead of reading past the two markets.
int AuctionPeriod(int market, int k) {
    if (!SessionExists() || market < 0 || market > 1) return 0;
    return gApp.m_MarketSession[static_cast<size_t>(market)].AuctionPeriod(k);
}

}  // namespace

// ---- the commit ----

void COrderWindow::CommitField(int field) {
    // A quick cancellation's book type, account type and market follow the criteria form's rules.
    if (IsQuickCancel() && CommitQuickCancelField(field)) return;
    // A field without a case commits with no effect on the others. The same holds for a text that
    // a case does not know: a validity other than the six listed leaves the date and disclosed
    // fields as they were.
    switch (field) {
    case FLD_BOOKTYPE: CommitBookType(); break;
    case FLD_INSTRUMENT: CommitInstrument(); break;
    case FLD_PRICEMODE: CommitPriceMode(); break;
    case FLD_VALIDITY: {
        const std::string validity = FieldText(FLD_VALIDITY);
        if (validity == "GTDT")
            ApplyGoodTillDate(field);
        else if (validity == "GTD")
            ApplyGoodForDays(field);
        else if (validity == "DAY" || validity == "IOC" || validity == "GTC" || validity == "BOC")
            ApplyValidity(field);
        break;
    }
    case FLD_MFAON: {
        const std::string terms = FieldText(FLD_MFAON);
        if (terms == "MF")
            ApplyMinimumFill(field);
        else if (terms == "AON")
            ApplyAllOrNone(field);
        break;
    }
    case FLD_PROCLI: {
        const std::string kind = FieldText(FLD_PROCLI);
        if (kind == "PRO")
            ApplyProAccountType(field);
        else if (kind == "CLI" || kind == "WHS")
            ApplyClientAccountType(field);
        break;
    }
    case FLD_MARKET:
        // The market changes only the request; the layout stays. Without a request the choice
        // lives in the field alone.
        if (m_pRequest) m_pRequest->nMarket = static_cast<int16_t>(CAppSession::GetMarketIndex(FieldText(FLD_MARKET)));
        break;
    default: break;
    }
}

bool COrderWindow::IsQuickCancel() const { return m_pRequest != nullptr && m_pRequest->nAction == kActionQuickCancel; }

void COrderWindow::CommitBookType() {
    const std::string book = FieldText(FLD_BOOKTYPE);
    // The contract is kept on the way into the auction too: one typed after the last book
    // commit is what leaving the auction must bring back.
    const std::string instrument = FieldText(FLD_INSTRUMENT);
    // UNDIRD is the text EnterUnderlyingAuction writes itself, so saving it would lose the real
    // contract. Going from RL with FUTIRC to AU saves FUTIRC; a second commit of AU finds UNDIRD
    // and keeps the saved one, and a new order that goes back to RL shows FUTIRC again.
    if (instrument != "UNDIRD") {
        m_strSavedInstrument = instrument;
        m_strSavedSymbol = FieldText(FLD_SYMBOL);
    }
    // This runs for each book but AU, even when no auction was entered. It must come before the
    // book step: it shows and hides fields such as the settlement period, and the book's layout
    // has the last word on those.
    if (book != "AU") LeaveUnderlyingAuction();
    ApplyBookStep(book);
    FillInstrumentList(FLD_INSTRUMENT);
    FillOpenCloseList(FLD_OPENCLOSE);
    FillValidityList(FLD_VALIDITY);
    // With opening kind 1 the account type, account and participant keep what they hold; otherwise
    // the list is rebuilt and the account comes from the request again.
    if (m_nOpeningKind != 1) {
        FillAccountTypeList(FLD_PROCLI);
        PrefillAccountFromRequest(book);
    }
    SetText(GetControl(FLD_REMARKS), std::string());
    ShowField(FLD_REMARKS, false);
    // Entering comes last because it overrides earlier steps: it replaces the settlement period
    // and times the layout wrote, and closes the account fields that the prefill has just opened.
    if (book == "AU") EnterUnderlyingAuction();
}

// ---- the book steps: one table of the fields 16 to 27 ----

void COrderWindow::ApplyBookStep(const std::string& book) {
    // Books with the same layout share a step: SL with MT, and OL with RD. An unknown book changes
    // nothing. The steps get FLD_BOOKTYPE because they lay out the form for that field only.
    if (book == "RL")
        ApplyRegularLotBook(FLD_BOOKTYPE);
    else if (book == "ST")
        ApplySpecialTermsBook(FLD_BOOKTYPE);
    else if (book == "SL" || book == "MT")
        ApplyStopLossBook(FLD_BOOKTYPE);
    else if (book == "NT")
        ApplyNegotiatedBook(FLD_BOOKTYPE);
    else if (book == "OL" || book == "RD")
        ApplyOddLotBook(FLD_BOOKTYPE);
    else if (book == "AU")
        ApplyAuctionBook(FLD_BOOKTYPE);
}

namespace {

// The type is local to this file, so the steps hand the column to ApplyBookLayout as an int, which
// is cast back there.
enum class BOOK_COLUMN { RegularLot, SpecialTerms, StopLoss, Negotiated, OddLot, Auction };

}  // namespace

// Each block sets its fields for all six columns, hiding or emptying those a book does not use, so
// nothing of the previous book's layout remains. A field added for one book needs its off state
// for the others too.
void COrderWindow::ApplyBookLayout(int column) {
    const auto book = static_cast<BOOK_COLUMN>(column);
    // At most one of these two is set. Opening kind 1 supplies the disclosed quantity, trigger
    // price, counter-party and minimum fill; kind 2 supplies the auction's settlement period and
    // times. In other cases both are null and the placeholders or session values are used.
    const ORDER_INFO* modified = m_nOpeningKind == 1 ? m_pFetchedOrder.get() : nullptr;
    const ORDER_INFO* cancelled = m_nOpeningKind == 2 ? m_pFetchedOrder.get() : nullptr;

    // A change of book drops the validity chosen before and goes back to DAY, which fits the date
    // fields set below: the good-for days are hidden and the good-till date is empty or hidden.
    ClearEditItems(FLD_VALIDITY);
    FillValidityList(FLD_VALIDITY);
    SelectEditItem(FLD_VALIDITY, "DAY", 1, 0);
    OpenField(FLD_VALIDITY, true);
    ShowField(FLD_VALIDITY, true);

    // Good-till date, good-for days, auction number.
    if (book == BOOK_COLUMN::Auction) {
        Off(GetControl(FLD_GTDATE));
        std::string number = "AU NO";
        // The number is known only when the request came from the auction requester; otherwise the
        // placeholder stays for the dealer to overwrite.
        if (m_pRequest && m_pRequest->nRequester == kRequesterAuction) number = std::to_string(m_pRequest->nAuctionNumber);
        Open(GetControl(FLD_AUCTIONNO), number);
    } else {
        ShownEmpty(GetControl(FLD_GTDATE));
        Off(GetControl(FLD_AUCTIONNO));
    }
    Off(GetControl(FLD_GTDAYS));

    // Disclosed quantity.
    if (book == BOOK_COLUMN::RegularLot || book == BOOK_COLUMN::SpecialTerms)
        Open(GetControl(FLD_DISCLOSED), FetchedOr(modified, &ORDER_INFO::cDisclosedVol, "DISCLOSED"));
    else if (book == BOOK_COLUMN::OddLot)
        ShownEmpty(GetControl(FLD_DISCLOSED));
    else
        Off(GetControl(FLD_DISCLOSED));

    // Trigger price (its point is the stop-loss step's own).
    if (book == BOOK_COLUMN::StopLoss) {
        std::string integerPart, decimals;
        // The fetched trigger price is used only when it has a text; an empty one gets the same
        // default as a new order.
        const std::string trigger = modified ? Text(modified->cTriggerPrice) : std::string();
        if (!trigger.empty()) {
            CUtility::SplitAtPoint(integerPart, decimals, trigger);
        } else {
            MULTPREC mp{};
            gApp.m_Utility.GetSymbolMultPrec(FieldText(FLD_SYMBOL), &mp);
            // A missing or negative precision counts as zero. A negative one turned into size_t
            // below would ask for an enormous string.
            const int precision = mp.lPrecision > 0 ? static_cast<int>(mp.lPrecision) : 0;
            integerPart = ::LoadString(61651);
            // The decimals start with as many zeros as the symbol has decimal places and the field
            // is limited to the same length: a precision of 4 gives 0000 and room for four
            // characters.
            decimals.assign(static_cast<size_t>(precision), '0');
            if (CGEdit* dec = Field(FLD_TRIGGERDEC)) dec->ResetTextLimit();
            LimitControlText(FLD_TRIGGERDEC, precision);
        }
        Open(GetControl(FLD_TRIGGER), integerPart);
        Open(GetControl(FLD_TRIGGERDEC), decimals);
    } else {
        // ApplyStopLossBook shows this label before it calls the layout, so it is hidden only in
        // the columns without a trigger price.
        Show(GetLabel(LBL_TRIGGERPOINT), false);
        Off(GetControl(FLD_TRIGGER));
        Off(GetControl(FLD_TRIGGERDEC));
    }

    // Counter-party.
    if (book == BOOK_COLUMN::Negotiated)
        Open(GetControl(FLD_CPID), FetchedOr(modified, &ORDER_INFO::cOpBrokerId, "CPID"));
    else
        Off(GetControl(FLD_CPID));

    // Settlement period and the two auction times.
    if (book == BOOK_COLUMN::Auction) {
        ClearEditItems(FLD_SETTLEMENT);
        FillSettlementList(FLD_SETTLEMENT);
        // The period of a cancelled order comes from the order itself. Otherwise it is the first
        // settlement period of market 0, or 0 without a session.
        const int period = cancelled ? cancelled->iAuctionField
                                     : (SessionExists() ? gApp.m_MarketSession[0].SettlementPeriod(0) : 0);
        SelectEditItem(FLD_SETTLEMENT, std::to_string(period), 1, 0);
        OpenField(FLD_SETTLEMENT, true);
        ShowField(FLD_SETTLEMENT, true);
        // CommitBookType overwrites these times afterwards with those of market 1.
        // FillFormFromRequest runs only the book step, so there the values written here stay.
        const int market = ContractMarket();
        Open(GetControl(FLD_TIME1), cancelled ? Text(cancelled->cAuctionStartTime) : MinSec(AuctionPeriod(market, 0)));
        Open(GetControl(FLD_TIME2), cancelled ? Text(cancelled->cAuctionEndTime) : MinSec(AuctionPeriod(market, 1)));
    } else {
        Off(GetControl(FLD_SETTLEMENT));
        Off(GetControl(FLD_TIME1));
        Off(GetControl(FLD_TIME2));
    }

    // MF/AON and the minimum fill quantity.
    switch (book) {
    // These are the two columns in which the dealer can set a minimum fill, so the list opens on
    // MF and the quantity is open to match, as ApplyMinimumFill would leave it.
    case BOOK_COLUMN::SpecialTerms:
    case BOOK_COLUMN::StopLoss:
        ClearEditItems(FLD_MFAON);
        FillMfAonList(FLD_MFAON);
        SelectEditItem(FLD_MFAON, "MF", 1, 0);
        OpenField(FLD_MFAON, true);
        ShowField(FLD_MFAON, true);
        Open(GetControl(FLD_MFQTY), FetchedOr(modified, &ORDER_INFO::cMinFillQty, "MF QTY"));
        break;
    case BOOK_COLUMN::Auction:
        ClearEditItems(FLD_MFAON);
        OpenField(FLD_MFAON, false);
        ShowField(FLD_MFAON, false);
        Off(GetControl(FLD_MFQTY));
        break;
    // Regular lot, negotiated and odd lot keep both fields in view but empty and closed, while the
    // auction above removes them.
    default:
        ClearEditItems(FLD_MFAON);
        OpenField(FLD_MFAON, false);
        ShowField(FLD_MFAON, true);
        ShownEmpty(GetControl(FLD_MFQTY));
        break;
    }
}

void COrderWindow::ApplyRegularLotBook(int field) {
    // The field tells for which field the step is run; for one other than the book type, the
    // layout is left alone.
    if (field == FLD_BOOKTYPE) ApplyBookLayout(static_cast<int>(BOOK_COLUMN::RegularLot));
}
void COrderWindow::ApplySpecialTermsBook(int field) {
    if (field == FLD_BOOKTYPE) ApplyBookLayout(static_cast<int>(BOOK_COLUMN::SpecialTerms));
}
void COrderWindow::ApplyStopLossBook(int field) {
    // The trigger point shows whichever field the step was run for.
    SetText(GetLabel(LBL_TRIGGERPOINT), ".");
    Show(GetLabel(LBL_TRIGGERPOINT), true);
    if (field == FLD_BOOKTYPE) ApplyBookLayout(static_cast<int>(BOOK_COLUMN::StopLoss));
}
void COrderWindow::ApplyNegotiatedBook(int field) {
    if (field == FLD_BOOKTYPE) ApplyBookLayout(static_cast<int>(BOOK_COLUMN::Negotiated));
}
void COrderWindow::ApplyOddLotBook(int field) {
    if (field == FLD_BOOKTYPE) ApplyBookLayout(static_cast<int>(BOOK_COLUMN::OddLot));
}
void COrderWindow::ApplyAuctionBook(int field) {
    if (field == FLD_BOOKTYPE) ApplyBookLayout(static_cast<int>(BOOK_COLUMN::Auction));
}

// ---- the underlying's auction ----

void COrderWindow::EnterUnderlyingAuction() {
    // The dealer's symbol is overwritten here and can come back only from m_strSavedSymbol or the
    // request, so CommitBookType must have saved it before.
    SetText(GetControl(FLD_SYMBOL), ::LoadString(61646));
    OpenField(FLD_SYMBOL, false);
    ShowField(FLD_EXPIRY, false);
    for (int f : {FLD_QUANTITY, FLD_PRICE, FLD_PROCLI, FLD_ACCOUNT, FLD_PARTICIPANT}) OpenField(f, false);
    SetText(GetControl(FLD_INSTRUMENT), "UNDIRD");
    OpenField(FLD_INSTRUMENT, false);
    SetText(GetControl(FLD_SERIES), "GS");
    ShowField(FLD_SERIES, true);
    // The underlying's auction uses the times of market 1, whichever market the layout took them
    // from.
    SetText(GetControl(FLD_TIME1), MinSec(AuctionPeriod(1, 0)));
    SetText(GetControl(FLD_TIME2), MinSec(AuctionPeriod(1, 1)));
    SetText(GetControl(FLD_SETTLEMENT), ::LoadString(61664));
    ShowField(FLD_SETTLEMENT, true);
    ShowField(FLD_YIELD, false);
    for (int f : {FLD_STRIKE, FLD_OPTTYPE}) {
        OpenField(f, false);
        ShowField(f, false);
    }
}

void COrderWindow::LeaveUnderlyingAuction() {
    // A form without a request counts as a new order. That is also why the other branch of the
    // choices below can read m_pRequest without a check.
    const bool newOrder = m_pRequest == nullptr || m_pRequest->nAction == kActionNewOrder;
    const bool modification = m_pRequest != nullptr && m_pRequest->nAction == kActionOrderModify;
    const std::string requestInstrument = m_pRequest ? Text(m_pRequest->cInstrument) : std::string();

    SetText(GetControl(FLD_SYMBOL), newOrder ? m_strSavedSymbol : Text(m_pRequest->cSymbol));
    OpenField(FLD_SYMBOL, true);
    ShowField(FLD_EXPIRY, true);
    OpenField(FLD_QUANTITY, true);
    OpenField(FLD_PRICE, true);
    // A modification keeps the price in the field, which belongs to the order being changed; other
    // actions get the saved price back.
    if (!modification) SetText(GetControl(FLD_PRICE), m_strSavedPrice);
    ShowField(FLD_PRICEDEC, true);
    OpenField(FLD_PROCLI, true);

    // Only a client order has an account and participant to type, so the account type decides
    // whether these open again. EnterUnderlyingAuction closed both regardless.
    const bool client = FieldText(FLD_PROCLI) == "CLI";
    OpenField(FLD_ACCOUNT, client);
    OpenField(FLD_PARTICIPANT, client);

    OpenField(FLD_INSTRUMENT, true);
    ShowField(FLD_ORDERTYPE, true);
    ShowField(FLD_OPENCLOSE, true);
    ShowField(FLD_SERIES, false);
    SetText(GetControl(FLD_INSTRUMENT), newOrder ? m_strSavedInstrument : requestInstrument);
    ShowField(FLD_SETTLEMENT, false);

    // The instrument is read back after it was restored, so the yield and captions follow the
    // contract now shown and not UNDIRD.
    const std::string instrument = FieldText(FLD_INSTRUMENT);
    if (IsYieldInstrument(instrument)) {
        SetText(GetControl(FLD_YIELD), ::LoadString(65319));
        ShowField(FLD_YIELD, true);
    } else {
        SetText(GetControl(FLD_YIELD), std::string());
        ShowField(FLD_YIELD, false);
    }

    // FUTIRT has a choice of price mode only in the RL book. In another book the price goes back
    // to its placeholder, since the number there may have been entered in a mode that can no
    // longer be seen.
    const bool futirt = instrument == "FUTIRT";
    if (futirt && FieldText(FLD_BOOKTYPE) == "RL") {
        ShowPriceModeCaptions(true);
    } else {
        if (futirt) {
            ShowMarketPrice(false);
            SetText(GetControl(FLD_PRICE), ::LoadString(61651));
            SetText(GetControl(FLD_PRICEDEC), ::LoadString(65287));
            ApplyDecimalLimits();
        }
        ShowPriceModeCaptions(false);
    }

    // The layout follows the request's instrument, even where the saved one is shown.
    const int number = InstrumentNumber(requestInstrument);
    // Numbers 201 to 1000 are futures, without strike or option type; from 1001 they are options.
    // A modified option reaches neither branch, so its strike and option type stay as they are.
    if (number >= 201 && number <= 1000) {
        for (int f : {FLD_STRIKE, FLD_OPTTYPE}) {
            OpenField(f, false);
            ShowField(f, false);
        }
    } else if (number >= 1001 && !modification) {
        for (int f : {FLD_STRIKE, FLD_OPTTYPE}) {
            OpenField(f, true);
            ShowField(f, true);
        }
    }
    // This must follow the lines above that opened both fields for every action: a modification
    // may not change its contract.
    if (modification) {
        OpenField(FLD_INSTRUMENT, false);
        OpenField(FLD_SYMBOL, false);
    }
}

void COrderWindow::ShowPriceModeCaptions(bool shown) {
    if (shown) {
        ShowField(FLD_PRICEMODE, true);
        OpenField(FLD_PRICEMODE, true);
        // The mode is kept in m_strPriceMode, not in the list, so the last choice returns when the
        // captions are shown again after being hidden.
        SelectEditItem(FLD_PRICEMODE, m_strPriceMode, 1, 0);
        SetText(GetLabel(LBL_QUOTEPRC), kQuoteCaption);
        SetText(GetLabel(LBL_YIELD), kYieldCaption);
        SetText(GetLabel(LBL_VALPRC), kValueCaption);
        for (int l : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) Show(GetLabel(l), true);
        return;
    }
    ShowField(FLD_PRICEMODE, false);
    for (int l : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) {
        SetText(GetLabel(l), std::string());
        Show(GetLabel(l), false);
    }
}

// ---- accounts ----

void COrderWindow::PrefillAccountFromRequest(std::string book) {
    // ST, SL, NT, MT and AU count as RL for the account, while OL and RD stand for themselves. A
    // client request for RL therefore keeps its account when the dealer moves to SL: SL becomes RL
    // and matches the request's book.
    if (book == "ST" || book == "SL" || book == "NT" || book == "MT" || book == "AU") book = "RL";
    if (m_pRequest && Text(m_pRequest->cBook) == book && m_pRequest->nAccountKind == 2) {
        SelectEditItem(FLD_PROCLI, "CLI", 1, 0);
        // The client step writes the placeholder into the account field, so the request's account
        // has to be set after it.
        ApplyClientAccountType(FLD_PROCLI);
        // The account may fill its array without a closing zero, so the length is bounded by the
        // array.
        const std::string account(m_pRequest->cAccount, strnlen(m_pRequest->cAccount, sizeof m_pRequest->cAccount));
        if (!account.empty()) {
            SetFieldText(FLD_ACCOUNT, account);
            const std::string participant = GetClientParticipant(account);
            if (!participant.empty()) SetFieldText(FLD_PARTICIPANT, participant);
        }
        return;
    }
    // Without a matching client request the form falls back to the member's own account type.
    FillParticipantList(FLD_PARTICIPANT);
    ApplyProAccountType(FLD_PROCLI);
}

// The field argument is not used. The account starts with its placeholder, and only a form opened
// with kind 1 or 2 and a fetched order replaces it; an empty text in that order leaves the field
// as it is.
void COrderWindow::ApplyClientAccountType(int) {
    Open(GetControl(FLD_ACCOUNT), ::LoadString(61659));
    OpenField(FLD_PARTICIPANT, true);
    ShowField(FLD_PARTICIPANT, true);
    if ((m_nOpeningKind == 1 || m_nOpeningKind == 2) && m_pFetchedOrder) {
        const std::string participant = Text(m_pFetchedOrder->cParticipant);
        const std::string account = Text(m_pFetchedOrder->cAccountNumber);
        if (!participant.empty()) SetFieldText(FLD_PARTICIPANT, participant);
        if (!account.empty()) SetFieldText(FLD_ACCOUNT, account);
    }
    // The texts are read back from the fields, so what is remembered is what the form shows at
    // this point, even if that is the placeholder.
    SetLastAccount(FieldText(FLD_ACCOUNT), FieldText(FLD_PARTICIPANT));
}

// ---- the instrument ----

void COrderWindow::CommitInstrument() {
    const std::string instrument = FieldText(FLD_INSTRUMENT);
    // Only the first six characters name the instrument to the lookup; a shorter or empty text is
    // passed as it is.
    const int number = InstrumentNumber(instrument.substr(0, 6));
    const bool quick = IsQuickCancel();
    const bool multiLeg = m_pRequest != nullptr && m_pRequest->nAction == kActionSpreadOrder;
    CGEdit* symbol = Field(FLD_SYMBOL);
    if (number >= 201) {
        if (number <= 1000) {
            SetText(GetControl(FLD_REMARKS), std::string());
            ShowField(FLD_REMARKS, false);
            ShowFuturesContract(FLD_INSTRUMENT);
        } else {
            // Options have neither price mode nor yield, so both are removed here. For futures
            // they depend on the instrument and are settled further down.
            ShowPriceModeCaptions(false);
            SetText(GetControl(FLD_YIELD), std::string());
            ShowField(FLD_YIELD, false);
            SetText(GetControl(FLD_REMARKS), std::string());
            ShowField(FLD_REMARKS, false);
            ShowOptionContract(FLD_INSTRUMENT);
        }
        for (auto [f, limit] : {std::pair{FLD_PRICE, 7}, {FLD_PRICEDEC, 2}, {FLD_TRIGGER, 7}, {FLD_TRIGGERDEC, 2},
                                {FLD_REMARKS, 24}}) {
            // The old limit is lifted before the new one is set. Prices and triggers get seven
            // characters before the point and two after it, which replaces a limit the stop-loss
            // layout may have taken from another symbol's precision.
            if (CGEdit* e = Field(f)) e->ResetTextLimit();
            LimitControlText(f, limit);
        }
        // Numbers from 201 complete symbols from list 1 and those below 101 from list 0. Numbers
        // from 101 to 200 keep the list already set.
        if (symbol) symbol->SetAutoCompleteCombo(SymbolCombo(1));
        // Quick cancellations and multi-leg orders keep their own yield and caption layout.
        if (number <= 1000 && !quick && !multiLeg) {
            if (IsYieldInstrument(instrument)) {
                SetText(GetControl(FLD_YIELD), ::LoadString(65319));
                ShowField(FLD_YIELD, true);
            } else {
                SetText(GetControl(FLD_YIELD), std::string());
                ShowField(FLD_YIELD, false);
            }
            ShowPriceModeCaptions(instrument == "FUTIRT" && FieldText(FLD_BOOKTYPE) == "RL");
        }
    } else {
        if (instrument == ::LoadString(61752)) ShowPlaceholderContract();
        if (number < 101 && symbol) symbol->SetAutoCompleteCombo(SymbolCombo(0));
    }
    if (quick) ApplyQuickCancelInstrument();
    // A symbol belongs to the instrument it was chosen for, so each change of instrument clears
    // it. A quick cancellation stops after this and leaves quantity, price, validity and
    // open/close untouched.
    SetText(GetControl(FLD_SYMBOL), ::LoadString(61646));
    if (quick) return;
    FillOpenCloseList(FLD_OPENCLOSE);
    FillValidityList(FLD_VALIDITY);
    SetText(GetControl(FLD_QUANTITY), HasFixedDefaultQuantity() ? GetDefaultQuantityText() : ::LoadString(61650));
    SetText(GetControl(FLD_PRICE), ::LoadString(61651));
    // A hidden integer part means that the form shows the market price word, which stands in the
    // decimals field. Normal price entry is restored first, and the decimals are written after it.
    if (!Visible(GetControl(FLD_PRICE))) ShowMarketPrice(false);
    SetText(GetControl(FLD_PRICEDEC), ::LoadString(65287));
}

// The reverse of ExpiryInPlaceOfSeries: the series opens and the expiry goes. Strike and option
// type are emptied and disabled, but stay shown or hidden as they were.
void COrderWindow::ShowSeriesContract(int field) {
    if (field != FLD_INSTRUMENT) return;
    Open(GetControl(field + 2), ::LoadString(61648));
    Off(GetControl(field + 3));
    Locked(GetControl(field + 4));
    Locked(GetControl(field + 5));
}

void COrderWindow::ShowFuturesContract(int field) {
    // In an auction book EnterUnderlyingAuction decides which contract fields show, so the
    // contract steps must not bring the expiry back.
    if (IsAuctionBook()) return;
    ExpiryInPlaceOfSeries(*this, field);
    Locked(GetControl(field + 4));
    Locked(GetControl(field + 5));
}

void COrderWindow::ShowOptionContract(int field) {
    if (IsAuctionBook()) return;
    ExpiryInPlaceOfSeries(*this, field);
    // The placeholder is written in price mode; the field then takes checked numbers again.
    if (CGEdit* strike = Field(field + 4)) {
        strike->SetInputMode(GEM_PRICE);
        strike->SetWindowText(::LoadString(61649));
        strike->SetInputMode(GEM_CHECKED_NUMBER);
    }
    OpenField(field + 4, true);
    ShowField(field + 4, true);
    SetText(GetControl(field + 5), std::string());
    SelectEditItem(field + 5, ::LoadString(61262), 1, 0);
    OpenField(field + 5, true);
    ShowField(field + 5, true);
    // For a quick cancellation this second choice replaces the one made above.
    if (IsQuickCancel()) SelectEditItem(field + 5, ::LoadString(61704), 1, 0);
}

void COrderWindow::ShowPlaceholderContract() {
    // The placeholder instrument opens the option fields only for market index 1; in another
    // market the contract fields stay as they are.
    if (CAppSession::GetMarketIndex(FieldText(FLD_MARKET)) == 1) ShowOptionContract(FLD_INSTRUMENT);
}

// ---- price mode, validity, minimum fill ----

void COrderWindow::CommitPriceMode() {
    m_strPriceMode = FieldText(FLD_PRICEMODE);
    SelectEditItem(FLD_PRICEMODE, m_strPriceMode, 1, 0);
    // A number typed in one mode means something else in another, as the conversion in
    // FillFormFromRequest shows, so the price is reset and not carried over.
    SetText(GetControl(FLD_PRICE), ::LoadString(61651));
    SetText(GetControl(FLD_PRICEDEC), ::LoadString(65287));
    ApplyDecimalLimits();
    ShowMarketPrice(false);
    SetText(GetLabel(LBL_QUOTEPRC), kQuoteCaption);
    SetText(GetLabel(LBL_YIELD), kYieldCaption);
    SetText(GetLabel(LBL_VALPRC), kValueCaption);
    // Start 0 and end -1 select the whole text, so the next key typed replaces the mode.
    if (CWidgetWnd* mode = GetControl(FLD_PRICEMODE)) mode->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

void COrderWindow::ShowDisclosedUnlessAllOrNone() {
    // The disclosed quantity may show only when the validity is not IOC and the terms are not AON.
    // Validity steps check the terms here; ApplyMinimumFill checks the validity. Both conditions
    // must be kept together.
    if (FieldText(FLD_MFAON) != "AON" && !Visible(GetControl(FLD_DISCLOSED))) ShowField(FLD_DISCLOSED, true);
}

void COrderWindow::ApplyValidity(int) {
    CWidgetWnd* disclosed = GetControl(FLD_DISCLOSED);
    if (FieldText(FLD_VALIDITY) != "IOC") {
        ShowDisclosedUnlessAllOrNone();
    } else if (Visible(disclosed)) {
        // The placeholder goes in before the field is hidden, so no quantity typed earlier remains
        // in it out of sight.
        SetText(disclosed, ::LoadString(61656));
        ShowField(FLD_DISCLOSED, false);
    }
    // An auction book keeps its auction number and has no good-till fields, so the resets below
    // are for the other books.
    if (IsAuctionBook()) return;
    ShownEmpty(GetControl(FLD_GTDATE));
    Off(GetControl(FLD_GTDAYS));
    Off(GetControl(FLD_AUCTIONNO));
}

void COrderWindow::ApplyGoodTillDate(int) {
    if (!IsAuctionBook()) {
        const ORDER_INFO* modified = m_nOpeningKind == 1 ? m_pFetchedOrder.get() : nullptr;
        // The good-till date, good-for days and auction number take turns: opening one takes the
        // others off the form. ApplyGoodForDays does the same for the days.
        Open(GetControl(FLD_GTDATE),
             FetchedOr(modified, &ORDER_INFO::cGoodTillDate, ::LoadString(61647)));
        Off(GetControl(FLD_GTDAYS));
        Off(GetControl(FLD_AUCTIONNO));
    }
    ShowDisclosedUnlessAllOrNone();
}

void COrderWindow::ApplyGoodForDays(int) {
    if (!IsAuctionBook()) {
        const ORDER_INFO* modified = m_nOpeningKind == 1 ? m_pFetchedOrder.get() : nullptr;
        Off(GetControl(FLD_GTDATE));
        Open(GetControl(FLD_GTDAYS), FetchedOr(modified, &ORDER_INFO::cGoodTillDays, "DAYS"));
        Off(GetControl(FLD_AUCTIONNO));
    }
    ShowDisclosedUnlessAllOrNone();
}

void COrderWindow::ApplyMinimumFill(int) {
    const ORDER_INFO* modified = m_nOpeningKind == 1 ? m_pFetchedOrder.get() : nullptr;
    Open(GetControl(FLD_MFQTY), FetchedOr(modified, &ORDER_INFO::cMinFillQty, "MF QTY"));
    Off(GetControl(FLD_TIME2));
    if (FieldText(FLD_VALIDITY) != "IOC" && !Visible(GetControl(FLD_DISCLOSED))) ShowField(FLD_DISCLOSED, true);
}

void COrderWindow::ApplyAllOrNone(int) {
    ShownEmpty(GetControl(FLD_MFQTY));
    Off(GetControl(FLD_TIME2));
    // AON hides the disclosed quantity whatever the validity is; committing MF brings it back,
    // unless the validity is IOC.
    if (Visible(GetControl(FLD_DISCLOSED))) ShowField(FLD_DISCLOSED, false);
}

// ---- default quantity ----

bool COrderWindow::HasFixedDefaultQuantity() {
    // The value 2 marks a default quantity with its own text in cText1; with another value the
    // placeholder is used.
    return SessionExists() && gApp.m_OrderDefaults[1].iValues[0] == 2;
}

std::string COrderWindow::GetDefaultQuantityText() {
    const std::string fallback = ::LoadString(61650);
    if (!SessionExists()) return fallback;
    const ldb_orderdefaults_info& d = gApp.m_OrderDefaults[1];
    const std::string text(d.cText1, strnlen(d.cText1, sizeof d.cText1));
    // A text that does not begin with a number other than zero gives the placeholder: an empty
    // text, abc and 0 all parse as 0, while 50 is returned as it stands.
    if (d.iValues[0] != 2 || std::strtol(text.c_str(), nullptr, 10) == 0) return fallback;
    return text;
}

// ---- Escape ----

void COrderWindow::OnEscape() {
    // While an order is being entered, Escape only writes the status text. The form, its state and
    // its request must survive until the wait ends.
    if (SessionExists() && gApp.m_Utility.m_bOrderWindowWait.load() != 0) {
        SetText(GetLabel(LBL_STATUS_LEFT), kOrderEntryInProgressText);
        return;
    }
    // The pending queue is left alone: what it holds was reported sent, and the next credit
    // sends it.
    // A quick cancellation's preview leaves with the form: no later form may confirm it.
    if (m_pRequest && m_pRequest->nAction == kActionQuickCancel && SessionExists()) gApp.m_nQuickCxlPreview = 0;
    m_nQuickCancelAwaits = 0;
    m_nState = 0;
    // Only the reset needs a request; the window is hidden in either case.
    if (m_pRequest) ResetForm();
    HideView();
}

// ---- the view base's paths ----

void COrderWindow::OnSelectionChange(UINT id) { CommitField(static_cast<int>(id)); }
