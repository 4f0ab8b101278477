// The message server (window type 19) on the user-interface thread: it owns the one derivatives
// processor and the two online filters, shows the records the thread handler (net/msgserverth.h)
// posts, turns texts the terminal raises into message-area records, and asks the host for the
// message area (7000). At logon the shell's hidden view of type 19 hosts it and hands it those
// messages; on its own (CreateHidden) it is a hidden window that handles them itself.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "ldb/razevurodb.h"
#include "net/fomessage.h"
#include "platform/messages.h"

class CMessageServer : public CWnd, public IOnLineMessageFilter {
public:
    // The message windows' subsystem installs how the online filter of a kind (0 or 1) is made;
    // without it the server has none and every category is switched on.
    using FilterMaker = std::unique_ptr<IOnLineMessageFilter> (*)(int kind);
    static void InstallFilterMaker(FilterMaker maker);

    CMessageServer();
    ~CMessageServer() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // wParam a MESSAGE_HOLDER, lParam a pool node with the host message; both are given back.
    LRESULT OnHostRecord(WPARAM wParam, LPARAM lParam);
    // A text raised by the terminal: wParam byte 0 the market, byte 1 the value 1, high word the
    // length; lParam a pool node with the text.
    LRESULT OnLocalText(WPARAM wParam, LPARAM lParam);
    LRESULT StartMessageDownload();
    void SendDownloadRequest(uint64_t last, int stream, int market);

    // The online filter of kind 1 (the message windows' store query asks it).
    bool IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int market) override;
    // The online filter of kind 0 or 1; null when none was made.
    IOnLineMessageFilter* GetFilter(int kind) const { return m_Filters[static_cast<size_t>(kind & 1)].get(); }
    CFOMessage* GetProcessor(int market) const;
    // The processor of the server made last, for the thread handler on thread 3, which shares it:
    // a handler still dispatching when the server goes keeps it alive.
    static std::shared_ptr<CFOMessage> GetPublishedProcessor();

private:
    std::array<std::unique_ptr<IOnLineMessageFilter>, 2> m_Filters;
    std::shared_ptr<CFOMessage> m_pProcessor;  // market 1's; market 0 has none
    int m_bFilesReset = 0;
};
