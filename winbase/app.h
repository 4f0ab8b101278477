// The application object: the terminal's start-up, the services other subsystems ask of the
// application (a child frame for the window factory, the System Configuration sheet), and its end.
//
// Start-up decides whether the terminal may run at all (a second copy is refused), makes sure its
// settings exist (on the very first start it writes defaults, lets the user configure the system
// and ends), starts the local database engine, and creates and shows the main frame.
//
// Declared here, below the windows, so that they can ask for its services; the shell, which makes
// every window and the main frame, implements it (shell/app.cpp, shell/appcommands*.cpp).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "platform/winuser.h"

class CWnd;
class CMDIChild;
class CStartupObjects;
class CZORTMain;
struct ChildCreateContext;

class VEVARORADEre {
public:
    // statics: the session object and the single-instance guard, made before the application.
    explicit VEVARORADEre(const CStartupObjects& statics);
    virtual ~VEVARORADEre();
    VEVARORADEre(const VEVARORADEre&) = delete;
    VEVARORADEre& operator=(const VEVARORADEre&) = delete;

    // The whole start-up; true when the main frame runs, false when the process ends.
    BOOL InitInstance(const std::vector<std::string>& args = {});
    int ExitInstance();

    // ---- start-up steps ----
    // "USERPostMessageLimit" = "50000" under the current user (failures ignored).
    static void WritePostMessageLimit();
    // Reads the settings; when they are missing writes the defaults, marks the first start and
    // runs System Configuration. 1 when the settings were there.
    BOOL ReadOrCreateSettings();
    // The database root of the CO configuration: its drive, ":" and "\RIZIDOZA-KWL\"; empty when
    // the drive setting is not a letter.
    static std::string GetDatabaseRoot();
    // Starts the database engine's file server on the database root (failure reported by it).
    void InitTFS();
    // Stops it, once: the main frame's close at shutdown, or the end of a run that never got there.
    void TermTFS();

    // Creates and shows the main frame (the object, its window maximised, the accelerators, the
    // hidden print view); false when its window could not be made.
    BOOL CreateMainFrame();

    // ---- services ----
    // The window factory's frame: made from the context, which the frame owns from then on.
    CMDIChild* CreateChildFrame(ChildCreateContext* context);
    // The shared print view, made by the printing subsystem as a hidden child of the main frame.
    using PrintViewMaker = std::function<CWnd*(CWnd* mainFrame)>;
    static void SetPrintViewMaker(PrintViewMaker maker);
    // The application's printer settings become landscape A4 (the print view prints on them).
    static void SetPrinterLandscape();
    static void SetPrinterPortrait();
    // The System Configuration sheet, modal, with the main frame as parent; the crash-dump folder
    // follows whatever the sheet changed. IDOK or IDCANCEL as the sheet ended.
    INT_PTR ShowSystemConfiguration();
    // The configuration subsystem's sheet, which the start-up installs; a notice stands in for it
    // in a program made without it.
    using ConfigurationSheet = std::function<INT_PTR(CWnd* parent)>;
    static void SetConfigurationSheet(ConfigurationSheet sheet);

    // The show operation of the zero coupon yield curve (window type 60): when it is made and not
    // showing, its colours from the scheme in force, then shown at 100, 100, 700 x 500, centred.
    void ShowZCYCGraph();

    CZORTMain* GetMainFrame() const { return m_pMainFrame; }

    // ---- commands, the last stop of their routing ----
    // The menu commands' handlers; a command without one stays disabled.
    using CommandHandler = std::function<void()>;
    using CommandEnabler = std::function<bool()>;
    void RegisterCommand(UINT id, CommandHandler handler, CommandEnabler enabled = {});
    bool IsCommandEnabled(UINT id) const;
    // TRUE when the command was the application's.
    BOOL OnCommand(UINT id);

    // The pending order side of the spread and multi-leg commands: 2 buy, 3 sell, 4 none.
    int32_t m_nPendingSide = 4;

    // ---- the menu commands' own handlers (appcommands*.cpp) ----
    // Registers every menu command, key and toolbar button the application handles.
    void RegisterMenuCommands();
    // 1 when the user class logged on may open the window type; 0 refused (the restricted-user
    // message shown when a restricted user is logged on).
    static int CheckWindowPermission(int type);
    // What a command opens that its own subsystem builds (a dialog, a sheet, a window on a worker
    // thread): that subsystem installs it; until then the command stays disabled. A modeless
    // target makes its dialog once and shows the one that exists. page: the sheet's page for the
    // commands that share one; false when it could not open.
    using CommandTarget = std::function<bool(CWnd* parent, int page)>;
    static void SetCommandTarget(UINT id, CommandTarget target);
    static bool HasCommandTarget(UINT id);

    // Every message the window layer routes passes here first (the start-up installs it): the
    // splash screen, the automatic lock, then the frame's keys. TRUE when it was taken.
    void InstallMessageFilter();
    BOOL PreTranslateMessage(MSG* msg);

private:
    // The window, message-window, menu, help and key commands.
    void RegisterWindowCommands();
    // The main frame once its window exists: the one this application made, else the session's.
    CZORTMain* Frame() const;

public:

private:
    const CStartupObjects& m_statics;
    CZORTMain* m_pMainFrame = nullptr;
    bool m_bTfsStarted = false;
    struct Command {
        CommandHandler handler;
        CommandEnabler enabled;
    };
    std::map<UINT, Command> m_Commands;
};

// The one application object while it exists, else null.
VEVARORADEre* AfxGetApp();
