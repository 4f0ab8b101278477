// The offline exercise file against the test host: lines checked, sent one at a time at the host's
// pace and marked in place, and a second run of the same file.
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "core/wire.h"
#include "positions/exploffline.h"
#include "tests/common/dealer_keys.h"
#include "tests/positions/expl_fixture.h"

namespace {

namespace ol = exploffline;

class ExPlOfflineTest : public expltest::ExPlFixture {
protected:
    void SetUp() override {
        expltest::ExPlFixture::SetUp();
        if (HasFatalFailure()) return;
        options = Contracts("OPTIDX");
        futures = Contracts("FUTIDX");
        ASSERT_FALSE(options.empty());
        ASSERT_FALSE(futures.empty());
        for (const auto& o : options)
            EditContract(o.token, [&](testhost::ContractLine& c) {
                c.exerciseFlags[0] = 'Y';
                c.exerciseFlags[1] = 'Y';
                c.minimumLot = 50;
                c.regularLot = 25;
            });
        EditContract(options[0].token, [](testhost::ContractLine& c) { c.strike = 1550025; });
        options = Contracts("OPTIDX");
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("requests.txt").toStdString();
    }

    struct Fields {
        std::string instrument, symbol, expiry, strike, optionType, market = "N", account, quantity, owner = "P",
            choice = "Y", tm, participant;
    };
    Fields Of(const testhost::ContractLine& c, const std::string& quantity) {
        Fields f;
        f.instrument = c.instrument;
        f.symbol = c.symbol;
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        f.expiry = expiry;
        char strike[16];
        std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
        f.strike = c.strike > 0 ? strike : "";
        f.optionType = c.optionType;
        f.quantity = quantity;
        f.tm = OwnMember();
        return f;
    }
    // A line of the file: 163 characters, then CR and LF.
    static std::string Line(const Fields& f) {
        std::string l(163, ' ');
        for (size_t at : {13, 20, 31, 42, 53, 56, 58, 69, 79, 81, 83, 89, 102, 119, 150}) l[at] = ',';
        auto put = [&](size_t at, size_t width, const std::string& text) { l.replace(at, std::min(width, text.size()), text.substr(0, width)); };
        put(14, 6, f.instrument);
        put(21, 10, f.symbol);
        put(32, 10, f.expiry);
        put(43, 10, f.strike);
        put(54, 2, f.optionType);
        put(57, 1, f.market);
        put(59, 10, f.account);
        put(70, 9, f.quantity);
        put(80, 1, f.owner);
        put(82, 1, f.choice);
        put(84, 5, f.tm);
        put(90, 12, f.participant);
        return l + "\r\n";
    }
    void WriteFile(const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string ReadFile() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Line n's error mark and result columns, cut at their first NUL.
    std::string Mark(const std::string& file, size_t n) const {
        const std::string m = file.substr(n * ol::kLineLength + ol::kMarkAt, ol::kMarkWidth);
        return m.substr(0, m.find('\0'));
    }
    std::string Result(const std::string& file, size_t n) const {
        const std::string r = file.substr(n * ol::kLineLength + ol::kResultAt, ol::kResultWidth);
        return r.substr(0, r.find('\0'));
    }

    // The dialog run modally; the dealer types the file name and presses Enter; act runs once the
    // run has ended with the status given.
    static constexpr const char* kCompleted = "Offline ExPl Processing Completed.";
    static constexpr const char* kNoLine = "Stopped ExPl Entry - Error in seek.";
    void RunFile(const std::function<void(CExPLOffline&)>& whileRunning, const std::function<void(CExPLOffline&)>& after,
                 const std::string& ended = kCompleted) {
        CExPLOffline dlg;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dlg.IsWindowVisible()) return;
            poll.stop();
            ASSERT_TRUE(dealerkeys::Type(dlg.GetSafeWidget(), QString::fromStdString(path)));
            ASSERT_TRUE(dealerkeys::Press(dlg.GetSafeWidget(), Qt::Key_Return));
            if (whileRunning) whileRunning(dlg);
            EXPECT_TRUE(PumpUntil([&] { return !dlg.Running(); }, 30000));
            std::string status;
            dlg.GetDlgItemText(ol::kStatus, status);
            EXPECT_EQ(ended, status);
            after(dlg);
            dlg.EndDialog(IDCANCEL);
        });
        poll.start();
        dlg.DoModal();
    }
    std::vector<testhost::Bytes> Sent(int16_t code) {
        std::vector<testhost::Bytes> out;
        for (const testhost::Bytes& m : host.ExPlRequests())
            if (m.size() >= 40 && ReadBE16(m.data() + 10) == code) out.push_back(m);
        return out;
    }

    QTemporaryDir folder;
    std::string path;
    std::vector<testhost::ContractLine> options, futures;
};

TEST_F(ExPlOfflineTest, ASampleFileIsMarkedInPlaceAndASecondRunSendsOnlyItsNumberedLines) {
    LogOn();
    host.SetOfflineDelay(1);
    Fields refused = Of(options[0], "75");
    Fields future = Of(futures[0], "50");
    Fields noQuantity = Of(options[1], "");
    Fields proWithAccount = Of(options[1], "50");
    proWithAccount.account = "CLIA1";
    Fields clientWithout = Of(options[1], "50");
    clientWithout.owner = "C";
    Fields offLot = Of(options[1], "60");
    Fields badOwner = Of(options[1], "50");
    badOwner.owner = "X";
    Fields client = Of(options[0], "100");
    client.owner = "C";
    client.account = "CLIA1";
    std::string commaMissing = Line(Of(options[1], "50"));
    commaMissing[69] = ' ';
    const std::string lastWithoutEnd = Line(Of(options[1], "50")).substr(0, 163);
    const std::string file = Line(refused) + Line(future) + Line(noQuantity) + Line(proWithAccount) +
                             Line(clientWithout) + Line(offLot) + Line(badOwner) + commaMissing + Line(client) +
                             lastWithoutEnd;
    WriteFile(file);
    // The host refuses the first request sent: another member's TM id.
    host.ScriptExPlRefusal(4000, 16521, 2);

    RunFile(
        [&](CExPLOffline&) {
            // Another request's answer while the file runs marks no line.
            testhost::ExPlPush other;
            other.code = 4001;
            other.reason = 0;
            other.token = options[2].token;
            other.quantity = 999;
            other.tmId = OwnMember();
            other.account = OwnMember();
            host.SendExPlAnswer(other);
        },
        [&](CExPLOffline& dlg) { EXPECT_EQ(1, dlg.DelaySeconds()); }, kNoLine);
    const std::string marked = ReadFile();
    ASSERT_EQ(file.size(), marked.size());
    EXPECT_EQ(1u, host.OfflineDelayRequests().size());
    const auto entries = Sent(4000);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(static_cast<uint32_t>(options[0].token), ReadBE32(entries[0].data() + 42));
    EXPECT_EQ(1550025u, ReadBE32(entries[0].data() + 66));
    EXPECT_EQ(2, ReadBE16(entries[0].data() + 100));
    EXPECT_EQ(100u, ReadBE32(entries[1].data() + 96));
    EXPECT_EQ(1, ReadBE16(entries[1].data() + 100));

    struct Expect {
        size_t line;
        std::string mark;
    };
    const std::vector<Expect> marks = {{0, "ERR #9556"}, {1, "ERR #1651"}, {2, "ERR #1616"}, {3, "ERR #18305"},
                                       {4, "ERR #18305"}, {5, "ERR #529"},  {6, "ERR #9541"}, {7, "ERR #548"},
                                       {8, std::string(12, ' ')}};
    for (const Expect& e : marks) EXPECT_EQ(e.mark, Mark(marked, e.line)) << "line " << e.line;
    std::vector<ldb_expl_info> stored;
    gApp.m_pDB->GetExPlInfo(stored);
    ASSERT_FALSE(stored.empty());
    char number[32];
    std::snprintf(number, sizeof number, "E%.0f", stored.back().dExPLNumber);
    EXPECT_EQ(number, Result(marked, 8));
    // Nothing outside the marks and the result changed; the short last line is as it was.
    for (size_t n = 0; n < 10; ++n) {
        const size_t at = n * ol::kLineLength;
        EXPECT_EQ(file.substr(at, ol::kResultAt), marked.substr(at, ol::kResultAt)) << n;
    }
    EXPECT_EQ(lastWithoutEnd, marked.substr(9 * ol::kLineLength));

    // Again: the marked lines are refused as processed; the numbered one goes again.
    RunFile({}, [](CExPLOffline&) {}, kNoLine);
    const std::string again = ReadFile();
    for (size_t n = 0; n < 7; ++n) EXPECT_EQ("ERR #9561", Mark(again, n)) << n;
    EXPECT_EQ("ERR #548", Mark(again, 7));  // the commas are checked first
    EXPECT_EQ(3u, Sent(4000).size());
    EXPECT_EQ(std::string(12, ' '), Mark(again, 8));
    EXPECT_NE(Result(marked, 8), Result(again, 8));
}

// Pieces that are no line of the file end the run before anything is sent or written, and the
// status says so: LF-only line ends, a line of another length and a line cut by the file's end.
// Blanks and line ends after the last line are the file's end.
TEST_F(ExPlOfflineTest, PiecesThatAreNoLineEndTheRunAndLeaveTheFileAsItWas) {
    LogOn();
    host.SetOfflineDelay(1);
    const std::string good = Line(Of(options[1], "50"));
    const std::string lfOnly = good.substr(0, 163) + "\n";
    const std::string longer = good.substr(0, 163) + "XYZ\r\n";
    const struct {
        std::string file;
        size_t sent;
        const char* ended;
    } cases[] = {
        {lfOnly + lfOnly + lfOnly, 0, kNoLine},
        {good + longer + good, 1, kNoLine},
        {good + good.substr(0, 100), 1, kNoLine},
        {good + "\r\n  \r\n", 1, kCompleted},
    };
    for (const auto& c : cases) {
        WriteFile(c.file);
        const size_t before = Sent(4000).size();
        RunFile({}, [](CExPLOffline&) {}, c.ended);
        EXPECT_EQ(before + c.sent, Sent(4000).size()) << c.file.size();
        const std::string after = ReadFile();
        ASSERT_EQ(c.file.size(), after.size());
        // Only a whole line's mark and result columns change.
        const size_t whole = c.sent * ol::kLineLength;
        EXPECT_EQ(c.file.substr(whole), after.substr(whole)) << c.file.size();
    }
}

}  // namespace
