// How the host-message handlers hand confirmation slips to the print thread. The printing
// subsystem installs its poster at start-up; without one no slip is printed. Each call takes its
// own copy of the bytes (the caller frees its buffer after the call).
#pragma once

#include <cstddef>
#include <cstdint>

class CSlipPoster {
public:
    virtual ~CSlipPoster() = default;
    virtual void PostOrderSlip(const uint8_t* order, size_t length) = 0;        // 316 bytes
    virtual void PostTradeSlip(const uint8_t* trade, size_t length) = 0;        // 296 bytes
    virtual void PostExerciseSlip(const uint8_t* request, size_t length) = 0;   // 160 bytes
    virtual void PostSpreadOrderSlip(const uint8_t* order, size_t length) = 0;  // 480 bytes
    // A give-up trade (4502, 4505 to 4507), at most 122 bytes; printed when printing is on.
    virtual void PostGiveUpSlip(const uint8_t* giveUp, size_t length) = 0;
    // Re-reads the user's online-print settings (at the end of the message-area download).
    virtual void LoadOnlinePrintSettings() = 0;
};

inline CSlipPoster*& SlipPosterSlot() {
    static CSlipPoster* poster = nullptr;
    return poster;
}
inline void InstallSlipPoster(CSlipPoster* poster) { SlipPosterSlot() = poster; }
inline CSlipPoster* GetSlipPoster() { return SlipPosterSlot(); }
