// The hidden window of a worker thread: other threads send it commands to create or destroy
// windows on its thread and to open or close the thread's databases.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/messages.h"

inline constexpr const char* kThreadInitFailedText =
    "Couldn't initialize application threads!\n\nApplication may terminate abnormally.";

class CThreadWnd : public CWnd {
public:
    explicit CThreadWnd(int threadIndex = 0);
    ~CThreadWnd() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int GetThreadIndex() const { return m_nThreadIndex; }
    void SetThreadIndex(int index) { m_nThreadIndex = index; }

    // ---- what later subsystems fill in ----
    // A hidden handler window of kind 24, 27, 43 or 1001: the factory returns a new object and the
    // thread window creates it on its thread and records it.
    using HandlerFactory = std::function<CWnd*()>;
    static void RegisterHandlerFactory(int kind, HandlerFactory factory);
    // A modeless dialog of kind 8, 35, 21 or 67: create runs on the GUI thread, where it makes and
    // records the dialog itself. The worker's share of the dialog's work, when workerPart is
    // given, is a hidden window made first on this thread; create gets its handle (else null).
    using DialogFactory = std::function<void(HWND workerWindow)>;
    static void RegisterDialogFactory(int kind, DialogFactory create, HandlerFactory workerPart = nullptr);
    // The view creation of WM_THREAD_CREATE_CHILD (lParam = the creation record), run on this
    // thread: the creator makes the hidden view, creates its window and registers it, or answers
    // null. The thread window keeps the view; the command answers 1 when there is one.
    static void SetChildCreator(std::function<CWnd*(LPARAM)> creator);
    // Database commands of a thread: open common (market), open individual (market), close
    // common, close individual (market); each answers success.
    struct DatabaseHooks {
        std::function<bool(int)> openCommon;
        std::function<bool(int)> openIndividual;
        std::function<bool()> closeCommon;
        std::function<bool(int)> closeIndividual;
    };
    static void SetDatabaseHooks(DatabaseHooks hooks);
    static void ClearRegistrations();

    // Windows this thread window created and owns (deleted on this thread, once no handler of
    // theirs is running).
    size_t OwnedCount() const { return m_owned.size(); }

protected:
    LRESULT OnCreateBroadcast();
    LRESULT OnCreateInteractive();
    LRESULT OnCreateHandler(int kind);
    LRESULT OnDestroyWindow(int type, int instance);
    LRESULT OnCreateChild(LPARAM context);
    LRESULT OnOpenCommonDb(WPARAM market);
    LRESULT OnOpenIndividualDb(WPARAM market);
    LRESULT OnCloseCommonDb();
    LRESULT OnCloseIndividualDb(WPARAM market);
    LRESULT OnDestroyKeptWindow(int index);
    void OnDestroy();
    void OnNcDestroy();

private:
    // Creates a handler hidden on this thread and records it in the window table.
    void CreateRecordedHandler(CWnd* wnd, int kind, const char* caption, bool clearListed);
    // Keeps wnd with this thread window and creates it hidden.
    void OwnHidden(CWnd* wnd, const char* caption, UINT controlId);
    bool ReleaseOwned(CWnd* wnd);

    int m_nThreadIndex;
    // Deleted once idle: a window whose box is open may be asked to go from inside that box.
    std::vector<std::unique_ptr<CWnd, platform::WindowDeleter>> m_owned;
};
