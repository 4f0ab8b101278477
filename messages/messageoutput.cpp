/*
 * Writes message lines to a text file or passes them to the shared print view, without keeping
 * state of its own. Both paths take the lines in the order given, so the calling window decides
 * what is oldest and what is left out.
 */
#include "messages/messageoutput.h"

#include <cstdio>
#include <filesystem>

#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"

namespace messages {

bool ExportLines(CWidgetWnd* parent, const std::string& fileName, const std::vector<std::string>& lines) {
    const std::string folder = report::ExportFolder();
    const std::string initial = folder.empty() ? fileName : (std::filesystem::path(folder) / fileName).string();
    CFileDialog dialog(FALSE, "txt", initial.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       " Text Files Files (*.txt)|*.txt||", parent);
    if (!folder.empty()) dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return false;
    std::FILE* file = std::fopen(dialog.GetPathName().c_str(), "w");
    if (file == nullptr) {
        MessageBox(parent != nullptr ? parent->GetSafeHwnd() : nullptr, kExportOpenFailed, "", MB_OK);
        return false;
    }
    bool written = true;
    for (const std::string& line : lines) {
        written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fputc('\n', file) != EOF;
    }
    // fclose stands first so that the file is closed even after a failed write, and so that an
    // error while the last buffered bytes are flushed also counts as a failure.
    return std::fclose(file) == 0 && written;
}

bool IsPrinting() { return CPrintView::Get().IsPrinting() != 0; }

void PrintLines(CWidgetWnd* owner, const std::vector<std::string>& lines) {
    CPrintView& view = CPrintView::Get();
    // The view has a single list for all windows; refilling it during a job would change the lines
    // being printed.
    if (view.IsPrinting()) return;
    view.m_Lines.clear();
    view.m_Lines.push_back("Message Header");
    view.m_Lines.push_back("End Of Message");
    view.m_Lines.push_back(std::string());
    view.m_Lines.insert(view.m_Lines.end(), lines.begin(), lines.end());
    view.OnCommand(ID_FILE_PRINT_PREVIEW, owner);
}

}  // namespace messages
