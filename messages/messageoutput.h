// What both message windows do with a list of their lines: save it to a text file the user picks
// and hand it to the shared print view under the message heading.
#pragma once

#include <string>
#include <vector>

class CWidgetWnd;

namespace messages {

// The failure box of an export.
inline constexpr const char* kExportOpenFailed = "ERROR ! File Could not be opened for Saving Messages ";

// A Save As dialog offering fileName in the user folder of the settings market; the lines are
// written in order, each followed by a line end. False when cancelled or the file could not be
// opened (the user is told) or written.
bool ExportLines(CWidgetWnd* parent, const std::string& fileName, const std::vector<std::string>& lines);
// True while the shared print view prints.
bool IsPrinting();
// Fills the print view's list ("Message Header", "End Of Message", an empty line, then the lines)
// and asks for the preview. Nothing while it prints.
void PrintLines(CWidgetWnd* owner, const std::vector<std::string>& lines);

}  // namespace messages
