// The common inquiry window's class, header, kinds, lists, field rules, Escape, focus, menu, the
// member/branch/user fields and the settings string.
#include "inquiry/cominquirywnd.h"

#include "inquiry/depthviewstate.h"
#include "inquiry/cominquiry_shared.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "controls/gstatic.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/otinitiator.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

using cominq::Field;
using cominq::kStrDataNotAvailable;
using cominq::kStrFunctionNotAvailable;

namespace {

// Both ids are appended to the popup menu in OnRButtonDown and come back to WindowProc as
// WM_COMMAND, so the menu and the handler must keep using the same two values.
constexpr UINT kCmdSystemConfiguration = 51;
constexpr UINT kCmdToggleCaption = 52;
constexpr int kFontEntry = 8;
constexpr int kNumericIdBase = 9000;
constexpr UINT kStrCoNotLoggedOn = 61260;
constexpr UINT kStrLoadError = 61439;
constexpr UINT kStrDateMask = 61647;
// The source kind a request filled for this window carries.
constexpr int16_t kRequesterInquiry = 8;

// Rows of the header.
constexpr int kCaptionTop = 31, kCaptionBottom = 47;
// The two leg rows are both 13 pixels high. OnCreate puts leg 2's entries at 80 to 93, directly
// below their leg 1 partners at 57 to 70, and the status line starts at 108, clear of both.
constexpr int kLeg1Top = 57, kLeg1Bottom = 70;
constexpr int kLeg2Top = 80, kLeg2Bottom = 93;
constexpr int kStatusTop = 108, kStatusBottom = 121;
constexpr int kTitleTop = 5, kTitleBottom = 21, kTitleWidth = 300;

enum : DWORD { kRO = ES_READONLY, kUC = ES_UPPERCASE };

// One row per entry, and the row's index is also the control id. Leg 2's rows follow in leg 1's
// order, so a leg 2 field is always its leg 1 field plus 10: symbol 2 and 12, expiry 4 and 14. The
// `base` offsets further down rest on this, so a new row in between would shift them all.
struct ENTRY {
    const char* text;
    int mode;
    int limit;  // 0: none
    DWORD style;
    bool visible;
    bool enabled;
};

// clang-format off
const ENTRY kEntries[kInquiryControlCount] = {
    {"N", GEM_ITEMLIST, 0, kRO | kUC, true, false},              // market letter
    {"", GEM_ITEMLIST, 0, kRO | kUC, true, false},               // instrument
    {"SYMBOL", GEM_FREE, 10, kUC, true, true},                   // symbol
    {"", GEM_ALNUM, 2, kUC, true, false},                        // series
    {"DDMMMYYYY", GEM_DATE, 0, kUC, true, true},                 // expiry
    {"", GEM_CHECKED_NUMBER, 10, kUC, true, false},              // strike
    {"", GEM_ITEMLIST, 0, kRO | kUC, true, false},               // option type
    {"", GEM_ITEMLIST, 0, kRO, true, true},                      // book type (mixed case)
    {"", GEM_DIGITS, 4, kUC, false, true},                       // auction number
    {"", GEM_DECIMAL, 5, kUC, false, true},                      // "Int"
    {"", GEM_DECIMAL, 9, kUC, false, true},                      // "Div"
    {"", GEM_ITEMLIST, 0, kRO | kUC, false, true},               // leg 2 instrument
    {"SYMBOL", GEM_FREE, 10, kUC, false, true},                  // leg 2 symbol
    {"", GEM_ALNUM, 0, kUC, false, false},                       // leg 2 series
    {"DDMMMYYYY", GEM_DATE, 0, kUC, false, true},                // leg 2 expiry
    {"", GEM_PRICE, 10, kUC, false, false},                      // leg 2 strike
    {"", GEM_ITEMLIST, 0, kRO | kUC, false, false},              // leg 2 option type
    {"", GEM_ITEMLIST, 0, kRO, false, true},                     // leg 2 book type (mixed case)
};
// clang-format on

const char* const kCaptions[11] = {"Mkt",    "Instrument", "Symbol", "Series", "Expiry", "Strike",
                                   "Opt. Type", "Book Type", "Auc No", "Int",  "Div"};

// The title's string of each kind; 0: none.
constexpr UINT kTitles[kInquiryKindCount] = {61440, 61441, 61442, 61443, 65083, 65092,
                                             65098, 11000, 11001, 0,     65255, 65393};

// Book-type names by their place in the session's list.
enum { kBookRegular = 0, kBookSpecial, kBookOddLot, kBookRetailDebt, kBookAuction, kBookNegotiated, kBookStopLoss };

// The lists are filled with these same strings, which is why an entry's text can be compared with
// BookName() to learn which book is showing. The index must be a valid place in kBookTypes, as it
// is not checked here.
std::string BookName(int index) { return ::LoadString(CAppSession::kBookTypes[static_cast<size_t>(index)]); }

float XFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

// The makers of the helpers by kind.
std::map<int, CPrimaryInquiry::Maker>& HelperMakers() {
    // A function-local static is built on first use, so a helper may register from another source
    // file's start-up code without depending on initialization order.
    static std::map<int, CPrimaryInquiry::Maker> makers;
    return makers;
}

}  // namespace

// ---- class and creation ----

void CComInquiryWnd::Register() {
    CAppFactory::RegisterViewClass("CComInquiryWnd", [] { return static_cast<CMDIChildView*>(new CComInquiryWnd()); });
}

// A later maker for the same kind replaces the earlier one, and an empty maker takes the kind out
// of the map. An entry in the map therefore always holds something that can be called.
void CComInquiryWnd::RegisterHelper(int kind, CPrimaryInquiry::Maker maker) {
    if (maker) HelperMakers()[kind] = std::move(maker);
    else HelperMakers().erase(kind);
}

// Returns a copy, or an empty Maker for a kind nobody registered. The caller has to test it before
// calling, since calling an empty std::function throws.
CPrimaryInquiry::Maker CComInquiryWnd::HelperMaker(int kind) {
    const auto it = HelperMakers().find(kind);
    return it == HelperMakers().end() ? CPrimaryInquiry::Maker{} : it->second;
}

CComInquiryWnd::CComInquiryWnd(int windowType, int controlCount, int secondCount)
    : CMDIChildView(windowType, controlCount, secondCount) {
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
}

CComInquiryWnd::~CComInquiryWnd() {
    m_Contracts = {};
    m_HelperContracts = {};
    m_strStatus.clear();
    // Reset in the body, the helper is destroyed while the window's other members still exist,
    // instead of at its place in the member order.
    m_pHelper.reset();
}

// Null both when the control does not exist and when it is some other widget, so callers need only
// one test.
CGEdit* CComInquiryWnd::Entry(int control) const { return dynamic_cast<CGEdit*>(GetControl(control)); }

// A missing control reads as an empty field, which lets the field rules compare texts without
// checking for the control first.
std::string CComInquiryWnd::EntryText(int control) const {
    CWidgetWnd* c = GetControl(control);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

// Builds all entries, then the labels, then the first layout. Leg 2 comes last because its
// positions are read back from leg 1's entries once those have been placed. A failure at any step
// returns -1, which makes Windows abandon the window.
int CComInquiryWnd::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    for (int i = 0; i < kInquiryControlCount; ++i) {
        const ENTRY& e = kEntries[i];
        GEDIT_CREATE c;
        c.text = e.text;
        c.style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | e.style | (e.visible ? WS_VISIBLE : 0) |
                  (e.enabled ? 0 : WS_DISABLED);
        c.parent = this;
        c.id = static_cast<UINT>(i);
        c.inputMode = e.mode;
        c.keyNotify = 1;
        // Completion is switched on here for the two symbol fields only. The list it draws from is
        // attached later by LinkSymbolList, because which list applies depends on the kind and the
        // instrument.
        c.autoComplete = (i == IC_SYMBOL || i == IC_LEG2_SYMBOL) ? 1 : 0;
        c.listSubMode = -1;
        if (!CreateEdit(c)) return -1;
        CGEdit* edit = Entry(i);
        if (edit == nullptr) return -1;
        edit->SetInputMode(e.mode);
        if (e.limit > 0) LimitControlText(i, e.limit);
        if (i == IC_STRIKE || i == IC_LEG2_STRIKE) edit->EnableDecimalPart();
        if (i == IC_INT) edit->SetDecimalDigits(2, 2);
        if (i == IC_DIV) edit->SetDecimalDigits(4, 2);
        if (i == IC_INSTRUMENT || i == IC_LEG2_INSTRUMENT) edit->EnableListCompletion(TRUE);
        if (e.mode == GEM_ITEMLIST) edit->SetListWrap(TRUE);
        if (QFont* font = SessionExists() ? gApp.m_pFont[kFontEntry] : nullptr) edit->SetFont(*font);
    }
    const DWORD centred = WS_CHILD | SS_CENTER | SS_NOPREFIX;
    // Caption labels take the same numbers as the leg 1 entries they stand over, so one number
    // serves GetLabel and GetControl in the layout. Those after the book type start hidden, and
    // ArrangeHeader shows them for the kinds that use them.
    for (int label = 0; label <= IC_DIV; ++label)
        if (!CreateLabel(kCaptions[label], centred | (label <= IC_BOOKTYPE ? WS_VISIBLE : 0), RECT{}, this, kFontEntry,
                         m_Colours.c[1], m_Colours.c[0], label))
            return -1;
    const float f = XFactor();
    const RECT legRect{static_cast<int>(30 * f), 0, static_cast<int>(60 * f) + 7, 0};
    for (int label : {IL_LEG1, IL_LEG2}) {
        RECT r = legRect;
        r.top = label == IL_LEG1 ? kLeg1Top : kLeg2Top;
        r.bottom = label == IL_LEG1 ? kLeg1Bottom : kLeg2Bottom;
        if (!CreateLabel(label == IL_LEG1 ? "Leg 1" : "Leg 2", centred, r, this, kFontEntry, m_Colours.c[1],
                         m_Colours.c[0], label))
            return -1;
    }
    // Both are made with an empty rectangle, as ArrangeColumns below gives them their place. The
    // status line has its own colour pair, 2 and 3, and the title uses the window's pair, 0 and 1.
    // WM_COLOURS_CHANGED has to keep that split.
    if (!CreateLabel("", centred | WS_VISIBLE, RECT{}, this, kFontEntry, m_Colours.c[3], m_Colours.c[2], IL_STATUS) ||
        !CreateLabel("", centred | WS_VISIBLE, RECT{}, this, kFontEntry, m_Colours.c[1], m_Colours.c[0], IL_TITLE))
        return -1;
    // Leg 2's entries lie once under leg 1's at scale 1; the layout never moves them.
    m_fScale = 1.0f;
    ArrangeColumns();
    for (int i = IC_LEG2_INSTRUMENT; i <= IC_LEG2_BOOKTYPE; ++i) {
        RECT r{};
        // GetWindowRect answers in screen coordinates while MoveWindow on a child wants the
        // parent's, hence the conversion. Only the left edge and the width are taken from leg 1;
        // the row comes from the leg 2 constants.
        GetControl(i - 10)->GetWindowRect(&r);
        ScreenToClient(&r);
        GetControl(i)->MoveWindow(r.left, kLeg2Top, r.right - r.left, kLeg2Bottom - kLeg2Top);
    }
    return 0;
}

// ---- layout ----

void CComInquiryWnd::ArrangeColumns() {
    // Walks x from left to right, adding a gap and then a width for each column. The kind's scale
    // shrinks only the gaps, not the fields. With a factor of 1 and scale 1 the market column
    // starts at 30, the instrument spans 90 to 160 and the symbol 190 to 280; at scale 0.5 the gap
    // is 15 and the instrument starts at 60.
    const float f = XFactor();
    const float gap = 30.0f * f * m_fScale;
    float x = 0;
    auto place = [this](int control, float left, float right, float width) {
        const int l = static_cast<int>(left);
        if (CWidgetWnd* label = GetLabel(control))
            label->MoveWindow(l, kCaptionTop, static_cast<int>(width), kCaptionBottom - kCaptionTop);
        // For the market column only the caption is placed here. Its one-letter entry is narrower
        // than the caption and is moved by the loop below.
        if (control == IC_MARKET) return;
        if (CWidgetWnd* entry = GetControl(control))
            entry->MoveWindow(l, kLeg1Top, static_cast<int>(right - left), kLeg1Bottom - kLeg1Top);
    };
    const float widths[8] = {30 * f, 70, 90 * f, 40 * f, 80 * f, 68, 22, 90 * f};
    for (int column = IC_MARKET; column <= IC_BOOKTYPE; ++column) {
        x += gap;
        const float width = widths[column];
        // The gap has been added by now but the width has not, so the skipped column still leaves
        // an extra gap. With a factor of 1 and scale 0.5 the option type ends at 505, and Int then
        // starts at 535 instead of 520.
        if (column == IC_BOOKTYPE && m_nKind == INQ_MARKET) continue;
        if (column == IC_MARKET) {
            place(column, x, x, width);
            // The entry is set in by 7.5 units and its width shrinks as the factor grows: at
            // factor 1 it starts at 37 and is 12 wide. At 2.6 the width would round down to 0, so
            // it is held at 1.
            if (CWidgetWnd* entry = GetControl(IC_MARKET))
                entry->MoveWindow(static_cast<int>(x + 7.5f * f), kLeg1Top,
                                  static_cast<int>(20.0f - 7.5f * f) > 0 ? static_cast<int>(20.0f - 7.5f * f) : 1,
                                  kLeg1Bottom - kLeg1Top);
        } else {
            place(column, x, x + width, width);
        }
        x += width;
    }
    x += gap;
    // The auction number and Int get the same x on purpose of space: ArrangeHeader never shows
    // both for one kind. Showing them together would lay one over the other.
    place(IC_AUCTION, x, x + 40 * f, 40 * f);
    place(IC_INT, x, x + 50 * f, 50 * f);
    x += 50 * f + gap;
    place(IC_DIV, x, x + 50 * f, 50 * f);
    RECT client{};
    GetClientRect(&client);
    // The title keeps its fixed width and is centred. In a client area narrower than 300 its left
    // edge goes negative, for example -50 at a width of 200, and it is cut equally on both sides.
    const int width = std::max<int>(client.right - client.left, 0);
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) status->MoveWindow(0, kStatusTop, width, kStatusBottom - kStatusTop);
    if (CWidgetWnd* title = GetLabel(IL_TITLE))
        title->MoveWindow((width - kTitleWidth) / 2, kTitleTop, kTitleWidth, kTitleBottom - kTitleTop);
}

// Only the status line and the title depend on the window's width. The columns follow from the
// screen factor and the kind's scale, so resizing leaves them where they are.
void CComInquiryWnd::OnSize(UINT type, int cx, int cy) {
    CMDIChildView::OnSize(type, cx, cy);
    if (CWidgetWnd* status = GetLabel(IL_STATUS)) status->MoveWindow(0, kStatusTop, cx, kStatusBottom - kStatusTop);
    if (CWidgetWnd* title = GetLabel(IL_TITLE))
        title->MoveWindow((cx - kTitleWidth) / 2, kTitleTop, kTitleWidth, kTitleBottom - kTitleTop);
}

// ---- entries ----

void CComInquiryWnd::SetEntry(int control, const std::string& text) {
    CGEdit* edit = Entry(control);
    if (edit == nullptr) {
        if (CWidgetWnd* c = GetControl(control)) c->SetWindowText(text);
        return;
    }
    // A checked number would refuse a placeholder such as "STRIKE": written past its mode.
    const int mode = edit->GetInputMode();
    if (mode == GEM_CHECKED_NUMBER) edit->SetInputMode(GEM_FREE);
    edit->SetWindowText(text);
    // The old mode goes back only after the text is in, so the user's typing is checked again
    // while the placeholder stays.
    if (mode == GEM_CHECKED_NUMBER) edit->SetInputMode(mode);
}

void CComInquiryWnd::SetEntryState(int control, const std::string& text, bool enable) {
    SetEntry(control, text);
    EnableEntry(control, enable);
}

void CComInquiryWnd::EnableEntry(int control, bool enable) {
    if (CWidgetWnd* c = GetControl(control)) c->EnableWindow(enable ? TRUE : FALSE);
}

void CComInquiryWnd::ShowEntry(int control, bool show) {
    if (CWidgetWnd* c = GetControl(control)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CComInquiryWnd::ShowCaption(int label, bool show) {
    if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CComInquiryWnd::FocusEntry(int control) {
    if (CWidgetWnd* c = GetControl(control)) c->SetFocus();
}

// The title is kept in three places: the view's own title, the label in the header and the frame's
// caption. Setting it anywhere else would let them drift apart.
void CComInquiryWnd::SetTitleText(const std::string& title) {
    SetTitle(title);
    if (CWidgetWnd* l = GetLabel(IL_TITLE)) l->SetWindowText(title);
    if (CMDIChild* frame = GetFrame()) frame->SetWindowText(title);
}

// Id 0 clears the line; it is not looked up as a string.
void CComInquiryWnd::ShowStatusMessage(UINT stringId) { ShowStatusText(stringId == 0 ? std::string() : ::LoadString(stringId)); }

void CComInquiryWnd::ShowStatusText(const std::string& text) {
    // The buffer holds 128 characters; a host's text is shown as plain text.
    m_strStatus = text.substr(0, 128);
    if (CWidgetWnd* l = GetLabel(IL_STATUS)) l->SetWindowText(m_strStatus);
}

// ---- showing a kind ----

BOOL CComInquiryWnd::OpenView(WPARAM wParam, LPARAM lParam) {
    // Opens the window for the kind in the low word of wParam. State is reset first, then the
    // header is cleared, arranged, given its lists and prefilled, in that order, because each step
    // overwrites fields the one before has set. The message in lParam is released unread before
    // the kind is checked, so a refused kind does not leave it held.
    if (lParam != 0 && SessionExists()) gApp.m_Utility.ReleaseMessage(lParam, 1);
    // 1. A new kind, nothing looked up yet.
    m_fScale = 1.0f;
    // Stays -1 when the kind is out of range, so a refused open does not leave the previous kind
    // in force.
    m_nKind = -1;
    m_nLeg1Instrument = -1;
    m_bLastAttemptFailed = 0;
    const int kind = static_cast<int>(LOWORD(wParam));
    if (kind < 0 || kind >= kInquiryKindCount) return 0;
    m_nKind = kind;
    CMDIChild* frame = GetFrame();
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    // 2. The spread kinds need the CO market.
    if (IsSpreadKind(kind) && (!SessionExists() || gApp.m_MarketSession[1].m_bActive.Load() != 1)) {
        // The user is told, the frame is hidden and the slot is given back for another window. The
        // slot is -1 whenever there is no session, so gApp is not touched in that case.
        CUtility::ShowMessageBox(this, static_cast<uint16_t>(kStrCoNotLoggedOn), MB_OK | MB_ICONWARNING, 0);
        if (frame != nullptr) frame->ShowChild(SW_HIDE);
        if (slot >= 0) gApp.SetWindowFree(m_nWindowType, slot, TRUE);
        return 0;
    }
    // 3. A clean header.
    if (m_bHeaderDisabled) EnableHeaderFields(1);
    for (int i = 0; i < kInquiryControlCount; ++i) {
        SetEntry(i, "");
        ShowEntry(i, false);
    }
    for (int label = 0; label <= IC_DIV; ++label) ShowCaption(label, false);
    ShowStatusMessage(0);
    m_Contracts = {};
    // A request still out keeps the contract it asked for: its answer is told by it.
    if (m_bRequestPending == 0) m_HelperContracts = {};
    FocusEntry(IC_INSTRUMENT);
    // 4. Title and arrangement.
    m_fScale = (kind == INQ_MBO || kind == INQ_MARKET) ? 0.5f : 1.0f;
    SetTitleText(kTitles[kind] != 0 ? ::LoadString(kTitles[kind]) : std::string());
    // Runs before the lists are filled, because FillInstrumentList goes on to change the series
    // and expiry fields for some kinds.
    ArrangeHeader();
    // 5. Lists.
    if (!FillInstrumentList(IC_INSTRUMENT)) return 0;
    FillOptionTypeList(IC_OPTTYPE);
    FillBookTypeList(IC_BOOKTYPE);
    if (IsSpreadKind(kind)) {
        if (!FillInstrumentList(IC_LEG2_INSTRUMENT)) return 0;
        FillOptionTypeList(IC_LEG2_OPTTYPE);
        FillBookTypeList(IC_LEG2_BOOKTYPE);
    }
    // Step 3 blanked every entry, so the placeholder is written again here, ahead of the prefill
    // that may replace it with a real symbol.
    SetEntry(IC_SYMBOL, "SYMBOL");
    if (kind == INQ_MBO) SetEntry(IC_SERIES, "GS");
    // 6. Symbol completion.
    if (IsSpreadKind(kind)) {
        LinkSymbolList(IC_SYMBOL, 1);
        LinkSymbolList(IC_LEG2_SYMBOL, 1);
        EnableEntry(IC_LEG2_INSTRUMENT, true);
        SetEntry(IC_LEG2_SYMBOL, "SYMBOL");
    } else {
        // List 0 is the session's security list and list 1 its symbol list. ApplyInstrumentRule
        // may switch the field to the other list when the instrument changes.
        LinkSymbolList(IC_SYMBOL, kind == INQ_MBO ? 0 : 1);
    }
    // 7. The selected contract.
    ShowStatusMessage(0);
    const bool optionChain = SessionExists() && gApp.IsOptionChainActive() != 0;
    // An MBO window skips the selection and keeps the auction defaults ArrangeHeader gave it.
    if (kind != INQ_MBO) PrefillFromSelection();
    // 8.
    m_bCaptionShown = HasFrameCaption() ? 1 : 0;
    // Settled after the prefill because the list filling and the field rules open and close these
    // same fields. Whatever they did, the window starts with market and series closed and the
    // instrument open.
    EnableEntry(IC_MARKET, false);
    EnableEntry(IC_INSTRUMENT, true);
    EnableEntry(IC_SERIES, false);
    FocusEntry(IC_INSTRUMENT);
    // 9. The automatic start on the selected contract.
    bool autoStart = false;
    if (SessionExists() && gApp.m_bDisablePrimary != 0) {
        CONTRACT_SELECTION selected{};
        // The contract is fetched again because PrefillFromSelection keeps its copy to itself. If
        // nothing is selected the struct stays zeroed, so the symbol and letter are empty and only
        // an active option chain can still cause a start.
        TakeSelectedContract(&selected);
        const std::string letter = Field(selected.cMarketLetter, sizeof selected.cMarketLetter);
        const bool spread = letter == "S";
        if (kind == INQ_MBP || kind == INQ_MARKET || kind == INQ_TBILL_MBP)
            autoStart = optionChain || ( (!Field(selected.cSymbol, sizeof selected.cSymbol).empty() && !spread));
        else if (IsSpreadKind(kind))
            autoStart = spread;
    }
    // The frame is hidden and its slot freed before the inquiry starts, and the header comes back
    // only if the attempt fails. The failure flag was zeroed at the top of this method, so a
    // nonzero value here belongs to this opening.
    if (autoStart) {
        if (slot >= 0) gApp.SetWindowFree(m_nWindowType, slot, TRUE);
        if (frame != nullptr) frame->ShowChild(SW_HIDE);
        OnDefaultAction();
        if (m_bLastAttemptFailed != 0) {
            if (frame != nullptr) frame->ShowChild(SW_SHOW);
            ShowStatusMessage(kStrDataNotAvailable);
            m_bLastAttemptFailed = 0;
            FocusEntry(IC_INSTRUMENT);
        }
        return 1;
    }
    if (frame != nullptr) frame->ShowChild(SW_SHOW);
    FocusEntry(IC_INSTRUMENT);
    return 1;
}

void CComInquiryWnd::ArrangeHeader() {
    // Places the columns and then decides which entries are shown and open, and with what starting
    // text. Scale 1 covers the kinds with the full header; the other branch serves MBO and the
    // market inquiry, which have extra fields after the option type.
    const int kind = m_nKind;
    ArrangeColumns();
    auto show = [this](int control, bool shown) {
        ShowEntry(control, shown);
        // Leg 2's entries have no captions of their own, and label numbers past IC_DIV belong to
        // the leg, status and title labels. Without this test, showing a leg 2 entry could switch
        // one of those.
        if (control <= IC_DIV) ShowCaption(control, shown);
    };
    auto set = [this](int control, const std::string& text, bool enabled) {
        SetEntry(control, text);
        EnableEntry(control, enabled);
    };
    const bool legTwo = IsSpreadKind(kind);
    // The exact comparison of floats holds because OpenView assigns only 1.0f or 0.5f, and both
    // are represented exactly.
    if (m_fScale == 1.0f) {
        show(IC_MARKET, !legTwo);
        if (!legTwo) SetEntry(IC_MARKET, "N");
        for (int c = IC_INSTRUMENT; c <= IC_OPTTYPE; ++c) show(c, true);
        set(IC_SERIES, "", false);
        set(IC_EXPIRY, "DDMMMYYYY", true);
        // The activity logs, and previous trades among the single-contract kinds, go without a
        // book type; the other kinds of this branch show it.
        show(IC_BOOKTYPE, legTwo ? kind != INQ_SPREAD_ACTIVITY_LOG
                                 : kind != INQ_PREVIOUS_TRADES && kind != INQ_ACTIVITY_LOG);
        for (int c : {IC_AUCTION, IC_INT, IC_DIV}) show(c, false);
        for (int c = IC_LEG2_INSTRUMENT; c <= IC_LEG2_BOOKTYPE; ++c) show(c, false);
        if (legTwo) {
            for (int c = IC_LEG2_INSTRUMENT; c <= IC_LEG2_OPTTYPE; ++c) show(c, true);
            set(IC_LEG2_SERIES, "", false);
            set(IC_LEG2_EXPIRY, "DDMMMYYYY", true);
            EnableEntry(IC_LEG2_STRIKE, false);
            EnableEntry(IC_LEG2_OPTTYPE, false);
            show(IC_LEG2_BOOKTYPE, kind != INQ_SPREAD_ACTIVITY_LOG);
        }
        ShowCaption(IL_LEG1, legTwo);
        ShowCaption(IL_LEG2, legTwo);
        return;
    }
    // Kinds 0 and 2.
    for (int c = IC_MARKET; c <= IC_OPTTYPE; ++c) show(c, true);
    for (int c = IC_LEG2_INSTRUMENT; c <= IC_LEG2_BOOKTYPE; ++c) show(c, false);
    ShowCaption(IL_LEG1, false);
    ShowCaption(IL_LEG2, false);
    for (int c : {IC_STRIKE, IC_OPTTYPE}) set(c, "", false);
    // MBO here is an auction inquiry: the letter is fixed to "A", the book type is shown but
    // closed, and the auction number is open with 0 in it. The market inquiry instead gets Int,
    // closed, and Div, open.
    if (kind == INQ_MBO) {
        SetEntry(IC_MARKET, "A");
        set(IC_SERIES, "GS", true);
        set(IC_EXPIRY, "", false);
        show(IC_BOOKTYPE, true);
        EnableEntry(IC_BOOKTYPE, false);
        show(IC_AUCTION, true);
        set(IC_AUCTION, "0", true);
        show(IC_INT, false);
        show(IC_DIV, false);
    } else {
        SetEntry(IC_MARKET, "N");
        set(IC_SERIES, "", false);
        set(IC_EXPIRY, "DDMMMYYYY", true);
        show(IC_INT, true);
        set(IC_INT, "", false);
        show(IC_DIV, true);
        set(IC_DIV, "0", true);
        show(IC_AUCTION, false);
        show(IC_BOOKTYPE, false);
    }
}

// ---- lists ----

int CComInquiryWnd::FillInstrumentList(int control) {
    // Loads the instruments this kind may ask about, picks a default and then adjusts the series
    // and expiry fields. Returns 0 after telling the user when nothing could be loaded, and
    // OpenView stops there. A missing session or database ends the same way, since the list then
    // stays empty.
    const int kind = m_nKind;
    const bool empties = kind <= INQ_SPREAD_MBP || kind == INQ_SPREAD_OUTSTANDING || kind == INQ_SPREAD_ACTIVITY_LOG ||
                         kind == INQ_TBILL_MBP;
    if (empties) ClearEditItems(control);
    LdbInstrumentList instruments;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllInstruments(instruments);
    if (instruments.empty()) {
        CUtility::ShowMessageBox(this, static_cast<uint16_t>(kStrLoadError), MB_OK | MB_ICONWARNING, 0);
        return 0;
    }
    for (const auto& record : instruments) {
        const int code = record->iInstrumentNumber;
        const std::string name = Field(record->cInstrumentName, sizeof record->cInstrumentName);
        // Code 201 is the dividing line. MBO keeps 200 and below, the kinds flagged above keep 201
        // and up, and the remaining kinds keep everything. Code 200 is therefore listed for MBO
        // and left out for MBP, and 201 the other way round.
        if (kind == INQ_MBO ? code >= 201 : (empties && code < 201)) continue;
        if (kind == INQ_TBILL_MBP && name != "FUTIRT") continue;
        AddEditItem(control, name, code);
    }
    // A list without that name (kind 11 keeps only "FUTIRT") shows its first entry.
    if (!SelectEditItem(control, kind == INQ_MBO ? "UNDIRD" : "FUTCUR", 1, 0))
        if (CGEdit* edit = Entry(control); edit != nullptr && edit->GetItemCount() > 0)
            SelectEditItem(control, edit->GetItemText(0), 1, 0);
    // These lines override what ArrangeHeader set. The series opened here is closed again at the
    // end of OpenView, once the prefill has run.
    if (kind == INQ_MBP || kind == INQ_TBILL_MBP) {
        SetEntry(IC_EXPIRY, ::LoadString(kStrDateMask));
        EnableEntry(IC_EXPIRY, true);
        SetEntry(IC_SERIES, "");
        EnableEntry(IC_SERIES, true);
    } else if (kind == INQ_MARKET) {
        EnableEntry(IC_SERIES, true);
        SetEntry(IC_EXPIRY, ::LoadString(kStrDateMask));
        EnableEntry(IC_EXPIRY, true);
        SetEntry(IC_DIV, "0");
        EnableEntry(IC_DIV, true);
    }
    SetEditListWrap(control, 1);
    return 1;
}

// Each item carries its place in kBookTypes as its code, not its position in the shortened list.
// MBO offers the auction book only and the spread kinds the regular one; a kind not named in the
// loop gets every book.
void CComInquiryWnd::FillBookTypeList(int control) {
    ClearEditItems(control);
    const int kind = m_nKind;
    for (int i = 0; i < static_cast<int>(CAppSession::kBookTypes.size()); ++i) {
        bool keep = true;
        if (kind == INQ_MBO) keep = i == kBookAuction;
        else if (kind == INQ_MBP || kind == INQ_TBILL_MBP) keep = i == kBookRegular || i == kBookRetailDebt;
        else if (kind == INQ_MARKET) keep = i == kBookRegular || i == kBookOddLot || i == kBookRetailDebt;
        else if (IsSpreadKind(kind)) keep = i == kBookRegular;
        if (keep) AddEditItem(control, BookName(i), i);
    }
    SelectEditItem(control, BookName(kind == INQ_MBO ? kBookAuction : kBookRegular), 1, 0);
}

void CComInquiryWnd::FillOptionTypeList(int control) {
    ClearEditItems(control);
    for (size_t i = 0; i < CAppSession::kOptionTypes.size(); ++i)
        AddEditItem(control, ::LoadString(CAppSession::kOptionTypes[i]), static_cast<int>(i));
    SetEditListWrap(control, 1);
}

void CComInquiryWnd::LinkSymbolList(int control, int which) {
    // Gives a symbol field its completion list. The two combo boxes are created on first need,
    // never shown, and shared: both legs may point to the same one. The edit only gets a raw
    // pointer, so the combos must stay owned by this window and be refilled in place, not
    // replaced.
    CGEdit* edit = Entry(control);
    if (edit == nullptr) return;
    auto& combo = m_pSymbolLists[which == 0 ? 0 : 1];
    if (!combo) {
        combo.reset(new CComboBox);
        if (!combo->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFF)) {
            // Dropping the failed combo leaves the pointer empty, so the next call tries to create
            // it again instead of using a control without a window.
            combo.reset();
            return;
        }
    }
    // The session's lists are rebuilt after a download or upload: follow them.
    auto& listed = m_ListedSymbols[which == 0 ? 0 : 1];
    if (SessionExists()) {
        const std::vector<std::string>& now = which == 0 ? gApp.m_SecurityList : gApp.m_SymbolList;
        // The count is the cheap test and also catches a combo that has just been created.
        // Comparing the texts finds a rebuilt list of the same length, which the count alone would
        // miss.
        if (combo->GetCount() != static_cast<int>(now.size()) || now != listed) {
            controls::FillSymbolList(*combo, which == 0 ? 0 : 1);
            listed = now;
        }
    }
    edit->SetAutoCompleteCombo(combo.get());
}

// ---- field rules ----

void CComInquiryWnd::ApplyInstrumentRule(int leg, bool chosen) {
    // Sets up one leg's fields from its instrument code: up to 200 is treated as cash, 201 to 1000
    // as a future and above 1000 as an option, so 1000 is still a future and 1001 an option. A
    // name without a code leaves the fields alone. `chosen` tells a pick in the list from a plain
    // refresh and matters only for cash on leg 1.
    const bool second = leg == IC_LEG2_INSTRUMENT;
    const int base = second ? 10 : 0;
    const std::string name = EntryText(IC_INSTRUMENT + base);
    const int code = CUtility::GetInstrumentNumber(name.c_str());
    if (code < 0) return;
    if (code > 200 && code <= 1000) {
        SetupFieldsForFutures(leg);
    } else if (code > 1000) {
        SetupFieldsForOptions(leg);
    } else if (chosen && !second) {
        // The dealer chose a cash-like instrument: an auction inquiry.
        SetEntry(IC_MARKET, "A");
        EnableEntry(IC_MARKET, false);
        SetEntry(IC_SERIES, "GS");
        EnableEntry(IC_SERIES, false);
        SelectEditItem(IC_BOOKTYPE, BookName(kBookAuction), 1, 0);
        SetEntry(IC_EXPIRY, "DDMMMYYYY");
        EnableEntry(IC_EXPIRY, false);
        EnableEntry(IC_AUCTION, true);
        for (int c : {IC_STRIKE, IC_OPTTYPE}) {
            SetEntry(c, "");
            EnableEntry(c, false);
        }
        // The auction set-up uses the security list for completion, whereas futures and options
        // use the symbol list.
        LinkSymbolList(IC_SYMBOL, 0);
    } else {
        SetupFieldsForCash(leg);
    }
}

void CComInquiryWnd::SetupFieldsForFutures(int leg) { SetupDerivativeFields(leg, false); }

void CComInquiryWnd::SetupFieldsForOptions(int leg) { SetupDerivativeFields(leg, true); }

void CComInquiryWnd::SetupDerivativeFields(int leg, bool option) {
    // Futures and options differ only in the strike and option type, plus Int in the market
    // inquiry: open with a starting value for an option, blank and closed for a future. Earlier
    // contents are overwritten, so a contract's own values must be written after this call.
    const int base = leg == IC_LEG2_INSTRUMENT ? 10 : 0;
    SetEntryState(IC_SERIES + base, "", false);
    SetEntryState(IC_EXPIRY + base, "DDMMMYYYY", true);
    SetEntryState(IC_STRIKE + base, option ? "STRIKE" : "", option);
    if (option) SelectEditItem(IC_OPTTYPE + base, ::LoadString(CAppSession::kOptionTypes[0]), 1, 0);
    else SetEntry(IC_OPTTYPE + base, "");
    EnableEntry(IC_OPTTYPE + base, option);
    // Int, Div and the auction number exist once per header, not per leg, so only leg 1 may change
    // them.
    if (base == 0 && m_nKind == INQ_MARKET) {
        SetEntryState(IC_INT, option ? "0.00" : "", option);
        SetEntryState(IC_DIV, "0", true);
    }
    if (base == 0 && m_nKind == INQ_MBO) SetEntryState(IC_AUCTION, "", false);
    LinkSymbolList(IC_SYMBOL + base, 1);
}

void CComInquiryWnd::SetupFieldsForCash(int leg) {
    // Cash has no expiry, strike or option type, so those are blanked and closed. Leg 1 gets
    // series "GS" and keeps it closed, while leg 2 starts with "SE" and may be edited.
    const int base = leg == IC_LEG2_INSTRUMENT ? 10 : 0;
    SetEntry(IC_SERIES + base, base == 0 ? "GS" : "SE");
    EnableEntry(IC_SERIES + base, base != 0);
    for (int c : {IC_EXPIRY, IC_STRIKE, IC_OPTTYPE}) {
        SetEntry(c + base, "");
        EnableEntry(c + base, false);
    }
    if (base == 0 && m_nKind == INQ_MARKET) {
        SetEntry(IC_INT, "");
        EnableEntry(IC_INT, false);
        SetEntry(IC_DIV, "0");
        EnableEntry(IC_DIV, false);
    }
    if (base == 0 && m_nKind == INQ_MBO) {
        // Read from the book type entry as it stands now, so the book type has to be selected
        // before this method runs for the auction number to come out right.
        const bool auction = EntryText(IC_BOOKTYPE) == BookName(kBookAuction);
        SetEntry(IC_AUCTION, auction ? "0" : "");
        EnableEntry(IC_AUCTION, auction);
    }
    LinkSymbolList(IC_SYMBOL + base, 0);
}

// The reverse of FollowBookType: O is the odd lot book, D retail debt and A the auction. Any other
// letter, or none, gives the regular book.
void CComInquiryWnd::SetBookTypeOfLetter(int bookControl, const std::string& letter) {
    int book = kBookRegular;
    if (letter == "O") book = kBookOddLot;
    else if (letter == "D") book = kBookRetailDebt;
    else if (letter == "A") book = kBookAuction;
    SelectEditItem(bookControl, BookName(book), 1, 0);
}

// Writes the market letter that goes with the book showing. Books without a letter of their own,
// such as the special or stop-loss book, are shown as "N". The auction number is opened only for
// an auction book in an MBO window.
void CComInquiryWnd::FollowBookType() {
    const std::string book = EntryText(IC_BOOKTYPE);
    if (book == BookName(kBookOddLot)) {
        SetEntry(IC_MARKET, "O");
        SetEntry(IC_AUCTION, "");
        EnableEntry(IC_AUCTION, false);
    } else if (book == BookName(kBookRetailDebt)) {
        SetEntry(IC_MARKET, "D");
    } else if (book == BookName(kBookAuction)) {
        SetEntry(IC_MARKET, "A");
        SetEntry(IC_AUCTION, m_nKind == INQ_MBO ? "0" : "");
        EnableEntry(IC_AUCTION, m_nKind == INQ_MBO);
    } else {
        SetEntry(IC_MARKET, "N");
    }
}

void CComInquiryWnd::OnSelectionChange(UINT id) {
    const int control = static_cast<int>(id);
    if (control == IC_INSTRUMENT || control == IC_LEG2_INSTRUMENT) ApplyInstrumentRule(control, true);
    else if (control == IC_MARKET) SetBookTypeOfLetter(IC_BOOKTYPE, EntryText(IC_MARKET));
    else if (control == IC_BOOKTYPE) FollowBookType();
}

// ---- the prefill ----

bool CComInquiryWnd::TakeSelectedContract(CONTRACT_SELECTION* out) const {
    *out = CONTRACT_SELECTION{};
    // An active option chain takes precedence over the market watch. The first window found that
    // can report a selection decides the result: if it has none, the market watch is not asked. On
    // that path and on the other failures here, the caller can rely on the struct having been
    // zeroed first.
    if (!SessionExists()) return false;
    if (gApp.IsOptionChainActive() != 0) {
        for (int slot = 0; slot < gApp.GetSlotCount(WT_OPTION_CHAIN); ++slot) {
            auto* chain = dynamic_cast<IOptionChainSelection*>(gApp.GetWindow(WT_OPTION_CHAIN, slot));
            if (chain != nullptr) return chain->GetSelectedContract(out) != 0;
        }
        return false;
    }
    return gApp.m_Utility.GetSelectedContract(out) != 0;
}

void CComInquiryWnd::PrefillFromSelection() {
    // The result is not checked because a failed call leaves the struct empty. The letter and
    // instrument then read as empty, and FillLegFromContract returns at the missing symbol, so the
    // header keeps its defaults.
    CONTRACT_SELECTION selected{};
    TakeSelectedContract(&selected);
    const std::string letter = Field(selected.cMarketLetter, sizeof selected.cMarketLetter);
    const std::string instrument = Field(selected.cInstrumentName, sizeof selected.cInstrumentName);
    const bool spread = letter == "S";
    if (IsSpreadKind(m_nKind)) {
        // A spread row stands for two contracts, so the legs are looked up by their two tokens
        // instead of being read from `selected`. With the CO market not active, or no tokens
        // found, the header stays as it was.
        if (spread) {
            int32_t token1 = 0, token2 = 0;
            if (gApp.m_MarketSession[1].m_bActive.Load() == 1 && CUtility::GetMarketWatchSpreadLegs(&token1, &token2))
                FillBothLegsFromSpread(token1, token2);
            return;
        }
        // Codes 0 to 200 are cash instruments, which the spread kinds cannot use. The user is told
        // so and nothing is filled in.
        if (!instrument.empty() && CUtility::GetSymbolIndex(instrument) >= 0 &&
            CUtility::GetSymbolIndex(instrument) <= 200) {
            ShowStatusMessage(kStrFunctionNotAvailable);
            return;
        }
    } else if (spread) {
        return;
    }
    if (m_nKind == INQ_MBO && !instrument.empty()) {
        const int code = CUtility::GetSymbolIndex(instrument);
        // MBO accepts only codes 0 to 100 with the letter O or A. A code of 150, or code 50 with
        // the letter N, gets the message and leaves the fields unchanged.
        if (code < 0 || code > 100 || (letter != "O" && letter != "A")) {
            ShowStatusMessage(kStrFunctionNotAvailable);
            return;
        }
    }
    FillLegFromContract(IC_INSTRUMENT, selected);
}

void CComInquiryWnd::FillLegFromContract(int first, const CONTRACT_SELECTION& contract) {
    const bool second = first == IC_LEG2_INSTRUMENT;
    const int base = second ? 10 : 0;
    // Without a symbol there is no contract, and the defaults are left standing.
    if (Field(contract.cSymbol, sizeof contract.cSymbol).empty()) return;
    const std::string letter = Field(contract.cMarketLetter, sizeof contract.cMarketLetter);
    const std::string instrument = Field(contract.cInstrumentName, sizeof contract.cInstrumentName);
    SetEntry(IC_MARKET, letter);
    SelectEditItem(IC_INSTRUMENT + base, instrument, 1, 0);
    SetEntry(IC_SYMBOL + base, Field(contract.cSymbol, sizeof contract.cSymbol));
    SetBookTypeOfLetter(IC_BOOKTYPE + base, letter);
    if (!second) {
        const std::string book = EntryText(IC_BOOKTYPE);
        // Brings the market letter into line with the books this kind lists. MBP offers only the
        // regular and retail debt books, so an auction or odd lot row goes back to "N"; the market
        // inquiry also lists odd lot and keeps "O".
        if (m_nKind == INQ_MBP || m_nKind == INQ_TBILL_MBP) {
            if (book == BookName(kBookAuction) || book == BookName(kBookOddLot)) SetEntry(IC_MARKET, "N");
            else if (book == BookName(kBookRetailDebt)) SetEntry(IC_MARKET, "D");
        } else if (m_nKind == INQ_MARKET) {
            SetEntry(IC_MARKET, "N");
            if (book == BookName(kBookRetailDebt)) SetEntry(IC_MARKET, "D");
            else if (book == BookName(kBookOddLot)) SetEntry(IC_MARKET, "O");
        }
    }
    const int code = CUtility::GetSymbolIndex(instrument);
    // The set-up call must come first in each branch. It blanks or resets the expiry, strike,
    // option type and series, so values written before it would be lost.
    if (code > 1000) {
        SetupFieldsForOptions(first);
        SetEntry(IC_EXPIRY + base, Field(contract.cExpiryDate, sizeof contract.cExpiryDate));
        SetEntry(IC_STRIKE + base, Field(contract.cStrikePrice, sizeof contract.cStrikePrice));
        SelectEditItem(IC_OPTTYPE + base, Field(contract.cOptionType, sizeof contract.cOptionType), 1, 0);
    } else if (code > 200) {
        SetupFieldsForFutures(first);
        SetEntry(IC_EXPIRY + base, Field(contract.cExpiryDate, sizeof contract.cExpiryDate));
    } else {
        SetupFieldsForCash(first);
        SetEntry(IC_SERIES + base, Field(contract.cSeries, sizeof contract.cSeries));
    }
}

void CComInquiryWnd::FillBothLegsFromSpread(int32_t token1, int32_t token2) {
    if (gApp.m_pDB == nullptr) return;
    ldb_spdcontract_info spread{};
    // A nonzero result means the pair is not available from the local database; the header then
    // keeps what it had.
    if (gApp.m_pDB->GetSpdContractInfo(token1, token2, &spread) != 0) return;
    SPREAD_LEG_TEXTS texts{};
    CUtility::FillSpreadLegTexts(spread, &texts);
    for (int leg = 0; leg < 2; ++leg) {
        const LEG_TEXTS& t = texts.Legs[leg];
        const int base = leg == 0 ? 0 : 10;
        SelectEditItem(IC_INSTRUMENT + base, Field(t.cInstrumentName, sizeof t.cInstrumentName), 1, 0);
        SetEntry(IC_SYMBOL + base, Field(t.cSymbol, sizeof t.cSymbol));
        SetEntry(IC_SERIES + base, Field(t.cSeries, sizeof t.cSeries));
        SetEntry(IC_EXPIRY + base, Field(t.cExpiryDate, sizeof t.cExpiryDate));
        SelectEditItem(IC_OPTTYPE + base, Field(t.cOptionType, sizeof t.cOptionType), 1, 0);
    }
}

// ---- Escape, hiding, enabling ----

void CComInquiryWnd::ResetHeader() {
    // Lifts the lock first. If its flag stayed set, the next EnableHeaderFields(0) would return at
    // once and close nothing.
    if (m_bHeaderDisabled) EnableHeaderFields(1);
    // Everything is opened first, so the lines below need to close only the fields that must stay
    // shut in the starting state.
    for (int i = 0; i < kInquiryControlCount; ++i) EnableEntry(i, true);
    SetEntry(IC_MARKET, "N");
    EnableEntry(IC_MARKET, false);
    SelectEditItem(IC_INSTRUMENT, "FUTCUR", 1, 0);
    SetEntry(IC_SYMBOL, "SYMBOL");
    SetEntry(IC_SERIES, "");
    EnableEntry(IC_SERIES, false);
    SetEntry(IC_EXPIRY, "DDMMMYYYY");
    for (int c : {IC_STRIKE, IC_OPTTYPE}) {
        SetEntry(c, "");
        EnableEntry(c, false);
    }
    SelectEditItem(IC_BOOKTYPE, BookName(kBookRegular), 1, 0);
    SetEntry(IC_AUCTION, "");
    SetEntry(IC_INT, "");
    SetEntry(IC_DIV, "0");
    SetEntry(IC_LEG2_SYMBOL, "SYMBOL");
    SetEntry(IC_LEG2_SERIES, "SE");
    SetEntry(IC_LEG2_EXPIRY, "");
    SetEntry(IC_LEG2_STRIKE, "");
    EnableEntry(IC_LEG2_SERIES, false);
    EnableEntry(IC_LEG2_STRIKE, false);
    EnableEntry(IC_LEG2_OPTTYPE, false);
}

void CComInquiryWnd::HideView() {
    // A pinned frame keeps everything.
    if (CMDIChild* frame = GetFrame(); frame != nullptr && frame->Layout().cVisibility == 3) return;
    // The request is given up before the fields are reset, so no inquiry is still running for a
    // header that no longer shows its contract.
    AbandonRequest();
    ResetHeader();
    CMDIChildView::HideView();
}

LRESULT CComInquiryWnd::OnResetAndHide() {
    // Unlike HideView this does not stop for a pinned frame. The base class is named in the call
    // for that reason: going through this class's HideView would return early when the frame is
    // pinned.
    AbandonRequest();
    ResetHeader();
    CMDIChildView::HideView();
    return 1;
}

void CComInquiryWnd::EnableHeaderFields(int enable) {
    if (enable == 0) {
        // A second lock must change nothing. Going through the loop again would find the fields
        // already closed and overwrite the record of which ones to reopen.
        if (m_bHeaderDisabled) return;
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kInquiryControlCount; ++i) {
            CWidgetWnd* c = GetControl(i);
            // Only fields that are visible and open are closed and recorded. The one with the
            // focus is left alone, since a disabled window cannot take keyboard input.
            const bool open = c != nullptr && c->IsWindowVisible() && c->IsWindowEnabled() && c != focus;
            m_bDisabledByHeader[static_cast<size_t>(i)] = open;
            if (open) c->EnableWindow(FALSE);
        }
        m_bHeaderDisabled = true;
        return;
    }
    if (!m_bHeaderDisabled) return;
    // Reopens only what the lock itself closed. A strike that was already closed because the
    // instrument is a future stays closed.
    for (int i = 0; i < kInquiryControlCount; ++i)
        if (m_bDisabledByHeader[static_cast<size_t>(i)]) EnableEntry(i, true);
    m_bDisabledByHeader = {};
    m_bHeaderDisabled = false;
    if (IsWindowVisible()) FocusEntry(IC_MARKET);
}

// ---- the view operations ----

BOOL CComInquiryWnd::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr || !SessionExists()) return 1;
    if (auto* watch = dynamic_cast<CMDIChildView*>(CUtility::GetVisibleMarketWatch())) watch->FillOrderRequest(request);
    // Written after the market watch has filled the request, so this window's source kind replaces
    // whatever was put there. With no market watch visible the requester is the only field set.
    request->nRequester = kRequesterInquiry;
    return 1;
}

void CComInquiryWnd::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    const float v = SessionExists() ? gApp.m_fYFactor : 1.0f;
    const int top = static_cast<int>(170.0f * v);
    // Only the top edge follows the vertical factor; the height is always 130. A factor of 1 gives
    // 170 to 300 and a factor of 1.5 gives 255 to 385.
    layout.rcWindow = RECT{0, top, GetSystemMetrics(SM_CXSCREEN), static_cast<int>(170.0f * v + 130.0f)};
    layout.nMinTrackWidth = 300;
    layout.nMinTrackHeight = 120;
    layout.nMaxTrackWidth = 700;
    layout.nMaxTrackHeight = 158;
    layout.cSizingRule = 0;
    layout.cMoveRule = 2;
    layout.cZOrderLevel = 30;
    layout.cCaptionState = 0;
    layout.cSelectedTab = 0;
    layout.cVisibility = 0;
    layout.cViewFlag = 1;
    layout.cMaxTitle = 25;
    frame->SetFocusOnShow(2);
    frame->SetWindowText("");
}

BOOL CComInquiryWnd::LoadSettings(int) { return 1; }

BOOL CComInquiryWnd::SaveSettings() {
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    // A window that is not in the slot table saves under number 0, the same key as the window in
    // slot 0.
    return SaveSettingsAt(slot < 0 ? 0 : slot);
}

BOOL CComInquiryWnd::SaveSettingsAt(int number) {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return 0;
    // Each slot has its own key, so the window in slot 2 writes "COMINQ-2". The frame supplies the
    // fields, which is why there is nothing to save without one.
    return StoreDepthSettings("COMINQ-" + std::to_string(number), DepthFrameSettingsFields(frame));
}

int CComInquiryWnd::GetNumericId() {
    // With three windows of this type counted the id is 9003. It depends on the count at the
    // moment of the call, so asking again later may give a different number.
    return kNumericIdBase + (SessionExists() ? gApp.GetWindowCount(m_nWindowType) : 0);
}

void CComInquiryWnd::OnControlKey(UINT, UINT key, UINT) {
    // 13 is the Enter key. Any other key clears the status line, so a message stays until the user
    // starts to type.
    if (key != 13) ShowStatusMessage(0);
}

COLORREF* CComInquiryWnd::GetColourBlock(int kind, size_t* bytes) {
    return kind == m_nWindowType ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// ---- messages ----

LRESULT CComInquiryWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_INQUIRY_TAKE_CONTRACT: return OnTakeSelectedContract();
    case WM_HIDE_INQUIRY: return OnResetAndHide();
    // Returns 1 also when this log-off does not call for saving, so skipping the save does not
    // look like a failure.
    case WM_SAVE_USER_SETTINGS: return DepthSavesAtLogOff(lParam) ? SaveSettings() : 1;
    case WM_COLOURS_CHANGED: {
        SetTabColours(m_Colours.c[0], m_Colours.c[1]);
        // Labels were given their colours when created, so a change in m_Colours does not reach
        // them until each is told. The status line takes pair 2 and 3 and the others pair 0 and 1,
        // as in OnCreate.
        for (int label = 0; label < kInquiryLabelCount; ++label) {
            auto* l = dynamic_cast<CGStatic*>(GetLabel(label));
            if (l == nullptr) continue;
            l->SetBkColor(label == IL_STATUS ? m_Colours.c[2] : m_Colours.c[0]);
            l->SetTextColor(label == IL_STATUS ? m_Colours.c[3] : m_Colours.c[1]);
            l->Invalidate();
        }
        Invalidate();
        UpdateWindow();
        return 1;
    }
    case WM_COMMAND:
        // A zero high word together with a zero lParam marks a menu command. A notification from a
        // control carries the control's handle in lParam, so one that happens to have id 51 or 52
        // goes on to the base class.
        if (HIWORD(wParam) == 0 && lParam == 0 &&
            (LOWORD(wParam) == kCmdSystemConfiguration || LOWORD(wParam) == kCmdToggleCaption)) {
            if (LOWORD(wParam) == kCmdToggleCaption) {
                // Flipped together with the frame's caption, because OnRButtonDown reads it to
                // offer either "Hide Caption" or "Show Caption".
                m_bCaptionShown = m_bCaptionShown != 0 ? 0 : 1;
                ToggleFrameCaption(0);
            } else if (SessionExists()) {
                // The configuration dialog gets no arguments: it is told which window it is for
                // through these gApp fields, so they must be set before it is opened.
                gApp.m_nConfigWindowType = m_nWindowType;
                gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(m_nWindowType, this);
                gApp.m_nConfigMode = 2;
                if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
            }
            return 0;
        }
        break;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

void CComInquiryWnd::OnPaint() {
    // Has to be constructed even if nothing were drawn: it validates the update region, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    CBrush brush(m_Colours.c[0]);
    dc.FillRect(&r, &brush);
}

HBRUSH CComInquiryWnd::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    for (int i = 0; i < kInquiryControlCount; ++i) {
        if (wnd == nullptr || wnd != GetControl(i)) continue;
        const COLORREF back = wnd->IsWindowEnabled() ? kInquiryEnabledEntry : kInquiryDisabledEntry;
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(back);
        // Windows uses the returned brush after this method has ended, so it is held in a member.
        // A local brush would be destroyed too early; this one lasts until the next entry asks for
        // its colour.
        m_pCtlBrush = std::make_unique<CBrush>(back);
        return *m_pCtlBrush;
    }
    return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
}

void CComInquiryWnd::OnSetFocus(CWidgetWnd* oldWnd) {
    CWidgetWnd::OnSetFocus(oldWnd);
    // The view passes the focus on at once, to the instrument for the spread kinds and to the
    // symbol otherwise, so typing can start straight away.
    FocusEntry(IsSpreadKind(m_nKind) ? IC_INSTRUMENT : IC_SYMBOL);
    ShowStatusMessage(0);
}

void CComInquiryWnd::OnKeyDown(UINT, UINT, UINT) {
    // Swallowed: Escape reaches the window through its entries.
}

BOOL CComInquiryWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const int id = static_cast<int>(wParam);
    // A symbol field losing the focus is reported as handled, so the base class does not see it.
    // All other notifications go on as usual.
    if (hdr != nullptr && hdr->code == GEN_KILLFOCUS && (id == IC_SYMBOL || id == IC_LEG2_SYMBOL)) return TRUE;
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

void CComInquiryWnd::OnRButtonDown(UINT flags, CPoint point) {
    CMenu menu;
    menu.CreatePopupMenu();
    if (m_nKind != INQ_AUCTION) menu.AppendMenu(MF_STRING, kCmdSystemConfiguration, "System Config&uration");
    // Without a frame the state counts as 2, one of the two for which no caption item is offered,
    // so the menu never holds a toggle that has no frame to act on.
    const uint8_t captionState = GetFrame() ? GetFrame()->Layout().cCaptionState : 2;
    if (captionState != 2 && captionState != 3) {
        if (m_nKind != INQ_AUCTION) menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdToggleCaption, m_bCaptionShown != 0 ? "&Hide Caption" : "&Show Caption");
    }
    CPoint screen = point;
    // TrackPopupMenu expects screen coordinates, while the click arrives in client coordinates.
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
    CMDIChildView::OnRButtonDown(flags, point);
}

// ---- member, branch and user fields ----

bool CComInquiryWnd::FillUserIdFields(const CMarketSession& s, int member, int branch, int user) {
    // The alternative id is the dealer an on-behalf logon names.
    const bool alt = s.m_bOnBehalf != 0;
    // Writes the three ids of the session and returns whether the logon is on behalf of another
    // dealer. Both callers use that result to decide which fields may be edited.
    SetEntry(member, s.m_strMember);
    SetEntry(branch, std::to_string(s.GetShared().nBranchNumber));
    SetEntry(user, std::to_string(alt ? s.m_nDealerId : s.m_nUserId.Load()));
    return alt;
}

void CComInquiryWnd::EnableUserIdFields(int member, int branch, int user, bool m, bool b, bool u) {
    EnableEntry(member, m);
    EnableEntry(branch, b);
    EnableEntry(user, u);
}

bool CComInquiryWnd::CreateFilterField(int control, int mode, int limit, DWORD style, const std::string& caption,
                                       int label, DWORD labelAlign) {
    constexpr int kEntryFont = 8;
    GEDIT_CREATE c;
    c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | style;
    c.parent = this;
    c.id = static_cast<UINT>(control);
    c.inputMode = mode;
    c.keyNotify = 1;
    c.listSubMode = -1;
    // Only a failure to create the entry is reported. The caption label's result is not checked,
    // so the field can exist without its caption.
    if (!CreateEdit(c)) return false;
    if (CGEdit* edit = Entry(control)) {
        edit->SetInputMode(mode);
        if (mode == GEM_ITEMLIST) edit->SetListWrap(TRUE);
        if (QFont* font = SessionExists() ? gApp.m_pFont[kEntryFont] : nullptr) edit->SetFont(*font);
    }
    if (limit > 0) LimitControlText(control, limit);
    CreateLabel(caption, WS_CHILD | WS_VISIBLE | labelAlign | SS_NOPREFIX, RECT{}, this, kEntryFont, m_Colours.c[1],
                m_Colours.c[0], label);
    return true;
}

bool CComInquiryWnd::OpenClientPick(const MSG* msg, int field, int market) {
    // The pick opens on Ctrl with the Down key. GetKeyState is negative while a key is held, so a
    // value of zero or more means Ctrl is up and the key is left to the entry.
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->wParam != VK_DOWN || GetKeyState(VK_CONTROL) >= 0) return false;
    CWidgetWnd* edit = GetControl(field);
    if (edit == nullptr || msg->hwnd != edit->GetSafeHwnd()) return false;
    if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientDetails(m_nWindowType, market, GetSafeHwnd());
    // The key counts as used even when no client dialogs are available, so the entry does not act
    // on it.
    return true;
}

void CComInquiryWnd::TakeClientPick(WPARAM wParam, LPARAM lParam, int field) {
    // A wParam of 1 brings no account to take over: the message is only released and the field
    // keeps its text. Otherwise the account is read from the message, and in both cases the
    // message is released exactly once, even when locking it fails.
    if (wParam != 1 && lParam != 0) {
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
            const size_t length = HIWORD(wParam);
            // The high word of wParam gives the length, and 0 stands for 10. Reading stops at a
            // NUL or at that length, then the text is cut to 10 characters and trailing blanks are
            // dropped, so "ABC" followed by blanks becomes "ABC". A blank account leaves the field
            // as it was.
            std::string account(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length ? length : 10));
            account = account.substr(0, 10);
            while (!account.empty() && account.back() == ' ') account.pop_back();
            if (!account.empty()) SetEntry(field, account);
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        if (CGEdit* edit = Entry(field)) edit->SetSel(0, -1);
    } else if (lParam != 0) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
    }
    FocusEntry(field);
}

void CComInquiryWnd::InitUserIdFieldsCM(int member, int branch, int user) {
    if (!SessionExists()) return;
    const CMarketSession& s = gApp.m_MarketSession[0];
    const bool alt = FillUserIdFields(s, member, branch, user);
    auto enable = [this, member, branch, user](bool m, bool b, bool u) { EnableUserIdFields(member, branch, user, m, b, u); };
    // An on-behalf logon opens all three fields for types 0, 4 and 5. Without it type 0 has all
    // closed, type 4 may change branch and user, and type 5 only the user. Types 1 and 2 start
    // blank and fully open, and any other type leaves the fields' state unchanged.
    switch (s.m_nUserType) {
    case 0: enable(alt, alt, alt); break;
    case 4: enable(alt, true, true); break;
    case 5: enable(alt, alt, true); break;
    case 1:
    case 2:
        for (int c : {member, branch, user}) SetEntry(c, "");
        enable(true, true, true);
        break;
    default: break;
    }
}

void CComInquiryWnd::InitUserIdFieldsCO(int member, int branch, int user) {
    if (!SessionExists()) return;
    const CMarketSession& s = gApp.m_MarketSession[1];
    const bool alt = FillUserIdFields(s, member, branch, user);
    auto enable = [this, member, branch, user](bool m, bool b, bool u) { EnableUserIdFields(member, branch, user, m, b, u); };
    const int memberType = s.MemberType();
    switch (s.m_nUserType) {
    case 0: enable(alt, alt, alt); break;
    case 4: {
        // The member field starts open and is then closed by the two tests. Without an on-behalf
        // logon, member type 1 cannot change it, while 3 or 4 can, except for previous trades when
        // the host flag is 0.
        bool m = true;
        if (!alt && memberType != 3 && memberType != 4) m = false;
        // Previous trades of another member need the permission the logon answer gave (bit 7).
        if (!alt && m_nKind == INQ_PREVIOUS_TRADES && s.m_nHostNetPositionFlag == 0) m = false;
        EnableEntry(member, m);
        // For member type 3 the branch and user are blanked and closed, even for an on-behalf
        // logon, which leaves the member as the only field that can be open.
        if (memberType == 3) {
            SetEntry(branch, "");
            SetEntry(user, "");
        }
        EnableEntry(branch, memberType != 3);
        EnableEntry(user, memberType != 3);
        break;
    }
    case 5:
        if (alt) enable(true, true, true);
        else enable(false, false, m_nKind != INQ_ACTIVITY_LOG);
        break;
    case 1:
    case 2:
        for (int c : {member, branch, user}) SetEntry(c, "");
        enable(true, true, true);
        break;
    default: break;
    }
    // Must stay after the switch, because it overrides what was opened there. In an activity log
    // types 0, 4 and 5 have all three fields closed, on-behalf logon or not, while types 1 and 2
    // keep theirs open.
    if (m_nKind == INQ_ACTIVITY_LOG && (s.m_nUserType == 0 || s.m_nUserType == 4 || s.m_nUserType == 5))
        enable(false, false, false);
}
