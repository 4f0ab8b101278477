// What the limits pages with an upload (user, order and branch limits) share: the upload file's
// browse dialog, the page's controls locked while an upload runs, the fields of an upload line,
// and the amounts in lakhs as the pages show and print them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "limits/limitsupload.h"
#include "platform/dialog.h"

namespace limitspage {

// The text without the blanks at both ends.
std::string Trimmed(const std::string& text);
std::string Lower(std::string text);
// An amount (lakhs x 10,000,000) in lakhs with two decimals, the leading blanks cut.
std::string LakhsText(double amount);
// Lakhs, typed or read from a file, as an amount: a whole number of paise (0.07 lakhs would
// otherwise go as 700000.0000000001 and 0.41 compare above an equal amount used).
double LakhsToAmount(double lakhs);
// An upload line's limit: "Unlimited" (any case) gives -1; else a decimal of at most 9 digits
// before the point and 2 after, from 0 to 999,999,999.99 lakhs, in lakhs x 10,000,000. False for
// anything else.
bool ParseUploadLimit(const std::string& field, double* amount);
// An upload line's fields, each trimmed, with empty ones added up to count; false (nothing given)
// when the line has more than count.
bool UploadFields(const std::vector<std::string>& given, size_t count, std::vector<std::string>* fields);
// The CO member of this logon: an upload line names no other.
bool IsOwnMember(const std::string& field);
// A whole number of at most digits digits, from 1 to largest.
bool ParseUploadNumber(const std::string& field, int digits, int32_t largest, int32_t* value);
// The four limits of an upload record from fields[first] on (futures buy and sell, options buy and
// sell): the index (0 to 3) of the first that is not a limit, or -1.
template <typename Record>
int ParseUploadLimits(const std::vector<std::string>& fields, size_t first, Record& record) {
    double* limits[4] = {&record.dFuturesBuy, &record.dFuturesSell, &record.dOptionsBuy, &record.dOptionsSell};
    for (size_t i = 0; i < 4; ++i)
        if (!ParseUploadLimit(fields[first + i], limits[i])) return static_cast<int>(i);
    return -1;
}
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

// The status line while a request is out.
inline constexpr const char* kLimitsSendingText = "Sending Message To Host - Please wait.";

// The ids of the controls that a limits page with an upload has, and the page's window type.
// The rows are futures buy, futures sell, options buy and options sell.
struct LIMITS_PAGE_LAYOUT {
    int windowType;
    int cmButton, coButton;  // the market's radio buttons
    int list;                // the branches or the users
    int ask, modify, print, status;
    int uploadFile, uploadBrowse, upload;
    int newLimit[4];
    int unlimited[4];
    int set[4];   // the limits shown
    int used[4];  // the amounts used
    std::vector<int> uploadLocks;  // the controls an upload disables and gives back as they were
};

// What the branch and user limits pages do alike: their commands, the status line, the upload's
// pacing and answers, and the window slot that brings them the host's answers. Each page asks,
// shows, modifies and prints its own limits, and makes the upload's requests.
class CLimitsUploadPage : public CPropertyPage, protected ILimitsUploadClient {
public:
    ~CLimitsUploadPage() override;

    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The text on the status line; the focus goes to OK.
    void SetStatusText(const std::string& text);
    int Market() const { return m_nMarket; }
    bool IsUploading() const { return m_Upload.IsRunning(); }

protected:
    CLimitsUploadPage(UINT dialogId, LIMITS_PAGE_LAYOUT layout, int uploadFields, int market);
    // At the dialog's opening: the market the page opens on (1 CO unless only CM qualifies; with
    // both, the current market) is checked and returned, a market that does not qualify has its
    // button disabled, and the page takes its window slot.
    int OpenOnMarket(bool coQualifies, bool cmQualifies);
    // The upload stops, the helper goes, the slot is given back.
    void OnDestroy() override;

    virtual void OnListChanged() = 0;
    virtual void OnModify() = 0;
    virtual void PrintLimits() = 0;
    // The limits of the branch or user picked in the list asked of the host.
    virtual void RequestLimits(int32_t id) = 0;
    // A host message that arrives outside an upload, read in place: its node is given back after.
    virtual void OnHostAnswer(const uint8_t* message, size_t length) = 0;
    virtual void EnableUpload(bool enable) = 0;
    // The page's helper (none while a market's page offers nothing) and its end.
    virtual bool HasHelper() const = 0;
    virtual void DropHelper() = 0;
    // Whether Upload may start: the sessions are read again as it is pressed.
    virtual bool MayUpload() const { return true; }
    // Whether the options rows take typed limits (the CM layout hides them).
    virtual bool OptionsShown() const { return true; }

    void ShowUploadStatus(const std::string& text) override;
    void OnUploadRunning(bool running) override;

    std::string FieldText(int id) const;
    // The shown limits to the print preview: the title, the heading line that says whose they are
    // between two rules ruleWidth wide, and the rows' set and used texts under the unit.
    void PrintShownLimits(const char* title, const std::string& heading, size_t ruleWidth, const char* unit);

    const LIMITS_PAGE_LAYOUT m_Layout;
    int m_nMarket;
    CLimitsUploadRunner m_Upload;

private:
    void OnAskLimits();
    void OnHostData(LPARAM lParam, size_t length);
    void OnUploadButton();

    bool m_bRegistered = false;
    std::vector<BOOL> m_SavedEnabled;  // the controls an upload locked, as they were
};
