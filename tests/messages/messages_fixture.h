// Equipment of the message-window tests: the shell's main frame, the message window made by the
// factory with its two panes, the message server view with its two online filters, and texts
// sent to a pane as the dispatch sends them.
#pragma once

#include <string>
#include <vector>

#include "session/config.h"
#include "controls/gridctrl.h"
#include "messages/messagewindow.h"
#include "messages/onlinefilter.h"
#include "net/messageserver.h"
#include "messages/messageserverview.h"
#include "tests/shell/shell_fixture.h"

namespace messagestest {

using shelltest::Settle;
using shelltest::WaitFor;

class MessagesFixture : public shelltest::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        gApp.m_nMarket = 1;
        gApp.m_MarketSession[1].m_nUserId = 25;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        CMessageWindow::Register();
        registered.push_back("CMessageWindow");
        COnLineFilter::Install();
    }
    void TearDown() override {
        CMessageServer::InstallFilterMaker(nullptr);
        ShellFixture::TearDown();
    }

    // The strip with both panes, as the logon makes it.
    void MakeMessageWindow() {
        frame = CAppFactory().CreateMessageWindow(1);
        ASSERT_NE(frame, nullptr);
        for (int i = 0; i < 2; ++i) {
            pane[i] = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, i));
            ASSERT_NE(pane[i], nullptr);
        }
    }
    // The message server view with its filters (the logon makes it after the strip).
    void MakeMessageServer() {
        ASSERT_NE(CAppFactory().CreateMessageServer(1), nullptr);
        server = dynamic_cast<CMessageServerView*>(gApp.GetWindow(WT_MESSAGE_SERVER, 0));
        ASSERT_NE(server, nullptr);
    }
    COnLineFilter* Filter(int kind) const { return dynamic_cast<COnLineFilter*>(server->Server().GetFilter(kind)); }

    // A pane 196 pixels high shows 12 lines.
    static void MakeTall(CMessageWindow* view) {
        view->MoveWindow(0, 0, 600, CMessageWindow::kTallHeight);
    }
    static void Send(CMessageWindow* view, const std::string& text, int lines, int market = 1) {
        SendMessage(view->GetSafeHwnd(), WM_MESSAGE_TEXT, static_cast<WPARAM>((market << 16) | lines),
                    reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The texts of the grid's rows, top first.
    static std::vector<std::string> Rows(const CMessageWindow* view) {
        std::vector<std::string> rows;
        for (int r = 0; r < CMessageWindow::kRingLines; ++r) rows.push_back(view->GetGrid()->GetItemText(r, 0));
        return rows;
    }
    // The row texts from row `from` on.
    static std::vector<std::string> RowsFrom(const CMessageWindow* view, int from) {
        const std::vector<std::string> all = Rows(view);
        return std::vector<std::string>(all.begin() + from, all.end());
    }

    CMDIChild* frame = nullptr;
    CMessageWindow* pane[2] = {nullptr, nullptr};
    CMessageServerView* server = nullptr;
};

}  // namespace messagestest
