// The terminal's checks of an exercise or position-liquidation request before it is sent. A
// failed check leaves its text and the entry-page control that should get the focus; the page
// takes both with TakeMessage. The entry page runs the four checks in the order declared below and
// stops at the first failure.
#pragma once

#include <cstdint>
#include <string>

#include "ldb/records.h"
#include "positions/explentry.h"

// Entry-page control ids the checks move the focus to or enable.
namespace explctl {
inline constexpr int kSymbol = 1040;
inline constexpr int kAccount = 1100;
inline constexpr int kPro = 1110;
inline constexpr int kQuantity = 1113;
inline constexpr int kRemarks = 1122;
inline constexpr int kParticipant = 1124;
}  // namespace explctl

// What the checks change on the entry page: the sheet implements it; the offline file has none.
class IExPlControls {
public:
    virtual ~IExPlControls() = default;
    virtual void EnableControlRange(int first, int last, bool enable) = 0;
};

class CExPL {
public:
    explicit CExPL(IExPlControls* sheet = nullptr) : m_pSheet(sheet) {}
    virtual ~CExPL() = default;

    // The local database's number of an instrument, -1 when it has none.
    static int GetInstrumentNumber(const char* instrument);
    // 1 when the contract of the record exists in the security master (its record in sec).
    static int LookupContract(const EXPL_ENTRY_DATA& rec, ldb_security_info* sec);

    // 1 when the contract may take the request; the record's strike becomes the master's.
    int CheckContract(EXPL_ENTRY_DATA& rec, ldb_security_info* sec);
    // 1 when valid; errorCode gets the number the offline file writes into its mark.
    int CheckQuantity(int32_t quantity, const ldb_security_info& sec, int* errorCode);
    int CheckAccount(const EXPL_ENTRY_DATA& rec);
    int CheckParticipant(const EXPL_ENTRY_DATA& rec, bool proprietary);
    int ValidateParticipant(const char* participant, bool proprietary);

    // Hands the message and focus control over and clears the message.
    void TakeMessage(int* focus, std::string* text);
    const std::string& Message() const { return m_strMessage; }
    int Focus() const { return m_nFocus; }

private:
    int Refuse(const std::string& text, int focus);
    int Refuse(const std::string& text);

    std::string m_strMessage;
    int m_nFocus = 0;
    IExPlControls* m_pSheet;
};
