// CFullMessageWindow: pages through every message the local database stores for one market, one
// page of whole messages at a time, oldest at the top, narrowed by the offline filter the window
// owns. The user pages with the keys, switches between the logged-on markets with a vertical tab
// strip, and exports, prints or copies the whole filtered history, the page or a selection.
//
// One instance (window type 10), made hidden when a logon completes. The database's message reads
// find the filter through the window table: the window answers IsMessageAccepted. While the
// message-area download runs the window shows only its notice; the message server reopens it at
// the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "controls/zptabctrl.h"
#include "ldb/razevurodb.h"
#include "messages/offlinefilter.h"
#include "net/message.h"
#include "winbase/mdichildview.h"

class CFullMessageWindow : public CMDIChildView,
                           public IOffLineMessageFilter,
                           public IMessageAreaView,
                           public IFullMessageList,
                           public IColourBlockWindow {
public:
    // The colour block the colour scheme writes (background, text, grid lines).
    COLOR_FULLMSGDISPLAY m_Colours{{RGB(255, 255, 255), RGB(0, 0, 0), RGB(0xC0, 0xC0, 0xC0)}};
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == WT_FULL_MESSAGE ? ColourBlockOf(m_Colours, bytes) : nullptr;
    }
    static constexpr UINT kGridId = 100;
    static constexpr UINT kTabsId = 1001;
    // Commands of the pop-up menu.
    enum : UINT {
        kExportFull = 1, kExportSelection, kExportPage, kPrintFull, kPrintSelection, kPrintPage, kFilter,
        kSystemConfiguration, kNothing, kCopyFull, kCopySelection, kCopyPage, kToggleGrid
    };
    static constexpr const char* kDownloadNotice = "Full Message Display - Download in Progress";
    static constexpr const char* kExportFile = "FullMessageWindow DataExport.txt";

    // The application's "&Full Message Window" command (Ctrl+F10).
    static constexpr UINT kWindowCommand = 32787;

    CFullMessageWindow();
    ~CFullMessageWindow() override;
    // The factory's view class of type 10 ("CFullMessageWindow"), and the rerun of the window
    // command around a logon or log-off.
    static void Register();
    // The window command: nothing during the message download; hides a visible window; else
    // places, shows and focuses it and has it load its newest page.
    static void RunWindowCommand();
    // Runs the command when the command opened the window (and marks it for reopening), or when
    // it was marked (and clears the mark): the window is closed around a refresh and reopened.
    static void RefreshAfterLogonChange();
    // A market logged off: a visible window is hidden as by Escape (its filters discarded).
    static void HideAfterLogOff();

    // ---- what the database, the message server and the frame ask ----
    bool IsMessageAccepted(const MESSAGE_AREA_RECORD& rec) override { return m_Filter.IsMessageAccepted(rec); }
    void ReloadLines(const std::vector<std::string>&, int) override {}
    void ShowDownloadNotice(const std::string&, bool) override { ShowNotice(); }
    bool IsReadyToReload() override { return IsWindowVisible() != 0; }
    void MoveMessageList(const RECT& rect) override;

    // ---- view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;  // the show operation
    void HideView() override;                               // Escape
    void SetFrameState() override;
    // The longest title the state block carries; a longer one (from a theme file) is cut to it.
    static constexpr size_t kMaxStateTitle = 255;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    // Applies a state GetStateBlock made: grid lines and title.
    void ApplyStateBlock(const uint8_t* block, size_t size);
    // A theme's record: the block when there is one, else the base's default.
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    BOOL SaveSettings() override;
    BOOL LoadSettings(int value) override;
    int GetNumericId() override;

    // ---- for the frame and the tests ----
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    CZPTabCtrl* GetTabs() const { return m_pTabs.get(); }
    COffLineFilter& GetFilter() { return m_Filter; }
    int GetMarket() const { return m_nMarket; }
    bool IsAtOldest() const { return m_bAtOldest != 0; }
    bool IsPageEmpty() const { return m_bEmpty != 0; }
    bool AreGridLinesShown() const { return m_bGridLines != 0; }
    // The texts of the rows the page fills, top to bottom.
    std::vector<std::string> GetPageLines() const;
    // Every stored line of the market that the filter accepts, oldest first.
    std::vector<std::string> GetFullLines() const;
    std::vector<std::string> GetSelectionLines() const;
    void ShowContextMenu(int kind);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnClose() override;

private:
    int PageRows() const;
    void ShowNotice();
    void ApplyColours();
    // The pages; each answers whether it read a message.
    void LoadNewestPage();
    void LoadOldestPage();
    void LoadPreviousPage();
    void LoadNextPage();
    void FillGrid(const std::vector<MessageData>& messages, bool newestFirst);
    void UpdateTabs();
    void SwitchMarket();
    void RunFilter();
    void ToggleGridLines();
    void RunSystemConfiguration();
    void ExportMessages(const std::vector<std::string>& lines);
    void PrintMessages(const std::vector<std::string>& lines);
    void CopyFull();
    void CopyGrid(bool wholePage);
    bool HasBlock() const;
    bool IsDownloading() const;

    COLORREF& m_crBack = m_Colours.c[0];
    COLORREF& m_crText = m_Colours.c[1];
    COLORREF& m_crGridLine = m_Colours.c[2];
    COffLineFilter m_Filter;
    int32_t m_bReopen = 0;
    int32_t m_bGridLines = 1;
    std::unique_ptr<CGridCtrl, platform::WindowDeleter> m_pGrid;
    std::unique_ptr<CZPTabCtrl, platform::WindowDeleter> m_pTabs;
    MessageData m_msgTop;
    MessageData m_msgBottom;
    int32_t m_bAtOldest = 0;
    int32_t m_bEmpty = 1;
    int32_t m_nFirst = 0;
    int32_t m_nLast = 0;
    int16_t m_nMarket = 1;
    int32_t m_nSavedGridLines = 0;
    std::string m_strSavedTitle;
    // The rows the page filled.
    int32_t m_nShownRows = 0;
    int m_TabMarket[2] = {-1, -1};
    CFont m_Font;
};
