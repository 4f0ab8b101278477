// CReportWnd: the hidden report window (window type 42) of the report connections. Of its work this
// holds the logon of a market's report connection: the logon window's start record becomes the
// report request 1900 on that market's report connection, and the host's answer 1901 goes back
// to the logon window.
#pragma once

#include <array>
#include <cstdint>

#include "session/reportstart.h"
#include "shell/mdichildview.h"

// The report request 1900 and the lengths of its answer 1901 the logon window is given.
inline constexpr int kReportRequestLength = 278;
inline constexpr int kReportReplyLengthCM = 210;
inline constexpr int kReportReplyLengthCO = 278;

// Request 1900 of a start record: header in host order (code, length), the body's user id
// big-endian, password (8 blanks when empty), member id and the market's local address
// blank-padded. The password travels in the host's format, as the report connection takes it.
std::array<uint8_t, kReportRequestLength> BuildReportRequest(const REPORT_START_RECORD& start);

class CReportWnd : public CMDIChildView {
public:
    CReportWnd();

    // The factory's view class of window type 42 ("CReportWnd").
    static void Register();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnReportStart(LPARAM lParam);
    LRESULT OnReportMessage(WPARAM wParam, LPARAM lParam);
};
