// The portfolio store that the distribution of the exchange's portfolios works through: the
// portfolio operations of the database object on the calling thread's individual database of
// the current market, and the session's opening of another user's database in its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ldb/uploadldb.h"

class CPortfolioStore : public IPortfolioStore {
public:
    int OpenCurrentDatabase() override;
    int ReadAllExchPortfsFull(std::vector<ldb_portf_info>& out) override;
    // name "User<id>": the session opens that user's database by its id in the database folder;
    // until it is closed again the current user's database is closed on this thread.
    int OpenUserDatabase(const std::string& folder, const std::string& name) override;
    int ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& exchange) override;
    // Closes the user's database and opens the current user's again.
    void CloseUserDatabase() override;

    // The session's store, handed to the master-file upload once at start-up.
    static void Install();

private:
    void ReopenCurrent();
    int16_t m_nMarket = 1;
};
