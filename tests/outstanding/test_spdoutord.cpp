// The spread outstanding orders window reached as the dealer reaches it: dealer 25 logged on to the
// test host, Ctrl+F11 on the market watch, the two legs typed into the common inquiry window and
// Enter, which starts the inquiry helper of kind 5.
#include "tests/outstanding/osq_fixture.h"

#include <QToolTip>

#include <bit>
#include <set>

#include "config/colorconfig.h"
#include "config/colorscheme.h"
#include "controls/gridctrl.h"
#include "limits/clientdialogsimpl.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "tests/common/client_pick.h"
#include "tests/config/sysconfig_fixture.h"
#include "tests/common/export_file.h"
#include "tests/common/grid_fit.h"
#include "tests/common/print_preview.h"
#include "platform/sound.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/mutations.h"
#include "core/msgpoolmgr.h"
#include "orderentry/multilegorderwindow.h"
#include "tests/orderentry/multileg_typing.h"
#include "orderstatus/spdorderstatuswin.h"
#include "outstanding/spdoutord.h"
#include "outstanding/spdoutorddetails.h"
#include "tests/orders/spread_leg.h"

namespace osqtest {
namespace {

class SpdOutOrdTest : public OsqFixture {
protected:
    void SetUp() override {
        CSpdOutOrdDetails::Register();
        // The order window hands a spread it fetched to the multi-leg order window.
        CMultiLegOrderWindow::Register();
        CSpdOrderStatusWin::Register();
        OsqFixture::SetUp();
        if (HasFatalFailure()) return;
        // The System Configuration with its appearance page, as the program installs them.
        CSysConfiguration::Install();
        CColorConfig::Install();
        // The spreads the dealer enters: quantities in lots of 5, differences up to 100.00.
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts)
                if (c.instrument == "FUTIDX") c.minimumLot = c.regularLot = 5;
            for (testhost::HostSpread& s : m.spreads) {
                s.values[3] = -10000;
                s.values[4] = 10000;
            }
        });
    }
    void TearDown() override {
        InstallClientDialogs(nullptr);
        platform::SetColorDialogHook(nullptr);
        VEVARORADEre::SetConfigurationSheet(nullptr);
        CZORTMain::SetConfigurationSheetAt(nullptr);
        CSysConfiguration::SetThirdPageMaker(nullptr);
        OsqFixture::TearDown();
        for (const char* name : {"CSpdOutOrdDetails", "CMultiLegOrderWindow", "CSpdOrderStatusWin"}) CAppFactory::UnregisterClass(name);
        CComInquiryWnd::RegisterHelper(INQ_SPREAD_OUTSTANDING, nullptr);
    }

    static CSpdOutOrdDetails* Details() {
        return dynamic_cast<CSpdOutOrdDetails*>(gApp.GetWindow(WT_SPREAD_OUTSTANDING_DETAILS, 0));
    }
    static bool DetailsShown() {
        return Details() != nullptr && Details()->GetFrame() != nullptr && Details()->GetFrame()->IsWindowVisible();
    }
    static CMultiLegOrderWindow* MultiLeg() {
        return dynamic_cast<CMultiLegOrderWindow*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    }
    static bool MultiLegShown() { return MultiLeg() != nullptr && MultiLeg()->GetFrame()->IsWindowVisible(); }
    static CComInquiryWnd* Common() { return dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0)); }
    static bool CommonShown() { return Common() != nullptr && Common()->GetFrame()->IsWindowVisible(); }

    // Ctrl+F11, both legs typed, Enter.
    void StartWith(const testhost::ContractLine& leg1, const testhost::ContractLine& leg2) {
        PressOnWatch(Qt::Key_F11, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([] { return CommonShown(); }));
        ASSERT_EQ(Common()->GetKind(), INQ_SPREAD_OUTSTANDING);
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, leg1.instrument, Common()));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, leg1.symbol, Common()));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, ExpiryText(leg1), Common()));
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_LEG2_INSTRUMENT, leg2.instrument, Common()));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_LEG2_SYMBOL, leg2.symbol, Common()));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_LEG2_EXPIRY, ExpiryText(leg2), Common()));
        KeyIn(Qt::Key_Return, Qt::NoModifier, Common());
    }
    // Ctrl+F11 over the first two futures: the window shown.
    void ShowFirstPair() {
        ASSERT_NO_FATAL_FAILURE(StartWith(futures[0], futures[1]));
        ASSERT_TRUE(PumpUntil([] { return DetailsShown(); })) << ::testing::PrintToString(Boxes());
    }
    // A resting two-leg spread of dealer 25 on the first two futures, entered as the dealer enters
    // it: leg 2's side ("BSP" buys leg 2, "SSP" sells it), the quantity and the price difference
    // (hundredths), the account (the member's own is a pro order); its number.
    double RestSpread(int16_t leg2Side, int32_t quantity, int32_t difference, const char* account = "CLIAB12",
                      const char* participant = "M0001") {
        const size_t before = Own(2124).size();
        if (std::string(participant) == "M0001") {
            EnterSpread(leg2Side == 1 ? "BSP" : "SSP", quantity, difference, account);
            if (HasFatalFailure()) return 0;
        } else {
            // A participant the exchange does not know is refused by the window's last checks; such
            // a spread reaches the book only as the order helper sends it.
            MULTI_LEG_ORDER o{};
            o.lSpreadKind = leg2Side == 1 ? 0 : 1;
            o.Legs[0] = spreadtest::HostLeg(futures[0], leg2Side == 1 ? 2 : 1, quantity, difference);
            o.Legs[1] = spreadtest::HostLeg(futures[1], leg2Side, quantity, 0);
            o.cClientMark = 1;
            std::strcpy(o.cAccount, account);
            std::strcpy(o.cParticipant, participant);
            EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        }
        EXPECT_TRUE(PumpUntil([&] { return Own(2124).size() > before; })) << ::testing::PrintToString(Boxes()) << Traffic();
        if (Own(2124).size() <= before) return 0;
        const double n = std::bit_cast<double>(ReadBE64(Own(2124).back().data() + 98));
        EXPECT_TRUE(PumpUntil([&] { return Stored(n); }));
        return n;
    }
    // Ctrl+F3 on the watch, the kind, both legs, the quantity and the difference typed, pro or the
    // client's account (its participant comes from the client master), the keypad Enter and the
    // Confirm key; the window closed again.
    void EnterSpread(const std::string& kind, int32_t quantity, int32_t difference, const std::string& account) {
        if (account != "M0001" && clients.insert(account).second) {
            ASSERT_NO_FATAL_FAILURE(oetest::AddClientAccount(account, "M0001", "AAAPL1234C"));
        }
        const int32_t savedConfirmation = gApp.m_bOrderConfirmation;
        gApp.m_bOrderConfirmation = 1;
        // A difference away from the legs' reference prices: the dealer goes on.
        yesNoAnswer = IDYES;
        PressOnWatch(Qt::Key_F3, Qt::ControlModifier);
        ASSERT_TRUE(PumpUntil([] { return MultiLegShown() && MultiLeg()->GetRequest() != nullptr; }))
            << ::testing::PrintToString(Boxes());
        CMultiLegOrderWindow* w = MultiLeg();
        ASSERT_TRUE(mltyping::Choose(w, FLD_MLKIND, kind)) << w->FieldText(FLD_MLKIND);
        const struct {
            int instrument, symbol, expiry;
            const testhost::ContractLine& leg;
        } legs[] = {{FLD_INSTRUMENT, FLD_SYMBOL, FLD_EXPIRY, futures[0]},
                    {FLD_LEG2_INSTRUMENT, FLD_LEG2_SYMBOL, FLD_LEG2_EXPIRY, futures[1]}};
        for (const auto& l : legs) {
            ASSERT_TRUE(mltyping::Choose(w, l.instrument, l.leg.instrument)) << w->FieldText(l.instrument);
            mltyping::TypeIn(w, l.symbol, l.leg.symbol);
            mltyping::TypeIn(w, l.expiry, ExpiryText(l.leg));
        }
        mltyping::TypeIn(w, FLD_QUANTITY, std::to_string(quantity));
        char price[16];
        std::snprintf(price, sizeof price, "%d.%02d", difference / 100, difference % 100);
        mltyping::TypeIn(w, FLD_PRICE, price);
        if (account == "M0001") {
            ASSERT_TRUE(mltyping::Choose(w, FLD_PROCLI, "PRO"));
        } else {
            ASSERT_TRUE(mltyping::Choose(w, FLD_PROCLI, "CLI"));
            mltyping::TypeIn(w, FLD_ACCOUNT, account);
        }
        mltyping::Press(w, FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        platform::PumpMessages();
        ASSERT_EQ(w->GetState(), 4) << w->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString();
        EXPECT_TRUE(dealerkeys::PressCtrl(w->GetFrame()->GetSafeWidget(), dealerkeys::kXkControlR, [] { Settle(); }));
        EXPECT_EQ(w->GetState(), 6) << Traffic();
        gApp.m_bOrderConfirmation = savedConfirmation;
        yesNoAnswer = IDNO;
        if (MultiLegShown()) {
            dealerkeys::Press(w->GetFrame()->GetSafeWidget(), Qt::Key_Escape);
            ASSERT_TRUE(PumpUntil([] { return !MultiLegShown(); }));
        }
    }
    // What a failed entry leaves to read: the codes the host took and sent, the window's fields,
    // state and message.
    std::string Traffic() {
        std::string out;
        for (const auto& f : host.Received()) out += std::to_string(f.Code()) + " ";
        out += "| ";
        for (const auto& m : host.OrderMessages()) out += std::to_string(m.Code()) + " ";
        if (MultiLeg()) out += "| part [" + MultiLeg()->FieldText(FLD_PARTICIPANT) + "] acct [" + MultiLeg()->FieldText(FLD_ACCOUNT) + "]";
        if (MultiLeg()) out += "| state " + std::to_string(MultiLeg()->GetState()) + " " + MultiLeg()->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString();
        return out;
    }
    std::set<std::string> clients;  // the accounts added to the client master
    static bool Stored(double number) {
        LdbSpreadOrderList all;
        if (gApp.m_pDB == nullptr) return false;
        gApp.m_pDB->GetSpreadInfo(all);
        return std::any_of(all.begin(), all.end(), [&](const auto& r) { return r->dOrderNumber == number; });
    }
    static bool CancelledLocally(double number) {
        LdbSpreadOrderList all;
        if (gApp.m_pDB == nullptr) return false;
        gApp.m_pDB->GetSpreadInfo(all);
        return std::any_of(all.begin(), all.end(),
                           [&](const auto& r) { return r->dOrderNumber == number && r->iOrderTradeStatus == 5; });
    }
    // A grid's filled rows, each as its cells 0 to 7 joined with "|".
    static std::vector<std::string> Rows(int grid) {
        std::vector<std::string> out;
        CGridCtrl* g = Details()->Grid(grid);
        for (int r = 0; r < g->GetRowCount(); ++r) {
            if (Trim(g->GetItemText(r, 5)).empty()) continue;
            std::string line;
            for (int c = 0; c < 8; ++c) line += (c ? "|" : "") + Trim(g->GetItemText(r, c));
            out.push_back(line);
        }
        return out;
    }
    static std::string N(double number) {
        char text[40];
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }
    // Branch manager 21 logged on, the window shown over the first two futures, its user field
    // retyped to name another user.
    void ManagerNaming(const std::string& user) {
        host.AddLogonUser(21, "Bran@021", 5, "M0001", 1, "BRANCH MANAGER");
        ASSERT_TRUE(LogOn(21, "Bran@021"));
        ASSERT_NO_FATAL_FAILURE(AfterLogOn());
        ASSERT_NO_FATAL_FAILURE(StartWith(futures[0], futures[1]));
        ASSERT_TRUE(PumpUntil([] { return DetailsShown(); })) << ::testing::PrintToString(Boxes());
        ASSERT_NO_FATAL_FAILURE(RetypeUser(user));
    }
    void RetypeUser(const std::string& user) {
        CSpdOutOrdDetails* d = Details();
        d->GetControl(kSooUserField)->SetFocus();
        platform::PumpMessages();
        QWidget* frame = d->GetFrame()->GetSafeWidget();
        mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
        for (int i = 0; i < 5; ++i) mwtest::Press(Qt::Key_Backspace, Qt::NoModifier, frame);
        dealerkeys::Type(frame, QString::fromStdString(user));
        platform::PumpMessages();
        ASSERT_EQ(d->FieldText(kSooUserField), user);
    }
    // Enter in the user field; true once the window's request 1240 reached the host.
    bool Refresh() {
        const size_t before = Requests(1240).size();
        Details()->GetControl(kSooUserField)->SetFocus();
        platform::PumpMessages();
        mwtest::Press(Qt::Key_Return, Qt::NoModifier, Details()->GetFrame()->GetSafeWidget());
        return PumpUntil([&] { return Requests(1240).size() > before; });
    }
    // A packet of answer 1241 in network order: the entries (user 25, buy spreads of 10 at 1.00
    // upwards), the count stated and the last-packet mark.
    static testhost::Bytes Packet(int entries, int stated, int last) {
        testhost::Bytes m = testhost::BuildHostMessage(1241, static_cast<int16_t>(52 + 48 * entries));
        WriteBE16(m.data() + 48, static_cast<uint16_t>(stated));
        WriteBE16(m.data() + 50, static_cast<uint16_t>(last));
        for (int i = 0; i < entries; ++i) {
            uint8_t* e = m.data() + 52 + 48 * i;
            WriteBE32(e, 25);
            WriteBE16(e + 4, 1);
            e[6] = 'O';
            e[7] = 'C';
            const double number = 3000000000000001.0 + i;
            uint64_t bits;
            std::memcpy(&bits, &number, sizeof bits);
            WriteBE32(e + 10, static_cast<uint32_t>(bits >> 32));
            WriteBE32(e + 14, static_cast<uint32_t>(bits));
            WriteBE32(e + 18, static_cast<uint32_t>(-(100 + i)));
            WriteBE32(e + 22, 10);
            std::memcpy(e + 26, "CLIEF56   ", 10);
            std::memcpy(e + 36, "PARTY       ", 12);
        }
        return m;
    }
    // The menu Shift and the right button open on a buy row, flattened ("-" for a separator, "(g) "
    // before a grayed item); the item choose is chosen.
    static std::vector<std::string> ShiftRightClick(const std::string& choose = {}) {
        std::vector<std::string> shown;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& item : request.items) {
                const bool separator = item.text.empty() && item.id == 0;
                shown.push_back(separator ? "-" : ((item.flags & MF_GRAYED) ? "(g) " : "") + item.text);
                if (!choose.empty() && item.text == choose) chosen = item.id;
            }
            return chosen;
        });
        CGridCtrl* buy = Details()->Grid(kSooBuyGrid);
        QTest::mouseClick(buy->ClientWidget(), Qt::RightButton, Qt::ShiftModifier, CellPoint(buy, 0, 1));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        return shown;
    }
    static std::vector<std::string> Lines(std::string text) {
        std::vector<std::string> out;
        size_t at = 0;
        while ((at = text.find("\r\n")) != std::string::npos) {
            out.push_back(text.substr(0, at));
            text.erase(0, at + 2);
        }
        EXPECT_EQ(text, "") << "every line ends with CR LF";
        return out;
    }
    static CSpdOrderStatusWin* StatusWindow() {
        return dynamic_cast<CSpdOrderStatusWin*>(gApp.GetWindow(WT_SPREAD_ORDER_STATUS, 0));
    }
    static bool StatusShown() {
        return StatusWindow() != nullptr && StatusWindow()->GetFrame() != nullptr && StatusWindow()->GetFrame()->IsWindowVisible();
    }
    static size_t StoredTrades(double number) { return spreadtest::StoredTrades(number); }
    // Dealer 25's buy spread of the first two futures, filled fills times (ten each) by another
    // member's resting spreads; the rest rests. Its number once its trades are stored.
    double TradedSpread(int fills, int32_t quantity, const char* account = "CLIAB12") {
        for (int i = 0; i < fills; ++i) host.RestSpread(futures[0].token, futures[1].token, 2, 10, -100000);
        const double n = RestSpread(2, quantity, 100, account);
        EXPECT_TRUE(PumpUntil([&] { return StoredTrades(n) >= static_cast<size_t>(2 * fills); })) << StoredTrades(n);
        return n;
    }
    // Ctrl+F8 in the spread outstanding orders window: the status window in its entry mode.
    void StatusOfSelected() {
        mwtest::Press(Qt::Key_F8, Qt::ControlModifier, Details()->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return StatusShown() && StatusWindow()->Mode() == 0; })) << ::testing::PrintToString(Boxes());
    }
    // Enter in the status window: true once it shows the order.
    static bool ShowStatusOrder() {
        mwtest::Press(Qt::Key_Return, Qt::NoModifier, StatusWindow()->GetFrame()->GetSafeWidget());
        return PumpUntil([] { return StatusWindow()->Mode() == 1 && !StatusWindow()->Grid(kSosLegsGrid)->GetItemText(0, 0).empty(); });
    }
    // The trades grid's trade numbers, row by row.
    static std::vector<std::string> TradeNumbers() {
        std::vector<std::string> out;
        for (int r = 0; r < 3; ++r) out.push_back(Trim(StatusWindow()->Grid(kSosTradesGrid)->GetItemText(r, 0)));
        return out;
    }
    // Ctrl+F8 on the market watch, the number typed into the status window and Enter.
    bool StatusOfNumber(double number) {
        PressOnWatch(Qt::Key_F8, Qt::ControlModifier);
        if (!PumpUntil([] { return StatusShown() && StatusWindow()->Mode() == 0; })) return false;
        QWidget* frame = StatusWindow()->GetFrame()->GetSafeWidget();
        StatusWindow()->GetControl(kSosNumberField)->SetFocus();
        platform::PumpMessages();
        mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
        for (int i = 0; i < 16; ++i) mwtest::Press(Qt::Key_Backspace, Qt::NoModifier, frame);
        dealerkeys::Type(frame, QString::fromStdString(N(number)));
        return ShowStatusOrder() && PumpUntil([&] { return Trim(StatusWindow()->Grid(kSosOrderGrid)->GetItemText(0, 0)) == N(number); });
    }
    static void StatusKey(Qt::Key key) {
        mwtest::Press(key, Qt::NoModifier, StatusWindow()->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    static std::pair<int32_t, int32_t> LegTokens() {
        const int32_t leg1 = Details()->Legs()[0].lToken, leg2 = Details()->Legs()[1].lToken;  // packed: copied out
        return {leg1, leg2};
    }
};

TEST_F(SpdOutOrdTest, TwoLegsAndEnterOpenTheOneWindowAndASecondStartReusesIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* first = Details();
    std::string caption;
    first->GetFrame()->GetWindowText(caption);
    EXPECT_EQ(caption, "Spread Outstanding Orders");
    EXPECT_EQ(LegTokens(), std::make_pair(futures[0].token, futures[1].token));
    EXPECT_EQ(Trim(first->Legs()[1].cSymbol), futures[1].symbol);
    // The common window is hidden and free for the next inquiry.
    EXPECT_FALSE(CommonShown());

    // Other legs: the same window takes them.
    ASSERT_GE(futures.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(StartWith(futures[1], futures[2]));
    ASSERT_TRUE(PumpUntil([&] { return !CommonShown() && LegTokens().first == futures[1].token; }))
        << Common()->GetStatusText() << ::testing::PrintToString(Boxes());
    EXPECT_EQ(Details(), first);
    EXPECT_EQ(gApp.GetWindowCount(WT_SPREAD_OUTSTANDING_DETAILS), 1);
    EXPECT_EQ(LegTokens(), std::make_pair(futures[1].token, futures[2].token));
    EXPECT_TRUE(DetailsShown());
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// Both sides' columns lie inside the window with their titles and texts: the sell side was past
// the right edge of a window held at 700 pixels.
TEST_F(SpdOutOrdTest, BothSidesColumnsAndTheirTextsLieInsideTheWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_NE(RestSpread(1, 100, 250), 0);
    ASSERT_NE(RestSpread(2, 75, 100), 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    for (const auto& [id, name] : {std::pair<int, const char*>{kSooBuyGrid, "buy"}, {kSooSellGrid, "sell"}})
        for (const std::string& cut : gridfit::CutColumns(Details()->Grid(id), Details(), name)) ADD_FAILURE() << cut;
}

// Dealer 25's own resting spreads come from the local database, by leg 2's side, with totals.
TEST_F(SpdOutOrdTest, TheDealersRestingSpreadsListBySideWithTotals) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double b2 = RestSpread(1, 50, 300, "CLICD34");
    // Leg 1's buyers below its sellers, so that nothing trades.
    const double s1 = RestSpread(2, 75, 100);
    ASSERT_TRUE(b1 != 0 && b2 != 0 && s1 != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    EXPECT_EQ(Rows(kSooBuyGrid), (std::vector<std::string>{"25|CLIAB12|M0001|BOU|SOU|" + N(b1) + "|100|2.50",
                                                            "25|CLICD34|M0001|BOU|SOU|" + N(b2) + "|50|3.00"}));
    EXPECT_EQ(Rows(kSooSellGrid), std::vector<std::string>{"25|CLIAB12|M0001|BOU|SOU|" + N(s1) + "|75|1.00"});
    EXPECT_EQ(d->LabelText(kSooTotalBuyLabel), "150");
    EXPECT_EQ(d->LabelText(kSooTotalSellLabel), "75");
    // The legs on the first line; a future shows neither strike nor option type.
    EXPECT_EQ(d->LabelText(2), futures[0].symbol);
    EXPECT_EQ(d->LabelText(7), futures[1].symbol);
    for (int label : {4, 5, 9, 10}) EXPECT_FALSE(d->LabelShown(label)) << label;
    EXPECT_TRUE(d->LabelShown(3));
    // A dealer's member, branch and user are fixed; the account starts at "ALL".
    EXPECT_EQ(d->FieldText(kSooMemberField), "M0001");
    EXPECT_EQ(d->FieldText(kSooUserField), "25");
    EXPECT_EQ(d->FieldText(kSooAccountField), "ALL");
    EXPECT_FALSE(d->GetControl(kSooUserField)->IsWindowEnabled());
    EXPECT_EQ(d->Grid(kSooBuyGrid)->GetSelectedRow(), 0);
    EXPECT_EQ(d->Grid(kSooSellGrid)->GetSelectedRow(), -1);
}

// A branch manager names dealer 25: the window asks the host (1240) and lists the answer's packets
// (1241, two entries each here) as they come, the totals once the last has come.
TEST_F(SpdOutOrdTest, ABranchManagerNamingTheDealerListsTheHostsAnswer) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    std::vector<double> buys, sells;
    for (int i = 0; i < 3; ++i) buys.push_back(RestSpread(1, 10 * (i + 1), 250 + 10 * i));
    for (int i = 0; i < 2; ++i) sells.push_back(RestSpread(2, 5 * (i + 1), 100 - 10 * i, "CLICD34"));
    ASSERT_TRUE(LogOff());
    host.SetSpreadDetailsPerPacket(2);
    ASSERT_NO_FATAL_FAILURE(ManagerNaming("21"));
    CSpdOutOrdDetails* d = Details();
    // Only the user is open to a branch manager.
    EXPECT_FALSE(d->GetControl(kSooMemberField)->IsWindowEnabled());
    EXPECT_FALSE(d->GetControl(kSooBranchField)->IsWindowEnabled());
    ASSERT_TRUE(d->GetControl(kSooUserField)->IsWindowEnabled());
    EXPECT_TRUE(Rows(kSooBuyGrid).empty());

    // The user field retyped, then Enter: one request.
    const size_t requestsBefore = Requests(1240).size();
    ASSERT_NO_FATAL_FAILURE(RetypeUser("25"));
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(PumpUntil([&] { return !d->IsAwaitingAnswer(); }));
    EXPECT_EQ(Requests(1240).size(), requestsBefore + 1);

    // The request's bytes: the user type, both tokens, the member padded and ended, branch, user,
    // account number and account.
    const testhost::Bytes r = Requests(1240).back();
    ASSERT_EQ(r.size(), 78u);
    EXPECT_EQ(ReadBE16(r.data() + 38), 78);
    EXPECT_EQ(ReadBE16(r.data() + 40), 5);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 44)), futures[0].token);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 48)), futures[1].token);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 54), 6), std::string("M0001\0", 6));
    EXPECT_EQ(ReadBE16(r.data() + 60), 1);
    EXPECT_EQ(ReadBE32(r.data() + 62), 25u);
    EXPECT_EQ(ReadBE16(r.data() + 66), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 68), 10), "ALL       ");

    // Three packets, the rows of all of them, the totals after the last.
    EXPECT_EQ(Rows(kSooBuyGrid).size(), 3u);
    EXPECT_EQ(Rows(kSooSellGrid).size(), 2u);
    EXPECT_EQ(Rows(kSooBuyGrid).front(), "25|CLIAB12|M0001|BOU|SOU|" + N(buys[0]) + "|10|2.50");
    EXPECT_EQ(Rows(kSooSellGrid).back(), "25|CLICD34|M0001|BOU|SOU|" + N(sells[1]) + "|10|0.90");
    EXPECT_EQ(d->LabelText(kSooTotalBuyLabel), "60");
    EXPECT_EQ(d->LabelText(kSooTotalSellLabel), "15");
    EXPECT_EQ(d->StatusText(), "");
}

// What the host sends is read within what arrived: a count beyond the bytes adds only the entries
// that came, a new start ends the wait and its answer is passed over, an error answer shows its
// text, blanks the totals and keeps the rows.
TEST_F(SpdOutOrdTest, AnswersAreReadWithinTheirBytesAndOnlyWhenAwaited) {
    ASSERT_NO_FATAL_FAILURE(ManagerNaming("25"));
    CSpdOutOrdDetails* d = Details();
    host.SetAnswerOrders(false);  // the test answers
    // Enter again while the answer is awaited only beeps.
    ASSERT_TRUE(Refresh());
    EXPECT_TRUE(d->IsAwaitingAnswer());
    EXPECT_EQ(d->StatusText(), "Sending message to host. Please Wait.");
    int beeps = 0;
    platform::SetSoundHook([&](const platform::SoundRecord& sound) {
        if (sound.file.empty() && sound.beepType == MB_OK) ++beeps;
        return TRUE;
    });
    const size_t requests = Requests(1240).size();
    mwtest::Press(Qt::Key_Return, Qt::NoModifier, d->GetFrame()->GetSafeWidget());
    platform::PumpMessages();
    platform::SetSoundHook(nullptr);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Requests(1240).size(), requests);
    // A new start of the pair ends the wait: Enter asks again, and the answer of the request given
    // up on, coming first, is not listed; the wait goes on for the new one.
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    EXPECT_FALSE(d->IsAwaitingAnswer());
    ASSERT_NO_FATAL_FAILURE(RetypeUser("25"));
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(host.SendHostMessage(Packet(2, 2, 1)));
    OsqFixture::Settle();
    EXPECT_TRUE(d->IsAwaitingAnswer());
    EXPECT_TRUE(Rows(kSooBuyGrid).empty());
    // A count of 50 over two entries' bytes: two rows, the totals, the wait over.
    ASSERT_TRUE(host.SendHostMessage(Packet(2, 50, 1)));
    ASSERT_TRUE(PumpUntil([&] { return !d->IsAwaitingAnswer(); }));
    EXPECT_EQ(Rows(kSooBuyGrid), (std::vector<std::string>{"25|CLIEF56|PARTY|BCU|SOU|3000000000000001|10|1.00",
                                                            "25|CLIEF56|PARTY|BCU|SOU|3000000000000002|10|1.01"}));
    EXPECT_EQ(d->LabelText(kSooTotalBuyLabel), "20");
    // Every edge value of the count, over one to three entries' bytes, each the last packet.
    for (int entries = 1; entries <= 3; ++entries) {
        for (uint32_t stated : robust::EdgeValues({48, 2, true}, static_cast<size_t>(entries))) {
            SCOPED_TRACE(std::to_string(entries) + " entries, count " + std::to_string(stated));
            ASSERT_TRUE(Refresh());
            ASSERT_TRUE(host.SendHostMessage(Packet(entries, static_cast<int>(stated), 1)));
            ASSERT_TRUE(PumpUntil([&] { return !d->IsAwaitingAnswer(); }));
            const size_t shown = std::min<size_t>(static_cast<uint16_t>(stated), static_cast<size_t>(entries));
            EXPECT_EQ(Rows(kSooBuyGrid).size(), shown);
        }
    }
    // An error answer after a first packet: its text (read within its 128 bytes, here without an
    // end), the totals blank, the packet's row kept.
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(host.SendHostMessage(Packet(1, 1, 0)));
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSooBuyGrid).size() == 1; }));
    testhost::Bytes error = testhost::BuildHostMessage(1241, 54 + 128, 16275);
    std::memset(error.data() + 54, 'X', 128);
    std::memcpy(error.data() + 54, "Branch or User is outside the scope", 35);
    ASSERT_TRUE(host.SendHostMessage(error));
    ASSERT_TRUE(PumpUntil([&] { return !d->IsAwaitingAnswer(); }));
    EXPECT_EQ(d->StatusText(), "Branch or User is outside the scope" + std::string(128 - 35, 'X'));
    EXPECT_EQ(d->LabelText(kSooTotalBuyLabel), "");
    EXPECT_EQ(d->LabelText(kSooTotalSellLabel), "");
    EXPECT_EQ(Rows(kSooBuyGrid).size(), 1u);
}

// Escape during the wait ends it; after a new start another dealer is asked, and the answer of
// the request given up on (dealer 25's spreads), held back by the host and sent first, is not
// listed under him.
TEST_F(SpdOutOrdTest, EscapeEndsTheWaitAndTheGivenUpAnswerIsNotListed) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_NE(RestSpread(1, 10, 250), 0);
    ASSERT_NE(RestSpread(2, 5, 100, "CLICD34"), 0);
    ASSERT_TRUE(LogOff());
    host.HoldRequests(1240, true);
    ASSERT_NO_FATAL_FAILURE(ManagerNaming("25"));
    CSpdOutOrdDetails* d = Details();
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1240) == 1; }));
    EXPECT_TRUE(d->IsAwaitingAnswer());
    mwtest::Press(Qt::Key_Escape, Qt::NoModifier, d->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !DetailsShown(); }));
    EXPECT_FALSE(d->IsAwaitingAnswer());

    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    // Dealer 40 of the branch has no spread orders.
    ASSERT_NO_FATAL_FAILURE(RetypeUser("40"));
    ASSERT_TRUE(Refresh()) << "Enter asks again";
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1240) == 2; }));
    const auto answers = [&] {
        size_t n = 0;
        for (const testhost::OrderMessage& m : host.OrderMessages()) n += m.Code() == 1241 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(host.ReleaseHeldRequests(1240, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return answers() >= 1; }));
    OsqFixture::Settle();
    EXPECT_TRUE(Rows(kSooBuyGrid).empty());
    EXPECT_TRUE(Rows(kSooSellGrid).empty());
    EXPECT_TRUE(d->IsAwaitingAnswer());

    ASSERT_EQ(host.ReleaseHeldRequests(1240), 1);
    host.HoldRequests(1240, false);
    ASSERT_TRUE(PumpUntil([&] { return !d->IsAwaitingAnswer(); }));
    EXPECT_TRUE(Rows(kSooBuyGrid).empty());
    EXPECT_TRUE(Rows(kSooSellGrid).empty());
    EXPECT_EQ(d->LabelText(kSooTotalBuyLabel), "0");
    EXPECT_EQ(d->LabelText(kSooTotalSellLabel), "0");
}

// Delete cancels the selected spread at the host (2106 with both legs); the host's 2130 marks the
// row "CXL", a refusal (2127) marks nothing.
TEST_F(SpdOutOrdTest, DeleteCancelsTheSelectedSpreadAndTheReportMarksIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double b2 = RestSpread(1, 50, 300);
    ASSERT_TRUE(b1 != 0 && b2 != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    CGridCtrl* buy = d->Grid(kSooBuyGrid);
    ASSERT_EQ(buy->GetSelectedRow(), 0);
    QWidget* frame = d->GetFrame()->GetSafeWidget();

    // A refusal first: nothing marked.
    host.ScriptOrderRefusal(2106, {16387, 12, 1, {}});
    const size_t refused = Own(2127).size();
    mwtest::Press(Qt::Key_Delete, Qt::NoModifier, frame);
    ASSERT_TRUE(PumpUntil([&] { return Own(2127).size() > refused; })) << ::testing::PrintToString(Boxes());
    platform::PumpMessages();
    EXPECT_EQ(Trim(buy->GetItemText(0, 8)), "");

    // A Delete before the refusal is in sends nothing more; once it is in, one goes again.
    const size_t sent = Requests(2106).size();
    ASSERT_TRUE(PumpUntil([&] {
        mwtest::Press(Qt::Key_Delete, Qt::NoModifier, frame);
        return Requests(2106).size() > sent;
    }));
    ASSERT_TRUE(PumpUntil([&] { return Trim(buy->GetItemText(0, 8)) == "CXL"; })) << ::testing::PrintToString(Boxes());
    ASSERT_EQ(Requests(2106).size(), sent + 1);
    const testhost::Bytes r = Requests(2106).back();
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(r.data() + 98)), b1);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 54)), futures[0].token);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 320)), futures[1].token);
    EXPECT_EQ(Trim(buy->GetItemText(1, 8)), "");
}

// The host's outage notice (5294) cancels the dealer's resting spreads: the window showing their
// legs marks its rows.
TEST_F(SpdOutOrdTest, TheOutageMarksTheShownSpreads) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double s1 = RestSpread(2, 50, 100);
    ASSERT_TRUE(b1 != 0 && s1 != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(PumpUntil([&] {
        return Trim(d->Grid(kSooBuyGrid)->GetItemText(0, 8)) == "CXL" && Trim(d->Grid(kSooSellGrid)->GetItemText(0, 8)) == "CXL";
    }));
    EXPECT_TRUE(CancelledLocally(b1));
    EXPECT_TRUE(CancelledLocally(s1));
}

// Ctrl+Delete cancels every listed spread, buys first, each after the report of the one before.
// One the order checks refuse (here its participant is unknown) is passed over, not waited for.
TEST_F(SpdOutOrdTest, CtrlDeleteCancelsTheRowsOneAfterAnother) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double refused = RestSpread(1, 50, 300, "CLIAB12", "NOSUCHPARTY");
    const double b2 = RestSpread(1, 150, 310);
    const double s1 = RestSpread(2, 50, 100);
    ASSERT_NE(refused, 0);
    ASSERT_TRUE(b1 != 0 && b2 != 0 && s1 != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    const size_t sent = Requests(2106).size();
    mwtest::Press(Qt::Key_Delete, Qt::ControlModifier, d->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return !d->IsCancellingAll(); })) << ::testing::PrintToString(Boxes());
    std::vector<double> order;
    for (size_t i = sent; i < Requests(2106).size(); ++i)
        order.push_back(std::bit_cast<double>(ReadBE64(Requests(2106)[i].data() + 98)));
    EXPECT_EQ(order, (std::vector<double>{b1, b2, s1}));
    EXPECT_EQ(Trim(d->Grid(kSooBuyGrid)->GetItemText(0, 8)), "CXL");
    EXPECT_EQ(Trim(d->Grid(kSooBuyGrid)->GetItemText(1, 8)), "");
    EXPECT_EQ(Trim(d->Grid(kSooBuyGrid)->GetItemText(2, 8)), "CXL");
    EXPECT_EQ(Trim(d->Grid(kSooSellGrid)->GetItemText(0, 8)), "CXL");
    // The fields are as they were.
    EXPECT_TRUE(d->GetControl(kSooAccountField)->IsWindowEnabled());
    EXPECT_FALSE(d->GetControl(kSooUserField)->IsWindowEnabled());
}

// During a cancel-all only the report of the order in flight moves it on: a report of another
// spread of the pair (one the account filter leaves out) skips nothing.
TEST_F(SpdOutOrdTest, CtrlDeleteMovesOnOnlyForTheOrderInFlight) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double b2 = RestSpread(1, 50, 300);
    const double other = RestSpread(1, 50, 310, "CLICD34");
    ASSERT_TRUE(b1 != 0 && b2 != 0 && other != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    QWidget* frame = d->GetFrame()->GetSafeWidget();
    // Only the first account's spreads listed.
    QTest::mouseClick(d->GetControl(kSooAccountField)->GetSafeWidget(), Qt::LeftButton);
    mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
    for (int i = 0; i < 12; ++i) mwtest::Press(Qt::Key_Backspace, Qt::NoModifier, frame);
    dealerkeys::Type(frame, "CLIAB12");
    mwtest::Press(Qt::Key_Return, Qt::NoModifier, frame);
    platform::PumpMessages();
    ASSERT_EQ(Rows(kSooBuyGrid).size(), 2u);

    // The host keeps its answers; the test sends the cancellation reports.
    auto reportCancelled = [&](double number) {
        for (const testhost::Bytes& m : Own(2124))
            if (std::bit_cast<double>(ReadBE64(m.data() + 98)) == number) {
                testhost::Bytes cancelled = m;
                WriteBE16(cancelled.data() + 10, 2130);
                return host.SendHostMessage(cancelled);
            }
        return false;
    };
    host.SetAnswerOrders(false);
    const size_t sent = Requests(2106).size();
    d->Grid(kSooBuyGrid)->SetFocus();
    mwtest::Press(Qt::Key_Delete, Qt::ControlModifier, frame);
    ASSERT_TRUE(PumpUntil([&] { return Requests(2106).size() == sent + 1; }));
    ASSERT_TRUE(reportCancelled(other));
    // The report stored (its row written), then handed round.
    ASSERT_TRUE(PumpUntil([&] { return CancelledLocally(other); }));
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    EXPECT_EQ(Requests(2106).size(), sent + 1);
    EXPECT_TRUE(d->IsCancellingAll());
    ASSERT_TRUE(reportCancelled(b1));
    ASSERT_TRUE(PumpUntil([&] { return Requests(2106).size() == sent + 2; }));
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(Requests(2106).back().data() + 98)), b2);
    EXPECT_EQ(Trim(d->Grid(kSooBuyGrid)->GetItemText(0, 8)), "CXL");
}

// Delete during a cancel-all, on the spread in flight or on one the cancel-all has yet to send,
// sends nothing more: each spread is cancelled once, in the cancel-all's turn.
TEST_F(SpdOutOrdTest, DeleteDuringACancelAllSendsNoSecondCancellation) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double b2 = RestSpread(1, 50, 300);
    ASSERT_TRUE(b1 != 0 && b2 != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    QWidget* frame = d->GetFrame()->GetSafeWidget();
    // The host keeps its answers; the test sends the cancellation reports.
    auto reportCancelled = [&](double number) {
        for (const testhost::Bytes& m : Own(2124))
            if (std::bit_cast<double>(ReadBE64(m.data() + 98)) == number) {
                testhost::Bytes cancelled = m;
                WriteBE16(cancelled.data() + 10, 2130);
                return host.SendHostMessage(cancelled);
            }
        return false;
    };
    host.SetAnswerOrders(false);
    const size_t sent = Requests(2106).size();
    CGridCtrl* buy = d->Grid(kSooBuyGrid);
    buy->SetFocus();
    mwtest::Press(Qt::Key_Delete, Qt::ControlModifier, frame);
    ASSERT_TRUE(PumpUntil([&] { return Requests(2106).size() == sent + 1; }));
    ASSERT_TRUE(d->IsCancellingAll());
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        buy->SelectRow(row, 1, -1, -1);
        mwtest::Press(Qt::Key_Delete, Qt::NoModifier, frame);
        for (int i = 0; i < 20; ++i) platform::PumpMessages();
        EXPECT_EQ(Requests(2106).size(), sent + 1);
    }
    ASSERT_TRUE(reportCancelled(b1));
    ASSERT_TRUE(PumpUntil([&] { return Requests(2106).size() == sent + 2; }));
    ASSERT_TRUE(reportCancelled(b2));
    ASSERT_TRUE(PumpUntil([&] { return !d->IsCancellingAll(); }));
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    std::vector<double> order;
    for (size_t i = sent; i < Requests(2106).size(); ++i)
        order.push_back(std::bit_cast<double>(ReadBE64(Requests(2106)[i].data() + 98)));
    EXPECT_EQ(order, (std::vector<double>{b1, b2}));
}

// Home, End and the arrows at a grid's ends say where the dealer is.
TEST_F(SpdOutOrdTest, TheGridsEndsAreTold) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    for (int i = 0; i < 3; ++i) ASSERT_NE(RestSpread(1, 10, 250 + 10 * i), 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    QWidget* frame = d->GetFrame()->GetSafeWidget();
    mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
    platform::PumpMessages();
    EXPECT_EQ(d->StatusText(), "End of Page");
    EXPECT_EQ(d->Grid(kSooBuyGrid)->GetSelectedRow(), 2);
    mwtest::Press(Qt::Key_Home, Qt::NoModifier, frame);
    platform::PumpMessages();
    EXPECT_EQ(d->StatusText(), "First Page being viewed");
    EXPECT_EQ(d->Grid(kSooBuyGrid)->GetSelectedRow(), 0);
    mwtest::Press(Qt::Key_Down, Qt::NoModifier, frame);
    platform::PumpMessages();
    EXPECT_EQ(d->StatusText(), "");
    // Escape hides the window and lets the legs go.
    mwtest::Press(Qt::Key_Escape, Qt::NoModifier, frame);
    platform::PumpMessages();
    EXPECT_FALSE(DetailsShown());
    EXPECT_EQ(LegTokens(), std::make_pair(0, 0));
}

// Shift+F2 and Shift+F1 pressed in the window open the order window on the selected spread, which
// fetches it at once and hands it to the multi-leg order window for modification or cancellation.
TEST_F(SpdOutOrdTest, TheOrderKeysActOnTheSelectedSpread) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_NE(RestSpread(1, 100, 250), 0);
    const double buy = RestSpread(1, 50, 300);
    ASSERT_NE(buy, 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    QWidget* frame = d->GetFrame()->GetSafeWidget();
    mwtest::Press(Qt::Key_Down, Qt::NoModifier, frame);
    platform::PumpMessages();
    ASSERT_EQ(d->Grid(kSooBuyGrid)->GetSelectedRow(), 1);
    struct Case {
        Qt::Key key;
        int16_t action;
        int32_t mode;  // the multi-leg window's
    };
    for (const Case& c : {Case{Qt::Key_F2, kActionOrderModify, 2}, Case{Qt::Key_F1, kActionOrderCancel, 1}}) {
        SCOPED_TRACE(c.action);
        const int lookups = c.action == kActionOrderModify ? Order()->modificationLookups : Order()->cancellationLookups;
        mwtest::Press(c.key, Qt::ShiftModifier, frame);
        ASSERT_TRUE(PumpUntil([&] { return MultiLegShown() && MultiLeg()->GetFetchedRow() != nullptr; }))
            << ::testing::PrintToString(Boxes());
        ASSERT_NE(Order()->GetRequest(), nullptr);
        EXPECT_EQ(Order()->GetRequest()->nAction, c.action);
        EXPECT_EQ(Order()->GetRequest()->dOrderNumber, buy);
        EXPECT_EQ(Order()->GetRequest()->nRequester, kRequesterSpreadOutstanding);
        EXPECT_EQ((c.action == kActionOrderModify ? Order()->modificationLookups : Order()->cancellationLookups) - lookups, 1);
        EXPECT_FALSE(OrderShown());
        EXPECT_EQ(MultiLeg()->GetFetchedRow()->dOrderNumber, buy);
        EXPECT_EQ(MultiLeg()->GetOrderMode(), c.mode);
        mwtest::Press(Qt::Key_Escape, Qt::NoModifier, MultiLeg()->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return !MultiLegShown(); }));
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    }
}

// The dealer's clicks: a click opens the order window for a cancellation of the row's spread, the
// right button for a modification, a double click starts the cancellation at once. With the order
// window open the arrows move along the rows and tell it the new spread.
TEST_F(SpdOutOrdTest, ClicksOpenTheOrderWindowAndTheArrowsFollowIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double b1 = RestSpread(1, 100, 250);
    const double b2 = RestSpread(1, 50, 300);
    const double s1 = RestSpread(2, 50, 100);
    ASSERT_TRUE(b1 != 0 && b2 != 0 && s1 != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    CGridCtrl* buy = d->Grid(kSooBuyGrid);
    CGridCtrl* sell = d->Grid(kSooSellGrid);
    struct Case {
        Qt::MouseButton button;
        int16_t action;
    };
    for (const Case& c : {Case{Qt::LeftButton, kActionOrderCancel}, Case{Qt::RightButton, kActionOrderModify}}) {
        SCOPED_TRACE(c.action);
        const int lookups = Order()->modificationLookups + Order()->cancellationLookups;
        QTest::mouseClick(buy->ClientWidget(), c.button, Qt::NoModifier, CellPoint(buy, 1, 1));
        ASSERT_TRUE(PumpUntil([&] { return OrderShown() && Order()->GetRequest() != nullptr && Order()->GetRequest()->nAction == c.action; }));
        EXPECT_EQ(Order()->GetRequest()->dOrderNumber, b2);
        EXPECT_EQ(Order()->GetRequest()->lFetchAtOnce, 0);
        EXPECT_EQ(Field(FLD_ORDERNO), N(b2));
        OsqFixture::Settle();
        EXPECT_EQ(Order()->modificationLookups + Order()->cancellationLookups, lookups) << "only the number is taken";
        EXPECT_EQ(buy->GetSelectedRow(), 1);
        EXPECT_EQ(sell->GetSelectedRow(), -1);
    }
    // The order window open: Up goes to the row above and tells the window its spread; Right goes
    // across to the first sell row.
    QWidget* frame = d->GetFrame()->GetSafeWidget();
    buy->SetFocus();
    platform::PumpMessages();
    mwtest::Press(Qt::Key_Up, Qt::NoModifier, frame);
    ASSERT_TRUE(PumpUntil([&] { return Field(FLD_ORDERNO) == N(b1); })) << Field(FLD_ORDERNO);
    EXPECT_EQ(buy->GetSelectedRow(), 0);
    mwtest::Press(Qt::Key_Up, Qt::NoModifier, frame);
    platform::PumpMessages();
    EXPECT_EQ(buy->GetSelectedRow(), 0) << "the first row stays";
    mwtest::Press(Qt::Key_Right, Qt::NoModifier, frame);
    ASSERT_TRUE(PumpUntil([&] { return Field(FLD_ORDERNO) == N(s1); })) << Field(FLD_ORDERNO);
    EXPECT_EQ(buy->GetSelectedRow(), -1);
    EXPECT_EQ(sell->GetSelectedRow(), 0);
    mwtest::Press(Qt::Key_Left, Qt::NoModifier, frame);
    ASSERT_TRUE(PumpUntil([&] { return Field(FLD_ORDERNO) == N(b1); })) << Field(FLD_ORDERNO);
    EXPECT_EQ(buy->GetSelectedRow(), 0);
    // Escape in the list closes the order window, not the list.
    mwtest::Press(Qt::Key_Escape, Qt::NoModifier, frame);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    EXPECT_TRUE(DetailsShown());
    EXPECT_EQ(buy->GetSelectedRow(), -1);

    // A double click looks the spread up at once: it goes on to the multi-leg order window.
    QTest::mouseDClick(sell->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(sell, 0, 1));
    ASSERT_TRUE(PumpUntil([] { return MultiLegShown() && MultiLeg()->GetFetchedRow() != nullptr; }))
        << ::testing::PrintToString(Boxes());
    EXPECT_EQ(MultiLeg()->GetFetchedRow()->dOrderNumber, s1);
    EXPECT_EQ(MultiLeg()->GetOrderMode(), 1);
    EXPECT_EQ(Order()->GetRequest()->lFetchAtOnce, 1);
}

// Ctrl+Down in the account field opens the pick-a-client dialog; OK puts the client there, Cancel
// keeps what was there; the field has the keyboard afterwards.
TEST_F(SpdOutOrdTest, CtrlDownInTheAccountPicksAClient) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    InstallClientMasterDialogs();
    oetest::AddClientAccount("PICK1", "PART100", "ABCDE1234F");
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    QTest::mouseClick(d->GetControl(kSooAccountField)->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    std::string whilePicking;
    auto pick = [&](int button) {
        return modaltest::PickClient(
            [&] { mwtest::Press(Qt::Key_Down, Qt::ControlModifier, d->GetFrame()->GetSafeWidget()); },
            [&] { return d->FieldText(kSooAccountField); }, button, &whilePicking);
    };
    ASSERT_TRUE(pick(IDOK));
    EXPECT_EQ(whilePicking, "ALL") << "Ctrl+Down only opens the list";
    ASSERT_TRUE(PumpUntil([&] { return d->FieldText(kSooAccountField) == "PICK1"; })) << d->FieldText(kSooAccountField);
    QApplication::setActiveWindow(main->MainWindow());
    platform::PumpMessages();
    EXPECT_EQ(CWidgetWnd::GetFocus(), d->GetControl(kSooAccountField));
    ASSERT_TRUE(pick(IDCANCEL));
    OsqFixture::Settle();
    QApplication::setActiveWindow(main->MainWindow());
    platform::PumpMessages();
    EXPECT_EQ(d->FieldText(kSooAccountField), "PICK1");
    EXPECT_EQ(CWidgetWnd::GetFocus(), d->GetControl(kSooAccountField));
}

// Shift and the right button open the window's menu. Three buys and one sell: the copy's lines,
// the text and comma exports of the same lines with their separators, and the print preview's.
TEST_F(SpdOutOrdTest, TheMenuCopiesExportsAndPrintsTheList) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    std::vector<double> buys;
    for (int i = 0; i < 3; ++i) buys.push_back(RestSpread(1, 10 * (i + 1), 250 + 10 * i));
    const double sell = RestSpread(2, 75, 100);
    ASSERT_NE(sell, 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    const std::vector<std::string> menu = ShiftRightClick();
    EXPECT_EQ(menu, (std::vector<std::string>{"System Config&uration", "Hide &Header", d->GetFrame() != nullptr && (d->GetFrame()->GetStyle() & WS_CAPTION) ? "Hide &Caption" : "Show &Caption",
                                               "Print P&review", "&Print", "-", "&Export", "&Copy"}));
    EXPECT_FALSE(OrderShown()) << "Shift with the right button is the menu's only";
    // The header's tips; the cancel column has none.
    for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{{0, "User Id"}, {5, "Order No."}, {7, "Price Diff."}, {8, ""}}) {
        SCOPED_TRACE(column);
        QToolTip::hideText();
        platform::PumpMessages();
        EXPECT_EQ(d->Grid(kSooBuyGrid)->OnToolTipNeedText(column, CPoint(5, 5), CPoint(200, 200)), text.empty() ? 0 : 1);
        if (!text.empty()) {
            EXPECT_EQ(QToolTip::text().toStdString(), text);
        }
    }
    QToolTip::hideText();
    // The header goes and comes back.
    ShiftRightClick("Hide &Header");
    EXPECT_FALSE(d->Grid(kSooBuyGrid)->IsHeaderVisible());
    EXPECT_FALSE(d->Grid(kSooSellGrid)->IsHeaderVisible());
    EXPECT_EQ(ShiftRightClick("Show &Header")[1], "Show &Header");
    EXPECT_TRUE(d->Grid(kSooBuyGrid)->IsHeaderVisible());

    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    ShiftRightClick("&Copy");
    const std::vector<std::string> lines = Lines(copied);
    auto right12 = [](const std::string& text) { return std::string(text.size() < 12 ? 12 - text.size() : 0, ' ') + text; };
    std::string contract;
    for (int label : {0, 1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10})
        contract += right12(d->LabelText(label)) + (label == 5 ? " " : label == 10 ? "" : "  ");
    const std::string filter = "    " + right12("M0001") + "  " + right12("1") + "  " + right12("25") + "  " + right12("ALL") +
                               "  " + std::string(21, ' ') + "TIME: " + d->LabelText(kSooListTimeLabel);
    // Title, contract, filter, four grid lines (the header and three buys; the sell side's header
    // and one row), the totals, the end; each block after an empty line.
    ASSERT_EQ(lines.size(), 14u) << copied;
    EXPECT_EQ(lines[0], std::string(41, ' ') + "Spread Outstanding Orders Report");
    EXPECT_EQ(lines[2], contract);
    EXPECT_EQ(lines[4], filter);
    for (size_t i : {1u, 3u, 5u, 10u, 12u}) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(lines[11], "\t\t" + std::string(27, ' ') + right12("Total Buy:") + right12("60") + std::string(42, ' ') + "|" +
                             std::string(38, ' ') + right12("Total Sell:") + right12("75"));
    EXPECT_EQ(lines[13], std::string(41, ' ') + "End of Spread Outstanding Orders Report");
    // The grid lines: the buy line, the separator, the sell line; 104 blanks where the sell side
    // has no line. Cells are padded to their column's widest text (centred, or the order number to
    // the left and the figures to the right) and joined by three blanks.
    const std::string side = "     |";
    auto header = [](const char* number) {
        return std::string("User   A/C No.    Mbr.   Buy O/C U/V   Sell O/C U/V   ") + number + "   Quantity   Price Diff.   Cxl Ind";
    };
    auto row = [&](double number, const char* quantity, const char* difference) {
        return " 25    CLIAB12   M0001       BOU            SOU       " + N(number) + "   " + quantity + "   " + difference +
               std::string(10, ' ');
    };
    EXPECT_EQ(lines[6], header(" Sp. Order No.. ") + side + header("  Sp. Order No. "));
    EXPECT_EQ(lines[7], row(buys[0], "      10", "       2.50") + side + row(sell, "      75", "       1.00"));
    EXPECT_EQ(lines[8], row(buys[1], "      20", "       2.60") + side + std::string(104, ' '));
    EXPECT_EQ(lines[9], row(buys[2], "      30", "       2.70") + side + std::string(104, ' '));

    // The exports: the copy's lines, with the layout's side separator and totals middle.
    const ExportFolder folder;
    auto exportTo = [&](const std::string& name) { return folder.Export(name, "SpdOutOrdDataExport", [&] { ShiftRightClick("&Export"); }); };
    struct Layout {
        const char* file;
        std::string side;
    };
    for (const Layout& l : {Layout{"spreads.TXT", "      |      "}, Layout{"spreads.CSV", "      ,"}}) {
        SCOPED_TRACE(l.file);
        std::vector<std::string> expected = lines;
        for (size_t i = 6; i <= 9; ++i) expected[i].replace(expected[i].find(side), side.size(), l.side);
        expected[11] = "\t\t" + std::string(27, ' ') + right12("Total Buy:") + right12("60") + std::string(33, ' ') + l.side +
                       std::string(38, ' ') + right12("Total Sell:") + right12("75");
        std::string bytes;
        for (const std::string& line : expected) bytes += line + "\r\n";
        EXPECT_EQ(exportTo(l.file), bytes);
    }
    // A file that cannot be written is told.
    platform::ClearMessageBoxRecords();
    exportTo("no-such-folder/spreads.csv");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kReportFileOpenText});

    // The preview: the print view's title and end, an empty line, the report without its own
    // title and end, the totals with the print's middle.
    const std::vector<std::string> listed = PreviewedLines([] { ShiftRightClick("Print P&review"); });
    std::vector<std::string> printed{"Spread Outstanding Orders", "End of Report"};
    printed.insert(printed.end(), lines.begin() + 1, lines.begin() + 12);
    printed.back() = "\t\t" + std::string(27, ' ') + right12("Total Buy:") + right12("60") + std::string(51, ' ') + "|" +
                     std::string(27, ' ') + right12("Total Sell:") + right12("75");
    EXPECT_EQ(listed, printed);
}

// Ctrl+F8 on the window's selected spread opens the spread order status window with its number;
// Enter shows the legs, the price difference, the order and its trades three at a time.
TEST_F(SpdOutOrdTest, CtrlF8ShowsTheSelectedSpreadsStatusAndPagesItsTrades) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double n = TradedSpread(4, 50);
    ASSERT_NE(n, 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    ASSERT_EQ(Details()->Grid(kSooSellGrid)->GetSelectedRow(), 0);
    ASSERT_NO_FATAL_FAILURE(StatusOfSelected());
    CSpdOrderStatusWin* w = StatusWindow();
    std::string caption;
    w->GetFrame()->GetWindowText(caption);
    EXPECT_EQ(caption, "Spread Order Status");
    EXPECT_EQ(w->FieldText(kSosNumberField), N(n));
    ASSERT_TRUE(ShowStatusOrder()) << w->StatusText();

    // Two legs, the difference in its read-only field.
    CGridCtrl* legs = w->Grid(kSosLegsGrid);
    ASSERT_EQ(legs->GetRowCount(), 2);
    EXPECT_EQ(Trim(legs->GetItemText(0, 0)), "L1");
    EXPECT_EQ(Trim(legs->GetItemText(0, 1)), "B");
    EXPECT_EQ(Trim(legs->GetItemText(1, 1)), "S");
    EXPECT_EQ(Trim(legs->GetItemText(0, 5)), futures[0].symbol);
    EXPECT_EQ(Trim(legs->GetItemText(1, 5)), futures[1].symbol);
    EXPECT_EQ(Trim(legs->GetItemText(0, 7)), "") << "a future has no strike";
    EXPECT_EQ(Trim(legs->GetItemText(0, 8)), "") << "nor an option type";
    EXPECT_FALSE(Trim(legs->GetItemText(0, 6)).empty()) << "but an expiry";
    EXPECT_TRUE(w->LabelShown(kSosDifferenceLabel));
    EXPECT_EQ(Trim(w->FieldText(kSosDifferenceField)), "1.00");
    EXPECT_FALSE(w->GetControl(kSosDifferenceField)->IsWindowEnabled());
    CGridCtrl* order = w->Grid(kSosOrderGrid);
    EXPECT_EQ(Trim(order->GetItemText(0, 0)), N(n));
    EXPECT_EQ(Trim(order->GetItemText(0, 5)), "CLI");
    EXPECT_EQ(Trim(order->GetItemText(0, 6)), "CLIAB12");
    EXPECT_EQ(Trim(order->GetItemText(0, 4)), "N");
    // The order row's tips, over cells that are not empty only.
    QToolTip::hideText();
    EXPECT_EQ(order->OnToolTipNeedText(0, CPoint(5, 5), CPoint(200, 200)), 1);
    EXPECT_EQ(QToolTip::text().toStdString(), "Order Number");
    QToolTip::hideText();
    EXPECT_EQ(order->OnToolTipNeedText(3, CPoint(5, 5), CPoint(200, 200)), 0) << "no AON";
    QToolTip::hideText();
    // Each leg traded four fills of ten; the price column is outside a spread's quantities.
    CGridCtrl* quantities = w->Grid(kSosQuantityGrid);
    ASSERT_EQ(quantities->GetRowCount(), 2);
    EXPECT_EQ(Trim(quantities->GetItemText(0, 1)), "40");
    EXPECT_EQ(Trim(quantities->GetItemText(1, 1)), "40");
    RECT grid{};
    quantities->GetClientRect(&grid);
    int columns = 0;
    for (int c = 0; c < 5; ++c) columns += quantities->GetColumnWidth(c);
    EXPECT_LT(grid.right, columns + quantities->GetColumnWidth(5)) << "the price column is cut off";

    // Eight trade rows: 1-3, 4-6, 7-8; Page Up 4-6, End 6-8, Home 1-3.
    const std::vector<std::string> first = TradeNumbers();
    EXPECT_EQ(w->TradeIndex(), 2);
    for (const std::string& t : first) EXPECT_FALSE(t.empty());
    StatusKey(Qt::Key_PageDown);
    const std::vector<std::string> second = TradeNumbers();
    EXPECT_EQ(w->TradeIndex(), 5);
    StatusKey(Qt::Key_PageDown);
    const std::vector<std::string> third = TradeNumbers();
    EXPECT_EQ(w->TradeIndex(), 7);
    EXPECT_FALSE(third[1].empty());
    EXPECT_TRUE(third[2].empty());
    StatusKey(Qt::Key_PageDown);
    EXPECT_EQ(w->StatusText(), "End of list.");
    StatusKey(Qt::Key_PageUp);
    EXPECT_EQ(TradeNumbers(), second);
    EXPECT_EQ(w->StatusText(), "");
    StatusKey(Qt::Key_End);
    EXPECT_EQ(TradeNumbers(), (std::vector<std::string>{second[2], third[0], third[1]}));
    StatusKey(Qt::Key_Home);
    EXPECT_EQ(TradeNumbers(), first);
    StatusKey(Qt::Key_PageUp);
    EXPECT_EQ(w->StatusText(), "First page is being viewed.");
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// The entry mode: a number too short is refused; a request without a number reopens the last
// one; a record posted before Escape is released unread.
TEST_F(SpdOutOrdTest, TheStatusWindowsEntryKeepsTheLastNumber) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double n = TradedSpread(1, 50);
    const double later = RestSpread(2, 20, 90);
    ASSERT_TRUE(n != 0 && later != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    ASSERT_NO_FATAL_FAILURE(StatusOfSelected());
    CSpdOrderStatusWin* w = StatusWindow();
    ASSERT_TRUE(ShowStatusOrder()) << w->StatusText();
    // Two trades: no second page either way.
    StatusKey(Qt::Key_PageDown);
    EXPECT_EQ(w->StatusText(), "End of list.");
    StatusKey(Qt::Key_PageUp);
    EXPECT_EQ(w->StatusText(), "First page is being viewed.");
    StatusKey(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));
    mwtest::Press(Qt::Key_Escape, Qt::NoModifier, Details()->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !DetailsShown(); }));

    // Ctrl+F8 on the market watch: no number in the request, the last one comes back.
    PressOnWatch(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([] { return StatusShown(); })) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(w->FieldText(kSosNumberField), N(n));
    // Too short a number.
    QWidget* frame = w->GetFrame()->GetSafeWidget();
    w->GetControl(kSosNumberField)->SetFocus();
    platform::PumpMessages();
    mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
    for (int i = 0; i < 16; ++i) mwtest::Press(Qt::Key_Backspace, Qt::NoModifier, frame);
    dealerkeys::Type(frame, "123456");
    mwtest::Press(Qt::Key_Return, Qt::NoModifier, frame);
    platform::PumpMessages();
    EXPECT_EQ(w->StatusText(), "Order Number is required.");
    EXPECT_EQ(w->Mode(), 0);
    // Another spread's number typed whole, Enter and at once Escape (the dealer's keys ahead of
    // the queue): the record the query posted comes after the reset and is released unread.
    mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
    for (int i = 0; i < 16; ++i) mwtest::Press(Qt::Key_Backspace, Qt::NoModifier, frame);
    dealerkeys::Type(frame, QString::fromStdString(N(later)));
    const long held = CountHeldPoolNodes();
    QWidget* keys = dealerkeys::KeyboardIn(frame);
    ASSERT_NE(keys, nullptr);
    QTest::keyPress(keys, Qt::Key_Return);
    QTest::keyRelease(keys, Qt::Key_Return);
    QTest::keyPress(keys, Qt::Key_Escape);
    QTest::keyRelease(keys, Qt::Key_Escape);
    for (int i = 0; i < 10; ++i) platform::PumpMessages();
    EXPECT_EQ(CountHeldPoolNodes(), held);
    EXPECT_FALSE(StatusShown());
    EXPECT_EQ(w->Mode(), 0);
    EXPECT_EQ(Trim(w->Grid(kSosOrderGrid)->GetItemText(0, 0)), N(n)) << "the later spread was not shown";
    // The number last asked for is kept: the next request without one brings it back.
    PressOnWatch(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([] { return StatusShown(); }));
    EXPECT_EQ(w->FieldText(kSosNumberField), N(later));
    ASSERT_TRUE(ShowStatusOrder());
    ASSERT_TRUE(PumpUntil([&] { return Trim(w->Grid(kSosOrderGrid)->GetItemText(0, 0)) == N(later); }));
}

// A three-leg order shows its three legs with each leg's price and no difference; a pro spread
// shows "PRO" and the broker id as account and participant. The copy, and the exports of the same
// lines with the layout's separators.
TEST_F(SpdOutOrdTest, TheStatusWindowShowsThreeLegsAProSpreadAndItsOutputs) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_GE(futures.size(), 3u);
    // Another member's sellers on each leg at the leg's price.
    for (size_t k = 0; k < 3; ++k) {
        testhost::OrderSpec seller;
        seller.token = futures[k].token;
        seller.side = 2;
        seller.volume = 100;
        seller.price = 10000 + 100 * static_cast<int32_t>(k);
        seller.userId = testhost::COrderBooks::kSimulatedUser;
        seller.brokerId = testhost::COrderBooks::kSimulatedBroker;
        seller.account = "SIMACC";
        ASSERT_GT(host.PlaceOrder(seller), 0);
    }
    MULTI_LEG_ORDER three{};
    three.lSpreadKind = 3;
    for (size_t k = 0; k < 3; ++k)
        three.Legs[k] = spreadtest::HostLeg(futures[k], 1, 100, 10000 + 100 * static_cast<int32_t>(k));
    // The host's record of the third leg carries no expiry (-1): its date shows empty.
    three.Legs[2].Entry.lExpiryDate = -1;
    three.cClientMark = 1;
    std::strcpy(three.cAccount, "CLISP1");
    const size_t before = Own(2126).size();
    ASSERT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&three), 1);
    ASSERT_TRUE(PumpUntil([&] { return Own(2126).size() > before; }));
    const double threeLegs = std::bit_cast<double>(ReadBE64(Own(2126).back().data() + 98));
    ASSERT_TRUE(PumpUntil([&] { return StoredTrades(threeLegs) >= 3; })) << StoredTrades(threeLegs);
    const double pro = RestSpread(2, 30, 100, "M0001");
    ASSERT_NE(pro, 0);

    ASSERT_TRUE(StatusOfNumber(threeLegs)) << StatusWindow()->StatusText();
    CSpdOrderStatusWin* w = StatusWindow();
    ASSERT_EQ(w->Grid(kSosLegsGrid)->GetRowCount(), 3);
    CGridCtrl* quantities = w->Grid(kSosQuantityGrid);
    ASSERT_EQ(quantities->GetRowCount(), 3);
    for (int leg = 0; leg < 3; ++leg) {
        SCOPED_TRACE(leg);
        EXPECT_EQ(Trim(w->Grid(kSosLegsGrid)->GetItemText(leg, 0)), std::string("L") + std::to_string(leg + 1));
        EXPECT_EQ(Trim(w->Grid(kSosLegsGrid)->GetItemText(leg, 5)), futures[static_cast<size_t>(leg)].symbol);
        EXPECT_EQ(Trim(w->Grid(kSosLegsGrid)->GetItemText(leg, 6)).empty(), leg == 2);
        EXPECT_EQ(Trim(quantities->GetItemText(leg, 1)), "100");
        EXPECT_EQ(Trim(quantities->GetItemText(leg, 4)), "0");
        EXPECT_EQ(Trim(quantities->GetItemText(leg, 5)), leg == 0 ? "100.00" : leg == 1 ? "101.00" : "102.00");
    }
    EXPECT_FALSE(w->LabelShown(kSosDifferenceLabel));
    StatusKey(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !StatusShown(); }));

    ASSERT_TRUE(StatusOfNumber(pro)) << w->StatusText();
    CGridCtrl* order = w->Grid(kSosOrderGrid);
    EXPECT_EQ(Trim(order->GetItemText(0, 5)), "PRO");
    EXPECT_EQ(Trim(order->GetItemText(0, 6)), "M0001");
    EXPECT_EQ(Trim(order->GetItemText(0, 7)), "M0001");
    EXPECT_EQ(Trim(order->GetItemText(0, 1)), "DAY");

    // The menu, and its caption command.
    CGridCtrl* trades = w->Grid(kSosTradesGrid);
    auto menu = [&](const std::string& choose) {
        std::vector<std::string> shown;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& item : request.items) {
                shown.push_back(item.text.empty() && item.id == 0 ? "-" : item.text);
                if (item.text == choose) chosen = item.id;
            }
            return chosen;
        });
        QTest::mouseClick(trades->ClientWidget(), Qt::RightButton, Qt::NoModifier, CellPoint(trades, 0, 0));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        return shown;
    };
    const bool caption = w->GetFrame()->HasCaption();
    const std::vector<std::string> items = menu(caption ? "Hide caption" : "Show caption");
    EXPECT_EQ(items, (std::vector<std::string>{"Color", "Preview", "Print", "Export", "Copy", "-",
                                               caption ? "Hide caption" : "Show caption"}));
    EXPECT_NE(w->GetFrame()->HasCaption(), caption);
    EXPECT_EQ(menu("").back(), caption ? "Show caption" : "Hide caption");

    // "Color" opens the System Configuration on "Appearance Settings" for this window: the dealer
    // gives its background and text colours through the colour dialog and applies, and the window
    // repaints in them.
    const COLORREF back = RGB(0x10, 0x20, 0x30), fore = RGB(0xF0, 0xE0, 0xD0);
    COLORREF answer = back;
    platform::SetColorDialogHook([&](COLORREF, DWORD) { return platform::ColorDialogAnswer{true, answer}; });
    const std::vector<std::string> names = SchemeItemNames(WT_SPREAD_ORDER_STATUS);
    ASSERT_GE(names.size(), 2u);
    const bool configured = modaltest::WithModalDialog<CSysConfiguration>([&] { menu("Color"); }, [&](CSysConfiguration& sheet) {
        sysconfigtest::SheetHand h(sheet);
        EXPECT_EQ(sheet.GetParent(), gApp.m_pMainFrame);
        ASSERT_NE(dynamic_cast<CColorConfig*>(sheet.GetActivePage()), nullptr);
        EXPECT_EQ(h.Entries(resources::IDC_CC_ITEM), names);
        h.Choose(resources::IDC_CC_ITEM, names[0]);
        h.Press(resources::IDC_CC_COLOUR);
        answer = fore;
        h.Choose(resources::IDC_CC_ITEM, names[1]);
        h.Press(resources::IDC_CC_COLOUR);
        // Nothing reaches the window before Apply.
        EXPECT_NE(trades->GetBkColor(), back);
        h.Press(static_cast<int>(ID_APPLY_NOW));
        h.Press(IDCANCEL);
    });
    platform::SetColorDialogHook(nullptr);
    EXPECT_TRUE(configured);
    EXPECT_EQ(gApp.m_nConfigWindowType, WT_SPREAD_ORDER_STATUS);
    ASSERT_TRUE(PumpUntil([&] { return trades->GetBkColor() == back; }));
    for (UINT id : {kSosLegsGrid, kSosOrderGrid, kSosTradesGrid, kSosQuantityGrid}) {
        EXPECT_EQ(w->Grid(id)->GetBkColor(), back) << id;
        EXPECT_EQ(w->Grid(id)->GetTextColor(), fore) << id;
    }

    // The copy: title, the blocks each after empty lines, the end.
    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    menu("Copy");
    const std::vector<std::string> lines = Lines(copied);
    ASSERT_GE(lines.size(), 20u) << copied;
    EXPECT_EQ(lines.front(), std::string(40, ' ') + "Spread Order Status");
    EXPECT_EQ(lines.back(), std::string(47, ' ') + "END OF REPORT");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("    Leg\tB/S\tO/C\tV/U\t", 0), 0u) << lines[2];
    const auto titles = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Qty Trd Today") != std::string::npos; });
    ASSERT_NE(titles, lines.end());
    EXPECT_EQ(titles->substr(titles->size() - 21), std::string(11, ' ') + "Price diff") << *titles;
    ASSERT_LT(titles + 3, lines.end());
    EXPECT_EQ(*(titles + 1), "");
    EXPECT_EQ(*(titles + 2), "");
    EXPECT_EQ((titles + 3)->substr((titles + 3)->size() - 15), std::string(11, ' ') + Trim(w->FieldText(kSosDifferenceField)).substr(0, 4))
        << *(titles + 3);

    // The comma export is the copy with "      ," for every TAB; the text export keeps the lines.
    const ExportFolder folder;
    auto exportTo = [&](const std::string& name) { return folder.Export(name, "SPDOSDataExport", [&] { menu("Export"); }); };
    std::string comma = copied;
    for (size_t at = 0; (at = comma.find('\t', at)) != std::string::npos; at += 7) comma.replace(at, 1, "      ,");
    EXPECT_EQ(exportTo("status.csv"), comma);
    const std::vector<std::string> text = Lines(exportTo("status.txt"));
    ASSERT_EQ(text.size(), lines.size());
    EXPECT_EQ(text[2].rfind("    Leg       B/S       O/C", 0), 0u) << text[2];
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find('\t') == std::string::npos) {
            EXPECT_EQ(text[i], lines[i]) << i;
        }

    // The preview: the print view's title and end, then the same blocks without the report's own.
    const std::vector<std::string> listed = PreviewedLines([&] { menu("Preview"); });
    // The print view's three head entries stand for the report's title and its end's two lines.
    ASSERT_EQ(listed.size(), lines.size());
    EXPECT_EQ(listed[0], "Spread Order Status");
    EXPECT_EQ(listed[1], "END OF REPORT");
    EXPECT_EQ(listed[3], "");
    EXPECT_EQ(listed[4].rfind("    Leg      B/S      O/C", 0), 0u) << listed[4];
    const auto printedTitles = std::find_if(listed.begin(), listed.end(), [](const std::string& l) { return l.find("Qty Trd Today") != std::string::npos; });
    ASSERT_LT(printedTitles + 3, listed.end());
    EXPECT_EQ(printedTitles->substr(printedTitles->size() - 21), std::string(11, ' ') + "Price diff");
    EXPECT_EQ((printedTitles + 3)->substr((printedTitles + 3)->size() - 15),
              std::string(11, ' ') + Trim(w->FieldText(kSosDifferenceField)).substr(0, 4));
}

// An INQUIRY user is told in a box that the spread order status is not for it (the command's
// rights already stop Ctrl+F8, before the window's own check), and no window shows.
TEST_F(SpdOutOrdTest, AnInquiryUserIsToldTheStatusIsNotAvailable) {
    host.AddLogonUser(22, "Inqu@022", 3, "M0001", 1, "INQUIRY USER");
    ASSERT_TRUE(LogOn(22, "Inqu@022"));
    ASSERT_NO_FATAL_FAILURE(AfterLogOn());
    PressOnWatch(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes().front().find("not available"), std::string::npos) << Boxes().front();
    OsqFixture::Settle();
    EXPECT_FALSE(StatusShown());
}

// The account field narrows the local list: "ALL", the member's own ("PRO"), every client ("ALL
// CLIENTS", read as "ALL CLIENT"), one account typed; "CLIENT A/C" alone asks for the account.
TEST_F(SpdOutOrdTest, TheAccountFilter) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const double a = RestSpread(1, 100, 250, "CLIAB12");
    const double b = RestSpread(1, 50, 300, "CLICD34");
    const double pro = RestSpread(2, 50, 100, "M0001");
    ASSERT_TRUE(a != 0 && b != 0 && pro != 0);
    ASSERT_NO_FATAL_FAILURE(ShowFirstPair());
    CSpdOutOrdDetails* d = Details();
    QWidget* frame = d->GetFrame()->GetSafeWidget();
    auto listed = [&] {
        std::vector<std::string> numbers;
        for (int grid : {kSooBuyGrid, kSooSellGrid})
            for (const std::string& row : Rows(grid)) numbers.push_back(row.substr(0, row.find('|', row.find('|') + 1)));
        return numbers;
    };
    struct Case {
        const char* account;
        bool item;  // one of the field's items, else typed
        std::vector<std::string> rows;
        const char* status;
    };
    const Case cases[] = {
        {"PRO", true, {"25|M0001"}, ""},
        // The field holds ten characters: the item shows as it is read.
        {"ALL CLIENTS", true, {"25|CLIAB12", "25|CLICD34"}, ""},
        {"CLIAB12", false, {"25|CLIAB12"}, ""},
        {"CLIENT A/C", true, {}, "Please enter the Account Number"},
        {"ALL", true, {"25|CLIAB12", "25|CLICD34", "25|M0001"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        // The dealer clicks into the field.
        QTest::mouseClick(d->GetControl(kSooAccountField)->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
        if (c.item) {
            for (int i = 0; i < 8 && d->FieldText(kSooAccountField) != c.account; ++i)
                mwtest::Press(Qt::Key_Down, Qt::NoModifier, frame);
        } else {
            mwtest::Press(Qt::Key_End, Qt::NoModifier, frame);
            for (int i = 0; i < 12; ++i) mwtest::Press(Qt::Key_Backspace, Qt::NoModifier, frame);
            dealerkeys::Type(frame, c.account);
        }
        platform::PumpMessages();
        ASSERT_EQ(d->FieldText(kSooAccountField), c.account);
        mwtest::Press(Qt::Key_Return, Qt::NoModifier, frame);
        platform::PumpMessages();
        EXPECT_EQ(listed(), c.rows);
        EXPECT_EQ(d->StatusText(), c.status);
    }
}

// A window that cannot be made (here its class is unknown to the factory) is told, not started.
TEST_F(SpdOutOrdTest, AWindowThatCannotBeMadeSaysNoMoreTasks) {
    CAppFactory::UnregisterClass("CSpdOutOrdDetails");
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    ASSERT_NO_FATAL_FAILURE(StartWith(futures[0], futures[1]));
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "No more spread outstanding order tasks can be started.");
    EXPECT_EQ(gApp.GetWindow(WT_SPREAD_OUTSTANDING_DETAILS, 0), nullptr);
}

}  // namespace
}  // namespace osqtest
