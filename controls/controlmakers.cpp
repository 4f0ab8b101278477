/*
 * Registers three maker lambdas with CControlFactory, so that its edits, buttons and labels come
 * out as this subsystem's classes. It has to run before such controls are asked for, since
 * SetMakers is what puts the lambdas in place.
 */
#include "controls/controlmakers.h"

#include <memory>

#include "controls/gbutton.h"
#include "controls/gedit.h"
#include "controls/gstatic.h"
#include "session/appsession.h"
#include "winbase/controlfactory.h"

namespace controls {

void InstallControlMakers() {
    CControlFactory::Makers makers;
    makers.edit = [](const GEDIT_CREATE& c) -> CWidgetWnd* {
        auto edit = std::make_unique<CGEdit>(c.text, c.style, c.rect, c.parent, c.id, static_cast<DWORD>(c.inputMode),
                                             c.keyNotify, c.autoComplete, c.listSubMode);
        // The unique_ptr frees the control when its window could not be made; release hands a live
        // one to the caller.
        return edit->GetSafeHwnd() != nullptr ? edit.release() : nullptr;
    };
    makers.button = [](const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) -> CWidgetWnd* {
        auto button = std::make_unique<CGButton>(text, style, rect, parent, id);
        return button->GetSafeHwnd() != nullptr ? button.release() : nullptr;
    };
    makers.label = [](const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, int font,
                      COLORREF textColor, COLORREF backColor, UINT id) -> CWidgetWnd* {
        // A font number outside the table, or a missing session, leaves the label with the font it
        // was created with.
        auto label = std::make_unique<CGStatic>(text, style, rect, parent, nullptr, textColor, backColor, id);
        if (label->GetSafeHwnd() == nullptr) return nullptr;
        // The font is the number of the session's font table.
        if (SessionExists() && font >= 0 && font < static_cast<int>(gApp.m_pFont.size()) &&
            gApp.m_pFont[static_cast<size_t>(font)] != nullptr)
            label->SetFont(*gApp.m_pFont[static_cast<size_t>(font)]);
        return label.release();
    };
    CControlFactory::SetMakers(std::move(makers));
}

}  // namespace controls
