// CExPlSecondary: the exercise sheet's entry page. It enters a new request ("&Add" on the status
// page) or modifies or cancels a listed outstanding one (a double click there), and shows the
// host's answers to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/proppagetemplate.h"
#include "ldb/records.h"
#include "positions/explentry.h"

class CExPlDlg;

// Control ids of the entry page (dialog 196) beyond the checks' (positions/expl.h).
namespace explentryctl {
inline constexpr int kEx = 1090;
inline constexpr int kPl = 1091;
inline constexpr int kOutstanding = 1092;
inline constexpr int kActivityLog = 1093;
inline constexpr int kCMIdLabel = 1099;
inline constexpr int kTMIdLabel = 1101;
inline constexpr int kUserLabel = 1102;
inline constexpr int kCMId = 1116;
inline constexpr int kTMId = 1117;
inline constexpr int kBranch = 1118;
inline constexpr int kUser = 1119;
inline constexpr int kNumber = 1120;
inline constexpr int kInstrument = 1105;
inline constexpr int kSymbol = 1109;
inline constexpr int kExpiry = 1106;
inline constexpr int kStrike = 1107;
inline constexpr int kOptionType = 1108;
inline constexpr int kOwnerChoice = 1121;
inline constexpr int kListedAccount = 1111;
inline constexpr int kClosePrice = 1112;
inline constexpr int kMarketName = 1142;
inline constexpr int kDoEx = 1114;
inline constexpr int kDontEx = 1115;
inline constexpr int kTMIdEdit = 1123;
inline constexpr int kSave = 3;
inline constexpr int kModify = 1126;
inline constexpr int kDelete = 1127;
inline constexpr int kExit = 2;
inline constexpr int kMessage = 1133;
}  // namespace explentryctl

class CExPlSecondary : public CPropPageTemplate {
public:
    enum Mode { kCancellation = 0, kModification = 1, kNewRequest = 3 };

    explicit CExPlSecondary(CExPlDlg* sheet);
    ~CExPlSecondary() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    // "E&xit": back to the status page.
    void OnCancel() override;

    // Ready for a new request, or for the request of the status page's current line: 0 when the
    // page cannot take it (its message says why, where there is a text).
    int PrepareNewRequest();
    int PrepareListedRequest(const std::string& line, bool fromDatabase);
    void EnableRange(int first, int last, bool enable);
    void ShowMessage(const std::string& text, int focus = 0);

    const std::string& Message() const { return m_strMessage; }
    int Mode() const { return m_nMode; }
    const EXPL_ENTRY_DATA& Working() const { return m_Working; }

private:
    bool CheckEntryPermission();
    void ShowSelection();
    void ShowIdFields();
    void SetUpByKind();
    void ShowContractFields(const EXPL_ENTRY_DATA& rec);
    void FillAccountCombo();
    void ReadFields();
    int32_t RequestTimeStamp() const;
    void SetOwnUserForChange(bool cancellation);
    void OnSave();
    void OnModify();
    void OnDelete();
    void OnPro();
    void OnHostData(WPARAM wParam, LPARAM lParam);
    void Enable(std::initializer_list<int> ids, bool enable);
    void SendFailed();

    CExPlDlg* m_pSheet;
    std::vector<int> m_Controls;
    EXPL_ENTRY_DATA m_Working{};
    EXPL_ENTRY_DATA m_Listed{};
    ldb_expl_info m_Stored{};
    bool m_bFromDatabase = false;
    int m_nMode = kNewRequest;
    // The answer (4002, 4007, 4010) of the request sent, until it comes; 0 when none waits.
    int16_t m_nAwaited = 0;
    int m_nFocus = 0;
    std::string m_strMessage;
    bool m_bRegistered = false;
};
