// What the alerts need of a pop-up notice: shown once, then given new texts. The alert dialog
// keeps one per alert that has fired.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"

class IAlertPopup {
public:
    virtual ~IAlertPopup() = default;
    // Opens the notice at rect (screen) for displayMs (0: until closed), growing by one pixel each stepMs.
    virtual void Show(const std::string& text, const RECT& rect, int displayMs, COLORREF crText, COLORREF crBack,
                      int stepMs) = 0;
    // New text, time and colours; opens the notice again when it is hidden.
    virtual void UpdateText(const std::string& text, int displayMs, COLORREF crText, COLORREF crBack) = 0;
    virtual bool IsShown() const = 0;
};

namespace alerts {
using PopupFactory = std::function<std::unique_ptr<IAlertPopup>()>;
// The maker of the alerts' pop-ups; null makes none.
void SetPopupFactory(PopupFactory factory);
std::unique_ptr<IAlertPopup> MakePopup();
}  // namespace alerts
