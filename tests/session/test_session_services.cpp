// Market names, permissions, expiry colours, option-chain flags, versions and fonts.
#include <gtest/gtest.h>

#include <QFont>

#include <cstring>
#include <map>

#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "session/appsession.h"

namespace {

// Instrument numbers by name, as the instrument master would give them.
class InstrumentDb : public CRDMDB {
public:
    // An unknown name gives -2 and leaves rec untouched. A known one clears the whole record
    // first, so fields other than the number read as zero.
    int GetInstrumentInfo(const char* name, ldb_instrument_info* rec) override {
        auto it = numbers.find(name);
        if (it == numbers.end()) return -2;
        std::memset(rec, 0, sizeof *rec);
        rec->iInstrumentNumber = it->second;
        return 0;
    }
    std::map<std::string, int16_t> numbers = {{"FUTIDX", 300}, {"OPTIDX", 1500}, {"EQ", 100}};
};

class SessionServicesTest : public ::testing::Test {
protected:
    void SetUp() override { CreateSession(); }
    void TearDown() override {
        // The session does not own a database here unless a test set one, and deleting null is
        // harmless. The pointer is cleared before DestroySession so that it cannot meet a deleted
        // object.
        delete gApp.m_pDB;
        gApp.m_pDB = nullptr;
        DestroySession();
    }
};

TEST_F(SessionServicesTest, MarketNamesTypesAndVersions) {
    // Lookups by name are case-sensitive and give -1 for an unknown name, while lookups by number
    // give an empty string.
    EXPECT_EQ(CAppSession::GetMarketIndex("CO"), 1);
    EXPECT_EQ(CAppSession::GetMarketIndex("CM"), -1);
    EXPECT_EQ(CAppSession::GetMarketName(1), "CO");
    EXPECT_EQ(CAppSession::GetMarketName(0), "");
    EXPECT_EQ(CAppSession::GetMarketTypeCode("ODDLOT"), 2);
    EXPECT_EQ(CAppSession::GetMarketTypeCode("oddlot"), -1);
    EXPECT_EQ(CAppSession::GetMarketTypeName(4), "AUCTION");
    EXPECT_EQ(CAppSession::GetMarketTypeName(5), "");
    EXPECT_EQ(gApp.GetAppVersionText(), "1.5.3");
    EXPECT_EQ(gApp.GetVersionText(), "1.5.3");

    EXPECT_EQ(gApp.CountActiveMarkets(), 0);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_nUserType = 6;
    EXPECT_EQ(gApp.CountActiveMarkets(), 1);
    EXPECT_TRUE(gApp.IsAdminLoggedOn());
}

TEST_F(SessionServicesTest, PermissionWordsBitsAndRows) {
    // Thirty permissions share a word and start at bit 1: 29 is word 0, bit 29 + 1 = 30, and 30 is
    // word 1, bit 1, value 2. Number 95 would fall in word 3 by that count but gives 0.
    EXPECT_EQ(CAppSession::GetPermissionWord(29), 0);
    EXPECT_EQ(CAppSession::GetPermissionBit(29), 1u << 30);
    EXPECT_EQ(CAppSession::GetPermissionWord(30), 1);
    EXPECT_EQ(CAppSession::GetPermissionBit(30), 2u);
    EXPECT_EQ(CAppSession::GetPermissionWord(95), 0);
    // Set by the constructor.
    EXPECT_TRUE(gApp.IsRestricted(4, 11));
    EXPECT_TRUE(gApp.IsRestricted(4, 30));
    // Permission 77 is restricted in row 0 alone, so the expected value is the comparison itself.
    for (int row = 0; row < 5; ++row) EXPECT_EQ(gApp.IsRestricted(row, 77), row == 0) << row;
    EXPECT_FALSE(gApp.IsRestricted(2, 17));
    EXPECT_TRUE(gApp.IsRestricted(3, 57));
}

TEST_F(SessionServicesTest, ExpiryColoursAndContractRows) {
    // The fixture's TearDown deletes this object.
    gApp.m_pDB = new InstrumentDb;
    std::vector<int32_t> dates;
    // The dates run from 14000 down to 1000, so the colours must follow date order and not input
    // order: 1000, given last but one from the end, still takes the first colour. The repeated
    // 3000 adds no entry, which leaves 14. From the fourth date on, all share one colour.
    for (int i = 14; i >= 1; --i) dates.push_back(i * 1000);
    dates.push_back(3000);  // a date already present keeps its entry
    gApp.AssignExpiryColours(dates);
    EXPECT_EQ(gApp.m_ExpiryColour.size(), 14u);
    EXPECT_EQ(gApp.m_ExpiryColour[1000].futures, 0x90C0FAu);
    EXPECT_EQ(gApp.m_ExpiryColour[2000].call, 0xE8DEB7u);
    EXPECT_EQ(gApp.m_ExpiryColour[3000].put, 0xECE0E6u);
    for (int i = 4; i <= 14; ++i) EXPECT_EQ(gApp.m_ExpiryColour[i * 1000].futures, 0xC3D9DDu) << i;

    // The instrument and the option type choose which colour of the date applies: futures, call
    // for CE, put for PE. CA and EQ get the plain colour although date 1000 has colours of its
    // own.
    EXPECT_EQ(gApp.GetContractRowColour("FUTIDX", 1000, "XX"), 0x90C0FAu);
    EXPECT_EQ(gApp.GetContractRowColour("OPTIDX", 2000, "CE"), 0xE8DEB7u);
    EXPECT_EQ(gApp.GetContractRowColour("OPTIDX", 3000, "PE"), 0xECE0E6u);
    EXPECT_EQ(gApp.GetContractRowColour("OPTIDX", 1000, "CA"), 0xC3D9DDu);
    EXPECT_EQ(gApp.GetContractRowColour("EQ", 1000, "XX"), 0xC3D9DDu);
    EXPECT_EQ(gApp.GetContractRowColour("FUTIDX", 999, "XX"), 0xC3D9DDu);  // unknown date
}

TEST_F(SessionServicesTest, OptionChainFlagsAndFonts) {
    EXPECT_EQ(gApp.GetOptionChainPriority(), 1);
    // The setters return the value they replace, so each result here is the state before the call.
    EXPECT_EQ(gApp.SetOptionChainPriority(0), 1);
    EXPECT_EQ(gApp.GetOptionChainPriority(), 0);
    EXPECT_EQ(gApp.IsOptionChainActive(), 0);
    EXPECT_EQ(gApp.SetOptionChainActive(1), 0);
    EXPECT_EQ(gApp.SetOptionChainActive(0), 1);

    ASSERT_NE(gApp.m_pFont[0], nullptr);
    // QFont gives -1 as pixel size for a font sized in points, so this holds only while the fonts
    // are sized in pixels.
    EXPECT_EQ(gApp.m_pFont[0]->pixelSize(), 16);
    EXPECT_EQ(gApp.m_pFont[12]->italic(), true);
    EXPECT_EQ(gApp.m_pFont[2]->family().toStdString(), "Verdana");
    // Size and name must be set before CreateUserFont, which builds font 15 from them.
    gApp.m_nFontSize = 22;
    gApp.m_strFontName = "Arial";
    gApp.CreateUserFont();
    EXPECT_EQ(gApp.m_pFont[15]->pixelSize(), 22);
    EXPECT_EQ(gApp.m_pFont[15]->family().toStdString(), "Arial");
    ASSERT_NE(gApp.m_pFont[19], nullptr);
}

}  // namespace
