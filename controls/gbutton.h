// CGButton: a push button that tells its parent about Tab, Enter and Esc, so a view can move the
// focus among its own controls and take Enter and Esc as a dialog would.
#pragma once

#include <string>

#include "platform/controls.h"

class CGButton : public CButton {
public:
    CGButton() = default;
    // Creates the button at once as a child.
    CGButton(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id);
    ~CGButton() override;

    UINT GetControlId() const { return m_id; }
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;

private:
    UINT m_id = 0;
};
