// The message server as the terminal makes it at logon: the hidden, unlisted view of window type
// 19 in its own frame, hosting the host-communication layer's server (net/messageserver.h) and
// handing it the records, texts and the download start that reach the view. It answers for the
// server's online filters: the store's query of the last lines asks it, the log-off saves them.
#pragma once

#include "net/messageserver.h"
#include "session/appregistry.h"
#include "winbase/mdichildview.h"

class CMessageServerView : public CMDIChildView, public IOnlineFilterOwner, public IOnLineMessageFilter {
public:
    CMessageServerView();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Both filters' strings, in the user key of market's session.
    void SaveFilter(int market) override;
    bool IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int market) override {
        return m_Server.IsCategoryEnabled(rec, market);
    }
    // WM_OPEN_WINDOW, which the main frame posts when the logon has ended: the message download.
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    CMessageServer& Server() { return m_Server; }

    // The factory's view class of type 19 ("CMessageServer").
    static void Register();

private:
    CMessageServer m_Server;
};
