// What the limits pages with an upload (user, order and branch limits) share: the upload file's
// browse dialog, the page's controls locked while an upload runs, the fields of an upload line,
// and the amounts in lakhs as the pages show and print them.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

namespace limitspage {

// The text without the blanks at both ends.
std::string Trimmed(const std::string& text);
std::string Lower(std::string text);
// An amount (lakhs x 10,000,000) in lakhs with two decimals, the leading blanks cut.
std::string LakhsText(double amount);
// An upload line's limit: "Unlimited" (any case) gives -1; else a decimal of at most 9 digits
// before the point and 2 after, from 0 to 999,999,999.99 lakhs, in lakhs x 10,000,000. False for
// anything else.
bool ParseUploadLimit(const std::string& field, double* amount);
// An "Unlimited" box clicked: ticked, its row's new-limit box is emptied and disabled; cleared, the
// box is enabled and takes the focus.
void UnlimitedClicked(CDialog& page, int checkId, int newLimitId);
// "...": the open-file dialog of the upload files; the chosen path goes into the file field.
void BrowseUploadFile(CDialog& page, int fileId);
// An upload started (running) or ended: the page's controls disabled with their states kept in
// saved, or given back as they were; the file field and "..." disabled or enabled, and the upload
// button's caption "Stop" or "Upload". A control the page lacks is passed over.
void LockForUpload(CDialog& page, const std::vector<int>& controls, bool running, std::vector<BOOL>& saved,
                   int fileId, int browseId, int uploadId);
// The printed report's limits from its empty line under the heading rule to the closing rule: the
// column headings with unit under them, then the futures and the options buy and sell rows, each
// its set and used text (texts[row][0] and [1], rows futures buy, futures sell, options buy, options
// sell), each row 20 blanks, its label, the set text padded to 19 and the used text.
void AppendPrintedLimits(std::vector<std::string>& lines, const char* unit, const std::string (&texts)[4][2],
                         const std::string& rule);

}  // namespace limitspage
