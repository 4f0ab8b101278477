// The previous trades inquiry window's results: the host's answers (1061 a page, 1141 the market
// data), the three displays (derivatives, a capital-market page on the derivatives channel, the
// capital market's own), the host's refusals, the report title, and the right-button menu.
#include <cstring>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "printing/printview.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "trades/previoustradesinq.h"
#include "trades/prevtrdanswer.h"

namespace {

// Turns a host answer into what the window shows. OnHostData locks the message, passes it by
// transaction code to one of two answer handlers or to the refusal path, and releases it when they
// are done. A trades answer is parsed, copied into both the window and its model, and drawn by the
// display for the layout in use. The displays share the grids, the price precision they set and
// the one-shot flag m_bHostTotals, which must be set before a host page is drawn.
constexpr UINT kPtdStrEndOfList = 61235;
constexpr int16_t kPtdTradesAnswer = 1061;
constexpr int16_t kPtdStatsAnswer = 1141;

// The symbol is the 22 characters from offset 9 of the fixed-width contract text, which need not
// end in a null there; the padding spaces behind it are cut so that it can be used as a lookup
// key.
std::string PtdSymbolOf(const char* contractText) {
    std::string s(contractText + 9, strnlen(contractText + 9, 22));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// ---- the host's answers ----

LRESULT CPreviousTradesInq::OnHostData(WPARAM wParam, LPARAM lParam) {
    // Without a handle there is nothing to lock or release.
    if (lParam == 0) return 1;
    const void* data = nullptr;
    // Only an answer the model waits for; any other is released unread.
    const bool waiting = m_pModel && m_pModel->m_bRequestPending != 0;
    // The wait test comes first, so an answer nobody asked for is released without being locked. A
    // failed lock takes the same way out.
    if (!waiting || !gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    // The high word of wParam is the length and its low byte the market: 0x01F40001 is 500 bytes
    // for market 1.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    const int16_t code = PrevTrdTransactionCode(msg, length);
    if ((code == kPtdTradesAnswer || code == kPtdStatsAnswer) && PrevTrdErrorCode(msg, length) != 0) {
        // The text is copied into a string before the release, because msg points into the locked
        // block and must not be read afterwards.
        const std::string text = PrevTrdErrorText(msg, length, market);
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        // A refusal ends the wait, so later answers are released at the gate above until a new
        // request sets the flag again. An answer 1061 leaves the flag alone and an answer 1141
        // clears it, so market data that follows a page still gets in.
        m_pModel->m_bRequestPending = 0;
        ShowHostError(text);
        return 1;
    }
    if (code == kPtdTradesAnswer && (market == 0 || market == 1)) OnAnswer1061(msg, length, market);
    else if (code == kPtdStatsAnswer) OnAnswer1141(msg, length, market);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CPreviousTradesInq::OnAnswer1061(const uint8_t* msg, size_t length, int market) {
    CPrimaryOTInq& model = *m_pModel;
    // The multiplier goes to the derivatives parser only; the capital-market one takes none.
    int precision = 2;
    double multiplier = 1;
    CPrevTrdGrids::SymbolPrecision(PtdSymbolOf(m_ContractText), &precision, &multiplier);
    PRVTRD_ANSWER a;
    // market is the channel the answer came on, not the window's m_nMarket: a capital-market
    // contract can be answered on the derivatives channel and then arrives in derivatives-form
    // rows.
    const bool parsed = market == 1 ? PrevTrdParseFO(msg, length, model.m_Filter.cBrokerId, multiplier, &a)
                                    : PrevTrdParseCM(msg, length, &a);
    if (!parsed) {
        CUtility::LogApplicationError("Previous trades: an answer 1061 of " + std::to_string(length) + " bytes was dropped");
        return;
    }
    // Clears what an earlier page left, so that the display shows a message only if this answer
    // sets one.
    model.m_nMessageId = 0;
    PRVTRD_STATS& stats = market == 1 ? m_StatsFO : m_StatsCM;
    if (a.nRows == 0) {
        // Set before the test below, because both ways on show it: the page that stays through
        // ShowModelMessage here, an empty first page through its display.
        model.m_nMessageId = static_cast<int>(kPtdStrEndOfList);
        // Past either end of a shown page: the page stays, as the local pages keep theirs.
        if (m_bResultShown == 1 && (model.m_FORows[0].nValid != 0 || model.m_CMRows[0].nValid != 0)) {
            stats = a.stats;
            m_Grids.ShowMarketStats(stats, GetPricePrecision());
            ShowModelMessage();
            return;
        }
    }
    // The members are filled after the clearing, not before. m_ContractText is still read further
    // down, so ClearResult must leave it alone.
    ClearResult();
    stats = a.stats;
    // The market type of a capital-market answer is derived from the first letter of the contract
    // text; a derivatives answer brings the security status instead.
    if (market == 0) stats.iMarketType = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(std::string(m_ContractText, 1)));
    else m_nSecurityStatus = static_cast<uint16_t>(a.nStatus);
    m_Totals = a.totals;
    if (market == 1) {
        std::memcpy(m_FORows, a.fo, sizeof m_FORows);
        // The model gets the same rows as the window: its first row is what the empty-answer test
        // above looks at when the next answer comes.
        std::memcpy(model.m_FORows, m_FORows, sizeof m_FORows);
    } else {
        std::memcpy(m_CMRows, a.cm, sizeof m_CMRows);
        std::memcpy(model.m_CMRows, m_CMRows, sizeof m_CMRows);
    }
    // An empty answer keeps the model's previous row count instead of setting it to zero.
    if (a.nRows != 0) model.m_nRows = a.nRows;
    ShowInputFields(false);
    ShowReportTitle();
    if (market == 1) {
        // Tells the display that these values already include the multiplier. DisplayRowsPage
        // resets it, so it holds for one drawing only.
        m_bHostTotals = 1;
        // The channel chose the row form; the window's own market now chooses the layout, and the
        // display called below must use the same one.
        m_Grids.ApplyLayoutFO(m_nMarket == 0 ? PrevTrdSummaryTips::CapitalOnCO : PrevTrdSummaryTips::Derivatives);
        if (m_nMarket == 0)
            DisplayResultCMOnCO(m_ContractText, m_Totals, m_StatsFO, m_FORows, static_cast<int16_t>(m_nSecurityStatus));
        else
            DisplayResultFO(m_ContractText, m_Totals, m_StatsFO, m_FORows, static_cast<int16_t>(m_nSecurityStatus));
    } else {
        m_Grids.ApplyLayoutCM(PrevTrdSummaryTips::CapitalOnCM);
        DisplayResultCM(model.m_ContractText, m_Totals, m_StatsCM, model.m_CMRows);
    }
    ShowResultGrids(true);
}

void CPreviousTradesInq::OnAnswer1141(const uint8_t* msg, size_t length, int market) {
    int32_t token = 0;
    PRVTRD_STATS stats{};
    if (!PrevTrdParseStats(msg, length, market, &token, &stats)) return;
    PRVTRD_STATS& kept = market == 0 ? m_StatsCM : m_StatsFO;
    // The parsed block replaces the kept one whole, so the market type found with the page is
    // carried over first.
    stats.iMarketType = kept.iMarketType;
    kept = stats;
    m_Grids.ShowMarketStats(kept, GetPricePrecision());
    m_pModel->m_bRequestPending = 0;
}

// Goes back to the input fields, so that the dealer can change the inquiry with the refusal in
// view.
void CPreviousTradesInq::ShowHostError(const std::string& text) {
    ShowResultGrids(false);
    ShowInputFields(true);
    ShowStatusText(text);
    if (m_nMarket == 0) FocusEntry(IC_AUCTION);
}

// ---- the displays ----

void CPreviousTradesInq::DisplayResultFO(const char* contractText, PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                                         const PRVTRD_ROW_FO* rows, int16_t status) {
    DisplayRowsPage(contractText, totals, stats, rows, status, PrevTrdSummaryTips::Derivatives);
}

void CPreviousTradesInq::DisplayResultCMOnCO(const char* contractText, PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                                             const PRVTRD_ROW_FO* rows, int16_t status) {
    DisplayRowsPage(contractText, totals, stats, rows, status, PrevTrdSummaryTips::CapitalOnCO);
}

void CPreviousTradesInq::DisplayRowsPage(const char* contractText, const PRVTRD_TOTALS& totals,
                                         const PRVTRD_STATS& stats, const PRVTRD_ROW_FO* rows, int16_t status,
                                         PrevTrdSummaryTips layout) {
    m_Grids.Clear();
    ShowStatusMessage(0);
    int precision = 2;
    double multiplier = 1;
    CPrevTrdGrids::SymbolPrecision(PtdSymbolOf(contractText), &precision, &multiplier);
    // Kept in the window as well, because market data that arrives later is drawn with
    // GetPricePrecision.
    SetPrecision(precision);
    m_Grids.SetSummaryToken(stats.lToken);
    m_Grids.ShowMarketStats(stats, precision);
    m_Grids.ShowContract(contractText, status, layout);
    m_Grids.ShowRowsFO(rows, m_pModel ? m_pModel->m_Filter.cBrokerId : nullptr, precision, false);
    // A page the model totalled holds the values before the contract's multiplier; the host's not.
    // The shown values only: a page shown again is not multiplied twice.
    PRVTRD_TOTALS shown = totals;
    // With a multiplier of 50, a model total of 1000 is shown as 50000, while a host total of
    // 50000 stays as it is.
    if (m_bHostTotals == 0) {
        shown.dBuyValue *= multiplier;
        shown.dSellValue *= multiplier;
    }
    // The derivatives display rounds a negative value away from zero; the capital market's adds.
    const bool away = layout == PrevTrdSummaryTips::Derivatives;
    shown.dBuyValue = PrevTrdRoundHundredths(shown.dBuyValue, away);
    shown.dSellValue = PrevTrdRoundHundredths(shown.dSellValue, away);
    m_Grids.ShowTotals(shown, precision);
    // Back to the default: the next page counts as totalled by the model unless OnAnswer1061 sets
    // the flag again.
    m_bHostTotals = 0;
    ShowModelMessage();
}

void CPreviousTradesInq::DisplayResultCM(const char* contractText, const PRVTRD_TOTALS& totals,
                                         const PRVTRD_STATS& stats, const PRVTRD_ROW_CM* rows) {
    m_Grids.Clear();
    ShowStatusMessage(0);
    int precision = 2;
    double multiplier = 1;
    CPrevTrdGrids::SymbolPrecision(PtdSymbolOf(contractText), &precision, &multiplier);
    SetPrecision(precision);
    // Capital-market tokens are kept in 16 bits: 70000 becomes 4464.
    m_Grids.SetSummaryToken(static_cast<int16_t>(stats.lToken));
    m_Grids.ShowMarketStats(stats, precision);
    m_Grids.ShowContract(contractText, 0, PrevTrdSummaryTips::CapitalOnCM);
    m_Grids.ShowRowsCM(rows, precision, "%16.0f");
    // The totals are shown as handed in, with no multiplier applied, unlike in DisplayRowsPage.
    m_Grids.ShowTotals(totals, precision, precision);
    ShowModelMessage();
}

void CPreviousTradesInq::ShowReportTitle() {
    // The exchange's wall clock, as the caption shows it, whatever the PC's zone.
    char clock[16] = {};
    CUtility::SecondsToTimeText(0, clock);
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    if (CWidgetWnd* title = GetLabel(IL_TITLE)) {
        // The width is the difference of two scaled edges: at a factor of 1.25 the label starts at
        // 400 and is 750 - 400 = 350 wide. Top and height are not scaled.
        title->MoveWindow(static_cast<int>(320 * x), 5, static_cast<int>(600 * x) - static_cast<int>(320 * x), 30);
        title->SetWindowText(std::string(21, ' ') + "Previous  Trades  as  of  " + clock);
        title->ShowWindow(SW_SHOW);
    }
}

// ---- the right-button menu ----

void CPreviousTradesInq::ShowGridMenu() { m_Grids.TrackMenu(this, 51, 52, HasFrameCaption() != 0, m_nMarket); }

void CPreviousTradesInq::OnGridMenuCommand(UINT id) {
    RECT client{};
    GetClientRect(&client);
    // The grids take their own commands first, with the client edges at hand for placing
    // themselves; only what they decline reaches the switch.
    if (m_Grids.OnCommand(id, client.left, client.right)) return;
    switch (id) {
    case kPrevTrdCmdExport: m_Grids.Export(this); return;
    case kPrevTrdCmdCopy: m_Grids.Copy(this); return;
    case kPrevTrdCmdPreview: m_Grids.Print(this, ID_FILE_PRINT_PREVIEW); return;
    case kPrevTrdCmdPrint: m_Grids.Print(this, ID_FILE_PRINT); return;
    default: return;
    }
}
