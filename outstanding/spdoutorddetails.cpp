// The spread outstanding orders window: creation, showing the legs and the local list.
#include "outstanding/spdoutorddetails.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/windowgrid.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/razevurodb.h"
#include "outstanding/spdoutord.h"
#include "platform/sound.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/windowcommands.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "platform/sysmetrics.h"

namespace {

// c[0] is the background and c[1] the text, both here and wherever m_Colours is read; used when
// the session has no stored set for this window.
constexpr COLOR_SPD_OUT_ORD kSooDefaultColours{{RGB(0, 0, 100), RGB(255, 255, 255)}};
constexpr int kSooRowHeight = 13;
constexpr UINT kSooGridOptions = 0x410D442F;
// The one index this window uses for its session, for the market passed to the local order query
// and for the host channel, so the three stay in step.
constexpr int kSooCoMarket = 1;

// One column of the grids. The buy and the sell grid are built from the same table; a width of 0
// keeps a column in the grid but out of sight.
struct SooColumn {
    const char* title;
    const char* tip;
    int width;  // before scaling
    int align;  // the grid's: 0 left, 2 right, 6 centre
};
// The order is part of the contract with AddRow, which writes its cells by number 0 to 7. Moving
// an entry here means changing AddRow as well. The two O/C U/V columns get their text but have
// width 0.
const SooColumn kSooColumnTable[kSooColumns] = {
    {"User", "User Id", 35, 6},           {"A/C No.", "Account No.", 55, 6},   {"Mbr.", "Member Id", 40, 6},
    {"Buy O/C U/V", "Buy O/C U/V", 0, 6}, {"Sell O/C U/V", "Sell O/C U/V", 0, 6}, {"Sp. Order No.", "Order No.", 120, 0},
    {"Quantity", "Quantity", 50, 2},      {"Price Diff.", "Price Diff.", 50, 2}, {"Cxl Ind", "", 20, 6},
};

// For fixed character fields that may fill their whole size without a terminator: the copy stops
// at the first 0 byte or at size. Trailing blanks stay in the result, so "XX" and "XX " compare as
// different.
std::string SooText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Stores text in a fixed array with a 0 byte at the end whatever its length: the array is cleared,
// then at most N - 1 characters are copied. "ABCDEFG" put into char[6] becomes "ABCDE" and a 0. N
// is taken from the array type, so a plain pointer does not compile.
template <size_t N>
void SooPut(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

float SooX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
// The fraction is dropped, not rounded: 55 at a factor of 1.25 is 68.75 and gives 68.
int SooScaled(float v, float x) { return static_cast<int>(v * x); }

// Null without a session, so callers test it first. The pointer leads into gApp and is not owned
// here.
const CMarketSession* CoSession() { return SessionExists() ? &gApp.m_MarketSession[kSooCoMarket] : nullptr; }

}  // namespace

// ---- class ----

void CSpdOutOrdDetails::Register() {
    CAppFactory::RegisterViewClass("CSpdOutOrdDetails", [] { return static_cast<CMDIChildView*>(new CSpdOutOrdDetails()); });
    // Ties the inquiry kind to its helper: the maker gives a new CSpdOutOrd, which passes the legs
    // on through SetLegs and then posts WM_OPEN_WINDOW.
    CComInquiryWnd::RegisterHelper(INQ_SPREAD_OUTSTANDING, [] { return std::make_unique<CSpdOutOrd>(); });
}

// The colours have to be settled here, because OnCreate later builds the labels and grids with
// them. The defaults go in first and are replaced when the session holds at least one stored set.
CSpdOutOrdDetails::CSpdOutOrdDetails()
    : CMDIChildView(WT_SPREAD_OUTSTANDING_DETAILS, 6, 20), m_Colours(kSooDefaultColours) {
    if (SessionExists() && !gApp.m_ColourArrays.spreadOutstanding.empty()) m_Colours = gApp.m_ColourArrays.spreadOutstanding[0];
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
    SetTitle("Spread Outstanding Orders");
}

CSpdOutOrdDetails::~CSpdOutOrdDetails() {
    // The grids were created with the address of m_GridFont. Dropping them in the body destroys
    // them while the font, a member, still exists.
    for (auto& g : m_Grids) g.reset();
}

// The grid id doubles as the index into m_Grids. The result is null for an id out of range and for
// a grid not created yet.
CGridCtrl* CSpdOutOrdDetails::Grid(int id) const {
    return id >= 0 && id < static_cast<int>(m_Grids.size()) ? m_Grids[static_cast<size_t>(id)].get() : nullptr;
}

// A field that could not be created reads as empty text, the same as a blank one.
std::string CSpdOutOrdDetails::FieldText(int field) const {
    std::string text;
    if (CWidgetWnd* c = GetControl(field)) c->GetWindowText(text);
    return text;
}

std::string CSpdOutOrdDetails::LabelText(int label) const {
    std::string text;
    if (CWidgetWnd* l = GetLabel(label)) l->GetWindowText(text);
    return text;
}

bool CSpdOutOrdDetails::LabelShown(int label) const {
    CWidgetWnd* l = GetLabel(label);
    return l != nullptr && l->IsWindowVisible();
}

// Answers for this window's own type; for another kind it returns null and leaves bytes untouched.
COLORREF* CSpdOutOrdDetails::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_SPREAD_OUTSTANDING_DETAILS ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// Stores the legs without redrawing anything; the header, the local key and the tokens are worked
// out from them later. The helper calls this before it posts WM_OPEN_WINDOW, so ShowView finds the
// new pair. The result is the size of one leg, not a success flag.
int CSpdOutOrdDetails::SetLegs(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2) {
    m_Legs[0] = leg1;
    m_Legs[1] = leg2;
    return static_cast<int>(sizeof(INQUIRY_CONTRACT));
}

// ---- creation ----

int CSpdOutOrdDetails::OnCreate(CREATESTRUCT* cs) {
    // The base goes first because the children below need an existing parent window. ApplyColours
    // comes last since it recolours the grids. Returning -1 makes the window creation fail.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    CreateLabels();
    CreateFields();
    if (!CreateGrids()) return -1;
    ApplyColours();
    return 0;
}

// Slot numbers are shared with FillHeader: leg 1 has its market letter in 0 and its texts in 1 to
// 5, leg 2 has them in 12 and 6 to 10. Vertical positions are fixed pixels; horizontal ones follow
// the screen factor.
void CSpdOutOrdDetails::CreateLabels() {
    const float x = SooX();
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    auto label = [&](int slot, const std::string& text, int left, int top, int right, int bottom, DWORD align) {
        CreateLabel(text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX | align, RECT{left, top, right, bottom}, this, 2, fg, bg, slot);
    };
    // The legs on the first line: market letter, instrument, symbol, expiry, strike, option type.
    for (int leg = 0; leg < 2; ++leg) {
        // Leg 2 repeats leg 1's layout 392 units to the right, about where the sell grid starts.
        const float shift = leg == 0 ? 0.0f : 392.0f;
        const int first = leg == 0 ? 1 : 6;
        label(leg == 0 ? 0 : 12, "", SooScaled(2 + shift, x), 2, SooScaled(18 + shift, x), 15, SS_LEFT);
        // Four labels of 70 units, one every 72: for leg 1 at a factor of 1 they span 20 to 90, 92
        // to 162, 164 to 234 and 236 to 306, which leaves 308 for the option type.
        for (int i = 0; i < 4; ++i)
            label(first + i, "", SooScaled(20 + 72 * static_cast<float>(i) + shift, x), 2,
                  SooScaled(90 + 72 * static_cast<float>(i) + shift, x), 15, SS_LEFT);
        label(first + 4, "", SooScaled(308 + shift, x), 2, SooScaled(324 + shift, x), 15, SS_LEFT);
    }
    // The 6 and 36 are added after scaling, so they stay the same on every screen. At a factor of
    // 1 the heading spans 483 to 583 and the time label begins at 584.
    label(13, "O/S Orders As Of :", SooScaled(477, x) + 6, 18, SooScaled(547, x) + 36, 31, SS_LEFT);
    label(kSooListTimeLabel, "", SooScaled(548, x) + 36, 18, SooScaled(793, x), 31, SS_LEFT);
    label(15, "Total Buy:", SooScaled(150, x), 136, SooScaled(210, x), 149, SS_LEFT);
    label(kSooTotalBuyLabel, "", SooScaled(211, x), 136, SooScaled(331, x), 149, SS_LEFT);
    label(16, "Total Sell:", SooScaled(542, x), 136, SooScaled(602, x), 149, SS_LEFT);
    label(kSooTotalSellLabel, "", SooScaled(603, x), 136, SooScaled(723, x), 149, SS_LEFT);
    // Centred under both grids: at a factor of 1 it spans 197 to 594, whose middle is close to the
    // border between the buy and the sell side.
    label(kSooStatusLabel, "", (SooScaled(392, x) + 2) / 2, 151, (SooScaled(1187, x) + 1) / 2, 164, SS_CENTER);
}

void CSpdOutOrdDetails::CreateFields() {
    const float x = SooX();
    struct FIELD {
        int slot, mode, limit;
        DWORD style;
        int left, right;  // under the label, before scaling; then the pixel shift
        int shift;
    };
    // Member ids are letters and digits, so the member field takes both.
    const FIELD fields[4] = {
        {kSooMemberField, GEM_ALNUM, 5, ES_UPPERCASE, 20, 90, 0},
        // Three and five digits: narrower than their labels, so that the user field, 50 pixels to
        // the left, and the account field after it do not cover the one before.
        {kSooBranchField, GEM_DIGITS, 3, 0, 92, 113, 0},
        {kSooUserField, GEM_DIGITS, 5, 0, 164, 229, -50},
        {kSooAccountField, GEM_ITEMLIST, 10, ES_UPPERCASE, 236, 306, -55},
    };
    // The shift is applied after scaling. At a factor of 1 the branch field ends at 113, the user
    // field spans 114 to 179 and the account field 181 to 251. Changing one width or shift
    // therefore means checking its neighbours.
    for (const FIELD& f : fields) {
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | f.style;
        c.rect = RECT{SooScaled(static_cast<float>(f.left), x) + f.shift, 18, SooScaled(static_cast<float>(f.right), x) + f.shift, 31};
        c.parent = this;
        c.id = static_cast<UINT>(f.slot);
        c.inputMode = f.mode;
        c.keyNotify = 1;
        // The account's items, or an account typed.
        c.listSubMode = f.slot == kSooAccountField ? GEM_ALNUM : -1;
        // A field that fails is left out and the window still opens; the code that uses the fields
        // tests for a missing control.
        if (!CreateEdit(c)) continue;
        if (auto* e = dynamic_cast<CGEdit*>(GetControl(f.slot))) {
            e->SetInputMode(f.mode);
            if (QFont* font = SessionExists() ? gApp.m_pFont[2] : nullptr) e->SetFont(*font);
        }
        // The limits 5, 3, 5 and 10 are the lengths to which ReadUserFilter cuts the same fields.
        LimitControlText(f.slot, f.limit);
    }
    int n = 0;
    // These texts are also compared literally: "PRO" in ReadUserFilter and SendRequest, "CLIENT
    // A/C" in OnDefaultAction. Rewording an item here without those places changes what a listing
    // does.
    for (const char* item : {"ALL", "PRO", "CLIENT A/C", "ALL CLIENTS"}) AddEditItem(kSooAccountField, item, n++);
    SetEditListWrap(kSooAccountField, 1);
    SelectEditItem(kSooAccountField, "ALL", 1, 0);
}

bool CSpdOutOrdDetails::CreateGrids() {
    const float x = SooX();
    CreateGridFont(m_GridFont);
    // Indexed by grid id, like m_Grids, so the two ids must be 0 and 1. The sell grid starts at
    // the pixel where the buy grid ends, and the bottom at 131 leaves room for the totals at 136.
    const RECT places[2] = {{1, 33, SooScaled(392, x) + 1, 131}, {SooScaled(392, x) + 1, 33, SooScaled(795, x), 131}};
    for (int id : {kSooBuyGrid, kSooSellGrid}) {
        m_Grids[static_cast<size_t>(id)] =
            CreateWindowGrid(this, static_cast<UINT>(id), places[id], 0x50010000 | WS_BORDER | WS_TABSTOP, 1, kSooColumns,
                             kSooGridOptions, &m_GridFont, m_Colours.c[1], m_Colours.c[0]);
        CGridCtrl* g = Grid(id);
        // Without its window a grid is of no use, so OnCreate gives up and the view is not
        // created.
        if (g->GetSafeHwnd() == nullptr) return false;
        for (int c = 0; c < kSooColumns; ++c) {
            const std::string title = c == 5 && id == kSooBuyGrid ? "Sp. Order No.." : kSooColumnTable[c].title;
            g->SetColumnTitle(c, title);
            // A shown column is never narrower than its title ("Cxl Ind").
            const int scaled = SooScaled(static_cast<float>(kSooColumnTable[c].width), x);
            // The width is the larger of the scaled one and the title plus 6 pixels: "Cxl Ind" at
            // 20 units is 20 pixels at a factor of 1, and a title 36 pixels wide raises that to
            // 42. A width of 0 is passed as it is, otherwise the hidden columns would appear.
            g->SetColumnWidth(c, scaled > 0 ? std::max(scaled, g->HeaderTitleWidth(title) + 6) : 0, 1);
            // Sets alignment for row 0 only, as the row height below does. AddRow repeats both for
            // the rows it adds.
            g->SetItemAlign(0, c, kSooColumnTable[c].align);
        }
        g->SetRowHeight(0, kSooRowHeight);
        g->SetNotifyKeyDown(1);
        g->SetNotifyKeyUp(1);
        g->SetNotifyRButtonDown(1);
        g->SetNotifyLDblClk(1);
        g->SetNotifyHeaderClick(1);
        g->SetNotifyLButtonDown(1);
        g->SetNotifyRDblClk(1);
        g->SetNotifyToolTip(1);
    }
    return true;
}

// Runs at the end of creation and again on WM_COLOURS_CHANGED. The grids are recoloured directly;
// enabled labels take the new colours through OnCtlColor when the window repaints.
void CSpdOutOrdDetails::ApplyColours() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    SetTabColours(bg, fg);
    SetBackgroundBrush(1, bg);
    for (auto& g : m_Grids) {
        if (!g) continue;
        g->SetBkColor(bg);
        g->SetTextColor(fg);
        g->Invalidate();
    }
    Invalidate();
}

void CSpdOutOrdDetails::OnPaint() { CMDIChildView::OnPaint(); }

HBRUSH CSpdOutOrdDetails::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    // Only enabled static controls get this window's colours; edit fields and disabled labels are
    // left to the base class.
    if (dc == nullptr || wnd == nullptr || nCtlColor != CTLCOLOR_STATIC || !wnd->IsWindowEnabled())
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_Colours.c[1]);
    dc->SetBkColor(m_Colours.c[0]);
    // A new brush each time, the previous one deleted.
    m_pLabelBrush = std::make_unique<CBrush>(m_Colours.c[0]);
    // The system paints with this brush after the function has returned, so it is kept in a
    // member; a local brush would be deleted too early.
    return static_cast<HBRUSH>(m_pLabelBrush->GetSafeHandle());
}

// ---- showing the window ----

BOOL CSpdOutOrdDetails::OpenView(WPARAM, LPARAM) {
    ShowView();
    return 1;
}

// An awaited answer can't be called back, so it is counted as abandoned and OnHostData drops its
// packets when they come. Counting happens only while one is awaited: an extra count would swallow
// the next real answer. Clearing both flags lets a new request go out at once.
void CSpdOutOrdDetails::AbandonRequest() {
    if (m_bAwaiting) m_Abandoned.Abandon();
    m_bAwaiting = false;
    m_bSending = false;
}

void CSpdOutOrdDetails::ShowView() {
    // A new start: the pair's answer still awaited is no longer wanted.
    AbandonRequest();
    // AddRow writes at the row number held in m_nRows, so the counts must be zero before the lists
    // are filled again.
    m_nRows = {0, 0};
    m_nRowsPresent = {0, 0};
    // The fields are filled here because ReadUserFilter reads the user, branch, member and account
    // back from the controls further down.
    FillHeader();
    InitUserFields();
    ResetGrids();
    SetFieldStates();
    if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
        frame->SetWindowText("Spread Outstanding Orders");
    }
    // A starting point only: the filling below may move the focus to a field, and SelectFirstRow
    // moves it to a grid that has rows.
    SetFocus();
    // The common inquiry window is free again.
    if (SessionExists()) {
        // The dealer's input window is hidden and marked free, so that it can be taken for another
        // inquiry.
        if (auto* common = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0))) {
            if (common->GetFrame() != nullptr) common->GetFrame()->ShowChild(SW_HIDE);
            gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
        }
    }
    // The local lists whatever user the fields name.
    ReadUserFilter();
    // Must precede the two fills: FillFromLocalDatabase queries only once m_bLocalKeySet is on,
    // and with the key of the pair now shown.
    BuildLocalKey();
    FillFromLocalDatabase(1);
    FillFromLocalDatabase(2);
    SelectFirstRow();
    if (CWidgetWnd* account = GetControl(kSooAccountField)) account->EnableWindow(TRUE);
}

void CSpdOutOrdDetails::FillHeader() {
    for (int leg = 0; leg < 2; ++leg) {
        const INQUIRY_CONTRACT& c = m_Legs[static_cast<size_t>(leg)];
        const int first = leg == 0 ? 1 : 6;
        SetLabelText(leg == 0 ? 0 : 12, SooText(c.cMarketLetter, sizeof c.cMarketLetter));
        SetLabelText(first, SooText(c.cInstrumentName, sizeof c.cInstrumentName));
        SetLabelText(first + 1, SooText(c.cSymbol, sizeof c.cSymbol));
        SetLabelText(first + 2, SooText(c.cExpiryDate, sizeof c.cExpiryDate));
        const std::string strike = SooText(c.cStrikePrice, sizeof c.cStrikePrice);
        const std::string option = SooText(c.cOptionType, sizeof c.cOptionType);
        SetLabelText(first + 3, strike);
        SetLabelText(first + 4, option);
        // A strike of "-1" and an option type of "XX" stand for no value and are hidden. The
        // SW_SHOW branch matters as much, because the window is reused: an option leg after a leg
        // without a strike must get its labels back.
        if (CWidgetWnd* l = GetLabel(first + 3)) l->ShowWindow(strike == "-1" ? SW_HIDE : SW_SHOW);
        if (CWidgetWnd* l = GetLabel(first + 4)) l->ShowWindow(option == "XX" ? SW_HIDE : SW_SHOW);
    }
    SetLabelText(kSooListTimeLabel, FormatClockText());
}

// Puts the logged-on user back into the fields, whatever was typed before, and the account back to
// "ALL". Without a session the three user fields keep their text.
void CSpdOutOrdDetails::InitUserFields() {
    if (const CMarketSession* s = CoSession()) {
        SetControlText(kSooMemberField, s->m_strMember);
        SetControlText(kSooBranchField, std::to_string(s->GetShared().nBranchNumber));
        SetControlText(kSooUserField, std::to_string(s->m_nUserId.Load()));
    }
    SelectEditItem(kSooAccountField, "ALL", 1, 0);
}

void CSpdOutOrdDetails::ResetGrids() {
    for (auto& g : m_Grids) {
        if (!g) continue;
        g->SetDefaultText("", 0, 3);
        // One blank row is left, not none. AddRow puts the first order into it and enlarges the
        // grid from the second on. The row counts are not touched here; callers zero m_nRows
        // themselves.
        g->SetRowCount(1);
        g->Invalidate();
    }
}

// Which fields may be edited depends on the user type: 0 and 3 lock member, branch and user, 4
// locks the member, 5 the member and the branch. Other types leave the fields as they are. The
// account field is not handled here; ShowView enables it.
void CSpdOutOrdDetails::SetFieldStates() {
    const CMarketSession* s = CoSession();
    if (s == nullptr) return;
    bool member = true, branch = true, user = true;
    switch (s->m_nUserType) {
    case 0:
    case 3: member = branch = user = false; break;
    case 4: member = false; break;
    case 5: member = branch = false; break;
    default: return;
    }
    if (CWidgetWnd* c = GetControl(kSooMemberField)) c->EnableWindow(member);
    if (CWidgetWnd* c = GetControl(kSooBranchField)) c->EnableWindow(branch);
    if (CWidgetWnd* c = GetControl(kSooUserField)) c->EnableWindow(user);
}

// Copies the fields into m_Filter and tells where the orders come from: 0 when branch and user are
// the session's own, so the local database serves, 1 when the host must be asked. The member is
// not part of that test. Without a session the result is 1.
int CSpdOutOrdDetails::ReadUserFilter() {
    m_Filter.branch = FieldText(kSooBranchField).substr(0, 3);
    m_Filter.user = FieldText(kSooUserField).substr(0, 5);
    m_Filter.member = FieldText(kSooMemberField).substr(0, 5);
    m_Filter.account = FieldText(kSooAccountField).substr(0, 10);
    m_Filter.resolvedAccount = m_Filter.account;
    const CMarketSession* s = CoSession();
    if (s == nullptr) return 1;
    if (m_Filter.account == "PRO") {
        std::string member = s->m_strMember;
        // Trims trailing blanks: in "ABC  " the last other character is at 2, so erasing starts at
        // 3. For a text of blanks find_last_not_of gives npos, npos + 1 wraps to 0 and the whole
        // text goes.
        member.erase(member.find_last_not_of(' ') + 1);
        m_Filter.resolvedAccount = member;
    }
    // Compared as numbers, so "012" matches branch 12; an empty field counts as 0.
    const bool own = std::atoi(m_Filter.branch.c_str()) == s->GetShared().nBranchNumber &&
                     std::atol(m_Filter.user.c_str()) == static_cast<long>(s->m_nUserId.Load());
    m_Filter.ownUser = own ? 1 : 0;
    return own ? 0 : 1;
}

// Turns the two typed legs into the key under which the local database is searched, with strike
// and expiry as numbers. It is cleared first so that nothing of an earlier pair remains.
void CSpdOutOrdDetails::BuildLocalKey() {
    m_LocalKey = {};
    const ldb_contract_key leg1 = CPrimaryInquiry::ContractKey(m_Legs[0]);
    const ldb_contract_key leg2 = CPrimaryInquiry::ContractKey(m_Legs[1]);
    // An empty option type is written as "XX", the same mark that FillHeader hides.
    auto option = [](const ldb_contract_key& k) { return k.cOptionType[0] == '\0' ? std::string("XX") : SooText(k.cOptionType, 2); };
    SooPut(m_LocalKey.cLeg1Instrument, SooText(leg1.cInstrumentName, 6));
    SooPut(m_LocalKey.cLeg1Symbol, SooText(leg1.cSymbol, 10));
    SooPut(m_LocalKey.cLeg1OptionType, option(leg1));
    m_LocalKey.lLeg1Strike = leg1.lStrikePrice;
    m_LocalKey.lLeg1Expiry = leg1.lExpiryDate;
    SooPut(m_LocalKey.cLeg2Instrument, SooText(leg2.cInstrumentName, 6));
    SooPut(m_LocalKey.cLeg2Symbol, SooText(leg2.cSymbol, 10));
    SooPut(m_LocalKey.cLeg2OptionType, option(leg2));
    m_LocalKey.lLeg2Strike = leg2.lStrikePrice;
    m_LocalKey.lLeg2Expiry = leg2.lExpiryDate;
    m_bLocalKeySet = true;
}

// Reads one side, 1 for buy and 2 for sell, and appends its orders through AddRow. Only that
// side's total is zeroed; the row counts must have been cleared by the caller. With no key,
// session or database the list simply stays empty.
void CSpdOutOrdDetails::FillFromLocalDatabase(int side) {
    m_lTotal[side == 1 ? 0 : 1] = 0;
    std::vector<ldb_spd_order_info> rows;
    if (m_bLocalKeySet && SessionExists() && gApp.m_pDB != nullptr) {
        ldb_spd_key_status key{};
        key.legs = m_LocalKey;
        key.lFirst = -2147483647;
        key.lSecond = 0;
        SPD_CLIENT_FILTER filter{};
        // The filter carries both the choice as shown and the account it resolves to: for "PRO"
        // the selector is "PRO" and the account is the member id.
        SooPut(filter.cSelector, m_Filter.account);
        SooPut(filter.cAccount, m_Filter.resolvedAccount);
        gApp.m_pDB->LDBReadSpdOrd(key, rows, &filter, kSooCoMarket, side);
    }
    const CMarketSession* s = CoSession();
    for (const ldb_spd_order_info& order : rows) {
        const SPD_LEG leg1 = GetSpreadLeg(order, 0);
        const SPD_LEG leg2 = GetSpreadLeg(order, 1);
        SPD_OUT_ORD_ROW row{};
        // The rows shown from the local database get the session's own user id; it is not read
        // from the order.
        row.lUserId = s != nullptr ? s->m_nUserId.Load() : 0;
        // Leg 2 decides the side of the whole spread: when it buys, the order is a buy spread and
        // goes into the left grid.
        row.nBuySell = leg2.iBuySell;
        row.cLeg1OpenClose = leg1.cOpenClose;
        row.cLeg2OpenClose = leg2.cOpenClose;
        row.cLeg1CoverUncover = leg1.cCoverUncover;
        row.cLeg2CoverUncover = leg2.cCoverUncover;
        row.dOrderNumber = order.dOrderNumber;
        row.lPriceDifference = order.lSpreadPrice;
        // The spread's quantity is taken from leg 1 alone; adding leg 2 would count each order
        // twice.
        row.lQuantity = leg1.lQuantities[2];
        SooPut(row.cAccount, SooText(order.cAccountNumber, 10));
        SooPut(row.cParticipant, SooText(order.cParticipant, 12));
        AddRow(row);
    }
    m_nRowsPresent = m_nRows;
    if (m_nRows[0] == 0 && m_nRows[1] == 0) {
        // With nothing listed so far the focus goes to the field to change next. For user type 0
        // that is the account, since SetFieldStates locks its user field.
        const int field = s != nullptr && s->m_nUserType != 0 ? kSooUserField : kSooAccountField;
        if (CWidgetWnd* c = GetControl(field)) c->SetFocus();
    }
    ShowTotals();
}

// Shared by the local lists and the host's answer. The row comes by value because a buy row's
// price is negated here. Exactly 1 means buy; any other value is listed as sell.
void CSpdOutOrdDetails::AddRow(SPD_OUT_ORD_ROW row) {
    const bool buy = row.nBuySell == 1;
    // The price difference is turned round for a buy spread: 150 is formatted as -150 in the buy
    // grid and as 150 in the sell grid.
    if (buy) row.lPriceDifference = -row.lPriceDifference;
    char price[32] = {};
    const int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(SooText(m_Legs[0].cSymbol, sizeof m_Legs[0].cSymbol)) : 2;
    CUtility::FormatPriceField(row.lPriceDifference, price, decimals, 1);
    const size_t side = buy ? 0 : 1;
    CGridCtrl* g = Grid(buy ? kSooBuyGrid : kSooSellGrid);
    if (g == nullptr) return;
    const int r = m_nRows[side];
    // m_nRows holds the next free row. For the first order r is 0 and the blank row from
    // ResetGrids is used; for the second the grid grows to 2 rows, and the new one needs its own
    // height and alignment.
    if (g->GetRowCount() != r + 1) {
        g->SetRowCount(r + 1);
        g->SetRowHeight(r, kSooRowHeight);
        for (int c = 0; c < kSooColumns; ++c) g->SetItemAlign(r, c, kSooColumnTable[c].align);
    }
    // The flags of the leg on the side the column names.
    const char ownOc = buy ? row.cLeg2OpenClose : row.cLeg1OpenClose, ownCu = buy ? row.cLeg2CoverUncover : row.cLeg1CoverUncover;
    // In a buy spread leg 2 buys and leg 1 sells; in a sell spread it is the other way round. With
    // leg 2 at 'O' and 'U' and leg 1 at 'C' and 'U', a buy row shows "BOU" in column 3 and "SCU"
    // in column 4.
    const char otherOc = buy ? row.cLeg1OpenClose : row.cLeg2OpenClose, otherCu = buy ? row.cLeg1CoverUncover : row.cLeg2CoverUncover;
    char text[64];
    g->SetItemText(r, 0, std::to_string(row.lUserId));
    g->SetItemText(r, 1, SooText(row.cAccount, sizeof row.cAccount));
    g->SetItemText(r, 2, SooText(row.cParticipant, sizeof row.cParticipant));
    std::snprintf(text, sizeof text, "B%c%c", ownOc, ownCu);
    g->SetItemText(r, 3, text);
    std::snprintf(text, sizeof text, "S%c%c", otherOc, otherCu);
    g->SetItemText(r, 4, text);
    // The order number is a double; "%.0f" writes its digits in full, without a fraction or an
    // exponent.
    std::snprintf(text, sizeof text, "%.0f", row.dOrderNumber);
    g->SetItemText(r, 5, text);
    g->SetItemText(r, 6, std::to_string(row.lQuantity));
    g->SetItemText(r, 7, price);
    // Adds to what is there, so several packets of one answer build up one total. The callers zero
    // it when a new list begins.
    m_lTotal[side] += row.lQuantity;
    ++m_nRows[side];
}

void CSpdOutOrdDetails::ShowTotals() {
    SetLabelText(kSooTotalBuyLabel, std::to_string(m_lTotal[0]));
    SetLabelText(kSooTotalSellLabel, std::to_string(m_lTotal[1]));
    // Showing the totals also ends a listing, so a message such as "Sending message to host" is
    // removed here.
    SetStatus("");
}

// At most one grid holds a selection: the other is cleared with row -1 first. Buy orders have
// precedence, and with both lists empty neither grid is selected nor focused.
void CSpdOutOrdDetails::SelectFirstRow() {
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    if (buy == nullptr || sell == nullptr) return;
    if (m_nRows[0] > 0) {
        sell->SelectRow(-1, 1, -1, -1);
        buy->SelectRow(0, 1, -1, -1);
        buy->SetFocus();
    } else if (m_nRows[1] > 0) {
        buy->SelectRow(-1, 1, -1, -1);
        sell->SelectRow(0, 1, -1, -1);
        sell->SetFocus();
    } else {
        buy->SelectRow(-1, 1, -1, -1);
        sell->SelectRow(-1, 1, -1, -1);
    }
    buy->Invalidate();
    sell->Invalidate();
}

void CSpdOutOrdDetails::SetStatus(const std::string& text) { SetLabelText(kSooStatusLabel, text); }

void CSpdOutOrdDetails::SetLabelText(int label, const std::string& text) {
    if (CWidgetWnd* l = GetLabel(label)) l->SetWindowText(text);
}

void CSpdOutOrdDetails::SetControlText(int control, const std::string& text) {
    if (CWidgetWnd* c = GetControl(control)) c->SetWindowText(text);
}

std::string CSpdOutOrdDetails::ColumnTip(int column) { return column >= 0 && column < kSooColumns ? kSooColumnTable[column].tip : ""; }

// Picks time and date out of the clock text by position: after leading blanks, characters 0 to 10
// are the date and 15 to 19 the time. "02 Jan 1999    10:15:30" becomes "10:15    02 Jan 1999".
std::string CSpdOutOrdDetails::FormatClockText() {
    std::string clock = SessionExists() ? gApp.m_Clock.GetClockText() : std::string();
    // For a text of blanks find_first_not_of gives npos; the minimum turns that into the full
    // length and the text becomes empty.
    clock.erase(0, std::min(clock.size(), clock.find_first_not_of(' ')));
    // substr throws when its start lies beyond the end, so a short clock text yields no time
    // instead.
    const std::string time = clock.size() > 15 ? clock.substr(15, 5) : std::string();
    return time + "    " + clock.substr(0, std::min<size_t>(11, clock.size()));
}

// ---- listing again, and the host's answer ----

void CSpdOutOrdDetails::OnDefaultAction() {
    // One request at a time: a key while one is out only beeps.
    if (m_bSending || m_bAwaiting) {
        MessageBeep(MB_OK);
        return;
    }
    // The old list is cleared before the account is checked, so a refused entry leaves empty grids
    // and not orders that no longer fit the fields.
    m_lTotal = {0, 0};
    m_nRows = {0, 0};
    SetStatus("");
    ResetGrids();
    SetLabelText(kSooTotalBuyLabel, "");
    SetLabelText(kSooTotalSellLabel, "");
    const std::string account = FieldText(kSooAccountField).substr(0, 10);
    // "CLIENT A/C" is a prompt in the list, not an account: the dealer has to type a number in its
    // place.
    if (account.empty() || account == "CLIENT A/C") {
        SetStatus("Please enter the Account Number");
        if (CWidgetWnd* c = GetControl(kSooAccountField)) c->SetFocus();
        Invalidate();
        return;
    }
    // Another user's orders come from the host and arrive later in OnHostData; the session's own
    // are listed at once.
    if (ReadUserFilter() == 1) {
        SendRequest();
    } else {
        BuildLocalKey();
        FillFromLocalDatabase(1);
        FillFromLocalDatabase(2);
    }
    // After a request there are no rows yet, so this only clears the selections; AddAnswerEntries
    // selects a row when the answer comes.
    SelectFirstRow();
    SetLabelText(kSooListTimeLabel, FormatClockText());
}

// Gives -1 without a session or database, or when the contract is not found; SendRequest puts that
// value into the request as it is.
int32_t CSpdOutOrdDetails::LookupLegToken(const INQUIRY_CONTRACT& leg) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return -1;
    ldb_security_info security{};
    if (gApp.m_pDB->GetSecurityByContract(CPrimaryInquiry::ContractKey(leg), &security, 0) != 0) return -1;
    return security.lToken;
}

bool CSpdOutOrdDetails::SendRequest() {
    const CMarketSession* s = CoSession();
    if (s == nullptr) return false;
    m_bSending = true;
    // Zero initialisation also covers the reserved fields, which are not written below.
    SPREAD_ORDER_DETAILS_REQ request{};
    request.header.nTransactionCode = TC_SPREAD_ORDER_DETAILS_REQ;
    request.header.nMessageLength = static_cast<int16_t>(sizeof request);
    auto* body = reinterpret_cast<uint8_t*>(&request);
    // The body fields are written byte by byte in big-endian order at their offsets, unlike the
    // header, which stays in host order.
    WriteBE16(body + offsetof(SPREAD_ORDER_DETAILS_REQ, nUserType), static_cast<uint16_t>(s->m_nUserType));
    WriteBE32(body + offsetof(SPREAD_ORDER_DETAILS_REQ, lLeg1Token), static_cast<uint32_t>(LookupLegToken(m_Legs[0])));
    WriteBE32(body + offsetof(SPREAD_ORDER_DETAILS_REQ, lLeg2Token), static_cast<uint32_t>(LookupLegToken(m_Legs[1])));
    std::string member = m_Filter.member;
    // Pads or cuts to exactly 5 characters: "AB" becomes "AB" and three blanks.
    member.resize(5, ' ');
    std::memcpy(request.cMemberId, member.data(), 5);
    request.cMemberId[5] = '\0';
    WriteBE16(body + offsetof(SPREAD_ORDER_DETAILS_REQ, nBranchId), static_cast<uint16_t>(std::atoi(m_Filter.branch.c_str())));
    WriteBE32(body + offsetof(SPREAD_ORDER_DETAILS_REQ, lUserId), static_cast<uint32_t>(std::atol(m_Filter.user.c_str())));
    // The account's leading number (none for "ALL", "PRO" and "ALL CLIENTS").
    WriteBE16(body + offsetof(SPREAD_ORDER_DETAILS_REQ, nAccountNumber), static_cast<uint16_t>(std::atol(m_Filter.account.c_str())));
    // "PRO" goes out as the member id it stands for; other accounts go as they stand in the
    // filter. The ten bytes are filled with blanks and have no terminator.
    std::string account = m_Filter.account == "PRO" ? m_Filter.resolvedAccount : m_Filter.account;
    account.resize(10, ' ');
    std::memcpy(request.cAccount, account.data(), 10);
    m_nExpectedCode = TC_SPREAD_ORDER_DETAILS_RESP;
    if (!gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kSooCoMarket), WM_SEND_TO_HOST, 0, &request,
                                     static_cast<WORD>(sizeof request))) {
        SetStatus("PostInternalMessage to host Fails. Please try again.");
        // Without this a failed post would block further requests, since OnDefaultAction refuses
        // while m_bSending is set.
        m_bSending = false;
        return false;
    }
    // Set only after the post succeeded, so that AbandonRequest does not count an answer that will
    // not come.
    m_bAwaiting = true;
    m_nPackets = 0;
    SetStatus("Sending message to host. Please Wait.");
    return true;
}

// Takes one packet of the host's answer; an answer may come in several. The length is in the high
// word of wParam, and lParam is the message to lock. Once the lock has been tried, each way out
// releases the message; a new return must do so too.
LRESULT CSpdOutOrdDetails::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 1;
    const void* data = nullptr;
    const size_t length = HIWORD(wParam);
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < kHostHeaderLength) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const auto* m = static_cast<const uint8_t*>(data);
    HOST_MSG_HEADER header{};
    std::memcpy(&header, m, sizeof header);
    namespace a = spread_details_answer;
    // Tested before the normal path because a late packet carries the same transaction code as the
    // answer now wanted. If the window was reopened with one request out, that request's packets
    // are dropped up to its last one, and only then are packets listed.
    if (header.nTransactionCode == TC_SPREAD_ORDER_DETAILS_RESP && m_Abandoned.Owed() > 0) {
        // A packet of a request given up on; its last one settles that request.
        const bool ends = header.nErrorCode != 0 || length < a::kFirstEntry || ReadBE16(m + a::kEntryCount) == 0 ||
                          ReadBE16(m + a::kLastPacket) == 1;
        if (ends) m_Abandoned.TakeStale();
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    // While an answer is awaited only that answer is taken; anything else leaves the wait as it was.
    if (!m_bAwaiting || m_nExpectedCode == 0 || header.nTransactionCode != m_nExpectedCode) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    if (header.nErrorCode != 0) {
        m_nErrorReason = length >= a::kReason + 2 ? static_cast<int16_t>(ReadBE16(m + a::kReason)) : 0;
        // Read within its 128 bytes and within what arrived, whether or not it ends in a NUL.
        const size_t room = length > a::kErrorText ? std::min(length - a::kErrorText, a::kErrorTextLength) : 0;
        m_strErrorText = room > 0 ? SooText(reinterpret_cast<const char*>(m + a::kErrorText), room) : std::string();
        SetLabelText(kSooTotalBuyLabel, "");
        SetLabelText(kSooTotalSellLabel, "");
        SetStatus(m_strErrorText);
        // An error ends the wait even if packets came before it; their rows stay in the grids
        // while the totals are blanked.
        m_bAwaiting = false;
    } else {
        // A packet too short for the count and the last-packet mark is treated as empty and last,
        // so the wait still ends.
        const int16_t count = length >= a::kFirstEntry ? static_cast<int16_t>(ReadBE16(m + a::kEntryCount)) : 0;
        m_nLastPacket = length >= a::kFirstEntry ? static_cast<int16_t>(ReadBE16(m + a::kLastPacket)) : 1;
        if (count != 0) {
            AddAnswerEntries(m, length);
            ++m_nPackets;
        } else {
            // An empty first packet means no orders, so the totals are zero. An empty one after
            // others merely closes the list, and the totals gathered so far are shown.
            if (m_nPackets == 0) m_lTotal = {0, 0};
            ShowTotals();
            m_nLastPacket = 1;
        }
        // The answer ends with its last packet, or with an empty one.
        if (m_nLastPacket == 1) m_bAwaiting = false;
    }
    // Cleared at the first accepted packet; until the last one m_bAwaiting still keeps a second
    // request from starting.
    m_bSending = false;
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CSpdOutOrdDetails::AddAnswerEntries(const uint8_t* packet, size_t length) {
    namespace a = spread_details_answer;
    const size_t stated = ReadBE16(packet + a::kEntryCount);
    // No more entries than the bytes hold, whatever the count says.
    const size_t held = length > a::kFirstEntry ? (length - a::kFirstEntry) / sizeof(SPREAD_ORDER_DETAILS_ENTRY) : 0;
    if (stated > held)
        CUtility::LogApplicationError("Spread outstanding orders answer: " + std::to_string(stated) + " entries stated, " +
                                      std::to_string(held) + " received");
    const size_t count = std::min(stated, held);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = packet + a::kFirstEntry + i * sizeof(SPREAD_ORDER_DETAILS_ENTRY);
        SPD_OUT_ORD_ROW row{};
        row.lUserId = static_cast<int32_t>(ReadBE32(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, lUserId)));
        row.nBuySell = static_cast<int16_t>(ReadBE16(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, nBuySell)));
        row.cLeg1OpenClose = static_cast<char>(e[offsetof(SPREAD_ORDER_DETAILS_ENTRY, cLeg1OpenClose)]);
        row.cLeg2OpenClose = static_cast<char>(e[offsetof(SPREAD_ORDER_DETAILS_ENTRY, cLeg2OpenClose)]);
        // The answer has no cover or uncover flag, so both legs are shown with 'U'.
        row.cLeg1CoverUncover = 'U';
        row.cLeg2CoverUncover = 'U';
        // The order number travels as the bit pattern of a double in big-endian order. The bytes
        // are put in order as an integer and the bits copied over; assigning the integer would
        // convert its value instead.
        const uint64_t bits = ReadBE64(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, dOrderNumber));
        std::memcpy(&row.dOrderNumber, &bits, sizeof row.dOrderNumber);
        row.lPriceDifference = static_cast<int32_t>(ReadBE32(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, lPriceDifference)));
        row.lQuantity = static_cast<int32_t>(ReadBE32(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, lQuantity)));
        SooPut(row.cAccount, SooText(reinterpret_cast<const char*>(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, cAccount)), 10));
        SooPut(row.cParticipant, SooText(reinterpret_cast<const char*>(e + offsetof(SPREAD_ORDER_DETAILS_ENTRY, cParticipant)), 12));
        // Appends behind the rows of earlier packets, since m_nRows is not reset between them.
        AddRow(row);
    }
    m_nRowsPresent = m_nRows;
    CGridCtrl* buy = Grid(kSooBuyGrid);
    CGridCtrl* sell = Grid(kSooSellGrid);
    // After a host answer the sell list is selected first and the buy list only when there are no
    // sell orders. This runs for each packet with entries.
    if (m_nRows[1] > 0) {
        buy->SelectRow(-1, 1, -1, -1);
        sell->SelectRow(0, 1, -1, -1);
        sell->SetFocus();
    } else if (m_nRows[0] > 0) {
        sell->SelectRow(-1, 1, -1, -1);
        buy->SelectRow(0, 1, -1, -1);
        buy->SetFocus();
    } else if (CWidgetWnd* user = GetControl(kSooUserField)) {
        user->SetFocus();
    }
    // OnHostData sets m_nLastPacket before this call. Until the last packet the totals stay blank
    // and the waiting message remains.
    if (m_nLastPacket == 1) ShowTotals();
}

// ---- the frame ----

void CSpdOutOrdDetails::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    const int top = static_cast<int>(95.0f * y);
    LAYOUT_BLOCK& layout = frame->Layout();
    // The sides are placed by the screen's width: a fixed 700 put the sell side past the edge.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    // The top follows the vertical factor but the height does not: at a factor of 1 the window
    // spans 95 to 270. Equal minimum and maximum widths below fix the width, while the height may
    // grow from 175 to 203.
    layout.rcWindow = RECT{0, top, width, top + 175};
    layout.nMinTrackWidth = width;
    layout.nMinTrackHeight = 175;
    layout.nMaxTrackWidth = width;
    layout.nMaxTrackHeight = 203;
    layout.cMoveRule = 2;
    layout.cSizingRule = 0;
    layout.cZOrderLevel = 20;
    layout.cVisibility = 0;
    layout.cTabState = 2;
    layout.cViewFlag = 0;
    layout.cCaptionState = 1;
    layout.cMaxTitle = 60;
    layout.cSelectedTab = 0;
    frame->SetWindowText("Spd Outstanding Orders Details");
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 20);
}

int CSpdOutOrdDetails::GetNumericId() {
    // Counts on from 31000 by the number of windows of this type: 31001 when there is one, 31000
    // without a session.
    return 31000 + (SessionExists() ? gApp.GetWindowCount(WT_SPREAD_OUTSTANDING_DETAILS) : 0);
}

LRESULT CSpdOutOrdDetails::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Posted by the helper after SetLegs, so the window opens with the new legs already stored.
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_COLOURS_CHANGED: ApplyColours(); return 1;
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_ORDER_ROW_CHANGED: return OnOrderRowChanged(wParam, lParam);
    case WM_SPREAD_OUTSTANDING_ACTION: OnSpreadOrderCommand(static_cast<int16_t>(wParam)); return 1;
    case WM_CLIENT_DETAILS_CLOSED: OnClientDetailsClosed(wParam, lParam); return 1;
    case WM_COMMAND:
        // A zero lParam marks a command from a menu or an accelerator. Notifications from controls
        // carry a window handle there and go on to the base class, as do menu commands this window
        // does not know.
        if (lParam == 0 && IsMenuCommand(LOWORD(wParam))) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}
