// Bulk trade cancellation (Ctrl+Shift+H) and modification (Ctrl+Shift+B) from a comma-separated
// file: every line checked and turned into one 234-byte trade request (5440 or 5445) to the CO
// market, sent at once while the link grants credit and kept in the dialog's queue otherwise; a
// result file beside the input (".out") repeats each line with " S " once its request went, or
// "ERR #" and the line's error. The host's answers go to the trade window and the message area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/pendingmsgq.h"
#include "orders/order.h"
#include "platform/dialog.h"

inline constexpr int16_t TC_TRADE_CANCEL_REQ = 5440;
inline constexpr int16_t TC_TRADE_MODIFY_REQ = 5445;
inline constexpr int16_t kBulkTradeRequestLength = 234;

// The errors of a line.
inline constexpr int kBulkErrToken = 27001;
inline constexpr int kBulkErrTradeNumber = 27002;
inline constexpr int kBulkErrDebarred = 27003;
inline constexpr int kBulkErrSide = 27004;
inline constexpr int kBulkErrTrader = 27005;
inline constexpr int kBulkErrAccount = 27006;
inline constexpr int kBulkErrNoPan = 27007;
inline constexpr int kBulkErrComma = 27008;

class CBulkTradeUpload : public CDialog {
public:
    ~CBulkTradeUpload() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

    // The file processed and its result file written: 1, else 0 with the status line saying why.
    int UploadFile(const std::string& path);
    int PendingCount() const { return m_Queue.GetCount(); }
    // The line record of one input line with its result column as it stands.
    const std::vector<std::string>& Records() const { return m_Records; }
    // The 234-byte request of an order record.
    void BuildRequest(uint8_t* request, const ORDER_INFO& order) const;

protected:
    CBulkTradeUpload(UINT templateId, int windowType, bool modification);

private:
    int FieldCount() const { return m_bModification ? 5 : 4; }
    size_t RecordLength() const { return m_bModification ? 48 : 37; }
    size_t ResultAt() const { return m_bModification ? 36 : 25; }
    int BrowseId() const;
    int UploadId() const;
    void SetStatus(const std::string& text);
    void EnableControls(bool enable);
    void OnBrowse();
    void OnUpload();
    LRESULT OnSendCredit();
    // A CO log-off or a lost link: the queue is dropped and the status says how many did not go.
    LRESULT OnSessionEnded(WPARAM wParam);
    // Parses a line into record; 0 or the first error.
    int ParseLine(const std::string& line, std::string& record) const;
    int ValidateRecord(const std::string& record) const;
    // The modification's account checks; fills the order record's side.
    int CheckAccount(const std::string& record, ORDER_INFO& order);
    void WriteResult(std::string& record, int error) const;
    void RecordToOrder(const std::string& record, ORDER_INFO& order) const;
    // 1 posted, 2 queued, 0 not handed over.
    int SendRequest(const ORDER_INFO& order);
    // Lines whose requests left the queue get " S "; the result file written again.
    void MarkDrained();
    bool WriteResultFile();
    void ShowCounts();
    void DropQueue();

    int m_nWindowType;
    bool m_bModification;
    CPendingMsgQ m_Queue;
    std::deque<size_t> m_QueuedLines;  // the line of each queued request, in queue order
    std::vector<std::string> m_Records;
    std::string m_strOutPath;
    int m_nSuccess = 0;
    int m_nLines = 0;
    bool m_bUploading = false;  // within one upload call (a client-master question may be open)
    bool m_bRegistered = false;
};

class CBlkTrdCxlUpld : public CBulkTradeUpload {
public:
    CBlkTrdCxlUpld();
};

class BlkTrdModUpld : public CBulkTradeUpload {
public:
    BlkTrdModUpld();
};

// Installs the targets of both menu commands.
void InstallBulkTradeUploads();
