// CTradeWindow: the trade window (window type 22, "Trade Window"), with which a dealer modifies or
// cancels one of the day's trades of the derivatives market. The dealer names the trade by market
// and number; the window fetches it through the trade record (CTradeFO: the local rows, else the
// trade inquiry 1700 answered by 1701), shows both its sides, lets the dealer change quantity,
// accounts and participants (modification) or nothing (cancellation), validates on the keypad
// Enter and sends on the Confirm key (the right Ctrl). The host's answers stand in its status line.
//
// One hidden instance is made at logon and reused: opening, closing and re-opening only show, hide
// and refill it. Everything runs on the interface thread.
//
// A request goes once: the Confirm key moves the window out of AwaitingConfirm before it sends, so
// a second Confirm (a queued notification, the view's own key) finds nothing to confirm.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ctrlnotify.h"
#include "orderentry/otinitiator.h"
#include "orders/order.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CTradeFO;

// Sent by the previous-trades windows to the topmost visible trade window: wParam a key, lParam
// the trade number of their selected row or 0.
inline constexpr UINT WM_TRADE_LIST_KEY = WM_USER + 260;

class CTradeWindow : public CMDIChildView, public IColourBlockWindow {
public:
    enum : int { kFieldCount = 23, kLabelCount = 7 };
    // Fields by index (each field's control id).
    enum : int {
        FLD_MARKET = 0,
        FLD_TRADENO = 1,
        FLD_BUYMARK = 2,
        FLD_BUYMEMBER = 3,
        FLD_BOOK = 4,
        FLD_BUYOPENCLOSE = 5,
        FLD_BUYCOVER = 6,
        FLD_INSTRUMENT = 7,
        FLD_SYMBOL = 8,
        FLD_SERIES = 9,
        FLD_EXPIRY = 10,
        FLD_STRIKE = 11,
        FLD_OPTTYPE = 12,
        FLD_QUANTITY = 13,
        FLD_PRICE = 14,
        FLD_BUYACCOUNT = 15,
        FLD_BUYPARTICIPANT = 16,
        FLD_SELLMARK = 17,
        FLD_SELLMEMBER = 18,
        FLD_SELLOPENCLOSE = 19,
        FLD_SELLCOVER = 20,
        FLD_SELLACCOUNT = 21,
        FLD_SELLPARTICIPANT = 22,
    };
    enum : int { LBL_TITLE = 0, LBL_MARKET = 1, LBL_TRADENO = 2, LBL_STATUS = 3, LBL_PROMPT = 4, LBL_MESSAGE = 5, LBL_SELLMARK = 6 };
    enum State : int { Ready = 0, Validating = 1, Error = 2, Editing = 3, AwaitingConfirm = 4, Sending = 5, Complete = 6 };

    CTradeWindow();
    ~CTradeWindow() override;
    // The factory's view class "CTradeWindow".
    static void Register();

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    // 22000 plus the number of trade windows.
    int GetNumericId() override;
    void OnDefaultAction() override;
    void OnSelectionChange(UINT id) override;
    // Hides the frame and frees its table entry; the window stays for the next request.
    void OnEscape();
    void HideView() override;
    bool HandlesCommand(UINT id) const override;
    // The colour scheme's block of kind 22: the six trade colours.
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- the forms (tradewindow.cpp) ----
    void ShowTradeNumberForm();
    void FillMarketList();
    int StartModification();
    int StartCancellation();
    int ShowTradeForModification();
    int ShowTradeForCancellation();
    int FillTradeFields();
    void FillOpenCloseList(int field);
    void FillCoverList(int field);
    void FillParticipantList(int field);
    void SetUndatedContractFields();
    void SetFuturesContractFields();
    void SetOptionsContractFields();
    static std::string GetMarketTypeText(const char* digit);
    void ResetFieldText(int field);
    void OnResetField();
    void UpdateStatus();
    // The text in the message line; a field code other than -1 focuses its field.
    void ShowMessage(const std::string& text, int fieldCode);
    int FocusFieldByCode(int fieldCode);
    void SaveFieldEnable(int field);
    void RestoreFieldEnable(int field);
    int GetAction() const;

    // ---- the dialogue with the host (tradewindow_host.cpp) ----
    void FetchForCancellation();
    void FetchForModification();
    void ValidateModification();
    void ValidateCancellation();
    // The Confirm key in AwaitingConfirm: the request goes once; "Trade Complete..." only when posted.
    void ConfirmTrade();
    int LookupParticipant(int field);
    void CheckAccount(int field, int offerFlag);

    // ---- what tests and the screenshot read ----
    int GetState() const { return m_nState; }
    int IsFetched() const { return m_bFetched; }
    // The last reply text of the host.
    const std::string& GetMessageText() const { return m_strMessage; }
    std::string FieldText(int field) const;
    std::string LabelText(int label) const;
    bool LabelShown(int label) const;
    const ORDER_INFO* GetTradeRecord() const { return m_pTradeRecord.get(); }
    // The trade the checks compare with (the quantity ceiling, the unchanged check); null before a fetch.
    const ORDER_INFO* GetFetchedTrade() const;
    const COLOR_TRADE& Colours() const { return m_Colours; }
    // The background colour and text colour a field or label is painted in.
    COLORREF PaintedBackground(CWidgetWnd* control) const;
    int GetPaintCount() const { return m_nPaints; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;

private:
    LRESULT OnOpenWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnColoursChanged();
    LRESULT OnTradeListKey(WPARAM key, LPARAM number);
    LRESULT OnTradeLogKey(WPARAM key, LPARAM number);
    LRESULT OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    void OnContextCommand(UINT id);
    void Fetch(int mode);
    // The keys of AwaitingConfirm other than the Confirm key: Tab back to Editing (mode 1).
    void BackToEditing();
    // The Tab moves of the trade form: true when the focus was moved.
    bool TabFromField(int field, bool backwards);
    void SetFieldText(int field, const std::string& text);
    void ShowField(int field, bool shown);
    void EnableField(int field, bool enabled);
    void ShowLabel(int label, bool shown);
    void FocusAndSelect(int field);
    std::string MemberIdFor(int instrumentNumber) const;
    int InstrumentNumberOfRecord() const;
    bool FindClient(const std::string& account, struct ldb_client_info* out) const;

    std::string m_strMessage;
    std::string m_strBuyAccount;
    std::string m_strSellAccount;
    COLOR_TRADE m_Colours;
    int m_bFetched = 0;
    std::unique_ptr<CTradeFO> m_pTrade;
    std::unique_ptr<ORDER_INFO> m_pTradeRecord;
    int m_nCurrentField = FLD_BUYACCOUNT;
    int m_bBuyAccountLocked = 0;
    int m_bSellAccountLocked = 0;
    int m_nState = Ready;
    std::unique_ptr<ORDER_ACTION_REQUEST> m_pRequest;
    ORDER_INFO m_ModifyBuffer{};
    ORDER_INFO m_CancelBuffer{};
    std::array<int, kFieldCount> m_nSavedEnable{};
    // The trade number whose inquiry (1700) this window waits for; 0 when none.
    int32_t m_nAwaitedTrade = 0;
    int m_nPaints = 0;
};
