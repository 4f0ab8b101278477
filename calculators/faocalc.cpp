/*
 * Runs the options calculator as a single reusable window. The installed command reaches
 * OpenOptionsCalculator, which makes the sheet on first use, keeps it in gApp.m_pFAOCalc and posts
 * WM_OPEN_WINDOW to it. OnOpenWindow then reads the selected contract, fills or resets the page,
 * shows the sheet and places the focus. The sheet's standard buttons are given new texts and
 * meanings, and OnCommand passes their clicks to the page or hides the window. The shared pointer
 * is cleared when the window is destroyed, so a later command makes a new sheet.
 */
#include "calculators/faocalc.h"

#include <cstring>

#include "calculators/optionchain.h"
#include "controls/contractfields.h"
#include "ldb/razevurodb.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

namespace {

// The field may fill its whole width without a terminator, so the search for one stops at width; a
// full 6-byte field gives six characters.
std::string FaoText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

CFAOCalc::CFAOCalc(const std::string& caption, CWidgetWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage) {
    AddPage(&m_Page);
}

CFAOCalc::~CFAOCalc() {
    // The comparison leaves the pointer alone when it names another sheet or none, as when a sheet
    // whose Create failed is deleted.
    if (SessionExists() && gApp.m_pFAOCalc == this) gApp.m_pFAOCalc = nullptr;
}

CFAOCalc* CFAOCalc::Current() { return SessionExists() ? dynamic_cast<CFAOCalc*>(gApp.m_pFAOCalc) : nullptr; }

void CFAOCalc::Install() {
    VEVARORADEre::SetCommandTarget(ID_OPTIONS_CALCULATOR, [](CWnd*, int) { return OpenOptionsCalculator() != 0; });
}

int CFAOCalc::OpenOptionsCalculator() {
    if (!SessionExists()) return 0;
    if (gApp.m_pFAOCalc == nullptr) {
        auto* sheet =
            new CFAOCalc(::LoadString(resources::IDS_FAO_CAPTION), dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame), 0);
        // The sheet is registered only after its window exists. A failed attempt leaves the
        // pointer null, and the next command tries again.
        if (!sheet->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame))) {
            delete sheet;
            return 0;
        }
        gApp.m_pFAOCalc = sheet;
    }
    CWnd* sheet = gApp.m_pFAOCalc;
    if (sheet->GetSafeHwnd() == nullptr) return 0;
    // Posted rather than sent: the sheet fills and shows itself when the message is handled, so a
    // return of 1 does not mean it is visible yet.
    sheet->PostMessage(WM_OPEN_WINDOW, 0, 0);
    return 1;
}

BOOL CFAOCalc::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    CWidgetWnd* apply = GetDlgItem(static_cast<int>(ID_APPLY_NOW));
    CWidgetWnd* cancel = GetDlgItem(IDCANCEL);
    CWidgetWnd* ok = GetDlgItem(IDOK);
    if (apply != nullptr && cancel != nullptr) {
        // Save As takes Cancel's place beside Calculate, Exit goes last.
        RECT applyRect{}, cancelRect{};
        // Both rectangles are read before either button moves; read later, the second would
        // already be the first one's new place.
        apply->GetWindowRect(&applyRect);
        cancel->GetWindowRect(&cancelRect);
        ScreenToClient(&applyRect);
        ScreenToClient(&cancelRect);
        apply->MoveWindow(cancelRect.left, cancelRect.top, cancelRect.right - cancelRect.left,
                          cancelRect.bottom - cancelRect.top);
        cancel->MoveWindow(applyRect.left, applyRect.top, applyRect.right - applyRect.left,
                           applyRect.bottom - applyRect.top);
        // The order of sibling windows is also the tab order, so Save As is put directly behind
        // Calculate to match what the eye sees.
        if (ok != nullptr) apply->SetWindowPos(ok->GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    SetDlgItemText(static_cast<int>(ID_APPLY_NOW), ::LoadString(resources::IDS_FAO_SAVE_AS));
    SetDlgItemText(IDOK, ::LoadString(resources::IDS_FAO_CALCULATE));
    SetDlgItemText(IDCANCEL, ::LoadString(resources::IDS_FAO_EXIT));
    // A property sheet keeps its Apply button disabled until a page reports a change, but saving
    // must be possible from the start.
    if (apply != nullptr) apply->EnableWindow(TRUE);
    for (CWidgetWnd* button : {ok, apply, cancel})
        if (button != nullptr) CUtility::SetControlExStyle(this, button, WS_EX_STATICEDGE);
    return result;
}

BOOL CFAOCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
    // These clicks are taken before the property sheet sees them, since its own handling would
    // apply or close. Esc arrives as IDCANCEL with code 0 and so hides the sheet as well.
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        const bool pageActive = GetActivePage() == &m_Page;
        if (id == IDOK) {
            if (pageActive) m_Page.Calculate();
            return TRUE;
        }
        if (id == static_cast<int>(ID_APPLY_NOW)) {
            if (pageActive) m_Page.SaveAs();
            return TRUE;
        }
        if (id == IDCANCEL) {
            ShowWindow(SW_HIDE);
            return TRUE;
        }
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT CFAOCalc::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_OPEN_WINDOW) return OnOpenWindow();
    return CPropertySheet::WindowProc(msg, wParam, lParam);
}

void CFAOCalc::PostNcDestroy() {
    if (SessionExists() && gApp.m_pFAOCalc == this) gApp.m_pFAOCalc = nullptr;
    // The sheet owns itself once its window exists, so it must come from new, and nothing may
    // touch it after this call.
    delete this;
}

LRESULT CFAOCalc::OnOpenWindow() {
    CONTRACT_SELECTION rec{};
    if (SessionExists() && gApp.IsOptionChainActive()) {
        // Any result but 1 may leave the record partly filled, so it is emptied again.
        if (controls::ReadOptionChainContract(&rec) != 1) rec = CONTRACT_SELECTION{};
    } else if (SessionExists()) {
        gApp.m_Utility.GetSelectedContract(&rec);
    }
    const std::string instrument = FaoText(rec.cInstrumentName, sizeof rec.cInstrumentName);
    // Stays 0 when there is no instrument, no database or no entry for it, which leads to the last
    // branch below and an empty page.
    int typeCode = 0;
    ldb_instrument_info info{};
    if (!instrument.empty() && SessionExists() && gApp.m_pDB != nullptr &&
        gApp.m_pDB->GetInstrumentInfo(instrument.c_str(), &info) == 0)
        typeCode = info.iInstrumentNumber;
    const std::string letter = FaoText(rec.cMarketLetter, sizeof rec.cMarketLetter);
    // Only the record is emptied; typeCode keeps its value. A code of 1001 or more therefore still
    // reaches SetContract, with an empty record.
    if (!letter.empty() && (letter == CUtility::GetMarketTypeLetter(5).substr(0, 1) ||
                            letter == CUtility::GetMarketTypeLetter(6).substr(0, 1)))
        rec = CONTRACT_SELECTION{};
    // An instrument the database does not know counts as no contract.
    if (typeCode >= 201 && typeCode <= 1000) {
        m_Page.ResetPage();
        m_nFocusTarget = IDC_OC_INSTRUMENT;
    } else if (typeCode >= 1001) {
        SetActivePage(&m_Page);
        m_Page.SetContract(rec);
        m_nFocusTarget = IDC_OC_PREMIUM;
    } else {
        SetActivePage(&m_Page);
        m_Page.ResetPage();
        m_nFocusTarget = IDC_OC_INSTRUMENT;
    }
    CenterWindow();
    ShowWindow(SW_SHOW);
    SetFocus();
    // Overrides the branch above for an emptied record: with no contract to price, typing starts
    // at the instrument instead of the premium.
    if (rec.cInstrumentName[0] == '\0') m_nFocusTarget = IDC_OC_INSTRUMENT;
    // Must follow the sheet's own SetFocus, which would otherwise take the focus away from the
    // control.
    if (CWidgetWnd* target = m_Page.GetDlgItem(m_nFocusTarget)) target->SetFocus();
    return 1;
}
