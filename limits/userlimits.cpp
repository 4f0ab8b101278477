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
#include "printing/printview.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

using namespace resources;

constexpr int kUlCmMarket = 0;
constexpr int16_t kUlDealer = 0;
constexpr int kUlCoMarket = 1;
constexpr int kUlStringListRefused = 11002;
constexpr const char* kUlSending = "Sending Message To Host - Please wait.";
constexpr const char* kUlModified = "Modify Successful";

// An upload line's errors.
constexpr int kUpErrorTooManyFields = 33300;
constexpr int kUpErrorMember = 16041;
constexpr int kUpErrorBranch = 16054;
constexpr int kUpErrorUser = 16001;
constexpr int kUpErrorLimits[4] = {30020, 30022, 30025, 30026};

// The controls an upload disables and gives back as they were, in this order.
constexpr int kUpSavedControls[] = {IDC_UL_USERS,         IDC_UL_ASK,           IDC_UL_FUT_BUY_NEW,
                                    IDC_UL_FUT_SELL_NEW,  IDC_UL_FUT_BUY_UNLIMITED, IDC_UL_FUT_SELL_UNLIMITED,
                                    IDC_UL_OPT_BUY_NEW,   IDC_UL_OPT_SELL_NEW,  IDC_UL_OPT_BUY_UNLIMITED,
                                    IDC_UL_OPT_SELL_UNLIMITED, IDC_UL_MODIFY,   IDC_UL_PRINT};
static_assert(std::size(kUpSavedControls) == 12);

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

CUserLimits::CUserLimits() : CPropertyPage(IDD_USER_LIMITS) {}

CUserLimits::~CUserLimits() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_USER_LIMITS, this);
}

bool CUserLimits::IsDealer() const {
    return gApp.m_MarketSession[static_cast<size_t>(m_nMarket)].m_nUserType == kUlDealer;
}

BOOL CUserLimits::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    const bool co = SessionAllows(kUlCoMarket);
    const bool cm = SessionAllows(kUlCmMarket);
    if (!co) {
        GetDlgItem(IDC_UL_CO)->EnableWindow(FALSE);
        m_nMarket = kUlCmMarket;
    }
    if (!cm) {
        GetDlgItem(IDC_UL_CM)->EnableWindow(FALSE);
        m_nMarket = kUlCoMarket;
    }
    if (co && cm) m_nMarket = gApp.m_nMarket.load() == kUlCoMarket ? kUlCoMarket : kUlCmMarket;
    m_bRegistered = gApp.RegisterWindow(WT_USER_LIMITS, this) >= 0;
    if (m_nMarket == kUlCoMarket) {
        CheckRadioButton(IDC_UL_CM, IDC_UL_CO, IDC_UL_CO);
        SetupCO();
    } else {
        CheckRadioButton(IDC_UL_CM, IDC_UL_CO, IDC_UL_CM);
        SetupCM();
    }
    return TRUE;
}

BOOL CUserLimits::OnSetActive() {
    GetDlgItem(IDC_UL_MODIFY)->EnableWindow(FALSE);
    return CPropertyPage::OnSetActive();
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
    m_pHelper = std::make_unique<CUserLimitsHelperFO>();
    EnableUpload(false);
    if (!IsDealer()) {
        m_pHelper->RequestUserList();
        SetStatusText(kUlSending);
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
    m_pHelper.reset();
    for (int id : kUlCmHidden) GetDlgItem(id)->ShowWindow(SW_HIDE);
    EnableUpload(false);
}

void CUserLimits::SetStatusText(const std::string& text) {
    SetDlgItemText(IDC_UL_STATUS, text);
    if (CWidgetWnd* ok = GetDlgItem(IDC_UL_ASK)) ok->SetFocus();
}

BOOL CUserLimits::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_UL_USERS && code == CBN_SELCHANGE) {
        OnUserChanged();
        return TRUE;
    }
    if (code == EN_UPDATE) {
        for (const UL_SIDE& side : kUlSides)
            if (id == side.newLimit && (!side.options || m_nMarket == kUlCoMarket)) {
                CUtility::RestrictDecimalInput(dynamic_cast<CEdit*>(GetDlgItem(id)), 9, 2);
                return TRUE;
            }
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_UL_ASK: OnAskLimits(); return TRUE;
        case IDC_UL_MODIFY: OnModify(); return TRUE;
        case IDC_UL_PRINT: PrintLimits(); return TRUE;
        case IDC_UL_UPLOAD: OnUploadButton(); return TRUE;
        case IDC_UL_UPLOAD_BROWSE: OnBrowse(); return TRUE;
        default: break;
        }
        for (const UL_SIDE& side : kUlSides)
            if (id == side.unlimited) {
                OnUnlimitedClicked(id);
                return TRUE;
            }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CUserLimits::OnUnlimitedClicked(int checkId) {
    for (const UL_SIDE& side : kUlSides)
        if (side.unlimited == checkId) limitspage::UnlimitedClicked(*this, checkId, side.newLimit);
}

void CUserLimits::OnUserChanged() {
    for (int id : {IDC_UL_MODIFY, IDC_UL_PRINT}) GetDlgItem(id)->EnableWindow(FALSE);
    for (const UL_SIDE& side : kUlSides) GetDlgItem(side.newLimit)->EnableWindow(!IsDealer());
    ClearShownFields();
}

void CUserLimits::OnAskLimits() {
    if (!m_pHelper) return;
    EnableUpload(false);
    std::string text;
    GetDlgItemText(IDC_UL_USERS, text);
    m_pHelper->RequestUserLimits(std::atoi(text.c_str()));
    SetStatusText(kUlSending);
}

LRESULT CUserLimits::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    if (msg == WM_UPLOAD_NEXT_LINE) {
        m_Upload.OnUploadNextLine();
        return 0;
    }
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

LRESULT CUserLimits::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (m_Upload.IsRunning()) {
        m_Upload.OnUploadAnswer(wParam, lParam);
        return 1;
    }
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || !m_pHelper) {
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const auto* m = static_cast<const uint8_t*>(data);
    size_t length = HIWORD(wParam);
    int16_t code = 0;
    int16_t error = 0;
    if (length >= static_cast<size_t>(kHostHeaderLength)) {
        std::memcpy(&code, m + 10, 2);
        std::memcpy(&error, m + 12, 2);
    }
    if (code == TC_USER_LIMITS_UPDATE && m_nLastRequest != 1) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    if (error != 0) {
        m_pHelper->SetErrorText(m, length);
        SetStatusText(m_pHelper->ErrorText());
        if (code == TC_USER_LIMITS_UPDATE || code == TC_USER_LIMITS_MODIFY_RESP)
            GetDlgItem(IDC_UL_MODIFY)->EnableWindow(TRUE);
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        if (!IsDealer()) EnableUpload(true);
        return 1;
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
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (!IsDealer()) {
        EnableUpload(true);
    } else {
        for (const UL_SIDE& side : kUlSides) {
            GetDlgItem(side.newLimit)->EnableWindow(FALSE);
            GetDlgItem(side.unlimited)->EnableWindow(FALSE);
        }
    }
    return 1;
}

void CUserLimits::ShowLimits() {
    const USER_LIMITS_RECORD& r = m_pHelper->Record();
    char text[32];
    std::snprintf(text, sizeof text, "%d", r.lBranchId);
    SetDlgItemText(IDC_UL_BRANCH_ID, text);
    std::string name(r.cUserName);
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
        SetDlgItemText(side.newLimit, "");
        GetDlgItem(side.newLimit)->EnableWindow(!unlimited);
    }
    GetDlgItem(IDC_UL_MODIFY)->EnableWindow(!IsDealer());
    GetDlgItem(IDC_UL_PRINT)->EnableWindow(TRUE);
}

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
            limit = std::atof(text.c_str()) * kLimitUnitsPerLakh;
        const double used = SideEntry(segment, side, kUserUsedBuy);
        const double branch = SideEntry(segment, side, kBranchBuyLimit);
        const char* refusal = nullptr;
        if (used > limit && limit != kLimitUnlimited) refusal = side.belowUsedText;
        else if ((limit > branch && branch != kLimitUnlimited) || (limit == kLimitUnlimited && branch != kLimitUnlimited))
            refusal = side.aboveBranchText;
        if (refusal != nullptr) {
            SetStatusText(refusal);
            GetDlgItem(side.newLimit)->SetFocus();
            return;
        }
    }
    m_pHelper->Record() = wanted;
    m_pHelper->SendModifiedLimits();
    m_nLastRequest = 1;
    SetStatusText(kUlSending);
    GetDlgItem(IDC_UL_MODIFY)->EnableWindow(FALSE);
    GetDlgItem(IDC_UL_PRINT)->EnableWindow(TRUE);
}

void CUserLimits::PrintLimits() {
    CPrintView& view = CPrintView::Get();
    if (view.IsPrinting()) return;
    auto text = [this](int id) {
        std::string s;
        GetDlgItemText(id, s);
        return s;
    };
    const std::string rule(90, '-');
    std::vector<std::string>& lines = view.m_Lines;
    lines.clear();
    lines.push_back("USER ORDER VALUE LIMIT");
    lines.push_back("End of Report");
    lines.push_back("");
    lines.push_back(rule);
    lines.push_back(std::string(25, ' ') + "User Id" + std::string(2, ' ') + text(IDC_UL_USER_ID) + std::string(4, ' ') +
                    "User Name" + std::string(2, ' ') + text(IDC_UL_USER_NAME) + std::string(4, ' ') + "Branch Id" +
                    std::string(2, ' ') + text(IDC_UL_BRANCH_ID));
    lines.push_back(rule);
    const std::string rows[4][2] = {{text(IDC_UL_FUT_BUY_SET), text(IDC_UL_FUT_BUY_USED)},
                                    {text(IDC_UL_FUT_SELL_SET), text(IDC_UL_FUT_SELL_USED)},
                                    {text(IDC_UL_OPT_BUY_SET), text(IDC_UL_OPT_BUY_USED)},
                                    {text(IDC_UL_OPT_SELL_SET), text(IDC_UL_OPT_SELL_USED)}};
    limitspage::AppendPrintedLimits(lines, "(Lakhs)", rows, rule);
    view.OnCommand(ID_FILE_PRINT_PREVIEW, this);
}

void CUserLimits::OnDestroy() {
    m_Upload.Stop();
    m_pHelper.reset();
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_USER_LIMITS, this);
    m_bRegistered = false;
    CPropertyPage::OnDestroy();
}

// ---- the file upload ----

void CUserLimits::OnBrowse() { limitspage::BrowseUploadFile(*this, IDC_UL_UPLOAD_FILE); }

void CUserLimits::OnUploadButton() {
    if (m_Upload.IsRunning()) {
        m_Upload.Stop();
        return;
    }
    std::string path;
    GetDlgItemText(IDC_UL_UPLOAD_FILE, path);
    if (m_Upload.Start(path) == kUploadWrongExtension) GetDlgItem(IDC_UL_UPLOAD_FILE)->SetFocus();
}

void CUserLimits::OnUploadRunning(bool running) {
    limitspage::LockForUpload(*this, {std::begin(kUpSavedControls), std::end(kUpSavedControls)}, running, m_SavedEnabled,
                              IDC_UL_UPLOAD_FILE, IDC_UL_UPLOAD_BROWSE, IDC_UL_UPLOAD);
}

void CUserLimits::ShowUploadStatus(const std::string& text) {
    if (GetSafeHwnd() != nullptr && GetDlgItem(IDC_UL_STATUS) != nullptr) SetStatusText(text);
}

int CUserLimits::ParseUploadLine(const std::vector<std::string>& given, USER_LIMIT_UPLOAD* record) const {
    if (given.size() > static_cast<size_t>(kUserLimitsUploadFields)) return kUpErrorTooManyFields;
    std::vector<std::string> f;
    for (const std::string& field : given) f.push_back(limitspage::Trimmed(field));
    f.resize(kUserLimitsUploadFields);
    *record = USER_LIMIT_UPLOAD{};
    const CMarketSession& session = gApp.m_MarketSession[kUlCoMarket];
    if (f[0].size() > 5 || f[0] != session.m_strMember) return kUpErrorMember;
    std::memcpy(record->cMemberId, f[0].data(), f[0].size());
    int32_t branch = 0;
    if (!CUtility::IsValidIntegerText(f[1].c_str(), 3) || !CUtility::ParseInteger(f[1].c_str(), &branch) ||
        branch < 1 || branch > 999)
        return kUpErrorBranch;
    // A branch manager reaches his own branch only.
    if (session.m_nUserType == kUserTypeBranchManager && branch != session.GetShared().nBranchNumber)
        return kUpErrorBranch;
    record->lBranchId = branch;
    int32_t user = 0;
    if (!CUtility::IsValidIntegerText(f[2].c_str(), 5) || !CUtility::ParseInteger(f[2].c_str(), &user) || user < 1 ||
        user > 99999)
        return kUpErrorUser;
    record->lUserId = user;
    double* limits[4] = {&record->dFuturesBuy, &record->dFuturesSell, &record->dOptionsBuy, &record->dOptionsSell};
    for (size_t i = 0; i < 4; ++i)
        if (!limitspage::ParseUploadLimit(f[3 + i], limits[i])) return kUpErrorLimits[i];
    return 0;
}

int CUserLimits::SendUploadLine(const std::vector<std::string>& fields) {
    USER_LIMIT_UPLOAD record{};
    const int error = ParseUploadLine(fields, &record);
    if (error != 0 || !m_pHelper) return error != 0 ? error : kUpErrorUser;
    m_nWaitingUser = record.lUserId;
    m_pHelper->SendUploadedLimits(record);
    m_nLastRequest = 2;
    return 0;
}

bool CUserLimits::MatchUploadAnswer(const uint8_t* m, size_t length, int* error) {
    if (m == nullptr || m_nLastRequest != 2 || length < static_cast<size_t>(kHostHeaderLength)) return false;
    int16_t code = 0;
    int16_t refused = 0;
    std::memcpy(&code, m + 10, 2);
    std::memcpy(&refused, m + 12, 2);
    if (code != TC_USER_LIMITS_MODIFY_RESP) return false;
    // A refusal's text covers the user field: one while the line waits is the line's. A success
    // must name the line's user.
    if (refused == 0 && (length < sizeof(USER_LIMIT_INFO) ||
                         static_cast<int32_t>(ReadBE32(m + offsetof(USER_LIMIT_INFO, lUserId))) != m_nWaitingUser))
        return false;
    m_nLastRequest = 0;
    *error = refused;
    return true;
}
