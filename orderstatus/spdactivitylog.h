// The spread activity log: every stored activity of the user's two-leg spread orders on one pair
// of contracts, read from the local database only (no host request).
//
// CSpdAL is the common inquiry window's helper of kind 8: given the two legs it opens (or reuses)
// the window of type 39 and sends it the selection. CSpdActivityLog is that window: a header grid
// with the legs, a body grid of at least seven rows, and a filter ("ALL", "PRO", "CLIENT A/C" with
// an account, "ALL CLIENTS") that narrows the rows. The right-button menu copies the visible rows,
// and exports and prints every row of both grids. GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "inquiry/primaryinquiry.h"
#include "ldb/storekeys.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGridCtrl;
struct GRIDNOTIFY;

class CSpdAL : public CSpreadWindowInquiry {
public:
    // Opens the window with the two legs (size 188); false after "Cannot display more tasks.".
    int StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) override;
};

enum SalGridId : UINT { kSalHeaderGrid = 1, kSalBodyGrid = 2 };
enum SalField : int { kSalFilterField = 0, kSalAccountField = 1 };
inline constexpr int kSalBodyColumns = 12;
inline constexpr int kSalHeaderColumns = 13;
inline constexpr int kSalMinRows = 7;

enum SalCommand : UINT {
    kSalCmdConfig = 23901,
    kSalCmdHeader = 23902,
    kSalCmdCaption = 23903,
    kSalCmdPreview = 23904,
    kSalCmdPrint = 23905,
    kSalCmdExport = 23906,
    kSalCmdCopy = 23907,
};

class CSpdActivityLog : public CMDIChildView, public IColourBlockWindow {
public:
    CSpdActivityLog();
    ~CSpdActivityLog() override;

    // Makes the class known to the factory and the helper of kind 8 to the common inquiry window.
    static void Register();

    // The search key of a two-leg selection.
    static ldb_spd_key_legpair KeyOf(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2);
    // The 12 cells of a row; filtered: the filtered fill's three differences.
    std::array<std::string, kSalBodyColumns> RowCells(const ldb_spd_order_info& row, bool filtered) const;

    // ---- the view operations ----
    // lParam: the two legs (INQUIRY_CONTRACT[2]); 0 shows the window as it was.
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    int GetNumericId() override;
    void HideView() override;
    // A click in the log activates it as it stands: the base would hide a frame the dealer opened.
    void OnActivatePane(int) override {}
    void OnDefaultAction() override;
    void OnSelectionChange(UINT id) override;
    bool HandlesCommand(UINT id) const override { return id >= kSalCmdConfig && id <= kSalCmdCopy; }
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- the outputs ----
    std::vector<std::string> CopyLines() const;
    std::vector<std::string> ExportLines(const std::string& separator) const;
    std::vector<std::string> PrintLines() const;

    // ---- state the tests read ----
    CGridCtrl* Grid(UINT id) const;
    std::string FieldText(int field) const;
    std::string CaptionText() const;
    int GetPrecision() const { return m_nPrecision; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Show(const INQUIRY_CONTRACT* legs);
    void FillBody(bool filtered);
    void ApplyAlignments();
    void FillHeaderGrid(const INQUIRY_CONTRACT* legs);
    void ReadLegsFromHeader(INQUIRY_CONTRACT* legs) const;
    BOOL OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result);
    void ShowContextMenu();
    void OnMenuCommand(UINT id);
    void ApplyColours();
    void SetCaption();
    void AddHeaderTips();

    COLOR_SPD_ACTIVITY_LOG m_Colours;
    std::array<std::unique_ptr<CGridCtrl>, 3> m_Grids;
    std::array<int, kSalBodyColumns> m_Widths{};
    int m_nPrecision = 2;
    CFont m_GridFont;
};
