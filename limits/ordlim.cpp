/*
 * Shows and changes a user's order and spread limits, each a value and a quantity, and sends such
 * changes from an upload file. InitCM fills the page from the session's shared state, while InitCO
 * asks the host, for a manager first for the user list and then for his own limits. Answers come
 * in through OnHostData, which gives them to the upload runner while it runs and otherwise to
 * OnCMAnswer or OnCOAnswer. m_Shown and m_SpdShown hold what the last query showed, so an
 * unchanged set is not sent. m_nRequestState is 1 for a set made on the page and 2 while an upload
 * line waits.
 */
#include "limits/ordlim.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "limits/limitspage.h"
#include "logon/useradmindialog.h"
#include "net/netmessages.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

// The markets' numbers serve as subscripts of m_MarketSession, as the market given to the send
// functions, and as the low byte of a host message's wParam.
constexpr int kOlCm = 0;
constexpr int kOlCo = 1;
constexpr int16_t kOlDealer = 0;
// A group is of the unlimited kind when its box is ticked; both its numbers are then
// kLimitUnlimited.
constexpr int16_t kOlUnlimitedKind = 1;
constexpr int16_t kOlLimitedKind = 2;
constexpr int kOlMaxListed = 100;
// Byte positions in the user list answer: a two-byte count, then four bytes for each user ID.
// Three users need 48 + 12 = 60 bytes.
constexpr size_t kOlListCountAt = 40;
constexpr size_t kOlListFirstAt = 48;

constexpr const char* kOlUpdated = "Update successful";

// An upload line's errors.
constexpr int kOlErrTooManyFields = 33300;
constexpr int kOlErrKind = 16054;
constexpr int kOlErrMember = 16041;
constexpr int kOlErrUser = 16001;
constexpr int kOlErrQuantity = 30022;
constexpr int kOlErrValue = 30020;
// Ten digits, the same length the quantity fields accept on the page.
constexpr double kOlLargestQuantity = 9999999999.0;
// Seven digits before the point and two after it, counted in lakhs and not in the units sent to
// the host.
constexpr double kOlLargestValue = 9999999.99;

// One of the page's two groups: its fields and texts.
struct OL_GROUP {
    // The four numbers are control IDs; the texts belong to results 0, 1 and 2 of ShowSetResult.
    int value;
    int quantity;
    int unlimited;
    int set;
    const char* notChanged;
    const char* valueMissing;
    const char* quantityMissing;
};
constexpr OL_GROUP kOlOrder = {IDC_OL_VALUE, IDC_OL_QUANTITY, IDC_OL_UNLIMITED, IDC_OL_SET,
                               "Values not changed", "Value limit not entered", "Quantity limit not entered"};
constexpr OL_GROUP kOlSpread = {IDC_OL_SPD_VALUE, IDC_OL_SPD_QUANTITY, IDC_OL_SPD_UNLIMITED, IDC_OL_SET_SPREAD,
                                "Spread Values not changed", "Spread Value limit not entered",
                                "Spread Quantity limit not entered"};

const OL_GROUP& Group(bool spread) { return spread ? kOlSpread : kOlOrder; }

// The controls an upload disables and gives back as they were, in this order.
constexpr int kOlSavedControls[] = {IDC_OL_CM,  IDC_OL_CO,           IDC_OL_USERS,         IDC_OL_CHECK,
                                    IDC_OL_VALUE, IDC_OL_QUANTITY,   IDC_OL_UNLIMITED,     IDC_OL_SET,
                                    IDC_OL_SPD_VALUE, IDC_OL_SPD_QUANTITY, IDC_OL_SPD_UNLIMITED, IDC_OL_SET_SPREAD};
// Adding or dropping a control above stops the build until this count is changed with it.
static_assert(std::size(kOlSavedControls) == 12);

// A market other than CM is taken as CO, so the subscript is 0 or 1 whatever is passed.
CMarketSession& Session(int market) { return gApp.m_MarketSession[static_cast<size_t>(market == kOlCm ? kOlCm : kOlCo)]; }

bool LoggedOn(int market) { return Session(market).m_bActive.Load() != 0; }

std::string ValueText(double value) {
    // Unlimited is a marker value, shown as an empty field and not as a number.
    if (value == kLimitUnlimited) return {};
    std::string format;
    BuildFloatFormat(format, 7, 2, FALSE);
    char text[64];
    // Limits are held in units and shown in lakhs: 15,000,000 units are formatted as the number
    // 1.5.
    std::snprintf(text, sizeof text, format.c_str(), value / kLimitUnitsPerLakh);
    return text;
}

std::string QuantityText(double quantity) {
    if (quantity == kLimitUnlimited) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", quantity);
    return text;
}

// The request with its header and the limit body.
void BuildLimitBody(uint8_t* request, int16_t code, int16_t length, const char* member, size_t memberLength,
                    char pad, int32_t user, double quantity, double value) {
    // The caller's buffer must hold the whole request, because the body is written at fixed places
    // behind the header.
    BuildAdminRequest(request, code, length);
    // The member takes five bytes whatever its length: the field is filled with the pad first, so
    // "AB" padded with blanks becomes "AB" and three blanks, followed by a zero byte.
    std::memset(request + kOrdLimMemberAt, pad, 5);
    std::memcpy(request + kOrdLimMemberAt, member, std::min<size_t>(memberLength, 5));
    request[kOrdLimMemberAt + 5] = 0;
    WriteBE32(request + kOrdLimUserAt, static_cast<uint32_t>(user));
    WriteLimitDouble(request + kOrdLimQuantityAt, quantity);
    WriteLimitDouble(request + kOrdLimValueAt, value);
}

int16_t HeaderCode(const uint8_t* m) {
    int16_t code = 0;
    // Copied byte by byte, as the message need not be aligned, and in the machine's own byte
    // order, unlike the big-endian numbers of the body. The caller must have checked that the
    // header is complete.
    std::memcpy(&code, m + 10, 2);
    return code;
}

int16_t HeaderError(const uint8_t* m) {
    int16_t error = 0;
    // Bytes 12 and 13 of the header, read under the same conditions as the code; 0 means success.
    std::memcpy(&error, m + 12, 2);
    return error;
}

}  // namespace

COrdLim::COrdLim() : CPropertyPage(IDD_ORDER_LIMITS) {}

COrdLim::~COrdLim() {
    // Needed only when OnDestroy has not run, since that clears m_bRegistered. gApp is not touched
    // once the session is gone.
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_ORDER_LIMITS, this);
}

BOOL COrdLim::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    EnableRadios();
    // A negative result means the page was not registered and so must not be unregistered later.
    m_bRegistered = gApp.RegisterWindow(WT_ORDER_LIMITS, this) >= 0;
    // Ten characters, as many as an upload line's quantity may have.
    for (int id : {IDC_OL_QUANTITY, IDC_OL_SPD_QUANTITY})
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetLimitText(10);
    if (gApp.m_nMarket.load() == kOlCo) {
        CheckRadioButton(IDC_OL_CM, IDC_OL_CO, IDC_OL_CO);
        InitCO();
    } else {
        CheckRadioButton(IDC_OL_CM, IDC_OL_CO, IDC_OL_CM);
        InitCM();
    }
    // Comes after the filling above, because a changed field that is enabled makes its Set button
    // the default through EN_CHANGE.
    SetDefaultButton(IDC_OL_CHECK);
    return TRUE;
}

void COrdLim::EnableRadios() {
    // A market can be chosen only while it is logged on. ShowSetResult disables both buttons
    // during a request, and OnHostData calls this method to give them back.
    GetDlgItem(IDC_OL_CO)->EnableWindow(LoggedOn(kOlCo));
    GetDlgItem(IDC_OL_CM)->EnableWindow(LoggedOn(kOlCm));
}

void COrdLim::SetDefaultButton(int id) {
    // Remembered even when there is no sheet to tell.
    m_nDefaultButton = id;
    if (CPropertySheet* sheet = GetSheet()) sheet->SetDefID(static_cast<UINT>(id));
}

void COrdLim::SetStatus(const std::string& text) { SetDlgItemText(IDC_OL_STATUS, text); }

void COrdLim::EnableUpload(bool enable) {
    // The upload is the CO market's, and only for those who may set other users' limits.
    const int16_t type = Session(kOlCo).m_nUserType;
    const bool manager = type == kUserTypeCorpManager || type == kUserTypeBranchManager;
    // A true argument is not enough: on the CM market, or for a user who is no manager, the upload
    // controls stay disabled.
    const bool on = enable && manager && m_nMarket == kOlCo;
    for (int id : {IDC_OL_UPLOAD_FILE, IDC_OL_UPLOAD_BROWSE, IDC_OL_UPLOAD}) GetDlgItem(id)->EnableWindow(on);
}

bool COrdLim::MaySet(int32_t userId) const {
    const CMarketSession& s = Session(kOlCo);
    // A corporate manager may set anyone's limits, his own included; a branch manager anyone's but
    // his own; other user types nobody's. The CO session decides, whichever market is shown.
    if (s.m_nUserType == kUserTypeCorpManager) return true;
    return s.m_nUserType == kUserTypeBranchManager && userId != s.m_nUserId.Load();
}

void COrdLim::ShowGroup(bool spread, double value, double quantity) {
    const OL_GROUP& g = Group(spread);
    // The box is ticked only if both numbers are unlimited. With just one of them unlimited, that
    // field is left empty and both stay open for input.
    const bool unlimited = value == kLimitUnlimited && quantity == kLimitUnlimited;
    SetDlgItemText(g.value, ValueText(value));
    SetDlgItemText(g.quantity, QuantityText(quantity));
    GetDlgItem(g.unlimited)->EnableWindow(TRUE);
    CheckDlgButton(g.unlimited, unlimited ? BST_CHECKED : BST_UNCHECKED);
    if (unlimited) {
        SetDlgItemText(g.value, "");
        SetDlgItemText(g.quantity, "");
    }
    GetDlgItem(g.value)->EnableWindow(!unlimited);
    GetDlgItem(g.quantity)->EnableWindow(!unlimited);
}

void COrdLim::EnableGroup(bool spread, bool enable) {
    const OL_GROUP& g = Group(spread);
    // The box decides whether the two fields may open, so it must have its final state before this
    // method is called.
    const bool unlimited = IsDlgButtonChecked(g.unlimited) == BST_CHECKED;
    GetDlgItem(g.value)->EnableWindow(enable && !unlimited);
    GetDlgItem(g.quantity)->EnableWindow(enable && !unlimited);
    GetDlgItem(g.unlimited)->EnableWindow(enable);
    GetDlgItem(g.set)->EnableWindow(enable);
}

ORD_LIMIT_REC COrdLim::ReadGroup(bool spread) {
    const OL_GROUP& g = Group(spread);
    ORD_LIMIT_REC r;
    std::string text;
    GetDlgItemText(IDC_OL_USERS, text);
    // An empty or non-numeric text gives user 0.
    r.lUserId = std::atoi(text.c_str());
    // With the box ticked the fields are not read at all.
    if (IsDlgButtonChecked(g.unlimited) == BST_CHECKED) {
        r.nKind = kOlUnlimitedKind;
        r.dValue = kLimitUnlimited;
        r.dQuantity = kLimitUnlimited;
        return r;
    }
    r.nKind = kOlLimitedKind;
    std::string value;
    std::string quantity;
    GetDlgItemText(g.value, value);
    GetDlgItemText(g.quantity, quantity);
    value = limitspage::Trimmed(value);
    quantity = limitspage::Trimmed(quantity);
    // Tested after trimming, so a field of blanks counts as missing. The flags are needed because
    // atof turns an empty text into 0, which would look like an entered zero.
    r.nValueMissing = value.empty() ? 1 : 0;
    r.nQuantityMissing = quantity.empty() ? 1 : 0;
    // Rounded to whole hundredths: 1.5 lacs is 15,000,000 exactly, not a float's neighbour of it.
    r.dValue = std::round(std::atof(value.c_str()) * 100.0) * (kLimitUnitsPerLakh / 100.0);
    r.dQuantity = std::atof(quantity.c_str());
    return r;
}

void COrdLim::InitCM() {
    m_nMarket = kOlCm;
    // CM limits are those of the logged-on user and come from the session, so no request is sent.
    const MARKET_SHARED shared = Session(kOlCm).GetShared();
    ShowGroup(false, shared.dOrderValueLimit, shared.dOrderQuantityLimit);
    // The CM market has neither a user list nor spread limits.
    for (int id : {IDC_OL_USER_LABEL, IDC_OL_USERS, IDC_OL_CHECK, IDC_OL_SPD_GROUP, IDC_OL_SPD_VALUE_LABEL,
                   IDC_OL_SPD_QUANTITY_LABEL, IDC_OL_SPD_VALUE, IDC_OL_SPD_QUANTITY, IDC_OL_SPD_UNLIMITED,
                   IDC_OL_SET_SPREAD})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_OL_SET)->EnableWindow(TRUE);
    EnableUpload(false);
}

void COrdLim::InitCO() {
    m_nMarket = kOlCo;
    // While queries still wait for send credit, nothing is reset and nothing is asked a second
    // time.
    if (m_Queue.GetCount() > 0) return;
    m_Queue.DeleteList();
    // Forgotten so that a later set is not compared with limits shown before.
    m_Shown = ORD_LIMIT_REC{};
    m_SpdShown = ORD_LIMIT_REC{};
    for (int id : {IDC_OL_USER_LABEL, IDC_OL_USERS, IDC_OL_CHECK, IDC_OL_SPD_GROUP, IDC_OL_SPD_VALUE_LABEL,
                   IDC_OL_SPD_QUANTITY_LABEL, IDC_OL_SPD_VALUE, IDC_OL_SPD_QUANTITY, IDC_OL_SPD_UNLIMITED,
                   IDC_OL_SET_SPREAD})
        GetDlgItem(id)->ShowWindow(SW_SHOW);
    // Everything stays disabled until the host answers: the user list enables the Check button,
    // and a limits answer opens its group.
    GetDlgItem(IDC_OL_CHECK)->EnableWindow(FALSE);
    EnableGroup(false, false);
    EnableGroup(true, false);
    EnableUpload(false);
    SetStatus("");
    auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OL_USERS));
    users->ResetContent();
    // The name of a file being uploaded stays in view.
    if (!m_Upload.IsRunning()) SetDlgItemText(IDC_OL_UPLOAD_FILE, "");
    const CMarketSession& s = Session(kOlCo);
    // A manager needs the user list first; his own limits are asked for when it arrives, which
    // m_bQueryOwnAfterList remembers.
    if (s.m_nUserType == kUserTypeCorpManager || s.m_nUserType == kUserTypeBranchManager) {
        users->EnableWindow(TRUE);
        SetStatus("Sending message to Host..");
        if (m_UserList.RequestUserList() != 0) {
            m_bQueryOwnAfterList = true;
            SetStatus("Waiting for host to response..");
        }
    } else if (s.m_nUserType == kOlDealer) {
        // A dealer sees himself alone: his ID is the single entry of a disabled list, and his
        // limits are queried at once.
        char own[16];
        std::snprintf(own, sizeof own, "%d", s.m_nUserId.Load());
        users->AddString(own);
        users->SetCurSel(0);
        users->EnableWindow(FALSE);
        SendQueries(s.m_nUserId.Load());
    }
}

bool COrdLim::Post(int market, const uint8_t* request, int16_t length, bool creditChecked) {
    // True means sent or queued, false that the request did not go out.
    if (!SessionExists()) return false;
    CUtility& util = gApp.m_Utility;
    CHANNEL_INFO info;
    // Credit matters only for queries on a TCP channel; set requests pass false and are never
    // queued.
    if (creditChecked && gApp.FindChannel(gApp.GetChannelWindowHandle(market), &info) && info.bTcp) {
        // OnSendCredit empties m_Queue under the same lock, so a query cannot join the queue while
        // it is being emptied.
        std::lock_guard guard(util.SendLock(market));
        // Without credit the query joins the page's queue and counts as sent.
        if (!util.CheckSendCredit(request, &m_Queue, static_cast<WORD>(length), market, TRUE)) return true;
    }
    return PostAdminRequest(market, request, length);
}

void COrdLim::SendQueries(int32_t userId) {
    const std::string& member = Session(kOlCo).m_strMember;
    // Order and spread limits are separate requests with separate answers, and each answer fills
    // its own group.
    uint8_t order[kOrdLimQueryLength] = {};
    BuildAdminRequest(order, TC_ORDER_LIMITS_QUERY_REQ, kOrdLimQueryLength);
    std::memset(order + kOrdLimMemberAt, ' ', 5);
    std::memcpy(order + kOrdLimMemberAt, member.data(), std::min<size_t>(member.size(), 5));
    WriteBE32(order + kOrdLimUserAt, static_cast<uint32_t>(userId));
    Post(kOlCo, order, kOrdLimQueryLength, true);
    uint8_t spread[kSpdLimQueryLength] = {};
    BuildAdminRequest(spread, TC_SPREAD_LIMITS_QUERY_REQ, kSpdLimQueryLength);
    // Both queries have the member at the same place, so the ten bytes from there on are copied
    // instead of being built again.
    std::memcpy(spread + kOrdLimMemberAt, order + kOrdLimMemberAt, 10);
    Post(kOlCo, spread, kSpdLimQueryLength, true);
}

BOOL COrdLim::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_OL_USERS) {
        if (code == CBN_SELCHANGE) {
            OnUserChanged();
            return TRUE;
        }
        if (code == CBN_SETFOCUS) {
            // With the focus in the user list, Enter checks the limits.
            SetDefaultButton(IDC_OL_CHECK);
            return TRUE;
        }
    }
    if (code == EN_UPDATE && (id == IDC_OL_VALUE || id == IDC_OL_SPD_VALUE)) {
        // EN_UPDATE arrives while the text is being edited, which lets the value be held to seven
        // digits and two decimals as it is typed.
        CUtility::RestrictDecimalInput(dynamic_cast<CEdit*>(GetDlgItem(id)), 7, 2);
        return TRUE;
    }
    if (code == EN_CHANGE && (id == IDC_OL_VALUE || id == IDC_OL_SPD_VALUE || id == IDC_OL_QUANTITY ||
                              id == IDC_OL_SPD_QUANTITY)) {
        // Code that fills a quantity field must therefore set its status text afterwards, or the
        // text is lost.
        if (id == IDC_OL_QUANTITY || id == IDC_OL_SPD_QUANTITY) SetStatus("");
        // Filling a disabled field from code must not move the default button to Set.
        if (GetDlgItem(id)->IsWindowEnabled())
            SetDefaultButton(id == IDC_OL_VALUE || id == IDC_OL_QUANTITY ? IDC_OL_SET : IDC_OL_SET_SPREAD);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_OL_CM: InitCM(); return TRUE;
        case IDC_OL_CO: InitCO(); return TRUE;
        case IDC_OL_CHECK: OnCheckLimits(); return TRUE;
        case IDC_OL_SET: OnSetOrderLimits(); return TRUE;
        case IDC_OL_SET_SPREAD: OnSetSpreadLimits(); return TRUE;
        case IDC_OL_UNLIMITED: OnUnlimitedClicked(false); return TRUE;
        case IDC_OL_SPD_UNLIMITED: OnUnlimitedClicked(true); return TRUE;
        case IDC_OL_UPLOAD_BROWSE: OnBrowse(); return TRUE;
        case IDC_OL_UPLOAD: OnUploadClick(); return TRUE;
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void COrdLim::OnUnlimitedClicked(bool spread) {
    const OL_GROUP& g = Group(spread);
    const bool ticked = IsDlgButtonChecked(g.unlimited) == BST_CHECKED;
    // Ticking clears the fields; unticking opens them again but does not bring the old numbers
    // back.
    if (ticked) {
        SetDlgItemText(g.value, "");
        SetDlgItemText(g.quantity, "");
    }
    GetDlgItem(g.value)->EnableWindow(!ticked);
    GetDlgItem(g.quantity)->EnableWindow(!ticked);
    SetDefaultButton(g.set);
}

void COrdLim::OnUserChanged() {
    // The numbers shown belong to the user chosen before, so both groups are emptied and closed
    // until the Check button is used.
    for (bool spread : {false, true}) {
        const OL_GROUP& g = Group(spread);
        CheckDlgButton(g.unlimited, BST_UNCHECKED);
        SetDlgItemText(g.value, "");
        SetDlgItemText(g.quantity, "");
        EnableGroup(spread, false);
    }
    SetDefaultButton(IDC_OL_CHECK);
}

void COrdLim::OnCheckLimits() {
    std::string text;
    GetDlgItemText(IDC_OL_USERS, text);
    const int32_t user = std::atoi(text.c_str());
    // Given back by OnCOAnswer when the host answers.
    EnableUpload(false);
    if (m_nMarket == kOlCo) {
        SendQueries(user);
        // The groups open at once, without waiting for the answers, which then refill them.
        const bool may = MaySet(user);
        EnableGroup(false, may);
        EnableGroup(true, may);
    }
    SetStatus(" ");
}

void COrdLim::OnSetOrderLimits() {
    // Set before the request goes out: OnHostData drops a CO set answer while this is not 1.
    m_nRequestState = 1;
    ShowSetResult(m_nMarket == kOlCo ? SetCOLimits(false) : SetCMLimits(), false);
}

void COrdLim::OnSetSpreadLimits() {
    m_nRequestState = 1;
    // Spread limits exist for CO alone, so the market is not looked at here.
    ShowSetResult(SetCOLimits(true), true);
}

int COrdLim::SetCOLimits(bool spread) {
    // Returns 0 for nothing to change, 1 for a missing value, 2 for a missing quantity and 3 for a
    // request handed on; ShowSetResult turns these into texts.
    const ORD_LIMIT_REC r = ReadGroup(spread);
    // Only a manager sets, and a branch manager not his own limits; the host refuses the others.
    if (!MaySet(r.lUserId)) return 0;
    const ORD_LIMIT_REC& shown = spread ? m_SpdShown : m_Shown;
    if (r.nKind == kOlLimitedKind && r.nValueMissing) return 1;
    if (r.nKind == kOlLimitedKind && r.nQuantityMissing) return 2;
    // Comparing doubles exactly works here because the shown numbers were also read back from the
    // fields by ReadGroup: the same text gives the same double.
    if (r.nKind == kOlLimitedKind && r.dValue == shown.dValue && r.dQuantity == shown.dQuantity) return 0;
    if (r.nKind == kOlUnlimitedKind && shown.nKind == kOlUnlimitedKind) return 0;
    const std::string& member = Session(kOlCo).m_strMember;
    uint8_t request[kOrdLimSetLength] = {};
    BuildLimitBody(request, spread ? TC_SPREAD_LIMITS_SET_REQ : TC_ORDER_LIMITS_SET_REQ, kOrdLimSetLength,
                   member.data(), member.size(), ' ', r.lUserId, r.dQuantity, r.dValue);
    Post(kOlCo, request, kOrdLimSetLength, false);
    return 3;
}

int COrdLim::SetCMLimits() {
    // Uses the same result numbers as SetCOLimits, but compares with the session's shared limits
    // instead of m_Shown.
    const ORD_LIMIT_REC r = ReadGroup(false);
    const CMarketSession& s = Session(kOlCm);
    const MARKET_SHARED shared = s.GetShared();
    if (r.nKind == kOlUnlimitedKind && shared.dOrderValueLimit == kLimitUnlimited) return 0;
    if (r.nKind == kOlLimitedKind) {
        if (r.nValueMissing) return 1;
        if (r.nQuantityMissing) return 2;
        if (r.dValue == shared.dOrderValueLimit && r.dQuantity == shared.dOrderQuantityLimit) return 0;
    }
    uint8_t request[kOrdLimSetCmLength] = {};
    // The user is the logged-on one and not the one ReadGroup found, since the user list is hidden
    // for CM.
    BuildLimitBody(request, TC_ORDER_LIMITS_SET_CM_REQ, kOrdLimSetCmLength, s.m_strMember.data(),
                   s.m_strMember.size(), ' ', s.m_nUserId.Load(), r.dQuantity, r.dValue);
    Post(kOlCm, request, kOrdLimSetCmLength, false);
    return 3;
}

void COrdLim::ShowSetResult(int result, bool spread) {
    const OL_GROUP& g = Group(spread);
    switch (result) {
    case 0: SetStatus(g.notChanged); break;
    case 1:
        SetStatus(g.valueMissing);
        // The cursor goes to the field that has to be filled in.
        GetDlgItem(g.value)->SetFocus();
        break;
    case 2:
        SetStatus(g.quantityMissing);
        GetDlgItem(g.quantity)->SetFocus();
        break;
    default:
        SetStatus("Sending request..");
        // Closed until the answer comes, so that neither the market nor the numbers change under a
        // request on its way.
        for (int id : {IDC_OL_CM, IDC_OL_CO, g.value, g.quantity, g.unlimited, g.set})
            GetDlgItem(id)->EnableWindow(FALSE);
        break;
    }
}

LRESULT COrdLim::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    if (msg == WM_SEND_CREDIT) return OnSendCredit(wParam, lParam);
    // A CO log-off or a lost link: the waiting queries must not go with the next session.
    if (msg == WM_PENDING_QUEUE_EMPTY) {
        if (wParam == 1) m_Queue.DeleteList();
        return 0;
    }
    if (msg == WM_UPLOAD_NEXT_LINE) {
        m_Upload.OnUploadNextLine();
        return 0;
    }
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

LRESULT COrdLim::OnSendCredit(WPARAM, LPARAM) {
    if (!SessionExists()) return 0;
    const int market = IsDlgButtonChecked(IDC_OL_CO) == BST_CHECKED ? kOlCo : kOlCm;
    // The lock Post holds when it queues a query; it must be held while the queue is sent.
    std::lock_guard guard(gApp.m_Utility.SendLock(market));
    gApp.m_Utility.SendPendingRequests(&m_Queue, market);
    return 0;
}

LRESULT COrdLim::OnHostData(WPARAM wParam, LPARAM lParam) {
    // During an upload each host message goes to the runner, which also releases it, so it must
    // not be released here as well.
    if (m_Upload.IsRunning()) {
        m_Upload.OnUploadAnswer(wParam, lParam);
        return 1;
    }
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) {
        // A message that could not be locked is still released.
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const auto* m = static_cast<const uint8_t*>(data);
    // The high word of wParam holds the message's length and the low byte its market.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    if (length >= static_cast<size_t>(kHostHeaderLength)) {
        const int16_t code = HeaderCode(m);
        const bool coTicked = IsDlgButtonChecked(IDC_OL_CO) == BST_CHECKED;
        // A set answer the page did not ask for is dropped, such as one for an upload line that
        // arrives after the upload was stopped, when the state is still 2.
        const bool unasked =
            (code == TC_ORDER_LIMITS_SET_RESP || code == TC_SPREAD_LIMITS_SET_RESP) && coTicked && m_nRequestState != 1;
        if (!unasked) {
            if (market == kOlCm) OnCMAnswer(m, length);
            else if (coTicked) OnCOAnswer(m, length);
        }
        // Done for dropped answers too, so the market buttons do not stay disabled.
        EnableRadios();
    }
    // Comes last, since m points into the message.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void COrdLim::OnCMAnswer(const uint8_t* m, size_t length) {
    const int16_t code = HeaderCode(m);
    if (HeaderError(m) != 0) {
        std::string text;
        if (length > kOrdLimCmTextAt) {
            // A message cut short gives only the bytes that came; the text then ends at its first
            // zero byte.
            const size_t n = std::min(kOrdLimCmTextLength, length - kOrdLimCmTextAt);
            text.assign(reinterpret_cast<const char*>(m + kOrdLimCmTextAt), n);
            text = text.substr(0, text.find('\0'));
        }
        // Whatever follows the last full stop is cut off: "Limit too high. 12" is shown as "Limit
        // too high." A text without a full stop is shown as nothing.
        const size_t stop = text.rfind('.');
        text = stop == std::string::npos ? std::string() : text.substr(0, stop + 1);
        // Shown again first: refilling the quantity field empties the status line.
        InitCM();
        SetStatus(text);
        return;
    }
    // The length is checked before the user, quantity and value are read from the body.
    if (code != TC_ORDER_LIMITS_SET_CM_RESP || length < static_cast<size_t>(kOrdLimSetLength)) return;
    CMarketSession& s = Session(kOlCm);
    // An answer for another user must not change this user's limits.
    if (static_cast<int32_t>(ReadBE32(m + kOrdLimUserAt)) != s.m_nUserId.Load()) return;
    const double quantity = ReadLimitDouble(m + kOrdLimQuantityAt);
    const double value = ReadLimitDouble(m + kOrdLimValueAt);
    // Stored first, because InitCM fills the page from the shared limits.
    s.UpdateShared([&](MARKET_SHARED& shared) {
        shared.dOrderQuantityLimit = quantity;
        shared.dOrderValueLimit = value;
    });
    InitCM();
    // Set after InitCM, whose refilling of the quantity empties the status line.
    SetStatus(kOlUpdated);
}

void COrdLim::OnCOAnswer(const uint8_t* m, size_t length) {
    const int16_t code = HeaderCode(m);
    const CMarketSession& s = Session(kOlCo);
    const bool dealer = s.m_nUserType == kOlDealer;
    // An answer to a non-dealer gives the upload back; EnableUpload still refuses it to users who
    // are not managers.
    EnableUpload(!dealer);
    auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OL_USERS));
    // True when the answer is long enough to carry user, quantity and value.
    const bool limitBody = length >= static_cast<size_t>(kOrdLimSetLength);
    const bool spread = code == TC_SPREAD_LIMITS_SET_RESP || code == TC_SPREAD_LIMITS_QUERY_RESP;
    if (HeaderError(m) != 0) {
        if (code != TC_ORDER_LIMITS_SET_RESP && code != TC_SPREAD_LIMITS_SET_RESP && code != TC_MEMBER_USERS_RESP &&
            code != TC_ORDER_LIMITS_QUERY_RESP && code != TC_SPREAD_LIMITS_QUERY_RESP)
            return;
        // A refused set may carry limits; these replace what was typed.
        if (limitBody && (code == TC_ORDER_LIMITS_SET_RESP || code == TC_SPREAD_LIMITS_SET_RESP))
            ShowGroup(spread, ReadLimitDouble(m + kOrdLimValueAt), ReadLimitDouble(m + kOrdLimQuantityAt));
        std::string text;
        GetDlgItemText(IDC_OL_USERS, text);
        const bool may = MaySet(std::atoi(text.c_str()));
        for (bool group : {false, true}) {
            // Unticked first, because EnableGroup keeps the fields of a ticked group closed.
            CheckDlgButton(Group(group).unlimited, BST_UNCHECKED);
            EnableGroup(group, may);
        }
        users->SetFocus();
        const int16_t error = HeaderError(m);
        SetStatus(error == 16602   ? "The value lmt exceeds the lmt set by CM."
                  : error == 16052 ? "Function Not Available"
                  : error == 16001 ? "Invalid User"
                  : error == 16273 ? "not found."
                                   : "Unable to update");
        return;
    }
    if (code == TC_MEMBER_USERS_RESP) {
        // The count itself must have arrived: at least 42 bytes.
        if (length < kOlListCountAt + 2) return;
        // Read as a signed number, so that a count with the top bit set is negative and refused
        // below.
        const int count = static_cast<int16_t>(ReadBE16(m + kOlListCountAt));
        // A count beyond the list's limit or beyond the bytes that came is not a list.
        if (count < 0 || count > kOlMaxListed || kOlListFirstAt + 4 * static_cast<size_t>(count) > length) return;
        for (int i = 0; i < count; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%d",
                          static_cast<int32_t>(ReadBE32(m + kOlListFirstAt + 4 * static_cast<size_t>(i))));
            // IDs already in the list are not added twice, whether repeated in this answer or left
            // from an earlier one.
            if (users->FindStringExact(-1, text) == CB_ERR) users->AddString(text);
        }
        users->SetFocus();
        char own[16];
        std::snprintf(own, sizeof own, "%d", s.m_nUserId.Load());
        // If the own ID is not in the list, the index is -1 and nothing is selected.
        users->SetCurSel(users->FindStringExact(-1, own));
        SetStatus("");
        GetDlgItem(IDC_OL_CHECK)->EnableWindow(TRUE);
        // Cleared before sending, so a further list answer does not repeat the queries.
        if (m_bQueryOwnAfterList) {
            m_bQueryOwnAfterList = false;
            SendQueries(s.m_nUserId.Load());
        }
        return;
    }
    // What remains are query and set answers, which need the full limit body.
    if (!limitBody) return;
    const int32_t user = static_cast<int32_t>(ReadBE32(m + kOrdLimUserAt));
    const double quantity = ReadLimitDouble(m + kOrdLimQuantityAt);
    const double value = ReadLimitDouble(m + kOrdLimValueAt);
    if (code == TC_ORDER_LIMITS_QUERY_RESP || code == TC_SPREAD_LIMITS_QUERY_RESP) {
        // Comes before ReadGroup and EnableGroup, which both read the box and fields it sets.
        ShowGroup(spread, value, quantity);
        char text[16];
        std::snprintf(text, sizeof text, "%d", user);
        const int at = users->FindStringExact(-1, text);
        // Selected before ReadGroup runs, as that takes the user ID from this list.
        if (at != CB_ERR) users->SetCurSel(at);
        (spread ? m_SpdShown : m_Shown) = ReadGroup(spread);
        const bool may = MaySet(user);
        // A user who may not set these limits sees them in closed fields.
        EnableGroup(spread, may);
        users->SetFocus();
        return;
    }
    if (code != TC_ORDER_LIMITS_SET_RESP && code != TC_SPREAD_LIMITS_SET_RESP) return;
    // A change to the logged-on user's own order limits must also reach the session's shared
    // state; spread limits are not kept there.
    if (code == TC_ORDER_LIMITS_SET_RESP && user == s.m_nUserId.Load()) {
        gApp.m_MarketSession[kOlCo].UpdateShared([&](MARKET_SHARED& shared) {
            shared.dOrderQuantityLimit = quantity;
            shared.dOrderValueLimit = value;
        });
    }
    ShowGroup(spread, value, quantity);
    (spread ? m_SpdShown : m_Shown) = ORD_LIMIT_REC{};
    // The group stays closed after a successful set until limits are checked again.
    EnableGroup(spread, false);
    // Placed after ShowGroup, which empties the status line when it refills the quantity.
    SetStatus(kOlUpdated);
    users->SetFocus();
}

void COrdLim::OnDestroy() {
    m_Queue.DeleteList();
    // Stopped before the base class finishes the window, so the results so far are written back to
    // the file.
    m_Upload.Stop();
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_ORDER_LIMITS, this);
    // Keeps the destructor from unregistering a second time.
    m_bRegistered = false;
    CPropertyPage::OnDestroy();
}

// ---- the file upload ----

void COrdLim::OnBrowse() { limitspage::BrowseUploadFile(*this, IDC_OL_UPLOAD_FILE); }

void COrdLim::OnUploadClick() {
    // The same button starts an upload and stops one that runs.
    if (m_Upload.IsRunning()) {
        m_Upload.Stop();
        return;
    }
    if (m_nMarket != kOlCo) return;
    std::string path;
    GetDlgItemText(IDC_OL_UPLOAD_FILE, path);
    // The runner has already shown the reason; a wrong extension also takes the user back to the
    // file name.
    if (m_Upload.Start(path) == kUploadWrongExtension) GetDlgItem(IDC_OL_UPLOAD_FILE)->SetFocus();
}

void COrdLim::OnUploadRunning(bool running) {
    limitspage::LockForUpload(*this, {std::begin(kOlSavedControls), std::end(kOlSavedControls)}, running, m_SavedEnabled,
                              IDC_OL_UPLOAD_FILE, IDC_OL_UPLOAD_BROWSE, IDC_OL_UPLOAD);
}

void COrdLim::ShowUploadStatus(const std::string& text) {
    // A stop during the page's destruction still reports its status, when the window or the status
    // line may be gone.
    if (GetSafeHwnd() != nullptr && GetDlgItem(IDC_OL_STATUS) != nullptr) SetStatus(text);
}

int COrdLim::ParseUploadLine(const std::vector<std::string>& given, ORD_LIMIT_UPLOAD_REC* record) const {
    // The fields are, in order, kind, member, user, quantity and value. The first one that fails
    // gives the line's error.
    if (given.size() > static_cast<size_t>(kOrderLimitsUploadFields)) return kOlErrTooManyFields;
    std::vector<std::string> f;
    for (const std::string& field : given) f.push_back(limitspage::Trimmed(field));
    // A short line is filled up with empty fields, so that each index used below exists.
    f.resize(kOrderLimitsUploadFields);
    *record = ORD_LIMIT_UPLOAD_REC{};
    const CMarketSession& s = Session(kOlCo);
    // "1" stands for order limits and "2" for spread limits.
    if (f[0] != "1" && f[0] != "2") return kOlErrKind;
    record->nCode = f[0] == "1" ? TC_ORDER_LIMITS_SET_REQ : TC_SPREAD_LIMITS_SET_REQ;
    // The length is limited to five before the member is copied into the record.
    if (f[1].size() > 5 || f[1] != s.m_strMember) return kOlErrMember;
    std::memcpy(record->cMemberId, f[1].data(), f[1].size());
    int32_t user = 0;
    // IDs run from 1 to 99999; the range is looked at only once the text has been parsed.
    if (!CUtility::IsValidIntegerText(f[2].c_str(), 5) || !CUtility::ParseInteger(f[2].c_str(), &user) || user < 1 ||
        user > 99999)
        return kOlErrUser;
    record->lUserId = user;
    // The word counts in upper, lower or mixed case.
    const bool quantityUnlimited = limitspage::Lower(f[3]) == "unlimited";
    const bool valueUnlimited = limitspage::Lower(f[4]) == "unlimited";
    if (quantityUnlimited) {
        record->dQuantity = kLimitUnlimited;
    } else {
        double quantity = 0;
        // Zero is a valid quantity; the largest is ten nines.
        if (f[3].size() > 10 || !CUtility::IsValidIntegerText(f[3].c_str(), 10) ||
            !CUtility::ParseDouble(f[3].c_str(), &quantity) || quantity < 0 || quantity > kOlLargestQuantity)
            return kOlErrQuantity;
        record->dQuantity = quantity;
    }
    if (valueUnlimited) {
        record->dValue = kLimitUnlimited;
    } else {
        double value = 0;
        if (!CUtility::IsValidDecimalText(f[4].c_str(), 7, 2) || !CUtility::ParseDouble(f[4].c_str(), &value) ||
            value < 0 || value > kOlLargestValue)
            return kOlErrValue;
        // Lakhs become units by way of whole hundredths: 1.25 gives 125, times 100,000 is
        // 12,500,000.
        record->dValue = std::round(value * 100.0) * (kLimitUnitsPerLakh / 100.0);
    }
    // Both limits must be unlimited or neither. The error names the field that holds a number:
    // quantity "unlimited" with value "50" fails for the value.
    if (quantityUnlimited && !valueUnlimited) return kOlErrValue;
    if (valueUnlimited && !quantityUnlimited) return kOlErrQuantity;
    return 0;
}

int COrdLim::SendUploadLine(const std::vector<std::string>& fields) {
    ORD_LIMIT_UPLOAD_REC r{};
    const int error = ParseUploadLine(fields, &r);
    // A line that fails its checks is never sent; the runner writes the error behind it and goes
    // on.
    if (error != 0) return error;
    // The other users of a branch manager's branch only: the host refuses a request for his own
    // limits, and lists him no users of other branches, so a user not in that list is refused.
    if (!MaySet(r.lUserId)) return kOlErrUser;
    if (Session(kOlCo).m_nUserType == kUserTypeBranchManager) {
        auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OL_USERS));
        if (users == nullptr || users->FindStringExact(-1, std::to_string(r.lUserId)) == CB_ERR) return kOlErrUser;
    }
    uint8_t request[kOrdLimSetLength] = {};
    // The member is padded with zero bytes here, while the page's own set requests pad it with
    // blanks.
    BuildLimitBody(request, r.nCode, kOrdLimSetLength, r.cMemberId, sizeof r.cMemberId, '\0', r.lUserId, r.dQuantity,
                   r.dValue);
    if (!Post(kOlCo, request, kOrdLimSetLength, false)) return kOlErrUser;
    // Code and user of the answer to wait for, which MatchUploadAnswer compares; an order set
    // request expects an order set answer.
    m_nWaitingCode = r.nCode == TC_ORDER_LIMITS_SET_REQ ? TC_ORDER_LIMITS_SET_RESP : TC_SPREAD_LIMITS_SET_RESP;
    m_nWaitingUser = r.lUserId;
    // Set only after the request has gone out, so a line that was not sent leaves no answer
    // expected.
    m_nRequestState = 2;
    return 0;
}

bool COrdLim::MatchUploadAnswer(const uint8_t* m, size_t length, int* error) {
    // The length is checked before the code and the user are read from the message.
    if (m == nullptr || m_nRequestState != 2 || length < static_cast<size_t>(kOrdLimSetLength)) return false;
    if (IsDlgButtonChecked(IDC_OL_CO) != BST_CHECKED) return false;
    // Only the waiting line's own answer: its code and its user.
    if (HeaderCode(m) != m_nWaitingCode || static_cast<int32_t>(ReadBE32(m + kOrdLimUserAt)) != m_nWaitingUser)
        return false;
    // The line is answered: a second message with the same code and user no longer matches.
    m_nRequestState = 0;
    *error = HeaderError(m);
    return true;
}
