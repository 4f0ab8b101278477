// The engine of a sending run over a fixed-column result file: one line in flight at a time, its
// result columns written back at the line's place (the text-mode byte counted), and only an answer
// of the run's kind taken, once, for the line in flight. The regular and spread runs of the
// offline order helper run on it, and so can any other file of the same shape.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "offline/offlnrecords.h"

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

class COfflnRun {
public:
    COfflnRun() = default;
    ~COfflnRun();
    COfflnRun(const COfflnRun&) = delete;
    COfflnRun& operator=(const COfflnRun&) = delete;

    // Opens the result file for writing, without creating or truncating it: false when it cannot.
    bool Open(const std::string& path, const OfflnRunKind& kind);
    bool IsOpen() const { return m_file != nullptr; }
    // The record written at line index's place; false when it could not be.
    bool WriteLine(int index, const char* record);
    // The line now handed to the host and awaiting its answer.
    void Handed(int index, const char* record);
    // An answer of the line in flight: 7 accepted, 5 refused (its number in *answer either way:
    // the order number, or the host's code of a refusal), written into the line's place; 0 for any
    // other message, with nothing written.
    int TakeAnswer(const uint8_t* msg, int length, double* answer);
    int32_t Answers() const { return m_nAnswers; }
    // Closes the file; the answers handled in the run.
    int32_t Close();

private:
    std::FILE* m_file = nullptr;
    OfflnRunKind m_kind{};
    int m_nInFlight = -1;
    std::string m_line;
    int32_t m_nAnswers = 0;
};
