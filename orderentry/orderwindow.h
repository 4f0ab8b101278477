// COrderWindow: the single-line order entry window (window type 20). One form of 36 fields and 12
// labels in two rows and a status row, used for new orders, for modifying or cancelling an order
// by its number and for quick cancellation by criteria. The application pre-creates one hidden
// instance at logon; every opening arrives from the order window initiator as WM_OPEN_WINDOW.
//
// Refusals never come as message boxes: the message replaces the status line and the faulty field
// takes the focus with its text selected. The form is painted in the side's colours (buy blue,
// sell red, sell before the first opening).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ctrlnotify.h"
#include "orderentry/otinitiator.h"
#include "orders/order.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

// Keys that list and depth windows forward to the order window: wParam the key, lParam the row's
// order number (a pointer to a double), its auction number, or nothing.
inline constexpr UINT WM_ORDER_LIST_KEY = WM_USER + 262;
inline constexpr UINT WM_AUCTION_LIST_KEY = WM_USER + 263;
inline constexpr UINT WM_DEPTH_ESCAPE = WM_USER + 264;
inline constexpr UINT WM_QUICK_CANCEL_SENT = WM_USER + 266;
inline constexpr UINT WM_ORDER_LIST_VIEW_KEY = WM_USER + 273;
inline constexpr UINT WM_SPREAD_ORDER_LIST_KEY = WM_USER + 275;
inline constexpr UINT WM_AGGREGATE_ESCAPE = WM_USER + 290;
// From the client details dialog: wParam 1 cancelled; 0 with a pool node holding the client record.
inline constexpr UINT WM_CLIENT_DETAILS_CLOSED = WM_USER + 603;

// The form's fields, by index in the view's control array (each field's control id).
enum ORDER_FIELD : int {
    FLD_BUYSELL = 0,
    FLD_BOOKTYPE,
    FLD_OPENCLOSE,
    FLD_ORDERTYPE,
    FLD_INSTRUMENT,
    FLD_SYMBOL,
    FLD_SERIES,
    FLD_EXPIRY,
    FLD_STRIKE,
    FLD_OPTTYPE,
    FLD_QUANTITY,
    FLD_PRICEMODE,
    FLD_PRICEDEC,
    FLD_PRICE,
    FLD_YIELD,
    FLD_VALIDITY,
    FLD_GTDATE,
    FLD_GTDAYS,
    FLD_AUCTIONNO,
    FLD_DISCLOSED,
    FLD_TRIGGERDEC,
    FLD_TRIGGER,
    FLD_CPID,
    FLD_SETTLEMENT,
    FLD_MFAON,
    FLD_TIME1,
    FLD_MFQTY,
    FLD_TIME2,
    FLD_PROCLI,
    FLD_ACCOUNT,
    FLD_PARTICIPANT,
    FLD_REMARKS,
    FLD_MARKET,
    FLD_ORDERNO,
    FLD_BRANCH,
    FLD_USER,
    kOrderFieldCount
};

enum ORDER_LABEL : int {
    LBL_STATUS_LEFT = 0,
    LBL_STATUS_RIGHT,
    LBL_STATUS_CENTRE,
    LBL_TITLE,
    LBL_MARKET,
    LBL_ORDERNO,
    LBL_QUICKCANCEL,
    LBL_PRICEPOINT,
    LBL_TRIGGERPOINT,
    LBL_QUOTEPRC,
    LBL_YIELD,
    LBL_VALPRC,
    kOrderLabelCount
};

// The status line while an order's slices are being sent (Escape is refused meanwhile).
inline constexpr const char* kOrderEntryInProgressText = "Order entry in progress..";

// The form's colours (0x00BBGGRR).
inline constexpr COLORREF kOrderBuyBackground = RGB(6, 6, 152);
inline constexpr COLORREF kOrderSellBackground = RGB(178, 45, 4);
// The slots of the order window's colour block.
enum OrderColourSlot : int {
    kOrderBuyBack,
    kOrderBuyText,
    kOrderSellBack,
    kOrderSellText,
    kOrderBuyMessageBack,
    kOrderBuyMessageText,
    kOrderSellMessageBack,
    kOrderSellMessageText,
};

class CGEdit;
class CComboBox;

class COrderWindow : public CMDIChildView, public IColourBlockWindow {
public:
    COrderWindow();
    ~COrderWindow() override;

    // Makes the class known to the window factory (start-up).
    static void Register();

    // Where each field and label lies in the view at horizontal layout unit u.
    static RECT FieldRect(int field, float u);
    static RECT LabelRect(int label, float u);
    // The text a field shows when reset (the derivatives form while that market is logged on).
    static std::string Placeholder(int field, bool derivatives);

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    // Activating the order window leaves the session's last-activation flag as it is.
    void SetReturnFocus(int value) override;
    void SetFrameState() override;
    // 20000 plus the number of order windows.
    int GetNumericId() override;
    void OnDefaultAction() override;
    // Escape: resets the form, hides the window and marks it free; refused while an order's
    // slices are being sent.
    virtual void OnEscape();

    // ---- what the other parts of the window use ----
    // The participant of the client with that account in the request's market; empty when none.
    std::string GetClientParticipant(const std::string& account) const;
    static std::string GetAccountKindText(int kind);
    void SetLastAccount(const std::string& account, const std::string& participant);
    void ClearLastAccount();
    void RestoreOrderNumberPlaceholder() {}

    // ---- messages, error focus and field enabling ----
    // The text replaces the status line; a field code other than -1 focuses and selects its field.
    void ShowMessage(const std::string& text, int fieldCode);
    // The code becomes its field's index and that field takes the focus; 0 when the field was
    // disabled and the book type took the focus instead.
    int FocusErrorField(int* fieldCode);
    static int FieldOfErrorCode(int code);
    void SaveFieldEnabled(int field);
    void RestoreFieldEnabled(int field);

    // ---- client account checks ----
    int RefreshParticipant();
    void CheckAccount(int addMissingAccount, int refill);
    std::string GetAccountPan() const;
    int IsAccountPanMissing() const;

    // ---- field commit rules (orderwindow_commit.cpp) ----
    // Rearranges the form for the value just committed in a field; only the book type, instrument,
    // price mode, validity, MF/AON, account type and market fields have rules.
    virtual void CommitField(int field);
    // Book steps: each acts only for the book type field (index 1).
    void ApplyRegularLotBook(int field);
    void ApplySpecialTermsBook(int field);
    void ApplyStopLossBook(int field);
    void ApplyNegotiatedBook(int field);
    void ApplyOddLotBook(int field);
    void ApplyAuctionBook(int field);
    // The contract part of the form into and out of the underlying's auction.
    void EnterUnderlyingAuction();
    void LeaveUnderlyingAuction();
    // Contract layouts for the instrument field at index `field` (the series one only for field 4).
    void ShowSeriesContract(int field);
    void ShowFuturesContract(int field);
    void ShowOptionContract(int field);
    void ShowPlaceholderContract();
    void ApplyGoodTillDate(int field);
    void ApplyGoodForDays(int field);
    void ApplyMinimumFill(int field);
    void ApplyAllOrNone(int field);
    void ApplyClientAccountType(int field);
    void PrefillAccountFromRequest(std::string book);
    // The fixed default quantity of the derivatives market, or "ORD QTY".
    static std::string GetDefaultQuantityText();
    // Validity DAY/IOC/GTC/BOC: the disclosed quantity and the good-till fields.
    void ApplyValidity(int field);
    // The text limits of the price and trigger decimals from the symbol's precision.
    void ApplyDecimalLimits();
    // 1 while the book type field reads "AU".
    int IsAuctionBook() const;
    const ORDER_INFO* GetFetchedOrder() const { return m_pFetchedOrder.get(); }
    int GetOpeningKind() const { return m_nOpeningKind; }
    int IsMarketPrice() const { return m_bMarketPrice; }
    // The price between MARKET and a limit, and the market-price flag with it: MARKET hides the
    // integer part and the point, and the decimals take their places beside their own, so that
    // the word shows whole in the large price font; a limit puts the three back in their places.
    void ShowMarketPrice(bool market);

    // ---- field notifications and editing keys (orderwindow_notify.cpp) ----
    // Command 32810 (keypad "/"): the price between "MARKET" and a limit price.
    void OnToggleMarketPrice();
    // The book number of FLD_BOOKTYPE's text: RL 1, ST 2, SL 3, NT 4, OL 5, RD 6, AU 7, MT 10, else 0.
    int16_t GetBookNumber() const;
    // The instrument record of the field's first 6 characters; false (record zeroed) when the
    // database holds no such name.
    bool GetInstrumentRecord(int field, struct ldb_instrument_info* out) const;
    // A double click is the keypad Enter; the main Enter moves on like Tab (the trade window's
    // fields follow the same rule).
    static void TranslateEnterKeys(CTRLNOTIFY& note);
    // 32810 and 32811 are the order window's own keypad commands.
    bool HandlesCommand(UINT id) const override;
    // ---- price modes and yields (orderwindow_pricemode.cpp) ----
    // The three captions of an interest-rate futures form from the price and its mode; quote is
    // shown as is while the quote is known.
    void RefreshPriceModeLabels(double quote);
    // FLD_YIELD from the price: the price-to-yield table, or the bond yield for "FUTIRC".
    void RefreshYield();
    // 1 valid, 2 no price, 3 a quote of 100 or more, 4 contract unknown or a quote off the tick.
    int CheckQuotePrice() const;
    // The tick of the form's contract in hundredths; 0 when the database does not know it.
    int GetContractTickSize() const;
    int IsQuoteKnown() const { return m_bQuoteKnown; }
    void SetQuoteKnown(int known) { m_bQuoteKnown = known; }

    // ---- field lists and form reset (orderwindow_lists.cpp) ----
    // Which market sessions are logged on; read afresh at every call.
    enum class SessionConfig { Neither, CmOnly, CoOnly, Both };
    static SessionConfig GetSessionConfig();
    // Each filler fills the list of the field it is given: 1 filled, 0 locked empty (or, for the
    // instruments, none in the database).
    int ResetForm();
    int FillSideList(int field);
    int FillBookTypeList(int field);
    int FillOpenCloseList(int field);
    int FillOrderTypeList(int field);
    int FillInstrumentList(int field);
    int FillOptionTypeList(int field);
    int FillValidityList(int field);
    int FillMfAonList(int field);
    int FillPriceModeList(int field);
    int FillAccountTypeList(int field);
    int FillParticipantList(int field);
    int FillSettlementList(int field);
    void ApplyProAccountType(int field);
    void LockQuickCancelAccount(int field);
    void LayoutQuickCancelRow();
    // 1 when the request's contract and book can be served by the logged-on markets; otherwise 0
    // after a message naming the market to log into.
    int CheckRequestMarket();
    // The instrument number of an instrument name; 0 when no instrument record has that name.
    static int InstrumentNumber(const std::string& instrument);
    // The market of the form's contract: 0 CM, 1 CO, -1 neither session logged on.
    int ContractMarket() const;
    // The hidden completion lists of FLD_SYMBOL, refilled when the session's list changed:
    // market 0 the cash market's names, 1 the derivatives market's.
    CComboBox* SymbolCombo(int market);
    void ShowField(int field, bool shown);
    void OpenField(int field, bool open);
    const std::array<int32_t, 3>& GetSettlementPeriods() const { return m_nSettlementPeriods; }
    const std::string& GetPriceModeCode() const { return m_strPriceMode; }

    // ---- tab order and default texts (orderwindow_tab.cpp) ----
    // The Tab branch of the notifications (Tab, Shift+Tab, and the main Enter key once it is
    // turned into Tab) from field nField: an empty field takes its default text, then the focus
    // moves by the layout's order. True when the key was handled (the caller then returns 1).
    bool OnTabNotify(int nField, const CTRLNOTIFY& notify);
    // Puts one field's default text back; an index outside the form does nothing.
    void RestorePlaceholder(int field);
    // Command 32811 (keypad "*"): the defaults back into the entry form; nothing in a quick
    // cancellation.
    void OnResetEntryFields();

    // ---- the quick-cancellation form (orderwindow_quickcancel.cpp) ----
    // Lays the form out for a quick cancellation (request action 6): 1 ready, 0 when the request
    // could not be put on the form (the window then escapes).
    int PrepareQuickCancelForm();
    // FLD_BRANCH and FLD_USER by the user type of market session m (ShowQuickCancelScope) or of
    // the session the form's market, book and instrument name (ApplyQuickCancelMarket); a market
    // that names no session leaves both as they are. The form only offers the scope: the request
    // takes it from the market session.
    void ShowQuickCancelScope(int market);
    void ApplyQuickCancelMarket();
    // The market and the contract fields after an instrument or market commit; returns 1.
    int ApplyQuickCancelInstrument();
    // The auction book in and out: the underlying with series "GS", then back to the saved
    // instrument and symbol.
    void ApplyQuickCancelAuctionBook();
    void LeaveQuickCancelAuctionBook();
    void ApplyQuickCancelClientType(int field);
    // The criteria lists of market m (0 CM, 1 CO); any other m empties the instruments and leaves
    // the book and account types as they are.
    int FillQuickCancelBookList(int market);
    int FillQuickCancelAccountTypeList(int market);
    int FillQuickCancelInstrumentList(int market);
    int FillQuickCancelMarketList(int market);
    int FillUnderlyingInstrumentList();
    int FillInstrumentListOfMarket(int market);
    // The commit rules of the book type, account type and market while the action is 6; false for
    // a field without a rule of its own here.
    bool CommitQuickCancelField(int field);

    // ---- the order record from the form (orderwindow_build.cpp) ----
    // Both zero the record first and only copy and translate texts: the order model checks them.
    void BuildOrderInfo(ORDER_INFO* info);
    void BuildQuickCancelCriteria(ORDER_INFO* info);

    // ---- opening requests and the form fill (orderwindow_open.cpp, orderwindow_fill.cpp) ----
    // The form from the request, each value with the steps its commit runs: 1 filled; 0 when the
    // request's market is not logged on (that check has said so).
    int FillFormFromRequest();
    // The request rewritten to describe a fetched order; the order's price loses its leading
    // blanks in the record itself. 1.
    int FillRequestFromOrder(ORDER_INFO* order);
    // Only the market and the order number, for a modification or cancellation by number.
    void PrepareOrderNumberForm();
    // The field's list of the logged-on markets by name, the request's market selected.
    void FillActiveMarketList(int field);
    // The window's own copy of a request, and of a fetched order (the previous one released).
    void CopyRequest(const ORDER_ACTION_REQUEST& request);
    void StoreOrderRecord(const ORDER_INFO& order);
    // The openings of the actions 5, 3, 4 and 6; 1, or 0 when a new order's form was not filled.
    int OpenNewOrder(const ORDER_ACTION_REQUEST& request);
    int OpenModification(const ORDER_ACTION_REQUEST& request);
    int OpenCancellation(const ORDER_ACTION_REQUEST& request);
    int OpenQuickCancel();
    // A fetched order on the form: a modification opens the price side, a cancellation shows it
    // read-only. 1.
    int ShowFetchedModification(ORDER_INFO* order);
    int ShowFetchedCancellation(ORDER_INFO* order);
    // The auction details held in the fetched order on the form, ready for quantity and price.
    void ShowAuctionDetails();
    // The fields the quick-cancellation row moves, back in their places on the standard form.
    void RestoreStandardLayout();
    // FLD_PRICEDEC limited to the decimals of the cash security on the form; 0 when not found.
    int ApplyCashPriceDecimals();
    // The lookups of an order by its number (modification, cancellation) that the opening starts
    // at once for a request that already names its order.
    virtual int StartModification();
    virtual int StartCancellation();
    int GetPhase() const { return m_nPhase; }

    // ---- validation, confirmation and sending (orderwindow_send.cpp, orderwindow_status.cpp) ----
    // A new order from the form: the order model's checks, the account, participant and PAN, then
    // sent, held for the Confirm key or sent in slices. An auction order without its details asks
    // the host for them first. 1.
    int ValidateNewOrder();
    // The fetched order on the form checked, then confirmed or sent as the confirmation decides
    // (without slicing); a cancellation needs only the confirmation (orderwindow_change.cpp). 1.
    virtual int ValidateModification();
    virtual int ValidateCancellation();
    // The criteria to the order model, which asks the host for the orders they select (1730) or
    // cancels them (2060); the derivatives market only. 1.
    virtual int ValidateQuickCancel();
    // The Confirm key on what waits in state 4: sends it, and keeps a sent order's client values
    // for the next one.
    virtual void ConfirmOrder();
    // The order model's prompt for the waiting order, else the standard one: 1; 0 (empty) without
    // an order object.
    int GetConfirmText(std::string& text) const;
    // The order model's pending refusal on the form: state 2, its text, its field focused.
    void ShowOrderError();
    // The refusal of a PAN longer than the request's 10 characters (a cut PAN would name another
    // person), PRO or the account's; empty when it fits.
    static std::string LongPanRefusal(const std::string& pan, bool pro);
    // The order under validation or waiting for Confirm; null when none.
    COrderFO* GetOrderObject() const { return m_pOrder.get(); }

    // ---- state the tests and the later parts read ----
    const ORDER_ACTION_REQUEST* GetRequest() const { return m_pRequest.get(); }
    int GetState() const { return m_nState; }
    bool IsBuyForm() const { return m_pRequest != nullptr && m_pRequest->nSide == 1; }
    COLORREF GetFormBackground() const { return m_Colours.c[IsBuyForm() ? kOrderBuyBack : kOrderSellBack]; }

    // The colour block the colour scheme writes, slots as the kOrder* names below.
    COLOR_ORDER m_Colours{{kOrderBuyBackground, RGB(255, 255, 255), kOrderSellBackground, RGB(255, 255, 255),
                           RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0)}};
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == WT_ORDER_WINDOW ? ColourBlockOf(m_Colours, bytes) : nullptr;
    }
    CGEdit* Field(int field) const;
    std::string FieldText(int field) const;
    void SetFieldText(int field, const std::string& text);
    const std::string& GetLastAccount() const { return m_strLastAccount; }
    const std::string& GetLastParticipant() const { return m_strLastParticipant; }

protected:
    // A window that extends the form: its type and the sizes of its field and label arrays.
    COrderWindow(int windowType, int fieldCount, int labelCount);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Keys that step through a list field commit it; Escape is the window's own.
    void OnSelectionChange(UINT id) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    // A point typed in a price's integer part moves to its decimal part instead of going in.
    BOOL PreTranslateMessage(MSG* msg) override;
    // A field's key ends the message the dealer was shown: the line emptied and hidden, the status
    // line written again.
    void ClearShownMessage();

    LRESULT OnOpenWindow(WPARAM wParam, LPARAM lParam);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrderListKey(UINT message, WPARAM key, LPARAM lParam);
    LRESULT OnAuctionListKey(WPARAM key, LPARAM lParam);
    LRESULT OnDepthEscape(WPARAM key);
    LRESULT OnQuickCancelSent();
    LRESULT OnSendCredit();
    // wParam 0: the queued slices have all gone; 1: the entry was cut short (log-off, lost link),
    // which the dealer is told in the status line and a box.
    LRESULT OnPendingQueueEmpty(WPARAM cut);
    LRESULT OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    LRESULT OnColoursChanged();
    // Paints the view and its first fields and labels again (a new colour reaches every control).
    void RepaintControls(int fields, int labels);
    void OnContextCommand(UINT id);
    // The status line of the state: its two parts shown, the message line emptied and hidden.
    virtual void UpdateStatusLine();
    // Searches the client master of the market for the account; the first exact match.
    bool FindClient(int market, const std::string& account, struct ldb_client_info* out) const;
    std::string MemberId(int market) const;
    // The escape of a forwarded key: the window's Escape, then the default window takes the focus.
    void EscapeToDefaultWindow();
    void PutKeyInto(int field, const std::string& text, bool focus);

    // Price mode code, price converted, texts kept across a book change, price hidden flag.
    std::string m_strPriceMode;
    int32_t m_nPriceConverted = 0;
    std::string m_strSavedInstrument;
    std::string m_strSavedSymbol;
    int32_t m_bPriceHidden = 0;
    std::unique_ptr<ORDER_ACTION_REQUEST> m_pRequest;
    int32_t m_nState = 0;
    int32_t m_nOpeningKind = -1;
    std::string m_strKeyText;
    uint8_t m_cKeyFlag1 = 1;
    uint8_t m_cKeyFlag2 = 1;
    std::string m_strSavedPrice;
    int32_t m_bAuctionRequest = 0;
    int32_t m_nPhase = 0;
    std::string m_strLastAccount;
    std::string m_strLastParticipant;
    std::array<int32_t, kOrderFieldCount> m_nSavedEnabled{};
    std::array<int32_t, 3> m_nSettlementPeriods{};
    // ---- field commit rules ----
    bool IsQuickCancel() const;
    void CommitBookType();
    void CommitInstrument();
    void CommitPriceMode();
    // The fields 16 to 27 and the trigger point of a book column (RL, ST, SL/MT, NT, OL/RD, AU).
    void ApplyBookLayout(int column);
    // The price-mode field and the three captions of an interest-rate futures form.
    void ShowPriceModeCaptions(bool shown);
    void ShowDisclosedUnlessAllOrNone();
    // The derivatives market's order-entry defaults hold a fixed quantity.
    static bool HasFixedDefaultQuantity();

    // ---- field notifications and price modes ----
    // Steps of the arrow keys: the price's decimal part by one tick, the integer part by one and
    // the quantity by one regular lot.
    void StepPriceDecimals(int direction);
    void StepPriceInteger(int direction);
    void StepQuantity(int direction);
    // Page Up in a price part: a limit price a band away from the reference price, and IOC.
    void ApplyBandPrice(int focusField);
    // Backspace's AU shortcut between the book type and the auction number.
    void BackspaceShortcut(int field);
    void OpenClientPicker();
    void PriceFocusLost();
    // The security of the form's contract as the arrow steps and Page Up key it.
    bool LookupStepContract(const std::string& series, struct ldb_security_info* out) const;
    // The key of the form's contract with that series and expiry at level 99: an option (instrument
    // number from 1001) with FLD_STRIKE and FLD_OPTTYPE, a future with strike -1 and "XX", a cash
    // instrument (up to 200) with strike 0 and no option type. number: the instrument's, out.
    struct ldb_contract_key FormContractKey(const std::string& series, int32_t expiry, int* number) const;
    static bool FindContract(const struct ldb_contract_key& key, struct ldb_security_info* out);
    // The key of the price modes and the yield: cash instruments too with strike -1 and "XX".
    struct ldb_contract_key YieldContractKey() const;
    // 1 while the quote shown was taken from an order rather than converted.
    int32_t m_bQuoteKnown = 0;

    // Field commit rules: the order fetched for modification or cancellation (open kinds 1, 2),
    // the market-price flag (1 while the price shows MARKET).
    std::unique_ptr<ORDER_INFO> m_pFetchedOrder;
    int32_t m_bMarketPrice = 0;
    // The hidden completion lists of FLD_SYMBOL and the session lists they were filled from.
    std::array<std::unique_ptr<CComboBox>, 2> m_pSymbolCombo;
    std::array<std::vector<std::string>, 2> m_SymbolComboNames;

    // ---- opening requests ----
    // The book step of the book's column (RL, ST, SL or MT, NT, OL or RD, AU); nothing for others.
    void ApplyBookStep(const std::string& book);
    // The price, trigger and strike sizes of a new order (fetched false) or a fetched one.
    void ApplyPriceFieldSizes(const std::string& instrument, bool fetched);
    int OpenByOrderNumber(const ORDER_ACTION_REQUEST& request, bool modification);
    int ShowFetchedOrder(ORDER_INFO* order, bool modification);
    // The order fetched for a cancellation.
    ORDER_INFO m_CancellationRecord{};

    // ---- validation and sending ----
    // Created by every validation and retrieval, deleted once the order is sent.
    std::unique_ptr<COrderFO> m_pOrder;
    // States 0, 2 and 3: the form is the dealer's to edit, and only then validated.
    bool IsEditing() const;
    // A box inside a validation runs the loop, where queued keys may hide the form or move it out
    // of the state the validation left it in: true while the form is shown and still in `state`.
    bool StillValidating(int state) const;
    // Validations on the stack (a box's loop runs inside one); none starts while one runs.
    int m_nValidating = 0;
    // The Confirm key the window sends itself when the dealer asked for no confirmation: the one
    // Confirm that goes from inside a validation.
    void ConfirmItself();
    bool m_bConfirmingItself = false;
    struct ValidationScope {
        explicit ValidationScope(int& depth) : m_depth(depth) { ++m_depth; }
        ~ValidationScope() { --m_depth; }
        ValidationScope(const ValidationScope&) = delete;
        ValidationScope& operator=(const ValidationScope&) = delete;
        int& m_depth;
    };
    // The answer this window's quick cancellation waits for: 1731 after its preview went, 2061
    // after its cancellation went; 0 when none.
    int m_nQuickCancelAwaits = 0;
    // The quick cancellation's criteria as the dealer asked them (the fields stay locked until its
    // count comes), and its token as it went: only that token's count is taken, and only those
    // criteria are confirmed.
    ORDER_INFO m_QuickCancelAsked{};
    int32_t m_nQuickCancelToken = 0;
    // After an order passed its checks (state 4, fields 0 to 31 disabled): sends it at once, waits
    // for the Confirm key, or, with allowSlicing (new orders), offers to send it in slices below
    // the freeze quantity.
    void DecideConfirmation(bool allowSlicing);
    // Fields 0 to 31: their enabled states saved, then disabled (or enabled) while an order waits.
    void DisableEntryFields();
    void EnableEntryFields();
    // The validated order to the host; false after showing why it did not go.
    bool SendValidatedOrder();
    // A new order above the freeze quantity that the dealer may send in slices (prompt p).
    bool SlicingApplies(int prompt) const;
    void SendInSlices();
    // The Confirm of a quick cancellation's preview: the cancellation (2060) to the host, or the
    // reason nothing went and the form back for editing.
    void ConfirmQuickCancel();
    // The keep-previous-account setting of the order's market takes its client values; the
    // instrument's number is the model's checked one when it was checked for the field's text.
    void KeepClientValues(const std::string& checkedName, int checkedNumber);

    // ---- modification, cancellation and host answers (orderwindow_change.cpp) ----
    // What a lookup by order number found: the order reopens the form, a spread or combination
    // order goes to the multi-leg order window, an error is shown.
    int AfterLookup(int result, bool modification, const ORDER_INFO& found);
    void HandToMultiLegWindow(bool modification);
    // Whether the form still waits for this answer: the inquiry's action in phase 0 and the order
    // asked for (1711, 1721), the auction request (1741); other answers always.
    bool WaitsForAnswer(int code, const uint8_t* msg, size_t length) const;
    // The orders fetched for a modification, and of a spread or combination order.
    ORDER_INFO m_ModificationRecord{};
    MULTILEG_ORDER_REC m_MultiLegRecord{};
    // The order number the host was asked for, and the action asking; 0 when none is awaited.
    double m_dAskedOrderNumber = 0;
    int16_t m_nAskedAction = 0;
};
