/*
 * Moves blocks of colours between the open windows, the per-kind tables of a scheme object and the
 * built-in defaults, and builds display names for windows and colour items. The constructor runs
 * the survey first; its highest kind and visible counts bound the later loops. ColourWindowBlock
 * hands out a live block after checking thread and size, and COLOR_TABLES::Block hands out a table
 * block after checking the index. Capture and apply use both and quietly skip a pair with one side
 * missing. Apply writes the blocks first and posts the change messages afterwards.
 */
#include "config/colorscheme.h"

#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"

namespace {

using H = ColourHolder;

// Each kind with a block: its size, who holds it, and the items the appearance page names (the
// page offers kinds 0, 12 and 47 none).
constexpr SCHEME_KIND kSchemeKinds[] = {
    {0, 1, H::kFrame, 0, 0},
    {1, 2, H::kWindow, 61359, 2},
    {2, 3, H::kWindow, 61361, 3},
    {3, 3, H::kWindow, 61361, 3},
    {4, 2, H::kWindow, 61421, 2},
    {5, 8, H::kWindow, 61372, 8},
    {6, 8, H::kWindow, 61364, 8},
    {7, 11, H::kMarketWatch, 61348, 11},
    {8, 4, H::kWindowOrSession, 61399, 4},
    {9, 4, H::kWindow, 61429, 4},
    {10, 3, H::kWindow, 61417, 3},
    {11, 3, H::kWindowOrSession, 61424, 3},
    {12, 8, H::kSessionOnly, 0, 0},
    {13, 5, H::kWindow, 61406, 5},
    {20, 8, H::kWindow, 65157, 8},
    {21, 4, H::kWindow, 65142, 4},
    {22, 6, H::kWindow, 65168, 6},
    {28, 4, H::kWindow, 65142, 4},
    {30, 7, H::kWindowOrSession, 65142, 2},
    {31, 2, H::kWindowOrSession, 65142, 2},
    {33, 4, H::kWindow, 61429, 4},
    {37, 4, H::kWindowOrSession, 65142, 4},
    {39, 3, H::kWindowOrSession, 65176, 3},
    {40, 4, H::kWindowOrSession, 65142, 4},
    {41, 4, H::kWindowOrSession, 65142, 4},
    {47, 4, H::kSessionOnly, 0, 0},
    {68, 8, H::kWindow, 65331, 8},
    {73, 11, H::kWindow, 65366, 11},
    {74, 8, H::kWindow, 61372, 8},
    {77, 12, H::kWindow, 65402, 8},
};

// Built-in colours. A slot marked kNone keeps its value; the system colours are read when the
// defaults are written.
constexpr int64_t kNone = -1;
// The markers are negative, so they cannot collide with a colour: COLORREF is an unsigned 32-bit
// value, and the table holds its entries as int64_t.
constexpr int64_t kSysHighlight = -2;
constexpr int64_t kSysHighlightText = -3;

// The defaults of one kind, slot by slot from slot 0. The two flags choose the destinations
// separately: kind 12 is written to the session copy alone, kind 7 to windows alone, kind 8 to
// both.
struct DEFAULTS {
    int kind;
    bool window;   // written into open windows
    bool session;  // written into the session copy
    std::vector<int64_t> values;
};

// Built on the first call and shared afterwards. A COLORREF is laid out 0x00BBGGRR, so 0x0000FF is
// red and 0xFF0000 is blue. Kind 77 has no entry, so WriteDefaults leaves its slots as they are.
const std::vector<DEFAULTS>& DefaultTable() {
    static const std::vector<DEFAULTS> table = {
        {1, true, false, {0x8FA4A5, 0xFFFFFF}},
        {2, true, false, {0x800000, 0x00FFFF, 0x40FF00}},
        {3, true, false, {0x800000, 0x00FFFF, 0x40FF00}},
        {4, true, false, {0x000000, 0x6492FF}},
        {5, true, false, {0x009664, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF}},
        {6, true, false, {0x3264C8, 0x64FFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF}},
        {7, true, false,
         {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0xF000F0, kSysHighlight, kSysHighlightText,
          0x00FF00, kSysHighlight}},
        {8, true, true, {0x640000, 0xFFFFFF, 0xFFFFCD, 0x000000}},
        {9, true, false, {0x009664, 0x000000, 0x64FFFF, 0x000000}},
        {10, true, false, {0xFF0000, 0xFFFFFF, 0xFFFFFF}},
        {11, true, true, {0xE1E1E1, 0xFF0000, 0x000000}},
        {12, false, true, {0x9B0096, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF}},
        {13, true, false, {0x000000, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}},
        {20, true, false, {0x980606, 0xFFFFFF, 0x042DB2, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0x0000FF}},
        {21, true, false, {0xE1E116, 0x000000, 0xFFFFFF, 0x0000FF}},
        {22, true, false, {0x980606, 0xFFFFFF, 0x042DB2, 0xFFFFFF, 0xFFFFFF, 0x0000FF}},
        {28, true, false, {0x5A6E8C, 0xFFFFFF, 0x64FFFF, 0x000000}},
        {30, true, true, {0x009664, 0x000000, kNone, kNone, kNone, kNone, kNone}},
        {31, false, true, {0x640000, 0xFFFFFF}},
        {33, true, false, {0x6E6E32, 0xFFFFFF, 0x64FFFF, 0x000000}},
        {37, false, true, {0x009664, 0x000000, 0x64FFFF, 0x000000}},
        {39, false, true, {0x009664, 0x000000, 0x64FFFF}},
        {40, true, true, {0xD3A4F4, 0x000000, 0xFFFFFF, 0x000000}},
        {41, true, true, {0x04B2B0, 0x000000, 0xFFFFFF, 0x000000}},
        {47, false, true, {0x009664, 0x000000, 0x64FFFF, 0x000000}},
        {68, true, false, {0x00A4A4, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF}},
        {73, true, false,
         {0x009664, 0xFFFFFF, 0x000000, 0x64FFFF, 0x000000, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF,
          0xFFFFFF}},
        {74, true, false, {0x009664, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF}},
    };
    return table;
}

// Kinds whose blocks capture and apply copy between the windows and the tables.
bool IsCopiedKind(int kind) {
    // Kinds 12 and 47 yield false because the session alone holds their blocks. Kind 0 also yields
    // false; capture and apply admit it by a test of their own.
    if (kind >= 1 && kind <= 11) return true;
    switch (kind) {
    case 13: case 20: case 21: case 22: case 28: case 30: case 31: case 33: case 37: case 39: case 40: case 41:
    case 68: case 73: case 74: case 77:
        return true;
    default: return false;
    }
}

// A null pointer also gives false, since dynamic_cast of null is null.
bool IsView(CWnd* wnd) { return dynamic_cast<CMDIChildView*>(wnd) != nullptr; }

bool IsListed(int kind, int slot) { return gApp.GetWindowListed(kind, slot) != 0; }

// Visible, or a pane of a frame that shows its panes on tabs.
bool CountsVisible(CWnd* wnd) {
    // Windows reports a window as not visible while any of its parents is hidden, so a pane on a
    // tab that is not in front would fail this test alone; the tab control check below counts it
    // as well.
    if (::IsWindowVisible(wnd->GetSafeHwnd())) return true;
    auto* view = dynamic_cast<CMDIChildView*>(wnd);
    return view != nullptr && view->GetFrame() != nullptr && view->GetFrame()->GetTabControl() != nullptr;
}

// The size is the caller's duty: it must fit both blocks. ColourWindowBlock checks it against the
// kind's slot count, which is why callers take the size from there.
void CopyBlock(COLORREF* to, const COLORREF* from, size_t bytes) {
    if (to != from) std::memmove(to, from, bytes);
}

}  // namespace

// Kind 101 is not in the table and yields null; ColourWindowBlock maps it to kind 0 before asking.
const SCHEME_KIND* FindSchemeKind(int kind) {
    for (const SCHEME_KIND& k : kSchemeKinds)
        if (k.nKind == kind) return &k;
    return nullptr;
}

// The string ids of a kind run on from its first one: kind 2 starts at 61361 with 3 items, so its
// names are 61361, 61362 and 61363. A kind may name fewer slots than its block has, as kind 30
// does with 2 of 7.
std::vector<std::string> SchemeItemNames(int kind) {
    std::vector<std::string> names;
    const SCHEME_KIND* info = FindSchemeKind(kind);
    if (info == nullptr) return names;
    for (int i = 0; i < info->nItems; ++i) names.push_back(LoadString(static_cast<UINT>(info->nFirstItemId + i)));
    return names;
}

bool IsSafeSchemeName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    if (name.empty() || name.size() > 200 || name == "." || name.find("..") != std::string::npos) return false;
    // The byte is unsigned so that characters above 0x7F do not turn negative and fail as control
    // characters. The test for control characters must come first: strchr given a zero byte would
    // match the terminator of its own list.
    for (unsigned char ch : name) {
        if (ch < 0x20 || std::strchr("\\/:*?\"<>|", ch) != nullptr) return false;
    }
    return true;
}

// The snapshot is taken first so that the owning thread is known before the window object is
// fetched. Callers must expect null for a closed slot, for a window of another thread and when no
// session exists.
CWnd* ColourWindow(int kind, int slot) {
    WINDOW_SNAPSHOT window;
    if (!SessionExists() || !gApp.SnapshotWindow(kind, slot, &window)) return nullptr;
    if (window.nThreadId != GetCurrentThreadId()) return nullptr;
    return gApp.GetWindow(kind, slot);
}

// Kind 101 is the frame's second colour: the window and the size entry are looked up as kind 0,
// but the window is asked for the block of 101 itself. The size must match exactly, for example 3
// slots of 4 bytes, 12, for kind 2. The caller's size is left untouched when null is returned.
COLORREF* ColourWindowBlock(int kind, int slot, size_t* bytes) {
    const SCHEME_KIND* info = FindSchemeKind(kind == 101 ? 0 : kind);
    auto* owner = dynamic_cast<IColourBlockWindow*>(ColourWindow(kind == 101 ? 0 : kind, slot));
    if (info == nullptr || owner == nullptr) return nullptr;
    size_t size = 0;
    COLORREF* block = owner->GetColourBlock(kind, &size);
    if (block == nullptr || size != static_cast<size_t>(info->nSlots) * sizeof(COLORREF)) return nullptr;
    if (bytes) *bytes = size;
    return block;
}

// ---- the tables ----

namespace {

// The pointer leads into the vector's own storage, so it must not be kept across a call that grows
// or reassigns the table.
template <typename Block>
COLORREF* TableBlock(std::vector<Block>& table, int index, size_t* bytes) {
    if (index < 0 || index >= static_cast<int>(table.size())) return nullptr;
    if (bytes) *bytes = sizeof(Block);
    return table[static_cast<size_t>(index)].c;
}

}  // namespace

COLORREF* COLOR_TABLES::Block(int kind, int index, size_t* bytes) {
    switch (kind) {
    case 0:
    case 101:
        // The frame has a single colour under each of these two kinds, so just index 0 exists.
        if (index != 0) return nullptr;
        if (bytes) *bytes = sizeof(COLORREF);
        return kind == 0 ? &crFrame : &crFrameSecond;
    case 1: return TableBlock(arrLogon, index, bytes);
    case 2: return TableBlock(arrCmTicker, index, bytes);
    case 3: return TableBlock(arrFoTicker, index, bytes);
    case 4: return TableBlock(arrMessage, index, bytes);
    case 5: return TableBlock(arrMbp, index, bytes);
    case 6: return TableBlock(arrAssetWindow, index, bytes);
    case 7: return TableBlock(arrMarketWatch, index, bytes);
    case 8: return TableBlock(arrSpreadMbp, index, bytes);
    case 9: return TableBlock(arrCommonInquiry, index, bytes);
    case 10: return TableBlock(arrFullMessage, index, bytes);
    case 11: return TableBlock(arrMarketInquiry, index, bytes);
    case 12: return TableBlock(arrMbo, index, bytes);
    case 13: return TableBlock(arrIndexGraph, index, bytes);
    case 20: return TableBlock(arrOrder, index, bytes);
    case 21: return TableBlock(arrMultiLegOrder, index, bytes);
    case 22: return TableBlock(arrTrade, index, bytes);
    case 28: return TableBlock(arrOutstandingOrders, index, bytes);
    case 30: return TableBlock(arrSnapQuote, index, bytes);
    case 31: return TableBlock(arrSpreadOutstanding, index, bytes);
    case 33: return TableBlock(arrPreviousTrades, index, bytes);
    case 37: return TableBlock(arrActivityLogInquiry, index, bytes);
    case 39: return TableBlock(arrSpreadActivityLog, index, bytes);
    case 40: return TableBlock(arrOrderStatus, index, bytes);
    case 41: return TableBlock(arrSpreadOrderStatus, index, bytes);
    case 47: return TableBlock(arrAuctionInquiry, index, bytes);
    case 68: return TableBlock(arrAssetMbp, index, bytes);
    case 73: return TableBlock(arrMba, index, bytes);
    case 74: return TableBlock(arrTBillMbp, index, bytes);
    case 77: return TableBlock(arrOptionChain, index, bytes);
    default: return nullptr;
    }
}

// Counts upwards until Block refuses an index, so it relies on Block returning null past the end
// of each table. Kind 0 gives 1, as index 1 is refused; an unknown kind gives 0.
int COLOR_TABLES::Count(int kind) {
    int n = 0;
    while (Block(kind, n, nullptr) != nullptr) ++n;
    return n;
}

// ---- the object ----

CColorScheme::CColorScheme() {
    // The survey has to run before the market watch table is sized, because the visible count
    // comes from it.
    CollectOpenWindows();
    m_bEdited = 0;
    m_bLoadFailed = 0;
    m_bChangedOnly = 0;
    m_bNameGiven = 0;
    // The survey's list ends at the highest kind found, so reading the market watch entry without
    // this test could run past its end.
    const int visible = m_Windows.m_nHighestKind >= WT_MARKET_WATCH
                            ? m_Windows.m_arrKinds[static_cast<size_t>(WT_MARKET_WATCH)].nVisible
                            : 0;
    m_Tables.arrMarketWatch.assign(static_cast<size_t>(visible), COLOR_MKTWATCH{});
    for (EDITED_WINDOWS& e : m_EditList) e = EDITED_WINDOWS{};
}

CColorScheme::~CColorScheme() = default;

// ---- survey ----

void CColorScheme::CollectOpenWindows() {
    m_Windows.m_nKindCount = 0;
    m_Windows.m_nHighestKind = 0;
    for (int k = 0; k < kWindowTypeCount; ++k) {
        // Slot 0 stands for the whole kind: a kind whose slot 0 has no window or is not listed
        // does not raise the highest kind.
        if (gApp.GetSlotCount(k) > 0 && gApp.GetWindowHandle(k, 0) != nullptr && IsListed(k, 0)) {
            ++m_Windows.m_nKindCount;
            m_Windows.m_nHighestKind = k;
        }
    }
    // Resizing keeps the entries that remain, with their name ids. SetWindowKindNames must
    // therefore run before a survey that is to produce readable names; on a fresh object the ids
    // are still 0 and the kind's part of the name is empty.
    m_Windows.m_arrKinds.resize(static_cast<size_t>(m_Windows.m_nHighestKind) + 1);
    for (int k = 0; k <= m_Windows.m_nHighestKind; ++k) {
        WINDOWS_CREATED& entry = m_Windows.m_arrKinds[static_cast<size_t>(k)];
        entry.nVisible = 0;
        CWnd* first = ColourWindow(k, 0);
        if (first == nullptr || !IsView(first) || !IsListed(k, 0)) continue;
        const int slotCount = gApp.GetSlotCount(k);
        // Sized for all slots but filled from the front: with windows visible in slots 0 and 2 of
        // 3, the result is {0, 2, 0} and nVisible is 2. Entries from nVisible on are padding, not
        // window 0.
        entry.arrNumbers.assign(static_cast<size_t>(slotCount), 0);
        for (int j = 0; j < slotCount; ++j) {
            CWnd* wnd = ColourWindow(k, j);
            if (wnd != nullptr && CountsVisible(wnd)) entry.arrNumbers[static_cast<size_t>(entry.nVisible++)] = j;
        }
    }
    BuildWindowNames();
}

void CColorScheme::BuildWindowNames() {
    for (int k = 0; k <= m_Windows.m_nHighestKind; ++k) {
        WINDOWS_CREATED& entry = m_Windows.m_arrKinds[static_cast<size_t>(k)];
        CWnd* first = ColourWindow(k, 0);
        // The two graph kinds are let through even when their window is not a view. The survey
        // leaves such a kind at zero visible windows, so its name goes to entry 0 below.
        if (first == nullptr || !(IsView(first) || k == WT_INDEX_GRAPH || k == WT_ZCYC_GRAPH) || !IsListed(k, 0))
            continue;
        entry.arrNames.assign(static_cast<size_t>(gApp.GetSlotCount(k)), std::string());
        const std::string name = entry.nNameId != 0 ? LoadString(static_cast<UINT>(entry.nNameId)) : "";
        if (entry.nVisible == 0) {
            entry.arrNames[0] = name;
            continue;
        }
        // The visible windows by their own numbers (a closed one leaves a gap), each named from
        // its own caption only.
        for (int n = 0; n < entry.nVisible && n < static_cast<int>(entry.arrNumbers.size()); ++n) {
            const int j = entry.arrNumbers[static_cast<size_t>(n)];
            if (j < 0 || j >= static_cast<int>(entry.arrNames.size())) continue;
            // Declared inside the loop because GetWindowCaption leaves the string alone for a
            // window without tabs; a string shared between turns would pass one window's caption
            // on to the next.
            std::string caption;
            const int r = GetWindowCaption(static_cast<int16_t>(k), static_cast<int16_t>(j), caption);
            // A sole window without a caption of its own needs no number and gets the bare kind
            // name.
            if (entry.nVisible == 1 && !(ColourWindow(k, j) != nullptr && r == 1)) {
                entry.arrNames[static_cast<size_t>(j)] = name;
            } else if (r == 1) {
                // A blank between them: "MW1Market Watch" read as one word.
                entry.arrNames[static_cast<size_t>(j)] = caption + " " + name;
            } else if (entry.nVisible > 1) {
                // Several windows without captions are told apart by slot number counted from 1:
                // slot 2 yields the kind name followed by "- 3".
                entry.arrNames[static_cast<size_t>(j)] = name + "- " + std::to_string(j + 1);
            }
        }
    }
}

int CColorScheme::GetWindowCaption(int16_t kind, int16_t number, std::string& caption) {
    if (kind == 0) return 0;
    CWnd* wnd = ColourWindow(kind, number);
    if (wnd == nullptr) return 0;
    auto* view = dynamic_cast<CMDIChildView*>(wnd);
    // A title is read just for a pane in a tabbed frame. For other windows the caller's text stays
    // and decides the result, so pass an empty string to learn about the window itself.
    if (view != nullptr && view->GetFrame() != nullptr && view->GetFrame()->GetTabControl() != nullptr)
        caption = view->GetTitle();
    return !caption.empty() && caption != " " ? 1 : 0;
}

void CColorScheme::SetWindowKindNames() {
    // The page asks for names up to the option chain's kind, whatever the last survey reached.
    if (m_Windows.m_arrKinds.size() <= static_cast<size_t>(WT_OPTION_CHAIN))
        m_Windows.m_arrKinds.resize(static_cast<size_t>(WT_OPTION_CHAIN) + 1);
    // Kinds 0 to 13 have consecutive string ids, so kind 7 gets 61341; the later kinds follow no
    // such pattern and are listed in pairs.
    for (int k = 0; k <= 13; ++k) m_Windows.m_arrKinds[static_cast<size_t>(k)].nNameId = 61334 + k;
    static constexpr int kIds[][2] = {{20, 65126}, {21, 65136}, {22, 65127}, {30, 65137}, {28, 65128},
                                      {29, 65129}, {40, 65130}, {33, 65132}, {34, 65133}, {41, 65131},
                                      {37, 65134}, {38, 65135}, {31, 65138}, {47, 65192}, {48, 65193},
                                      {39, 65141}, {68, 65330}, {73, 65365}, {74, 65393}, {77, 65401}};
    // The kinds in the list index the vector directly, so the resize above must cover the largest
    // of them, 77.
    for (const auto& id : kIds) m_Windows.m_arrKinds[static_cast<size_t>(id[0])].nNameId = id[1];
}

// ---- copies ----

int CColorScheme::CaptureWindowColours() {
    for (int k = 0; k <= m_Windows.m_nHighestKind; ++k) {
        if (k != 0 && !IsCopiedKind(k)) continue;
        for (int w = 0; w < gApp.GetSlotCount(k); ++w) {
            size_t bytes = 0;
            const COLORREF* from = ColourWindowBlock(k, w, &bytes);
            // A table may hold fewer blocks than the kind has slots. Kind 8 has one block by
            // default, so a window in slot 1 gets null here and is passed over.
            COLORREF* to = m_Tables.Block(k, w, nullptr);
            if (from != nullptr && to != nullptr) CopyBlock(to, from, bytes);
        }
    }
    return 1;
}

int CColorScheme::ApplyTablesToWindows() {
    int counts[kWindowTypeCount] = {};
    // The counts are copied because the message loop lowers the originals while it walks the
    // numbers. The clamp keeps that walk within the five numbers an entry can hold.
    for (int k = 0; k < kWindowTypeCount; ++k) counts[k] = std::clamp(m_EditList[k].count, 0, 5);
    for (int k = 0; k <= m_Windows.m_nHighestKind; ++k) {
        if (k != 0 && !IsCopiedKind(k)) continue;
        for (int w = 0; w < gApp.GetSlotCount(k); ++w) {
            size_t bytes = 0;
            COLORREF* to = ColourWindowBlock(k, w, &bytes);
            const COLORREF* from = m_Tables.Block(k, w, nullptr);
            if (from != nullptr && to != nullptr) CopyBlock(to, from, bytes);
        }
    }
    // A separate pass, so that all blocks are in place before the first window is told to use
    // them.
    for (int k = 0; k <= m_Windows.m_nHighestKind; ++k) {
        // This flag narrows the messages, not the copying: the pass above has already written the
        // blocks of unedited windows too.
        if (m_bChangedOnly) {
            for (int i = 0; i < counts[k]; ++i) {
                const int number = m_EditList[k].numbers[i];
                if (gApp.GetWindowHandle(k, number) == nullptr) continue;
                gApp.PostToWindow(k, number, WM_COLOURS_CHANGED, 0, 0);
                --m_EditList[k].count;
            }
        } else {
            for (int w = 0; w < gApp.GetSlotCount(k); ++w)
                if (gApp.GetWindowHandle(k, w) != nullptr) gApp.PostToWindow(k, w, WM_COLOURS_CHANGED, 0, 0);
        }
    }
    m_bEdited = 0;
    return 1;
}

void CColorScheme::WriteDefaults(int kind, bool session, COLORREF* block, size_t bytes) {
    // SetDefaultSessionColours passes on what the session returns without a check and relies on
    // this test.
    if (block == nullptr) return;
    for (const DEFAULTS& d : DefaultTable()) {
        if (d.kind != kind || !(session ? d.session : d.window)) continue;
        // Takes the shorter of the two lengths, so neither the block nor the list is overrun; a
        // size of 0 writes nothing.
        const size_t valueCount = std::min(d.values.size(), bytes / sizeof(COLORREF));
        for (size_t s = 0; s < valueCount; ++s) {
            const int64_t v = d.values[s];
            // For kind 30 this leaves slots 2 to 6 as they were and sets slots 0 and 1.
            if (v == kNone) continue;
            if (v == kSysHighlight) block[s] = GetSysColor(COLOR_HIGHLIGHT);
            else if (v == kSysHighlightText) block[s] = GetSysColor(COLOR_HIGHLIGHTTEXT);
            else block[s] = static_cast<COLORREF>(v);
        }
        return;
    }
}

void CColorScheme::ApplyDefaultColours() {
    for (int kind : {0, 101}) {
        if (COLORREF* frame = ColourWindowBlock(kind, 0, nullptr)) *frame = 0;
    }
    // These are the kinds whose default entry is marked for windows. A kind newly marked so in
    // DefaultTable must be added here too, or its windows keep their colours.
    static constexpr int kOrder[] = {4, 5, 68, 74, 73, 1, 11, 2, 3, 6, 10, 9, 8, 13, 7, 20, 21, 22, 30, 28, 40, 41, 33};
    for (int kind : kOrder) {
        for (int w = 0; w < gApp.GetSlotCount(kind); ++w) {
            size_t bytes = 0;
            COLORREF* block = ColourWindowBlock(kind, w, &bytes);
            if (block == nullptr) continue;
            WriteDefaults(kind, false, block, bytes);
            // SendMessage returns after the index window has handled the change. For the other
            // kinds this method writes the block and sends nothing.
            if (kind == WT_INDEX_WINDOW) {
                if (CWnd* wnd = ColourWindow(kind, w)) wnd->SendMessage(WM_COLOURS_CHANGED, 0, 0);
            }
        }
    }
}

void CColorScheme::SetDefaultSessionColours() {
    // Matches the entries marked for the session in DefaultTable; a kind missing from either place
    // is not reset. The first block of each kind is the one written.
    for (int kind : {12, 11, 8, 30, 40, 41, 47, 37, 39, 31}) {
        size_t bytes = 0;
        COLORREF* block = gApp.m_ColourArrays.FirstBlock(kind, &bytes);
        WriteDefaults(kind, true, block, bytes);
    }
}

void CColorScheme::SetDefaultMarketWatchColours() {
    // Touches the scheme's table and not the windows; ApplyTablesToWindows carries the colours
    // over. With 3 entries in the table 3 are written, with 7 the first 5.
    const size_t n = std::min<size_t>(5, m_Tables.arrMarketWatch.size());
    for (size_t i = 0; i < n; ++i)
        WriteDefaults(WT_MARKET_WATCH, false, m_Tables.arrMarketWatch[i].c, sizeof(COLOR_MKTWATCH));
}

// ---- market watches ----

int32_t CColorScheme::FindMarketWatch(int32_t pane) {
    if (m_Windows.m_nHighestKind < WT_MARKET_WATCH) return -1;
    const int visible = m_Windows.m_arrKinds[static_cast<size_t>(WT_MARKET_WATCH)].nVisible;
    for (int i = 0; i < visible; ++i) {
        auto* watch = dynamic_cast<IColourBlockWindow*>(ColourWindow(WT_MARKET_WATCH, i));
        if (watch != nullptr && watch->GetMarketWatchNumber() == pane) return i;
    }
    return -1;
}

// A result of 1 does not mean a file was read: it is also returned when there is no market watch
// to load for. The file is searched by the market watch's own number, not by its slot.
int32_t CColorScheme::LoadSchemeForLastMarketWatch(int32_t kind) {
    if (m_Windows.m_nHighestKind < WT_MARKET_WATCH) return 1;
    const int visible = m_Windows.m_arrKinds[static_cast<size_t>(WT_MARKET_WATCH)].nVisible;
    if (visible <= 0) return 1;
    auto* watch = dynamic_cast<IColourBlockWindow*>(ColourWindow(WT_MARKET_WATCH, visible - 1));
    if (watch == nullptr) return 1;
    return LoadSchemeFile(kind, watch->GetMarketWatchNumber());
}
