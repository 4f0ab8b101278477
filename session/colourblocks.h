// Colour blocks: the plain records of COLORREF slots in which each kind of window keeps the colours
// the user chose. A block is its slots in order and nothing else, so it is copied and stored byte
// for byte; the meaning of each slot belongs to the colour code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

template <size_t N>
struct COLOUR_SLOTS {
    COLORREF c[N];
};

using COLOR_LOGON = COLOUR_SLOTS<2>;
using COLOR_TICKER = COLOUR_SLOTS<3>;
using COLOR_MESSAGE = COLOUR_SLOTS<2>;
using COLOR_MBP = COLOUR_SLOTS<8>;
using COLOR_INDEX = COLOUR_SLOTS<8>;
using COLOR_MKTWATCH = COLOUR_SLOTS<11>;
using COLOR_SPREAD_MBP = COLOUR_SLOTS<4>;
using COLOR_INQUIRY = COLOUR_SLOTS<4>;
using COLOR_FULLMSGDISPLAY = COLOUR_SLOTS<3>;
using COLOR_SECMKTINQUIRY = COLOUR_SLOTS<3>;
using COLOR_MBO = COLOUR_SLOTS<8>;
using COLOR_INDEX_GRAPH = COLOUR_SLOTS<5>;
using COLOR_ORDER = COLOUR_SLOTS<8>;
using COLOR_SPREAD_ORDER = COLOUR_SLOTS<4>;
using COLOR_TRADE = COLOUR_SLOTS<6>;
using COLOR_SNAPQUOTE = COLOUR_SLOTS<7>;
using COLOR_SPD_OUT_ORD = COLOUR_SLOTS<2>;
using COLOR_SPD_ACTIVITY_LOG = COLOUR_SLOTS<3>;
using COLOR_ORDSTAT = COLOUR_SLOTS<4>;
using CCIL_COLOR_MBP = COLOUR_SLOTS<8>;
using COLOR_MBA = COLOUR_SLOTS<11>;
using COLOR_OPTIONCHAIN = COLOUR_SLOTS<12>;
using COLOR_PREVTRD = COLOUR_SLOTS<5>;
using COLOR_ACTIVITY_LOG = COLOUR_SLOTS<5>;
using COLOR_OUTORD = COLOUR_SLOTS<6>;
using COLOR_ZCYC = COLOUR_SLOTS<4>;
static_assert(sizeof(COLOR_MKTWATCH) == 44 && sizeof(COLOR_OPTIONCHAIN) == 48 && sizeof(COLOR_SNAPQUOTE) == 28);

// The session's one-block copies of the kinds whose new windows take their colours from the session
// (8, 11, 12, 30, 31, 37, 39, 40, 41, 47); each table starts with one block of zero slots.
struct SESSION_COLOUR_TABLES {
    std::vector<COLOR_SPREAD_MBP> spreadMbp = std::vector<COLOR_SPREAD_MBP>(1);
    std::vector<COLOR_SECMKTINQUIRY> marketInquiry = std::vector<COLOR_SECMKTINQUIRY>(1);
    std::vector<COLOR_MBO> mbo = std::vector<COLOR_MBO>(1);
    std::vector<COLOR_SNAPQUOTE> snapQuote = std::vector<COLOR_SNAPQUOTE>(1);
    std::vector<COLOR_SPD_OUT_ORD> spreadOutstanding = std::vector<COLOR_SPD_OUT_ORD>(1);
    std::vector<COLOR_INQUIRY> activityLog = std::vector<COLOR_INQUIRY>(1);
    std::vector<COLOR_SPD_ACTIVITY_LOG> spreadActivityLog = std::vector<COLOR_SPD_ACTIVITY_LOG>(1);
    std::vector<COLOR_ORDSTAT> orderStatus = std::vector<COLOR_ORDSTAT>(1);
    std::vector<COLOR_ORDSTAT> spreadOrderStatus = std::vector<COLOR_ORDSTAT>(1);
    std::vector<COLOR_INQUIRY> auctionInquiry = std::vector<COLOR_INQUIRY>(1);

    // The first block of a kind's table as bytes, with its size; null for a kind without a copy.
    COLORREF* FirstBlock(int kind, size_t* bytes);
};

// A window that draws with a colour block. The colour code reads and overwrites the block in
// place, on the window's own thread, and then tells the window with WM_COLOURS_CHANGED; the
// window applies the block to its controls there. One answer per window: its own kind's block
// (the main frame answers kind 0 and the pseudo-kind 101 with its two colours).
class IColourBlockWindow {
public:
    virtual ~IColourBlockWindow() = default;
    // The block the window keeps for kind and its size in bytes; null when it keeps none.
    virtual COLORREF* GetColourBlock(int kind, size_t* bytes) = 0;
    // A market watch's own number (1 to 5); 0 for every other window.
    virtual int GetMarketWatchNumber() const { return 0; }
};

// The answer of a window whose block is one member.
template <typename Block>
COLORREF* ColourBlockOf(Block& block, size_t* bytes) {
    if (bytes) *bytes = sizeof(Block);
    return reinterpret_cast<COLORREF*>(&block);
}
