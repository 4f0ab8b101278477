// What the windows ask of the main frame, which stands above them in the shell and which they do
// not include: the messages and commands they send it, the kept-window entries it owns, and the
// dialogs their subsystems install for it to run. The frame reads what is installed here.
#pragma once

#include <functional>

#include "platform/wintypes.h"

class CWidgetWnd;

// System Configuration, as the frame's command.
inline constexpr UINT ID_SYSTEM_CONFIGURATION = 32771;
// The logon sequence's relay and end (to the main frame).
inline constexpr UINT WM_LOGON_RELAY = WM_USER + 221;
inline constexpr UINT WM_LOGON_FINISHED = WM_USER + 222;
// The relay that ends a logon carries this in wParam.
inline constexpr WPARAM kLogonRelayComplete = 1226;
// Kept-window entries the frame knows: the logon progress dialog, the security graph and the
// advanced option calculator.
inline constexpr int kKeptLogonProgress = 24;
inline constexpr int kKeptSecurityGraph = 27;
inline constexpr int kKeptOptionCalculator = 31;

namespace mainframe {

// The sign-off dialog of the logon subsystem, run modally by the frame's close (lock false) and
// by the inactivity lock (lock true); frame is the main frame. Any thread may install.
using SignOffDialog = std::function<void(CWidgetWnd* frame, bool lock)>;
void SetSignOffDialog(SignOffDialog dialog);
SignOffDialog InstalledSignOffDialog();
// Ends a running sign-off dialog with IDOK (a sign-off reset while it is up).
using SignOffDialogEnd = std::function<void()>;
void SetSignOffDialogEnd(SignOffDialogEnd end);
SignOffDialogEnd InstalledSignOffDialogEnd();
// The System Configuration sheet at a start page, modal, the frame its parent.
using ConfigurationSheetAt = std::function<void(CWidgetWnd* frame, int startPage)>;
void SetConfigurationSheetAt(ConfigurationSheetAt sheet);
ConfigurationSheetAt InstalledConfigurationSheetAt();

}  // namespace mainframe
