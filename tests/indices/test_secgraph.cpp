// The "ZORTCO Charts" window as the dealer meets it: Ctrl+Shift+S through the frame's keys, the
// fields typed and chosen with keys and clicks, Request clicked; the window's worker on thread 6
// talks to the test host's chart data service on loopback, whose raw bytes the tests read, and
// scripted replies show how the window takes what a service sends.
#include "tests/common/app_log.h"
#include "tests/indices/secgraph_fixture.h"

TEST_F(SecGraphTest, BeforeALogonCtrlShiftSShowsTheDayDefaultsCentredAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    CSecGraph* g = Graph();
    EXPECT_EQ(g->GetCaption(), "ZORTCO Charts");
    const QRect frame = g->GetSafeWidget()->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 2);
    EXPECT_EQ(g->IsDlgButtonChecked(IDC_SG_DAY), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(IDC_SG_START), "09:00");
    EXPECT_EQ(Text(IDC_SG_END), "17:00");
    EXPECT_EQ(Text(IDC_SG_START_LABEL), "Start Time");
    EXPECT_EQ(Text(IDC_SG_CHART_TYPE), "Trade Price");
    EXPECT_EQ(Text(IDC_SG_SYMBOL), "SYMBOL");
    EXPECT_EQ(Text(IDC_SG_EXPIRY), "MMMYYYY");
    // Thread 6 opened the common database for the window's reads.
    EXPECT_EQ(gApp.m_bCommonDbOpen[6].load(), 1);
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_GRAPH, 0), g);
    platform::PumpMessages();
    EXPECT_TRUE(charts->Requests().empty());
    EXPECT_EQ(charts->Connections(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SecGraphTest, WithNoServiceListeningTheBoxSaysSoAndTheControlsComeBack) {
    charts->Stop();
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{kTextServiceNotRunning});
    EXPECT_NE(ApplicationLogText().find(std::string(kTextServiceNotRunning) + " (socket error 10061)"), std::string::npos);
    EXPECT_FALSE(Graph()->IsWaiting());
    for (int id : {IDC_SG_REQUEST, IDC_SG_DAY, IDC_SG_HISTORICAL, IDC_SG_EXIT}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Graph()->StatusText(), "");
    // The time-out is over: it does not replace the box's reason later.
    Graph()->SendMessage(WM_TIMER, kRequestTimerId, 0);
    EXPECT_EQ(Graph()->StatusText(), "");
}

TEST_F(SecGraphTest, AnIntradayRequestCarriesTheContractMapsTokenAndTheReplyIsHeld) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    // Another member's buy order rests: each trade keeps the book of its moment (no offer).
    const int32_t base = future.basePrice;
    testhost::OrderSpec order;
    order.token = future.token;
    order.side = 1;
    order.volume = 100;
    order.price = base - 100;
    order.userId = 7;
    order.brokerId = "M0002";
    ASSERT_NE(host.PlaceOrder(order), 0);
    host.RecordTrade(future.token, base + 50, 25);
    host.RecordTrade(future.token, base + 75, 5);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    ASSERT_TRUE(Request());
    const std::vector<Bytes> sent = charts->Requests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 58u);
    EXPECT_EQ(LE16(sent[0], 0), 7);
    EXPECT_EQ(LE32(sent[0], 2), future.token);
    EXPECT_EQ(Bytes(sent[0].begin() + 6, sent[0].end()), Bytes(52, 0));
    const ChartRecords& r = Graph()->Records();
    ASSERT_EQ(r.received, 2);
    EXPECT_EQ(r.day[0].lLastTradedPrice, base + 50);
    EXPECT_EQ(r.day[0].lVolume, 25);
    EXPECT_EQ(r.day[0].lBidPrice, base - 100);
    EXPECT_EQ(r.day[0].lBidQty, 100);
    EXPECT_EQ(r.day[0].lAskQty, 0);
    EXPECT_EQ(r.day[1].lLastTradedPrice, base + 75);
    EXPECT_EQ(Graph()->PointCount(), 2);
    EXPECT_EQ(Graph()->StatusText(), "");
    EXPECT_EQ(Graph()->Viewer()->PointCount(), 2);
}

// The historical descriptor on the wire: a future's fixed strike part, an option's strike with
// seven decimals and at least three digits before the point, and a strike too long refused.
TEST_F(SecGraphTest, HistoricalDescriptorsAtTheService) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_SG_HISTORICAL);
    const std::string expiry = "JAN2027";
    struct Row {
        bool isOption;
        std::string strike;
        std::string tail;  // after instrument, symbol and "012027"
        size_t length;     // 0: refused
    };
    const Row rows[] = {
        {false, "", "000.0000000  00", 37},
        {true, "5.5", "005.5000000CE00", 37},
        {true, "1234.5", "1234.5000000CE00", 38},
        {true, "12345", "", 0},
    };
    size_t expected = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.strike);
        const testhost::ContractLine& c = row.isOption ? option : future;
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_SYMBOL, "ZETA"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_EXPIRY, expiry));
        if (row.isOption) {
            ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_STRIKE, row.strike));
            ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_OPTION_TYPE, "CE"));
        }
        ASSERT_TRUE(Request());
        if (row.length == 0) {
            EXPECT_EQ(Graph()->StatusText(), kTextDescriptorTooLong);
            platform::PumpMessages();
            EXPECT_EQ(charts->Requests().size(), expected);
            continue;
        }
        ASSERT_TRUE(RequestsReach(++expected));
        const Bytes sent = charts->Requests().back();
        EXPECT_EQ(LE16(sent, 0), 6);
        EXPECT_EQ(LE32(sent, 2), 0);
        std::string instrument = c.instrument.substr(0, 6);
        const std::string descriptor = instrument + "ZETA      " + "012027" + row.tail;
        EXPECT_EQ(descriptor.size(), row.length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data()) + 20, row.length), descriptor);
        if (row.length < 38) {
            EXPECT_EQ(sent[20 + row.length], 0);
        }
        EXPECT_EQ(Graph()->StatusText(), "No records found");  // the service knows no ZETA
    }
}

// Replies as a service may send them, each to one intraday request of the future.
TEST_F(SecGraphTest, RepliesAsTheServiceSendsThem) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const int32_t t0 = TodayAt(9, 30);
    const Bytes first = DayRecords(30, t0, 10000), second = DayRecords(4, t0 + 30 * 60, 20000);
    const Bytes block0 = testhost::BuildChartBlock(7, 30, 0, first);
    const Bytes block1 = testhost::BuildChartBlock(7, 4, 1, second);
    struct Case {
        const char* name;
        std::vector<testhost::ChartScriptStep> steps;
        int received;          // -1: the reply never ends (the time-out ends it)
        std::string status;
    };
    const Bytes half0(block0.begin(), block0.begin() + 500), rest0(block0.begin() + 500, block0.end());
    std::vector<Case> cases = {
        {"none", {{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}}, 0, "No records found"},
        {"two blocks", {{block0, 0, false}, {block1, 0, false}}, 34, ""},
        {"count 31 dropped", {{testhost::BuildChartBlock(7, 31, 0, first), 0, false}, {block1, 0, false}}, 4, ""},
        {"count -1 dropped", {{testhost::BuildChartBlock(7, -1, 0, first), 0, false}, {block1, 0, false}}, 4, ""},
        {"another kind ignored", {{testhost::BuildChartBlock(5, 3, 0, first), 0, false}, {block1, 0, false}}, 4, ""},
        {"daily records to an intraday request ignored, their last status too",
         {{testhost::BuildChartBlock(6, 30, 1, first), 0, false}, {block1, 0, false}}, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        charts->ScriptNextAnswer(c.steps);
        // The same contract again: a new day's records make it ask anew.
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
        Graph()->SendMessage(WM_TIMER, kRequestTimerId, 0);  // any earlier reply is over
        const size_t before = charts->Requests().size();
        Click(IDC_SG_REQUEST);
        ASSERT_TRUE(RequestsReach(before + 1));
        ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
        EXPECT_EQ(Graph()->ReceivedCount(), c.received);
        EXPECT_EQ(Graph()->StatusText(), c.status);
        if (c.received == 34) {
            EXPECT_EQ(Graph()->Records().day[0].lLastTradedPrice, 10000);
            EXPECT_EQ(Graph()->Records().day[29].lLastTradedPrice, 10029);
            EXPECT_EQ(Graph()->Records().day[30].lLastTradedPrice, 20000);
            EXPECT_EQ(Graph()->Records().day[33].lLastTradedPrice, 20003);
        }
        if (c.received == 4) {
            EXPECT_EQ(Graph()->Records().day[0].lLastTradedPrice, 20000);
        }
    }
}

// A block in two segments with a pause: thread 6 and the window go on meanwhile, and the block
// is whole before its records are taken.
TEST_F(SecGraphTest, ABlockSplitWithAPauseIsAssembledWhileTheThreadsGoOn) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes block = testhost::BuildChartBlock(7, 3, 1, DayRecords(3, TodayAt(10, 0), 15000));
    charts->ScriptNextAnswer({{Bytes(block.begin(), block.begin() + 300), 0, false},
                              {Bytes(block.begin() + 300, block.end()), 1500, false}});
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(RequestsReach(1));
    // In the pause: thread 6 runs what is sent to it, and a click in the window is taken.
    ASSERT_TRUE(graphThread->RunOnThread([] { platform::PumpMessages(); }));
    EXPECT_TRUE(Graph()->IsWaiting());
    EXPECT_EQ(Graph()->ReceivedCount(), 0);
    Click(IDC_SG_VOLUME);
    EXPECT_EQ(Graph()->IsDlgButtonChecked(IDC_SG_VOLUME), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(Graph()->IsWaiting());
    ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
    ASSERT_EQ(Graph()->ReceivedCount(), 3);
    EXPECT_EQ(Graph()->Records().day[2].lLastTradedPrice, 15002);
}

TEST_F(SecGraphTest, TheConnectionStaysOpenBetweenRequestsAndIsMadeAgainAfterAClose) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    host.RecordTrade(future.token, 10100, 1);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "00:01"));
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Connections(), 1);
    // A later end time asks again, on the open connection.
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
    ASSERT_TRUE(Request());
    ASSERT_EQ(charts->Requests().size(), 2u);
    EXPECT_EQ(charts->Connections(), 1);
    // The service closes it: the next request connects again.
    charts->CloseConnections();
    ASSERT_TRUE(PumpUntil([&] { return !WorkerSocketOpen(); }));
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}});
    ASSERT_TRUE(Request());
    ASSERT_EQ(charts->Requests().size(), 3u);
    EXPECT_EQ(charts->Connections(), 2);
}

TEST_F(SecGraphTest, AStallInMidBlockEndsWithTheTimeOutAndTheSocketCloses) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes block = testhost::BuildChartBlock(7, 3, 1, DayRecords(3, TodayAt(10, 0), 15000));
    charts->ScriptNextAnswer({{Bytes(block.begin(), block.begin() + 600), 0, false}});
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(RequestsReach(1));
    QTest::qWait(100);
    platform::PumpMessages();
    EXPECT_TRUE(Graph()->IsWaiting());
    Graph()->SendMessage(WM_TIMER, kRequestTimerId, 0);
    EXPECT_EQ(Graph()->StatusText(), kTextRequestTimedOut);
    EXPECT_TRUE(Enabled(IDC_SG_REQUEST));
    EXPECT_TRUE(PumpUntil([&] { return !WorkerSocketOpen(); }));
    // The socket went with it: the next request is a new connection.
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}});
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Connections(), 2);
    EXPECT_EQ(Graph()->StatusText(), "No records found");
}

// The dealer changes his mind: Ctrl+Shift+S over another watch row while the first row's reply is
// half read. The rest of that reply is not taken for the new contract's chart, nor does its half
// block misframe the new reply: the new request goes on a new connection and shows its own records.
TEST_F(SecGraphTest, ASecondRequestInMidReplyTakesOnlyItsOwnReply) {
    ASSERT_TRUE(LogOn());
    CMarketWatch* watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    mwtest::CSecurityListStandIn list;
    ASSERT_TRUE(list.SetTo(watch, {option.token, future.token}, 0));
    list.Select({});
    const Bytes first = testhost::BuildChartBlock(7, 3, 1, DayRecords(3, TodayAt(10, 0), 15000));
    charts->ScriptNextAnswer({{Bytes(first.begin(), first.begin() + 600), 0, false},
                              {Bytes(first.begin() + 600, first.end()), 600, false}});
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 2, 1, DayRecords(2, TodayAt(11, 0), 25000)), 0, false}});
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    platform::PumpMessages();
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    ASSERT_TRUE(RequestsReach(1));
    QTest::qWait(100);
    ASSERT_TRUE(graphThread->RunOnThread([] { platform::PumpMessages(); }));
    ASSERT_TRUE(Graph()->IsWaiting());
    watch->GetGrid()->SelectRow(watch->RowAtPosition(1), 1);
    platform::PumpMessages();
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    ASSERT_TRUE(RequestsReach(2));
    EXPECT_EQ(LE32(charts->Requests()[1], 2), future.token);
    ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
    EXPECT_EQ(Graph()->StatusText(), "");
    ASSERT_EQ(Graph()->ReceivedCount(), 2);
    EXPECT_EQ(Graph()->Records().day[0].lLastTradedPrice, 25000);
    EXPECT_EQ(Graph()->Records().day[1].lLastTradedPrice, 25001);
    EXPECT_EQ(charts->Connections(), 2);
}

TEST_F(SecGraphTest, AnOptionRowFocusedInAWatchFillsTheFieldsAndRequestsAtOnce) {
    ASSERT_TRUE(LogOn());
    CMarketWatch* watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    mwtest::CSecurityListStandIn list;
    ASSERT_TRUE(list.SetTo(watch, {option.token}, 0));
    list.Select({});
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    platform::PumpMessages();
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    EXPECT_EQ(Text(IDC_SG_INSTRUMENT), option.instrument);
    EXPECT_EQ(Text(IDC_SG_SYMBOL), option.symbol);
    EXPECT_EQ(Text(IDC_SG_EXPIRY), DateText(option.expiry).substr(2));
    EXPECT_TRUE(Enabled(IDC_SG_STRIKE));
    EXPECT_TRUE(Enabled(IDC_SG_OPTION_TYPE));
    EXPECT_EQ(std::strtod(Text(IDC_SG_STRIKE).c_str(), nullptr), 50.0);
    EXPECT_EQ(Text(IDC_SG_OPTION_TYPE), option.optionType);
    ASSERT_TRUE(RequestsReach(1));
    EXPECT_EQ(LE16(charts->Requests()[0], 0), 7);
    EXPECT_EQ(LE32(charts->Requests()[0], 2), option.token);
}

TEST_F(SecGraphTest, TheFutureHistoricalBarsComeFromTheService) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    // The mode's click asks at once, with the date defaults.
    Click(IDC_SG_HISTORICAL);
    EXPECT_EQ(Text(IDC_SG_START), "29AUG2008");
    EXPECT_EQ(Text(IDC_SG_END), DateText(0));
    EXPECT_EQ(Text(IDC_SG_CHART_TYPE), "Closing Price");
    ASSERT_TRUE(RequestsReach(1));
    ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
    const ChartRecords& r = Graph()->Records();
    ASSERT_GE(r.received, 60);  // two blocks and more
    for (int i = 1; i < r.received; ++i) EXPECT_GT(r.hist[static_cast<size_t>(i)].lTime, r.hist[static_cast<size_t>(i - 1)].lTime);
    EXPECT_EQ(r.hist[0].lTime % 86400, 14 * 3600 + 30 * 60);
    EXPECT_EQ(Graph()->PointCount(), r.received);
    EXPECT_EQ(Graph()->StatusText(), "");
    // The service's bytes are what the window took.
    const std::vector<Bytes> blocks = charts->AnswerOf(charts->Requests()[0]);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(LE32(blocks[0], 58 + 4), r.hist[0].lClose);
}

// A failed check names its field: the text in the status line, the focus on the field, and
// nothing sent. Each row starts from the future's intraday request with valid fields.
TEST_F(SecGraphTest, ValidationTextsAndFocusedFields) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    char tomorrow[16] = {};
    CUtility::SecondsToDateText(TodayAt(14, 30) + 86400, tomorrow);
    const std::string today = DateText(0);
    struct Row {
        bool historical;
        std::function<void()> fill;
        std::string text;
        int focus;
    };
    auto type = [](int id, const std::string& text) { return [id, text] { TypeInto(id, text); }; };
    const std::vector<Row> rows = {
        {false, type(IDC_SG_SYMBOL, ""), "Please Enter Symbol", IDC_SG_SYMBOL},
        {false, type(IDC_SG_EXPIRY, ""), "Please Enter Expiry Date", IDC_SG_EXPIRY},
        {false, type(IDC_SG_START, ""), "Please Enter Start Time/Date", IDC_SG_START},
        {false, type(IDC_SG_END, ""), "Please Enter End Time/Date", IDC_SG_END},
        {false, type(IDC_SG_START, "090"), "Enter Complete Start Time in HH:MM format", IDC_SG_START},
        {false, type(IDC_SG_END, "170"), "Enter Complete End Time in HH:MM format", IDC_SG_END},
        {false, type(IDC_SG_END, "17:60"), "Minute should be in the Range 0 to 59", IDC_SG_END},
        {false, type(IDC_SG_START, "1800"), "Start Time should be less than End Time", IDC_SG_START},
        {false, [&] { Choose(IDC_SG_INSTRUMENT, option.instrument); }, "Enter Valid Symbol", IDC_SG_SYMBOL},
        {false, [&] { Choose(IDC_SG_INSTRUMENT, option.instrument); TypeInto(IDC_SG_SYMBOL, option.symbol); },
         "Enter Valid Expiry", IDC_SG_EXPIRY},
        {false, [&] { Choose(IDC_SG_INSTRUMENT, option.instrument); TypeInto(IDC_SG_SYMBOL, option.symbol);
                      TypeInto(IDC_SG_EXPIRY, DateText(option.expiry).substr(2)); },
         "Enter Valid Strike Price", IDC_SG_STRIKE},
        {false, [&] { Choose(IDC_SG_INSTRUMENT, option.instrument); TypeInto(IDC_SG_SYMBOL, option.symbol);
                      TypeInto(IDC_SG_EXPIRY, DateText(option.expiry).substr(2)); TypeInto(IDC_SG_STRIKE, ""); },
         "Please Enter Strike Price", IDC_SG_STRIKE},
        {false, type(IDC_SG_SYMBOL, "NOSUCH"), kTextNotAValidContract, IDC_SG_INSTRUMENT},
        {true, type(IDC_SG_START, "01JAN20"), "Enter Complete Start Date in DDMMMYYYY format", IDC_SG_START},
        {true, type(IDC_SG_END, "01JAN20"), "Enter Complete End Date in DDMMMYYYY format", IDC_SG_END},
        {true, type(IDC_SG_START, "01XYZ2020"), "Enter Valid Start Date", IDC_SG_START},
        {true, type(IDC_SG_END, "01XYZ2020"), "Enter Valid End Date", IDC_SG_END},
        {true, type(IDC_SG_END, tomorrow), "End Date should not be greater than Current Date", IDC_SG_END},
        {true, [&] { TypeInto(IDC_SG_START, tomorrow); TypeInto(IDC_SG_END, tomorrow); },
         "Start Date should not be greater than Current Date", IDC_SG_START},
        {true, type(IDC_SG_START, today), "Start Date should be less than End Date", IDC_SG_START},
        {true, [&] { Choose(IDC_SG_INSTRUMENT, option.instrument); }, "Enter Valid Symbol", IDC_SG_SYMBOL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // A valid intraday request of the future, and the mode of the row (its click asks too).
        if (Graph()->RequestMode() != kChartIntraday) Click(IDC_SG_DAY);
        ASSERT_NO_FATAL_FAILURE(TypeContract(future));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "0900"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "1700"));
        if (row.historical) Click(IDC_SG_HISTORICAL);
        ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
        const size_t sent = charts->Requests().size();
        ASSERT_NO_FATAL_FAILURE(row.fill());
        Click(IDC_SG_REQUEST);
        EXPECT_EQ(Graph()->StatusText(), row.text);
        EXPECT_EQ(FocusedId(), row.focus);
        EXPECT_FALSE(Graph()->IsWaiting());
        EXPECT_TRUE(Enabled(IDC_SG_REQUEST));
        platform::PumpMessages();
        EXPECT_EQ(charts->Requests().size(), sent);
    }
}

// The masks, typed a key at a time.
TEST_F(SecGraphTest, TheKeystrokeMasksKeepTheShapes) {
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    struct Row {
        bool historical;
        int id;
        std::string typed;
        std::string shown;
    };
    const Row rows[] = {
        {false, IDC_SG_START, "7", ""},
        {false, IDC_SG_START, "24", "2"},
        {false, IDC_SG_START, "103", "10:3"},
        {false, IDC_SG_END, "1a", "1"},
        {false, IDC_SG_END, "09:3012", "09:30"},
        {false, IDC_SG_END, "096", "09"},
        {false, IDC_SG_EXPIRY, "1", ""},
        {false, IDC_SG_EXPIRY, "jan2027", "JAN2027"},
        {false, IDC_SG_EXPIRY, "JA1", "JA"},
        {false, IDC_SG_EXPIRY, "JAN20270", "JAN2027"},
        {true, IDC_SG_START, "0a", "0"},
        {true, IDC_SG_START, "01j1", "01J"},
        {true, IDC_SG_START, "01jan2020x", "01JAN2020"},
        {true, IDC_SG_END, "01janx", "01JAN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        if (row.historical && Graph()->RequestMode() != kChartHistorical) Click(IDC_SG_HISTORICAL);
        ASSERT_NO_FATAL_FAILURE(TypeInto(row.id, row.typed));
        EXPECT_EQ(Text(row.id), row.shown);
    }
}

// Records held for 10:00 to 10:30 of today: an end time inside them draws from them, a later
// one asks again, and a changed period text alone asks nothing.
TEST_F(SecGraphTest, TheSameContractAsksAgainOnlyForLaterRecords) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes records = DayRecords(31, TodayAt(10, 0), 10000);
    const Bytes head(records.begin(), records.begin() + 30 * 32), tail(records.begin() + 30 * 32, records.end());
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 30, 0, head), 0, false},
                              {testhost::BuildChartBlock(7, 1, 1, tail), 0, false}});
    ASSERT_TRUE(Request());
    ASSERT_EQ(Graph()->ReceivedCount(), 31);
    EXPECT_EQ(Graph()->PointCount(), 31);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "1015"));
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Requests().size(), 1u);
    EXPECT_EQ(Graph()->PointCount(), 16);
    EXPECT_EQ(Graph()->Viewer()->PointCount(), 16);
    // "+" with fewer than 25 points keeps the default mouse.
    Click(IDC_SG_ZOOM_IN);
    EXPECT_EQ(Graph()->Viewer()->GetMouseUsage(), kMouseDefault);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_AVERAGE1_PERIOD, "12"));
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Requests().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "1045"));
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 0, 2, {}), 0, false}});
    ASSERT_TRUE(Request());
    EXPECT_EQ(charts->Requests().size(), 2u);
}

// Zoomed by the mouse, the scroll bar's codes move the view port: position, ratio and left.
TEST_F(SecGraphTest, ZoomAndTheScrollCodes) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes records = DayRecords(30, TodayAt(10, 0), 10000);
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 30, 1, records), 0, false}});
    ASSERT_TRUE(Request());
    ASSERT_EQ(Graph()->PointCount(), 30);
    Click(IDC_SG_ZOOM_IN);
    CChartViewer* viewer = Graph()->Viewer();
    ASSERT_EQ(viewer->GetMouseUsage(), kMouseZoomIn);
    QWidget* view = viewer->GetSafeWidget();
    // The mouse goes to the chart pane under the point, as the window system sends it (a build
    // replaces the panes).
    const auto under = [&](QPoint p) { return view->childAt(p); };
    const auto in = [&](QPoint p) { return under(p)->mapFrom(view, p); };
    ASSERT_NE(under(view->rect().center()), nullptr);
    QTest::mouseClick(under(view->rect().center()), Qt::LeftButton, {}, in(view->rect().center()));
    platform::PumpMessages();
    ASSERT_TRUE(viewer->ViewPort().IsZoomed());
    EXPECT_DOUBLE_EQ(viewer->ViewPort().width, 0.5);
    auto* bar = dynamic_cast<CScrollBar*>(Graph()->GetDlgItem(IDC_SG_SCROLL));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowEnabled());
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    bar->GetScrollInfo(&si);
    const int page = static_cast<int>(si.nPage);
    EXPECT_EQ(page, static_cast<int>(std::ceil(0.5 * kScrollRange)));
    // The view port's left after each code, half the range shown: a line is a tenth of the page,
    // and the left stops where the view reaches the end.
    struct Row {
        UINT code;
        double left;
    };
    const Row rows[] = {
        {SB_LEFT, 0}, {SB_LINERIGHT, 0.05}, {SB_PAGERIGHT, 0.5}, {SB_LINELEFT, 0.45}, {SB_PAGELEFT, 0}, {SB_RIGHT, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Graph()->SendMessage(WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(row.code), 0), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
        platform::PumpMessages();
        EXPECT_NEAR(viewer->ViewPort().left, row.left, 1e-6);
        EXPECT_DOUBLE_EQ(viewer->ViewPort().width, 0.5);
        bar->GetScrollInfo(&si);
        EXPECT_EQ(si.nPos, static_cast<int>(viewer->ViewPort().left * kScrollRange + 0.5));
    }
    // "&Pointer" with the scroll bar on: a drag to the right moves the view to earlier points.
    Click(IDC_SG_POINTER);
    ASSERT_EQ(viewer->GetMouseUsage(), kMouseScrollOnDrag);
    const double before = viewer->ViewPort().left;
    const QPoint from = view->rect().center();
    const QPoint to = from + QPoint(view->width() / 4, 0);
    QTest::mousePress(under(from), Qt::LeftButton, {}, in(from));
    platform::PumpMessages();
    QTest::mouseMove(under(from), in(to));
    platform::PumpMessages();
    ASSERT_NE(under(to), nullptr);
    QTest::mouseRelease(under(to), Qt::LeftButton, {}, in(to));
    platform::PumpMessages();
    // The chart follows the mouse: a quarter of the view's width over the plot's width of half the range.
    ASSERT_NE(viewer->Chart(), nullptr);
    EXPECT_NEAR(viewer->ViewPort().left, before - view->width() / 4 / viewer->Chart()->plotArea().width() * 0.5, 1e-3);
    bar->GetScrollInfo(&si);
    EXPECT_EQ(si.nPos, static_cast<int>(viewer->ViewPort().left * kScrollRange + 0.5));
    // Back to the whole range: "-" at width 1 leaves the mouse at the default.
    ASSERT_TRUE(Request());
    Click(IDC_SG_ZOOM_OUT);
    EXPECT_EQ(viewer->GetMouseUsage(), kMouseDefault);
}

TEST_F(SecGraphTest, ModeChangesRefillTheLists) {
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    auto items = [](int id) {
        std::vector<std::string> out;
        auto* list = dynamic_cast<CComboBox*>(Graph()->GetDlgItem(id));
        for (int i = 0; list && i < list->GetCount(); ++i) {
            std::string t;
            list->GetLBText(i, t);
            out.push_back(t);
        }
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_UPPER_INDICATOR, "MACD"));
    Click(IDC_SG_HISTORICAL);
    EXPECT_EQ(items(IDC_SG_CHART_TYPE).size(), 5u);
    EXPECT_EQ(Text(IDC_SG_CHART_TYPE), "Closing Price");
    EXPECT_EQ(items(IDC_SG_UPPER_INDICATOR).size(), 5u);
    EXPECT_EQ(Text(IDC_SG_UPPER_INDICATOR), "MACD");
    EXPECT_EQ(Text(IDC_SG_START_LABEL), "Start Date");
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_LOWER_INDICATOR, "Slow Stochastic"));
    Click(IDC_SG_DAY);
    EXPECT_EQ(items(IDC_SG_CHART_TYPE).size(), 4u);
    EXPECT_EQ(Text(IDC_SG_CHART_TYPE), "Trade Price");
    EXPECT_EQ(Text(IDC_SG_UPPER_INDICATOR), "MACD");
    EXPECT_EQ(Text(IDC_SG_LOWER_INDICATOR), "None");  // not an intraday indicator
    EXPECT_EQ(Text(IDC_SG_START), "09:00");
    EXPECT_TRUE(charts->Requests().empty());
}

// Every item of every list fits the list's closed box in both modes: the average type showed
// "Exponentia".
TEST_F(SecGraphTest, EveryListItemFitsItsBox) {
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    const int lists[] = {IDC_SG_CHART_TYPE,    IDC_SG_PRICE_BAND,      IDC_SG_AVERAGE1_TYPE,   IDC_SG_AVERAGE2_TYPE,
                         IDC_SG_AVERAGE3_TYPE, IDC_SG_UPPER_INDICATOR, IDC_SG_LOWER_INDICATOR, IDC_SG_INSTRUMENT,
                         IDC_SG_OPTION_TYPE};
    for (int mode : {IDC_SG_HISTORICAL, IDC_SG_DAY}) {
        Click(mode);
        for (int id : lists) {
            auto* box = qobject_cast<QComboBox*>(Graph()->GetDlgItem(id)->GetSafeWidget());
            ASSERT_NE(box, nullptr) << id;
            // The box's own measure: its widest item, the arrow and the frames.
            EXPECT_LE(box->sizeHint().width(), box->width()) << "list " << id << " of " << box->count() << " items";
        }
    }
}

TEST_F(SecGraphTest, EscapeAndExitHideTheWindowFreeItsEntryAndKeepTheChoices) {
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_PRICE_BAND, "Bollinger Band"));
    Click(IDC_SG_AVERAGE2_SHOW);
    EXPECT_FALSE(Enabled(IDC_SG_AVERAGE2_PERIOD));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_AVERAGE1_PERIOD, "9"));
    Click(IDC_SG_HISTORICAL);
    ASSERT_TRUE(dealerkeys::Press(Graph()->GetSafeWidget(), Qt::Key_Escape));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_GRAPH, 0), nullptr);
    EXPECT_FALSE(Graph()->IsFirstShowing());
    ASSERT_NO_FATAL_FAILURE(OpenGraph());
    EXPECT_EQ(Text(IDC_SG_PRICE_BAND), "Bollinger Band");
    EXPECT_EQ(Graph()->IsDlgButtonChecked(IDC_SG_AVERAGE2_SHOW), static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(Enabled(IDC_SG_AVERAGE2_PERIOD));
    EXPECT_EQ(Text(IDC_SG_AVERAGE1_PERIOD), "9");
    EXPECT_EQ(Graph()->IsDlgButtonChecked(IDC_SG_HISTORICAL), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Text(IDC_SG_START), "29AUG2008");
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_GRAPH, 0), Graph());
    Click(IDC_SG_EXIT);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_GRAPH, 0), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_SECURITY_GRAPH), 0);
}

// An address that is no IPv4 address: the box says the connect failed, the log says why, and the
// request is over at once (no socket is left to answer it), so Exit closes the window.
TEST_F(SecGraphTest, AnUnusableServiceAddressFailsTheConnectAndEndsTheRequest) {
    SetServiceAddress("127.0.0.300", charts->Port());
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{kTextCannotConnect});
    EXPECT_FALSE(Graph()->IsWaiting());
    for (int id : {IDC_SG_REQUEST, IDC_SG_DAY, IDC_SG_HISTORICAL, IDC_SG_EXIT}) EXPECT_TRUE(Enabled(id)) << id;
    const std::string log = ApplicationLogText();
    EXPECT_NE(log.find("Chart service 127.0.0.300:" + std::to_string(charts->Port()) + ": " + kTextCannotConnect +
                       " (not an IPv4 address and port)"),
              std::string::npos)
        << log;
    EXPECT_EQ(charts->Connections(), 0);
    // A second try fails the same way and is logged again, once.
    boxes.clear();
    Click(IDC_SG_REQUEST);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes, std::vector<std::string>{kTextCannotConnect});
    size_t lines = 0;
    for (size_t at = ApplicationLogText().find(kTextCannotConnect); at != std::string::npos;
         at = ApplicationLogText().find(kTextCannotConnect, at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
    Click(IDC_SG_EXIT);
    EXPECT_FALSE(Shown());
}

// A service that never ends its reply: the window keeps the first 200,000 records, says so, and
// lets the connection go (what follows would be taken for the next reply).
TEST_F(SecGraphTest, AReplyBeyondTheBoundIsCutWithAStatusText) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    const Bytes block = testhost::BuildChartBlock(7, 30, 0, DayRecords(30, TodayAt(10, 0), 10000));
    Bytes stream;
    for (int i = 0; i < kMaxChartRecords / 30 + 2; ++i) stream.insert(stream.end(), block.begin(), block.end());
    charts->ScriptNextAnswer({{stream, 0, false}});
    ASSERT_TRUE(Request());
    EXPECT_EQ(Graph()->ReceivedCount(), kMaxChartRecords);
    EXPECT_EQ(Graph()->StatusText(), kTextReplyCut);
    EXPECT_TRUE(PumpUntil([&] { return !WorkerSocketOpen(); }));
}
