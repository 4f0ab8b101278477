// CExPLOffline: sends a file of exercise requests, one 165-byte line each, at the pace the host
// prescribes (9020/9021), and writes each line's outcome back into the line: the number the host
// gave it, or "ERR #" and an error number. Each line is written only within its own bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "positions/explentry.h"

class CExPlHostHelperFO;

namespace exploffline {
inline constexpr size_t kLineLength = 165;   // 163 characters, CR and LF
inline constexpr size_t kReadLength = 164;
inline constexpr size_t kResultAt = 103;
inline constexpr size_t kResultWidth = 16;
inline constexpr size_t kMarkAt = 151;
inline constexpr size_t kMarkWidth = 12;
inline constexpr UINT kPaceTimer = 100;
// Controls of dialog 198.
inline constexpr int kFileName = 1138;
inline constexpr int kBrowse = 1118;
inline constexpr int kSend = 1;
inline constexpr int kExit = 2;
inline constexpr int kEx = 1136;
inline constexpr int kPl = 1137;
inline constexpr int kStatus = 1139;
}  // namespace exploffline

// The error number a refused 4002 writes into its line (0 for 16000 and 16500 of other reasons).
int ExPlOfflineErrorNumber(int16_t error, int16_t reason);

class CExPLOffline : public CDialog {
public:
    explicit CExPLOffline(CWidgetWnd* parent = nullptr);
    ~CExPLOffline() override;

    BOOL OnInitDialog() override;
    // "&Send" / "&STOP".
    void OnOK() override;
    // "E&xit".
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;
    void OnDestroy() override;

    bool Running() const { return m_bRunning; }
    int DelaySeconds() const { return m_nDelay; }

private:
    void OnBrowse();
    void Step();
    void EndRun();
    bool ReadLine(std::string& line);
    // 0 when the line went to the host, else the error number for its mark.
    int CheckAndSend(std::string& line);
    void WriteMark(std::string line, int error);
    void WriteLine(size_t index, const std::string& line);
    void OnHostData(WPARAM wParam, LPARAM lParam);
    bool AnswerIsCurrent(const uint8_t* answer) const;
    void Status(const std::string& text);
    void CloseFile();

    std::unique_ptr<CExPlHostHelperFO> m_pHostHelper;
    std::FILE* m_pFile = nullptr;
    int m_nError = 0;
    bool m_bRunning = false;
    bool m_bStop = false;
    bool m_bWaiting = false;
    int32_t m_lToken = 0;
    int16_t m_iContractWord = 0;
    size_t m_nLineIndex = 0;
    // The file ended inside a line, or a piece read was no line: the run did not reach its end.
    bool m_bBrokenEnd = false;
    // Until the host's 9021 says otherwise, a second between confirmations.
    int m_nDelay = 1;
    std::string m_strCurrentLine;
    uint8_t m_Sent[160] = {};
    bool m_bRegistered = false;
};
