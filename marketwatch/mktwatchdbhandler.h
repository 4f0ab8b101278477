// The market-watch store: the hidden window (type 14) that keeps the watches' rows. The factory
// makes it on worker thread 4 before the first watch; the watches send it their save requests and
// it takes part in the log-off's saving. It loads the user's list of watches when it is made.
#pragma once

#include <cstdint>

#include "platform/messages.h"

inline constexpr UINT WM_MW_SAVE_ROWS = WM_USER + 227;

// A watch's request to save, clear or reload its rows (display positions first to last).
struct MW_SAVE_REQUEST {
    int32_t nFirstRow;
    int32_t nLastRow;
    int32_t nWatch;
    int32_t bClosing;
    int32_t bSaveFile;
    int32_t bClear;
    int32_t bReload;
    int16_t nMarket;
};

class CMktWatchDBHandler : public CWnd {
public:
    CMktWatchDBHandler() = default;
    ~CMktWatchDBHandler() override;

    // Creates the hidden window on the calling thread and registers it in the window table.
    BOOL Create();
    // The factory's handler class "CMktWatchDBHandler".
    static void Register();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // WM_MW_SAVE_ROWS: 1.
    virtual LRESULT OnSaveRows(const MW_SAVE_REQUEST* request, LPARAM grid);
    // WM_SAVE_USER_SETTINGS (market, decision code): 1; the list of watches is kept unless discarded.
    virtual LRESULT OnSaveUserSettings(int market, int code);

private:
    bool m_bRegistered = false;
};
