// The exercise and position-liquidation texts as the host-message handlers call them: one object
// per answer, made by the maker the positions subsystem installs at start-up. Each operation
// writes the rest of the line from the given line on and the record's category "EX" or "PL".
#pragma once

#include <cstdint>
#include <memory>

struct MESSAGE_AREA_RECORD;

class CExPlHostHelper {
public:
    virtual ~CExPlHostHelper() = default;
    virtual void FormatEntryRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;      // 4001
    virtual void FormatEntryConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;   // 4002
    virtual void FormatModifyRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;     // 4006
    virtual void FormatModifyConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;  // 4007
    virtual void FormatCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;     // 4009
    virtual void FormatCancelConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) = 0;  // 4010
};

using ExPlHostHelperMaker = std::unique_ptr<CExPlHostHelper> (*)();
inline ExPlHostHelperMaker& ExPlHostHelperMakerSlot() {
    static ExPlHostHelperMaker maker = nullptr;
    return maker;
}
inline void InstallExPlHostHelperMaker(ExPlHostHelperMaker maker) { ExPlHostHelperMakerSlot() = maker; }
// A new helper for one answer, or null while none is installed.
inline std::unique_ptr<CExPlHostHelper> MakeExPlHostHelper() {
    return ExPlHostHelperMakerSlot() ? ExPlHostHelperMakerSlot()() : nullptr;
}
