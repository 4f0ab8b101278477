// The window factory's table: the frame each method makes under given screen measures.
#include <gtest/gtest.h>

#include "winbase/appfactory.h"

namespace {

// Checks the factory's table as plain data, without making a window. FindEntry picks a row by
// method name, and FillContext combines it with a set of screen measures into the context a frame
// would be created from. Screen1024 fixes those measures, so the expected numbers do not depend on
// the machine running the tests. The last test uses the class registry, which is shared through
// static functions, so it removes what it registered.
FACTORY_METRICS Screen1024() {
    FACTORY_METRICS m;
    m.sw = 1024;
    m.sh = 768;
    // 768 / 600 = 1.28. Scaled values lose their fraction: 159 x 1.28 = 203.52 becomes 203.
    m.yf = 768.0f / 600.0f;
    // Taken off the screen height by some rows: once with the message window's 36 in
    // CreateFullMessageWindow, 768 - 23 - 36 = 709, and twice, as 46, in the two VListWnd rows.
    m.cap = 23;
    // Shorter than the screen on purpose: CreateLogon expects a height of 700, which shows that it
    // follows the client area and not the 768 of the screen.
    m.mc = RECT{0, 0, 1024, 700};
    m.tb = 28;
    m.newPlatform = true;
    return m;
}

// Rows are written as results for the 1024 x 768 measures. The width of 614 for CreateMBP's
// sibling in the first row is 1024 - 410.
TEST(FactoryTable, GeometryStyleBrushAndThreadPerMethod) {
    struct Case {
        const char* method;
        int type;
        int x, y, cx, cy;
        // Window style bits: 0x40000000 is WS_CHILD and 0x10000000 is WS_VISIBLE, so a value
        // starting with 0x5 is created visible and one starting with 0x4 is not.
        uint32_t style;
        VIEW_BRUSH::Kind brush;
        // Compared only for solid brushes; the 0 in hollow and brushless rows is a filler.
        COLORREF colour;
        // The worker thread that makes the view, or 0 where the row names none.
        int thread;
    };
    const Case cases[] = {
        {"Create91TBillMBP", 74, 0, 150, 614, 203, 0x50000000, VIEW_BRUSH::kSolid, RGB(100, 150, 0), 0},
        {"CreateAssetWindow", 6, 565, 20, 217, 20, 0x40400000, VIEW_BRUSH::kSolid, RGB(0, 255, 255), 0},
        {"CreateCCILMBP", 68, 0, 203, 712, 150, 0x50000000, VIEW_BRUSH::kSolid, RGB(100, 150, 0), 0},  // 159 x 1.28
        {"CreateFullMessageWindow", 10, 0, 0, 1024, 768 - 23 - 36, 0x50040000, VIEW_BRUSH::kNone, 0, 0},
        {"CreateIndexDBHandler", 15, 0, 355, 1024, 158, 0x40C00000, VIEW_BRUSH::kSolid, RGB(200, 100, 50), 3},
        {"CreateInqDBHandler", 16, 0, 355, 1024, 158, 0x40C00000, VIEW_BRUSH::kSolid, RGB(100, 150, 0), 4},
        {"CreateLogon", 1, 0, 0, 1024, 700, 0x50000000, VIEW_BRUSH::kSolid, RGB(0, 0, 0), 0},
        {"CreateMarketWatch", 7, 0, 0 - 28 + 73, 1024, 455, 0x50040000, VIEW_BRUSH::kNone, 0, 0},
        {"CreateMessageWindow", 4, 0, 740, 1020, 36, 0x50000000, VIEW_BRUSH::kSolid, RGB(192, 192, 192), 0},
        {"CreateMktWatchDBHandler", 14, 0, 0, 0, 0, 0x40C00000, VIEW_BRUSH::kSolid, RGB(100, 150, 0), 4},
        {"CreateMultiLegOrderWindow", 21, 0, 355, 1024, 125, 0x40000000, VIEW_BRUSH::kHollow, 0, 0},
        {"CreateOptionChain", 77, 0, 45, 1024, 455, 0x50000000, VIEW_BRUSH::kNone, 0, 0},
        {"CreateOutstandingVListWnd", 65, 0, (768 - 46) - 313, 512, 768 - 46, 0x50000000, VIEW_BRUSH::kSolid,
         RGB(236, 231, 213), 0},  // 245 x 1.28 = 313.6
        {"CreatePrevTradesVListWnd", 64, 512, (768 - 46) - 313, 512, 768 - 46, 0x40000000, VIEW_BRUSH::kSolid,
         RGB(236, 231, 213), 0},
        {"CreateSecurityDescriptorWnd", 18, 0, 300, 1024, 62, 0x50000000, VIEW_BRUSH::kSolid, RGB(200, 100, 50), 0},
        {"CreateSnapQuote", 30, 0, 150, 1004, 16, 0x40000000, VIEW_BRUSH::kSolid, RGB(100, 150, 0), 0},
        {"CreateSpdOrderStatusWin", 41, 0, 150, 844, 150, 0x50000000, VIEW_BRUSH::kSolid, RGB(176, 178, 4), 0},
        {"CreateTradeWindow", 22, 0, 355, 1024, 93, 0x50000000, VIEW_BRUSH::kHollow, 0, 0},
    };
    for (const Case& c : cases) {
        // Adds the method name to each failure below, as the expectations themselves carry no
        // text.
        SCOPED_TRACE(c.method);
        const FACTORY_ENTRY* e = CAppFactory::FindEntry(c.method);
        // Ends the test before the null entry would be dereferenced.
        ASSERT_NE(e, nullptr);
        const ChildCreateContext ctx = CAppFactory::FillContext(*e, Screen1024());
        EXPECT_EQ(ctx.nWindowType, c.type);
        EXPECT_EQ(ctx.x, c.x);
        EXPECT_EQ(ctx.y, c.y);
        EXPECT_EQ(ctx.cx, c.cx);
        EXPECT_EQ(ctx.cy, c.cy);
        EXPECT_EQ(ctx.style, c.style);
        EXPECT_EQ(ctx.dwExStyle, 0u);
        EXPECT_EQ(ctx.brush.kind, c.brush);
        if (c.brush == VIEW_BRUSH::kSolid) {
            EXPECT_EQ(ctx.brush.colour, c.colour);
        }
        EXPECT_EQ(ctx.nThreadSlot, c.thread);
        // Filling the context only computes values; no frame exists at this point.
        EXPECT_EQ(ctx.hFrameWnd, nullptr);
    }
}

// Border bits depend on the platform flag. CreateMBP goes from 0x50000000 to 0x50040000, gaining
// WS_THICKFRAME, while CreateOptionChain gains WS_DLGFRAME. For CreateAssetWindow the bit is
// exchanged, not added: 0x40400000 becomes 0x40040000.
TEST(FactoryTable, OlderPlatformFramesGetTheirBorders) {
    FACTORY_METRICS m = Screen1024();
    m.newPlatform = false;
    EXPECT_EQ(CAppFactory::FillContext(*CAppFactory::FindEntry("CreateMBP"), m).style, 0x50040000u);
    EXPECT_EQ(CAppFactory::FillContext(*CAppFactory::FindEntry("CreateOptionChain"), m).style, 0x50400000u);
    EXPECT_EQ(CAppFactory::FillContext(*CAppFactory::FindEntry("CreateAssetWindow"), m).style, 0x40040000u);
    EXPECT_EQ(CAppFactory::FillContext(*CAppFactory::FindEntry("CreateOrderWindow"), m).style, 0x40040000u);
    // Fixed styles stay.
    EXPECT_EQ(CAppFactory::FillContext(*CAppFactory::FindEntry("CreateMarketWatch"), m).style, 0x50040000u);
    EXPECT_EQ(CAppFactory::FillContext(*CAppFactory::FindEntry("CreateReportWnd"), m).style, 0x40C00000u);
}

TEST(FactoryTable, FollowUpStepsOfTheHelperAndSpecialMethods) {
    struct Case {
        const char* method;
        // A set of flags compared as a whole, so an extra step fails the test just as a missing
        // one does.
        uint32_t after;
        int handlerKind;
        // Separate from the view's own thread: CreateMarketWatch has 0 in the geometry table but 5
        // here, because only its handler lives on a worker.
        int handlerThread;
    };
    const Case cases[] = {
        {"CreateIndexDBHandler", kAfterHide | kAfterUnlist, 0, 0},
        {"CreateInqDBHandler", kAfterHide | kAfterUnlist, 0, 0},
        {"CreateMktWatchDBHandler", kAfterHide | kAfterUnlist, 0, 0},
        {"CreateReportWnd", kAfterHide | kAfterUnlist, 0, 0},
        {"CreateMessageServer", kAfterHide | kAfterUnlist, 27, 3},
        {"CreateMBO", kAfterNone, 43, 3},
        {"CreateMarketWatch", kAfterSpecial, 24, 5},
        {"CreateFOTicker", kAfterLayout, 0, 0},
        {"CreateFullMessageWindow", kAfterLayout | kAfterHide | kAfterSpecial, 0, 0},
        {"CreateSecurityDescriptorWnd", kAfterNotFree | kAfterNoCaller, 0, 0},
        {"CreateMktBroadCastHelper", kAfterUnlist | kAfterFirstEntry | kAfterNoCaller, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const FACTORY_ENTRY* e = CAppFactory::FindEntry(c.method);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->after, c.after);
        EXPECT_EQ(e->handlerKind, c.handlerKind);
        EXPECT_EQ(e->handlerThread, c.handlerThread);
    }
}

TEST(FactoryTable, EveryMethodHasAKnownTypeWithATitle) {
    size_t n = 0;
    const FACTORY_ENTRY* entries = CAppFactory::Entries(&n);
    // Adding or removing a factory method means changing this count.
    EXPECT_EQ(n, 41u);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_GE(entries[i].type, 0);
        EXPECT_LT(entries[i].type, kWindowTypeCount);
        // rfind with position 0 looks only at the start of the text, so this fails just for titles
        // that begin with "Window ".
        EXPECT_EQ(CAppFactory::GetTypeTitle(entries[i].type).rfind("Window ", 0), std::string::npos)
            << entries[i].method;
        // Comparing addresses also proves the names unique: of two rows with one name, FindEntry
        // could return only one.
        EXPECT_EQ(CAppFactory::FindEntry(entries[i].method), &entries[i]);
    }
    EXPECT_EQ(CAppFactory::FindEntry("CreateNothing"), nullptr);
}

TEST(FactoryTable, ATypeIsAvailableOnlyOnceEveryClassOfItIsRegistered) {
    EXPECT_FALSE(CAppFactory::IsAvailable(WT_MBP));
    EXPECT_FALSE(CAppFactory::IsAvailable(WT_INDEX_GRAPH));  // no method at all
    // The maker returns null, which is enough here: availability depends on the class name being
    // registered, and nothing is created.
    CAppFactory::RegisterViewClass("CMBP", [] { return static_cast<CMDIChildView*>(nullptr); });
    EXPECT_TRUE(CAppFactory::IsAvailable(WT_MBP));
    // Type 6 has two classes.
    CAppFactory::RegisterViewClass("CAssetWindow", [] { return static_cast<CMDIChildView*>(nullptr); });
    // One of the two classes is not enough.
    EXPECT_FALSE(CAppFactory::IsAvailable(WT_INDEX_WINDOW));
    CAppFactory::RegisterViewClass("CIndexWindow", [] { return static_cast<CMDIChildView*>(nullptr); });
    EXPECT_TRUE(CAppFactory::IsAvailable(WT_INDEX_WINDOW));
    // Without this the names would stay registered for later tests in the same process, and types
    // they expect to be missing would count as available.
    for (const char* name : {"CMBP", "CAssetWindow", "CIndexWindow"}) CAppFactory::UnregisterClass(name);
    EXPECT_FALSE(CAppFactory::IsAvailable(WT_MBP));
    EXPECT_EQ(CAppFactory::UnavailableText(WT_MBP),
              "The Market By Price window is not available in this version of ZORT-CO.");
}

}  // namespace
