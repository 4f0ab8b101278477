/*
 * Maps the OLE drag-and-drop calls onto Qt's drag events. COleDataSource keeps its items in a
 * QMimeData under their registered names, and DoDragDrop carries them with a QDrag or, when a hook
 * is set, with events sent straight to the window the hook names. On the receiving side
 * DropFilter, installed by COleDropTarget::Register, turns events into the target's virtual calls
 * and wraps the data in a COleDataObject. Both sides share the format table and the origin token,
 * which the source stores at construction and the filter checks. A format must be registered
 * before items are stored or read under it.
 */
#include "platform/oledragdrop.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QRandomGenerator>
#include <QWidget>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/imagelist.h"
#include "platform/keys.h"

namespace {

// Guards the table that Formats() returns; Formats() takes no lock itself, so its callers must.
std::mutex gFormatsLock;
// A function-local static is built on first use, so registration also works from static
// initialisers elsewhere.
std::map<UINT, std::string>& Formats() {
    static std::map<UINT, std::string> formats;
    return formats;
}

// The name an item travels under; empty for a format that was never registered.
QString MimeOf(UINT format) {
    // The name is returned as a copy, so it stays usable after the lock is released.
    std::lock_guard guard(gFormatsLock);
    const auto it = Formats().find(format);
    return it == Formats().end() ? QString() : QString::fromStdString(it->second);
}

std::function<platform::DragDropAnswer(const QMimeData&)>& Hook() {
    static std::function<platform::DragDropAnswer(const QMimeData&)> hook;
    return hook;
}

// Every drag this process starts carries this process's own random token under this name; a
// drag that came from elsewhere (another program, another terminal) lacks it and is not taken,
// whatever it carries.
const QString kOriginMime = QStringLiteral("application/x-zortco-drag-origin");

// Built once, on the first call, and constant for the life of the process.
const QByteArray& OriginToken() {
    static const QByteArray token = [] {
        QByteArray bytes(16, '\0');
        // The count is in 32-bit units: 4 of them fill the 16 bytes exactly, and toHex makes 32
        // characters. Change both sizes together.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
        return bytes.toHex();
    }();
    return token;
}

// Data without the entry yields an empty array, which cannot equal the 32-character token.
bool StartedHere(const QMimeData* data) { return data != nullptr && data->data(kOriginMime) == OriginToken(); }

// Copy is tested first, so an effect with both bits set (3) becomes CopyAction.
Qt::DropAction ActionOf(DROPEFFECT effect) {
    if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    return Qt::IgnoreAction;
}

// Actions other than copy and move, such as a link, count as no effect.
DROPEFFECT EffectOf(Qt::DropAction action) {
    if (action == Qt::CopyAction) return DROPEFFECT_COPY;
    if (action == Qt::MoveAction) return DROPEFFECT_MOVE;
    return DROPEFFECT_NONE;
}

// Qt's drag events on a registered window become the target's calls.
class DropFilter : public QObject {
public:
    explicit DropFilter(COleDropTarget* target) : m_target(target) {}
    // Returning true keeps the event from the widget; false lets it through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        CWidgetWnd* wnd = m_target->GetRegisteredWindow();
        if (wnd == nullptr || watched != wnd->ClientWidget()) return false;
        // These three event types share the QDropEvent base, so one cast serves them all. A leave
        // carries no data to check.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            if (!StartedHere(e->mimeData())) {
                // Refused before the target hears of it; the event is consumed so that the widget
                // does not handle it either.
                e->setDropAction(Qt::IgnoreAction);
                e->ignore();
                return true;
            }
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            // The wrapper lives only for this event, so a target must not keep the pointer it is
            // given.
            COleDataObject data(e->mimeData());
            const CPoint at(e->position().toPoint().x(), e->position().toPoint().y());
            const DWORD keys = platform::MouseKeyFlags(e->buttons().toInt(), e->modifiers().toInt());
            DROPEFFECT effect = event->type() == QEvent::DragEnter ? m_target->OnDragEnter(wnd, &data, keys, at)
                                                                   : m_target->OnDragOver(wnd, &data, keys, at);
            // The enter is always taken so that the moves that decide keep coming.
            if (event->type() == QEvent::DragEnter) {
                // On an enter the target gets OnDragEnter and then OnDragOver at the same point,
                // and the second result replaces the first.
                effect = m_target->OnDragOver(wnd, &data, keys, at);
                e->accept();
            }
            if (effect == DROPEFFECT_NONE) {
                e->setDropAction(Qt::IgnoreAction);
                // A refused move is ignored, while a refused enter stays accepted with
                // IgnoreAction.
                if (event->type() == QEvent::DragMove) e->ignore();
            } else {
                e->setDropAction(ActionOf(effect));
                e->accept();
            }
            return true;
        }
        case QEvent::DragLeave:
            m_target->OnDragLeave(wnd);
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            COleDataObject data(e->mimeData());
            const CPoint at(e->position().toPoint().x(), e->position().toPoint().y());
            const DWORD keys = platform::MouseKeyFlags(e->buttons().toInt(), e->modifiers().toInt());
            // Asked once more, because the keys or the position may differ from the last move;
            // this effect is what OnDrop receives.
            const DROPEFFECT effect = m_target->OnDragOver(wnd, &data, keys, at);
            if (effect != DROPEFFECT_NONE && m_target->OnDrop(wnd, &data, effect, at)) {
                // The action set here travels back to the source as the result of its drag.
                e->setDropAction(ActionOf(effect));
                e->accept();
            } else {
                e->setDropAction(Qt::IgnoreAction);
                e->ignore();
            }
            return true;
        }
        default: return false;
        }
    }

private:
    COleDropTarget* m_target;
};

}  // namespace

// Returns 0 for an empty name. Names are compared exactly, including case.
UINT RegisterClipboardFormat(const std::string& name) {
    if (name.empty()) return 0;
    std::lock_guard guard(gFormatsLock);
    for (const auto& [id, n] : Formats())
        if (n == name) return id;
    // Entries are never removed, so the table size gives a free id: the first name gets 0xC000,
    // the third 0xC002.
    const UINT id = 0xC000 + static_cast<UINT>(Formats().size());
    Formats()[id] = name;
    return id;
}

BOOL COleDataObject::IsDataAvailable(UINT format) const {
    const QString mime = MimeOf(format);
    return m_data != nullptr && !mime.isEmpty() && m_data->hasFormat(mime) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(UINT format) const {
    if (!IsDataAvailable(format)) return nullptr;
    const QByteArray bytes = m_data->data(MimeOf(format));
    // One byte extra for the NUL: a 5-byte item gets a 6-byte block with p[5] zero, and an empty
    // item still gets one byte.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(bytes.size()) + 1);
    if (mem == nullptr) return nullptr;
    auto* p = static_cast<char*>(GlobalLock(mem));
    if (p == nullptr) {
        GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
    p[bytes.size()] = '\0';
    GlobalUnlock(mem);
    return mem;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// With the token stored at once, any drag from this source passes StartedHere in our own windows.
COleDataSource::COleDataSource() : m_data(std::make_unique<QMimeData>()) { m_data->setData(kOriginMime, OriginToken()); }

// Defined here because the header only forward-declares QMimeData, and unique_ptr needs the full
// type to delete it.
COleDataSource::~COleDataSource() = default;

void COleDataSource::CacheGlobalData(UINT format, HGLOBAL mem) {
    if (mem == nullptr) return;
    const QString mime = MimeOf(format);
    if (const auto* p = static_cast<const char*>(GlobalLock(mem)); p != nullptr && !mime.isEmpty()) {
        // The item is text: copying ends at the first NUL or at the block's size, whichever comes
        // first. The bytes are copied, so the block can be freed below and the caller must not use
        // mem again.
        m_data->setData(mime, QByteArray(p, static_cast<qsizetype>(strnlen(p, GlobalSize(mem)))));
        GlobalUnlock(mem);
    }
    GlobalFree(mem);
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD allowed, const RECT*, COleDropSource* source) {
    // Stands in when no source is given, so feedback is never null.
    COleDropSource fallback;
    COleDropSource* feedback = source ? source : &fallback;
    if (auto hook = Hook()) {
        const platform::DragDropAnswer answer = hook(*m_data);
        CWidgetWnd* wnd = CWidgetWnd::FromHandle(answer.target);
        QWidget* w = wnd ? wnd->ClientWidget() : nullptr;
        // The named target is no window with a client widget, so the drag ends over nothing.
        if (w == nullptr) {
            feedback->GiveFeedback(DROPEFFECT_NONE);
            return DROPEFFECT_NONE;
        }
        const QPointF at(answer.point.x, answer.point.y);
        Qt::DropActions actions;
        if (allowed & DROPEFFECT_COPY) actions |= Qt::CopyAction;
        if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
        // The drag passes over the window as Qt would bring it there.
        QDragEnterEvent enter(at.toPoint(), actions, m_data.get(), Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, through the same DropFilter a user's drag would meet.
        QCoreApplication::sendEvent(w, &enter);
        QDragMoveEvent move(at.toPoint(), actions, m_data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
        // The filter ignores a refused move, so acceptance and action together tell what the
        // target would do.
        const DROPEFFECT over = move.isAccepted() ? EffectOf(move.dropAction()) : DROPEFFECT_NONE;
        feedback->GiveFeedback(over);
        // A drag given up or refused ends with a leave, so the target can clear whatever it showed
        // while hovering.
        if (!answer.drop || over == DROPEFFECT_NONE) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(w, &leave);
            return DROPEFFECT_NONE;
        }
        QDropEvent drop(at, actions, m_data.get(), Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        return drop.isAccepted() ? EffectOf(drop.dropAction()) : DROPEFFECT_NONE;
    }
    QWidget* from = QApplication::activeWindow();
    // QDrag needs a widget as its source; with no active window no drag starts.
    if (from == nullptr) return DROPEFFECT_NONE;
    auto* drag = new QDrag(from);  // Qt deletes it after the drag
    // QDrag takes ownership of its data, while m_data must stay with this object. The loop copies
    // the origin token along with the items.
    auto* copy = new QMimeData;
    for (const QString& f : m_data->formats()) copy->setData(f, m_data->data(f));
    drag->setMimeData(copy);
    // The drag image the starting window began follows the cursor as the drag's own pixmap.
    if (const QPixmap image = platform::GetDragImagePixmap(); !image.isNull()) {
        const platform::DRAG_IMAGE d = platform::GetDragImage();
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(d.hotSpot.x, d.hotSpot.y));
    }
    // Each change of the effect on the way is the source's feedback.
    const QMetaObject::Connection feedbackLink = QObject::connect(
        drag, &QDrag::actionChanged, drag, [feedback](Qt::DropAction action) { feedback->GiveFeedback(EffectOf(action)); });
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    // Blocks until the drag ends, with copy as the proposed action.
    const DROPEFFECT effect = EffectOf(drag->exec(actions, Qt::CopyAction));
    QObject::disconnect(feedbackLink);  // the source may go before Qt deletes the drag
    return effect;
}

COleDropTarget::COleDropTarget() = default;

// The filter holds a plain pointer to this target, so it must not stay on the widget after the
// target is gone.
COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWidgetWnd* wnd) {
    // One window at a time: a second call fails until Revoke.
    if (wnd == nullptr || wnd->ClientWidget() == nullptr || m_wnd != nullptr) return FALSE;
    m_wnd = wnd;
    // Owned by this object, since installing an event filter does not give Qt ownership.
    m_filter = std::make_unique<DropFilter>(this);
    wnd->ClientWidget()->setAcceptDrops(true);
    wnd->ClientWidget()->installEventFilter(m_filter.get());
    return TRUE;
}

void COleDropTarget::Revoke() {
    if (m_wnd != nullptr && m_filter) {
        if (QWidget* w = m_wnd->ClientWidget()) {
            w->removeEventFilter(m_filter.get());
            w->setAcceptDrops(false);
        }
    }
    m_filter.reset();
    m_wnd = nullptr;
}

// The base class refuses everything. A derived target must override OnDragOver to accept, as its
// result decides both moves and drops; OnDragEnter alone is not enough.
DROPEFFECT COleDropTarget::OnDragEnter(CWidgetWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWidgetWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWidgetWnd*) {}
BOOL COleDropTarget::OnDrop(CWidgetWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

namespace platform {

// An empty function removes the hook, and DoDragDrop then runs real drags again.
void SetDragDropHook(std::function<DragDropAnswer(const QMimeData& data)> hook) { Hook() = std::move(hook); }

}  // namespace platform
