// A depth window with a context menu of its own: the menu's commands that the window names in
// HandlesCommand (sent with lParam 0) go to OnMenuCommand, every other command to the view.
#pragma once

#include "winbase/mdichildview.h"

class CLadderView : public CMDIChildView {
public:
    using CMDIChildView::CMDIChildView;

    virtual void OnMenuCommand(UINT id) = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
