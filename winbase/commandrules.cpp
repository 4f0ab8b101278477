/*
 * Answers whether a command may run and how its menu item is checked, in two separate steps.
 * CurrentCommandState copies session records, settings and window states into a plain struct, and
 * EvaluateCommandRule turns a command id and that struct into a rule without touching any global.
 * The rules can therefore be evaluated for any made-up state. appcmd::RightsAllow joins the two
 * steps for callers that only need a yes or no.
 */
#include "winbase/commandrules.h"

#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "winbase/windowcommands.h"

namespace {

// A market's user type or category counts only while that market is logged on.
bool TypeIs(const COMMAND_STATE& s, int market, int type) { return s.active[market] && s.userType[market] == type; }
// False whenever CO is logged off, so a negated call is true then. Rules built from negations need
// a separate test of the CO session.
bool CategoryIs(const COMMAND_STATE& s, int category) { return s.active[1] && s.coCategory == category; }

// A check of -1 leaves the item's check mark alone, so enabling rules never disturb it.
COMMAND_RULE Enabled(bool on) { return COMMAND_RULE{true, on, -1}; }
COMMAND_RULE Checked(bool on) { return COMMAND_RULE{true, true, on ? 1 : 0}; }
// When the window in question does not exist there is nothing to show, and the check is left as it
// is instead of being cleared.
COMMAND_RULE CheckedWhen(bool known, bool on) { return COMMAND_RULE{true, true, known ? (on ? 1 : 0) : -1}; }

// Height of the expanded message window.
constexpr int kExpandedMessageHeight = 196;

}  // namespace

// Pure function of its arguments. An id not listed gets the default rule, which has hasRule false
// and enabled true, so a new command is allowed until a case is added for it.
COMMAND_RULE EvaluateCommandRule(UINT id, const COMMAND_STATE& s) {
    const bool cm = s.active[0];
    const bool co = s.active[1];
    switch (id) {
    case 7001:
    case 7002:
    case 7005:
    case 7008:
    case 7009: return Enabled(true);
    case 7020:
    case 32831:
    case 32833:
    case 32838: return Enabled(cm);
    case 7023:
    case 7024:
    case 7025:
    case 214:
    case 32789:
    case 32792:
    case 32814:
    case 32818:
    case 32821:
    case 32823:
    case 32837:
    case 32851:
    case 32886:
    case 32887: return Enabled(co);
    // The type test already requires an active CO session, so the negated category needs no extra
    // guard.
    case 222: return Enabled(TypeIs(s, 1, 4) && !CategoryIs(s, 3));
    case 32780: return Checked(s.frameHasMenu);
    case 32781: return CheckedWhen(s.coTickerExists, s.cmTickerVisible);
    case 32782: return Checked(s.coTickerVisible);
    // This command needs a market still logged off, while 32803 needs one logged on. With no
    // market active only this one is enabled, with one active both are, and with two only 32803.
    case 32783: return Enabled(s.activeCount < 2);
    case 32787: return Checked(s.fullMessageVisible);
    // A height of exactly 196 gives a check, any other height clears it, and a missing window
    // leaves it alone.
    case 32791: return CheckedWhen(s.messageWindowExists, s.messageWindowHeight == kExpandedMessageHeight);
    case 32803: return Enabled(s.activeCount >= 1);
    case 32827: return Checked(s.assetWindowVisible);
    case 32829: return Enabled(co && !CategoryIs(s, 1) && !CategoryIs(s, 2) && TypeIs(s, 1, 4));
    case 32835:
        // Type 0 is also the default value of userType, but it counts only for an active CO
        // session, so a state that was never filled in does not enable the command.
        return Enabled(TypeIs(s, 0, 4) || TypeIs(s, 0, 5) || TypeIs(s, 1, 4) || TypeIs(s, 1, 5) || TypeIs(s, 1, 0));
    case 32848: return Enabled(TypeIs(s, 0, 4) || TypeIs(s, 0, 5) || TypeIs(s, 1, 4) || TypeIs(s, 1, 5));
    case 32850: return Checked(s.disablePrimary);
    case 32852: return Checked(s.defaultFromMW);
    case 32856: return Checked(s.orderConfirmation);
    case 32858: return Checked(s.orderPriceFocus);
    case 32864: return Checked(s.impVolatility);
    case 32865: return Checked(s.optionGreeks);
    case 32868:
    case 32885: return Enabled(co && (CategoryIs(s, 3) || CategoryIs(s, 4)) && TypeIs(s, 1, 4));
    // The leading co is essential: with CO logged off both negations are true and the command
    // would otherwise be enabled.
    case 32869: return Enabled(co && !CategoryIs(s, 3) && !TypeIs(s, 1, 3));
    case 32872: return Enabled(co && TypeIs(s, 1, 4));
    case 32878: return Enabled(TypeIs(s, 1, 4));
    // The kill switch is a derivatives right: without a CO session there is none.
    case 32881: return Enabled(co && !TypeIs(s, 1, 3) && !CategoryIs(s, 3));
    case 32882: return Enabled(TypeIs(s, 1, 4) && !CategoryIs(s, 3));
    default: return COMMAND_RULE{};
    }
}

namespace {

// Entry 0 of a window type: whether it exists and whether its frame shows.
void Probe(int type, bool* exists, bool* visible) {
    *exists = false;
    *visible = false;
    // A window that is not an ISessionFrame is reported as existing but not visible.
    CWnd* wnd = gApp.GetWindow(type, 0);
    if (wnd == nullptr) return;
    *exists = true;
    if (auto* frame = dynamic_cast<ISessionFrame*>(wnd)) *visible = frame->IsFrameVisible();
}

}  // namespace

COMMAND_STATE CurrentCommandState() {
    COMMAND_STATE s;
    // Without a session the defaults are returned: no market active, no windows, so commands that
    // need a logged-on market come out disabled.
    if (!SessionExists()) return s;
    for (int m = 0; m < 2; ++m) {
        const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m)];
        s.active[m] = session.m_bActive.Load() != 0;
        s.userType[m] = session.m_nUserType;
    }
    s.coCategory = gApp.m_MarketSession[1].m_nUserCategory;
    s.activeCount = gApp.CountActiveMarkets();
    s.disablePrimary = gApp.m_bDisablePrimary != 0;
    s.orderConfirmation = gApp.m_bOrderConfirmation != 0;
    s.orderPriceFocus = gApp.m_bOrderPriceFocus != 0;
    s.impVolatility = gApp.m_bImpVolatility != 0;
    s.optionGreeks = gApp.m_bOptionGreeks != 0;
    s.defaultFromMW = gApp.m_bDefaultFromMW != 0;
    s.frameHasMenu = gApp.m_bMenuShown != 0;
    bool exists = false;
    Probe(WT_CM_TICKER, &s.cmTickerExists, &s.cmTickerVisible);
    Probe(WT_FO_TICKER, &s.coTickerExists, &s.coTickerVisible);
    Probe(WT_FULL_MESSAGE, &exists, &s.fullMessageVisible);
    Probe(WT_INDEX_WINDOW, &exists, &s.assetWindowVisible);
    if (CWnd* message = gApp.GetWindow(WT_MESSAGE_WINDOW, 0)) {
        s.messageWindowExists = true;
        auto* view = dynamic_cast<ISessionFrame*>(message);
        CWnd* frame = view ? view->GetSessionFrame() : nullptr;
        // The height is taken from the enclosing frame, not the view. With top at 400 and bottom
        // at 596 it is 196; it stays 0 if the frame cannot be reached.
        RECT r{};
        if (auto* w = dynamic_cast<CWidgetWnd*>(frame)) {
            w->GetWindowRect(&r);
            s.messageWindowHeight = r.bottom - r.top;
        }
    }
    return s;
}

// Gathers a fresh state on each call, so a log-off takes effect at the next command. The check
// value is ignored.
bool appcmd::RightsAllow(UINT id) {
    const COMMAND_RULE rule = EvaluateCommandRule(id, CurrentCommandState());
    return !rule.hasRule || rule.enabled;
}
