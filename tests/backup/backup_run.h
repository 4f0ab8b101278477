// What the backup tests share: the dialog's categories and criteria with every choice on, and the
// target files read back as lines and fields.
#pragma once

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "session/appsession.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/common/crossed_orders.h"
#include "tests/common/pump_until.h"

namespace backuptest {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    for (char c : line) {
        if (c == ',') {
            out.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    out.push_back(field);
    return out;
}

// Every category as the dialog fills it with all its choices on.
inline BACKUP_CATEGORIES AllChoices() {
    BACKUP_CATEGORIES c{};
    for (int i = 0; i < kBackupCategoryCount; ++i) {
        c[static_cast<size_t>(i)].strFileName = BackupDefaultFileName(i);
        c[static_cast<size_t>(i)].nOpenBuy = c[static_cast<size_t>(i)].nCloseBuy = 1;
        c[static_cast<size_t>(i)].nOpenSell = c[static_cast<size_t>(i)].nCloseSell = 1;
    }
    c[kBackupExercise].nOptionA = c[kBackupExercise].nOptionB = 1;
    return c;
}

inline BACKUP_CRITERIA AnyRecord() {
    BACKUP_CRITERIA k;
    SetBackupText(k.cMemberId, "M0001");
    SetBackupText(k.cClientAc, "All");
    SetBackupText(k.cInstrument, "ALL");
    SetBackupText(k.cOptionType, "XX");
    k.nStartTime = 0;
    k.nEndTime = INT32_MAX;
    return k;
}

// One run of a new writer into folder, started by the dialog (or its timer).
inline int RunBackup(const std::string& folder, const BACKUP_CATEGORIES& categories, BACKUP_CRITERIA criteria,
                     bool scheduled = false) {
    CFOOnlineBackup writer;
    std::string path = folder;
    writer.CheckTargetFile(kBackupOrder, path, categories);
    writer.m_bScheduledRun = scheduled ? 1 : 0;
    const int result = writer.CreateBackup(0, 0, categories, &criteria, 'X');
    writer.m_bScheduledRun = 0;
    return result;
}
// An order of dealer 25 for his client CLIENT1 on contract c, entered at the host as from another
// of his terminals.
inline testhost::OrderSpec DealerOrder(const testhost::ContractLine& c, int16_t side, int32_t price, int16_t book = 1) {
    testhost::OrderSpec s = crossedorders::DealerOrder(c, side, 50, price);
    s.book = book;
    s.proClient = 1;
    return s;
}

// The same order from user 7 of another member, for the dealer's orders to trade against.
inline testhost::OrderSpec OtherMembersOrder(testhost::OrderSpec s) {
    s.userId = 7;
    s.brokerId = "M0002";
    s.account = "OTHER01";
    return s;
}

// The master keys a contract's expiry at the expiry time of day, as the rows name it: the host's
// contracts made so. Answers the first future.
inline testhost::ContractLine ExpiriesAtTheirTimeOfDay(testhost::HostMarket& market) {
    testhost::ContractLine future;
    for (testhost::ContractLine& c : market.contracts) {
        if (c.expiry > 0) {
            char date[16] = {};
            CUtility::FormatDateTime(c.expiry, date, nullptr);
            c.expiry = CUtility::ExpiryTextToSeconds(date);
        }
        if (c.instrument.rfind("FUT", 0) == 0 && future.token == 0) future = c;
    }
    return future;
}

// True once the dealer's rows hold at least `orders` orders (their latest rows) and `trades` trades.
inline bool DealerRowsReach(size_t orders, size_t trades) {
    return PumpUntil([&] {
        LdbOrderList rows;
        if (gApp.m_pDB->GetOrderTradeInfo(rows, 1) != 0) return false;
        size_t o = 0, t = 0;
        for (const auto& r : rows) {
            if (r->iOrderTradeStatus <= 8 && r->iLatestStatus != 0) ++o;
            if (r->iOrderTradeStatus >= 11) ++t;
        }
        return o >= orders && t >= trades;
    });
}

inline BACKUP_CATEGORIES OnlyCategories(std::initializer_list<int> selected) {
    BACKUP_CATEGORIES c = AllChoices();
    for (int i : selected) c[static_cast<size_t>(i)].nSelected = 1;
    return c;
}

}  // namespace backuptest
