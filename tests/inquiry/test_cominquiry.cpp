// The common inquiry window as a dealer meets it: logged on through the real logon window against
// the test host on loopback, opened by the Inquiry keys through the frame's accelerators, typed into
// with keys, started by Enter with a recording helper of each kind, and answered on the real
// interactive channel.
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calculators/optionchain.h"
#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "ldb/razevurodb.h"
#include "ldb/uploadldb.h"
#include "platform/msgbox.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "tests/common/pool_release_watch.h"
#include "marketwatch/marketwatch_cells.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/shell/shell_fixture.h"

using namespace mwtest;

namespace {

template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The record is packed: its token is read by copy.
int32_t TokenOf(const INQUIRY_CONTRACT& c) {
    int32_t token = 0;
    std::memcpy(&token, &c, sizeof token);
    return token;
}

// What the helpers were asked to do, across the helpers the window made and deleted.
struct HelperLog {
    struct Start {
        int kind = -1;
        INQUIRY_CONTRACT contract{};
        std::vector<uint8_t> legs;  // a spread start's bytes as handed over
    };
    std::vector<Start> starts;
    std::vector<std::vector<uint8_t>> stored;
    int shown = 0;
    int deleted = 0;
    // What the next helper answers.
    int startResult = 1;
    int32_t answeredLocally = 0;
    int showResult = 1;
};
HelperLog gLog;

class CRecordingHelper : public CPrimaryInquiry {
public:
    ~CRecordingHelper() override { ++gLog.deleted; }
    int HandleAnswer(const uint8_t* msg, int length, int32_t) override {
        gLog.stored.emplace_back(msg, msg + length);
        return 1;
    }
    int ReservedSlot(INQUIRY_CONTRACT) override { return 1; }
    int StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) override {
        HelperLog::Start s;
        s.kind = GetKind();
        s.contract = legs[0];
        const auto* bytes = reinterpret_cast<const uint8_t*>(legs);
        s.legs.assign(bytes, bytes + size);
        gLog.starts.push_back(s);
        *status = 1;
        return 1;
    }
    int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) override {
        gLog.starts.push_back({GetKind(), contract, {}});
        *answeredLocally = gLog.answeredLocally;
        return gLog.startResult;
    }
    void StoreAnswer(const uint8_t* msg, int length) override { gLog.stored.emplace_back(msg, msg + length); }
    int ShowResult() override {
        ++gLog.shown;
        return gLog.showResult;
    }
};

// Tokens of the generated market (two assets, three expiries, one strike).
constexpr int32_t kAlphaFuture = 1001;      // FUTIDX ALPHA, first expiry
constexpr int32_t kAlphaCall = 1002;        // OPTIDX ALPHA 2.01 CE, first expiry
constexpr int32_t kAlphaSecondFuture = 1004;

class CommonInquiry : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        app->InstallMessageFilter();
        CComInquiryWnd::Register();
        gLog = HelperLog{};
        for (int kind : {0, 1, 2, 3, 5, 8, 11})
            CComInquiryWnd::RegisterHelper(kind, [] { return std::make_unique<CRecordingHelper>(); });
    }
    void TearDown() override {
        list.reset();
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
        for (int kind : {0, 1, 2, 3, 5, 8, 11}) CComInquiryWnd::RegisterHelper(kind, nullptr);
        CAppFactory::UnregisterClass("CComInquiryWnd");
        CAppFactory::UnregisterClass("COptionChain");
    }
    // Logged on with the first future in row 0, the first call in row 1 and the first spread in row 2;
    // "Disable Inquiry" off unless asked.
    void LogOnWithRows(bool disableInquiry = false) {
        // Expiries at the exchange's expiry time of day, where the terminal keys a typed expiry.
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        // The calls and puts strike at 2.01: x 1000 / 10 truncated would look for 200.
        spec.firstStrike = 201;
        spec.orderEntryContracts = true;
        spec.rateAndAuctionContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, {kAlphaFuture, kAlphaCall}, 0));
        list->Select({});
        ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(Row(1), kMwAttrToken) == kAlphaCall; }));
        ASSERT_FALSE(market.spreads.empty());
        const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
        grid->SelectRow(Row(2), 1);
        ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
        platform::PumpMessages();
        ASSERT_EQ(grid->GetRowData(Row(2), kMwAttrKind) & 0xF, 5);
        gApp.m_bDisablePrimary = disableInquiry ? 1 : 0;
        inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
        ASSERT_NE(inquiry, nullptr) << "the logon made the real window";
        QApplication::setActiveWindow(main->MainWindow());
    }
    int Row(int position) const { return watch->RowAtPosition(position); }
    std::string Cell(int position, int column) const { return grid->GetItemText(Row(position), column); }
    void Focus(int position) {
        grid->SelectRow(Row(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
    }
    // An Inquiry key pressed on the watch's row, as the dealer does; true once the window is shown.
    bool Open(int position, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        HideInquiry();
        Focus(position);
        Press(key, mods, grid->GetSafeWidget());
        return PumpUntil([&] { return Shown(); });
    }
    bool Shown() const { return inquiry->GetFrame() != nullptr && inquiry->GetFrame()->IsWindowVisible(); }
    void HideInquiry() {
        if (Shown()) inquiry->SendMessage(WM_HIDE_INQUIRY, 0, 0);
        platform::PumpMessages();
        gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, TRUE);
    }
    // A key where the keyboard is (it must be in the inquiry window).
    void KeyIn(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(key, mods, inquiry->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    void TypeIn(const std::string& text) {
        dealerkeys::Type(inquiry->GetFrame()->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    // The focus moved to the entry with Tab and Shift+Tab as the dealer moves it.
    void TabTo(int control) {
        for (int i = 0; i < 40 && FocusedEntry() != control; ++i) KeyIn(Qt::Key_Tab);
        ASSERT_EQ(FocusedEntry(), control);
    }
    // An item-list entry stepped with Down until it shows the text.
    void StepTo(int control, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(TabTo(control));
        for (int i = 0; i < 30 && inquiry->EntryText(control) != text; ++i) KeyIn(Qt::Key_Down);
        ASSERT_EQ(inquiry->EntryText(control), text);
    }
    void TypeInto(int control, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(TabTo(control));
        TypeIn(text);
    }
    int FocusedEntry() const {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kInquiryControlCount; ++i)
            if (focus != nullptr && focus == inquiry->GetControl(i)) return i;
        return -1;
    }
    bool Visible(int control) const { return inquiry->GetControl(control)->IsWindowVisible() != 0; }
    bool Enabled(int control) const { return inquiry->GetControl(control)->IsWindowEnabled() != 0; }
    std::vector<std::string> Items(int control) const {
        std::vector<std::string> out;
        CGEdit* e = inquiry->Entry(control);
        for (int i = 0; i < e->GetItemCount(); ++i) out.push_back(e->GetItemText(i));
        return out;
    }
    std::string Expiry(int32_t token) const {
        for (const auto& c : market.contracts)
            if (c.token == token) {
                char text[16] = {};
                CUtility::SecondsToDateText(c.expiry, text);
                return text;
            }
        return {};
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }

    testhost::MarketSpec spec;
    testhost::GeneratedMarket market;
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    CComInquiryWnd* inquiry = nullptr;
    std::unique_ptr<CSecurityListStandIn> list;
};

}  // namespace

// Every Inquiry key opens the real window for its kind: title, the entries shown and enabled, the
// lists and their current items. An empty row is focused, so nothing is prefilled.
TEST_F(CommonInquiry, TheInquiryKeysOpenTheWindowForTheirKind) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int kind;
        const char* title;
        std::vector<int> shown;
        std::set<std::string> instruments;
        const char* currentInstrument;
        std::vector<std::string> books;
        const char* currentBook;
    };
    // The instruments the logon stored, by code.
    std::set<std::string> cashLike, derivatives;
    LdbInstrumentList stored;
    gApp.m_pDB->GetAllInstruments(stored);
    for (const auto& i : stored) (i->iInstrumentNumber < 201 ? cashLike : derivatives).insert(Text(i->cInstrumentName));
    ASSERT_TRUE(derivatives.count("FUTCUR") && derivatives.count("FUTIRT") && derivatives.count("OPTIDX"));
    ASSERT_FALSE(cashLike.empty());
    const Case cases[] = {
        {"F5", Qt::Key_F5, Qt::NoModifier, 0, "Market By Order", {0, 1, 2, 3, 4, 5, 6, 7, 8}, cashLike,
         cashLike.count("UNDIRD") ? "UNDIRD" : "", {"Auction"}, "Auction"},
        {"F6", Qt::Key_F6, Qt::NoModifier, 1, "Market By Price", {0, 1, 2, 3, 4, 5, 6, 7}, derivatives, "FUTCUR",
         {"Regular Lot", "Retail Debt"}, "Regular Lot"},
        {"F11", Qt::Key_F11, Qt::NoModifier, 2, "Mkt  Inquiry", {0, 1, 2, 3, 4, 5, 6, 9, 10}, derivatives, "FUTCUR",
         {"Regular Lot", "Odd Lot", "Retail Debt"}, "Regular Lot"},
        {"Ctrl+F7", Qt::Key_F7, Qt::ControlModifier, 3, "Spread Market By Price",
         {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17}, derivatives, "FUTCUR", {"Regular Lot"}, "Regular Lot"},
        {"Ctrl+Alt+F6", Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier, 11, "91 Day T Bill MBP",
         {0, 1, 2, 3, 4, 5, 6, 7}, {"FUTIRT"}, "FUTIRT", {"Regular Lot", "Retail Debt"}, "Regular Lot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(3, c.key, c.mods));
        EXPECT_EQ(inquiry->GetKind(), c.kind);
        EXPECT_EQ(inquiry->GetLabel(IL_TITLE)->GetWindowTextString(), c.title);
        std::vector<int> shown;
        for (int i = 0; i < kInquiryControlCount; ++i)
            if (Visible(i)) shown.push_back(i);
        EXPECT_EQ(shown, c.shown);
        const std::vector<std::string> items = Items(IC_INSTRUMENT);
        EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), c.instruments);
        EXPECT_EQ(items.size(), c.instruments.size()) << "the list is emptied before it is filled";
        // Kind 0's "UNDIRD", the others' "FUTCUR"; a list without it shows its first entry.
        EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), *c.currentInstrument ? c.currentInstrument : items.front());
        EXPECT_EQ(Items(IC_BOOKTYPE), c.books);
        EXPECT_EQ(inquiry->EntryText(IC_BOOKTYPE), c.currentBook);
        EXPECT_EQ(Items(IC_OPTTYPE), (std::vector<std::string>{"CA", "PA", "CE", "PE", "ALL"}));
        EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "SYMBOL");
        EXPECT_TRUE(Enabled(IC_INSTRUMENT));
        EXPECT_FALSE(Enabled(IC_MARKET));
        EXPECT_EQ(FocusedEntry(), IC_INSTRUMENT);
        if (c.kind == 0) {
            EXPECT_EQ(inquiry->EntryText(IC_MARKET), "A");
            EXPECT_EQ(inquiry->EntryText(IC_AUCTION), "0");
            EXPECT_FALSE(Enabled(IC_BOOKTYPE));
        }
        if (c.kind == 2) {
            EXPECT_EQ(inquiry->EntryText(IC_DIV), "0");
        }
        if (c.kind == 3) {
            EXPECT_EQ(inquiry->EntryText(IC_LEG2_INSTRUMENT), "FUTCUR");
        }
        EXPECT_TRUE(inquiry->GetLabel(IL_LEG1)->IsWindowVisible() == (c.kind == 3));
    }
}

// Ctrl+Alt+F6 on a contract that is no 91 day T-bill future (the first row's index future, the
// second row's call) says so and opens nothing.
TEST_F(CommonInquiry, TheTBillKeyOnAnotherContractSaysWhyNothingOpens) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        HideInquiry();
        platform::ClearMessageBoxRecords();
        Focus(position);
        Press(Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier, grid->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
        EXPECT_EQ(Boxes(), std::vector<std::string>{"91 Day TBill MBP is available only for 91 day T-bill futures (FUTIRT)."});
        shelltest::Settle(50);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(CommonInquiry, ASpreadKindWithoutTheCOMarketIsRefusedAndStaysHidden) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    HideInquiry();
    gApp.m_MarketSession[1].m_bActive = 0;
    platform::ClearMessageBoxRecords();
    // The frame's rules keep the command from a dealer without the market; the window refuses the
    // kind all the same when it is asked for it.
    ASSERT_TRUE(gApp.PostToWindow(WT_COMMON_INQUIRY, 0, WM_OPEN_WINDOW, 3, 0));
    ASSERT_TRUE(PumpUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes().back(), "Request Failed.     Please Log Into CD Market For this Enquiry.");
    shelltest::Settle(100);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(gApp.IsWindowFree(WT_COMMON_INQUIRY, 0)) << "the table entry is free again";
    gApp.m_MarketSession[1].m_bActive = 1;
}

// The field rules by instrument, the book type and market letter following each other, typed with
// keys; Escape resets the header, a pinned frame keeps it.
TEST_F(CommonInquiry, TheFieldRulesFollowTheInstrumentAndTheBookType) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    struct Case {
        const char* instrument;
        bool series, expiry, strike, optionType;
        const char* expiryText;
        const char* strikeText;
    };
    const Case cases[] = {
        {"FUTIDX", false, true, false, false, "DDMMMYYYY", ""},
        {"OPTIDX", false, true, true, true, "DDMMMYYYY", "STRIKE"},
    };
    ASSERT_TRUE(Open(3, Qt::Key_F6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, c.instrument));
        EXPECT_EQ(Enabled(IC_SERIES), c.series);
        EXPECT_EQ(Enabled(IC_EXPIRY), c.expiry);
        EXPECT_EQ(Enabled(IC_STRIKE), c.strike);
        EXPECT_EQ(Enabled(IC_OPTTYPE), c.optionType);
        EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), c.expiryText);
        EXPECT_EQ(inquiry->EntryText(IC_STRIKE), c.strikeText);
        if (c.optionType) {
            EXPECT_EQ(inquiry->EntryText(IC_OPTTYPE), "CA");
        }
    }
    // Market inquiry: an option opens "Int" with 0.00; "Odd Lot" sets the letter "O".
    ASSERT_TRUE(Open(3, Qt::Key_F11));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "OPTIDX"));
    EXPECT_EQ(inquiry->EntryText(IC_INT), "0.00");
    EXPECT_TRUE(Enabled(IC_INT));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "FUTIDX"));
    EXPECT_EQ(inquiry->EntryText(IC_INT), "");
    EXPECT_FALSE(Enabled(IC_INT));
    EXPECT_EQ(inquiry->EntryText(IC_DIV), "0");
    // The market by order of a cash-like instrument: "Auction" enables the auction number with 0.
    ASSERT_TRUE(Open(3, Qt::Key_F5));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "EQUITY"));
    EXPECT_EQ(inquiry->EntryText(IC_MARKET), "A");
    EXPECT_EQ(inquiry->EntryText(IC_SERIES), "GS");
    EXPECT_EQ(inquiry->EntryText(IC_BOOKTYPE), "Auction");
    EXPECT_TRUE(Enabled(IC_AUCTION));

    // Book type and letter follow each other in the market by price (kind 1 offers two books).
    ASSERT_TRUE(Open(3, Qt::Key_F6));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_BOOKTYPE, "Retail Debt"));
    EXPECT_EQ(inquiry->EntryText(IC_MARKET), "D");
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_BOOKTYPE, "Regular Lot"));
    EXPECT_EQ(inquiry->EntryText(IC_MARKET), "N");

    // Escape resets; a pinned frame keeps all.
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "ALPHA"));
    inquiry->GetFrame()->Layout().cVisibility = 3;
    KeyIn(Qt::Key_Escape);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ALPHA");
    inquiry->GetFrame()->Layout().cVisibility = 0;
    KeyIn(Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "SYMBOL");
    EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), "FUTCUR");
    EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), "DDMMMYYYY");
}

// With "Disable Inquiry" off the window opens over the watch's row with its contract filled in.
TEST_F(CommonInquiry, TheWindowTakesTheWatchsSelectedContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    // A future for the market by price and the treasury-bill kind's letters.
    ASSERT_TRUE(Open(0, Qt::Key_F6));
    EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), "FUTIDX");
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ALPHA");
    EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), Expiry(kAlphaFuture));
    EXPECT_EQ(inquiry->EntryText(IC_MARKET), "N");
    EXPECT_EQ(inquiry->EntryText(IC_BOOKTYPE), "Regular Lot");
    EXPECT_TRUE(gLog.starts.empty()) << "nothing starts by itself";
    // An option with its strike and type.
    ASSERT_TRUE(Open(1, Qt::Key_F6));
    EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), "OPTIDX");
    EXPECT_EQ(inquiry->EntryText(IC_STRIKE), Cell(1, mwcells::kColStrike));
    EXPECT_EQ(inquiry->EntryText(IC_OPTTYPE), "CE");
    EXPECT_TRUE(Enabled(IC_STRIKE));
    // A spread row fills both legs of the spread market by price.
    ASSERT_TRUE(Open(2, Qt::Key_F7, Qt::ControlModifier));
    EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), "FUTIDX");
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_INSTRUMENT), "FUTIDX");
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ALPHA");
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_SYMBOL), "ALPHA");
    EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), Expiry(market.spreads[0].first));
    EXPECT_EQ(inquiry->EntryText(IC_LEG2_EXPIRY), Expiry(market.spreads[0].second));
    // The market by order takes no derivative: "Function Not Available", the defaults kept. F5
    // prefills nothing of its own; the hand-over path is the one that refuses.
    ASSERT_TRUE(Open(0, Qt::Key_F11));
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ALPHA");
    EXPECT_EQ(inquiry->EntryText(IC_DIV), "0");
}

// While the option chain is the source of the selected contract, the window takes its contract:
// the chain opened with Ctrl+Shift+F7 on the watch's call, its put selected with Tab, then F6.
TEST_F(CommonInquiry, TheWindowTakesTheOptionChainsContractWhileItIsTheSource) {
    COptionChain::Register();
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    auto* chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
    ASSERT_NE(chain, nullptr) << "the logon made the real chain";
    Focus(1);
    Press(Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier, main->MainWindow());
    ASSERT_TRUE(PumpUntil([&] { return chain->GetGrid()->IsWindowEnabled() != 0; }));
    ASSERT_EQ(gApp.IsOptionChainActive(), 1);
    ASSERT_EQ(chain->Divider().GetActiveSide(), 1);
    Press(Qt::Key_Tab, Qt::NoModifier, chain->GetGrid()->GetSafeWidget());
    platform::PumpMessages();
    ASSERT_EQ(chain->Divider().GetActiveSide(), 2);
    HideInquiry();
    Press(Qt::Key_F6, Qt::NoModifier, chain->GetGrid()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
    EXPECT_EQ(inquiry->EntryText(IC_INSTRUMENT), "OPTIDX");
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ALPHA");
    EXPECT_EQ(inquiry->EntryText(IC_STRIKE), "2.01");
    EXPECT_EQ(inquiry->EntryText(IC_OPTTYPE), "PE");
    EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), Expiry(kAlphaCall));
}

// Enter: the refusals, each with its text and focused entry, and the starts with the recording
// helper of the kind.
TEST_F(CommonInquiry, EnterRefusesAnIncompleteHeaderAndStartsTheHelper) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    struct Refusal {
        const char* what;
        std::function<void()> type;
        const char* status;
        int focus;
    };
    const std::string allFields = "\"All fields must be entered \"";
    const Refusal refusals[] = {
        {"no symbol", [&] {}, allFields.c_str(), IC_SYMBOL},
        {"no expiry", [&] { TypeInto(IC_SYMBOL, "ALPHA"); }, allFields.c_str(), IC_EXPIRY},
        {"no such contract",
         [&] {
             TypeInto(IC_SYMBOL, "ALPHA");
             TypeInto(IC_EXPIRY, "01JAN2040");
         },
         "Not a valid contract", -1},
        {"an option without its strike",
         [&] {
             StepTo(IC_INSTRUMENT, "OPTIDX");
             TypeInto(IC_SYMBOL, "ALPHA");
             TypeInto(IC_EXPIRY, Expiry(kAlphaCall));
         },
         allFields.c_str(), IC_STRIKE},
        {"a strike too long for its field",
         [&] {
             StepTo(IC_INSTRUMENT, "OPTIDX");
             TypeInto(IC_SYMBOL, "ALPHA");
             TypeInto(IC_EXPIRY, Expiry(kAlphaCall));
             TypeInto(IC_STRIKE, "12345678");
         },
         "Not a valid contract", IC_STRIKE},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(Open(3, Qt::Key_F6));
        ASSERT_NO_FATAL_FAILURE(r.type());
        KeyIn(Qt::Key_Return);
        EXPECT_EQ(inquiry->GetStatusText(), r.status);
        if (r.focus >= 0) {
            EXPECT_EQ(FocusedEntry(), r.focus);
        }
        EXPECT_TRUE(gLog.starts.empty());
        EXPECT_TRUE(Enabled(IC_SYMBOL)) << "the header is enabled again";
    }
    // Kind 0 with a cash-like instrument needs the "Auction" book: the prefilled one passes on to
    // the lookup (the market has no such contract).
    ASSERT_TRUE(Open(3, Qt::Key_F5));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "EQUITY"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "ALPHA"));
    KeyIn(Qt::Key_Return);
    EXPECT_EQ(inquiry->GetStatusText(), "Enter a valid auction number");
    EXPECT_EQ(FocusedEntry(), IC_AUCTION);

    // The starts: the strike key in hundredths rounded to the nearest, the leg copy at its
    // offsets, the kind set before the start, the header disabled while the request is out.
    struct Start {
        const char* strike;
        const char* rewritten;
        bool found;  // the market's call strikes at 2.01
    };
    const Start starts[] = {{"2.01", "   2.01", true}, {"2.010", "   2.01", true}, {"2.5", "   2.50", false}};
    for (const Start& s : starts) {
        SCOPED_TRACE(s.strike);
        gLog = HelperLog{};
        ASSERT_TRUE(Open(3, Qt::Key_F6));
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "OPTIDX"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "ALPHA"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, Expiry(kAlphaCall)));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_STRIKE, s.strike));
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_OPTTYPE, "CE"));
        KeyIn(Qt::Key_Return);
        if (!s.found) {
            EXPECT_EQ(inquiry->GetStatusText(), "Not a valid contract");
            EXPECT_TRUE(gLog.starts.empty());
            continue;
        }
        ASSERT_EQ(gLog.starts.size(), 1u);
        const INQUIRY_CONTRACT& c = gLog.starts[0].contract;
        EXPECT_EQ(gLog.starts[0].kind, 1);
        EXPECT_EQ(TokenOf(c), kAlphaCall);
        EXPECT_EQ(Text(c.cStrikePrice), s.rewritten);
        EXPECT_EQ(Text(c.cInstrumentName), "OPTIDX");
        EXPECT_EQ(Text(c.cSymbol), "ALPHA");
        EXPECT_EQ(Text(c.cSeries), "XX");
        EXPECT_EQ(Text(c.cOptionType), "CE");
        EXPECT_EQ(Text(c.cMarketLetter), "N");
        // The book type name at byte 56 of the record, as the helper reads it.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c) + 56), "Regular Lot");
        EXPECT_EQ(inquiry->IsRequestPending(), 1);
        EXPECT_FALSE(Enabled(IC_SYMBOL)) << "disabled until the answer";
        EXPECT_NE(inquiry->GetHelper(), nullptr) << "the helper waits for its answer";
    }
}

// The strike conversion of every typed strike: nearest hundredth, never truncated.
TEST(InquiryStrike, ATypedStrikeBecomesHundredthsRoundedToTheNearest) {
    const struct {
        double typed;
        int32_t hundredths;
    } cases[] = {{100, 10000}, {100.5, 10050}, {2.01, 201}, {0.29, 29}, {4.35, 435}, {-2.01, -201}, {1e12, INT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(CUtility::ToHundredths(c.typed), c.hundredths) << c.typed;
}

// The host's answers on the real channel while a request is out, and with none out.
TEST_F(CommonInquiry, AnswersOnTheChannelReachTheHelperOnce) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    auto startFuture = [&] {
        ASSERT_TRUE(Open(0, Qt::Key_F6));
        KeyIn(Qt::Key_Return);
        ASSERT_EQ(inquiry->IsRequestPending(), 1);
    };
    // Each answer's node is given back once it has been read, on every path: the channel frees
    // the frame's own node, the window the copy routed to it, so each answer is freed twice.
    CPoolReleaseWatch released;
    auto freed = [&](const std::string& marker) {
        return PumpUntil([&] { return released.CountHolding(marker) >= 2; }) && released.CountHolding(marker) == 2;
    };
    auto marked = [](const std::string& marker) {
        testhost::Bytes m = testhost::BuildHostMessage(1021, 220);
        WriteBE32(m.data() + 40, static_cast<uint32_t>(kAlphaFuture));
        std::copy(marker.begin(), marker.end(), m.begin() + 100);
        return m;
    };
    // A 1021 while pending: stored, shown, the helper gone, the header back.
    ASSERT_NO_FATAL_FAILURE(startFuture());
    ASSERT_EQ(gLog.starts.size(), 1u);
    EXPECT_EQ(TokenOf(gLog.starts[0].contract), kAlphaFuture);
    ASSERT_TRUE(host.SendHostMessage(marked("ANSWER-ONE")));
    ASSERT_TRUE(PumpUntil([&] { return gLog.deleted == 1; }));
    EXPECT_TRUE(freed("ANSWER-ONE")) << "ANSWER-ONE";
    ASSERT_EQ(gLog.stored.size(), 1u);
    EXPECT_EQ(gLog.stored[0].size(), 220u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(gLog.stored[0].data() + 40)), kAlphaFuture) << "the body as sent";
    EXPECT_EQ(gLog.shown, 1);
    EXPECT_EQ(inquiry->GetHelper(), nullptr);
    EXPECT_EQ(inquiry->IsRequestPending(), 0);
    EXPECT_TRUE(Enabled(IC_SYMBOL));

    // A second one with nothing pending is dropped.
    ASSERT_TRUE(host.SendHostMessage(marked("ANSWER-TWO")));
    EXPECT_TRUE(freed("ANSWER-TWO")) << "ANSWER-TWO";
    EXPECT_EQ(gLog.stored.size(), 1u);

    // A refusal shows the host's text as plain text; the helper goes unused.
    ASSERT_NO_FATAL_FAILURE(startFuture());
    ASSERT_TRUE(host.SendHostMessage(testhost::BuildErrorAnswer(1021, 100, 16000, "<b>Contract & book</b> closed.")));
    ASSERT_TRUE(PumpUntil([&] { return gLog.deleted == 2; }));
    EXPECT_EQ(gLog.stored.size(), 1u);
    EXPECT_EQ(inquiry->GetStatusText(), "<b>Contract & book</b> closed.");
    EXPECT_EQ(inquiry->GetLabel(IL_STATUS)->GetWindowTextString(), "<b>Contract & book</b> closed.");
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(freed("<b>Contract & book</b>")) << "<b>Contract & book</b>";

    // An answer the helper cannot show: the helper goes all the same.
    gLog.showResult = 0;
    ASSERT_NO_FATAL_FAILURE(startFuture());
    ASSERT_TRUE(host.SendHostMessage(marked("ANSWER-THREE")));
    ASSERT_TRUE(PumpUntil([&] { return gLog.deleted == 3; }));
    EXPECT_EQ(inquiry->GetHelper(), nullptr);
    EXPECT_TRUE(freed("ANSWER-THREE")) << "ANSWER-THREE";
    shelltest::Settle(100);
    for (const char* marker : {"ANSWER-ONE", "ANSWER-TWO", "ANSWER-THREE"}) EXPECT_EQ(released.CountHolding(marker), 2u) << marker;
}

// A failed start (the helper refuses) and a local answer; with "Disable Inquiry" on, F6 starts at
// once and the window stays hidden, or shows "Data not available".
TEST_F(CommonInquiry, TheAutomaticStartAndAFailedStart) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(true));
    HideInquiry();
    Focus(0);
    Press(Qt::Key_F6, Qt::NoModifier, grid->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return gLog.starts.size() == 1; }));
    shelltest::Settle(100);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TokenOf(gLog.starts[0].contract), kAlphaFuture);
    EXPECT_EQ(inquiry->IsRequestPending(), 1);

    // The helper answered locally: it goes at once.
    testhost::Bytes answer = testhost::BuildHostMessage(1021, 220);
    WriteBE32(answer.data() + 40, static_cast<uint32_t>(kAlphaFuture));
    ASSERT_TRUE(host.SendHostMessage(answer));
    ASSERT_TRUE(PumpUntil([&] { return gLog.deleted == 1; }));
    gLog.answeredLocally = 1;
    HideInquiry();
    Focus(0);
    Press(Qt::Key_F6, Qt::NoModifier, grid->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return gLog.deleted == 2; }));
    EXPECT_EQ(inquiry->IsRequestPending(), 0);
    EXPECT_FALSE(Shown());

    // A helper that cannot make the inquiry: the window comes up saying so.
    gLog.startResult = 0;
    HideInquiry();
    Focus(0);
    Press(Qt::Key_F6, Qt::NoModifier, grid->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return Shown(); }));
    EXPECT_EQ(inquiry->GetStatusText(), "Data not available");
    EXPECT_EQ(gLog.deleted, 3);
    EXPECT_EQ(inquiry->LastAttemptFailed(), 0);
}

// WM_USER+248 from the watch: a contract of a shown spread kind fills leg 2 and starts, or is
// refused when it expires before leg 1.
TEST_F(CommonInquiry, TheWatchHandsItsRowToTheSpreadKinds) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_TRUE(list->SetTo(watch, {kAlphaSecondFuture}, 4));
    list->Select({});
    ASSERT_TRUE(PumpUntil([&] { return grid->GetRowData(Row(4), kMwAttrToken) == kAlphaSecondFuture; }));
    // Leg 1 from the first future (a row the window hands over), leg 2 from the second.
    ASSERT_TRUE(Open(3, Qt::Key_F7, Qt::ControlModifier));
    Focus(0);
    ASSERT_EQ(watch->SendMessage(WM_ORDER_FROM_WATCH, 0, 0), 1);
    EXPECT_EQ(inquiry->EntryText(IC_SYMBOL), "ALPHA");
    EXPECT_EQ(inquiry->EntryText(IC_EXPIRY), Expiry(kAlphaFuture));
    EXPECT_TRUE(gLog.starts.empty());
    Focus(4);
    ASSERT_EQ(watch->SendMessage(WM_ORDER_FROM_WATCH, 0, 0), 1);
    ASSERT_EQ(gLog.starts.size(), 1u);
    const HelperLog::Start& s = gLog.starts[0];
    ASSERT_EQ(s.legs.size(), 2 * sizeof(INQUIRY_CONTRACT));
    INQUIRY_CONTRACT legs[2];
    std::memcpy(legs, s.legs.data(), sizeof legs);
    EXPECT_EQ(TokenOf(legs[0]), kAlphaFuture);
    EXPECT_EQ(TokenOf(legs[1]), kAlphaSecondFuture);
    EXPECT_EQ(Text(legs[1].cExpiryDate), Expiry(kAlphaSecondFuture));
    EXPECT_EQ(gLog.deleted, 1) << "a spread helper goes after its start";
    EXPECT_EQ(inquiry->IsRequestPending(), 0);

    // The earlier expiry as leg 2: refused on the leg-2 expiry.
    gLog = HelperLog{};
    ASSERT_TRUE(Open(3, Qt::Key_F7, Qt::ControlModifier));
    Focus(4);
    watch->SendMessage(WM_ORDER_FROM_WATCH, 0, 0);
    Focus(0);
    watch->SendMessage(WM_ORDER_FROM_WATCH, 0, 0);
    EXPECT_EQ(inquiry->GetStatusText(), "The second leg should be of equal or later expiry");
    EXPECT_TRUE(gLog.starts.empty());
}

// The settings string after a log-off that saves.
TEST_F(CommonInquiry, ASavingLogOffStoresTheFrameUnderCominq0) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_TRUE(Open(3, Qt::Key_F6));
    inquiry->GetFrame()->SetWindowText("");
    ASSERT_TRUE(LogOff());
    const std::string value = CurrentUserSetting("COMINQ-0");
    EXPECT_TRUE(std::regex_match(value, std::regex(R"(-?\d+,-?\d+,-?\d+,-?\d+\|[01]\| \|)"))) << value;
}
