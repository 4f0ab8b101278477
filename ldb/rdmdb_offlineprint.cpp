// The rows that the offline print selects by print type and number range: orders and trades,
// auction orders and trades, multi-leg orders and exercise requests of a market.
#include <cstring>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int kKeySpreadNumber = 10089;
constexpr int kKeyExPLNumber = 11021;

// ExPL row: the request kind character and the state, as the print counts them.
constexpr size_t kExPlKindOffset = 10;
constexpr size_t kExPlStateOffset = 28;

enum { kConfirmation, kModification, kCancellation, kRejection };

// The print type of a state, -1 for states no print type names.
int OrderPrintType(int16_t state) {
    switch (state) {
    case 1: return kConfirmation;
    case 2: return kModification;
    case 5: return kCancellation;
    case 6: return kRejection;
    default: return -1;
    }
}

int TradePrintType(int16_t state) { return state >= 11 && state <= 14 ? state - 11 : -1; }

// Orders (kind 1) and trades (kind 2) of the print: within the number range, not the other
// kind's current row, in a selected print type. Other kinds take every row.
template <typename Row>
bool TakenForPrint(const Row& row, const PRINT_SELECTION& selection, int kind, double from, double to) {
    if (kind != 1 && kind != 2) return true;
    const double number = kind == 1 ? row.dOrderNumber : static_cast<double>(row.lFillNumber);
    if (number < from || number > to) return false;
    if (row.iLatestStatus == (kind == 1 ? 2 : 1)) return false;
    const int type = kind == 1 ? OrderPrintType(row.iOrderTradeStatus) : TradePrintType(row.iOrderTradeStatus);
    return type >= 0 && selection.lFlags[type] != 0;
}

}  // namespace

template <typename Row>
int CRDMDB::SelectRowsForPrint(int rectype, LdbOrderList& out, const PRINT_SELECTION& selection, int kind,
                               int16_t index, double from, double to) {
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    bool taken = false;
    Row row{};
    for (int16_t f = m_AppDb.ReadFirstRecord(rectype, ctx->number, &row, ctx); f == 0;
         f = m_AppDb.ReadNextRecord(ctx->number, &row, ctx)) {
        if (!TakenForPrint(row, selection, kind, from, to)) continue;
        // An auction row goes into an order row's block, the tail left zero.
        auto block = std::make_unique<ldb_order_info>();
        static_assert(sizeof(Row) <= sizeof(ldb_order_info));
        std::memcpy(block.get(), &row, sizeof row);
        out.push_back(std::move(block));
        taken = true;
    }
    return taken ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::ReadOfflnPrintOrder(LdbOrderList& out, const PRINT_SELECTION& selection, int kind, int16_t index,
                                double from, double to) {
    m_AppDb.TraceCall("ReadOfflnPrintOrder");
    return SelectRowsForPrint<ldb_order_info>(ldbrec::kOrder, out, selection, kind, index, from, to);
}

int CRDMDB::ReadOfflnPrintAuctionOrder(LdbOrderList& out, const PRINT_SELECTION& selection, int kind,
                                       int16_t index, double from, double to) {
    m_AppDb.TraceCall("ReadOfflnPrintAuctionOrder");
    return SelectRowsForPrint<ldb_auction_order_info>(ldbrec::kAuctionOrder, out, selection, kind, index, from, to);
}

int CRDMDB::ReadOfflnPrintSpdOrder(LdbSpreadOrderList& out, const PRINT_SELECTION& selection, int16_t index,
                                   double from, double to) {
    m_AppDb.TraceCall("ReadOfflnPrintSpdOrder");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kSpreadOrder);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    bool taken = false;
    ldb_spd_order_info row{};
    for (int16_t f = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeySpreadNumber, &row, ctx); f == 0;
         f = m_AppDb.ReadNextKey(ctx->number, kKeySpreadNumber, &row, ctx)) {
        if (row.dOrderNumber < from) continue;
        if (row.dOrderNumber > to) break;
        const int type = OrderPrintType(row.iOrderTradeStatus);
        if (type < 0 || selection.lFlags[type] == 0) continue;
        out.push_back(std::make_unique<ldb_spd_order_info>(row));
        taken = true;
    }
    return taken ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::ReadOfflnPrintExPl(std::vector<std::unique_ptr<ldb_expl_info>>& out, const PRINT_SELECTION& selection,
                               int16_t index, double from, double to) {
    m_AppDb.TraceCall("ReadOfflnPrintExPl");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kExPL);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    bool taken = false;
    ldb_expl_info row{};
    for (int16_t f = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyExPLNumber, &row, ctx); f == 0;
         f = m_AppDb.ReadNextKey(ctx->number, kKeyExPLNumber, &row, ctx)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&row);
        if (bytes[kExPlKindOffset] != 'E') continue;
        if (row.dExPLNumber < from) continue;
        if (row.dExPLNumber > to) break;
        int16_t state = 0;
        std::memcpy(&state, bytes + kExPlStateOffset, sizeof state);
        // Confirmation, modification and cancellation as selected; any other state always.
        if (state >= 1 && state <= 3 && selection.lFlags[state - 1] == 0) continue;
        out.push_back(std::make_unique<ldb_expl_info>(row));
        taken = true;
    }
    return taken ? LDB_OK : LDB_ABSENT;
}
