// Price and quantity alerts: the file's records, the conditions and their texts, the typing rules
// of the alert fields, the "Configure Alerts" dialog over a local database loaded from the
// exchange's master files, and alerts raised by market-by-price broadcasts arriving on the
// broadcast channel from the test host on loopback.
#include <gtest/gtest.h>

#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/uploadldb.h"
#include "messages/alertconfigdlg.h"
#include "messages/popupmessage.h"
#include "net/broadcast.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "net/zplusthread.h"
#include "platform/controls.h"
#include "platform/sound.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/windowtypes.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"
#include "tests/common/mutations.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"

using namespace resources;
using namespace controls;
using testhost::Bytes;

namespace {

// ---- 7208 builders ----
struct Rec {
    // Mbp writes the token as 16 bits for market 0 and as 32 bits for the other layout, so a
    // market 0 token must fit in an int16_t to come back unchanged.
    int32_t token;
    int16_t marketType;
    int32_t qty;
    // Prices travel as whole hundredths: 25050 stands for 250.50.
    int32_t ltp;
};

// The cast to uint16_t comes before the shift so that a negative value is shifted as plain bits:
// -2 becomes FF FE.
void PutBE16(uint8_t* p, int16_t v) {
    p[0] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void PutBE32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    // The shift runs 24, 16, 8, 0, which puts the highest byte first whatever the byte order of
    // the machine running the test.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (24 - 8 * i));
}

// A market-by-price broadcast of a market, header in network order as the host sends it.
Bytes Mbp(int market, const std::vector<Rec>& recs) {
    // The record stride differs by market. Two records of market 1 make 42 + 2 * 214 = 470 bytes,
    // and two of market 0 make 42 + 2 * 192 = 426.
    const int size = market == 0 ? 192 : 214;
    Bytes m = testhost::BuildHostMessage(7208, static_cast<int16_t>(42 + size * static_cast<int>(recs.size())));
    // The count sits in the two bytes before the first record, at offset 40, and the records start
    // at 42. A reader has to check this count against the length received.
    PutBE16(m.data() + 40, static_cast<int16_t>(recs.size()));
    for (size_t i = 0; i < recs.size(); ++i) {
        uint8_t* r = m.data() + 42 + size * static_cast<int>(i);
        if (market == 0) {
            // Market 0 keeps the token in two bytes, so its market type, quantity and price each
            // lie two bytes earlier than in the other layout. The bytes between and after the
            // fields set here stay as BuildHostMessage left them.
            PutBE16(r, static_cast<int16_t>(recs[i].token));
            PutBE16(r + 2, recs[i].marketType);
            PutBE32(r + 6, recs[i].qty);
            PutBE32(r + 10, recs[i].ltp);
        } else {
            PutBE32(r, recs[i].token);
            PutBE16(r + 4, recs[i].marketType);
            PutBE32(r + 8, recs[i].qty);
            PutBE32(r + 12, recs[i].ltp);
        }
    }
    return m;
}

// The same with its header in host order, as the channel hands it to the windows.
Bytes HostOrdered(Bytes m) {
    // Only the message code at 10 and the length at 38 are turned to host order. The count and the
    // records stay in network order, so a reader of the result still has to convert those itself.
    const int16_t code = static_cast<int16_t>(ReadBE16(m.data() + 10));
    const int16_t length = static_cast<int16_t>(ReadBE16(m.data() + 38));
    std::memcpy(m.data() + 10, &code, 2);
    std::memcpy(m.data() + 38, &length, 2);
    return m;
}

// Builds an enabled alert of market 1 with market type 1, so it matches records whose market type
// is 1. Severity, sound, one-time and auto-close are left for the test to set.
ALERT MakeAlert(int32_t token, int type, int32_t trigger, double percentage = 0) {
    ALERT a;
    a.iMarketType = 1;
    a.lToken = token;
    a.bEnabled = 1;
    a.iAlertType = static_cast<int16_t>(type);
    a.lTriggerValue = trigger;
    a.dPercentage = percentage;
    // The market goes in through the setter because it is stored plus one, 2 for market 1. Zero is
    // thereby left to mean that no market was recorded.
    alerts::SetAlertMarket(a, 1);
    return a;
}

}  // namespace

// ---- the file ----

TEST(AlertFileTest, RecordsAreTheirByteImagesAtMostFiftyAndATrailingFragmentIsNoRecord) {
    TempHome home;
    const std::string path = (home.path() / "Alerts.dat").string();
    std::vector<ALERT> written;
    for (int i = 0; i < 3; ++i) {
        ALERT a = MakeAlert(1001 + i, kAlertLtpAtOrBelow, 25005 + i, 0);
        a.iSeverity = 1;
        a.bWarningSound = 1;
        // Only the middle record is one-time, and that is the record whose bytes are examined
        // below, so a flag written at the wrong offset or for the wrong record shows up.
        a.bOneTime = i == 1;
        a.iAutoCloseSeconds = 7;
        written.push_back(a);
    }
    ASSERT_TRUE(alerts::WriteAlertFile(path, written));
    // The bytes at the offsets the file's readers know, little-endian, padding zero.
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 3 * 48u);
    // Looking at the second record also proves the stride: it must begin at byte 48, and its
    // token, 1001 + 1, differs from those of its neighbours.
    const uint8_t* r1 = bytes.data() + 48;
    // Bytes are joined by hand instead of copying into an ALERT, so the check does not lean on the
    // same struct layout that wrote them.
    auto le32 = [](const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; };
    EXPECT_EQ(r1[0] | r1[1] << 8, 1);              // market type
    // Padding has to be zero because the file is an image of the struct: stray bytes would reach
    // the disk and upset the whole-record comparison below.
    EXPECT_EQ(r1[2] | r1[3], 0);                   // padding
    EXPECT_EQ(le32(r1 + 4), 1002);                 // token
    EXPECT_EQ(le32(r1 + 8), 1);                    // enabled
    EXPECT_EQ(r1[12] | r1[13] << 8, 2);            // alert type
    EXPECT_EQ(le32(r1 + 24), 25006);               // trigger
    EXPECT_EQ(r1[28] | r1[29] << 8, 1);            // severity
    EXPECT_EQ(le32(r1 + 32), 1);                   // sound
    EXPECT_EQ(le32(r1 + 36), 1);                   // one-time
    EXPECT_EQ(r1[40] | r1[41] << 8, 7);            // auto-close seconds
    EXPECT_EQ(le32(r1 + 44), 2);                   // the market (1) kept in the spare word

    // A store cut short leaves a piece of a record at the end: it is not read as an alert.
    {
        std::ofstream more(path, std::ios::binary | std::ios::app);
        // The file now has 3 * 48 + 20 = 164 bytes, which is three whole records and 20 bytes
        // over. The piece starts like a real record, so its length alone is what rules it out.
        const char piece[20] = {1, 0, 0, 0, 7};
        more.write(piece, sizeof piece);
    }
    std::vector<ALERT> read;
    // Starts as true so that the check below proves the read cleared it and did not merely leave
    // it alone.
    bool missing = true;
    ASSERT_TRUE(alerts::ReadAlertFile(path, read, &missing));
    EXPECT_FALSE(missing);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(std::memcmp(read.data(), written.data(), 3 * sizeof(ALERT)), 0);

    // At most 50 are read.
    ASSERT_TRUE(alerts::WriteAlertFile(path, std::vector<ALERT>(60, written[0])));
    ASSERT_TRUE(alerts::ReadAlertFile(path, read, nullptr));
    EXPECT_EQ(read.size(), 50u);

    // A missing file returns false and also sets the flag, which lets a caller tell a first start
    // from a file that cannot be read.
    EXPECT_FALSE(alerts::ReadAlertFile((home.path() / "none.dat").string(), read, &missing));
    EXPECT_TRUE(missing);
    // The folder "no" does not exist and the writer does not create it, so the parent folder must
    // be there before alerts can be stored.
    EXPECT_FALSE(alerts::WriteAlertFile((home.path() / "no" / "folder.dat").string(), written));

    // An alert of an older file (spare word 0) belongs to the market it was read for.
    ALERT old = written[0];
    // With 0 in the spare word the second argument decides the market. Once a market is stored the
    // argument is ignored: written[0] holds 2 and gives market 1 even when asked for 0.
    old.lMarketPlusOne = 0;
    EXPECT_EQ(alerts::AlertMarket(old, 0), 0);
    EXPECT_EQ(alerts::AlertMarket(old, 1), 1);
    EXPECT_EQ(alerts::AlertMarket(written[0], 0), 1);
}

// Values such as 2.01, 0.29 and 4.35 have no exact binary form, and 2.01 * 100 comes out just
// under 201. Cutting off the fraction would store 200, so the alert would fire one hundredth too
// early.
TEST(AlertFileTest, ATypedTriggerPriceIsRoundedToHundredths) {
    const struct {
        double typed;
        int32_t stored;
    } cases[] = {{2.01, 201}, {250.05, 25005}, {0.29, 29}, {4.35, 435}, {0, 0}, {-3.07, -307}};
    for (const auto& c : cases) EXPECT_EQ(alerts::PriceToHundredths(c.typed), c.stored) << c.typed;
}

// ---- conditions ----

TEST(AlertConditionTest, EachTypeHoldsAtItsThreshold) {
    // Each threshold is tried at its exact value and mostly one step beyond it, since the
    // comparisons include equality. For the percentage types the threshold is a share of the
    // trigger: 90% of 25000 is 22500, so 22500 fires and 22499 does not. A percentage of 0 gives
    // the threshold 0, where a price of 0 still counts as reached. Types 6 and -1 name no
    // condition and do not fire.
    const struct {
        int type;
        int32_t trigger;
        double percentage;
        int32_t qty;
        int32_t ltp;
        bool fires;
    } cases[] = {
        {kAlertLtpAtOrAbove, 25000, 0, 0, 25000, true},    {kAlertLtpAtOrAbove, 25000, 0, 0, 24999, false},
        {kAlertLtpAtOrBelow, 25000, 0, 0, 25000, true},    {kAlertLtpAtOrBelow, 25000, 0, 0, 24999, true},
        {kAlertLtpAtOrBelow, 25000, 0, 0, 25001, false},   {kAlertLtpPercentAbove, 25000, 90, 0, 22500, true},
        {kAlertLtpPercentAbove, 25000, 90, 0, 22499, false}, {kAlertLtpPercentBelow, 25000, 90, 0, 22500, true},
        {kAlertLtpPercentBelow, 25000, 90, 0, 22501, false}, {kAlertQtyPercent, 1000, 50, 500, 0, true},
        {kAlertQtyPercent, 1000, 50, 499, 0, false},       {kAlertQtyAtOrAbove, 1000, 0, 1000, 0, true},
        {kAlertQtyAtOrAbove, 1000, 0, 999, 0, false},      {kAlertLtpPercentAbove, 25000, 0, 0, 0, true},
        {kAlertLtpPercentBelow, 25000, 0, 0, 1, false},    {6, 0, 0, 0, 0, false},
        {-1, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const ALERT a = MakeAlert(1001, c.type, c.trigger, c.percentage);
        alerts::MBP_RECORD r;
        r.lToken = 1001;
        r.iMarketType = 1;
        r.lTradedQuantity = c.qty;
        r.lLastTradedPrice = c.ltp;
        // An empty text is how ConditionText says that the condition does not hold, so the test
        // needs no separate yes or no result.
        EXPECT_EQ(!alerts::ConditionText(a, r).empty(), c.fires) << c.type << " " << c.ltp << " " << c.qty;
    }
}

// The alert's token decides how prices are written. Token 7 gives "250.50" without padding, while
// token 1001 gives prices padded to seven characters, as in "   2.01".
TEST(AlertConditionTest, TextsOfCashAndDerivativeContracts) {
    alerts::MBP_RECORD r;
    r.lLastTradedPrice = 25050;
    r.lTradedQuantity = 700;
    EXPECT_EQ(alerts::ConditionText(MakeAlert(7, kAlertLtpAtOrAbove, 25000), r),
              "\n\nLTP (250.50) exceeded Trigger Price (250.00)");
    EXPECT_EQ(alerts::ConditionText(MakeAlert(1001, kAlertLtpAtOrAbove, 1250), r),
              "\n\nLTP ( 250.50) exceeded Trigger Price (  12.50)");
    // The text shows the percentage and the full trigger, not the computed threshold. Here that is
    // 90% of 300.00, or 270.00, and 250.50 lies below it.
    EXPECT_EQ(alerts::ConditionText(MakeAlert(7, kAlertLtpPercentBelow, 30000, 90), r),
              "\n\nLTP (250.50) fell below 90.00% of Trigger Price (300.00)");
    // Quantities are whole numbers and are not divided by 100: the threshold is 50% of 1000, or
    // 500, and 700 passes it.
    EXPECT_EQ(alerts::ConditionText(MakeAlert(1001, kAlertQtyPercent, 1000, 50), r),
              "\n\nTraded Quantity (700) exceeded 50.00% of Trigger Quantity (1000)");

    ldb_security_info sec{};
    std::strcpy(sec.cInstrumentName, "OPTIDX");
    std::strcpy(sec.cSymbol, "ALPHA");
    sec.lExpiryDate = 1000000000;
    sec.lStrikePrice = 1250;
    std::strcpy(sec.cOptionType, "CE");
    char date[10] = {};
    // The expected date is made by the program's own formatter, so this test checks where the date
    // stands in the text and not how a date is spelled.
    CUtility::FormatDateTime(sec.lExpiryDate, date, nullptr);
    EXPECT_EQ(alerts::ContractText(sec, MakeAlert(1001, 0, 0)), std::string("N OPTIDX ALPHA ") + date + "   12.50 CE");
    std::strcpy(sec.cInstrumentName, "FUTIDX");
    std::strcpy(sec.cOptionType, "XX");
    // The strike of 1250 is still in the record, yet the text ends after the date: with option
    // type "XX" neither strike nor option type is written.
    EXPECT_EQ(alerts::ContractText(sec, MakeAlert(1001, 0, 0)), std::string("N FUTIDX ALPHA ") + date);
    std::strcpy(sec.cInstrumentName, "EQUITY");
    std::strcpy(sec.cSeries, "EQ");
    // With token 7 the series takes the place of expiry, strike and option type, although the
    // record still carries values for all three.
    EXPECT_EQ(alerts::ContractText(sec, MakeAlert(7, 0, 0)), "N EQUITY ALPHA EQ");
}

TEST(AlertConditionTest, RecordsAreReadByTheirMarketsLayoutOnlyWhenWhole) {
    // A 16-bit token of -2 travels as FF FE. Read without its sign it would be 65534 and match no
    // alert stored for -2.
    const Bytes cm = HostOrdered(Mbp(0, {{-2, 1, 10, 20}, {300, 5, 11, 21}}));
    auto r = alerts::ReadMbpRecords(cm.data(), static_cast<int>(cm.size()), 0);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].lToken, -2);  // the 16-bit token keeps its sign
    EXPECT_EQ(r[1].lToken, 300);
    EXPECT_EQ(r[1].iMarketType, 5);
    EXPECT_EQ(r[1].lTradedQuantity, 11);
    EXPECT_EQ(r[1].lLastTradedPrice, 21);
    // 70001 does not fit in 16 bits, so these tokens come back right only if the market 1 layout
    // is used.
    const Bytes fo = HostOrdered(Mbp(1, {{70001, 1, 12, 22}, {70002, 1, 13, 23}}));
    r = alerts::ReadMbpRecords(fo.data(), static_cast<int>(fo.size()), 1);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].lToken, 70002);
    EXPECT_EQ(r[1].lLastTradedPrice, 23);
    // A count beyond the bytes received reads only the whole records; another market nothing.
    EXPECT_EQ(alerts::ReadMbpRecords(fo.data(), static_cast<int>(fo.size()) - 1, 1).size(), 1u);
    EXPECT_TRUE(alerts::ReadMbpRecords(fo.data(), static_cast<int>(fo.size()), 2).empty());
    // At 41 bytes even the count is cut in half, so the length has to be checked before the count
    // is read.
    EXPECT_TRUE(alerts::ReadMbpRecords(fo.data(), 41, 1).empty());
}

// Where a character is refused, the caret stands just behind it, and that is the character taken
// out: "5.123" with the caret at 5 loses its 3. A text that already keeps the rules passes
// unchanged even with the caret in the middle, as "55.12" at 2 shows. With points not allowed,
// "12." goes back to "12".
TEST(AlertTypingTest, PercentageAndTriggerKeepTwoDecimalsAndOnePoint) {
    const struct {
        const char* text;
        int caret;
        int decimals;
        bool point;
        const char* kept;
    } cases[] = {
        {"5.123", 5, 2, true, "5.12"},  {"5.12", 4, 2, true, "5.12"},   {"5..", 3, 2, true, "5."},
        {"5.1.", 4, 2, true, "5.1"},    {"12", 2, 2, false, "12"},      {"12.", 3, 2, false, "12"},
        {"1a", 2, 2, true, "1"},        {"55.12", 2, 2, true, "55.12"}, {"", 0, 2, true, ""},
        {"250.05", 6, 2, true, "250.05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alerts::FilterDecimalTyping(c.text, c.caret, c.decimals, c.point), c.kept) << c.text;
}

// ---- the dialog ----

namespace {

struct Instrument {
    const char* name;
    int16_t code;
};
// SetUp writes these names and codes straight into the local database, in addition to what the
// contract upload brings.
const Instrument kInstruments[] = {{"EQUITY", 1}, {"INDEX", 10}, {"FUTIDX", 201}, {"OPTIDX", 1001}};

// Gives each dialog test a fresh local database filled from generated master files, an empty user
// folder and a recorder for sounds. A test usually writes an alert file, calls OpenDialog, works
// the controls through Select, Click and Fields, and feeds broadcasts with Deliver. It then
// compares three places that must agree: the dialog's own list, the list control and the file.
class AlertDialogTest : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        // The base class comes first because the database it opens is used further down in this
        // method.
        LocalDatabaseFixture::SetUp();
        resources::Install();
        // The dialog under test works for market 1, which is also the market MakeAlert stores and
        // the default of AlertFile.
        gApp.m_nMarket = 1;
        // Market 0's data folder holds the sounds.
        SetConfigField(gApp.m_Config[0].m_Record, *FindConfigField("LogDrive"), "C");
        // Expiries at the time of day the dialog gives a typed expiry date.
        m_spec.firstExpiry = CUtility::AddExpiryTimeOfDay(
            CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, "15JAN2032", nullptr, nullptr, nullptr, nullptr));
        m_market = testhost::GenerateMarket(m_spec);
        ASSERT_TRUE(testhost::WriteMasterFiles(CUtility::ToLocalPath("C:\\"), m_market, m_spec));
        {
            CUploadLDB upload(1);
            ASSERT_EQ(upload.UploadContractFile(), 1);
        }
        for (const Instrument& i : kInstruments) {
            ldb_instrument_download d{};
            d.iCode = d.iCode2 = i.code;
            std::snprintf(d.cName, sizeof d.cName, "%s", i.name);
            ASSERT_EQ(db->WriteInstrumentRecord(&d), LDB_OK);
        }
        // WriteAlertFile fails when its folder is missing, so the user folder has to exist before
        // a test or the dialog stores anything.
        std::filesystem::create_directories(UserFolder(1));
        // The hook captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        platform::SetSoundHook([this](const platform::SoundRecord& r) {
            sounds.push_back(r);
            return TRUE;
        });
    }
    void TearDown() override {
        // The dialog goes first and the queue is emptied after it, while the hook and the database
        // still exist for anything the closing window sets off.
        dialog.reset();
        platform::PumpMessages();
        platform::SetSoundHook(nullptr);
        LocalDatabaseFixture::TearDown();
    }

    static std::filesystem::path UserFolder(int market) {
        return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 3));
    }
    static std::string AlertFile(int market = 1) { return (UserFolder(market) / "Alerts.dat").string(); }
    static std::vector<ALERT> FileAlerts(int market = 1) {
        std::vector<ALERT> out;
        // The result is dropped, so a missing file looks like an empty list here; a test that
        // cares about the difference asks the file system itself. The read also stops at 50
        // alerts, so this cannot show that a file holds more.
        alerts::ReadAlertFile(AlertFile(market), out, nullptr);
        return out;
    }

    CAlertConfigDlg& OpenDialog() {
        // The old dialog is destroyed and its messages are handled before a new one is made, so
        // whatever the new dialog shows must have come from the file. References returned by an
        // earlier call are dead after this.
        dialog.reset();
        platform::PumpMessages();
        dialog.reset(new CAlertConfigDlg);
        // This is EXPECT and not ASSERT because a fatal assertion needs a function that returns
        // nothing.
        EXPECT_TRUE(dialog->Create());
        return *dialog;
    }
    // The pop-ups the rows have.
    int Popups() {
        int n = 0;
        // Row i is alert i, so walking the list rows visits each alert. A pop-up the user has
        // closed is hidden but still held by its row, and it is counted too.
        for (int row = 0; row < List().GetItemCount(); ++row) n += dialog->GetPopup(row) != nullptr;
        return n;
    }
    CComboBox& Combo(int id) { return *dynamic_cast<CComboBox*>(dialog->GetDlgItem(id)); }
    CListCtrl& List() { return *dynamic_cast<CListCtrl*>(dialog->GetDlgItem(IDC_ALERT_LIST)); }
    void Select(int id, const std::string& text) {
        CComboBox& c = Combo(id);
        const int i = c.FindStringExact(-1, text);
        // A failed ASSERT leaves this helper but not the test that called it, so a wrong text
        // shows up as a failure here followed by others.
        ASSERT_GE(i, 0) << text;
        c.SetCurSel(i);
        // Setting the selection from code raises no CBN_SELCHANGE, so the notification is sent by
        // hand. Without it the dialog would not react as it does to a user's choice.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c.GetSafeHwnd()));
    }
    void Click(int id) {
        CWidgetWnd* w = dialog->GetDlgItem(id);
        ASSERT_NE(w, nullptr);
        // Sending BN_CLICKED runs the dialog's handler but does not flip the check mark, so the
        // box is switched first and the handler sees the new state. A new check box has to be
        // added to this list, or Click will leave its mark as it was.
        if (id == IDC_ALERT_ENABLE || id == IDC_ALERT_SOUND || id == IDC_ALERT_ONE_TIME || id == IDC_ALERT_AUTO_CLOSE)
            dialog->CheckDlgButton(id, dialog->IsDlgButtonChecked(id) ? BST_UNCHECKED : BST_CHECKED);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w->GetSafeHwnd()));
    }
    std::string Text(int id) {
        std::string t;
        dialog->GetDlgItemText(id, t);
        return t;
    }
    bool Enabled(int id) { return dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    std::string ExpiryText(int k) const {
        char text[16] = {};
        // Expiries lie 30 days apart: counted from 15JAN2032, k = 1 is 14FEB2032 and k = 2 is
        // 15MAR2032. This spacing has to agree with the generated contracts, or NameFuture will
        // name one that does not exist.
        CUtility::FormatDateTime(m_spec.firstExpiry + 30 * 86400 * k, text, nullptr);
        return text;
    }
    // The first future of the first underlying, as the user names it.
    void NameFuture(int expiry = 0) {
        Select(IDC_CS_MARKET_TYPE, "NORMAL");
        Select(IDC_CS_INSTRUMENT, "FUTIDX");
        dialog->SetDlgItemText(IDC_CS_SYMBOL, "ALPHA");
        dialog->SetDlgItemText(IDC_CS_EXPIRY, ExpiryText(expiry));
    }
    int32_t FutureToken(int expiry = 0) const {
        int k = 0;
        for (const auto& c : m_market.contracts)
            if (c.instrument == "FUTIDX" && c.symbol == "ALPHA" && k++ == expiry) return c.token;
        // A token of 0 means no such future was generated.
        return 0;
    }
    // Fills the alert fields: enabled, the type, the trigger and the severity.
    void Fields(int type, const std::string& trigger, int severity = 0, bool oneTime = false, bool sound = true) {
        // Click toggles, so it is used only when the box is clear. Enabling comes first because
        // the other alert fields are closed while it is off.
        if (!dialog->IsDlgButtonChecked(IDC_ALERT_ENABLE)) Click(IDC_ALERT_ENABLE);
        Combo(IDC_ALERT_TYPE).SetCurSel(type);
        // The type's handler has to run, since the type decides which fields are open and how the
        // trigger is typed and stored. The trigger text follows after it. The percentage is not
        // set here; a test that needs one sets it after this call.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ALERT_TYPE, CBN_SELCHANGE), 0);
        dialog->SetDlgItemText(IDC_ALERT_TRIGGER, trigger);
        Combo(IDC_ALERT_SEVERITY).SetCurSel(severity);
        dialog->CheckDlgButton(IDC_ALERT_ONE_TIME, oneTime ? BST_CHECKED : BST_UNCHECKED);
        dialog->CheckDlgButton(IDC_ALERT_SOUND, sound ? BST_CHECKED : BST_UNCHECKED);
    }
    // Hands a broadcast to the dialog as the channel does: one shared node in WM_HOST_DATA.
    void Deliver(int market, const Bytes& networkOrdered) {
        const Bytes m = HostOrdered(networkOrdered);
        // The market goes in the low byte of the word, so market 1 is sent as 0x0301.
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(dialog->GetSafeHwnd(), WM_HOST_DATA, static_cast<WORD>(0x0300 | market),
                                                m.data(), static_cast<WORD>(m.size())));
        // The message was only posted. Pumping here means the dialog has dealt with it by the time
        // Deliver returns, which is what lets tests check that nothing happened.
        platform::PumpMessages();
    }
    void WriteFile(const std::vector<ALERT>& list) { ASSERT_TRUE(alerts::WriteAlertFile(AlertFile(), list)); }

    testhost::MarketSpec m_spec;
    testhost::GeneratedMarket m_market;
    std::unique_ptr<CAlertConfigDlg, platform::WindowDeleter> dialog;
    // Filled by the hook from SetUp, one entry for each sound asked for, in order.
    std::vector<platform::SoundRecord> sounds;
};

}  // namespace

// A missing file is the normal first start, so the message line stays empty instead of reporting
// an error.
TEST_F(AlertDialogTest, AMissingFileOpensAnEmptyDialogRegisteredForTheBroadcast) {
    CAlertConfigDlg& dlg = OpenDialog();
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_EQ(Text(IDC_ALERT_COUNTS), "0 / 0");
    EXPECT_EQ(dlg.GetMessageLine(), "");
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().GetColumnCount(), 15);
    EXPECT_EQ(dlg.GetCurrentAlert(), -1);
    EXPECT_FALSE(Enabled(IDC_ALERT_PREVIOUS));
    EXPECT_FALSE(Enabled(IDC_ALERT_NEXT));
    EXPECT_EQ(Combo(IDC_CS_MARKET_TYPE).GetCurSel(), -1);
    // Six types, 0 to 5, are the whole range that ConditionText knows.
    EXPECT_EQ(Combo(IDC_ALERT_TYPE).GetCount(), 6);
    EXPECT_EQ(Combo(IDC_ALERT_SEVERITY).GetCount(), 3);
    // Nothing enabled: the alert fields are closed.
    EXPECT_FALSE(Enabled(IDC_ALERT_TYPE));
    EXPECT_FALSE(Enabled(IDC_ALERT_TRIGGER));
    EXPECT_EQ(gApp.GetWindowHandle(WT_ALERT_CONFIG, 0), dlg.GetSafeHwnd());
    EXPECT_EQ(gApp.GetDialog(kAlertDialogKind), &dlg);
    // Close only hides; destroying it leaves the slot and the window table.
    dlg.ShowWindow(SW_SHOW);
    // IDCANCEL hides the window without destroying it, so the handle stays valid and the dialog
    // can go on receiving broadcasts.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(IsWindow(dlg.GetSafeHwnd()));
    dialog.reset();
    // Checked after pumping, so that the window's closing messages are done before the window
    // table and the dialog slot are looked at.
    platform::PumpMessages();
    EXPECT_EQ(gApp.GetWindowCount(WT_ALERT_CONFIG), 0);
    EXPECT_FALSE(gApp.SnapshotDialog(kAlertDialogKind).bKept);
}

// The whole road: an alert defined in the dialog is stored, read back by a new dialog and
// raised once by a 7208 of its market coming over the broadcast channel; the same contract's
// numbers on the other market's broadcast raise nothing.
TEST_F(AlertDialogTest, AnAlertDefinedSavedAndReloadedFiresOnceOnACrossingBroadcastOfItsMarketOnly) {
    OpenDialog();
    NameFuture();
    // 2.01 is chosen because it is one of the prices that loses a hundredth when it is cut off and
    // not rounded.
    Fields(kAlertLtpAtOrAbove, "2.01", 0, /*oneTime=*/true);
    Click(IDC_ALERT_ADD);
    ASSERT_EQ(dialog->GetMessageLine(), "");
    const int32_t token = FutureToken();
    ASSERT_EQ(FileAlerts().size(), 1u);
    EXPECT_EQ(FileAlerts()[0].lToken, token);
    EXPECT_EQ(FileAlerts()[0].lTriggerValue, 201);  // rounded: truncation would keep 200
    EXPECT_EQ(Text(IDC_ALERT_COUNTS), "1 / 1");

    OpenDialog();  // a new dialog reads the file
    ASSERT_EQ(dialog->GetAlerts().size(), 1u);
    EXPECT_EQ(List().GetItemText(0, 2), "ALPHA");
    EXPECT_EQ(List().GetItemText(0, 4), ExpiryText(0));
    // This column stays empty for a future.
    EXPECT_EQ(List().GetItemText(0, 5), "");
    EXPECT_EQ(List().GetItemText(0, 7), "Y");
    EXPECT_EQ(List().GetItemText(0, 10), "   2.01");
    EXPECT_EQ(Text(IDC_ALERT_TRIGGER), "   2.01");
    EXPECT_EQ(Text(IDC_CS_SYMBOL), "ALPHA");

    // The broadcast channel on loopback: stream 4 carries market 0, stream 8 market 1.
    CNetEnvironment& env = GetNetEnvironment();
    env.Reset();
    // The host and the channel must use the same port. It is picked at run time so that the test
    // does not depend on a fixed one being free.
    const uint16_t port = testhost::FreeUdpPort();
    env.SetSetting(1, 0, "SecondaryMarketProtocol", "UDP");
    env.SetSetting(1, 0, "SecondaryMarketCallDataUDP", std::to_string(port));
    env.SetSetting(1, 0, "SecondaryMarketAddressUDP", "127.0.0.1");
    env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
    gApp.m_Utility.SetBroadcastStreamIds(4, 8);
    testhost::CTestHost host;
    ASSERT_TRUE(host.Start({})) << host.Error();
    host.SetBroadcastDestination("127.0.0.1", port);
    uint8_t ids[] = {2, 4, 8};
    CBroadcast channel(1, ids);
    channel.CreateHidden("RAZEVURO FO Broadcast", 3);
    // Proves that the settings above led to the UDP transport; with another one, the datagrams
    // sent below would not arrive.
    ASSERT_NE(dynamic_cast<CUDP*>(channel.GetTransport()), nullptr);
    // Sends one record and waits until the channel has routed it. The count is taken before
    // sending, so the wait ends on this datagram and not on an earlier one. Without the wait and
    // the pump behind it, the checks for no pop-up would pass simply because nothing had arrived
    // yet.
    auto send = [&](uint8_t stream, int market, int32_t ltp) {
        const int routed = channel.GetRoutedCount();
        ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(stream, {Mbp(market, {{token, 1, 10, ltp}})}, true)));
        ASSERT_TRUE(PumpUntil([&] { return channel.GetRoutedCount() > routed; }));
        platform::PumpMessages();
    };

    // 500 would pass the trigger of 201, so the market is what keeps the alert silent.
    send(4, 0, 500);  // the other market: same token and market type, above the trigger
    EXPECT_EQ(Popups(), 0);
    // 200 is exactly the value a cut-off trigger would have had, so silence here confirms the
    // rounding once more.
    send(8, 1, 200);  // its market, below
    EXPECT_EQ(Popups(), 0);
    EXPECT_EQ(dialog->GetMessageLine(), "");
    send(8, 1, 201);  // crossing
    CPopupMessage* popup = dialog->GetPopup(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_NE(popup->GetText().find("LTP (   2.01) exceeded Trigger Price (   2.01)\n\nSeverity: HIGH"),
              std::string::npos);
    // Colours are held as 0x00BBGGRR: the text is yellow, 0x0000FFFF, on red, 0x000000FF.
    EXPECT_EQ(popup->GetTextColour(), 0x0000FFFFu);
    EXPECT_EQ(popup->GetBackColour(), 0x000000FFu);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(sounds[0].file.find("high.wav"), std::string::npos);
    EXPECT_EQ(sounds[0].flags, SND_FILENAME | SND_ASYNC);
    // rfind with start 0 can match only at the beginning, so this checks how the line starts
    // without fixing the expiry that follows.
    EXPECT_EQ(dialog->GetMessageLine().rfind("Alert: N FUTIDX ALPHA", 0), 0u) << dialog->GetMessageLine();
    // One-time: off in the list, the counts and the file.
    EXPECT_EQ(List().GetItemText(0, 7), "N");
    EXPECT_EQ(Text(IDC_ALERT_COUNTS), "0 / 1");
    EXPECT_EQ(FileAlerts()[0].bEnabled, 0);
    const std::string shown = popup->GetText();
    // 300 still meets the condition, so the unchanged text and sound count come from the alert
    // having been switched off.
    send(8, 1, 300);
    EXPECT_EQ(popup->GetText(), shown);
    EXPECT_EQ(sounds.size(), 1u);
    host.Stop();
}

// The alert that must stay quiet is placed first, so the pop-up has to appear on row 1. An index
// taken from the matches instead of the list would put it on row 0.
TEST_F(AlertDialogTest, ARepeatingAlertRefreshesItsPopupAndSoundsAgainOnlyOnceItWasClosed) {
    ALERT a = MakeAlert(FutureToken(), kAlertLtpAtOrBelow, 25000);
    a.iSeverity = 1;
    a.bWarningSound = 1;
    a.iAutoCloseSeconds = 5;
    ALERT other = MakeAlert(FutureToken(1), kAlertQtyAtOrAbove, 100);
    other.iSeverity = 9;
    other.iMarketType = 5;  // never matches the records below
    WriteFile({other, a});
    OpenDialog();
    ASSERT_EQ(dialog->GetAlerts().size(), 2u);

    // Two records of the contract in one message: the alert fires on each, one pop-up shows both.
    Deliver(1, Mbp(1, {{FutureToken(), 1, 1, 25000}, {FutureToken(), 1, 1, 24000}}));
    EXPECT_EQ(dialog->GetPopup(0), nullptr);
    CPopupMessage* popup = dialog->GetPopup(1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Popups(), 1);
    EXPECT_NE(popup->GetText().find("LTP ( 240.00) fell below Trigger Price ( 250.00)\n\nSeverity: MEDIUM"),
              std::string::npos);
    const RECT target = popup->GetTargetRect();
    EXPECT_EQ(target.left, 0);
    EXPECT_EQ(target.top, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(target.right - target.left, 180);
    EXPECT_EQ(target.bottom - target.top, 120);
    // Cyan text, 0x00FFFF00, on blue, 0x00FF0000, marks medium severity.
    EXPECT_EQ(popup->GetTextColour(), 0x00FFFF00u);
    EXPECT_EQ(popup->GetBackColour(), 0x00FF0000u);
    ASSERT_EQ(sounds.size(), 1u);  // the open pop-up is refreshed without a sound
    EXPECT_NE(sounds[0].file.find("medium.wav"), std::string::npos);
    EXPECT_EQ(dialog->GetAlerts()[1].bEnabled, 1);

    // The user closes it: the next firing opens it again, with its sound.
    SendMessage(popup->GetSafeHwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 60));
    ASSERT_FALSE(popup->IsWindowVisible());
    Deliver(1, Mbp(1, {{FutureToken(), 1, 1, 100}}));
    EXPECT_EQ(dialog->GetPopup(1), popup);
    EXPECT_NE(popup->GetText().find("LTP (   1.00)"), std::string::npos);
    EXPECT_EQ(sounds.size(), 2u);
    // The window may become visible a little after the firing, so the test waits for it instead of
    // checking once.
    EXPECT_TRUE(PumpUntil([&] { return popup->IsWindowVisible() != FALSE; }));

    // Not crossing, another code, a market outside 0 and 1, a count of 0: nothing.
    const std::string line = dialog->GetMessageLine();
    const std::string shown = popup->GetText();
    // 25001 is one hundredth above the trigger. The messages after it either carry a price that
    // would fire or have no record at all, so each is turned away for its own reason.
    Deliver(1, Mbp(1, {{FutureToken(), 1, 1, 25001}}));
    Deliver(2, Mbp(1, {{FutureToken(), 1, 1, 100}}));
    Deliver(1, Mbp(1, {}));
    Bytes ticker = Mbp(1, {{FutureToken(), 1, 1, 200}});
    // The code is overwritten in network order, high byte first: 0x1C22 is 7202. The record behind
    // it still holds a price that would fire.
    ticker[10] = 0x1C;  // 7202
    ticker[11] = 0x22;
    Deliver(1, ticker);
    EXPECT_EQ(popup->GetText(), shown);
    EXPECT_EQ(dialog->GetMessageLine(), line);
    EXPECT_EQ(sounds.size(), 2u);

    // A severity outside 0 to 2: green on yellow and the low sound.
    dialog->RaiseAlert(0, "x");
    EXPECT_EQ(dialog->GetPopup(0)->GetTextColour(), 0x0000FF00u);
    EXPECT_EQ(dialog->GetPopup(0)->GetBackColour(), 0x0000FFFFu);
    EXPECT_EQ(dialog->GetPopup(0)->GetText(), "x\n\nSeverity: ");
}

// Deleting the row of an unknown contract would shift the rows behind it, and pop-ups and edits
// would then land on the wrong alert.
TEST_F(AlertDialogTest, AnAlertOfAContractNoLongerInTheDatabaseIsToldAndSkipped) {
    ALERT gone = MakeAlert(99999, kAlertLtpAtOrAbove, 1);
    WriteFile({gone, MakeAlert(FutureToken(), kAlertLtpAtOrAbove, 1)});
    OpenDialog();
    // Its row is there all the same, so that row i stays alert i.
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().GetItemText(1, 2), "ALPHA");
    // The price of 5 meets the trigger of 1, so it is the failed contract lookup that stops the
    // pop-up.
    Deliver(1, Mbp(1, {{99999, 1, 1, 5}}));
    EXPECT_EQ(dialog->GetMessageLine(), "Error: Invalid Token found in packet!");
    EXPECT_EQ(Popups(), 0);
}

TEST_F(AlertDialogTest, LimitsOfFiftyAlertsAndTenEnabled) {
    // Twelve enabled in the file: the eleventh and twelfth load disabled, the file is kept.
    std::vector<ALERT> list(12, MakeAlert(FutureToken(), kAlertLtpAtOrAbove, 100));
    WriteFile(list);
    OpenDialog();
    // The counts read enabled / total.
    EXPECT_EQ(Text(IDC_ALERT_COUNTS), "10 / 12");
    EXPECT_EQ(dialog->GetMessageLine(), "Maximum enabled alerts reached. Other alerts will load as disabled.");
    EXPECT_EQ(dialog->GetAlerts()[10].bEnabled, 0);
    EXPECT_EQ(List().GetItemText(11, 7), "N");
    // Switching off the surplus at load happens in memory only; the file keeps its enabled marks.
    EXPECT_EQ(FileAlerts()[11].bEnabled, 1);

    // Ten enabled: Save with Enable checked is refused even for one of the ten.
    dialog->SendMessage(WM_NOTIFY, IDC_ALERT_LIST, 0);  // nothing from a null notice
    ASSERT_EQ(dialog->GetCurrentAlert(), 0);
    EXPECT_TRUE(dialog->IsDlgButtonChecked(IDC_ALERT_ENABLE));
    // IDOK is the Save button. The limit counts the enabled alerts as they stand, the current one
    // included, so with ten enabled even saving an unchanged alert is refused.
    Click(IDOK);
    EXPECT_EQ(dialog->GetMessageLine(), "Error: Can enable maximum 10 alerts. Aborting.");
    EXPECT_FALSE(dialog->IsDlgButtonChecked(IDC_ALERT_ENABLE));
    EXPECT_FALSE(Enabled(IDC_ALERT_TRIGGER));
    // The refusal cleared the Enable box, so it has to be ticked again for Add to meet the same
    // limit.
    Click(IDC_ALERT_ENABLE);
    Click(IDC_ALERT_ADD);
    EXPECT_EQ(dialog->GetMessageLine(), "Error: Can add maximum 10 enabled alerts. Aborting.");
    EXPECT_EQ(FileAlerts().size(), 12u);

    // Fifty: Add is refused before any contract check, and so is Save with no current alert.
    WriteFile(std::vector<ALERT>(50, MakeAlert(FutureToken(), kAlertLtpAtOrAbove, 100)));
    OpenDialog();
    // An unknown symbol would give "Error: Invalid Security!", so the limit message below proves
    // that the limit is checked first.
    dialog->SetDlgItemText(IDC_CS_SYMBOL, "NOSUCH");
    Click(IDC_ALERT_ADD);
    EXPECT_EQ(dialog->GetMessageLine(), "Error: Maximum Alerts Limit Exceeded. Aborting.");
    NMITEMACTIVATE click{};
    click.hdr.idFrom = IDC_ALERT_LIST;
    click.hdr.code = NM_CLICK;
    // Item -1 is a click on the empty part of the list, which leaves no current alert. Save then
    // has nothing to rewrite and acts like Add, so the limit of fifty applies to it as well.
    click.iItem = -1;
    dialog->SendMessage(WM_NOTIFY, IDC_ALERT_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(dialog->GetCurrentAlert(), -1);
    Click(IDOK);
    EXPECT_EQ(dialog->GetMessageLine(), "Error: Maximum Alerts Limit Exceeded. Aborting.");
    EXPECT_EQ(FileAlerts().size(), 50u);
}

// Covers how indexes move: an insert pushes the current alert and those behind it down by one, and
// list, dialog and file have to move together.
TEST_F(AlertDialogTest, AddInsertsInFrontOfTheCurrentAlertAndDeleteTakesItsRow) {
    WriteFile({MakeAlert(FutureToken(0), kAlertLtpAtOrAbove, 100), MakeAlert(FutureToken(1), kAlertLtpAtOrAbove, 200),
               MakeAlert(FutureToken(2), kAlertLtpAtOrAbove, 300)});
    OpenDialog();
    Click(IDC_ALERT_NEXT);
    ASSERT_EQ(dialog->GetCurrentAlert(), 1);
    EXPECT_TRUE(Enabled(IDC_ALERT_PREVIOUS));
    EXPECT_EQ(Text(IDC_CS_EXPIRY), ExpiryText(1));
    // A quantity alert on the third future goes in front of alert 1.
    dialog->SetDlgItemText(IDC_CS_EXPIRY, ExpiryText(2));
    // For a quantity type the trigger is taken as a whole number, 12 and not 1200, and the list
    // shows it without decimals.
    Fields(kAlertQtyAtOrAbove, "12");
    Click(IDC_ALERT_ADD);
    ASSERT_EQ(dialog->GetMessageLine(), "");
    ASSERT_EQ(dialog->GetAlerts().size(), 4u);
    EXPECT_EQ(dialog->GetAlerts()[1].iAlertType, kAlertQtyAtOrAbove);
    EXPECT_EQ(dialog->GetAlerts()[1].lTriggerValue, 12);
    EXPECT_EQ(dialog->GetAlerts()[2].lTriggerValue, 200);
    EXPECT_EQ(List().GetItemText(1, 10), "12");
    EXPECT_EQ(List().GetItemText(2, 10), "   2.00");
    EXPECT_EQ(FileAlerts()[1].lTriggerValue, 12);
    EXPECT_EQ(FileAlerts()[2].lTriggerValue, 200);

    // Save rewrites the current alert.
    Click(IDC_ALERT_NEXT);
    ASSERT_EQ(dialog->GetCurrentAlert(), 2);
    Fields(kAlertLtpPercentAbove, "250.05");
    // Set after Fields because the percentage field is open only for types that use one.
    dialog->SetDlgItemText(IDC_ALERT_PERCENT, "90");
    Click(IDOK);
    EXPECT_EQ(FileAlerts()[2].iAlertType, kAlertLtpPercentAbove);
    EXPECT_EQ(FileAlerts()[2].lTriggerValue, 25005);
    EXPECT_EQ(FileAlerts()[2].dPercentage, 90.0);
    EXPECT_EQ(List().GetItemText(2, 9), "90.00");

    // Delete until none is left.
    for (int left = 3; left >= 0; --left) {
        Click(IDC_ALERT_DELETE);
        EXPECT_EQ(dialog->GetAlerts().size(), static_cast<size_t>(left));
        EXPECT_EQ(List().GetItemCount(), left);
        EXPECT_EQ(FileAlerts().size(), static_cast<size_t>(left));
    }
    EXPECT_EQ(Text(IDC_ALERT_COUNTS), "0 / 0");
    EXPECT_EQ(dialog->GetCurrentAlert(), -1);
    EXPECT_FALSE(Enabled(IDC_ALERT_PREVIOUS));
    Click(IDC_ALERT_DELETE);
    EXPECT_EQ(dialog->GetMessageLine(), "Please select the alert to delete!");
}

TEST_F(AlertDialogTest, AContractThatDoesNotExistIsRefusedAndChangesNothing) {
    OpenDialog();
    NameFuture();
    dialog->SetDlgItemText(IDC_CS_SYMBOL, "NOSUCH");
    Fields(kAlertLtpAtOrAbove, "10");
    Click(IDC_ALERT_ADD);
    EXPECT_EQ(dialog->GetMessageLine(), "Error: Invalid Security!");
    EXPECT_TRUE(dialog->GetAlerts().empty());
    // A refused Add writes nothing, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(AlertFile()));
    // Without a market type the alert keeps -1 and never matches a record.
    NameFuture();
    Combo(IDC_CS_MARKET_TYPE).SetCurSel(-1);
    // With a trigger of 0 any price in these records would fire, which leaves the market type of
    // -1 as the reason nothing does.
    Fields(kAlertLtpAtOrAbove, "0");
    Click(IDC_ALERT_ADD);
    ASSERT_EQ(dialog->GetAlerts().size(), 1u);
    EXPECT_EQ(dialog->GetAlerts()[0].iMarketType, -1);
    Deliver(1, Mbp(1, {{FutureToken(), 1, 1, 5}, {FutureToken(), 5, 1, 5}}));
    EXPECT_EQ(Popups(), 0);
}

// The dialog made here belongs to the application and not to the fixture's pointer, so the test
// has to destroy it itself. Install and the running worker thread come before Open, which relies
// on both.
TEST_F(AlertDialogTest, TheCommandMakesTheDialogOnceThroughWorkerThreadThree) {
    CThreadWnd::ClearRegistrations();
    CAlertConfigDlg::Install();
    auto three = std::make_unique<CZPlusThread>(3);
    ASSERT_TRUE(three->Start());
    CAlertConfigDlg::Open();
    auto* made = dynamic_cast<CAlertConfigDlg*>(gApp.GetDialog(kAlertDialogKind));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsWindowVisible());
    EXPECT_EQ(gApp.GetWindowCount(WT_ALERT_CONFIG), 1);
    made->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(made->IsWindowVisible());
    // Opening again after a close shows the kept window. The same pointer and a count of 1 prove
    // that no second dialog was made.
    CAlertConfigDlg::Open();
    EXPECT_EQ(gApp.GetDialog(kAlertDialogKind), made);
    EXPECT_TRUE(made->IsWindowVisible());
    EXPECT_EQ(gApp.GetWindowCount(WT_ALERT_CONFIG), 1);
    EXPECT_TRUE(gApp.DestroyDialog(kAlertDialogKind));
    EXPECT_EQ(gApp.GetWindowCount(WT_ALERT_CONFIG), 0);
    PostThreadMessage(three->ThreadId(), WM_QUIT, 0, 0);
    // Messages are pumped while the worker thread winds down, so anything it still needs from this
    // thread can be answered before Stop.
    PumpUntil([&] { return three->isFinished(); });
    three->Stop();
    // Registrations are shared by the whole process, so they are cleared to keep later tests from
    // finding this one.
    CThreadWnd::ClearRegistrations();
}

TEST_F(AlertDialogTest, TypingIntoThePercentageAndTriggerFollowsTheirRules) {
    OpenDialog();
    Fields(kAlertLtpPercentAbove, "");
    // Keys are sent one at a time because the rules act on each change. The field is emptied and
    // given the focus first, so that the result comes from these keys alone.
    auto type = [&](int id, const char* keys) {
        CWidgetWnd* edit = dialog->GetDlgItem(id);
        edit->SetWindowText("");
        edit->SetFocus();
        QTest::keyClicks(edit->GetSafeWidget(), QString::fromLatin1(keys));
        platform::PumpMessages();
        return edit->GetWindowTextString();
    };
    EXPECT_EQ(type(IDC_ALERT_PERCENT, "5.123"), "5.12");
    // Just the second point is dropped, and the digit after it is still accepted: "5..1" becomes
    // "5.1".
    EXPECT_EQ(type(IDC_ALERT_PERCENT, "5..1"), "5.1");
    EXPECT_EQ(type(IDC_ALERT_TRIGGER, "250.055"), "250.05");
    Fields(kAlertQtyAtOrAbove, "");
    EXPECT_FALSE(Enabled(IDC_ALERT_PERCENT));
    // A quantity refuses the point but keeps the digit typed after it, so "12.5" ends as "125".
    EXPECT_EQ(type(IDC_ALERT_TRIGGER, "12.5"), "125");
}

// Both records meet the condition, but the text shows 100, that of the first. The alert must
// therefore be switched off inside the loop over the records, not after the message.
TEST_F(AlertDialogTest, AOneTimeAlertFiresOnceEvenOnTwoRecordsOfOneMessage) {
    ALERT once = MakeAlert(FutureToken(), kAlertQtyAtOrAbove, 100);
    once.bOneTime = 1;
    WriteFile({once});
    OpenDialog();
    Deliver(1, Mbp(1, {{FutureToken(), 1, 100, 5}, {FutureToken(), 1, 200, 5}}));
    ASSERT_NE(dialog->GetPopup(0), nullptr);
    EXPECT_NE(dialog->GetPopup(0)->GetText().find("Traded Quantity (100) exceeded Trigger Quantity (100)"),
              std::string::npos);
    EXPECT_EQ(dialog->GetAlerts()[0].bEnabled, 0);
    EXPECT_EQ(FileAlerts()[0].bEnabled, 0);
    // The fields of the selected alert show the change.
    EXPECT_FALSE(dialog->IsDlgButtonChecked(IDC_ALERT_ENABLE));
}

// A damaged alert file is read within its bytes: the dialog loads what it holds, shows it, and
// tests every record against a crossing broadcast, whatever its fields say.
TEST_F(AlertDialogTest, ADamagedAlertFileIsReadWithinItsBytes) {
    ALERT a = MakeAlert(FutureToken(), kAlertLtpAtOrBelow, 25000);
    a.iSeverity = 1;
    a.bWarningSound = 1;
    a.iAutoCloseSeconds = 5;
    ALERT b = MakeAlert(FutureToken(), kAlertQtyPercent, 100, 50.0);
    std::vector<ALERT> seedAlerts = {a, b};
    ASSERT_TRUE(alerts::WriteAlertFile(AlertFile(), seedAlerts));
    std::ifstream in(AlertFile(), std::ios::binary);
    // The seed is the file as the program itself writes it, so each damaged copy starts from valid
    // records.
    const robust::Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Market type, token, alert type, severity, auto-close seconds and market of both records.
    std::vector<robust::Field> fields;
    // The field offsets are given for one record and moved by the record size for the second: its
    // token lies at 48 + 4 = 52.
    for (size_t base : {size_t{0}, kAlertRecordSize})
        for (const robust::Field& f : {robust::Field{0, 2, false}, robust::Field{4, 4, false}, robust::Field{12, 2, false},
                                       robust::Field{28, 2, false}, robust::Field{40, 2, false},
                                       robust::Field{44, 4, false}})
            fields.push_back({base + f.offset, f.width, false});
    // The fixed seed makes every run try the same damage, so a failure can be repeated.
    std::mt19937 rng(20261214);
    const int cases = robust::ForEachMutation(seed, fields, rng, 60, [&](const robust::Bytes& bytes) {
        {
            std::ofstream out(AlertFile(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        OpenDialog();
        // The number loaded follows from the length alone, whole records and no remainder. Damaged
        // values inside a record do not cause it to be dropped.
        EXPECT_EQ(dialog->GetAlerts().size(), bytes.size() / kAlertRecordSize);
        // Undamaged, both alerts would fire on this record: 100 is below 25000, and the quantity
        // of 1000 is above 50% of 100.
        Deliver(1, Mbp(1, {{FutureToken(), 1, 1000, 100}}));
        // The mask keeps the token within the 15 bits that a market 0 record holds as a positive
        // number.
        Deliver(0, Mbp(0, {{FutureToken() & 0x7FFF, 1, 1000, 100}}));
    });
    // Guards against a run that passes because hardly any damaged files were tried.
    EXPECT_GT(cases, 100);
}
