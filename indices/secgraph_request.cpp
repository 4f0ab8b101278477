// The security graph's request: the fields checked, the request handed to thread 6, and the
// notices of its reply taken in.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "indices/secgraph.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

// "HH:MM" out of range: the hour's text, else the minute's; empty when both fit.
std::string SgTimeRangeError(const std::string& t) {
    // Hours are checked by character, so the caller must have seen to the length first. "24:10"
    // fails because '4' follows a leading '2', while "19:60" passes here and fails on the '6'
    // below. The minute's second digit needs no check, as 0 to 9 all fit once the first is under
    // 6.
    if (t[0] > '2' || (t[0] == '2' && t[1] > '3')) return "Hour should be in the Range 0 to 23";
    if (t.size() > 3 && t[3] >= '6') return "Minute should be in the Range 0 to 59";
    return {};
}

int32_t SgAtHalfPastTwo(const std::string& date) { return CUtility::ExpiryTextToSeconds(date.c_str()); }

}  // namespace

// Reads fixed positions, the hour from characters 0 and 1 and the minute from 3 and 4, so "09:45"
// gives 9 and 45. A text too short for a part yields 0 for that part instead of an error.
void CSecGraph::SplitTime(const std::string& text, int& hour, int& minute) {
    hour = text.size() >= 2 ? std::atoi(text.substr(0, 2).c_str()) : 0;
    minute = text.size() >= 5 ? std::atoi(text.substr(3, 2).c_str()) : 0;
}

// Either sends a new request or answers from the records already held. The validators return 0
// both for bad input and when the held records are enough, and in the second case m_bRebuild tells
// this method to draw again.
void CSecGraph::OnRequest() {
    SetStatusText("");
    CChartViewer* viewer = Viewer();
    // The zoom has to be read before ResetScrollBar sets the view port back to the whole width.
    // Without the flag, the points chosen for the zoomed slice would stay in use.
    if (viewer != nullptr && viewer->ViewPort().IsZoomed()) m_bRebuild = true;
    ResetScrollBar();
    EnableRequestControls(false);
    if (CheckRequiredFields() && ValidateRequest()) {
        // The timer starts before the send, because SendChartRequest stops it again when the
        // request can't be made.
        SetTimer(kRequestTimerId, kRequestTimeoutMs);
        ClearChart();
        SendChartRequest();
        return;
    }
    EnableRequestControls(true);
    // ClearChart empties the records, so a check that cleared the chart draws nothing here.
    // BuildChart may also have run inside the validator, and it has then lowered m_bRebuild
    // already.
    if (m_bRebuild && m_records.received > 0) {
        m_bImageMap = true;
        BuildChart(false);
        if (m_nPoints == 0) SetStatusText(kTextNoRecordsInWindow);
    }
}

// Stops at the first empty field, so the table's order decides which prompt the user sees. Returns
// 1 when nothing needed is missing.
int CSecGraph::CheckRequiredFields() {
    struct Required {
        int id;
        const char* text;
    };
    const Required required[] = {{IDC_SG_SYMBOL, "Please Enter Symbol"},
                                 {IDC_SG_EXPIRY, "Please Enter Expiry Date"},
                                 {IDC_SG_STRIKE, "Please Enter Strike Price"},
                                 {IDC_SG_START, "Please Enter Start Time/Date"},
                                 {IDC_SG_END, "Please Enter End Time/Date"}};
    const int number = SelectedInstrumentNumber();
    for (size_t i = 0; i < std::size(required); ++i) {
        // Instrument numbers 201 to 1000, both ends included, may go without a strike price.
        if (required[i].id == IDC_SG_STRIKE && number >= 201 && number <= 1000) continue;
        if (!Text(required[i].id).empty()) continue;
        Focus(required[i].id);
        SetStatusText(required[i].text);
        // The first three entries name the contract, so the old chart no longer matches the
        // fields. An empty start or end leaves the contract as it was and the chart stays.
        if (i < 3) ClearChart();
        return 0;
    }
    return 1;
}

// A result of 1 means that a request must go out; 0 means that none may, whether the input failed
// or the held records serve.
int CSecGraph::ValidateRequest() { return IsDayMode() ? ValidateDayRequest() : ValidateHistoricalRequest(); }

int CSecGraph::ValidateTimeTexts() {
    const std::string start = Text(IDC_SG_START), end = Text(IDC_SG_END);
    if (start.size() < 5) {
        SetStatusText("Enter Complete Start Time in HH:MM format");
        Focus(IDC_SG_START);
        return 0;
    }
    if (end.size() < 5) {
        SetStatusText("Enter Complete End Time in HH:MM format");
        Focus(IDC_SG_END);
        return 0;
    }
    // Runs only after both lengths are known to be at least 5, since the range check reads by
    // position.
    for (int id : {IDC_SG_START, IDC_SG_END}) {
        const std::string error = SgTimeRangeError(Text(id));
        if (error.empty()) continue;
        SetStatusText(error);
        Focus(id);
        return 0;
    }
    return 1;
}

int CSecGraph::ValidateDateTexts() {
    const std::string start = Text(IDC_SG_START), end = Text(IDC_SG_END);
    if (start.size() < 9) {
        SetStatusText("Enter Complete Start Date in DDMMMYYYY format");
        Focus(IDC_SG_START);
        return 0;
    }
    if (end.size() < 9) {
        SetStatusText("Enter Complete End Date in DDMMMYYYY format");
        Focus(IDC_SG_END);
        return 0;
    }
    // Only the success of the conversion matters here; the callers convert the texts again for
    // their own use.
    char out[16] = {};
    if (!CUtility::NormalizeDateText(start.c_str(), out, 1)) {
        SetStatusText("Enter Valid Start Date");
        Focus(IDC_SG_START);
        return 0;
    }
    if (!CUtility::NormalizeDateText(end.c_str(), out, 1)) {
        SetStatusText("Enter Valid End Date");
        Focus(IDC_SG_END);
        return 0;
    }
    return 1;
}

// Checks run from the texts to the contract, then to whether the held records can serve. The last
// part compares against what earlier builds and replies stored in the members.
int CSecGraph::ValidateDayRequest() {
    if (!ValidateTimeTexts()) return 0;
    int startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    SplitTime(Text(IDC_SG_START), startHour, startMinute);
    SplitTime(Text(IDC_SG_END), endHour, endMinute);
    if (startHour > endHour || (startHour == endHour && startMinute > endMinute)) {
        SetStatusText("Start Time should be less than End Time");
        Focus(IDC_SG_START);
        return 0;
    }
    int32_t token = 0;
    std::string compact;
    // The token stays 0 when the map has no such contract. The text may come back as the
    // one-letter code "S", "E" or "K" instead, which names the field at fault.
    LookupContractToken(token, compact);
    const struct {
        const char* code;
        const char* text;
        int id;
    } prompts[] = {{"S", "Enter Valid Symbol", IDC_SG_SYMBOL},
                   {"E", "Enter Valid Expiry", IDC_SG_EXPIRY},
                   {"K", "Enter Valid Strike Price", IDC_SG_STRIKE}};
    for (const auto& p : prompts) {
        if (compact != p.code) continue;
        SetStatusText(p.text);
        Focus(p.id);
        ClearChart();
        return 0;
    }
    if (token == 0) {
        SetStatusText(kTextNotAValidContract);
        Focus(IDC_SG_INSTRUMENT);
        ClearChart();
        return 0;
    }
    // ResetRequestState sets m_lToken to 0, so after a cleared chart every token that gets this
    // far counts as a new contract.
    if (token != m_lToken) return 1;
    // With a last record at 14:20, an end of 14:20 or earlier is served from memory, while 14:21
    // sends a new request.
    if (endHour > m_nLastHour || (endHour == m_nLastHour && endMinute > m_nLastMinute)) return 1;
    // The records held reach the end time: drawn again from them.
    if (startHour != m_nStartHour || startMinute != m_nStartMinute || endHour != m_nEndHour || endMinute != m_nEndMinute) {
        m_bFirstBuild = true;
        m_bRebuild = true;
        m_nPoints = 0;
        Focus(IDC_SG_INSTRUMENT);
        return 0;
    }
    // The window is unchanged, so a different average period is the one thing looked for. One
    // build takes in all three periods, hence the break after the first difference.
    for (size_t i = 0; i < 3; ++i) {
        if (Text(IDC_SG_AVERAGE1_PERIOD + static_cast<int>(i)) == m_lastPeriods[i]) continue;
        BuildChart(false);
        break;
    }
    Focus(IDC_SG_INSTRUMENT);
    if (m_nPoints == 0) SetStatusText(kTextNoRecordsInWindow);
    return 0;
}

// The dates must lie in order and not after today before the contract is looked at. Equal start
// and end dates are refused.
int CSecGraph::ValidateHistoricalRequest() {
    if (!ValidateDateTexts()) return 0;
    char start[16] = {}, end[16] = {}, today[16] = {};
    CUtility::NormalizeDateText(Text(IDC_SG_START).c_str(), start, 1);
    CUtility::NormalizeDateText(Text(IDC_SG_END).c_str(), end, 1);
    CUtility::SecondsToDateText(0, today);
    // All three go through the same conversion, so that comparing the seconds compares the days
    // alone.
    const int32_t from = SgAtHalfPastTwo(start), to = SgAtHalfPastTwo(end), now = SgAtHalfPastTwo(today);
    if (from > now) {
        SetStatusText("Start Date should not be greater than Current Date");
        Focus(IDC_SG_START);
        return 0;
    }
    if (to > now) {
        SetStatusText("End Date should not be greater than Current Date");
        Focus(IDC_SG_END);
        return 0;
    }
    if (from >= to) {
        SetStatusText("Start Date should be less than End Date");
        Focus(IDC_SG_START);
        return 0;
    }
    const std::string compact = BuildContractText(0);
    if (compact == "S" || compact == "E" || compact == "K") {
        const int id = compact == "S" ? IDC_SG_SYMBOL : compact == "E" ? IDC_SG_EXPIRY : IDC_SG_STRIKE;
        SetStatusText(compact == "S" ? "Enter Valid Symbol" : compact == "E" ? "Enter Valid Expiry" : "Enter Valid Strike Price");
        Focus(id);
        return 0;
    }
    // The request's descriptor is built without the dates, so new dates for the same contract only
    // need another choice from the held records.
    if (compact != m_strCompact || m_records.received == 0) return 1;
    m_bRebuild = true;
    m_nPoints = 0;
    // A new window moves the origin and the total of the view port, which BuildChart sets only on
    // a first build.
    if (from != m_lStartDate || to != m_lEndDate) m_bFirstBuild = true;
    Focus(IDC_SG_INSTRUMENT);
    return 0;
}

// Leaves the token untouched when nothing is found, so callers pass in 0 or a member already reset
// to 0. The map is read under its lock, and the value is copied out before the lock is released.
void CSecGraph::LookupContractToken(int32_t& token, std::string& text) const {
    text = BuildContractText(0);
    if (text.empty() || !SessionExists()) return;
    std::lock_guard<std::recursive_mutex> guard(gApp.m_Utility.m_mapLock);
    if (const int32_t* found = gApp.m_Utility.m_mapContractToken.Find(text)) token = *found;
}

std::string CSecGraph::BuildHistoricalDescriptor() const {
    return BuildChartDescriptor(Text(IDC_SG_INSTRUMENT), Text(IDC_SG_SYMBOL), Text(IDC_SG_EXPIRY),
                                SelectedInstrumentNumber(), Text(IDC_SG_STRIKE), Text(IDC_SG_OPTION_TYPE));
}

// Stores what the coming reply will be drawn and compared with. It must follow ClearChart, which
// would wipe these members again.
void CSecGraph::PrepareRequest() {
    m_records.received = 0;
    m_strSymbol = Text(IDC_SG_SYMBOL);
    const std::string symbol = m_strSymbol;
    int decimals = 2;
    // The lambda holds references to locals and its result is read straight afterwards, so
    // OnWorker must not return before the lambda has run. Without a session or database the
    // precision stays 2.
    OnWorker([&decimals, &symbol] {
        ldb_security_info info{};
        if (SessionExists() && gApp.m_pDB != nullptr) decimals = gApp.m_pDB->GetSymbolPrecision(symbol, &info);
    });
    m_nDecimals = decimals;
    m_strTitle = BuildContractText(1);
    Focus(IDC_SG_INSTRUMENT);
    if (IsDayMode()) {
        std::string text;
        LookupContractToken(m_lToken, text);
    } else {
        m_strCompact = BuildContractText(0);
        char date[16] = {};
        CUtility::NormalizeDateText(Text(IDC_SG_START).c_str(), date, 1);
        m_lStartDate = SgAtHalfPastTwo(date);
        CUtility::NormalizeDateText(Text(IDC_SG_END).c_str(), date, 1);
        m_lEndDate = SgAtHalfPastTwo(date);
    }
    for (size_t i = 0; i < 3; ++i) m_periods[i] = Text(IDC_SG_AVERAGE1_PERIOD + static_cast<int>(i));
}

void CSecGraph::SendChartRequest() {
    PrepareRequest();
    auto command = std::make_unique<CHART_COMMAND>();
    command->kind = CHART_COMMAND::Request;
    // The new serial makes notices of earlier requests fail the comparison in OnChartNotice.
    command->serial = ++m_nSerial;
    if (IsDayMode()) {
        int32_t token = 0;
        std::string text;
        LookupContractToken(token, text);
        command->request = MakeDayChartRequest(token);
    } else if (!MakeHistoricalChartRequest(BuildHistoricalDescriptor(), &command->request)) {
        // Undoes what OnRequest began: the timer, the disabled controls and the members just
        // prepared. m_bWaiting has not been set for this request yet.
        KillTimer(kRequestTimerId);
        SetStatusText(kTextDescriptorTooLong);
        EnableRequestControls(true);
        ResetRequestState();
        return;
    }
    // Set before the post, so that a quick reply finds the window waiting.
    m_bWaiting = true;
    Post(std::move(command));
}

// Status only changes the text and leaves the wait and its timer running. The other kinds end the
// wait first and then show their result.
void CSecGraph::OnChartNotice(CHART_NOTICE& notice) {
    if (!m_bWaiting || notice.serial != m_nSerial) return;  // a reply the window no longer waits for
    auto end = [this] {
        m_bWaiting = false;
        KillTimer(kRequestTimerId);
        EnableRequestControls(true);
    };
    switch (notice.kind) {
    case CHART_NOTICE::Status: SetStatusText(notice.text); return;
    case CHART_NOTICE::Box:
        // No socket is left to answer: waiting on for the time-out would keep Exit disabled.
        end();
        AfxMessageBox(notice.text);
        return;
    case CHART_NOTICE::ServiceDown:
        // The time-out is over too: its text would replace the box's reason.
        end();
        AfxMessageBox(notice.text);
        SetStatusText("");
        return;
    case CHART_NOTICE::SendFailed:
        end();
        SetStatusText(notice.text);
        ResetRequestState();
        return;
    case CHART_NOTICE::NoRecords:
        end();
        SetStatusText(notice.text);
        Focus(IDC_SG_INSTRUMENT);
        ResetRequestState();
        return;
    case CHART_NOTICE::Complete:
    case CHART_NOTICE::Cut:
        end();
        SetStatusText("");
        // The records must be in place before OnDataComplete reads their times, and its flags must
        // be up before BuildChart chooses the points.
        m_records = std::move(notice.records);
        OnDataComplete();
        BuildChart(false);
        if (m_nPoints == 0) SetStatusText(kTextNoRecordsInWindow);
        // Written last, so the notice of a cut reply replaces the text about an empty window.
        if (notice.kind == CHART_NOTICE::Cut) SetStatusText(notice.text);
        return;
    }
}

// Derives from the new records what later steps rely on: the last time for ValidateDayRequest, the
// zoom limit for the viewer, and the flags for a full first build.
void CSecGraph::OnDataComplete() {
    m_bRebuild = true;
    m_bImageMap = true;
    m_bFirstBuild = true;
    m_nViewPortTotal = m_records.received;
    CChartViewer* viewer = Viewer();
    // The received count never passes the array of the request's kind (the reply fills no other).
    const int n = std::min<int>(m_records.received, static_cast<int>(m_records.kind == kChartIntraday ? m_records.day.size()
                                                                                              : m_records.hist.size()));
    if (m_records.kind == kChartIntraday) {
        int32_t last = n > 0 ? m_records.day[static_cast<size_t>(n - 1)].lTime : 0;
        char time[16] = {};
        CUtility::SecondsToTimeText(last, time);
        SplitTime(time, m_nLastHour, m_nLastMinute);
        if (n > 0) {
            m_lFirstTime = m_records.day[0].lTime;
            const int32_t span = last - m_lFirstTime;
            // Limits the zoom to 60 seconds of the span. Records covering 21600 seconds give 60 /
            // 21600, about 0.0028 of the width. A single record has no span, and the limit of 1.0
            // then avoids a division by zero.
            if (viewer) viewer->ViewPort().zoomInWidthLimit = span > 0 ? 60.0 / span : 1.0;
        }
    } else if (n > 0) {
        m_lFirstTime = m_records.hist[0].lTime;
        const int32_t span = m_records.hist[static_cast<size_t>(n - 1)].lTime - m_lFirstTime;
        // The same limit for daily data, at 259200 seconds or three days.
        if (viewer) viewer->ViewPort().zoomInWidthLimit = span > 0 ? 259200.0 / span : 1.0;
    }
}

// Forgets the request along with its records. With token, contract text and last time gone, the
// next validation can't take the old data for a match.
void CSecGraph::ResetRequestState() {
    m_lToken = 0;
    m_nDecimals = 0;
    m_lStartDate = m_lEndDate = 0;
    m_nLastHour = m_nLastMinute = 0;
    m_nStartHour = m_nStartMinute = m_nEndHour = m_nEndMinute = 0;
    m_strSymbol.clear();
    m_strTitle.clear();
    m_strCompact.clear();
    for (std::string& p : m_periods) p.clear();
    m_bFirstBuild = false;
    m_nViewPortTotal = m_nViewPortOrigin = 0;
    m_records.Clear();
}

// Also drops the chosen indexes, which point into the records just cleared, then shows a chart
// without points.
void CSecGraph::ClearChart() {
    ResetRequestState();
    m_nPoints = 0;
    m_bArrays = false;
    m_pointIndex.clear();
    if (CChartViewer* viewer = Viewer()) {
        ChartOptions empty;
        empty.title = m_strTitle;
        m_chart = DescribeChart(empty, {});
        viewer->ShowChart(m_chart);
    }
}

void CSecGraph::OnDayMode() { ChangeMode(true); }

void CSecGraph::OnHistoricalMode() { ChangeMode(false); }

void CSecGraph::ChangeMode(bool day) {
    const int16_t mode = day ? kChartIntraday : kChartHistorical;
    // Records and window texts of one mode don't fit the other, so both are replaced before
    // m_nLastMode tells BuildChart which array to read.
    if (m_nLastMode != mode) {
        ClearChart();
        if (day) SetDayTimeDefaults();
        else SetHistoricalDateDefaults();
        m_nLastMode = mode;
    }
    // Read before the lists are filled again, so that the user's indicators can be handed back as
    // the selection.
    const std::string upper = Text(IDC_SG_UPPER_INDICATOR), lower = Text(IDC_SG_LOWER_INDICATOR);
    const std::vector<SECGRAPH_ITEM>& indicators = day ? DayIndicators() : HistoricalIndicators();
    FillList(IDC_SG_CHART_TYPE, day ? DayChartTypes() : HistoricalChartTypes(), day ? "Trade Price" : "Closing Price");
    FillList(IDC_SG_UPPER_INDICATOR, indicators, upper);
    FillList(IDC_SG_LOWER_INDICATOR, indicators, lower);
    OnRequest();
}

// Leaves m_bRebuild alone: unless a rebuild is already due, the same points are drawn with the new
// options.
void CSecGraph::OnDisplayOptionChanged() {
    m_bImageMap = true;
    UpdatePeriodEdits();
    BuildChart(false);
}

void CSecGraph::OnTimer(UINT id) {
    // A tick queued before the reply ended finds no request to end.
    if (id != kRequestTimerId || !m_bWaiting) return;
    // Clearing m_bWaiting below makes OnChartNotice drop a reply that still arrives, and the Close
    // command tells the other side to stop.
    SetStatusText(kTextRequestTimedOut);
    EnableRequestControls(true);
    KillTimer(kRequestTimerId);
    m_bWaiting = false;
    auto close = std::make_unique<CHART_COMMAND>();
    close->kind = CHART_COMMAND::Close;
    Post(std::move(close));
}
