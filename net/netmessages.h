// Window messages, socket events and ids of the host channels. The messages that the helper object
// and the session send too (the message text, the sign-off reset, the thread windows' commands)
// are core/utility.h's.
#pragma once

#include "core/utility.h"
#include "platform/wintypes.h"

// Channel windows and the windows they report to.
inline constexpr UINT WM_LOGON_COMPLETE = WM_USER + 202;
inline constexpr UINT WM_DRAIN_REROUTE_QUEUE = WM_USER + 208;
// lParam of the message server's WM_DRAIN_REROUTE_QUEUE at the end of the message download; its
// wParam is the queue session the download began in, as for the channel's own drain steps.
inline constexpr LPARAM kDrainAfterDownload = 1;
// End of the message-area download, to the first windows of types 64 and 65.
inline constexpr UINT WM_DOWNLOAD_COMPLETE = WM_USER + 269;
inline constexpr UINT WM_CHANNEL_READY = WM_USER + 209;
inline constexpr UINT WM_X25_COMPLETION = WM_USER + 218;
inline constexpr UINT WM_CONNECTION_LOST = WM_USER + 219;
inline constexpr UINT WM_BROADCAST_DATA = WM_USER + 220;
// End of a report download (the X.25 report circuit cleared), to the report window.
inline constexpr UINT WM_REPORT_EVENT = WM_USER + 251;
inline constexpr UINT WM_INTERACTIVE_LOST = WM_USER + 261;
inline constexpr UINT WM_SOCKET_EVENT = WM_USER + 267;

// Asynchronous socket events (lParam = event | error << 16).
inline constexpr int FD_READ = 0x01;
inline constexpr int FD_WRITE = 0x02;
inline constexpr int FD_CONNECT = 0x10;
inline constexpr int FD_CLOSE = 0x20;

// Socket error numbers as the terminal reports them.
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;

// Window-type ids the channels address.
inline constexpr int kWtMainFrame = 0;
inline constexpr int kWtMessageServer = 19;
inline constexpr int kWtReportWindow = 42;

// Market names in the channels' texts: "CO" for market 1, nothing for market 0.
inline const char* ChannelMarketName(int market) { return market == 1 ? "CO" : ""; }
