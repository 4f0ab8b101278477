// CMultipleTradeCxl: the "Multiple Trade Cxl/Mod" dialog (template 218), with which a dealer of the
// derivatives market cancels all trades of one order, or moves them to another account and
// participant, in one go. While it runs it is the window of type 70, so that the channel's credit
// grants and the contracts other windows hand over reach it.
//
// Its requests (5440, 5445) are its own 234-byte layout, not the trade window's: bytes 150..153 and
// 174..233 stay zero, and the side fields come from the dealer's side alone. Requests beyond the
// send credit wait in the dialog's own queue and leave, oldest first, as credit is granted; closing
// the dialog discards them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/pendingmsgq.h"
#include "orders/order.h"
#include "platform/dialog.h"

inline constexpr uint16_t kMultiTradeRequestLength = 234;
inline constexpr int16_t kMultiTradeCancelCode = 5440;
inline constexpr int16_t kMultiTradeModifyCode = 5445;

// The whole request for one per-trade record: header in host order (the channel turns it), body
// numbers big-endian. New volume 0 for 5440, the record's quantity text for 5445.
void BuildMultipleTradeRequest(uint8_t* request, int16_t code, const ORDER_INFO& record);

inline constexpr const char* kTextMtcQueuedForModification =
    "There are some trades still to be sent to the host for modification.";
inline constexpr const char* kTextMtcQueuedForCancellation =
    "There are some trades still to be sent to the host for cancellation.";

class CMultipleTradeCxl : public CDialog {
public:
    explicit CMultipleTradeCxl(CWidgetWnd* parent = nullptr);
    ~CMultipleTradeCxl() override;
    // Command 32869's target: runs the dialog modally (the command checks the user's rights).
    static void Install();

    enum Mode : int16_t { kModeCancellation = 1, kModeModification = 2 };

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The radios: refused with a box while requests wait, else the selection is cleared.
    void OnTradeCancellation();
    void OnTradeModification();
    // The contract fields that the selected instrument kind allows; the order-number list emptied.
    void OnInstrumentChange();
    void ResetContractFilter();
    int16_t GetMode() const { return m_nMode; }

    // Get Details: the order's trades read and checked; the action of the mode enabled when all pass.
    void OnGetDetails();
    // The order-number list refilled on every focus gain: by account and participant under "ALL",
    // else by the contract of the filter.
    void OnOrderNumberSetFocus();
    void FillOrderNumbersByAccount();
    void FillOrderNumbersByContract();
    // The input filters, each on the character before the caret.
    void OnOrderNumberEditUpdate();
    // Typing a number starts a new selection: filters, details, list and status emptied.
    void OnOrderNumberEditChange();
    void FilterAlphaNumeric(int id);
    void OnStrikePriceUpdate();
    // One 5440 per listed trade, after the dealer's Yes.
    void OnCancelTrades();
    int GetTradeCount() const { return static_cast<int>(m_Trades.size()); }
    // One 5445 per listed trade that does not carry the new codes yet, after the checks and the
    // dealer's Yes; the new account's PAN goes into the requests and nowhere else.
    void OnModifyTrades();

    // One request sent or queued: 1 when it went or waits in the queue, 0 when it was lost (the
    // channel window is gone or the queue could not take it).
    int SendTradeCancelRequest(ORDER_INFO record);
    int SendTradeModifyRequest(ORDER_INFO record);
    // The body of the request (offsets 40..233) from the record; the header is left as it is.
    void FillTradeRequestBody(uint8_t* request, ORDER_INFO record);
    // WM_SEND_CREDIT: queued requests go while the market has credit; 1.
    LRESULT OnSendCredit(WPARAM wParam, LPARAM lParam);
    // WM_PENDING_QUEUE_EMPTY 1: the market logged off or lost its link; what waits is dropped (it
    // must not go with the next session) and the status line says how many did not go.
    LRESULT OnPendingQueueCut(WPARAM wParam);

    int GetPendingCount() const { return m_PendingQueue.GetCount(); }
    // WM_OPEN_WINDOW: the watch's or the option chain's focused contract (an ORDER_ACTION_REQUEST
    // in a pooled node) becomes the filter, and its traded orders the order-number list; 1.
    LRESULT OnOpenWindow(WPARAM wParam, LPARAM lParam);
    // Down in Account or New Account opens the client picker; its choice comes back as
    // WM_CLIENT_DETAILS_CLOSED into that field and its participant.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    // Leaving Account or New Account: the client master's participant of the account goes beside it.
    void FillParticipantFromClient(int accountId);

protected:
    void OnDestroy() override;

private:
    int SendOrQueue(const uint8_t* request);
    void LeaveWindowTable();
    void Enable(int id, bool on);
    void SwitchMode(int16_t mode);
    // The contract fields that the selected instrument kind allows, emptied.
    void ApplyInstrumentKind();
    // Order details, trade list and status line emptied; both action buttons and the new codes off.
    void ClearSelection();
    void ClearOrderDetails();
    void FillInstruments();
    void FillOptionTypes(bool on);
    int32_t InstrumentKind() const;
    // Sent to the watch or the option chain, whose focused contract comes back as WM_OPEN_WINDOW.
    void AskForFocusedContract();

    // The selection controls, off while a batch is asked for and sent.
    void EnableSelection(bool on);
    // The order row shown; false when the order counts as not fully traded.
    bool ShowOrderDetails(const struct ldb_order_info& order);
    void ShowStatus(const std::string& text);
    // The collected order numbers as the list's entries, the first selected; none: one empty entry
    // and, when given, the text on the status line.
    void ListOrderNumbers(const std::map<double, double>& numbers, const char* noneText);
    // The new codes' checks: an empty text when they pass, else the refusal to show.
    std::string CheckNewAccount(const std::string& account) const;
    std::string CheckNewParticipant(const std::string& participant) const;
    bool IsAllTradesUnchanged(const std::string& account, const std::string& participant) const;
    bool HasTradeWithNewCodes(const std::string& account, const std::string& participant) const;
    // The client master asked to take an account it lacks, when the setting offers it.
    void OfferClientMasterEntry(const std::string& account);
    void FocusField(int id);
    // The batch's closing status: every request went or waits, or how many did not go.
    void ShowBatchResult(int lost, int total, const char* action);
    // The rows the listed order has now; 0 when they cannot be read.
    size_t OrderRowCount() const;
    // The listed order's batch went (sent of its requests went or wait for credit, its rows
    // numbered rowsBefore before): its trades wait for the host's answers.
    void AwaitAnswers(size_t rowsBefore, int sent);
    // Whether the host has yet to answer a request of the batch sent for that order: each answer
    // (2282, 2286, 2287, 2288) adds a row of the order.
    bool AwaitsAnswers(double order);

    CPendingMsgQ m_PendingQueue;
    std::vector<ORDER_INFO> m_Trades;
    // The order whose trades are listed, and the order of the last batch with the count of its
    // rows once every request of the batch is answered.
    double m_dListedOrder = 0;
    double m_dAwaitedOrder = 0;
    size_t m_nAnsweredRows = 0;
    bool m_bEntered = false;
    // A filter's own rewrite of its field comes back as a notice: it is not filtered again.
    bool m_bFiltering = false;
    int16_t m_nMode = kModeCancellation;
    // Which account field the client picker fills: Account (1) or New Account (2).
    int16_t m_nClientTarget = 1;
};
