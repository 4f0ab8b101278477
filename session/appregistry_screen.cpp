// Toolbar layout, market-watch panes and the screen size of themes.
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/utility.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

// Saves and restores what depends on the screen: the toolbar's button order and place, the
// market-watch panes, and the scale at which a theme is shown. Each is kept as short text under
// the market user key, and the writer and reader of a text must agree on its separators and signs.
// GetScreenSize supplies the dimensions for docking and scaling, and the two override values here
// replace the real screen only when both are positive.
std::atomic<int> g_overrideWidth{0};
std::atomic<int> g_overrideHeight{0};

// A path that cannot be mapped counts as missing. The error_code overloads make a failed file
// query answer false instead of throwing.
bool WindowsPathExists(const std::string& windowsPath, bool folder) {
    auto mapped = platform::MapPath(windowsPath);
    if (!mapped) return false;
    std::error_code ec;
    return folder ? std::filesystem::is_directory(*mapped, ec) : std::filesystem::is_regular_file(*mapped, ec);
}

// A stored screen dimension; the default when missing, empty or not a positive number.
int StoredDimension(const std::string& text, int fallback) {
    if (text.empty()) return fallback;
    const int v = std::atoi(text.c_str());
    return v > 0 ? v : fallback;
}

// A market-watch name goes into "PaneInfo" between ',' and ':' separators.
std::string PaneSafeName(const std::string& name) {
    std::string out = name;
    // Both characters would split the entry when LoadPaneInfo reads it back: "A,B:1" is stored as
    // "A_B_1". The change is permanent, as the reader does not reverse it.
    for (char& c : out) {
        if (c == ',' || c == ':') c = '_';
    }
    return out;
}

}  // namespace

void CAppRegistry::SetScreenSizeOverride(int width, int height) {
    g_overrideWidth = width;
    g_overrideHeight = height;
}

void CAppRegistry::GetScreenSize(int* width, int* height) {
    int w = g_overrideWidth.load();
    int h = g_overrideHeight.load();
    // One override without the other is ignored. 800 by 600 remains when there is no application
    // object or no primary screen.
    if (w <= 0 || h <= 0) {
        w = 800;
        h = 600;
        if (QGuiApplication::instance() != nullptr) {
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                w = screen->geometry().width();
                h = screen->geometry().height();
            }
        }
    }
    *width = w;
    *height = h;
}

// Stores the command ids in toolbar order, a hidden button as its negative id. Commands 101,
// separator, separator and hidden 102 become "101,0,-102".
void CAppRegistry::WriteToolbarSettings(int market) {
    IMainToolbar* toolbar = GetMainToolbar();
    if (toolbar == nullptr || !toolbar->Exists()) return;
    const int n = toolbar->GetButtonCount();
    std::string buttons;
    char item[24];
    auto idAt = [&](int i) {
        const int id = toolbar->GetCommandAt(i);
        return toolbar->IsButtonHidden(i) ? -id : id;
    };
    for (int i = 0; i + 1 < n; ++i) {
        const int id = toolbar->GetCommandAt(i);
        // A separator right after another separator is dropped.
        if (id == 0 && i > 0 && toolbar->GetCommandAt(i - 1) == 0) continue;
        std::snprintf(item, sizeof item, "%d,", idAt(i));
        buttons += item;
    }
    // The last button is written apart from the loop so that no comma trails. ReadToolbarSettings
    // takes the text after the last comma as one more id.
    if (n > 0) {
        std::snprintf(item, sizeof item, "%d", idAt(n - 1));
        buttons += item;
    }
    RECT rc = toolbar->GetWindowRect();
    // The sign of the top edge records the docked state: a docked toolbar at top 60 is stored as
    // -60, and the reader takes a negative top as docked.
    if (!toolbar->IsFloating()) rc.top = -rc.top;
    char pos[64];
    std::snprintf(pos, sizeof pos, "%d,%d,%d,%d", rc.top, rc.left, rc.bottom, rc.right);
    const int16_t m = static_cast<int16_t>(market);
    if (!WriteUserValue("ToolButtons", buttons.c_str(), m) || !WriteUserValue("ToolPos", pos, m)) {
        AfxMessageBox("Couldn't store toolbar settings!", MB_OK);
    }
}

void CAppRegistry::ReadToolbarSettings(int market) {
    IMainToolbar* toolbar = GetMainToolbar();
    if (toolbar == nullptr || !toolbar->Exists()) return;
    std::string buttons, pos;
    const int16_t m = static_cast<int16_t>(market);
    ReadUserValue("ToolButtons", buttons, m);
    ReadUserValue("ToolPos", pos, m);

    const int n = toolbar->GetButtonCount();
    std::vector<int> ids;
    std::string rest = buttons;
    size_t comma;
    // Takes no more ids than the toolbar has buttons, so a longer stored list cannot yield a
    // target position past its end.
    while ((comma = rest.find(',')) != std::string::npos && static_cast<int>(ids.size()) < n) {
        ids.push_back(std::atoi(rest.substr(0, comma).c_str()));
        rest.erase(0, comma + 1);
    }
    // Missing or empty text gives a single 0 here, which the loop below skips as a separator, so
    // the button order stays as it is.
    if (static_cast<int>(ids.size()) < n) ids.push_back(std::atoi(rest.c_str()));
    for (size_t j = 0; j < ids.size(); ++j) {
        const int id = ids[j];
        if (id == 0) continue;
        const int command = std::abs(id);
        // Looked up anew for every id, because each move can shift the positions of the other
        // buttons. Separators are not moved, but they still count in j; commands that the toolbar
        // no longer has are skipped.
        const int from = toolbar->CommandToIndex(command);
        if (from < 0) continue;
        toolbar->MoveButton(from, static_cast<int>(j));
        toolbar->HideButton(command, id < 0);
    }

    if (!toolbar->IsFloating()) {
        // The rectangle has to be taken before Float moves the toolbar. On a screen 600 high, a
        // top of 500 lies below the middle at 300 and docks it at the bottom again; a top of 300
        // or less docks it at the top.
        const RECT before = toolbar->GetWindowRect();
        int w = 0, h = 0;
        GetScreenSize(&w, &h);
        toolbar->Float(POINT{0, 0}, CBRS_ALIGN_TOP);
        toolbar->Dock(before.top > h / 2 ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_TOP);
    }
    if (pos.find(',') == std::string::npos) return;
    RECT rc{};
    // The order is top, left, bottom, right, as WriteToolbarSettings prints it. Fewer than four
    // numbers leave the toolbar where it is.
    if (std::sscanf(pos.c_str(), "%d,%d,%d,%d", &rc.top, &rc.left, &rc.bottom, &rc.right) != 4) return;
    if (rc.top < 0) {
        toolbar->Dock(AFX_IDW_DOCKBAR_TOP);
        return;
    }
    const RECT frame = toolbar->GetFrameRect();
    // A floating place is restored only when the whole rectangle lies in the frame and has a
    // positive width and height; otherwise the toolbar keeps its present place.
    const bool inside = rc.left >= frame.left && rc.top >= frame.top && rc.right <= frame.right &&
                        rc.bottom <= frame.bottom && rc.left < rc.right && rc.top < rc.bottom;
    if (inside) toolbar->Float(POINT{rc.left, rc.top}, CBRS_ALIGN_LEFT);
}

int CAppRegistry::SavePaneInfo(int market) {
    return SavePaneInfo(market, CUtility::CopyMarketWatchList(), &gApp.m_strPaneInfo);
}

int CAppRegistry::SavePaneInfo(int market, const MW_WATCH_LIST& list, std::string* written) {
    // Counts the leading entries in use: the first entry whose number is 0 ends the list, and
    // anything behind it is not saved.
    int n = 0;
    while (n < 5 && list.entries[static_cast<size_t>(n)][0] != 0) ++n;
    std::string text;
    char entry[64];
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<size_t>(i);
        if (i > 0) text += ':';
        // Only the two numbers pass through the fixed buffer. The name is appended as a string, so
        // its length is not limited by it.
        std::snprintf(entry, sizeof entry, "%d,%d,", list.entries[at][0], list.entries[at][1]);
        text += entry + PaneSafeName(list.names[at]);
    }
    // Handed out before the store is written, so the caller has the text even when the write
    // fails.
    if (written != nullptr) *written = text;
    return WriteUserValue("PaneInfo", text.c_str(), static_cast<int16_t>(market));
}

int CAppRegistry::LoadPaneInfo(int market) {
    MW_WATCH_LIST list;
    const int listed = LoadPaneInfo(market, list, &gApp.m_strPaneInfo);
    // The session's list is replaced in both cases; a result of 0 only tells that the default pane
    // "MW1" was put in.
    CUtility::SetMarketWatchList(list);
    return listed;
}

int CAppRegistry::LoadPaneInfo(int market, MW_WATCH_LIST& list, std::string* read) {
    // The list is this user's alone: nothing of an earlier user's list or text is kept, neither
    // when this user has no settings key nor in the entries this user's list does not fill.
    std::string text;
    list = MW_WATCH_LIST{};
    ReadUserValue("PaneInfo", text, static_cast<int16_t>(market));
    // With nothing stored the list becomes the single entry "1,0,MW1", and that text is also
    // handed back through read, so that list and text agree.
    if (text.empty()) {
        char value[32];
        std::snprintf(value, sizeof value, "1,%d,%s", 0, "MW1");
        text = value;
        list.entries[0] = {1, 0};
        list.names[0] = "MW1";
        m_Registry.WriteString("PaneInfo", text);
        if (read != nullptr) *read = text;
        return 0;
    }
    if (read != nullptr) *read = text;
    // Entries "number,value,name" joined by ':'; the list has room for five.
    int commas = 0;
    // Counts the entries whose two numbers are both read. In "1,0,MW1:2,5,ABC" the second comma
    // raises it to 1, so the name that follows belongs to entries[entry - 1], and "ABC" goes to
    // names[1].
    int entry = 0;
    size_t start = 0;
    bool completed = false;
    // Running on at entry 5 lets the fifth entry still receive its name; the break below then ends
    // the scan.
    for (size_t i = 0; i < text.size() && entry <= 5; ++i) {
        const char c = text[i];
        if (c == ',') {
            if (entry < 5) {
                const int v = std::atoi(text.substr(start, i - start).c_str());
                // An even comma count ends the entry's number, an odd one its value. The count
                // restarts at each ':', so in "7:2,5,ABC" the broken first part is passed over and
                // 2 and 5 fill entry 0.
                if (commas % 2 == 0) {
                    list.entries[static_cast<size_t>(entry)][0] = v;
                    completed = false;
                } else {
                    list.entries[static_cast<size_t>(entry)][1] = v;
                    completed = true;
                    ++entry;
                }
            }
            ++commas;
            start = i + 1;
        } else if (c == ':' || i + 1 == text.size()) {
            // At a ':' the name stops before it, but at the end of the text the current character
            // still belongs to the name.
            const size_t end = c == ':' ? i : i + 1;
            if (completed && entry >= 1 && entry <= 5) {
                list.names[static_cast<size_t>(entry - 1)] = text.substr(start, end - start);
            }
            completed = false;
            if (entry >= 5) break;
            // An entry missing a number does not shift the ones after it.
            commas = 0;
            start = i + 1;
        }
    }
    return 1;
}

int CAppRegistry::WriteScreenSize(int market) {
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    const int16_t m = static_cast<int16_t>(market);
    if (!WriteUserValue("SM_CXSCREEN", std::to_string(w).c_str(), m)) return 0;
    return WriteUserValue("SM_CYSCREEN", std::to_string(h).c_str(), m);
}

// Sets the theme factors to the present screen size divided by the size the theme was stored for:
// 1600 by 1200 against 800 by 600 gives 2.0 on both axes. The reference is the user's own stored
// size when a user theme folder exists, else the standard theme's, else 800 by 600.
int CAppRegistry::CheckThemeResolution(int market) {
    m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1);
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    gApp.m_nThemeScreenWidth = w;
    gApp.m_nThemeScreenHeight = h;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const int16_t m = static_cast<int16_t>(market);

    // Both divisors are above zero on every path: they are either the constants 800 and 600 or
    // results of StoredDimension, which replaces zero and negative values.
    auto scaleAgainst = [&](int sw, int sh) {
        gApp.m_fThemeXFactor = fw / static_cast<float>(sw);
        gApp.m_fThemeYFactor = fh / static_cast<float>(sh);
    };
    auto storeStandard = [&]() {
        // Opens the key again, since m_Registry may have been moved to another one since the start
        // of the method.
        m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1);
        m_Registry.WriteString("StdThmX", std::to_string(w));
        m_Registry.WriteString("StdThmY", std::to_string(h));
    };

    const std::string themeFolder = CUtility::GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 11);
    const std::string userTheme =
        themeFolder + "\\" + "User" + CUtility::GetUserIdText(market) + (market == 0 ? "CM" : "CO");
    if (!WindowsPathExists(themeFolder, true)) {
        scaleAgainst(800, 600);
        storeStandard();
    } else if (WindowsPathExists(userTheme, true)) {
        std::string sx, sy;
        // Has to be read before the end of the method, where the same two values are overwritten
        // with the present screen size.
        ReadUserValue("SM_CXSCREEN", sx, m);
        ReadUserValue("SM_CYSCREEN", sy, m);
        scaleAgainst(StoredDimension(sx, 800), StoredDimension(sy, 600));
    } else if (WindowsPathExists(themeFolder + "\\" + "ZortCO Standard" + ".thm", false)) {
        const std::string sx =
            m_Registry.ReadStringDefault(m_hRootKey, kApplicationSettingsKey, "", "StdThmX", "");
        const std::string sy =
            m_Registry.ReadStringDefault(m_hRootKey, kApplicationSettingsKey, "", "StdThmY", "");
        // One missing dimension discards both, so a stored width is not paired with a default
        // height. In the user theme branch each dimension falls back by itself.
        if (sx.empty() || sy.empty()) scaleAgainst(800, 600);
        else scaleAgainst(StoredDimension(sx, 800), StoredDimension(sy, 600));
    } else {
        scaleAgainst(800, 600);
        storeStandard();
    }
    // Runs after every branch, so the next check with a user theme measures against the screen
    // size of this one. The result is 0 when either write fails.
    if (!WriteUserValue("SM_CXSCREEN", std::to_string(w).c_str(), m)) return 0;
    return WriteUserValue("SM_CYSCREEN", std::to_string(h).c_str(), m);
}
