// Finding windows by what the user sees: visible market watches, the topmost window of a kind.
#include "core/utility.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

// The window type number under which the application's slot table keeps market watches.
constexpr int kMarketWatchType = 7;

// Null for a window that does not implement the session interface, so callers must test the
// result.
ISessionFrame* Info(CWnd* wnd) { return wnd != nullptr ? dynamic_cast<ISessionFrame*>(wnd) : nullptr; }

// The frame that shows wnd (a frame or one of its views).
ISessionFrame* FrameInfoOf(CWnd* wnd) {
    ISessionFrame* info = Info(wnd);
    if (info == nullptr) return nullptr;
    CWnd* frame = info->GetSessionFrame();
    // A window that names no frame is taken as its own frame.
    return Info(frame != nullptr ? frame : wnd);
}

bool Shown(CWnd* wnd) {
    // Validity comes first: the slot table may yield no window, and the cast that follows has to
    // read the object.
    if (!CUtility::IsValidWindow(wnd)) return false;
    ISessionFrame* frame = FrameInfoOf(wnd);
    return frame != nullptr && frame->IsFrameVisible();
}

// The frames of the focus list from the most recently activated one back.
template <typename Visit>
void WalkFocusList(Visit visit) {
    // visit returns true to go on and false to stop. It must not change the focus list, because
    // the walk holds an iterator into it. Dead handles and windows without the session interface
    // are skipped but stay in the list.
    for (auto it = gApp.m_FocusList.rbegin(); it != gApp.m_FocusList.rend(); ++it) {
        if (!IsWindow(*it)) continue;
        CWnd* frame = platform::FromHandle(*it);
        ISessionFrame* info = Info(frame);
        if (info == nullptr) continue;
        if (!visit(info)) return;
    }
}

}  // namespace

int CUtility::IsVisibleWindow(CWnd* wnd) { return Shown(wnd) ? 1 : 0; }

CWnd* CUtility::GetVisibleMarketWatch() {
    const int slot = GetVisibleMarketWatchIndex();
    return slot < 0 ? nullptr : gApp.GetWindow(kMarketWatchType, slot);
}

// The lowest visible slot wins, not the most recently activated one. -1 means that no market watch
// is visible.
int CUtility::GetVisibleMarketWatchIndex() {
    for (int slot = 0; slot < gApp.GetSlotCount(kMarketWatchType); ++slot) {
        if (Shown(gApp.GetWindow(kMarketWatchType, slot))) return slot;
    }
    return -1;
}

CWnd* CUtility::GetActiveChildView() {
    if (gApp.m_FocusList.empty()) return nullptr;
    // Only the most recently activated entry counts. If it is gone, hidden or does not take
    // default focus, the answer is null and no older window is tried.
    HWND tail = gApp.m_FocusList.back();
    if (!IsWindow(tail)) return nullptr;
    ISessionFrame* frame = Info(platform::FromHandle(tail));
    if (frame == nullptr || !frame->IsFrameVisible() || !frame->GetDefaultFocusOnShow()) return nullptr;
    return frame->GetSessionView();
}

// A focus list with entries decides alone: if it holds no visible window of the type the answer is
// null, without a look at the slots. The slot search serves only an empty list.
CWnd* CUtility::GetTopWindowOfKind(int16_t type) {
    if (!gApp.m_FocusList.empty()) {
        CWnd* found = nullptr;
        WalkFocusList([&](ISessionFrame* frame) {
            if (frame->GetSessionViewType() == type && frame->IsFrameVisible()) {
                found = frame->GetSessionView();
                return false;
            }
            return true;
        });
        return found;
    }
    if (type < 0 || type >= kWindowTypeCount) return nullptr;
    // Read as an unsigned byte, so a count above 127 does not turn negative. The loop runs from
    // the highest slot down to 1 and leaves slot 0 out.
    const int reserve = static_cast<uint8_t>(gApp.m_nWindowReserve[static_cast<size_t>(type)]);
    for (int slot = reserve - 1; slot >= 1; --slot) {
        CWnd* wnd = gApp.GetWindow(type, slot);
        if (Shown(wnd)) return wnd;
    }
    return nullptr;
}

// With types 20, 21, 8 from the newest back, the view of type 8 is found; with 20, 7, 8 the walk
// ends at 7 and gives null. A hidden frame of any type ends it too.
CWnd* CUtility::GetTopDepthWindow() {
    CWnd* found = nullptr;
    WalkFocusList([&](ISessionFrame* frame) {
        const int type = frame->GetSessionViewType();
        const bool visible = frame->IsFrameVisible();
        if (visible && (type == 12 || type == 8 || type == 5 || type == 73 || type == 74 || type == 11)) {
            found = frame->GetSessionView();
            return false;
        }
        // Order, trade and option-chain windows are looked past; anything else ends the walk.
        return visible && (type == 20 || type == 21 || type == 77);
    });
    return found;
}

namespace {

// Shared by the selection methods below. Null means that no market watch is visible or that the
// window lacks the view interface, and each caller turns that into its own empty answer.
IMarketWatchView* VisibleMarketWatchView() {
    CWnd* wnd = CUtility::GetVisibleMarketWatch();
    return wnd != nullptr ? dynamic_cast<IMarketWatchView*>(wnd) : nullptr;
}

}  // namespace

// Turns a watch's own number into its slot; the two may differ. Hidden watches are found as well.
int CUtility::FindMarketWatchByNumber(int number) {
    for (int slot = 0; slot < gApp.GetSlotCount(kMarketWatchType); ++slot) {
        CWnd* wnd = gApp.GetWindow(kMarketWatchType, slot);
        auto* view = wnd != nullptr ? dynamic_cast<IMarketWatchView*>(wnd) : nullptr;
        if (view != nullptr && view->GetMarketWatchNumber() == number) return slot;
    }
    return -1;
}

// Without a visible market watch token keeps its old value, so the caller should set it
// beforehand.
void CUtility::GetMarketWatchSelectionData(int32_t* token) {
    if (IMarketWatchView* view = VisibleMarketWatchView(); view != nullptr && token != nullptr) {
        view->GetFocusedRowToken(token);
    }
}

// 0 also covers a null pointer or no visible watch, and then neither token is written.
int CUtility::GetMarketWatchSpreadLegs(int32_t* token1, int32_t* token2) {
    IMarketWatchView* view = VisibleMarketWatchView();
    if (view == nullptr || token1 == nullptr || token2 == nullptr) return 0;
    return view->GetFocusedSpreadLegs(token1, token2);
}

std::string CUtility::GetMarketWatchText(int selector) {
    IMarketWatchView* view = VisibleMarketWatchView();
    return view != nullptr ? view->GetFocusedRowTextKind5(selector) : std::string();
}

std::string CUtility::GetMarketWatchValueText(int16_t selector) {
    IMarketWatchView* view = VisibleMarketWatchView();
    return view != nullptr ? view->GetFocusedRowTextKind7(selector) : std::string();
}

// -1 stands for no visible market watch.
int CUtility::GetMarketWatchSelection() {
    IMarketWatchView* view = VisibleMarketWatchView();
    return view != nullptr ? view->GetFocusedRowMarket() : -1;
}

// Despite the name nothing is searched: the contract is handed to the visible watch's focused row.
// No watch or a null contract gives -1.
int CUtility::FindContractInMarketWatch(CONTRACT_SELECTION* contract) {
    IMarketWatchView* view = VisibleMarketWatchView();
    return view != nullptr && contract != nullptr ? view->GetFocusedRowContract(contract) : -1;
}
