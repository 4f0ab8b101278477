// CVListWnd: the common base of the two virtual-list views, the order log and the trade log. It
// adds nothing to the child view: the derived views keep their rows in owner-data lists, which
// ask for the texts of the rows they show and hold none themselves.
#pragma once

#include "shell/mdichildview.h"

class CVListWnd : public CMDIChildView {
public:
    explicit CVListWnd(int windowType = -1, int controlCount = 0, int secondCount = 0);
    ~CVListWnd() override;
};
