// CMultiLegOrderWindow: the order window of spread and combination orders (window type 21). It
// reuses the single order window's form: the base fields become leg 1's row and the order-level
// fields, and this window adds a row for leg 2, a row for leg 3 and an order row (kind, three
// check boxes, the legs' price mode and a quantity factor). Its four kinds are "BSP" and "SSP"
// (two-leg spreads), "2L" and "3L" (two- and three-leg combinations); the kind paints the form.
//
// Like the order window it is made hidden at logon and reused: every opening is a WM_OPEN_WINDOW
// with a request (open kind 0) or, after the host answered an order inquiry, with the fetched
// multi-leg order (3 modification, 4 cancellation). Its order mode (0 new, 1 cancellation,
// 2 modification: the values the order request is built from) is a member of its own, so the
// base's rules, which read the opening kind as the single order window means it, never see it.
//
// Files: multilegorderwindow.cpp (class, form, colours, host replies, status line);
// multilegorderwindow_kinds.cpp (kinds, leg defaults, lists, field commit);
// multilegorderwindow_prefill.cpp (openings from requests and fetched orders);
// multilegorderwindow_validate.cpp (validation and sending);
// multilegorderwindow_keys.cpp (keys, navigation, price steps, keypad commands).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "orderentry/orderwindow.h"
#include "orders/order.h"

// The multi-leg form's own fields, after the base form's 36.
enum MULTILEG_FIELD : int {
    FLD_LEG2_BUYSELL = kOrderFieldCount,  // 36
    FLD_LEG2_OPENCLOSE,
    FLD_LEG2_ORDERTYPE,
    FLD_LEG2_INSTRUMENT,
    FLD_LEG2_SYMBOL,  // 40
    FLD_LEG2_SERIES,
    FLD_LEG2_EXPIRY,
    FLD_LEG2_STRIKE,
    FLD_LEG2_OPTTYPE,
    FLD_LEG2_QUANTITY,
    FLD_LEG2_PRICE,
    FLD_LEG3_BUYSELL,  // 47
    FLD_LEG3_OPENCLOSE,
    FLD_LEG3_ORDERTYPE,
    FLD_LEG3_INSTRUMENT,  // 50
    FLD_LEG3_SYMBOL,
    FLD_LEG3_SERIES,
    FLD_LEG3_EXPIRY,
    FLD_LEG3_STRIKE,
    FLD_LEG3_OPTTYPE,
    FLD_LEG3_QUANTITY,
    FLD_LEG3_PRICE,
    FLD_MLKIND,  // 58
    FLD_IOC,
    FLD_AON,
    FLD_COL,
    FLD_QTYFACTOR,
    FLD_MLPRICEMODE,  // 63
    kMultiLegFieldCount
};
static_assert(FLD_LEG2_PRICE == 46 && FLD_LEG3_PRICE == 57 && FLD_MLKIND == 58 && kMultiLegFieldCount == 64);

enum MULTILEG_LABEL : int {
    LBL_LEG1 = kOrderLabelCount,  // 12
    LBL_LEG2,
    LBL_LEG3,
    LBL_LEG1_QUOTEPRC,  // 15
    LBL_LEG1_YIELD,
    LBL_LEG1_VALPRC,
    LBL_LEG2_QUOTEPRC,  // 18
    LBL_LEG2_YIELD,
    LBL_LEG2_VALPRC,
    LBL_LEG3_QUOTEPRC,  // 21
    LBL_LEG3_YIELD,
    LBL_LEG3_VALPRC,
    kMultiLegLabelCount
};
static_assert(LBL_LEG3_VALPRC == 23 && kMultiLegLabelCount == 24);

// The form colours of the kinds (0x00BBGGRR); the message label is red on white in every kind.
inline constexpr COLORREF kMultiLegBuyBackground = 0x980606;
inline constexpr COLORREF kMultiLegSellBackground = 0x042DB2;
inline constexpr COLORREF kMultiLegCombinationBackground = 0xE1E116;
inline constexpr COLORREF kMultiLegLightText = 0xFFFFFF;
inline constexpr COLORREF kMultiLegDarkText = 0x000000;
inline constexpr COLORREF kMultiLegMessageBackground = 0xFFFFFF;
inline constexpr COLORREF kMultiLegMessageText = 0x0000FF;
// The slots of the multi-leg window's colour block.
enum SpreadColourSlot : int { kSpreadBack, kSpreadText, kSpreadMessageBack, kSpreadMessageText };

// Open kinds of WM_OPEN_WINDOW to this window (low 16 bits of wParam).
inline constexpr int kMultiLegOpenRequest = 0;
inline constexpr int kMultiLegOpenModification = 3;
inline constexpr int kMultiLegOpenCancellation = 4;

// The order mode of the multi-leg order record.
inline constexpr int32_t kMultiLegModeNew = 0;
inline constexpr int32_t kMultiLegModeCancel = 1;
inline constexpr int32_t kMultiLegModeModify = 2;

// The frame's fixed track size (the single order window's is 700 x 96).
inline constexpr int kMultiLegTrackWidth = 700;
inline constexpr int kMultiLegTrackHeight = 122;

class CMultiLegOrderWindow : public COrderWindow {
public:
    CMultiLegOrderWindow();
    ~CMultiLegOrderWindow() override;

    // Makes the class known to the window factory (start-up), as the order window's Register.
    static void Register();
    // Where a multi-leg field or label (36..63, 12..23) lies at horizontal layout unit u.
    static RECT MultiLegFieldRect(int field, float u);
    static RECT MultiLegLabelRect(int label, float u);

    // ---- the view operations ----
    void SetFrameState() override;
    // 21000 plus the number of multi-leg windows.
    int GetNumericId() override;
    // The Enter key of a check box ticks it; any other runs the default action.
    void OnEnterKey(UINT id, UINT keyFlags) override;
    void OnDefaultAction() override;
    // Clears the session's combination-row flag, then the order window's Escape.
    void OnEscape() override;

    // ---- form, status line, messages (multilegorderwindow.cpp) ----
    // The status line of the request's action and the window state; state 2 leaves it.
    void UpdateStatusLine() override;
    // The text (plain) replaces the status line; the field the code names takes the focus.
    void ShowMessage(const std::string& text, int errorCode);
    // The field the order model's error code names takes the focus with its text selected; false
    // (and FLD_INSTRUMENT focused) for a code of 0 or below or a disabled field (keys file).
    bool FocusFieldForError(int errorCode);
    // 0 when the Enter belongs to a check box (the focus or the index on 59..61), else 1.
    int IsCheckBoxKey(int field) const;
    // The field is enabled when its saved enable flag is 1, else disabled.
    void RestoreEnableFlags(int field);
    // Validates the legs and the order; the order then waits for the Confirm key (state 4), or goes
    // at once with confirmation off (multilegorderwindow_validate.cpp).
    virtual int ValidateAndSend();

    // ---- kinds, leg defaults, lists and field commit (multilegorderwindow_kinds.cpp) ----
    // Base commit first, then the multi-leg rules of fields 4, 39, 50, 58 and 63.
    void CommitField(int field) override;
    int LayoutLegOne();
    void SetupTwoLeg();
    void SetupThreeLeg();
    void SetupBuySpread();
    void SetupSellSpread();
    int ResetLegRows();
    void RestorePlaceholder(int field);
    void ShowLegPriceModeCaptions(int instrumentField);
    void TogglePriceDiffText();
    // Only a spread's price difference has a sign: a combination leg's price never does. Applied
    // however the kind comes onto the form (chosen, set up from a request, fetched).
    void ApplyPriceSignRule(bool spread);
    int FillLegInstrumentList(int field);
    int FillKindList(int field);
    int FillTwoLegOnlyKindList(int field);
    int FillPriceModeList(int field);
    int FillLegTwoFromRequest(const ORDER_ACTION_REQUEST& request);
    int CheckRequestInstrument();

    // ---- openings from requests and fetched orders (multilegorderwindow_prefill.cpp) ----
    // WM_OPEN_WINDOW: the node is released on every path; 1 handled, 0 refused.
    LRESULT PrefillOrder(WPARAM wParam, LPARAM lParam);
    void BuildTwoLegContracts(ORDER_ACTION_REQUEST& request);
    void BuildSpreadContracts(ORDER_ACTION_REQUEST& request);
    void LoadOrderRow(const MULTILEG_ORDER_REC& row);
    int ShowModification(const MULTILEG_ORDER_REC& row);
    int ShowCancellation(const MULTILEG_ORDER_REC& row);
    int ShowTwoLegOrder(ORDER_ACTION_REQUEST& request);
    int ShowSpreadOrder(ORDER_ACTION_REQUEST& request);
    int FillLegFromRequest();

    // ---- state the tests and the other parts read ----
    COLORREF GetFormColour() const { return m_crForm; }
    COLORREF GetFormTextColour() const { return m_crFormText; }
    void SetFormColours(COLORREF form, COLORREF text) {
        m_crForm = form;
        m_crFormText = text;
        m_bCombinationColours = false;
    }
    // The two- and three-leg form's colours, from the block (the spreads keep their own).
    void SetCombinationColours() {
        SetFormColours(m_SpreadColours.c[kSpreadBack], m_SpreadColours.c[kSpreadText]);
        m_bCombinationColours = true;
    }

    // The colour block the colour scheme writes: the two- and three-leg form and the message line.
    COLOR_SPREAD_ORDER m_SpreadColours{
        {kMultiLegCombinationBackground, kMultiLegDarkText, kMultiLegMessageBackground, kMultiLegMessageText}};
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == WT_MULTI_LEG_ORDER ? ColourBlockOf(m_SpreadColours, bytes) : nullptr;
    }
    // Paints the form again in its colours (what WM_COLOURS_CHANGED does).
    void RepaintForm();
    // 0 new, 1 cancellation, 2 modification.
    int32_t GetOrderMode() const { return m_nOrderMode; }
    int32_t IsFetched() const { return m_bFetched; }
    const MULTILEG_ORDER_REC* GetFetchedRow() const { return m_pFetchedRow.get(); }
    const MULTILEG_ORDER_REC& GetContractRecord() const { return m_ContractRecord; }
    const MULTILEG_ORDER_REC& GetOrderRecord() const { return m_OrderRecord; }
    int32_t GetCurrentLeg() const { return m_nCurrentLeg; }
    const std::string& GetMultiLegPriceMode() const { return m_strMultiLegPriceMode; }
    bool IsChecked(int checkBox) const;
    void SetChecked(int checkBox, bool checked);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    // WM_HOST_DATA: the direct replies to this window's requests.
    LRESULT OnMultiLegHostData(WPARAM wParam, LPARAM lParam);
    // The order row's check boxes and the leg-2 and leg-3 rows (after the base form).
    bool CreateMultiLegForm();
    // The "MULTILEG " prefix before a status text.
    static std::string WithPrefix(unsigned id);

    // ---- members ----
    // The colours the form is painted in now; while the combination's, they follow the block.
    COLORREF m_crForm = kMultiLegCombinationBackground;
    COLORREF m_crFormText = kMultiLegDarkText;
    bool m_bCombinationColours = true;
    // "QP", "YD" or "VP": the legs' price mode for an interest-rate future leg; empty at first.
    std::string m_strMultiLegPriceMode;
    std::array<uint32_t, 4> m_nKindStringIds{61670, 61671, 61672, 61673};
    // The order being entered (its order mode set by the opening).
    MULTILEG_ORDER_REC m_OrderRecord{};
    // The fetched order of a modification or cancellation; null for a new order.
    std::unique_ptr<MULTILEG_ORDER_REC> m_pFetchedRow;
    // The legs' contracts as the openings read them from requests, for the order model's checks.
    MULTILEG_ORDER_REC m_ContractRecord{};
    // 0, 1 or 2: the leg whose contract an opening stores next.
    int32_t m_nCurrentLeg = 0;
    // 1 while the form shows a fetched order.
    int32_t m_bFetched = 0;
    // The multi-leg order mode: 0 new, 1 cancellation, 2 modification. Kept apart from the base's
    // opening kind, which this window sets only to the base's own meanings (0, 1, 2 = new, fetched
    // for modification, fetched for cancellation).
    int32_t m_nOrderMode = kMultiLegModeNew;
    // One per field 0..61: 1 = to be enabled.
    std::array<int32_t, 62> m_nEnableFlags{};
    // The base order record of the host reply path.
    std::unique_ptr<ORDER_INFO> m_pOrderInfo;

    // ---- keys, navigation and price editing (multilegorderwindow_keys.cpp) ----
    // Every field's key, focus, click and double click: the entry-state gate, price steps, Tab
    // between the leg rows, the Confirm key; the rest (list steps, Enter) to the view base.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The window's own keys (the form locked for confirmation has no field with the focus).
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    // Keypad "/", "*" and "-" (the last only while it types a spread's sign).
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool MinusBelongsToPrice() const;
    // The account, participant and PRO/CLI word into the CO market's last-order record.
    void KeepLastOrderAccount();
    // Up (+1) or Down (-1) by one tick on a leg's price field; off-tick prices stay.
    void StepLegPrice(int priceField, int direction);
    // The Tab rules after the base moved on.
    void OnMultiLegTab(int field);
    // Leg 2's quantity of a combination row: leg 1's times the factor, capped at 999999999.
    void ComputeLegTwoQuantity();

public:
    bool HandlesCommand(UINT id) const override;
    // Leg 1, 2 or 3's price field ready for typing: limits by the contract's decimals (four for a
    // yield or value of an interest-rate future leg), its text normalised and selected.
    void PreparePriceField(int leg);
    // Keypad "/": MARKET and a limit price in turn (a spread: the price difference's text).
    void SelectMarketOrPrice();
    // Keypad "*": the default texts back, except for an order from a combination row.
    void RestorePlaceholders();

protected:

    // ---- prefill helpers (multilegorderwindow_prefill.cpp) ----
public:
    // The fetched order (the window's fetched row) on the form; its prices lose their blanks in
    // the row too. A fetched row's pro/client: 2 PRO, 1 CLI.
    void FillFormFromOrder(const MULTILEG_ORDER_REC& row);

protected:
    void OpenFetchedOrder(const MULTILEG_ORDER_REC& row, bool modification);
    void OpenNewMultiLegOrder(const ORDER_ACTION_REQUEST& request);
    // A fetched three-leg order: shown locked with the reason, nothing kept to send.
    void RefuseThreeLegModification();
    void SetOrderMode(int32_t mode);
    bool IsFrameShown() const;
    void ShowAndFocusFrame();
    // FLD_SYMBOL empty or showing its placeholder.
    bool LegOneEmpty() const;
    // ResetForm, ResetLegRows and LayoutLegOne; 0 when one of them failed.
    int ResetForNewOrder();
    void ResetAndSetUpKind(const ORDER_ACTION_REQUEST& request, bool twoLeg);
    // The hidden window's reset and spread kind before a fetched order is shown.
    void ResetForFetchedOrder();
    // "SSP" for side 2, else "BSP", with its set-up and colours.
    void SetupSpreadBySide(int16_t side);
    void SetKindColours(bool sell);
    void ApplyColoursOfKind();
    void BuildContracts(ORDER_ACTION_REQUEST& request, bool twoLeg);
    // The price views of an interest-rate future leg of a combination (leg 0..2).
    void ShowRateFutureLeg(int leg, const std::string& instrument, const std::string& price);
    // A price text written past the field's input mode, which then stays as it was.
    void WritePrice(int field, const std::string& text);
    bool IsFieldOpen(int field) const;
    void SetFieldFont(int field, int font);

    // ---- validation and sending (multilegorderwindow_validate.cpp) ----
public:
    // Leg 0, 1 or 2 of the order record from its row; at the kind's last leg also the order's
    // common fields (the form's pro/client: "PRO" 0, "CLI" 1).
    void BuildLegRecord(int leg);
    // An interest-rate future leg's price (field 13, 46 or 57) read in the legs' price mode: the
    // leg's quote, yield and value labels filled, 1; else 0 and the refusal's text.
    int ConvertLegPrice(int priceField, std::string& message);
    // A quote price text against a tick in hundredths: 1 valid, 2 empty or zero, 3 not below 100,
    // 4 off the tick.
    static int CheckLegQuotePrice(const std::string& text, int32_t tickSize);
    // The tick (hundredths) and decimals of the contract on the price field's row; 0 when the
    // local database does not hold it.
    int GetLegContractInfo(int priceField, int32_t* tickSize, int* decimals) const;
    // 1 to 9 digits.
    static int IsValidQuantityText(const std::string& text);
    // 1 when no bar stops the account on the order's symbols; else 0 with the message shown.
    int CheckDebarredAccount(const std::string& account);
    // The order locked while it waits for the Confirm key (fields 32..35, 62, 63 keep their state).
    void DisableFields();
    void SaveEnableFlags(int field);
    // The validated order (state 4) through the order model's last checks to the host: 0 sent;
    // -1 when no order waits for confirmation (nothing sent, so one confirmation sends once);
    // else the order model's refusal code, shown.
    int SendConfirmedOrder();

private:
    // The legs a refusal of the first leg names (codes 29, 39, 40, 41) back to their defaults.
    void ResetLegsForRefusal(int code);
    // An interest-rate future leg of a combination: its price converted into the record as a
    // quote. False when refused (shown with failureCode, or 2 for a missing contract of leg 0).
    bool ConvertCombinationLegPrice(int leg, const std::string& kind, int failureCode);
    // The normal-market and price-difference checks of a spread; false when refused.
    bool CheckSpreadOrder();
    // The order's PAN into the record; false when refused.
    bool TakeOrderPan();
    // The order model's last refusal shown with its field code, window state 2.
    void ShowOrderModelRefusal(int result);
    void Refuse(const std::string& text, int code);
};
