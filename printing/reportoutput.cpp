/*
 * Sends a window's list of report lines to the clipboard, a file or the shared print view. The
 * clipboard and the file get the same joined text. In an export the path is asked for first,
 * because its ending picks the layout, and the caller's builder runs after that. Printing fills
 * the list of the one CPrintView, so it first asks whether a job is running.
 */
#include "printing/reportoutput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "core/utility.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd.h"
#include "printing/printview.h"
#include "session/appsession.h"

ReportSeparators ReportSeparatorsOf(ReportLayout layout) {
    switch (layout) {
    case ReportLayout::Copy: return {"\t", "\t"};
    case ReportLayout::Text: return {"       ", "      |      "};
    case ReportLayout::Comma: break;
    }
    // Comma leaves the switch and returns here, so a value outside the enum would also get these
    // separators.
    return {"      ,", "      ,"};
}

ReportLayout ReportLayoutOfPath(const std::string& path) {
    // With fewer than three characters size() - 3 would wrap to a huge offset and substr would
    // throw.
    if (path.size() < 3) return ReportLayout::Comma;
    std::string last = path.substr(path.size() - 3);
    std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return last == "txt" ? ReportLayout::Text : ReportLayout::Comma;
}

namespace report {

namespace {

std::string JoinReportLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

std::string ExportFolder() {
    // The user folder of the settings market (the current market when the settings name none).
    int market = SessionExists() ? gApp.m_nSettingsMarket.load() : 1;
    // Only 0 and 1 are taken as a named market; any other setting falls back to the current one.
    if (market != 0 && market != 1) market = SessionExists() ? gApp.m_nMarket.load() : 1;
    return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 3));
}

bool AskExportPath(CWidgetWnd* owner, const std::string& fileName, std::string* path) {
    CFileDialog dialog(FALSE, kReportExportExtension, fileName.c_str(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, kReportExportFilter, owner);
    if (const std::string folder = ExportFolder(); !folder.empty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    return true;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, bool namePath) {
    const std::string text = JoinReportLines(lines);
    // Binary mode keeps the CR LF pairs as joined; text mode on Windows would write CR CR LF.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here after a
    // complete fwrite.
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (written) return true;
    CUtility::LogApplicationError("Report export to " + path + (file == nullptr ? " could not be opened" : " was not written whole"));
    if (namePath)
        AfxMessageBox("The report could not be written to " + path + ".", MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(kReportFileOpenText, MB_OK);
    return false;
}

bool Export(CWidgetWnd* owner, const std::string& fileName,
            const std::function<std::vector<std::string>(ReportLayout)>& buildLines, bool namePath) {
    std::string path;
    if (!AskExportPath(owner, fileName, &path)) return false;
    // The builder runs after the dialog, so a cancelled export builds nothing.
    return WriteLines(path, buildLines(ReportLayoutOfPath(path)), namePath);
}

bool Copy(CWidgetWnd* owner, const std::vector<std::string>& lines) {
    return PutClipboardText(owner != nullptr ? owner->GetSafeHwnd() : nullptr, JoinReportLines(lines)) != FALSE;
}

bool Print(CWidgetWnd* owner, const std::string& heading, const std::string& ending,
           const std::vector<std::string>& lines, UINT command) {
    CPrintView& view = CPrintView::Get();
    if (view.IsPrinting()) return false;
    view.m_Lines.clear();
    view.m_Lines.push_back(heading);
    view.m_Lines.push_back(ending);
    // Stands in for the column header: with two lines given the list has five entries, and the
    // view takes off three.
    view.m_Lines.emplace_back();
    view.m_Lines.insert(view.m_Lines.end(), lines.begin(), lines.end());
    if (command != 0) view.OnCommand(command, owner);
    return true;
}

}  // namespace report
