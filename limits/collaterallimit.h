// The collateral limits of the member's trading member and participant codes: the code list
// (5302/5303), one code's set, used and remaining limit (5304/5305), a new set limit (5718/5719)
// and the list of every code's set limit (5318/5319). CCollateralLimit builds the requests and
// reads the answers and keeps nothing; the setup page (window type 46) and the view (window type
// 66) hold what they show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "wire/collaterallimits.h"

// The page's states.
enum : int {
    CLS_LIST_SENT = 1,
    CLS_DETAILS_SENT = 2,
    CLS_MODIFY_SENT = 3,
    CLS_LIST_SHOWN = 4,
    CLS_DETAILS_SHOWN = 5,
    CLS_LIST_FAILED = 6,
    CLS_MODIFY_FAILED = 7,
    CLS_DETAILS_FAILED = 8,
};

// What the page shows.
struct COLL_LIMIT_INFO {
    int nFailureState = 0;
    std::vector<std::string> codes;
    std::string code, name, codeLabel, nameLabel, newValue, setLimit, usedLimit, remaining, errorText;
};

// What a request is built from, copied from the page's controls.
struct COLL_LIMIT_REQ {
    int bUnlimited = 0;
    std::string newValue, setLimit, usedLimit, code, name;
    int bHasSelection = 0;
    int16_t nCommand = 0;     // 1003 "&OK", 1010 "&Modify"
};

// One row of the view; the set limit text is "9999999" for unlimited.
struct COLL_LIMIT_VIEW_INFO {
    std::string code, name, setLimit;
};

class CCollateralLimit {
public:
    virtual ~CCollateralLimit() = default;
    // 5302; 1 and the state CLS_LIST_SENT when posted, else 0.
    int RequestParticipantList(int* state);
    // 5304 ("&OK") or 5718 ("&Modify") by the command; 1 when posted. The state becomes
    // CLS_DETAILS_SENT or CLS_MODIFY_SENT either way.
    int SendLimitRequest(const COLL_LIMIT_REQ& request, int* state);
    // A 5303 read within length; false (and the failure text and state) above 80 codes.
    bool ReadParticipantList(const uint8_t* msg, size_t length, COLL_LIMIT_INFO* info);
    // A 5305 or 5719: false for another member's or a short one, else the texts filled.
    bool ReadLimitDetails(const uint8_t* msg, size_t length, COLL_LIMIT_INFO* info);
    // An answer with an error code: its text, and the failure state of the request pending in
    // state (none pending: the state stays as it is).
    void ReadErrorAnswer(const uint8_t* msg, size_t length, COLL_LIMIT_INFO* info, int state);
    static std::string FormatPrintRow(const COLL_LIMIT_INFO& info);
};

class CCollateralLimitDlg : public CPropertyPage {
public:
    CCollateralLimitDlg();
    ~CCollateralLimitDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    int State() const { return m_nState; }
    const COLL_LIMIT_INFO& Info() const { return m_Info; }

protected:
    void OnDestroy() override;

private:
    void UpdateControls();
    void SetStatus(const std::string& text);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void OnAsk(int16_t command);
    void OnUnlimitedClicked();
    void OnNewValueTyped();
    void OnCodeChanged();
    void OnPrint();
    void MakeDefault(int id);

    CCollateralLimit m_Helper;
    COLL_LIMIT_INFO m_Info;
    int m_nState = 0;
    bool m_bRegistered = false;
    bool m_bHadSelection = false;
    bool m_bIgnoreChange = false;
};
