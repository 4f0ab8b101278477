// CMktInqFO: the market inquiry helper (inquiry kind 2). It keeps the dividend and interest rate
// typed in the common window's header, answers from the local database when the contract's
// market picture, open interest and year high and low are all stored (and the open interest's
// life-time high is known), and otherwise asks the host with a 1000 on market 1's channel. The
// answer, the host's 1001 or one built in its wire form from the stored records, goes to the
// market inquiry window (type 11).
#pragma once

#include <array>
#include <cstdint>

#include "inquiry/primaryinquiry.h"
#include "ldb/records.h"

class CMktInqFO : public CPrimaryInquiry {
public:
    static constexpr int kAnswerLength = 144;
    using Answer = std::array<uint8_t, kAnswerLength>;

    CMktInqFO() = default;
    ~CMktInqFO() override = default;
    // Enters the helper into the common inquiry window's table (kind 2).
    static void Register();

    int HandleAnswer(const uint8_t*, int, int32_t) override { return 1; }
    int ReservedSlot(INQUIRY_CONTRACT) override { return 1; }
    int StartSpreadInquiry(const INQUIRY_CONTRACT*, int, int16_t*) override { return 1; }
    int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) override;
    // A 1001 shorter than its 144 bytes is refused (logged), and ShowResult then shows nothing.
    void StoreAnswer(const uint8_t* msg, int length) override;
    int ShowResult() override;

    // The 46-byte 1000 posted to market 1's channel; nonzero when posted.
    int SendRequest(int16_t marketType);
    // 1 when the market picture, the open interest and the year high and low are all stored.
    int LoadFromLocalStore(ldb_market_info* market, ldb_openinterest_info* openInterest, ldb_yearhilo_info* year);
    // The answer from the stored records, in the host's wire form. The life-time prices come from
    // the year high and low, which the window stores from the host's answers: no broadcast fills
    // the market picture's own fields for them.
    void BuildLocalAnswer(const ldb_market_info& market, const ldb_openinterest_info& openInterest,
                          const ldb_yearhilo_info& year);
    ldb_contract_key BuildContractKey(const INQUIRY_CONTRACT& contract) const { return ContractKey(contract); }
    // The contract's status in the book of its market letter; -1 when the master has no such contract.
    int16_t GetSecurityStatus() const;

    bool HasAnswer() const { return m_bHasAnswer; }
    const Answer& GetAnswer() const { return m_Answer; }

private:
    INQUIRY_CONTRACT m_Contract{};
    Answer m_Answer{};
    bool m_bHasAnswer = false;
};
