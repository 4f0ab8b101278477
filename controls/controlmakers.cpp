#include "controls/controlmakers.h"

#include <memory>

#include "controls/gedit.h"
#include "shell/controlfactory.h"

namespace controls {

void InstallControlMakers() {
    CControlFactory::Makers makers;
    makers.edit = [](const GEDIT_CREATE& c) -> CWidgetWnd* {
        auto edit = std::make_unique<CGEdit>(c.text, c.style, c.rect, c.parent, c.id, static_cast<DWORD>(c.inputMode),
                                             c.keyNotify, c.autoComplete, c.listSubMode);
        return edit->GetSafeHwnd() != nullptr ? edit.release() : nullptr;
    };
    CControlFactory::SetMakers(std::move(makers));
}

}  // namespace controls
