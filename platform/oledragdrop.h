// Drag and drop between windows: a data source holding items by clipboard format, a drag loop
// that carries it, the data object a target reads, and a drop target registered on a window
// that answers drag-over and drop. Over Qt's drag and drop; items of a registered format travel
// under that format's own name, so another program's drop carries none of them. A test hook says
// where a drag ends instead of a user. A registered window takes only drags that this process
// started.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/globalmem.h"
#include "platform/widgetwnd.h"

class QMimeData;
class QObject;

using DROPEFFECT = DWORD;
inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
using SCODE = int32_t;
inline constexpr SCODE S_OK = 0;
inline constexpr SCODE DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

// A private format, known by its name (a MIME type such as "application/x-..."); the same name
// gives the same id.
UINT RegisterClipboardFormat(const std::string& name);

// What a drop target reads.
class COleDataObject {
public:
    explicit COleDataObject(const QMimeData* data) : m_data(data) {}
    BOOL IsDataAvailable(UINT format) const;
    // A new movable block with the item's bytes and a NUL after them (the caller frees it); null
    // without such an item.
    HGLOBAL GetGlobalData(UINT format) const;

private:
    const QMimeData* m_data;
};

class COleDropSource {
public:
    virtual ~COleDropSource() = default;
    // While the drag moves: S_OK, or DRAGDROP_S_USEDEFAULTCURSORS for the system's cursors.
    virtual SCODE GiveFeedback(DROPEFFECT effect);
};

class COleDataSource {
public:
    COleDataSource();
    ~COleDataSource();
    // The item's bytes come from the block, which the source then owns (and frees).
    void CacheGlobalData(UINT format, HGLOBAL mem);
    // Runs the drag; the effect of the drop, DROPEFFECT_NONE when there was none.
    DROPEFFECT DoDragDrop(DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE, const RECT* startRect = nullptr,
                          COleDropSource* source = nullptr);

private:
    std::unique_ptr<QMimeData> m_data;
};

class COleDropTarget {
public:
    COleDropTarget();
    virtual ~COleDropTarget();
    // Takes drops over the window's client area until revoked (or the target goes).
    BOOL Register(CWidgetWnd* wnd);
    void Revoke();
    CWidgetWnd* GetRegisteredWindow() const { return m_wnd; }

    // point: client coordinates of the window; keyState: MK_ flags.
    virtual DROPEFFECT OnDragEnter(CWidgetWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWidgetWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
    virtual void OnDragLeave(CWidgetWnd* wnd);
    virtual BOOL OnDrop(CWidgetWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);

private:
    CWidgetWnd* m_wnd = nullptr;
    std::unique_ptr<QObject> m_filter;
};

namespace platform {

// Where a drag ends: over a window at a client point and dropped, or given up.
struct DragDropAnswer {
    HWND target = nullptr;
    POINT point{0, 0};
    bool drop = true;
};
void SetDragDropHook(std::function<DragDropAnswer(const QMimeData& data)> hook);

}  // namespace platform
