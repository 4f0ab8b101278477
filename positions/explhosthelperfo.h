// The exercise and position-liquidation host transactions: the 160-byte requests 4000, 4005 and
// 4008, the message-window lines and stored states of their six answers (on the message server's
// thread, one helper per answer), the sheet's texts of the answers, and the confirmation record a
// stored request is reprinted from.
//
// The clearing-member mark a stored state carries is kept with each request sent and taken by that
// request's own confirmation or rejection; an answer to a request entered elsewhere stores "0".
#pragma once

#include <cstdint>
#include <string>

#include "ldb/records.h"
#include "net/explhosthelper.h"
#include "positions/expl.h"
#include "positions/explentry.h"

class CExPlHostHelperFO : public CExPlHostHelper {
public:
    // The dispatcher's helpers (no sheet), or the sheet's own with its control operations.
    explicit CExPlHostHelperFO(IExPlControls* sheet = nullptr) : m_pSheet(sheet) {}
    ~CExPlHostHelperFO() override = default;

    // Installs the dispatcher's maker (at start-up).
    static void Install();

    // The contract the validation read; an entry-page request takes it.
    void SetContract(const ldb_security_info& sec) { m_Contract = sec; }
    // The request as it leaves (header and body as the channel takes them); false when the record
    // cannot make one (an unknown code).
    bool BuildRequest(const EXPL_ENTRY_DATA& rec, int32_t code, int32_t offlineToken, uint8_t (&out)[explmsg::kLength]);
    // Builds and posts the request to the derivatives market's channel: nonzero when posted.
    int SendRequest(const EXPL_ENTRY_DATA& rec, int32_t code, int32_t offlineToken);

    void FormatEntryRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    void FormatEntryConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    void FormatModifyRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    void FormatModifyConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    void FormatCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    void FormatCancelConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;

    // An answer that reached the sheet (header in host order, body as on the wire): 1 when its
    // error code is 0; text gets the status or rejection text.
    int HandleAnswer(const uint8_t* answer, size_t length, std::string* text);
    int Focus() const { return m_nFocus; }
    bool proprietaryRecord = true;  // the sheet's record, for the controls a rejection enables

    // The texts of a refused 4002, 4007 or 4010: the message window's and the sheet's.
    static std::string GetRejectionText(int16_t error, int16_t reason);
    std::string GetAnswerErrorText(int16_t error, int16_t reason);

    // The slip printer's record of a stored state: code, number and the record's numbers in host
    // order, expiry and strike big-endian, as the printer reads it.
    static void BuildExPlConfirmation(const ldb_expl_info& stored, uint8_t (&out)[explmsg::kLength]);

private:
    void Format(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t code);
    void Store(const uint8_t* msg, int16_t code);

    IExPlControls* m_pSheet;
    int m_nFocus = 0;
    ldb_security_info m_Contract{};
};
