#include "limits/limitspage.h"

#include <cctype>
#include <cstdio>

#include "core/utility.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"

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

bool ParseUploadLimit(const std::string& field, double* amount) {
    if (Lower(field) == "unlimited") {
        *amount = -1.0;
        return true;
    }
    double value = 0;
    if (!CUtility::IsValidDecimalText(field.c_str(), 9, 2) || !CUtility::ParseDouble(field.c_str(), &value) ||
        value < 0 || value > kLpLargestLimit)
        return false;
    *amount = value * kLpUnitsPerLakh;
    return true;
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
