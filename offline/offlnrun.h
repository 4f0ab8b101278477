// The engine of a sending run over a fixed-column result file: one line in flight at a time, its
// result columns written back at the line's place (the text-mode byte counted), and only the
// answer of the request in flight taken, once, for its line. A line is marked sent on the disk
// before it goes, and a mark beside the file says a run is under way until it ends, so that a
// terminal killed mid-run tells at the next run which lines went. The regular and spread runs of
// the offline order helper and the close-out run run on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "offline/offlnlinetext.h"
#include "offline/offlnrecords.h"
#include "wire/orderrequest.h"

struct OfflnRunKind {
    int length;                     // record bytes, CR LF included
    OfflnColumn number;             // result: the host's order number
    OfflnColumn error;              // result: the error code
    std::vector<int16_t> accepted;  // answer codes of an accepted order
    std::vector<int16_t> refused;   // answer codes of a refused order (the code in the header)
};

inline const OfflnRunKind kRegularRun{kOrderLineLength, {201, 16}, {218, 12}, {2021, 2073}, {2231}};
inline const OfflnRunKind kSpreadRun{kSpreadLineLength, {231, 16}, {248, 12}, {2124}, {2154}};

// The delay request (9020) to the derivatives market's channel: opening a run (count 0), or
// closing it with the count of answers handled. false when it could not be posted.
bool PostOfflineDelayRequest(bool opening, int32_t count);
// The host's delay answer (9021, header in host order): true with its seconds as milliseconds.
bool ReadOfflineDelayAnswer(const uint8_t* msg, int length, int32_t* delayMs);

// The answer key of the request the order model just posted (empty when there is no order model).
orderreq::ANSWER_KEY PostedOrderKey();

// The number column of a line handed to the host and not yet answered.
inline constexpr const char* kOfflnSentMark = "SENT";
// A line's number column says it went to the host: marked sent, or holding an order number.
bool OfflnNumberWent(const std::string& column);

// A text line of a result file went to the host in its run: its number column says so.
template <size_t N>
bool LineTextWent(const std::string& text, const OfflnColumn (&columns)[N], int length, OfflnColumn number) {
    return OfflnNumberWent(offlnline::ParsedColumn(text, columns, length, number));
}

// A run of the result file at path began and did not end (the terminal went mid-run).
bool OfflnRunUnfinished(const std::string& path);
// The unfinished run's result file moved aside to a name of its own (*kept) and its mark removed;
// *went gets the lines (from 1) that had gone to the host. false when it could not be moved.
bool SetAsideUnfinishedRun(const std::string& path, const OfflnRunKind& kind, std::string* kept,
                           std::vector<int>* went);

class COfflnRun {
public:
    COfflnRun() = default;
    ~COfflnRun();
    COfflnRun(const COfflnRun&) = delete;
    COfflnRun& operator=(const COfflnRun&) = delete;

    // Opens the result file for writing, without creating or truncating it, and marks beside it
    // that a run is under way (Close removes the mark): false when either cannot be done.
    bool Open(const std::string& path, const OfflnRunKind& kind);
    bool IsOpen() const { return m_file != nullptr; }
    // The record written at line index's place and synced; false when it could not be, and then
    // WriteFailed() holds for the rest of the run.
    bool WriteLine(int index, const char* record);
    // The line about to go, marked sent at its place (record's number column) and synced before it
    // goes: false when the mark is not on the disk, and then the line must not go.
    bool MarkSent(int index, char* record);
    // The line now handed to the host under the request whose answer key is key, awaiting its
    // answer; index -1 when nothing went after all (its mark is then taken back).
    void Handed(int index, const char* record, const orderreq::ANSWER_KEY& key = {});
    // The answer of the request in flight: 7 accepted, 5 refused (its number in *answer either way:
    // the order number, or the host's code of a refusal), written into the line's place; 0 for any
    // other message (another request's answer among them), with nothing written.
    int TakeAnswer(const uint8_t* msg, int length, double* answer);
    int32_t Answers() const { return m_nAnswers; }
    // A result could not be written in this run: the run stops.
    bool WriteFailed() const { return m_bWriteFailed; }
    // Closes the file and removes the run's mark; the answers handled in the run.
    int32_t Close();

private:
    std::FILE* m_file = nullptr;
    std::string m_strMarkPath;
    OfflnRunKind m_kind{};
    int m_nInFlight = -1;
    int m_nMarked = -1;
    std::string m_line;
    orderreq::ANSWER_KEY m_Key;
    int32_t m_nAnswers = 0;
    bool m_bWriteFailed = false;
};
