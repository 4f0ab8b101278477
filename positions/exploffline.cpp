// The offline exercise file: its lines checked, sent one at a time and marked in place.
#include "positions/exploffline.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "net/fomessage_fields.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "positions/expl.h"
#include "positions/explhosthelperfo.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/marketsession.h"
#include "session/windowtypes.h"

namespace ol = exploffline;

namespace {

constexpr int kExPlOfflineMarket = 1;
// Zero-based columns where a line must have a comma. The fields lie between them at fixed widths:
// the commas at 13 and 20 enclose the six-character instrument at 14..19, and those at 69 and 79
// the nine-character quantity at 70..78. CheckAndSend reads its fields by the same literal
// columns, so a change of layout has to be made in both places.
constexpr size_t kExPlOfflineCommas[] = {13, 20, 31, 42, 53, 56, 58, 69, 79, 81, 83, 89, 102, 119, 150};

const CMarketSession& ExPlOfflineSession() { return gApp.m_MarketSession[kExPlOfflineMarket]; }

// Strips blanks and NULs from both ends, since fields may be padded with either. A field of
// padding alone comes back empty, because b stops at a.
std::string ExPlOfflineCut(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\0')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\0')) --b;
    return text.substr(a, b - a);
}

// Only spaces count as blank here, unlike in ExPlOfflineCut. A column filled with NULs is
// therefore not blank, while an empty text is.
bool ExPlOfflineBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Zeroes the whole array and copies at most N - 1 characters, so the field always ends in a NUL
// and longer text is cut without an error.
template <size_t N>
void ExPlOfflinePut(char (&to)[N], const std::string& from) {
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(N - 1, from.size()));
}

// Cut to five characters because the TM id column (84..88) is that wide. Both sides are trimmed,
// so CheckAndSend can compare them directly.
std::string ExPlOfflineOwnMember() {
    const std::string id = ExPlOfflineSession().GetShared().strBrokerId;
    return ExPlOfflineCut(id.substr(0, std::min<size_t>(id.size(), 5)));
}

bool ExPlOfflineSameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Turns the host's refusal into the number written in the line's mark. For 16000 and 16500 the
// reason decides as well: 16500 with reason 30 gives 9549, with reason 5 it gives 0. Codes not
// listed share 9560.
int ExPlOfflineErrorNumber(int16_t error, int16_t reason) {
    switch (error) {
    case 16000: return reason == 2 ? 9551 : 0;
    case 16041: return 9553;
    case 16329: return 9554;
    case 16500: return reason == 2 || reason == 30 ? 9549 : 0;
    case 16513: return 9564;
    case 16518: return 9555;
    case 16521: return 9556;
    case 16522: return 9557;
    case 16523: return 9558;
    case 16532: return 9562;
    case 16554:
    case 16555: return 9559;
    default: return 9560;
    }
}

CExPLOffline::CExPLOffline(CWidgetWnd* parent) : CDialog(resources::IDD_EXPL_OFFLINE, parent) {}

// Covers a dialog that goes away without OnCancel or OnDestroy. The flag prevents a second
// unregistration, and the session is tested first because gApp's window list is of use only while
// it exists.
CExPLOffline::~CExPLOffline() {
    CloseFile();
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_EXPL_OFFLINE, this);
}

BOOL CExPLOffline::OnInitDialog() {
    CDialog::OnInitDialog();
    // The registration result is kept so that the window is unregistered only if it was really
    // registered.
    m_bRegistered = gApp.RegisterWindow(WT_EXPL_OFFLINE, this) >= 0;
    CheckRadioButton(ol::kEx, ol::kPl, ol::kEx);
    // The second choice is disabled because CheckAndSend builds each request as an exercise.
    if (CWidgetWnd* pl = GetDlgItem(ol::kPl)) pl->EnableWindow(FALSE);
    if (ExPlOfflineSession().m_nUserType == kUserTypeInquiry) {
        if (CWidgetWnd* send = GetDlgItem(ol::kSend)) send->EnableWindow(FALSE);
        GotoDlgCtrl(GetDlgItem(ol::kExit));
        Status("Inquiry User Ineligible For This Utility.");
        // FALSE tells the dialog manager that the focus has already been set, so it does not move
        // it to the first control.
        return FALSE;
    }
    m_nError = 0;
    m_bRunning = false;
    m_bStop = false;
    m_nLineIndex = 0;
    m_pHostHelper = std::make_unique<CExPlHostHelperFO>();
    GotoDlgCtrl(GetDlgItem(ol::kFileName));
    return FALSE;
}

void CExPLOffline::Status(const std::string& text) { SetDlgItemText(ol::kStatus, text); }

// May be called repeatedly: the pointer is cleared after closing, and a null one is skipped.
// EndRun, OnCancel, OnOK and the destructor rely on this.
void CExPLOffline::CloseFile() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
}

void CExPLOffline::OnBrowse() {
    CFileDialog dlg(TRUE, ".txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    "ExPL File (*.txt)|*.txt||", this);
    dlg.m_ofn.lpstrInitialDir = CUtility::GetPath(kExPlOfflineMarket, 3);
    if (dlg.DoModal() == IDOK) SetDlgItemText(ol::kFileName, dlg.GetPathName());
}

// The one button both starts and stops a run. A start asks the host for the delay, opens the file
// and sends the first line without waiting for the delay's answer, which OnHostData stores when it
// arrives.
void CExPLOffline::OnOK() {
    if (m_bRunning) {
        // The run ends at its next step.
        m_bStop = true;
        Status("Stopped Placing Requests.");
        SetDlgItemText(ol::kFileName, "");
        SetDlgItemText(ol::kSend, "&STOP");
    }
    std::string name;
    GetDlgItemText(ol::kFileName, name);
    if (name.empty()) {
        // A stop click has just emptied the field, so it ends here with m_bRunning still set and
        // neither shows the message nor starts a second run.
        if (!m_bRunning) {
            Status(" File Name Should Be Entered.");
            GotoDlgCtrl(GetDlgItem(ol::kFileName));
        }
        return;
    }
    Status("ExPl Delay Time Receiving. ");
    uint8_t request[48] = {};
    const int16_t code = 9020, length = sizeof request, one = 1, zero16 = 0;
    const int32_t zero32 = 0;
    request[8] = ' ';
    request[9] = ' ';
    // The header fields that OnHostData also relies on: the code sits at offset 10, the total
    // length (48) at 38, and the body starts at 40.
    std::memcpy(request + 10, &code, 2);
    std::memcpy(request + 38, &length, 2);
    // The body in the terminal's own byte order, as the offline order files send it.
    std::memcpy(request + 40, &one, 2);
    std::memcpy(request + 42, &zero32, 4);
    std::memcpy(request + 46, &zero16, 2);
    if (gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kExPlOfflineMarket), WM_SEND_TO_HOST, 0, request,
                                    static_cast<WORD>(sizeof request)) == 0) {
        Status("Error: Cannot retrieve offline delay time");
        return;
    }
    CloseFile();
    // As the file dialog gives it, or a path in the terminal's own drive-letter form.
    m_pFile = std::fopen(name.c_str(), "r+b");
    if (m_pFile == nullptr) {
        const std::string local = CUtility::ToLocalPath(name);
        if (!local.empty()) m_pFile = std::fopen(local.c_str(), "r+b");
    }
    if (m_pFile == nullptr) {
        Status(" Could not open the given file name.");
        GotoDlgCtrl(GetDlgItem(ol::kFileName));
        return;
    }
    m_bRunning = true;
    m_bStop = false;
    m_bBrokenEnd = false;
    m_nLineIndex = 0;
    SetDlgItemText(ol::kSend, "&STOP");
    Step();
}

// Advances the run until one request is out or the run ends. OnOK calls it for the first line, and
// OnTimer for each later one after the previous line's 4002 and the pause. Refused lines are
// handled in the loop, so they cost no pause and no recursion.
void CExPLOffline::Step() {
    // Lines refused here are marked at once; a sent one waits for its confirmation.
    while (true) {
        std::string line;
        // The order matters: a stop is seen before another line is read, so EndRun's status is not
        // preceded by a read error.
        if (!m_bRunning || m_bStop || !ReadLine(line)) return EndRun();
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        Status("Waiting for Order Requested. ");
        const int error = CheckAndSend(line);
        if (error == 0) return;
        WriteMark(line, error);
    }
}

// The one normal end of a run, for a stop, the end of the file or a broken line. Clearing
// m_bWaiting makes a late answer fail AnswerIsCurrent, so nothing is marked after the file is
// closed.
void CExPLOffline::EndRun() {
    SetCursor(nullptr);
    m_bWaiting = false;
    GotoDlgCtrl(GetDlgItem(ol::kFileName));
    m_bRunning = false;
    m_nLineIndex = 0;
    CloseFile();
    if (m_bStop) {
        Status("Stopped Off Line ExPl Entry.");
    } else {
        // A run that stopped at a piece that is no line keeps saying so.
        if (!m_bBrokenEnd) Status("Offline ExPl Processing Completed.");
        SetDlgItemText(ol::kSend, "&Send");
    }
}

// Reads the line at m_nLineIndex and then moves the index on, so while a line is being processed
// its own position is m_nLineIndex - 1. The writers depend on that offset.
bool CExPLOffline::ReadLine(std::string& line) {
    if (m_pFile == nullptr) return false;
    // Filling with NULs first leaves the unread part of a short read defined for the tests below.
    line.assign(ol::kReadLength, '\0');
    size_t got = 0;
    if (std::fseek(m_pFile, static_cast<long>(m_nLineIndex * ol::kLineLength), SEEK_SET) == 0)
        got = std::fread(line.data(), 1, ol::kReadLength, m_pFile);
    // A piece that does not end in its line's CR (lines of another length, LF-only line ends, a
    // file cut inside a line) is no line of the file: a mark written into it would land in its
    // neighbours' columns. Blanks and line ends alone after the last line are the file's end.
    if (got < ol::kReadLength || line[ol::kReadLength - 1] != '\r') {
        // Also set at the ordinary end of the file, where EndRun replaces it unless m_bBrokenEnd
        // is set.
        Status("Stopped ExPl Entry - Error in seek.");
        // With got = 0 the buffer is all NULs, the search gives npos, and the end is ordinary.
        // With 80 bytes read and text at column 0 the search gives 0, which is below 80, so the
        // end counts as broken.
        m_bBrokenEnd = line.find_first_not_of(std::string(" \r\n\0", 4), 0) < got;
        return false;
    }
    ++m_nLineIndex;
    return true;
}

// Overwrites one line in place. A text of another size is ignored, since it would shift or overrun
// the columns. The seek is also what C requires between a read and a write on an update stream,
// and the flush puts the mark in the file before the next line goes out.
void CExPLOffline::WriteLine(size_t index, const std::string& line) {
    if (m_pFile == nullptr || line.size() != ol::kReadLength) return;
    if (std::fseek(m_pFile, static_cast<long>(index * ol::kLineLength), SEEK_SET) != 0) return;
    std::fwrite(line.data(), 1, ol::kReadLength, m_pFile);
    std::fflush(m_pFile);
}

// Works on a copy of the line and replaces the whole mark column, so no digits of an earlier,
// longer mark remain. Error 1616 becomes "ERR #1616" followed by NULs.
void CExPLOffline::WriteMark(std::string line, int error) {
    const std::string mark = "ERR #" + std::to_string(error);
    std::memset(line.data() + ol::kMarkAt, 0, ol::kMarkWidth);
    std::memcpy(line.data() + ol::kMarkAt, mark.data(), std::min(mark.size(), ol::kMarkWidth));
    if (m_nLineIndex > 0) WriteLine(m_nLineIndex - 1, line);
    m_nError = 0;
}

// Returns 0 once the request is posted and the line awaits its answer, otherwise the number for
// the line's mark. Checks run from the layout through the contract to the user's rights, and the
// first failure decides. The line is passed by reference because an old result is blanked in it.
int CExPLOffline::CheckAndSend(std::string& line) {
    for (size_t at : kExPlOfflineCommas)
        if (line[at] != ',') return 548;
    if (!ExPlOfflineBlank(line.substr(ol::kResultAt, ol::kResultWidth))) std::memset(line.data() + ol::kResultAt, ' ', ol::kResultWidth);
    // A line that already carries a mark is not sent. To send it again its mark column must hold
    // spaces; NULs do not count as blank.
    if (!ExPlOfflineBlank(line.substr(ol::kMarkAt, ol::kMarkWidth))) return 9561;
    const std::string quantityText = line.substr(70, 9);
    if (!std::all_of(quantityText.begin(), quantityText.end(), [](char c) { return c == ' ' || std::isdigit(static_cast<unsigned char>(c)); }))
        return 1616;
    // Nine digits give at most 999999999, which fits an int32_t. A blank column converts to 0 and
    // is refused with the same number as a bad character.
    const int32_t quantity = std::atoi(ExPlOfflineCut(quantityText).c_str());
    if (quantity <= 0) return 1616;
    const std::string accountText = line.substr(59, 10);
    if (!std::all_of(accountText.begin(), accountText.end(), [](char c) { return c == ' ' || std::isalnum(static_cast<unsigned char>(c)); }))
        return 18305;

    EXPL_ENTRY_DATA rec{};
    rec.lQuantity = quantity;
    ExPlOfflinePut(rec.cParticipant, ExPlOfflineCut(line.substr(90, 12)));
    ExPlOfflinePut(rec.cTMId, ExPlOfflineCut(line.substr(84, 5)));
    ExPlOfflinePut(rec.cInstrument, ExPlOfflineCut(line.substr(14, 6)));
    ExPlOfflinePut(rec.cSymbol, ExPlOfflineCut(line.substr(21, 10)));
    ExPlOfflinePut(rec.cStrike, ExPlOfflineCut(line.substr(43, 10)));
    ExPlOfflinePut(rec.cOptionType, ExPlOfflineCut(line.substr(54, 2)));
    ExPlOfflinePut(rec.cExpiry, ExPlOfflineCut(line.substr(32, 10)));

    const int instrument = CExPL::GetInstrumentNumber(rec.cInstrument);
    if (instrument >= 201 && instrument <= 1000) return 1651;
    ldb_security_info sec{};
    // Fills sec, from which the token, the quantity check and the yes/no permissions below are
    // taken, so it must come before them.
    if (CExPL::LookupContract(rec, &sec) == 0) return 1651;
    m_lToken = sec.lToken;
    m_iContractWord = sec.iCALevel;
    rec.iContractWord = sec.iCALevel;
    CExPL checks;
    int quantityError = 0;
    if (checks.CheckQuantity(quantity, sec, &quantityError) == 0) return quantityError;

    rec.cRemarks[0] = '\0';
    const int marketType = CUtility::GetMarketTypeFromLetter(line.substr(57, 1));
    if (marketType <= 0) return 9540;
    rec.iMarketType = static_cast<int16_t>(marketType);
    rec.iKind = kExPlKindExercise;
    rec.cKindLetter = 'E';

    const std::string account = ExPlOfflineCut(accountText);
    const char owner = line[80];
    // The owner letter and the account must agree: a 'P' line must have no account, and a 'C' line
    // must have one.
    if (owner == 'P') {
        if (!account.empty()) return 18305;
        rec.iOwner = EntryOwnerCode(ExPlOwner::Pro);
    } else if (owner == 'C') {
        if (account.empty()) return 18305;
        rec.iOwner = EntryOwnerCode(ExPlOwner::Client);
        ExPlOfflinePut(rec.cAccount, account);
    } else {
        return 9541;
    }

    const char choice = line[82];
    // The contract can forbid either choice: 'Y' is refused with 9542 when the first flag is 'N',
    // and 'N' when the second is.
    if (choice == 'Y' && sec.cYesNoFlags[0] != 'N') rec.iExerciseChoice = 1;
    else if (choice == 'N' && sec.cYesNoFlags[1] != 'N') rec.iExerciseChoice = 2;
    else return 9542;

    const std::string own = ExPlOfflineOwnMember();
    const std::string participant = rec.cParticipant;
    if (!participant.empty()) {
        // A 'P' line may name only the own member, in either case of letters. The exact comparison
        // below then skips the database lookup just for an identical spelling; any other
        // participant must be on file and not have status 'S'.
        if (owner == 'P' && !ExPlOfflineSameIgnoringCase(participant, own)) return 542;
        if (participant != own) {
            ldb_participant_info info{};
            if (gApp.m_pDB == nullptr || gApp.m_pDB->GetParticpantInfo(kExPlOfflineMarket, participant.c_str(), &info) != 0)
                return 542;
            if (info.cParticipantStatus == 'S') return 543;
        }
    }

    const CMarketSession& session = ExPlOfflineSession();
    ExPlOfflinePut(rec.cBranch, std::to_string(session.GetShared().nBranchNumber));
    ExPlOfflinePut(rec.cUserId, std::to_string(session.m_nUserId.Load()));
    // A blank TM id also differs from the own one and so has to pass these checks.
    if (std::string(rec.cTMId) != own) {
        // Another member's TM id: only a corporate manager of a clearing member may name one (the
        // host checks the link).
        const int16_t memberType = session.MemberType();
        if (session.m_nUserType != kUserTypeCorpManager || (memberType != 3 && memberType != 4)) return 9543;
        if (session.MemberStatus() != 'A') return 9547;
        if (session.MarketEligibility(1) == 0) return 9548;
    }

    // A new request has no number yet; the host's 4001 brings it.
    rec.dExPLNumber = 0;
    // The request is built once into m_Sent, which AnswerIsCurrent later compares with the
    // answers, and then sent from the same record. Either failure gives 9545 and leaves m_bWaiting
    // unset.
    if (!m_pHostHelper->BuildRequest(rec, 4000, m_lToken, m_Sent) || m_pHostHelper->SendRequest(rec, 4000, m_lToken) == 0)
        return 9545;
    m_strCurrentLine = line;
    m_bWaiting = true;
    return 0;
}

// The request's number is not known when it is sent, so an answer is matched by contract token,
// quantity, account and owner. The bytes are compared as they stand, without conversion, because
// both bodies are in the channel's form.
bool CExPLOffline::AnswerIsCurrent(const uint8_t* answer) const {
    using namespace explmsg;
    return m_bWaiting && std::memcmp(answer + kToken, m_Sent + kToken, 4) == 0 &&
           std::memcmp(answer + kQuantity, m_Sent + kQuantity, 4) == 0 &&
           std::memcmp(answer + kAccount, m_Sent + kAccount, 10) == 0 &&
           std::memcmp(answer + kOwner, m_Sent + kOwner, 2) == 0;
}

LRESULT CExPLOffline::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 1;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// Takes all it needs from the locked message before releasing it, then acts on the copies. A 4001
// stores the number and leaves the line waiting; the 4002 that follows settles it and starts the
// pause.
void CExPLOffline::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return;
    const auto* msg = static_cast<const uint8_t*>(data);
    const size_t length = HIWORD(wParam);
    int16_t code = 0, error = 0, reason = 0;
    double number = 0;
    bool current = false;
    // -1 means that this message brought no delay, so an earlier one is kept.
    int16_t delay = -1;
    if (msg != nullptr && length >= 40) {
        code = HostI16(msg, 10);
        // The header is in host order and the body in wire order, hence the different readers for
        // the error and the reason.
        error = HostI16(msg, 12);
        if (code == 9021 && length >= 48) delay = WireI16(msg, 46);
        if ((code == 4001 || code == 4002) && length >= explmsg::kLength) {
            // Only the answer to the line sent last marks a line.
            current = AnswerIsCurrent(msg);
            reason = WireI16(msg, explmsg::kReason);
            number = WireDouble(msg, explmsg::kNumber);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (delay >= 0) m_nDelay = delay;
    if (!current || !m_bRunning) return;
    if (code == 4001) {
        Status("Order Requested received. ");
        // The line is read again so that the number goes into what the file holds now. A short
        // read may have overwritten part of the buffer, so the remembered line is then restored.
        std::string line = m_strCurrentLine;
        if (m_pFile != nullptr && m_nLineIndex > 0 &&
            std::fseek(m_pFile, static_cast<long>((m_nLineIndex - 1) * ol::kLineLength), SEEK_SET) == 0 &&
            std::fread(line.data(), 1, ol::kReadLength, m_pFile) != ol::kReadLength)
            line = m_strCurrentLine;
        char result[ol::kResultWidth + 8] = {};
        // The number is a double printed without decimals: 1234 becomes "E1234". It is cut to the
        // column's width when copied.
        std::snprintf(result, sizeof result, "E%.0f", number);
        std::memset(line.data() + ol::kResultAt, 0, ol::kResultWidth);
        std::memcpy(line.data() + ol::kResultAt, result, strnlen(result, ol::kResultWidth));
        // Kept so that a mark written for a later refusal in the 4002 does not erase the number.
        m_strCurrentLine = line;
        if (m_nLineIndex > 0) WriteLine(m_nLineIndex - 1, line);
        return;
    }
    // 4002: the line's outcome, then the pause the host asked for.
    m_bWaiting = false;
    if (error != 0) {
        m_nError = ExPlOfflineErrorNumber(error, reason);
        WriteMark(m_strCurrentLine, m_nError);
    }
    // The delay is in seconds, so 3 gives 3000 ms, and a negative one counts as 0. The next line
    // goes out from OnTimer even when the delay is 0.
    SetTimer(ol::kPaceTimer, static_cast<UINT>(std::max(0, m_nDelay)) * 1000);
}

void CExPLOffline::OnTimer(UINT id) {
    if (id != ol::kPaceTimer) return CDialog::OnTimer(id);
    // A timer repeats until it is killed. Left running, it would call Step again and send further
    // lines before the current one is answered.
    KillTimer(ol::kPaceTimer);
    Step();
}

// Ends the run without EndRun, as the dialog is closing. With the timer killed and m_bRunning
// false, neither a tick nor a late answer touches the closed file.
void CExPLOffline::OnCancel() {
    KillTimer(ol::kPaceTimer);
    m_pHostHelper.reset();
    if (m_bRunning) CloseFile();
    m_bRunning = false;
    if (m_bRegistered) gApp.UnregisterWindow(WT_EXPL_OFFLINE, this);
    m_bRegistered = false;
    SetCursor(nullptr);
    EndDialog(IDCANCEL);
}

BOOL CExPLOffline::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == ol::kBrowse && HIWORD(wParam) == BN_CLICKED) {
        OnBrowse();
        return TRUE;
    }
    // The base class routes the OK and Cancel buttons to OnOK and OnCancel.
    return CDialog::OnCommand(wParam, lParam);
}

void CExPLOffline::OnDestroy() {
    // OnCancel may have unregistered the window already; the flag keeps it to one call and tells
    // the destructor the same.
    if (m_bRegistered) gApp.UnregisterWindow(WT_EXPL_OFFLINE, this);
    m_bRegistered = false;
    CDialog::OnDestroy();
}
