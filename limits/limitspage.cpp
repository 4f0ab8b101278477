#include "limits/limitspage.h"

#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/utility.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "printing/printview.h"
#include "session/appsession.h"

namespace limitspage {

namespace {
constexpr double kLpUnitsPerLakh = 10000000.0;
constexpr double kLpLargestLimit = 999999999.99;
}  // namespace

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string LakhsText(double amount) {
    std::string format;
    BuildFloatFormat(format, 12, 2, FALSE);
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), amount / kLpUnitsPerLakh);
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

double LakhsToAmount(double lakhs) { return std::round(lakhs * kLpUnitsPerLakh); }

bool ParseUploadLimit(const std::string& field, double* amount) {
    if (Lower(field) == "unlimited") {
        *amount = -1.0;
        return true;
    }
    double value = 0;
    if (!CUtility::IsValidDecimalText(field.c_str(), 9, 2) || !CUtility::ParseDouble(field.c_str(), &value) ||
        value < 0 || value > kLpLargestLimit)
        return false;
    *amount = LakhsToAmount(value);
    return true;
}

bool UploadFields(const std::vector<std::string>& given, size_t count, std::vector<std::string>* fields) {
    if (given.size() > count) return false;
    fields->clear();
    for (const std::string& field : given) fields->push_back(Trimmed(field));
    fields->resize(count);
    return true;
}

bool IsOwnMember(const std::string& field) {
    return field.size() <= 5 && field == gApp.m_MarketSession[1].m_strMember;
}

bool ParseUploadNumber(const std::string& field, int digits, int32_t largest, int32_t* value) {
    return CUtility::IsValidIntegerText(field.c_str(), digits) && CUtility::ParseInteger(field.c_str(), value) &&
           *value >= 1 && *value <= largest;
}

void UnlimitedClicked(CDialog& page, int checkId, int newLimitId) {
    CWidgetWnd* edit = page.GetDlgItem(newLimitId);
    if (edit == nullptr) return;
    if (page.IsDlgButtonChecked(checkId) == BST_CHECKED) {
        page.SetDlgItemText(newLimitId, "");
        edit->EnableWindow(FALSE);
    } else {
        edit->EnableWindow(TRUE);
        edit->SetFocus();
    }
}

void BrowseUploadFile(CDialog& page, int fileId) {
    CFileDialog dialog(TRUE, "csv", nullptr, OFN_HIDEREADONLY,
                       "Comma Separated Values (*.csv)|*.csv|Plain Text (*.txt)|*.txt||", &page);
    if (dialog.DoModal() == IDOK) page.SetDlgItemText(fileId, dialog.GetPathName());
}

void LockForUpload(CDialog& page, const std::vector<int>& controls, bool running, std::vector<BOOL>& saved,
                   int fileId, int browseId, int uploadId) {
    if (page.GetSafeHwnd() == nullptr || page.GetDlgItem(uploadId) == nullptr) return;
    if (running) {
        saved.clear();
        for (int id : controls) {
            CWidgetWnd* c = page.GetDlgItem(id);
            saved.push_back(c != nullptr ? c->IsWindowEnabled() : FALSE);
            if (c != nullptr) c->EnableWindow(FALSE);
        }
    } else {
        for (size_t i = 0; i < saved.size() && i < controls.size(); ++i)
            if (CWidgetWnd* c = page.GetDlgItem(controls[i])) c->EnableWindow(saved[i]);
        saved.clear();
    }
    for (int id : {fileId, browseId})
        if (CWidgetWnd* c = page.GetDlgItem(id)) c->EnableWindow(running ? FALSE : TRUE);
    page.SetDlgItemText(uploadId, running ? "Stop" : "Upload");
}

void AppendPrintedLimits(std::vector<std::string>& lines, const char* unit, const std::string (&texts)[4][2],
                         const std::string& rule) {
    auto row = [&](int i) {
        const bool sell = (i % 2) != 0;
        const std::string& set = texts[i][0];
        const size_t pad = set.size() < 19 ? 19 - set.size() : 0;
        return std::string(20, ' ') + (sell ? "Sell Limit" : "Buy Limit") + std::string(sell ? 14 : 15, ' ') + set +
               std::string(pad, ' ') + texts[i][1];
    };
    const std::string gap(8, ' ');
    lines.push_back("");
    lines.push_back(std::string(44, ' ') + "Set Limit" + std::string(10, ' ') + "Used Limit");
    lines.push_back(std::string(44, ' ') + unit + gap + unit);
    for (int segment = 0; segment < 2; ++segment) {
        lines.push_back("");
        lines.push_back(std::string(15, ' ') + (segment == 0 ? "FUTURES" : "OPTIONS"));
        lines.push_back("");
        lines.push_back(row(2 * segment));
        lines.push_back(row(2 * segment + 1));
    }
    lines.push_back("");
    lines.push_back("");
    lines.push_back(rule);
}

}  // namespace limitspage

CLimitsUploadPage::CLimitsUploadPage(UINT dialogId, LIMITS_PAGE_LAYOUT layout, int uploadFields, int market)
    : CPropertyPage(dialogId), m_Layout(std::move(layout)), m_nMarket(market), m_Upload(*this, *this, uploadFields) {}

CLimitsUploadPage::~CLimitsUploadPage() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(m_Layout.windowType, this);
}

int CLimitsUploadPage::OpenOnMarket(bool coQualifies, bool cmQualifies) {
    constexpr int kCm = 0, kCo = 1;
    m_nMarket = kCo;
    if (!coQualifies) {
        GetDlgItem(m_Layout.coButton)->EnableWindow(FALSE);
        m_nMarket = kCm;
    }
    if (!cmQualifies) {
        GetDlgItem(m_Layout.cmButton)->EnableWindow(FALSE);
        m_nMarket = kCo;
    }
    if (coQualifies && cmQualifies) m_nMarket = gApp.m_nMarket.load() == kCo ? kCo : kCm;
    m_bRegistered = gApp.RegisterWindow(m_Layout.windowType, this) >= 0;
    CheckRadioButton(m_Layout.cmButton, m_Layout.coButton, m_nMarket == kCo ? m_Layout.coButton : m_Layout.cmButton);
    return m_nMarket;
}

BOOL CLimitsUploadPage::OnSetActive() {
    GetDlgItem(m_Layout.modify)->EnableWindow(FALSE);
    return CPropertyPage::OnSetActive();
}

void CLimitsUploadPage::SetStatusText(const std::string& text) {
    SetDlgItemText(m_Layout.status, text);
    if (CWidgetWnd* ok = GetDlgItem(m_Layout.ask)) ok->SetFocus();
}

BOOL CLimitsUploadPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const LIMITS_PAGE_LAYOUT& l = m_Layout;
    if (id == l.list && code == CBN_SELCHANGE) {
        OnListChanged();
        return TRUE;
    }
    if (code == EN_UPDATE) {
        for (int row = 0; row < 4; ++row)
            if (id == l.newLimit[row] && (row < 2 || OptionsShown())) {
                CUtility::RestrictDecimalInput(dynamic_cast<CEdit*>(GetDlgItem(id)), 9, 2);
                return TRUE;
            }
    }
    if (code == BN_CLICKED) {
        if (id == l.ask) OnAskLimits();
        else if (id == l.modify) OnModify();
        else if (id == l.print) PrintLimits();
        else if (id == l.upload) OnUploadButton();
        else if (id == l.uploadBrowse) limitspage::BrowseUploadFile(*this, l.uploadFile);
        if (id == l.ask || id == l.modify || id == l.print || id == l.upload || id == l.uploadBrowse) return TRUE;
        for (int row = 0; row < 4; ++row)
            if (id == l.unlimited[row]) {
                limitspage::UnlimitedClicked(*this, id, l.newLimit[row]);
                return TRUE;
            }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CLimitsUploadPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        if (m_Upload.IsRunning())
            m_Upload.OnUploadAnswer(wParam, lParam);
        else
            OnHostData(lParam, HIWORD(wParam));
        return 1;
    }
    if (msg == WM_UPLOAD_NEXT_LINE) {
        m_Upload.OnUploadNextLine();
        return 0;
    }
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

void CLimitsUploadPage::OnAskLimits() {
    if (!HasHelper()) return;
    EnableUpload(false);
    RequestLimits(std::atoi(FieldText(m_Layout.list).c_str()));
    SetStatusText(kLimitsSendingText);
}

void CLimitsUploadPage::OnHostData(LPARAM lParam, size_t length) {
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && HasHelper()) OnHostAnswer(static_cast<const uint8_t*>(data), length);
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
}

void CLimitsUploadPage::OnUploadButton() {
    if (m_Upload.IsRunning()) {
        m_Upload.Stop();
        return;
    }
    if (!MayUpload()) return;
    std::string path;
    GetDlgItemText(m_Layout.uploadFile, path);
    if (m_Upload.Start(path) == kUploadWrongExtension) GetDlgItem(m_Layout.uploadFile)->SetFocus();
}

void CLimitsUploadPage::OnUploadRunning(bool running) {
    limitspage::LockForUpload(*this, m_Layout.uploadLocks, running, m_SavedEnabled, m_Layout.uploadFile,
                              m_Layout.uploadBrowse, m_Layout.upload);
}

void CLimitsUploadPage::ShowUploadStatus(const std::string& text) {
    if (GetSafeHwnd() != nullptr && GetDlgItem(m_Layout.status) != nullptr) SetStatusText(text);
}

void CLimitsUploadPage::OnDestroy() {
    m_Upload.Stop();
    DropHelper();
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(m_Layout.windowType, this);
    m_bRegistered = false;
    CPropertyPage::OnDestroy();
}

std::string CLimitsUploadPage::FieldText(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CLimitsUploadPage::PrintShownLimits(const char* title, const std::string& heading, size_t ruleWidth,
                                         const char* unit) {
    CPrintView& view = CPrintView::Get();
    if (view.IsPrinting()) return;
    const std::string rule(ruleWidth, '-');
    std::vector<std::string>& lines = view.m_Lines;
    lines.clear();
    lines.push_back(title);
    lines.push_back("End of Report");
    lines.push_back("");
    lines.push_back(rule);
    lines.push_back(heading);
    lines.push_back(rule);
    std::string rows[4][2];
    for (int row = 0; row < 4; ++row) {
        rows[row][0] = FieldText(m_Layout.set[row]);
        rows[row][1] = FieldText(m_Layout.used[row]);
    }
    limitspage::AppendPrintedLimits(lines, unit, rows, rule);
    view.OnCommand(ID_FILE_PRINT_PREVIEW, this);
}
