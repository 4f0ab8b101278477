#include "limits/limitssheet.h"

#include <cstdio>
#include <cstdlib>

#include "core/utility.h"
#include "limits/ordlim.h"
#include "limits/ordprclimits.h"
#include "limits/spdordlim.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/usersettings.h"
#include "winbase/app.h"

namespace {

using namespace resources;

constexpr int kLsCm = 0;
constexpr int kLsCo = 1;

CLimitsSheet::PageMaker& AssetPrecisionMaker() {
    static CLimitsSheet::PageMaker maker;
    return maker;
}

bool LsLoggedOn(int market) { return gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() != 0; }

}  // namespace

// ---- the market price protection page ----

CMppSave::CMppSave() : CPropertyPage(IDD_MPP_SAVE) {}

BOOL CMppSave::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    GetDlgItem(IDC_MPP_CO)->EnableWindow(LsLoggedOn(kLsCo));
    GetDlgItem(IDC_MPP_CM)->EnableWindow(LsLoggedOn(kLsCm));
    if (gApp.m_nMarket.load() == kLsCo) {
        CheckRadioButton(IDC_MPP_CM, IDC_MPP_CO, IDC_MPP_CO);
        InitCO();
    } else {
        CheckRadioButton(IDC_MPP_CM, IDC_MPP_CO, IDC_MPP_CM);
        InitCM();
    }
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_MPP_PERCENT))) edit->SetLimitText(5);
    return TRUE;
}

void CMppSave::InitCO() {
    m_nMarket = kLsCo;
    const double percent = gApp.m_dMppValue[kLsCo];
    char text[32] = "";
    if (percent != 0) std::snprintf(text, sizeof text, "%.2f", percent);
    SetDlgItemText(IDC_MPP_PERCENT, text);
    GetDlgItem(IDC_MPP_PERCENT)->EnableWindow(TRUE);
}

void CMppSave::InitCM() {
    m_nMarket = kLsCm;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", gApp.m_dMppValue[kLsCm]);
    SetDlgItemText(IDC_MPP_PERCENT, text);
    GetDlgItem(IDC_MPP_PERCENT)->EnableWindow(TRUE);
}

BOOL CMppSave::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_MPP_PERCENT && code == EN_UPDATE) {
        CUtility::RestrictDecimalInput(dynamic_cast<CEdit*>(GetDlgItem(id)), 2, 2);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_MPP_CM: InitCM(); return TRUE;
        case IDC_MPP_CO: InitCO(); return TRUE;
        case IDOK: OnOK(); return TRUE;
        default: break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CMppSave::OnOK() {
    std::string text;
    GetDlgItemText(IDC_MPP_PERCENT, text);
    const double percent = std::atof(text.c_str());
    const char* refusal = nullptr;
    if (text.empty()) refusal = "Market Price Protection Limit percent not entered";
    else if (percent > usersettings::kLargestMppPercent) refusal = "MPP Percent greater than 99.99.";
    else if (percent == gApp.m_dMppValue[static_cast<size_t>(m_nMarket)]) refusal = "Values Not changed";
    else if (!usersettings::SaveMppValue(m_nMarket, percent)) refusal = "MPP file not saved.";
    if (refusal != nullptr) {
        SetDlgItemText(IDC_MPP_STATUS, refusal);
        GetDlgItem(IDC_MPP_PERCENT)->SetFocus();
        return;
    }
    SetDlgItemText(IDC_MPP_STATUS, "Update successful");
}

// ---- the sheet ----

void CLimitsSheet::SetAssetPrecisionMaker(PageMaker maker) { AssetPrecisionMaker() = std::move(maker); }

void CLimitsSheet::Install() {
    VEVARORADEre::SetCommandTarget(ID_ORDER_LIMITS, [](CWnd*, int) { return Run(); });
}

bool CLimitsSheet::Run() {
    if (!SessionExists()) return false;
    // On the heap, not the stack: while it is open the session's table of kept dialogs holds it,
    // and a sign-off deletes what that table holds.
    auto* sheet = new CLimitsSheet("Order Limits", nullptr, 0);
    const std::shared_ptr<bool> deleted = std::make_shared<bool>(false);
    sheet->m_pDeleted = deleted;
    sheet->DoModal();
    if (!*deleted) delete sheet;
    return true;
}

CLimitsSheet::CLimitsSheet(const std::string& caption, CWidgetWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
    auto add = [this](std::unique_ptr<CPropertyPage> page) {
        if (!page) return;
        m_Order.push_back(page.get());
        AddPage(page.get());
        m_Pages.push_back(std::move(page));
    };
    if (LsLoggedOn(kLsCo)) {
        add(std::make_unique<COrdPrcLimits>());
        add(std::make_unique<CSpdOrdLim>());
        if (AssetPrecisionMaker()) add(AssetPrecisionMaker()());
    }
    add(std::make_unique<COrdLim>());
    add(std::make_unique<CMppSave>());
}

CLimitsSheet::~CLimitsSheet() {
    if (m_pDeleted) *m_pDeleted = true;
    for (CPropertyPage* page : m_Order) RemovePage(page);
    m_Order.clear();
    m_Pages.clear();
}

BOOL CLimitsSheet::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    if (SessionExists()) gApp.SetDialog(kKeptOrderLimits, this, this);
    if (CPropertyPage* active = GetActivePage(); dynamic_cast<COrdLim*>(active) != nullptr)
        SetDefID(IDC_OL_SET);
    for (int id : {static_cast<int>(ID_APPLY_NOW), static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        if (CWidgetWnd* button = GetDlgItem(id)) CUtility::SetControlExStyle(this, button, WS_EX_STATICEDGE);
    return TRUE;
}

BOOL CLimitsSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Every page saves through its own buttons: the sheet's own only close it.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        EndDialog(id);
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CLimitsSheet::OnClose() { EndDialog(IDCANCEL); }

void CLimitsSheet::PostNcDestroy() {
    if (SessionExists()) gApp.ClearDialog(this);
    CPropertySheet::PostNcDestroy();
}
