// The portfolio monitor: the dealer's positions of the derivatives market per contract with
// values, mark to market, costs, profit or loss and option figures, their totals, the end-of-day
// file and its upload, the square-off file, and the scenario builder below. A modal dialog on the
// user-interface thread; while open it is the window of type 75, to which the host's net-position
// pages (1772) are routed. All figures come from its position builder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/zplistctrl.h"
#include "platform/dialog.h"
#include "positions/portfoliobuilder.h"

class CGEdit;
class CComboBox;

namespace pmctl {
inline constexpr int kTmCode = 1213, kBranch = 1254, kUser = 1255, kDomesticRate = 1244, kForeignRate = 1245;
inline constexpr int kParticipant = 1258, kProCli = 1256, kAccount = 1257, kSpotFuture = 1242, kModel = 1243;
inline constexpr int kFutureExpiry = 1248, kCumulative = 1246, kToday = 1247, kSetCharges = 1259, kGet = 1253;
inline constexpr int kGenerateFile = 4, kSave = 3, kUpload = 1249, kSelectAll = 1087, kClearAll = 1251;
inline constexpr int kRefresh = 1252, kExit = 2, kShowHide = 5, kAddContracts = 6, kDay = 1166, kIoc = 1250;
inline constexpr int kAccountLabel = 1235, kStatus = 1282, kScenarioGroup = 1236;
inline constexpr int kPositions = 1260, kScenario = 1261;
// Totals: buy quantity, buy value, sell quantity, sell value, net quantity, net value, mark to
// market, transaction cost, profit or loss.
inline constexpr int kPositionTotals[9] = {1263, 1265, 1264, 1262, 1267, 1266, 1268, 1270, 1269};
inline constexpr int kScenarioTotals[9] = {1271, 1274, 1273, 1272, 1276, 1275, 1277, 1279, 1278};
// Each total's title, in the same order, and the row's "TOTAL".
inline constexpr int kPositionTotalTitles[9] = {1285, 1286, 1287, 1288, 1289, 1290, 1291, 1292, 1293};
inline constexpr int kScenarioTotalTitles[9] = {1294, 1295, 1296, 1297, 1298, 1299, 1300, 1301, 1302};
inline constexpr int kPositionTotalLabel = 1283, kScenarioTotalLabel = 1284;
// The positions list's column of each total; the scenario list's lie one to the left.
inline constexpr int kTotalColumns[9] = {6, 8, 9, 11, 12, 13, 14, 15, 16};
}  // namespace pmctl

// A position row's item data: its colour (first, as the list reads it) and token.
struct PM_ROW_DATA {
    COLORREF colour = 0;
    int32_t token = 0;
};

class CPortfolioMonitorDlg : public CDialog {
public:
    explicit CPortfolioMonitorDlg(CWidgetWnd* parent = nullptr);
    ~CPortfolioMonitorDlg() override;

    // The shell's command 32877 runs the dialog.
    static void Install();
    // "S&et Charges" runs the transaction-cost dialog the calculators install; none: disabled.
    static void SetChargesRunner(std::function<void(CWidgetWnd*)> run);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The lists have their columns' places only once shown: the totals go under them then.
    void OnShowWindow(BOOL show, UINT status) override;

    void LoadAndShow();
    void ShowTotals(bool scenario);
    // Each total with its title under the part of its column in view, hidden where that part has
    // no room for them; the list's "TOTAL" under the contract's columns.
    void PlaceTotals(bool scenario);
    CZPListCtrl& Positions() { return m_positions; }
    CZPListCtrl& Scenario() { return m_scenario; }
    CPortfolioPositionBuilder& Builder() { return m_builder; }

    // The run-wide settings: the builder's shown flag and each column's sort direction.
    static int& ScenarioShown();
    static void ResetRunSettings();

private:
    void InitListColumns();
    void RestoreColumnWidths(CListCtrl& list, const std::string& widths);
    void InitFields();
    void FillCombos();
    void AddParticipantChoice();
    void InitDomesticRate();
    ST_PM_FILTER BuildFilter() const;
    int16_t Model() const;
    int32_t DomesticRate() const;
    std::string UnderlyingChoice() const;
    void ShowPositionRow(const ST_NET_POS_DATA& row);
    static std::vector<std::string> RowCells(const ST_NET_POS_DATA& row);
    ST_NET_POS_DATA ReadPositionRow(CListCtrl& list, int item, int first) const;
    void ClearPositions();
    void EnableSquareOffControls(bool enable);
    void OnProCliChanged();
    void OnSpotFutureChanged();
    void OnHostData(WPARAM wParam, LPARAM lParam);
    void OnSave();
    void OnUpload();
    void OnGenerateFile();
    void OnExit();
    void OnSelectAll();
    void OnClearAll();
    void SortColumn(bool scenario, int column);
    void OnPositionItemChanged(const NMLISTVIEW& change);
    void AddToScenario(int item);
    void RemoveFromScenario(int item);
    void ShowForeignRate();
    void EditScenarioRow();
    void OnAddContracts();
    void CompleteAddedContract(ST_NET_POS_DATA& row);
    void ShowScenarioNumbers(int item, const ST_NET_POS_DATA& row);
    void ApplyScenarioBuilderVisibility();
    void SetStatus(const std::string& text);
    std::string Text(int id) const;
    void Enable(int id, bool on);
    void Show(int id, bool on);
    int32_t AssetRateOfSymbol(const std::string& symbol) const;
    static int CompareRows(LPARAM a, LPARAM b, LPARAM context);

    CPortfolioPositionBuilder m_builder;
    CZPListCtrl m_positions;
    CZPListCtrl m_scenario;
    std::vector<std::unique_ptr<CGEdit>> m_edits;
    std::string m_strUserFolder;
    std::vector<std::unique_ptr<PM_ROW_DATA>> m_rowData;
    // The sort keys of each row's contract, by token: the rows' own values.
    std::map<int32_t, ST_NET_POS_DATA> m_rowKeys;
    bool m_bRegistered = false;
    bool m_bFilling = false;
};
