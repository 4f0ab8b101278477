// The open interest and market pictures of many watch rows, read in one walk of each table before
// a reload or an import fills its rows, in place of a point read of each for every row. A lookup
// answers from the walk only while the table's stamp stands as it stood before the walk: after
// any write of the table it answers "not known here" and the row reads the store itself, so that
// no row shows an older record than its own read would have found.
#pragma once

#include <cstdint>
#include <vector>

#include "ldb/records.h"

class CRazeVuroDB;

class CMwRowReads {
public:
    // Walks both tables from the least of tokens on, at most a few records a token: where the
    // rows' contracts lie far apart among the stored ones, the walk ends early and the rows past
    // its end read their own.
    void Read(CRazeVuroDB& db, std::vector<int32_t> tokens);
    // 1 the stored record (the first of the token, as the point read finds it) in out, 0 none is
    // stored, -1 not known here.
    int OpenInterest(CRazeVuroDB& db, int32_t token, ldb_openinterest_info* out) const;
    // The same for the market picture of key 1046.
    int MarketInfo(CRazeVuroDB& db, const ldb_market_info_idx_mkttkbkau& key, ldb_market_info* out) const;

private:
    template <typename Rec>
    struct Walked {
        std::vector<Rec> records;  // in key order
        int32_t from = 0;          // the least token walked
        bool toEnd = false;        // the walk reached the table's end
        uint64_t stamp = 0;        // 0: nothing known
    };
    Walked<ldb_openinterest_info> m_OpenInterest;
    Walked<ldb_market_info> m_Markets;
};
