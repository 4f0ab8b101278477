// CGiveUpTrd: the data side of the give-up trades dialog. It turns the stored give-up records of
// the derivatives market into display rows (pending, all, or by status, side and participant),
// and builds and sends the member's answers: approve or reject one trade (122 bytes, held back in
// its own queue while the link has no send credit) and approve all (46 bytes, at once).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/pendingmsgq.h"
#include "ldb/records.h"

// Give-ups are of the derivatives market only.
inline constexpr int kGiveUpMarket = 1;
inline constexpr int16_t kGiveUpApproveCode = 4500;
inline constexpr int16_t kGiveUpRejectCode = 4503;
inline constexpr int16_t kGiveUpApproveAllCode = 4513;
inline constexpr uint16_t kGiveUpActionLength = 122;
inline constexpr uint16_t kGiveUpApproveAllLength = 46;

// One list row: the texts of the dialog's fifteen columns and the trade time.
struct DISPLAY_GVUP_INFO {
    enum Column {
        kTradeNumber, kSide, kBroker, kParticipant, kInstrument, kSymbol, kExpiry, kStrike, kOptionType,
        kQuantity, kPrice, kStatus, kOpenClose, kCoverUncover, kOrderNumber, kColumns
    };
    std::array<std::string, kColumns> texts;
    int32_t lTradeTime = 0;
};

// The dialog's selection: status ('P', 'A', 'R' or ' '), the Buy/Sell box's text, a participant.
struct GVUP_FILTER {
    char cStatus = ' ';
    std::string strSide = "ALL";
    std::string strParticipant;
};

// The ten fields of an upload line the checks read, blanks removed.
struct GVUP_UPLOAD_LINE {
    std::string strTradeNumber, strSide, strParticipant, strInstrument, strSymbol, strExpiry, strStrike,
        strOptionType, strStatus, strOrderNumber;
};

// The result lines an upload writes: errors found in a line (111 contract, 112 participant,
// 113 give-up), the host's refusal of a line sent (999), the host's confirmation (4502).
inline constexpr int kGiveUpErrorContract = 111;
inline constexpr int kGiveUpErrorParticipant = 112;
inline constexpr int kGiveUpErrorRecord = 113;
inline constexpr int kGiveUpRefusedByHost = 999;
inline constexpr int kGiveUpConfirmed = 4502;
// The check of a line whose status says the trade is approved already.
inline constexpr int kGiveUpLineAlreadyApproved = 65;

class CGiveUpTrd {
public:
    CGiveUpTrd() = default;
    ~CGiveUpTrd() {
        CloseErrorFile();
        m_pendingQueue.DeleteList();
    }
    CGiveUpTrd(const CGiveUpTrd&) = delete;
    CGiveUpTrd& operator=(const CGiveUpTrd&) = delete;

    // Rows of the market's give-ups that stand (not cancelled), in the database's order: 1.
    int LoadPending(std::vector<DISPLAY_GVUP_INFO>& rows);
    int LoadAll(std::vector<DISPLAY_GVUP_INFO>& rows);
    // 0 when the filter names a participant the participant master does not know.
    int LoadFiltered(std::vector<DISPLAY_GVUP_INFO>& rows, GVUP_FILTER filter);
    static void FormatRow(const std::vector<ldb_gvup_info>& records, int index, DISPLAY_GVUP_INFO& row);
    static int IsValidParticipant(const std::string& participant);

    // 1 when the request was posted or waits in the queue, 0 when it could not be posted.
    int SendGiveUpAction(ldb_gvup_info record, int16_t code);
    int SendApproveAll();
    static void BuildGiveUpAction(uint8_t* request, const ldb_gvup_info& record, int16_t code);

    CPendingMsgQ& Queue() { return m_pendingQueue; }

    // ---- files (giveuptrd_files.cpp) ----
    // A row as a line of the list file that Save writes and Upload reads (no line end).
    static std::string ListFileLine(const DISPLAY_GVUP_INFO& row);
    // 1 when the line had its 17 fields; missing ones are empty.
    static int ParseUploadLine(const std::string& line, GVUP_UPLOAD_LINE& out);
    // 1 valid, kGiveUpLineAlreadyApproved, or 0 (its error line written).
    int ValidateUploadLine(const std::string& line, const GVUP_UPLOAD_LINE& fields);
    // Appends the line to the result file of the code: 0 when that file could not be opened.
    int WriteResultLine(const std::string& line, int code);
    // The approval line of a 4502 or 4505 as received (numbers big-endian).
    static std::string FormatApprovalLine(const uint8_t* confirmation);
    // The printed report's column heading and one line per row.
    static std::string ReportHeading();
    static std::string ReportLine(const DISPLAY_GVUP_INFO& row);
    // Strictly before in the column's own order (ascending).
    static bool SortsBefore(const DISPLAY_GVUP_INFO& a, const DISPLAY_GVUP_INFO& b, int column);
    // The error file is open for the whole of an upload.
    bool OpenErrorFile();
    void CloseErrorFile();
    static std::string ApprovalFilePath();
    static std::string ErrorFilePath();

    int m_nApprovedLines = 0;
    int m_nLinesRead = 0;

private:
    // Every record of the market that stands and that keep accepts, as rows.
    template <typename Keep>
    int Load(std::vector<DISPLAY_GVUP_INFO>& rows, Keep keep);
    int PostOrQueue(const uint8_t* request, uint16_t length, bool mayQueue);

    CPendingMsgQ m_pendingQueue;
    std::FILE* m_fileError = nullptr;
};
