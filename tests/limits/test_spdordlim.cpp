// The spread order price limits page in a sheet of its own, logged on through the real logon
// window: limits typed with keys and set into the limits file, the file's 48 bytes, its copy in
// the Windows folder refreshed by Set, OK and Cancel and brought back by the next logon, and the
// multi-leg window refusing a buy spread beyond the limit set on the page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "limits/spdordlim.h"
#include "platform/paths.h"
#include "session/usersettings.h"
#include "tests/common/pricediff_record.h"
#include "tests/limits/limits_fixture.h"
#include "tests/orderentry/multileg_validate_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace resources;

// The page hosted in a sheet of its own, as the limits sheet will host it.
struct SPD_PAGE {
    std::unique_ptr<CSpdOrdLim> page;
    std::unique_ptr<CPropertySheet> sheet;
    std::unique_ptr<limitstest::Hand> hand;

    bool Open() {
        page = std::make_unique<CSpdOrdLim>();
        sheet = std::make_unique<CPropertySheet>("Order Limits");
        sheet->AddPage(page.get());
        if (!sheet->Create(nullptr)) return false;
        platform::PumpMessages();
        hand = std::make_unique<limitstest::Hand>(*page);
        return true;
    }
    // OK, Cancel, or 0: the window destroyed without either.
    void Close(int button = 0) {
        if (sheet && button != 0) limitstest::Hand(*sheet).Click(button);
        if (sheet && sheet->GetSafeHwnd() != nullptr) sheet->DestroyWindow();
        platform::PumpMessages();
        hand.reset();
        sheet.reset();
        page.reset();
    }
    bool Ticked(int id) const { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
    void Tick(int id, bool on) const {
        if (Ticked(id) != on) hand->Click(id);
    }
    // The buy and sell limits as the dealer sets them ("" leaves the box unticked).
    std::string Set(const std::string& buy, const std::string& sell) const {
        Tick(IDC_SOL_BUY_ON, !buy.empty());
        Tick(IDC_SOL_SELL_ON, !sell.empty());
        hand->Type(IDC_SOL_BUY, buy);
        hand->Type(IDC_SOL_SELL, sell);
        hand->Click(IDC_SOL_SET);
        return hand->Text(IDC_SOL_STATUS);
    }
};

fs::path LimitsFile() { return CUtility::ToLocalPath(CSpdOrdLim::GetLimitFilePath()); }
fs::path CopyFile() {
    return CUtility::ToLocalPath(platform::WindowsDirectory() + "\\Pricediff" + CUtility::GetUserIdText(1) + "CO.dat");
}

class SpdOrdLimPage : public limitstest::ClientMasterFixture {
protected:
    void SetUp() override {
        ClientMasterFixture::SetUp();
        if (HasFatalFailure()) return;
        std::error_code ec;
        fs::remove(LimitsFile(), ec);
        fs::remove(CopyFile(), ec);
        ASSERT_TRUE(p.Open());
    }
    void TearDown() override {
        p.Close();
        ClientMasterFixture::TearDown();
    }
    static std::string Bytes(const fs::path& file) { return fs::exists(file) ? limitstest::Slurp(file) : "(none)"; }
    static unsigned Mode(const fs::path& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }

    SPD_PAGE p;
};

TEST_F(SpdOrdLimPage, ASetLimitIsWrittenAtItsOffsetsAndShownAgainOnOpening) {
    // Nothing on file: the fields are empty, the quantity and value parts hidden.
    for (int id : {IDC_SOL_BUY, IDC_SOL_SELL}) EXPECT_EQ(p.hand->Text(id), "");
    for (int id : {IDC_SOL_QUANTITY_ON, IDC_SOL_QUANTITY, IDC_SOL_VALUE_ON, IDC_SOL_VALUE, IDC_SOL_CHECK})
        EXPECT_FALSE(p.page->GetDlgItem(id)->IsWindowVisible()) << id;
    // A ticked part without a value saves nothing.
    EXPECT_EQ(p.Set("", ""), "");
    const std::string both0 = Bytes(LimitsFile());
    EXPECT_EQ(both0, PriceDiffRecordBytes(0, 0, 0, 0));  // both unticked: both flags 0, no text
    p.Tick(IDC_SOL_BUY_ON, true);
    p.hand->Click(IDC_SOL_SET);
    EXPECT_EQ(p.hand->Text(IDC_SOL_STATUS), "Enter BSP Value");
    p.Tick(IDC_SOL_BUY_ON, false);
    p.Tick(IDC_SOL_SELL_ON, true);
    p.hand->Click(IDC_SOL_SET);
    EXPECT_EQ(p.hand->Text(IDC_SOL_STATUS), "Enter SSP Value");
    EXPECT_EQ(Bytes(LimitsFile()), both0);

    EXPECT_EQ(p.Set("12.5", "-3"), "Limits Updated.");
    EXPECT_EQ(Bytes(LimitsFile()), PriceDiffRecordBytes(12.5, -3.0, 1, 1));
    // Set refreshes the copy at once; both files are the user's alone.
    EXPECT_EQ(Bytes(CopyFile()), PriceDiffRecordBytes(12.5, -3.0, 1, 1));
    EXPECT_EQ(Mode(LimitsFile()), 0600u);
    EXPECT_EQ(Mode(CopyFile()), 0600u);
    // The order entry reads the same record.
    usersettings::PRICE_DIFF_LIMITS read;
    ASSERT_TRUE(usersettings::ReadPriceDiffLimits(&read));
    EXPECT_EQ(read.dLimit[0], 12.5);
    EXPECT_EQ(read.nActive[1], 1);

    p.Close();
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(p.hand->Text(IDC_SOL_BUY), "  12.50");
    EXPECT_EQ(p.hand->Text(IDC_SOL_SELL), "  -3.00");
    EXPECT_TRUE(p.Ticked(IDC_SOL_BUY_ON));
    EXPECT_TRUE(p.Ticked(IDC_SOL_SELL_ON));
    // The shown value is typed over at once: the opening left no correction pending.
    p.hand->Type(IDC_SOL_BUY, "7");
    EXPECT_EQ(p.hand->Text(IDC_SOL_BUY), "7");
}

TEST_F(SpdOrdLimPage, TypedCharactersThatDoNotFitAreUndoneAtOnce) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"1.234", "1.23"},     // a third decimal
        {"1.2.3", "1.23"},     // a second point
        {"1-2", "12"},         // a '-' after the first character
        {"--5", "-5"},         // a second '-'
        {"-5.25", "-5.25"},
        {"12345678", "1234567"},  // an eighth digit in front of the point
        {"1234567.12", "1234567.12"},
        {"4a+b5", "45"},
    };
    for (int edit : {IDC_SOL_BUY, IDC_SOL_SELL}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(edit) + " " + c.typed);
            p.hand->Type(edit, c.typed);
            EXPECT_EQ(p.hand->Text(edit), c.shown);
        }
    }
    // A refused character in the middle: the caret stays where it was typed.
    auto* line = dynamic_cast<QLineEdit*>(p.hand->W(IDC_SOL_BUY));
    p.hand->Type(IDC_SOL_BUY, "12.5");
    line->setCursorPosition(1);
    QTest::keyClicks(line, "x9");
    platform::PumpMessages();
    EXPECT_EQ(p.hand->Text(IDC_SOL_BUY), "192.5");
}

TEST_F(SpdOrdLimPage, OkAndCancelRefreshTheCopyWhichTheNextLogonBringsBack) {
    ASSERT_EQ(p.Set("2", ""), "Limits Updated.");
    const std::string set = PriceDiffRecordBytes(2.0, 0, 1, 0);
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        std::error_code ec;
        fs::remove(CopyFile(), ec);
        p.Close(button);
        EXPECT_EQ(Bytes(CopyFile()), set);
        ASSERT_TRUE(p.Open());
    }
    // A lost limits file comes back from the copy at the next logon.
    p.Close();
    ASSERT_TRUE(LogOff());
    std::error_code ec;
    fs::remove(LimitsFile(), ec);
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(Bytes(LimitsFile()), set);
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(p.hand->Text(IDC_SOL_BUY), "   2.00");
    EXPECT_FALSE(p.Ticked(IDC_SOL_SELL_ON));
}

TEST_F(SpdOrdLimPage, AFailedWriteKeepsTheOldFileAndSaysSo) {
    ASSERT_EQ(p.Set("1.5", ""), "Limits Updated.");
    // The file written beside the limits file cannot be made.
    fs::create_directories(LimitsFile().string() + ".new");
    EXPECT_EQ(p.Set("9", "9"), "Failed to write to file.");
    EXPECT_EQ(Bytes(LimitsFile()), PriceDiffRecordBytes(1.5, 0, 1, 0));
    EXPECT_EQ(Bytes(CopyFile()), PriceDiffRecordBytes(1.5, 0, 1, 0));
    fs::remove_all(LimitsFile().string() + ".new");
}

// The copy in the Windows folder cannot be refreshed: Set says so, and the next logon keeps the
// limits just set instead of bringing the older copy back over them.
TEST_F(SpdOrdLimPage, AFailedCopyIsReportedAndTheNextLogonKeepsTheNewLimits) {
    ASSERT_EQ(p.Set("1.5", ""), "Limits Updated.");
    ASSERT_EQ(Bytes(CopyFile()), PriceDiffRecordBytes(1.5, 0, 1, 0));
    // The file written beside the copy cannot be made.
    fs::create_directories(CopyFile().string() + ".new");
    EXPECT_EQ(p.Set("9", ""), "Failed to write to file.");
    EXPECT_EQ(Bytes(LimitsFile()), PriceDiffRecordBytes(9.0, 0, 1, 0));
    p.Close(IDOK);
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(Bytes(LimitsFile()), PriceDiffRecordBytes(9.0, 0, 1, 0));
    fs::remove_all(CopyFile().string() + ".new");
}

// Limits files the page did not write this session: a short one, flags other than 1, and the
// hidden quantity and order value parts switched on, which a Set keeps.
TEST_F(SpdOrdLimPage, AFileOnDiskOpensAsItsFlagsSayAndASetKeepsItsHiddenParts) {
    p.Close();
    const auto write = [](const std::string& bytes) {
        fs::create_directories(LimitsFile().parent_path());
        std::ofstream(LimitsFile(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    std::string hidden = PriceDiffRecordBytes(1.25, 7.0, 2, 0);
    const int32_t quantity = 500;
    const double value = 12.5;
    const int16_t on = 1;
    std::memcpy(&hidden[16], &quantity, 4);
    std::memcpy(&hidden[24], &value, 8);
    std::memcpy(&hidden[36], &on, 2);
    std::memcpy(&hidden[38], &on, 2);
    struct Case {
        const char* name;
        std::string bytes;
        const char* buy;
        const char* quantity;
        const char* value;
    };
    const Case cases[] = {
        {"a short file", PriceDiffRecordBytes(3.0, 0, 1, 0).substr(0, 20), "", "", ""},
        {"the buy flag 2, the hidden parts on", hidden, "", "500", "12.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        ASSERT_TRUE(p.Open());
        EXPECT_EQ(p.hand->Text(IDC_SOL_BUY), c.buy);
        EXPECT_FALSE(p.Ticked(IDC_SOL_BUY_ON));
        EXPECT_EQ(p.hand->Text(IDC_SOL_SELL), "");
        EXPECT_EQ(p.hand->Text(IDC_SOL_QUANTITY), c.quantity);
        EXPECT_EQ(p.hand->Text(IDC_SOL_VALUE), c.value);
        p.Close();
    }
    // Set with the buy limit typed: the hidden parts go back as they came.
    ASSERT_TRUE(p.Open());
    EXPECT_EQ(p.Set("4", ""), "Limits Updated.");
    std::string expected = hidden;
    const double buy = 4.0;
    const double none = 0.0;
    std::memcpy(&expected[0], &buy, 8);
    std::memcpy(&expected[8], &none, 8);
    std::memcpy(&expected[32], &on, 2);
    EXPECT_EQ(Bytes(LimitsFile()), expected);
}

// The limit the dealer sets on the page holds in the multi-leg window at once.
class SpdOrdLimMultiLeg : public oetest::MultiLegValidateFixture {};

TEST_F(SpdOrdLimMultiLeg, ABuySpreadBeyondThePagesLimitIsRefused) {
    std::error_code ec;
    fs::remove(LimitsFile(), ec);
    const auto setLimit = [&](const std::string& buy) {
        SPD_PAGE p;
        ASSERT_TRUE(p.Open());
        ASSERT_EQ(p.Set(buy, ""), "Limits Updated.");
        p.Close(IDOK);
        QApplication::setActiveWindow(main->MainWindow());
    };
    // The order validated by the keypad Enter, then confirmed by the right Ctrl.
    const auto enterSpread = [&] {
        ASSERT_NO_FATAL_FAILURE(Open("BSP", oetest::kRateLeg, oetest::kBullionLeg));
        Validate();
        ASSERT_EQ(State(), 4) << Message();
        ASSERT_TRUE(dealerkeys::PressCtrl(main->MainWindow(), dealerkeys::kXkControlR));
    };
    // The rate leg's difference is 0.05.
    ASSERT_NO_FATAL_FAILURE(setLimit("0.04"));
    ASSERT_NO_FATAL_FAILURE(enterSpread());
    EXPECT_EQ(Message(), "Price Difference exceeds the limit set by trader");
    EXPECT_EQ(State(), 2);
    Settle();
    EXPECT_TRUE(Requests({2100}).empty());
    // At the limit it goes.
    ASSERT_NO_FATAL_FAILURE(setLimit("0.05"));
    ASSERT_NO_FATAL_FAILURE(enterSpread());
    EXPECT_TRUE(PumpUntil([&] { return Requests({2100}).size() == 1; })) << Message();
    fs::remove(LimitsFile(), ec);
}

}  // namespace
