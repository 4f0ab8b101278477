/*
 * Moves one spread order between the controls and an SPD_ORDER_INFO. SetLine resets the controls
 * and then either shows the given record or, for a negative line, posts a request to the contract
 * source window and waits for Prefill. User input arrives through OnCommand, whose handlers keep
 * the account, participant and price fields consistent with each other. OnOK takes the controls
 * back into a record with BuildRecord, stops at the first failed check with a status text and the
 * focus on a field, and otherwise passes the record to the sheet. The handlers share
 * m_strLastAccount for client lookups and m_bFiltering against re-entry.
 */
#include "offline/spdofflnedit.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "marketwatch/marketwatch.h"
#include "offline/offlnedit.h"
#include "offline/offlnord.h"
#include "orderentry/otinitiator.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;
using namespace offlnedit;

namespace {

constexpr int kCoMarket = 1;
// These are the item data of the side combo. The record stores 0 for BSP and 1 for SSP in
// lSpreadKind, so ShowRecord and BuildRecord convert between the two.
constexpr int kBsp = 1, kSsp = 2;
// The largest number that fits the nine characters InitControls allows in the quantity field.
constexpr int32_t kMaxQuantity = 999999999;
constexpr const char* kInvalidContract = "Invalid Contract";

// Read from the session on each call. PRO orders take this code as their participant, and OnOK
// refuses it as a client account.
std::string OwnMember() { return gApp.m_MarketSession[kCoMarket].GetShared().strBrokerId; }

}  // namespace

CSPDOfflnEdit::CSPDOfflnEdit()
    : CPropertyPage(IDD_SPREAD_OFFLINE_EDIT),
      m_fields(*this, CContractFields::Kind::Page),
      m_Quantity(GEM_DIGITS),
      m_Expiry1(GEM_DATE),
      m_Expiry2(GEM_DATE),
      m_PriceDiff(GEM_CHECKED_NUMBER) {}

CSPDOfflnEdit::~CSPDOfflnEdit() = default;

void CSPDOfflnEdit::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SOE_QUANTITY, m_Quantity);
    DDX_Control(dx, IDC_SOE_SYMBOL1, m_Symbol1);
    DDX_Control(dx, IDC_SOE_SYMBOL2, m_Symbol2);
    DDX_Control(dx, IDC_SOE_EXPIRY1, m_Expiry1);
    DDX_Control(dx, IDC_SOE_EXPIRY2, m_Expiry2);
    DDX_Control(dx, IDC_SOE_PRICE_DIFF, m_PriceDiff);
}

std::string CSPDOfflnEdit::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CSPDOfflnEdit::SetStatus(const std::string& text) { SetDlgItemText(IDC_SOE_STATUS, text); }

// A disabled control is not given the focus, as happens to the account field under PRO; the text
// is shown all the same.
void CSPDOfflnEdit::Refuse(const std::string& text, int focusId) {
    SetStatus(text);
    if (CWidgetWnd* c = GetDlgItem(focusId); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

// InitControls has to run first, because it empties the fields that ShowRecord or Prefill then
// fill. For a negative line the contents of order are stored but not shown.
void CSPDOfflnEdit::SetLine(SPD_ORDER_INFO order, int line) {
    m_Order = order;
    m_nLine = line;
    InitControls();
    if (line < 0) {
        // Posted, not sent, so the request is queued instead of being answered inside this call.
        // The pending mark is set even when there is no source window.
        if (HWND source = ContractSource()) ::PostMessage(source, WM_ORDER_FROM_WATCH, 1, 0);
        m_bPrefillPending = 1;
    } else {
        ShowRecord();
        m_bPrefillPending = 0;
    }
    SetStatus("");
}

void CSPDOfflnEdit::InitControls() {
    m_strLastAccount.clear();
    m_fields.FillInstrumentCombo(controls::CSF_FUTURES, false);
    for (int id : {IDC_SOE_SYMBOL1, IDC_SOE_SYMBOL2, IDC_SOE_EXPIRY1, IDC_SOE_EXPIRY2, IDC_SOE_QUANTITY,
                   IDC_SOE_PRICE_DIFF, IDC_SOE_PARTICIPANT})
        SetDlgItemText(id, "");
    m_Symbol1.LimitText(10);
    m_Symbol2.LimitText(10);
    m_Expiry1.EnableWindow(TRUE);
    m_Expiry2.EnableWindow(TRUE);
    Fill(*this, IDC_SOE_SIDE, {{"BSP", kBsp}, {"SSP", kSsp}});
    Combo(*this, IDC_SOE_SIDE)->SetCurSel(0);
    Fill(*this, IDC_SOE_PRO_CLI, {{"PRO", kPro}, {"CLI", kCli}});
    Combo(*this, IDC_SOE_PRO_CLI)->SetCurSel(0);
    FillAccounts(*this, IDC_SOE_ACCOUNT);
    m_Quantity.LimitText(9);
    m_PriceDiff.LimitText(12);
    m_PriceDiff.EnableDecimalPart();
    // Symbol 2 is still empty here, so this gives the field a first decimal setting; it is worked
    // out again each time the field gets the focus.
    OnPriceDiffFocus();
    Fill(*this, IDC_SOE_DURATION, {{"DAY", kDay}, {"IOC", kIoc}});
    Combo(*this, IDC_SOE_DURATION)->SetCurSel(0);
    dynamic_cast<CEdit*>(GetDlgItem(IDC_SOE_PARTICIPANT))->LimitText(12);
    // Selecting an item from code raises no CBN_SELCHANGE, so the handler is called directly.
    // Entry 0 is PRO, which leaves the account disabled and the participant set to the own member.
    OnProCliChange();
    CheckDlgButton(IDC_SOE_COL, BST_UNCHECKED);
    CheckDlgButton(IDC_SOE_AON, BST_UNCHECKED);
}

void CSPDOfflnEdit::ShowRecord() {
    const SPD_ORDER_INFO& o = m_Order;
    const std::string instrument = ldbtext::Text(o.Legs[0].cInstrumentName);
    ldb_instrument_info info{};
    // The combo is selected by instrument number while the record holds a name, so the name is
    // looked up first. An empty or unknown name, or a number absent from the list, clears the
    // selection so that no earlier choice remains.
    const bool known = !instrument.empty() && gApp.m_pDB != nullptr &&
                       gApp.m_pDB->GetInstrumentInfo(instrument.c_str(), &info) == 0;
    if (!known || !SelectData(*this, IDC_SOE_INSTRUMENT, info.iInstrumentNumber))
        Combo(*this, IDC_SOE_INSTRUMENT)->SetCurSel(-1);
    SetDlgItemText(IDC_SOE_SYMBOL1, ldbtext::Text(o.Legs[0].cSymbol));
    SetDlgItemText(IDC_SOE_SYMBOL2, ldbtext::Text(o.Legs[1].cSymbol));
    for (int leg = 0; leg < 2; ++leg) {
        char date[16] = {};
        CUtility::SecondsToDateText(o.Legs[leg].lExpiryDate, date);
        SetDlgItemText(leg == 0 ? IDC_SOE_EXPIRY1 : IDC_SOE_EXPIRY2, date);
    }
    SelectData(*this, IDC_SOE_SIDE, o.lSpreadKind != 0 ? kSsp : kBsp);
    // Quantity and price difference are read from the first leg, where BuildRecord puts them.
    SetDlgItemText(IDC_SOE_QUANTITY, std::to_string(o.Legs[0].lQuantity));
    SetDlgItemText(IDC_SOE_PRICE_DIFF, ldbtext::Text(o.Legs[0].cPrice));
    SelectData(*this, IDC_SOE_DURATION, o.lIocMark == 1 ? kIoc : kDay);
    CheckDlgButton(IDC_SOE_AON, o.lAonMark != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Any other mark leaves the combo without a selection, and OnOK then refuses the order until
    // the user picks one.
    if (o.lClientMark == 0 || o.lClientMark == 1)
        SelectData(*this, IDC_SOE_PRO_CLI, o.lClientMark == 0 ? kPro : kCli);
    else
        Combo(*this, IDC_SOE_PRO_CLI)->SetCurSel(-1);
    // Must come before the account and participant are written: it empties the account or selects
    // the first one, and for PRO it replaces the participant.
    OnProCliChange();
    SetDlgItemText(IDC_SOE_ACCOUNT, ldbtext::Text(o.cAccount));
    SetDlgItemText(IDC_SOE_PARTICIPANT, ldbtext::Text(o.cParticipant));
    CheckDlgButton(IDC_SOE_COL, o.iOrderFlagWord == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Fills the form from a request. The contract fields are taken from every usable request; side,
// account, quantity, price and COL only while a prefill is pending, so a later request changes the
// contract and keeps what the user has entered.
void CSPDOfflnEdit::Prefill(const ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return;
    const ORDER_ACTION_REQUEST& r = *request;
    ldb_instrument_info info{};
    const std::string instrument = ldbtext::Text(r.cInstrument);
    const int code = gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(instrument.c_str(), &info) == 0
                         ? info.iInstrumentNumber
                         : 0;
    // A failed lookup gives 0 and ends here too. Nothing has been changed at this point, and the
    // pending mark stays set, so a later request can still fill the whole form.
    if (code < 201) return;
    SelectData(*this, IDC_SOE_INSTRUMENT, code);
    const std::string symbol2 = ldbtext::Text(r.cLeg2Symbol);
    const std::string expiry2 = ldbtext::Text(r.cLeg2ExpiryDate);
    SetDlgItemText(IDC_SOE_SYMBOL1, ldbtext::Text(r.cSymbol));
    // A request without a second leg leaves placeholder texts in the symbol and expiry of leg 2
    // for the user to replace.
    SetDlgItemText(IDC_SOE_SYMBOL2, symbol2.empty() ? ::LoadString(61646) : symbol2);
    SetDlgItemText(IDC_SOE_EXPIRY1, ldbtext::Text(r.cExpiryDate));
    SetDlgItemText(IDC_SOE_EXPIRY2, expiry2.empty() ? ::LoadString(61647) : expiry2);
    if (m_bPrefillPending != 0) {
        // The request's side words: 1 buy as BSP, 2 sell as SSP.
        if (r.nSide == 1 || r.nSide == 2) SelectData(*this, IDC_SOE_SIDE, r.nSide == 1 ? kBsp : kSsp);
        if (r.nAccountKind == kPro || r.nAccountKind == kCli) SelectData(*this, IDC_SOE_PRO_CLI, r.nAccountKind);
        // Run after the selection and before the account is written, since it would otherwise wipe
        // the account just filled in.
        OnProCliChange();
        if (r.nAccountKind == kPro) {
            SetDlgItemText(IDC_SOE_ACCOUNT, "");
            SetDlgItemText(IDC_SOE_PARTICIPANT, OwnMember());
        } else {
            const std::string account = ldbtext::Text(r.cAccount);
            SetDlgItemText(IDC_SOE_ACCOUNT, account);
            std::string participant;
            // A result of 1 means the lookup delivered a participant; with any other result the
            // field keeps its text.
            if (LookUpClient(kCoMarket, m_strLastAccount, account, participant, 0) == 1)
                SetDlgItemText(IDC_SOE_PARTICIPANT, participant);
        }
        // The placeholders go into the digits-only fields as texts.
        const std::string quantity = ldbtext::Text(r.cQuantity);
        // The field is switched to free input just for the placeholder and back at once, so that
        // later typing is held to digits again.
        if (strcasecmp(quantity.c_str(), ::LoadString(61650).c_str()) == 0) {
            m_Quantity.SetInputMode(GEM_FREE);
            SetDlgItemText(IDC_SOE_QUANTITY, ::LoadString(61650));
            m_Quantity.SetInputMode(GEM_DIGITS);
        } else {
            SetDlgItemText(IDC_SOE_QUANTITY, quantity);
        }
        const std::string price = ldbtext::Text(r.cPrice);
        // The request's placeholder is swapped for a different resource text here, whereas the
        // quantity keeps its own. The comparison is exact, while the one for quantity ignores
        // case.
        if (price == ::LoadString(61651)) {
            m_PriceDiff.SetInputMode(GEM_FREE);
            SetDlgItemText(IDC_SOE_PRICE_DIFF, ::LoadString(61674));
            m_PriceDiff.SetInputMode(GEM_CHECKED_NUMBER);
        } else {
            SetDlgItemText(IDC_SOE_PRICE_DIFF, price);
        }
        CheckDlgButton(IDC_SOE_COL, r.lColFlag == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    m_bPrefillPending = 0;
    // Done last because OnProCliChange cleared the value; it now matches the account on the form.
    m_strLastAccount = Text(IDC_SOE_ACCOUNT);
}

// The old symbols and expiries belong to the previous instrument, so both legs go back to
// placeholders.
void CSPDOfflnEdit::OnInstrumentChange() {
    SetDlgItemText(IDC_SOE_SYMBOL1, "SYMBOL1");
    SetDlgItemText(IDC_SOE_SYMBOL2, "SYMBOL2");
    SetDlgItemText(IDC_SOE_EXPIRY1, ::LoadString(61647));
    SetDlgItemText(IDC_SOE_EXPIRY2, ::LoadString(61647));
}

// PRO locks the account and participant and fills in the own member. CLI unlocks both and selects
// the first account, but leaves the participant text alone until a client lookup supplies one.
// Without a selection the controls stay as they are. The last account is forgotten in each case.
void CSPDOfflnEdit::OnProCliChange() {
    const int kind = SelectedData(*this, IDC_SOE_PRO_CLI);
    CComboBox* account = Combo(*this, IDC_SOE_ACCOUNT);
    if (kind == kPro) {
        account->SetCurSel(-1);
        account->SetWindowText("");
        account->EnableWindow(FALSE);
        GetDlgItem(IDC_SOE_PARTICIPANT)->EnableWindow(FALSE);
        SetDlgItemText(IDC_SOE_PARTICIPANT, OwnMember());
    } else if (kind == kCli) {
        account->EnableWindow(TRUE);
        account->SetCurSel(0);
        GetDlgItem(IDC_SOE_PARTICIPANT)->EnableWindow(TRUE);
    }
    m_strLastAccount.clear();
}

// The number of decimals depends on the symbol of leg 2, which may have changed since the last
// visit, so it is fetched on every focus and the text is formatted again.
void CSPDOfflnEdit::OnPriceDiffFocus() {
    const int decimals = gApp.m_Utility.GetSymbolPrecision(TrimmedText(Text(IDC_SOE_SYMBOL2)));
    m_PriceDiff.SetDecimalDigits(3, decimals);
    m_PriceDiff.FormatDecimalText();
}

void CSPDOfflnEdit::OnAccountKillFocus() {
    SetStatus("");
    std::string participant;
    // The output string has two uses: with result 1 it is the participant, otherwise a non-empty
    // string is a message for the status line.
    if (LookUpClient(kCoMarket, m_strLastAccount, Text(IDC_SOE_ACCOUNT), participant, 0) == 1)
        SetDlgItemText(IDC_SOE_PARTICIPANT, participant);
    else if (!participant.empty())
        SetStatus(participant);
}

void CSPDOfflnEdit::FilterParticipantText() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_SOE_PARTICIPANT));
    // SetWindowText below raises EN_UPDATE again, which leads back here through OnCommand; the
    // flag ends that inner call at once.
    if (edit == nullptr || m_bFiltering) return;
    m_bFiltering = true;
    std::string text = edit->GetWindowTextString(), kept;
    int p = 0, end = 0;
    edit->GetSel(p, end);
    // Each dropped character moves the caret one place left. With "AB-1" and the caret at 3, the
    // hyphen goes, the text becomes "AB1" and the caret lands at 2.
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            kept += c;
        else
            --p;
    // Text that needs no change is not rewritten, so the user's selection survives.
    if (kept != text) {
        edit->SetWindowText(kept);
        edit->SetSel(std::max(0, p), std::max(0, p));
    }
    m_bFiltering = false;
}

// One quantity field serves both legs, so a step must be a multiple of both lots. Lots of 50 and
// 75 give 150; 0 and 75 give 75. The result is also 0 when there is no database or both lots are
// 0, and StepQuantity reports each of these as an invalid contract.
int32_t CSPDOfflnEdit::GetSpreadLot() const {
    if (gApp.m_pDB == nullptr) return 0;
    const std::string instrument = SelectedText(*this, IDC_SOE_INSTRUMENT);
    // Each leg with its own symbol, as the record and the multi-leg checks name it.
    const std::string legs[2][2] = {{TrimmedText(Text(IDC_SOE_SYMBOL1)), Text(IDC_SOE_EXPIRY1)},
                                    {TrimmedText(Text(IDC_SOE_SYMBOL2)), Text(IDC_SOE_EXPIRY2)}};
    int32_t lots[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        ldb_security_info security{};
        const ldb_contract_key key = COfflnOrdHelperFO::FuturesKey(instrument, legs[i][0], legs[i][1]);
        if (gApp.m_pDB->GetSecurityByContract(key, &security, 0) != 0) return 0;
        lots[i] = security.lRegularLot;
    }
    if (lots[0] != 0 && lots[1] != 0) return CUtility::LeastCommonMultiple(lots[0], lots[1]);
    return lots[0] != 0 ? lots[0] : lots[1];
}

void CSPDOfflnEdit::StepQuantity(bool up) {
    SetStatus(" ");
    const int32_t lot = GetSpreadLot();
    if (lot == 0) {
        SetStatus(kInvalidContract);
        return;
    }
    // An empty field or a text without leading digits counts as 0, so the first step in either
    // direction gives one lot.
    int64_t q = std::atol(Text(IDC_SOE_QUANTITY).c_str());
    if (up) {
        // Goes to the next multiple of the lot. With a lot of 50, 30 becomes 50, 120 becomes 50 +
        // 120 - 20 = 150, and 150 becomes 200. A step past kMaxQuantity leaves the quantity
        // unchanged.
        int64_t next = q < lot ? lot : (q % lot != 0 ? lot + q - q % lot : q + lot);
        if (next <= kMaxQuantity) q = next;
    } else {
        // Goes to the multiple below, but not under one lot: with a lot of 50, 120 becomes 100,
        // 150 becomes 100 and 50 stays 50. The loop then takes off whole lots until the number has
        // at most nine digits.
        q = lot >= q ? lot : (q % lot != 0 ? q - q % lot : q - lot);
        while (q / 1000000000 > 0) q -= lot;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(q));
    SetDlgItemText(IDC_SOE_QUANTITY, text);
    // With the whole text selected, the next digit typed replaces the stepped quantity.
    m_Quantity.SetSel(0, -1);
}

// The arrow keys are seen here before the edit control gets them. The message still goes on to the
// base class after the step.
BOOL CSPDOfflnEdit::PreTranslateMessage(MSG* msg) {
    if (msg != nullptr && msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN) &&
        CWidgetWnd::GetFocus() == &m_Quantity)
        StepQuantity(msg->wParam == VK_UP);
    return CPropertyPage::PreTranslateMessage(msg);
}

int CSPDOfflnEdit::CheckDebarred(const std::string& account) {
    if (gApp.m_pDB == nullptr) return 1;
    const std::string symbol1 = TrimmedText(Text(IDC_SOE_SYMBOL1));
    const std::string symbol2 = TrimmedText(Text(IDC_SOE_SYMBOL2));
    // Only the result code matters: LDB_OK means that an entry exists for this account, the own
    // member and the symbol. The row written to found is not read.
    auto barred = [&](const std::string& symbol) {
        ldb_debarredcli_info found{};
        DEBARRED_QUERY query{};
        ldbtext::SetField(query.cAccount, account);
        ldbtext::SetField(query.cMemberId, OwnMember());
        ldbtext::SetField(query.cSymbol, symbol);
        query.pOut = &found;
        return gApp.m_pDB->GetClientInfo(query) == LDB_OK;
    };
    std::string text;
    // An entry for "ALL" covers both legs, so it is tried first and spares the lookups by symbol.
    if (barred("ALL")) {
        text = symbol1 == symbol2 ? symbol1 + " Symbol." : symbol1 + " and " + symbol2 + " Symbols.";
    } else {
        std::string joined;
        if (barred(symbol1)) joined = symbol1;
        // Legs with the same symbol are looked up and named once. With AAA and BBB both barred the
        // text ends in "AAA and BBB Symbol."
        if (symbol2 != symbol1 && barred(symbol2)) joined += (joined.empty() ? "" : " and ") + symbol2;
        if (joined.empty()) return 1;
        text = joined + " Symbol.";
    }
    Refuse(::LoadString(65320) + text, IDC_SOE_ACCOUNT);
    return 0;
}

// Starts from a zeroed record, so whatever is not set here stays 0, such as the price and quantity
// of the second leg.
SPD_ORDER_INFO CSPDOfflnEdit::BuildRecord() const {
    SPD_ORDER_INFO o{};
    const bool ssp = SelectedData(*this, IDC_SOE_SIDE) == kSsp;
    const std::string instrument = SelectedText(*this, IDC_SOE_INSTRUMENT);
    for (int i = 0; i < 2; ++i) {
        MULTILEG_WINDOW_LEG& g = o.Legs[i];
        ldbtext::SetField(g.cInstrumentName, instrument);
        ldbtext::SetField(g.cSymbol, Text(i == 0 ? IDC_SOE_SYMBOL1 : IDC_SOE_SYMBOL2));
        g.lExpiryDate = COfflnOrdHelperFO::ExpiryTextToSeconds(Text(i == 0 ? IDC_SOE_EXPIRY1 : IDC_SOE_EXPIRY2));
        // The instrument list is filled with futures, so both legs carry the same fixed strike and
        // option type.
        g.lStrikePrice = -1;
        ldbtext::SetField(g.cOptionType, "XX");
        // BSP sells leg 1 and buys leg 2; SSP the reverse.
        g.lBuySell = (i == 0) == ssp ? 1 : 2;
        g.cMarks[0] = 'O';
        g.cMarks[1] = 'U';
    }
    ldbtext::SetField(o.Legs[0].cPrice, Text(IDC_SOE_PRICE_DIFF));
    o.Legs[0].lQuantity = std::atoi(Text(IDC_SOE_QUANTITY).c_str());
    o.lSpreadKind = ssp ? 1 : 0;
    o.lAonMark = IsDlgButtonChecked(IDC_SOE_AON) == BST_CHECKED ? 1 : 0;
    // The duration and PRO/CLI marks come from the selected texts, and a missing selection would
    // silently count as not IOC and as a client. OnOK therefore checks the selections before it
    // calls this.
    o.lIocMark = strcasecmp(SelectedText(*this, IDC_SOE_DURATION).c_str(), "IOC") == 0 ? 1 : 0;
    o.lClientMark = strcasecmp(SelectedText(*this, IDC_SOE_PRO_CLI).c_str(), "PRO") == 0 ? 0 : 1;
    ldbtext::SetField(o.cAccount, Text(IDC_SOE_ACCOUNT));
    ldbtext::SetField(o.cParticipant, Text(IDC_SOE_PARTICIPANT));
    o.iOrderFlagWord = IsDlgButtonChecked(IDC_SOE_COL) == BST_CHECKED ? 1 : 0;
    return o;
}

// Translates the field number that COrderFO reports into a control of this page; several numbers
// share one control. A number not listed is tried as a control id itself, and the focus stays put
// if no enabled control has it.
void CSPDOfflnEdit::FocusErrorField(int field) {
    int id = field;
    switch (field) {
    case 2: case 30: case 31: case 33: case 34: case 36: case 37: case 39: id = IDC_SOE_INSTRUMENT; break;
    case 3: id = IDC_SOE_SYMBOL1; break;
    case 5: id = IDC_SOE_EXPIRY1; break;
    case 29: id = IDC_SOE_EXPIRY2; break;
    case 8: case 52: case 53: case 55: case 56: case 58: case 72: id = IDC_SOE_QUANTITY; break;
    case 10: case 42: case 45: case 46: case 48: case 51: id = IDC_SOE_PRICE_DIFF; break;
    case 11: id = IDC_SOE_PRO_CLI; break;
    case 12: case 61: case 62: id = IDC_SOE_ACCOUNT; break;
    case 13: case 14: case 26: case 65: id = IDC_SOE_DURATION; break;
    case 19: case 63: case 64: id = IDC_SOE_PARTICIPANT; break;
    case 27: id = IDC_SOE_SIDE; break;
    default: break;
    }
    if (CWidgetWnd* c = GetDlgItem(id); c != nullptr && c->IsWindowEnabled()) GotoDlgCtrl(c);
}

void CSPDOfflnEdit::OnOK() {
    if (SelectedData(*this, IDC_SOE_SIDE) < 0) return Refuse("Invalid Buy/Sell", IDC_SOE_SIDE);
    if (SelectedData(*this, IDC_SOE_DURATION) < 0) return Refuse("Invalid Duration", IDC_SOE_DURATION);
    if (SelectedData(*this, IDC_SOE_PRO_CLI) < 0) return Refuse("Invalid Pro/Cli", IDC_SOE_PRO_CLI);
    const std::string quantity = Text(IDC_SOE_QUANTITY);
    // Catches texts such as "00" that read as zero. An empty field, a plain "0" and the
    // placeholder pass this test and go on to the model's checks.
    if (!quantity.empty() && quantity != "0" && quantity != ::LoadString(61650) && std::atoi(quantity.c_str()) == 0)
        return Refuse("Quantity entered is Invalid", IDC_SOE_QUANTITY);
    // Client lookup and the PAN check by account apply to orders that are not PRO, and only if the
    // market's order entry default is 1.
    const bool clientChecks = SelectedText(*this, IDC_SOE_PRO_CLI) != "PRO" && gApp.m_nOrderEntryDefault2[kCoMarket] == 1;
    // A snapshot taken before the checks: the same record goes to the model and, at the end, to
    // the sheet.
    const SPD_ORDER_INFO record = BuildRecord();
    // The order model of this Accept only.
    auto model = std::make_unique<COrderFO>();
    auto refuseByModel = [&] {
        std::string text;
        int field = 0;
        model->GetErrorText(text, &field);
        SetStatus(text);
        FocusErrorField(field);
    };
    // Leg 2 is checked only after leg 1 has passed, so the model's error text belongs to the first
    // leg that failed.
    if (model->ValidateMultiLegAtLeg1(&record) != 0 || model->ValidateMultiLegAtLeg2(&record) != 0)
        return refuseByModel();
    LdbSpreadContractList spreads;
    const std::string instrument = SelectedText(*this, IDC_SOE_INSTRUMENT);
    // The range check needs a spread combination for exactly these symbols and expiries. When none
    // is found it is skipped, and when there are several the first is used.
    if (gApp.m_pDB != nullptr &&
        gApp.m_pDB->GetSpreadCombinations(instrument.c_str(), record.Legs[0].cSymbol, record.Legs[1].cSymbol,
                                          record.Legs[0].lExpiryDate, record.Legs[1].lExpiryDate, spreads) == 0 &&
        !spreads.empty()) {
        // Read with its decimals, as the run reads it: 1.50 is not checked as 1.
        const double priceDiff = std::atof(Text(IDC_SOE_PRICE_DIFF).c_str());
        // A non-zero result is the string id of the message to show.
        if (const int id = model->CheckSpreadPriceDiffRange(spreads.front().get(), priceDiff, record.lIocMark))
            return Refuse(::LoadString(static_cast<UINT>(id)), IDC_SOE_PRICE_DIFF);
    }
    if (model->CheckSpreadPriceDiffLimit() != 0) return Refuse(::LoadString(61690), IDC_SOE_PRICE_DIFF);
    const std::string account = TrimmedText(Text(IDC_SOE_ACCOUNT));
    if (record.lClientMark == 1) {
        if (account.empty() || account == ::LoadString(61659)) return Refuse(::LoadString(10045), IDC_SOE_ACCOUNT);
        if (account == OwnMember()) return Refuse(::LoadString(10046), IDC_SOE_ACCOUNT);
        // CheckDebarred has already shown its text and moved the focus, so a plain return is
        // enough.
        if (gApp.m_bDebarredClients != 0 && CheckDebarred(account) == 0) return;
    }
    const std::string part = TrimmedText(Text(IDC_SOE_PARTICIPANT));
    // The own member needs no lookup. Any other participant must be in the participant table with
    // a status other than 'S'.
    if (part != OwnMember()) {
        ldb_participant_info participant{};
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetParticpantInfo(kCoMarket, part.c_str(), &participant) != 0)
            return Refuse(::LoadString(10007), IDC_SOE_PARTICIPANT);
        if (participant.cParticipantStatus == 'S') return Refuse(::LoadString(10008), IDC_SOE_PARTICIPANT);
    }
    // A ticked AON box is refused outright, so an accepted record has lAonMark 0.
    if (record.lAonMark != 0) return Refuse(::LoadString(10014), IDC_SOE_DURATION);
    if (clientChecks) {
        std::string participant;
        if (LookUpClient(kCoMarket, m_strLastAccount, account, participant, 1) == 1)
            SetDlgItemText(IDC_SOE_PARTICIPANT, participant);
    }
    if (record.lClientMark == 0 && TrimmedText(gApp.m_strProPan).empty()) return Refuse(kNoPan, IDC_SOE_PRO_CLI);
    if (clientChecks && COfflnOrdHelperFO::AccountLacksPan(account) == 1) {
        // The lookup above may have replaced the participant on the form; a refusal puts back the
        // text that was there when Accept began.
        SetDlgItemText(IDC_SOE_PARTICIPANT, ldbtext::Text(record.cParticipant));
        return Refuse(kNoPan, IDC_SOE_ACCOUNT);
    }
    SetStatus("Order OK");
    // The line number travels with the record, and a negative one stands for a new line.
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->AcceptSpreadOrder(record, m_nLine);
}

// Returns to the list without building a record, so the sheet receives none of the edits.
void CSPDOfflnEdit::OnCancel() {
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->ShowListPage();
}

BOOL CSPDOfflnEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED && id == IDC_SOE_EXIT) {
        OnCancel();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_SOE_INSTRUMENT) {
        OnInstrumentChange();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_SOE_PRO_CLI) {
        OnProCliChange();
        return TRUE;
    }
    // Does not return: the focus notice also goes on to the base class at the end.
    if (code == EN_SETFOCUS && id == IDC_SOE_PRICE_DIFF) OnPriceDiffFocus();
    if (code == CBN_EDITUPDATE && id == IDC_SOE_ACCOUNT) {
        // Cleaning the text can change it and raise the same notice again, so the account shares
        // the participant's re-entry flag.
        if (!m_bFiltering) {
            m_bFiltering = true;
            if (CComboBox* c = Combo(*this, IDC_SOE_ACCOUNT)) KeepLettersAndDigits(*c, false);
            m_bFiltering = false;
        }
        return TRUE;
    }
    if (code == CBN_KILLFOCUS && id == IDC_SOE_ACCOUNT) {
        OnAccountKillFocus();
        return TRUE;
    }
    if (code == EN_UPDATE && id == IDC_SOE_PARTICIPANT) {
        FilterParticipantText();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}
