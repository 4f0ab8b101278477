#include "printing/printview.h"

#include <algorithm>
#include <memory>

#include "platform/dc.h"
#include "platform/printpreview.h"

CPrintView& CPrintView::Get() {
    static CPrintView view;
    return view;
}

void CPrintView::SetFont(const QFont& font) {
    m_OwnFont.DeleteObject();
    // A negative height is the characters' own height, as the session's font gives it.
    const int height = font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
    m_OwnFont.CreateFont(-height, 0, 0, 0, font.weight(), font.italic() ? 1 : 0, 0, 0, 0, 0, 0, 0, 0,
                         font.family().toStdString().c_str());
    m_pFont = &m_OwnFont;
}

int CPrintView::OnCommand(UINT id, CWidgetWnd* owner) {
    if (id != ID_FILE_PRINT && id != ID_FILE_PRINT_PREVIEW) return 0;
    if (m_bPrinting) return 1;
    std::vector<std::string> list = m_Lines;
    list.resize(std::max<size_t>(list.size(), 3));
    const std::string heading = list[0];
    const std::string ending = list[1];
    const std::string heading2 = list[2];
    const std::vector<std::string> lines(list.begin() + 3, list.end());

    PrintJob job;
    job.title = heading;
    job.landscape = m_bLandscape != 0;
    CFont* font = m_pFont;
    // Lines per page follow from the page and the font; the first page fixes them for all.
    auto perPage = std::make_shared<size_t>(0);
    job.drawPage = [=](CDC& dc, int page, const RECT& pageRect) {
        CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        const int lineHeight = std::max<int>(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
        const int margin = lineHeight * 2;
        const int usable = (pageRect.bottom - pageRect.top) - 2 * margin;
        // Heading, second heading, a blank line, and the closing line at the bottom.
        if (*perPage == 0) *perPage = static_cast<size_t>(std::max(1, usable / lineHeight - 5));
        const size_t first = static_cast<size_t>(page - 1) * *perPage;
        const size_t last = std::min(lines.size(), first + *perPage);
        const bool more = last < lines.size();
        int y = pageRect.top + margin;
        const int left = pageRect.left + margin;
        dc.TextOut(left, y, heading);
        y += lineHeight;
        dc.TextOut(left, y, heading2);
        y += 2 * lineHeight;
        for (size_t i = first; i < last; ++i, y += lineHeight) dc.TextOut(left, y, lines[i]);
        dc.TextOut(left, y + lineHeight, more ? "Continued" : ending);
        if (old != nullptr) dc.SelectObject(old);
        return more;
    };
    m_bPrinting = 1;
    ShowPrintPreview(job, owner);
    m_bPrinting = 0;
    return 1;
}
