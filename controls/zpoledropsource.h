// CZPOleDropSource: the drop source of contract drags between the terminal's lists and grids.
// What travels is the drag kind, a decimal number in the terminal's own private format; the
// window that started the drag does the real work after it ends (or the market watch, told by
// its drop target).
#pragma once

#include "platform/oledragdrop.h"

class CZPOleDropSource : public COleDropSource {
public:
    // A move ends the drag image; otherwise the drag image moves to the cursor, which shows the
    // system's own drag cursors.
    SCODE GiveFeedback(DROPEFFECT effect) override;

    // The terminal's private format of the drag kind (foreign drops never carry it).
    static UINT KindFormat();
    // A movable block holding the kind as "%d", for COleDataSource::CacheGlobalData.
    static HGLOBAL MakeKindBlock(int kind);
};
