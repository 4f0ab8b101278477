// Equipment of the logon tests: host answers built as the terminal receives them (header in host
// order), the enciphered sign-on answer, and a stand-in for the logon window and the main frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "logon/logoncontroller.h"
#include "logon/logonhelper.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/testhost.h"
#include "tests/common/recording_wnd.h"
#include "wire/logoncipher.h"

namespace logontest {

using testhost::Bytes;

inline void PutText(Bytes& m, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) m[at + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
}

inline std::string TextAt(const Bytes& m, size_t at, size_t width) {
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A host message in network order turned as the channel hands it over (header in host order).
inline Bytes Received(Bytes m) {
    CUtility::SwapHeader(m.data());
    return m;
}

// An accepted sign-on answer of a user, body enciphered under the answer key of its sequence
// field (bytes 22..29), header in host order.
inline Bytes SignOnAnswer(int32_t userId, int16_t userType, int16_t category = 1, int16_t length = 280,
                          int16_t error = 0, const char* errorText = nullptr, uint64_t sequence = 7) {
    Bytes m = testhost::BuildHostMessage(2301, length, error);
    WriteBE32(m.data() + 4, 1480000000);
    for (int i = 0; i < 8; ++i) m[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(sequence >> (56 - 8 * i));
    if (errorText) {
        PutText(m, 54, errorText, std::min<size_t>(std::strlen(errorText), static_cast<size_t>(length) - 54));
    } else if (length >= 230) {
        WriteBE32(m.data() + 40, static_cast<uint32_t>(userId));
        PutText(m, 52, "Secret#1", 8);  // what a host might echo: never kept
        PutText(m, 76, "A DEALER", 26);
        PutText(m, 106, "M0001", 5);
        WriteBE16(m.data() + 112, 3);
        WriteBE32(m.data() + 118, 777);
        WriteBE16(m.data() + 174, static_cast<uint16_t>(userType));
        WriteBE32(m.data() + 176, 0);
        WriteBE32(m.data() + 180, 99);
        m[198] = 'A';
        m[199] = 'I';
        m[200] = 0xA0;  // market types 1 and 3
        WriteBE16(m.data() + 202, static_cast<uint16_t>(category));
        m[204] = 'F';
        PutText(m, 205, "MEMBER ONE", 25);
    }
    char key[kLogonKeyBuffer] = {};
    BuildLogonKeyA(key, m.data() + 22);
    const int bodyLength = static_cast<int>(m.size()) - 40;
    Bytes body(static_cast<size_t>(bodyLength));
    int out = bodyLength;
    int pad = 0;
    EXPECT_EQ(EncipherLogonBlock(m.data() + 40, bodyLength, body.data(), &out, &pad, key), kCipherOk);
    std::copy(body.begin(), body.end(), m.begin() + 40);
    return Received(m);
}

// A host without a market of its own answers the download at once (7307, 7308), and the "CO"
// interactive channel is set to reach it over TCP on loopback.
inline void ServeLogonOnLoopback(testhost::CTestHost& host) {
    host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) {
        if (f.Code() != 7300) return;
        h.Reply(f, testhost::BuildHostMessage(7307, 40));
        h.Reply(f, testhost::BuildHostMessage(7308, 40));
    });
    CNetEnvironment& env = GetNetEnvironment();
    env.SetSetting(1, 0, "InteractiveProtocol", "TCP");
    env.SetSetting(1, 0, "Interactive IP Address", "127.0.0.1");
    env.SetSetting(1, 0, "Interactive TCP Port", std::to_string(host.Port()));
    env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
}

// A second host serving the CM channel, which counts its connection as that of the CM market's
// branch manager 21 from the start (the CM market has no logon of its own here). False when the
// host did not start.
inline bool ServeCmUserOnLoopback(testhost::CTestHost& cmHost, CNetEnvironment& env) {
    testhost::HostOptions options;
    options.signedOnFromStart = 21;
    if (!cmHost.Start(options)) return false;
    cmHost.AddLogonUser(21, "Bran@021", kUserTypeBranchManager, "M0001", 1, "BRANCH MANAGER");
    env.SetSetting(0, 0, "InteractiveProtocol", "TCP");
    env.SetSetting(0, 0, "Interactive IP Address", "127.0.0.1");
    env.SetSetting(0, 0, "Interactive TCP Port", std::to_string(cmHost.Port()));
    env.SetSetting(0, 0, "LocalIPAddress", "127.0.0.1");
    return true;
}

// The logon window as the controller sees it: what it was told, in order.
class CFakeLogonView : public ILogonView {
public:
    void ShowStatusText(const std::string& text) override { events.push_back("status: " + text); }
    void AskForDealerId(const std::string& text) override { events.push_back("dealer: " + text); }
    void EndAttempt(int16_t code) override { events.push_back("end: " + std::to_string(code)); }
    void LogonCompleted(int market) override { events.push_back("complete: " + std::to_string(market)); }
    bool Saw(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }
    std::vector<std::string> events;
};

// The logon window's share of the message traffic: registered as window type 1, it hands every
// answer and the logon-complete notice to its controller.
class CLogonStandIn : public CWnd {
public:
    CLogonStandIn() : controller(&view) {
        CreateHidden("logon");
        gApp.RegisterWindow(WT_LOGON, this);
    }
    ~CLogonStandIn() override { gApp.UnregisterWindow(WT_LOGON, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_HOST_DATA) {
            const void* data = nullptr;
            if (gApp.m_Utility.LockMessage(lParam, &data, 1))
                controller.OnHostData(LOWORD(wParam) & 0xFF, static_cast<const uint8_t*>(data), HIWORD(wParam));
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 0;
        }
        if (msg == WM_LOGON_COMPLETE) {
            controller.OnLogonComplete();
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    CFakeLogonView view;
    CLogonController controller;
};

// The main frame as the logon sees it: records what reaches it and, as the real frame does,
// passes the completed logon on to the logon window.
class CMainFrameStandIn : public CRecordingWnd {
public:
    CMainFrameStandIn() { gApp.RegisterWindow(WT_MAIN_FRAME, this); }
    ~CMainFrameStandIn() override { gApp.UnregisterWindow(WT_MAIN_FRAME, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const LRESULT r = CRecordingWnd::WindowProc(msg, wParam, lParam);
        if (msg == WM_LOGON_COMPLETE) {
            activeWhenComplete = gApp.m_MarketSession[1].m_bActive.Load();
            if (HWND logon = gApp.GetWindowHandle(WT_LOGON, 0)) ::PostMessage(logon, WM_LOGON_COMPLETE, 0, 0);
        }
        return r;
    }
    int activeWhenComplete = -1;
};

}  // namespace logontest
