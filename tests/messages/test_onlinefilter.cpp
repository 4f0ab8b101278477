// The online message filters: their start without settings, the dialog's apply that makes the
// other filter the complement, the stored strings with their check, and the save at log-off
// through the message server view.
#include <QApplication>
#include <QTimer>

#include <functional>

#include "ldb/rdmdb.h"
#include "net/message.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "tests/messages/messages_fixture.h"

using namespace messagestest;

namespace {

// Stored messages of market 1 that carry a category of their own.
class CStoredCategories : public CRDMDB {
public:
    int ReadMsgCategories(std::map<std::string, int>& numbers, int16_t code, int16_t market,
                          std::vector<std::string>& categories) override {
        asked.emplace_back(code, market);
        if (market != 1) return -1;
        for (const char* c : {"ORD", "", "XYZ"}) {
            if (numbers.emplace(c, static_cast<int>(numbers.size())).second) categories.push_back(c);
        }
        return 0;
    }
    std::vector<std::pair<int16_t, int16_t>> asked;
};

class OnlineFilterTest : public MessagesFixture {
protected:
    void SetUp() override {
        MessagesFixture::SetUp();
        CAppRegistry registry;
        registry.WriteUserValue("Menu", "1", 1);  // the user's key exists after the first logon
    }
    static MESSAGE_AREA_RECORD Record(const char* category) {
        MESSAGE_AREA_RECORD rec{};
        SetCategory(&rec, category);
        return rec;
    }
    static bool Passes(COnLineFilter* filter, const char* category, int market = 1) {
        return filter->IsCategoryEnabled(Record(category), market);
    }
    // Opens the filter's dialog and acts on it from inside its loop.
    static INT_PTR WhileOpen(COnLineFilter* filter, const std::function<void(COnLineFilter&)>& act) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!filter->IsWindowVisible()) return;
            poll.stop();
            act(*filter);
            if (filter->IsWindowVisible()) filter->EndDialog(IDCANCEL);
        });
        poll.start();
        return filter->DoModal();
    }
    static CListBox* List(COnLineFilter& dlg) {
        return dynamic_cast<CListBox*>(dlg.GetDlgItem(resources::IDC_FILTER_CODES));
    }
    static std::vector<std::string> Selected(COnLineFilter& dlg) {
        std::vector<std::string> out;
        CListBox* list = List(dlg);
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string text;
            list->GetText(i, text);
            if (list->GetSel(i) > 0) out.push_back(text);
        }
        return out;
    }
    static void Select(COnLineFilter& dlg, const std::string& text) {
        CListBox* list = List(dlg);
        list->SetSel(list->FindStringExact(-1, text), TRUE);
        dlg.OnCommand(MAKEWPARAM(resources::IDC_FILTER_CODES, LBN_SELCHANGE), 0);
    }
    static std::string Stored(const char* name) {
        CAppRegistry registry;
        std::string value = "<missing>";
        registry.ReadUserValue(name, value, 1);
        return value;
    }
};

}  // namespace

TEST_F(OnlineFilterTest, WithoutSettingsKindZeroShowsEverythingAndApplyingKindOneSetsItsComplement) {
    MakeMessageServer();
    COnLineFilter* all = Filter(0);
    COnLineFilter* chosen = Filter(1);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(Boxes().empty());
    for (const char* category : {"SYS", "ORD", "TRD", "TMD"}) {
        EXPECT_TRUE(Passes(all, category)) << category;
        EXPECT_FALSE(Passes(chosen, category)) << category;
    }
    // A category that is not in the table never passes; an empty one only when some category is on.
    EXPECT_FALSE(Passes(all, "XYZ"));
    EXPECT_TRUE(Passes(all, ""));
    EXPECT_FALSE(Passes(chosen, ""));

    const INT_PTR result = WhileOpen(chosen, [&](COnLineFilter& dlg) {
        EXPECT_EQ(dlg.GetWindowTextString(), "Online Filter 2");
        EXPECT_EQ(List(dlg)->GetCount(), 13);  // "ALL" and the twelve categories of "CO"
        EXPECT_TRUE(Selected(dlg).empty());
        // "SYS" cannot be selected in the kind-1 dialog.
        Select(dlg, "SYS");
        Select(dlg, "ORD");
        Select(dlg, "TRD");
        EXPECT_EQ(Selected(dlg), (std::vector<std::string>{"ORD", "TRD"}));
        dlg.OnCommand(MAKEWPARAM(resources::IDC_FILTER_APPLY, BN_CLICKED), 0);
        EXPECT_EQ(dlg.GetDlgItem(resources::IDC_FILTER_STATUS)->GetWindowTextString(), "");
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(Passes(chosen, "ORD"));
    EXPECT_TRUE(Passes(chosen, "TRD"));
    EXPECT_FALSE(Passes(chosen, "SYS"));
    EXPECT_FALSE(Passes(chosen, "OTH"));
    EXPECT_TRUE(Passes(chosen, ""));
    EXPECT_FALSE(Passes(all, "ORD"));
    EXPECT_TRUE(Passes(all, "SYS"));
    EXPECT_TRUE(Passes(all, "OTH"));
    // Applied, not saved.
    EXPECT_EQ(Stored("CO OnLine Filter1"), "");

    // The kind-0 dialog shows its complement, and "SYS" cannot be unselected there.
    WhileOpen(all, [&](COnLineFilter& dlg) {
        EXPECT_EQ(dlg.GetWindowTextString(), "Online Filter 1");
        const std::vector<std::string> selected = Selected(dlg);
        EXPECT_EQ(std::count(selected.begin(), selected.end(), "ORD"), 0);
        EXPECT_EQ(std::count(selected.begin(), selected.end(), "SYS"), 1);
        EXPECT_EQ(selected.size(), 10u);
        dlg.OnCommand(MAKEWPARAM(resources::IDC_FILTER_CLEAR_ALL, BN_CLICKED), 0);
        EXPECT_EQ(Selected(dlg), std::vector<std::string>{"SYS"});
    });
}

TEST_F(OnlineFilterTest, SaveWritesAllFourStringsAndTheNextLogonRestoresTheStoredPositions) {
    MakeMessageServer();
    WhileOpen(Filter(1), [&](COnLineFilter& dlg) {
        Select(dlg, "MAR");
        dlg.OnCommand(MAKEWPARAM(resources::IDC_FILTER_SAVE, BN_CLICKED), 0);
    });
    const std::string co1 = Stored("CO OnLine Filter1");
    const std::string co0 = Stored("CO OnLine Filter0");
    ASSERT_EQ(co1.size(), 100u);
    ASSERT_EQ(co0.size(), 100u);
    EXPECT_EQ(co1.substr(0, 12), "000000000010");  // "MAR" is position 10
    EXPECT_EQ(co0.substr(0, 12), "111111111101");
    EXPECT_EQ(Stored("CM OnLine Filter0"), std::string(100, '1'));
    EXPECT_EQ(Stored("CM OnLine Filter1"), std::string(100, '0'));

    // The log-off saves through the message server view, with the market being saved.
    Filter(1)->SetFlag(1, Filter(1)->FindCategory(1, "ORD"), 1);
    CAppRegistry().SaveUserSettings(1, 1);
    EXPECT_EQ(Stored("CO OnLine Filter1").substr(0, 12), "010000000010");

    // A new logon reads them back.
    server->GetFrame()->DestroyWindow();
    Settle();
    MakeMessageServer();
    EXPECT_TRUE(Passes(Filter(1), "MAR"));
    EXPECT_TRUE(Passes(Filter(1), "ORD"));
    EXPECT_FALSE(Passes(Filter(1), "TRD"));
    EXPECT_TRUE(Passes(Filter(0), "TRD"));
    EXPECT_TRUE(Passes(Filter(0), "SYS"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(OnlineFilterTest, ATamperedStringIsReportedOnceAndItsMarketStartsWithEverythingOff) {
    struct Case {
        const char* name;
        std::string value;
    };
    std::string badDigit = std::string(100, '1');
    badDigit[5] = '2';
    std::string lateDigit = std::string(100, '1');
    lateDigit[12] = '2';  // beyond the twelve positions read for "CO"
    const Case cases[] = {{"99 characters", std::string(99, '1')}, {"a 2 among the first twelve", badDigit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAppRegistry().WriteUserValue("CO OnLine Filter1", c.value.c_str(), 1);
        platform::ClearMessageBoxRecords();
        COnLineFilter filter(1);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Registry Filter String Is Tampered . Initialising The String "});
        EXPECT_FALSE(Passes(&filter, "ORD"));
        EXPECT_TRUE(filter.GetNoCategory(1));
    }
    CAppRegistry().WriteUserValue("CO OnLine Filter1", lateDigit.c_str(), 1);
    platform::ClearMessageBoxRecords();
    COnLineFilter filter(1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Passes(&filter, "ORD"));
    EXPECT_FALSE(Passes(&filter, "SYS"));  // forced off for kind 1
}

TEST_F(OnlineFilterTest, OpeningTheDialogAddsTheCategoriesOfStoredMessagesSwitchedOff) {
    auto* db = new CStoredCategories;
    gApp.m_pDB = db;
    MakeMessageServer();
    COnLineFilter* chosen = Filter(1);
    EXPECT_FALSE(Passes(chosen, "XYZ"));
    EXPECT_EQ(chosen->FindCategory(1, "XYZ"), -1);
    WhileOpen(chosen, [&](COnLineFilter& dlg) {
        // "ALL", the twelve categories and the new one; an empty category is not listed.
        EXPECT_EQ(List(dlg)->GetCount(), 14);
        EXPECT_TRUE(Selected(dlg).empty());
        Select(dlg, "XYZ");
        dlg.OnCommand(MAKEWPARAM(resources::IDC_FILTER_APPLY, BN_CLICKED), 0);
    });
    EXPECT_EQ(chosen->FindCategory(1, "XYZ"), 12);
    EXPECT_TRUE(Passes(chosen, "XYZ"));
    EXPECT_FALSE(Passes(Filter(0), "XYZ"));
    // The three codes of both markets were asked, in their order.
    ASSERT_EQ(db->asked.size(), 6u);
    EXPECT_EQ(db->asked[0], (std::pair<int16_t, int16_t>{6501, 0}));
    EXPECT_EQ(db->asked[4], (std::pair<int16_t, int16_t>{5295, 1}));
}
