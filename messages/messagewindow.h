// The message window: the strip along the bottom of the main window in which the exchange's
// messages, the confirmations of the user's orders and trades and the terminal's own notices
// appear as lines. One frame holds two of them as panes (window type 4, slots 0 and 1): the
// dispatch sends "SYS" texts, texts the online filter rejects and the terminal's notices to slot
// 0, and the texts the filter accepts to slot 1.
//
// Each window keeps its 12 newest lines in a ring; the full history is in the local database. A
// 196-pixel strip shows 12 lines, the 36-pixel strip the 2 newest, always the newest in the bottom
// row. While the message-area download runs the grid is frozen: texts still enter the ring, and
// at the end the dispatch reloads the ring from the database and the window shows it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/utility.h"
#include "net/message.h"
#include "platform/gdi.h"
#include "winbase/mdichildview.h"

class CGridCtrl;

class CMessageWindow : public CMDIChildView, public IMessageGridView, public IMessageAreaView, public IColourBlockWindow {
public:
    static constexpr int kRingLines = 12;
    static constexpr int kLineChars = 150;
    static constexpr int kNumericId = 4000;
    static constexpr UINT kGridId = 101;
    // The strip heights: 196 pixels show the whole ring, anything else two lines.
    static constexpr int kTallHeight = 196;
    static constexpr int kShortRows = 2;

    // The pop-up menu's commands.
    enum Command : UINT {
        kExportFull = 1, kExportSelection, kPrintFull, kPrintSelection, kFilter, kSystemConfiguration, kCopyFull,
        kCopySelection
    };

    CMessageWindow();
    ~CMessageWindow() override;

    // The factory's view class of type 4 ("CMessageWindow").
    static void Register();
    // The market switch: every pane is cleared and drawn again from its ring (the ring is kept).
    static void RefreshAfterMarketSwitch();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // WM_MESSAGE_TEXT: wParam's low word the line count (1 to 4), its high word the market; lParam
    // the text, each line ended by "\n", valid only during the call. 1.
    LRESULT OnAppendMessage(WPARAM wParam, LPARAM lParam);
    void RefreshMessageGrid(int clearBlock) override;
    void ClearMessageGrid();
    // Empties the ring and stores lines (newest first, at most 12) of market; the grid is not touched.
    void LoadRing(const std::vector<std::string>& lines, int market);

    // ---- what the message server asks ----
    void ReloadLines(const std::vector<std::string>& lines, int market) override { LoadRing(lines, market); }
    void ShowDownloadNotice(const std::string& text, bool highlight) override;
    void RefreshAfterDownload() override;

    // ---- view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    int GetNumericId() override { return kNumericId; }
    // Escape never hides the strip: the focus goes on to the next window.
    void HideView() override;

    void ShowContextMenu(int kind);
    void RunCommand(UINT command);
    // Export and print of shown lines first down to last (indexes into the shown lines).
    // Elements first down to last of the shown lines: the top row first.
    std::vector<std::string> ShownLines(int first, int last) const;
    void ExportMessages(int first, int last);
    void PrintMessages(int first, int last);

    // ---- state, for the colour scheme and tests ----
    int GetInstance() const { return m_nInstance; }
    int GetHead() const { return m_nHead; }
    int GetCount() const { return m_nCount; }
    std::string GetRingLine(int slot) const;
    int GetRingMarket(int slot) const;
    // The lines in the grid, newest first.
    const std::vector<std::string>& GetShownLines() const { return m_arrShown; }
    // Rows the grid fills (12 or 2).
    int GetShownRows() const;
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    // The colour block the colour scheme writes (background, text of market-1 lines).
    COLOR_MESSAGE m_Colours{{RGB(255, 255, 255), RGB(0, 0, 0)}};
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == WT_MESSAGE_WINDOW ? ColourBlockOf(m_Colours, bytes) : nullptr;
    }
    void SetColours(COLORREF back, COLORREF marketText);
    COLORREF GetBackColour() const { return m_crBack; }
    COLORREF GetMarketTextColour() const { return m_crMarketText; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void StoreLine(const std::string& line, int market);
    // The slot of the line `back` places behind the newest (0: the newest).
    int SlotBack(int back) const;
    // Whether the grid already shows what a refresh would write.
    bool GridShowsRing() const;
    bool HasBlock() const;
    // The shown-line indexes of the block's rows, top row first; empty without a block.
    bool BlockLineRange(int* first, int* last) const;
    LRESULT OnColoursChanged();

    COLORREF& m_crBack = m_Colours.c[0];
    COLORREF& m_crMarketText = m_Colours.c[1];
    int32_t m_nInstance = 0;
    std::array<std::array<char, kLineChars + 1>, kRingLines> m_szLine{};
    std::array<int32_t, kRingLines> m_nLineMarket{};
    int16_t m_nHead = 0;
    int16_t m_nCount = 0;
    std::vector<std::string> m_arrShown;
    std::unique_ptr<CGridCtrl, platform::WindowDeleter> m_pGrid;
    CFont m_font;
};
