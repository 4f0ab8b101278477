// The list of every code's collateral set limit (5318, answered by one or more 5319), opened
// modally from the collateral page: sorted by any column, printed, and exported to a CSV file.
// Window type 66 while it exists. The sort directions are kept for the run of the program; the
// code column's is reset when a view closes.
#pragma once

#include <string>
#include <vector>

#include "limits/collaterallimit.h"
#include "platform/dialog.h"

class CCollateralLimitView : public CDialog {
public:
    explicit CCollateralLimitView(CWidgetWnd* parent = nullptr);
    ~CCollateralLimitView() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const std::vector<COLL_LIMIT_VIEW_INFO>& Rows() const { return m_Rows; }
    // The export written to path: false (and the status line says so) when it could not be.
    bool ExportToCsv(const std::string& path);

protected:
    void OnDestroy() override;

private:
    void ReadViewAnswer(const uint8_t* msg, size_t length);
    void SortBy(int column);
    void ShowRows();
    void OnExport();
    void OnPrint();

    std::vector<COLL_LIMIT_VIEW_INFO> m_Rows;
    bool m_bRegistered = false;
};
