#include "trades/multipletradecxl.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "marketwatch/marketwatch.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "orders/orderrequest.h"
#include "orders/ordertext.h"
#include "ldb/razevurodb.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/app.h"

using ordertext::Text;
using orderreq::PutBlankPadded;
using orderreq::PutHost16;
using namespace resources;

namespace {

constexpr int kMarketCO = 1;

int32_t NumberOf(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The records hold "-1" for a futures strike: it travels as it is. An option's price text becomes
// its hundredths through the fixed-width digits.
int32_t RequestStrike(const ORDER_INFO& r) {
    std::string strike = Text(r.cStrikePrice);
    if (strike == "-1" || std::strncmp(r.cInstrumentName, "FUT", 3) == 0) return NumberOf(strike);
    CUtility::PriceTextToDigits(strike);
    return NumberOf(strike);
}

// Blanks, then the text when the side is the dealer's.
template <size_t N>
void PutSideText(uint8_t* r, int at, int width, bool dealersSide, const char (&field)[N]) {
    PutBlankPadded(r, at, width, dealersSide ? field : "", dealersSide ? N : 0);
}

}  // namespace

void BuildMultipleTradeRequest(uint8_t* request, int16_t code, const ORDER_INFO& record) {
    std::memset(request, 0, kMultiTradeRequestLength);
    PutHost16(request, 10, code);
    PutHost16(request, 38, static_cast<int16_t>(kMultiTradeRequestLength));
    const int16_t side = record.iTradeSide;
    const bool buy = side == 1;
    const bool sell = side == 2;
    uint8_t* r = request;
    std::memcpy(r + 44, record.cInstrumentName, strnlen(record.cInstrumentName, 6));
    PutBlankPadded(r, 50, 10, record.cSymbol, sizeof record.cSymbol);
    WriteBE32(r + 60, static_cast<uint32_t>(CUtility::ExpiryTextToSeconds(Text(record.cExpiryDate).c_str())));
    WriteBE32(r + 64, static_cast<uint32_t>(RequestStrike(record)));
    std::memcpy(r + 68, record.cOptionType, strnlen(record.cOptionType, 2));
    WriteBE32(r + 72, static_cast<uint32_t>(record.lTradeNumber));
    WriteBE32(r + 76, static_cast<uint32_t>(record.lTradeQuantity));
    WriteBE32(r + 80, static_cast<uint32_t>(record.lTradePrice));
    r[84] = static_cast<uint8_t>(record.cOrderKind);
    r[85] = buy ? 'O' : ' ';
    const int32_t newVolume = code == kMultiTradeModifyCode ? NumberOf(Text(record.cQuantity)) : 0;
    WriteBE32(r + 86, static_cast<uint32_t>(newVolume));
    PutSideText(r, 90, 5, buy, record.cTradeText1);
    PutSideText(r, 95, 5, sell, record.cTradeText2);
    const int32_t user = SessionExists() ? gApp.m_MarketSession[kMarketCO].m_nUserId.Load() : 0;
    WriteBE32(r + 100, static_cast<uint32_t>(user));
    r[104] = buy ? '1' : sell ? '2' : ' ';
    r[105] = sell ? 'O' : ' ';
    PutSideText(r, 106, 10, buy, record.cAccountNumber);
    PutSideText(r, 116, 10, sell, record.cOpAccountNumber);
    PutBlankPadded(r, 126, 12, record.cTradeParticipant1, sizeof record.cTradeParticipant1);
    PutBlankPadded(r, 138, 12, record.cTradeParticipant2, sizeof record.cTradeParticipant2);
    PutBlankPadded(r, 154, 10, record.cTradePan1, sizeof record.cTradePan1);
    PutBlankPadded(r, 164, 10, record.cTradePan2, sizeof record.cTradePan2);
}

CMultipleTradeCxl::CMultipleTradeCxl(CWidgetWnd* parent) : CDialog(IDD_MULTIPLE_TRADE_CXL, parent) {}

CMultipleTradeCxl::~CMultipleTradeCxl() {
    LeaveWindowTable();
    m_PendingQueue.DeleteList();
}

void CMultipleTradeCxl::Install() {
    VEVARORADEre::SetCommandTarget(ID_MULTIPLE_TRADE_CANCEL, [](CWnd*, int) {
        // Without a parent, as the other dealer dialogs of the menu.
        CMultipleTradeCxl dialog;
        return dialog.DoModal() != -1;
    });
}

namespace {

constexpr struct {
    const char* heading;
    int width;
} kTradeColumns[] = {
    {"Trade Number", 85}, {"Trade Price", 85}, {"Trade Quantity", 80},
    {"Pro/Cli", 45},      {"Account", 90},     {"Participant", 100},
};

constexpr struct {
    int id;
    int limit;
} kTextLimits[] = {
    {IDC_MTC_SYMBOL, 10},      {IDC_MTC_EXPIRY, 11},      {IDC_MTC_STRIKE, 10},
    {IDC_MTC_ACCOUNT, 10},     {IDC_MTC_PARTICIPANT, 12}, {IDC_MTC_NEW_ACCOUNT, 10},
    {IDC_MTC_NEW_PARTICIPANT, 12},
};

constexpr int kOrderDetailFields[] = {IDC_MTC_ORDER_INSTRUMENT, IDC_MTC_ORDER_SYMBOL, IDC_MTC_ORDER_EXPIRY,
                                      IDC_MTC_ORDER_STRIKE,     IDC_MTC_ORDER_OPTION_TYPE, IDC_MTC_ORDER_SIDE,
                                      IDC_MTC_TRADED_QTY,       IDC_MTC_OUTSTANDING_QTY};

constexpr int32_t kFirstListedKind = 201;  // kinds up to 200 are not traded here
constexpr int32_t kFirstOptionKind = 1001;

}  // namespace

BOOL CMultipleTradeCxl::OnInitDialog() {
    CDialog::OnInitDialog();
    // The channel's credit grants and other windows' contracts find the dialog through the table.
    if (!m_bEntered && SessionExists()) m_bEntered = gApp.RegisterWindow(WT_MULTIPLE_TRADE_CANCEL, this) >= 0;
    CheckRadioButton(IDC_MTC_CANCELLATION, IDC_MTC_MODIFICATION, IDC_MTC_MODIFICATION);
    OnTradeModification();
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES))) {
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
        int column = 0;
        for (const auto& c : kTradeColumns) list->InsertColumn(column++, c.heading, LVCFMT_CENTER, c.width);
    }
    SetDlgItemText(IDC_MTC_ACCOUNT, "");
    SetDlgItemText(IDC_MTC_PARTICIPANT, "");
    if (auto* numbers = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER))) numbers->ResetContent();
    ClearSelection();
    FillInstruments();
    FillOptionTypes(true);
    for (const auto& l : kTextLimits)
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(l.id))) edit->LimitText(l.limit);
    OnInstrumentChange();
    AskForFocusedContract();
    SetDlgItemText(IDC_MTC_ORDER_NUMBER, "");
    return TRUE;
}

BOOL CMultipleTradeCxl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_MTC_CANCELLATION && code == BN_CLICKED) {
        OnTradeCancellation();
        return TRUE;
    }
    if (id == IDC_MTC_MODIFICATION && code == BN_CLICKED) {
        OnTradeModification();
        return TRUE;
    }
    if (id == IDC_MTC_INSTRUMENT && code == CBN_SELCHANGE) {
        OnInstrumentChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CMultipleTradeCxl::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CMultipleTradeCxl::ClearOrderDetails() {
    for (int id : kOrderDetailFields) SetDlgItemText(id, "");
}

void CMultipleTradeCxl::ClearSelection() {
    for (int id : {IDC_MTC_NEW_ACCOUNT, IDC_MTC_NEW_PARTICIPANT}) {
        SetDlgItemText(id, "");
        Enable(id, false);
    }
    ClearOrderDetails();
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_MTC_TRADES))) list->DeleteAllItems();
    SetDlgItemText(IDC_MTC_STATUS, "");
    Enable(IDC_MTC_CANCEL_TRADES, false);
    Enable(IDC_MTC_MODIFY_TRADES, false);
}

void CMultipleTradeCxl::OnTradeCancellation() {
    if (m_PendingQueue.GetCount() > 0) {
        AfxMessageBox(kTextMtcQueuedForModification, MB_OK);
        CheckRadioButton(IDC_MTC_CANCELLATION, IDC_MTC_MODIFICATION, IDC_MTC_MODIFICATION);
        return;
    }
    ClearSelection();
    m_nMode = kModeCancellation;
}

void CMultipleTradeCxl::OnTradeModification() {
    if (m_PendingQueue.GetCount() > 0) {
        AfxMessageBox(kTextMtcQueuedForCancellation, MB_OK);
        CheckRadioButton(IDC_MTC_CANCELLATION, IDC_MTC_MODIFICATION, IDC_MTC_CANCELLATION);
        return;
    }
    ClearSelection();
    m_nMode = kModeModification;
}

void CMultipleTradeCxl::FillInstruments() {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_INSTRUMENT));
    if (box == nullptr) return;
    box->ResetContent();
    box->SetItemData(box->AddString("ALL"), 0);
    LdbInstrumentList instruments;
    // An unreadable master (3) leaves "ALL" alone; otherwise the read ends with its last key's result.
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->ReadMultipleInstrument(instruments) != 3) {
        for (const auto& i : instruments) {
            if (!i || i->iInstrumentNumber < kFirstListedKind) continue;
            const int at = box->AddString(Text(i->cInstrumentName));
            box->SetItemData(at, static_cast<DWORD_PTR>(i->iInstrumentNumber));
        }
    }
    box->SetCurSel(0);
}

void CMultipleTradeCxl::FillOptionTypes(bool on) {
    auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_OPTION_TYPE));
    if (box == nullptr) return;
    box->ResetContent();
    if (!on) return;
    box->AddString("CE");
    box->AddString("PE");
    box->SetCurSel(0);
}

int32_t CMultipleTradeCxl::InstrumentKind() const {
    auto* box = dynamic_cast<CComboBox*>(const_cast<CMultipleTradeCxl*>(this)->GetDlgItem(IDC_MTC_INSTRUMENT));
    if (box == nullptr || box->GetCurSel() < 0) return 0;
    return static_cast<int32_t>(box->GetItemData(box->GetCurSel()));
}

void CMultipleTradeCxl::OnInstrumentChange() {
    const int32_t kind = InstrumentKind();
    for (int id : {IDC_MTC_SYMBOL, IDC_MTC_EXPIRY, IDC_MTC_STRIKE}) SetDlgItemText(id, "");
    Enable(IDC_MTC_SYMBOL, kind != 0);
    Enable(IDC_MTC_EXPIRY, kind != 0);
    const bool option = kind >= kFirstOptionKind;
    Enable(IDC_MTC_STRIKE, option);
    Enable(IDC_MTC_OPTION_TYPE, option);
    FillOptionTypes(option);
    if (auto* numbers = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_ORDER_NUMBER))) numbers->ResetContent();
}

void CMultipleTradeCxl::ResetContractFilter() {
    if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_MTC_INSTRUMENT))) box->SetCurSel(0);
    OnInstrumentChange();
}

void CMultipleTradeCxl::AskForFocusedContract() {
    if (!SessionExists()) return;
    const int type = gApp.IsOptionChainActive() == 1 ? WT_OPTION_CHAIN : WT_MARKET_WATCH;
    CWnd* source = gApp.GetWindow(type, 0);
    if (source != nullptr && CUtility::IsVisibleWindow(source)) source->SendMessage(WM_ORDER_FROM_WATCH, 0, 0);
}

void CMultipleTradeCxl::OnCancel() {
    if (m_PendingQueue.GetCount() > 0) {
        const char* question = m_nMode == kModeCancellation
                                   ? "There are some trades still to be sent to the host for cancellation.\nDo you "
                                     "still wish to abort the operation?"
                                   : "There are some trades still to be sent to the host for modification.\nDo you "
                                     "still wish to abort the operation?";
        if (AfxMessageBox(question, MB_YESNO) != IDYES) return;
    }
    LeaveWindowTable();
    m_PendingQueue.DeleteList();
    CDialog::OnCancel();
}

void CMultipleTradeCxl::LeaveWindowTable() {
    if (!m_bEntered) return;
    if (SessionExists()) gApp.UnregisterWindow(WT_MULTIPLE_TRADE_CANCEL, this);
    m_bEntered = false;
}

void CMultipleTradeCxl::OnDestroy() {
    LeaveWindowTable();
    // What has not gone yet must not go after the dealer closed the dialog.
    m_PendingQueue.DeleteList();
    CDialog::OnDestroy();
}

LRESULT CMultipleTradeCxl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SEND_CREDIT) return OnSendCredit(wParam, lParam);
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CMultipleTradeCxl::FillTradeRequestBody(uint8_t* request, ORDER_INFO record) {
    uint8_t whole[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(whole, kMultiTradeCancelCode, record);
    std::memcpy(request + kHostHeaderLength, whole + kHostHeaderLength, kMultiTradeRequestLength - kHostHeaderLength);
}

int CMultipleTradeCxl::SendTradeCancelRequest(ORDER_INFO record) {
    uint8_t request[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(request, kMultiTradeCancelCode, record);
    return SendOrQueue(request);
}

int CMultipleTradeCxl::SendTradeModifyRequest(ORDER_INFO record) {
    uint8_t request[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(request, kMultiTradeModifyCode, record);
    return SendOrQueue(request);
}

int CMultipleTradeCxl::SendOrQueue(const uint8_t* request) {
    if (!SessionExists()) return 0;
    CUtility& util = gApp.m_Utility;
    const HWND channel = gApp.GetChannelWindowHandle(kMarketCO);
    CHANNEL_INFO info;
    if (gApp.FindChannel(channel, &info) && info.bTcp) {
        const int before = m_PendingQueue.GetCount();
        // Once one waits every later one waits behind it, so a batch leaves in list order.
        if (!util.CheckSendCredit(request, &m_PendingQueue, kMultiTradeRequestLength, kMarketCO, TRUE))
            return m_PendingQueue.GetCount() > before ? 1 : 0;
    }
    return util.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, kMultiTradeRequestLength) ? 1 : 0;
}

LRESULT CMultipleTradeCxl::OnSendCredit(WPARAM, LPARAM) {
    if (SessionExists()) gApp.m_Utility.SendPendingRequests(&m_PendingQueue, kMarketCO);
    return 1;
}
