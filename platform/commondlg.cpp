/*
 * Shows the file, colour and folder dialogs and turns their answers into Win32-style results. Each
 * follows one path: copy the hook and call it if set, otherwise run a Qt dialog on the GUI thread,
 * then check the answer and store it in the object or the caller's string. A cancelled or empty
 * answer leaves the earlier path, colour result or folder as it was. Folders named in Windows form
 * are mapped to this machine before the file dialog opens in them.
 */
#include "platform/commondlg.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QRegularExpression>

#include <filesystem>
#include <mutex>

#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/qtext.h"
#include "platform/widgetwnd.h"

namespace {

// Guards the three hooks. Get copies one out under the lock, so the hook itself runs unlocked and
// may replace a hook.
std::mutex gMutex;
std::function<platform::FileDialogAnswer(const platform::FileDialogRequest&)> gFileHook;
std::function<platform::FolderDialogAnswer(const std::string&, const std::string&)> gFolderHook;
std::function<platform::ColorDialogAnswer(COLORREF, DWORD)> gColorHook;

template <typename T>
T Get(const T& hook) {
    std::lock_guard lock(gMutex);
    return hook;
}

// The dialog belongs to the top-level window around the parent's widget; without a parent or a
// widget it has no owner.
QWidget* OwnerWidget(CWidgetWnd* parent) {
    return parent && parent->GetSafeWidget() ? parent->GetSafeWidget()->window() : nullptr;
}

// The first pattern's extension ("*.txt" gives "txt"), empty for a wildcard one.
std::string PatternExtension(const std::string& patterns) {
    // Only the first pattern counts: "*.htm;*.html" gives "htm". The last dot is the one that
    // splits, so "*.tar.gz" gives "gz".
    const std::string first = patterns.substr(0, patterns.find(';'));
    const size_t dot = first.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string ext = first.substr(dot + 1);
    // "*.*" leaves "*", which is no extension to append, so the result is empty and the caller
    // falls back to the default one.
    return ext.find_first_of("*?") == std::string::npos ? ext : std::string();
}

// The folder a dialog opens in, from a folder as the terminal names it (a drive path lands in the
// data folder; a local folder may carry the backslash its callers append); empty for none.
std::string StartFolder(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    // The loop above stops at one character, so "/" survives as the root, while a lone backslash
    // counts as no folder.
    if (folder.empty() || folder == "\\") return {};
    if (folder.front() == '/') return folder;
    // A folder that cannot be mapped gives an empty string, which the callers treat as no folder
    // named.
    const auto mapped = platform::MapPath(folder);
    return mapped ? mapped->string() : std::string();
}

}  // namespace

namespace platform {

// Setting an empty function brings the real dialog back, as DoModal tests the copied hook before
// calling it. The same holds for the folder and colour hooks.
void SetFileDialogHook(std::function<FileDialogAnswer(const FileDialogRequest&)> hook) {
    std::lock_guard lock(gMutex);
    gFileHook = std::move(hook);
}

void SetFolderDialogHook(std::function<FolderDialogAnswer(const std::string&, const std::string&)> hook) {
    std::lock_guard lock(gMutex);
    gFolderHook = std::move(hook);
}

void SetColorDialogHook(std::function<ColorDialogAnswer(COLORREF, DWORD)> hook) {
    std::lock_guard lock(gMutex);
    gColorHook = std::move(hook);
}

// Splits at each bar and pairs up the parts: "A|*.a|B|*.b||" gives A, *.a, B, *.b and an empty
// part, hence two pairs. A part left without a partner is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> parts;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name with empty patterns ends the list; whatever follows it is ignored.
        if (parts[i].empty() && parts[i + 1].empty()) break;
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

}  // namespace platform

// ---- CFileDialog ----

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         CWidgetWnd* parent)
    : m_open(openFileDialog != 0),
      m_defExt(defExt ? defExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""),
      m_parent(parent) {
    m_ofn.Flags = flags;
}

// Blocks until the user or the hook has answered. After IDOK, m_path and nFilterIndex hold the
// choice; after IDCANCEL both keep their values from before the call.
INT_PTR CFileDialog::DoModal() {
    platform::FileDialogRequest req{m_open, m_ofn.lpstrTitle, m_ofn.lpstrInitialDir, m_fileName, m_defExt, m_filter, m_ofn.Flags};
    // A proposed name with the terminal's Windows folder ("C:\ZortCOData-KWL\CO\User25\MktMovement"):
    // the dialog opens in that folder of this machine and proposes the bare name.
    if (const size_t cut = req.fileName.find_last_of('\\'); cut != std::string::npos) {
        const std::string start = StartFolder(req.fileName.substr(0, cut));
        // If the folder has no counterpart here, lpstrInitialDir stays in force, but the folder is
        // cut off the proposed name either way.
        if (!start.empty()) req.initialDir = start;
        req.fileName.erase(0, cut + 1);
    }
    const auto pairs = platform::ParseFileFilter(m_filter);
    platform::FileDialogAnswer answer;
    if (auto hook = Get(gFileHook)) {
        answer = hook(req);
    } else {
        // Capturing locals by reference relies on this call returning only after the dialog has
        // closed.
        platform::RunOnGuiThread([&] {
            QStringList filters;
            for (const auto& [name, patterns] : pairs) {
                QString p = platform::ToQt(patterns);
                // Win32 separates patterns with semicolons, Qt with spaces.
                p.replace(QLatin1Char(';'), QLatin1Char(' '));
                // A pattern list already in the name is removed before Qt's own form is added:
                // "Text Files (*.txt)" with "*.txt;*.log" becomes "Text Files (*.txt *.log)"
                // instead of showing two lists.
                filters << platform::ToQt(name).remove(QRegularExpression(QStringLiteral("\\s*\\(.*\\)$"))) +
                               QStringLiteral(" (") + p + QLatin1Char(')');
            }
            QFileDialog d(OwnerWidget(m_parent), platform::ToQt(req.title));
            d.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
            d.setFileMode(m_open ? ((m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile)
                                 : QFileDialog::AnyFile);
            d.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
            d.setOption(QFileDialog::DontUseNativeDialog, true);
            if (!filters.isEmpty()) d.setNameFilters(filters);
            // The index counts from 1 and the list from 0. Zero or a number past the end leaves
            // Qt's own first choice.
            if (m_ofn.nFilterIndex >= 1 && static_cast<int>(m_ofn.nFilterIndex) <= filters.size()) {
                d.selectNameFilter(filters[static_cast<int>(m_ofn.nFilterIndex) - 1]);
            }
            // No folder named: the data folder, never the program's working folder.
            std::string start = StartFolder(req.initialDir);
            if (start.empty()) start = platform::DataFolder().string();
            d.setDirectory(platform::ToQt(start));
            if (!req.fileName.empty()) d.selectFile(platform::ToQt(req.fileName));
            if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) {
                answer.ok = true;
                answer.path = platform::FromQt(d.selectedFiles().first());
                // A filter that is not in the list gives -1 + 1 = 0, which the code below reads as
                // no filter chosen.
                answer.filterIndex = static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1;
            }
        });
    }
    if (!answer.ok || answer.path.empty()) return IDCANCEL;
    std::filesystem::path p(answer.path);
    // Opening takes the name exactly as chosen; an extension is added for saving alone.
    if (!m_open && !p.has_extension()) {
        // A name without an extension gets the chosen filter's, else the default one.
        std::string ext;
        if (answer.filterIndex >= 1 && answer.filterIndex <= static_cast<int>(pairs.size())) {
            ext = PatternExtension(pairs[static_cast<size_t>(answer.filterIndex - 1)].second);
        }
        // Reached with an empty ext for "*.*" or an index outside the pairs. Leading dots are then
        // stripped, so default extensions "txt" and ".txt" both add ".txt".
        if (ext.empty()) ext = m_defExt;
        while (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
        if (!ext.empty()) p += "." + ext;
    }
    m_path = p.string();
    // An index of 0 is stored as 1, so a later DoModal on this object starts from a valid filter.
    m_ofn.nFilterIndex = static_cast<DWORD>(std::max(1, answer.filterIndex));
    return IDOK;
}

std::string CFileDialog::GetFileName() const { return std::filesystem::path(m_path).filename().string(); }

// Only the last extension goes: "a.tar.gz" gives "a.tar".
std::string CFileDialog::GetFileTitle() const { return std::filesystem::path(m_path).stem().string(); }

std::string CFileDialog::GetFileExt() const {
    const std::string e = std::filesystem::path(m_path).extension().string();
    // The dot is left off. The empty case is tested first because substr(1) on an empty string
    // throws.
    return e.empty() ? e : e.substr(1);
}

std::string CFileDialog::GetFolderPath() const { return std::filesystem::path(m_path).parent_path().string(); }

// ---- CColorDialog ----

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWidgetWnd* parent) : m_parent(parent) {
    m_cc.rgbResult = initial;
    m_cc.Flags = flags;
}

INT_PTR CColorDialog::DoModal() {
    platform::ColorDialogAnswer answer;
    if (auto hook = Get(gColorHook)) {
        answer = hook(m_cc.rgbResult, m_cc.Flags);
    } else {
        platform::RunOnGuiThread([&] {
            QColorDialog d(ToQColor(m_cc.rgbResult), OwnerWidget(m_parent));
            d.setOption(QColorDialog::DontUseNativeDialog, true);
            if (m_cc.lpCustColors) {
                // Qt keeps custom colours for the whole program, so the caller's sixteen are
                // loaded before each run.
                for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(m_cc.lpCustColors[i]));
            }
            if (d.exec() == QDialog::Accepted) {
                answer.ok = true;
                answer.color = FromQColor(d.selectedColor());
            }
            // Copied back after a cancel too: colours the user mixed are kept apart from the
            // colour chosen.
            if (m_cc.lpCustColors) {
                for (int i = 0; i < 16; ++i) m_cc.lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
            }
        });
    }
    if (!answer.ok) return IDCANCEL;
    // Keeps the 24 colour bits and clears the top byte: 0x010000FF becomes 0x000000FF.
    m_cc.rgbResult = answer.color & 0x00FFFFFF;
    return IDOK;
}

// ---- folders ----

BOOL BrowseForFolder(CWidgetWnd* owner, const std::string& title, std::string& folder) {
    platform::FolderDialogAnswer answer;
    if (auto hook = Get(gFolderHook)) {
        answer = hook(title, folder);
    } else {
        platform::RunOnGuiThread([&] {
            QFileDialog d(OwnerWidget(owner), platform::ToQt(title), platform::ToQt(folder));
            d.setFileMode(QFileDialog::Directory);
            d.setOption(QFileDialog::ShowDirsOnly, true);
            d.setOption(QFileDialog::DontUseNativeDialog, true);
            if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) {
                answer.ok = true;
                answer.folder = platform::FromQt(d.selectedFiles().first());
            }
        });
    }
    // The caller's folder is written just on success, so it can serve as both the start folder and
    // the result.
    if (!answer.ok || answer.folder.empty()) return FALSE;
    folder = answer.folder;
    return TRUE;
}
