// A list view's column at least as wide as its title: the template widths were measured in the
// original's narrower font, and the header cuts a title it has no room for ("Open Interes").
#pragma once

#include <algorithm>
#include <string>

#include "platform/controls.h"

namespace controls {

// Inserts the column at width, or at the width its title needs when that is more; returns its index.
inline int InsertFittedColumn(CListCtrl* list, int column, const std::string& title, int format, int width) {
    const int at = list->InsertColumn(column, title, format, width);
    if (at < 0 || width <= 0) return at;
    // With no rows yet, the header's own width is what the title needs.
    list->SetColumnWidth(at, LVSCW_AUTOSIZE_USEHEADER);
    list->SetColumnWidth(at, std::max(width, list->GetColumnWidth(at)));
    return at;
}

}  // namespace controls
