// COptionChain (window type 77, view class "COptionChain"): every strike of one option series in
// a grid row, the call's values left of the strike and the put's right, following the market as
// thread 5 hands the chain its contracts' broadcasts, with changed cells highlighted and implied
// volatilities by the chosen model. The selected cell is the terminal's selected contract and the
// source of order requests while the chain is active. Made once, hidden, by the shell; shown and
// set up from the market watch's focused row on WM_OPEN_WINDOW; Escape hides it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calculators/ocdata.h"
#include "controls/griddivider.h"
#include "core/utility.h"
#include "inquiry/cominquirywnd.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGridCtrl;

// The chain's price labels: WM_OC_INDEX_VALUE, WM_OC_UNDERLYING_LTP and WM_OC_UNDERLYING_LTP_ROW
// (marketwatch/mktwatchthrdhndlr.h) with wParam a price in hundredths and lParam its token.
class COptionChain : public CMDIChildView, public IColourBlockWindow, public IOptionChainSelection {
public:
    static constexpr UINT kGridId = 10;
    static constexpr int kColumns = 19;
    static constexpr int kStrikeColumn = 9;
    static constexpr int kDefaultRows = 28;
    static constexpr UINT kDecayTimer = 1701;
    static constexpr UINT kDecayMs = 10000;
    static constexpr int kNumericIdBase = 77000;
    // Edits, then the model buttons, in the control slots.
    enum Control { kInstrument = 0, kSymbol = 1, kExpiry = 2, kBlackScholes = 3, kGarman = 4, kBlack76 = 5 };
    // Labels by index.
    enum Label {
        kLblTitle = 0, kLblInstrument, kLblSymbol, kLblExpiry, kLblShowing, kLblShownInstrument, kLblShownSymbol,
        kLblShownExpiry, kLblFuture, kLblFuturePrice, kLblUnderlying, kLblUnderlyingPrice, kLblCalls, kLblPuts,
        kLblModel, kLabelCount
    };
    // Context-menu commands.
    enum : UINT { kCmdConfiguration = 51, kCmdGridLines = 52, kCmdHighlight = 58, kCmdHeader = 67, kCmdDefaultWidths = 68 };
    // Colour slots.
    enum Colour {
        kBackground = 0, kForeground, kIncBack, kDecBack, kIncText, kDecText, kRowSelector, kGridLines, kStrikeBack,
        kStrikeText, kSideBack, kSideText
    };
    // SetUpChain's answers.
    enum : int { kShown = 0, kNoContracts = 1, kNotBuilt = 2, kRowsNotBuilt = 3 };

    COptionChain();
    ~COptionChain() override;
    // The factory's view class "COptionChain"; installs the chain as the contract source.
    static void Register();
    // The text an empty instrument, symbol or expiry field shows.
    static std::string Placeholder(int control);

    // ---- view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    void OnActivatePane(int value) override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    int GetNumericId() override;
    void HideView() override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;
    int GetSelectedContract(CONTRACT_SELECTION* out) override;
    void GetUnderlyingContract(CONTRACT_SELECTION* out) const;

    // ---- the chain ----
    int SetUpChain(const std::string& optionType, const std::string& strikeText, bool centre);
    int RebuildFromShown();
    int RefreshFromShown();
    void ResetDisplay();
    void CloseChain();
    void OnEscape();
    void FitToWorkArea();
    // The order from the selected cell (WM_USER+232, the double-click); 1 when it went somewhere.
    int OrderFromSelection(int spread);

    // ---- state, for the commands and tests ----
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    const CGridDivider& Divider() const { return m_Divider; }
    COCData& Data() { return m_Data; }
    const COLOR_OPTIONCHAIN& Colours() const { return m_Colours; }
    std::string LabelText(int label) const;
    std::string FieldText(int control) const;
    int GridLinesOn() const { return m_nGridLines; }
    int HighlightOn() const { return m_nHighlight; }
    int Precision() const { return m_nPrecision; }
    int GridTop() const { return m_nGridTop; }
    UINT DecayTimerId() const { return m_nTimerId; }
    void SetDefaultColumnWidths();
    // Whether the grid reads a number written at precision back as that very number, known
    // without its text (a price of whole hundredths at two decimals); false when it cannot tell.
    static bool ReadsBackAsWritten(double value, int precision);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnTimer(UINT id) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnEnterKey(UINT id, UINT keyFlags) override;
    void OnControlKey(UINT id, UINT key, UINT keyFlags) override;

private:
    // The contracts of one chain, the strikes and each side's contract.
    struct ChainBuild {
        LdbSecurityList contracts;
        OcStrikeMap calls, puts;
        std::vector<int32_t> strikes;
        int count = 0;
    };

    void CreateControls(int width);
    void LayOutControls(int width);
    void CreateGrid(int width);
    void ApplyColours();
    void ApplyMarkColours();
    void ApplyGridLineColour();
    void ShowContextMenu();
    void OnMenuCommand(UINT id);
    void OnSelectModel(char model);
    LRESULT OnColoursChanged();
    void StretchGrid();
    void CheckResolution();
    void SaveChainSettings();
    // Step 2 of opening: the watch's focused row; false (with the message) when it is neither
    // blank nor an option contract. contract gets the row's texts.
    bool TakeWatchContract(CONTRACT_SELECTION* contract, bool* complete);
    void SetLabel(int label, const std::string& text);
    void SetField(int control, const std::string& text);
    void SetPlaceholders();
    // Tells thread 5 whether the chain is shown: it hands the chain broadcasts only then.
    void PublishShown(bool shown);
    // The grid when a chain is shown, else the instrument field.
    void FocusChain();

    // ---- rows (optionchain_rows.cpp) ----
    // Contracts of the texts; 0 when a text is not acceptable.
    int CollectContracts(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                         ChainBuild& build);
    int BuildChain(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                   ChainBuild& build);
    int BuildRows(ChainBuild& build, const std::string& symbol, int32_t underlying, bool rebuild);
    int RefreshRows(ChainBuild& build);
    void SetRow(int row, int32_t strike, const ldb_security_info* call, const ldb_security_info* put);
    void RefreshRow(int row, const ldb_security_info* call, const ldb_security_info* put);
    void WriteSide(int row, int side, const ldb_security_info* record, bool refresh);
    void MarkMissing(int row, int side);
    int32_t FindFutureToken(const std::string& instrument, const std::string& symbol, const std::string& expiry);
    void ShowPrices();
    std::string Price(double value) const;
    // A delivery of thread 5, or its gathered share (WM_MW_DELIVERIES), and those queued behind
    // it: each applied in turn, painted once.
    LRESULT OnHostData(UINT msg, WPARAM wParam, LPARAM lParam);
    void ApplyHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnPriceLabel(UINT msg, WPARAM wParam, LPARAM lParam);
    // The row and side (1 calls, 2 puts) of a token; false when no row holds it. The first in
    // display order, calls before puts.
    bool FindToken(int32_t token, int* row, int* side) const;
    // FindToken's index of the rows' tokens, made again when the grid's rows, their order or
    // data changed.
    struct TokenRow {
        int32_t token;
        int row, side;
    };
    struct TokenIndex {
        const void* grid = nullptr;
        uint64_t generation = 0;
        int rows = -1;
        std::vector<TokenRow> byToken;  // by token, then display position and side
    };
    mutable TokenIndex m_TokenIndex;
    // The cells the rules read and write. During a burst they are a shadow of the cells touched,
    // which the burst's end writes to the grid once each, with the last value, colour and mark:
    // what writing delivery by delivery leaves, each text made once.
    struct ShadowCell {
        bool touched = false, haveNumber = false, haveWhole = false, written = false, coloured = false;
        bool isDouble = false;  // the last write's form
        double number = 0;      // as the cell reads it back
        double value = 0;       // as written (a double)
        long whole = 0;
        int precision = 0, mark = 0, colour = 0;
        void KeepNumber(double v) {
            number = v;
            haveNumber = true;
        }
        void KeepWhole(long v) {
            whole = v;
            haveWhole = true;
        }
    };
    struct CellShadow {
        bool active = false;
        int columns = 0;
        std::vector<ShadowCell> cells;  // by row and column
        std::vector<int> touched;
    };
    CellShadow m_Shadow;
    void BeginShadow();
    void EndShadow();
    ShadowCell* ShadowOf(int row, int column);
    void WriteShadowCell(int index);
    double CellNumber(int row, int column);
    long CellWhole(int row, int column);
    void CellColour(int row, int column, int index);
    void CellDouble(int row, int column, double value, int mark, int precision);
    // What the grid reads back from value written at precision (CGridCore::ShownDouble).
    double ShownNumber(int row, double value, int precision) const;
    void CellLong(int row, int column, long value, int mark);
    // The cell rules; each answers whether it wrote.
    bool PairRule(int row, int priceColumn, int quantityColumn, double price, int32_t quantity, bool bid);
    void QuantityRule(int row, int column, int32_t value);
    void LastPriceRule(int row, int side, double price, double change);
    void VolatilityRule(int row, int column, double value);
    void TradedQuantityRule(int row, int column, int32_t value);
    void ApplyBook(int row, int side, int32_t bidQty, double bid, int32_t offerQty, double offer);
    CONTRACT_SELECTION ChainKey(const std::string& instrument, const std::string& symbol,
                                const std::string& expiry) const;

    // ---- selection (optionchain_select.cpp) ----
    LRESULT OnGridNotify(const GRIDNOTIFY& note);
    std::string SideType(int side, int row) const;

    COLOR_OPTIONCHAIN m_Colours{};
    int32_t m_nHeaderShown = 1;
    int32_t m_nStateGridLines = 1;
    int32_t m_nStateHighlight = 1;
    std::string m_strReserved;
    std::string m_strStateTitle;
    std::unique_ptr<CGridCtrl> m_pGrid;
    CGridDivider m_Divider;
    UINT m_nTimerId = 0;
    // 1 once the saved screen width was compared with this one.
    int32_t m_nWidthChecked = 0;
    int32_t m_nPrecision = 2;
    int32_t m_nGridTop = 0;
    int32_t m_nGridLines = 1;
    int32_t m_nHighlight = 1;
    COCData m_Data;
    // The option type of each row's call and put record ("CE"/"CA", "PE"/"PA").
    std::vector<std::array<std::string, 2>> m_RowTypes;
};
