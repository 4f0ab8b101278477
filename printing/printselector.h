// The report printing question: whether the exchange's downloaded interactive or broadcast reports
// print, and whether that answer is kept for later sessions. The dialog only collects the two
// answers; the report object that asks decides what they do.
//
// How a report object asks (one selector made with no parent and kept for the object's life):
//     m_selector.m_strPrompt = kInteractiveReportsPrompt;  // or kBroadcastReportsPrompt
//     m_selector.DoModal();                                 // its result tells nothing
//     const int print = m_selector.GetPrintAnswer();        // 1 "&Yes", 0 "&No"
//     const int keep = m_selector.GetSaveChoice();          // 1 when "Save" was checked
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dialog.h"

class CButton;

inline constexpr const char* kInteractiveReportsPrompt = "Do you want to print Interactive Reports ?";
inline constexpr const char* kBroadcastReportsPrompt = "Do you want to print Broadcast Reports ?";

// Modal, on template 170; the dealer leaves it only by "&Yes" (also Enter) or "&No": Escape is
// swallowed and the frame has no close button.
class CPrintSelector : public CDialog {
public:
    explicit CPrintSelector(CWidgetWnd* parent = nullptr);

    // 1 after "&Yes", 0 after "&No"; 0 after a showing that ended otherwise.
    int32_t GetPrintAnswer() const { return m_Answer[1]; }
    // The "Save" box's state when "&Yes" or "&No" ended the showing; 0 otherwise.
    int32_t GetSaveChoice() const { return m_Answer[0]; }

    // The question shown; set before each showing.
    std::string m_strPrompt;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    void Answer(int32_t print);

    // The save choice, then the print answer.
    std::array<int32_t, 2> m_Answer{};
    CButton* m_pSaveBox = nullptr;
};
