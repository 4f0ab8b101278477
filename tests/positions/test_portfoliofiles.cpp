// The portfolio monitor's files from the trades the test host made: the end-of-day file saved and
// uploaded again with its result file, refused lines that store nothing, and the square-off file
// against hand-laid 232-byte lines.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/msgbox.h"
#include "tests/positions/portfolio_fixture.h"

namespace fs = std::filesystem;

namespace {

using portfoliotest::PortfolioTest;
using portfoliotest::ReadAll;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A square-off line laid out from its cells: each left-aligned in its width, a comma after
// each but the last, then CR LF.
std::string SquareOff(const std::vector<std::string>& cells) {
    static const size_t widths[] = {13, 1, 1, 2, 1, 2, 6, 10, 10, 11, 2, 2, 11, 2, 9, 13, 13, 9, 9, 12, 2, 10, 24, 2, 16, 12};
    std::string line;
    for (size_t i = 0; i < std::size(widths); ++i) {
        std::string cell = i < cells.size() ? cells[i] : "";
        cell.resize(widths[i], ' ');
        line += cell + (i + 1 < std::size(widths) ? "," : "");
    }
    return line + "\r\n";
}

class PortfolioFilesTest : public PortfolioTest {
protected:
    void TearDown() override {
        platform::ClearMessageBoxHook();
        std::error_code ec;
        fs::remove_all(folder, ec);
        PortfolioTest::TearDown();
    }
    static std::vector<ldb_netpos_info> Stored() {
        std::vector<ldb_netpos_info> all;
        gApp.m_pDB->GetAllCummulativeNetPositionData(all);
        return all;
    }
    fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("portfolio-files-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
};

// Save writes the day's trades and the carried positions one line per contract and account;
// Upload of that file stores the same set and marks each line with an empty fifteenth column.
TEST_F(PortfolioFilesTest, SaveThenUploadOfTheSameFileStoresTheSameSet) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(2);
    ASSERT_EQ(f.size(), 2u);
    DealerTrades(f[0], 1, 100, 10000, {"M0001", 25, 2});     // 10.0000 lakhs bought
    DealerTrades(f[0], 2, 50, 10025, {"CLIENT1", 25, 1});    // 5.0125 lakhs sold for a client
    ASSERT_FALSE(HasFatalFailure());
    // A carried client position of the second contract.
    ldb_netpos_info carried{};
    std::snprintf(carried.cInstrumentName, sizeof carried.cInstrumentName, "%s", f[1].instrument.c_str());
    std::snprintf(carried.cSymbol, sizeof carried.cSymbol, "%s", f[1].symbol.c_str());
    carried.lExpiryDate = f[1].expiry;
    carried.lStrikePrice = -1;
    std::snprintf(carried.cOptionType, sizeof carried.cOptionType, "XX");
    carried.lSellQty = 20;
    carried.dSellValue = 1.2345;
    carried.lUserId = 25;
    carried.iBranch = 1;
    carried.iValue = 1;
    std::snprintf(carried.cAccount, sizeof carried.cAccount, "CLIENT2");
    std::snprintf(carried.cParticipant, sizeof carried.cParticipant, "M0001");
    ASSERT_EQ(gApp.m_pDB->WriteNetPosition({carried}), 0);

    const fs::path file = folder / "NetPosition.csv";
    CPortfolioPositionBuilder builder;
    ASSERT_EQ(builder.SaveNetPositionFile(file.string()), 1);
    const std::string e0 = DateOf(f[0].expiry), e1 = DateOf(f[1].expiry);
    const std::string head0 = f[0].instrument + "," + f[0].symbol + "," + e0 + ",  -1.00,XX,";
    std::vector<std::string> expected = {
        head0 + "0,0.0000,50,5.0125,25,1,CLI,CLIENT1,M0001",
        head0 + "100,10.0000,0,0.0000,25,1,PRO,M0001,M0001",
        f[1].instrument + "," + f[1].symbol + "," + e1 + ",  -1.00,XX,0,0.0000,20,1.2345,25,1,CLI,CLIENT2,M0001",
    };
    // Key order: the contract's text, then pro/client (1 before 2), account, participant.
    if (f[1].instrument + f[1].symbol + e1 < f[0].instrument + f[0].symbol + e0)
        std::rotate(expected.begin(), expected.begin() + 2, expected.end());
    EXPECT_EQ(Lines(ReadAll(file)), expected);

    ASSERT_EQ(builder.UploadNetPositionFile(file.string()), 0);
    std::vector<std::string> marked;
    for (const std::string& line : expected) marked.push_back(line + ",");
    EXPECT_EQ(Lines(ReadAll(folder / "NetPosition.out")), marked);
    const std::vector<ldb_netpos_info> stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    // Saved again, the stored set gives the same lines with the day's trades counted twice:
    // compare the set itself.
    auto find = [&](int16_t proClient, const char* account) -> const ldb_netpos_info* {
        for (const ldb_netpos_info& r : stored)
            if (r.iValue == proClient && std::string(r.cAccount) == account) return &r;
        return nullptr;
    };
    const ldb_netpos_info* pro = find(2, "M0001");
    ASSERT_NE(pro, nullptr);
    EXPECT_EQ(pro->lBuyQty, 100);
    EXPECT_DOUBLE_EQ(pro->dBuyValue, 10.0);
    EXPECT_EQ(pro->lExpiryDate, f[0].expiry / 86400 * 86400 + 52200);
    EXPECT_EQ(pro->lStrikePrice, -1);
    EXPECT_EQ(pro->lUserId, 25);
    EXPECT_EQ(pro->iBranch, 1);
    EXPECT_STREQ(pro->cParticipant, "M0001");
    const ldb_netpos_info* client = find(1, "CLIENT2");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->lSellQty, 20);
    EXPECT_DOUBLE_EQ(client->dSellValue, 1.2345);
    EXPECT_STREQ(client->cSymbol, f[1].symbol.c_str());
}

// One refused line keeps every stored position; the result file marks each line with its code.
TEST_F(PortfolioFilesTest, ARefusedLineStoresNothingAndIsMarked) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(1);
    ASSERT_EQ(f.size(), 1u);
    ldb_netpos_info kept{};
    std::snprintf(kept.cInstrumentName, sizeof kept.cInstrumentName, "%s", f[0].instrument.c_str());
    std::snprintf(kept.cSymbol, sizeof kept.cSymbol, "%s", f[0].symbol.c_str());
    kept.lExpiryDate = f[0].expiry;
    kept.lBuyQty = 7;
    ASSERT_EQ(gApp.m_pDB->WriteNetPosition({kept}), 0);
    const std::string head = f[0].instrument + "," + f[0].symbol + "," + DateOf(f[0].expiry) + ",-1,XX,";
    struct Line {
        std::string text;
        std::string mark;
    };
    const std::vector<Line> lines = {
        {head + "10,1.2345,0,0,25,1,PRO,M0001,M0001", ""},
        {head + "10,1.2345,0,0,25,1,PRO,M0001,M0001,EXTRA", "Err#2200"},
        {"FUTIDXX," + f[0].symbol + "," + DateOf(f[0].expiry) + ",-1,XX,10,1,0,0,25,1,PRO,M0001,M0001", "Err#2201"},
        {f[0].instrument + ",NOSUCH," + DateOf(f[0].expiry) + ",-1,XX,10,1,0,0,25,1,PRO,M0001,M0001", "Err#2201"},
        {head + "12345678901,1,0,0,25,1,PRO,M0001,M0001", "Err#2202"},
        {head + "2147483648,1,0,0,25,1,PRO,M0001,M0001", "Err#2202"},  // ten digits past the record's 32 bits
        {head + "10,1,9999999999,0,25,1,PRO,M0001,M0001", "Err#2204"},
        {head + "10,1.23456,0,0,25,1,PRO,M0001,M0001", "Err#2203"},
        {head + "10,12345678,0,0,25,1,PRO,M0001,M0001", "Err#2203"},
        {head + "10,1,x,0,25,1,PRO,M0001,M0001", "Err#2204"},
        {head + "10,1,0,,25,1,PRO,M0001,M0001", "Err#2205"},
        {head + "10,1,0,0,26,1,PRO,M0001,M0001", "Err#2206"},
        {head + "10,1,0,0,25,2,PRO,M0001,M0001", "Err#2207"},
        {head + "10,1,0,0,25,1,OWN,M0001,M0001", "Err#2208"},
        {head + "10,1,0,0,25,1,PRO,CLIENT1,M0001", "Err#2209"},
        {head + "10,1,0,0,25,1,cli,ACCOUNT,M0001", "Err#2209"},
        {head + "10,1,0,0,25,1,CLI,CLI-1,M0001", "Err#2209"},
        {head + "10,1,0,0,25,1,PRO,M0001,PART100", "Err#2210"},
        {head + "10,1,0,0,25,1,CLI,CLIENT1,PART_1", "Err#2210"},
        {head + "10,1,0,0, 25 ,1,cli,CLIENT1,PART100", ""},
        {head + "10", "Err#2203"},
    };
    std::string text;
    for (const Line& l : lines) text += l.text + "\n";
    const fs::path file = folder / "NetPosition.txt";
    std::ofstream(file, std::ios::binary) << text;
    CPortfolioPositionBuilder builder;
    EXPECT_EQ(builder.UploadNetPositionFile(file.string()), -4);
    const std::vector<std::string> out = Lines(ReadAll(folder / "NetPosition.out"));
    ASSERT_EQ(out.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& o = out[i];
        EXPECT_EQ(o.substr(o.rfind(',') + 1), lines[i].mark) << lines[i].text;
    }
    // The short line is padded to fourteen fields before its mark.
    EXPECT_EQ(out.back(), head + "10,,,,,,,,," + "Err#2203");
    const std::vector<ldb_netpos_info> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].lBuyQty, 7);

    // Other extensions are refused before anything is read or written; a file with no lines too.
    std::ofstream(folder / "NetPosition.dat") << lines[0].text << "\n";
    EXPECT_EQ(builder.UploadNetPositionFile((folder / "NetPosition.dat").string()), -6);
    std::ofstream(folder / "Empty.csv") << "";
    EXPECT_EQ(builder.UploadNetPositionFile((folder / "Empty.csv").string()), -2);
    EXPECT_FALSE(fs::exists(folder / "Empty.out"));
    EXPECT_EQ(builder.UploadNetPositionFile((folder / "Missing.csv").string()), -1);
    EXPECT_EQ(Stored().size(), 1u);
}

// Long 250 squares off with a sell of 250, short with a buy, flat with nothing; the trades of a
// contract that is not selected (read on by the contract's index) stay out. The trades name no
// participant of their own, so the lines leave it blank.
TEST_F(PortfolioFilesTest, TheSquareOffFileClosesEachSelectedPosition) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(4);
    ASSERT_EQ(f.size(), 4u);
    for (const testhost::ContractLine& c : f) ASSERT_EQ(250 % c.regularLot, 0) << c.regularLot;
    DealerTrades(f[0], 1, 250, 10000, {"M0001", 25, 2});    // long 250
    DealerTrades(f[1], 2, 100, 10000, {"CLIENT1", 25, 1});  // a client short 100
    DealerTrades(f[2], 1, 50, 10000, {"M0001", 25, 2});     // flat
    DealerTrades(f[2], 2, 50, 10000, {"M0001", 25, 2});
    DealerTrades(f[3], 1, 50, 10000, {"M0001", 25, 2});     // not selected
    ASSERT_FALSE(HasFatalFailure());
    auto row = [&](const testhost::ContractLine& c) {
        ST_NET_POS_DATA r;
        r.strInstrument = c.instrument;
        r.strSymbol = c.symbol;
        r.strExpiry = DateOf(c.expiry);
        r.strOptionType = "XX";
        return r;
    };
    const std::vector<ST_NET_POS_DATA> rows = {row(f[0]), row(f[1]), row(f[2])};
    CPortfolioPositionBuilder builder;
    const fs::path file = folder / "SquareOff.csv";
    ASSERT_EQ(builder.WriteSquareOffFile(rows, Filter(kPmAll), file.string(), 1), 0);
    auto line = [&](const testhost::ContractLine& c, const char* side, const char* quantity, const char* code,
                    const char* account) {
        return SquareOff({"1", "O", "U", "1", "0", side, c.instrument, c.symbol, DateOf(c.expiry), "", "", "5", "", "",
                          "", "MKT", "", quantity, "", "", code, account, "", "0", "", ""});
    };
    std::string expected = line(f[0], "2", "250", "1", "") + line(f[1], "1", "100", "2", "CLIENT1");
    if (f[1].instrument + f[1].symbol + DateOf(f[1].expiry) < f[0].instrument + f[0].symbol + DateOf(f[0].expiry))
        expected = line(f[1], "1", "100", "2", "CLIENT1") + line(f[0], "2", "250", "1", "");
    const std::string written = ReadAll(file);
    EXPECT_EQ(written.size(), 2 * kPmSquareOffLine);
    EXPECT_EQ(written, expected);

    // Day is "1"; another user's view squares off nothing; no rows, nothing asked.
    ASSERT_EQ(builder.WriteSquareOffFile({row(f[0])}, Filter(kPmAll), file.string(), 0), 0);
    EXPECT_EQ(ReadAll(file).substr(70, 2), "1 ");
    ST_PM_FILTER other = Filter(kPmAll);
    other.nUserId = 26;
    EXPECT_EQ(builder.WriteSquareOffFile(rows, other, file.string(), 1), 2);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_EQ(builder.WriteSquareOffFile({row(f[2])}, Filter(kPmAll), file.string(), 1), 2);
    EXPECT_EQ(builder.WriteSquareOffFile({}, Filter(kPmAll), file.string(), 1), 3);
    // The client's view takes the client's position alone.
    ASSERT_EQ(builder.WriteSquareOffFile(rows, Filter(kPmClients, "CLIENT1"), file.string(), 1), 0);
    EXPECT_EQ(ReadAll(file), line(f[1], "1", "100", "2", "CLIENT1"));
}

}  // namespace
