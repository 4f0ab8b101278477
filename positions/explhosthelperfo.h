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
#include <utility>

#include "ldb/records.h"
#include "net/explhosthelper.h"
#include "positions/expl.h"
#include "positions/explentry.h"

// One row of the status page's list, from the local database or from a host page.
struct EXPL_DISPLAY_ROW {
    char cKind = 'E';
    double dExPLNumber = 0;
    int32_t lQuantity = 0;
    int32_t lTime = 0;             // exchange seconds
    int16_t iOwner = 0;            // 2 PRO, 1 CLI
    int16_t iExerciseChoice = 0;
    int16_t iState = 0;            // stored state 1..3, or the host's activity 1..4
    char cAccount[11] = {};
    char cAnswerTMId[6] = {};
    char cRemarks[31] = {};
    char cRowTMId[11] = {};
    char cBranch[6] = {};
    char cUser[16] = {};
    char cParticipant[13] = {};
    int16_t iFlags = 0;            // bit 0: the request's first entry
};
inline constexpr int16_t kExPlRowFirstEntry = 0x1;

// What the sheet does for its host helper beyond enabling controls: the cursor while a request
// is out, and the status page's rows and contract.
class IExPlSheet : public IExPlControls {
public:
    virtual void SetWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
    virtual void AddDisplayRow(const EXPL_DISPLAY_ROW& row) = 0;
    virtual void ShowStatusContract(const EXPL_ENTRY_DATA& selection) = 0;
};

// The status page's inquiries: the activity log and the outstanding requests.
inline constexpr int16_t TC_EXPL_ACTIVITY_INQ = 1782;
inline constexpr int16_t TC_EXPL_ACTIVITY_REPLY = 1783;
inline constexpr int16_t TC_EXPL_OUTSTANDING_INQ = 1784;
inline constexpr int16_t TC_EXPL_OUTSTANDING_REPLY = 1785;
inline constexpr size_t kExPlActivityInqLength = 82;
inline constexpr size_t kExPlOutstandingInqLength = 118;
inline constexpr int kExPlPageRows = 5;

class CExPlHostHelperFO : public CExPlHostHelper {
public:
    // The dispatcher's helpers (no sheet), or the sheet's own with its control operations.
    explicit CExPlHostHelperFO(IExPlControls* sheet = nullptr) : m_pSheet(sheet) {}
    explicit CExPlHostHelperFO(IExPlSheet* sheet) : m_pSheet(sheet), m_pStatusSheet(sheet) {}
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

    // The status page's inquiries (1782, 1784) of the selection, its direction letter choosing the
    // paging key: nonzero when posted; the inquiry is then pending.
    void BuildActivityLogInquiry(const EXPL_ENTRY_DATA& sel, uint8_t (&out)[kExPlActivityInqLength]) const;
    void BuildOutstandingInquiry(const EXPL_ENTRY_DATA& sel, uint8_t (&out)[kExPlOutstandingInqLength]) const;
    int SendActivityLogInquiry(const EXPL_ENTRY_DATA& sel);
    int SendOutstandingInquiry(const EXPL_ENTRY_DATA& sel);
    bool InquiryPending() const { return m_bInquiryPending; }
    // The status page's total line after an answer, cleared when taken.
    std::string TakeStatusText() { return std::exchange(m_strStatus, std::string()); }

    // An answer that reached the sheet (header in host order, body as on the wire): 1 when its
    // error code is 0; text gets the status or rejection text. The status page's answers 1783 and
    // 1785 list their rows, and while the pages go on the next one is asked for.
    int HandleAnswer(const uint8_t* answer, size_t length, std::string* text);
    int HandleAnswer(const uint8_t* answer, size_t length, EXPL_ENTRY_DATA* selection, std::string* text);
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
    int HandleInquiryAnswer(const uint8_t* answer, size_t length, EXPL_ENTRY_DATA* sel, std::string* text);
    // False when the answer is too short for its rows (dropped).
    bool OnActivityLogAnswer(const uint8_t* answer, size_t length, EXPL_ENTRY_DATA& sel, std::string* text);
    bool OnOutstandingAnswer(const uint8_t* answer, size_t length, EXPL_ENTRY_DATA& sel, std::string* text);
    int32_t PagingKey(char direction) const;
    void RestoreSheetCursor();

    IExPlControls* m_pSheet;
    IExPlSheet* m_pStatusSheet = nullptr;
    int m_nFocus = 0;
    ldb_security_info m_Contract{};
    // The status page's paging.
    bool m_bInquiryPending = false;
    int16_t m_nRows = 0;
    double m_dTotal = 0;
    int32_t m_lFirstKey = 0;
    int32_t m_lLastKey = 0;
    std::string m_strStatus;
};
