// The z-order list and the focus list of the child frames.
#include <iterator>

#include "platform/messages.h"
#include "session/appsession.h"

namespace {

// Keeps frames in order of falling z-order level and picks the window to focus in place of a given
// one. InsertWindowZOrder maintains the first list. FocusNextWindow walks the focus list from its
// front, drops entries that are gone or hidden, and prefers the option chain or the market watch
// when the first usable frame allows it. Neither list is locked here.
constexpr int kWtMarketWatch = 7;
constexpr int kWtOptionChain = 77;
constexpr UINT kMsgOptionChainLayout = WM_USER + 355;

ISessionFrame* FrameInfo(CWnd* wnd) {
    return wnd ? dynamic_cast<ISessionFrame*>(wnd) : nullptr;
}

ISessionFrame* FrameInfo(HWND h) {
    return h ? FrameInfo(platform::FromHandle(h)) : nullptr;
}

// The frame's level now; a destroyed frame keeps the level it was inserted with.
uint8_t CurrentLevel(const WNDZORDER& entry) {
    if (ISessionFrame* f = FrameInfo(entry.hWnd)) return f->GetZOrderLevel();
    return entry.cLevel;
}

}  // namespace

// Goes from the window to its session frame and then asks that frame for its own interface; out is
// set to null when either step fails.
bool CAppSession::FrameOf(CWnd* wnd, ISessionFrame** out) {
    ISessionFrame* info = FrameInfo(wnd);
    ISessionFrame* frame = info ? FrameInfo(info->GetSessionFrame()) : nullptr;
    if (out) *out = frame;
    return frame != nullptr;
}

void CAppSession::InsertWindowZOrder(CWnd* frame, uint8_t level) {
    if (level == 0 || !frame) return;
    WNDZORDER entry{frame, level, frame->GetSafeHwnd()};
    if (m_ZOrderList.empty()) {
        m_ZOrderList.push_back(entry);
        return;
    }
    // A frame is listed once: its old entry goes before the new place is searched, since its level
    // may have changed.
    for (auto it = m_ZOrderList.begin(); it != m_ZOrderList.end(); ++it) {
        if (it->pWnd == frame) {
            m_ZOrderList.erase(it);
            break;
        }
    }
    uint8_t lastLevel = m_ZOrderList.empty() ? 0 : CurrentLevel(m_ZOrderList.back());
    if (level < lastLevel) {
        m_ZOrderList.push_back(entry);
        return;
    }
    // The new frame goes in front of others of its own level: with levels 5, 3, 1 in the list, a
    // new 3 lands between 5 and the old 3.
    auto pos = m_ZOrderList.begin();
    while (pos != m_ZOrderList.end() && CurrentLevel(*pos) > level) ++pos;
    m_ZOrderList.insert(pos, entry);
}

void CAppSession::AddToFocusList(HWND hwnd) {
    if (hwnd) m_FocusList.push_back(hwnd);
}

CWnd* CAppSession::GetMarketWatchFrame() const {
    ISessionFrame* frame = nullptr;
    return FrameOf(GetWindow(kWtMarketWatch, 0), &frame) ? frame->GetSessionFrame() : nullptr;
}

// Only the value 1 enables; another nonzero value disables. The result tells whether the frame was
// found, not its earlier state.
BOOL CAppSession::EnableMarketWatchFrame(BOOL enable) {
    ISessionFrame* frame = nullptr;
    if (!FrameOf(GetWindow(kWtMarketWatch, 0), &frame)) return 0;
    frame->EnableFrame(enable == 1);
    return 1;
}

CWnd* CAppSession::GetOptionChainWindow() const {
    CWnd* wnd = GetWindow(kWtOptionChain, 0);
    ISessionFrame* info = FrameInfo(wnd);
    return info && info->IsFrameVisible() ? wnd : nullptr;
}

LRESULT CAppSession::NotifyOptionChainLayout() {
    CWnd* wnd = GetOptionChainWindow();
    return wnd ? wnd->SendMessage(kMsgOptionChainLayout, 0, 0) : 0;
}

void CAppSession::FocusNextWindow(HWND hwnd) {
    try {
        ISessionFrame* hidden = FrameInfo(hwnd);
        if (hidden && hidden->IsPaneFrame()) {
            m_Utility.FocusDefaultWindow();
            return;
        }
        HWND candidate = nullptr;
        CWnd* preferred = nullptr;
        auto selfPos = m_FocusList.end();
        for (auto it = m_FocusList.begin(); it != m_FocusList.end();) {
            // The successor is taken before a possible erase, which makes the erased iterator
            // unusable.
            auto next = std::next(it);
            HWND h = *it;
            ISessionFrame* f = FrameInfo(h);
            if (!f || !f->IsFrameVisible()) {
                m_FocusList.erase(it);
                it = next;
                continue;
            }
            if (!candidate && h != hwnd) {
                candidate = h;
                if (f->IsFocusCandidate()) {
                    CWnd* chain = GetWindow(kWtOptionChain, 0);
                    ISessionFrame* chainInfo = FrameInfo(chain);
                    // An existing option chain rules out the market watch, even when the chain is
                    // inactive, disabled or hidden; the plain candidate is then used.
                    if (chain) {
                        if (m_bOptionChainActive == 1 && chainInfo && chainInfo->IsFrameEnabled() &&
                            chainInfo->IsFrameVisible())
                            preferred = chain;
                    } else {
                        preferred = GetMarketWatchFrame();
                    }
                }
            }
            if (h == hwnd) selfPos = it;
            // The walk ends once a target and hwnd's own entry are both known, so later entries
            // are not checked for being hidden.
            if ((candidate || preferred) && selfPos != m_FocusList.end()) break;
            it = next;
        }

        ISessionFrame* target = nullptr;
        if (preferred)
            FrameOf(preferred, &target);
        else if (candidate)
            target = FrameInfo(candidate);
        if (preferred || candidate) {
            if (target && target->IsFrameVisible()) {
                target->FocusFrameView();
                CWnd* frameWnd = target->GetSessionFrame();
                if (m_bFocusTracking == 1 && !target->IsPaneFrame() && frameWnd)
                    m_FocusList.push_back(frameWnd->GetSafeHwnd());
            }
        } else {
            m_Utility.FocusDefaultWindow();
        }

        if (selfPos != m_FocusList.end()) {
            m_FocusList.erase(selfPos);
            // The list can hold a handle more than once, because focusing appends it again. The
            // append above leaves selfPos valid in a std::list.
            m_FocusList.remove(hwnd);
        }
    } catch (...) {
        m_Utility.FocusDefaultWindow();
    }
}
