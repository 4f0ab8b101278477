/*
 * Lets a manager change one user's futures and options limits, by hand or from upload lines, and
 * shows a dealer his own. OnInitDialog picks the market: CO gets a helper that does the host
 * traffic, CM a bare layout without one. Host messages enter at OnHostAnswer, which has the helper
 * parse limits into its record and draws them with ShowLimits; OnModify edits a copy of that same
 * record. OnModify and SendUploadLine note the kind of request in m_nLastRequest, which decides
 * whether a later answer is accepted. The kUlSides table lets one loop body serve all four limits.
 */
#include "limits/userlimits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/utility.h"
#include "limits/limitspage.h"
#include "net/netmessages.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

constexpr int kUlCmMarket = 0;
constexpr int16_t kUlDealer = 0;
constexpr int kUlCoMarket = 1;
constexpr int kUlStringListRefused = 11002;
constexpr const char* kUlModified = "Modify Successful";

// An upload line's errors.
constexpr int kUpErrorTooManyFields = 33300;
constexpr int kUpErrorMember = 16041;
constexpr int kUpErrorBranch = 16054;
constexpr int kUpErrorUser = 16001;
// Indexed by what ParseUploadLimits returns for a refused limit, so a result of 2 gives 30025; the
// order must follow that function's numbering.
constexpr int kUpErrorLimits[4] = {30020, 30022, 30025, 30026};

// The controls an upload disables and gives back as they were, in this order.
constexpr int kUpSavedControls[] = {IDC_UL_USERS,         IDC_UL_ASK,           IDC_UL_FUT_BUY_NEW,
                                    IDC_UL_FUT_SELL_NEW,  IDC_UL_FUT_BUY_UNLIMITED, IDC_UL_FUT_SELL_UNLIMITED,
                                    IDC_UL_OPT_BUY_NEW,   IDC_UL_OPT_SELL_NEW,  IDC_UL_OPT_BUY_UNLIMITED,
                                    IDC_UL_OPT_SELL_UNLIMITED, IDC_UL_MODIFY,   IDC_UL_PRINT};
static_assert(std::size(kUpSavedControls) == 12);

// Each group of four runs futures buy, futures sell, options buy, options sell, so that one
// position names the same side in each group.
LIMITS_PAGE_LAYOUT UserLayout() {
    return {WT_USER_LIMITS, IDC_UL_CM, IDC_UL_CO, IDC_UL_USERS, IDC_UL_ASK, IDC_UL_MODIFY, IDC_UL_PRINT, IDC_UL_STATUS,
            IDC_UL_UPLOAD_FILE, IDC_UL_UPLOAD_BROWSE, IDC_UL_UPLOAD,
            {IDC_UL_FUT_BUY_NEW, IDC_UL_FUT_SELL_NEW, IDC_UL_OPT_BUY_NEW, IDC_UL_OPT_SELL_NEW},
            {IDC_UL_FUT_BUY_UNLIMITED, IDC_UL_FUT_SELL_UNLIMITED, IDC_UL_OPT_BUY_UNLIMITED, IDC_UL_OPT_SELL_UNLIMITED},
            {IDC_UL_FUT_BUY_SET, IDC_UL_FUT_SELL_SET, IDC_UL_OPT_BUY_SET, IDC_UL_OPT_SELL_SET},
            {IDC_UL_FUT_BUY_USED, IDC_UL_FUT_SELL_USED, IDC_UL_OPT_BUY_USED, IDC_UL_OPT_SELL_USED},
            {std::begin(kUpSavedControls), std::end(kUpSavedControls)}};
}

// One side of a segment as the page shows it: its controls and its entries of SEGMENT_LIMITS.
struct UL_SIDE {
    bool options;
    bool sell;
    int newLimit;
    int unlimited;
    int set;
    int used;
    int branchSet;
    int branchUsed;
    const char* belowUsedText;
    const char* aboveBranchText;
};
// OnModify checks the sides in row order and stops at the first bad one, so the order of the rows
// decides which refusal the user sees.
constexpr UL_SIDE kUlSides[] = {
    {false, false, IDC_UL_FUT_BUY_NEW, IDC_UL_FUT_BUY_UNLIMITED, IDC_UL_FUT_BUY_SET, IDC_UL_FUT_BUY_USED,
     IDC_UL_FUT_BR_BUY_SET, IDC_UL_FUT_BR_BUY_USED, "Buy User Limit should not be less than used Buy limit",
     "Buy User Limit should not exceed Buy branch limit"},
    {false, true, IDC_UL_FUT_SELL_NEW, IDC_UL_FUT_SELL_UNLIMITED, IDC_UL_FUT_SELL_SET, IDC_UL_FUT_SELL_USED,
     IDC_UL_FUT_BR_SELL_SET, IDC_UL_FUT_BR_SELL_USED, "Sell User Limit should not be less than used Sell limit",
     "Sell User Limit Should not exceed Sell Branch Limit"},
    {true, false, IDC_UL_OPT_BUY_NEW, IDC_UL_OPT_BUY_UNLIMITED, IDC_UL_OPT_BUY_SET, IDC_UL_OPT_BUY_USED,
     IDC_UL_OPT_BR_BUY_SET, IDC_UL_OPT_BR_BUY_USED, "Buy User Limit should not be less than used Buy limit",
     "Buy User Limit should not exceed Buy branch limit"},
    {true, true, IDC_UL_OPT_SELL_NEW, IDC_UL_OPT_SELL_UNLIMITED, IDC_UL_OPT_SELL_SET, IDC_UL_OPT_SELL_USED,
     IDC_UL_OPT_BR_SELL_SET, IDC_UL_OPT_BR_SELL_USED, "Sell User Limit should not be less than used Sell limit",
     "Sell User Limit Should not exceed Sell Branch Limit"},
};

// The controls the CM market hides, in their order.
constexpr int kUlCmHidden[] = {IDC_UL_FUT_GROUP,      IDC_UL_OPT_GROUP,       IDC_UL_OPT_BUY_LABEL,
                               IDC_UL_OPT_SELL_LABEL, IDC_UL_OPT_BUY_NEW,     IDC_UL_OPT_SELL_NEW,
                               IDC_UL_OPT_BUY_UNLIMITED, IDC_UL_OPT_SELL_UNLIMITED, IDC_UL_OPT_BUY_SET,
                               IDC_UL_OPT_SELL_SET,   IDC_UL_OPT_BUY_USED,    IDC_UL_OPT_SELL_USED,
                               IDC_UL_OPT_BR_BUY_SET, IDC_UL_OPT_BR_SELL_SET, IDC_UL_OPT_BR_BUY_USED,
                               IDC_UL_OPT_BR_SELL_USED};
static_assert(std::size(kUlCmHidden) == 16);

constexpr int kUlShownFields[] = {IDC_UL_USER_ID,         IDC_UL_USER_NAME,       IDC_UL_BRANCH_ID,
                                  IDC_UL_FUT_BUY_NEW,     IDC_UL_FUT_SELL_NEW,    IDC_UL_FUT_BUY_SET,
                                  IDC_UL_FUT_SELL_SET,    IDC_UL_FUT_BUY_USED,    IDC_UL_FUT_SELL_USED,
                                  IDC_UL_FUT_BR_BUY_SET,  IDC_UL_FUT_BR_SELL_SET, IDC_UL_FUT_BR_BUY_USED,
                                  IDC_UL_FUT_BR_SELL_USED, IDC_UL_OPT_BUY_NEW,    IDC_UL_OPT_SELL_NEW,
                                  IDC_UL_OPT_BUY_SET,     IDC_UL_OPT_SELL_SET,    IDC_UL_OPT_BUY_USED,
                                  IDC_UL_OPT_SELL_USED,   IDC_UL_OPT_BR_BUY_SET,  IDC_UL_OPT_BR_SELL_SET,
                                  IDC_UL_OPT_BR_BUY_USED, IDC_UL_OPT_BR_SELL_USED};

// Relies on each sell entry standing directly behind its buy entry in dValue: the sell limit is
// read at kUserBuyLimit + 1. The result is a reference into segment, through which OnModify writes
// the new limit.
double& SideEntry(SEGMENT_LIMITS& segment, const UL_SIDE& side, int buyEntry) {
    return segment.dValue[buyEntry + (side.sell ? 1 : 0)];
}

// An amount in lakhs, trimmed on the left; "Unlimited" for a limit of -1, empty for a used -1.
std::string LakhsText(double value, bool isLimit) {
    if (value == kLimitUnlimited) return isLimit ? "Unlimited" : "";
    return limitspage::LakhsText(value);
}

bool SessionAllows(int market) {
    const CMarketSession& s = gApp.m_MarketSession[static_cast<size_t>(market)];
    const int16_t type = s.m_nUserType;
    return s.m_bActive.Load() != 0 &&
           (type == kUlDealer || type == kUserTypeCorpManager || type == kUserTypeBranchManager);
}

}  // namespace

CUserLimits::CUserLimits() : CLimitsUploadPage(IDD_USER_LIMITS, UserLayout(), kUserLimitsUploadFields, kUlCoMarket) {}

bool CUserLimits::IsDealer() const {
    return gApp.m_MarketSession[static_cast<size_t>(m_nMarket)].m_nUserType == kUlDealer;
}

BOOL CUserLimits::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (OpenOnMarket(SessionAllows(kUlCoMarket), SessionAllows(kUlCmMarket)) == kUlCoMarket)
        SetupCO();
    else
        SetupCM();
    return TRUE;
}

void CUserLimits::ClearShownFields() {
    for (int id : kUlShownFields) SetDlgItemText(id, "");
    for (const UL_SIDE& side : kUlSides) CheckDlgButton(side.unlimited, BST_UNCHECKED);
}

void CUserLimits::EnableUpload(bool enable) {
    for (int id : {IDC_UL_UPLOAD_FILE, IDC_UL_UPLOAD_BROWSE, IDC_UL_UPLOAD}) GetDlgItem(id)->EnableWindow(enable);
}

void CUserLimits::SetupCO() {
    ClearShownFields();
    if (auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UL_USERS))) users->ResetContent();
    // A new helper drops the old one with its record and error text, so no earlier user's figures
    // remain to be sent.
    m_pHelper = std::make_unique<CUserLimitsHelperFO>();
    EnableUpload(false);
    // A manager's users come from the host, so the ask button stays off until OnHostAnswer has
    // filled the list. A dealer's list is complete at once, so his is on.
    if (!IsDealer()) {
        m_pHelper->RequestUserList();
        SetStatusText(kLimitsSendingText);
        for (int id : {IDC_UL_MODIFY, IDC_UL_ASK, IDC_UL_PRINT}) GetDlgItem(id)->EnableWindow(FALSE);
        for (const UL_SIDE& side : kUlSides) GetDlgItem(side.newLimit)->EnableWindow(TRUE);
    } else {
        // A dealer's only user is himself: nothing is asked until he presses OK.
        auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UL_USERS));
        char own[16];
        std::snprintf(own, sizeof own, "%d", gApp.m_MarketSession[kUlCoMarket].m_nUserId.Load());
        users->AddString(own);
        users->SetCurSel(0);
        GetDlgItem(IDC_UL_ASK)->EnableWindow(TRUE);
        for (int id : {IDC_UL_MODIFY, IDC_UL_PRINT}) GetDlgItem(id)->EnableWindow(FALSE);
        for (const UL_SIDE& side : kUlSides) {
            GetDlgItem(side.newLimit)->EnableWindow(FALSE);
            GetDlgItem(side.unlimited)->EnableWindow(FALSE);
        }
    }
    SetDlgItemText(IDC_UL_UPLOAD_FILE, "");
}

void CUserLimits::SetupCM() {
    // No CM helper exists: the page shows the CM layout and asks nothing.
    ClearShownFields();
    if (auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UL_USERS))) users->ResetContent();
    // Without a helper OnModify returns at once and SendUploadLine refuses its line, so a CM page
    // sends no change.
    m_pHelper.reset();
    for (int id : kUlCmHidden) GetDlgItem(id)->ShowWindow(SW_HIDE);
    EnableUpload(false);
}

// Modify sends the helper's record, which still holds the user shown before. The button therefore
// stays off until an answer is drawn, or the old user's limits could be sent under a new
// selection.
void CUserLimits::OnListChanged() {
    for (int id : {IDC_UL_MODIFY, IDC_UL_PRINT}) GetDlgItem(id)->EnableWindow(FALSE);
    for (const UL_SIDE& side : kUlSides) GetDlgItem(side.newLimit)->EnableWindow(!IsDealer());
    ClearShownFields();
}

void CUserLimits::RequestLimits(int32_t user) { m_pHelper->RequestUserLimits(user); }

// An error answer changes neither the record nor the shown figures; a user list fills the box;
// limits go through the helper into the record and from there to the page. Unless the message is
// passed over, a manager's upload controls, shut by SetupCO, are opened at the end.
void CUserLimits::OnHostAnswer(const uint8_t* m, size_t length) {
    int16_t code = 0;
    int16_t error = 0;
    if (length >= static_cast<size_t>(kHostHeaderLength)) {
        std::memcpy(&code, m + 10, 2);
        std::memcpy(&error, m + 12, 2);
    }
    // A 5720 is the host's own change and can arrive unasked. It is taken only while a
    // modification was this page's last request; otherwise the shown figures stay.
    if (code == TC_USER_LIMITS_UPDATE && m_nLastRequest != 1) return;
    if (error != 0) {
        m_pHelper->SetErrorText(m, length);
        SetStatusText(m_pHelper->ErrorText());
        // OnModify shut the button when it sent; a refusal opens it again so that the values can
        // be corrected.
        if (code == TC_USER_LIMITS_UPDATE || code == TC_USER_LIMITS_MODIFY_RESP)
            GetDlgItem(IDC_UL_MODIFY)->EnableWindow(TRUE);
        if (!IsDealer()) EnableUpload(true);
        return;
    }
    if (code == TC_MEMBER_USERS_RESP) {
        std::vector<int32_t> ids;
        auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UL_USERS));
        if (m_pHelper->ParseUserList(m, length, &ids)) {
            const bool wasEmpty = users->GetCount() == 0;
            for (int32_t id : ids) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", id);
                if (wasEmpty || users->FindString(-1, text) == CB_ERR) users->AddString(text);
            }
            users->SetFocus();
            users->SetCurSel(0);
            SetStatusText("");
            GetDlgItem(IDC_UL_ASK)->EnableWindow(TRUE);
        } else {
            SetStatusText(::LoadString(kUlStringListRefused));
        }
    } else if (code == TC_USER_LIMITS_RESP || code == TC_USER_LIMITS_UPDATE || code == TC_USER_LIMITS_MODIFY_RESP) {
        if (m_pHelper->ParseUserLimits(m, length) == 1) ShowLimits();
        SetStatusText(code == TC_USER_LIMITS_RESP ? "" : kUlModified);
    }
    if (!IsDealer()) {
        EnableUpload(true);
    } else {
        // This must come after ShowLimits, which opens the edit of each limited side whoever is
        // signed on; a dealer's are shut again here.
        for (const UL_SIDE& side : kUlSides) {
            GetDlgItem(side.newLimit)->EnableWindow(FALSE);
            GetDlgItem(side.unlimited)->EnableWindow(FALSE);
        }
    }
}

void CUserLimits::ShowLimits() {
    const USER_LIMITS_RECORD& r = m_pHelper->Record();
    char text[32];
    std::snprintf(text, sizeof text, "%d", r.lBranchId);
    SetDlgItemText(IDC_UL_BRANCH_ID, text);
    std::string name(r.cUserName);
    // For a name of blanks only the search gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    SetDlgItemText(IDC_UL_USER_NAME, name);
    std::snprintf(text, sizeof text, "%d", r.lUserId);
    SetDlgItemText(IDC_UL_USER_ID, text);
    GetDlgItem(IDC_UL_FUT_BUY_NEW)->SetFocus();
    for (const UL_SIDE& side : kUlSides) {
        SEGMENT_LIMITS segment = side.options ? r.Options : r.Futures;
        SetDlgItemText(side.branchSet, LakhsText(SideEntry(segment, side, kBranchBuyLimit), true));
        SetDlgItemText(side.branchUsed, LakhsText(SideEntry(segment, side, kBranchUsedBuy), false));
        const double limit = SideEntry(segment, side, kUserBuyLimit);
        SetDlgItemText(side.set, LakhsText(limit, true));
        SetDlgItemText(side.used, LakhsText(SideEntry(segment, side, kUserUsedBuy), false));
        const bool unlimited = limit == kLimitUnlimited;
        CheckDlgButton(side.unlimited, unlimited ? BST_CHECKED : BST_UNCHECKED);
        // The edit has to start empty: OnModify reads an empty one as keeping the host's limit, so
        // one side can be changed alone.
        SetDlgItemText(side.newLimit, "");
        GetDlgItem(side.newLimit)->EnableWindow(!unlimited);
    }
    GetDlgItem(IDC_UL_MODIFY)->EnableWindow(!IsDealer());
    GetDlgItem(IDC_UL_PRINT)->EnableWindow(TRUE);
}

// Each side's wanted limit comes from its Unlimited box, else from its edit, else from the record,
// and must lie between the used value and the branch's limit. All four sides have to pass before
// anything is sent.
void CUserLimits::OnModify() {
    if (!m_pHelper || m_nMarket != kUlCoMarket) return;
    // Checked on a copy: a refused attempt leaves the record as the host last sent it, so that a
    // later modification never carries a value the dealer was told was refused.
    USER_LIMITS_RECORD wanted = m_pHelper->Record();
    for (const UL_SIDE& side : kUlSides) {
        SEGMENT_LIMITS& segment = side.options ? wanted.Options : wanted.Futures;
        double& limit = SideEntry(segment, side, kUserBuyLimit);
        std::string text;
        GetDlgItemText(side.newLimit, text);
        if (IsDlgButtonChecked(side.unlimited) == BST_CHECKED)
            limit = kLimitUnlimited;
        else if (!text.empty())
            limit = limitspage::LakhsToAmount(std::atof(text.c_str()));
        // Unedited sides are checked too, so one of them can stop the change of another. With 20
        // lakhs used (200,000,000) and a branch limit of 50 (500,000,000), a typed 15 is refused
        // as below the used value, 60 as above the branch, and 30 passes.
        const double used = SideEntry(segment, side, kUserUsedBuy);
        const double branch = SideEntry(segment, side, kBranchBuyLimit);
        const char* refusal = nullptr;
        // Unlimited is -1, lower than any real used value, so it has to be kept out of this
        // comparison. For the same reason limit > branch cannot catch it, and the next condition
        // names it: an unlimited user needs an unlimited branch.
        if (used > limit && limit != kLimitUnlimited) refusal = side.belowUsedText;
        else if ((limit > branch && branch != kLimitUnlimited) || (limit == kLimitUnlimited && branch != kLimitUnlimited))
            refusal = side.aboveBranchText;
        if (refusal != nullptr) {
            SetStatusText(refusal);
            GetDlgItem(side.newLimit)->SetFocus();
            return;
        }
    }
    // Sent as wanted, kept as the host last sent it: the host's 5731 commits the change, and a
    // refusal leaves nothing behind for a later Modify to carry again.
    const USER_LIMITS_RECORD current = m_pHelper->Record();
    // SendModifiedLimits takes no argument and builds its bytes from the record, so the wanted
    // values stand there for the length of that call.
    m_pHelper->Record() = wanted;
    m_pHelper->SendModifiedLimits();
    m_pHelper->Record() = current;
    m_nLastRequest = 1;
    SetStatusText(kLimitsSendingText);
    // Shut until ShowLimits or the error path opens it, so that a change is not sent twice while
    // its answer is awaited.
    GetDlgItem(IDC_UL_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_UL_PRINT)->EnableWindow(TRUE);
}

void CUserLimits::PrintLimits() {
    PrintShownLimits("USER ORDER VALUE LIMIT",
                     std::string(25, ' ') + "User Id" + std::string(2, ' ') + FieldText(IDC_UL_USER_ID) +
                         std::string(4, ' ') + "User Name" + std::string(2, ' ') + FieldText(IDC_UL_USER_NAME) +
                         std::string(4, ' ') + "Branch Id" + std::string(2, ' ') + FieldText(IDC_UL_BRANCH_ID),
                     90, "(Lakhs)");
}

// ---- the file upload ----

bool CUserLimits::OptionsShown() const { return m_nMarket == kUlCoMarket; }

// Checks run from the left and stop at the first failure. A line UploadFields refuses leaves
// record untouched, a later failure leaves it partly filled, so record is to be used only after a
// 0.
int CUserLimits::ParseUploadLine(const std::vector<std::string>& given, USER_LIMIT_UPLOAD* record) const {
    std::vector<std::string> f;
    if (!limitspage::UploadFields(given, kUserLimitsUploadFields, &f)) return kUpErrorTooManyFields;
    *record = USER_LIMIT_UPLOAD{};
    const CMarketSession& session = gApp.m_MarketSession[kUlCoMarket];
    if (!limitspage::IsOwnMember(f[0])) return kUpErrorMember;
    // The field's own length is copied into 5 bytes, which relies on IsOwnMember passing a text
    // that fits. A shorter one ends in zeros because record was cleared above.
    std::memcpy(record->cMemberId, f[0].data(), f[0].size());
    int32_t branch = 0;
    if (!limitspage::ParseUploadNumber(f[1], 3, 999, &branch)) return kUpErrorBranch;
    // A branch manager reaches his own branch only.
    if (session.m_nUserType == kUserTypeBranchManager && branch != session.GetShared().nBranchNumber)
        return kUpErrorBranch;
    record->lBranchId = branch;
    if (!limitspage::ParseUploadNumber(f[2], 5, 99999, &record->lUserId)) return kUpErrorUser;
    // Fields 3 to 6 are the four limits. The result is negative when all are good, else the index
    // of the refused one, so 0 here is a failure.
    const int wrong = limitspage::ParseUploadLimits(f, 3, *record);
    return wrong < 0 ? 0 : kUpErrorLimits[wrong];
}

int CUserLimits::SendUploadLine(const std::vector<std::string>& fields) {
    USER_LIMIT_UPLOAD record{};
    const int error = ParseUploadLine(fields, &record);
    if (error != 0 || !m_pHelper) return error != 0 ? error : kUpErrorUser;
    // Noted before the send, since MatchUploadAnswer compares the coming answer with these two
    // values.
    m_nWaitingUser = record.lUserId;
    std::memcpy(m_WaitingMember, record.cMemberId, sizeof m_WaitingMember);
    m_pHelper->SendUploadedLimits(record);
    m_nLastRequest = 2;
    return 0;
}

// Claims an answer for the waiting upload line: true ends the wait, with *error 0 for success or
// the host's error code. On false *error is not written.
bool CUserLimits::MatchUploadAnswer(const uint8_t* m, size_t length, int* error) {
    if (m == nullptr || m_nLastRequest != 2 || length < static_cast<size_t>(kHostHeaderLength)) return false;
    int16_t code = 0;
    int16_t refused = 0;
    std::memcpy(&code, m + 10, 2);
    std::memcpy(&refused, m + 12, 2);
    if (code != TC_USER_LIMITS_MODIFY_RESP) return false;
    // Only the line's own answer: any answer names the line's member (a refusal's text begins
    // behind it and covers the user field), and a success names the line's user too.
    const size_t memberAt = offsetof(USER_LIMIT_INFO, cMemberId);
    if (length < memberAt + 5 || std::memcmp(m + memberAt, m_WaitingMember, 5) != 0) return false;
    // A refusal may be shorter than the full message, so the full length and the user id are
    // demanded of a success only.
    if (refused == 0 && (length < sizeof(USER_LIMIT_INFO) ||
                         static_cast<int32_t>(ReadBE32(m + offsetof(USER_LIMIT_INFO, lUserId))) != m_nWaitingUser))
        return false;
    // The line is settled; no further answer is claimed until SendUploadLine sets the kind to 2
    // again.
    m_nLastRequest = 0;
    *error = refused;
    return true;
}
