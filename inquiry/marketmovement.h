// CMarketMovement: the modal dialog that shows how one contract traded during the day, interval
// by interval. The dealer names the contract, Search asks the host (1100) and the answers (1101,
// routed to window type 35 while the dialog is open) fill the list and the day's values; the
// result prints through the print view and saves as a text report. The CM (market 0) and CO
// (market 1) markets have twin request, answer and report layouts; the token found by the last
// search chooses them (below 1001 the CM ones).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"

// The 1101 answer's head and record offsets, by market.
namespace movement_wire {
inline constexpr size_t kRecordCount = 48;
inline constexpr size_t kStartTime = 50;
inline constexpr size_t kIntervalMinutes = 54;
inline constexpr size_t kOpenPrice = 56;
inline constexpr size_t kLastPrice = 60;
inline constexpr size_t kOpeningOI = 64;  // CO
inline constexpr size_t kHighOI = 68;
inline constexpr size_t kLowOI = 72;
inline constexpr size_t kFirstRecord = 76;
inline constexpr size_t kRecordSizeCM = 50;
inline constexpr size_t kRecordSizeCO = 54;
inline constexpr int kRecordsCM = 8;
inline constexpr int kRecordsCO = 7;
inline constexpr size_t kErrorTextCM = 52;
inline constexpr size_t kErrorTextCO = 54;
inline constexpr size_t kErrorTextLength = 128;
inline constexpr int kRequestLengthCM = 54;
inline constexpr int kRequestLengthCO = 46;
}  // namespace movement_wire

class CMarketMovement : public CDialogTemplate {
public:
    explicit CMarketMovement(CWidgetWnd* parent = nullptr);
    ~CMarketMovement() override;

    // Installs the target of command 7003 (Shift+F10).
    static void Install();
    // The dialog open now, null when none.
    static CMarketMovement* Open();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    void OnSearch();
    void OnPrint();
    void OnSave();
    // Writes the report of the shown result to path; false when the file cannot be opened.
    bool WriteReport(const std::string& path) const;
    // The header lines of the print-out.
    std::vector<std::string> PrintHeaderLines() const;

    bool IsPending() const { return m_bPending != 0; }
    int32_t FoundToken() const { return m_nToken; }

private:
    // -2 not found, 1 a CM contract, 2 a CO contract, 3 a suspended CO contract.
    int FindContract();
    // 1 to proceed; else the status is shown with a beep.
    int CheckContract(int found);
    void SendRequest();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void ShowAnswerCM(const uint8_t* msg, size_t length);
    void ShowAnswerCO(const uint8_t* msg, size_t length);
    void ShowHostError(const uint8_t* msg, size_t length, size_t at);
    void SetColumns(bool co);
    void SetUpLayout(bool co, bool keepContract);
    void FillFromContractCM(const CONTRACT_SELECTION& c);
    // Contract fields, list and buttons on or off together.
    void EnableSearchControls(bool on);
    void Enable(int id, bool on);
    void SetText(int id, const std::string& text);
    std::string Text(int id, size_t limit = 30) const;
    void Status(UINT stringId);
    // Inserts a row keeping the list in ascending order of its first column.
    void InsertRow(const std::vector<std::string>& cells);
    void OnSelChangeMarketTypeMM();

    int m_bPending = 0;
    int32_t m_nToken = 0;
    bool m_bRegistered = false;
};
