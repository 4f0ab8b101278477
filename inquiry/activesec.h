// The active security list: a modeless sheet "Active Security List" (window type 32) with one page,
// "CO", listing the derivatives market's most active contracts as the host reports them (request
// 1070, answers 1071). One sheet for the run, kept in the session's dialog table; Ctrl+S shows it
// (and builds it, which sends the first request); Refresh asks again; Print previews the list;
// Cancel destroys it, so the next Ctrl+S builds a new one.
#pragma once

#include <cstdint>
#include <string>

#include <memory>

#include "platform/dialog.h"
#include "resources/resources.h"

// Where the session keeps the sheet (its page is resources::IDD_FO_ACTIVE_SEC).
inline constexpr int kKeptActiveSecurities = 19;

class CListCtrl;

class CFOActiveSec : public CPropertyPage {
public:
    CFOActiveSec();

    BOOL OnInitDialog() override;
    // Sends 1070 unless one is outstanding; 1 sent. A post refused changes nothing.
    int SendRequest();
    // Rows from a 1071: the first message after a request replaces the list, later ones append.
    void FillList(const uint8_t* msg, size_t length);
    // An answer with an error code: nothing pending, the buttons back, the host's text shown.
    void ShowHostError(const std::string& text);
    void EnableSheetButtons(bool enable);
    void SetStatusText(const std::string& text);
    CListCtrl* List() const;
    int32_t m_bRequestPending = 0;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

private:
    std::unique_ptr<CBrush> m_pBrush;
};

class CActiveSec : public CPropertySheet {
public:
    CActiveSec(const std::string& caption, CWidgetWnd* parent, UINT selectPage);
    ~CActiveSec() override;

    // The shell's Ctrl+S target.
    static void Install();
    // 1 when the sheet's window exists and was asked to show itself.
    static int ShowActiveSecurityList();
    static CActiveSec* Kept();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    CFOActiveSec* Page() const { return m_pPage.get(); }
    // The print view's lines of the list.
    void Print();

protected:
    void PostNcDestroy() override;

private:
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CFOActiveSec> m_pPage;
    bool m_bRegistered = false;
};
