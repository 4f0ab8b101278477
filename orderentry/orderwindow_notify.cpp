// The order entry window's field notifications: every key, focus change, double click and label
// click of the form passes through OnNotify, which turns them into the editing behaviour of the
// form (key translation, the entry-state gate, arrow steps, the Page Up band price, MARKET) and
// hands the rest to the view base.
//
// The fields post their notifications: by the time one is handled the key is in the text and the
// dealer may have moved on, so everything here reads the current texts and focus.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "session/appsession.h"

namespace {

constexpr UINT kKeyFlagsMainEnter = 0x1C;
constexpr UINT kKeyFlagsKeypadEnter = 0x11C;
constexpr UINT kKeyFlagsPageUp = 0x149;
constexpr UINT kCodeDoubleClick = GEN_DBLCLK;
constexpr UINT kCodeLabelClick = 513;
constexpr UINT kCodeKeypadPoint = 110;
constexpr UINT kCodeKeypadDivide = 111;
// The largest band price a 32-bit count of hundredths holds.
constexpr double kLargestPrice = 21474836.47;
constexpr long kLargestQuantity = 999999999;

void SetText(CWidgetWnd* c, const std::string& text) {
    if (c) c->SetWindowText(text);
}
void Show(CWidgetWnd* c, bool shown) {
    if (c) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}
void SelectAll(CWidgetWnd* c) {
    if (c) c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

CRazeVuroDB* Database() { return SessionExists() ? gApp.m_pDB : nullptr; }

std::string TrimLeft(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

long Power10(int n) {
    long v = 1;
    for (int i = 0; i < n; ++i) v *= 10;
    return v;
}

}  // namespace

// ---- the notification ----

void COrderWindow::ClearShownMessage() {
    CWidgetWnd* centre = GetLabel(LBL_STATUS_CENTRE);
    if (centre == nullptr || centre->GetWindowTextString().empty()) return;
    centre->SetWindowText(std::string());
    Show(centre, false);
    UpdateStatusLine();
}

void COrderWindow::TranslateEnterKeys(CTRLNOTIFY& note) {
    if (note.hdr.code == kCodeDoubleClick) {
        note.hdr.code = VK_RETURN;
        note.keyFlags = kKeyFlagsKeypadEnter;
    }
    if (note.keyFlags == kKeyFlagsMainEnter) note.hdr.code = VK_TAB;
}

// The integer part of a price takes no point: the dealer who types "985.00" means 985 rupees and
// 00 paise, so the point (main or keypad) hands the keyboard to the decimal part, its old text
// selected for the digits that follow. A form whose decimal part is hidden (a market price, the
// multi-leg window's whole price) keeps the key.
BOOL COrderWindow::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_KEYDOWN && (msg->wParam == VK_OEM_PERIOD || msg->wParam == VK_DECIMAL)) {
        for (const auto& [whole, decimals] : {std::pair{FLD_PRICE, FLD_PRICEDEC}, std::pair{FLD_TRIGGER, FLD_TRIGGERDEC}}) {
            CWidgetWnd* from = GetControl(whole);
            CWidgetWnd* to = GetControl(decimals);
            if (from == nullptr || to == nullptr || msg->hwnd != from->GetSafeHwnd()) continue;
            if (!to->IsWindowVisible() || !to->IsWindowEnabled() || (whole == FLD_PRICE && m_bMarketPrice)) break;
            to->SetFocus();
            SelectAll(to);
            return TRUE;
        }
    }
    return CMDIChildView::PreTranslateMessage(msg);
}

BOOL COrderWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr || (hdr->code > 0xFF && hdr->code != kCodeLabelClick && hdr->code != kCodeDoubleClick))
        return CMDIChildView::OnNotify(wParam, lParam, result);
    // The window's own copy: the translation below changes it, and the field's record may be
    // refilled by a later notification meanwhile.
    CTRLNOTIFY note = *reinterpret_cast<const CTRLNOTIFY*>(lParam);
    const int field = static_cast<int>(wParam);
    const auto base = [&] { return CMDIChildView::OnNotify(wParam, reinterpret_cast<LPARAM>(&note), result); };

    // Focus gained.
    if (note.hdr.code == GEN_SETFOCUS) {
        if (note.hdr.idFrom == FLD_PARTICIPANT) RefreshParticipant();
        if (note.hdr.idFrom == FLD_PRICEDEC || note.hdr.idFrom == FLD_TRIGGERDEC) ApplyDecimalLimits();
        return 0;
    }
    // Focus lost by a price part (the price parts' Backspace shares the code).
    if (note.hdr.code == GEN_KILLFOCUS && (note.hdr.idFrom == FLD_PRICE || note.hdr.idFrom == FLD_PRICEDEC)) {
        PriceFocusLost();
        return 0;
    }

    ClearShownMessage();
    TranslateEnterKeys(note);
    const UINT code = note.hdr.code;

    if (note.keyFlags == kKeyFlagsPageUp) {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        if (focus != nullptr && focus == GetControl(FLD_PRICE)) ApplyBandPrice(FLD_PRICE);
        else if (focus != nullptr && focus == GetControl(FLD_PRICEDEC)) ApplyBandPrice(FLD_PRICEDEC);
    }

    // The gate of the entry state.
    if (m_nOpeningKind != 4) {
        // A form that validates takes no key but Escape: the dealer can always leave it, as from
        // the window's own keys.
        if (m_nState == 1 && code != VK_ESCAPE) return 0;
        if (m_nState == 5) return 0;
        if (m_nState == 2) {
            m_nState = 3;
            UpdateStatusLine();
        } else if (m_nState == 6) {
            if (code != VK_ESCAPE) return 0;
            m_nState = 0;
            UpdateStatusLine();
        }
    } else if (IsQuickCancel() && m_nState == 5 && code != VK_ESCAPE) {
        return 0;
    }

    if (field >= kOrderFieldCount) return 0;

    // Quick cancellation: what the user type may widen. A market text that names no session
    // reads none.
    if (IsQuickCancel() && SessionExists()) {
        const int market = CAppSession::GetMarketIndex(FieldText(FLD_MARKET));
        if (market >= 0 && market <= 1) {
            const int userType = gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserType;
            if (userType == 4 || userType == 5) {
                if (CWidgetWnd* user = GetControl(FLD_USER)) user->EnableWindow(TRUE);
            }
            if (userType == 4) {
                if (CWidgetWnd* branch = GetControl(FLD_BRANCH)) branch->EnableWindow(TRUE);
            }
        }
    }

    if (CWidgetWnd* focus = CWidgetWnd::GetFocus()) {
        for (int l = 0; l < kOrderLabelCount; ++l)
            if (focus == GetLabel(l)) return 0;
    }

    switch (code) {
    case VK_DOWN:
    case VK_UP: {
        const int direction = code == VK_UP ? 1 : -1;
        if (code == VK_DOWN && field == FLD_ACCOUNT) OpenClientPicker();
        else if (field == FLD_PRICEDEC && !m_bMarketPrice) StepPriceDecimals(direction);
        else if (field == FLD_QUANTITY && m_pRequest && m_pRequest->nMarket == 1) StepQuantity(direction);
        else if (field == FLD_PRICE) StepPriceInteger(direction);
        break;
    }
    case kCodeKeypadPoint:
        if (field == FLD_PRICE) {
            if (CWidgetWnd* dec = GetControl(FLD_PRICEDEC)) dec->SetFocus();
        }
        break;
    case kCodeLabelClick:
        if (m_nState == 1 || m_nState == 4 || m_nState == 5) return 0;
        if (CWidgetWnd* focus = CWidgetWnd::GetFocus()) {
            SelectAll(focus);
            focus->SetFocus();
        }
        break;
    case VK_BACK:
        BackspaceShortcut(field);
        break;
    case VK_TAB:
        if (OnTabNotify(field, note)) {
            if (result) *result = 1;
            return 1;
        }
        break;
    case VK_CONTROL:
        // The right Ctrl confirms an order that waits for confirmation. A left Ctrl only reaches
        // the base.
        if (m_nState != 4) return 0;
        if (GetKeyState(VK_RCONTROL) < 0) ConfirmOrder();
        break;
    case VK_ESCAPE:
        OnEscape();
        return CWidgetWnd::OnNotify(wParam, reinterpret_cast<LPARAM>(&note), result);
    default:
        if (field == FLD_PRICEDEC && m_bMarketPrice && code != kCodeKeypadDivide && code != VK_RETURN &&
            note.keyFlags != kKeyFlagsPageUp) {
            SetFieldText(FLD_PRICEDEC, ::LoadString(61667));
            return 0;
        }
        break;
    }
    return base();
}

// ---- what the notifications do ----

void COrderWindow::PriceFocusLost() {
    const std::string instrument = FieldText(FLD_INSTRUMENT);
    if ((instrument == "FUTIRD" || instrument == "FUTIRC") && !m_bMarketPrice) RefreshYield();
    if (instrument == "FUTIRT" && FieldText(FLD_BOOKTYPE) == "RL") {
        if (m_bMarketPrice) {
            SetText(GetLabel(LBL_QUOTEPRC), "QUOTE PRC");
            SetText(GetLabel(LBL_YIELD), "  YIELD ");
            SetText(GetLabel(LBL_VALPRC), "VAL PRC");
        } else {
            m_bQuoteKnown = 0;
            RefreshPriceModeLabels(0.0);
        }
    }
    // A Backspace in a price showing MARKET comes here too: MARKET cannot be edited.
    const std::string market = ::LoadString(61667);
    if (m_bMarketPrice && FieldText(FLD_PRICEDEC) != market) SetFieldText(FLD_PRICEDEC, market);
    m_strSavedPrice = FieldText(FLD_PRICE);
}

void COrderWindow::BackspaceShortcut(int field) {
    if (FieldText(FLD_BOOKTYPE) != "AU" || m_bAuctionRequest || m_nOpeningKind == 4 || IsQuickCancel()) return;
    const int target = field == FLD_BOOKTYPE ? FLD_AUCTIONNO : field == FLD_AUCTIONNO ? FLD_BOOKTYPE : -1;
    if (target < 0) return;
    if (CWidgetWnd* c = GetControl(target)) c->SetFocus();
}

void COrderWindow::OpenClientPicker() {
    IClientDialogs* dialogs = GetClientDialogs();
    if (dialogs == nullptr) return;
    // The placeholder instrument names no market: the one the dealer works in now (the market of
    // the first logon may have been logged off since).
    int market = 1;
    if (FieldText(FLD_INSTRUMENT) == "INSTR" && SessionExists()) market = gApp.m_nMarket.load();
    dialogs->ShowClientDetails(WT_ORDER_WINDOW, market, GetSafeHwnd());
}

bool COrderWindow::GetInstrumentRecord(int field, ldb_instrument_info* out) const {
    ldb_instrument_info record{};
    const std::string name = FieldText(field).substr(0, 6);
    CRazeVuroDB* db = Database();
    const bool found = db != nullptr && db->GetInstrumentInfo(name.c_str(), &record) == 0;
    if (out) *out = record;
    return found;
}

int16_t COrderWindow::GetBookNumber() const {
    static const std::pair<const char*, int16_t> kBooks[] = {{"RL", 1}, {"ST", 2}, {"SL", 3}, {"NT", 4}, {"OL", 5},
                                                              {"RD", 6}, {"AU", 7}, {"MT", 10}};
    const std::string book = FieldText(FLD_BOOKTYPE);
    for (const auto& [text, number] : kBooks)
        if (book == text) return number;
    return 0;
}

int COrderWindow::IsAuctionBook() const { return FieldText(FLD_BOOKTYPE) == "AU" ? 1 : 0; }

ldb_contract_key COrderWindow::FormContractKey(const std::string& series, int32_t expiry, int* number) const {
    ldb_instrument_info instrument{};
    GetInstrumentRecord(FLD_INSTRUMENT, &instrument);
    ldb_contract_key key{};
    ordertext::Put(key.cInstrumentName, FieldText(FLD_INSTRUMENT).substr(0, 6));
    ordertext::Put(key.cSymbol, FieldText(FLD_SYMBOL).substr(0, 10));
    ordertext::Put(key.cSeries, series.substr(0, 2));
    key.lExpiryDate = expiry;
    key.iCALevel = 99;
    if (instrument.iInstrumentNumber >= 1001) {
        std::string strike = FieldText(FLD_STRIKE);
        CUtility::PriceTextToDigits(strike);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(strike.c_str(), nullptr, 10));
        ordertext::Put(key.cOptionType, FieldText(FLD_OPTTYPE).substr(0, 2));
    } else if (instrument.iInstrumentNumber > 200) {
        key.lStrikePrice = -1;
        ordertext::Put(key.cOptionType, "XX");
    }
    if (number) *number = instrument.iInstrumentNumber;
    return key;
}

bool COrderWindow::FindContract(const ldb_contract_key& key, ldb_security_info* out) {
    CRazeVuroDB* db = Database();
    ldb_security_info found{};
    if (db == nullptr || db->GetSecurityByContract(key, &found, 0) != 0) return false;
    if (out) *out = found;
    return true;
}

bool COrderWindow::LookupStepContract(const std::string& series, ldb_security_info* out) const {
    int number = 0;
    ldb_contract_key key = FormContractKey("XX", CUtility::ExpiryTextToSeconds(FieldText(FLD_EXPIRY).c_str()), &number);
    if (number >= 1 && number <= 200) {
        key = FormContractKey(series, -1, nullptr);
        key.lStrikePrice = -1;
        ordertext::Put(key.cOptionType, "XX");
    }
    return FindContract(key, out);
}

// ---- arrow steps ----

void COrderWindow::StepPriceInteger(int direction) {
    const long value = std::strtol(FieldText(FLD_PRICE).c_str(), nullptr, 10) + direction;
    // As the decimals' step: none takes the price below 0.
    if (value >= 0) SetFieldText(FLD_PRICE, std::to_string(value));
    SelectAll(GetControl(FLD_PRICE));
    if (CWidgetWnd* c = GetControl(FLD_PRICE)) c->SetFocus();
}

void COrderWindow::StepQuantity(int direction) {
    ldb_security_info security{};
    if (LookupStepContract("GS", &security)) {
        const long quantity = std::strtol(FieldText(FLD_QUANTITY).c_str(), nullptr, 10) + direction * security.lRegularLot;
        if (direction > 0 ? quantity <= kLargestQuantity : quantity > 0) SetFieldText(FLD_QUANTITY, std::to_string(quantity));
    }
    SelectAll(GetControl(FLD_QUANTITY));
    if (CWidgetWnd* c = GetControl(FLD_QUANTITY)) c->SetFocus();
}

// The price is stepped whole, integer part and decimals together: a step past .99 carries into
// the rupee and one below .00 borrows from it, so no step loses or invents a rupee. A step that
// would take the price below 0 leaves it as it is.
void COrderWindow::StepPriceDecimals(int direction) {
    ldb_security_info security{};
    if (LookupStepContract("GS", &security)) {
        // Decimals of the contract (at least two: the tick is in hundredths).
        const int decimals = security.iPricePrecision > 2 ? security.iPricePrecision : 2;
        const long scale = Power10(decimals - 2);
        std::string text = FieldText(FLD_PRICEDEC);
        if (static_cast<int>(text.size()) < decimals) text.append(static_cast<size_t>(decimals) - text.size(), '0');
        const long d = std::strtol(text.substr(0, static_cast<size_t>(decimals)).c_str(), nullptr, 10);
        long step = 0;
        const std::string instrument(security.cInstrumentName, strnlen(security.cInstrumentName, 6));
        if (FieldText(FLD_PRICEMODE) != "QP" && instrument == "FUTIRT" && FieldText(FLD_BOOKTYPE) == "RL")
            step = 1000 * scale;
        else if (security.lTickSize > 0 && d % (security.lTickSize * scale) == 0)
            step = security.lTickSize * scale;
        const long unit = Power10(decimals);
        const long whole = std::strtol(FieldText(FLD_PRICE).c_str(), nullptr, 10);
        const long price = whole * unit + d + direction * step;
        if (step != 0 && price >= 0) {
            std::string digits = std::to_string(price % unit);
            digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
            SetFieldText(FLD_PRICEDEC, digits);
            if (price / unit != whole) SetFieldText(FLD_PRICE, std::to_string(price / unit));
        }
    }
    SelectAll(GetControl(FLD_PRICEDEC));
    if (CWidgetWnd* c = GetControl(FLD_PRICEDEC)) c->SetFocus();
}

// ---- Page Up: the band price ----

void COrderWindow::ApplyBandPrice(int focusField) {
    ldb_instrument_info instrument{};
    GetInstrumentRecord(FLD_INSTRUMENT, &instrument);
    const int number = instrument.iInstrumentNumber;
    CRazeVuroDB* db = Database();
    if (db == nullptr) return;
    if (number > 200) {
        ldb_security_info security{};
        if (!LookupStepContract("XX", &security)) return;
        // A contract without a positive tick has no band price.
        if (security.lTickSize <= 0) return;
        int32_t reference = security.lFaceValue;
        ldb_market_info market{};
        if (db->GetMarketInfoRecordB(security.lToken, GetBookNumber(), &market) == 0 && market.LastTradedPrice != 0)
            reference = market.LastTradedPrice;
        COrderFO order;
        const double price =
            order.ComputePriceFromPercentBand(reference, security.lTickSize, FieldText(FLD_BUYSELL).c_str());
        if (price == 0.0 || price > kLargestPrice) return;
        std::string format;
        BuildFloatFormat(format, 7, gApp.m_Utility.GetSymbolPrecision(FieldText(FLD_SYMBOL)), TRUE);
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), price);
        std::string integerPart, decimals;
        CUtility::SplitAtPoint(integerPart, decimals, std::string(text).substr(0, 13));
        ShowMarketPrice(false);
        SetFieldText(FLD_PRICE, TrimLeft(integerPart));
        SetFieldText(FLD_PRICEDEC, decimals);
        SelectAll(GetControl(FLD_PRICEDEC));
        if (CWidgetWnd* c = GetControl(FLD_PRICEDEC)) c->SetFocus();
    } else if (number >= 1 && focusField == FLD_PRICE) {
        ldb_security_info security{};
        ldb_market_info market{};
        const int32_t auction =
            IsAuctionBook() ? static_cast<int32_t>(std::strtol(FieldText(FLD_AUCTIONNO).c_str(), nullptr, 10)) : 0;
        const int32_t bookKey = static_cast<int32_t>(static_cast<uint16_t>(GetBookNumber())) | (auction << 16);
        // With both records at hand the price parts stay as the dealer typed them.
        if (!LookupStepContract(FieldText(FLD_SERIES), &security) ||
            db->GetMarketInfoRecordB(security.lToken, bookKey, &market) != 0) {
            // The integer part checks its text as a number: MARKET is written past the check.
            if (CGEdit* price = Field(FLD_PRICE)) {
                const int mode = price->GetInputMode();
                price->SetInputMode(GEM_FREE);
                price->SetWindowText(::LoadString(61667));
                price->SetInputMode(mode);
            }
        }
    } else {
        return;
    }
    SelectEditItem(FLD_VALIDITY, "IOC", 1, 0);
    ApplyValidity(FLD_VALIDITY);
}

// ---- MARKET and limit price (keypad "/") ----

void COrderWindow::OnToggleMarketPrice() {
    if (FieldText(FLD_INSTRUMENT) == "FUTIRT" && m_strPriceMode != "QP" && FieldText(FLD_BOOKTYPE) == "RL") return;
    CWidgetWnd* focus = CWidgetWnd::GetFocus();
    CWidgetWnd* price = GetControl(FLD_PRICE);
    CWidgetWnd* decimals = GetControl(FLD_PRICEDEC);
    if (focus == nullptr || (focus != price && focus != decimals)) return;
    const std::string market = ::LoadString(61667);
    const bool showsMarket = focus == price ? FieldText(FLD_PRICE) == market : FieldText(FLD_PRICEDEC) == market;
    if (!showsMarket) {
        if (CGEdit* e = Field(FLD_PRICEDEC)) e->ResetTextLimit();
        LimitControlText(FLD_PRICEDEC, 6);
        SetFieldText(FLD_PRICEDEC, std::string());
        SetFieldText(FLD_PRICEDEC, market);
        ShowMarketPrice(true);
        SetFieldText(FLD_YIELD, "YIELD");
    } else {
        SetFieldText(FLD_PRICEDEC, std::string());
        SetFieldText(FLD_PRICE, ::LoadString(61651));
        SetFieldText(FLD_PRICEDEC, "00");
        if (focus == decimals) ApplyDecimalLimits();
        ShowMarketPrice(false);
        SetFieldText(FLD_YIELD, "YIELD");
    }
    SelectAll(decimals);
    if (decimals) decimals->SetFocus();
}

bool COrderWindow::HandlesCommand(UINT id) const { return id == ID_TOGGLE_MARKET_PRICE || id == ID_RESET_ENTRY_FIELDS; }

// ---- the decimal limits of the price parts ----

void COrderWindow::ApplyDecimalLimits() {
    if (FieldText(FLD_PRICEDEC) == ::LoadString(61667)) return;
    const bool auction = IsAuctionBook() != 0;
    // The auction book keys the underlying by its series, without an expiry.
    const ldb_contract_key key =
        FormContractKey(auction ? FieldText(FLD_SERIES).substr(0, 3) : std::string("XX"),
                        auction ? -1 : CUtility::ExpiryTextToSeconds(FieldText(FLD_EXPIRY).c_str()), nullptr);
    ldb_security_info security{};
    const bool found = FindContract(key, &security);
    const int decimals = found ? security.iPricePrecision : 2;
    for (int f : {FLD_PRICEDEC, FLD_TRIGGERDEC}) {
        CGEdit* e = Field(f);
        if (e == nullptr) continue;
        // A new limit puts the caret at the end: the dealer's selection is kept.
        int start = 0, end = 0;
        e->GetSel(start, end);
        e->ResetTextLimit();
        LimitControlText(f, decimals);
        const std::string text = FieldText(f);
        if (found && static_cast<int>(text.size()) > decimals)
            SetFieldText(f, text.substr(0, static_cast<size_t>(decimals)));
        else
            e->SetSel(start, end);
    }
    if (found) {
        SelectAll(GetControl(FLD_TRIGGERDEC));
        SelectAll(GetControl(FLD_PRICEDEC));
    }
}
