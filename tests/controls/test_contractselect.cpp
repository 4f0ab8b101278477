// The contract-selection dialog and page bases against masters loaded from the exchange's files:
// the instrument list, the fields that each choice opens and closes, the symbol completion and
// the expiry calendar over the session's lists, the typing rules of the strike and expiry
// fields, and the taking over of a selected contract.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/calctrldlg.h"
#include "controls/dialogtemplate.h"
#include "controls/proppagetemplate.h"
#include "ldb/masterkeys.h"
#include "ldb/uploadldb.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "testhost/masterfiles.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"

using namespace controls;

namespace {

// One layout serves both hosts: the caller passes a popup style for the dialog and WS_CHILD for
// the property page. The controls are found by their IDC_CS ids, so a control left out here would
// be missing from both.
DialogTemplate ContractTemplate(DWORD style) {
    DialogTemplate t;
    t.caption = "Contract";
    t.style = style;
    t.cx = 400;
    t.cy = 60;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER;
    // CBS_DROPDOWNLIST lets the user pick from the list but not type, so the tests drive these
    // fields by selection.
    const DWORD combo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
    t.controls = {
        {"ComboBox", IDC_CS_MARKET_TYPE, "", combo, 2, 2, 50, 80},
        {"ComboBox", IDC_CS_INSTRUMENT, "", combo, 54, 2, 50, 80},
        {"Edit", IDC_CS_SYMBOL, "", edit, 106, 2, 50, 12},
        {"Edit", IDC_CS_SERIES, "", edit, 158, 2, 20, 12},
        {"Edit", IDC_CS_EXPIRY, "", edit, 180, 2, 50, 12},
        {"Edit", IDC_CS_STRIKE, "", edit, 232, 2, 50, 12},
        {"ComboBox", IDC_CS_OPTION_TYPE, "", combo, 284, 2, 30, 80},
        {"Edit", IDC_CS_TEXT, "", edit, 2, 30, 100, 12},
    };
    return t;
}

// A dialog as the derived contract dialogs set it up.
class ContractDialog : public CDialogTemplate {
public:
    // The base gets only a pointer to the template, so the caller keeps the template alive as long
    // as the dialog. Completion is switched on before the window exists; it is what turns a typed
    // "b" into "BETA".
    explicit ContractDialog(const DialogTemplate* t) : CDialogTemplate(t, nullptr) {
        m_SymbolEdit.EnableAutoComplete(TRUE);
    }
    // The base call comes first because the fillers need the controls to exist. The instrument
    // list is filled before EnableContractFields, which opens fields to match the selected
    // instrument; with "ALL" at the top, all five start closed.
    BOOL OnInitDialog() override {
        CDialogTemplate::OnInitDialog();
        // Bit 0x2 is the one that yields the "NORMAL" entry; the mask 0x1 | 0x4 leaves the list
        // empty.
        FillMarketTypeCombo(0, 0x2);
        FillInstrumentCombo(CSF_ALL | CSF_CASH | CSF_FUTURES | CSF_OPTIONS);
        EnableContractFields();
        FillOptionTypeCombo(CSF_ALL);
        LimitContractFields();
        return TRUE;
    }
};

class ContractPage : public CPropPageTemplate {
public:
    explicit ContractPage(const DialogTemplate* t) : CPropPageTemplate(t, 0) {}
    BOOL OnInitDialog() override {
        CPropPageTemplate::OnInitDialog();
        FillMarketTypeCombo(0);
        // The page's filler ignores CSF_ALL and CSF_EQUITY_ONLY, so this call lists only FUTIDX
        // and OPTIDX. FillInstrumentComboEx honours both flags.
        FillInstrumentCombo(CSF_ALL | CSF_EQUITY_ONLY | CSF_FUTURES | CSF_OPTIONS);
        EnableContractFields();
        FillOptionTypeCombo(0);
        LimitContractFields();
        return TRUE;
    }
};

struct Instrument {
    const char* name;
    int16_t code;
};
// The codes are what GetSelectedInstrumentType returns for an entry. The combo lists the names
// alphabetically, so FUTIDX comes before INDEX there, unlike here.
const Instrument kInstruments[] = {{"EQUITY", 1}, {"INDEX", 10}, {"FUTIDX", 201}, {"OPTIDX", 1001}};

class ContractSelectionTest : public LocalDatabaseFixture {
protected:
    // Each step feeds the next: the files must be written before the upload reads them, and the
    // records must be in the database before the session's lists are built. A failed assertion
    // here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        resources::Install();
        gApp.m_nMarket = 1;
        m_market = testhost::GenerateMarket(m_spec);
        ASSERT_TRUE(testhost::WriteMasterFiles(CUtility::ToLocalPath("C:\\"), m_market, m_spec));
        {
            CUploadLDB upload(1);
            ASSERT_EQ(upload.UploadContractFile(), 1);
            ASSERT_EQ(upload.UploadSpreadContractFile(), 1);
        }
        // The instruments come with the logon download.
        for (const Instrument& i : kInstruments) {
            ldb_instrument_download d{};
            // The record starts zeroed, so fields not set here are zero. Both code fields carry
            // the same value.
            d.iCode = d.iCode2 = i.code;
            std::snprintf(d.cName, sizeof d.cName, "%s", i.name);
            ASSERT_EQ(db->WriteInstrumentRecord(&d), LDB_OK);
        }
        std::map<std::string, std::string> lower, upper;
        // 1001 is the OPTIDX code. The two maps only receive results and are dropped when SetUp
        // ends.
        ASSERT_EQ(db->LoadSymbolMapsAndExpiries(lower, upper, 1001), LDB_OK);
        ASSERT_EQ(gApp.BuildSecurityLists(), 1);
        // Guards the calendar test, which steps from the first expiry to the third and compares
        // dates worked out from the spec.
        ASSERT_EQ(gApp.m_ExpiryDates.size(), static_cast<size_t>(m_spec.expiries));
        m_template = ContractTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE);
    }
    void TearDown() override {
        // The dialog goes before the base fixture takes its part down. If SetUp stopped early the
        // pointer is still null, and reset does nothing.
        m_dialog.reset();
        LocalDatabaseFixture::TearDown();
    }

    // Replaces any earlier dialog, so a returned reference holds until the next call or TearDown.
    // The check is an EXPECT because the ASSERT macros work only in functions that return void.
    // The overload that takes a window creates nothing; it reports which fields are open.
    ContractDialog& Open() {
        m_dialog = std::make_unique<ContractDialog>(&m_template);
        EXPECT_TRUE(m_dialog->CreateIndirect(&m_template, nullptr));
        return *m_dialog;
    }
    // The id must name a combo box of the host, since the result of the cast is dereferenced at
    // once.
    CComboBox& Combo(CWidgetWnd& dlg, int id) { return *dynamic_cast<CComboBox*>(dlg.GetDlgItem(id)); }
    // Returns the entries in list order, so comparisons with it check the sorting as well as the
    // content.
    std::vector<std::string> Entries(CWidgetWnd& dlg, int id) {
        std::vector<std::string> out;
        CComboBox& c = Combo(dlg, id);
        for (int i = 0; i < c.GetCount(); ++i) {
            std::string t;
            c.GetLBText(i, t);
            out.push_back(t);
        }
        return out;
    }
    // The user picks an instrument.
    void Choose(CWidgetWnd& dlg, const char* instrument) {
        CComboBox& c = Combo(dlg, IDC_CS_INSTRUMENT);
        const int i = c.FindStringExact(-1, instrument);
        ASSERT_GE(i, 0) << instrument;
        ASSERT_EQ(c.SetCurSel(i), i);
        // SetCurSel does not notify the parent, so the message a user's choice would cause is sent
        // by hand. SendMessage returns after the handler has run, so the fields can be read
        // straight away.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CS_INSTRUMENT, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(c.GetSafeHwnd()));
    }
    // Which of symbol, series, expiry, strike and option type are open.
    std::string Open(CWidgetWnd& dlg) {
        std::string out;
        // The order of the ids fixes the order of the digits: "10100" means symbol and expiry are
        // open, "10111" means everything but the series.
        for (int id : {IDC_CS_SYMBOL, IDC_CS_SERIES, IDC_CS_EXPIRY, IDC_CS_STRIKE, IDC_CS_OPTION_TYPE})
            out += dlg.GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
        return out;
    }
    // Sends real key events, so completion and typing rules run as they do for a user, which
    // setting the text would not ensure. The field must be open to take the focus and the keys.
    static void TypeInto(CWidgetWnd& w, const std::string& text) {
        w.SetFocus();
        QTest::keyClicks(w.GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    // Expiries lie 30 days apart, so k = 2 gives the first expiry plus 5,184,000 seconds. The null
    // argument leaves out the time text.
    std::string ExpiryText(int k) const {
        char text[16] = {};
        CUtility::FormatDateTime(m_spec.firstExpiry + 30 * 86400 * k, text, nullptr);
        return text;
    }

    testhost::MarketSpec m_spec;
    testhost::GeneratedMarket m_market;
    // Declared before m_dialog, which holds a pointer to it, so it is also destroyed after it.
    DialogTemplate m_template;
    std::unique_ptr<ContractDialog> m_dialog;
};

TEST_F(ContractSelectionTest, TheInstrumentListComesFromTheMastersByTheFillFlags) {
    ContractDialog& dlg = Open();
    EXPECT_EQ(Entries(dlg, IDC_CS_MARKET_TYPE), std::vector<std::string>{"NORMAL"});
    // The flags combine: CSF_CASH alone gives EQUITY and INDEX, while adding CSF_EQUITY_ONLY
    // leaves EQUITY. CSF_BLANK_ALL turns the "ALL" entry into an empty text. The first entry is
    // selected unless CSF_NO_SELECTION is set, which gives -1.
    const struct {
        UINT flags;
        std::vector<std::string> entries;
        int selection;
    } cases[] = {
        {CSF_ALL | CSF_CASH | CSF_FUTURES | CSF_OPTIONS, {"ALL", "EQUITY", "FUTIDX", "INDEX", "OPTIDX"}, 0},
        {CSF_EQUITY_ONLY | CSF_FUTURES, {"EQUITY", "FUTIDX"}, 0},
        {CSF_EQUITY_ONLY | CSF_CASH, {"EQUITY"}, 0},
        {CSF_ALL | CSF_BLANK_ALL | CSF_OPTIONS, {"", "OPTIDX"}, 0},
        {CSF_CASH | CSF_NO_SELECTION, {"EQUITY", "INDEX"}, -1},
    };
    for (const auto& c : cases) {
        // All cases run on the same dialog, so this also shows that a refill replaces the old
        // entries and does not add to them.
        dlg.FillInstrumentCombo(c.flags);
        EXPECT_EQ(Entries(dlg, IDC_CS_INSTRUMENT), c.entries) << c.flags;
        EXPECT_EQ(Combo(dlg, IDC_CS_INSTRUMENT).GetCurSel(), c.selection) << c.flags;
    }
    // Each entry carries its type code; nothing selected reads -1.
    dlg.FillInstrumentCombo(CSF_ALL | CSF_CASH | CSF_FUTURES | CSF_OPTIONS);
    // In the combo's alphabetical order: ALL, EQUITY, FUTIDX, INDEX, OPTIDX. "ALL" reads as 0,
    // which is different from the -1 for no selection.
    const int expected[] = {0, 1, 201, 10, 1001};
    for (int i = 0; i < 5; ++i) {
        Combo(dlg, IDC_CS_INSTRUMENT).SetCurSel(i);
        EXPECT_EQ(dlg.GetSelectedInstrumentType(), expected[i]);
    }
    Combo(dlg, IDC_CS_INSTRUMENT).SetCurSel(-1);
    EXPECT_EQ(dlg.GetSelectedInstrumentType(), -1);
    // A market type that is not the normal market adds nothing.
    dlg.FillMarketTypeCombo(0, 0x1 | 0x4);
    EXPECT_TRUE(Entries(dlg, IDC_CS_MARKET_TYPE).empty());
}

// The steps share one dialog and build on each other: text typed under one instrument is there so
// that the next choice can be seen to clear it.
TEST_F(ContractSelectionTest, EachChoiceNarrowsTheFieldsAndTheListsFollowTheMasters) {
    ContractDialog& dlg = Open();
    // "ALL" is selected first: every field is closed.
    EXPECT_EQ(Open(dlg), "00000");

    // A cash instrument: symbol and series, symbols from the underlyings.
    Choose(dlg, "EQUITY");
    EXPECT_EQ(Open(dlg), "11000");
    EXPECT_TRUE(Entries(dlg, IDC_CS_OPTION_TYPE).empty());
    TypeInto(*dlg.GetDlgItem(IDC_CS_SYMBOL), "b");
    EXPECT_EQ(dlg.m_SymbolEdit.GetWindowTextString(), "BETA");
    TypeInto(*dlg.GetDlgItem(IDC_CS_SERIES), "EQ");

    // A future: symbol and expiry; what was typed goes.
    Choose(dlg, "FUTIDX");
    EXPECT_EQ(Open(dlg), "10100");
    EXPECT_EQ(dlg.m_SymbolEdit.GetWindowTextString(), "");
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_SERIES), "");
    TypeInto(*dlg.GetDlgItem(IDC_CS_SYMBOL), "a");
    EXPECT_EQ(dlg.m_SymbolEdit.GetWindowTextString(), "ALPHA");
    // The expiry's calendar offers the masters' expiry dates.
    const bool looked = modaltest::WithModalDialog<CCalCtrlDlg>(
        [&] {
            // The Down key opens the calendar modally, so the second function does its work while
            // this key press is still being handled.
            dlg.m_ExpiryEdit.SetFocus();
            QTest::keyClick(dlg.m_ExpiryEdit.GetSafeWidget(), Qt::Key_Down);
        },
        [&](CCalCtrlDlg& cal) {
            // The field already shows the first expiry when the calendar opens, before any date is
            // picked.
            EXPECT_EQ(dlg.m_ExpiryEdit.GetWindowTextString(), ExpiryText(0));
            QWidget* days = cal.GetDlgItem(resources::IDC_CALENDAR)->GetSafeWidget()->findChild<QAbstractItemView*>();
            ASSERT_NE(days, nullptr);
            // Right moves from one offered date to the next, not from day to day: two presses
            // reach the third expiry, 60 days on. Tab then ends the calendar with that date in the
            // field.
            QTest::keyClick(days, Qt::Key_Right);
            QTest::keyClick(days, Qt::Key_Right);
            QTest::keyClick(days, Qt::Key_Tab);
        });
    EXPECT_TRUE(looked);
    EXPECT_EQ(dlg.m_ExpiryEdit.GetWindowTextString(), ExpiryText(2));

    // An option: strike and option type open too, the option types with "ALL" chosen.
    Choose(dlg, "OPTIDX");
    EXPECT_EQ(Open(dlg), "10111");
    // The expiry is cleared even though it is open for futures and options alike; a change of
    // instrument keeps no earlier entry.
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_EXPIRY), "");
    EXPECT_EQ(Entries(dlg, IDC_CS_OPTION_TYPE), (std::vector<std::string>{"ALL", "CA", "CE", "PA", "PE"}));
    EXPECT_EQ(Combo(dlg, IDC_CS_OPTION_TYPE).GetCurSel(), 0);
    TypeInto(*dlg.GetDlgItem(IDC_CS_STRIKE), "1000.50");
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_STRIKE), "1000.50");

    // Back to "ALL": everything closes again.
    Choose(dlg, "ALL");
    EXPECT_EQ(Open(dlg), "00000");
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_STRIKE), "");

    // A market-type change refills the futures and opens their fields.
    Combo(dlg, IDC_CS_MARKET_TYPE).SetCurSel(0);
    // No instrument message is sent here. The market-type handler itself refills the list, this
    // time without "ALL", and opens the fields for the future now at the top.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CS_MARKET_TYPE, CBN_SELCHANGE), 0);
    EXPECT_EQ(Entries(dlg, IDC_CS_INSTRUMENT), std::vector<std::string>{"FUTIDX"});
    EXPECT_EQ(Open(dlg), "10100");
}

// One row is typed into both hosts, with a result for each, because their rules differ in two of
// the cases.
struct TypingCase {
    const char* preset;  // text already there, the caret at its end unless at is set
    int at;              // -1: the end
    const char* typed;
    const char* dialogText;
    const char* pageText;
};

TEST_F(ContractSelectionTest, TheStrikeFieldTakesDigitsOnePointALeadingMinusAndTwoDecimals) {
    ContractDialog& dlg = Open();
    // The page outlives its sheet.
    DialogTemplate pageTemplate = ContractTemplate(WS_CHILD);
    ContractPage page(&pageTemplate);
    auto sheet = std::make_unique<CPropertySheet>("Contract");
    sheet->AddPage(&page);
    ASSERT_TRUE(sheet->Create());
    // Only an option opens the strike, so both hosts need OPTIDX before anything can be typed
    // there.
    for (CWidgetWnd* host : {static_cast<CWidgetWnd*>(&dlg), static_cast<CWidgetWnd*>(&page)}) {
        Choose(*host, "OPTIDX");
        ASSERT_TRUE(host->GetDlgItem(IDC_CS_STRIKE)->IsWindowEnabled());
    }
    // Seven digits may stand before the point. The dialog does not count the minus, so "-12345678"
    // stops at "-1234567"; the page does count it and stops at "-123456". A refused key does not
    // end the input: in "1.2.3" the second point is dropped and the 3 still becomes the second
    // decimal.
    const TypingCase cases[] = {
        {"", -1, "1234.567", "1234.56", "1234.56"},
        {"1234.6", 4, "5", "1234.6", "12345.6"},  // the fifth place before a point further right
        {"", -1, "12345678", "1234567", "1234567"},
        {"", -1, "-12345678", "-1234567", "-123456"},
        {"", -1, "1234567.12", "1234567.12", "1234567.12"},
        {"", -1, "1.2.3", "1.23", "1.23"},
        {"", -1, "12-3a", "123", "123"},
        {"", -1, "-.5", "-.5", "-.5"},
    };
    for (const TypingCase& c : cases) {
        for (CWidgetWnd* host : {static_cast<CWidgetWnd*>(&dlg), static_cast<CWidgetWnd*>(&page)}) {
            auto* strike = dynamic_cast<CEdit*>(host->GetDlgItem(IDC_CS_STRIKE));
            strike->SetWindowText(c.preset);
            strike->SetFocus();
            // A position of -1 becomes the length of the preset. With "1234.6" and 4 the caret
            // stands just before the point, where the dialog refuses a fifth digit and the page
            // takes it.
            const int at = c.at < 0 ? static_cast<int>(std::strlen(c.preset)) : c.at;
            strike->SetSel(at, at);
            QTest::keyClicks(strike->GetSafeWidget(), c.typed);
            platform::PumpMessages();
            EXPECT_EQ(strike->GetWindowTextString(), host == &dlg ? c.dialogText : c.pageText)
                << c.preset << " + " << c.typed << (host == &dlg ? " (dialog)" : " (page)");
        }
    }
    sheet->DestroyWindow();
}

TEST_F(ContractSelectionTest, TheExpiryFieldKeepsItsShapeWhateverReachesIt) {
    ContractDialog& dlg = Open();
    Choose(dlg, "FUTIDX");
    CGEdit& expiry = dlg.m_ExpiryEdit;
    expiry.SetFocus();
    // The shape is two digits, three letters and four digits, nine characters in all. In each case
    // only the last character can break it, and only that one is removed: "05JAN20245" has ten and
    // loses the 5.
    const struct {
        const char* text;  // as it stands after a change, the caret at its end
        const char* kept;
    } cases[] = {
        {"0A", "0"},           {"05J4", "05J"},      {"05JA4", "05JA"},           {"05JAN2", "05JAN2"},
        {"05JANX", "05JAN"},   {"05JAN202X", "05JAN202"}, {"05JAN20245", "05JAN2024"},
    };
    for (const auto& c : cases) {
        expiry.SetWindowText(c.text);
        const int end = static_cast<int>(std::strlen(c.text));
        expiry.SetSel(end, end);
        // The text was set directly, past any check on single keys, so this sends the update
        // notice by hand to run the check on the whole text.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CS_EXPIRY, EN_UPDATE), 0);
        EXPECT_EQ(expiry.GetWindowTextString(), c.kept) << c.text;
    }
}

TEST_F(ContractSelectionTest, TheSelectedContractIsTakenOverOnlyForDerivativesOfTheNormalMarket) {
    ContractDialog& dlg = Open();
    // Puts a record into the session's shared utility object, where FillFromSelectedContract finds
    // it. Symbol, expiry and strike stay the same, so a differing outcome comes from the market
    // letter, the instrument or the option chain flag.
    auto select = [](const char* letter, const char* instrument, const char* option) {
        CONTRACT_SELECTION rec{};
        std::snprintf(rec.cMarketLetter, sizeof rec.cMarketLetter, "%s", letter);
        std::snprintf(rec.cInstrumentName, sizeof rec.cInstrumentName, "%s", instrument);
        std::snprintf(rec.cSymbol, sizeof rec.cSymbol, "%s", "GAMMA");
        std::snprintf(rec.cExpiryDate, sizeof rec.cExpiryDate, "%s", "25JAN2024");
        std::snprintf(rec.cStrikePrice, sizeof rec.cStrikePrice, "%s", "1050.00");
        std::snprintf(rec.cOptionType, sizeof rec.cOptionType, "%s", option);
        gApp.m_Utility.SetSelectedContract(rec);
    };
    for (const char* letter : {"S", "C"}) {
        select(letter, "OPTIDX", "PE");
        EXPECT_EQ(dlg.FillFromSelectedContract(), 0) << letter;
        // 0 is the code of "ALL", selected since the dialog opened: a refused contract leaves the
        // choice as it was.
        EXPECT_EQ(dlg.GetSelectedInstrumentType(), 0);
    }
    // The letter "N" is accepted further down, so here it is the cash instrument that causes the
    // refusal.
    select("N", "EQUITY", "XX");
    EXPECT_EQ(dlg.FillFromSelectedContract(), 0);
    EXPECT_EQ(dlg.GetSelectedInstrumentType(), 0);
    // The option chain as the source, with no option chain to ask.
    select("N", "OPTIDX", "PE");
    gApp.SetOptionChainActive(1);
    EXPECT_EQ(dlg.FillFromSelectedContract(), 0);
    // The flag belongs to the shared session object, so it is put back. The same record is then
    // accepted, which shows that the flag alone had blocked it.
    gApp.SetOptionChainActive(0);

    EXPECT_EQ(dlg.FillFromSelectedContract(), 1);
    EXPECT_EQ(dlg.GetSelectedInstrumentType(), 1001);
    // Taking over the contract also opens the option's fields, with no selection message sent by
    // the test.
    EXPECT_EQ(Open(dlg), "10111");
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_SYMBOL), "GAMMA");
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_EXPIRY), "25JAN2024");
    EXPECT_EQ(dlg.GetUpperText(IDC_CS_STRIKE), "1050.00");
    std::string option;
    Combo(dlg, IDC_CS_OPTION_TYPE).GetWindowText(option);
    EXPECT_EQ(option, "PE");
}

TEST_F(ContractSelectionTest, ThePageReadsMinusOneForClosedFieldsAndGivesExpirySeconds) {
    // The page outlives its sheet.
    DialogTemplate pageTemplate = ContractTemplate(WS_CHILD);
    ContractPage page(&pageTemplate);
    auto sheet = std::make_unique<CPropertySheet>("Contract");
    sheet->AddPage(&page);
    ASSERT_TRUE(sheet->Create());
    // No "ALL" and no equity rule in the page's own filler; "Normal" as its market type.
    EXPECT_EQ(Entries(page, IDC_CS_INSTRUMENT), (std::vector<std::string>{"FUTIDX", "OPTIDX"}));
    EXPECT_EQ(Entries(page, IDC_CS_MARKET_TYPE), std::vector<std::string>{"Normal"});
    page.FillInstrumentComboEx(CSF_ALL | CSF_EQUITY_ONLY | CSF_FUTURES);
    EXPECT_EQ(Entries(page, IDC_CS_INSTRUMENT), (std::vector<std::string>{"ALL", "EQUITY", "FUTIDX"}));

    // The fill before this one left out OPTIDX, so the list is filled again with both derivatives
    // for the choices that follow.
    page.FillInstrumentCombo(CSF_FUTURES | CSF_OPTIONS);
    Choose(page, "OPTIDX");
    EXPECT_EQ(Entries(page, IDC_CS_OPTION_TYPE), (std::vector<std::string>{"ALL", "CA", "CE", "PA", "PE"}));
    Choose(page, "FUTIDX");
    // Choosing the future closes the strike. The page reads a closed field as "-1", where the
    // dialog gives an empty text.
    EXPECT_EQ(page.GetUpperText(IDC_CS_STRIKE), "-1");
    EXPECT_EQ(page.GetUpperText(4711), "-1");
    EXPECT_EQ(page.GetDateSeconds(IDC_CS_STRIKE), -1);
    EXPECT_EQ(page.GetDateSeconds(IDC_CS_EXPIRY), -1);  // empty
    // Set in lower case on purpose: the date must come out the same as for "05JAN2024".
    page.GetDlgItem(IDC_CS_EXPIRY)->SetWindowText("05jan2024");
    EXPECT_EQ(page.GetDateSeconds(IDC_CS_EXPIRY), CUtility::ExpiryTextToSeconds("05JAN2024"));
    // With a future chosen the option type has no selection at all, unlike under an option, where
    // "ALL" stands at index 0.
    EXPECT_EQ(Combo(page, IDC_CS_OPTION_TYPE).GetCurSel(), -1);
    sheet->DestroyWindow();
}

}  // namespace
