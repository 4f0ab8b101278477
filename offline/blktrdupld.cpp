/*
 * Turns each line of a .csv file into a fixed-width text record, checks it, and sends or queues a
 * trade request built from it. UploadFile drives the path: ParseLine, ValidateRecord, CheckAccount
 * for modifications, then RecordToOrder and SendRequest, with the outcome put into the record's
 * own result column. m_QueuedLines holds indexes into m_Records in the order of m_Queue, so the
 * three must change together. Queued requests leave later through OnSendCredit, or are dropped by
 * OnSessionEnded, OnCancel or a new upload. The result file is written whole from m_Records each
 * time.
 */
#include "offline/blktrdupld.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/userkeys.h"
#include "offline/textmodefile.h"
#include "orderentry/clientdialogs.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

namespace {

using namespace resources;

// Index of the CO market for the session's per-market data, the send lock and the channel window.
constexpr int kBtCo = 1;
constexpr int kBtWrongExtension = 19;
constexpr UINT kBtAddToClientMaster = 65189;
constexpr const char* kBtResultSent = " S ";

// One column of the fixed-width record: its start, its width and the error a value too long for it
// gives. The character at at + width is the column's comma, so the token at 9 with width 6 has its
// comma at 15.
struct BT_FIELD {
    size_t at;
    size_t width;
    int error;
};
// Trade number, token, side, trader id, and the modification's account.
constexpr BT_FIELD kBtFields[] = {{0, 8, kBulkErrTradeNumber}, {9, 6, kBulkErrToken}, {16, 2, kBulkErrSide},
                                  {19, 5, kBulkErrTrader},     {25, 10, kBulkErrAccount}};

// Cuts the padding ParseLine left. In an all-blank column find_last_not_of gives npos, npos + 1
// wraps to 0 and everything is erased, so an empty field comes back as empty text.
std::string FieldText(const std::string& record, const BT_FIELD& f) {
    std::string text = record.substr(f.at, f.width);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Digits only, at least one of them not 0: "0012" passes, while "000", empty text and "1 2" fail.
// A leading blank fails too, since FieldText cuts blanks only at the end.
bool IsNonZeroNumber(const std::string& text) {
    if (text.empty()) return false;
    bool nonZero = false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

bool IsAlphaNumText(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Reads digits up to the first other character: "01" gives 1, "12 " gives 12, and text without a
// leading digit gives 0. The value is summed in 64 bits and capped at INT32_MAX, so a long number
// cannot overflow.
int32_t LeadingNumber(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// The field is blanked first, so short or empty text ends in blanks; longer text is cut and no
// terminator is written.
void PutPadded(uint8_t* at, size_t width, const char* text, size_t length) {
    std::memset(at, ' ', width);
    std::memcpy(at, text, std::min(width, length));
}

}  // namespace

CBulkTradeUpload::CBulkTradeUpload(UINT templateId, int windowType, bool modification)
    : CDialog(templateId), m_nWindowType(windowType), m_bModification(modification) {}

// OnCancel unregisters and clears the flag; this covers a dialog that goes away without it. gApp
// is touched only while a session exists.
CBulkTradeUpload::~CBulkTradeUpload() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(m_nWindowType, this);
}

CBlkTrdCxlUpld::CBlkTrdCxlUpld() : CBulkTradeUpload(IDD_BULK_TRADE_CANCEL, 80, false) {}

BlkTrdModUpld::BlkTrdModUpld() : CBulkTradeUpload(IDD_BULK_TRADE_MODIFY, 79, true) {}

int CBulkTradeUpload::BrowseId() const { return m_bModification ? IDC_BTM_BROWSE : IDC_BTC_BROWSE; }
int CBulkTradeUpload::UploadId() const { return m_bModification ? IDC_BTM_UPLOAD : IDC_BTC_UPLOAD; }

BOOL CBulkTradeUpload::OnInitDialog() {
    CDialog::OnInitDialog();
    // Entry 0 of the window type, so that the link finds the dialog for a send credit.
    m_bRegistered = gApp.RegisterWindow(m_nWindowType, this) >= 0;
    SetStatus(" ");
    return TRUE;
}

void CBulkTradeUpload::SetStatus(const std::string& text) { SetDlgItemText(IDC_BT_STATUS, text); }

// The controls are off while an upload runs or requests wait, because another upload would drop
// the queue. A disabled button cannot hold the keyboard focus, so enabling gives it back to
// Upload.
void CBulkTradeUpload::EnableControls(bool enable) {
    for (int id : {UploadId(), BrowseId(), IDC_BT_PATH})
        if (CWidgetWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
    if (enable)
        if (CWidgetWnd* upload = GetDlgItem(UploadId())) upload->SetFocus();
}

BOOL CBulkTradeUpload::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == BrowseId()) {
            OnBrowse();
            return TRUE;
        }
        if (id == UploadId()) {
            OnUpload();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CBulkTradeUpload::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SEND_CREDIT) return OnSendCredit();
    if (msg == WM_PENDING_QUEUE_EMPTY) return OnSessionEnded(wParam);
    // Closing the window takes the same way as Cancel, so the question about waiting trades is
    // asked here too.
    if (msg == WM_CLOSE) {
        OnCancel();
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CBulkTradeUpload::OnBrowse() {
    SetStatus(" ");
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Comma Separated Files (*.csv)|*.csv|",
                       this);
    if (dialog.DoModal() != IDOK) return;
    const std::string path = dialog.GetPathName();
    // With the error_code overload a path that cannot be examined counts as not existing instead
    // of throwing.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) SetDlgItemText(IDC_BT_PATH, path);
    else SetStatus(m_bModification ? "File does not exists " : "File does not exist.");
}

void CBulkTradeUpload::OnUpload() {
    // The queue goes first: m_QueuedLines refers to m_Records by index and UploadFile clears the
    // records, so entries left behind would mark lines of the new file.
    DropQueue();
    SetStatus(" ");
    std::string path;
    GetDlgItemText(IDC_BT_PATH, path);
    UploadFile(path);
    if (CWidgetWnd* upload = GetDlgItem(UploadId())) upload->SetFocus();
}

void CBulkTradeUpload::DropQueue() {
    m_Queue.DeleteList();
    m_QueuedLines.clear();
}

// The checks up to the empty file return before the controls are disabled, so the user can correct
// the path and try again. The file is read before its extension is looked at, so a missing file is
// reported as missing whatever its extension.
int CBulkTradeUpload::UploadFile(const std::string& path) {
    m_nSuccess = 0;
    m_nLines = 0;
    m_Records.clear();
    if (path.empty()) {
        SetStatus(m_bModification ? "File path cannot be blank" : "File path cannot be blank.");
        return 0;
    }
    // Read only: the input is never written, so a read-only file uploads.
    std::vector<std::string> lines;
    if (!offlntext::ReadLines(path, lines)) {
        SetStatus(m_bModification ? "File does not exists " : "File does not exist.");
        return 0;
    }
    if (!CUtility::HasFileExtension(path, {".csv"})) {
        SetStatus(CUtility::GetUploadStatusText(kBtWrongExtension));
        return 0;
    }
    if (lines.empty()) {
        SetStatus(m_bModification ? "No records in file " : "No records in file.");
        return 0;
    }
    EnableControls(false);
    SetStatus("File Upload in progress...");
    // The question in CheckAccount runs a message loop, so credit and session messages can arrive
    // inside this call. Their handlers see the flag and leave the result file and the controls to
    // this method.
    m_bUploading = true;
    const size_t dot = path.rfind('.');
    m_strOutPath = (dot == std::string::npos ? path : path.substr(0, dot)) + ".out";
    for (const std::string& line : lines) {
        ++m_nLines;
        std::string record;
        // ParseLine builds a full-length record even when it fails, so a rejected line still has a
        // column for its error. The later checks run only while no error is set.
        int error = ParseLine(line, record);
        if (error == 0) error = ValidateRecord(record);
        // Zeroed for each line, so no account, participant or PAN carries over from the trade
        // before.
        ORDER_INFO order{};
        if (error == 0 && m_bModification) error = CheckAccount(record, order);
        m_Records.push_back(record);
        if (error != 0) {
            WriteResult(m_Records.back(), error);
            continue;
        }
        RecordToOrder(record, order);
        const int sent = SendRequest(order);
        // A posted request is marked at once, a queued one when MarkDrained sees it leave. One
        // that was neither posted nor queued keeps a blank result and counts as an error. Queued
        // lines count as successes already here; OnSessionEnded takes them back if they are
        // dropped.
        if (sent == 1) WriteResult(m_Records.back(), 0);
        if (sent == 2) m_QueuedLines.push_back(m_Records.size() - 1);
        if (sent != 0) ++m_nSuccess;
    }
    m_bUploading = false;
    if (!WriteResultFile()) {
        SetStatus("Error in creating output file");
        return 0;
    }
    // While requests wait, the progress text and the disabled controls stay; OnSendCredit shows
    // the counts once the queue is empty.
    if (m_Queue.GetCount() == 0) ShowCounts();
    return 1;
}

void CBulkTradeUpload::ShowCounts() {
    EnableControls(true);
    char text[64];
    // Each line that is not a success is an error: 10 lines with 8 posted or queued give "8
    // Success, 2 Error".
    std::snprintf(text, sizeof text, "%d Success, %d Error", m_nSuccess, m_nLines - m_nSuccess);
    SetStatus(text);
}

bool CBulkTradeUpload::WriteResultFile() {
    if (m_strOutPath.empty()) return false;
    std::string bytes;
    for (const std::string& r : m_Records) bytes += offlntext::ToDisk(r.data(), r.size());
    // The result file names the member's trades and clients: the user's alone.
    return offlntext::ReplaceFile(m_strOutPath, bytes, true);
}

// For a cancellation "12345,678,1,12345" becomes "12345   ,678   ,1 ,12345," plus ten blanks for
// the result and CR LF, 37 characters in all. The commas are set here for every column, so the
// layout holds however broken the line was. The first error is kept and later ones do not replace
// it.
int CBulkTradeUpload::ParseLine(const std::string& line, std::string& record) const {
    record.assign(RecordLength(), ' ');
    int error = 0;
    size_t start = 0;
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        const BT_FIELD& f = kBtFields[i];
        const bool last = i == count - 1;
        size_t end = line.find(',', start);
        if (end == std::string::npos) {
            if (!last && error == 0) error = kBulkErrComma;
            // The last field without a comma after it: the rest of the line, its width at most.
            if (last) end = std::min(line.size(), start + f.width);
        }
        // Without a comma, stop equals start and a column before the last stays blank.
        const size_t stop = end == std::string::npos ? start : std::max(start, std::min(end, line.size()));
        std::string text = start < line.size() ? line.substr(start, stop - start) : std::string();
        // The account is put in upper case before it is stored, so the lookups, the request and
        // the result file all use the same spelling.
        if (last && m_bModification)
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The part that fits is still stored, so the result file shows it. A trade number of 9
        // digits gives kBulkErrTradeNumber; a last field without a comma was already cut to its
        // width and raises nothing here.
        if (text.size() > f.width && error == 0) error = f.error;
        std::memcpy(&record[f.at], text.data(), std::min(text.size(), f.width));
        record[f.at + f.width] = ',';
        // Past the comma; without one the next field starts where this one did.
        if (!last && end != std::string::npos) start = end + 1;
    }
    record[RecordLength() - 2] = '\r';
    record[RecordLength() - 1] = '\n';
    return error;
}

int CBulkTradeUpload::ValidateRecord(const std::string& record) const {
    for (size_t at : {8, 15, 18, 24})
        if (record[at] != ',') return kBulkErrComma;
    // Position 35 is the comma after the account. In a cancellation record the same position holds
    // the CR, so the test is for modifications only.
    if (m_bModification && record[35] != ',') return kBulkErrComma;
    if (!IsNonZeroNumber(FieldText(record, kBtFields[0]))) return kBulkErrTradeNumber;
    if (!IsNonZeroNumber(FieldText(record, kBtFields[1]))) return kBulkErrToken;
    const std::string side = FieldText(record, kBtFields[2]);
    if (side != "1" && side != "2" && side != "01" && side != "02") return kBulkErrSide;
    if (!IsNonZeroNumber(FieldText(record, kBtFields[3]))) return kBulkErrTrader;
    if (m_bModification && !IsAlphaNumText(FieldText(record, kBtFields[4]))) return kBulkErrAccount;
    return 0;
}

// Needs a validated record, because the side decides which half of the order is filled: side 1 the
// first account, participant and PAN, side 2 the opposite ones. The other half stays zero.
int CBulkTradeUpload::CheckAccount(const std::string& record, ORDER_INFO& order) {
    const std::string account = FieldText(record, kBtFields[4]);
    const std::string member = gApp.m_MarketSession[kBtCo].m_strMember;
    CRazeVuroDB* db = gApp.m_pDB;
    if (gApp.m_bDebarredClients != 0 && db != nullptr) {
        ldb_debarredcli_info found{};
        DEBARRED_QUERY query{};
        ldbtext::SetField(query.cAccount, account);
        ldbtext::SetField(query.cMemberId, member);
        ldbtext::SetField(query.cSymbol, "ALL");
        query.pOut = &found;
        // LDB_OK means a debarred entry was found for this account, so a successful lookup rejects
        // the line.
        if (db->GetClientInfo(query) == LDB_OK) return kBulkErrDebarred;
    }
    ldb_client_info client{};
    if (!FindClientOfAccount(account, &client) && gApp.m_nOrderEntryDefault2[kBtCo] == 1) {
        if (AfxMessageBox(::LoadString(kBtAddToClientMaster), MB_YESNO | MB_ICONQUESTION) == IDYES)
            if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientMaster(kBtCo, account);
    }
    // Looked up again because the user may just have added the client in the dialog. An unknown
    // account and a client without a PAN give the same error.
    if (!FindClientOfAccount(account, &client) || strnlen(client.cPAN, sizeof client.cPAN) == 0) return kBulkErrNoPan;
    const int side = LeadingNumber(FieldText(record, kBtFields[2]));
    char* accountField = side == 1 ? order.cAccountNumber : order.cOpAccountNumber;
    char* participant = side == 1 ? order.cTradeParticipant1 : order.cTradeParticipant2;
    char* pan = side == 1 ? order.cTradePan1 : order.cTradePan2;
    std::memcpy(accountField, account.data(), std::min<size_t>(account.size(), 10));
    std::memcpy(participant, client.cParticipant, strnlen(client.cParticipant, 12));
    std::memcpy(pan, client.cPAN, strnlen(client.cPAN, 10));
    return 0;
}

// "ERR #27004" fills the ten characters exactly and " S " is padded to ten. The record's length
// never changes, so the CR LF after the column stays in place.
void CBulkTradeUpload::WriteResult(std::string& record, int error) const {
    std::string result = error != 0 ? "ERR #" + std::to_string(error) : std::string(kBtResultSent);
    result.resize(10, ' ');
    record.replace(ResultAt(), 10, result);
}

// Leaves alone what CheckAccount filled. The widest number has 8 digits, at most 99999999, so it
// fits 32 bits.
void CBulkTradeUpload::RecordToOrder(const std::string& record, ORDER_INFO& order) const {
    order.iTradeSide = static_cast<int16_t>(LeadingNumber(FieldText(record, kBtFields[2])));
    order.lTradeNumber = LeadingNumber(FieldText(record, kBtFields[0]));
    order.lToken = LeadingNumber(FieldText(record, kBtFields[1]));
    ldbtext::SetField(order.cTraderId, record.substr(kBtFields[3].at, 5));
    order.lTradeQuantity = 0;
    order.lTradePrice = 0;
}

void CBulkTradeUpload::BuildRequest(uint8_t* r, const ORDER_INFO& t) const {
    // Bytes not set below go out as 0. Numbers after the header are big-endian: trade number 12345
    // is stored at 72 as 00 00 30 39.
    std::memset(r, 0, kBulkTradeRequestLength);
    // The header in host order: the channel turns it when it sends.
    const int16_t code = m_bModification ? TC_TRADE_MODIFY_REQ : TC_TRADE_CANCEL_REQ;
    std::memcpy(r + 10, &code, 2);
    const int16_t length = kBulkTradeRequestLength;
    std::memcpy(r + 38, &length, 2);
    WriteBE32(r + 40, static_cast<uint32_t>(t.lToken));
    std::memset(r + 50, ' ', 10);
    // The expiry stays 0 in both: the line names no contract.
    WriteBE32(r + 72, static_cast<uint32_t>(t.lTradeNumber));
    std::memset(r + 90, ' ', 10);
    WriteBE32(r + 100, static_cast<uint32_t>(LeadingNumber(ldbtext::Text(t.cTraderId))));
    r[104] = static_cast<uint8_t>('0' + t.iTradeSide);
    const bool buy = t.iTradeSide == 1;
    // In a cancellation the order's accounts and participants are empty, so these four fields go
    // as blanks.
    PutPadded(r + 106, 10, t.cAccountNumber, strnlen(t.cAccountNumber, 10));
    PutPadded(r + 116, 10, t.cOpAccountNumber, strnlen(t.cOpAccountNumber, 10));
    PutPadded(r + 126, 12, t.cTradeParticipant1, strnlen(t.cTradeParticipant1, 12));
    PutPadded(r + 138, 12, t.cTradeParticipant2, strnlen(t.cTradeParticipant2, 12));
    if (m_bModification) {
        // The named side's PAN as it is; the other side's blank.
        if (buy) std::memcpy(r + 154, t.cTradePan1, 10);
        else std::memset(r + 154, ' ', 10);
        if (!buy) std::memcpy(r + 164, t.cTradePan2, 10);
        else std::memset(r + 164, ' ', 10);
    }
}

// On a TCP channel CheckSendCredit decides: true means post now, false with a longer queue means
// the request was kept, false otherwise means it went nowhere. The lock spans both counts, and
// OnSendCredit drains under the same lock. Other channels are posted to without asking for credit.
int CBulkTradeUpload::SendRequest(const ORDER_INFO& order) {
    if (!SessionExists()) return 0;
    uint8_t request[kBulkTradeRequestLength];
    BuildRequest(request, order);
    CUtility& util = gApp.m_Utility;
    const HWND channel = gApp.GetChannelWindowHandle(kBtCo);
    CHANNEL_INFO info;
    if (gApp.FindChannel(channel, &info) && info.bTcp) {
        std::lock_guard guard(util.SendLock(kBtCo));
        const int before = m_Queue.GetCount();
        if (!util.CheckSendCredit(request, &m_Queue, kBulkTradeRequestLength, kBtCo, TRUE))
            return m_Queue.GetCount() > before ? 2 : 0;
    }
    return util.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, kBulkTradeRequestLength) ? 1 : 0;
}

// Works from the queue's length alone, as requests leave from the front: with five lines noted and
// three still queued, the first two are marked as sent.
void CBulkTradeUpload::MarkDrained() {
    const size_t left = static_cast<size_t>(std::max(m_Queue.GetCount(), 0));
    bool changed = false;
    while (m_QueuedLines.size() > left) {
        const size_t line = m_QueuedLines.front();
        m_QueuedLines.pop_front();
        if (line < m_Records.size()) WriteResult(m_Records[line], 0);
        changed = true;
    }
    if (changed && !m_bUploading) WriteResultFile();
}

LRESULT CBulkTradeUpload::OnSendCredit() {
    if (!SessionExists()) return 0;
    {
        // The lock ends with this block, so the result file is not written while it is held.
        std::lock_guard guard(gApp.m_Utility.SendLock(kBtCo));
        gApp.m_Utility.SendPendingRequests(&m_Queue, kBtCo);
    }
    MarkDrained();
    // In the middle of an upload (a client-master question open) the controls stay as they are:
    // a second Upload would empty the queue of the running one.
    if (m_Queue.GetCount() == 0 && !m_bUploading) ShowCounts();
    return 0;
}

LRESULT CBulkTradeUpload::OnSessionEnded(WPARAM wParam) {
    // Taken before DropQueue empties the queue; the success count and the status text both need
    // it.
    const int dropped = m_Queue.GetCount();
    if (wParam != 1 || dropped == 0) return 0;
    // What waits was meant for that session and must not go with the next one; its lines stay
    // blank in the result file.
    DropQueue();
    m_nSuccess -= dropped;
    if (!m_bUploading) {
        WriteResultFile();
        EnableControls(true);
    }
    SetStatus(std::to_string(dropped) + " trades were not sent to host for " +
              (m_bModification ? "modification" : "cancellation") + ": the session with the host ended");
    return 0;
}

void CBulkTradeUpload::OnCancel() {
    if (m_Queue.GetCount() > 0) {
        const char* question =
            m_bModification
                ? "There are some trades still to be sent to the host for modification.\nDo you still wish to abort the operation?"
                : "There are some trades still to be sent to the host for cancellation.\nDo you still wish to abort the operation?";
        // Any answer but Yes leaves the dialog open with its queue untouched.
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        // The lines that did not go keep a blank result; the result file says so.
        DropQueue();
        WriteResultFile();
    }
    SetStatus(" ");
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(m_nWindowType, this);
    // Cleared so that the destructor does not unregister a second time.
    m_bRegistered = false;
    EndDialog(IDCANCEL);
}

// Each command keeps its dialog on the stack and DoModal returns only when it closes, so the queue
// and the records live no longer than the open dialog.
void InstallBulkTradeUploads() {
    VEVARORADEre::SetCommandTarget(ID_BULK_TRADE_CANCELLATION, [](CWnd*, int) {
        CBlkTrdCxlUpld dialog;
        dialog.DoModal();
        return true;
    });
    VEVARORADEre::SetCommandTarget(ID_BULK_TRADE_MODIFICATION, [](CWnd*, int) {
        BlkTrdModUpld dialog;
        dialog.DoModal();
        return true;
    });
}
