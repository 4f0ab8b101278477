/*
 * Drives the branch limits page: opening it on CO asks the host for the branch list, RequestLimits
 * asks for one branch, and the answers come back through OnHostAnswer, which fills the controls.
 * The helper in m_pHelper builds and decodes the messages and keeps the amounts the host last
 * sent. A Modify and an upload line go out as the same kind of set request, so m_nAnswerState
 * tells whose answer a set response is. The right to act is read from the CO session again at each
 * change instead of being remembered from the opening.
 */
#include "limits/branchlimits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/utility.h"
#include "limits/limitspage.h"
#include "net/netmessages.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

// These two values index gApp.m_MarketSession in QualifiesFor, so they must stay equal to the
// session positions.
constexpr int kBlCmMarket = 0;
constexpr int kBlCoMarket = 1;
constexpr int kBlNotForMarket = 12;  // upload status text: "Feature not available for this market."
constexpr const char* kBlModified = "Modify Successful";
constexpr const char* kBlBadList = "Error in response - Please Try Again ";

constexpr int kBlErrorTooManyFields = 33300;
constexpr int kBlErrorMember = 16041;
constexpr int kBlErrorBranch = 16054;
constexpr int kBlErrorNotManager = 16001;
// Indexed by the result of ParseUploadLimits: 0 for the first limit gives 30020, 3 for the last
// gives 30026.
constexpr int kBlErrorLimits[4] = {30020, 30022, 30025, 30026};
// -1.0 has an exact double form, so ShowLimits can test for it with ==.
constexpr double kBlUnlimited = -1.0;

// One row of the page: its controls and its amounts in the helper.
struct BL_ROW {
    // options picks the helper's array and sell the entry inside it; the remaining members are
    // control ids.
    bool options;
    bool sell;
    int newLimit;
    int unlimited;
    int set;
    int used;
};
constexpr BL_ROW kBlRows[] = {
    {false, false, IDC_BL_FUT_BUY_NEW, IDC_BL_FUT_BUY_UNLIMITED, IDC_BL_FUT_BUY_SET, IDC_BL_FUT_BUY_USED},
    {false, true, IDC_BL_FUT_SELL_NEW, IDC_BL_FUT_SELL_UNLIMITED, IDC_BL_FUT_SELL_SET, IDC_BL_FUT_SELL_USED},
    {true, false, IDC_BL_OPT_BUY_NEW, IDC_BL_OPT_BUY_UNLIMITED, IDC_BL_OPT_BUY_SET, IDC_BL_OPT_BUY_USED},
    {true, true, IDC_BL_OPT_SELL_NEW, IDC_BL_OPT_SELL_UNLIMITED, IDC_BL_OPT_SELL_SET, IDC_BL_OPT_SELL_USED},
};

// The controls an upload disables and gives back as they were ("2" is the sheet's, not found here).
constexpr int kBlSavedControls[] = {IDC_BL_BRANCHES,          IDC_BL_ASK,          IDC_BL_FUT_BUY_NEW,
                                    IDC_BL_FUT_SELL_NEW,      IDC_BL_FUT_BUY_UNLIMITED, IDC_BL_FUT_SELL_UNLIMITED,
                                    IDC_BL_OPT_BUY_NEW,       IDC_BL_OPT_SELL_NEW, IDC_BL_OPT_BUY_UNLIMITED,
                                    IDC_BL_OPT_SELL_UNLIMITED, IDC_BL_MODIFY,      IDC_BL_PRINT,
                                    IDCANCEL};
static_assert(std::size(kBlSavedControls) == 13);

// The values are matched to the layout's members by position alone. Each group of four keeps the
// order of kBlRows: futures buy, futures sell, options buy, options sell.
LIMITS_PAGE_LAYOUT BranchLayout() {
    return {WT_BRANCH_LIMITS, IDC_BL_CM, IDC_BL_CO, IDC_BL_BRANCHES, IDC_BL_ASK, IDC_BL_MODIFY, IDC_BL_PRINT, IDC_BL_STATUS,
            IDC_BL_UPLOAD_FILE, IDC_BL_UPLOAD_BROWSE, IDC_BL_UPLOAD,
            {IDC_BL_FUT_BUY_NEW, IDC_BL_FUT_SELL_NEW, IDC_BL_OPT_BUY_NEW, IDC_BL_OPT_SELL_NEW},
            {IDC_BL_FUT_BUY_UNLIMITED, IDC_BL_FUT_SELL_UNLIMITED, IDC_BL_OPT_BUY_UNLIMITED, IDC_BL_OPT_SELL_UNLIMITED},
            {IDC_BL_FUT_BUY_SET, IDC_BL_FUT_SELL_SET, IDC_BL_OPT_BUY_SET, IDC_BL_OPT_SELL_SET},
            {IDC_BL_FUT_BUY_USED, IDC_BL_FUT_SELL_USED, IDC_BL_OPT_BUY_USED, IDC_BL_OPT_SELL_USED},
            {std::begin(kBlSavedControls), std::end(kBlSavedControls)}};
}

// Points into the helper itself, so a write through the result changes the held amounts; OnModify
// depends on that.
double* RowAmounts(CBranchLimitsHelper& h, const BL_ROW& row) { return row.options ? h.m_dOptions : h.m_dFutures; }

// Reads the session at every call, so a logoff or a changed user type counts at once. The market
// is used as an index unchecked and must be one of the two constants above.
bool QualifiesFor(int market) {
    const CMarketSession& s = gApp.m_MarketSession[static_cast<size_t>(market)];
    return s.m_bActive.Load() != 0 && s.m_nUserType == kUserTypeCorpManager;
}

// Header fields are copied in the machine's own byte order, unlike the body's, which go through
// ReadBE16. A message shorter than the header gives 0, which is none of the codes handled here.
int16_t HeaderField(const uint8_t* m, size_t length, size_t at) {
    int16_t v = 0;
    if (length >= static_cast<size_t>(kHostHeaderLength)) std::memcpy(&v, m + at, 2);
    return v;
}

}  // namespace

CBranchLimits::CBranchLimits()
    : CLimitsUploadPage(IDD_BRANCH_LIMITS, BranchLayout(), kBranchLimitsUploadFields, kBlCmMarket) {}

// CO goes first into SelectCO, which sends the first request. With any other result the page is
// emptied and disabled, and no request is sent from here.
BOOL CBranchLimits::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (OpenOnMarket(QualifiesFor(kBlCoMarket), QualifiesFor(kBlCmMarket)) == kBlCoMarket) {
        SelectCO();
        return TRUE;
    }
    // No branch-limit request exists for CM: the page says so and offers nothing.
    ClearPage();
    // Without a helper HasHelper is false, and EnableUpload and OnModify refuse even if a CO
    // session qualifies later.
    m_pHelper.reset();
    for (int id : kBlSavedControls)
        if (CWidgetWnd* c = GetDlgItem(id)) c->EnableWindow(FALSE);
    EnableUpload(false);
    SetStatusText(CUtility::GetUploadStatusText(kBlNotForMarket));
    return TRUE;
}

void CBranchLimits::ClearPage() {
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BL_BRANCHES))) list->ResetContent();
    // The loop needs the ids from the branch id field to the last used field to be consecutive.
    // The cast skips ids in that range that are missing or are not edit fields.
    for (int id = IDC_BL_BRANCH_ID; id <= IDC_BL_OPT_SELL_USED; ++id)
        if (dynamic_cast<CEdit*>(GetDlgItem(id)) != nullptr) SetDlgItemText(id, "");
    for (const BL_ROW& row : kBlRows) {
        CheckDlgButton(row.unlimited, BST_UNCHECKED);
        GetDlgItem(row.newLimit)->EnableWindow(TRUE);
    }
}

// Passing true is only a wish: the controls stay disabled without a helper or a qualifying CO
// session.
void CBranchLimits::EnableUpload(bool enable) {
    // The upload acts for a corporate manager of the CO market only.
    const bool allowed = enable && m_pHelper && QualifiesFor(kBlCoMarket);
    for (int id : {IDC_BL_UPLOAD_FILE, IDC_BL_UPLOAD_BROWSE, IDC_BL_UPLOAD})
        GetDlgItem(id)->EnableWindow(allowed ? TRUE : FALSE);
}

// Starts over with a new helper, whose branch and amounts are zero, so nothing held earlier can be
// shown or sent. Ask comes back with a readable branch list, Modify and Print when limits are
// shown.
void CBranchLimits::SelectCO() {
    m_pHelper = std::make_unique<CBranchLimitsHelperFO>();
    m_nMarket = kBlCoMarket;
    ClearPage();
    EnableUpload(false);
    m_pHelper->RequestBranchList();
    SetStatusText(kLimitsSendingText);
    for (int id : {IDC_BL_ASK, IDC_BL_MODIFY, IDC_BL_PRINT}) GetDlgItem(id)->EnableWindow(FALSE);
    // While an upload runs, the file name on the page is left standing.
    if (!m_Upload.IsRunning()) SetDlgItemText(IDC_BL_UPLOAD_FILE, "");
}

// OnModify sends the branch held by the helper, not the one selected in the list. The old limits
// are therefore blanked and Modify is disabled until ShowLimits has run for an answer. The list's
// own entries stay, unlike in ClearPage.
void CBranchLimits::OnListChanged() {
    for (int id : {IDC_BL_MODIFY, IDC_BL_PRINT}) GetDlgItem(id)->EnableWindow(FALSE);
    for (int id = IDC_BL_BRANCH_ID; id <= IDC_BL_OPT_SELL_USED; ++id)
        if (dynamic_cast<CEdit*>(GetDlgItem(id)) != nullptr) SetDlgItemText(id, "");
    for (const BL_ROW& row : kBlRows) {
        CheckDlgButton(row.unlimited, BST_UNCHECKED);
        GetDlgItem(row.newLimit)->EnableWindow(TRUE);
    }
}

// Needs an existing helper; the limits themselves arrive later through OnHostAnswer.
void CBranchLimits::RequestLimits(int32_t branch) { m_pHelper->RequestBranchLimits(branch); }

void CBranchLimits::OnHostAnswer(const uint8_t* m, size_t length) {
    const int16_t code = HeaderField(m, length, 10);
    const int16_t error = HeaderField(m, length, 12);
    // A set response is taken here only in state 1, after a Modify. In state 2 it belongs to an
    // upload line and is left to MatchUploadAnswer.
    if (code == TC_BRANCH_LIMITS_SET_RESP && m_nAnswerState != 1) return;
    if (error != 0) {
        m_pHelper->ReadErrorText(m, length);
        SetStatusText(m_pHelper->m_strErrorText);
        // OnModify disabled the button, so a refused change gives it back for another try; the
        // typed values are still in their fields.
        if (code == TC_BRANCH_LIMITS_SET_RESP) GetDlgItem(IDC_BL_MODIFY)->EnableWindow(QualifiesFor(kBlCoMarket));
    } else if (code == TC_BRANCH_LIST_RESP) {
        std::vector<int> branches;
        if (m_pHelper->ReadBranchList(m, length, &branches) == 1) {
            auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BL_BRANCHES));
            // Taken before the loop adds anything, so an answer that fills an empty list goes in
            // without the search.
            const bool hadEntries = list->GetCount() > 0;
            for (int branch : branches) {
                const std::string text = std::to_string(branch);
                if (hadEntries && list->FindString(-1, text) >= 0) continue;
                list->AddString(text);
            }
            list->SetFocus();
            list->SetCurSel(0);
            SetDlgItemText(IDC_BL_STATUS, "");
            GetDlgItem(IDC_BL_ASK)->EnableWindow(TRUE);
        } else {
            SetStatusText(kBlBadList);
        }
    } else if (code == TC_BRANCH_LIMITS_RESP || code == TC_BRANCH_LIMITS_SET_RESP) {
        // Only an answer that was read is shown; another member's says nothing, success least.
        if (m_pHelper->ReadBranchLimits(m, length) == 1) {
            ShowLimits();
            SetDlgItemText(IDC_BL_STATUS, code == TC_BRANCH_LIMITS_SET_RESP ? kBlModified : "");
        }
    } else {
        // An unknown code without an error leaves the page as it is, upload controls included.
        return;
    }
    // Refusals and unreadable answers come here too, which ends the disabling done by SelectCO.
    EnableUpload(true);
}

void CBranchLimits::ShowLimits() {
    SetDlgItemText(IDC_BL_BRANCH_ID, std::to_string(m_pHelper->m_nBranchId));
    std::string name(m_pHelper->m_cBranchName, strnlen(m_pHelper->m_cBranchName, 25));
    // For a name of blanks only the search gives npos, and npos + 1 is 0, so the whole text is
    // erased.
    name.erase(name.find_last_not_of(' ') + 1);
    SetDlgItemText(IDC_BL_BRANCH_NAME, name);
    GetDlgItem(IDC_BL_FUT_BUY_NEW)->SetFocus();
    for (const BL_ROW& row : kBlRows) {
        const double* amounts = RowAmounts(*m_pHelper, row);
        // The options sell row, for example, reads m_dOptions at kBrSellSet and shows it beside
        // m_dOptions at kBrSellUsed.
        const double set = amounts[row.sell ? kBrSellSet : kBrBuySet];
        const double used = amounts[row.sell ? kBrSellUsed : kBrBuyUsed];
        const bool unlimited = set == kBlUnlimited;
        SetDlgItemText(row.set, unlimited ? std::string("Unlimited") : limitspage::LakhsText(set));
        SetDlgItemText(row.used, used == kBlUnlimited ? std::string() : limitspage::LakhsText(used));
        CheckDlgButton(row.unlimited, unlimited ? BST_CHECKED : BST_UNCHECKED);
        // An empty field means "keep the present limit" to OnModify, so the fields start empty
        // instead of repeating the amount.
        SetDlgItemText(row.newLimit, "");
        GetDlgItem(row.newLimit)->EnableWindow(unlimited ? FALSE : TRUE);
    }
    GetDlgItem(IDC_BL_MODIFY)->EnableWindow(QualifiesFor(kBlCoMarket));
    GetDlgItem(IDC_BL_PRINT)->EnableWindow(TRUE);
}

void CBranchLimits::OnModify() {
    // The sessions are read again: only a corporate manager of CO changes a branch's limits.
    if (!m_pHelper || m_nMarket != kBlCoMarket || !QualifiesFor(kBlCoMarket)) return;
    // Sent as wanted, kept as the host last sent them: the host's 5717 commits the change, and a
    // refusal leaves nothing behind for a later Modify to carry again.
    double futures[kBrEntryCount];
    double options[kBrEntryCount];
    std::memcpy(futures, m_pHelper->m_dFutures, sizeof futures);
    std::memcpy(options, m_pHelper->m_dOptions, sizeof options);
    // A ticked box wins over typed text, and a row with neither keeps the host's amount. If only a
    // new futures buy limit is typed, the request carries that one and the other seven amounts as
    // received.
    for (const BL_ROW& row : kBlRows) {
        double& set = RowAmounts(*m_pHelper, row)[row.sell ? kBrSellSet : kBrBuySet];
        std::string text;
        GetDlgItemText(row.newLimit, text);
        if (IsDlgButtonChecked(row.unlimited) == BST_CHECKED)
            set = kBlUnlimited;
        else if (!text.empty())
            set = limitspage::LakhsToAmount(std::atof(text.c_str()));
    }
    m_pHelper->SendBranchLimits();
    // Must follow the send, which builds its request from these arrays.
    std::memcpy(m_pHelper->m_dFutures, futures, sizeof futures);
    std::memcpy(m_pHelper->m_dOptions, options, sizeof options);
    // State 1 lets OnHostAnswer take the set response and keeps MatchUploadAnswer from claiming
    // it.
    m_nAnswerState = 1;
    SetStatusText(kLimitsSendingText);
    GetDlgItem(IDC_BL_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_BL_PRINT)->EnableWindow(TRUE);
}

// The heading takes the branch from the page's fields, so it names the branch whose limits are on
// display.
void CBranchLimits::PrintLimits() {
    PrintShownLimits("BRANCH ORDER VALUE LIMIT",
                     std::string(30, ' ') + "Branch Id" + std::string(2, ' ') + FieldText(IDC_BL_BRANCH_ID) +
                         std::string(4, ' ') + "Branch Name" + std::string(2, ' ') + FieldText(IDC_BL_BRANCH_NAME),
                     92, "( Lakhs)");
}

// ---- the file upload ----

bool CBranchLimits::MayUpload() const { return QualifiesFor(kBlCoMarket); }

// Checks field count, member, branch and limits in that order and returns the first failure. On an
// error the record may be partly filled and must not be used.
int CBranchLimits::ParseUploadLine(const std::vector<std::string>& given, BRANCH_LIMIT_UPLOAD* record) const {
    std::vector<std::string> f;
    if (!limitspage::UploadFields(given, kBranchLimitsUploadFields, &f)) return kBlErrorTooManyFields;
    *record = BRANCH_LIMIT_UPLOAD{};
    if (!limitspage::IsOwnMember(f[0])) return kBlErrorMember;
    // cMemberId takes five bytes and no terminator, so the member check has to come first; a
    // shorter member keeps the zeros set above.
    std::memcpy(record->cMemberId, f[0].data(), f[0].size());
    if (!limitspage::ParseUploadNumber(f[1], 3, 999, &record->lBranchId)) return kBlErrorBranch;
    // The limits are fields 2 to 5. A result of 2 means the third one is wrong and becomes 30025,
    // a negative one that all four were read.
    const int wrong = limitspage::ParseUploadLimits(f, 2, *record);
    return wrong < 0 ? 0 : kBlErrorLimits[wrong];
}

// Returns 0 when the line was handed to the helper, else its error number; on an error the awaited
// record and the state stay unchanged.
int CBranchLimits::SendUploadLine(const std::vector<std::string>& fields) {
    BRANCH_LIMIT_UPLOAD record{};
    const int error = ParseUploadLine(fields, &record);
    if (error != 0) return error;
    // Checked again as the line goes: the sessions may have changed since Upload was pressed.
    if (!m_pHelper || !QualifiesFor(kBlCoMarket)) return kBlErrorNotManager;
    // MatchUploadAnswer compares the answer's member and branch with this copy.
    m_Waiting = record;
    m_pHelper->SendUploadedLimits(record);
    m_nAnswerState = 2;
    return 0;
}

// True means the message was this line's answer, with *error 0 for success or the host's number;
// on false *error is not written.
bool CBranchLimits::MatchUploadAnswer(const uint8_t* m, size_t length, int* error) {
    if (m == nullptr || m_nAnswerState != 2 || length < static_cast<size_t>(kHostHeaderLength)) return false;
    if (HeaderField(m, length, 10) != TC_BRANCH_LIMITS_SET_RESP) return false;
    const int16_t refused = HeaderField(m, length, 12);
    // Only the line's own answer: any answer names the line's member (a refusal's text begins
    // behind it), and a success names the line's branch too.
    const size_t memberAt = offsetof(BRANCH_LIMITS_BODY, cMemberId);
    // Only the member's five bytes are required at this point, because a refusal may be shorter
    // than the full body.
    if (length < memberAt + 5 || std::memcmp(m + memberAt, m_Waiting.cMemberId, 5) != 0) return false;
    if (refused == 0) {
        if (length < sizeof(BRANCH_LIMITS_BODY)) return false;
        // The branch travels high byte first: bytes 1 and 44 read as 256 + 44 = 300.
        if (static_cast<int16_t>(ReadBE16(m + offsetof(BRANCH_LIMITS_BODY, nBranchId))) != m_Waiting.lBranchId)
            return false;
    }
    // Back to 0, so a repeat of the same answer is neither matched again nor taken by OnHostAnswer
    // as a Modify's.
    m_nAnswerState = 0;
    *error = refused;
    return true;
}
