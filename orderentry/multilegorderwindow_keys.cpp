// The multi-leg window's keys: the field notifications (focus, the message label, the entry-state
// gate, the price steps by tick, Tab between the leg rows, the leg-2 quantity of a combination
// row, the Confirm key), the window's own key-down, the keypad commands and the field an error
// code names.
//
// The fields post their notifications: by the time one is handled the key is in the text and the
// dealer may have moved on, so everything here reads the current texts and focus. The Confirm key
// reaches the window by two roads (a field's notification, or the window's key-down once the
// locked form left no field with the focus); both go through SendConfirmedOrder, which sends only
// from state 4 and leaves it first, so one confirmation sends once.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/gedit.h"
#include "core/utility.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/multilegorderwindow.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr UINT kKeyFlagsKeypadEnter = 0x11C;
constexpr UINT kCodeLabelClick = 513;
constexpr UINT kCodeUpdateUi = 0xFFFF;

constexpr UINT kIdsPro = 61480;
constexpr UINT kIdsCli = 61481;
constexpr UINT kIdsAccountPlaceholder = 61659;
constexpr UINT kIdsAccountRequired = 10045;
constexpr UINT kIdsMarket = 61667;
constexpr UINT kIdsOrderPrice = 65339;
constexpr UINT kIdsCover = 61625;
constexpr UINT kKindIds[4] = {61670, 61671, 61672, 61673};

constexpr const char* kFutIrt = "FUTIRT";
constexpr const char* kCaptions[3] = {"QUOTE PRC", "YIELD", "VAL PRC"};

// The error codes of the Tab rules' account check.
constexpr int kCodeAccountForward = 19;
constexpr int kCodeAccountBackward = 11;

constexpr long kLargestQuantity = 999999999;
// The limits of a stepped price, in ten-thousandths: a 32-bit count of ten-thousandths below, of
// hundredths above.
constexpr int64_t kLowestPriceSteps = -2147483647;
constexpr int64_t kHighestPriceSteps = 214748364700;
// The fixed step of an interest-rate future leg keyed as a yield or a value (10.0).
constexpr int64_t kRateLegStep = 100000;

// The fields of one leg row that the price keys read.
struct PRICE_ROW {
    int symbol, instrument, expiry, price, firstLabel;
};
constexpr PRICE_ROW kPriceRows[3] = {
    {FLD_SYMBOL, FLD_INSTRUMENT, FLD_EXPIRY, FLD_PRICE, LBL_LEG1_QUOTEPRC},
    {FLD_LEG2_SYMBOL, FLD_LEG2_INSTRUMENT, FLD_LEG2_EXPIRY, FLD_LEG2_PRICE, LBL_LEG2_QUOTEPRC},
    {FLD_LEG3_SYMBOL, FLD_LEG3_INSTRUMENT, FLD_LEG3_EXPIRY, FLD_LEG3_PRICE, LBL_LEG3_QUOTEPRC},
};

int LegOfPrice(int field) {
    for (int leg = 0; leg < 3; ++leg)
        if (kPriceRows[leg].price == field) return leg;
    return -1;
}

std::string Str(UINT id) { return ::LoadString(id); }
bool IsSpread(const std::string& kind) { return kind == Str(kKindIds[0]) || kind == Str(kKindIds[1]); }
bool IsCombination(const std::string& kind) { return kind == Str(kKindIds[2]) || kind == Str(kKindIds[3]); }

void SelectAll(CWidgetWnd* c) {
    if (c) c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool HasDigit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

// The price in ten-thousandths, without the 32-bit limit of the price conversion.
int64_t TenThousandths(double value) { return std::llround(value * 10000.0); }

// Error codes to fields; a code not in the table names the field itself.
struct ERROR_FIELD {
    int field;
    int codes[6];  // 0 ends the list
};
constexpr ERROR_FIELD kErrorFields[] = {
    {FLD_BOOKTYPE, {1}},
    {FLD_INSTRUMENT, {2, 30, 33, 36}},
    {FLD_SYMBOL, {3}},
    {FLD_SERIES, {4}},
    {FLD_EXPIRY, {5}},
    {FLD_STRIKE, {6}},
    {FLD_OPTTYPE, {7}},
    {FLD_QUANTITY, {8, 52, 55, 58, 65, 72}},
    {FLD_PRICE, {10, 42, 45, 48, 51}},
    {FLD_PROCLI, {11}},
    {FLD_ACCOUNT, {12, 61, 62}},
    {FLD_IOC, {13, 14, 15, 16, 17}},
    {FLD_AON, {18, 21, 26}},
    {FLD_PARTICIPANT, {19, 63, 64}},
    {FLD_REMARKS, {20}},
    {FLD_MLKIND, {23, 24, 25, 27, 28}},
    {FLD_LEG2_INSTRUMENT, {29, 31, 34, 37, 39}},
    {FLD_LEG3_INSTRUMENT, {32, 35, 38, 40, 41}},
    {FLD_LEG2_PRICE, {43, 46, 49}},
    {FLD_LEG3_PRICE, {44, 47, 50}},
    {FLD_LEG2_QUANTITY, {53, 56, 59, 66}},
    {FLD_LEG3_QUANTITY, {54, 57, 60, 67}},
};

}  // namespace

// ---- the field an error names ----

bool CMultiLegOrderWindow::FocusFieldForError(int errorCode) {
    if (errorCode == -1) return false;
    int field = errorCode > 0 ? errorCode : static_cast<int>(FLD_INSTRUMENT);
    for (const ERROR_FIELD& e : kErrorFields)
        for (int code : e.codes)
            if (code != 0 && code == errorCode) field = e.field;
    CWidgetWnd* c = GetControl(field);
    const bool taken = errorCode > 0 && c != nullptr && c->IsWindowEnabled();
    if (!taken) c = GetControl(FLD_INSTRUMENT);
    if (c == nullptr) return false;
    c->SetFocus();
    SelectAll(c);
    return taken;
}

// ---- the notification ----

BOOL CMultiLegOrderWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr || (hdr->code > 0xFF && hdr->code != kCodeLabelClick && hdr->code != GEN_DBLCLK))
        return CMDIChildView::OnNotify(wParam, lParam, result);
    // The window's own copy: the translation below changes it.
    CTRLNOTIFY note = *reinterpret_cast<const CTRLNOTIFY*>(lParam);
    const int field = static_cast<int>(wParam);
    const auto base = [&] { return CMDIChildView::OnNotify(wParam, reinterpret_cast<LPARAM>(&note), result); };

    if (note.hdr.code == GEN_SETFOCUS) {
        if (field == FLD_PARTICIPANT) RefreshParticipant();
        if (const int leg = LegOfPrice(field); leg >= 0) PreparePriceField(leg + 1);
        return 0;
    }

    ClearShownMessage();
    // A double click is the keypad Enter, which validates.
    TranslateEnterKeys(note);
    const UINT code = note.hdr.code;
    const bool checkBoxValidate =
        code == VK_RETURN && note.keyFlags == kKeyFlagsKeypadEnter && field >= FLD_IOC && field <= FLD_COL;

    // The entry-state gate, before anything the key would start.
    if (m_nState == 1 || m_nState == 5) {
        KeepLastOrderAccount();
        return 0;
    }
    if (checkBoxValidate) ValidateAndSend();
    if (m_nState == 2 && !checkBoxValidate) {
        m_nState = 3;
        UpdateStatusLine();
    } else if (m_nState == 6) {
        if (code != VK_ESCAPE) return 0;
        m_nState = 0;
        UpdateStatusLine();
    }

    if (field < 0 || field >= kMultiLegFieldCount) return 0;
    if (CWidgetWnd* focus = CWidgetWnd::GetFocus()) {
        for (int l = 0; l < kOrderLabelCount; ++l)
            if (focus == GetLabel(l)) return 0;
    }

    switch (code) {
    case VK_DOWN:
    case VK_UP:
        if (code == VK_DOWN && field == FLD_ACCOUNT) {
            if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(WT_MULTI_LEG_ORDER, 1, GetSafeHwnd());
            return 0;
        }
        if (LegOfPrice(field) >= 0) {
            StepLegPrice(field, code == VK_UP ? 1 : -1);
            return 0;
        }
        break;
    case kCodeLabelClick:
        if (m_nState == 1 || m_nState == 4 || m_nState == 5) return 0;
        if (CWidgetWnd* focus = CWidgetWnd::GetFocus()) {
            SelectAll(focus);
            focus->SetFocus();
        }
        break;
    case VK_TAB:
        OnMultiLegTab(field);
        if (result) *result = 1;
        return 1;
    case VK_CONTROL:
        // The right Ctrl confirms an order that waits for confirmation; with confirmation off the
        // validation has sent it already.
        if (m_nState != 4) return 0;
        if (GetKeyState(VK_RCONTROL) < 0 || (SessionExists() && gApp.m_bOrderConfirmation == 0)) {
            SendConfirmedOrder();
            return 0;
        }
        break;
    case VK_ESCAPE: OnEscape(); return 0;
    default: break;
    }
    return base();
}

void CMultiLegOrderWindow::KeepLastOrderAccount() {
    if (!SessionExists()) return;
    CLIENT_DETAIL& kept = gApp.m_ClientDetail[1];
    ordertext::Put(kept.t1, FieldText(FLD_ACCOUNT));
    ordertext::Put(kept.t2, FieldText(FLD_PARTICIPANT));
    const std::string kind = FieldText(FLD_PROCLI);
    if (kind == Str(kIdsCli)) kept.c = 2;
    else if (kind == Str(kIdsPro)) kept.c = 1;
}

// ---- price steps ----

void CMultiLegOrderWindow::StepLegPrice(int priceField, int direction) {
    const int leg = LegOfPrice(priceField);
    const std::string kind = FieldText(FLD_MLKIND);
    const bool spread = IsSpread(kind);
    // A spread's price difference lives in leg 1's field.
    if (leg < 0 || (spread && leg != 0) || (!spread && !IsCombination(kind))) return;
    const PRICE_ROW& row = kPriceRows[leg];
    const std::string text = FieldText(row.price);
    if (text == Str(kIdsMarket) || !HasDigit(text)) return;
    MULTPREC multPrec{};
    gApp.m_Utility.GetSymbolMultPrec(FieldText(row.symbol), &multPrec);
    int64_t tick = TenThousandths(multPrec.lTickSize / 100.0);
    const std::string mode = FieldText(FLD_MLPRICEMODE);
    if (!spread && FieldText(row.instrument) == kFutIrt && (mode == "YD" || mode == "VP")) tick = kRateLegStep;
    const int64_t price = TenThousandths(std::atof(text.c_str()));
    if (tick <= 0 || price % tick != 0) return;
    const int64_t stepped = price + direction * tick;
    if (spread ? (stepped < kLowestPriceSteps || stepped > kHighestPriceSteps)
               : (direction < 0 ? stepped <= 0 : stepped > kHighestPriceSteps))
        return;
    std::string format;
    BuildFloatFormat(format, -1, multPrec.lPrecision, FALSE);
    char out[64];
    std::snprintf(out, sizeof out, format.c_str(), static_cast<double>(stepped) / 10000.0);
    WritePrice(row.price, Trimmed(out));
    if (CWidgetWnd* c = GetControl(row.price)) {
        SelectAll(c);
        c->SetFocus();
    }
}

void CMultiLegOrderWindow::PreparePriceField(int leg) {
    if (leg < 1 || leg > 3) return;
    const PRICE_ROW& row = kPriceRows[leg - 1];
    CGEdit* edit = Field(row.price);
    if (edit == nullptr) return;
    int decimals = gApp.m_Utility.GetSymbolPrecision(FieldText(row.symbol));
    // A yield or value of an interest-rate future leg is keyed to four decimals (2.5226): the
    // window converts it into a quote on the tick.
    const std::string mode = FieldText(FLD_MLPRICEMODE);
    if (IsCombination(FieldText(FLD_MLKIND)) && FieldText(row.instrument) == kFutIrt && (mode == "YD" || mode == "VP"))
        decimals = std::max(decimals, 4);
    edit->ResetTextLimit();
    LimitControlText(row.price, 7 + decimals + 2);
    edit->SetDecimalDigits(7, decimals);
    std::string text = FieldText(row.price);
    // MARKET and the placeholders are no numbers to normalise.
    if (text != Str(kIdsMarket) && text != Str(kIdsOrderPrice) && HasDigit(text) &&
        CUtility::SanitizeNumberText(text, 7, decimals, leg == 1, 1) == 0) {
        edit->SetInputMode(GEM_FREE);
        SetFieldText(row.price, text);
    }
    edit->SetInputMode(leg == 1 ? GEM_CHECKED_NUMBER : GEM_DECIMAL);
    SelectAll(edit);
}

// ---- Tab ----

namespace {

// The first of the fields that is enabled (and, with shown, visible); -1 none.
int FirstEnabled(const CMultiLegOrderWindow& w, std::initializer_list<int> fields) {
    for (int f : fields)
        if (const CWidgetWnd* c = w.GetControl(f); c != nullptr && c->IsWindowEnabled()) return f;
    return -1;
}
int FirstEnabledIn(const CMultiLegOrderWindow& w, int from, int to, int except = -1) {
    for (int f = from; f <= to; ++f)
        if (const CWidgetWnd* c = w.GetControl(f); f != except && c != nullptr && c->IsWindowEnabled()) return f;
    return -1;
}
bool Visible(const CMultiLegOrderWindow& w, int field) {
    const CWidgetWnd* c = w.GetControl(field);
    return c != nullptr && (c->GetStyle() & WS_VISIBLE) != 0;
}

}  // namespace

void CMultiLegOrderWindow::OnMultiLegTab(int field) {
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    const bool combinationRow = SessionExists() && gApp.m_bCombinationRow == 1;
    const bool modification = m_nOrderMode == kMultiLegModeModify;

    if (Trimmed(FieldText(field)).empty()) {
        if (field <= FLD_PRICEDEC || (field >= FLD_PROCLI && field <= FLD_REMARKS))
            COrderWindow::RestorePlaceholder(field);
        else
            RestorePlaceholder(field);
    }
    FocusNextControl(static_cast<UINT>(field));

    // A rate-future leg whose price does not convert shows its captions again.
    if (const int leg = LegOfPrice(field); leg >= 0 && IsCombination(FieldText(FLD_MLKIND)) &&
                                           FieldText(kPriceRows[leg].instrument) == kFutIrt) {
        std::string message;
        if (ConvertLegPrice(field, message) != 1)
            for (int i = 0; i < 3; ++i)
                if (CWidgetWnd* l = GetLabel(kPriceRows[leg].firstLabel + i)) l->SetWindowText(kCaptions[i]);
    }

    const int proCliRule = FieldText(FLD_PROCLI) != Str(kIdsPro) ? FLD_PARTICIPANT : FLD_PROCLI;
    int to = -1;
    if (field == FLD_ACCOUNT) {
        if (FieldText(FLD_ACCOUNT) == Str(kIdsAccountPlaceholder))
            Refuse(Str(kIdsAccountRequired), backwards ? kCodeAccountBackward : kCodeAccountForward);
        else
            CheckAccount(0, 0);
        return;
    }
    if (backwards) {
        switch (field) {
        case FLD_BUYSELL: to = proCliRule; break;
        case FLD_INSTRUMENT:
            to = FirstEnabled(*this, {FLD_ORDERTYPE, FLD_OPENCLOSE, FLD_BUYSELL});
            if (to < 0) to = proCliRule;
            break;
        case FLD_QUANTITY:
            if (combinationRow) {
                to = proCliRule;
                ComputeLegTwoQuantity();
            } else if (modification) {
                to = proCliRule;
            }
            break;
        case FLD_PROCLI:
            if (Visible(*this, FLD_MLPRICEMODE)) to = FLD_MLPRICEMODE;
            else if (Visible(*this, FLD_COL) && GetControl(FLD_COL)->IsWindowEnabled()) to = FLD_COL;
            else to = FLD_AON;
            break;
        case FLD_LEG2_BUYSELL: to = FLD_PRICE; break;
        case FLD_LEG2_INSTRUMENT:
            to = FirstEnabled(*this, {FLD_LEG2_ORDERTYPE, FLD_LEG2_OPENCLOSE, FLD_LEG2_BUYSELL});
            if (to < 0) to = FLD_PRICE;
            break;
        case FLD_LEG2_SYMBOL:
            if (!GetControl(FLD_LEG2_INSTRUMENT)->IsWindowEnabled()) to = FLD_PRICE;
            break;
        case FLD_LEG2_QUANTITY:
            if (combinationRow) to = FLD_PRICE;
            break;
        case FLD_IOC:
            to = FirstEnabled(*this, {FLD_MLKIND, FLD_LEG3_PRICE, FLD_LEG2_PRICE});
            if (to < 0) to = m_nOrderMode != kMultiLegModeNew ? static_cast<int>(FLD_PRICE) : static_cast<int>(FLD_LEG2_EXPIRY);
            break;
        case FLD_COL:
        case FLD_MLPRICEMODE: to = FLD_AON; break;
        default: break;
        }
    } else {
        switch (field) {
        case FLD_QUANTITY:
            if (combinationRow) ComputeLegTwoQuantity();
            break;
        case FLD_PRICE: to = FirstEnabledIn(*this, FLD_LEG2_BUYSELL, FLD_IOC); break;
        case FLD_AON:
            if (modification) to = FLD_QUANTITY;
            else if (Visible(*this, FLD_COL) && GetControl(FLD_COL)->IsWindowEnabled()) to = FLD_COL;
            else if (Visible(*this, FLD_MLPRICEMODE)) to = FLD_MLPRICEMODE;
            else to = FirstEnabledIn(*this, FLD_PROCLI, FLD_REMARKS);
            break;
        case FLD_COL:
            to = Visible(*this, FLD_MLPRICEMODE) ? static_cast<int>(FLD_MLPRICEMODE) : FirstEnabledIn(*this, FLD_PROCLI, FLD_REMARKS);
            break;
        case FLD_MLPRICEMODE: to = FLD_PROCLI; break;
        case FLD_PARTICIPANT: to = FirstEnabledIn(*this, FLD_BUYSELL, FLD_PRICE, FLD_BOOKTYPE); break;
        case FLD_PROCLI:
            if (FieldText(FLD_PROCLI) == Str(kIdsPro)) to = FirstEnabledIn(*this, FLD_BUYSELL, FLD_PRICE, FLD_BOOKTYPE);
            break;
        default: break;
        }
    }
    // A field hidden or disabled at that moment does not take the focus: the base's choice stands.
    if (to >= 0)
        if (CWidgetWnd* c = GetControl(to)) c->SetFocus();
}

void CMultiLegOrderWindow::ComputeLegTwoQuantity() {
    const double factor = std::atof(FieldText(FLD_QTYFACTOR).c_str());
    const long quantity = std::strtol(FieldText(FLD_QUANTITY).c_str(), nullptr, 10);
    // The product is capped before it is rounded into 32 bits.
    const double product = factor * static_cast<double>(quantity);
    int32_t legTwo = static_cast<int32_t>(kLargestQuantity);
    if (std::isnan(product)) return;
    if (product < static_cast<double>(kLargestQuantity)) CUtility::MultiplyAndRound(factor, static_cast<double>(quantity), &legTwo);
    if (legTwo > kLargestQuantity) legTwo = static_cast<int32_t>(kLargestQuantity);
    if (legTwo != 0) SetFieldText(FLD_LEG2_QUANTITY, std::to_string(legTwo));
}

// ---- the window's own keys ----

void CMultiLegOrderWindow::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    const bool rightCtrl = nChar == VK_CONTROL && GetKeyState(VK_RCONTROL) < 0;
    bool confirmed = false;
    if ((m_nState == 2 || m_nState == 4) && m_nOrderMode != kMultiLegModeCancel) {
        UINT key = nChar;
        if (key == VK_RETURN && (flags & 0x1FF) != kKeyFlagsKeypadEnter) key = VK_TAB;
        if (key == VK_CONTROL && rightCtrl) {
            SendConfirmedOrder();
            confirmed = true;
        } else if (key == VK_TAB) {
            // Back to editing; only a waiting order's form was locked.
            if (m_nState == 4)
                for (int f = 0; f <= FLD_COL; ++f) RestoreEnableFlags(f);
            int to = FLD_INSTRUMENT;
            if (m_nOrderMode == kMultiLegModeModify) to = FLD_PRICE;
            else if (SessionExists() && gApp.m_bCombinationRow == 1) to = FLD_QUANTITY;
            if (CWidgetWnd* c = GetControl(to)) c->SetFocus();
            m_nState = 3;
            UpdateStatusLine();
        } else if (key != VK_ESCAPE) {
            return;
        }
    }
    if (m_nState == 1 || m_nState == 5) return;
    if (m_bFetched == 1 && m_nOrderMode == kMultiLegModeCancel) {
        if (nChar == VK_RETURN && (flags & 0x1FF) == kKeyFlagsKeypadEnter) ValidateAndSend();
        else if (rightCtrl && !confirmed) SendConfirmedOrder();
    }
    if (nChar == VK_ESCAPE) {
        OnEscape();
        return;
    }
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
}

// ---- keypad commands ----

bool CMultiLegOrderWindow::HandlesCommand(UINT id) const {
    if (id == ID_TOGGLE_MARKET_PRICE || id == ID_RESET_ENTRY_FIELDS) return true;
    // Keypad minus types a sign into a spread's price difference; anywhere else it stays the
    // application's sell.
    if (id == ID_SELL_ORDER_KEYPAD) return MinusBelongsToPrice();
    return false;
}

bool CMultiLegOrderWindow::MinusBelongsToPrice() const {
    const CWidgetWnd* focus = CWidgetWnd::GetFocus();
    return IsWindowVisible() && focus != nullptr && focus == GetControl(FLD_PRICE) && Field(FLD_PRICE) != nullptr &&
           IsSpread(FieldText(FLD_MLKIND));
}

BOOL CMultiLegOrderWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == kCodeUpdateUi) return 0;
    switch (id) {
    case ID_TOGGLE_MARKET_PRICE: SelectMarketOrPrice(); return 1;
    case ID_RESET_ENTRY_FIELDS: RestorePlaceholders(); return 1;
    case ID_SELL_ORDER_KEYPAD:
        if (MinusBelongsToPrice()) Field(FLD_PRICE)->HandleKeyDown(VK_SUBTRACT, 1, 9);
        return 1;
    default: break;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

void CMultiLegOrderWindow::SelectMarketOrPrice() {
    CWidgetWnd* price = GetControl(FLD_PRICE);
    if (price != nullptr && CWidgetWnd::GetFocus() == price) {
        const std::string kind = FieldText(FLD_MLKIND);
        if (IsSpread(kind)) {
            TogglePriceDiffText();
        } else if (IsCombination(kind) &&
                   (FieldText(FLD_INSTRUMENT) != kFutIrt || FieldText(FLD_MLPRICEMODE) == "QP")) {
            const std::string market = Str(kIdsMarket);
            WritePrice(FLD_PRICE, FieldText(FLD_PRICE) == market ? Str(kIdsOrderPrice) : market);
            SetEditInputMode(FLD_PRICE, GEM_CHECKED_NUMBER);
        }
        SelectAll(price);
        price->SetFocus();
    }
    CWidgetWnd* focus = CWidgetWnd::GetFocus();
    if (focus == nullptr) return;
    const int id = static_cast<int>(focus->GetDlgCtrlID());
    if (id >= FLD_LEG2_BUYSELL && id <= FLD_AON && focus == GetControl(id)) {
        RestorePlaceholder(id);
        SelectAll(focus);
        focus->SetFocus();
    }
}

void CMultiLegOrderWindow::RestorePlaceholders() {
    if (SessionExists() && gApp.m_bCombinationRow == 1) return;
    for (int f : {static_cast<int>(FLD_SYMBOL), static_cast<int>(FLD_LEG2_SYMBOL)})
        if (CGEdit* symbol = Field(f)) symbol->SetAutoCompleteCombo(SymbolCombo(1));
    for (int f : {FLD_BUYSELL, FLD_OPENCLOSE, FLD_ORDERTYPE, FLD_INSTRUMENT, FLD_SYMBOL, FLD_SERIES, FLD_EXPIRY,
                  FLD_QUANTITY, FLD_PRICEMODE, FLD_PRICEDEC, FLD_PROCLI})
        COrderWindow::RestorePlaceholder(f);
    ApplyProAccountType(FLD_PROCLI);
    SelectEditItem(FLD_ORDERTYPE, Str(kIdsCover), 1, 0);
    // The kind goes back to "BSP" among these.
    for (int f = FLD_LEG2_BUYSELL; f <= FLD_AON; ++f)
        if (f != FLD_LEG2_STRIKE && f != FLD_LEG2_OPTTYPE && f != FLD_LEG3_STRIKE && f != FLD_LEG3_OPTTYPE)
            RestorePlaceholder(f);
    // Leg 1's price then shows the kind's placeholder ("PRICE DIFF").
    RestorePlaceholder(FLD_PRICE);
}
