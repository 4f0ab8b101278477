// The reports of the depth, inquiry, order and trade windows, put out one way: copied to the
// clipboard, exported to a file the user names in a Save As dialog, or handed to the print view.
// A window builds its own lines (its Part says which) with the separators of the output's layout;
// this says where they go and how. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/winuser.h"

class CWidgetWnd;

// The copy (TAB separators), an export to a path ending in "txt" in any case (blank-separated
// columns), an export to any other path (comma-separated).
enum class ReportLayout { Copy, Text, Comma };

struct ReportSeparators {
    const char* cell;   // between the cells of one grid's line
    const char* group;  // between the lines of two grids paired on one line
};

// Copy: TAB and TAB; Text: 7 blanks and "      |      "; Comma: "      ," for both.
ReportSeparators ReportSeparatorsOf(ReportLayout layout);
// Text when the path's last three characters are "txt" in any case, else Comma.
ReportLayout ReportLayoutOfPath(const std::string& path);

inline constexpr const char* kReportExportFilter = "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||";
inline constexpr const char* kReportExportExtension = ".csv.txt";
inline constexpr const char* kReportFileOpenText =
    "The action can\xE2\x80\x99t be completed because file is open in another program.";

namespace report {

// The folder an export dialog starts in: the user folder of the settings market; empty without one.
std::string ExportFolder();
// The Save As dialog of the exports: the caller's file name, the default extension ".csv.txt",
// overwrite prompt, no read-only box, the path must exist, the text-or-comma filter. False when
// cancelled.
bool AskExportPath(CWidgetWnd* owner, const std::string& fileName, std::string* path);
// The lines, each followed by CR LF, replacing the file. A file that cannot be opened or written
// whole is logged and shows kReportFileOpenText, or with namePath a box naming the file; false then.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines, bool namePath = false);
// The export in one: the dialog, the lines built for the chosen path's layout, the file. False when
// cancelled or not written.
bool Export(CWidgetWnd* owner, const std::string& fileName,
            const std::function<std::vector<std::string>(ReportLayout)>& buildLines, bool namePath = false);
// The lines, each followed by CR LF, on the clipboard as CF_TEXT for owner's window. False when the
// clipboard could not be opened (nothing changes then).
bool Copy(CWidgetWnd* owner, const std::vector<std::string>& lines);
// Fills the print view's list: the heading, the ending, an empty second heading (the print view
// takes three head entries, so every line given prints), the lines; in the session's print font.
// Then sends it command (ID_FILE_PRINT or ID_FILE_PRINT_PREVIEW; 0 only fills). False, with the
// list left alone, while the print view prints.
bool Print(CWidgetWnd* owner, const std::string& heading, const std::string& ending,
           const std::vector<std::string>& lines, UINT command);

}  // namespace report
