// CReportReprintDialog: "Report Reprint Selector" (dialog 178), opened with Ctrl+R. It lists the
// latest market statistics and spread market statistics reports of the current market with their
// copies and last download, lets the user change a report's copies (kept in the request file at
// Exit, close or a market change) and prints the published copy again that many times.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "reports/rrqdata.h"

class COTPrintHelper;

class CReportReprintDialog : public CDialog {
public:
    explicit CReportReprintDialog(CWidgetWnd* parent = nullptr);
    ~CReportReprintDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

    void PopulateReportList();
    void OnListClick();
    void OnListKeyDown(UINT key);
    void OnMarketChange();
    void OnChangeCopies();
    void OnReprint();
    void OnExit();
    // The row's published copy: false with "File for Printing Not Found" when it is missing.
    bool BuildReprintFileName(int row, std::string& path);
    // Prints a report file copies times through its spool copy beside it.
    void ReprintReportFile(const std::string& path, int copies);

    int16_t CurrentMarket() const { return m_nCurrentMarket; }
    CRRQData* Data(int market) const { return market == 0 || market == 1 ? m_pData[market].get() : nullptr; }

    int m_nCopies = 0;

private:
    void SelectRow(int row, bool click);
    void EnableCommands(bool on);
    void ShowStatus(const std::string& text);
    std::string RowTitle(int row) const;
    void SaveCurrent();

    std::unique_ptr<CRRQData> m_pData[2];
    std::unique_ptr<COTPrintHelper> m_pPrinter;
    int16_t m_nSelectedRow = -1;
    int16_t m_nCurrentMarket = -1;
};
