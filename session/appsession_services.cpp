// Market names, session counts and version texts of the session object.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "ldb/rdmdb.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"

#include "session/appsession.h"

// Answers questions about markets, versions, permissions and row colours, and fills the session's
// name lists. SetPermissions and IsRestricted share two helpers that turn a window type into a
// word and a bit, so both must agree on that layout. Row colours need InitPalette first, then
// AssignExpiryColours, before GetContractRowColour can find an expiry's own colours.
// BuildSecurityLists ends by refilling the name list from the active markets.
int CAppSession::GetMarketIndex(const std::string& name) { return name == "CO" ? 1 : -1; }

// Index 0 gives an empty text, as does every index but 1.
std::string CAppSession::GetMarketName(int index) { return index == 1 ? "CO" : std::string(); }

int CAppSession::CountActiveMarkets() const {
    int n = 0;
    for (const CMarketSession& s : m_MarketSession) {
        if (s.m_bActive.Load()) ++n;
    }
    return n;
}

bool CAppSession::IsAdminLoggedOn() const {
    return m_MarketSession[1].m_bActive.Load() && m_MarketSession[1].m_nUserType == 6;
}

namespace {

// A blank stands in for a missing character, so short version texts still fill the pattern.
char CharAt(const std::string& text, size_t i) { return i < text.size() ? text[i] : ' '; }

std::string VersionText(const CZPVersion& v) {
    char out[8];
    // A strMajor of "07" with a strMinor of "12" gives "7.1.2".
    std::snprintf(out, sizeof out, "%c.%c.%c", CharAt(v.strMajor, 1), CharAt(v.strMinor, 0), CharAt(v.strMinor, 1));
    return out;
}

}  // namespace

std::string CAppSession::GetAppVersionText() const { return VersionText(m_AppVersion); }

std::string CAppSession::GetVersionText() const { return VersionText(m_TerminalVersion); }

int CAppSession::GetMarketTypeCode(const std::string& name) {
    for (int code = 0; code < 5; ++code) {
        // Code 0 matches string 61537 and code 4 string 61541; GetMarketTypeName uses the same
        // numbering in reverse.
        if (name == CUtility::LoadStringText(61537 + static_cast<UINT>(code))) return code;
    }
    return -1;
}

std::string CAppSession::GetMarketTypeName(int code) {
    if (code < 0 || code > 4) return {};
    return CUtility::LoadStringText(61537 + static_cast<UINT>(code));
}

// Thirty types share a word: 0 to 29 use word 0, 30 to 59 word 1, 60 to 89 word 2. Higher types
// fall back to word 0, which keeps the index in range.
int CAppSession::GetPermissionWord(int type) {
    const int word = type / 30;
    return word < 3 ? word : 0;
}

uint32_t CAppSession::GetPermissionBit(int type) {
    // Type 31 lies in word 1 and gets shift 31 - 30 + 1 = 2, so its bit is 4. Bit 0 stays unused
    // for types 0 to 89.
    const int shift = type - 30 * GetPermissionWord(type) + 1;
    return 1u << (static_cast<unsigned>(shift) % 32u);
}

void CAppSession::SetPermissions(int row) {
    static const std::vector<int> kRows[5] = {
        {17, 20, 21, 22, 23, 26, 29, 31, 34, 38, 39, 40, 41, 45, 51, 53, 55, 57, 77},
        {17, 20, 21, 22, 23, 26, 29, 34, 38, 40, 41, 46, 49, 51, 52, 53, 55, 57, 78},
        {20, 21, 22, 26, 31, 38, 39, 40, 41, 44, 46, 49, 51, 52},
        {20, 21, 22, 23, 26, 31, 38, 39, 40, 41, 44, 45, 46, 49, 51, 52, 53, 55, 57},
        {11, 20, 21, 22, 23, 26, 29, 30, 31, 32, 35, 38, 39, 40, 41, 44, 45, 46, 49, 51, 52, 53, 55, 57, 78},
    };
    if (row < 0 || row > 4) return;
    auto& words = m_nPermission[static_cast<size_t>(row)];
    // Cleared first, so that repeated calls do not add up. A bit set below marks its type as
    // restricted for this row.
    words.fill(0);
    for (int type : kRows[row]) {
        words[static_cast<size_t>(GetPermissionWord(type))] |= static_cast<int32_t>(GetPermissionBit(type));
    }
}

bool CAppSession::IsRestricted(int row, int type) const {
    // A row or type out of range counts as not restricted.
    if (row < 0 || row > 4 || type < 0) return false;
    const uint32_t word = static_cast<uint32_t>(m_nPermission[static_cast<size_t>(row)][static_cast<size_t>(GetPermissionWord(type))]);
    return (word & GetPermissionBit(type)) != 0;
}

void CAppSession::InitPalette() {
    m_Palette[0] = {0x90C0FA, 0xDDCD93, 0xC7A2B3};
    m_Palette[1] = {0xB5D5FC, 0xE8DEB7, 0xDAC1CC};
    m_Palette[2] = {0xDAEAFD, 0xF4EEDB, 0xECE0E6};
    // Element 12 also serves as the fallback colour for rows without an expiry or instrument
    // match, so the palette must reach that far.
    for (size_t i = 3; i < m_Palette.size(); ++i) m_Palette[i] = {0xC3D9DD, 0xC3D9DD, 0xC3D9DD};
}

void CAppSession::AssignExpiryColours(const std::vector<int32_t>& expiryDates) {
    // Dates already in the map stay, and the loop below colours all of them again by position. A
    // newly added date can therefore change the colour of others.
    for (int32_t date : expiryDates) m_ExpiryColour.emplace(date, COLOUR_TRIPLE{});
    size_t i = 0;
    for (auto& [date, triple] : m_ExpiryColour) {
        triple = m_Palette[i < 12 ? i : 12];
        ++i;
    }
}

COLORREF CAppSession::GetContractRowColour(const std::string& instrument, int32_t expiry,
                                           const std::string& optionType) const {
    auto it = m_ExpiryColour.find(expiry);
    const COLOUR_TRIPLE& triple = it != m_ExpiryColour.end() ? it->second : m_Palette[12];
    const int n = CUtility::GetInstrumentNumber(instrument.c_str());
    // Numbers 201 to 1000 take the futures colour whatever the option type. From 1001 on the
    // option type decides: 1500 with "PE" takes the put colour, and with an unknown type the
    // fallback.
    if (n >= 201 && n <= 1000) return triple.futures;
    if (n >= 1001 && optionType == "CE") return triple.call;
    if (n >= 1001 && optionType == "PE") return triple.put;
    return m_Palette[12].futures;
}

int32_t CAppSession::SetOptionChainPriority(int32_t value) {
    const int32_t previous = m_bOptionChainPriority;
    m_bOptionChainPriority = value;
    return previous;
}

int32_t CAppSession::SetOptionChainActive(int32_t value) {
    const int32_t previous = m_bOptionChainActive;
    m_bOptionChainActive = value;
    // The market watch frame is enabled only while the option chain is inactive.
    EnableMarketWatchFrame(value == 0);
    return previous;
}

void CAppSession::RefillNameCombo() {
    // Emptied before the checks, so with no active market or no database the list ends up empty.
    m_NameList.clear();
    if (CountActiveMarkets() == 0) return;
    auto* db = dynamic_cast<CRDMDB*>(m_pDB);
    if (db == nullptr) return;
    constexpr int kDescriptor = 10004;
    for (int market = 0; market < 2; ++market) {
        if (!m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) continue;
        DB_CONTEXT* ctx = db->GetDBContext(static_cast<int16_t>(market));
        CRDMAppDatabase& app = db->AppDatabase();
        // A market whose context or lock cannot be had is skipped. The lock is released only after
        // the read loop, on the path that obtained it.
        if (ctx == nullptr || app.LockRecordType(kDescriptor, ctx->number, "r", ctx) != 0) continue;
        // A descriptor record: its 32-bit number, then its name.
        char rec[24];
        for (int16_t f = app.ReadFirstRecord(kDescriptor, ctx->number, rec, ctx); f == 0;
             f = app.ReadNextRecord(ctx->number, rec, ctx)) {
            // The name has at most 20 bytes and may lack a terminator when it fills them, hence
            // the bounded length.
            m_NameList.emplace_back(rec + 4, strnlen(rec + 4, sizeof rec - 4));
        }
        app.FreeRecordType(kDescriptor, ctx->number, ctx);
    }
    // Sorted once after both markets are read, which mixes their names; equal names are kept.
    std::stable_sort(m_NameList.begin(), m_NameList.end());
}

void CAppSession::ReturnToLogonState() {
    constexpr int kLogonWindowType = 1;
    constexpr int kMainFrameType = 0;
    constexpr UINT kToolbarCommand = 0xE800;
    if (m_bMessageAreaFlag) return;
    CWnd* logon = GetWindow(kLogonWindowType, 0);
    // Goes on only while the logon window exists but is hidden and at least one of the two markets
    // is inactive.
    if (!CUtility::IsValidWindow(logon) || CUtility::IsVisibleWindow(logon) || CountActiveMarkets() == 2) return;
    const CUtility::LogoffShell shell = CUtility::GetLogoffShell();
    if (m_bMenuLoaded && shell.removeLoggedOnMenu) shell.removeLoggedOnMenu();
    m_bLoggedOut = 1;
    if (shell.returnToLogonWindow) shell.returnToLogonWindow();
    if (shell.refreshFullMessageWindow) shell.refreshFullMessageWindow();
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    if (toolbar != nullptr && toolbar->Exists() && toolbar->IsVisible()) {
        m_bToolbarShown = 1;
        if (HWND frame = GetWindowHandle(kMainFrameType, 0); IsWindow(frame)) {
            // Posted, not sent, so this method returns without waiting for the frame to handle the
            // command.
            PostMessage(frame, WM_COMMAND, kToolbarCommand, 0);
        }
    } else {
        m_bToolbarShown = 0;
    }
}

int CAppSession::BuildSecurityLists() {
    // The thread of slot 0 must have the common database open; otherwise the existing lists are
    // left untouched.
    if (!m_bCommonDbOpen[0]) return 0;
    m_SecurityList.clear();
    m_SymbolList.clear();
    std::vector<ldb_security_info> securities;
    int result = 0;
    if (m_pDB == nullptr || m_pDB->ReadAllSecurityRecords(securities) <= 0) {
        AfxMessageBox("No Security in LDB. Please Upload", MB_OK);
    } else {
        // The sets drop repeated symbols and sort them. Token 1000 still counts as an asset, 1001
        // as a contract.
        std::set<std::string> assets, contracts;
        for (const ldb_security_info& s : securities) {
            std::string symbol(s.cSymbol, strnlen(s.cSymbol, sizeof s.cSymbol));
            while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
            (s.lToken < 1001 ? assets : contracts).insert(symbol);
        }
        m_SecurityList.assign(assets.begin(), assets.end());
        m_SymbolList.assign(contracts.begin(), contracts.end());
        result = 1;
    }
    // Runs even when no securities were read, since the names come from other records.
    RefillNameCombo();
    return result;
}
