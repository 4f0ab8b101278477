#include "ldb/catalogue.h"

#include <cstddef>

#include "ldb/records.h"

namespace ldb {
namespace {

// Key parts: (record offset, key-value offset[, size]).
DbKeyPart Txt(int rec, int val, int size) { return {rec, val, size, DbKeyType::Text}; }
DbKeyPart I4(int rec, int val) { return {rec, val, 4, DbKeyType::Int}; }
DbKeyPart I2(int rec, int val) { return {rec, val, 2, DbKeyType::Int}; }
DbKeyPart U2(int rec, int val) { return {rec, val, 2, DbKeyType::UInt}; }
DbKeyPart U4(int rec, int val) { return {rec, val, 4, DbKeyType::UInt}; }
DbKeyPart U8(int rec, int val) { return {rec, val, 8, DbKeyType::UInt}; }
DbKeyPart Dbl(int rec, int val) { return {rec, val, 8, DbKeyType::Double}; }
DbKeyPart Chr(int rec, int val) { return {rec, val, 1, DbKeyType::Bytes}; }
DbKeyPart Abs4(int rec, int val) { return {rec, val, 4, DbKeyType::AbsInt}; }
DbKeyPart Zero4(int val) { return {-1, val, 4, DbKeyType::Int}; }

DbKeyDesc Key(int field, std::vector<DbKeyPart> parts, bool unique = false) {
    return DbKeyDesc{field, unique, std::move(parts)};
}

// The order number of an order's latest row (latest flag 1), unique: no store can leave an order
// with two latest rows.
DbKeyDesc LatestRowKey(int field, int numberAt, int latestAt) {
    DbKeyDesc key = Key(field, {Dbl(numberAt, 0)}, true);
    key.when = DbKeyCondition{latestAt, 1};
    return key;
}

// The keys of the order row, shared by the order rows (10008) and the auction rows (10022),
// whose bytes 0 to 291 have the same layout. Record offsets of ldb_order_info.
std::vector<DbKeyDesc> OrderKeys(bool auction) {
    constexpr int status = 0, latest = 2, number = 8, instr = 16, symbol = 23, series = 34, expiry = 40,
                  strike = 44, option = 48, caLevel = 52, price = 72, trigger = 76, buySell = 96, proClient = 98,
                  account = 100, bookType = 114, marketType = 116, lastModified = 124, participant = 155,
                  aux = 170, fill = 176, activity = 192;
    auto contract = [&](std::vector<DbKeyPart> tail, bool withSeriesGap) {
        std::vector<DbKeyPart> parts = {Txt(instr, 0, 7), Txt(symbol, 7, 11), Txt(series, 18, 3)};
        if (withSeriesGap) parts.push_back(Zero4(24));
        int base = withSeriesGap ? 28 : 24;
        parts.push_back(I4(expiry, base));
        parts.push_back(I4(strike, base + 4));
        parts.push_back(Txt(option, base + 8, 3));
        for (auto& p : tail) parts.push_back(p);
        return parts;
    };
    auto id = [&](int order, int auct) { return auction ? auct : order; };
    std::vector<DbKeyDesc> keys = {
        // Outstanding orders of a contract: buy prices are stored negated, so the buy side runs
        // from the highest price down and the sell side from the lowest up.
        Key(id(8064, 22062), contract({I2(caLevel, 40), I2(latest, 42), I4(price, 44), I4(lastModified, 48),
                                       I2(aux, 52), I2(bookType, 54)},
                                      true)),
        Key(id(8065, 22063), {Dbl(number, 0), I2(latest, 8), I4(activity, 12), I4(fill, 16)}),
        Key(id(8067, 22065), contract({I2(caLevel, 36), I2(buySell, 40), I4(lastModified, 44), I4(fill, 48)}, false)),
        Key(id(8068, 22066), contract({I2(caLevel, 36), I2(marketType, 38), I2(latest, 40)}, false)),
        // Stop-loss book: the trigger price, positive on both sides as the page walk passes it.
        Key(id(8069, 22067), contract({I2(caLevel, 36), I2(bookType, 38), I2(latest, 40), Abs4(trigger, 44),
                                       I4(lastModified, 48), Dbl(number, 56), I2(aux, 64)},
                                      false)),
        Key(id(8070, 22068), {I4(fill, 0), I2(latest, 4), I4(activity, 8)}),
        Key(id(8072, 22070), {I4(fill, 0), I2(latest, 4), I2(buySell, 6)}),
        // An order has at most one latest row: a second one is refused as a duplicate.
        LatestRowKey(id(8077, 22071), number, latest),
    };
    if (!auction) {
        keys.push_back(Key(8066, contract({I2(caLevel, 36), I2(marketType, 38), Dbl(number, 40),
                                           I4(lastModified, 48), I2(status, 52), I4(fill, 56)},
                                          false)));
        // Market 0's book of a contract, whose securities have no instrument, expiry, strike or
        // option type: 8064's order on symbol and series, then the order number, time and fill.
        keys.push_back(Key(8071, {Txt(symbol, 0, 11), Txt(series, 11, 3), I2(caLevel, 14), I2(latest, 16),
                                  I4(price, 20), I4(lastModified, 24), I2(aux, 28), I2(bookType, 30),
                                  Dbl(number, 32), I4(activity, 40), I4(fill, 44)}));
        keys.push_back(Key(8073, {I2(latest, 0)}));
        keys.push_back(Key(8074, {I2(latest, 0), Txt(account, 2, 11), Txt(participant, 13, 13)}));
        keys.push_back(Key(8075, {I2(latest, 0), I2(proClient, 2), Txt(account, 4, 11)}));
        keys.push_back(Key(8076, {I2(latest, 0), I2(status, 2), I4(fill, 4)}));
    } else {
        keys.push_back(Key(22069, {I2(latest, 0), Dbl(number, 8)}));
    }
    return keys;
}

std::vector<DbKeyDesc> SpreadOrderKeys() {
    // Legs 1 and 2 of the spread row (record offsets 18 and 100; leg 2's numbers sit two bytes
    // further on than leg 1's).
    auto leg = [](int base, int recPad, int val, int valPad) {
        return std::vector<DbKeyPart>{Txt(base, val, 7), Txt(base + 7, val + 7, 11),
                                      I4(base + 18 + recPad, val + 18 + valPad),
                                      I4(base + 22 + recPad, val + 22 + valPad),
                                      Txt(base + 26 + recPad, val + 26 + valPad, 3)};
    };
    std::vector<DbKeyPart> pair = leg(18, 0, 0, 2);
    for (auto& p : leg(100, 2, 31, 3)) pair.push_back(p);
    std::vector<DbKeyPart> status = {I2(2, 0), I2(16, 2)};
    for (auto& p : leg(18, 0, 4, 2)) status.push_back(p);
    for (auto& p : leg(100, 2, 35, 3)) status.push_back(p);
    status.push_back(I4(312, 68));
    status.push_back(I4(316, 72));
    return {Key(10088, pair), Key(10089, {Dbl(8, 0), I2(2, 8)}), Key(10090, status), LatestRowKey(10091, 8, 2)};
}

DbSchema BuildCommon() {
    DbSchema s;
    s.kind = "common";
    // Lock order across the two databases: a thread takes its individual database's locks
    // before the common database's (rank 0, then 1). Operations that need both (an order with
    // its contract) lock the user's records first.
    s.lockRank = 1;
    // The common database is mostly what the host downloads and broadcasts, which comes again;
    // only the client master and the debarred clients are the user's own entries.
    s.fullSyncTypes = {ldbrec::kClient, ldbrec::kDebarredClient};
    s.records = {
        {ldbrec::kInstrument, 44, {Key(7, {Txt(8, 0, 8)}), Key(8, {I2(4, 0)}), Key(9, {I4(0, 0)})}},
        {ldbrec::kMarketInfo, 472, {Key(1046, {I4(0, 0), I2(4, 4), I2(6, 6)}, true), Key(1047, {I4(0, 0)})}},
        {ldbrec::kSecurity,
         296,
         {Key(2064, {I4(0, 0)}, true), Key(2065, {I4(156, 0)}),
          Key(2066, {Txt(8, 0, 7), Txt(15, 7, 11), Txt(26, 18, 3), I4(32, 24), I4(36, 28), Txt(40, 32, 3), I2(44, 36)},
              true),
          Key(2067, {I4(4, 0)}), Key(2068, {I4(4, 0), I4(32, 4)}), Key(2069, {Txt(15, 0, 11), Txt(26, 11, 3)}),
          Key(2071, {Txt(189, 0, 26)}),
          Key(2072, {Txt(15, 0, 11)}), Key(2073, {Txt(15, 0, 11), I4(32, 12), Txt(8, 16, 7)})}},
        {ldbrec::kParticipant, 52, {Key(3006, {I4(48, 0), Txt(0, 4, 13)}), Key(3007, {I4(48, 0), I4(40, 4)})}},
        {ldbrec::kIndustry, 44, {Key(4006, {Txt(0, 0, 22)})}},
        {ldbrec::kSector, 52, {Key(5003, {Txt(0, 0, 22), Txt(22, 22, 22)})}},
        {ldbrec::kSubSector, 72, {Key(6004, {Txt(0, 0, 22), Txt(22, 22, 22), Txt(44, 44, 22)})}},
        {ldbrec::kYearHighLow, 16, {Key(7004, {I4(0, 0)})}},
        {ldbrec::kCommonFlag, 4, {}},
        {ldbrec::kOpenInterest, 36, {Key(9009, {I4(0, 0)})}},
        {ldbrec::kAsset, 88, {Key(10016, {Txt(18, 0, 22)}), Key(10017, {I4(44, 0)}, true), Key(10018, {I4(0, 0)})}},
        {ldbrec::kIndex, 88, {Key(11017, {Txt(62, 0, 22)}), Key(11018, {I4(56, 0)}), Key(11019, {I4(0, 0)})}},
        {ldbrec::kBcastMap, 44, {Key(12004, {Txt(0, 0, 27)}), Key(12005, {Txt(27, 0, 11)})}},
        {ldbrec::kSpreadMarket, 192, {Key(13023, {I4(0, 0), I4(4, 4)})}},
        {ldbrec::kIndexValue, 32, {Key(14003, {Txt(0, 0, 24), I4(28, 24)})}},
        {ldbrec::kCommonMarker, 12, {}},
        {ldbrec::kClient, 76, {Key(16006, {Txt(0, 0, 11)}), Key(16007, {Txt(0, 0, 11), Txt(50, 11, 6)}, true)}},
        {ldbrec::kBuyBack, 72, {Key(17013, {I2(0, 0)})}},
        {ldbrec::kSpreadContract,
         152,
         {Key(18031, {I4(0, 0), I4(4, 4)}),
          Key(18033, {Txt(12, 0, 7), Txt(19, 7, 11), Txt(57, 18, 11), I4(36, 32), I4(72, 36)}),
          Key(18034, {Txt(12, 0, 7), Txt(19, 7, 11), Txt(134, 18, 16)}), Key(18035, {I4(4, 0)})}},
        {ldbrec::kDebarredClient,
         84,
         {Key(19007, {Txt(0, 0, 11)}), Key(19008, {Txt(0, 0, 11), Txt(50, 11, 6), Txt(73, 17, 11)}, true),
          Key(19009, {Txt(0, 0, 11), Txt(50, 11, 6)})}},
        {ldbrec::kCcilMarket, 280, {Key(20008, {I4(0, 0)})}},
        {ldbrec::kCrossCurrency,
         104,
         {Key(21015, {I4(0, 0), I4(4, 4)}), Key(21017, {Txt(12, 0, 7), Txt(19, 7, 11), I4(32, 20), I4(36, 24)}),
          Key(21018, {Txt(12, 0, 7), Txt(19, 7, 11), Txt(75, 18, 16)})}},
    };
    // Data and key files. The numbers that the day's first logon and the clean-up operations
    // empty are fixed (the report records of 6 and 31 are the sub-sectors, the index data of 12
    // and 37 to 40 the broadcast map); the rest follow.
    s.files = {
        {0, 10000},  {1, 10002},  {2, 10014},  {3, 10004},  {4, 10007},  {5, 10003},  {6, 10006},  {7, 10005},
        {8, 10008},  {9, 10009},  {10, 10010}, {11, 10011}, {12, 10012}, {13, 10013}, {14, 10016}, {15, 10015},
        {16, 10001}, {17, 10017}, {18, 10018}, {19, 10019}, {20, 10020}, {21, 10021}, {22, 10000}, {23, 10000},
        {24, 10014}, {25, 10000}, {26, 10001}, {27, 10007}, {28, 10003}, {29, 10003}, {30, 10002}, {31, 10006},
        {32, 10002}, {33, 10002}, {34, 10009}, {35, 10011}, {36, 10011}, {37, 10012}, {38, 10012}, {39, 10012},
        {40, 10012}, {41, 10004}, {42, 10005}, {43, 10006}, {44, 10010}, {45, 10010}, {46, 10010}, {47, 10011},
        {48, 10012}, {49, 10012}, {50, 10013}, {51, 10016}, {52, 10016}, {53, 10001}, {54, 10017}, {55, 10018},
        {56, 10018}, {57, 10018}, {58, 10018}, {59, 10019}, {60, 10019}, {61, 10019}, {62, 10021}, {63, 10021},
        {64, 10021}, {65, 10000}, {66, 10020},
    };
    return s;
}

DbSchema BuildIndividual() {
    DbSchema s;
    s.kind = "individual";
    // The user's orders, trades and messages: a committed row survives a power failure.
    s.fullSync = true;
    s.records = {
        // Messages: by time; by transaction code; by host sequence number (high word first, the
        // terminal's own messages with all bits set sorting first); by stream then sequence
        // number, a message without one (all bits set) last in its stream.
        {ldbrec::kMessage,
         692,
         {Key(24, {I4(0, 0)}), Key(25, {U2(36, 0)}), Key(27, {I4(8, 0), U4(4, 4)}),
          Key(29, {I2(688, 0), U8(4, 4)})}},
        {ldbrec::kMessageFilter, 32, {}},
        {ldbrec::kPortfolio,
         24,
         {Key(2006, {Txt(0, 0, 11), I4(12, 12)}), Key(2007, {Txt(0, 0, 11)}), Key(2008, {I4(20, 0)})}},
        {ldbrec::kInquiryPrice, 12, {Key(3003, {I4(0, 0)})}},
        {ldbrec::kShortDescriptor,
         24,
         {Key(4003, {Txt(4, 0, 16)}), Key(4004, {I4(0, 0)}), Key(4005, {I2(20, 0), I4(0, 4)})}},
        {ldbrec::kWatchComposition, 20, {Key(5006, {I2(0, 0), I2(2, 2)})}},
        {ldbrec::kWatchInfo, 184, {Key(6041, {I4(0, 0), I2(4, 4), I4(160, 8)})}},
        {ldbrec::kUserStatus, 28, {}},
        {ldbrec::kOrder, 312, OrderKeys(false)},
        {ldbrec::kTempOrder, 312, {}},
        {ldbrec::kSpreadOrder, 384, SpreadOrderKeys()},
        // ExPL requests: all of a contract and kind; of one owner (pro or client); of one account.
        {ldbrec::kExPL,
         112,
         {Key(11021, {Dbl(0, 0)}), Key(11022, {I4(24, 0), Chr(10, 4)}), Key(11023, {I4(24, 0), I2(32, 4), Chr(10, 6)}),
          Key(11024, {Txt(55, 0, 11), Chr(10, 11), I4(24, 12)})}},
        // Give-ups by 12022, and listed by activity time, then order and fill number.
        {ldbrec::kGiveUp,
         88,
         {Key(12022, {Dbl(0, 0), I4(8, 8), Chr(68, 12)}), Key(12023, {I4(64, 0), Dbl(0, 8), I4(8, 16)})}},
        {ldbrec::kOpenNetPos, 48, {Key(13008, {I4(40, 0), Txt(0, 4, 12)})}},
        {ldbrec::kOrderDefaults, 54, {}},
        {ldbrec::kOrderEntryLimit,
         60,
         {Key(15013, {Txt(0, 0, 7), Txt(7, 7, 11), I4(24, 20), I4(28, 24), Txt(32, 28, 3)})}},
        {ldbrec::kPriceLimit, 24, {Key(16007, {Txt(0, 0, 7)}), Key(16008, {Txt(0, 0, 7), Chr(7, 7)})}},
        {ldbrec::kCmMarket, 44, {Key(17008, {I4(0, 0)})}},
        {ldbrec::kProOpenNetPos, 76, {Key(18008, {I4(56, 0), Txt(0, 4, 14), I2(14, 18)})}},
        {ldbrec::kSuoql, 28, {Key(19005, {Txt(0, 0, 12)})}},
        {ldbrec::kSuoqlTime, 8, {}},
        {ldbrec::kIntSeq, 8, {Key(21003, {I4(0, 0), I4(4, 4)})}},
        {ldbrec::kAuctionOrder, 296, OrderKeys(true)},
        {ldbrec::kAssetVolIntRate, 20, {Key(23006, {Chr(0, 0), I4(4, 4)})}},
        {ldbrec::kNetPos, 96, {}},
        {ldbrec::kTransactionCost, 136, {Key(25017, {Txt(0, 0, 7)})}},
        {ldbrec::kUniqueSeq, 4, {}},
    };
    // Data file n holds record type 10000 + n for n = 0..23; key files from 24 on.
    for (int n = 0; n <= 23; ++n) s.files.push_back({n, 10000 + n});
    auto keyFiles = [&](int from, int to, int type) {
        for (int n = from; n <= to; ++n) s.files.push_back({n, type});
    };
    keyFiles(24, 29, 10000);
    keyFiles(30, 30, 10001);
    keyFiles(31, 33, 10002);
    keyFiles(34, 34, 10003);
    keyFiles(35, 37, 10004);
    keyFiles(38, 39, 10005);
    keyFiles(40, 40, 10006);
    keyFiles(41, 42, 10007);
    keyFiles(43, 55, 10008);
    keyFiles(56, 64, 10009);
    keyFiles(65, 69, 10010);
    keyFiles(70, 72, 10011);
    keyFiles(73, 75, 10012);
    keyFiles(76, 76, 10015);
    keyFiles(77, 78, 10013);
    keyFiles(79, 81, 10016);
    keyFiles(82, 82, 10017);
    keyFiles(83, 84, 10018);
    keyFiles(85, 85, 10019);
    keyFiles(86, 86, 10020);
    keyFiles(87, 87, 10021);
    keyFiles(88, 97, 10022);
    keyFiles(98, 99, 10023);
    keyFiles(100, 101, 10024);  // cumulative net positions: data file 100, key file 101
    keyFiles(102, 103, 10025);
    keyFiles(104, 104, 10026);
    keyFiles(105, 106, 10008);
    keyFiles(107, 107, 10011);
    return s;
}

}  // namespace

const DbSchema& CommonSchema() {
    static const DbSchema schema = BuildCommon();
    return schema;
}

const DbSchema& IndividualSchema() {
    static const DbSchema schema = BuildIndividual();
    return schema;
}

const DbSchema& SchemaForDatabase(const std::string& name) {
    const std::string common = "ComRiziDOZA";
    bool isCommon = name.size() >= common.size() && name.compare(name.size() - common.size(), common.size(), common) == 0;
    return isCommon ? CommonSchema() : IndividualSchema();
}

int CreateDatabaseFiles(const std::filesystem::path& folder, const std::string& name) {
    return dbengine::CreateDatabase(folder, name, SchemaForDatabase(name));
}

const DbRecordDesc* FindRecordDesc(const DbSchema& schema, int rectype) {
    for (const DbRecordDesc& r : schema.records)
        if (r.type == rectype) return &r;
    return nullptr;
}

const DbKeyDesc* FindKeyDesc(const DbSchema& schema, int field) {
    for (const DbRecordDesc& r : schema.records)
        for (const DbKeyDesc& k : r.keys)
            if (k.field == field) return &k;
    return nullptr;
}

}  // namespace ldb
