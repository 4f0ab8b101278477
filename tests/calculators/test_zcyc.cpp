// The zero-coupon curve object over theta.dat in the data folder of a private run-time home: the
// file record a 5297 makes, the curve read back from it, and the maturity entry's check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "calculators/zcyc.h"
#include "core/wire.h"
#include "tests/common/settings_fixture.h"

namespace {

// A 5297 of the given parameters x 10,000 and message time, as the broadcast routing hands it
// over: the header in this machine's order, the body big-endian.
std::vector<uint8_t> CurveMessage(int32_t b0, int32_t b1, int32_t b2, int32_t tau, int32_t time = 36000) {
    std::vector<uint8_t> msg(kZcycMessageSize, 0);
    // The time takes bytes 4 to 7 and the code bytes 10 and 11; header bytes not set here stay
    // zero.
    std::memcpy(msg.data() + 4, &time, sizeof time);
    const int16_t code = 5297;
    std::memcpy(msg.data() + 10, &code, sizeof code);
    const int32_t values[] = {b0, b1, b2, tau};
    // Four consecutive 4-byte slots. The cast keeps the two's complement bits, so -15000 goes out
    // as FF FF C5 68.
    for (int i = 0; i < 4; ++i) WriteBE32(msg.data() + kZcycLevelOffset + 4 * i, static_cast<uint32_t>(values[i]));
    return msg;
}

// The expected yield, worked out apart from CZCYC but in single precision too, as the tests
// compare with EXPECT_EQ. Maturity zero is a case of its own because (1 - e) / x would be 0 / 0;
// the limit there is b0 + b1.
float Curve(float b0, float b1, float b2, float tau, float t) {
    if (t == 0.0f) return b0 + b1;
    const float x = t / tau;
    const float e = std::exp(-x);
    return b0 + (b1 + b2) * ((1.0f - e) / x) - b2 * e;
}

// Holds only the path. Each test makes its own CZCYC, because constructing one deletes an existing
// theta.dat.
class ZcycTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        gApp.m_nMarket = 1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "D");
        file = CZCYC::GetDataFilePath("theta.dat");
        ASSERT_FALSE(file.empty());
    }
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The curve's answer to a 5297 of these parameters x 10,000.
    static int Save(CZCYC& curve, int32_t b0, int32_t b1, int32_t b2, int32_t tau) {
        const auto msg = CurveMessage(b0, b1, b2, tau);
        return curve.SaveCurveParameters(msg.data(), msg.size());
    }
    std::string file;
};

}  // namespace

TEST_F(ZcycTest, TheFileLivesInTheDataFolderOfTheMarketsDrive) {
    EXPECT_NE(file.find("ZORTCODATA-KWL"), std::string::npos) << file;
    EXPECT_EQ(std::filesystem::path(file).filename(), "theta.dat");
}

TEST_F(ZcycTest, AStaleFileIsGoneAtConstructionAndTheCurveEmpty) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The length of one whole record, so it could pass for a stored curve if it survived. The
    // temporary stream closes at the end of this statement, before the constructor runs.
    std::ofstream(file, std::ios::binary) << std::string(36, '\x01');
    CZCYC curve;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(curve.LoadCurve(), 0);
    EXPECT_EQ(curve.Level(), 0.0f);
}

TEST_F(ZcycTest, TheRecordIsThirtySixLittleEndianBytesWithTheMessageTimeAndTheDate) {
    CZCYC curve;
    const auto msg = CurveMessage(65000, -15000, 20000, 25000, 9 * 3600 + 15 * 60 + 7);
    ASSERT_EQ(curve.SaveCurveParameters(msg.data(), msg.size()), 1);
    const auto bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 36u);
    // The message values divided by 10,000. All four are exact in binary, so their bytes can be
    // compared; the shifts below pick the lowest byte first whatever this machine's order.
    const float params[] = {6.5f, -1.5f, 2.0f, 2.5f};
    for (int i = 0; i < 4; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &params[i], 4);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(bytes[static_cast<size_t>(4 * i + b)], static_cast<uint8_t>(bits >> (8 * b))) << i << "/" << b;
    }
    char time[16] = {}, date[32] = {};
    CUtility::SecondsToTimeText(9 * 3600 + 15 * 60 + 7, time);
    CUtility::SecondsToDateText(0, date);
    // After the 16 parameter bytes come the time in 16 to 23, two zeros, the date in 26 to 34 and
    // a closing zero, 36 in all.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 16), 8), time);
    EXPECT_EQ(bytes[24], 0);
    EXPECT_EQ(bytes[25], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 26), 9), std::string(date, 9));
    EXPECT_EQ(bytes[35], 0);
}

TEST_F(ZcycTest, TheCurveAtItsMaturities) {
    CZCYC curve;
    ASSERT_EQ(Save(curve, 65000, -15000, 20000, 25000), 1);
    ASSERT_EQ(curve.LoadCurve(), CZCYC::kCurvePoints);
    struct Case {
        int point;
        float years;
    };
    // Point k lies at 7 x k days over 365: point 52 is day 364 and point 1043 is day 7301, the
    // last one filled.
    const Case cases[] = {{0, 0.0f}, {1, 7.0f / 365}, {52, 364.0f / 365}, {1043, 7301.0f / 365}};
    for (const Case& c : cases) {
        const auto k = static_cast<size_t>(c.point);
        EXPECT_EQ(curve.Maturities()[k], c.years) << c.point;
        EXPECT_EQ(curve.Yields()[k], Curve(6.5f, -1.5f, 2.0f, 2.5f, c.years)) << c.point;
    }
    EXPECT_EQ(curve.Yields()[0], 5.0f);  // b0 + b1
    EXPECT_NEAR(curve.Maturities()[1043], 20.0027f, 1e-4);
    EXPECT_EQ(curve.Maturities()[1044], 0.0f);
    // Three years is 1095 days, not a multiple of 7, so this yield comes from the formula and not
    // from a stored point.
    EXPECT_EQ(curve.YieldAt(3.0f), Curve(6.5f, -1.5f, 2.0f, 2.5f, 3.0f));
    const ZCYC_RANGE r = curve.GetRange(CZCYC::kCurvePoints);
    EXPECT_EQ(r.fMinYield, 5.0f);
    EXPECT_EQ(r.fMinYears, 0.0f);
    EXPECT_EQ(r.fMaxYears, 7301.0f / 365);
}

TEST_F(ZcycTest, ATauOfZeroGivesTheLevelBeyondMaturityZero) {
    CZCYC curve;
    // With tau 0 the slope counts only at maturity zero: 7.0 + 1.0 = 8.0 there and the bare level
    // 7.0 from the next point on.
    ASSERT_EQ(Save(curve, 70000, 10000, 5000, 0), 1);
    ASSERT_EQ(curve.LoadCurve(), CZCYC::kCurvePoints);
    EXPECT_EQ(curve.Yields()[0], 8.0f);
    EXPECT_EQ(curve.Yields()[1], 7.0f);
    EXPECT_EQ(curve.Yields()[1043], 7.0f);
}

TEST_F(ZcycTest, SeveralRecordsGiveTheLastOnesCurveAndAPartialTailIsIgnored) {
    CZCYC curve;
    ASSERT_EQ(Save(curve, 65000, -15000, 20000, 25000), 1);
    const auto one = FileBytes();
    ASSERT_EQ(Save(curve, 40000, 5000, -1000, 10000), 1);
    const auto two = FileBytes();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(one.data()), 36);
        out.write(reinterpret_cast<const char*>(two.data()), 36);
        // Twenty bytes hold all four parameters of the first curve, so reading the tail as a
        // record would show as a level of 6.5 instead of 4.0.
        out.write(reinterpret_cast<const char*>(one.data()), 20);
    }
    ASSERT_EQ(curve.LoadCurve(), CZCYC::kCurvePoints);
    EXPECT_EQ(curve.Level(), 4.0f);
    EXPECT_EQ(curve.Tau(), 1.0f);
    EXPECT_EQ(curve.Yields()[0], 4.5f);
}

TEST_F(ZcycTest, ANegativeLevelIsRefusedAndThePreviousFileKept) {
    CZCYC curve;
    ASSERT_EQ(Save(curve, 65000, -15000, 20000, 25000), 1);
    const auto before = FileBytes();
    // One unit below zero, a level of -0.0001, is enough to be refused.
    EXPECT_EQ(Save(curve, -1, 0, 0, 10000), 0);
    EXPECT_EQ(FileBytes(), before);
    const auto shortMessage = CurveMessage(65000, -15000, 20000, 25000);
    // The buffer is full size; only the length passed is one byte short.
    EXPECT_EQ(curve.SaveCurveParameters(shortMessage.data(), kZcycMessageSize - 1), 0);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(ZcycTest, AFileInTheDataFoldersPlaceRefusesTheCurve) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder.parent_path());
    // An ordinary file under the folder's name keeps the folder from being created, so the save
    // has nowhere to write.
    std::ofstream(folder, std::ios::binary) << "not a folder";
    CZCYC curve;
    EXPECT_EQ(Save(curve, 65000, -15000, 20000, 25000), 0);
    EXPECT_EQ(curve.LoadCurve(), 0);
    std::filesystem::remove(folder);
}

TEST(ZcycEntry, TheMaturityEntryKeepsTwoDigitsBeforeOnePoint) {
    struct Case {
        char c;
        const char* text;
        int keep;
    };
    // The text is the field as it would read with the character in it, and it is judged whole: a 4
    // making "124.5" is refused for three digits before the point, though one follows. Backspace
    // and Enter pass, and so does a lone point.
    const Case cases[] = {
        {'5', "5", 1},      {'2', "12", 1},       {'.', "12.", 1},    {'7', "12.75", 1}, {'9', "1.123456", 1},
        {'3', "123", 0},    {'.', "1.2.", 0},     {'x', "1x", 0},     {'\b', "1", 1},    {'\r', "12", 1},
        {'4', "124.5", 0},  {'.', ".", 1},        {'-', "-", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CZCYC::ValidateYearsChar(c.c, c.text), c.keep) << c.text;
}
