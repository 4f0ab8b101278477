// CAboutDlg: the about box the main frame's About command shows, on dialog template 150. The
// version line stands three times, one of them visible.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "platform/gdi.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWidgetWnd* parent = nullptr);

    // "ZORT-CO Version\t\t - " and the session's version text.
    static std::string VersionLine();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The texts the about box shows.
    static constexpr const char* kProductLine = "ZORT-CO Trading Terminal";
    static constexpr const char* kRightsLine = "All rights reserved.";
    static constexpr const char* kLegalNotice =
        "This program is protected by copyright law. Unauthorised reproduction or distribution of this "
        "program, or of any part of it, may result in civil and criminal penalties.";
    static constexpr const char* kLicensee = "Trading Member\nMember's office address\nCity, PIN";
    static constexpr const char* kSupportText =
        "For technical support, please contact the terminal support desk of your trading member.";

private:
    CFont m_smallFont;
    CFont m_boldFont;
};
