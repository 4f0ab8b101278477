// The give-up trades dialog as the member's corporate manager uses it: Ctrl+G, the trades other
// members gave up to the member (given up by the test host), and the answers the host gets.
#include <QTest>
#include <QHeaderView>
#include <QTreeView>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/printpreview.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/offline_print.h"
#include "tests/trades/trades_fixture.h"
#include "trades/giveuptrddlg.h"

namespace {

class GiveUpTrades : public tradestest::TradesFixture {
protected:
    static constexpr int16_t kAuctionBook = 7;
    static constexpr int16_t kAuctionNumber = 1;
    void SetUp() override {
        TradesFixture::SetUp();
        if (HasFatalFailure()) return;
        CGiveUpTrdDlg::Install();
        CGiveUpTrdDlg::ResetApproveAllPending();
        // A member of a category that takes give-ups (1 and 2 do not).
        testhost::SignOnValues values;
        values.memberCategory = 4;
        host.SetSignOnValues(20, values);
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_GIVE_UP_TRADES, {});
        TradesFixture::TearDown();
    }
    // A trade of the corporate manager's own, given up to his member by the host: its fill number,
    // once the terminal has stored the pending give-up.
    int32_t GivenUp(int16_t side, int lots = 1, size_t contract = 0, int16_t book = 1) {
        return GivenUpIn(futures[contract], side, lots, book);
    }
    int32_t GivenUpIn(const testhost::ContractLine& f, int16_t side, int lots = 1, int16_t book = 1) {
        testhost::OrderSpec own = crossedorders::DealerOrder(f, side, lots * f.regularLot, 10000, "CLIGVU");
        own.userId = 20;
        own.book = book;
        if (book == kAuctionBook) own.auction = kAuctionNumber;
        EXPECT_GT(host.PlaceOrder(own), 0);
        const size_t before = host.Trades().size();
        EXPECT_GT(host.PlaceOrder(crossedorders::CounterOrder(own)), 0);
        // Auction orders are held until the auction closes.
        if (book == kAuctionBook) {
            EXPECT_EQ(host.CloseAuction(f.token, kAuctionNumber), 1);
        }
        if (host.Trades().size() <= before) return 0;
        const int32_t fill = host.Trades().back().fillNumber;
        const size_t stored = StoredGiveUps().size();
        EXPECT_TRUE(host.SendParticipantNotice(4508, fill, Participant()));
        EXPECT_TRUE(PumpUntil([&] { return StoredGiveUps().size() == stored + 1; }));
        return fill;
    }
    // A participant of the market's participant master, active.
    std::string Participant() const {
        for (const testhost::HostParticipant& p : market.participants)
            if (p.status == 'A' && p.deleteFlag == 'N') return p.id;
        return "M0001";
    }
    // The one give-up stored as approved, and the dialog's own copy of the confirmation handled
    // (it clears the status line and puts the keyboard on the Buy/Sell box).
    static bool OneApprovedAndConfirmed(CGiveUpTrdDlg& d) {
        const std::vector<ldb_gvup_info> rows = StoredGiveUps();
        return rows.size() == 1 && rows[0].cState == 'A' && Status(d).empty();
    }
    static std::vector<ldb_gvup_info> StoredGiveUps() {
        std::vector<ldb_gvup_info> rows;
        gApp.m_pDB->ReadMultipleGvUpInfo(rows, 1);
        return rows;
    }
    double OrderOf(int32_t fill) const {
        for (const testhost::HostTrade& t : host.Trades())
            if (t.fillNumber == fill) return t.buyUser == 20 ? t.buyOrder : t.sellOrder;
        return 0;
    }
    bool WithDialog(const std::function<void(CGiveUpTrdDlg&)>& look) {
        return modaltest::WithModalDialog<CGiveUpTrdDlg>(
            [&] {
                dealerkeys::ActivateAsTheWindowManagerWould(main->MainWindow());
                dealerkeys::Press(main->MainWindow(), Qt::Key_G, Qt::ControlModifier);
            },
            look);
    }
    static CListCtrl* List(CGiveUpTrdDlg& d) { return dynamic_cast<CListCtrl*>(d.GetDlgItem(resources::IDC_GVU_LIST)); }
    // The list's column of every row, top first.
    static std::vector<std::string> Column(CGiveUpTrdDlg& d, int column) {
        std::vector<std::string> out;
        CListCtrl* list = List(d);
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column));
        return out;
    }
    // pump false leaves the host's answers queued: what the click itself showed can be read before
    // a quick answer replaces it.
    static void Click(CGiveUpTrdDlg& d, int id, bool pump = true) {
        CWidgetWnd* b = d.GetDlgItem(id);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b->GetSafeWidget(), Qt::LeftButton);
        if (pump) platform::PumpMessages();
    }
    // A click on a row of the list (Ctrl adds it to the selection).
    static void ClickRow(CGiveUpTrdDlg& d, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto* view = qobject_cast<QTreeView*>(List(d)->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, r.center());
        platform::PumpMessages();
    }
    static void ClickHeader(CGiveUpTrdDlg& d, int column) {
        auto* view = qobject_cast<QTreeView*>(List(d)->GetSafeWidget());
        ASSERT_NE(view, nullptr);
        QHeaderView* header = view->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
        platform::PumpMessages();
    }
    static std::string Status(CGiveUpTrdDlg& d) {
        std::string text;
        d.GetDlgItemText(resources::IDC_GVU_STATUS, text);
        return text;
    }
    static std::string BytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<testhost::Bytes> OfCode(const std::vector<testhost::Bytes>& requests, int16_t code) {
        std::vector<testhost::Bytes> out;
        for (const testhost::Bytes& r : requests)
            if (static_cast<int16_t>(ReadBE16(r.data() + 10)) == code) out.push_back(r);
        return out;
    }
};

// Ctrl+G lists the two trades given up to the member as pending; Approve with both selected sends
// one 4500 each, as the host reads it, and once the host has approved them the approved view
// lists them.
TEST_F(GiveUpTrades, ApproveSendsOneRequestPerSelectedTradeAndTheApprovedViewListsThem) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t first = GivenUp(1), second = GivenUp(2);
    ASSERT_TRUE(first != 0 && second != 0);
    std::vector<std::string> fills = {std::to_string(first), std::to_string(second)};
    std::sort(fills.begin(), fills.end());
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        EXPECT_EQ(gApp.GetWindow(WT_GIVE_UP_TRADE, 0), &d);
        std::vector<std::string> listed = Column(d, 0);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, fills);
        EXPECT_EQ(Column(d, 11), (std::vector<std::string>{"P", "P"}));
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        ClickRow(d, 0);
        ClickRow(d, 1, Qt::ControlModifier);
        ASSERT_TRUE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        Click(d, resources::IDC_GVU_APPROVE);
        // "Sending Message To Host - Please wait." until the host's confirmations clear it.
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(first), first) == 'A' &&
                                           host.GiveUpState(OrderOf(second), second) == 'A'; }));
        // The list stays as it was until the dealer asks again.
        EXPECT_EQ(Column(d, 11), (std::vector<std::string>{"P", "P"}));
        Click(d, resources::IDC_GVU_APPROVED);
        ASSERT_TRUE(PumpUntil([&] {
            Click(d, resources::IDC_GVU_REFRESH);
            return Column(d, 11) == std::vector<std::string>{"A", "A"};
        }));
        Click(d, resources::IDC_GVU_PENDING);
        EXPECT_TRUE(Column(d, 0).empty());
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(gApp.GetWindow(WT_GIVE_UP_TRADE, 0), nullptr);
    const std::vector<testhost::Bytes> sent = OfCode(host.GiveUpRequests(), 4500);
    ASSERT_EQ(sent.size(), 2u);
    for (const testhost::Bytes& r : sent) {
        const int32_t fill = static_cast<int32_t>(ReadBE32(r.data() + 50));
        ASSERT_TRUE(fill == first || fill == second);
        EXPECT_EQ(r.size(), 122u);
        EXPECT_EQ(std::bit_cast<double>(ReadBE64(r.data() + 42)), OrderOf(fill));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 54), 6), futures[0].instrument);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 82)), futures[0].regularLot);
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(r.data() + 96)), fill == first ? 1 : 2);
        EXPECT_EQ(r[104], 'N');
        std::string participant = Participant();
        participant.resize(12, ' ');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 107), 12), participant);
    }
}

// Approve All asks the host once (46 bytes with the member's id); while it is under way an answer
// needs a second click, and then finds the trade already approved by it.
TEST_F(GiveUpTrades, ApproveAllAndTheSecondClickItAsksFor) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t fill = GivenUp(1);
    ASSERT_NE(fill, 0);
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        // The host's approval clears the status line as soon as it is handled.
        Click(d, resources::IDC_GVU_APPROVE_ALL, false);
        EXPECT_EQ(Status(d), "Your request for Giveup Approve All has been accepted");
        EXPECT_TRUE(CGiveUpTrdDlg::IsApproveAllPending());
        ASSERT_TRUE(PumpUntil([&] { return OneApprovedAndConfirmed(d); }));
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "You have already clicked on 'Approve all'.Please click 'Approve' again");
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "Record(s) already approved/rejected.Refresh for new status");
    });
    EXPECT_TRUE(looked);
    const std::vector<testhost::Bytes> all = OfCode(host.GiveUpRequests(), 4513);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].size(), 46u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(all[0].data() + 40), 5), "M0001");
    EXPECT_TRUE(OfCode(host.GiveUpRequests(), 4500).empty());
}

// A give-up the exchange cancels while the dialog shows it: Approve says so and sends nothing;
// a host refusal's text is shown as the host wrote it.
TEST_F(GiveUpTrades, ACancelledGiveUpSendsNothingAndTheHostsRefusalIsShown) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t cancelled = GivenUp(1);
    ASSERT_NE(cancelled, 0);
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        ASSERT_EQ(Column(d, 0), std::vector<std::string>{std::to_string(cancelled)});
        ASSERT_TRUE(host.SendParticipantNotice(4510, cancelled, Participant()));
        ASSERT_TRUE(PumpUntil([&] { return StoredGiveUps().size() == 1 && StoredGiveUps()[0].cFrom4510 == 'Y'; }));
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "Trade already cancelled");
        // The stop leaves the answers off until a row is chosen again.
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_REJECT)->IsWindowEnabled());
        Click(d, resources::IDC_GVU_REFRESH);
        EXPECT_TRUE(Column(d, 0).empty());
        // Approve All with nothing pending: the host's refusal, as its text.
        Click(d, resources::IDC_GVU_APPROVE_ALL);
        ASSERT_TRUE(PumpUntil([&] { return Status(d) == "No pending give up trades"; }));
        EXPECT_FALSE(CGiveUpTrdDlg::IsApproveAllPending());
    });
    EXPECT_TRUE(looked);
    EXPECT_TRUE(OfCode(host.GiveUpRequests(), 4500).empty());
}

// A trade approved and chosen again before the host has answered is not approved twice: the
// second Approve says so and sends nothing; once the host refuses the first, it may go again.
TEST_F(GiveUpTrades, ASecondApproveBeforeTheAnswerSendsNothingUntilTheHostRefuses) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t fill = GivenUp(1), other = GivenUp(2);
    ASSERT_TRUE(fill != 0 && other != 0);
    // The host keeps its answers: the first approval waits.
    host.SetAnswerOrders(false);
    host.ClearReceived();
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        const std::vector<std::string> fills = Column(d, 0);
        ASSERT_EQ(fills.size(), 2u);
        const int row = fills[0] == std::to_string(fill) ? 0 : 1;
        // The dealer chooses the trade (again, after the other row).
        const auto choose = [&] {
            ClickRow(d, 1 - row);
            ClickRow(d, row);
        };
        choose();
        Click(d, resources::IDC_GVU_APPROVE);
        ASSERT_TRUE(PumpUntil([&] { return Received(4500).size() == 1; }));
        choose();
        ASSERT_TRUE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "Request already sent to host for this trade");
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
        EXPECT_EQ(Received(4500).size(), 1u);

        // The host refuses it (its text shown): the trade may be approved again.
        const std::string text = "Give up request refused.";
        testhost::Bytes refusal = testhost::BuildHostMessage(4511, 290);
        WriteBE64(refusal.data() + 14, static_cast<uint64_t>(fill));
        WriteBE64(refusal.data() + 30, static_cast<uint64_t>(static_cast<int64_t>(OrderOf(fill))));
        WriteBE16(refusal.data() + 48, static_cast<uint16_t>(text.size()));
        std::memcpy(refusal.data() + 50, text.data(), text.size());
        ASSERT_TRUE(host.SendHostMessage(refusal));
        ASSERT_TRUE(PumpUntil([&] { return Status(d) == text; })) << Status(d);
        host.SetAnswerOrders(true);
        choose();
        Click(d, resources::IDC_GVU_APPROVE);
        ASSERT_TRUE(PumpUntil([&] { return Received(4500).size() == 2; }));
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(fill), fill) == 'A'; }));
    });
    EXPECT_TRUE(looked);
}

// Reject sends 4503 and the host's 4505 rejects the give-up: the rejected view lists it, and a row
// selected there leaves Approve and Reject off. The participant box keeps letters and digits (a
// hyphen goes with a beep) and a participant the master lacks lists nothing.
TEST_F(GiveUpTrades, RejectAndTheRejectedViewAndTheParticipantFilter) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t fill = GivenUp(2);
    ASSERT_NE(fill, 0);
    int beeps = 0;
    platform::SetSoundHook([&](const platform::SoundRecord& r) {
        beeps += r.file.empty() ? 1 : 0;
        return TRUE;
    });
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_REJECT);
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(fill), fill) == 'R'; }));
        // The dialog's own copy of the confirmation clears "Sending ..." and puts the keyboard
        // on the Buy/Sell box: the dealer types into the participant box after that.
        ASSERT_TRUE(PumpUntil([&] { return Status(d).empty(); }));
        Click(d, resources::IDC_GVU_REJECTED);
        ASSERT_TRUE(PumpUntil([&] {
            Click(d, resources::IDC_GVU_REFRESH);
            return Column(d, 11) == std::vector<std::string>{"R"};
        }));
        ClickRow(d, 0);
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_APPROVE)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(resources::IDC_GVU_REJECT)->IsWindowEnabled());

        QApplication::setActiveWindow(d.GetSafeWidget());
        d.GetDlgItem(resources::IDC_GVU_PARTICIPANT)->SetFocus();
        platform::PumpMessages();
        dealerkeys::Type(d.GetSafeWidget(), "ab-c");
        std::string typed;
        d.GetDlgItemText(resources::IDC_GVU_PARTICIPANT, typed);
        EXPECT_EQ(typed, "ABC");
        EXPECT_EQ(beeps, 1);
        Click(d, resources::IDC_GVU_REFRESH);
        EXPECT_EQ(Status(d), " Participant is Invalid.");
        EXPECT_TRUE(Column(d, 0).empty());
    });
    platform::SetSoundHook(nullptr);
    EXPECT_TRUE(looked);
    const std::vector<testhost::Bytes> rejected = OfCode(host.GiveUpRequests(), 4503);
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(rejected[0].data() + 50)), fill);
}

// The checks of an upload: each refused line goes to the error file with its code (111 contract,
// 112 participant, 113 give-up, also for a trade number out of range), nothing is sent for it; an empty name, a missing file and a file
// that begins with an empty line are refused before any line is read.
TEST_F(GiveUpTrades, AnUploadsRefusedLinesGoToTheErrorFileWithTheirCodes) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t fill = GivenUp(1);
    ASSERT_NE(fill, 0);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-gvc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    const std::string saved = (dir / "saved.txt").string();
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{true, saved, 1}; });
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        Click(d, resources::IDC_GVU_SAVE);
        std::string line = BytesOf(saved);
        ASSERT_NE(line.find("\r\n"), std::string::npos);
        line.resize(line.find("\r\n"));
        std::vector<std::string> fields;
        for (size_t at = 0;;) {
            const size_t comma = line.find(',', at);
            fields.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        ASSERT_EQ(fields.size(), 17u);
        const auto with = [&](size_t field, const std::string& text) {
            std::vector<std::string> f = fields;
            f[field - 1] = text;
            std::string out;
            for (size_t i = 0; i < f.size(); ++i) out += (i == 0 ? "" : ",") + f[i];
            return out;
        };
        const struct {
            std::string line;
            const char* code;
        } refused[] = {
            {with(5, "FUTIDXX"), "111"},        // an instrument of seven letters
            {with(4, "NOSUCHPART"), "112"},     // a participant the master lacks
            {with(12, "R"), "113"},             // not pending
            {with(1, "99999"), "113"},          // no such give-up
            {with(1, "99999999999"), "113"},    // a trade number past any the host gives
            {with(1, "1e999"), "113"},          // a number past any a double holds
            {with(1, "nan"), "113"},
        };
        const std::string errorsBefore = BytesOf(CGiveUpTrd::ErrorFilePath());
        std::string file;
        for (const auto& r : refused) file += r.line + "\r\n";
        const std::string upload = (dir / "upload.txt").string();
        write(upload, file);
        d.SetDlgItemText(resources::IDC_GVU_FILE_NAME, upload);
        Click(d, resources::IDC_GVU_UPLOAD);
        EXPECT_EQ(Status(d), "Please Check the Giveup_Error.txt in ZortCOData-KWL\\CO folder for errors.");
        std::string expected;
        for (const auto& r : refused) expected += "\r\n" + r.line + r.code;
        EXPECT_EQ(BytesOf(CGiveUpTrd::ErrorFilePath()), errorsBefore + expected);

        const struct {
            std::string name;
            const char* status;
        } refusedFiles[] = {
            {"", " Enter the file name."},
            {(dir / "missing.txt").string(), " Could not open the given file name."},
            {(dir / "empty-first.txt").string(), "File is not in Give Up Trd Upload Format"},
        };
        write((dir / "empty-first.txt").string(), "\r\n" + line + "\r\n");
        for (const auto& r : refusedFiles) {
            d.SetDlgItemText(resources::IDC_GVU_FILE_NAME, r.name);
            Click(d, resources::IDC_GVU_UPLOAD);
            EXPECT_EQ(Status(d), r.status) << r.name;
        }
    });
    platform::SetFileDialogHook(nullptr);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(OfCode(host.GiveUpRequests(), 4500).empty());
    std::filesystem::remove_all(dir);
}

// An approval that waits for send credit: Exit asks before dropping it (No keeps the dialog), and
// once dropped a later grant sends nothing.
TEST_F(GiveUpTrades, ExitAsksBeforeDroppingAnswersThatWaitForCredit) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t fill = GivenUp(1);
    ASSERT_NE(fill, 0);
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(0));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 0; }));
    std::vector<std::string> boxes;
    int answer = IDNO;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return answer;
    });
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_APPROVE);
        ASSERT_EQ(d.GetPendingCount(), 1);
        Click(d, resources::IDC_GVU_EXIT);
        EXPECT_TRUE(d.GetSafeWidget()->isVisible());
        answer = IDYES;
        Click(d, resources::IDC_GVU_EXIT);
    });
    platform::ClearMessageBoxHook();
    EXPECT_TRUE(looked);
    const std::string question = "There are some give up trades still to be sent to the host.\nDo you still wish to abort the operation?";
    EXPECT_EQ(boxes, (std::vector<std::string>{question, question}));
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_Utility.GetSendCredit(1) == 5; }));
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    EXPECT_TRUE(OfCode(host.GiveUpRequests(), 4500).empty());
    host.SetAutoCredit(true);
}

// Upload of a saved list file: one 4500 per pending line; the host's confirmations appended to
// the approval file and the refusal of the last line sent (a give-up answered elsewhere meanwhile)
// written to the error file with 999. A nine-digit trade number goes through the file whole; a
// file of approved lines sends nothing and says so; Save with nothing to save leaves the file.
TEST_F(GiveUpTrades, ASavedListUploadedApprovesEachLineAndKeepsTheResults) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    host.SetNextFillNumber(123456780);
    const int32_t first = GivenUp(1), second = GivenUp(2), last = GivenUp(1);
    ASSERT_TRUE(first != 0 && second != 0 && last != 0);
    ASSERT_GE(first, 100000000);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-gvu-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pending = (dir / "pending.txt").string(), approved = (dir / "approved.txt").string();
    std::string chosen;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{true, chosen, 1}; });
    const std::string approvalsBefore = BytesOf(CGiveUpTrd::ApprovalFilePath());
    const std::string errorsBefore = BytesOf(CGiveUpTrd::ErrorFilePath());
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        chosen = pending;
        Click(d, resources::IDC_GVU_SAVE);
        EXPECT_EQ(Status(d), " GvUp Trd details saved in file successfully ");
        const std::string saved = BytesOf(pending);
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
        EXPECT_EQ(saved.substr(0, 10), std::to_string(first) + ",");  // nine digits, whole

        // Answered at another terminal: the host refuses it, and it is the last line sent.
        ASSERT_TRUE(host.SetGiveUpState(OrderOf(last), last, 'A'));
        d.SetDlgItemText(resources::IDC_GVU_FILE_NAME, pending);
        Click(d, resources::IDC_GVU_UPLOAD);
        ASSERT_TRUE(PumpUntil([&] { return OfCode(host.GiveUpRequests(), 4500).size() == 3; }));
        ASSERT_TRUE(PumpUntil([&] { return BytesOf(CGiveUpTrd::ErrorFilePath()).size() > errorsBefore.size(); }));
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(second), second) == 'A'; }));
        platform::PumpMessages();

        // A file of approved lines: nothing goes, and the dialog says the request is old.
        Click(d, resources::IDC_GVU_APPROVED);
        ASSERT_TRUE(PumpUntil([&] {
            Click(d, resources::IDC_GVU_REFRESH);
            return Column(d, 0).size() == 2;
        }));
        chosen = approved;
        Click(d, resources::IDC_GVU_SAVE);
        Click(d, resources::IDC_GVU_PENDING);
        d.SetDlgItemText(resources::IDC_GVU_FILE_NAME, approved);
        Click(d, resources::IDC_GVU_UPLOAD);
        EXPECT_EQ(Status(d), "Your request is old....Records are already approved/rejected.");

        // The pending view still lists the last give-up; the exchange cancels it before Save,
        // which then finds nothing to write and leaves the file as it was.
        ASSERT_EQ(Column(d, 0), std::vector<std::string>{std::to_string(last)});
        ASSERT_TRUE(host.SendParticipantNotice(4510, last, Participant()));
        ASSERT_TRUE(PumpUntil([&] {
            for (const ldb_gvup_info& g : StoredGiveUps())
                if (g.lFillNumber == last) return g.cFrom4510 == 'Y';
            return false;
        }));
        const std::string before = BytesOf(pending);
        chosen = pending;
        Click(d, resources::IDC_GVU_SAVE);
        EXPECT_EQ(Status(d), "File not saved ");
        EXPECT_EQ(BytesOf(pending), before);
    });
    platform::SetFileDialogHook(nullptr);
    EXPECT_TRUE(looked);
    EXPECT_EQ(OfCode(host.GiveUpRequests(), 4500).size(), 3u);
    const std::string approvals = BytesOf(CGiveUpTrd::ApprovalFilePath());
    ASSERT_GT(approvals.size(), approvalsBefore.size());
    EXPECT_EQ(approvals.substr(0, approvalsBefore.size()), approvalsBefore);  // appended to
    const std::string added = approvals.substr(approvalsBefore.size());
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 2);
    EXPECT_NE(added.find("\r\n" + std::to_string(first) + ","), std::string::npos);
    EXPECT_NE(added.find("\r\n" + std::to_string(second) + ","), std::string::npos);
    const std::string errors = BytesOf(CGiveUpTrd::ErrorFilePath()).substr(errorsBefore.size());
    ASSERT_EQ(errors.rfind("\r\n" + std::to_string(last) + ",", 0), 0u) << errors;
    EXPECT_EQ(errors.substr(errors.size() - 3), "999");
    std::filesystem::remove_all(dir);
}

// Print: the report "GIVEUP TRADES" printed on a landscape page, the printer back to portrait
// after. A header click sorts by its column, a second click the other way round; two equal expiry
// dates compare equal and keep their order.
TEST_F(GiveUpTrades, PrintInLandscapeAndAHeaderClickSorts) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t a = GivenUp(1, 3, 0), b = GivenUp(1, 1, 1), c = GivenUp(2, 2, 0);
    ASSERT_TRUE(a != 0 && b != 0 && c != 0);
    auto recorder = std::make_shared<platform::CRecordingPrinter>();
    recorder->name = "PrinterG";
    platform::InstallRecordingPrinter(recorder);
    WriteProfileString("windows", "device", "PrinterG,REC,");
    bool landscape = false;
    std::vector<std::string> printed;
    // Print asks the print dialog with the whole list, the printer turned to landscape meanwhile.
    platform::SetPrintDialogHook([&](PrintDialogChoice*) {
        landscape = CPrintView::Get().m_bLandscape != 0;
        printed = CPrintView::Get().m_Lines;
        return IDOK;
    });
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        Click(d, resources::IDC_GVU_PRINT);
        ASSERT_TRUE(PumpUntil([&] { return !printed.empty(); }));
        EXPECT_TRUE(landscape);
        EXPECT_EQ(CPrintView::Get().m_bLandscape, 0);
        ASSERT_EQ(printed.size(), 6u);
        EXPECT_EQ(printed[0], "GIVEUP TRADES");
        EXPECT_EQ(printed[1], "End of Report");
        EXPECT_EQ(printed[2].rfind("Trd.No B/S TM_Id Participant   Instru ", 0), 0u);
        EXPECT_EQ(printed[3], CGiveUpTrd::ReportLine(d.Rows()[0]));
        const std::vector<platform::RecordedDocument> docs = recorder->Documents();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].name, "GIVEUP TRADES");
        EXPECT_TRUE(docs[0].landscape);

        const struct {
            int column;
            std::vector<std::string> firstColumn;
        } clicks[] = {
            {9, {std::to_string(b), std::to_string(c), std::to_string(a)}},   // quantity up
            {9, {std::to_string(a), std::to_string(c), std::to_string(b)}},   // and down
            {1, {std::to_string(a), std::to_string(b), std::to_string(c)}},   // B, B, S: equal sides keep order
        };
        for (const auto& k : clicks) {
            ClickHeader(d, k.column);
            EXPECT_EQ(Column(d, 0), k.firstColumn) << k.column;
        }
        // The expiry: a and c expire together; their order stays as it was both ways.
        ClickHeader(d, 6);
        const std::vector<std::string> up = Column(d, 0);
        ClickHeader(d, 6);
        const std::vector<std::string> down = Column(d, 0);
        const auto before = [](const std::vector<std::string>& v, int32_t x, int32_t y) {
            return std::find(v.begin(), v.end(), std::to_string(x)) < std::find(v.begin(), v.end(), std::to_string(y));
        };
        EXPECT_EQ(before(up, a, c), before(down, a, c));
        EXPECT_NE(before(up, a, b), before(down, a, b));
    });
    platform::SetPrintDialogHook(nullptr);
    platform::InstallRecordingPrinter(nullptr);
    EXPECT_TRUE(looked);
}


// A host refusal whose text length lies: the text stays within its 240 bytes, a negative length
// shows nothing, and what cannot be printed is shown as blanks.
TEST_F(GiveUpTrades, ARefusalsTextIsKeptWithinItsFieldAndWhatArrived) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    constexpr int16_t kRefusalLength = 290;
    const std::string longText(260, 'x');
    struct Case {
        const char* what;
        int said;
        std::string text;
        std::string shown;
    } cases[] = {
        {"a length past the field", 1000, longText, std::string(240, 'x')},
        {"a negative length", -3, "Never shown", ""},
        {"a bell in the text", 9, "Bad\atext.", "Bad text."},
    };
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // A status the refusal must replace.
            d.SetDlgItemText(resources::IDC_GVU_STATUS, "before");
            testhost::Bytes m = testhost::BuildHostMessage(4511, kRefusalLength);
            WriteBE16(m.data() + 48, static_cast<uint16_t>(c.said));
            std::memcpy(m.data() + 50, c.text.data(), std::min<size_t>(c.text.size(), kRefusalLength - 50));
            ASSERT_TRUE(host.SendHostMessage(m));
            ASSERT_TRUE(PumpUntil([&] { return Status(d) != "before"; }));
            EXPECT_EQ(Status(d), c.shown);
        }
    });
    EXPECT_TRUE(looked);
}

// The normal market's status broadcast ends an approve-all under way: an answer needs one click
// again.
TEST_F(GiveUpTrades, TheMarketStatusBroadcastEndsTheApproveAllUnderWay) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t first = GivenUp(1);
    ASSERT_NE(first, 0);
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        Click(d, resources::IDC_GVU_APPROVE_ALL);
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(first), first) == 'A'; }));
        ASSERT_TRUE(PumpUntil([&] { return OneApprovedAndConfirmed(d); }));
        ASSERT_TRUE(CGiveUpTrdDlg::IsApproveAllPending());
        ASSERT_TRUE(host.SendHostMessage(testhost::BuildMarketStatus(6511, "  ", 1, "Normal Market is Open")));
        ASSERT_TRUE(PumpUntil([] { return !CGiveUpTrdDlg::IsApproveAllPending(); }));
        // One click answers again, and finds the give-up the approve-all approved.
        ClickRow(d, 0);
        Click(d, resources::IDC_GVU_APPROVE);
        EXPECT_EQ(Status(d), "Record(s) already approved/rejected.Refresh for new status");
    });
    EXPECT_TRUE(looked);
}

// A give-up of a trade of the auction book (market type 7) has no expiry: the list shows ten
// blanks, the expiry sort puts it before every date both ways round as a date would not, and
// Approve sends -1 for the expiry with the market type, which the host approves.
TEST_F(GiveUpTrades, AGiveUpOfTheAuctionBookHasNoExpiryAndIsApprovedWithMinusOne) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t dated = GivenUp(1), undated = GivenUp(2, 1, 0, kAuctionBook);
    ASSERT_TRUE(dated != 0 && undated != 0);
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        ClickHeader(d, 6);
        ASSERT_EQ(Column(d, 0), (std::vector<std::string>{std::to_string(undated), std::to_string(dated)}));
        EXPECT_EQ(Column(d, 6)[0], std::string(10, ' '));
        EXPECT_NE(Column(d, 6)[1].find_first_not_of(' '), std::string::npos);
        ClickHeader(d, 6);
        ASSERT_EQ(Column(d, 0), (std::vector<std::string>{std::to_string(dated), std::to_string(undated)}));
        ClickRow(d, 1);
        Click(d, resources::IDC_GVU_APPROVE);
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(undated), undated) == 'A'; }));
    });
    EXPECT_TRUE(looked);
    const std::vector<testhost::Bytes> sent = OfCode(host.GiveUpRequests(), 4500);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(sent[0].data() + 50)), undated);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(sent[0].data() + 70)), -1);
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(sent[0].data() + 98)), 7);
}

// The folders the file dialogs open in: Save and Save All in the user's folder and the browse at
// "\" until the dealer has used them. Exit keeps the folders used for the next opening, Escape
// does not, and a stored "GvUpPath" without "|" is the Save All folder alone.
TEST_F(GiveUpTrades, TheFileDialogsOpenInTheFoldersExitKept) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    ASSERT_NE(GivenUp(1), 0);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-gvf-" + std::to_string(::getpid()));
    const std::string saves = (dir / "saves").string(), all = (dir / "all").string(), uploads = (dir / "uploads").string(),
                      other = (dir / "other").string();
    for (const std::string& folder : {saves, all, uploads, other}) std::filesystem::create_directories(folder);
    std::ofstream(uploads + "/list.txt", std::ios::binary) << "\r\n";
    std::vector<platform::FileDialogRequest> asked;
    std::string answer;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked.push_back(r);
        return platform::FileDialogAnswer{!answer.empty(), answer, 1};
    });
    // Save, Save All and the browse, each answered with the file given (none: cancelled); the
    // folders the three dialogs opened in.
    const auto useDialogs = [&](CGiveUpTrdDlg& d, const std::string& save, const std::string& saveAll,
                                const std::string& browse) {
        asked.clear();
        answer = save;
        Click(d, resources::IDC_GVU_SAVE);
        answer = saveAll;
        Click(d, resources::IDC_GVU_SAVE_ALL);
        answer = browse;
        Click(d, resources::IDC_GVU_BROWSE);
        std::vector<std::string> folders;
        for (const platform::FileDialogRequest& r : asked) folders.push_back(r.initialDir);
        return folders;
    };
    const auto stored = [](const char* name) {
        std::string value;
        CAppRegistry().ReadUserValue(name, value, 1);
        return value;
    };
    const std::string user = CUtility::GetPath(1, 3);

    EXPECT_TRUE(WithDialog([&](CGiveUpTrdDlg& d) {
        // A file that is not there changes nothing.
        answer = uploads + "/missing.txt";
        Click(d, resources::IDC_GVU_BROWSE);
        EXPECT_EQ(Status(d), "File does not exists ");
        EXPECT_EQ(tradestest::ControlText(d, resources::IDC_GVU_FILE_NAME), "");
        EXPECT_EQ(useDialogs(d, saves + "/one.txt", all + "/two.txt", uploads + "/list.txt"),
                  (std::vector<std::string>{user + "\\", user + "\\", "\\"}));
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_FALSE(asked[0].open);
        EXPECT_FALSE(asked[1].open);
        EXPECT_TRUE(asked[2].open);
        EXPECT_EQ(tradestest::ControlText(d, resources::IDC_GVU_FILE_NAME), uploads + "/list.txt");
        Click(d, resources::IDC_GVU_EXIT);
    }));
    EXPECT_EQ(stored("GvUpPath"), saves + "|" + all);
    EXPECT_EQ(stored("GvUpUploadPath"), uploads);

    EXPECT_TRUE(WithDialog([&](CGiveUpTrdDlg& d) {
        EXPECT_EQ(useDialogs(d, other + "/three.txt", other + "/four.txt", ""),
                  (std::vector<std::string>{saves + "\\", all + "\\", uploads + "\\"}));
        QApplication::setActiveWindow(d.GetSafeWidget());
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Escape);
        EXPECT_FALSE(d.GetSafeWidget()->isVisible());
    }));
    EXPECT_EQ(stored("GvUpPath"), saves + "|" + all);

    // As an earlier version, or a hand, left it.
    ASSERT_NE(CAppRegistry().WriteUserValue("GvUpPath", other.c_str(), 1), 0);
    EXPECT_TRUE(WithDialog([&](CGiveUpTrdDlg& d) {
        EXPECT_EQ(useDialogs(d, "", "", ""), (std::vector<std::string>{"\\", other + "\\", uploads + "\\"}));
    }));
    platform::SetFileDialogHook(nullptr);
    std::filesystem::remove_all(dir);
}

// A give-up of an option: the list shows its strike and option type, the approval carries them
// to the host, and the line an upload writes for the host's confirmation has them too.
TEST_F(GiveUpTrades, AnOptionsStrikeAndTypeGoToTheHostAndIntoTheApprovalLine) {
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    ASSERT_FALSE(options.empty());
    const testhost::ContractLine option = options[0];
    const int32_t fill = GivenUpIn(option, 2);
    ASSERT_NE(fill, 0);
    char strike[32];
    std::snprintf(strike, sizeof strike, "%d.%02d", option.strike / 100, option.strike % 100);
    const auto trimmed = [](std::string text) {
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-gvo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string list = (dir / "option.txt").string();
    platform::SetFileDialogHook([&](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{true, list, 1}; });
    const std::string approvalsBefore = BytesOf(CGiveUpTrd::ApprovalFilePath());
    const bool looked = WithDialog([&](CGiveUpTrdDlg& d) {
        ASSERT_EQ(Column(d, 0), std::vector<std::string>{std::to_string(fill)});
        EXPECT_EQ(trimmed(Column(d, 7)[0]), strike);
        EXPECT_EQ(Column(d, 8)[0], option.optionType);
        Click(d, resources::IDC_GVU_SAVE);
        d.SetDlgItemText(resources::IDC_GVU_FILE_NAME, list);
        Click(d, resources::IDC_GVU_UPLOAD);
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(fill), fill) == 'A'; }));
        ASSERT_TRUE(PumpUntil([&] { return BytesOf(CGiveUpTrd::ApprovalFilePath()).size() > approvalsBefore.size(); }));
    });
    platform::SetFileDialogHook(nullptr);
    EXPECT_TRUE(looked);
    const std::vector<testhost::Bytes> sent = OfCode(host.GiveUpRequests(), 4500);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(sent[0].data() + 74)), option.strike);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 78), 2), option.optionType);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 54), 6), "OPTIDX");

    // "\r\n" and the line: trade, side, broker, participant, instrument, symbol, expiry, strike,
    // option type, ...
    const std::string line = BytesOf(CGiveUpTrd::ApprovalFilePath()).substr(approvalsBefore.size() + 2);
    std::vector<std::string> fields;
    for (size_t at = 0; at <= line.size();) {
        const size_t comma = std::min(line.find(',', at), line.size());
        fields.push_back(trimmed(line.substr(at, comma - at)));
        at = comma + 1;
    }
    ASSERT_GE(fields.size(), 16u) << line;
    EXPECT_EQ(fields[0], std::to_string(fill));
    EXPECT_EQ(fields[1], "S");
    EXPECT_EQ(fields[4], "OPTIDX");
    EXPECT_EQ(fields[7], strike);
    EXPECT_EQ(fields[8], option.optionType);
    EXPECT_EQ(fields[11], "A");
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The member's answered give-ups printed offline, slips into the file printer's spool folder.
class GiveUpOfflinePrint : public offlineprinttest::WithPrintWindow<GiveUpTrades> {
protected:
    // The row of the dialog's list that shows a fill.
    static int RowOf(CGiveUpTrdDlg& d, int32_t fill) {
        const std::vector<std::string> fills = Column(d, 0);
        return static_cast<int>(std::find(fills.begin(), fills.end(), std::to_string(fill)) - fills.begin());
    }
    // The slip's kind and fill number, as "A 123" or "R 123", from its one-line text.
    static std::string SlipOf(const std::filesystem::path& file) {
        const std::string slip = BytesOf(file.string());
        const std::string number = " Trade No: ";
        const size_t at = slip.find(number);
        if (at == std::string::npos) return "<" + slip + ">";
        const char kind = slip.find("APPROVAL") < at ? 'A' : slip.find("REJECTION") < at ? 'R' : '?';
        const size_t begin = at + number.size();
        return std::string(1, kind) + " " + slip.substr(begin, slip.find(' ', begin) - begin);
    }
    static std::vector<std::string> SlipsOf(const std::vector<std::filesystem::path>& files) {
        std::vector<std::string> out;
        for (const auto& f : files) out.push_back(SlipOf(f));
        return out;
    }
};

}  // namespace

// Give-ups offline after the corporate manager's answers through Ctrl+G: none answered, the give-up
// lists are empty and Start (still enabled by the order list) asks for a range; answered, the
// lists hold them in row order and a run prints every approval before any rejection; choosing a
// From number narrows To to the numbers from it and selects it; choosing a To number lists From up
// to it and keeps the From choice.
TEST_F(GiveUpOfflinePrint, ApprovalsPrintBeforeRejectionsAndTheListsNarrowEachOther) {
    using namespace offlineprinttest;
    LogOnAs("20", "Corp@020");
    if (HasFatalFailure()) return;
    const int32_t f1 = GivenUp(1), f2 = GivenUp(2), f3 = GivenUp(1);
    ASSERT_TRUE(f1 != 0 && f2 != 0 && f3 != 0);
    const std::string s1 = std::to_string(f1), s2 = std::to_string(f2), s3 = std::to_string(f3);

    ASSERT_TRUE(OpenOffline(main->MainWindow()));
    ASSERT_TRUE(OfflineChecked(resources::IDC_OFP_ORDER));
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_GIVE_UP));
    EXPECT_TRUE(Entries(resources::IDC_OFP_FROM).empty());
    platform::ClearMessageBoxRecords();
    const size_t spooled = platform::SpooledDocuments().size();
    ASSERT_TRUE(ClickOffline(IDOK));
    auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select the number range.");
    EXPECT_EQ(boxes[0].caption, "Offline Printing");
    EXPECT_EQ(platform::SpooledDocuments().size(), spooled);
    ASSERT_TRUE(ClickOffline(IDCANCEL));
    ASSERT_TRUE(PumpUntil([] { return OfflineDialog() == nullptr; }));

    // f2 rejected, then f1 and f3 approved.
    const bool answered = WithDialog([&](CGiveUpTrdDlg& d) {
        ClickRow(d, RowOf(d, f2));
        Click(d, resources::IDC_GVU_REJECT);
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(f2), f2) == 'R'; }));
        ASSERT_TRUE(PumpUntil([&] {
            Click(d, resources::IDC_GVU_REFRESH);
            return Column(d, 0).size() == 2;
        }));
        ClickRow(d, RowOf(d, f1));
        ClickRow(d, RowOf(d, f3), Qt::ControlModifier);
        Click(d, resources::IDC_GVU_APPROVE);
        ASSERT_TRUE(PumpUntil([&] { return host.GiveUpState(OrderOf(f1), f1) == 'A' &&
                                           host.GiveUpState(OrderOf(f3), f3) == 'A'; }));
    });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(PumpUntil([&] {
        const auto rows = StoredGiveUps();
        return rows.size() == 3 && std::none_of(rows.begin(), rows.end(), [](const ldb_gvup_info& r) { return r.cState == 'P'; });
    }));

    ASSERT_TRUE(OpenOffline(main->MainWindow()));
    ASSERT_TRUE(ClickOffline(resources::IDC_OFP_GIVE_UP));
    int from = -1, to = -1;
    EXPECT_EQ(Entries(resources::IDC_OFP_FROM, &from), (std::vector<std::string>{s1, s2, s3}));
    EXPECT_EQ(Entries(resources::IDC_OFP_TO, &to), (std::vector<std::string>{s1, s2, s3}));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    size_t sent = 0;
    EXPECT_EQ(SlipsOf(StartOffline(&sent)), (std::vector<std::string>{"A " + s1, "A " + s3, "R " + s2})) << offlineprinttest::Status();
    EXPECT_EQ(offlineprinttest::Status(), "3 slips sent for printing");

    ASSERT_TRUE(PickEntry(resources::IDC_OFP_FROM, s2));
    EXPECT_EQ(Entries(resources::IDC_OFP_TO), (std::vector<std::string>{s2, s3}));
    EXPECT_EQ(Selected(resources::IDC_OFP_TO), s2);
    ASSERT_TRUE(PickEntry(resources::IDC_OFP_TO, s3));
    EXPECT_EQ(Entries(resources::IDC_OFP_FROM), (std::vector<std::string>{s1, s2, s3}));
    EXPECT_EQ(Selected(resources::IDC_OFP_FROM), s2);
    EXPECT_EQ(SlipsOf(StartOffline(&sent)), (std::vector<std::string>{"A " + s3, "R " + s2})) << offlineprinttest::Status();

    ASSERT_TRUE(PickEntry(resources::IDC_OFP_TO, s2));
    EXPECT_EQ(Entries(resources::IDC_OFP_FROM), (std::vector<std::string>{s1, s2}));
    EXPECT_EQ(Selected(resources::IDC_OFP_FROM), s2);
    EXPECT_EQ(SlipsOf(StartOffline(&sent)), (std::vector<std::string>{"R " + s2})) << offlineprinttest::Status();
    ASSERT_TRUE(ClickOffline(IDCANCEL));
}
