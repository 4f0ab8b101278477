// The broadcast routing table: which window types receive a copy of each transaction code.
#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "session/appsession.h"
#include "session/routingfills.h"

namespace {

// One row stands for the full cross product: each code in codes goes to each window type in types.
// FillRoutingTable turns the rows into one bit mask per code and group, which FindRoute and
// GetRoutedWindowTypes then read.
struct RouteRow {
    std::initializer_list<int> types;
    std::initializer_list<int16_t> codes;
};

// Every code with the whole set of window types it reaches.
const RouteRow kRoutes[] = {
    {{1}, {1111, 1601, 2301, 2311, 5327, 6503, 7203, 7206, 7304, 7306, 7307, 7308, 7309, 7320, 7321,
     7324, 7341}},
    {{1, 5, 24, 42, 74}, {7305, 7340}},
    {{1, 15}, {7325, 7326}},
    {{1, 27}, {6585}},
    {{1, 52}, {5134}},
    {{5, 9, 42, 73}, {1021}},
    {{5, 12, 16, 24, 74}, {7200}},
    {{5, 27, 42, 74}, {6013}},
    {{6, 15}, {1201}},
    {{6, 24}, {7213}},
    {{8}, {1023}},
    {{8, 16, 24, 49}, {7211}},
    {{9}, {1011}},
    {{9, 17, 44}, {1001}},
    {{12, 16, 27, 47}, {6581}},
    {{14, 24}, {1131, 7130, 7201}},
    {{14, 24, 58}, {7202}},
    {{16, 59, 61}, {7208}},
    {{16, 61}, {7214}},
    {{17, 75}, {1772}},
    {{18, 26, 27, 78}, {2231}},
    {{18, 26, 57, 78}, {9021}},
    {{20}, {1711, 1721, 1731, 1741}},
    {{20, 27}, {2061}},
    {{21}, {1723, 1725}},
    {{22}, {1701}},
    {{22, 27}, {5439, 5441, 5446, 5561, 5566, 5570}},
    {{23, 27}, {6511, 6521, 6522, 6531}},
    {{26, 27}, {2001, 2003, 2021, 2081, 2154}},
    {{26, 27, 46}, {2101}},
    {{26, 27, 65}, {2124}},
    {{26, 27, 65, 78}, {2073}},
    {{27}, {2005, 2007, 2008, 2009, 2011, 2023, 2025, 2027, 2029, 2031, 2033, 2035, 2041, 2042, 2044,
     2071, 2072, 2076, 2077, 2078, 2103, 2105, 2107, 2119, 2125, 2126, 2127, 2128, 2129, 2131, 2132,
     2133, 2134, 2135, 2137, 2138, 2155, 2156, 2162, 2170, 2171, 2172, 2173, 2286, 2288, 2292, 2321,
     4501, 4502, 4504, 4505, 4506, 4507, 4508, 4509, 4510, 4511, 4512, 5295, 5442, 5447, 5483, 5484,
     6501, 6502, 6571, 6583, 6584, 7011, 7021, 7031, 7322, 9010, 9011}},
    {{27, 42}, {5294}},
    {{27, 46}, {2104, 5719}},
    {{27, 51, 52}, {5733}},
    {{27, 51, 54}, {5731}},
    {{27, 52}, {5722, 5772}},
    {{27, 53}, {5717}},
    {{27, 54}, {5720}},
    {{27, 56}, {4006, 4007, 4009, 4010}},
    {{27, 56, 57}, {4001, 4002}},
    {{27, 64}, {2282, 2287}},
    {{27, 64, 65}, {2222}},
    {{27, 65}, {2012, 2074, 2075, 2130, 2136, 2212, 9002, 9004}},
    {{27, 76}, {5428}},
    {{28}, {1041}},
    {{30}, {1121}},
    {{31}, {1241}},
    {{32}, {1071}},
    {{33}, {1061, 1141}},
    {{35}, {1101}},
    {{36}, {1776}},
    {{37}, {1051}},
    {{40}, {1031}},
    {{42}, {1062, 1821, 1824, 1827, 1833, 1836, 1862, 1901, 1992, 1993}},
    // Within the index bhav copy: its industry (1837), sector (1838) and sub-sector (1839) values.
    {{42}, {1837, 1838, 1839}},
    {{45}, {1171}},
    {{46}, {5303, 5305}},
    {{47}, {1091, 6582}},
    {{49}, {1301}},
    {{50}, {1073, 7205}},
    {{51}, {1064, 5111, 5113, 5115}},
    {{52}, {5255}},
    {{52, 54, 63, 72}, {5127}},
    {{53}, {5123, 5125}},
    {{54}, {5129}},
    {{55}, {1783, 1785}},
    {{60}, {5297}},
    {{61}, {7215, 7216}},
    {{63}, {5585, 5724}},
    {{66}, {5319}},
    {{71}, {5136, 5323, 5741}},
    {{72}, {5278, 5299, 5739, 5745}},
    {{73}, {1681, 1683, 1685, 1687, 1689}},
    {{76}, {5117, 5119}},
};

// 5297 names window type 60 through bit 31 of group 1 rather than bit 1 of group 2.
constexpr int16_t kCodeRoutedByGroup1Bit31 = 5297;
// A disabled group-0 rule for 1121 naming window type 0; 1121 reaches type 30 through group 1.
constexpr int16_t kDisabledCode = 1121;

// Starts at 1, so a reader whose remembered value is still 0 sees a difference on its first check.
std::atomic<uint32_t> gRoutingTableFills{1};

}  // namespace

uint32_t GetRoutingTableFills() { return gRoutingTableFills.load(std::memory_order_acquire); }

// Rebuilds the table from nothing: clear, merge the rows into rules, append the disabled rule,
// sort, then announce the fill. The order matters, because merging searches unsorted entries and
// FindRoute needs sorted ones.
void CAppSession::FillRoutingTable() {
    for (auto& group : m_RouteTable) group.fill(ROUTE_ENTRY{});
    m_nRouteCount.fill(0);

    // One rule per code and group: a code listed twice with different types gets the union.
    auto ruleFor = [this](int group, int16_t code) -> ROUTE_ENTRY& {
        auto& entries = m_RouteTable[static_cast<size_t>(group)];
        int32_t& count = m_nRouteCount[static_cast<size_t>(group)];
        // A linear search, as the entries are still in order of insertion here. A disabled entry
        // does not match, so bits are merged only into a rule that is in force.
        for (int i = 0; i < count; ++i) {
            if (entries[static_cast<size_t>(i)].nTransactionCode == code && entries[static_cast<size_t>(i)].nEnabled == 1)
                return entries[static_cast<size_t>(i)];
        }
        ROUTE_ENTRY& e = entries[static_cast<size_t>(count++)];
        e.nTransactionCode = code;
        e.nEnabled = 1;
        return e;
    };

    for (const RouteRow& row : kRoutes) {
        for (int16_t code : row.codes) {
            for (int type : row.types) {
                // Each group covers 30 window types on bits 1 to 30, and bit 0 stays unused. Type
                // 29 is group 0 bit 30, type 30 is group 1 bit 1, and type 42 is group 1 bit 42 -
                // 30 + 1 = 13.
                int group = type / 30;
                int bit = type - 30 * group + 1;
                // Bit 31 of group 1 decodes to (31 - 1) + 30 = 60, so the reader gets the same
                // window type as from the regular place.
                if (code == kCodeRoutedByGroup1Bit31 && type == 60) {
                    group = 1;
                    bit = 31;
                }
                ruleFor(group, code).dwWindowMask |= 1u << bit;
            }
        }
    }
    // Appended directly, because ruleFor would hand back an enabled rule. It has to be in place
    // before the sort.
    ROUTE_ENTRY& disabled = m_RouteTable[0][static_cast<size_t>(m_nRouteCount[0]++)];
    disabled.nTransactionCode = kDisabledCode;
    disabled.dwWindowMask = 1u << 1;
    disabled.nEnabled = 0;

    for (int g = 0; g < kRouteGroups; ++g) {
        auto& entries = m_RouteTable[static_cast<size_t>(g)];
        // Only the filled part is sorted; the blank entries behind it must stay outside the range
        // that FindRoute searches. Entries with equal codes may end up in either order.
        std::sort(entries.begin(), entries.begin() + m_nRouteCount[static_cast<size_t>(g)],
                  [](const ROUTE_ENTRY& a, const ROUTE_ENTRY& b) { return a.nTransactionCode < b.nTransactionCode; });
    }
    // Raised last, so that a thread which reads the new number with acquire order also sees the
    // table contents written before it.
    gRoutingTableFills.fetch_add(1, std::memory_order_acq_rel);
}

// Binary search over the filled part of one group. The result points into the table itself, so it
// describes the rule only until the next fill; null means no enabled rule for the code or a group
// out of range.
const ROUTE_ENTRY* CAppSession::FindRoute(int group, int16_t code) const {
    if (group < 0 || group >= kRouteGroups) return nullptr;
    const auto& entries = m_RouteTable[static_cast<size_t>(group)];
    int lo = 0;
    int hi = m_nRouteCount[static_cast<size_t>(group)] - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const ROUTE_ENTRY& e = entries[static_cast<size_t>(mid)];
        if (e.nTransactionCode < code) {
            lo = mid + 1;
        } else if (e.nTransactionCode > code) {
            hi = mid - 1;
        } else {
            // Equal codes sit together; the enabled rule among them is the one that counts.
            int first = mid;
            while (first > 0 && entries[static_cast<size_t>(first - 1)].nTransactionCode == code) --first;
            // Going up to hi is enough: whatever lies above it has already been found to carry a
            // larger code.
            for (int i = first; i <= hi && entries[static_cast<size_t>(i)].nTransactionCode == code; ++i) {
                if (entries[static_cast<size_t>(i)].nEnabled == 1) return &entries[static_cast<size_t>(i)];
            }
            // A code with nothing but disabled rules counts as not routed, as 1121 does in group
            // 0.
            return nullptr;
        }
    }
    return nullptr;
}

// Turns the masks back into window types, in ascending order. Code 7305 has bits 2, 6 and 25 in
// group 0, bit 13 in group 1 and bit 15 in group 2, which gives 1, 5, 24, 42 and 74.
int CAppSession::GetRoutedWindowTypes(int16_t code, int* types, int max) const {
    int n = 0;
    for (int g = 0; g < kRouteGroups; ++g) {
        const ROUTE_ENTRY* e = FindRoute(g, code);
        if (!e) continue;
        // Runs through bit 31, which code 5297 uses in group 1.
        for (int b = 1; b < 32; ++b) {
            if ((e->dwWindowMask & (1u << b)) == 0) continue;
            if (n < max && types) types[n] = (b - 1) + 30 * g;
            ++n;
        }
    }
    // Types beyond max are counted but not stored, and the result is capped, so a return equal to
    // max may mean that the list was cut. With types null only the capped count is delivered.
    return std::min(n, max);
}
