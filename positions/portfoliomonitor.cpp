// The portfolio monitor dialog: its controls, the positions list and totals, the files and the
// scenario builder's list.
#include "positions/portfoliomonitor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QFont>
#include <QFontMetrics>
#include <QFrame>

#include "controls/gedit.h"
#include "controls/listcolumns.h"
#include "ldb/razevurodb.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "positions/netposition.h"
#include "positions/portfolioinputs.h"
#include "positions/portfolioparts.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

namespace {

// Runs the portfolio monitor: it loads positions through the builder by the filter on screen,
// lists them with totals, and lets checked rows be copied to a scenario list for what-if changes.
// A load clears both lists, then fills rows, row records and totals in that order; pages from the
// host append further rows later. The two lists share one token-to-position map for sorting, but a
// position row's item data points to an owned record while a scenario row's is the token itself.
// Much of the later work reads figures back from the cells, so column order and number format are
// part of the data path. Scenario visibility and sort directions outlive the dialog.
constexpr const char* kPmNoPositions = "No positions available to display.";
constexpr int kPmDialogFont = 6;
// Height in pixels that the window loses when the scenario builder is hidden and regains when it
// is shown.
constexpr int kPmScenarioShift = 220;
constexpr int kPmColumns = 25;
constexpr const char* kPmFileFilter = "Text Files (*.txt)|*.txt|Comma Separated Files (*.csv)|*.csv||";

struct PmColumn {
    const char* text;
    int format;
    int width;
};
// The index here is the column number in the positions list; the scenario list leaves out
// "Selection", so its columns are one lower. RowCells writes and ReadPositionRow reads in this
// same order, and sorting and copying use fixed column numbers, so a column cannot be inserted or
// moved here alone.
constexpr PmColumn kPmColumnTable[kPmColumns] = {
    {"Selection", LVCFMT_LEFT, 20},
    {"Inst Type", LVCFMT_LEFT, 60},
    {"Symbol", LVCFMT_LEFT, 70},
    {"Expiry", LVCFMT_LEFT, 70},
    {"Strike", LVCFMT_RIGHT, 55},
    {"Option Type", LVCFMT_LEFT, 30},
    {"Buy Qty", LVCFMT_RIGHT, 55},
    {"Buy Avg Price", LVCFMT_RIGHT, 55},
    {"Buy Value(In Lakhs)", LVCFMT_RIGHT, 55},
    {"Sell Qty", LVCFMT_RIGHT, 55},
    {"Sell Avg Price", LVCFMT_RIGHT, 55},
    {"Sell Value(In Lakhs)", LVCFMT_RIGHT, 55},
    {"Net Qty", LVCFMT_RIGHT, 55},
    {"Net Value(In Lakhs)", LVCFMT_RIGHT, 55},
    {"Mark To Market(In Lakhs)", LVCFMT_RIGHT, 55},
    {"Total Txn Cost(In Lakhs)", LVCFMT_RIGHT, 55},
    {"Profit/Loss(In Lakhs)", LVCFMT_RIGHT, 55},
    {"LTP", LVCFMT_RIGHT, 55},
    {"Implied Volatility", LVCFMT_RIGHT, 55},
    {"Delta", LVCFMT_RIGHT, 55},
    {"Gamma", LVCFMT_RIGHT, 55},
    {"Vega", LVCFMT_RIGHT, 55},
    {"Theta", LVCFMT_RIGHT, 55},
    {"Rho", LVCFMT_RIGHT, 55},
    {"Days to Expiry", LVCFMT_RIGHT, 55},
};

// One sort direction per column of each list for the program run: 1 ascending.
int gPmSortUp[2][kPmColumns];
// 1 while the scenario builder is shown, 0 while hidden. It is kept outside the dialog, so a
// toggle lasts into the next opening unless a stored setting replaces it.
int gPmScenarioShown = 1;
// Opens the charges settings from the dialog's button; while it is empty the button stays
// disabled.
std::function<void(CWidgetWnd*)> gPmChargesRunner;

// Passed by address through the list's sort to CompareRows. It lives on SortColumn's stack, which
// is enough because the sort finishes before that method returns.
struct PmSortContext {
    CPortfolioMonitorDlg* dialog;
    const std::map<int32_t, ST_NET_POS_DATA>* keys;
    bool scenario;
    int key;  // 0 instrument, 1 symbol, 2 expiry, 3 strike, 4 option type
    bool ascending;
};

std::string Printf(const char* format, double value) {
    char text[64] = {};
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Rupees in lakhs with two decimals, by the net position's rule: to the paisa, then halves away
// from zero on the integer (printf would round 123.455 down, its double lying just below).
std::string Lakhs(double rupees) {
    // Going through whole paise first makes the later rounding exact. Rs 12,345,500 is
    // 1,234,550,000 paise, or 12345.5 hundredths of a lakh; the half goes away from zero to 12346,
    // shown as 123.46.
    const int64_t paise = std::llround(rupees * 100.0);
    return Printf("%9.2f", static_cast<double>(CNetPositionFO::PaiseToLakhHundredths(paise)) / 100.0);
}

std::string Fixed(double value, const std::string& symbol) {
    std::string format;
    // The minimum width of 7 pads short numbers with leading blanks, so a strike read back from a
    // cell is trimmed before use.
    BuildFloatFormat(format, 7, gApp.m_Utility.GetSymbolPrecision(symbol), FALSE);
    return Printf(format.c_str(), value);
}

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is required: toupper is undefined for a negative char other
        // than EOF.
        const int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter sorts first: "AB" comes before
    // "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether a static's text has room in width pixels, inside its border.
bool TextFits(CWidgetWnd* w, int width) {
    // A control without a widget counts as not fitting, which keeps it hidden.
    const QWidget* q = w->GetSafeWidget();
    if (q == nullptr) return false;
    const auto* frame = qobject_cast<const QFrame*>(q);
    const int border = frame != nullptr ? 2 * frame->frameWidth() : 0;
    return QFontMetrics(q->font()).horizontalAdvance(QString::fromStdString(w->GetWindowTextString())) + border <= width;
}

// A static moved across to [left, right) at its own height, shown when on.
void PlaceAcross(CWidgetWnd* w, CWidgetWnd* parent, int left, int right, bool on) {
    // The window rectangle is in screen coordinates while MoveWindow takes the parent's client
    // coordinates, so it is converted before its top is reused. With on false the control keeps
    // its old place and is only hidden.
    RECT r{};
    w->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    if (on) w->MoveWindow(left, r.top, right - left, r.bottom - r.top);
    w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// The one place that knows how the two lists differ in item data: the token itself in the scenario
// list, a pointer to PM_ROW_DATA in the positions list. Passing the wrong flag would read a token
// as an address. A positions row with no record gives 0, meaning no token.
int32_t RowToken(LPARAM data, bool scenario) {
    if (scenario) return static_cast<int32_t>(data);
    const auto* row = reinterpret_cast<const PM_ROW_DATA*>(data);
    return row != nullptr ? row->token : 0;
}

}  // namespace

CPortfolioMonitorDlg::CPortfolioMonitorDlg(CWidgetWnd* parent) : CDialog(resources::IDD_PORTFOLIO_MONITOR, parent) {
    m_strUserFolder = CUtility::GetPath(pmparts::kMarket, 3);
}

CPortfolioMonitorDlg::~CPortfolioMonitorDlg() {
    // Unregisters only what OnInitDialog managed to register, and only while the session still
    // exists, since the dialog may be destroyed after it.
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_PORTFOLIO_MONITOR, this);
}

void CPortfolioMonitorDlg::Install() {
    // The dialog is modal and lives on the stack for the length of the command; the command
    // reports failure only when DoModal returns -1, not when the user cancels.
    VEVARORADEre::SetCommandTarget(ID_PORTFOLIO_MONITOR, [](CWnd*, int) {
        CPortfolioMonitorDlg dialog(nullptr);
        return dialog.DoModal() != -1;
    });
}

void CPortfolioMonitorDlg::SetChargesRunner(std::function<void(CWidgetWnd*)> run) { gPmChargesRunner = std::move(run); }

// Hands out a reference, so a caller can change the setting as well as read it; a change does not
// move any controls by itself.
int& CPortfolioMonitorDlg::ScenarioShown() { return gPmScenarioShown; }

void CPortfolioMonitorDlg::ResetRunSettings() {
    gPmScenarioShown = 1;
    // The directions start as zeros, which SortColumn takes as descending, so they must be set to
    // 1 once before the first sort for a first click to sort ascending.
    for (auto& list : gPmSortUp)
        for (int& up : list) up = 1;
}

// ---- small helpers ----

void CPortfolioMonitorDlg::SetStatus(const std::string& text) { SetDlgItemText(pmctl::kStatus, text); }

std::string CPortfolioMonitorDlg::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CPortfolioMonitorDlg::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CPortfolioMonitorDlg::Show(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void CPortfolioMonitorDlg::EnableSquareOffControls(bool enable) {
    for (int id : {pmctl::kGenerateFile, pmctl::kDay, pmctl::kIoc}) Enable(id, enable);
}

// ---- opening ----

BOOL CPortfolioMonitorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A function static keeps this to the first opening in a program run. Later openings find the
    // sort directions and the visibility as the previous dialog left them.
    static bool runStarted = false;
    if (!runStarted) {
        ResetRunSettings();
        runStarted = true;
    }
    m_positions.SubclassDlgItem(pmctl::kPositions, this);
    m_scenario.SubclassDlgItem(pmctl::kScenario, this);
    // Rows carry their own colours.
    m_positions.ModifyListFlags(1, 0);
    // The order matters: the lists need columns before rows, and the filter controls, rates and
    // combo choices must be filled before LoadAndShow, which reads them to decide what to load.
    InitListColumns();
    InitFields();
    FillCombos();
    AddParticipantChoice();
    InitDomesticRate();
    Enable(pmctl::kSetCharges, static_cast<bool>(gPmChargesRunner));
    LoadAndShow();
    if (CWidgetWnd* proCli = GetDlgItem(pmctl::kProCli)) proCli->SetFocus();
    // Remembers success so that the destructor unregisters only a window that was really
    // registered.
    if (SessionExists()) m_bRegistered = gApp.RegisterWindow(WT_PORTFOLIO_MONITOR, this) >= 0;
    std::string shown;
    CAppRegistry().ReadUserValue("ShowHideSB", shown, pmparts::kMarket);
    // A stored value wins over the one from this run; with nothing stored, the current value
    // stands. Any nonzero number counts as shown.
    if (!shown.empty()) gPmScenarioShown = std::atoi(shown.c_str()) != 0 ? 1 : 0;
    // The controls start out in the shown layout, so only the hidden state needs applying. Calling
    // this for the shown state would push the exit button and status line down and enlarge the
    // window by another 220 pixels.
    if (gPmScenarioShown == 0) ApplyScenarioBuilderVisibility();
    // FALSE tells the framework that focus was already placed, here on the first combo; TRUE would
    // let it move the focus to its own default control.
    return FALSE;
}

void CPortfolioMonitorDlg::InitListColumns() {
    m_positions.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    m_scenario.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // Widths follow the session's horizontal scale, or 1 when there is no session or no positive
    // factor. At a factor of 1.25 a width of 55 becomes 68, the fraction being cut.
    const float scale = SessionExists() && gApp.m_fXFactor > 0 ? gApp.m_fXFactor : 1.0f;
    for (int c = 0; c < kPmColumns; ++c) {
        const PmColumn& column = kPmColumnTable[c];
        const int width = static_cast<int>(static_cast<float>(column.width) * scale);
        controls::InsertFittedColumn(&m_positions, c, column.text, column.format, width);
        // The scenario list takes every column but the first, so table column c lands at c - 1
        // there and the list ends up with 24 columns.
        if (c > 0) controls::InsertFittedColumn(&m_scenario, c - 1, column.text, column.format, width);
    }
    CAppRegistry registry;
    std::string widths;
    registry.ReadUserValue("PMListColumns", widths, pmparts::kMarket);
    // Stored widths are applied after the columns exist, because restoring stops at the list's
    // current column count.
    if (!widths.empty()) RestoreColumnWidths(m_positions, widths);
    widths.clear();
    registry.ReadUserValue("SBListColumns", widths, pmparts::kMarket);
    if (!widths.empty()) RestoreColumnWidths(m_scenario, widths);
}

void CPortfolioMonitorDlg::RestoreColumnWidths(CListCtrl& list, const std::string& widths) {
    // Each number up to its ',' sets the next column; a tail without ',' is not a width.
    int column = 0;
    // For "20,60,70" the first two columns get 20 and 60, and 70 is ignored for lack of a closing
    // comma. Extra numbers beyond the last column are dropped, a negative one becomes 0, and a
    // piece that is not a number also gives 0.
    for (size_t start = 0, comma; (comma = widths.find(',', start)) != std::string::npos; start = comma + 1) {
        if (column >= list.GetColumnCount()) break;
        list.SetColumnWidth(column++, std::max(0, std::atoi(widths.substr(start, comma - start).c_str())));
    }
}

void CPortfolioMonitorDlg::InitFields() {
    for (int id : {pmctl::kTmCode, pmctl::kBranch, pmctl::kUser, pmctl::kAccount}) Enable(id, false);
    if (QFont* font = SessionExists() ? gApp.m_pFont[kPmDialogFont] : nullptr)
        for (int id : {pmctl::kProCli, pmctl::kAccount, pmctl::kSpotFuture, pmctl::kModel, pmctl::kTmCode, pmctl::kBranch,
                       pmctl::kUser, pmctl::kDomesticRate, pmctl::kForeignRate})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    for (auto [id, limit] : {std::pair{pmctl::kTmCode, 5}, std::pair{pmctl::kBranch, 3}, std::pair{pmctl::kUser, 5}})
        if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(id))) e->SetLimitText(limit);
    auto participant = std::make_unique<CGEdit>(GEM_ALNUM);
    // m_edits keeps the attached edits alive for as long as the dialog; one that fails to attach
    // is destroyed at the end of its scope and the plain control remains.
    if (participant->SubclassDlgItem(pmctl::kParticipant, this)) {
        participant->SetLimitText(12);
        m_edits.push_back(std::move(participant));
    }
    for (int id : {pmctl::kDomesticRate, pmctl::kForeignRate}) {
        auto rate = std::make_unique<CGEdit>(GEM_DECIMAL);
        if (!rate->SubclassDlgItem(static_cast<UINT>(id), this)) continue;
        rate->SetDecimalDigits(5, 2);
        m_edits.push_back(std::move(rate));
    }
    const CMarketSession& s = gApp.m_MarketSession[pmparts::kMarket];
    const std::string broker = s.GetShared().strBrokerId;
    // Only the first five characters of the broker id are shown, matching the limit set on the
    // field above. The min handles a shorter id.
    SetDlgItemText(pmctl::kTmCode, pmparts::Trim(broker.substr(0, std::min<size_t>(5, broker.size()))));
    SetDlgItemText(pmctl::kBranch, std::to_string(s.GetShared().nBranchNumber));
    SetDlgItemText(pmctl::kUser, std::to_string(s.m_nUserId.Load()));
    // Square-off starts disabled; LoadAndShow enables it once there are positions it may be used
    // for.
    EnableSquareOffControls(false);
    Enable(pmctl::kParticipant, false);
    Show(pmctl::kParticipant, false);
    if (auto* expiry = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kFutureExpiry))) {
        expiry->ResetContent();
        if (SessionExists())
            for (const std::string& date : gApp.m_LaterExpiryList) expiry->AddString(date);
        expiry->SetCurSel(-1);
    }
    CheckDlgButton(pmctl::kToday, BST_CHECKED);
    CheckDlgButton(pmctl::kDay, BST_CHECKED);
}

void CPortfolioMonitorDlg::FillCombos() {
    const CMarketSession& s = gApp.m_MarketSession[pmparts::kMarket];
    const int memberType = s.MemberType();
    const int userType = s.m_nUserType;
    if (auto* proCli = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kProCli))) {
        proCli->ResetContent();
        // For these managers the choice list is left empty here and nothing is selected.
        // AddParticipantChoice, which must run after this method, then fills it for the corporate
        // managers with a fourth choice added.
        const bool managerOnly = (memberType == 3 && (userType == kUserTypeCorpManager || userType == kUserTypeBranchManager)) ||
                                 (memberType == 4 && userType == kUserTypeCorpManager);
        if (!managerOnly) {
            for (const char* choice : {"ALL", "PROPRIETARY", "CLIENTS"}) proCli->AddString(choice);
            proCli->SetCurSel(0);
        }
    }
    if (auto* spot = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kSpotFuture))) {
        spot->ResetContent();
        spot->AddString("Spot");
        spot->AddString("Future");
        spot->SetCurSel(0);
    }
    Enable(pmctl::kFutureExpiry, false);
    if (auto* model = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kModel))) {
        model->ResetContent();
        // Other methods test the position in this list, not its text: index 0 selects Garman
        // Kohlhagen and index 1, the default, Black & Scholes. The order must stay as Model() and
        // ShowForeignRate() expect it. The same holds for "Spot" and "Future" above, where index 1
        // means a future.
        model->AddString("Garman Kohlhagen");
        model->AddString("Black & Scholes");
        model->SetCurSel(1);
    }
    if (auto* account = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kAccount))) {
        account->ResetContent();
        // This first entry is a prompt, not an account: BuildFilter treats it as no account
        // chosen. The client accounts follow only if the database could be read.
        account->AddString("ACCOUNT");
        std::vector<ldb_client_info> clients;
        if (gApp.m_pDB != nullptr && gApp.m_pDB->ReadAllClientInfo(clients) == 0)
            for (const ldb_client_info& c : clients) account->AddString(pmparts::Field(c.cAccountNumber, sizeof c.cAccountNumber));
        account->SetCurSel(-1);
        account->LimitText(10);
    }
}

void CPortfolioMonitorDlg::AddParticipantChoice() {
    const CMarketSession& s = gApp.m_MarketSession[pmparts::kMarket];
    if ((s.MemberType() != 3 && s.MemberType() != 4) || s.m_nUserType != kUserTypeCorpManager) return;
    if (auto* proCli = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kProCli))) {
        // Replaces what FillCombos put in. The first three choices keep their positions, so code
        // that tests the index works for users with either list.
        proCli->ResetContent();
        for (const char* choice : {"ALL", "PROPRIETARY", "CLIENTS", "PARTICIPANT"}) proCli->AddString(choice);
        proCli->SetCurSel(0);
    }
}

void CPortfolioMonitorDlg::InitDomesticRate() {
    if (gApp.m_pDB == nullptr) return;
    int32_t rate = 0;
    ldb_assetvolforintrate_info source{};
    // The rate comes from the '3' record when that is marked 'U', and otherwise from the asset
    // entry read with token -1. If neither can be read the rate stays 0.
    if (gApp.m_pDB->GetAssetVolIntRateFromDB('3', 0, &source) == 0 && source.cMarker == 'U') {
        rate = source.lValues[0];
    } else {
        ldb_asset_info exchange{};
        if (gApp.m_pDB->GetAssetInfoFromDB(-1, &exchange) == 0) rate = exchange.lDomesticRate;
    }
    // Rates are held in hundredths of a percent: 650 is shown as 6.50. A rate below 1 leaves the
    // field as it was, and DomesticRate reads a blank field as 0.
    if (rate >= 1) SetDlgItemText(pmctl::kDomesticRate, Printf("%7.2f", rate / 100.0));
}

// ---- the filter of the controls ----

ST_PM_FILTER CPortfolioMonitorDlg::BuildFilter() const {
    ST_PM_FILTER f{};
    // User and branch come from the disabled fields that InitFields filled from the session, so
    // the filter follows what the dialog shows.
    f.nUserId = std::atoi(Text(pmctl::kUser).c_str());
    f.nBranchId = std::atoi(Text(pmctl::kBranch).c_str());
    const auto* proCli = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kProCli));
    // The selection is the choice's index in the list, and -1 when the combo is missing.
    f.nSelection = proCli != nullptr ? proCli->GetCurSel() : -1;
    if (f.nSelection == kPmClients) {
        const std::string account = pmparts::Trim(Text(pmctl::kAccount));
        // A blank account or the "ACCOUNT" prompt leaves the field empty. Other text is cut to 10
        // characters, the length the combo accepts.
        if (!account.empty() && account != "ACCOUNT") pmparts::CopyText(f.cAccount, account.substr(0, 10));
    }
    if (f.nSelection == kPmParticipant) {
        const std::string participant = pmparts::Trim(Text(pmctl::kParticipant));
        if (!participant.empty()) pmparts::CopyText(f.cParticipant, participant.substr(0, 12));
        // The cumulative mark goes into the filter only for a participant. LoadAndShow reads the
        // same check box itself and hands it to the builder separately for the other choices.
        f.nCumulative = IsDlgButtonChecked(pmctl::kCumulative) == BST_CHECKED ? 1 : 0;
    }
    return f;
}

int16_t CPortfolioMonitorDlg::Model() const {
    const auto* model = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kModel));
    // Only index 0 gives Garman Kohlhagen; a missing combo or no selection falls back to Black &
    // Scholes.
    return model != nullptr && model->GetCurSel() == 0 ? kPmGarmanKohlhagen : kPmBlackScholes;
}

int32_t CPortfolioMonitorDlg::DomesticRate() const {
    const std::string text = pmparts::Trim(Text(pmctl::kDomesticRate));
    // Returns hundredths, the unit the rate was shown from: "6.50" gives 650, and a blank field
    // gives 0.
    return text.empty() ? 0 : CPortfolioPositionBuilder::TextToHundredths(text);
}

std::string CPortfolioMonitorDlg::UnderlyingChoice() const {
    const auto* spot = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kSpotFuture));
    // With a future chosen the answer is the text of the expiry box; in every other case, a
    // missing combo included, it is the word "SPOT".
    if (spot != nullptr && spot->GetCurSel() == 1) return Text(pmctl::kFutureExpiry);
    return "SPOT";
}

// ---- the positions ----

std::vector<std::string> CPortfolioMonitorDlg::RowCells(const ST_NET_POS_DATA& r) {
    std::vector<std::string> c;
    // The empty first cell stands for the check box column, so that a cell's index equals its
    // positions list column. Callers index all 25 cells without checking, so a value added or
    // removed here must be matched in kPmColumnTable.
    c.push_back("");
    c.push_back(r.strInstrument);
    c.push_back(r.strSymbol);
    c.push_back(r.strExpiry);
    // The row holds the strike in paise as text: "450000" is shown as 4500 with the symbol's
    // decimals, and a future's "-1" as a blank cell. Code that reads the cell back has to reverse
    // both.
    c.push_back(r.strStrike == "-1" ? "" : Fixed(std::atof(r.strStrike.c_str()) / 100.0, r.strSymbol));
    c.push_back(CompareNoCase(r.strOptionType, "XX") == 0 ? "" : r.strOptionType);
    c.push_back(std::to_string(r.lBuyQty));
    c.push_back(Fixed(r.dBuyAvgPrice, r.strSymbol));
    c.push_back(Lakhs(r.dBuyValue));
    c.push_back(std::to_string(r.lSellQty));
    c.push_back(Fixed(r.dSellAvgPrice, r.strSymbol));
    c.push_back(Lakhs(r.dSellValue));
    c.push_back(std::to_string(r.lNetQty));
    c.push_back(Lakhs(r.dNetValue));
    c.push_back(Lakhs(r.dMarkToMarket));
    // Costs are in lakhs like the other amounts but keep four decimals, since they are small: Rs
    // 1,234.56 shows as 0.0123, where two decimals would give 0.01.
    c.push_back(Printf("%9.4f", r.dTransactionCost / 100000.0));
    c.push_back(Lakhs(r.dProfitLoss));
    c.push_back(Fixed(r.dLastTradedPrice, r.strSymbol));
    for (double v : {r.dImpliedVolatility, r.dDelta, r.dGamma, r.dVega, r.dTheta, r.dRho}) c.push_back(Printf("%7.4f", v));
    c.push_back(std::to_string(r.iDaysToExpiry));
    return c;
}

void CPortfolioMonitorDlg::ShowPositionRow(const ST_NET_POS_DATA& row) {
    const std::vector<std::string> cells = RowCells(row);
    // Inserting a row and setting its cells sends item change notices. The flag makes OnNotify
    // ignore them, so that a row being built is not taken for a user's click on its check box.
    m_bFilling = true;
    const int item = m_positions.InsertItem(m_positions.GetItemCount(), cells[0]);
    for (int c = 1; c < kPmColumns; ++c) m_positions.SetItemText(item, c, cells[static_cast<size_t>(c)]);
    auto data = std::make_unique<PM_ROW_DATA>();
    data->token = row.lToken;
    data->colour = SessionExists() ? gApp.GetContractRowColour(row.strInstrument, pmparts::ExpirySeconds(row.strExpiry),
                                                               row.strOptionType)
                                   : 0;
    // The list stores a bare pointer while m_rowData owns the record. Moving the unique_ptr into
    // the vector, or the vector growing later, leaves the record's address unchanged, so the
    // pointer stays valid until m_rowData is cleared.
    m_positions.SetItemData(item, reinterpret_cast<DWORD_PTR>(data.get()));
    m_rowData.push_back(std::move(data));
    m_bFilling = false;
    // Token 0 means no contract, so such a row is left out of the map and CompareRows puts it at
    // the end. A second row with the same token replaces the first one's map entry.
    if (row.lToken != 0) m_rowKeys[row.lToken] = row;
}

void CPortfolioMonitorDlg::ClearPositions() {
    m_bFilling = true;
    // The rows go before m_rowData is cleared, because their item data points into those records;
    // the other order would leave the list holding dangling pointers. The scenario rows go too, as
    // their sort keys are in the same map.
    m_positions.DeleteAllItems();
    m_scenario.DeleteAllItems();
    m_bFilling = false;
    m_rowData.clear();
    m_rowKeys.clear();
}

void CPortfolioMonitorDlg::LoadAndShow() {
    ClearPositions();
    const ST_PM_FILTER filter = BuildFilter();
    const int16_t cumulative = IsDlgButtonChecked(pmctl::kCumulative) == BST_CHECKED ? 1 : 0;
    PmPositionMap map;
    // The map is local, and each row is copied into the list and m_rowKeys. Model, rate and
    // underlying are read from the controls at each load, so a changed choice takes effect on the
    // next one.
    m_builder.LoadPositions(filter, map, Model(), DomesticRate(), UnderlyingChoice(), cumulative);
    for (const auto& entry : map) ShowPositionRow(entry.second);
    // A participant's view asked of the host is not empty yet: its pages say so.
    const bool asked = filter.nSelection == kPmParticipant &&
                       gApp.m_MarketSession[pmparts::kMarket].m_nHostNetPositionFlag != 0;
    if (map.empty()) {
        EnableSquareOffControls(false);
        if (!asked) SetStatus(kPmNoPositions);
    } else {
        // Square-off is offered only for positions that are neither a participant's nor
        // cumulative. Changing a filter control disables it again, which keeps the user from
        // squaring off a list that no longer matches the controls.
        EnableSquareOffControls(filter.nSelection != kPmParticipant && cumulative == 0);
    }
    // Both totals are redone because ClearPositions emptied both lists; the scenario's become
    // blank.
    ShowTotals(false);
    ShowTotals(true);
}

void CPortfolioMonitorDlg::ShowTotals(bool scenario) {
    CListCtrl& list = scenario ? static_cast<CListCtrl&>(m_scenario) : m_positions;
    const int* statics = scenario ? pmctl::kScenarioTotals : pmctl::kPositionTotals;
    const int shift = scenario ? 1 : 0;
    if (scenario && list.GetItemCount() == 0) {
        // An empty scenario shows blank totals, whereas an empty positions list shows zeros from
        // the summing below.
        for (int i = 0; i < 9; ++i) SetDlgItemText(statics[i], "");
        PlaceTotals(scenario);
        return;
    }
    // Columns of the positions list: quantities as integers, values already in lakhs.
    const int* columns = pmctl::kTotalColumns;
    int64_t quantities[9] = {};
    double values[9] = {};
    for (int item = 0; item < list.GetItemCount(); ++item)
        for (int i = 0; i < 9; ++i) {
            // Totals are summed from the cells as displayed, so they agree with the visible rows
            // but carry their rounding: two values of 0.004 lakhs each show as 0.00 and add up to
            // 0.00.
            const std::string text = list.GetItemText(item, columns[i] - shift);
            // Places 0, 2 and 4 are quantities. They add into 64-bit sums, so many large rows
            // cannot overflow the total as they could a 32-bit one.
            if (i == 0 || i == 2 || i == 4)
                quantities[i] += std::atoi(text.c_str());
            else
                values[i] += std::atof(text.c_str());
        }
    for (int i = 0; i < 9; ++i) {
        std::string text;
        // Place 7 keeps four decimals, as the transaction cost cells do; the other amounts have
        // two.
        if (i == 0 || i == 2 || i == 4)
            text = std::to_string(quantities[i]);
        else
            text = Printf(i == 7 ? "%9.4f" : "%9.2f", values[i]);
        SetDlgItemText(statics[i], text);
    }
    // A longer figure may no longer have room where it stood.
    PlaceTotals(scenario);
}

void CPortfolioMonitorDlg::PlaceTotals(bool scenario) {
    CListCtrl& list = scenario ? static_cast<CListCtrl&>(m_scenario) : m_positions;
    CHeaderCtrl* header = list.GetSafeHwnd() != nullptr ? list.GetHeaderCtrl() : nullptr;
    if (header == nullptr) return;
    // The builder's totals are separate controls on the dialog, so hiding the list does not hide
    // them; this flag does.
    const bool shown = !scenario || gPmScenarioShown != 0;
    // The header spans the list's rows in view: its ends are where the columns are cut.
    RECT view{};
    header->GetWindowRect(&view);
    ScreenToClient(&view);
    const int shift = scenario ? 1 : 0;
    // Gives the visible part of the columns first to last in dialog coordinates, cut at both ends
    // of the header. With a view from 10 to 500, a column from 480 to 535 within the header starts
    // at 490 and is cut to end at 500. A column scrolled wholly out of view ends with right not
    // above left, which hides its total.
    const auto span = [&](int first, int last, int& left, int& right) {
        RECT a{}, b{};
        header->GetItemRect(first, &a);
        header->GetItemRect(last, &b);
        left = std::max(view.left + a.left, view.left);
        right = std::min(view.left + b.right, view.right);
    };
    const int* figures = scenario ? pmctl::kScenarioTotals : pmctl::kPositionTotals;
    const int* titles = scenario ? pmctl::kScenarioTotalTitles : pmctl::kPositionTotalTitles;
    for (int i = 0; i < 9; ++i) {
        CWidgetWnd* figure = GetDlgItem(figures[i]);
        CWidgetWnd* title = GetDlgItem(titles[i]);
        if (figure == nullptr || title == nullptr) continue;
        int left = 0, right = 0;
        span(pmctl::kTotalColumns[i] - shift, pmctl::kTotalColumns[i] - shift, left, right);
        // A figure cut at the list's edge would read as another number: it shows whole or not at all.
        const bool on = shown && right > left && TextFits(figure, right - left) && TextFits(title, right - left);
        PlaceAcross(title, this, left, right, on);
        PlaceAcross(figure, this, left, right, on);
    }
    if (CWidgetWnd* label = GetDlgItem(scenario ? pmctl::kScenarioTotalLabel : pmctl::kPositionTotalLabel)) {
        // Under the contract's columns, the ones before the first total.
        int left = 0, right = 0;
        // The label gets the combined width of the columns before the first total; the shift
        // allows for the check box column the scenario list lacks.
        span(0, pmctl::kTotalColumns[0] - 1 - shift, left, right);
        PlaceAcross(label, this, left, right, shown && right > left && TextFits(label, right - left));
    }
}

ST_NET_POS_DATA CPortfolioMonitorDlg::ReadPositionRow(CListCtrl& list, int item, int first) const {
    // Rebuilds a row from cell text, so its figures carry only the displayed precision, and the
    // token and years to expiry are not filled. first is the column of the instrument: 1 in the
    // positions list, past the check box, and 0 in the scenario list.
    ST_NET_POS_DATA r;
    r.strInstrument = list.GetItemText(item, first);
    r.strSymbol = list.GetItemText(item, first + 1);
    r.strExpiry = list.GetItemText(item, first + 2);
    // The strike comes back as the rupee text on display, blank for a future, not in the paise
    // form that rows from the builder have. EditScenarioRow converts it before calculating.
    r.strStrike = pmparts::Trim(list.GetItemText(item, first + 3));
    r.strOptionType = list.GetItemText(item, first + 4);
    auto number = [&](int column) { return std::atof(list.GetItemText(item, first + column).c_str()); };
    r.lBuyQty = std::atoi(list.GetItemText(item, first + 5).c_str());
    r.dBuyAvgPrice = number(6);
    // Amounts are displayed in lakhs and held in rupees, so a cell of "1.23" becomes 123000,
    // whatever finer digits the original had.
    r.dBuyValue = number(7) * 100000.0;
    r.lSellQty = std::atoi(list.GetItemText(item, first + 8).c_str());
    r.dSellAvgPrice = number(9);
    r.dSellValue = number(10) * 100000.0;
    r.lNetQty = std::atoi(list.GetItemText(item, first + 11).c_str());
    r.dNetValue = number(12) * 100000.0;
    r.dMarkToMarket = number(13) * 100000.0;
    r.dTransactionCost = number(14) * 100000.0;
    r.dProfitLoss = number(15) * 100000.0;
    r.dLastTradedPrice = number(16);
    r.dImpliedVolatility = number(17);
    r.dDelta = number(18);
    r.dGamma = number(19);
    r.dVega = number(20);
    r.dTheta = number(21);
    r.dRho = number(22);
    r.iDaysToExpiry = static_cast<int16_t>(std::atoi(list.GetItemText(item, first + 23).c_str()));
    return r;
}

// ---- handlers ----

BOOL CPortfolioMonitorDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    // These three controls reload the list at once. The status is cleared first, because
    // LoadAndShow may set a message that has to remain visible.
    case pmctl::kGet:
    case pmctl::kCumulative:
    case pmctl::kToday:
        if (code != BN_CLICKED) break;
        SetStatus("");
        LoadAndShow();
        return TRUE;
    case pmctl::kProCli:
        if (code == CBN_SELCHANGE) OnProCliChanged();
        return TRUE;
    case pmctl::kSpotFuture:
        if (code == CBN_SELCHANGE) OnSpotFutureChanged();
        return TRUE;
    case pmctl::kModel:
        if (code == CBN_SELCHANGE) {
            // The listed figures were worked out with the previous model, so square-off waits for
            // the next load. The foreign rate is refreshed because it is shown only for one of the
            // models.
            EnableSquareOffControls(false);
            ShowForeignRate();
        }
        return TRUE;
    case pmctl::kAccount:
        // Both typing and picking an account make the list differ from the filter, so both disable
        // square-off until positions are loaded again.
        if (code == CBN_EDITUPDATE || code == CBN_SELCHANGE) EnableSquareOffControls(false);
        return TRUE;
    case pmctl::kFutureExpiry:
        if (code == CBN_SELCHANGE) EnableSquareOffControls(false);
        return TRUE;
    case pmctl::kSelectAll:
        if (code == BN_CLICKED) OnSelectAll();
        return TRUE;
    case pmctl::kClearAll:
        if (code == BN_CLICKED) OnClearAll();
        return TRUE;
    case pmctl::kSetCharges:
        if (code == BN_CLICKED && gPmChargesRunner) gPmChargesRunner(this);
        return TRUE;
    case pmctl::kSave:
        if (code == BN_CLICKED) OnSave();
        return TRUE;
    case pmctl::kUpload:
        if (code == BN_CLICKED) OnUpload();
        return TRUE;
    case pmctl::kGenerateFile:
        if (code == BN_CLICKED) OnGenerateFile();
        return TRUE;
    case pmctl::kAddContracts:
        if (code == BN_CLICKED) OnAddContracts();
        return TRUE;
    case pmctl::kShowHide:
        if (code != BN_CLICKED) break;
        // The flag is switched before the layout method runs, since that method takes the new
        // state from it and moves the controls by the difference.
        gPmScenarioShown = gPmScenarioShown != 0 ? 0 : 1;
        ApplyScenarioBuilderVisibility();
        return TRUE;
    case pmctl::kExit:
        if (code != BN_CLICKED) break;
        OnExit();
        return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CPortfolioMonitorDlg::PreTranslateMessage(MSG* msg) {
    // Escape cancels: the dialog ends and the stored settings stay as they were.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        OnCancel();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CPortfolioMonitorDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        // The host data handler releases the message itself, so nothing may use lParam after this
        // call.
        OnHostData(wParam, lParam);
        return 0;
    }
    if (msg == WM_CLOSE) {
        // Closing the window acts like Escape: it ends the dialog without storing column widths or
        // visibility, which only the exit button does.
        OnCancel();
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CPortfolioMonitorDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show) return;
    // Places the totals again once the window is being shown, as their positions are measured from
    // the list headers.
    PlaceTotals(false);
    PlaceTotals(true);
}

// Enter in a field is no reason to close the monitor.
void CPortfolioMonitorDlg::OnOK() {}

void CPortfolioMonitorDlg::OnCancel() { EndDialog(IDCANCEL); }

void CPortfolioMonitorDlg::OnExit() {
    CAppRegistry registry;
    // Each list's widths go under the name InitListColumns reads them from, in comma-separated
    // text that RestoreColumnWidths takes apart.
    registry.WriteUserValue("PMListColumns", m_positions.GetColumnWidths().c_str(), pmparts::kMarket);
    registry.WriteUserValue("SBListColumns", m_scenario.GetColumnWidths().c_str(), pmparts::kMarket);
    char shown[4] = {};
    std::snprintf(shown, sizeof shown, "%1d", gPmScenarioShown);
    registry.WriteUserValue("ShowHideSB", shown, pmparts::kMarket);
    EndDialog(IDOK);
}

void CPortfolioMonitorDlg::OnProCliChanged() {
    // Disabled before anything else; the LoadAndShow at the end enables it again if the new choice
    // yields positions that may be squared off.
    EnableSquareOffControls(false);
    const auto* proCli = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kProCli));
    const int choice = proCli != nullptr ? proCli->GetCurSel() : -1;
    auto* account = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kAccount));
    if (choice == kPmClients) {
        Enable(pmctl::kAccount, true);
        Show(pmctl::kAccount, true);
        if (account != nullptr) {
            account->SetFocus();
            // Puts the prompt back, so the reload below covers all clients until an account is
            // given.
            account->SetCurSel(account->FindStringExact(-1, "ACCOUNT"));
        }
        Enable(pmctl::kParticipant, false);
        Show(pmctl::kParticipant, false);
        SetDlgItemText(pmctl::kAccountLabel, "Account No");
    } else {
        Enable(pmctl::kAccount, false);
        if (account != nullptr) {
            account->SetCurSel(-1);
            account->SetWindowText("");
        }
        if (choice == kPmParticipant) {
            // The account and participant fields take turns under a single label: the one in use
            // is shown and enabled, the other hidden, and the label text follows.
            Show(pmctl::kAccount, false);
            Enable(pmctl::kParticipant, true);
            Show(pmctl::kParticipant, true);
            SetDlgItemText(pmctl::kAccountLabel, "Participant ID");
            if (CWidgetWnd* p = GetDlgItem(pmctl::kParticipant)) p->SetFocus();
        } else {
            Enable(pmctl::kParticipant, false);
            Show(pmctl::kParticipant, false);
            SetDlgItemText(pmctl::kParticipant, "");
            SetDlgItemText(pmctl::kAccountLabel, "Account No");
            Show(pmctl::kAccount, true);
        }
    }
    SetStatus("");
    LoadAndShow();
    // LoadAndShow may have reported that there are no positions; for a participant that message is
    // removed, since no ID may have been entered yet.
    if (choice == kPmParticipant) SetStatus("");
}

void CPortfolioMonitorDlg::OnSpotFutureChanged() {
    // Unlike a change of client type, this does not reload the list, so square-off stays disabled
    // until the user loads positions again.
    EnableSquareOffControls(false);
    const auto* spot = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kSpotFuture));
    const bool future = spot != nullptr && spot->GetCurSel() == 1;
    Enable(pmctl::kFutureExpiry, future);
    // Choosing a future selects the first expiry, so that UnderlyingChoice has a date to return;
    // going back to spot clears the selection.
    if (auto* expiry = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kFutureExpiry))) expiry->SetCurSel(future ? 0 : -1);
}

void CPortfolioMonitorDlg::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // A message that cannot be locked is dropped. Once locked it must be released on every path,
    // which is why an answer for another market only sets a result instead of returning early.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return;
    std::string error;
    std::vector<ST_NET_POS_DATA> rows;
    // A result of 1, used here for another market's message, matches none of the branches below,
    // so the list and the status stay untouched.
    const int result = (wParam & 0xFF) != static_cast<WPARAM>(pmparts::kMarket)
                           ? 1
                           : m_builder.ParseNetPositionAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam), error, rows);
    // The parsed rows and the error text are separate copies, so the message can be released
    // before they are shown; data must not be read after this.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (result == -1) {
        // The host's text, shown as plain text; a message that is no page leaves the line alone.
        if (!error.empty()) SetStatus(error);
    } else if (result == 0 && rows.empty()) {
        SetStatus(kPmNoPositions);
    } else if (result == 0) {
        // Rows are added to those already listed, so an answer arriving in several pages builds up
        // one list. Each row is completed with the current model, rate and underlying before it is
        // shown, as the cells are made from the completed figures.
        for (ST_NET_POS_DATA& row : rows) {
            m_builder.CompleteHostPosition(row, Model(), DomesticRate(), UnderlyingChoice());
            ShowPositionRow(row);
        }
        // Only the positions totals change here: host rows do not enter the scenario list until
        // they are checked.
        ShowTotals(false);
        SetStatus("");
    }
}

void CPortfolioMonitorDlg::OnSelectAll() {
    SetStatus("");
    // Each newly set check raises an item change, which copies that row to the scenario. Rows
    // already checked are skipped, so they raise none.
    for (int item = 0; item < m_positions.GetItemCount(); ++item)
        if (!m_positions.GetCheck(item)) m_positions.SetCheck(item, TRUE);
}

void CPortfolioMonitorDlg::OnClearAll() {
    SetStatus("");
    for (int item = 0; item < m_positions.GetItemCount(); ++item)
        if (m_positions.GetCheck(item)) m_positions.SetCheck(item, FALSE);
    // Clearing the checks removes the matching rows; this also removes contracts that were added
    // by hand and have no checked position.
    m_scenario.DeleteAllItems();
    ShowTotals(true);
}

void CPortfolioMonitorDlg::OnSave() {
    SetStatus("");
    if (m_positions.GetItemCount() == 0) {
        SetStatus("No Positions to Save.");
        return;
    }
    // "No" is the default button, so pressing Enter by habit does not start a save.
    if (MessageBox(GetSafeHwnd(), "Are all trading activities completed - including modifications / give up approvals/rejections?",
                   "Portfolio Monitor", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CFileDialog dialog(FALSE, ".csv.txt", "NetPosition", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       kPmFileFilter, this);
    dialog.m_ofn.lpstrInitialDir = m_strUserFolder + "\\";
    if (dialog.DoModal() != IDOK) return;
    // Only the path is passed, so what is written comes from the builder and not from the cells or
    // check boxes of this list.
    SetStatus(m_builder.SaveNetPositionFile(dialog.GetPathName()) == 1 ? "Net Position data saved successfully."
                                                                       : "Unable to save Net Position data.");
}

void CPortfolioMonitorDlg::OnUpload() {
    SetStatus("");
    if (IsDlgButtonChecked(pmctl::kCumulative) == BST_CHECKED) LoadAndShow();
    CFileDialog dialog(TRUE, ".csv.txt", "NetPosition", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       kPmFileFilter, this);
    dialog.m_ofn.lpstrInitialDir = m_strUserFolder + "\\";
    if (dialog.DoModal() != IDOK) return;
    switch (m_builder.UploadNetPositionFile(dialog.GetPathName())) {
    case 0: SetStatus("Net Position data uploaded successfully."); break;
    case -1: SetStatus("Unable to upload file"); break;
    case -2: SetStatus("No records in file"); break;
    case -3: SetStatus("Error in out file creation"); break;
    case -4: SetStatus("Error in some records in file"); break;
    case -5: SetStatus("Error in updation of DB"); break;
    default: SetStatus(CUtility::GetUploadStatusText(16)); break;
    }
}

void CPortfolioMonitorDlg::OnGenerateFile() {
    SetStatus("");
    if (m_positions.GetItemCount() == 0) {
        SetStatus("No Positions to Square Off.");
        return;
    }
    // Square-off is refused for a participant here as well, independently of the button being
    // disabled. The filter is read at this point, so it reflects the controls as they are now.
    ST_PM_FILTER filter = BuildFilter();
    if (filter.nSelection == kPmParticipant) {
        SetStatus("Square Off not possible for Participant.");
        return;
    }
    // The duration passed to the builder is 0 when the day button is checked and 1 otherwise,
    // which leaves IOC as the alternative.
    const int duration = IsDlgButtonChecked(pmctl::kDay) == BST_CHECKED ? 0 : 1;
    std::vector<ST_NET_POS_DATA> rows;
    for (int item = 0; item < m_positions.GetItemCount(); ++item)
        if (m_positions.GetCheck(item)) rows.push_back(ReadPositionRow(m_positions, item, 1));
    if (rows.empty()) {
        SetStatus("No positions selected for Square Off.");
        return;
    }
    CFileDialog dialog(FALSE, ".csv", "SquareOff", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       "Text Files (*.txt)|*.txt||", this);
    dialog.m_ofn.lpstrInitialDir = m_strUserFolder + "\\";
    if (dialog.DoModal() != IDOK) return;
    filter.nCumulative = 0;
    switch (m_builder.WriteSquareOffFile(rows, filter, dialog.GetPathName(), duration)) {
    case 0: SetStatus("Square Off completed successfully."); break;
    case 1: SetStatus("Unable to open file for Square Off"); break;
    case 2: SetStatus("No positions for Square Off"); break;
    default: SetStatus("No positions selected for Square Off."); break;
    }
}

// ---- sorting ----

int CPortfolioMonitorDlg::CompareRows(LPARAM a, LPARAM b, LPARAM context) {
    const auto& c = *reinterpret_cast<const PmSortContext*>(context);
    auto find = [&](LPARAM data) -> const ST_NET_POS_DATA* {
        const int32_t token = RowToken(data, c.scenario);
        auto it = c.keys->find(token);
        // Token 0 counts as no record whatever the map holds. Rows with none therefore compare
        // equal to each other.
        return token != 0 && it != c.keys->end() ? &it->second : nullptr;
    };
    const ST_NET_POS_DATA* x = find(a);
    const ST_NET_POS_DATA* y = find(b);
    // Rows without a contract record go last whichever way the column sorts.
    if (x == nullptr || y == nullptr) return x == y ? 0 : (x == nullptr ? 1 : -1);
    int order = 0;
    switch (c.key) {
    case 0: order = x->strInstrument.compare(y->strInstrument); break;
    case 1: order = CompareNoCase(x->strSymbol, y->strSymbol); break;
    case 2: {
        const int32_t ex = pmparts::ExpirySeconds(x->strExpiry), ey = pmparts::ExpirySeconds(y->strExpiry);
        // Expiries are compared as times, because date text would put 01-FEB before 31-JAN of the
        // same year.
        order = ex < ey ? -1 : ex > ey ? 1 : 0;
        break;
    }
    case 3: {
        // Futures (strike -1) count as 0.
        const long sx = std::max(0L, std::atol(x->strStrike.c_str())), sy = std::max(0L, std::atol(y->strStrike.c_str()));
        order = sx < sy ? -1 : sx > sy ? 1 : 0;
        break;
    }
    default: order = CompareNoCase(x->strOptionType, y->strOptionType); break;
    }
    // Reduced to -1, 0 or 1 before the sign is turned, because string compare may return any int
    // and negating the smallest one would overflow.
    order = order < 0 ? -1 : order > 0 ? 1 : 0;
    return c.ascending ? order : -order;
}

void CPortfolioMonitorDlg::SortColumn(bool scenario, int column) {
    // The five contract columns are keys 0 to 4 in either list: Expiry is column 3 in the
    // positions list and 2 in the scenario list, and both give key 2. A click on the check box
    // column gives -1 and is ignored, as are the columns of figures.
    const int key = scenario ? column : column - 1;
    if (key < 0 || key > 4) return;
    int& up = gPmSortUp[scenario ? 1 : 0][column];
    PmSortContext context{this, &m_rowKeys, scenario, key, up == 1};
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    (scenario ? static_cast<CListCtrl&>(m_scenario) : m_positions).SortItems(&CompareRows, reinterpret_cast<LPARAM>(&context));
    SetCursor(old);
    // The direction turns after the sort, so the next click on the same column reverses it. Each
    // list and column remembers its own.
    up = up == 1 ? 0 : 1;
}

BOOL CPortfolioMonitorDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && (header->idFrom == static_cast<UINT_PTR>(pmctl::kPositions) ||
                              header->idFrom == static_cast<UINT_PTR>(pmctl::kScenario))) {
        const bool scenario = header->idFrom == static_cast<UINT_PTR>(pmctl::kScenario);
        if (header->code == LVN_COLUMNCLICK) {
            SortColumn(scenario, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
            return TRUE;
        }
        if (header->code == LVN_KEYDOWN && scenario) {
            // Editing works on the scenario list alone; other keys pressed there are reported as
            // handled without any effect.
            if (reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == 115) EditScenarioRow();  // F4
            return TRUE;
        }
        if (header->code == LVN_ITEMCHANGED && !scenario) {
            // Changes made while rows are being filled or cleared are swallowed here; the rest may
            // be a selection or a check box, which the called method tells apart.
            if (!m_bFilling) OnPositionItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
            return TRUE;
        }
        // The totals follow their columns sideways.
        if (header->code == LVN_ENDSCROLL) {
            PlaceTotals(scenario);
            return TRUE;
        }
    }
    // A column of either list given a new width: the totals after it move.
    if (header != nullptr && header->code == HDN_ITEMCHANGED) {
        // This notice comes from a header control and not from the list, so its window handle is
        // matched against each list's header to find whose totals to move.
        for (CListCtrl* list : {static_cast<CListCtrl*>(&m_positions), static_cast<CListCtrl*>(&m_scenario)}) {
            CHeaderCtrl* own = list->GetSafeHwnd() != nullptr ? list->GetHeaderCtrl() : nullptr;
            if (own != nullptr && header->hwndFrom == own->GetSafeHwnd()) PlaceTotals(list == &m_scenario);
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// ---- the scenario builder ----

void CPortfolioMonitorDlg::OnPositionItemChanged(const NMLISTVIEW& change) {
    // Runs for every change, since a new selection also arrives this way and the foreign rate
    // follows the selected row.
    ShowForeignRate();
    // Only a check box's change: its state image moved.
    if (((change.uOldState | change.uNewState) & 0x1000) == 0 ||
        ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK) == 0)
        return;
    // Unchecked is state image 1 (0x1000) and checked is 2 (0x2000). Checking a row gives an OR of
    // 0x3000 and a difference of 0x3000, so it passes; a plain selection leaves the image bits
    // equal and stops above. A new row going from 0 to 0x1000 would pass as well, which is why
    // m_bFilling is needed.
    if (m_positions.GetCheck(change.iItem))
        AddToScenario(change.iItem);
    else
        RemoveFromScenario(change.iItem);
    ShowTotals(true);
}

void CPortfolioMonitorDlg::AddToScenario(int item) {
    const auto* data = reinterpret_cast<const PM_ROW_DATA*>(m_positions.GetItemData(item));
    if (data == nullptr) return;
    const int32_t token = data->token;
    int row = -1;
    // A contract has at most one scenario row through this path: the token is looked for first,
    // and a match is overwritten only with consent. Declining leaves the scenario row as it was,
    // edited figures included.
    for (int i = 0; i < m_scenario.GetItemCount() && row < 0; ++i)
        if (static_cast<int32_t>(m_scenario.GetItemData(i)) == token) row = i;
    if (row >= 0) {
        static const size_t limits[] = {6, 10, 10, 10, 2};
        std::string text;
        for (int c = 1; c <= 5; ++c)
            text += m_positions.GetItemText(item, c).substr(0, limits[c - 1]) + (c < 5 ? " " : " \n");
        if (MessageBox(GetSafeHwnd(), text + "Already Exist, Overwrite Values?", "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    } else {
        row = m_scenario.InsertItem(m_scenario.GetItemCount(), "");
    }
    static const size_t limits[] = {6, 10, 10, 10, 2};
    // The cells are copied as displayed, each one column to the left because the scenario list has
    // no check box. Contract texts are cut to the listed lengths and figures to 19 characters.
    for (int c = 1; c <= 5; ++c) m_scenario.SetItemText(row, c - 1, m_positions.GetItemText(item, c).substr(0, limits[c - 1]));
    for (int c = 6; c < kPmColumns; ++c) m_scenario.SetItemText(row, c - 1, m_positions.GetItemText(item, c).substr(0, 19));
    // The scenario row stores the token by value, so it does not depend on the position row's
    // record.
    m_scenario.SetItemData(row, static_cast<DWORD_PTR>(token));
}

void CPortfolioMonitorDlg::RemoveFromScenario(int item) {
    const auto* data = reinterpret_cast<const PM_ROW_DATA*>(m_positions.GetItemData(item));
    if (data == nullptr) return;
    for (int i = 0; i < m_scenario.GetItemCount(); ++i)
        if (static_cast<int32_t>(m_scenario.GetItemData(i)) == data->token) {
            // The method returns straight after deleting, as the following rows have moved up and
            // the index no longer fits them. Edits made to the scenario row are lost with it.
            m_scenario.DeleteItem(i);
            return;
        }
}

int32_t CPortfolioMonitorDlg::AssetRateOfSymbol(const std::string& symbol) const {
    if (gApp.m_pDB == nullptr) return 0;
    ldb_asset_info asset{};
    if (gApp.m_pDB->GetAssetByName(symbol.c_str(), &asset) != 0) return 0;
    // The '5' record marked 'U' switches to rates kept per asset in the '4' records. Without that
    // mark, or without a '4' record for this asset, the rate in the asset entry is used. An
    // unknown symbol or no database gives 0.
    ldb_assetvolforintrate_info source{}, own{};
    gApp.m_pDB->GetAssetVolIntRateFromDB('5', 0, &source);
    if (source.cMarker == 'U' && gApp.m_pDB->GetAssetVolIntRateFromDB('4', asset.lAssetToken, &own) == 0)
        return own.lValues[1];
    return asset.lForeignRate;
}

void CPortfolioMonitorDlg::ShowForeignRate() {
    POSITION pos = m_positions.GetFirstSelectedItemPosition();
    const int item = pos != nullptr ? m_positions.GetNextSelectedItem(pos) : -1;
    const auto* model = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kModel));
    // The rate is shown only for a selected row, with the first model chosen and an instrument
    // code of 1001 or more, the range this dialog treats as options. In all other cases the field
    // is blanked, so a rate from an earlier selection does not linger.
    if (item >= 0 && model != nullptr && model->GetCurSel() == 0 && gApp.m_pDB != nullptr &&
        gApp.m_pDB->GetInstrumentCode(m_positions.GetItemText(item, 1).c_str()) >= 1001) {
        SetDlgItemText(pmctl::kForeignRate, Printf("%7.2f", AssetRateOfSymbol(m_positions.GetItemText(item, 2)) / 100.0));
    } else {
        SetDlgItemText(pmctl::kForeignRate, "");
    }
}

void CPortfolioMonitorDlg::ApplyScenarioBuilderVisibility() {
    const bool shown = gPmScenarioShown != 0;
    Show(pmctl::kScenario, shown);
    Show(pmctl::kScenarioGroup, shown);
    PlaceTotals(true);
    SetDlgItemText(pmctl::kShowHide, shown ? "&Hide Scenario Builder" : "S&how Scenario Builder");
    Enable(pmctl::kAddContracts, shown);
    Show(pmctl::kAddContracts, shown);
    // Coordinates have d subtracted: hiding gives d = 220, moving the controls up and shrinking
    // the window by 220, and showing gives -220, which undoes it. The method is relative, so it
    // must run exactly once per change of state.
    const int d = shown ? -kPmScenarioShift : kPmScenarioShift;
    for (int id : {pmctl::kExit, pmctl::kStatus}) {
        CWidgetWnd* w = GetDlgItem(id);
        if (w == nullptr) continue;
        RECT r{};
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        w->MoveWindow(r.left, r.top - d, r.right - r.left, r.bottom - r.top);
    }
    SetStatus("");
    RECT window{};
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, window.right - window.left, window.bottom - window.top - d);
}

void CPortfolioMonitorDlg::ShowScenarioNumbers(int item, const ST_NET_POS_DATA& row) {
    const std::vector<std::string> cells = RowCells(row);
    // Writes only the figures, leaving the five contract cells alone. Cell 6, the buy quantity,
    // goes to scenario column 5, and so on.
    for (int c = 6; c < kPmColumns; ++c) m_scenario.SetItemText(item, c - 1, cells[static_cast<size_t>(c)]);
}

void CPortfolioMonitorDlg::EditScenarioRow() {
    POSITION pos = m_scenario.GetFirstSelectedItemPosition();
    const int item = pos != nullptr ? m_scenario.GetNextSelectedItem(pos) : -1;
    if (item < 0) return;
    // The dialog is given what the cells show, not the entry in m_rowKeys, so edits build on
    // earlier edits.
    ST_NET_POS_DATA row = ReadPositionRow(m_scenario, item, 0);
    CPortfolioMonitorInputDlg input(row, this);
    if (input.DoModal() != IDOK) return;
    const ST_NET_POS_DATA& entered = input.m_output;
    row.lBuyQty = entered.lBuyQty;
    row.dBuyAvgPrice = entered.dBuyAvgPrice;
    row.lSellQty = entered.lSellQty;
    row.dSellAvgPrice = entered.dSellAvgPrice;
    row.iDaysToExpiry = entered.iDaysToExpiry;
    // With both fields left blank the row keeps its displayed price and volatility. Otherwise both
    // are replaced, the blank one by 0: a volatility of 18.5 with no price gives price 0, and that
    // zero decides below which figure is calculated.
    if (entered.dLastTradedPrice != 0 || entered.dImpliedVolatility != 0) {
        row.dLastTradedPrice = entered.dLastTradedPrice;
        row.dImpliedVolatility = entered.dImpliedVolatility;
    }
    // The shown strike (rupees) back to paise; a future's is -1.
    row.strStrike = row.strStrike.empty() ? "-1" : std::to_string(CPortfolioPositionBuilder::TextToHundredths(row.strStrike));
    if (row.strOptionType.empty()) row.strOptionType = "XX";
    const int32_t domestic = DomesticRate();
    const int32_t asset = AssetRateOfSymbol(row.strSymbol);
    const int16_t model = Model();
    const double s = m_builder.GetUnderlyingPrice(row, UnderlyingChoice());
    // Taken from the days just entered: 30 days are 30 / 365, about 0.0822 years. It has to be set
    // before the Greeks are computed.
    row.dYearsToExpiry = row.iDaysToExpiry / 365.0;
    if (CPortfolioMonitorInputDlg::GetInstrumentCode(row.strInstrument) > 1000) {
        // Starts from whichever of the two was given. If the kept pair are both nonzero or both
        // zero, neither branch runs and the displayed Greeks remain.
        if (row.dImpliedVolatility != 0 && row.dLastTradedPrice == 0)
            CPortfolioPositionBuilder::ComputeGreeksFromVolatility(row, model, s, domestic, asset);
        else if (row.dLastTradedPrice != 0 && row.dImpliedVolatility == 0)
            CPortfolioPositionBuilder::ComputeGreeksFromPrice(row, model, s, domestic, asset);
    }
    const auto* proCli = dynamic_cast<CComboBox*>(GetDlgItem(pmctl::kProCli));
    const int choice = proCli != nullptr ? proCli->GetCurSel() : -1;
    // All and proprietary map to group 1, clients and participant to 2, and no choice to 0.
    const int group = choice == 0 || choice == 1 ? 1 : choice == 2 || choice == 3 ? 2 : 0;
    const int participant = choice == kPmParticipant && !pmparts::Trim(Text(pmctl::kParticipant)).empty() ? 1 : 0;
    // Runs after the entered figures and the Greeks are in the row, and before it is shown, so the
    // cells and then the totals pick up the result.
    m_builder.RecomputeScenarioRow(row, participant, group);
    ShowScenarioNumbers(item, row);
    ShowTotals(true);
}

void CPortfolioMonitorDlg::CompleteAddedContract(ST_NET_POS_DATA& row) {
    m_builder.CompleteHostPosition(row, Model(), DomesticRate(), UnderlyingChoice());
}

void CPortfolioMonitorDlg::OnAddContracts() {
    CPortfolioMonitorAddContSB add(this);
    // A token of 0 is treated like a cancel, because 0 stands for no contract throughout this
    // dialog.
    if (add.DoModal() != IDOK || add.m_lToken == 0) return;
    const int32_t token = add.m_lToken;
    int item = -1;
    // The same single-row rule as for checked positions: an existing row for this token is reused
    // after a confirmation, otherwise a new one is added at the end.
    for (int i = 0; i < m_scenario.GetItemCount() && item < 0; ++i)
        if (static_cast<int32_t>(m_scenario.GetItemData(i)) == token) item = i;
    if (item >= 0) {
        const std::string strike =
            add.m_strStrike == "-1" ? "" : Fixed(std::atof(add.m_strStrike.c_str()) / 100.0, add.m_strSymbol);
        const std::string optionType = add.m_strOptionType == "XX" ? "" : add.m_strOptionType;
        const std::string text = add.m_strInstrument + " " + add.m_strSymbol + " " + add.m_strExpiry + " " + strike + " " +
                                 optionType + "\n";
        if (MessageBox(GetSafeHwnd(), text + "Already Exist, Overwrite Values?", "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    } else {
        item = m_scenario.InsertItem(m_scenario.GetItemCount(), "");
    }
    ST_NET_POS_DATA row;
    row.strInstrument = add.m_strInstrument;
    row.strSymbol = add.m_strSymbol;
    row.strExpiry = add.m_strExpiry;
    row.strStrike = add.m_strStrike;
    row.strOptionType = add.m_strOptionType;
    // Completed before the cells are made, as they show the figures filled in here. The row is
    // already in stored form, so no conversion like the one in EditScenarioRow is needed.
    CompleteAddedContract(row);
    row.lToken = token;
    const std::vector<std::string> cells = RowCells(row);
    // Cells 1 to 5 fill columns 0 to 4, skipping the empty check box cell; ShowScenarioNumbers
    // writes the remaining ones.
    for (int c = 1; c <= 5; ++c) m_scenario.SetItemText(item, c - 1, cells[static_cast<size_t>(c)]);
    ShowScenarioNumbers(item, row);
    m_scenario.SetItemData(item, static_cast<DWORD_PTR>(token));
    // The contract may not be among the loaded positions, so it is recorded here. Without this
    // entry CompareRows would find no record and keep the row at the end in every sort.
    m_rowKeys[token] = row;
    ShowTotals(true);
}
