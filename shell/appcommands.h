// What the application's menu commands share (shell/appcommands*.cpp): the texts they show, the
// table of commands that wait for a window or dialog not built yet, and the helpers that open a
// pre-created window and hand order requests on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"
#include "winbase/windowcommands.h"

class CAppFactory;
class CMDIChild;
class CMDIChildView;
class CWnd;
struct MSG;

inline constexpr const char* kRestrictedUserText =
    "This functionality is not available since a user with restricted functionalities is logged on! "
    "Logging out the restricted user will help.";
inline constexpr const char* kOpenTaskErrorText = "Error in Opening a new Task";
// The terminal's own help file, in the database root of the default market.
inline constexpr const char* kHelpFileName = "Zort-COHelp.chm";

// A command whose window or dialog is not built yet. It stays disabled (and refused when it
// arrives anyway) until what it waits for exists: the view class of its window type is
// registered with the factory, its subsystem installed its target (VEVARORADEre::SetCommandTarget)
// or the order window initiator is installed.
struct WAITING_COMMAND {
    UINT id;
    int windowType;       // -1: none; else the window type whose class must be registered
    uint8_t needs;        // kNeedsTarget, kNeedsInitiator
    const char* waitsFor;
};
inline constexpr uint8_t kNeedsTarget = 1;
inline constexpr uint8_t kNeedsInitiator = 2;

const WAITING_COMMAND* WaitingCommands(size_t* count);
const WAITING_COMMAND* FindWaitingCommand(UINT id);
// True once everything the command waits for exists (true for a command that waits for nothing).
bool IsWaitingCommandReady(UINT id);

namespace appcmd {

// How a pre-created window in use is taken over.
enum class HideBy { kShowChild, kPlain };
enum class Reuse {
    kHideFirst,      // hidden, then opened again
    kReinitVisible,  // a visible window is opened again as it stands
    kMustExist,      // only a window that exists; its entry is freed whatever happened
};
using FactoryMethod = CMDIChild* (CAppFactory::*)(int);

// Opens instance 0 of a pre-created (or, with create, made on demand) window for an inquiry
// kind; false when nothing was opened ("Error in Opening a new Task" when the window is busy and
// hidden).
bool OpenInquiry(int type, int kind, HideBy hide, Reuse reuse = Reuse::kHideFirst, FactoryMethod create = nullptr,
                 bool focusFirst = false);
// The view of a window-table entry, its frame, and whether its frame shows.
CMDIChildView* ViewOf(CWnd* wnd);
CMDIChild* FrameOf(CWnd* wnd);
bool IsShown(CWnd* wnd);
// The view of the main frame's active child frame; null when none.
CMDIChildView* ActiveChildView();
int TypeOf(CWnd* wnd);
bool Allowed(int windowType);
void ShowRestrictedUserMessage();

// The order keys.
void RunBuySell(int side);
void RunSpreadOrder();
void RunRowKey(UINT id);

// A Shift+letter (or digit) key while the focus is in a text field: typed, never a command.
bool IsTypedCharacter(const MSG* msg);

}  // namespace appcmd
