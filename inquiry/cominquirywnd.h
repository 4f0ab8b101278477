// CComInquiryWnd: the common inquiry window (window type 9). The dealer names a contract, or the
// two legs of a spread, in its header and presses Enter; the window checks the header against the
// local database, looks up the token and starts the inquiry helper of its kind, which answers from
// the local database or sends a request to the host. The host's answer comes back here
// (WM_HOST_DATA) and goes to the helper, which opens and feeds the result window.
//
// One window serves the twelve inquiry kinds; the kind chooses the title, the header's fields,
// the list entries, the checks and the helper. The inquiry windows of types 28, 30, 33, 37 and 47
// derive from it: they keep the header (controls 0-17, labels 0-10 and 18-21), the leg records,
// the status line and the member/branch/user fields, size both control arrays themselves and pass
// their own kind.
//
// Helpers come from a table of makers by kind (RegisterHelper); a kind without a maker starts
// nothing. The window owns at most one helper and deletes it once it will not be used again.
//
// Files: cominquirywnd.cpp (creation, layout, kinds, lists, field rules, Escape, focus, menu,
// user fields, settings); cominquirywnd_start.cpp (Enter's checks, the start, the host's answers,
// the hand-over of a selected contract).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inquiry/primaryinquiry.h"
#include "platform/controls.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGEdit;
class CMarketSession;
struct CONTRACT_SELECTION;

// Resets the window's header and hides it (WM_USER+206): posted by windows that finished with it.
inline constexpr UINT WM_HIDE_INQUIRY = WM_USER + 206;
// A selected contract handed over by the market watch or the option chain (WM_USER+248).
inline constexpr UINT WM_INQUIRY_TAKE_CONTRACT = WM_USER + 248;

// The inquiry kinds.
enum INQUIRY_KIND : int {
    INQ_MBO = 0,
    INQ_MBP = 1,
    INQ_MARKET = 2,
    INQ_SPREAD_MBP = 3,
    INQ_OUTSTANDING = 4,
    INQ_SPREAD_OUTSTANDING = 5,
    INQ_PREVIOUS_TRADES = 6,
    INQ_ACTIVITY_LOG = 7,
    INQ_SPREAD_ACTIVITY_LOG = 8,
    INQ_AUCTION = 9,
    INQ_SNAP_QUOTE = 10,
    INQ_TBILL_MBP = 11,
    kInquiryKindCount
};

// The header's controls.
enum INQUIRY_CONTROL : int {
    IC_MARKET = 0,
    IC_INSTRUMENT,
    IC_SYMBOL,
    IC_SERIES,
    IC_EXPIRY,
    IC_STRIKE,
    IC_OPTTYPE,
    IC_BOOKTYPE,
    IC_AUCTION,
    IC_INT,  // 9
    IC_DIV,
    IC_LEG2_INSTRUMENT,  // 11
    IC_LEG2_SYMBOL,
    IC_LEG2_SERIES,
    IC_LEG2_EXPIRY,
    IC_LEG2_STRIKE,
    IC_LEG2_OPTTYPE,
    IC_LEG2_BOOKTYPE,  // 17
    kInquiryControlCount
};

// Labels 0..10 caption the controls of the same index; these are the rest.
enum INQUIRY_LABEL : int {
    IL_LEG1 = 18,
    IL_LEG2 = 19,
    IL_STATUS = 20,
    IL_TITLE = 21,
    kInquiryLabelCount
};

// The colours of the header (COLOR_INQUIRY: background, foreground, status background, status
// foreground), and the entries' backgrounds.
inline constexpr COLORREF kInquiryBackground = RGB(100, 150, 0);
inline constexpr COLORREF kInquiryForeground = RGB(0, 0, 0);
inline constexpr COLORREF kInquiryStatusBackground = RGB(255, 255, 100);
inline constexpr COLORREF kInquiryStatusForeground = RGB(0, 0, 0);
inline constexpr COLORREF kInquiryDisabledEntry = RGB(200, 200, 200);
inline constexpr COLORREF kInquiryEnabledEntry = RGB(255, 255, 255);

// What the option-chain window (type 77) gives the windows that take its selected contract.
class IOptionChainSelection {
public:
    virtual ~IOptionChainSelection() = default;
    // The selected contract in the market watch's record layout; 0 when none.
    virtual int GetSelectedContract(CONTRACT_SELECTION* out) = 0;
};

class CComInquiryWnd : public CMDIChildView, public IColourBlockWindow {
public:
    // The counts size the control and label arrays (their sum); subclasses pass larger ones.
    explicit CComInquiryWnd(int windowType = 9, int controlCount = kInquiryControlCount,
                            int secondCount = static_cast<int>(kInquiryLabelCount) - static_cast<int>(kInquiryControlCount));
    ~CComInquiryWnd() override;

    // Makes the class known to the window factory (start-up).
    static void Register();
    // The helper of an inquiry kind: one maker per kind, a later one replacing it; null removes it.
    static void RegisterHelper(int kind, CPrimaryInquiry::Maker maker);
    static CPrimaryInquiry::Maker HelperMaker(int kind);
    static bool IsSpreadKind(int kind) { return kind == 3 || kind == 5 || kind == 8; }

    // ---- the view operations ----
    // WM_OPEN_WINDOW: the kind in wParam. 1 shown (or started at once), 0 refused.
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    BOOL LoadSettings(int value) override;
    BOOL SaveSettings() override;
    // "COMINQ-n" for the view's slot n.
    BOOL SaveSettingsAt(int number);
    int GetNumericId() override;
    void OnControlKey(UINT id, UINT key, UINT keyFlags) override;
    void OnDefaultAction() override;
    void HideView() override;
    void OnSelectionChange(UINT id) override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- services of the derived windows ----
    // An id of 0 clears the status line.
    void ShowStatusMessage(UINT stringId);
    void ShowStatusText(const std::string& text);
    void EnableHeaderFields(int enable);
    // leg: 1 (controls 1..7) or 11 (controls 11..17).
    void SetupFieldsForCash(int leg);
    void SetupFieldsForFutures(int leg);
    void SetupFieldsForOptions(int leg);
    void InitUserIdFieldsCM(int member, int branch, int user);
    void InitUserIdFieldsCO(int member, int branch, int user);
    // Writes the session's member, branch and user into the three fields; whether the logon is on
    // behalf of another dealer.
    bool FillUserIdFields(const CMarketSession& s, int member, int branch, int user);
    void EnableUserIdFields(int member, int branch, int user, bool m, bool b, bool u);
    // A field of a derived window's filter bar: a key-notifying entry in the input mode (item
    // lists wrap round) with a text limit (0: none), in the entries' font, and its caption label.
    bool CreateFilterField(int control, int mode, int limit, DWORD style, const std::string& caption, int label,
                           DWORD labelAlign);
    // The pick-a-client dialog of an account field: Ctrl+Down in the field opens it, modally, for
    // the window's type and market (true: the key was taken); its close (WM_CLIENT_DETAILS_CLOSED)
    // puts a picked account, up to 10 characters, into the field and gives the field the focus.
    bool OpenClientPick(const MSG* msg, int field, int market);
    void TakeClientPick(WPARAM wParam, LPARAM lParam, int field);

    // ---- Enter and the start (cominquirywnd_start.cpp) ----
    int ReadLeg1Fields();
    // The typed strike rewritten into the record; false (the typed text kept) when it does not fit.
    bool RewriteStrike(const std::string& typed, INQUIRY_CONTRACT& contract);
    int CheckLeg1Fields();
    // The text in the status line, the focus on the entry; 0.
    int RefuseAt(UINT stringId, int control);
    int ReadLeg2Fields();
    int CheckLeg2Fields();
    int StartInquiry();
    // Spread kinds: the selected contract becomes a leg; 1 handled.
    LRESULT OnTakeSelectedContract();
    // WM_HOST_DATA: the node is released once on every path but the one that keeps the helper.
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    // WM_HIDE_INQUIRY: the header reset and the window hidden.
    LRESULT OnResetAndHide();

    // ---- state the derived windows and the tests read ----
    int GetKind() const { return m_nKind; }
    const std::string& GetStatusText() const { return m_strStatus; }
    const INQUIRY_CONTRACT& GetLeg(int leg) const { return m_Contracts[leg == 2 ? 1 : 0]; }
    int32_t IsRequestPending() const { return m_bRequestPending; }
    int32_t LastAttemptFailed() const { return m_bLastAttemptFailed; }
    CPrimaryInquiry* GetHelper() const { return m_pHelper.get(); }
    CGEdit* Entry(int control) const;
    std::string EntryText(int control) const;
    const COLOR_INQUIRY& GetColours() const { return m_Colours; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // ---- header building blocks ----
    void SetEntry(int control, const std::string& text);
    void SetEntryState(int control, const std::string& text, bool enable);
    void EnableEntry(int control, bool enable);
    void ShowEntry(int control, bool show);
    void ShowCaption(int label, bool show);
    void FocusEntry(int control);
    void SetTitleText(const std::string& title);
    // Places the captions and leg-1 entries for the column-gap scale and kind.
    void ArrangeColumns();
    void ArrangeHeader();
    int FillInstrumentList(int control);
    void FillBookTypeList(int control);
    void FillOptionTypeList(int control);
    void SetupDerivativeFields(int leg, bool option);
    // The symbol entry of a leg linked to the session's first (0) or second (1) name list.
    void LinkSymbolList(int control, int which);
    // The field rule of the instrument now in the leg's list (1 or 11); chosen: by the dealer.
    void ApplyInstrumentRule(int leg, bool chosen);
    void SetBookTypeOfLetter(int bookControl, const std::string& letter);
    void FollowBookType();
    // The prefill of ShowView step 7; its contract from the option chain or the watch.
    void PrefillFromSelection();
    bool TakeSelectedContract(CONTRACT_SELECTION* out) const;
    // Writes a single contract into leg 1 (first 1) or leg 2 (first 11) with its field rule.
    void FillLegFromContract(int first, const CONTRACT_SELECTION& contract);
    void FillBothLegsFromSpread(int32_t token1, int32_t token2);
    bool IsHeaderContractKnown();
    void DeleteHelper();
    // Escape ends the wait for an answer: the helper goes, and the answer finds nothing pending.
    void AbandonRequest();
    void ResetHeader();

    // The Part's record of the header: leg 1 and leg 2, and the copies handed to the helper.
    std::array<INQUIRY_CONTRACT, 2> m_Contracts{};
    std::array<INQUIRY_CONTRACT, 2> m_HelperContracts{};
    int32_t m_nKind = -1;
    int32_t m_nLeg1Instrument = -1;
    int32_t m_nLeg2Instrument = -1;
    float m_fScale = 1.0f;
    int32_t m_bCaptionShown = 1;
    int32_t m_bRequestPending = 0;
    int32_t m_bLastAttemptFailed = 0;
    // Written by the spread helpers' start; not read here.
    int16_t m_nSpreadResult = 0;
    std::string m_strStatus;
    std::unique_ptr<CPrimaryInquiry> m_pHelper;
    COLOR_INQUIRY m_Colours{{kInquiryBackground, kInquiryForeground, kInquiryStatusBackground,
                             kInquiryStatusForeground}};
    // The entries EnableHeaderFields(0) disabled, to be enabled again.
    std::array<bool, kInquiryControlCount> m_bDisabledByHeader{};
    bool m_bHeaderDisabled = false;
    // Per leg: the rewritten strike did not fit its field.
    std::array<bool, 2> m_bStrikeTooLong{};
    std::unique_ptr<CComboBox, platform::WindowDeleter> m_pSymbolLists[2];
    std::vector<std::string> m_ListedSymbols[2];
};
