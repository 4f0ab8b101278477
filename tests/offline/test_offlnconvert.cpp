// Old-format offline order files: every line converted into a regular line with its first
// refusal's code, the converted file named with "_conv", the input rewritten with CR LF.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "offline/offlnordhelper.h"
#include "tests/common/mutations.h"
#include "tests/offline/offline_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace {

using namespace orderstest;
using namespace offlinetest;
namespace fs = std::filesystem;

using OfflineConvertTest = OrderHostTest;

TEST_F(OfflineConvertTest, OldLinesConvertWithTheirFirstCode) {
    struct Case {
        const char* name;
        std::string line;
        int code;
    };
    const Case cases[] = {
        {"good client futures", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,PX001,CL01,0", 0},
        {"blanks around fields", " 2 , FUTIDX ,ALPHA,15JAN2032, , ,100.00, 50,2,PX001, CL01 ,1", 0},
        {"10 commas", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,PX001,CL01", 22012},
        {"12 commas", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,PX001,CL01,0,9", 22013},
        {"empty line", "", 22012},
        {"blanks and commas", " , , ,,,,,,,,, ", 22012},
        {"option without strike", "1,OPTIDX,ALPHA,15JAN2032,,CE,100.00,50,2,PX001,CL01,0", 22004},
        {"PRO with an account", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,1,,CL01,0", 22010},
        {"two-character side, then no symbol", "12,FUTIDX,,15JAN2032,,,100.00,50,2,PX001,CL01,0", 22014},
        {"pro/client 3", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,3,PX001,CL01,0", 22009},
        {"client without participant", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,,CL01,0", 22024},
        {"no order type", "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,PX001,CL01,", 22025},
    };
    std::string input;
    for (const Case& k : cases) input += k.line + "\n";
    const fs::path file = root / "orders.txt";
    SetFileBytes(file, input);
    COfflnOrdHelperFO helper;
    int32_t count = 0;
    const size_t boxes = BoxTexts().size();
    ASSERT_EQ(helper.ConvertOldFile(file.string(), &count), kOfflnLoaded);
    EXPECT_EQ(count, static_cast<int32_t>(std::size(cases)));
    EXPECT_EQ(helper.m_strSavedPath, file.string());
    EXPECT_EQ(BoxTexts().back(), "Error in some of Record Fields");
    EXPECT_EQ(BoxTexts().size(), boxes + 1);

    const std::string converted = FileBytes(root / "orders_conv.txt");
    ASSERT_EQ(converted.size(), std::size(cases) * 232u);
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].name);
        const std::string l = converted.substr(n * 232, 232);
        std::string mark = cases[n].code == 0 ? "" : "ERR #" + std::to_string(cases[n].code);
        mark.resize(12, ' ');
        EXPECT_EQ(l.substr(218, 12), mark);
        EXPECT_EQ(l.substr(230, 2), "\r\n");
        EXPECT_EQ(l.substr(0, 23), "1            ,O,U,1 ,0,");
    }
    // The first line whole where it matters; the PRO line's participant is the member id.
    const std::string first = converted.substr(0, 232);
    EXPECT_EQ(first.substr(23, 2), "1 ");
    EXPECT_EQ(first.substr(26, 6), "FUTIDX");
    EXPECT_EQ(first.substr(98, 13), "100.00       ");
    EXPECT_EQ(first.substr(146, 12), "PX001       ");
    EXPECT_EQ(first.substr(162, 10), "CL01      ");
    EXPECT_EQ(first.substr(70, 2), "1 ");
    const std::string own = gApp.m_MarketSession[1].GetShared().strBrokerId;
    EXPECT_EQ(converted.substr(7 * 232 + 146, own.size()), own);
    EXPECT_EQ(converted.substr(7 * 232 + 162, 10), std::string(10, ' '));

    // The input holds the same lines, each ending CR LF.
    std::string crlf;
    for (const Case& k : cases) crlf += k.line + "\r\n";
    EXPECT_EQ(FileBytes(file), crlf);

    // The converted file loads as a regular file, its results blank again.
    std::vector<OFFLN_DISPLAY> rows;
    SetFileBytes(root / "one.txt", converted.substr(0, 232));
    ASSERT_EQ(helper.LoadFile((root / "one.txt").string(), rows), kOfflnLoaded);
}

TEST_F(OfflineConvertTest, NamesAndCleanFiles) {
    const std::string good = "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,PX001,CL01,0\n";
    COfflnOrdHelperFO helper;
    int32_t count = -1;
    SetFileBytes(root / "orders", good);
    EXPECT_EQ(helper.ConvertOldFile((root / "orders").string(), &count), kOfflnNotTxt);
    EXPECT_EQ(FileBytes(root / "orders"), good);
    EXPECT_FALSE(fs::exists(root / "orders_conv.txt"));
    EXPECT_EQ(helper.ConvertOldFile((root / "missing").string(), &count), kOfflnCannotOpen);
    EXPECT_EQ(helper.ConvertOldFile((root / "missing.txt").string(), &count), kOfflnCannotOpen);

    // A rewrite that cannot be made (its temporary file's name taken by a folder) keeps the input.
    SetFileBytes(root / "kept.txt", good);
    fs::create_directories(root / "kept.txt.new");
    EXPECT_EQ(helper.ConvertOldFile((root / "kept.txt").string(), &count), kOfflnCannotOpen);
    EXPECT_EQ(FileBytes(root / "kept.txt"), good);

    SetFileBytes(root / "ORDERS.TXT", good + good);
    ASSERT_EQ(helper.ConvertOldFile((root / "ORDERS.TXT").string(), &count), kOfflnLoaded);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(FileBytes(root / "ORDERS_conv.txt").size(), 2u * 232u);
    EXPECT_EQ(BoxTexts().back(), "File Conversion complete");
}

// Every mutation of an old-format file converts to a result code, one converted line per input
// line; the sanitizer stops any read past a line.
TEST_F(OfflineConvertTest, MutatedOldFilesConvert) {
    const std::string seed = "1,FUTIDX,ALPHA,15JAN2032,,,100.00,50,2,PX001,CL01,0\r\n"
                             "2,OPTIDX,ALPHA,15JAN2032,1000,CE,5.00,50,1,,,1\r\n";
    std::mt19937 rng(104);
    const fs::path file = root / "old.txt";
    robust::ForEachMutation(robust::Bytes(seed.begin(), seed.end()), {}, rng, 150, [&](const robust::Bytes& b) {
        SetFileBytes(file, std::string(b.begin(), b.end()));
        COfflnOrdHelperFO helper;
        int32_t count = 0;
        ASSERT_EQ(helper.ConvertOldFile(file.string(), &count), kOfflnLoaded);
        EXPECT_EQ(FileBytes(root / "old_conv.txt").size(), static_cast<size_t>(count) * 232u);
    });
}

}  // namespace
