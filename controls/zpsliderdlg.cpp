/*
 * Shows a slider running from 180 to 255 and passes its position to the owner window when the user
 * lets go of it. The constructor limits the starting value, OnInitDialog puts it on the slider,
 * and the release notification stores the new value and sends it on.
 */
#include "controls/zpsliderdlg.h"

#include "core/utility.h"
#include "resources/resources.h"

CZPSliderDlg::CZPSliderDlg(CWidgetWnd* owner, int opacity)
    : CDialog(resources::IDD_OPACITY, owner), m_owner(owner), m_opacity(static_cast<uint8_t>(opacity & 0xFF)) {
    // An argument of 300 keeps its low byte, 44, and so ends as 180.
    if (m_opacity < 180) m_opacity = 180;
}

CZPSliderDlg::~CZPSliderDlg() = default;

void CZPSliderDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, resources::IDC_OPACITY_SLIDER, m_slider);
    DDX_Text(dx, resources::IDC_OPACITY_LOW, m_lowText);
    DDX_Text(dx, resources::IDC_OPACITY_HIGH, m_highText);
}

BOOL CZPSliderDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_slider.SetRange(180, 255, FALSE);
    m_slider.SetPos(m_opacity);
    // The label stands for the slider's minimum: 180 / 255 is about 70.6 percent, shown as 70.
    m_lowText = std::to_string(70) + "%";
    m_highText = std::to_string(100) + "%";
    UpdateData(FALSE);
    return TRUE;
}

BOOL CZPSliderDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(resources::IDC_OPACITY_SLIDER) &&
        hdr->code == NM_RELEASEDCAPTURE) {
        OnSliderReleased(hdr, result);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CZPSliderDlg::OnSliderReleased(NMHDR*, LRESULT* result) {
    const int position = m_slider.GetPos();
    m_opacity = static_cast<uint8_t>(position);
    // The member is set before the message goes out, so an owner that calls GetOpacity while
    // handling it sees the new value.
    if (m_owner != nullptr) m_owner->SendMessage(WM_SET_OPACITY, static_cast<WPARAM>(position), 0);
    if (result) *result = 0;
}
