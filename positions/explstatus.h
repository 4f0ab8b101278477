// CExPlStatus: the exercise sheet's first page. The dealer chooses a contract and search criteria
// and lists the outstanding requests or their activity log, from the requests this terminal
// stored or from the host page by page (1782/1784), as the user's rights decide per search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/proppagetemplate.h"
#include "ldb/records.h"
#include "ldb/userkeys.h"
#include "positions/explentry.h"
#include "positions/explhosthelperfo.h"

class CExPlDlg;
class CComboBox;

// Control ids of the status page (dialog 197).
namespace explstatusctl {
inline constexpr int kEx = 1090;
inline constexpr int kPl = 1091;
inline constexpr int kOutstanding = 1092;
inline constexpr int kActivityLog = 1093;
inline constexpr int kNumber = 1094;
inline constexpr int kUser = 1095;
inline constexpr int kBranch = 1096;
inline constexpr int kCMId = 1097;
inline constexpr int kTMId = 1098;
inline constexpr int kOwner = 1099;
inline constexpr int kAccount = 1100;
inline constexpr int kClosePrice = 1101;
inline constexpr int kList = 1102;
inline constexpr int kPrint = 1103;
inline constexpr int kCMIdLabel = 1104;
inline constexpr int kBranchLabel = 1109;
inline constexpr int kUserLabel = 1110;
inline constexpr int kFetch = 1111;
inline constexpr int kAdd = 1018;
inline constexpr int kExit = 1135;
inline constexpr int kTotal = 1131;
inline constexpr int kMessage = 1132;
}  // namespace explstatusctl

// Where a list line comes from: its entered-by and state columns read differently.
enum class ExPlRowSource { Database, Host };

// The list line of a row (at most 150 characters), as the page shows and prints it.
std::string BuildExPlListLine(const EXPL_DISPLAY_ROW& row, ExPlRowSource source, bool activityLog,
                              const EXPL_ENTRY_DATA& selection);

// The sheet's range operation over a page's control list: from the first id's place to the last
// id's (last 0: the first alone; both 0: the whole list).
void EnableExPlControlRange(CDialog& page, const std::vector<int>& controls, int first, int last, bool enable);
// "ACCOUNT", then the client accounts of the local database; the first selected.
void FillExPlAccountCombo(CComboBox& combo);
// An account field keeps letters and digits only: anything else typed vanishes with a beep and
// the caret stays where it was.
void FilterExPlAccountText(CComboBox& combo);

class CExPlStatus : public CPropPageTemplate, public IExPlStatus {
public:
    explicit CExPlStatus(CExPlDlg* sheet);
    ~CExPlStatus() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    // The wizard's Next is "&Fetch" and stays on the page.
    LRESULT OnWizardNext() override;

    // A row of a host page, or of the stored record just kept.
    void AddDisplayRow(const EXPL_DISPLAY_ROW& row, ExPlRowSource source);
    // 1 for an option contract (its fields open, "&Fetch" on).
    int ShowContract(const EXPL_ENTRY_DATA& selection);
    // The contract again when the sheet comes back from the entry page.
    void RefreshContract();
    // The range operation over the page's control list.
    void EnableRange(int first, int last, bool enable);
    void ShowMessage(const std::string& text, int focus = 0);

    // The database's candidates of a local search.
    void AddRowByAccount(const ldb_expl_info& rec) override;
    void AddRowAllPro(const ldb_expl_info& rec) override;
    void AddRowAllProCli(const ldb_expl_info& rec) override;
    int AddRowByExPlNumber(const ldb_expl_info& rec, bool first) override;

    // The list's lines and the hidden parts of host-listed outstanding requests, in list order.
    std::vector<std::string> Lines() const;
    const std::vector<std::string>& HiddenParts() const { return m_HiddenParts; }
    bool FromDatabase() const { return m_bFromDatabase != 0; }
    const std::string& CurrentLine() const { return m_strCurrentLine; }

private:
    enum class LocalSearch { ByNumber, ByOwner, ByAccount, All };

    void InitialiseFromContract(bool optionContract);
    void ShowClosingPrice();
    void EnableIdFieldsByUserType();
    void ShowIdFieldsByMemberType();
    void FillAccountCombo();
    void FillOwnerChoices();
    void ReadSearchFields();
    bool ValidateSearch();
    bool AsksLocalDatabase() const;
    void OnFetch();
    void SearchDatabase();
    void KeepStoredRecord(const ldb_expl_info& rec, LocalSearch search);
    void OnHostData(WPARAM wParam, LPARAM lParam);
    void OnAdd();
    void OnPrint();
    void OnDoubleClick();
    void OnOwnerChanged();
    void OnInstrumentChanged();
    void ClearList();
    void FilterAccountText();
    CListCtrl* List() const;

    CExPlDlg* m_pSheet;
    std::vector<int> m_Controls;
    int m_nFocus = 0;
    std::string m_strMessage;
    int m_bFromDatabase = 1;
    double m_dTotal = 0;
    std::string m_strCurrentLine;
    ldb_expl_info m_CurrentRecord{};
    std::vector<std::string> m_HiddenParts;
    bool m_bRegistered = false;
    bool m_bSearchFirst = true;
    std::vector<ldb_expl_info> m_Superseded;
};
