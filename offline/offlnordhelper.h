// The offline order helper: owns the lines of an offline order file in memory, loads and saves the
// file, turns order records into lines and back, and gives the list page one display row per line.
// A file is outside input: every field is copied within its column and every line within its
// record, whatever its length or bytes, and nothing of a line reaches a path, SQL or the log.
// Everything runs on the thread of the offline order window; the helper takes no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "offline/offlnrecords.h"
#include "offline/offlnrun.h"
#include "orders/order.h"

// The spread order record of the multi-leg checks, as the offline files name it.
using SPD_ORDER_INFO = MULTILEG_ORDER_REC;

// The run's messages: the delay request (9020) and its answer (9021).
inline constexpr int16_t TC_DELAY_TIME_REQ = 9020;
inline constexpr int16_t TC_DELAY_TIME_RESP = 9021;
inline constexpr int kDelayTimeLength = 48;

// Results of the run's operations, shared with the list page.
inline constexpr int kOfflnNoLine = 4;
inline constexpr int kOfflnRefused = 5;
inline constexpr int kOfflnAwaitingAnswer = 6;
inline constexpr int kOfflnAccepted = 7;
inline constexpr int kOfflnDelayAnswer = 8;
// The result file could not be written (a line's mark or result): the run stops, and a line whose
// mark is not on the disk has not gone.
inline constexpr int kOfflnResultNotWritten = 10;

// Load results.
inline constexpr int kOfflnLoaded = 0;
inline constexpr int kOfflnCannotOpen = 1;
inline constexpr int kOfflnUnknownContract = 2;
inline constexpr int kOfflnNotTxt = 9;

class COfflnOrdHelper {
public:
    virtual OFFLN_DISPLAY AddOrderLine(ORDER_INFO order, int32_t index) = 0;
    // A host message with its header in host order, `length` bytes of it present: 8 for the delay
    // answer (at any time); 7 accepted or 5 refused for the answer of the line in flight, taken
    // once and written into the result file; 0 for any other message, with nothing written.
    virtual int OnHostAnswer(const uint8_t* msg, int length) = 0;
    // Ends the run: the result file closed and the host told the count of answers (9020). 0.
    virtual int EndSending() = 0;
    // One line of the run: 4 no such line, 5 refused (written into the result file unless it
    // could not be posted), 6 handed to the host, its answer awaited.
    virtual int SendOrderLine(int32_t index) = 0;
    // Opens the last saved file as the run's result file: 0 begun, 1 cannot open, 4 no line.
    virtual int BeginSending() = 0;
    // Asks the host for the delay between two orders (9020 opening a run): 1 posted, 0 not.
    virtual int RequestDelayTime() = 0;
    virtual int SaveFile(const std::string& path) = 0;
    virtual int RemoveLine(int32_t index) = 0;
    virtual void ClearLines() = 0;
    virtual ~COfflnOrdHelper() = default;
    virtual int LoadFile(const std::string& path, std::vector<OFFLN_DISPLAY>& rows) = 0;
    virtual int GetOrderInfo(int32_t index, ORDER_INFO* out) = 0;
    // The text of an offline error code; empty for a code not listed.
    virtual std::string GetErrorText(int code) = 0;
    // An old-format file (twelve comma-separated fields a line) converted into a regular file
    // named after it with "_conv", the input rewritten with CR LF: 0 (count: lines converted),
    // 1 the input cannot be read or rewritten, 9 its name does not end in ".txt".
    virtual int ConvertOldFile(const std::string& path, int32_t* count) = 0;

    // The state of a sending run.
    int32_t m_nSendDelayMs = 0;      // the host's delay between two orders
    std::string m_strMessage;        // text of the last string-resource message set
    double m_dLastAnswer = 0;        // order number of the last accepted order, or the host's code
    int32_t m_nLineCursor = 0;
    int32_t m_nLastHanded = 0;       // index + 1 of the last line handed to the host
    int32_t m_nAnswers = 0;          // answers received in the run
    std::string m_strSavedPath;      // the last saved file: the result file while sending
};

class COfflnOrdHelperFO : public COfflnOrdHelper {
public:
    COfflnOrdHelperFO();
    ~COfflnOrdHelperFO() override;

    // Index -1 appends a line built from the record; the index of a held line replaces it (its
    // leading column kept); any other index changes nothing and gives an all-zero row.
    OFFLN_DISPLAY AddOrderLine(ORDER_INFO order, int32_t index) override;
    int OnHostAnswer(const uint8_t* msg, int length) override;
    int EndSending() override;
    int SendOrderLine(int32_t index) override;
    int BeginSending() override;
    int BeginSpreadSending();
    int SendSpreadLine(int32_t index);
    // The sending flag: the session's and the request builders' offline marker together.
    static void SetSending(bool on);
    int RequestDelayTime() override;
    SPD_OFFLN_DISPLAY AddSpreadLine(const SPD_ORDER_INFO& order, int32_t index);
    // 0 when every line was written (the path is then the last saved one), 1 when it could not be.
    int SaveFile(const std::string& path) override;
    int SaveSpreadFile(const std::string& path);
    // 0 removed (the later lines move up), -1 no such line.
    int RemoveLine(int32_t index) override;
    int RemoveSpreadLine(int32_t index);
    void ClearLines() override;
    void ClearSpreadLines();
    // Appends the file's lines and one row each: 0 loaded, 1 the file cannot be opened, 2 a line
    // names a contract the local database does not hold (then no line and no row is left, and
    // UnknownContractLine() tells which line it was, from 1).
    int LoadFile(const std::string& path, std::vector<OFFLN_DISPLAY>& rows) override;
    int LoadSpreadFile(const std::string& path, std::vector<SPD_OFFLN_DISPLAY>& rows);
    // 1 with the line as a record, 0 (and a zeroed record) when there is no such line.
    int GetOrderInfo(int32_t index, ORDER_INFO* out) override;
    int ConvertOldFile(const std::string& path, int32_t* count) override;
    int GetSpreadOrderInfo(int32_t index, SPD_ORDER_INFO* out);

    int UnknownContractLine() const { return m_nUnknownContractLine; }
    // That line's contract columns, each without its blanks, joined by one blank.
    const std::string& UnknownContract() const { return m_strUnknownContract; }
    const std::vector<OFF_LINE_ORDER_FO>& Lines() const { return m_Lines; }
    const std::vector<SPD_OFF_LINE_ORDER>& SpreadLines() const { return m_SpreadLines; }

    // The key of a futures contract named by texts, its expiry at the exchange's time of day.
    static ldb_contract_key FuturesKey(const std::string& instrument, const std::string& symbol,
                                       const std::string& expiry);
    // A "DDMMMYYYY" expiry as exchange seconds at the expiry time of day.
    static int32_t ExpiryTextToSeconds(const std::string& expiry);
    // 1 when every contract of the line is in the local database.
    static int ContractExists(const OFF_LINE_ORDER_FO& line);
    static int SpreadContractsExist(const SPD_OFF_LINE_ORDER& line);
    // The line as a record; both always return 1.
    static int OrderLineToOrderInfo(const OFF_LINE_ORDER_FO& line, ORDER_INFO* out);
    static int SpreadLineToOrderRecord(const SPD_OFF_LINE_ORDER& line, SPD_ORDER_INFO* out);

    // Column checks: 1 passed, 0 failed with m_nErrorCode set. The price checks may blank the
    // surplus decimals of their column.
    int ValidateOrderLine(OFF_LINE_ORDER_FO& line);
    int ValidateSpreadLine(SPD_OFF_LINE_ORDER& line);
    int CheckPriceText(OFF_LINE_ORDER_FO& line);
    int CheckTriggerPriceText(OFF_LINE_ORDER_FO& line);
    int CheckPriceDifferenceText(SPD_OFF_LINE_ORDER& line);
    // Checks of a converted line against the local database and today's date.
    int CheckLineAgainstContract(const OFF_LINE_ORDER_FO& line, const ORDER_INFO& order);
    int CheckGoodTillDate(const OFF_LINE_ORDER_FO& line);
    // The checks of a spread line at load: 1 passed, 0 a column check failed, 5 a later check
    // failed; a failed line gets "ERR #" and its code in its error column.
    int ValidateSpreadLineOnLoad(SPD_OFF_LINE_ORDER& line);
    // 0 when no debarred-client record names the account for "ALL" or either leg's symbol;
    // 65320 when one does, 65321 when the records cannot be read (not knowing refuses).
    static int32_t DebarredRefusal(const SPD_ORDER_INFO& order, int market);
    // Offers to add an account the client master lacks (when the session asks for that check).
    static void OfferClientMasterEntry(const std::string& account);
    // 1 when the client master has no entry for the account or the entry has no PAN.
    static int AccountLacksPan(const std::string& account);
    static std::string GetAccountPan(const std::string& account);
    // The error code of the kept message id (an id not listed is its own code).
    void MapMessageToErrorCode();
    std::string GetErrorText(int code) override;
    static std::string GetSpreadErrorText(int code);

    int32_t m_nMessageId = 0;        // string-resource id of the last message
    int32_t m_nErrorCode = 0;        // error code of the last check
    // A result of the run (a mark, a refusal or an answer) could not be written: the run stops.
    bool RunWriteFailed() const { return m_pRun && m_pRun->WriteFailed(); }
    // The lines of the last load (their indexes) that went to the host in an earlier run: the
    // load read a result file whose number column holds the sent mark or an order number.
    const std::vector<int32_t>& LoadedLinesThatWent() const { return m_LoadedWent; }

private:
    // Keeps the order model's refusal as the message id and text and maps it to a code.
    void TakeOrderRefusal(COrderFO& order);
    void TakeMessage(int32_t messageId);
    void TakeMessageKeepingCode(int32_t messageId);
    int Begin(const OfflnRunKind& kind, size_t lines);
    // kOfflnRefused, or kOfflnResultNotWritten when the marked line could not be written.
    int WriteLineError(int index, char* record, const OfflnRunKind& kind);
    std::unique_ptr<COfflnRun> m_pRun;
    std::unique_ptr<COrderFO> m_pRunOrder;   // the sending run's order object
    std::unique_ptr<COrderFO> m_pOrder;      // the helper's own, for its whole life
    std::vector<OFF_LINE_ORDER_FO> m_Lines;
    std::vector<SPD_OFF_LINE_ORDER> m_SpreadLines;
    int m_nUnknownContractLine = 0;
    std::string m_strUnknownContract;
    std::vector<int32_t> m_LoadedWent;
};
