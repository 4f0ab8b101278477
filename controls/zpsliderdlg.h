// CZPSliderDlg: the modal dialog with one slider through which the user sets the opacity of the
// index graph. Each release of the slider sends the position to the owner at once
// (WM_SET_OPACITY); OK closes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"

class CZPSliderDlg : public CDialog {
public:
    // The opacity is the low 8 bits of the value, raised to 180 when lower.
    CZPSliderDlg(CWidgetWnd* owner, int opacity);
    ~CZPSliderDlg() override;

    uint8_t GetOpacity() const { return m_opacity; }
    CSliderCtrl& Slider() { return m_slider; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The slider's release: the owner gets its position and waits for nothing more.
    void OnSliderReleased(NMHDR* hdr, LRESULT* result);

private:
    CSliderCtrl m_slider;
    std::string m_lowText;
    std::string m_highText;
    CWidgetWnd* m_owner = nullptr;
    uint8_t m_opacity = 255;
};
