// The derivatives-market host-message processor: its 48 further dispatch entries, the handlers of
// market, system, limit, order, trade, exercise, give-up and spread messages, and the showing and
// storing of records. Handlers run on the message server's thread handler; the publishing
// operations on the message server's thread (net/message.h tells the split).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/message.h"

class CFOMessage : public CMessage {
public:
    // filters: the message server's online filters of markets 0 and 1 (either may be null).
    explicit CFOMessage(IOnLineMessageFilter* filter0 = nullptr, IOnLineMessageFilter* filter1 = nullptr);
    ~CFOMessage() override;

    int OnMessageServerData(const uint8_t* msg, size_t length, MESSAGE_HOLDER* holder) override;
    void AddLocalMessage(const char* text, int wParam, int length) override;
    void PublishRecord(int16_t* disposition, MESSAGE_AREA_RECORD* rec, const uint8_t* msg) override;
    void SendRecordToWindow(int16_t* disposition, MESSAGE_AREA_RECORD* rec, int32_t logTime, int market) override;
    void OnUnknownMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On6511MarketStatus(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On6501GeneralMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On6581SystemMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On9010NccMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On6013Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On7322SecurityEligibility(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2301PasswordExpiryNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On5717BranchLimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2009NegotiatedTrade(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2008OrderNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void NoOpHandlerA(uint8_t*, MESSAGE_AREA_RECORD*, int16_t*) override {}
    void On2212OrderNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2012Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void Process2012Record(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2170QuantityFreeze(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2061QuickCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On5441TradeModCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On2282TradeModCancelResult(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void NoOpHandlerB(uint8_t*, MESSAGE_AREA_RECORD*, int16_t*) override {}
    void On2222TradeConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void OnOrderResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On5295Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On5731UserLimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;
    void On5294OutageNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) override;

    // The derivatives processor's own entries (virtual so that a test can see which one ran).
    virtual void On5733LimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void On5772LimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void OnExPLResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void OnGiveUpMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void On4501GiveUpResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void On4508Status(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void On5719Spread(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void On4511Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void OnSpreadOrderResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);
    virtual void OnUnlockMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);

    // Wraps a free text of length characters into the record from line on (after what the line
    // holds), 80 characters a line, at most 4 - reserved lines; returns the slot after the last
    // one filled and sets *lineCount (never above 4). A text the terminal raised (terminalText)
    // starts its first line with a tab. An argument, not a member: the handlers wrap on the
    // message server's thread while a raised text is wrapped on the user-interface thread.
    int WrapText(MESSAGE_AREA_RECORD* rec, const char* text, int line, int16_t length, int16_t reserved,
                 int16_t* lineCount, bool terminalText = false);
    // length without trailing characters that are not graphic.
    static int TrimmedLength(const char* text, int length);
    // Stores the record with logTime and the 8 sequence bytes (host order; null: the last valid
    // stored sequence + 1) in the processor's market, or every active market for a broadcast source.
    void StoreRecord(int32_t logTime, const uint8_t* sequence, MESSAGE_AREA_RECORD* rec);

    // Flags the handlers and the thread handler keep.
    int GetOpenFlag() const { return m_bOpen; }
    void SetDownloadFlag(int on) { m_bDownload = on; }
    int GetDownloadFlag() const { return m_bDownload; }
    int GetContractPrecision() const { return m_nContractPrecision; }
    // The interactive window's queue session when the message download began: the drain at its
    // end belongs to it (user-interface thread).
    void SetDownloadSession(WPARAM session) { m_nDownloadSession = session; }
    // The store's last lines of both panes as the download ends, kept by the thread that stores
    // the messages before it posts the end: what comes live after the end reaches the panes as its
    // own post, so the end's reload must not read it from the store too (it would show twice).
    void KeepDownloadEndLines();

private:
    void LoadRejectionTexts();
    void LoadKeywordNames2();
    // Line 0's common start: log time, two blanks, "M/C :", the stream digit, two blanks.
    void WritePrefix(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool broadcastDigit);
    // The stream digit of the prefix; broadcastDigit: byte 30 outside the download.
    std::string StreamDigit(const uint8_t* msg, bool broadcastDigit) const;
    // The free text at offset, its length from the 16-bit field at lengthAt (capped at 239 and at
    // the received bytes).
    int16_t TextLength(const uint8_t* msg, size_t lengthAt, size_t textAt) const;
    void SetPrecision(const uint8_t* symbol);
    void LimitLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int firstResource, int32_t number, size_t futuresAt,
                    size_t optionsAt);
    void DealerLimitLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition, const char* what);
    // A message shorter than its code's layout would be stored and shown as zeros: it is logged
    // and dropped (disposition 0) before any row, line or slip. True when the message holds it.
    bool HoldsLayout(const uint8_t* msg, size_t layout, int16_t* disposition) const;

    int m_nContractPrecision = 2;
    int m_bOpen = 0;
    int m_bDownload = 0;
    WPARAM m_nDownloadSession = 0;
    struct EndLines {
        std::vector<std::string> refused;
        std::vector<std::string> accepted;
    };
    std::mutex m_endLinesLock;
    std::optional<EndLines> m_endLines;
};
