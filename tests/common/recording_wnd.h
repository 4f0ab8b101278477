// Test windows: a hidden message target that records what reaches it, optionally a channel
// window or a child frame as the session object sees them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/zpmemorymgr.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "session/appsession.h"

struct RecordedMsg {
    UINT msg;
    WPARAM wParam;
    std::string data;  // the node's bytes up to the length in wParam's high word; a text's characters
};

class CRecordingWnd : public CWnd {
public:
    CRecordingWnd() { CreateHidden("recording"); }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg < WM_USER) return CWnd::WindowProc(msg, wParam, lParam);  // creation and timers
        RecordedMsg r{msg, wParam, {}};
        if (msg == WM_HOST_DATA || msg == WM_SEND_TO_HOST) {
            const void* data = nullptr;
            if (GetAppSession().m_Utility.LockMessage(lParam, &data, 1))
                r.data.assign(static_cast<const char*>(data), HIWORD(wParam));
            GetAppSession().m_Utility.ReleaseMessage(lParam, 1);
        }
        if (msg == WM_MESSAGE_TEXT && lParam != 0) r.data = reinterpret_cast<const char*>(lParam);
        received.push_back(r);
        return 0;
    }

    std::vector<RecordedMsg> received;
};

class CFakeChannelWnd : public CRecordingWnd, public IChannelWindowInfo {
public:
    CFakeChannelWnd(int market, bool tcp) : m_market(market), m_tcp(tcp) {}
    int GetMarketIndex() const override { return m_market; }
    bool IsTcpInteractive() const override { return m_tcp; }

private:
    int m_market;
    bool m_tcp;
};

// A child frame that is its own view.
class CFakeFrame : public CRecordingWnd, public ISessionFrame {
public:
    explicit CFakeFrame(uint8_t level = 0) : level(level) {}
    CWnd* GetSessionFrame() override { return this; }
    uint8_t GetZOrderLevel() const override { return level; }
    bool IsPaneFrame() const override { return pane; }
    bool IsFocusCandidate() const override { return focusCandidate; }
    bool IsFrameVisible() const override { return visible; }
    void FocusFrameView() override { ++focused; }
    void ActivateFrame(int) override { ++activated; }

    uint8_t level;
    bool pane = false;
    bool focusCandidate = false;
    bool visible = true;
    int focused = 0;
    int activated = 0;
};

// Blocks of every pool that nobody holds (free, or cached by a thread), to see that nothing is leaked.
inline int FreePoolNodes() {
    CZPMemoryMgr* mgr = GetZPMemoryMgr();
    int n = 0;
    for (int id : {mgr->GetPoolId128(), mgr->GetPoolId512(), mgr->GetPoolId1024()}) n += mgr->GetPool(id)->GetUnheldCount();
    return n;
}

inline int CreatedPoolNodes() {
    CZPMemoryMgr* mgr = GetZPMemoryMgr();
    int n = 0;
    for (int id : {mgr->GetPoolId128(), mgr->GetPoolId512(), mgr->GetPoolId1024()})
        n += mgr->GetPool(id)->GetCreatedCount();
    return n;
}

// Builds a fresh session object for each test and removes it afterwards.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override { CreateSession(); }
    void TearDown() override {
        platform::PumpMessages();
        DestroySession();
    }
};

// A message server as its callers reach it (the first window of type 19, registered by the test
// in place of the real one): the texts posted to it, with the word that says where they go.
class CMessageServerStandIn : public CWnd {
public:
    CMessageServerStandIn() { CreateHidden("message server"); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_MESSAGE_TEXT) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1))
            texts.emplace_back(LOWORD(wParam), std::string(static_cast<const char*>(data)));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    std::vector<std::pair<WORD, std::string>> texts;
};
