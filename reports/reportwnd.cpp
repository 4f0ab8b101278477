#include "reports/reportwnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "logon/logoncipher.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/appfactory.h"

namespace {

// A blank-padded text of the record (no terminator), up to its first NUL.
std::string RecordText(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void PutText(uint8_t* at, const char* text, size_t length, size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text, std::min(length, width));
}

}  // namespace

std::array<uint8_t, kReportRequestLength> BuildReportRequest(const REPORT_START_RECORD& start) {
    std::array<uint8_t, kReportRequestLength> request{};
    const int16_t code = 1900;
    const int16_t length = kReportRequestLength;
    std::memcpy(request.data() + 10, &code, 2);
    std::memcpy(request.data() + 38, &length, 2);
    const std::string user = RecordText(start.szUserId, sizeof start.szUserId);
    WriteBE32(request.data() + 40, static_cast<uint32_t>(std::atol(user.c_str())));
    PutText(request.data() + 52, start.szPassword, strnlen(start.szPassword, sizeof start.szPassword), 8);
    const std::string member = RecordText(start.szMemberId, sizeof start.szMemberId);
    PutText(request.data() + 106, member.data(), member.size(), 5);
    const int market = start.nMarket == 0 ? 0 : 1;
    const std::string address = gApp.m_Config[static_cast<size_t>(market)].GetField("LocalAddress");
    PutText(request.data() + 184, address.data(), address.size(), 14);
    return request;
}

CReportWnd::CReportWnd() : CMDIChildView(WT_REPORT) {}

void CReportWnd::Register() {
    CAppFactory::RegisterViewClass("CReportWnd", [] { return static_cast<CMDIChildView*>(new CReportWnd()); });
}

LRESULT CReportWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_REPORT_START: return OnReportStart(lParam);
    case WM_HOST_DATA: return OnReportMessage(wParam, lParam);
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CReportWnd::OnReportStart(LPARAM lParam) {
    void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        auto* start = static_cast<REPORT_START_RECORD*>(data);
        std::array<uint8_t, kReportRequestLength> request = BuildReportRequest(*start);
        const int market = start->nMarket == 0 ? 0 : 1;
        // The password is not left in the node nor in the request once it is handed on.
        WipeSecret(start, sizeof *start);
        if (HWND connection = gApp.GetReportWindowHandle(market))
            gApp.m_Utility.PostSecretToWindow(connection, WM_SEND_TO_HOST, kReportChannelSelector, request.data(),
                                              kReportRequestLength);
        WipeSecret(request.data(), request.size());
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}

LRESULT CReportWnd::OnReportMessage(WPARAM wParam, LPARAM lParam) {
    const int market = static_cast<int>(wParam & 0xFF) == 0 ? 0 : 1;
    const size_t length = HIWORD(wParam);
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && length >= 40) {
        const auto* msg = static_cast<const uint8_t*>(data);
        int16_t code = 0;
        std::memcpy(&code, msg + 10, 2);
        if (code == 1901) {
            const size_t reply = market == 0 ? kReportReplyLengthCM : kReportReplyLengthCO;
            if (HWND logon = gApp.GetWindowHandle(WT_LOGON, 0))
                gApp.m_Utility.PostToWindow(logon, WM_REPORT_LOGON_REPLY, static_cast<WORD>(market), msg,
                                            static_cast<WORD>(std::min(length, reply)));
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}
