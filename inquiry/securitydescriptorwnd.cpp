/*
 * Paints a small pop-up with two lines of text per contract, read from the local database by
 * token. The show methods empty m_Lines, let AppendContract refill it and invalidate the window,
 * and OnPaint then draws what is there. The session knows the window from its creation to its
 * destruction.
 */
#include "inquiry/securitydescriptorwnd.h"

#include <cstdio>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/dc.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

CSecurityDescriptorWnd::CSecurityDescriptorWnd(CMDIChild* frame, int market, int kind)
    : m_pFrame(frame), m_nMarket(market), m_nKind(kind) {}

CSecurityDescriptorWnd::~CSecurityDescriptorWnd() {
    // Destroyed here, while the object is still of this class: from the base destructor the
    // virtual OnDestroy would no longer reach this class and the window would stay registered.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CSecurityDescriptorWnd::CreatePopup(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    return Create("", style, rect, parent, id);
}

int CSecurityDescriptorWnd::OnCreate(CREATESTRUCT* cs) {
    if (CWidgetWnd::OnCreate(cs) == -1) return -1;
    if (SessionExists()) gApp.RegisterWindow(WT_SECURITY_DESCRIPTOR, this);
    return 0;
}

void CSecurityDescriptorWnd::OnDestroy() {
    if (SessionExists()) gApp.UnregisterWindow(WT_SECURITY_DESCRIPTOR, this);
    CWidgetWnd::OnDestroy();
}

bool CSecurityDescriptorWnd::AppendContract(int32_t token) {
    ldb_security_info s{};
    // The checks run left to right, so the database is not touched without a session. A false
    // return leaves m_Lines as it was.
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByToken(token, &s) != 0) return false;
    char expiry[16] = "";
    if (s.lExpiryDate > 0) CUtility::SecondsToDateText(s.lExpiryDate, expiry);
    char strike[24] = "";
    // A stored 123450 shows as 1234.50; -1 and 0 leave the text empty, and the loop below then
    // skips it.
    if (s.lStrikePrice > 0) std::snprintf(strike, sizeof strike, "%.2f", s.lStrikePrice / 100.0);
    std::string line = Text(s.cInstrumentName, sizeof s.cInstrumentName) + " " + Text(s.cSymbol, sizeof s.cSymbol);
    for (const std::string& part : {std::string(expiry), std::string(strike), Text(s.cOptionType, sizeof s.cOptionType)})
        if (!part.empty() && part != "XX") line += " " + part;
    m_Lines.push_back(line + "  " + Text(s.cSecurityName, sizeof s.cSecurityName));
    m_Lines.push_back("Token " + std::to_string(s.lToken) + "  Lot " + std::to_string(s.lRegularLot) + "  Tick " +
                      std::to_string(s.lTickSize));
    return true;
}

int CSecurityDescriptorWnd::ShowDescriptor(int32_t token) {
    m_Lines.clear();
    const bool found = AppendContract(token);
    Invalidate();
    return found ? 1 : 0;
}

int CSecurityDescriptorWnd::ShowSpreadDescriptor(int32_t token1, int32_t token2) {
    m_Lines.clear();
    ldb_spdcontract_info spread{};
    // The two-leg record must exist before either leg is read, so a pair of known tokens without
    // one shows nothing.
    const bool combination = SessionExists() && gApp.m_pDB != nullptr &&
                             gApp.m_pDB->GetSpdContractInfo(token1, token2, &spread) == 0;
    const bool found = combination && AppendContract(token1) && AppendContract(token2);
    Invalidate();
    return found ? 1 : 0;
}

void CSecurityDescriptorWnd::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, RGB(255, 255, 225));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    int y = 2;
    // The pitch is 15 pixels: a two-leg contract's four lines start at 2, 17, 32 and 47.
    for (const std::string& line : m_Lines) {
        dc.TextOut(4, y, line);
        y += 15;
    }
}
