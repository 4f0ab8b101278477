/*
 * Routes window messages to the server object the view holds: host records, local texts, and the
 * open message, which starts the download. Whatever else arrives goes to the base view.
 */
#include "messages/messageserverview.h"

#include "core/utility.h"
#include "messages/onlinefilter.h"
#include "net/netmessages.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

CMessageServerView::CMessageServerView() : CMDIChildView(WT_MESSAGE_SERVER) {}

LRESULT CMessageServerView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return m_Server.OnHostRecord(wParam, lParam);
    case WM_MESSAGE_TEXT: return m_Server.OnLocalText(wParam, lParam);
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

// Saving goes through filter 0 alone; if it is not a COnLineFilter, nothing is saved.
void CMessageServerView::SaveFilter(int market) {
    if (auto* filter = dynamic_cast<COnLineFilter*>(m_Server.GetFilter(0))) filter->SaveFilter(market);
}

// Neither parameter matters; the caller gets the server's own answer.
BOOL CMessageServerView::OpenView(WPARAM, LPARAM) { return static_cast<BOOL>(m_Server.StartMessageDownload()); }

void CMessageServerView::Register() {
    CAppFactory::RegisterViewClass("CMessageServer",
                                   [] { return static_cast<CMDIChildView*>(new CMessageServerView()); });
}
