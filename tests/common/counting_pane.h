// A message window as the message server sees it: it counts the texts it is sent.
#pragma once

#include <cstdint>

#include "net/netmessages.h"
#include "platform/messages.h"

class CCountingPane : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_MESSAGE_TEXT) {
            ++texts;
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int64_t texts = 0;
};
