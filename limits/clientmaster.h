// The client master (dialog 163, CClientMasterUpdt) and the debarred-client master (dialog 213,
// CDebarredClient): one modal dialog that searches, adds, modifies and deletes the clients of
// one market's trading member in the common local database, saves them to a fixed-column text
// file and uploads them from a comma-separated one with a ".out" result file beside it. The
// debarred twin adds a symbol to every entry ("ALL" bars every security), keeps name,
// participant and PAN equal across an account's entries and keeps the session's flag that
// tells the order checks to look at the table. Leaving the client master writes the member's
// backup file "CL<member>.dat" and the dialog's folders; the debarred master leaves nothing.
//
// The records live in the database only; PANs reach the list, the files and the database and
// never a log. Every file these dialogs make is readable by the user alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "limits/clientrecord.h"
#include "platform/dialog.h"

class CGEdit;

// The status texts.
inline constexpr const char* kClmNoRecords = "No records found.";
inline constexpr const char* kClmAccountWord = "Account Number cannot be ACCOUNT";
inline constexpr const char* kClmParticipantInvalid = " Participant is Invalid.";
inline constexpr const char* kClmSymbolInvalid = " Symbol is Invalid.";
inline constexpr const char* kClmIncomplete = "Enter Complete Details";
inline constexpr const char* kClmPanMandatory = "PAN is Mandatory";
inline constexpr const char* kClmInvalidPanId = "Invalid PAN ID";
inline constexpr const char* kClmInvalidPan = "Invalid PAN";
inline constexpr const char* kClmInvalidName = "Invalid Client Name";
inline constexpr const char* kClmEnterName = " Enter The Name   ";
inline constexpr const char* kClmAccountExists = " Account No. Already Exists ";
inline constexpr const char* kClmSymbolExists = " Account No. with the entered Symbol Already Exists ";
inline constexpr const char* kClmSameParticipant = "Enter the participant same as existing for the acc no.";
inline constexpr const char* kClmSameName = "Enter the Client name same as existing for the acc no.";
inline constexpr const char* kClmSamePan = "Enter the PAN same as existing for the acc no.";
inline constexpr const char* kClmAdded = " Add Successful ";
inline constexpr const char* kClmModifyStart = " Modify Client Details";
inline constexpr const char* kClmUnchanged = " Data Has Not Changed ";
inline constexpr const char* kClmModified = " Client Modified Successfully ";
inline constexpr const char* kClmModifyQuestion = "Do you want to Modify the selected Client ?";
inline constexpr const char* kClmDeleteQuestion = "Do you want to permanently delete the selected client/s ?";
inline constexpr const char* kClmDeleted = " Delete Successful ";
inline constexpr const char* kClmNothingToSelect = "No records to select ";
inline constexpr const char* kClmSaved = " Client details saved in file successfully ";
inline constexpr const char* kClmNotSaved = "File not saved ";
inline constexpr const char* kClmNoSuchFile = "File does not exist ";
inline constexpr const char* kClmEnterFileName = " Enter the file name.";
inline constexpr const char* kClmCannotOpenName = " Could not open the given file name.";
inline constexpr const char* kClmUploading = "Uploading Client Info ....";
inline constexpr const char* kClmBlankFile = "Blank file cannot be uploaded";
inline constexpr const char* kClmBackupFailed = "Can't Create Client Detail Backup File";
// Failures the dialog reports where it used to stay silent.
inline constexpr const char* kClmLockRefused = " Client master is busy: nothing was changed ";
inline constexpr const char* kClmStoreFailed = " Client master could not be written: nothing was changed ";
inline constexpr const char* kClmReadFailed = " Client master could not be read ";

class CClientMasterDlg : public CDialog {
public:
    // The market: only CO logged on 1, only CM 0, both the session's current market.
    CClientMasterDlg(bool debarred, CWidgetWnd* parent);
    ~CClientMasterDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnCancel() override;
    void OnOK() override {}
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    int Market() const { return m_nMarket; }
    bool IsDebarred() const { return m_bDebarred; }
    bool ModificationPending() const { return !m_bFirstPress; }
    const std::string& SaveFolder() const { return m_strSaveFolder; }
    const std::string& UploadFolder() const { return m_strUploadFolder; }
    // The backup file of the member of market (its local path); empty when the member id is not
    // letters and digits (at most 5), so that no text from the host can steer the path.
    static std::string BackupPath(int market);

    void OnSearchButton();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnSelectAll();
    void OnSave();
    void OnBrowse();
    void OnUpload();
    void OnMarketChange();
    void OnExit();

protected:
    int m_nPresetMarket = -1;
    std::string m_strPresetAccount;

private:
    using ROW = CLIENT_ROW;
    std::vector<int> FieldIds() const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text) { SetDlgItemText(id, text); }
    void Enable(int id, bool on);
    bool Enabled(int id) const;
    void Focus(int id);
    void SetStatus(const std::string& text);
    // The status and the focus of a refused action.
    void Refuse(const std::string& text, int focusId);
    void FilterEdit(int id);
    // Sets an edit's text under its filter's guard.
    void SetUnfiltered(int id, const std::string& text);
    void OnFieldFocus(int id);
    void OnListSelection(bool assumeSelected);
    // Fills the list: a new search remembers the account, name and symbol edits as criteria, a
    // repeated one takes them only where the edit is empty.
    void Search(bool newSearch);
    std::vector<ROW> ReadMember(int* result) const;
    std::vector<ROW> Query(const std::string& account, const std::string& name, const std::string& participant,
                           const std::string& pan, const std::string& symbol, int* result) const;
    void ShowRows(const std::vector<ROW>& rows);
    ROW RowAt(int index) const;
    std::vector<int> SelectedRows() const;
    void SelectRow(int index);
    void ClearEdits();
    void LeaveModification(int focusId);
    // The browsing buttons after a modification: on, or off while one is pending.
    void EnableBrowsing(bool on);
    std::string MemberId() const;
    int32_t UserId() const;
    // The field edits as a row: upper case, as stored.
    ROW EditsRow() const;
    int AddChecks(const ROW& r);
    int StoreFailure(int result);
    // One upload line: 0 stored, else the code written for it.
    int UploadLine(const std::string& line);
    int UploadCode(int cm, int co) const { return m_nMarket == 0 ? cm : co; }
    void Close();
    void WriteBackup();

    bool m_bDebarred;
    int m_nMarket = 1;
    std::string m_strSaveFolder;
    std::string m_strUploadFolder;
    std::string m_strCritAccount, m_strCritName, m_strCritSymbol;
    bool m_bFirstPress = true;
    bool m_bModifying = false;
    int m_nModifyRow = -1;
    std::vector<int> m_FilteringNow;  // the edits whose filter is rewriting them
    std::vector<std::unique_ptr<CGEdit>> m_Edits;  // the field edits, subclassed
    bool m_bClosed = false;
};

// Command 32808 and the order windows' add-account question.
class CClientMasterUpdt : public CClientMasterDlg {
public:
    explicit CClientMasterUpdt(CWidgetWnd* parent = nullptr) : CClientMasterDlg(false, parent) {}
    // Before DoModal: the dialog opens on market with the account in its account edit.
    int PresetAccount(int market, const std::string& account);
};

// Command 32859.
class CDebarredClient : public CClientMasterDlg {
public:
    explicit CDebarredClient(CWidgetWnd* parent = nullptr) : CClientMasterDlg(true, parent) {}
};
