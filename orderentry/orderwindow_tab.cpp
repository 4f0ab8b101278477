// The order window's own Tab order and the default texts of its fields. Tab (also Shift+Tab and
// the main Enter key) first gives a field left empty its default text, lets the view base move to
// the next open field and then corrects that choice with the layout's jumps: the price parts and
// the trigger follow the order-price focus setting, and an account left empty is refused at once.
#include <string>

#include "controls/gedit.h"
#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "platform/keys.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

constexpr UINT kIdsAccountRequired = 10045;
// Error-field codes that put the focus on the account type (backwards) or the participant.
constexpr int kCodeProClient = 11;
constexpr int kCodeParticipant = 19;
// A jump of the tables that is not a field: the account check decides.
constexpr int kAccountCheck = -2;
// Both markers are negative, so neither can be taken for a field number, which starts at 0.
// OnTabNotify handles kAccountCheck first and then treats what is still below 0 as "leave the
// focus where the base put it".
constexpr int kKeepBase = -1;

// Index 1 is the market that decides most defaults below. Without a session the answer is false,
// so the form then gets the defaults of the other branch, for example EQUITY rather than FUTBLN.
bool CoActive() { return SessionExists() && gApp.m_MarketSession[1].m_bActive.Load() == 1; }
bool CmActive() { return SessionExists() && gApp.m_MarketSession[0].m_bActive.Load() == 1; }

}  // namespace

// ---- the default texts ----

void COrderWindow::RestorePlaceholder(int field) {
    // For the book type, instrument, validity, fill and account type the choice alone is not
    // enough: each select is followed by its Apply or Show call. A changed default here has to
    // keep that pair together.
    const bool quick = IsQuickCancel();
    const bool co = CoActive();
    auto text = [this, field](const std::string& t) { SetFieldText(field, t); };
    auto select = [this, field](const std::string& t) { SelectEditItem(field, t, 1, 0); };
    switch (field) {
    case FLD_BOOKTYPE:
        if (quick) {
            select(::LoadString(61750));
            ApplyQuickCancelInstrument();
        } else {
            select("RL");
            ApplyRegularLotBook(FLD_BOOKTYPE);
        }
        break;
    case FLD_OPENCLOSE:
        if (co) select("O");
        else text(std::string());
        break;
    case FLD_ORDERTYPE: select("OTYPE"); break;
    case FLD_INSTRUMENT:
        if (co) {
            select("FUTBLN");
            ShowFuturesContract(FLD_INSTRUMENT);
        } else {
            select("EQUITY");
            ShowSeriesContract(FLD_INSTRUMENT);
        }
        break;
    case FLD_SYMBOL: text(::LoadString(61646)); break;
    // With market 1 active the default is itself empty, so the field stays empty and each further
    // Tab out of it comes through here again without effect. The same holds for the open/close and
    // option type fields when that market is not active.
    case FLD_SERIES: text(co ? std::string() : ::LoadString(61648)); break;
    case FLD_EXPIRY:
    case FLD_GTDATE: text(::LoadString(61647)); break;
    case FLD_STRIKE: text(::LoadString(61649)); break;
    case FLD_OPTTYPE:
        if (co) select(quick ? ::LoadString(61704) : ::LoadString(61262));
        else text(std::string());
        break;
    case FLD_QUANTITY: text(::LoadString(61650)); break;
    // A Tab out of an empty decimal field does not reach this case: OnTabNotify fills in the
    // symbol's zeroes itself.
    case FLD_PRICEDEC:
    case FLD_TRIGGERDEC: text(::LoadString(65287)); break;
    case FLD_PRICE:
    case FLD_TRIGGER: text(::LoadString(61651)); break;
    case FLD_YIELD: text(::LoadString(65319)); break;
    case FLD_VALIDITY:
        select(::LoadString(61629));
        ApplyValidity(FLD_VALIDITY);
        break;
    case FLD_GTDAYS: text("DAYS"); break;
    case FLD_AUCTIONNO: text("AU NO"); break;
    case FLD_DISCLOSED: text(::LoadString(61656)); break;
    case FLD_CPID: text("CPID"); break;
    case FLD_SETTLEMENT: text("1"); break;
    case FLD_MFAON:
        select(::LoadString(61639));
        ApplyMinimumFill(FLD_MFAON);
        break;
    case FLD_TIME1: text("00:00"); break;
    case FLD_MFQTY: text("MF QTY"); break;
    case FLD_TIME2: text("HH:MM"); break;
    case FLD_PROCLI:
        if (quick) {
            select(::LoadString(61479));
            LockQuickCancelAccount(FLD_PROCLI);
        } else {
            select(::LoadString(61480));
            ApplyProAccountType(FLD_PROCLI);
        }
        break;
    case FLD_ACCOUNT: text(::LoadString(61659)); break;
    case FLD_PARTICIPANT: text("PARTICIPANT"); break;
    case FLD_REMARKS: text("REMARKS"); break;
    case FLD_MARKET:
        // Market 1 wins when both markets are active. With neither active nothing is selected and
        // the field stays as it is.
        if (co) select(::LoadString(61759));
        else if (CmActive()) select(::LoadString(61758));
        break;
    // Branch and user have no text of their own: the market's user type gives theirs. It gives
    // both, but the other field keeps what the dealer typed while it stays open: a typed branch
    // put back to "any" would widen the cancellation.
    case FLD_BRANCH:
    case FLD_USER: {
        const int other = field == FLD_BRANCH ? FLD_USER : FLD_BRANCH;
        const CWidgetWnd* otherField = GetControl(other);
        // A null control counts as closed, which also keeps the second test below from touching a
        // null pointer.
        const bool open = otherField != nullptr && otherField->IsWindowEnabled();
        const std::string typed = FieldText(other);
        ApplyQuickCancelMarket();
        // The state is asked again because the call above may have locked the other field, and
        // then the text it was given must stand. For example, the user field is emptied while the
        // branch shows 12: the call rewrites both, and 12 goes back into the branch if that is
        // still open.
        if (open && otherField->IsWindowEnabled() && !typed.empty()) SetFieldText(other, typed);
        break;
    }
    // The price mode and the order number keep what they show.
    default: break;
    }
}

// ---- Tab ----

namespace {

// What a jump of the tables needs to know of the form at that moment.
struct TAB_FORM {
    const COrderWindow& w;
    // The answer is read from the control at each call and not kept, so the tables see what the
    // defaults and the base's move have just changed. A missing control counts as disabled, which
    // sends a jump to its alternative.
    bool Enabled(int f) const {
        const CWidgetWnd* c = w.GetControl(f);
        return c != nullptr && c->IsWindowEnabled();
    }
    bool Visible(int f) const {
        const CWidgetWnd* c = w.GetControl(f);
        return c != nullptr && c->IsWindowVisible();
    }
    bool Reads(int f, const std::string& text) const { return w.FieldText(f) == text; }
    // Setting 0, or no session, puts the focus on the integer part of a price first. Another value
    // leaves the base's choice after the quantity, price mode and validity.
    bool PriceFocusOnInteger() const { return !SessionExists() || gApp.m_bOrderPriceFocus == 0; }
    // A market price is recognised by the text in the decimal part, not by the window's own flag.
    bool MarketPrice() const { return Reads(FLD_PRICEDEC, ::LoadString(61667)); }
    bool AuctionBook() const { return Reads(FLD_BOOKTYPE, "AU"); }
    bool Pro() const { return Reads(FLD_PROCLI, ::LoadString(61480)); }
};

// Gives the field that follows "from", or one of the two negative markers. It only decides;
// OnTabNotify moves the focus.
int NormalForward(const TAB_FORM& f, int from) {
    // With setting 0 and a typed price, Tab from the quantity goes to FLD_PRICE when no price mode
    // is visible. With the market text in the decimal part the integer part is not forced and the
    // base's choice stands.
    const bool toInteger = f.PriceFocusOnInteger() && !f.MarketPrice();
    switch (from) {
    case FLD_QUANTITY:
        if (f.Visible(FLD_PRICEMODE)) return FLD_PRICEMODE;
        return toInteger ? FLD_PRICE : kKeepBase;
    case FLD_PRICEMODE: return toInteger ? FLD_PRICE : kKeepBase;
    case FLD_PRICE: return FLD_PRICEDEC;
    case FLD_PRICEDEC: return FLD_VALIDITY;
    case FLD_VALIDITY: return f.PriceFocusOnInteger() ? FLD_TRIGGER : kKeepBase;
    case FLD_TRIGGER: return FLD_TRIGGERDEC;
    case FLD_TRIGGERDEC: return FLD_MFAON;
    case FLD_REMARKS: return f.Enabled(FLD_BUYSELL) ? FLD_BUYSELL : FLD_BOOKTYPE;
    // Naming the field itself is not idle: the base has already moved the focus, so this brings it
    // back when the market is locked.
    case FLD_ORDERNO: return f.Enabled(FLD_MARKET) ? FLD_MARKET : FLD_ORDERNO;
    case FLD_ACCOUNT: return kAccountCheck;
    case FLD_PROCLI:
        if (!f.AuctionBook()) return kKeepBase;
        // In an auction a pro order passes over account and participant and goes on to the order
        // type, or to the quantity if that is locked. Other account types visit the account first
        // and reach the same place from the participant.
        if (!f.Pro()) return FLD_ACCOUNT;
        return f.Enabled(FLD_ORDERTYPE) ? FLD_ORDERTYPE : FLD_QUANTITY;
    case FLD_PARTICIPANT:
        if (!f.AuctionBook()) return kKeepBase;
        return f.Enabled(FLD_ORDERTYPE) ? FLD_ORDERTYPE : FLD_QUANTITY;
    default: return kKeepBase;
    }
}

int NormalBackward(const TAB_FORM& f, int from) {
    // The field that closes the ring backwards: the last visible one before the side. Without
    // remarks it is the account type for a pro order and the participant otherwise.
    const auto fromSide = [&f] {
        if (f.Visible(FLD_REMARKS)) return static_cast<int>(FLD_REMARKS);
        return static_cast<int>(f.Pro() ? FLD_PROCLI : FLD_PARTICIPANT);
    };
    switch (from) {
    case FLD_PRICEDEC:
        // Unlike the way forward, the price focus setting plays no part here: going back visits
        // the integer part whenever it is visible.
        if (f.Visible(FLD_PRICE)) return FLD_PRICE;
        return f.Visible(FLD_PRICEMODE) ? FLD_PRICEMODE : FLD_QUANTITY;
    case FLD_PRICE: return f.Visible(FLD_PRICEMODE) ? FLD_PRICEMODE : FLD_QUANTITY;
    case FLD_VALIDITY: return FLD_PRICEDEC;
    case FLD_TRIGGER: return FLD_VALIDITY;
    case FLD_TRIGGERDEC: return FLD_TRIGGER;
    case FLD_MFAON: return FLD_TRIGGERDEC;
    case FLD_BUYSELL: return fromSide();
    case FLD_BOOKTYPE: return f.Enabled(FLD_BUYSELL) ? FLD_BUYSELL : fromSide();
    case FLD_MARKET: return FLD_ORDERNO;
    case FLD_ORDERNO: return f.Enabled(FLD_MARKET) ? FLD_MARKET : FLD_ORDERNO;
    case FLD_ACCOUNT: return kAccountCheck;
    default: return kKeepBase;
    }
}

// The quick cancel form runs in a ring from market and book type through branch, user and account
// to the contract and the side, then round again. Locked fields are passed over by the Enabled
// tests. Neither quick table returns kAccountCheck, so an account left at its default text is not
// refused here.
int QuickForward(const TAB_FORM& f, int from) {
    switch (from) {
    case FLD_MARKET: return FLD_BOOKTYPE;
    case FLD_BOOKTYPE:
        if (f.Enabled(FLD_BRANCH)) return FLD_BRANCH;
        return f.Enabled(FLD_USER) ? FLD_USER : FLD_PROCLI;
    case FLD_USER: return FLD_PROCLI;
    case FLD_PROCLI:
        if (f.Enabled(FLD_ACCOUNT)) return FLD_ACCOUNT;
        return f.Enabled(FLD_INSTRUMENT) ? FLD_INSTRUMENT : FLD_SYMBOL;
    case FLD_ACCOUNT: return f.Enabled(FLD_INSTRUMENT) ? FLD_INSTRUMENT : FLD_SYMBOL;
    case FLD_SYMBOL: return f.AuctionBook() ? FLD_BUYSELL : kKeepBase;
    case FLD_SERIES: return FLD_BUYSELL;
    // An expiry with a locked strike has no option part to visit, so the side comes next.
    case FLD_EXPIRY: return f.Enabled(FLD_STRIKE) ? kKeepBase : FLD_BUYSELL;
    case FLD_OPTTYPE: return FLD_BUYSELL;
    case FLD_BUYSELL:
        if (f.Enabled(FLD_MARKET)) return FLD_MARKET;
        return f.Enabled(FLD_BOOKTYPE) ? FLD_BOOKTYPE : FLD_PROCLI;
    default: return kKeepBase;
    }
}

int QuickBackward(const TAB_FORM& f, int from) {
    switch (from) {
    case FLD_BUYSELL: {
        int to = kKeepBase;
        // The list runs from the field nearest the side to the farthest, and the first open one
        // wins. With option type and strike locked and the expiry open, the result is the expiry.
        for (int c : {FLD_OPTTYPE, FLD_STRIKE, FLD_EXPIRY, FLD_SERIES, FLD_SYMBOL}) {
            if (f.Enabled(c)) {
                to = c;
                break;
            }
        }
        // The auction book overrides the search, matching the forward jump from symbol to side. If
        // nothing was open in another book, the base's choice stands.
        return f.AuctionBook() ? FLD_SYMBOL : to;
    }
    case FLD_INSTRUMENT: return f.Enabled(FLD_ACCOUNT) ? FLD_ACCOUNT : FLD_PROCLI;
    case FLD_MARKET: return FLD_BUYSELL;
    case FLD_BOOKTYPE: return f.Enabled(FLD_MARKET) ? FLD_MARKET : FLD_BUYSELL;
    case FLD_PROCLI:
        if (f.Enabled(FLD_USER)) return FLD_USER;
        return f.Enabled(FLD_BRANCH) ? FLD_BRANCH : FLD_BOOKTYPE;
    case FLD_USER: return f.Enabled(FLD_BRANCH) ? FLD_BRANCH : FLD_BOOKTYPE;
    case FLD_BRANCH: return FLD_BOOKTYPE;
    default: return kKeepBase;
    }
}

}  // namespace

bool COrderWindow::OnTabNotify(int nField, const CTRLNOTIFY&) {
    if (nField < 0 || nField >= kOrderFieldCount) return false;
    const bool quick = IsQuickCancel();
    const bool backwards = GetKeyState(VK_SHIFT) < 0;

    // The default text must come before the move. Its Apply calls can change which fields are
    // open, which the tables ask about, and an emptied account must hold its default text for the
    // comparison further down to catch it.
    if (FieldText(nField).empty()) {
        if (nField == FLD_PRICE)
            SetFieldText(FLD_PRICE, ::LoadString(61651));
        else if (nField == FLD_PRICEDEC || nField == FLD_TRIGGERDEC)
            SetFieldText(nField, gApp.m_Utility.GetSymbolZeroes(FieldText(FLD_SYMBOL)));
        else
            RestorePlaceholder(nField);
    }

    // In an auction the book type and the auction number take the focus from each other.
    if (IsAuctionBook() && m_bAuctionRequest == 0 && m_nOpeningKind != 4 && !quick &&
        (nField == FLD_BOOKTYPE || nField == FLD_AUCTIONNO)) {
        // The exchange is the same for Tab and Shift+Tab and returns before the base moves
        // anything. Once an auction request is out, or with opening kind 4, the usual order
        // applies.
        if (CWidgetWnd* to = GetControl(nField == FLD_BOOKTYPE ? FLD_AUCTIONNO : FLD_BOOKTYPE)) to->SetFocus();
        return true;
    }

    // The base moves first, so a table that answers kKeepBase, or a jump to a missing control,
    // still leaves the focus on a sensible field.
    FocusNextControl(static_cast<UINT>(nField));
    const TAB_FORM form{*this};
    const int to = quick ? (backwards ? QuickBackward(form, nField) : QuickForward(form, nField))
                         : (backwards ? NormalBackward(form, nField) : NormalForward(form, nField));
    if (to == kAccountCheck) {
        // An account never typed in and one that was emptied look alike here, since both show the
        // default text. The error code then chooses where the focus goes: 11 when moving
        // backwards, 19 when moving forwards.
        if (FieldText(FLD_ACCOUNT) == ::LoadString(61659))
            ShowMessage(::LoadString(kIdsAccountRequired), backwards ? kCodeProClient : kCodeParticipant);
        else
            CheckAccount(0, 0);
        return true;
    }
    // A field hidden or disabled at that moment does not take the focus: the base's choice stands.
    if (to >= 0)
        if (CWidgetWnd* c = GetControl(to)) c->SetFocus();
    return true;
}

// ---- keypad "*" ----

void COrderWindow::OnResetEntryFields() {
    if (IsQuickCancel()) return;
    const bool co = CoActive();
    // Both price parts are shown before the loop because it skips hidden fields: a price still
    // hidden at its turn would keep its old text.
    ShowField(FLD_PRICE, true);
    ShowField(FLD_PRICEDEC, true);
    // The focus leaves the auction number before the loop puts the book back to regular lot.
    if (CWidgetWnd::GetFocus() == GetControl(FLD_AUCTIONNO))
        if (CWidgetWnd* book = GetControl(FLD_BOOKTYPE)) book->SetFocus();
    ShowField(FLD_YIELD, false);
    ShowField(FLD_PRICEMODE, false);
    for (int label : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC})
        if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(SW_HIDE);

    // Each field is looked at when its turn comes: the book's reset hides the remarks.
    for (int field = FLD_BOOKTYPE; field <= FLD_REMARKS; ++field) {
        // The loop goes by field number, so the book type comes first and its calls settle which
        // of the later fields are still visible.
        const CWidgetWnd* c = GetControl(field);
        if (c == nullptr || !c->IsWindowVisible()) continue;
        switch (field) {
        case FLD_BOOKTYPE:
            SelectEditItem(FLD_BOOKTYPE, "RL", 1, 0);
            ApplyRegularLotBook(FLD_BOOKTYPE);
            FillInstrumentList(FLD_INSTRUMENT);
            if (co) {
                // Hidden here, the remarks fail the visibility test at their own turn and keep
                // their text.
                ShowField(FLD_REMARKS, false);
                SelectEditItem(FLD_INSTRUMENT, "FUTBLN", 1, 0);
                ShowFuturesContract(FLD_INSTRUMENT);
            } else {
                SelectEditItem(FLD_INSTRUMENT, "FUTCUR", 1, 0);
                ShowSeriesContract(FLD_INSTRUMENT);
            }
            FillOpenCloseList(FLD_OPENCLOSE);
            FillOrderTypeList(FLD_ORDERTYPE);
            FillValidityList(FLD_VALIDITY);
            break;
        case FLD_SYMBOL: SetFieldText(field, ::LoadString(61646)); break;
        case FLD_QUANTITY: SetFieldText(field, ::LoadString(61650)); break;
        case FLD_PRICEDEC:
            SetFieldText(field, ::LoadString(65287));
            ShowMarketPrice(false);
            break;
        case FLD_PRICE: SetFieldText(field, ::LoadString(61651)); break;
        case FLD_PROCLI:
            // This is the text that TAB_FORM::Pro compares with, so after the reset Tab treats the
            // order as a pro one.
            SelectEditItem(field, ::LoadString(61480), 1, 0);
            OpenField(field, true);
            break;
        case FLD_ACCOUNT:
        case FLD_PARTICIPANT:
            // A pro order carries the member's own code in both fields, taken for market 1 or 0 as
            // chosen above, and they are closed to typing.
            SetFieldText(field, MemberId(co ? 1 : 0));
            OpenField(field, false);
            break;
        case FLD_REMARKS: SetFieldText(field, "REMARKS"); break;
        // Fields without a case, such as the trigger or the disclosed quantity, get no text from
        // this loop itself.
        default: break;
        }
    }
}
