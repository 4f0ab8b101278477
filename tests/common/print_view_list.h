// The list a window handed the print view, read in the preview's hook: the preview has taken the
// three heading lines out of it as the view's title, end text and column header.
#pragma once

#include <string>
#include <vector>

#include "printing/printview.h"

inline std::vector<std::string> PreviewedList() {
    const CPrintView& view = CPrintView::Get();
    std::vector<std::string> list{view.m_strTitle, view.m_strEndText, view.m_strColumnHeader};
    list.insert(list.end(), view.m_Lines.begin(), view.m_Lines.end());
    return list;
}
