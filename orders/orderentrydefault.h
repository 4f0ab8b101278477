// COrderEntryDefault: the modal dialog 165 "Order Entry Default". Per market (0 "CM", 1 "CO") it
// edits what the order window puts into a new order (the 54-byte order-defaults record, stored as
// record 10014 of the market's local database) and the session's order-entry options; Save keeps
// them in the session, the database and the user's registry values, which the next logon reads
// back. Leaving the dialog writes a backup copy of the market's stored record to a file.
//
// It runs on the user-interface thread; command 32809 opens it through its installed target.
#pragma once

#include <cstdint>
#include <string>

#include "ldb/records.h"
#include "platform/dialog.h"

// The status line's texts.
inline constexpr const char* kOedNoChanges = "No changes to save";
inline constexpr const char* kOedStored = " Default Values Stored  ";
inline constexpr const char* kOedEnterCurrencyQty = "Please Enter Qty for Currency Combination";
inline constexpr const char* kOedInvalidCurrencyQty = "Please Enter Valid Qty for Currency Combination";
inline constexpr const char* kOedInvalidPan = "Invalid PAN ID";
inline constexpr const char* kOedEnterDefaultQty = "Please Enter Default Qty";
inline constexpr const char* kOedInvalidDefaultQty = "Please Enter Valid Default Qty";
inline constexpr const char* kOedUnknownClient = " Client is not in databse.Add through Client Master ";
inline constexpr const char* kOedBackupFailed = "Can't Create Order Entry Default Detail Backup File";

class COrderEntryDefault : public CDialog {
public:
    explicit COrderEntryDefault(CWidgetWnd* parent = nullptr);

    // Makes the dialog the target of command 32809 (start-up).
    static void Install();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void OnOK() override;

    void OnSave();
    void OnExit();
    int Market() const { return m_nMarket; }
    // The backup file of the market's user: "<folder of kind 7>\defaultord<user>.dat".
    static std::string BackupPath(int market);

private:
    void FillForMarket();
    void ApplyEnabling();
    void OnProClientChanged();
    void OnQuantityModeChanged();
    // Removes what the control may not hold (letters and digits; alsoUnderscore for the PAN), with a beep.
    void FilterText(int id, bool alsoUnderscore);
    // Refuses the save: the text on the status line, the field focused.
    void Refuse(const char* text, int focusId);
    void WriteRegistryValues();
    void WriteBackup();
    bool Checked(int id) const;
    void Enable(int id, bool on);
    void Show(int id, bool on);
    std::string ItemText(int id) const;

    int m_nMarket = 1;
};
