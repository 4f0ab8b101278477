// The market-watch list of the session object and small window-table queries.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/utility.h"
#include "platform/messages.h"
#include "session/appsession.h"

// Keeps the session's market-watch list: five entries, each a number and a value, with the name at
// the same index of a second array. Number 0 marks a free entry, a positive number an open watch
// and a negative one a closed watch, so look-ups compare absolute values. Used entries stand at
// the front without gaps: adding takes the first free slot, removing moves the later ones up, and
// the loops that run to the entry count rely on this. Further helpers check row records, split
// text, scale rectangles and copy the selected contract under a lock.
static_assert(sizeof(CUtility::MW_ROW_RECORD) == 20);

namespace {

constexpr int kListSize = 5;

auto& List() { return gApp.m_MarketWatchList; }
auto& Names() { return gApp.m_strMarketWatchName; }

}  // namespace

int CUtility::IsValidWindow(CWnd* wnd) { return wnd != nullptr && IsWindow(wnd->GetSafeHwnd()) ? 1 : 0; }

int CUtility::FindWindowSlot(int type, CWnd* wnd) {
    if (wnd == nullptr) return -1;  // a free slot holds no window
    for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
        if (gApp.GetWindow(type, slot) == wnd) return slot;
    }
    return -1;
}

void CUtility::ClearZOrderList() { gApp.m_ZOrderList.clear(); }

int CUtility::CountMarketWatchEntries() {
    return static_cast<int>(std::count_if(List().begin(), List().end(), [](const auto& e) { return e[0] != 0; }));
}

// Returns the list size, one past the last index, when the list is full; callers must test for
// that before they use it as an index.
int CUtility::GetFirstFreeMarketWatchSlot() {
    for (int i = 0; i < kListSize; ++i) {
        if (List()[static_cast<size_t>(i)][0] == 0) return i;
    }
    return kListSize;
}

int CUtility::GetNextMarketWatchNumber() {
    const int used = GetFirstFreeMarketWatchSlot();
    // Closed watches keep their number, hence the absolute value: with 1 and -3 in the list the
    // result is 2. The loop ends because at most five numbers can be taken.
    for (int n = 1;; ++n) {
        bool taken = false;
        for (int i = 0; i < used && !taken; ++i) taken = std::abs(List()[static_cast<size_t>(i)][0]) == n;
        if (!taken) return n;
    }
}

// Appends to the caller's vector without clearing it; the result counts only the numbers added
// here.
int CUtility::GetOpenMarketWatchIds(std::vector<int>& ids) {
    const int n = CountMarketWatchEntries();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int number = List()[static_cast<size_t>(i)][0];
        if (number > 0) {
            ids.push_back(number);
            ++count;
        }
    }
    return count;
}

// Works on the list passed in, not the session's, and appends the numbers with their minus sign.
int CUtility::GetClosedMarketWatchIds(std::vector<int>& ids, const std::array<std::array<int32_t, 2>, 5>& list) {
    int n = 0;
    for (const auto& e : list) {
        if (e[0] != 0) ++n;
    }
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (list[static_cast<size_t>(i)][0] < 0) {
            ids.push_back(list[static_cast<size_t>(i)][0]);
            ++count;
        }
    }
    return count;
}

// Only open watches block a number, so a closed one counts as free here, unlike in
// GetNextMarketWatchNumber. With 1 and 3 open and 2 closed, the result is 2, 4 and 5.
int CUtility::GetFreeMarketWatchNumbers(std::vector<int>& numbers) {
    std::vector<int> open;
    const int openCount = GetOpenMarketWatchIds(open);
    int count = 0;
    for (int n = 1; n <= kListSize && count < kListSize - openCount; ++n) {
        if (std::find(open.begin(), open.end(), n) == open.end()) {
            numbers.push_back(n);
            ++count;
        }
    }
    return count;
}

// Takes the number with either sign; free entries are skipped, so 0 finds nothing.
int CUtility::FindMarketWatchEntry(int number) {
    for (int i = 0; i < kListSize; ++i) {
        const int v = List()[static_cast<size_t>(i)][0];
        if (v != 0 && std::abs(v) == std::abs(number)) return i;
    }
    return -1;
}

int CUtility::GetMarketWatchEntryValue(int number) {
    const int i = FindMarketWatchEntry(number);
    if (i < 0) return -1;
    const int value = List()[static_cast<size_t>(i)][1];
    // A stored value above 500 reads as 0, while -1 above reports an unknown number.
    return value > 500 ? 0 : value;
}

int CUtility::GetMarketWatchName(int number, std::string& name) {
    const int i = FindMarketWatchEntry(number);
    if (i < 0) return 0;
    name = Names()[static_cast<size_t>(i)];
    return 1;
}

// A name reopens the existing watch of that name, ignoring case, and gives -1 when there is none;
// it never creates one. An empty name creates a watch called "MW" plus its number, or returns 100
// when the list is full.
int CUtility::AddMarketWatchEntry(const std::string& name, int value) {
    if (!name.empty()) {
        for (int i = 0; i < kListSize; ++i) {
            const std::string& n = Names()[static_cast<size_t>(i)];
            if (n.size() == name.size() &&
                std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
                auto& e = List()[static_cast<size_t>(i)];
                // Dropping the sign is what reopens a closed watch; an open one stays as it is.
                e[0] = std::abs(e[0]);
                return e[0];
            }
        }
        return -1;
    }
    const int slot = GetFirstFreeMarketWatchSlot();
    if (slot >= kListSize) return 100;
    const int number = GetNextMarketWatchNumber();
    List()[static_cast<size_t>(slot)] = {number, value == -1 ? 0 : value};
    char text[16];
    std::snprintf(text, sizeof text, "MW%d", number);
    Names()[static_cast<size_t>(slot)] = text;
    return number;
}

int CUtility::RenameMarketWatch(int number, const std::string& name) {
    const int i = FindMarketWatchEntry(number);
    if (i < 0) return 0;
    // The stored list separates its fields by ',' and its entries by ':'.
    if (name.find_first_of(",:") != std::string::npos) return 0;
    for (int j = 0; j < kListSize; ++j) {
        // The entry itself is left out of the comparison, so giving a watch its present name
        // succeeds.
        if (j != i && List()[static_cast<size_t>(j)][0] != 0 && Names()[static_cast<size_t>(j)] == name) return 0;
    }
    Names()[static_cast<size_t>(i)] = name;
    return 1;
}

int MW_WATCH_LIST::Count() const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e[0] != 0; }));
}

// The braces fill the members by position, so entries must stay declared before names.
MW_WATCH_LIST CUtility::CopyMarketWatchList() { return {List(), Names()}; }

void CUtility::SetMarketWatchList(const MW_WATCH_LIST& list) {
    List() = list.entries;
    Names() = list.names;
}

// Works on a copy and stores it back only after a change, so an unknown number leaves the
// session's list alone.
int CUtility::UpdateMarketWatchEntry(int value, int second) {
    MW_WATCH_LIST list = CopyMarketWatchList();
    const int done = UpdateMarketWatchEntry(list, value, second);
    if (done) SetMarketWatchList(list);
    return done;
}

// A negative value closes the watch, a positive one with a second other than -1 sets its value,
// and a positive one with -1 removes it. Removing 2 from 1, 2, 3 leaves 1, 3 at the front.
int CUtility::UpdateMarketWatchEntry(MW_WATCH_LIST& list, int value, int second) {
    int i = -1;
    for (int j = 0; j < kListSize && i < 0; ++j) {
        const int v = list.entries[static_cast<size_t>(j)][0];
        if (v != 0 && std::abs(v) == std::abs(value)) i = j;
    }
    if (i < 0) return 0;
    auto& e = list.entries[static_cast<size_t>(i)];
    if (value < 0) {
        e[0] = value;
        return 1;
    }
    if (second != -1) {
        e[1] = second;
        return 1;
    }
    // Removed: the later entries move up and a free entry goes to the end.
    for (int j = i; j + 1 < kListSize; ++j) {
        list.entries[static_cast<size_t>(j)] = list.entries[static_cast<size_t>(j + 1)];
        list.names[static_cast<size_t>(j)] = list.names[static_cast<size_t>(j + 1)];
    }
    list.entries[kListSize - 1] = {0, -1};
    list.names[kListSize - 1].clear();
    return 1;
}

int CUtility::IsValidMarketWatchEntry(const MW_ROW_RECORD* row) {
    return IsValidMarketWatchEntry(row, CountMarketWatchEntries());
}

// Taking the count as an argument lets rows be checked against a list that is not the session's
// own.
int CUtility::IsValidMarketWatchEntry(const MW_ROW_RECORD* row, int definedWatches) {
    if (row == nullptr) return 0;
    if (row->lToken <= 0 || row->lValue < 0) return 0;
    if (row->lMarketKind < 1 || row->lMarketKind > 7) return 0;
    if (row->nWatchNumber < 0 || row->nWatchNumber > definedWatches) return 0;
    if (row->lState < 0 || row->lState > 3) return 0;
    if (row->nRow < 0 || row->nRow > 500) return 0;
    return 1;
}

int CUtility::SplitFields(std::vector<std::string>& fields, std::string text, const std::string& separator) {
    // Line breaks go first, so a line from ReadLine can be split without one sticking to its last
    // field.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    if (text.empty() || separator.empty()) {
        if (!text.empty()) fields.push_back(text);
        return 0;
    }
    int empties = 0;
    size_t at;
    while ((at = text.find(separator)) != std::string::npos) {
        const std::string piece = text.substr(0, at);
        if (piece.empty()) ++empties;
        fields.push_back(piece);
        text.erase(0, at + 1);
    }
    if (!text.empty()) fields.push_back(text);
    // Returns 0 when exactly one field holds text: "A,B" gives 1 and ",A" gives 0. The whole
    // vector is counted, so it must come in empty.
    return static_cast<int>(fields.size()) == empties + 1 ? 0 : 1;
}

// A factor of -1 leaves that direction alone and 0 takes the session's factor. Only the right and
// bottom edges are scaled, so the top left corner stays.
int CUtility::ScaleRect(RECT* rect, float xFactor, float yFactor) {
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
    if (xFactor != -1.0f) {
        const float fx = xFactor == 0.0f ? gApp.m_fXFactor : xFactor;
        rect->right = static_cast<LONG>(static_cast<float>(rect->right) * fx);
    }
    // A factor of 1000 moves the rectangle instead of stretching it: with a session factor of 1.5,
    // top 100 and bottom 300 become 150 and 350.
    if (yFactor == 1000.0f) {
        const LONG height = rect->bottom - rect->top;
        rect->top = static_cast<LONG>(static_cast<float>(rect->top) * gApp.m_fYFactor);
        rect->bottom = rect->top + height;
    } else if (yFactor != -1.0f) {
        const float fy = yFactor == 0.0f ? gApp.m_fYFactor : yFactor;
        rect->bottom = static_cast<LONG>(static_cast<float>(rect->bottom) * fy);
    }
    return 1;
}

int CUtility::GetSelectedContract(CONTRACT_SELECTION* out) const {
    if (out == nullptr) return 0;
    // The copy is made under the lock that the setter takes, so a reader cannot get a half-written
    // selection.
    std::lock_guard<std::mutex> guard(m_selectedContractLock);
    *out = m_SelectedContract;
    return 1;
}

void CUtility::SetSelectedContract(const CONTRACT_SELECTION& contract) {
    std::lock_guard<std::mutex> guard(m_selectedContractLock);
    m_SelectedContract = contract;
}
