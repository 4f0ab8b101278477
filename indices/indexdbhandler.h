// CIndexDBHandler: the hidden window on worker thread 3 that files the main index's value points
// (1201) and the index-map records (7326) into the common database as the host broadcasts them.
// A plain hidden window, as every window the factory makes on a worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/messages.h"

inline constexpr int16_t TC_INDEX_VALUES_BCAST = 1201;
inline constexpr int16_t TC_INDEX_MAP_RECORD = 7326;

class CIndexDBHandler : public CWnd {
public:
    static void Register();
    // Where a routed host error is shown; by default a warning box posted to the GUI thread, one
    // at a time, so that thread 3 never waits for the dealer.
    using WarningFn = std::function<void(const std::string& text)>;
    static void SetWarningHook(WarningFn show);

    CIndexDBHandler() = default;
    ~CIndexDBHandler() override;
    BOOL Create();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // 1 when the message was handled to its end, 0 when it stopped on an error.
    int OnHostData(WPARAM wParam, LPARAM lParam);

private:
    int FileIndexValues(const uint8_t* msg, size_t length);
    int FileIndexMap(const uint8_t* msg, size_t length);

    bool m_bRegistered = false;
};
