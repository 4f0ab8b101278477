// CZORTMain: the terminal's one MDI main frame, a main window whose client is the MDI area that
// holds the child frames. It is registered as the window of type 0, keeps the accelerator table in
// force, and shows the product, version and clock in its caption.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "platform/widgetwnd.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/colourblocks.h"
#include "winbase/mainframe.h"

class CMainToolbar;
class CRazeVuroTip;
class CMDIChild;
class CZPlusThread;
class QMenu;
class QMainWindow;
class QMdiArea;
class QTimer;

// The caption repaint request of the application clock.
inline constexpr UINT WM_NCPAINT = 0x0085;
// Commands the main frame handles itself.
inline constexpr UINT ID_APP_ABOUT = 32798;
inline constexpr UINT ID_APP_LOGOUT = 32803;
// Closes the print preview that runs.
inline constexpr UINT ID_PREVIEW_CLOSE = 0xE300;
// A move of the frame under way (the proposed rectangle in lParam).
inline constexpr UINT WM_MOVING = 0x0216;
// Tools > Auto-lock Interval.
inline constexpr UINT ID_AUTO_LOCK_INTERVAL = 32828;
inline constexpr UINT ID_RETURN_TO_LOGON = 32783;
inline constexpr UINT ID_SYMBOL_QUANTITY_LIMITS = 32833;
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;

class CZORTMain : public CWidgetWnd, public IColourBlockWindow {
public:
    // The frame's two colours (kind 0 and the pseudo-kind 101): kept for colour schemes only,
    // nothing draws with them.
    COLORREF m_crFrame = 0;
    COLORREF m_crFrameSecond = 0;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == 0 ? ColourBlockOf(m_crFrame, bytes) : kind == 101 ? ColourBlockOf(m_crFrameSecond, bytes) : nullptr;
    }

    CZORTMain();
    ~CZORTMain() override;

    // The running terminal's frame starts the worker threads and asks for the host channels when
    // its window is made; a frame made without this (a test of its windows) starts none.
    void SetStartsWorkers(bool on) { m_bStartsWorkers = on; }
    // The sign-off dialog of the logon subsystem, run modally by close (lock 0) and by the
    // inactivity lock (lock 1); until it is installed a close with a running session does nothing.
    using SignOffDialog = std::function<void(CZORTMain* frame, bool lock)>;
    static void SetSignOffDialog(SignOffDialog dialog);
    // Ends a running sign-off dialog with IDOK (a sign-off reset while it is up).
    using SignOffDialogEnd = std::function<void()>;
    static void SetSignOffDialogEnd(SignOffDialogEnd end);

    // The frame window as PreCreateWindow describes it. False when it could not be made.
    BOOL CreateFrame();
    // Caption, system menu and minimise box (no sizing border, no maximise box), at (0, 0) over
    // the whole screen.
    BOOL PreCreateWindow(CREATESTRUCT& cs);

    // The System Configuration sheet at a start page, modal, the frame its parent; and the report
    // reprint dialog, modal. Their subsystems install them; until then the commands are disabled
    // and refused when they arrive.
    using ConfigurationSheetAt = std::function<void(CZORTMain* frame, int startPage)>;
    static void SetConfigurationSheetAt(ConfigurationSheetAt sheet);
    using ReportReprintDialog = std::function<void(CZORTMain* frame)>;
    static void SetReportReprintDialog(ReportReprintDialog dialog);

    QMainWindow* MainWindow() const;
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QWidget* ClientWidget() const override;

    // The accelerator table in force (143 before logon, 128 while a market is logged on).
    void SetAcceleratorTable(UINT id) { m_nAccelerators = id; }
    UINT GetAcceleratorTable() const { return m_nAccelerators; }

    // The caption as the window shows it: the product, the version before logon, the clock.
    std::string BuildCaptionText() const;
    // Puts a menu (a menu resource) on the frame's menu bar; its items send WM_COMMAND here.
    BOOL LoadMenuBar(UINT menuId);
    // Takes the logged-on menu off the frame for a while; the menu-shown flag stays as it is.
    void RemoveLoggedOnMenu();
    // Attaches the session menu and sets the menu-shown flag, or takes it off and clears it.
    void SetMenuShown(bool shown);
    // Whether a command is offered now: the active view or frame, this frame or the application
    // handles it and its enabling allows it. Menu items follow it; a refused command does nothing.
    bool IsCommandEnabled(UINT id) const;
    // Offers a key to the accelerator table in force; TRUE when it became a command.
    BOOL TranslateAccelerator(MSG* msg);
    // The about box, modal.
    void OnAbout();
    CMainToolbar* Toolbar() const { return m_pToolbar.get(); }
    // Makes and docks the main toolbar (hidden) with its buttons and their data; 1, or -1 when it
    // cannot be made.
    int CreateMainToolbar();
    void SetToolbarButtonData();
    // A command's menu check now: -1 left as it is, 0 unchecked, 1 checked.
    int GetCommandCheck(UINT id) const;
    // The toolbar's buttons follow their commands' enabling now (a market logged on or off),
    // rather than at the bar's next check.
    void RefreshCommandStates();

    // ---- the session's life ----
    // Threads 1, 2, 3, 6, 4 and 5 made and started in that order; false when one could not be.
    BOOL StartWorkerThreads();
    // WM_THREAD_QUIT to every worker's thread window, then each thread ended.
    void QuitWorkerThreads();
    CZPlusThread* GetWorker(int slot) const;
    LRESULT OnChannelReady(WPARAM channel);
    LRESULT OnLogonComplete(WPARAM market);
    LRESULT OnSignOffReset(WPARAM market);
    LRESULT OnLogonRelay(WPARAM what);
    LRESULT OnLogonFinished();
    // wParam: the market whose interactive link was lost.
    LRESULT OnInteractiveLost(WPARAM lostMarket);
    LRESULT OnCloseIndividualDatabase(WPARAM database);
    LRESULT OnDisplayChange();
    // The frame cannot be dragged: any proposed place becomes the whole screen.
    void OnMoving(UINT side, RECT* rect);
    // Minimised, the security graph hides with the frame; restored or maximised, it shows again.
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    // Ctrl+T (ID_SYSTEM_CONFIGURATION_USER): System Configuration at page 2.
    void OnSystemConfiguration();
    void OnReportReprint();
    // The shared print view prints its lines in the session's print font, not one page across.
    void OnFilePrint();
    // The hidden windows made at the first logon; -1 at the first that could not be made.
    int PreCreateHiddenWindows();
    void DestroyKeptWindows();
    // Every working window but the frame, the logon window, the report window and the security
    // graph, each on its own thread.
    void CloseAllWindows();
    // The automatic lock, for every message the application pre-translates and for each tick of
    // the frame's lock timer (msg null). Input before the deadline moves it on; the deadline
    // passed, the lock opens, and true says the input that found it so is taken.
    bool CheckInactivityLock(const MSG* msg);
    // The logon market's automatic-lock interval in seconds.
    static int LockInterval();
    // The caption's text after the product: the logged-on users, or the version before logon.
    static std::string BuildSessionText(const char* start);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The caption painter (the window-text form: the system draws the text).
    void OnNcPaint();

private:
    // Ends and replaces worker thread 4 (its windows go with it).
    void RestartWorker(int slot);
    void ShowToolbarCommand(bool post);
    void DetachMenuBar();
    // The working set of a first or second logon (OnLogonComplete's steps).
    LRESULT BuildLogon(WPARAM market);
    // The sign-off's share on this thread: the windows, the session record and its databases, and
    // the logon window shown again.
    void SignOffWindows();

    QMdiArea* m_pMdiArea = nullptr;
    bool m_bStartsWorkers = false;
    std::array<std::unique_ptr<CZPlusThread>, 7> m_Threads;
    void StartLockTimer();
    static constexpr int kLockCheckMs = 1000;
    QTimer* m_pLockTimer = nullptr;
    // Full sign-offs so far: a logon build that outlives one stops.
    unsigned m_nSignOffs = 0;
    // A logon build runs; a sign-off that a box or a wait of the build lets in leaves the windows,
    // the session record and the databases to the build's end (the build still holds them).
    bool m_bBuildingLogon = false;
    bool m_bSignOffWaits = false;
    DWORD m_nLockDeadline = 0;
    bool m_bLockDeadlineSet = false;
    std::unique_ptr<CMainToolbar> m_pToolbar;
    // The session's tool tip of the grids (gApp.m_pTip), made with the frame.
    std::unique_ptr<CRazeVuroTip, platform::WindowDeleter> m_pTip;
    UINT m_nAccelerators = resources::IDR_PRELOGON_KEYS;
};
