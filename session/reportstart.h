// What the logon window and the report window tell each other about the logon of a market's report
// connection: the start of the logon with the user's texts, the status texts and the host's answer.
#pragma once

#include <cstdint>

#include "platform/messages.h"

// To the report window (window type 42): start the report connection's logon; lParam a pool
// node holding a REPORT_START_RECORD, which the report window wipes once it has sent the request
// (posted as a secret node: zeroed on release also when dropped unhandled).
inline constexpr UINT WM_REPORT_START = WM_USER + 249;
// To the logon window: a status text in a pool node (its length in the high word of wParam; a
// low byte 1 first gives the form back).
inline constexpr UINT WM_LOGON_STATUS_TEXT = WM_USER + 252;
// To the logon window: the report connection's logon answer in a pool node (wParam low byte the
// market; 210 bytes for "CM", 278 for "CO").
inline constexpr UINT WM_REPORT_LOGON_REPLY = WM_USER + 253;
// The selector of WM_SEND_TO_HOST that sends on the report connection's address set.
inline constexpr WORD kReportChannelSelector = 1274;
// In the low word of WM_HOST_DATA's wParam: the message came on a report connection, not on the
// market's trading connection.
inline constexpr WORD kReportConnectionMark = 0x8000;

// The texts are blank-padded, without a terminator.
struct REPORT_START_RECORD {
    char szUserId[5];
    char szMemberId[5];
    char szPassword[8];
    int16_t nMarket;
};
static_assert(sizeof(REPORT_START_RECORD) == 20);
