// Message boxes and questions callable from any thread, always shown on the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QWidget;

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a box and returns the button pressed (IDOK, IDYES, ...).
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// The terminal's own boxes carry the caption "ZORT-CO".
int AfxMessageBox(const std::string& text, UINT type = MB_OK);

namespace platform {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    int threadIndex = -1;  // the thread that asked
};

// Answers boxes without a screen: each box is recorded and answered by fn (shown nothing).
using MessageBoxAnswerFn = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxHook(MessageBoxAnswerFn fn);
void ClearMessageBoxHook();
// Answers, in place of showing it, a box that no hook answers (the tests' runner: on a screen
// nobody sees, a box would wait for ever); the previous one back. Empty: such boxes are shown.
MessageBoxAnswerFn SetMessageBoxFallback(MessageBoxAnswerFn fn);
// The button a box of that type takes by default (its default-button flags).
int DefaultMessageBoxAnswer(UINT type);
std::vector<MessageBoxRecord> MessageBoxRecords();
void ClearMessageBoxRecords();
// A hook's answer that keeps the box open: the asking thread waits in its modal loop (its queue
// keeps running) until AnswerHeldMessageBox gives the button.
inline constexpr int kHoldMessageBox = -1;
size_t HeldMessageBoxCount();
// Answers the box held longest; false when none is held.
bool AnswerHeldMessageBox(int answer);

// Makes the GUI thread's service target; call once on the GUI thread after the Qt application.
void StartGuiService();
void StopGuiService();
bool IsGuiThread();
// Runs fn on the GUI thread and waits for it; a worker keeps answering sends to it meanwhile.
// False, with fn not run, when no GUI thread runs the service any more (widget code never runs
// on a worker).
bool RunOnGuiThread(const std::function<void()>& fn);
// As RunOnGuiThread for a box or modal dialog: the waiting worker runs its whole loop meanwhile
// (posts, sends, timers, socket notices), as a Win32 modal loop on that thread would.
bool RunModalOnGuiThread(const std::function<void()>& fn);
// Runs fn on the GUI thread later, without waiting, in the order of such posts (also when called
// on the GUI thread). Goes through the layer's queue, so what fn reads was handed over under its
// lock. False, with fn dropped, when no GUI thread runs the service.
bool PostToGuiThread(std::function<void()> fn);

// When a modal box or dialog closes, the window it came over takes the keyboard back, as an owner
// does under a window manager; without one nothing would activate it, no field would have the focus,
// and typed letters would run as shortcuts. previous: the window active when it opened (may be
// null); closed: the box or dialog itself.
void GiveKeyboardBack(QWidget* previous, const QWidget* closed);

}  // namespace platform
