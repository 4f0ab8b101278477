// The common dialogs: file open and save, folder choice, colour choice. Each is shown on the GUI
// thread (a worker's call waits for it) and can be answered by a test hook instead, which says
// which file, folder or colour the user chose.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winuser.h"

class CWidgetWnd;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAME {
    DWORD Flags = 0;
    std::string lpstrInitialDir;
    std::string lpstrTitle;
    DWORD nFilterIndex = 1;  // 1-based, as the filter's pairs are counted
};

// A file open or save dialog. The filter is "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"; a
// name chosen without an extension gets the chosen filter's extension, else the default one.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWidgetWnd* parent = nullptr);
    // IDOK with a file chosen, else IDCANCEL.
    INT_PTR DoModal();
    std::string GetPathName() const { return m_path; }
    std::string GetFileName() const;
    std::string GetFileTitle() const;
    std::string GetFileExt() const;
    std::string GetFolderPath() const;

    OPENFILENAME m_ofn;

private:
    bool m_open;
    std::string m_defExt;
    std::string m_fileName;
    std::string m_filter;
    CWidgetWnd* m_parent;
    std::string m_path;
};

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

struct CHOOSECOLOR {
    DWORD Flags = 0;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 colours the dialog offers and keeps, when given
};

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWidgetWnd* parent = nullptr);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLOR m_cc;

private:
    CWidgetWnd* m_parent;
};

// A folder picker; TRUE with folder set to the chosen one.
BOOL BrowseForFolder(CWidgetWnd* owner, const std::string& title, std::string& folder);

namespace platform {

struct FileDialogRequest {
    bool open = true;
    std::string title;
    std::string initialDir;
    std::string fileName;
    std::string defExt;
    std::string filter;  // as the caller gave it
    DWORD flags = 0;
};
struct FileDialogAnswer {
    bool ok = false;
    std::string path;   // as the user typed or picked it
    int filterIndex = 1;
};
void SetFileDialogHook(std::function<FileDialogAnswer(const FileDialogRequest&)> hook);

struct FolderDialogAnswer {
    bool ok = false;
    std::string folder;
};
void SetFolderDialogHook(std::function<FolderDialogAnswer(const std::string& title, const std::string& initial)> hook);

struct ColorDialogAnswer {
    bool ok = false;
    COLORREF color = 0;
};
void SetColorDialogHook(std::function<ColorDialogAnswer(COLORREF initial, DWORD flags)> hook);

// The filter pairs of "name|patterns|name|patterns||".
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);

}  // namespace platform
