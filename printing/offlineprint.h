// The "Offline Print" dialog: slips printed after the fact from the rows the local database keeps
// of the dealer's orders, trades, spread orders, give-up trades and exercise requests. The run
// picks a kind, the print types, a number range and the format, and posts each row to the print
// window; its choices are kept in the registry value "Offline Print" of the run's market.
#pragma once

#include <string>

#include "platform/dialog.h"

// Modeless, one at a time (gApp.m_pOfflinePrintDlg); it deletes itself when its window goes.
class COTOfflinePrint : public CDialog {
public:
    explicit COTOfflinePrint(CWidgetWnd* parent = nullptr);
    // The target of command 32815 (Ctrl+F): makes the dialog once, shows it.
    static void Install();
    static bool Open(CWidgetWnd* parent);

    void FillNumberRange(int market, int kind);
    void FillGiveUpRange();
    void RefillGiveUpRange(int listId);
    void PrintGiveUpSlips(int approved, int rejected);
    void LoadOfflinePrintSettings();
    void SaveOfflinePrintSettings();
    void ReadPrintTypeFlags();
    void UpdateStartButton();

    std::string m_strFromNumber;
    std::string m_strToNumber;
    int m_bConfirmation = 0;
    int m_bCancellation = 0;
    int m_bModification = 0;
    int m_bRejection = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool Checked(int id) const;
    void Enable(int id, bool on);
    int Market() const;
    // The first checked of Order, Trade, Spread, Give Up, Exercise (1 to 5); 0 when none is.
    int Kind() const;
    void ChooseKind(int id);
    // A refusal of Start: the box, the focus on control id.
    void Refuse(const std::string& text, int focusId);
    // The selected entry's text of a list; false when none is selected.
    bool SelectedText(int listId, std::string& out) const;
};
