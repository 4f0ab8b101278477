/*
 * Runs the GUI side of the chart window: it fills the lists, masks what is typed, turns the fields
 * into a contract text and routes control messages to the request and viewer code. Install
 * registers the makers and the command; Open has thread 6 create the window once and then sends
 * WM_OPEN_WINDOW, which brings control to OnShow. OnShow resets the request state, puts back the
 * defaults or the choices OnExit saved in m_saved, and posts an Initialize command before it may
 * start a request. Database reads go to thread 6 through OnWorker, which waits for them, while
 * finished replies come back as WM_CHART_NOTICE.
 */
#include "indices/secgraph.h"

#include <QFont>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/config.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/mainframe.h"

using namespace resources;

namespace {

constexpr int kSgFieldFont = 6;
// The prompts double as the marks of an unfilled field: BuildContractText compares the fields with
// them exactly and answers "S", "E" or "K" in place of a contract.
constexpr const char* kSymbolPrompt = "SYMBOL";
constexpr const char* kExpiryPrompt = "MMMYYYY";
constexpr const char* kStrikePrompt = "STRIKE";
constexpr const char* kHistoricalFirstDate = "29AUG2008";
// Runs a function the GUI thread hands over, on thread 6 (lParam: the function).
constexpr UINT WM_CHART_RUN = WM_USER + 742;
// The forms of the keystroke masks.
enum SgMask { kMaskTime, kMaskDate, kMaskExpiry };

// The order is that of SECGRAPH_SAVED::lists, and RestoreSelections relies on the places: 0 chart
// type, 1 price band, 2 to 4 averages, 5 and 6 indicators. Moving an entry would restore a saved
// text into the wrong list.
constexpr int kSgLists[7] = {IDC_SG_CHART_TYPE,    IDC_SG_PRICE_BAND,      IDC_SG_AVERAGE1_TYPE,  IDC_SG_AVERAGE2_TYPE,
                             IDC_SG_AVERAGE3_TYPE, IDC_SG_UPPER_INDICATOR, IDC_SG_LOWER_INDICATOR};
constexpr int kSgPeriods[3] = {IDC_SG_AVERAGE1_PERIOD, IDC_SG_AVERAGE2_PERIOD, IDC_SG_AVERAGE3_PERIOD};
// The order is that of SECGRAPH_SAVED::checks. OnCommand also searches this table, so a box added
// here gets its clicks sent to OnDisplayOptionChanged, but the saved array must grow with it.
constexpr int kSgChecks[7] = {IDC_SG_VOLUME,        IDC_SG_OPEN_INTEREST, IDC_SG_TREND_LINE,   IDC_SG_FIBONACCI,
                              IDC_SG_AVERAGE1_SHOW, IDC_SG_AVERAGE2_SHOW, IDC_SG_AVERAGE3_SHOW};

bool SgIsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool SgIsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether c may stand at place at of a date ("DDMMMYYYY") or an expiry ("MMMYYYY").
bool SgFitsShape(const char* shape, size_t at, char c) {
    // A place beyond the shape is refused, so the shape also bounds the length.
    if (at >= std::strlen(shape)) return false;
    // In a shape 'D' stands for a digit and any other letter for a letter of either case: in
    // "DDLLLDDDD" place 2 takes 'a' but not '5'. The character is raised to upper case for the
    // test only. The cast to unsigned char is needed because toupper is undefined for negative
    // values.
    return shape[at] == 'D' ? SgIsDigit(c) : SgIsUpper(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
}

// The worker part: the chart client, and the database reads the window hands over.
class CSecGraphWorkerPart : public CSecGraphWorker {
public:
    // lParam points at a function object owned by the sending thread. It stays valid only because
    // OnWorker sends the message and waits; a posted message would leave the pointer dangling.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CHART_RUN) {
            if (auto* fn = reinterpret_cast<const std::function<void()>*>(lParam)) (*fn)();
            return 1;
        }
        return CSecGraphWorker::WindowProc(msg, wParam, lParam);
    }
};

}  // namespace

// ---- the item tables ----

const std::vector<SECGRAPH_ITEM>& CSecGraph::DayChartTypes() {
    // The item tables are static because FillList stores the addresses of their entries as item
    // data, and SelectedKey reads them back later. The text is what gets saved and matched, the
    // key is what SelectedKey returns.
    static const std::vector<SECGRAPH_ITEM> t = {{"None", "None"}, {"LTP", "Trade Price"}, {"Ask", "Ask Price"}, {"Bid", "Bid Price"}};
    return t;
}
const std::vector<SECGRAPH_ITEM>& CSecGraph::HistoricalChartTypes() {
    static const std::vector<SECGRAPH_ITEM> t = {{"None", "None"},
                                                 {"Close", "Closing Price"},
                                                 {"InvClose", "Inverse Closing Price"},
                                                 {"OHLC", "OHLC"},
                                                 {"CandleStick", "CandleStick"}};
    return t;
}
const std::vector<SECGRAPH_ITEM>& CSecGraph::DayIndicators() {
    static const std::vector<SECGRAPH_ITEM> t = {{"None", "None"}, {"RSI", "RSI"}, {"MACD", "MACD"}};
    return t;
}
const std::vector<SECGRAPH_ITEM>& CSecGraph::HistoricalIndicators() {
    // The stochastics work on high, low and close series and are offered in this mode only.
    static const std::vector<SECGRAPH_ITEM> t = {
        {"None", "None"}, {"RSI", "RSI"}, {"MACD", "MACD"}, {"SStoch", "Slow Stochastic"}, {"FStoch", "Fast Stochastic"}};
    return t;
}
const std::vector<SECGRAPH_ITEM>& CSecGraph::PriceBands() {
    static const std::vector<SECGRAPH_ITEM> t = {{"None", "None"}, {"BB", "Bollinger Band"}};
    return t;
}
const std::vector<SECGRAPH_ITEM>& CSecGraph::AverageTypes() {
    // This table has no "None", so FillList leaves the list without a selection when the wanted
    // text is not found.
    static const std::vector<SECGRAPH_ITEM> t = {{"SMA", "Simple"}, {"EMA", "Exponential"}, {"WMA", "Weighted"}};
    return t;
}

// ---- making and opening ----

CSecGraph::CSecGraph(HWND worker) : CDialog(IDD_SECURITY_GRAPH, nullptr), m_hWorker(worker) {}

CSecGraph::~CSecGraph() = default;

// Must run before the first Open, which relies on both makers being registered: the first builds
// the window around the worker's handle, the second builds the worker part.
void CSecGraph::Install() {
    CThreadWnd::RegisterDialogFactory(
        kSecurityGraphKind,
        [](HWND worker) {
            auto* graph = new CSecGraph(worker);
            if (!graph->Create(IDD_SECURITY_GRAPH, nullptr)) {
                delete graph;
                return;
            }
            // From here on the kept slot is how Open and Kept find the window; a window whose
            // creation failed is deleted above and never gets there.
            gApp.SetDialog(kKeptSecurityGraph, graph, graph);
        },
        [] { return new CSecGraphWorkerPart; });
    VEVARORADEre::SetCommandTarget(ID_GRAPHS_AND_CHARTS, [](CWnd*, int) { return Open(); });
}

// Null without a session, and also when the slot is empty or holds another type, since the cast
// then fails.
CSecGraph* CSecGraph::Kept() {
    if (!SessionExists()) return nullptr;
    return dynamic_cast<CSecGraph*>(gApp.GetDialog(kKeptSecurityGraph));
}

// Both messages are sent, not posted: the first must have filled the kept slot before the handle
// is read below, and the second returns after OnShow has run. If the creation failed there is no
// valid handle and the result is false.
bool CSecGraph::Open() {
    if (!SessionExists()) return false;
    if (!gApp.SnapshotDialog(kKeptSecurityGraph).bKept) {
        const HWND thread = gApp.GetThreadWindow(6);
        if (!IsWindow(thread)) return false;
        ::SendMessage(thread, WM_THREAD_CREATE_HANDLER, kSecurityGraphKind, 0);
    }
    const HWND graph = gApp.GetDialogHandle(kKeptSecurityGraph);
    if (!IsWindow(graph)) return false;
    ::SendMessage(graph, WM_OPEN_WINDOW, 0, 0);
    return true;
}

// The class names must match those the dialog's template asks for. OnInitDialog and Viewer cast to
// these types and get null if another control is made.
std::unique_ptr<CWidgetWnd> CSecGraph::MakeCustomControl(const std::string& className) {
    if (className == "ZortChartViewer") return std::make_unique<CChartViewer>();
    if (className == "ZortDecimalEdit") return std::make_unique<CGEdit>(GEM_DECIMAL);
    return CDialog::MakeCustomControl(className);
}

BOOL CSecGraph::OnInitDialog() {
    CDialog::OnInitDialog();
    // The strike edit is the terminal's own: decimal input with a fraction, every key reported.
    m_pStrike = dynamic_cast<CGEdit*>(GetDlgItem(IDC_SG_STRIKE));
    if (m_pStrike != nullptr) {
        m_pStrike->SetDecimalDigits(7, 4);
        m_pStrike->SetNotifyAllKeys(1);
        // Ten characters, the same length to which BuildContractText cuts the strike.
        m_pStrike->LimitText(10);
    }
    return TRUE;
}

CChartViewer* CSecGraph::Viewer() const { return dynamic_cast<CChartViewer*>(GetDlgItem(IDC_SG_VIEWER)); }

// Passes the address of fn, which is sound because SendMessage returns only after thread 6 has run
// it; for the same reason fn may capture the caller's locals by reference. When the worker window
// is gone fn does not run at all, so callers set their results to the failure value first. fn must
// leave the controls alone, as they belong to the GUI thread.
void CSecGraph::OnWorker(const std::function<void()>& fn) const {
    if (IsWindow(m_hWorker)) ::SendMessage(m_hWorker, WM_CHART_RUN, 0, reinterpret_cast<LPARAM>(&fn));
}

void CSecGraph::Post(std::unique_ptr<CHART_COMMAND> command) const { PostChartCommand(m_hWorker, std::move(command)); }

// ---- small helpers ----

std::string CSecGraph::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

bool CSecGraph::IsDayMode() const { return IsDlgButtonChecked(IDC_SG_DAY) == BST_CHECKED; }

bool CSecGraph::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void CSecGraph::Enable(int id, bool enable) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

void CSecGraph::Focus(int id) {
    if (CWidgetWnd* w = GetDlgItem(id)) GotoDlgCtrl(w);
}

std::string CSecGraph::StatusText() const { return Text(IDC_SG_STATUS); }

// 0 means no selection, which the callers' comparison with 1000 treats like an instrument without
// a strike.
int CSecGraph::SelectedInstrumentNumber() const {
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SG_INSTRUMENT));
    if (list == nullptr || list->GetCurSel() < 0) return 0;
    // FillInstrumentList stores the number as 16 unsigned bits; the cast brings the sign back, so
    // 65535 reads as -1.
    return static_cast<int16_t>(list->GetItemData(list->GetCurSel()));
}

// Only for lists filled by FillList, whose item data are pointers. The instrument list holds plain
// numbers there, which would be taken for addresses.
std::string CSecGraph::SelectedKey(int listId) const {
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(listId));
    if (list == nullptr || list->GetCurSel() < 0) return {};
    const auto* item = reinterpret_cast<const SECGRAPH_ITEM*>(list->GetItemData(list->GetCurSel()));
    return item ? item->key : std::string();
}

// Selects the first item whose text begins with wanted, else "None", else nothing. The items must
// outlive the list, since their addresses are kept: pass one of the static tables, not a
// temporary.
void CSecGraph::FillList(int id, const std::vector<SECGRAPH_ITEM>& items, const std::string& wanted) {
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (list == nullptr) return;
    list->ResetContent();
    for (const SECGRAPH_ITEM& item : items) {
        const int at = list->AddString(item.text);
        list->SetItemData(at, reinterpret_cast<DWORD_PTR>(&item));
    }
    int select = -1;
    for (int i = 0; i < list->GetCount() && select < 0; ++i) {
        std::string text;
        list->GetLBText(i, text);
        // The test for an empty wanted is needed because an empty prefix matches everything and
        // would select the first item.
        if (!wanted.empty() && text.compare(0, wanted.size(), wanted) == 0) select = i;
    }
    if (select < 0) select = list->FindStringExact(-1, "None");
    list->SetCurSel(select);
}

void CSecGraph::SetStatusText(const std::string& text) {
    SetDlgItemText(IDC_SG_STATUS, "");
    SetDlgItemText(IDC_SG_STATUS, text);
}

void CSecGraph::EnableRequestControls(bool enable) {
    for (int id : {IDC_SG_REQUEST, IDC_SG_DAY, IDC_SG_HISTORICAL, IDC_SG_EXIT}) Enable(id, enable);
}

// ---- showing ----

void CSecGraph::OnShow() {
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    if (SessionExists()) {
        // Opening a window that is already open comes through here again; the test keeps it from
        // being registered twice.
        if (gApp.GetWindow(WT_SECURITY_GRAPH, 0) != this) gApp.RegisterWindow(WT_SECURITY_GRAPH, this);
        gApp.SetWindowFree(WT_SECURITY_GRAPH, 0, FALSE);
    }
    // The state of a fresh window.
    m_records.Clear();
    m_bWaiting = false;
    m_nStartHour = m_nStartMinute = m_nEndHour = m_nEndMinute = 0;
    m_nLastHour = m_nLastMinute = 0;
    m_lFirstTime = 0;
    m_nPoints = 0;
    m_lStartDate = m_lEndDate = 0;
    m_nDecimals = 4;
    m_bArrays = false;
    m_pointIndex.clear();
    m_strTitle.clear();
    m_strCompact.clear();
    m_nViewPortTotal = m_nViewPortOrigin = 0;
    Focus(IDC_SG_INSTRUMENT);

    if (QFont* font = SessionExists() ? gApp.m_pFont[kSgFieldFont] : nullptr)
        for (int id : {IDC_SG_INSTRUMENT, IDC_SG_SYMBOL, IDC_SG_EXPIRY, IDC_SG_START, IDC_SG_END, IDC_SG_STRIKE})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    Enable(IDC_SG_OPTION_TYPE, false);
    Enable(IDC_SG_STRIKE, false);
    if (auto* symbol = dynamic_cast<CEdit*>(GetDlgItem(IDC_SG_SYMBOL))) symbol->LimitText(10);
    for (int id : kSgPeriods)
        if (auto* period = dynamic_cast<CEdit*>(GetDlgItem(id))) period->LimitText(5);
    SetDlgItemText(IDC_SG_STRIKE, "");
    SetDlgItemText(IDC_SG_SYMBOL, LoadString(61646));
    const std::string expiry = LoadString(61647);
    // Keeps the last seven characters, the "MMMYYYY" part: "29AUG2008" becomes "AUG2008".
    SetDlgItemText(IDC_SG_EXPIRY, expiry.size() > 7 ? expiry.substr(expiry.size() - 7) : expiry);

    // Before a logon thread 6 opens the common database itself.
    if (SessionExists() && gApp.m_bLoggedOn == 0 && !gApp.m_bCommonDbOpen[6]) {
        // Stays false when the worker is gone or the open fails, and either way the message below
        // is shown.
        bool opened = false;
        OnWorker([&opened] { opened = gApp.OpenCommonDatabase(1) == 1; });
        if (!opened) AfxMessageBox(kTextGraphCommonDbError);
    }
    // Comes after the opening above, because the instruments are read from the database on thread
    // 6.
    FillInstrumentList();
    if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SG_OPTION_TYPE))) {
        option->ResetContent();
        for (const char* o : {"CA", "CE", "PA", "PE"}) option->AddString(o);
        option->SetCurSel(-1);
    }
    SetStatusText("");
    // The flag is cleared by OnExit, which also saves the selections, so RestoreSelections runs
    // only once there is something saved.
    if (m_bFirstShowing) SetDayDefaults();
    else RestoreSelections();
    // Reads the check boxes, so it has to follow the restoring.
    UpdatePeriodEdits();
    if (CChartViewer* viewer = Viewer()) {
        // Zoom and scroll work along the time axis only; top 0 and height 1 keep the full height
        // in view.
        viewer->ViewPort().zoomHorizontal = true;
        viewer->ViewPort().scrollHorizontal = true;
        viewer->SetMouseUsage(kMouseScrollOnDrag);
        viewer->ViewPort().top = 0;
        viewer->ViewPort().height = 1;
    }
    ResetScrollBar();
    BuildChart(false);
    // The lock is released before OnWorker is called. This thread waits there for thread 6, so a
    // load that needs the same lock could never get it if it were still held here.
    bool mapEmpty = true;
    if (SessionExists()) {
        std::lock_guard<std::recursive_mutex> guard(gApp.m_Utility.m_mapLock);
        mapEmpty = gApp.m_Utility.m_mapContractToken.Empty();
    }
    if (mapEmpty) OnWorker([] { gApp.m_Utility.LoadContractTokenMap(); });
    // Goes out before the request that may follow at the end of this method, so the worker has the
    // window's handle, and with a session the service's address and port, by then.
    auto init = std::make_unique<CHART_COMMAND>();
    init->kind = CHART_COMMAND::Initialize;
    init->window = GetSafeHwnd();
    if (SessionExists()) {
        const CONFIG_RECORD& record = gApp.m_Config[1].m_Record;
        init->address = GetConfigField(record, *FindConfigField("QMZIPAddress"));
        init->port = GetConfigField(record, *FindConfigField("QMZPort"));
    }
    Post(std::move(init));
    // The time or date window is not among the saved choices, so each showing starts from the
    // defaults of its mode. Both branches above leave m_saved.mode in step with the radio buttons.
    if (m_saved.mode == 1) SetDayTimeDefaults();
    else SetHistoricalDateDefaults();
    // Needs the instrument list filled, as the contract's instrument is looked up there by name.
    // Only a logged-on dealer with a contract taken over gets a chart without asking.
    if (SessionExists() && gApp.m_bLoggedOn != 0 && PrefillSelectedContract()) OnRequest();
}

void CSecGraph::FillInstrumentList() {
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SG_INSTRUMENT));
    if (list == nullptr) return;
    list->ResetContent();
    std::vector<std::pair<std::string, int>> instruments;
    // Thread 6 only collects the names and numbers; the list is filled afterwards because the
    // controls live on the GUI thread. A missing database or an empty answer leaves the list
    // empty.
    OnWorker([&instruments] {
        CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
        LdbInstrumentList read;
        if (db == nullptr || db->ReadMultipleInstrument(read) == 3) return;  // 3: none
        for (const auto& i : read) {
            if (i == nullptr || i->iInstrumentNumber <= controls::kLastCashCode) continue;
            // The name is a fixed-width field that may fill its whole width without a terminating
            // zero, hence the bounded length.
            instruments.emplace_back(std::string(i->cInstrumentName, strnlen(i->cInstrumentName, sizeof i->cInstrumentName)),
                                     i->iInstrumentNumber);
        }
    });
    for (const auto& [name, number] : instruments) {
        const int at = list->AddString(name);
        // Narrowed to 16 unsigned bits first, so that a negative number is not sign-extended into
        // the item data; SelectedInstrumentNumber reverses this.
        list->SetItemData(at, static_cast<DWORD_PTR>(static_cast<uint16_t>(number)));
    }
    if (list->GetCount() > 0) list->SetCurSel(0);
}

// Leaves the periods and check boxes as they are. m_saved.mode is set here because OnShow reads it
// to choose between times and dates.
void CSecGraph::SetDayDefaults() {
    CheckRadioButton(IDC_SG_DAY, IDC_SG_HISTORICAL, IDC_SG_DAY);
    m_nLastMode = kChartIntraday;
    m_saved.mode = 1;
    FillList(IDC_SG_CHART_TYPE, DayChartTypes(), "Trade Price");
    FillList(IDC_SG_UPPER_INDICATOR, DayIndicators(), "None");
    FillList(IDC_SG_LOWER_INDICATOR, DayIndicators(), "None");
    FillList(IDC_SG_PRICE_BAND, PriceBands(), "None");
    for (int id : {IDC_SG_AVERAGE1_TYPE, IDC_SG_AVERAGE2_TYPE, IDC_SG_AVERAGE3_TYPE}) FillList(id, AverageTypes(), "Simple");
}

void CSecGraph::SetDayTimeDefaults() {
    SetDlgItemText(IDC_SG_START, "09:00");
    SetDlgItemText(IDC_SG_END, "17:00");
    SetDlgItemText(IDC_SG_START_LABEL, "Start Time");
    SetDlgItemText(IDC_SG_END_LABEL, "End Time");
}

void CSecGraph::SetHistoricalDateDefaults() {
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    SetDlgItemText(IDC_SG_START, kHistoricalFirstDate);
    SetDlgItemText(IDC_SG_END, today);
    SetDlgItemText(IDC_SG_START_LABEL, "Start Date");
    SetDlgItemText(IDC_SG_END_LABEL, "End Date");
}

// Saves the shown texts, not positions, since FillList finds items by text. The contract and the
// time or date window are not kept.
void CSecGraph::SaveSelections() {
    for (size_t i = 0; i < 7; ++i) m_saved.lists[i] = Text(kSgLists[i]);
    for (size_t i = 0; i < 3; ++i) m_saved.periods[i] = Text(kSgPeriods[i]);
    for (size_t i = 0; i < 7; ++i) m_saved.checks[i] = Checked(kSgChecks[i]) ? 1 : 0;
    m_saved.mode = IsDayMode() ? 1 : 0;
}

// The mode comes first: it decides which tables the chart type and indicator lists are filled
// from, and the saved texts were taken from those tables.
void CSecGraph::RestoreSelections() {
    const bool day = m_saved.mode == 1;
    CheckRadioButton(IDC_SG_DAY, IDC_SG_HISTORICAL, day ? IDC_SG_DAY : IDC_SG_HISTORICAL);
    m_nLastMode = day ? kChartIntraday : kChartHistorical;
    for (size_t i = 0; i < 7; ++i) CheckDlgButton(kSgChecks[i], m_saved.checks[i] ? BST_CHECKED : BST_UNCHECKED);
    for (size_t i = 0; i < 3; ++i) SetDlgItemText(kSgPeriods[i], m_saved.periods[i]);
    FillList(IDC_SG_CHART_TYPE, day ? DayChartTypes() : HistoricalChartTypes(), m_saved.lists[0]);
    FillList(IDC_SG_PRICE_BAND, PriceBands(), m_saved.lists[1]);
    for (size_t i = 2; i < 5; ++i) FillList(kSgLists[i], AverageTypes(), m_saved.lists[i]);
    FillList(IDC_SG_UPPER_INDICATOR, day ? DayIndicators() : HistoricalIndicators(), m_saved.lists[5]);
    FillList(IDC_SG_LOWER_INDICATOR, day ? DayIndicators() : HistoricalIndicators(), m_saved.lists[6]);
}

// Has to be called after any change of the three boxes made by code.
void CSecGraph::UpdatePeriodEdits() {
    // A period cannot change while its average is drawn.
    Enable(IDC_SG_AVERAGE1_PERIOD, !Checked(IDC_SG_AVERAGE1_SHOW));
    Enable(IDC_SG_AVERAGE2_PERIOD, !Checked(IDC_SG_AVERAGE2_SHOW));
    Enable(IDC_SG_AVERAGE3_PERIOD, !Checked(IDC_SG_AVERAGE3_SHOW));
}

// ---- the contract ----

int CSecGraph::PrefillSelectedContract() {
    // Returns 0 with the fields untouched when no contract can be taken over, else 1, even if its
    // instrument is not in the list; the current selection then stays and only symbol and expiry
    // are filled.
    CONTRACT_SELECTION c{};
    if (gApp.IsOptionChainActive() == 1) {
        if (controls::ReadOptionChainContract(&c) != 1) return 0;
    } else {
        gApp.m_Utility.GetSelectedContract(&c);
    }
    // The selection is read as raw bytes at fixed places: 0 market type, 2 instrument, 9 symbol,
    // 34 expiry, 46 strike, 57 option type. A change in the layout of CONTRACT_SELECTION must be
    // followed here.
    const char* raw = reinterpret_cast<const char*>(&c);
    auto field = [raw](size_t at, size_t size) {
        // A field may fill its whole width without a terminating zero, so its length is bounded by
        // its size.
        std::string s(raw + at, strnlen(raw + at, size));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    // Checked before any control is changed, so a contract of another market leaves the window as
    // it was.
    if (field(0, 2) != CUtility::GetMarketTypeLetter(1)) return 0;
    const std::string instrument = field(2, 7);
    auto* list = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SG_INSTRUMENT));
    int number = 0;
    if (list != nullptr) {
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string name;
            list->GetLBText(i, name);
            if (name == instrument) {
                list->SetCurSel(i);
                number = static_cast<int16_t>(list->GetItemData(i));
            }
        }
    }
    // Called directly because selecting an item from code sends no CBN_SELCHANGE. It must come
    // before the fields are filled, as it writes the prompts over them.
    OnInstrumentChanged();
    SetDlgItemText(IDC_SG_SYMBOL, field(9, 11));
    std::string expiry = field(34, 12);
    while (!expiry.empty() && expiry.front() == ' ') expiry.erase(expiry.begin());
    SetDlgItemText(IDC_SG_EXPIRY, expiry.size() > 7 ? expiry.substr(expiry.size() - 7) : expiry);
    // From 1001 on an instrument has a strike and an option type, the same bound as in
    // OnInstrumentChanged and BuildContractText.
    if (number >= 1001) {
        Enable(IDC_SG_STRIKE, true);
        Enable(IDC_SG_OPTION_TYPE, true);
        std::string strike = field(46, 11);
        while (!strike.empty() && strike.front() == ' ') strike.erase(strike.begin());
        SetDlgItemText(IDC_SG_STRIKE, strike);
        if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SG_OPTION_TYPE)))
            option->SetCurSel(option->FindStringExact(-1, field(57, 3)));
    }
    return 1;
}

void CSecGraph::OnInstrumentChanged() {
    SetDlgItemText(IDC_SG_SYMBOL, kSymbolPrompt);
    SetDlgItemText(IDC_SG_EXPIRY, kExpiryPrompt);
    auto* option = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SG_OPTION_TYPE));
    // Also taken when nothing is selected, as the number is then 0.
    if (SelectedInstrumentNumber() <= 1000) {
        SetDlgItemText(IDC_SG_STRIKE, "");
        Enable(IDC_SG_STRIKE, false);
        if (option) option->SetCurSel(-1);
        Enable(IDC_SG_OPTION_TYPE, false);
    } else {
        SetDlgItemText(IDC_SG_STRIKE, LoadString(61649));
        Enable(IDC_SG_STRIKE, true);
        Enable(IDC_SG_OPTION_TYPE, true);
        if (option) option->SetCurSel(0);
    }
}

std::string CSecGraph::BuildContractText(int form) const {
    // The fields are tested in the order symbol, expiry, strike, and the first one still showing
    // its prompt decides the letter returned. With instrument AAA, symbol BBB and expiry AUG2008,
    // form 1 gives "AAA  BBB - AUG2008" and form 0 "AAABBBAUG2008".
    std::string symbol = Text(IDC_SG_SYMBOL);
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    if (symbol == kSymbolPrompt) return "S";
    const std::string expiry = Text(IDC_SG_EXPIRY);
    if (expiry == kExpiryPrompt) return "E";
    const std::string instrument = Text(IDC_SG_INSTRUMENT);
    std::string text = form == 1 ? instrument + "  " + symbol + " - " + expiry : instrument + symbol + expiry;
    // Instruments up to 1000 end here; the others get strike and option type appended.
    if (SelectedInstrumentNumber() < 1001) return text;
    std::string strike = Text(IDC_SG_STRIKE);
    if (strike == kStrikePrompt) return "K";
    strike = strike.substr(0, 10);
    std::string format;
    BuildFloatFormat(format, 7, SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2, FALSE);
    char shown[64] = {};
    // The strike is written anew with the symbol's decimals instead of being copied as typed, so
    // different spellings of one price give one text. An empty or unreadable strike counts as 0,
    // which is what strtod returns.
    std::snprintf(shown, sizeof shown, format.c_str(), std::strtod(strike.c_str(), nullptr));
    const std::string option = Text(IDC_SG_OPTION_TYPE).substr(0, 2);
    if (form == 1) return text + "  " + shown + "  " + option;
    return text + shown + option;
}

// ---- the keystroke masks ----

void CSecGraph::ApplyMask(int id, int form) {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id));
    // The focus test lets texts set by code through unchecked, such as the default times.
    // m_bMasking stops the recursion: the SetDlgItemText calls below raise EN_CHANGE again.
    if (edit == nullptr || m_bMasking || !edit->GetSafeWidget()->hasFocus()) return;
    std::string text = Text(id);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    const int caret = end;
    if (caret <= 0 || caret > static_cast<int>(text.size())) return;
    // The character just typed is the one left of the caret, so with the caret at 3 place 2 is
    // tested.
    const size_t at = static_cast<size_t>(caret - 1);
    const char c = text[at];
    bool keep = true;
    bool colon = false;
    switch (form) {
    case kMaskTime:
        // Takes "HH:MM" up to 23:59: the first digit is at most 2, and after a 2 the second is at
        // most 3, so "24" loses its 4.
        if (text.size() > 5) keep = false;
        else if (at == 0) keep = SgIsDigit(c) && c <= '2';
        else if (at == 1) keep = SgIsDigit(c) && !(text[0] == '2' && c > '3');
        else if (at == 2) {
            // A minute digit typed where the colon belongs gets the colon put before it: "093"
            // becomes "09:3" and the caret moves from 3 to 4.
            if (SgIsDigit(c) && c <= '5') colon = true;
            else keep = c == ':';
        } else keep = SgIsDigit(c);
        break;
    case kMaskDate: keep = text.size() <= 9 && SgFitsShape("DDLLLDDDD", at, c); break;
    case kMaskExpiry: keep = text.size() <= 7 && SgFitsShape("LLLDDDD", at, c); break;
    default: break;
    }
    // Returning here without rewriting the text leaves the caret and selection alone for a fitting
    // character.
    if (keep && !colon) return;
    m_bMasking = true;
    if (colon) {
        text.insert(at, 1, ':');
        SetDlgItemText(id, text);
        edit->SetSel(caret + 1, caret + 1);
    } else {
        // Only the refused character is taken out, and the caret goes back to where it stood
        // before the keystroke.
        text.erase(at, 1);
        SetDlgItemText(id, text);
        edit->SetSel(caret - 1, caret - 1);
    }
    m_bMasking = false;
}

// The two edits hold times or dates depending on the mode, so the mask is chosen at each
// keystroke.
void CSecGraph::OnTimeDateEdit(int id) { ApplyMask(id, IsDayMode() ? kMaskTime : kMaskDate); }

void CSecGraph::OnExpiryEdit() { ApplyMask(IDC_SG_EXPIRY, kMaskExpiry); }

// ---- closing ----

void CSecGraph::OnExit() {
    // From now on OnShow restores the choices instead of setting the defaults.
    m_bFirstShowing = false;
    SaveSelections();
    m_bArrays = false;
    m_pointIndex.clear();
    m_records.Clear();
    // Without this a timeout could still fire for a request of a window already hidden.
    KillTimer(kRequestTimerId);
    m_bWaiting = false;
    if (SessionExists()) gApp.UnregisterWindow(WT_SECURITY_GRAPH, this);
    // The window is only hidden and stays in the kept slot, where the next Open finds it.
    ShowWindow(SW_HIDE);
    auto close = std::make_unique<CHART_COMMAND>();
    close->kind = CHART_COMMAND::Close;
    Post(std::move(close));
}

// The base method is not called, as it would end the dialog; Escape therefore hides the window as
// Exit does.
void CSecGraph::OnCancel() { OnExit(); }

// Enter asks for the chart and leaves the dialog open.
void CSecGraph::OnOK() { OnRequest(); }

void CSecGraph::OnDestroy() {
    KillTimer(kRequestTimerId);
    if (SessionExists()) {
        gApp.UnregisterWindow(WT_SECURITY_GRAPH, this);
        // Empties the kept slot, so that Kept and Open do not reach a destroyed window and the
        // next Open makes a new one.
        gApp.ClearDialog(this);
    }
    CDialog::OnDestroy();
}

// ---- messages ----

BOOL CSecGraph::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_SG_REQUEST: OnRequest(); return TRUE;
        case IDC_SG_EXIT: OnExit(); return TRUE;
        case IDC_SG_DAY: OnDayMode(); return TRUE;
        case IDC_SG_HISTORICAL: OnHistoricalMode(); return TRUE;
        case IDC_SG_ZOOM_IN: OnZoomIn(); return TRUE;
        case IDC_SG_ZOOM_OUT: OnZoomOut(); return TRUE;
        case IDC_SG_POINTER: OnPointer(); return TRUE;
        default: break;
        }
        // Searched after the switch, so the buttons with their own handlers are settled first; the
        // display boxes share one handler.
        if (std::find(std::begin(kSgChecks), std::end(kSgChecks), id) != std::end(kSgChecks)) {
            OnDisplayOptionChanged();
            return TRUE;
        }
    }
    if (code == CBN_SELCHANGE) {
        if (id == IDC_SG_INSTRUMENT) {
            OnInstrumentChanged();
            return TRUE;
        }
        if (std::find(std::begin(kSgLists), std::end(kSgLists), id) != std::end(kSgLists)) {
            OnDisplayOptionChanged();
            return TRUE;
        }
    }
    // Texts set by code arrive here too; ApplyMask tells them from typing by the focus.
    if (code == EN_CHANGE) {
        if (id == IDC_SG_START || id == IDC_SG_END) {
            OnTimeDateEdit(id);
            return TRUE;
        }
        if (id == IDC_SG_EXPIRY) {
            OnExpiryEdit();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CSecGraph::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications of the viewer end here with result 0, whether their code is handled or not;
    // those of other controls go to the base class.
    if (hdr != nullptr && static_cast<int>(wParam) == IDC_SG_VIEWER) {
        if (hdr->code == kViewPortChanged) OnViewPortChanged();
        if (hdr->code == kChartMouseMove) OnChartMouseMove();
        if (result) *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CSecGraph::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_OPEN_WINDOW) {
        OnShow();
        if (result) *result = 1;
        return TRUE;
    }
    if (msg == WM_CHART_NOTICE) {
        // The notice belongs to the receiver. It is taken into a unique_ptr at once so that it is
        // freed on each way out; OnChartNotice gets a reference and may move the record arrays out
        // of it.
        std::unique_ptr<CHART_NOTICE> notice(reinterpret_cast<CHART_NOTICE*>(lParam));
        if (notice) OnChartNotice(*notice);
        if (result) *result = 0;
        return TRUE;
    }
    // Handled before the base class sees it, so closing the frame goes through OnExit, which saves
    // the choices and hides the window.
    if (msg == WM_CLOSE) {
        OnExit();
        if (result) *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(msg, wParam, lParam, result);
}
