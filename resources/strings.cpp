// The string table.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Maps numeric resource ids to the texts shown for them: month abbreviations, message filter
// categories, window kind names, toolbar tips and order limit messages. The whole map is built on
// the first call and shared by later ones, so a lookup costs a search by id and no rebuilding. The
// ids tie the table to other code: each non-zero command that FindToolbar lists has its tip here
// under the same number, so a button's id must change in both places. Texts are not unique, since
// "MAR" is both a month and a filter category, so a text cannot be traced back to one id.
const std::map<UINT, std::string>& StringTable() {
    // A static local is initialised once, even if several threads make the first call together,
    // and being const it can then be read without a lock. The map orders itself by id, so the
    // grouping below is only for the reader. Ids must be distinct: a repeated one compiles, but
    // only one of its texts is kept. Month keys count from one, so March is IDS_MONTH_BASE + 3 and
    // gives "MAR". Blanks at the end of a text are part of it and reach the caller unchanged.
    static const std::map<UINT, std::string> table = {
        {IDS_MONTH_BASE + 1, "JAN"},  {IDS_MONTH_BASE + 2, "FEB"},  {IDS_MONTH_BASE + 3, "MAR"},
        {IDS_MONTH_BASE + 4, "APR"},  {IDS_MONTH_BASE + 5, "MAY"},  {IDS_MONTH_BASE + 6, "JUN"},
        {IDS_MONTH_BASE + 7, "JUL"},  {IDS_MONTH_BASE + 8, "AUG"},  {IDS_MONTH_BASE + 9, "SEP"},
        {IDS_MONTH_BASE + 10, "OCT"}, {IDS_MONTH_BASE + 11, "NOV"}, {IDS_MONTH_BASE + 12, "DEC"},
        // The online filter's categories: the capital market's, the derivatives market's, and one of both.
        {61448, "SYS"}, {61449, "AUC"}, {61450, "AUI"}, {61451, "LIS"}, {61452, "ORD"}, {61453, "OTH"},
        {61454, "SPD"}, {61455, "TRD"}, {65303, "SYS"}, {65304, "ORD"}, {65305, "OTH"}, {65306, "SPD"},
        {65307, "TRD"}, {65308, "SPR"}, {65309, "VFZ"}, {65310, "PFZ"}, {65311, "PRT"}, {65312, "MWL"},
        {65313, "MAR"}, {65387, "TMD"},
        // The message area's lines.
        {61477, "Invalid transaction code found during format "},
        {61478, "M/C :"},
        // The offline message filter's derivatives categories (the capital market's are above) and choices.
        {65292, "SYS"}, {65293, "ORD"}, {65294, "OTH"}, {65295, "SPD"}, {65296, "TRD"},
        {65297, "CLI"}, {65298, "SPR"}, {65299, "VFZ"}, {65300, "PFZ"}, {65301, "PRT"},
        {65356, "MWL"}, {65357, "MAR"}, {65358, "TMD"},
        {61479, "ALL"}, {61480, "PRO"}, {61481, "CLI"},
        {61483, "ALL"}, {61484, "APPROVED"}, {61485, "REJECTED"},
        // The window kinds' names in the colour settings (some end in a blank).
        {61334, "Frame"}, {61335, "Logon Screen"}, {61336, "CMTicker"}, {61337, "COTicker"},
        {61338, "Message Window"}, {61339, "Market By Price"}, {61340, "Asset Window"}, {61341, "Market Watch"},
        {61342, "Spread Market By Price"}, {61343, "Common Inquiry"}, {61344, "Full Message Display"},
        {61345, "Market Inquiry"}, {61346, "Market By Order"}, {61347, "Index Graph"},
        {65126, "Order Window"}, {65136, "MultiLeg-Order Window"}, {65127, "Trade Window"},
        {65128, "Outstanding Orders"}, {65129, "Secondary Outstanding Orders"}, {65130, "Order Status"},
        {65131, "Spread Order Status"}, {65132, "Previous Trades"}, {65133, "Secondary Previous Trades"},
        {65134, "Activity Log "}, {65135, "Secondary Activity Log "}, {65137, "Snap Quote"},
        {65138, "Spread Outstanding Orders"}, {65141, "Spread Activity Log Details"}, {65192, "Auction Inquiry "},
        {65193, "Secondary Auction Inquiry"}, {65330, "ASSET MBP"}, {65365, "Market By Aggregate"},
        {65393, "91 Day T Bill MBP"}, {65401, "Options Chain"},
        // The main toolbar's buttons: the tool tip follows the line break.
        {7002, "\nMarket By Price (F6)"}, {7003, "\nMarket Movement (Shift+F10)"},
        {7004, "\nMarket Inquiry (F11)"}, {7006, "\nSnap Quote (F9)"}, {7007, "\nMarket Watch (F4)"},
        {7008, "\nBuy Order Entry (F1)"}, {7009, "\nSell Order Entry (F2)"},
        {7010, "\nOrder Modification (Shift+F2)"}, {7011, "\nOrder Cancellation (Shift+F1)"},
        {7012, "\nOutstanding Orders (F3)"}, {7013, "\nOrder Status (Shift+F12)"},
        {7014, "\nActivity Log (F7)"}, {7015, "\nPrevious Trades (F8)"}, {7016, "\nNet Position (Alt+F6)"},
        {7017, "\nOnline Backup (Alt+F7)"}, {7018, "\nSupplementary Menu (F12)"},
        {7019, "\nSecurity List (Shift+F7)"}, {7024, "\nSpread Order (Ctrl+F3)"},
        {7025, "\nOptions Calculator (Ctrl+PgUp)"}, {7026, "\nHelp (Alt+F1)"},
        {32807, "\nDBSnapShot (Ctrl+PgDn)"}, {32879, "\nOptions Chain (Ctrl+Shift+F7)"},
        {32881, "\nKill Switch (Ctrl+K)"}, {32882, "\nTrading Member Kill Switch (Ctrl+Shift+K)"},
        {15105, "Today's Futures Buy branch order value limit for branch No."},
        {15106, "Today's Futures Sell branch order value limit for branch No."},
        {15107, "Today's Options Buy branch order value limit for branch No."},
        {15108, "Today's Options Sell branch order value limit for branch No."},
        {15123, "Futures Buy User Order value limit for user No. "},
        {15124, "Futures Sell User Order value limit for user No. "},
        {15125, "Options Buy User Order value limit for user No. "},
        {15126, "Options Sell User Order value limit for user No. "},
    };
    // The reference stays valid after the return because the map has static storage, not the
    // lifetime of this call. As the map is const, callers need find or at rather than operator[],
    // and an id without an entry must be handled there: find gives end(), at throws.
    return table;
}

}  // namespace resources
