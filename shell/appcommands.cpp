// The application's menu commands: the permission check, the table of commands that wait for a
// window or dialog not built yet, and the registration of every command's handler.
#include "shell/appcommands.h"

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

#include "core/utility.h"
#include "logon/resetpassword.h"
#include "logon/resetuserdlg.h"
#include "logon/unlockuser.h"
#include "orderentry/otinitiator.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/commandrules.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "shell/zortmain.h"

namespace {

// clang-format off
// Every command whose window or dialog is not built yet, with what it waits for. A command leaves
// this table's hold by itself once that exists; its handler is already in place.
const WAITING_COMMAND kWaiting[] = {
    {ID_MARKET_BY_ORDER, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_MARKET_BY_PRICE, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_MARKET_INQUIRY, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_SPREAD_MBP, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_SPREAD_OUTSTANDING_ORDERS, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_SPREAD_ACTIVITY_LOG, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_TBILL_MBP, WT_COMMON_INQUIRY, 0, "common inquiry window"},
    {ID_AUCTION_INQUIRY, WT_AUCTION_INQUIRY, 0, "auction inquiry"},
    {ID_SNAP_QUOTE, WT_SNAP_QUOTE, 0, "snap quote"},
    {ID_OUTSTANDING_ORDERS, WT_OUTSTANDING_ORDERS_INQUIRY, 0, "outstanding orders inquiry"},
    {ID_FOCUS_OUTSTANDING_ORDERS, WT_OUTSTANDING_ORDERS_INQUIRY, kNeedsTarget, "outstanding orders inquiry"},
    {ID_ACTIVITY_LOG, WT_ACTIVITY_LOG_INQUIRY, 0, "activity log inquiry"},
    {ID_PREVIOUS_TRADES, WT_PREVIOUS_TRADES_INQUIRY, 0, "previous trades inquiry"},
    {ID_MARKET_BY_AGGREGATE, WT_MBA, 0, "market by aggregate"},
    {ID_OPTIONS_CHAIN, WT_OPTION_CHAIN, 0, "option chain"},
    {ID_MARKET_WATCH, WT_MARKET_WATCH, 0, "market watch"},
    {ID_CONTRACT_DESCRIPTOR, WT_MARKET_WATCH, 0, "market watch"},
    {ID_SORT_MARKET_WATCH, WT_MARKET_WATCH, 0, "market watch"},
    {ID_ASSET_WINDOW, WT_INDEX_WINDOW, 0, "asset window"},
    {ID_BUY_ORDER, WT_ORDER_WINDOW, kNeedsInitiator, "order entry window, order window initiator"},
    {ID_SELL_ORDER, WT_ORDER_WINDOW, kNeedsInitiator, "order entry window, order window initiator"},
    {ID_SELL_ORDER_KEYPAD, WT_ORDER_WINDOW, kNeedsInitiator, "order entry window, order window initiator"},
    {ID_ORDER_MODIFICATION, WT_ORDER_WINDOW, kNeedsInitiator, "order entry window, order window initiator"},
    {ID_ORDER_CANCELLATION, WT_ORDER_WINDOW, kNeedsInitiator, "order entry window, order window initiator"},
    {ID_QUICK_ORDER_CANCELLATION, WT_ORDER_WINDOW, kNeedsInitiator, "order entry window, order window initiator"},
    {ID_TRADE_MODIFICATION, WT_TRADE_WINDOW, kNeedsInitiator, "trade window, order window initiator"},
    {ID_TRADE_CANCELLATION, WT_TRADE_WINDOW, kNeedsInitiator, "trade window, order window initiator"},
    {ID_SPREAD_ORDER, WT_MULTI_LEG_ORDER, kNeedsInitiator, "multi-leg order window, order window initiator"},
    {ID_ORDER_STATUS, WT_ORDER_STATUS, kNeedsInitiator, "order status window, order window initiator"},
    {ID_SPREAD_ORDER_STATUS, WT_SPREAD_ORDER_STATUS, kNeedsInitiator, "spread order status window, order window initiator"},
    {ID_MARKET_MOVEMENT, -1, kNeedsTarget, "CMarketMovement"},
    {ID_NET_POSITION, -1, kNeedsTarget, "CNetPosSheet"},
    {ID_ONLINE_BACKUP, -1, kNeedsTarget, "COnlineBackUp"},
    {ID_SECURITY_LIST, -1, kNeedsTarget, "CSecListSheet"},
    {ID_SPREAD_COMBINATION_LIST, -1, kNeedsTarget, "CSecListSheet"},
    {ID_ASSET_LIST, -1, kNeedsTarget, "CSecListSheet"},
    {ID_OPTIONS_CALCULATOR, -1, kNeedsTarget, "options calculator sheet"},
    {ID_ADVANCED_OPTION_CALCULATOR, -1, kNeedsTarget, "CAdvanceOptionCalc"},
    {ID_VOLATILITY_AND_RATES, -1, kNeedsTarget, "CVolForIntRate"},
    {ID_YIELD_CALCULATOR, -1, kNeedsTarget, "CYieldCalculator"},
    {ID_PRICE_YIELD_CALCULATOR, -1, kNeedsTarget, "CPriceYieldCalc"},
    {ID_TICKER_SELECTION, -1, kNeedsTarget, "CTickerSelector"},
    {ID_DB_SNAPSHOT, -1, kNeedsTarget, "CDBSnapShot"},
    {ID_SHORT_DESCRIPTOR, -1, kNeedsTarget, "CShortDescriptor"},
    {ID_OFFLINE_PRINT, -1, kNeedsTarget, "COTOfflinePrint"},
    {ID_ONLINE_PRINT, -1, kNeedsTarget, "COTOnlinePrint"},
    {ID_OFFLINE_ORDER_ENTRY, -1, kNeedsTarget, "offline order entry sheet (thread 2, kind 8)"},
    {ID_CLOSEOUT_ORDER, -1, kNeedsTarget, "CCloseOut"},
    {ID_CLOSEOUT_OFFLINE_ORDER, -1, kNeedsTarget, "close-out offline order sheet (thread 2, kind 35)"},
    {ID_CLIENT_MASTER, -1, kNeedsTarget, "CClientMasterUpdt"},
    {ID_DEBARRED_CLIENT_MASTER, -1, kNeedsTarget, "CDebarredClient"},
    {ID_ORDER_ENTRY_DEFAULT, -1, kNeedsTarget, "COrderEntryDefault"},
    {ID_ACTIVE_SECURITY_LIST, -1, kNeedsTarget, "active security list"},
    {ID_GIVE_UP_TRADES, -1, kNeedsTarget, "CGiveUpTrdDlg"},
    {ID_ORDER_LIMITS, -1, kNeedsTarget, "CLimitsSheet"},
    {ID_USER_BRANCH_LIMITS, -1, kNeedsTarget, "CUsrBrLimitsSheet"},
    {ID_MULTIPLE_TRADE_CANCEL, -1, kNeedsTarget, "CMultipleTradeCxl"},
    {ID_BULK_TRADE_MODIFICATION, -1, kNeedsTarget, "BlkTrdModUpld"},
    {ID_BULK_TRADE_CANCELLATION, -1, kNeedsTarget, "CBlkTrdCxlUpld"},
    {ID_PORTFOLIO_MONITOR, -1, kNeedsTarget, "CPortfolioMonitorDlg"},
    {ID_TRADE_MOD_STATUS, -1, kNeedsTarget, "CTrdModStatus"},
    {ID_KILL_SWITCH, -1, kNeedsTarget, "CKillSwitch"},
    {ID_MEMBER_KILL_SWITCH, -1, kNeedsTarget, "CKillSwitchMemLevel"},
    {ID_GRAPHS_AND_CHARTS, -1, kNeedsTarget, "security graph (thread 6, kind 67)"},
};
// clang-format on

struct TargetTable {
    // Held for each lookup and change of the map below. It is not recursive, so code holding it
    // must not call FindTarget or SetCommandTarget.
    std::mutex lock;
    // A missing key means no target is installed. SetCommandTarget erases the key when given an
    // empty target, so a stored entry is callable.
    std::map<UINT, VEVARORADEre::CommandTarget> targets;
};

// The table is built on the first call, so a subsystem can install a target during static
// initialization without depending on the order in which source files are initialized.
TargetTable& Targets() {
    static TargetTable table;
    return table;
}

// Returns a copy, so the lock is released before the caller runs the target. A target may
// therefore install or remove targets itself, or stay open in a modal loop, without blocking other
// lookups.
VEVARORADEre::CommandTarget FindTarget(UINT id) {
    std::lock_guard guard(Targets().lock);
    auto it = Targets().targets.find(id);
    return it == Targets().targets.end() ? VEVARORADEre::CommandTarget{} : it->second;
}

// Checks for a session before reading the main frame. The result can be null, and RunTarget hands
// that null on to the target as its parent window.
CWnd* MainWindow() { return SessionExists() ? gApp.m_pMainFrame : nullptr; }

// Runs the command's target; false when none is installed or it could not open.
bool RunTarget(UINT id, int page = 0) {
    VEVARORADEre::CommandTarget target = FindTarget(id);
    // The emptiness test must come first, because FindTarget returns an empty target for an
    // unknown command. A caller sees the same false for a missing target and for one that reported
    // failure.
    return target && target(MainWindow(), page);
}

// The user types this market's session as (active or not, as the permission rows read them).
const CMarketSession& Cm() { return gApp.m_MarketSession[0]; }
const CMarketSession& Co() { return gApp.m_MarketSession[1]; }

// Whether a restricted user is logged on: the refusal then says so.
bool RestrictedUserLoggedOn() {
    // In market 0 only type 3 counts, and only while that market is active. Otherwise the answer
    // depends on market 1 alone.
    if (Cm().m_bActive.Load() && Cm().m_nUserType == 3) return true;
    if (!Co().m_bActive.Load()) return false;
    const int type = Co().m_nUserType;
    // Types 3 and 6 count in any category, types 4 and 0 only in category 3. For example, category
    // 3 with type 4 gives true, while category 1 with type 4 gives false.
    return type == 3 || (Co().m_nUserCategory == 3 && (type == 4 || type == 0)) || type == 6;
}

bool IsVisible(int type, int slot = 0) { return CUtility::IsVisibleWindow(gApp.GetWindow(type, slot)) != 0; }

// The order and trade windows, the close-out dialog and the offline sheets in the way of a sheet.
bool AnyVisible(std::initializer_list<int> types) {
    // Stops at the first visible window; an empty list gives false.
    for (int t : types)
        if (IsVisible(t)) return true;
    return false;
}

// Kept-dialog slots of the offline order sheets (their sending flags are the session's).
constexpr int kOfflineOrderSlot = 8;
constexpr int kCloseoutOfflineSlot = 35;

// Closes an offline sheet unless its list is sending; false when it is sending.
bool CloseOfflineSheet(int slot, int32_t sending) {
    // The flag is tested before the sheet is looked up, so a sheet that is sending gets no close
    // message.
    if (sending) return false;
    // The close is queued, not carried out here: true means the sheet was asked to close, or that
    // there was none, and not that its window is already gone.
    if (HWND h = gApp.GetDialogHandle(slot)) ::PostMessage(h, WM_CLOSE, 0, 0);
    return true;
}

// The close-out commands' common condition.
bool CloseoutAllowed(std::initializer_list<int> hidden) {
    // All parts must hold: none of the listed windows visible, market 1 active, category 3 or 4,
    // and type 4. Category 4 with type 4 passes; category 3 with type 0 does not. A refusal here
    // shows no message.
    return !AnyVisible(hidden) && Co().m_bActive.Load() && (Co().m_nUserCategory == 3 || Co().m_nUserCategory == 4) &&
           Co().m_nUserType == 4;
}

// The option toggles: flip, say the new state, hand the focus back to the default window.
template <typename Flag>
void Toggle(Flag* flag, const char* whenCleared, const char* whenSet) {
    *flag = *flag ? 0 : 1;
    // The flag has already been flipped, so the text describes the new state: going from 0 to 1
    // shows whenSet. A null whenCleared suppresses the message altogether. The focus is moved
    // afterwards because the message box takes it while it is open.
    if (whenCleared != nullptr) AfxMessageBox(*flag ? whenSet : whenCleared, MB_OK);
    gApp.m_Utility.FocusDefaultWindow();
}

// Sends a command to the view of the first market watch's frame.
void SendToMarketWatch(UINT id) {
    // The cast gives null both when there is no frame and when the window is of another class; the
    // command is then dropped silently.
    if (CMDIChild* frame = dynamic_cast<CMDIChild*>(gApp.GetMarketWatchFrame())) {
        // Goes straight to the view and returns once the view has handled it, unlike the post
        // helper in RegisterMenuCommands, which queues the command for the main window.
        if (CMDIChildView* view = frame->GetView()) view->SendMessage(WM_COMMAND, id, 0);
    }
}

}  // namespace

// ---- the waiting table ----

const WAITING_COMMAND* WaitingCommands(size_t* count) {
    // A caller that wants just the rows may pass null. The returned pointer stays valid for the
    // life of the program, since the table is static.
    if (count) *count = std::size(kWaiting);
    return kWaiting;
}

// Returns a pointer into kWaiting, or null for a command that waits for nothing. The first
// matching row wins, so a second row for the same ID would have no effect; put all conditions of a
// command in one row.
const WAITING_COMMAND* FindWaitingCommand(UINT id) {
    for (const WAITING_COMMAND& w : kWaiting)
        if (w.id == id) return &w;
    return nullptr;
}

// The conditions are evaluated afresh on each call, so a command becomes ready without any
// notification, and stops being ready if its target is removed. All conditions of the row must
// hold: ID_BUY_ORDER needs both the class for WT_ORDER_WINDOW and the initiator, whereas
// ID_KILL_SWITCH has window type -1 and needs just its target.
bool IsWaitingCommandReady(UINT id) {
    const WAITING_COMMAND* w = FindWaitingCommand(id);
    if (w == nullptr) return true;
    if (w->windowType >= 0 && !CAppFactory::IsAvailable(w->windowType)) return false;
    // The needs field is a bit mask with the values 1 and 2, so a row holding 3 would have to pass
    // both this test and the next.
    if ((w->needs & kNeedsTarget) && !VEVARORADEre::HasCommandTarget(id)) return false;
    if ((w->needs & kNeedsInitiator) && !HasOTInitiator()) return false;
    return true;
}

// Installing a target replaces the earlier one for that command; passing an empty target removes
// it. This is how a command in kWaiting marked kNeedsTarget is released or held again.
void VEVARORADEre::SetCommandTarget(UINT id, CommandTarget target) {
    std::lock_guard guard(Targets().lock);
    if (target)
        Targets().targets[id] = std::move(target);
    else
        Targets().targets.erase(id);
}

// Answers for this moment only. RunTarget looks the target up again, so a removal between the two
// calls ends in a false result and not in a call to an empty target.
bool VEVARORADEre::HasCommandTarget(UINT id) { return static_cast<bool>(FindTarget(id)); }

// ---- the permission check ----

int VEVARORADEre::CheckWindowPermission(int type) {
    // The result is 1 for allowed and 0 for refused. Without a session there is no user to
    // restrict, so the window is allowed.
    if (!SessionExists()) return 1;
    int row = -1;
    // The first match picks the row, so a type 3 user active in market 0 gets row 0 whatever
    // market 1 holds. Rows 2 and 3 go by category and type without asking whether market 1 is
    // active; the other rows do ask.
    if (Cm().m_bActive.Load() && Cm().m_nUserType == 3)
        row = 0;
    else if (Co().m_bActive.Load() && Co().m_nUserType == 3)
        row = 1;
    else if (Co().m_nUserCategory == 3 && Co().m_nUserType == 4)
        row = 2;
    else if (Co().m_nUserCategory == 3 && Co().m_nUserType == 0)
        row = 3;
    else if (Co().m_bActive.Load() && Co().m_nUserType == 6)
        row = 4;
    // No matching row means no restriction. For example, category 3 with type 4 in market 1, and
    // no type 3 user active, gives row 2, and the window type is refused only if that row
    // restricts it.
    if (row < 0 || !gApp.IsRestricted(row, type)) return 1;
    // The message has its own, stricter condition: a refusal through row 2 or 3 while market 1 is
    // inactive can return 0 without showing anything.
    if (RestrictedUserLoggedOn()) appcmd::ShowRestrictedUserMessage();
    return 0;
}

namespace appcmd {

// This can open a message box as a side effect. The handlers below therefore put silent conditions
// such as notTC() in front of it where a command should simply do nothing.
bool Allowed(int windowType) { return VEVARORADEre::CheckWindowPermission(windowType) == 1; }

// Ctrl+Alt+F6 on a contract the T-bill window cannot show says so instead of doing nothing.
constexpr const char* kTBillOnlyText = "91 Day TBill MBP is available only for 91 day T-bill futures (FUTIRT).";

void ShowRestrictedUserMessage() { AfxMessageBox(kRestrictedUserText, MB_OK); }

}  // namespace appcmd

// ---- registration ----

void VEVARORADEre::RegisterMenuCommands() {
    using namespace appcmd;
    // A waiting command is enabled once what it waits for exists.
    auto reg = [this](UINT id, CommandHandler handler) {
        // Stays empty for a command outside kWaiting. Whether a command has a row is decided once,
        // here, but its readiness is worked out each time the enabler is called.
        CommandEnabler enabled;
        if (FindWaitingCommand(id) != nullptr) enabled = [id] { return IsWaitingCommandReady(id); };
        RegisterCommand(id, std::move(handler), std::move(enabled));
    };
    // The selection is read when a command runs, not at registration, so the handlers follow the
    // market watch as it changes.
    auto selection = [] { return CUtility::GetMarketWatchSelection(); };
    // False for kinds 6 and 7, true for the rest. The helpers are captured by value because the
    // handlers outlive this function's locals.
    auto notTC = [selection] {
        const int kind = selection();
        return kind != 6 && kind != 7;
    };
    // Queues the command for the main window, so it runs after the current handler has returned
    // and passes through its own handler's checks. Without a main window it is dropped.
    auto post = [](UINT id) {
        if (CWnd* main = MainWindow()) main->PostMessage(WM_COMMAND, id, 0);
    };

    // Sys Config: the sheet, once its subsystem installed it (the first start's notice is no
    // stand-in for it).
    reg(ID_SYSTEM_CONFIGURATION, [this] { ShowSystemConfiguration(); });

    // ---- Inquiry ----
    reg(ID_MARKET_BY_ORDER, [notTC] {
        if (notTC()) OpenInquiry(WT_COMMON_INQUIRY, 0, HideBy::kShowChild);
    });
    // An active option chain decides first, whatever the market watch has selected. After that,
    // kind 7 does nothing, kind 5 becomes the spread command, and kind 6 takes the WT_CCIL_MBP
    // window if there is one. Kind 6 without that window falls through to the common inquiry, like
    // the remaining kinds.
    reg(ID_MARKET_BY_PRICE, [selection, post] {
        if (gApp.IsOptionChainActive()) {
            OpenInquiry(WT_COMMON_INQUIRY, 1, HideBy::kShowChild);
            return;
        }
        const int kind = selection();
        if (kind == 7) return;
        if (kind == 6 && gApp.GetWindow(WT_CCIL_MBP, 0) != nullptr) {
            OpenInquiry(WT_CCIL_MBP, 0, HideBy::kShowChild, Reuse::kMustExist);
        } else if (kind == 5) {
            post(ID_SPREAD_MBP);
        } else {
            OpenInquiry(WT_COMMON_INQUIRY, 1, HideBy::kShowChild);
        }
    });
    reg(ID_MARKET_INQUIRY, [notTC] {
        // An active option chain bypasses both tests. Otherwise the permission is asked only when
        // the selection is not kind 6 or 7, so those kinds cause no message.
        if (!gApp.IsOptionChainActive() && (!notTC() || !Allowed(WT_MARKET_INQUIRY))) return;
        // Several commands share WT_COMMON_INQUIRY and differ only in the second argument: 0, 1,
        // 2, 3, 5, 8 and 11 are in use here. A new command on this window type needs a number of
        // its own.
        OpenInquiry(WT_COMMON_INQUIRY, 2, HideBy::kShowChild);
    });
    reg(ID_AUCTION_INQUIRY, [notTC] {
        // The factory method lets the window be made on demand, where the calls without one rely
        // on a window created earlier.
        if (notTC()) OpenInquiry(WT_AUCTION_INQUIRY, 9, HideBy::kPlain, Reuse::kHideFirst, &CAppFactory::CreateAucInquiry);
    });
    reg(ID_SNAP_QUOTE, [] {
        // The closing true is focusFirst, which the other inquiries leave at its default of false.
        // The market watch selection is not consulted.
        if (Allowed(WT_SNAP_QUOTE))
            OpenInquiry(WT_SNAP_QUOTE, 10, HideBy::kPlain, Reuse::kHideFirst, &CAppFactory::CreateSnapQuote, true);
    });
    reg(ID_MARKET_WATCH, [] { SendToMarketWatch(ID_MARKET_WATCH); });
    // Reaches the watch whichever window has the keyboard, as F4 does.
    reg(ID_CONTRACT_DESCRIPTOR, [] { SendToMarketWatch(ID_CONTRACT_DESCRIPTOR); });
    reg(ID_SPREAD_MBP, [notTC] {
        if (notTC()) OpenInquiry(WT_COMMON_INQUIRY, 3, HideBy::kPlain);
    });
    reg(ID_MARKET_BY_AGGREGATE, [] { OpenInquiry(WT_MBA, 0, HideBy::kPlain, Reuse::kMustExist); });
    reg(ID_TBILL_MBP, [post] {
        // The contract the market watch or the option chain last selected.
        CONTRACT_SELECTION contract{};
        // The structure is zeroed beforehand, so if nothing is filled in, the name reads as empty
        // and passes the instrument test below.
        gApp.m_Utility.GetSelectedContract(&contract);
        const int kind = CUtility::GetMarketWatchSelection();
        // The length is bounded by the field size because a name that fills the field has no
        // terminating null.
        const std::string instrument(contract.cInstrumentName, strnlen(contract.cInstrumentName, sizeof contract.cInstrumentName));
        // An empty name or FUTIRT passes, and any other name is refused. Kind 7 is refused even
        // with FUTIRT, while FUTIRT with kind 6 goes on to the window choice below.
        if (!(instrument.empty() || instrument == "FUTIRT") || kind == 7) {
            AfxMessageBox(kTBillOnlyText, MB_OK);
            return;
        }
        if (kind == 6 && gApp.GetWindow(WT_CCIL_MBP, 0) != nullptr)
            OpenInquiry(WT_CCIL_MBP, 0, HideBy::kShowChild, Reuse::kMustExist);
        else if (kind == 5)
            post(ID_SPREAD_MBP);
        else
            OpenInquiry(WT_COMMON_INQUIRY, 11, HideBy::kShowChild);
    });
    reg(ID_OPTIONS_CHAIN, [] {
        // Must run before OpenInquiry: kMustExist accepts only a window that is already there.
        CUtility::EnsureOptionChainWindow();
        OpenInquiry(WT_OPTION_CHAIN, 0, HideBy::kShowChild, Reuse::kMustExist);
    });

    // ---- Transaction: the windows ----
    reg(ID_OUTSTANDING_ORDERS, [notTC, selection, post] {
        // The permission asked is that of the display type, not of the inquiry window opened
        // below. The selection is tested first so that kinds 6 and 7 stay silent.
        if (!notTC() || !Allowed(WT_OUTSTANDING_ORDER_DISPLAY)) return;
        if (selection() == 5) {
            // The spread variant needs both permissions. Asking here, before posting, keeps a
            // refused command out of the queue; the posted command asks again because it can also
            // be invoked directly.
            if (Allowed(WT_SPREAD_OUTSTANDING_DETAILS)) post(ID_SPREAD_OUTSTANDING_ORDERS);
            return;
        }
        OpenInquiry(WT_OUTSTANDING_ORDERS_INQUIRY, 4, HideBy::kShowChild, Reuse::kReinitVisible);
    });
    reg(ID_SPREAD_OUTSTANDING_ORDERS, [notTC] {
        if (notTC() && Allowed(WT_SPREAD_OUTSTANDING_DETAILS)) OpenInquiry(WT_COMMON_INQUIRY, 5, HideBy::kPlain);
    });
    // Same course as the outstanding orders: kind 5 is handed to the spread command after a second
    // permission, and the rest open the window, here with a factory method so that it can be made
    // on demand.
    reg(ID_ACTIVITY_LOG, [notTC, selection, post] {
        if (!notTC() || !Allowed(WT_ACTIVITY_LOG_DETAILS)) return;
        if (selection() == 5) {
            if (Allowed(WT_SPREAD_ACTIVITY_LOG)) post(ID_SPREAD_ACTIVITY_LOG);
            return;
        }
        OpenInquiry(WT_ACTIVITY_LOG_INQUIRY, 7, HideBy::kShowChild, Reuse::kHideFirst, &CAppFactory::CreateActivityLogInq);
    });
    reg(ID_SPREAD_ACTIVITY_LOG, [notTC] {
        if (notTC() && Allowed(WT_SPREAD_ACTIVITY_LOG)) OpenInquiry(WT_COMMON_INQUIRY, 8, HideBy::kPlain);
    });
    reg(ID_PREVIOUS_TRADES, [notTC] {
        if (notTC() && Allowed(WT_PREVIOUS_TRADES))
            OpenInquiry(WT_PREVIOUS_TRADES_INQUIRY, 6, HideBy::kShowChild, Reuse::kReinitVisible);
    });

    // ---- Transaction: the order keys ----
    reg(ID_BUY_ORDER, [] { RunBuySell(1); });
    // Both sell commands pass side 2 and behave alike; the buy command passes 1.
    reg(ID_SELL_ORDER, [] { RunBuySell(2); });
    reg(ID_SELL_ORDER_KEYPAD, [] { RunBuySell(2); });
    reg(ID_SPREAD_ORDER, [] { RunSpreadOrder(); });
    // One handler serves all of these keys. Each lambda holds its own copy of the ID, which is how
    // RunRowKey tells them apart.
    for (UINT id : {ID_ORDER_MODIFICATION, ID_ORDER_CANCELLATION, ID_QUICK_ORDER_CANCELLATION, ID_TRADE_MODIFICATION,
                    ID_TRADE_CANCELLATION, ID_ORDER_STATUS, ID_SPREAD_ORDER_STATUS})
        reg(id, [id] { RunRowKey(id); });

    // ---- dialogs of other subsystems ----
    reg(ID_MARKET_MOVEMENT, [] {
        // Static, so it is shared by all invocations. If the target runs a modal loop, the same
        // command can arrive again before RunTarget returns, and the flag turns that second one
        // away.
        static bool running = false;
        // The flag is tested before the permission, so a repeated command cannot bring up the
        // refusal message either.
        if (running || !Allowed(WT_MARKET_MOVEMENT)) return;
        running = true;
        RunTarget(ID_MARKET_MOVEMENT);
        running = false;
    });
    reg(ID_NET_POSITION, [] {
        // Tested before the permission, so after a switchover even a restricted user is told about
        // the DR site and not about the restriction.
        if (gApp.m_bSwitchOver) {
            AfxMessageBox("Net Position functionality is not available due to switchover to DR site", MB_OK);
            return;
        }
        if (Allowed(WT_NET_POSITION_PAGE)) RunTarget(ID_NET_POSITION);
    });
    // Decides from the user types directly, without the restriction rows that Allowed reads. In
    // market 1, category 3 is refused whatever its type.
    reg(ID_ONLINE_BACKUP, [] {
        // The restriction reads the user types whether or not their markets are logged on.
        if (Cm().m_nUserType == 3 || Co().m_nUserType == 3 || Co().m_nUserCategory == 3) {
            ShowRestrictedUserMessage();
            return;
        }
        // While a logon is in progress the command is ignored without a message.
        if (!gApp.m_bLogonBusy) RunTarget(ID_ONLINE_BACKUP);
    });
    // This and the next two commands pass pages 0, 1 and 2 to their targets. RunTarget looks
    // targets up by command ID, so each of the three needs its own installation even if they open
    // the same sheet.
    reg(ID_SECURITY_LIST, [] { RunTarget(ID_SECURITY_LIST, 0); });
    reg(ID_SPREAD_COMBINATION_LIST, [] { RunTarget(ID_SPREAD_COMBINATION_LIST, 1); });
    reg(ID_ASSET_LIST, [] { RunTarget(ID_ASSET_LIST, 2); });
    reg(ID_OPTIONS_CALCULATOR, [] {
        // The message covers both a missing target and a target that could not open.
        if (!RunTarget(ID_OPTIONS_CALCULATOR)) AfxMessageBox("Futures and Options Calculator could not be invoked.", MB_OK);
    });
    // These commands make no permission check here, run their target with page 0 and ignore its
    // result. One that needs a check or a failure message belongs in a registration of its own.
    for (UINT id : {ID_ADVANCED_OPTION_CALCULATOR, ID_VOLATILITY_AND_RATES, ID_YIELD_CALCULATOR, ID_PRICE_YIELD_CALCULATOR,
                    ID_TICKER_SELECTION, ID_DB_SNAPSHOT, ID_SHORT_DESCRIPTOR, ID_OFFLINE_PRINT, ID_ONLINE_PRINT,
                    ID_ORDER_ENTRY_DEFAULT, ID_PORTFOLIO_MONITOR, ID_TRADE_MOD_STATUS,
                    ID_GRAPHS_AND_CHARTS})
        reg(id, [id] { RunTarget(id); });
    // Ctrl+Tab between the outstanding-orders inquiry and the market watch asks whether the
    // inquiry shows results; the inquiry's subsystem installs that step with the window.
    reg(ID_FOCUS_OUTSTANDING_ORDERS, [] {
        if (IsVisible(WT_OUTSTANDING_ORDERS_INQUIRY)) RunTarget(ID_FOCUS_OUTSTANDING_ORDERS);
    });
    // User type 5 in market 1 gets page 1; the rest get page 0.
    reg(ID_USER_BRANCH_LIMITS, [] { RunTarget(ID_USER_BRANCH_LIMITS, Co().m_nUserType == 5 ? 1 : 0); });
    reg(ID_OFFLINE_ORDER_ENTRY, [] {
        if (!Allowed(WT_OFFLINE_ORDER)) return;
        // The permission came first, so a restricted user sees the message. A window in the way
        // stops the command silently.
        if (AnyVisible({WT_MULTI_LEG_ORDER, WT_CLOSEOUT_ORDER, WT_CLOSEOUT_OFFLINE_ORDER, WT_ORDER_WINDOW})) return;
        RunTarget(ID_OFFLINE_ORDER_ENTRY);
    });
    reg(ID_CLOSEOUT_ORDER, [] {
        // The conditions are settled before either offline sheet is asked to close, so a command
        // that is refused here leaves the sheets alone.
        if (!CloseoutAllowed({WT_ORDER_WINDOW, WT_MULTI_LEG_ORDER, WT_TRADE_WINDOW})) return;
        if (!CloseOfflineSheet(kOfflineOrderSlot, gApp.m_bOfflineEdit)) return;
        if (!CloseOfflineSheet(kCloseoutOfflineSlot, gApp.m_bCloseoutEdit)) return;
        RunTarget(ID_CLOSEOUT_ORDER);
    });
    reg(ID_CLOSEOUT_OFFLINE_ORDER, [] {
        // Unlike the command above, an open close-out order window also stands in the way, and
        // only the offline order sheet is closed.
        if (!CloseoutAllowed({WT_ORDER_WINDOW, WT_MULTI_LEG_ORDER, WT_TRADE_WINDOW, WT_CLOSEOUT_ORDER})) return;
        if (!CloseOfflineSheet(kOfflineOrderSlot, gApp.m_bOfflineEdit)) return;
        RunTarget(ID_CLOSEOUT_OFFLINE_ORDER);
    });
    for (UINT id : {ID_CLIENT_MASTER, ID_DEBARRED_CLIENT_MASTER}) {
        // The refusal applies to category 3 with type 0 while market 1 is active. It is tested
        // here directly and shows the message itself, since Allowed is not involved.
        reg(id, [id] {
            if (Co().m_bActive.Load() && Co().m_nUserCategory == 3 && Co().m_nUserType == 0)
                ShowRestrictedUserMessage();
            else
                RunTarget(id);
        });
    }
    reg(ID_ACTIVE_SECURITY_LIST, [] {
        // The order of the two tests keeps the texts apart: a refused user does not also get the
        // failure message, which appears only when the target is missing or did not open.
        if (Allowed(WT_ACTIVE_SECURITIES) && !RunTarget(ID_ACTIVE_SECURITY_LIST))
            AfxMessageBox("Active Security List couldnot be invoked", MB_OK);
    });
    reg(ID_GIVE_UP_TRADES, [] {
        if (!Allowed(WT_GIVE_UP_TRADE)) return;
        // Market 1 must be active with a category other than 1 or 2; otherwise nothing happens and
        // nothing is shown.
        if (Co().m_bActive.Load() && Co().m_nUserCategory != 1 && Co().m_nUserCategory != 2) RunTarget(ID_GIVE_UP_TRADES);
    });
    // It cancels and moves trades as the trade window does: under the trade window's permission,
    // and never for an inquiry user.
    reg(ID_MULTIPLE_TRADE_CANCEL, [] {
        if (!Allowed(WT_TRADE_WINDOW)) return;
        // Both conditions fail silently; only the permission above can produce a message.
        if (Co().m_bActive.Load() && Co().m_nUserType != kUserTypeInquiry) RunTarget(ID_MULTIPLE_TRADE_CANCEL);
    });
    reg(ID_ORDER_LIMITS, [] {
        if (Allowed(WT_ORDER_LIMITS)) RunTarget(ID_ORDER_LIMITS);
    });
    reg(ID_BULK_TRADE_MODIFICATION, [] {
        if (Allowed(WT_BULK_TRADE_MODIFY_UPLOAD)) RunTarget(ID_BULK_TRADE_MODIFICATION);
    });
    reg(ID_BULK_TRADE_CANCELLATION, [] {
        if (Allowed(WT_BULK_TRADE_CANCEL_UPLOAD)) RunTarget(ID_BULK_TRADE_CANCELLATION);
    });

    // ---- the managers' commands: the rights are checked again as they run ----
    reg(ID_RESET_USER_ID, [this] {
        // The rights are tested before the dialog is constructed, so a refused command creates no
        // window.
        if (!RightsAllow(ID_RESET_USER_ID)) return;
        // The dialog lives on the stack, which is sufficient because DoModal returns only after it
        // has closed.
        CResetUserDlg dialog(m_pMainFrame);
        dialog.DoModal();
    });
    reg(ID_RESET_PASSWORD, [this] {
        if (!RightsAllow(ID_RESET_PASSWORD)) return;
        CResetPassword dialog(m_pMainFrame);
        dialog.DoModal();
    });
    reg(ID_UNLOCK_USER, [this] {
        if (!RightsAllow(ID_UNLOCK_USER)) return;
        CUnlockUser dialog(m_pMainFrame);
        dialog.DoModal();
    });
    for (UINT id : {ID_KILL_SWITCH, ID_MEMBER_KILL_SWITCH}) {
        reg(id, [id] {
            // The result of the target is ignored, so a target that fails to open has to tell the
            // user itself.
            if (RightsAllow(id)) RunTarget(id);
        });
    }

    // ---- Miscellaneous, Tools, Help and the keys of their own ----
    RegisterWindowCommands();

    // ---- the option toggles ----
    reg(ID_DISABLE_INQUIRY, [] {
        // Here a set flag means disabled: going from 0 to 1 shows the second text. The order
        // confirmation flag below has the opposite sense, where set means enabled.
        Toggle(&gApp.m_bDisablePrimary, "Inquiry Window will be visible on defaulting",
               "Inquiry Window will be disabled on defaulting");
    });
    // With null texts the flag flips without a message, but the focus still goes back to the
    // default window.
    reg(ID_DEFAULT_FROM_MARKET_WATCH, [] { Toggle(&gApp.m_bDefaultFromMW, nullptr, nullptr); });
    reg(ID_WARNING_CHECK, [] {
        Toggle(&gApp.m_bOrderConfirmation, "Disabled Warning check's for Order Entry/Mod/Cxl",
               "Enabled Warning check's for Order Entry/Mod/Cxl");
    });
    reg(ID_LIMIT_PRICE_FOCUS, [] {
        // Cleared selects the RUPEE field and set selects the PAISA field, so the texts must stay
        // in this order.
        Toggle(&gApp.m_bOrderPriceFocus, "Default focus will be on RUPEE field for Order Entry/Order Modification",
               "Default focus will be on PAISA field for Order Entry/Order Modification");
    });
    reg(ID_IMPLIED_VOLATILITY, [] {
        Toggle(&gApp.m_bImpVolatility, "Implied Volatility will not be calculated.", "Implied Volatility will be calculated.");
    });
    reg(ID_OPTION_GREEKS, [] {
        Toggle(&gApp.m_bOptionGreeks, "Option Greeks will not be calculated.", "Option Greeks will be calculated.");
    });

    // The log-off and the core utilities' function check ask the same permission check.
    CUtility::LogoffShell shell = CUtility::GetLogoffShell();
    // Only this hook is replaced in a copy of the current shell, which keeps the hooks others have
    // set. The change takes effect through the SetLogoffShell call that follows.
    shell.checkWindowPermission = [](int type) { return CheckWindowPermission(type); };
    CUtility::SetLogoffShell(shell);
}
