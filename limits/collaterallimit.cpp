/*
 * Fetches the CO member's participant codes and the collateral limit of one code from the host,
 * shows them on a property page and sends a changed limit back. CCollateralLimit builds the
 * requests and decodes the answers, while CCollateralLimitDlg owns the controls and the state
 * m_nState. A request puts the state to a "sent" value; the answer comes later through OnHostData,
 * which moves it to a "shown" or "failed" value, and UpdateControls sets the controls from it. The
 * code list has to arrive first, since a limit is asked for the code chosen there. An error answer
 * is filed by the request that is pending, so the state must be right before the answer is read.
 */
#include "limits/collaterallimit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "limits/collateralview.h"
#include "limits/limitspage.h"
#include "limits/ordlim.h"
#include "logon/useradmindialog.h"
#include "net/netmessages.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

constexpr int kClCoMarket = 1;
constexpr int kClDialogFont = 6;
// Wire units in one lakh: 250000000 on the wire is shown as 25.00.
constexpr double kClUnitsPerLakh = 10000000.0;
constexpr const char* kClSending = "Sending Message To Host - Please wait.";
constexpr const char* kClBadList = "Error in response - Please Try Again ";
constexpr const char* kClModified = "Modify successful.";
// These two texts are more than display: SendLimitRequest gets them back from the page and
// ClAmountOf turns them into -1 and -10, so both directions must use the same constants.
constexpr const char* kClUnlimited = "Unlimited";
constexpr const char* kClNotApplicable = "N.A";

const CMarketSession& ClSession() { return gApp.m_MarketSession[kClCoMarket]; }

// The CO member's five bytes as the answers carry them back: its characters, then blanks.
void ClMemberBytes(char out[5]) {
    // Exactly five bytes without a closing zero: a shorter member keeps the blanks and a longer
    // one is cut.
    std::memset(out, ' ', 5);
    const std::string& member = ClSession().m_strMember;
    std::memcpy(out, member.data(), std::min<size_t>(member.size(), 5));
}

// Reads a fixed-width field that need not end in a zero; strnlen keeps it within width.
std::string ClText(const uint8_t* at, size_t width) {
    std::string s(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), width));
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// An amount in lakhs, "%10.2f" with the leading blanks cut.
std::string ClAmount(double value) {
    char text[64];
    // Rounds to two decimals: 123456789 gives 12.3456789 and so "12.35". snprintf cuts a huge
    // value at the buffer's end.
    std::snprintf(text, sizeof text, "%10.2f", value / kClUnitsPerLakh);
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

// An amount as the page shows it, back in the wire's units: "Unlimited" -1, "N.A" -10.
double ClAmountOf(const std::string& text) {
    // The two words are compared first because atof would read either of them as 0.
    if (text == kClUnlimited) return -1.0;
    if (text == kClNotApplicable) return kCollateralNotApplicable;
    return limitspage::LakhsToAmount(std::atof(text.c_str()));
}

// Header fields are copied in the machine's own byte order, unlike the big-endian numbers in the
// body. A message shorter than the header reads as 0.
int16_t ClHeader(const uint8_t* m, size_t length, size_t at) {
    int16_t v = 0;
    if (length >= static_cast<size_t>(kHostHeaderLength)) std::memcpy(&v, m + at, 2);
    return v;
}

bool ClCorpManager() { return ClSession().m_bActive.Load() != 0 && ClSession().m_nUserType == kUserTypeCorpManager; }

}  // namespace

// ---- the helper ----

int CCollateralLimit::RequestParticipantList(int* state) {
    uint8_t request[kCollateralListLength];
    BuildAdminRequest(request, TC_COLLATERAL_LIST_REQ, kCollateralListLength);
    ClMemberBytes(reinterpret_cast<char*>(request + 40));
    request[45] = 0;
    // The state changes only when the request was posted; SendLimitRequest sets it before posting,
    // and OnAsk depends on that.
    if (!PostAdminRequest(kClCoMarket, request, kCollateralListLength)) return 0;
    *state = CLS_LIST_SENT;
    return 1;
}

// One body serves both requests: nCommand decides between changing a limit and asking for it.
// Since the buffer starts as blanks, a field that is not written below goes out blank.
int CCollateralLimit::SendLimitRequest(const COLL_LIMIT_REQ& r, int* state) {
    constexpr auto kLength = static_cast<int16_t>(sizeof(COLLATERAL_LIMIT_BODY));
    uint8_t request[kLength];
    // Blanks in every byte, header included, as the host expects these two requests.
    std::memset(request, ' ', sizeof request);
    const int16_t code = r.nCommand == IDC_CLT_MODIFY ? TC_COLLATERAL_LIMIT_SET_REQ : TC_COLLATERAL_LIMIT_REQ;
    // The error field needs a real zero: two blanks left there would read as 0x2020, which is
    // 8224.
    const int16_t noError = 0;
    std::memcpy(request + 12, &noError, 2);
    std::memcpy(request + 10, &code, 2);
    std::memcpy(request + 38, &kLength, 2);
    const std::string& member = ClSession().m_strMember;
    std::memcpy(request + 40, member.data(), std::min<size_t>(member.size(), 5));
    // A change carries the code whenever there is one; a query carries it only if a list entry was
    // selected, and otherwise the field stays blank.
    const bool withCode = r.nCommand == IDC_CLT_MODIFY ? !r.code.empty() : r.bHasSelection != 0;
    if (withCode) std::memcpy(request + 45, r.code.data(), std::min<size_t>(r.code.size(), kCollateralCodeWidth));
    std::memcpy(request + 74, r.name.data(), std::min<size_t>(r.name.size(), 25));
    WriteBE32(request + offsetof(COLLATERAL_LIMIT_BODY, lFiller), 0);
    WriteBE32(request + offsetof(COLLATERAL_LIMIT_BODY, lUserId), static_cast<uint32_t>(ClSession().m_nUserId.Load()));
    request[offsetof(COLLATERAL_LIMIT_BODY, cKind)] = ' ';
    if (code == TC_COLLATERAL_LIMIT_REQ) {
        // A query sends a used limit of 0 and leaves the set limit's bytes blank.
        WriteLimitDouble(request + offsetof(COLLATERAL_LIMIT_BODY, dUsedLimit), 0.0);
        *state = CLS_DETAILS_SENT;
    } else {
        // An empty box keeps the limit shown; "Unlimited" shown stays unlimited (not 0).
        double set = -1.0;
        // With the box unticked, an empty new value and "12.50" shown send 12.50 lakhs again, and
        // a new value of "20" sends 20. A ticked box sends -1 whatever the texts say.
        if (r.bUnlimited == 0) set = ClAmountOf(r.newValue.empty() ? r.setLimit : r.newValue);
        WriteLimitDouble(request + offsetof(COLLATERAL_LIMIT_BODY, dSetLimit), set);
        // The used limit goes back as the page shows it, so "N.A" becomes -10 and "Unlimited" -1.
        WriteLimitDouble(request + offsetof(COLLATERAL_LIMIT_BODY, dUsedLimit), ClAmountOf(r.usedLimit));
        *state = CLS_MODIFY_SENT;
    }
    return PostAdminRequest(kClCoMarket, request, kLength) ? 1 : 0;
}

bool CCollateralLimit::ReadParticipantList(const uint8_t* msg, size_t length, COLL_LIMIT_INFO* info) {
    // Cleared before any check, so a failed read leaves no codes of an earlier answer.
    info->codes.clear();
    // A message too short to hold the count gives -1 and takes the same failure path as a count
    // out of range.
    const int count = length >= kCollateralListCountAt + 2 ? static_cast<int16_t>(ReadBE16(msg + kCollateralListCountAt)) : -1;
    if (count < 0 || count > kMaxCollateralCodes) {
        info->errorText = kClBadList;
        info->nFailureState = CLS_LIST_FAILED;
        return false;
    }
    // Only the codes that arrived: a count larger than the message never reads past it.
    const size_t present = length > kCollateralListFirstAt ? (length - kCollateralListFirstAt) / kCollateralCodeWidth : 0;
    // A count of 50 in a message with room for three whole codes gives three; the division drops a
    // partial code at the end.
    const size_t n = std::min(static_cast<size_t>(count), present);
    for (size_t i = 0; i < n; ++i)
        info->codes.push_back(ClText(msg + kCollateralListFirstAt + kCollateralCodeWidth * i, kCollateralCodeWidth));
    return true;
}

// Every check comes before the first write to info, so a refused answer leaves the earlier details
// as they were.
bool CCollateralLimit::ReadLimitDetails(const uint8_t* msg, size_t length, COLL_LIMIT_INFO* info) {
    if (msg == nullptr || length < sizeof(COLLATERAL_LIMIT_BODY)) return false;
    char own[5];
    ClMemberBytes(own);
    // The answer must be for this session's own member. A zero byte counts as a blank, so both
    // ways of padding a short member match.
    for (size_t i = 0; i < 5; ++i) {
        const char c = msg[40 + i] == 0 ? ' ' : static_cast<char>(msg[40 + i]);
        if (c != own[i]) return false;
    }
    info->code = ClText(msg + offsetof(COLLATERAL_LIMIT_BODY, cCode), kCollateralCodeWidth);
    info->name = ClText(msg + offsetof(COLLATERAL_LIMIT_BODY, cName), 25);
    const char kind = static_cast<char>(msg[offsetof(COLLATERAL_LIMIT_BODY, cKind)]);
    // Any other kind leaves the labels from the answer before.
    if (kind == 'T') {
        info->codeLabel = "TM ID";
        info->nameLabel = "TM Name";
    } else if (kind == 'P') {
        info->codeLabel = "Participant ID";
        info->nameLabel = "Participant Name";
    }
    const double set = ReadLimitDouble(msg + offsetof(COLLATERAL_LIMIT_BODY, dSetLimit));
    const double used = ReadLimitDouble(msg + offsetof(COLLATERAL_LIMIT_BODY, dUsedLimit));
    info->setLimit = set < 0 ? std::string(kClUnlimited) : ClAmount(set);
    // "Not applicable" is -10 and therefore negative too; it has to be tested before the general
    // test for unlimited.
    if (used == kCollateralNotApplicable)
        info->usedLimit = kClNotApplicable;
    else
        info->usedLimit = used < 0 ? std::string(kClUnlimited) : ClAmount(used);
    // A set limit of 500000000 with 120000000 used shows 50.00, 12.00 and 38.00. An unlimited used
    // value counts as 0 here. The two lines below overrule the figure, and their order lets an
    // unlimited set limit win over a used limit that is not applicable.
    info->remaining = ClAmount(set - (used < 0 ? 0.0 : used));
    if (used == kCollateralNotApplicable) info->remaining = kClNotApplicable;
    if (info->setLimit == kClUnlimited) info->remaining = kClUnlimited;
    info->newValue.clear();
    return true;
}

void CCollateralLimit::ReadErrorAnswer(const uint8_t* msg, size_t length, COLL_LIMIT_INFO* info, int state) {
    info->errorText.clear();
    CUtility::GetHostErrorTextString(msg, info->errorText, kClCoMarket, TRUE, length);
    // The failed state follows from the request that was pending, not from the code of the answer.
    // OnHostData copies it into the page's state.
    switch (state) {
    case CLS_LIST_SENT: info->nFailureState = CLS_LIST_FAILED; break;
    case CLS_DETAILS_SENT: info->nFailureState = CLS_DETAILS_FAILED; break;
    case CLS_MODIFY_SENT: info->nFailureState = CLS_MODIFY_FAILED; break;
    default: info->nFailureState = state; break;  // nothing pending: the state stays
    }
}

std::string CCollateralLimit::FormatPrintRow(const COLL_LIMIT_INFO& info) {
    auto field = [](const std::string& text, size_t width) {
        // Shortened for the narrow columns; the last line OnPrint adds to the report explains
        // "UL".
        std::string s = text == kClUnlimited ? std::string("UL") : text;
        CUtility::AppendBlanks(s, static_cast<int>(width) - static_cast<int>(s.size()));
        return s;
    };
    return field(info.code, 13) + field(info.name, 32) + field(info.setLimit, 20) + field(info.usedLimit, 20) +
           field(info.remaining, 10);
}

// ---- the setup page ----

CCollateralLimitDlg::CCollateralLimitDlg() : CPropertyPage(IDD_COLLATERAL_LIMIT) {}

CCollateralLimitDlg::~CCollateralLimitDlg() {
    // Acts only if OnDestroy did not run, since that clears the flag. SessionExists keeps a page
    // that outlives the session from touching it.
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_COLLATERAL_LIMIT, this);
}

BOOL CCollateralLimitDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_nState = CLS_LIST_SENT;
    // Registered before the first request goes out, so that the page can already be found when the
    // answer comes.
    m_bRegistered = gApp.RegisterWindow(WT_COLLATERAL_LIMIT, this) >= 0;
    if (QFont* font = gApp.m_pFont[kClDialogFont])
        for (int id : {IDC_CLT_CODES, IDC_CLT_NEW, IDC_CLT_CODE, IDC_CLT_NAME})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    // Seven characters hold the longest forms OnNewValueTyped accepts, such as "1234.56" or
    // "12345.6".
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_CLT_NEW))) edit->SetLimitText(7);
    // Nothing can be chosen or asked until the code list has arrived; UpdateControls enables these
    // step by step.
    for (int id : {IDC_CLT_UNLIMITED, IDC_CLT_ASK, IDC_CLT_CODES, IDC_CLT_NEW, IDC_CLT_VIEW_ALL})
        GetDlgItem(id)->EnableWindow(FALSE);
    if (m_Helper.RequestParticipantList(&m_nState) == 1) {
        // UpdateControls clears the status in this state, so the waiting text has to be set after
        // it.
        UpdateControls();
        SetStatus(kClSending);
    } else {
        GetDlgItem(IDC_CLT_CODES)->SetFocus();
    }
    return TRUE;
}

void CCollateralLimitDlg::SetStatus(const std::string& text) { SetDlgItemText(IDC_CLT_STATUS, text); }

void CCollateralLimitDlg::MakeDefault(int id) {
    if (CPropertySheet* sheet = GetSheet()) sheet->SetDefID(static_cast<UINT>(id));
}

// Each case touches only the controls it names and the others keep their condition, so the result
// also depends on the states passed through before.
void CCollateralLimitDlg::UpdateControls() {
    auto enable = [this](std::initializer_list<int> ids, BOOL on) {
        for (int id : ids) GetDlgItem(id)->EnableWindow(on);
    };
    auto focus = [this](int id) { GetDlgItem(id)->SetFocus(); };
    switch (m_nState) {
    case CLS_LIST_SENT:
    case CLS_DETAILS_SENT:
        enable({IDC_CLT_CODES, IDC_CLT_NEW, IDC_CLT_MODIFY, IDC_CLT_PRINT}, FALSE);
        focus(IDC_CLT_CODES);
        break;
    // A failed query lands where a fresh list does: the user can pick a code and ask again, but
    // the new value stays closed because no limit is shown.
    case CLS_LIST_SHOWN:
    case CLS_DETAILS_FAILED:
        enable({IDC_CLT_CODES, IDC_CLT_ASK, IDC_CLT_VIEW_ALL}, TRUE);
        MakeDefault(IDC_CLT_ASK);
        focus(IDC_CLT_CODES);
        break;
    case CLS_DETAILS_SHOWN:
    case CLS_MODIFY_FAILED: {
        // Read before the box is cleared below; it decides where the focus goes after a failed
        // change.
        const bool wasChecked = IsDlgButtonChecked(IDC_CLT_UNLIMITED) == BST_CHECKED;
        enable({IDC_CLT_UNLIMITED, IDC_CLT_ASK, IDC_CLT_CODES, IDC_CLT_NEW, IDC_CLT_MODIFY, IDC_CLT_PRINT}, TRUE);
        MakeDefault(IDC_CLT_ASK);
        if (m_nState == CLS_DETAILS_SHOWN) {
            CheckDlgButton(IDC_CLT_UNLIMITED, BST_UNCHECKED);
            focus(IDC_CLT_ASK);
        } else {
            // Setting the text raises the same change notice as typing; the flag makes
            // OnNewValueTyped ignore it.
            m_bIgnoreChange = true;
            SetDlgItemText(IDC_CLT_NEW, "");
            m_bIgnoreChange = false;
            focus(wasChecked ? IDC_CLT_UNLIMITED : IDC_CLT_NEW);
            CheckDlgButton(IDC_CLT_UNLIMITED, BST_UNCHECKED);
        }
        break;
    }
    case CLS_LIST_FAILED:
        enable({IDC_CLT_CODES}, TRUE);
        focus(IDC_CLT_CODES);
        break;
    default: break;  // a modification pending: nothing changes
    }
    // This range test relies on the order of the state values: a state added between these two
    // will have its status cleared as well.
    if (m_nState >= CLS_LIST_SENT && m_nState <= CLS_DETAILS_SHOWN) SetStatus("");
}

BOOL CCollateralLimitDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_CLT_CODES && code == CBN_SELCHANGE) {
        OnCodeChanged();
        return TRUE;
    }
    if (id == IDC_CLT_NEW && code == EN_CHANGE) {
        OnNewValueTyped();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_CLT_ASK: OnAsk(IDC_CLT_ASK); return TRUE;
        case IDC_CLT_MODIFY: OnAsk(IDC_CLT_MODIFY); return TRUE;
        case IDC_CLT_UNLIMITED: OnUnlimitedClicked(); return TRUE;
        case IDC_CLT_PRINT: OnPrint(); return TRUE;
        case IDC_CLT_VIEW_ALL: {
            CCollateralLimitView view(this);
            view.DoModal();
            return TRUE;
        }
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CCollateralLimitDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

// Receives an answer from the host. The message behind lParam has to be released exactly once on
// each way out, including the early ones.
LRESULT CCollateralLimitDlg::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) {
        // A message that could not be locked still has to be given back, unless there is none.
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const auto* m = static_cast<const uint8_t*>(data);
    // The length comes in the upper half of wParam; every read of the body is checked against it.
    const size_t length = HIWORD(wParam);
    const int16_t code = ClHeader(m, length, 10);
    const int16_t error = ClHeader(m, length, 12);
    // The routing brings the spread order answers here too; only the page's own answers count.
    if (code != TC_COLLATERAL_LIST_RESP && code != TC_COLLATERAL_LIMIT_RESP && code != TC_COLLATERAL_LIMIT_SET_RESP) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    bool modified = false;
    std::string text;
    if (error != 0) {
        // m_nState still names the pending request here, which is how the helper picks the
        // matching failure.
        m_Helper.ReadErrorAnswer(m, length, &m_Info, m_nState);
        m_nState = m_Info.nFailureState;
        text = m_Info.errorText;
    } else if (code == TC_COLLATERAL_LIST_RESP) {
        auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CLT_CODES));
        // Emptied before the answer is read, so a bad list leaves an empty box and not the old
        // codes.
        list->ResetContent();
        if (m_Helper.ReadParticipantList(m, length, &m_Info)) {
            for (const std::string& c : m_Info.codes) list->AddString(c.substr(0, kCollateralCodeWidth));
            list->SetCurSel(0);
            m_nState = CLS_LIST_SHOWN;
        } else {
            m_nState = m_Info.nFailureState;
            text = m_Info.errorText;
        }
    } else if (m_Helper.ReadLimitDetails(m, length, &m_Info)) {
        // Reached only for details that were accepted. A refused answer changes neither the fields
        // nor the state, so the page goes on waiting.
        SetDlgItemText(IDC_CLT_CODE, m_Info.code);
        if (!m_Info.codeLabel.empty()) SetDlgItemText(IDC_CLT_CODE_LABEL, m_Info.codeLabel);
        if (!m_Info.nameLabel.empty()) SetDlgItemText(IDC_CLT_NAME_LABEL, m_Info.nameLabel);
        SetDlgItemText(IDC_CLT_NAME, m_Info.name);
        SetDlgItemText(IDC_CLT_SET, m_Info.setLimit);
        SetDlgItemText(IDC_CLT_USED, m_Info.usedLimit);
        SetDlgItemText(IDC_CLT_REMAINING, m_Info.remaining);
        m_bIgnoreChange = true;
        SetDlgItemText(IDC_CLT_NEW, "");
        m_bIgnoreChange = false;
        m_nState = CLS_DETAILS_SHOWN;
        // Only an accepted answer that was read is called a success.
        modified = code == TC_COLLATERAL_LIMIT_SET_RESP;
    }
    // Nothing may read m after this; m_Info and text hold their own copies.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // Has to run before the texts below, because it may clear the status. It also puts the focus
    // on the ask button, which a successful change then moves to the modify button.
    UpdateControls();
    if (!text.empty() || error != 0) SetStatus(text);
    if (modified) {
        SetStatus(kClModified);
        GetDlgItem(IDC_CLT_MODIFY)->SetFocus();
    }
    return 1;
}

void CCollateralLimitDlg::OnAsk(int16_t command) {
    // Only a corporate manager of CO changes a limit; the sessions are read as it goes.
    if (command == IDC_CLT_MODIFY && !ClCorpManager()) return;
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CLT_CODES));
    // Remembered for queries only; a change leaves it alone, as SendLimitRequest goes by the code
    // text there.
    if (command == IDC_CLT_ASK) m_bHadSelection = list != nullptr && list->GetCurSel() >= 0;
    COLL_LIMIT_REQ r;
    r.bUnlimited = IsDlgButtonChecked(IDC_CLT_UNLIMITED) == BST_CHECKED ? 1 : 0;
    // The request is built from what the page shows, not from m_Info, so the shown texts have to
    // belong to the chosen code; OnCodeChanged sees to that.
    GetDlgItemText(IDC_CLT_NEW, r.newValue);
    GetDlgItemText(IDC_CLT_SET, r.setLimit);
    GetDlgItemText(IDC_CLT_USED, r.usedLimit);
    GetDlgItemText(IDC_CLT_CODES, r.code);
    GetDlgItemText(IDC_CLT_NAME, r.name);
    r.bHasSelection = m_bHadSelection ? 1 : 0;
    r.nCommand = command;
    if (m_Helper.SendLimitRequest(r, &m_nState) == 1) {
        UpdateControls();
        SetStatus(kClSending);
        return;
    }
    GetDlgItem(IDC_CLT_CODES)->SetFocus();
    // Nothing was posted, so no answer will come to end the pending state. The state
    // SendLimitRequest has just set tells which of the two requests failed.
    m_nState = m_nState == CLS_DETAILS_SENT ? CLS_DETAILS_FAILED : CLS_MODIFY_FAILED;
}

void CCollateralLimitDlg::OnUnlimitedClicked() {
    SetStatus("");
    CWidgetWnd* edit = GetDlgItem(IDC_CLT_NEW);
    // The tick and a typed value exclude each other: ticking empties and closes the edit,
    // unticking opens it again.
    if (IsDlgButtonChecked(IDC_CLT_UNLIMITED) == BST_CHECKED) {
        m_bIgnoreChange = true;
        SetDlgItemText(IDC_CLT_NEW, "");
        m_bIgnoreChange = false;
        edit->EnableWindow(FALSE);
        MakeDefault(IDC_CLT_MODIFY);
    } else {
        edit->EnableWindow(TRUE);
        edit->SetFocus();
    }
}

void CCollateralLimitDlg::OnNewValueTyped() {
    if (m_bIgnoreChange) return;
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_CLT_NEW));
    std::string text;
    GetDlgItemText(IDC_CLT_NEW, text);
    // With the edit empty again, unlimited becomes a choice once more; an accepted character
    // closes it.
    if (text.empty()) {
        GetDlgItem(IDC_CLT_UNLIMITED)->EnableWindow(TRUE);
        return;
    }
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    // The caret is taken to stand just behind the typed character; at the start there is none to
    // check.
    if (start <= 0 || start > static_cast<int>(text.size())) return;
    // The character just typed, at caret p - 1: at most 6 digits before the point, 2 after it.
    const int p = start;
    const char c = text[static_cast<size_t>(p - 1)];
    const size_t point = text.find('.');
    const int d = point == std::string::npos ? -1 : static_cast<int>(point);
    const bool digit = c >= '0' && c <= '9';
    // find gives the first point, so a second one typed further right does not match and is
    // refused.
    const bool firstPoint = c == '.' && d == p - 1;
    // In "12.34" the last digit has p 5 and d 2, a distance of 3, and passes; the 5 in "12.345"
    // has distance 4 and is refused.
    const bool shape = (digit && (d < 0 || p - d <= 3)) || firstPoint;
    // A digit in seventh place needs a point at index 4 or 5: "1234.56" and "12345.6" pass,
    // "1234567" does not. A point itself may stand seventh, as in "123456.".
    const bool room = c == '.' || p != 7 || d == 4 || d == 5;
    if (shape && room) {
        GetDlgItem(IDC_CLT_UNLIMITED)->EnableWindow(FALSE);
        CheckDlgButton(IDC_CLT_UNLIMITED, BST_UNCHECKED);
        MakeDefault(IDC_CLT_MODIFY);
        SetStatus("");
        return;
    }
    // Takes out only the refused character and puts the caret back where it was before, so the
    // rest of the value survives a slip.
    text.erase(static_cast<size_t>(p - 1), 1);
    m_bIgnoreChange = true;
    SetDlgItemText(IDC_CLT_NEW, text);
    m_bIgnoreChange = false;
    edit->SetSel(p - 1, p - 1);
    MessageBeep(MB_OK);
}

// The figures shown belong to the code chosen before. They are cleared and changing is closed
// until a new query is answered, or the old limits could be sent for the new code.
void CCollateralLimitDlg::OnCodeChanged() {
    GetDlgItem(IDC_CLT_MODIFY)->EnableWindow(FALSE);
    m_bIgnoreChange = true;
    for (int id : {IDC_CLT_NEW, IDC_CLT_USED, IDC_CLT_CODE, IDC_CLT_NAME, IDC_CLT_REMAINING, IDC_CLT_SET})
        SetDlgItemText(id, "");
    m_bIgnoreChange = false;
    CheckDlgButton(IDC_CLT_UNLIMITED, BST_UNCHECKED);
    for (int id : {IDC_CLT_PRINT, IDC_CLT_UNLIMITED, IDC_CLT_NEW}) GetDlgItem(id)->EnableWindow(FALSE);
    SetStatus("");
}

void CCollateralLimitDlg::OnPrint() {
    CPrintView& view = CPrintView::Get();
    if (view.IsPrinting()) return;
    SetStatus("Printing ...");
    char time[32] = {};
    char date[32] = {};
    CUtility::SecondsToTimeText(0, time);
    CUtility::SecondsToDateText(0, date);
    const std::string rule(102, '-');
    // Starts as a copy and then takes the page's texts, so the print agrees with the screen, even
    // when OnCodeChanged has emptied the fields.
    COLL_LIMIT_INFO shown = m_Info;
    GetDlgItemText(IDC_CLT_CODE, shown.code);
    GetDlgItemText(IDC_CLT_NAME, shown.name);
    GetDlgItemText(IDC_CLT_SET, shown.setLimit);
    GetDlgItemText(IDC_CLT_USED, shown.usedLimit);
    GetDlgItemText(IDC_CLT_REMAINING, shown.remaining);
    // The print view is shared, so lines from an earlier report have to go first, and all lines
    // must be in place before the print command below.
    std::vector<std::string>& lines = view.m_Lines;
    lines.clear();
    lines.push_back(std::string(time) + "               POSITION LIMIT               " + date);
    lines.push_back("END OF REPORT");
    lines.push_back(rule);
    lines.push_back(std::string("TM/PART ID  ") + "TM/PART NAME                     " + "SetLt(Rs.in Lakhs) " +
                    "UsedLt(Rs.in Lakhs) " + "RemLt(Rs.in Lakhs)");
    lines.push_back(rule);
    lines.push_back(CCollateralLimit::FormatPrintRow(shown));
    lines.push_back(rule);
    lines.push_back("UL  -->   Unlimited");
    view.OnCommand(ID_FILE_PRINT, this);
    SetStatus("");
}

void CCollateralLimitDlg::OnDestroy() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_COLLATERAL_LIMIT, this);
    // Cleared so that the destructor does not unregister the window a second time.
    m_bRegistered = false;
    CPropertyPage::OnDestroy();
}
