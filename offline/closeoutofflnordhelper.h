// The close-out offline order helper: owns the lines of a close-out file (orders for clients of
// another member) in memory, loads and saves the file, turns order records into lines and back,
// checks a line before it goes, hands it to the order model and writes each answer into the
// result file. A file is outside input: every field stays within its column, and nothing of a
// line (the client's PAN least of all) reaches a path, SQL or the log.
// Everything runs on the thread of the close-out sheet; the helper takes no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "offline/offlnrecords.h"
#include "offline/offlnrun.h"
#include "orders/order.h"

inline const OfflnRunKind kCloseoutRun{kCloseoutLineLength, {146, 16}, {163, 12}, {2073}, {2231}};

class CCloseoutOfflnOrdHelper {
public:
    virtual CLOSEOUT_OFFLN_DISPLAY AddOrderLine(ORDER_INFO order, int32_t index) = 0;
    // 7 an order answer written for the line in flight, 5 a refusal written, 8 the delay answer,
    // 0 anything else.
    virtual int OnHostAnswer(const uint8_t* msg, int length) = 0;
    virtual int EndSending() = 0;
    // 4 no such line, 5 the line failed, 6 the order was handed to the channel, 10 the result
    // file could not be written (the run stops).
    virtual int SendOrderLine(int32_t index) = 0;
    // 0 ready, 1 the result file cannot be opened, 4 no lines.
    virtual int BeginSending() = 0;
    virtual int RequestDelayTime() = 0;
    virtual int SaveFile(const std::string& path) = 0;
    virtual int RemoveLine(int32_t index) = 0;
    virtual void ClearLines() = 0;
    virtual ~CCloseoutOfflnOrdHelper() = default;
    virtual int LoadFile(const std::string& path, std::vector<CLOSEOUT_OFFLN_DISPLAY>& rows) = 0;
    virtual int GetOrderInfo(int32_t index, ORDER_INFO* out) = 0;
    virtual std::string GetErrorText(int code) = 0;
};

class CCloseoutOfflnOrdHelperFO : public CCloseoutOfflnOrdHelper {
public:
    CCloseoutOfflnOrdHelperFO();
    ~CCloseoutOfflnOrdHelperFO() override;

    // Index -1 appends; the index of a held line replaces it (its leading column kept); any other
    // index changes nothing and gives an all-zero row.
    CLOSEOUT_OFFLN_DISPLAY AddOrderLine(ORDER_INFO order, int32_t index) override;
    int OnHostAnswer(const uint8_t* msg, int length) override;
    int EndSending() override;
    int SendOrderLine(int32_t index) override;
    int BeginSending() override;
    int RequestDelayTime() override;
    // 0 written (the path is then the result file of the next run), 1 it cannot be created.
    int SaveFile(const std::string& path) override;
    int RemoveLine(int32_t index) override;
    void ClearLines() override;
    // 0 read (one row per line appended), 1 the file cannot be opened. No line is refused here.
    int LoadFile(const std::string& path, std::vector<CLOSEOUT_OFFLN_DISPLAY>& rows) override;
    int GetOrderInfo(int32_t index, ORDER_INFO* out) override;
    std::string GetErrorText(int code) override;

    static int OrderLineToOrderInfo(const CLOSEOUT_OFF_LINE_ORDER_FO& line, ORDER_INFO* out);
    // Column checks on a working copy: 1 passed, 0 failed with m_nErrorCode set. The price check
    // may blank surplus decimals; a passed line's remarks are cleared.
    int ValidateOrderLine(CLOSEOUT_OFF_LINE_ORDER_FO& line);
    int CheckPriceText(CLOSEOUT_OFF_LINE_ORDER_FO& line);
    // 1 when the local database knows the instrument and a futures one carries no option type.
    int CheckContract(ORDER_INFO& order);
    // The close-out code of the kept message id (an id not listed is its own code).
    void MapMessageToErrorCode();
    static std::string ErrorText(int code);

    const std::vector<CLOSEOUT_OFF_LINE_ORDER_FO>& Lines() const { return m_Lines; }
    // The lines of the last load (their indexes) that went to the host in an earlier run: the
    // load read a result file whose number column holds the sent mark or an order number.
    const std::vector<int32_t>& LoadedLinesThatWent() const { return m_LoadedWent; }
    // A result of the run could not be written: the run stops.
    bool RunWriteFailed() const { return m_pRun && m_pRun->WriteFailed(); }

    int32_t m_nSendDelayMs = 0;      // the host's delay between two orders
    double m_dLastAnswer = 0;        // the last answer's order number, or the host's refusal code
    int32_t m_nLineCount = 0;        // lines of the current run
    int32_t m_nNextLine = -1;        // index + 1 of the last line handed over; -1 after a run
    int32_t m_nAccepted = -1;        // answers written in this run; -1 after a run
    int32_t m_nMessageId = 0;        // the order model's last refusal
    int32_t m_nSending = -1;         // index of the line being sent; -1 after a run
    int32_t m_nErrorCode = 0;        // close-out code of the last failure; 0 when none is shown
    std::string m_strMessage;        // text of the order model's last refusal
    std::string m_strSavedPath;      // the last saved file: the result file while sending

private:
    // kOfflnRefused, or kOfflnResultNotWritten when the marked line could not be written.
    int WriteOrderLineError(char* record);
    std::unique_ptr<COfflnRun> m_pRun;
    std::unique_ptr<COrderFO> m_pRunOrder;
    std::unique_ptr<COrderFO> m_pOrder;      // the helper's own, for its whole life
    std::vector<CLOSEOUT_OFF_LINE_ORDER_FO> m_Lines;
    std::vector<int32_t> m_LoadedWent;
};
