/*
 * Puts questions from any thread into a message box and hands back the id of the chosen button.
 * MessageBox fills a record and gets ShowHere run on the GUI thread, directly or by a send to a
 * hidden service window; when that send fails, AnswerWithoutGui replies with no widget. The hook
 * is asked first, then the fallback, then a real Qt box. The answer kHoldMessageBox instead parks
 * the asking thread until AnswerHeldMessageBox releases it. One mutex guards the service, both
 * callbacks, the records and the held queue, and the callbacks are called outside it.
 */
#include "platform/msgbox.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/messages.h"

namespace {

// lParam: a std::function that stays the sender's; it outlives the handler because the sender
// waits for the reply.
constexpr UINT kMsgRun = WM_USER + 0x3F00;
constexpr UINT kMsgRunPosted = WM_USER + 0x3F01;  // lParam: a std::function the handler owns

class GuiService : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgRun) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            // Nonzero tells RunThroughService that the function ran; it reads 0 as "not run".
            return 1;
        }
        if (msg == kMsgRunPosted) {
            // Ownership is taken before the call, so the function is freed even if it throws.
            std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lParam));
            (*fn)();
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

std::mutex gMutex;
std::unique_ptr<GuiService> gService;
platform::MessageBoxAnswerFn gHook;
platform::MessageBoxAnswerFn gFallback;  // answers what no hook answers, when set
std::vector<platform::MessageBoxRecord> gRecords;

// Shared by the waiting thread and the queue, later the answering thread, so whichever finishes
// last frees it.
struct HeldBox {
    DWORD thread = 0;
    std::atomic<bool> answered{false};
    int answer = IDOK;  // written before answered is set
};
std::deque<std::shared_ptr<HeldBox>> gHeld;

// The low four bits pick the button set. MB_YESNO | MB_DEFBUTTON2 is 0x0104: the set is 4 and the
// 0x0100 bit is on, so the answer is IDNO.
int DefaultAnswer(UINT type) {
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return (type & MB_DEFBUTTON2) ? IDNO : IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

int ShowWithQt(const platform::MessageBoxRecord& rec) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(rec.caption));
    box.setTextFormat(Qt::PlainText);  // host and file texts are never rich text
    box.setText(QString::fromStdString(rec.text));
    // The icon sits in bits 4 to 7: MB_YESNO | MB_ICONWARNING is 0x34, and masking leaves 0x30.
    switch (rec.type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Pairs Qt's button with the Win32 id to return. The order within each set matters, since the
    // default button is found by position.
    struct Btn {
        QMessageBox::StandardButton qt;
        int id;
    };
    std::vector<Btn> buttons;
    switch (rec.type & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Btn& b : buttons) {
        set |= b.qt;
    }
    box.setStandardButtons(set);
    // MB_YESNOCANCEL | MB_DEFBUTTON3 is 0x0203, so index 2 makes Cancel the default.
    size_t def = (rec.type & MB_DEFBUTTON3) ? 2 : (rec.type & MB_DEFBUTTON2) ? 1 : 0;
    // An index past the set, such as the third button of a Yes/No box, leaves the default to Qt.
    if (def < buttons.size()) {
        box.setDefaultButton(buttons[def].qt);
    }
    // exec runs a nested event loop in which this window may be destroyed; the QPointer then turns
    // null instead of dangling.
    QPointer<QWidget> previous = QApplication::activeWindow();
    auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    platform::GiveKeyboardBack(previous, &box);
    for (const Btn& b : buttons) {
        if (b.qt == pressed) {
            return b.id;
        }
    }
    // Closed without a button: Escape's meaning.
    return (rec.type & 0xF) == MB_OK ? IDOK : ((rec.type & 0xF) == MB_YESNO ? IDNO : IDCANCEL);
}

// The hook's answer, recorded; nothing when no hook is set.
std::optional<int> AskHook(const platform::MessageBoxRecord& rec) {
    platform::MessageBoxAnswerFn hook;
    {
        std::lock_guard lock(gMutex);
        // Copied so that the call below runs without the lock. A hook that opens a box itself or
        // reads the records would otherwise deadlock on the mutex.
        hook = gHook;
        if (hook) {
            // Boxes are recorded only while a hook is set, and before it answers, so the hook
            // already finds its own box in the records.
            gRecords.push_back(rec);
        }
    }
    if (!hook) {
        return std::nullopt;
    }
    return hook(rec);
}

// No GUI thread to show it (before start or at shutdown): answered as the hook would, or with the
// default button; never shown on this thread.
int AnswerWithoutGui(const platform::MessageBoxRecord& rec) {
    if (std::optional<int> answer = AskHook(rec)) {
        return *answer;
    }
    // The text goes to stderr because nobody will see a box; the fallback is not consulted on this
    // path.
    std::fprintf(stderr, "%s: %s\n", rec.caption.c_str(), rec.text.c_str());
    return DefaultAnswer(rec.type);
}

// On the GUI thread.
int ShowHere(const platform::MessageBoxRecord& rec) {
    if (std::optional<int> answer = AskHook(rec)) {
        return *answer;
    }
    platform::MessageBoxAnswerFn fallback;
    {
        std::lock_guard lock(gMutex);
        fallback = gFallback;
    }
    if (fallback) return fallback(rec);
    return ShowWithQt(rec);
}

// The box the hook holds stays open until the test answers it; this thread's loop runs meanwhile.
int WaitWhileHeld() {
    auto held = std::make_shared<HeldBox>();
    // AnswerHeldMessageBox needs the id to wake this thread's loop.
    held->thread = GetCurrentThreadId();
    {
        std::lock_guard lock(gMutex);
        gHeld.push_back(held);
    }
    platform::RunModalLoop([&held] { return held->answered.load(); });
    return held->answer;
}

}  // namespace

int MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    // The thread index is taken here, on the asking thread; inside ShowHere it would name the GUI
    // thread.
    platform::MessageBoxRecord rec{text, caption, type, platform::CurrentThreadIndex()};
    // The lambda below writes this local by reference, which works because the call waits until
    // the lambda has run.
    int answer = platform::kHoldMessageBox;
    if (platform::IsGuiThread()) {
        answer = ShowHere(rec);
    } else if (!platform::RunModalOnGuiThread([&] { answer = ShowHere(rec); })) {
        answer = AnswerWithoutGui(rec);
    }
    // The hold is waited out on the asking thread, after ShowHere has returned, so a worker's held
    // box does not occupy the GUI thread.
    return answer == platform::kHoldMessageBox ? WaitWhileHeld() : answer;
}

int AfxMessageBox(const std::string& text, UINT type) { return MessageBox(nullptr, text, "ZORT-CO", type); }

namespace platform {

void SetMessageBoxHook(MessageBoxAnswerFn fn) {
    std::lock_guard lock(gMutex);
    gHook = std::move(fn);
}

void ClearMessageBoxHook() { SetMessageBoxHook(nullptr); }

MessageBoxAnswerFn SetMessageBoxFallback(MessageBoxAnswerFn fn) {
    std::lock_guard lock(gMutex);
    // After the swap fn holds the previous fallback, which the caller can put back later.
    std::swap(gFallback, fn);
    return fn;
}

int DefaultMessageBoxAnswer(UINT type) { return DefaultAnswer(type); }

std::vector<MessageBoxRecord> MessageBoxRecords() {
    std::lock_guard lock(gMutex);
    return gRecords;
}

void ClearMessageBoxRecords() {
    std::lock_guard lock(gMutex);
    gRecords.clear();
}

size_t HeldMessageBoxCount() {
    std::lock_guard lock(gMutex);
    return gHeld.size();
}

// Taking the box off the queue under the lock gives each answer a box of its own, oldest first.
bool AnswerHeldMessageBox(int answer) {
    std::shared_ptr<HeldBox> held;
    {
        std::lock_guard lock(gMutex);
        if (gHeld.empty()) {
            return false;
        }
        held = gHeld.front();
        gHeld.pop_front();
    }
    // The answer goes in before the flag: the waiter reads it as soon as it sees the atomic set,
    // and the other order could hand it the initial IDOK.
    held->answer = answer;
    held->answered = true;
    // Setting the flag alone would not rouse a loop that is asleep.
    WakeThread(held->thread);
    return true;
}

void StartGuiService() {
    std::lock_guard lock(gMutex);
    if (!gService) {
        gService = std::make_unique<GuiService>();
        gService->CreateHidden("GUI Service");
    }
}

// The pointer is moved out under the lock but destroyed after it, so window teardown that needs
// gMutex cannot deadlock.
void StopGuiService() {
    std::unique_ptr<GuiService> s;
    {
        std::lock_guard lock(gMutex);
        s.swap(gService);
    }
}

// False on every thread while no Qt application object exists.
bool IsGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

namespace {

HWND ServiceHandle() {
    std::lock_guard lock(gMutex);
    return gService ? gService->GetSafeHwnd() : nullptr;
}

// Pairs with the new in PostToGuiThread. A post that is handled gets freed by WindowProc instead,
// so a pointer may take only one of the two routes.
void ReleasePostedRun(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<std::function<void()>*>(lParam); }

bool RunThroughService(const std::function<void()>& fn, bool modal) {
    // Already on the right thread, so no service is needed and the call works even before
    // StartGuiService.
    if (IsGuiThread()) {
        fn();
        return true;
    }
    HWND h = ServiceHandle();
    if (h == nullptr) {
        return false;
    }
    const auto param = reinterpret_cast<LPARAM>(&fn);
    // 0: the service or the GUI thread's queue is gone, and fn did not run.
    return (modal ? SendMessageModal(h, kMsgRun, 0, param) : ::SendMessage(h, kMsgRun, 0, param)) != 0;
}

}  // namespace

bool RunOnGuiThread(const std::function<void()>& fn) { return RunThroughService(fn, false); }

bool RunModalOnGuiThread(const std::function<void()>& fn) { return RunThroughService(fn, true); }

bool PostToGuiThread(std::function<void()> fn) {
    HWND h = ServiceHandle();
    if (h == nullptr) {
        return false;
    }
    // Moved to the heap because this call returns before the function runs.
    auto* posted = new std::function<void()>(std::move(fn));
    // A refused post leaves the function with us, hence the delete; after success it must not be
    // touched here.
    if (!PostMessageOwned(h, kMsgRunPosted, 0, reinterpret_cast<LPARAM>(posted), ReleasePostedRun)) {
        delete posted;
        return false;
    }
    return true;
}

}  // namespace platform

// A box that came while none was active (another box had just closed) gives the keyboard to the
// main window. The closed one may still count as active until its deactivation event arrives.
void platform::GiveKeyboardBack(QWidget* previous, const QWidget* closed) {
    // Another visible window is already active, so activation is left alone.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != closed && active->isVisible())
        return;
    // The earlier window is preferred if still visible; otherwise the loop takes the first visible
    // main window, and with neither nothing is activated.
    QWidget* home = previous != nullptr && previous != closed && previous->isVisible() ? previous : nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (home == nullptr && qobject_cast<QMainWindow*>(w) != nullptr && w->isVisible()) home = w;
    }
    if (home != nullptr) home->activateWindow();
}
