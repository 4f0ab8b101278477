/*
 * Carries a heap copy of a notification record through the message queue: PostNotifyCopy gives it
 * to the queue, DeliverNotifyCopy takes it back and frees it after the send.
 */
#include "controls/notifypost.h"

#include <memory>

#include "platform/messages.h"

namespace controls {

namespace {
constexpr UINT kDeliverNotify = 0x8000 + 0x0E10;
void ReleaseNote(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<CTRLNOTIFY*>(lParam); }
}  // namespace

bool PostNotifyCopy(CWidgetWnd* wnd, const CTRLNOTIFY& note, WPARAM wParam) {
    if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr || wnd->GetOwner() == nullptr) return false;
    auto copy = std::make_unique<CTRLNOTIFY>(note);
    if (!PostMessageOwned(wnd->GetSafeHwnd(), kDeliverNotify, wParam, reinterpret_cast<LPARAM>(copy.get()), ReleaseNote))
        return false;
    // The unique_ptr lets go only once the post succeeded, as the queued message owns the copy
    // from here.
    copy.release();
    return true;
}

bool DeliverNotifyCopy(CWidgetWnd* wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kDeliverNotify) return false;
    std::unique_ptr<CTRLNOTIFY> copy(reinterpret_cast<CTRLNOTIFY*>(lParam));
    // Looked up anew, since the owner may have gone meanwhile; the copy is then freed unsent.
    CWidgetWnd* owner = wnd ? wnd->GetOwner() : nullptr;
    if (owner != nullptr && copy) ::SendMessage(owner->GetSafeHwnd(), WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(copy.get()));
    return true;
}

}  // namespace controls
