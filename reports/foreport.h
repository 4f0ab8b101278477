// CFOReport: the report object of the derivatives market (market 1). Its record machine takes each
// report message in turn: at a header it names and creates the section's report and data files, a
// data record goes to its section's formatter, a trailer writes the totals and closing lines,
// closes the files, publishes the report under its "TRPT" name and records it in the user's
// request file.
//
// A section is written to work files ("<dated name>.part") and takes the dated names, the TRPT
// copy and the request file entry only when it arrived whole: as many messages as its trailer
// counts and, for an interactive report, its report-intact flag still set. An incomplete section
// leaves what was published before as it was; its work files wait for the print question.
//
// What the formatters of the sections rely on:
//   - the message: the 40-byte header in host order (code at 10, length at 38), the record kind at
//     40, the body big-endian; a formatter may convert the fields it reads in place (CUtility::
//     SwapBytes), the buffer is the object's for the call;
//   - Page(): the current page state (report time, member, user, branch, subtotals, last keys,
//     line count); the line operations ResetLine, PutText, PutRight, WriteCurrentLine, NewPage;
//   - m_DataFile: the section's data file (CReport::WriteLine writes CR LF lines); ReportText for
//     host texts in a line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gdi.h"
#include "printing/printselector.h"
#include "reports/report.h"
#include "reports/reportorder.h"

struct REPORT_PAGE_STATE {
    CReportFile* output = nullptr;  // the file pages are written to, null between sections
    int16_t nPage = 0;
    int16_t nLine = 0;
    int32_t nRecordsWritten = 0;
    // Quantity and value of the subtotal kinds 0 to 7, 10 and 11 (index 8 and 9 for 10 and 11).
    double dSubtotal[10][2] = {};
    double dGrandTotal[2] = {};
    int32_t lReportTime = 0;
    std::string strMemberId;
    std::string strMemberName;
    int16_t nBranchId = 0;
    std::string strBranchName;
    int32_t lUserId = 0;  // the dealer of the lines being written
    int32_t lHeaderUserId = 0;  // whose download it is: names the request file
    std::string strUserText;
    std::string strLastAccount;
    int16_t nUserType = 0;
    // symbol, instrument, expiry text, strike text, option type, corporate-action text; two legs.
    std::string strLastKey[2][6];
    int16_t nLastBookType = 0;
    int16_t nMarketGroup = 0;
    double dGroupTotal[2] = {};
    int32_t bFirstRecordPending = 1;
    char szLine[161] = {};
    std::string strReportFile;  // dated names
    std::string strDataFile;
    char cRequestDigit = 0;
    int16_t nCode = 0;       // the transaction code of the section's header
    int32_t nMessages = 0;   // messages of the section so far, header included
    bool bHeaderRefused = false;  // the section's records are not taken
};

// The subtotal index of a kind (0..7, 10, 11); -1 for another.
int SubtotalIndex(int kind);

class CFOReport : public CReport {
public:
    CFOReport();
    ~CFOReport() override;

    // 0 when a header's report or data file cannot be created, -1 for a record refused, else 1.
    // market 0: a capital-market statistics message passed on by the capital-market object.
    int16_t ProcessReportRecord(uint8_t* message, int16_t market) override;
    void WriteExchangeTitle() override;

    // ---- the section formatters (the order, trade and statistics sections fill them) ----
    virtual void FormatOpenOrders(uint8_t* message, int flag);
    virtual void FormatOrderLog(uint8_t* message, int flag);
    virtual void FormatSpreadOrderLog(uint8_t* message, int flag);
    virtual void FormatTrades(uint8_t* message, int flag);
    virtual void WriteSubtotalLine(int kind, uint8_t* message, double quantity, double value);
    // The statistics sections (fostatistics.cpp). Entry counts are clamped to what the message
    // holds; a 448-byte 1833 is the capital market's, already in host order.
    virtual void FormatMarketStatistics(uint8_t* message);
    virtual void WriteUnderlyingStatisticsData(uint8_t* message);
    virtual void FormatSpreadMarketStatistics(uint8_t* message);
    virtual void WriteStatisticsTotals(uint8_t* message, int kind, double quantity, double value);
    virtual void WriteSpreadStatisticsTotals(uint8_t* message, int kind, double quantity);
    // The print question at a trailer (kind 0 broadcast, 1 interactive) and the statistics
    // reports drawn on the default printer from their data files (foprint.cpp). The broadcast
    // question is asked at each copy; the interactive one once a download, until its
    // AskPrintReports.
    virtual void DecidePrinting(int kind);
    void AskPrintReports(int kind) override;
    virtual bool PrintStatisticsFile(uint8_t* message, const std::string& dataFile, const std::string& printFile);
    virtual bool PrintSpreadStatisticsFile(uint8_t* message, const std::string& dataFile,
                                           const std::string& printFile);
    // The report font from a height and face; the printer's page: 0 when it cannot be opened.
    void SetReportFont(int height, const char* face);
    int SetupPrinterPage(int reserve, const char* output);
    void PrintAsteriskNote(const uint8_t* message) override;

    // ---- lines and pages ----
    REPORT_PAGE_STATE& Page() { return *m_pPage; }
    const REPORT_PAGE_STATE& Page() const { return *m_pPage; }
    void ResetLine();
    // Text placed from a column (no terminator written); cut at the line's end.
    void PutText(int column, const std::string& text);
    // Text ending at a column (right-aligned).
    void PutRight(int endColumn, const std::string& text);
    // The line with a line feed, written and counted.
    void WriteCurrentLine();
    void WriteBlankLine();
    void NewPage(uint8_t* message);
    void WritePageHeader(uint8_t* message);
    void WriteNoRecordsLine(uint8_t* message);
    void WriteEndOfReportLine(uint8_t* message);
    void WriteGrossTotal(double bought, double sold);
    void BeginSectionRecord(uint8_t* message);
    static double RoundToHundredths(double value, int paise);

    // ---- the order sections' shared lines ----
    void WriteBranchDealerHeading();
    // The contract heading of entry `index` of an order record (a blank line for another code).
    void WriteContractHeading(uint8_t* message, int16_t index);
    // The two legs' headings of a spread order entry (nothing for another code).
    void WriteSpreadContractHeading(uint8_t* message, int16_t index);
    void WriteTradeContractHeading(uint8_t* message, int16_t index);
    // "AON", "SL"/"MT" and "MF" joined by ","; the two bytes as they stand on the wire.
    static void GetOrderTermsText(char* out, const uint8_t terms[2]);

    // ---- names and the request file ----
    void BuildReportFileNames(const uint8_t* header) override;
    void BuildCapitalMarketFileNames(const uint8_t* header, int market, int convert);
    int UpdateRequestFile();
    const std::string& RequestFileName() const { return m_strRequestFileName; }

    // Where a section is written until it is whole.
    static std::string WorkFileName(const std::string& dated) { return dated + ".part"; }

    int m_bNotTradedNote = 0;
    int m_bSectionBreak = 0;
    int m_nPrintKind = 0;
    int16_t m_nRowsBeforeBreak = 0;
    std::string m_strMarketTypeToken = "NORMAL ";
    int m_bUnderlyingNotice = 0;
    // The totals lines kept for the printed copy: slot k (1..4) market group k before the 'D'
    // break, k + 5 after it, 5 the grand totals.
    struct SAVED_TOTALS {
        int32_t nMarket = 0;
        char szQuantity[156] = {};
        char szValue[156] = {};
    };
    SAVED_TOTALS m_SavedTotals[10];
    // The printed statistics report's state.
    int32_t m_nPrintRecords = 0;
    int32_t m_bGroupBoundary = 0;
    int32_t m_nPrintOriginX = 0;
    int32_t m_nPrintLineHeight = 0;
    int32_t m_nCharsPerPrintLine = 0;
    int32_t m_nPrintedLinesPerPage = 0;
    int32_t m_nPrintedLine = 1;
    int32_t m_nPrintedPage = 0;
    char m_szPrintLine[156] = {};
    CFont m_ReportFont;
    CPrintSelector m_Selector;
    CReportFile m_CMDataFile;

private:
    void OnHeader(uint8_t* message, int16_t market, int16_t code, int16_t length, int16_t* result);
    void OnRecord(uint8_t* message, int16_t market, int16_t code, int16_t length);
    void OnTrailer(uint8_t* message, int16_t market, int16_t code, int16_t length);
    // The branch and dealer of a section's first record and its first page; the dealer's user id
    // lies at userAt (220 in an order record, 118 in a trade record).
    void SectionPrefix(uint8_t* message, int userAt);
    void WriteStatisticsNotes();
    void StoreSubSectorIndex(const uint8_t* message, int16_t length);
    void WriteSectorIndexTree(uint8_t* message);
    void StoreUnderlyingClosePrices(const uint8_t* message, int16_t length);
    // Renames the work files of the section over its dated files.
    bool PublishWorkFiles();
    void ResetPageState(REPORT_PAGE_STATE& page, const uint8_t* header, bool convert);
    // Entries of an order record that its length holds, at most its count.
    // The count is logged when it claims more.
    static int16_t OrderEntryCount(const uint8_t* message, size_t entrySize);
    static int16_t HostCode(const uint8_t* message);
    // Entries of a statistics record of entrySize bytes that its length holds, at most its count
    // (the count logged when it claims more).
    static int16_t StatisticsEntryCount(int16_t count, int16_t length, int entrySize);
    // Text starting at column + width - its length.
    void PutAligned(int column, int width, const std::string& text);
    // A strike's line text: trailing blanks cut; empty for no strike (-1).
    std::string StrikeText(int32_t strike) const;
    void SaveTotalsLine(int slot, int market, bool value);
    // The printed report: both kinds share the run, their rows and totals differ.
    bool PrintStatisticsRun(uint8_t* message, const std::string& dataFile, const std::string& printFile, bool spread);
    void PrintExchangeTitle();
    void PrintStatisticsPageHeader(uint8_t* message, bool spread);
    void PrintStatisticsLine(const std::string& line, uint8_t* message, bool spread);
    void PrintMarketTypeTotals(const std::string& token, bool spread);
    void PrintStatisticsEndLine(bool spread);
    void ResetPrintLine();
    void PutPrintText(int column, const std::string& text);
    // The print line at the current printed line, then the next line.
    void PrintCurrentLine();
    void PrintBlankLine();
    void PrintNewPage(uint8_t* message, bool spread);
    // The contract break of an order entry: true when it starts a new contract (newContract ran
    // before its heading); the market-type break after it.
    bool OrderContractBreak(uint8_t* message, const ReportOrderEntry& entry, int16_t index, bool spread,
                            const std::function<void()>& newContract);
    void OrderMarketBreak(uint8_t* message, int16_t bookType, bool newContract, bool blankAfter);
    void KeepOrderContract(const ReportOrderEntry& entry, bool spread);
    void PutContract(const ReportOrderLeg& leg);
    void FormatOrderLogEntries(uint8_t* message, bool spread);
    ReportDataLine OrderDataLine(int16_t branch, const ReportOrderEntry& entry, const std::string& orderNumber) const;
    static void ContractFields(ReportDataLine& data, const ReportOrderLeg& leg);
    // A new page when `lines` more do not fit.
    void PageTest(uint8_t* message, int lines);
    // The pair of subtotal kinds buyKind, buyKind + 1 written and cleared.
    void WriteSubtotalPair(uint8_t* message, int buyKind);
    bool PairHasQuantity(int buyKind);
    bool NewDealerOfBranch(uint8_t* message, int32_t userId);
    void Accumulate(bool buy, double quantity, double value);
    static std::string QuantityText(int32_t quantity);
    std::string PriceText(int32_t price) const;
    std::string MarketTypeText(int bookType) const;
    // The first word of the market-type text in 7 characters.
    std::string MarketTypeWord(int bookType) const;
    // "ATA", "ATO", "MKT" or the price text.
    std::string PriceOrTypeText(const ReportOrderEntry& entry) const;
    static std::string DurationText(const ReportOrderEntry& entry);
    // No BAL VALUE for an ATO order, nor for a zero price at market or in the auction market.
    bool ShowsBalanceValue(const ReportOrderEntry& entry) const;
    static std::string BalanceValueText(const ReportOrderEntry& entry);
    void StartPartyLine(const ReportOrderEntry& entry, const std::string& proClient);
    static std::string EntryTimeText(int32_t time);
    // Compared up to the first blank of each.
    bool DiffersFromMember(const std::string& text) const;

    REPORT_PAGE_STATE m_OwnPage;
    REPORT_PAGE_STATE m_CMPage;
    REPORT_PAGE_STATE* m_pPage = &m_OwnPage;
    std::string m_strRequestFileName;
};
