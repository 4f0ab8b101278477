/*
 * Carries the exchange with the host for the user administration dialogs. A request gets its
 * header from BuildAdminRequest, then its body, and PostAdminRequest passes it to the market's
 * channel window. While the dialog is in the window table, answers reach WindowProc as
 * WM_HOST_DATA; OnHostResponse checks them and hands them to the derived class's OnHostAnswer.
 * m_bEntered pairs a registration with one removal, and m_bRefused shuts out answers once a run
 * was refused.
 */
#include "logon/useradmindialog.h"

#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "net/netmessages.h"
#include "platform/controls.h"
#include "session/appsession.h"

namespace {

constexpr int kHeader = kHostHeaderLength;
constexpr int kListCountOffset = 40;
constexpr int kListFirstId = 48;

int16_t HostOrder16(const uint8_t* msg, int offset) {
    int16_t v;
    // Copied bytewise because a message offset need not be aligned for an int16_t.
    std::memcpy(&v, msg + offset, 2);
    return v;
}

}  // namespace

bool HasAdminRight(int market, std::initializer_list<int16_t> userTypes) {
    // Checked first, as the market is used as an array index below.
    if (market != 0 && market != 1) return false;
    const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    if (!session.m_bActive.Load()) return false;
    return std::find(userTypes.begin(), userTypes.end(), session.m_nUserType) != userTypes.end();
}

void BuildAdminRequest(uint8_t* request, int16_t code, int16_t length) {
    // Wipes the whole buffer, so it has to run before the body is written; bytes the caller never
    // sets then go out as 0. The length must be at least 40, since the header fields reach up to
    // byte 39.
    std::memset(request, 0, static_cast<size_t>(length));
    request[8] = ' ';
    request[9] = ' ';
    std::memcpy(request + 10, &code, 2);
    std::memcpy(request + 38, &length, 2);
}

void PutMemberUsersBody(uint8_t* request, int market, bool withBranch) {
    const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market == 1 ? 1 : 0)];
    std::memset(request + 40, ' ', 5);
    std::memcpy(request + 40, session.m_strMember.data(), std::min<size_t>(session.m_strMember.size(), 5));
    request[45] = 0;
    const int16_t branch =
        withBranch && session.m_nUserType == kUserTypeBranchManager ? session.GetShared().nBranchNumber : int16_t{0};
    WriteBE16(request + 46, static_cast<uint16_t>(branch));
}

bool PostAdminRequest(int market, const uint8_t* request, int length, bool carriesPassword) {
    HWND channel = gApp.GetChannelWindowHandle(market == 1 ? 1 : 0);
    if (!channel) return false;
    const WORD n = static_cast<WORD>(length);
    return carriesPassword ? gApp.m_Utility.PostSecretToWindow(channel, WM_SEND_TO_HOST, 0, request, n) != 0
                           : gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, n) != 0;
}

int AddListedUsers(CComboBox& combo, const uint8_t* msg, int length, std::initializer_list<int32_t> skip) {
    if (length < kListCountOffset + 2) return -1;
    const int count = static_cast<int16_t>(ReadBE16(msg + kListCountOffset));
    if (count < 0 || count > kMaxListedUsers) return -1;
    // Read before the loop, whose own additions would change it: a first answer fills the empty
    // box without searching it for each id.
    const bool hadEntries = combo.GetCount() > 0;
    // The ids that really arrived: 60 bytes hold (60 - 48) / 4 = 3, so a count of 5 reads only 3.
    // An answer that ends before the first id gives 0.
    const int present = std::max(0, (length - kListFirstId) / 4);
    int added = 0;
    for (int i = 0; i < std::min(count, present); ++i) {
        const auto id = static_cast<int32_t>(ReadBE32(msg + kListFirstId + 4 * i));
        if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
        const std::string text = std::to_string(id);
        if (hadEntries && combo.FindStringExact(-1, text) != CB_ERR) continue;
        combo.AddString(text);
        ++added;
    }
    return added;
}

int64_t DecimalUserId(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // The cap of 2^40 keeps a long row of digits from overflowing, as ten times the cap still
        // fits 64 bits. Text that does not start with a digit gives 0.
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
    }
    return value;
}

// The length of the message is not known here, so the caller has to make sure that offset + width
// lies within it.
std::string AnswerText(const uint8_t* msg, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(msg + offset);
    size_t n = 0;
    while (n < static_cast<size_t>(width) && p[n] != '\0') ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
}

CUserAdminDialog::CUserAdminDialog(UINT templateId, int windowType, CWidgetWnd* parent)
    : CDialog(templateId, parent), m_nWindowType(windowType) {}

// Covers a dialog destroyed without OnDestroy having run; after OnDestroy it does nothing, as
// m_bEntered is already false.
CUserAdminDialog::~CUserAdminDialog() { LeaveWindowTable(); }

bool CUserAdminDialog::EnterWindowTable() {
    if (!m_bEntered) m_bEntered = gApp.RegisterWindow(m_nWindowType, this) >= 0;
    return m_bEntered;
}

void CUserAdminDialog::LeaveWindowTable() {
    if (!m_bEntered) return;
    gApp.UnregisterWindow(m_nWindowType, this);
    m_bEntered = false;
}

void CUserAdminDialog::OnDestroy() {
    LeaveWindowTable();
    CDialog::OnDestroy();
}

bool CUserAdminDialog::StillHasRight(int market, std::initializer_list<int16_t> userTypes, int statusId,
                                     const char* text) {
    if (HasAdminRight(market, userTypes)) return true;
    SetDlgItemText(statusId, text);
    return false;
}

void CUserAdminDialog::RefuseRun(int statusId, const char* text) {
    // Set before anything else, so that OnHostResponse drops an answer that is still on its way.
    m_bRefused = true;
    LeaveWindowTable();
    for (CWidgetWnd* child : Children()) {
        const int id = static_cast<int>(child->GetDlgCtrlID());
        if (id != IDCANCEL && id != statusId) child->EnableWindow(FALSE);
    }
    SetDlgItemText(statusId, text);
    SetDefID(IDCANCEL);
    if (CWidgetWnd* exit = GetDlgItem(IDCANCEL)) exit->SetFocus();
}

LRESULT CUserAdminDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostResponse(wParam, lParam);
    return CDialog::WindowProc(msg, wParam, lParam);
}

LRESULT CUserAdminDialog::OnHostResponse(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // When the lock fails there is no data to read, and the release below is skipped with it.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
    const auto* msg = static_cast<const uint8_t*>(data);
    int length = HIWORD(wParam);
    // An answer after a refused run, from the other market, or too short to carry its header, is
    // not read.
    if (!m_bRefused && length >= kHeader && static_cast<int>(LOWORD(wParam) & 0xFF) == DialogMarket()) {
        // The smaller of the bytes received and the message's own length field: 400 received with
        // a field of 321 gives 321. A field of 0 or less is ignored and the received length
        // stands.
        length = std::min<int>(length, HostOrder16(msg, 38) > 0 ? HostOrder16(msg, 38) : length);
        OnHostAnswer(HostOrder16(msg, 10), HostOrder16(msg, 12), msg, length);
    }
    // Released only after OnHostAnswer returns, because msg points into the locked message; a
    // handler has to copy what it wants to keep, as CUnlockUser does with its echo.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}
