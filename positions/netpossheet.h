// The net position window: a modal sheet "Net Position" holding the derivatives market's page
// ("CO", template 176). The sheet is instance 0 of window type 17 for its whole life, so the host's
// net-position answers reach it; the page owns the engine and forwards to it.
#pragma once

#include <memory>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "positions/netposition.h"

class CNetPosPageFO : public CPropertyPage {
public:
    CNetPosPageFO();
    ~CNetPosPageFO() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CNetPositionFO* Engine() const { return m_pEngine.get(); }
    // Set by the refresh, read by printing: the day's own view.
    int m_bDayView = 0;

private:
    std::unique_ptr<CNetPositionFO> m_pEngine;
};

class CNetPosSheet : public CPropertySheet {
public:
    explicit CNetPosSheet(CWidgetWnd* parent = nullptr);
    ~CNetPosSheet() override;

    // The shell's Alt+F6 target: runs the sheet modally.
    static void Install();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // 1 when the commands are the CO page's, else 0 or -1.
    int GetCommandMarket() const;
    CNetPosPageFO* Page() const { return m_pPage.get(); }

private:
    CNetPositionFO* CommandEngine() const;

    std::unique_ptr<CNetPosPageFO> m_pPage;
    CButton m_printButton;
    bool m_bRegistered = false;
};
