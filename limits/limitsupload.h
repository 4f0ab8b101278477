// The limits pages' file upload: a text or CSV file read whole, one line a request with one
// request outstanding, each line's result written behind it as a further field, the file written
// back at the end, and a summary of the lines processed. The page owns the runner and calls it;
// the runner calls up only through the narrow client interface below: a line made into a request,
// the answer to that request recognised, the status line, and the page's controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"

// Paces an upload: the runner posts it to its page for the next line.
inline constexpr UINT WM_UPLOAD_NEXT_LINE = WM_USER + 606;
// The status text of a file name ending in neither ".txt" nor ".csv" (GetUploadStatusText).
inline constexpr int kUploadWrongExtension = 16;

class ILimitsUploadClient {
public:
    // A line's fields checked and, when they pass, its request sent: 0 sent, else the line's error.
    virtual int SendUploadLine(const std::vector<std::string>& fields) = 0;
    // A host message while a line's request is out: whether it answers that request, and then its
    // error code (0 success).
    virtual bool MatchUploadAnswer(const uint8_t* message, size_t length, int* error) = 0;
    virtual void ShowUploadStatus(const std::string& text) = 0;
    // The upload began (the page locks what it must) or ended (the page gives it back).
    virtual void OnUploadRunning(bool running) = 0;

protected:
    ~ILimitsUploadClient() = default;
};

class CLimitsUploadRunner {
public:
    // page: the window that receives WM_UPLOAD_NEXT_LINE and the host's answers and hands them on;
    // fieldCount: the fields of a line, the result following them.
    CLimitsUploadRunner(CWnd& page, ILimitsUploadClient& client, int fieldCount);

    // Loads the file and starts with its first line: 0, or the status text that says why not (no
    // name 15, a file that cannot be read 1, a name ending in neither ".txt" nor ".csv" 16).
    int Start(const std::string& path);
    // WM_UPLOAD_NEXT_LINE: the next line's request, or the end after the last line.
    void OnUploadNextLine();
    // A host message delivered to the page while the upload runs (the lock is taken and released
    // here): only the answer to the waiting line records a result and moves on.
    void OnUploadAnswer(WPARAM wParam, LPARAM lParam);
    // Stop: the file written back with the lines done so far.
    void Stop();

    bool IsRunning() const { return m_bRunning; }
    int Processed() const { return m_nProcessed; }
    int Failed() const { return m_nFailed; }

private:
    void Advance();
    void RecordLineResult(int number);
    void EndUpload(int code);

    CWnd& m_page;
    ILimitsUploadClient& m_client;
    int m_nFieldCount;
    std::string m_path;
    std::vector<std::string> m_lines;   // as read, each with its line feed
    std::vector<std::string> m_fields;  // of the current line
    size_t m_index = 0;
    bool m_bRunning = false;
    bool m_bWaiting = false;            // a line's request is out
    int m_nProcessed = 0;
    int m_nFailed = 0;
};
