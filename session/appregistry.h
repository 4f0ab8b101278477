// CAppRegistry: the terminal's settings in the settings store. Made on the stack by the routine
// that reads or writes a setting; every access goes through its one CRegistry.
#pragma once

#include <cstdint>
#include <string>

#include "core/registry.h"
#include "platform/wintypes.h"

struct MW_WATCH_LIST;

struct CONFIG_RECORD;
class CImageList;

// Base key of every setting, below HKEY_CURRENT_USER, and its two parts.
inline constexpr const char* kRegistryBaseKey = "SOFTWARE\\XQELT\\ZortCO-KWL";
inline constexpr const char* kApplicationSettingsKey = "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings";
inline constexpr const char* kUserSettingsKey = "SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings";

// Dock bars of the main frame.
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 59419;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 59422;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;

// What the toolbar settings need of the main frame's toolbar; the shell implements it.
class IMainToolbar {
public:
    virtual ~IMainToolbar() = default;
    virtual bool Exists() const = 0;
    virtual bool IsVisible() const = 0;
    virtual int GetButtonCount() const = 0;
    // Command id of the button at position (0 for a separator).
    virtual int GetCommandAt(int position) const = 0;
    // Position of a command id, -1 when the toolbar has none.
    virtual int CommandToIndex(int command) const = 0;
    virtual void MoveButton(int from, int to) = 0;
    virtual void HideButton(int command, bool hide) = 0;
    virtual bool IsButtonHidden(int position) const = 0;
    virtual RECT GetWindowRect() const = 0;
    virtual bool IsFloating() const = 0;
    // The frame's FloatControlBar and DockControlBar.
    virtual void Float(POINT at, DWORD align) = 0;
    virtual void Dock(UINT dockBarId) = 0;
    virtual RECT GetFrameRect() const = 0;
    // What the customisation dialog reads besides: a button's 32-bit data (0 for a separator),
    // the index of its picture in the image list (-1 none), and the flat look.
    virtual DWORD GetButtonData(int /*position*/) const { return 0; }
    virtual int GetImageAt(int /*position*/) const { return -1; }
    // The button's tool tip ("Market Watch (F4)"), empty for a separator.
    virtual std::string GetTipText(int /*position*/) const { return {}; }
    virtual const CImageList* GetImageList() const { return nullptr; }
    virtual bool IsFlat() const { return false; }
    virtual void SetFlat(bool /*flat*/) {}
    virtual void Redraw() {}
};

// The message server owns the online message filter that the log-off saves.
class IOnlineFilterOwner {
public:
    virtual ~IOnlineFilterOwner() = default;
    virtual void SaveFilter(int market) = 0;
};

class CAppRegistry {
public:
    CAppRegistry();
    virtual ~CAppRegistry();
    CAppRegistry(const CAppRegistry&) = delete;
    CAppRegistry& operator=(const CAppRegistry&) = delete;

    // ---- application settings ----
    // 1 when the settings are complete and loaded into the session object.
    int ReadApplicationSettings();
    // The default tree of a first start; 1, or 0 at the first failed step.
    int CreateDefaultSettings();
    void CreateTemplateUserDefaults();
    // Fills the record from Application Settings\configName (created when missing); 1.
    int ReadConnectionSettings(CONFIG_RECORD& record, const std::string& configName);
    // Writes the configuration, its market's default and "DefaultMarket"; 0 at the first failure.
    int WriteConnectionSettings(const CONFIG_RECORD& record, const std::string& configName);
    // "ReportConnection" of Application Settings\configName: 1 only for the text "1". It lies
    // beside the connection record, which has no field for it; the record's writer leaves it alone.
    int ReadReportConnection(const std::string& configName);
    std::string ReadDefaultMarket();
    int WriteDefaultMarket(const std::string& marketName);
    std::string ReadMarketDefault(const std::string& marketName);
    std::string ReadMarketDefaultAt(int market);
    int WriteMarketDefault(const std::string& marketName, const std::string& configName);
    int WriteMarketDefaultAt(int market, const std::string& configName);
    std::string ReadUserId(int market);
    std::string ReadMemberId(int market);
    void WriteUserId(int market, const std::string& text);
    void WriteMemberId(int market, const std::string& text);

    // ---- user settings ----
    // The market user key's value; 0 (value untouched) when the key does not exist.
    int ReadUserValue(const char* name, std::string& value, int16_t market);
    // Writes into the market user key, creating it.
    int WriteUserValue(const char* name, const char* value, int16_t market);
    // 1 when the market user key holds the value (an empty one included).
    int UserValueExists(const char* name, int16_t market);
    int ReadCurrentUserValue(const char* name, std::string& value);
    int WriteCurrentUserValue(const char* name, const char* value);
    int DeleteCurrentUserValue(const char* name);
    int GetUserString(const char* name, std::string& value, int16_t market) { return ReadUserValue(name, value, market); }
    int SetUserString(const char* name, const char* value, int16_t market) { return WriteUserValue(name, value, market); }
    int LoadUserSettings();
    // flags: menu, toolbar and the two report-print flags.
    int ReadUserConfiguration(int32_t flags[4], const std::string& userId, int market);
    int WriteUserConfiguration(const int32_t flags[4], const std::string& userId, int market);
    int ReadColorScheme(int market);
    int WriteColorScheme(int market);
    int WriteCurrentUserColorScheme();
    std::string ReadDefaultTheme(int market);
    int WriteDefaultTheme(const std::string& theme, int market);
    std::string ReadCurrentUserDefaultTheme();
    int WriteCurrentUserDefaultTheme(const std::string& theme);
    int ReadSwitchOverFlag(int market);
    std::string ReadOnlineFilter(int filterMarket, int filterNumber, int market);
    void WriteOnlineFilter(int filterMarket, const std::string& value, int filterNumber, int market);
    int WriteMenuToolbarFlags(int market);
    // Log-off saving for modes 1, 2, 4 and 6; always 1.
    int SaveUserSettings(int market, int16_t mode);

    // ---- toolbar, panes and theme screen ----
    void ReadToolbarSettings(int market);
    void WriteToolbarSettings(int market);
    // The session's market-watch list (interface thread); the forms with a list work on a copy
    // for another thread and hand back the stored text when asked.
    int LoadPaneInfo(int market);
    int LoadPaneInfo(int market, MW_WATCH_LIST& list, std::string* read = nullptr);
    int SavePaneInfo(int market);
    int SavePaneInfo(int market, const MW_WATCH_LIST& list, std::string* written = nullptr);
    int CheckThemeResolution(int market);
    int WriteScreenSize(int market);

    // The main frame's toolbar (null while there is none).
    static void SetMainToolbar(IMainToolbar* toolbar);
    static IMainToolbar* GetMainToolbar();
    // Screen size used by the theme check; (0, 0) takes the primary screen's.
    static void SetScreenSizeOverride(int width, int height);
    static void GetScreenSize(int* width, int* height);
    // Saves the message filters of a market at log-off; installed by the message windows.
    using FilterSaver = void (*)(int market);
    static void SetFilterSaver(FilterSaver saver);
    static FilterSaver GetFilterSaver();

    // User id text of a key path: decimal, "0" for 0 or less.
    static std::string UserIdText(int32_t userId);
    // User Settings\{market name} (kind 12 of the path table).
    static std::string MarketUserPath(int market);

private:
    int OpenMarketUserKey(int market, bool forWrite);
    int OpenCurrentUserKey(bool create);
    void SetFontDefaults();

    CRegistry m_Registry;
    HKEY m_hRootKey;
};
