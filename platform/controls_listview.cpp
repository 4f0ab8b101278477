// List views (report style) and header controls.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/imagelist.h"
#include "platform/keys.h"
#include "platform/qtext.h"
#include "platform/widgetwnd_internal.h"

// The rows and columns of a list view; with owner data the texts come from the parent.
struct CListCtrl::Model : public QAbstractTableModel {
    // One heading. `subItem` is only stored and handed back by GetColumn; cell texts are found by
    // the column's position, not by this number.
    struct Column {
        QString text;
        int fmt = LVCFMT_LEFT;
        int subItem = 0;
    };
    // One line of a list that keeps its own data. `texts` is indexed by column position and may be
    // shorter than the column list, in which case Text answers an empty string for the cells it
    // lacks. `data` is the caller's value, handed back in notifications and given to the sort
    // function.
    struct Row {
        std::vector<QString> texts;
        LPARAM data = 0;
        int image = -1;
        UINT stateImage = 0;  // check boxes: 1 unchecked, 2 checked
    };

    explicit Model(CListCtrl* o) : owner(o) {}
    // Set through SetImageList and not owned: nothing here deletes it, so the list of pictures has
    // to stay alive while the view can still paint.
    CImageList* smallImages = nullptr;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::changePersistentIndexList;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
    using QAbstractTableModel::persistentIndexList;

    // A valid parent has no rows, which keeps the tree view flat. With owner data `rows` stays
    // empty, since InsertItem and AppendItems refuse it, and `ownerCount` alone says how many
    // lines there are.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return ownerData ? ownerCount : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            if (role == Qt::ToolTipRole) return {};
            return Text(index.row(), index.column());
        }
        if (role == Qt::TextAlignmentRole) return Align(index.column());
        // Owner data has no Row to hold a picture number, so it shows no pictures. The row is
        // checked against `rows` itself because it is used to index it.
        if (role == Qt::DecorationRole && index.column() == 0 && smallImages != nullptr && !ownerData &&
            index.row() < static_cast<int>(rows.size())) {
            const QPixmap* picture = smallImages->GetImage(rows[static_cast<size_t>(index.row())].image);
            return picture ? QVariant(*picture) : QVariant();
        }
        // Any state image other than 2 shows as an empty box. A line added before the check box
        // style was switched on has state 0, so it appears unchecked although it was never given
        // state 1.
        if (role == Qt::CheckStateRole && index.column() == 0 && Checkboxes())
            return StateImage(index.row()) == 2 ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // The user clicked an item's check box.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !Checkboxes() || ownerData) return false;
        // A click takes the same way as a call from the program: SetCheck leads to SetItemState,
        // which stores the state, signals the change and tells the parent. Writing the row here
        // directly would leave the parent uninformed.
        owner->SetCheck(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    bool Checkboxes() const { return (owner->m_listExStyle & LVS_EX_CHECKBOXES) != 0; }
    UINT StateImage(int row) const {
        return ownerData || row < 0 || row >= static_cast<int>(rows.size()) ? 0 : rows[static_cast<size_t>(row)].stateImage;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size())) return {};
        if (role == Qt::DisplayRole) return columns[static_cast<size_t>(section)].text;
        if (role == Qt::TextAlignmentRole) return Align(section);
        return {};
    }
    // This is how CHeaderCtrl::SetItem reaches the columns when it is attached to a list's header.
    // Text and alignment are taken; for every other role it answers false and changes nothing.
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override {
        if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size())) return false;
        if (role == Qt::DisplayRole) columns[static_cast<size_t>(section)].text = value.toString();
        else if (role == Qt::TextAlignmentRole) {
            const int a = value.toInt();
            // The value also carries vertical alignment, so single bits are tested rather than the
            // whole number compared. What is neither right nor centred becomes left.
            columns[static_cast<size_t>(section)].fmt = (a & Qt::AlignRight) ? LVCFMT_RIGHT : (a & Qt::AlignHCenter) ? LVCFMT_CENTER : LVCFMT_LEFT;
        } else {
            return false;
        }
        emit headerDataChanged(o, section, section);
        return true;
    }
    // `col` may equal the number of columns, which appends. Every row has to shift its texts along
    // with the headings, or the cells right of the new column would show under the wrong heading.
    // A row with fewer texts than `col` has nothing to shift and is left short.
    bool insertColumns(int col, int count, const QModelIndex& parent = QModelIndex()) override {
        if (parent.isValid() || col < 0 || col > static_cast<int>(columns.size())) return false;
        beginInsertColumns(QModelIndex(), col, col + count - 1);
        columns.insert(columns.begin() + col, static_cast<size_t>(count), Column{});
        for (Row& r : rows) {
            if (static_cast<int>(r.texts.size()) >= col) r.texts.insert(r.texts.begin() + col, static_cast<size_t>(count), QString());
        }
        endInsertColumns();
        return true;
    }
    // Takes the cells out of each row together with the headings. The end is cut to the texts the
    // row has: with 3 texts, removing 2 columns from column 2 gives end = min(3, 4) = 3, so only
    // the last text is erased.
    bool removeColumns(int col, int count, const QModelIndex& parent = QModelIndex()) override {
        if (parent.isValid() || col < 0 || col + count > static_cast<int>(columns.size())) return false;
        beginRemoveColumns(QModelIndex(), col, col + count - 1);
        columns.erase(columns.begin() + col, columns.begin() + col + count);
        for (Row& r : rows) {
            const int end = std::min(static_cast<int>(r.texts.size()), col + count);
            if (col < end) r.texts.erase(r.texts.begin() + col, r.texts.begin() + end);
        }
        endRemoveColumns();
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && Checkboxes() && !ownerData) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // The two low bits of the format hold the justification, and the others are masked off before
    // the comparison. A column out of range gets 0, which is left.
    QVariant Align(int col) const {
        const int fmt = col >= 0 && col < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(col)].fmt & 3 : 0;
        // Stored as a plain int because setHeaderData and CHeaderCtrl::GetItem read alignments
        // back with toInt().
        return QVariant::fromValue(static_cast<int>(Qt::AlignVCenter | (fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft)));
    }
    // The one place cell texts are read, by the view when drawing and by GetItemText. With owner
    // data nothing is cached: each call sends the parent a request through DispInfoText, so a
    // repaint asks again for every cell it draws.
    QString Text(int row, int col) const {
        if (ownerData) return owner->DispInfoText(row, col);
        if (row < 0 || row >= static_cast<int>(rows.size())) return {};
        const Row& r = rows[static_cast<size_t>(row)];
        return col >= 0 && col < static_cast<int>(r.texts.size()) ? r.texts[static_cast<size_t>(col)] : QString();
    }

    // A plain pointer back to the window object. It has to follow the view when another CListCtrl
    // takes the view over, which OnSubclassed sees to.
    CListCtrl* owner;
    std::vector<Column> columns;
    std::vector<Row> rows;
    // Set once from the style when the view is made. ApplyStyle does not touch it, so changing
    // LVS_OWNERDATA on a living list does not switch the model over.
    bool ownerData = false;
    // Used only with owner data, and set by SetItemCount and DeleteAllItems.
    int ownerCount = 0;
};

// The list's drawing with the parent's colours (NM_CUSTOMDRAW), grid lines and its own colours.
class ListAccess {
public:
    // Climbs from the widget being painted through its parents until one belongs to a list
    // control. Null means the delegate is drawing for something else, and it then falls back to
    // plain drawing.
    static CListCtrl* Of(const QWidget* w) {
        for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
            if (auto* l = dynamic_cast<CListCtrl*>(CWidgetWnd::FromWidget(p))) return l;
        }
        return nullptr;
    }
    static LRESULT CustomDraw(CListCtrl* l, NMLVCUSTOMDRAW& cd) { return l->NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW); }
    // The parent's answer to the prepaint stage, stored by WM_PAINT before the cells are drawn and
    // read by the delegate for each cell.
    static LRESULT& Prepaint(CListCtrl* l) { return l->m_prepaint; }
    static COLORREF TextColor(CListCtrl* l) { return l->m_textColor; }
    static COLORREF TextBk(CListCtrl* l) { return l->m_textBkColor; }
    static bool Grid(CListCtrl* l) { return (l->m_listExStyle & LVS_EX_GRIDLINES) != 0; }
    static LPARAM Data(CListCtrl* l, int row) { return static_cast<LPARAM>(l->GetItemData(row)); }
};

namespace {

// Draws one cell at a time. The colours start as the list's own, may be replaced by the parent
// through custom draw, and give way to the highlight on selected lines.
class ListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Qt calls this for each cell, not for each line, so a parent that asked for item drawing
    // receives the item stage once per visible cell of a row. Its handler should give the same
    // answer each time.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        CListCtrl* l = ListAccess::Of(option.widget);
        if (l == nullptr) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        COLORREF text = ListAccess::TextColor(l);
        COLORREF back = ListAccess::TextBk(l);
        if (ListAccess::Prepaint(l) & CDRF_NOTIFYITEMDRAW) {
            NMLVCUSTOMDRAW cd{};
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            cd.nmcd.dwItemSpec = static_cast<UINT_PTR>(index.row());
            cd.nmcd.uItemState = selected ? CDIS_SELECTED : 0;
            cd.nmcd.lItemlParam = ListAccess::Data(l, index.row());
            // QRect's right() and bottom() are the last pixel inside, while a RECT ends one past
            // it. A cell at left 0 and 100 wide has right() 99, and the RECT gets 100.
            cd.nmcd.rc = RECT{option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1};
            cd.clrText = text;
            // "No background" is shown to the parent as CLR_DEFAULT and turned back to CLR_NONE
            // after the calls. A parent that leaves the field alone therefore causes no fill, and
            // one that sets a colour gets it.
            cd.clrTextBk = back == CLR_NONE ? CLR_DEFAULT : back;
            const LRESULT item = ListAccess::CustomDraw(l, cd);
            // The same record is used for both stages, so colours set for the item are the
            // starting point for the cell, and the parent only has to change the cells that
            // differ.
            if (item & CDRF_NOTIFYSUBITEMDRAW) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                cd.iSubItem = index.column();
                ListAccess::CustomDraw(l, cd);
            }
            text = cd.clrText;
            back = cd.clrTextBk == CLR_DEFAULT ? CLR_NONE : cd.clrTextBk;
        }
        QStyleOptionViewItem opt(option);
        // The fill comes before the base class draws, or it would cover the text. Selected cells
        // skip both the fill and the text colour, so the highlight stays visible.
        if (!selected && back != CLR_NONE) p->fillRect(option.rect, ToQColor(back));
        // Only the copied option gets the colour. The view's own palette stays as it was, so one
        // cell's colour does not carry over to the next.
        if (!selected && text != CLR_DEFAULT) {
            opt.palette.setColor(QPalette::Text, ToQColor(text));
            opt.palette.setColor(QPalette::WindowText, ToQColor(text));
        }
        QStyledItemDelegate::paint(p, opt, index);
        // Drawn last so that the cell's contents do not cover the lines. Each cell draws its
        // bottom and right edges only; the left and top lines come from its neighbours. Saving and
        // restoring keeps the grey pen from reaching the next cell.
        if (ListAccess::Grid(l)) {
            p->save();
            p->setPen(QColor(192, 192, 192));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->drawLine(option.rect.topRight(), option.rect.bottomRight());
            p->restore();
        }
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

// Takes a point in the list's own coordinates, header included, and moves it to the viewport where
// the rows lie: with a header 20 pixels high, y 30 becomes y 10. It returns -1 when no line is
// hit, but the column is still worked out from x alone by asking the header.
int HitRow(QTreeView* v, CPoint clientPoint, int* column = nullptr) {
    const QPoint vp = v->viewport()->mapFrom(v, QPoint(clientPoint.x, clientPoint.y));
    const QModelIndex i = v->indexAt(vp);
    if (column) *column = i.isValid() ? i.column() : v->header()->logicalIndexAt(vp.x());
    return i.isValid() ? i.row() : -1;
}

}  // namespace

// ---- CListCtrl ----

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() {
    // The model calls back into this object: the view and its model go first.
    DestroyWindow();
    ReleaseOwnedChildren();
}

// The signals can only be connected once the widget exists, so Connect follows a successful
// CreateEx. A list that takes over an existing view gets there through OnSubclassed instead.
BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

// Builds a tree view that behaves as a flat report list: no branches, nothing to expand, whole
// rows selected and no editing in place. The styles are read here, so they must be set before the
// widget is made.
QWidget* CListCtrl::CreateWidget(QWidget* parent) {
    auto* v = new QTreeView(parent);
    auto* model = new Model(this);  // the view's: it goes with the view
    // setModel does not take ownership, so the view is made the model's parent to have it deleted.
    model->setParent(v);
    model->ownerData = (m_style & LVS_OWNERDATA) != 0;
    v->setModel(model);
    v->setItemDelegate(new ListDelegate(v));
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    // Lets the view use one row's height for all of them. Measuring every line would be slow in a
    // long list, and with owner data it would ask the parent for the texts of lines nobody sees.
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setTextElideMode(Qt::ElideRight);
    // Stretching would widen the last column by itself and override the width the caller gave it.
    v->header()->setStretchLastSection(false);
    // A column takes any width it is given, down to 0 (hidden).
    v->header()->setMinimumSectionSize(0);
    v->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    v->setFrameShape((m_style & WS_BORDER) || (m_exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    ApplyListStyle(v);
    return v;
}

// Sets what can change during the list's life, so both CreateWidget and ApplyStyle use it. The
// view is passed in because CreateWidget calls this before it has handed the view back.
void CListCtrl::ApplyListStyle(QTreeView* v) {
    v->setSelectionMode((m_style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    v->header()->setVisible(!(m_style & LVS_NOCOLUMNHEADER));
    v->header()->setSectionsClickable(!(m_style & LVS_NOSORTHEADER));
    QPalette pal = v->palette();
    // Decides how a selection looks when the list lacks the focus: like the active one, or as
    // ordinary text on the window colour. Only the two inactive highlight entries are written and
    // neither branch reads them, so the style can be switched back and forth without losing a
    // colour.
    if (m_style & LVS_SHOWSELALWAYS) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Window));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
    }
    v->setPalette(pal);
}

void CListCtrl::ApplyStyle(DWORD oldStyle) {
    if (QTreeView* v = View()) ApplyListStyle(v);
    CWidgetWnd::ApplyStyle(oldStyle);
}

QTreeView* CListCtrl::View() const { return qobject_cast<QTreeView*>(GetSafeWidget()); }

// Null while there is no view, or when the view holds another model. Methods test this once and
// then use the model without further checks, so keep that test ahead of any use of the rows or
// columns.
CListCtrl::Model* CListCtrl::M() const {
    QTreeView* v = View();
    return v ? dynamic_cast<Model*>(v->model()) : nullptr;
}

QWidget* CListCtrl::PaintWidget() const { return View() ? View()->viewport() : nullptr; }

// Being a tree view is not enough. With any other model M() would be null and nearly every method
// would do nothing, so such a view is refused.
bool CListCtrl::CanAdopt(QWidget* widget) const {
    auto* v = qobject_cast<QTreeView*>(widget);
    return v != nullptr && dynamic_cast<Model*>(v->model()) != nullptr;
}

// Rows and columns live in the model and travel with the view; only what the window object itself
// holds has to be copied. If the old window is not a list, the members keep their present values.
void CListCtrl::TakeStateFrom(CWidgetWnd* old) {
    if (auto* l = dynamic_cast<CListCtrl*>(old)) {
        m_listExStyle = l->m_listExStyle;
        m_bkColor = l->m_bkColor;
        m_textColor = l->m_textColor;
        m_textBkColor = l->m_textBkColor;
        m_selectionMark = l->m_selectionMark;
    }
}

void CListCtrl::OnSubclassed() {
    // The rows and columns came over with the view.
    if (Model* m = M()) m->owner = this;
    // The old pointer must not be kept, since Connect sets a new one only if attaching to the
    // header succeeds.
    m_header = nullptr;
    Connect();
}

// Turns the view's signals into parent notifications. It must run once for each widget a list
// object takes on, after the model is set, because the selection model it listens to comes with
// the model. While `m_quiet` is set these handlers hold their messages back, which is how the
// program's own changes stay silent.
void CListCtrl::Connect() {
    QTreeView* v = View();
    if (v == nullptr) return;
    AddPaintWidget(v->viewport());
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, SignalContext(),
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         if (m_quiet) return;
                         std::vector<int> off, on;
                         // A selected row arrives as one index per column, so only column 0 is
                         // counted: selecting one line of a three-column list gives three indexes
                         // but one message. The rows are gathered first and the parent is told
                         // afterwards, lost selections before new ones.
                         for (const QModelIndex& i : deselected.indexes()) {
                             if (i.column() == 0) off.push_back(i.row());
                         }
                         for (const QModelIndex& i : selected.indexes()) {
                             if (i.column() == 0) on.push_back(i.row());
                         }
                         for (int r : off) SendItemChanged(r, LVIS_SELECTED, 0);
                         for (int r : on) SendItemChanged(r, 0, LVIS_SELECTED);
                     });
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, SignalContext(),
                     [this](const QModelIndex& now, const QModelIndex& before) {
                         if (m_quiet) return;
                         // The line that loses the focus is reported before the one that gains it.
                         // Either may be missing, for example when the first line gets the focus
                         // or the focus is cleared.
                         if (before.isValid()) SendItemChanged(before.row(), LVIS_FOCUSED, 0);
                         if (now.isValid()) SendItemChanged(now.row(), 0, LVIS_FOCUSED);
                     });
    // A sideways scroll is told as the list view tells it, for a parent that keeps something
    // under the list's columns.
    if (QScrollBar* bar = v->horizontalScrollBar())
        QObject::connect(bar, &QScrollBar::valueChanged, SignalContext(), [this, last = bar->value()](int value) mutable {
            NMLVSCROLL nm{};
            // The distance moved since the last change, not the position: going from 40 to 100
            // gives 60, and back again gives -60.
            nm.dx = value - last;
            // Updated even when the message is held back, so that the next distance is counted
            // from where the bar really stands.
            last = value;
            if (!m_quiet) NotifyParent(&nm.hdr, LVN_ENDSCROLL);
        });
    // The header is a window of the list: its notifications come to the list first.
    auto header = std::make_unique<CHeaderCtrl>();
    // The control is handed over to the list only once it is attached. `m_header` is a second
    // pointer to an adopted child and does not own it. If attaching fails, the control is deleted
    // here and the pointer keeps its earlier value.
    if (header->AttachExisting(v->header(), this, 0)) m_header = static_cast<CHeaderCtrl*>(AdoptChild(std::move(header)));
}

// Reports a change in one line's state, where a bit present in only one of the two values is one
// that was lost or gained. It does not look at `m_quiet`; callers have to check that first. With
// owner data lParam is 0.
void CListCtrl::SendItemChanged(int item, UINT oldState, UINT newState) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = static_cast<LPARAM>(GetItemData(item));
    NotifyParent(&nm.hdr, LVN_ITEMCHANGED);
}

// Fetches one cell's text from the parent while the caller waits. The buffer starts zeroed, so a
// parent that does not answer yields an empty text.
QString CListCtrl::DispInfoText(int row, int col) {
    char buffer[264] = {};
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = row;
    di.item.iSubItem = col;
    di.item.pszText = buffer;
    // The parent is told 263 of the 264 bytes, which leaves the last zero in place even if it
    // fills all it was offered.
    di.item.cchTextMax = static_cast<int>(sizeof(buffer) - 1);
    NotifyParent(&di.hdr, LVN_GETDISPINFO);
    // The parent either filled the buffer or pointed at its own text.
    const char* t = di.item.pszText ? di.item.pszText : "";
    // The length is limited to 263 bytes in the local buffer and to 4096 in a text of the parent's
    // own. The text is copied before returning because the buffer ends with this call.
    return platform::ToQt(std::string(t, strnlen(t, t == buffer ? sizeof(buffer) - 1 : 4096)));
}

// A negative width or subitem leaves its mask bit out, so the other overload supplies the default:
// 60 pixels, and the column's own position.
int CListCtrl::InsertColumn(int col, const std::string& heading, int format, int width, int subItem) {
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0) | (subItem >= 0 ? LVCF_SUBITEM : 0);
    // The record wants a writable pointer, so the heading is copied into a string that lives until
    // the call returns.
    std::string t = heading;
    c.pszText = t.data();
    c.fmt = format;
    c.cx = width;
    c.iSubItem = subItem;
    return InsertColumn(col, &c);
}

// Returns the position really used, which can differ from the one asked for: position 99 in a list
// of three columns becomes 3. It answers -1 only without a view or a record.
int CListCtrl::InsertColumn(int col, const LVCOLUMN* column) {
    QTreeView* v = View();
    if (v == nullptr || column == nullptr) return -1;
    col = std::clamp(col, 0, GetColumnCount());
    // The new column and its width are the caller's doing: the parent hears of neither.
    const bool wasQuiet = m_quiet;
    // The earlier value is put back afterwards rather than simply cleared, so that a call made
    // inside another quiet change does not end the silence too soon.
    m_quiet = true;
    M()->insertColumns(col, 1);
    // Taken after the insertion, because adding to the vector can move its elements and would
    // leave an earlier reference dangling.
    Model::Column& c = M()->columns[static_cast<size_t>(col)];
    if (column->mask & LVCF_TEXT) c.text = platform::ToQt(column->pszText ? column->pszText : "");
    if (column->mask & LVCF_FMT) c.fmt = column->fmt;
    c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : col;
    // The fields above were written straight into the column, so the header has to be told to read
    // them again.
    emit M()->headerDataChanged(Qt::Horizontal, col, col);
    v->header()->resizeSection(col, (column->mask & LVCF_WIDTH) ? std::max(0, column->cx) : 60);
    m_quiet = wasQuiet;
    return col;
}

// Kept quiet like InsertColumn, because the header may signal widths or scrolling while the column
// goes. An index out of range is refused by the model.
BOOL CListCtrl::DeleteColumn(int col) {
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    const BOOL done = M() && M()->removeColumns(col, 1) ? TRUE : FALSE;
    m_quiet = wasQuiet;
    return done;
}

int CListCtrl::GetColumnCount() const { return M() ? static_cast<int>(M()->columns.size()) : 0; }

// Fills only the fields named in the mask. The text is cut to the caller's buffer with room for
// the end mark: "Price" with cchTextMax 4 comes back as "Pri".
BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const {
    if (column == nullptr || col < 0 || col >= GetColumnCount()) return FALSE;
    const Model::Column& c = M()->columns[static_cast<size_t>(col)];
    if (column->mask & LVCF_FMT) column->fmt = c.fmt;
    if (column->mask & LVCF_WIDTH) column->cx = GetColumnWidth(col);
    if (column->mask & LVCF_SUBITEM) column->iSubItem = c.subItem;
    if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0) {
        const std::string t = platform::FromQt(c.text);
        const size_t n = std::min(t.size(), static_cast<size_t>(column->cchTextMax - 1));
        std::memcpy(column->pszText, t.data(), n);
        column->pszText[n] = '\0';
    }
    return TRUE;
}

BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* column) {
    if (column == nullptr || col < 0 || col >= GetColumnCount()) return FALSE;
    Model::Column& c = M()->columns[static_cast<size_t>(col)];
    if (column->mask & LVCF_TEXT) c.text = platform::ToQt(column->pszText ? column->pszText : "");
    if (column->mask & LVCF_FMT) c.fmt = column->fmt;
    // Going through SetColumnWidth gives this width the same treatment as a direct call: no
    // message to the parent, the automatic widths understood and other negative values raised to
    // 0.
    if (column->mask & LVCF_WIDTH) SetColumnWidth(col, column->cx);
    emit M()->headerDataChanged(Qt::Horizontal, col, col);
    return TRUE;
}

// Accepts a width in pixels or one of the two automatic values. If the contents need 80 pixels and
// the heading 95, LVSCW_AUTOSIZE gives 80 and LVSCW_AUTOSIZE_USEHEADER gives 95.
BOOL CListCtrl::SetColumnWidth(int col, int cx) {
    QTreeView* v = View();
    if (v == nullptr || col < 0 || col >= GetColumnCount()) return FALSE;
    const bool wasQuiet = m_quiet;
    m_quiet = true;
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        // The cast is needed because the tree view makes its own version of this method protected.
        // A missing hint comes back as -1, which is why the width is raised to at least 0 below.
        int w = static_cast<QAbstractItemView*>(v)->sizeHintForColumn(col);
        if (cx == LVSCW_AUTOSIZE_USEHEADER) w = std::max(w, v->header()->sectionSizeHint(col));
        v->header()->resizeSection(col, std::max(w, 0));
    } else {
        v->header()->resizeSection(col, std::max(cx, 0));
    }
    m_quiet = wasQuiet;
    return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const {
    QTreeView* v = View();
    return v && col >= 0 && col < GetColumnCount() ? v->header()->sectionSize(col) : 0;
}

int CListCtrl::InsertItem(int index, const std::string& text) {
    LVITEM it{};
    it.mask = LVIF_TEXT;
    it.iItem = index;
    std::string t = text;
    it.pszText = t.data();
    return InsertItem(&it);
}

// Only the small picture list is kept; any other kind is refused with null. The earlier list is
// returned and left to the caller. Passing null removes the pictures but leaves the icon size as
// it was.
CImageList* CListCtrl::SetImageList(CImageList* images, int which) {
    if (!M() || which != LVSIL_SMALL) return nullptr;
    CImageList* before = M()->smallImages;
    M()->smallImages = images;
    if (QTreeView* v = View()) {
        if (images != nullptr) v->setIconSize(QSize(images->GetImageSize().cx, images->GetImageSize().cy));
        v->viewport()->update();
    }
    return before;
}

// Adds one line and returns where it went, with the position clamped to between 0 and the present
// count. Subitems and owner data lists are refused with -1; the texts of further columns are set
// afterwards with SetItemText.
int CListCtrl::InsertItem(const LVITEM* item) {
    if (!M() || item == nullptr || M()->ownerData || item->iSubItem != 0) return -1;
    const int count = static_cast<int>(M()->rows.size());
    const int at = std::clamp(item->iItem, 0, count);
    Model::Row row;
    // At least one text even when there are no columns yet, since the first text is written on the
    // next line.
    row.texts.resize(std::max<size_t>(1, M()->columns.size()));
    if (item->mask & LVIF_TEXT) row.texts[0] = platform::ToQt(item->pszText ? item->pszText : "");
    if (item->mask & LVIF_PARAM) row.data = item->lParam;
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    if (m_listExStyle & LVS_EX_CHECKBOXES) row.stateImage = 1;
    // Inserting above the focused line shifts it, and the selection model may signal that. The
    // parent must not take it for the user moving about.
    m_quiet = true;
    M()->beginInsertRows(QModelIndex(), at, at);
    M()->rows.insert(M()->rows.begin() + at, std::move(row));
    M()->endInsertRows();
    m_quiet = false;
    // Applied only after the line is in the model and the silence is over, so the parent does hear
    // of a line that starts out selected or focused.
    if ((item->mask & LVIF_STATE) && item->stateMask) SetItemState(at, item->state, item->stateMask);
    return at;
}

int CListCtrl::AppendItems(const std::vector<Row>& rows) {
    Model* m = M();
    if (m == nullptr || m->ownerData) return -1;
    const int first = static_cast<int>(m->rows.size());
    // An empty range must not be announced to the view, so this returns early with the place where
    // the next line would go.
    if (rows.empty()) return first;
    const size_t columns = std::max<size_t>(1, m->columns.size());
    std::vector<Model::Row> made(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        Model::Row& row = made[r];
        row.texts.resize(columns);
        const size_t n = std::min(columns, rows[r].texts.size());
        for (size_t c = 0; c < n; ++c) row.texts[c] = platform::ToQt(rows[r].texts[c]);
        row.data = static_cast<LPARAM>(rows[r].data);
        if (m_listExStyle & LVS_EX_CHECKBOXES) row.stateImage = 1;
    }
    m_quiet = true;
    m->beginInsertRows(QModelIndex(), first, first + static_cast<int>(made.size()) - 1);
    m->rows.insert(m->rows.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    m->endInsertRows();
    m_quiet = false;
    return first;
}

// The parent is told while the line still exists, so it can read the item or release what lParam
// refers to. Only then is the row removed, and the selection changes that follow stay silent.
BOOL CListCtrl::DeleteItem(int index) {
    if (!M() || M()->ownerData || index < 0 || index >= GetItemCount()) return FALSE;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = M()->rows[static_cast<size_t>(index)].data;
    NotifyParent(&nm.hdr, LVN_DELETEITEM);
    m_quiet = true;
    M()->beginRemoveRows(QModelIndex(), index, index);
    M()->rows.erase(M()->rows.begin() + index);
    M()->endRemoveRows();
    m_quiet = false;
    // Only a mark beyond the new end is dropped. With 5 lines and the mark on 4, deleting one
    // leaves 4 lines, and the mark becomes -1.
    if (m_selectionMark >= GetItemCount()) m_selectionMark = -1;
    return TRUE;
}

// The parent is asked first with item -1, then told of each line unless it declined, and all rows
// are still present during those calls. For owner data there are no such messages and only the
// count goes to 0. The reset drops the selection without a notification.
BOOL CListCtrl::DeleteAllItems() {
    if (!M()) return FALSE;
    if (!M()->ownerData && !M()->rows.empty()) {
        NMLISTVIEW all{};
        all.iItem = -1;
        // A parent that answers TRUE does not want each item reported.
        if (!NotifyParent(&all.hdr, LVN_DELETEALLITEMS)) {
            for (size_t i = 0; i < M()->rows.size(); ++i) {
                NMLISTVIEW nm{};
                nm.iItem = static_cast<int>(i);
                nm.lParam = M()->rows[i].data;
                NotifyParent(&nm.hdr, LVN_DELETEITEM);
            }
        }
    }
    m_quiet = true;
    M()->beginResetModel();
    M()->rows.clear();
    M()->ownerCount = 0;
    M()->endResetModel();
    m_quiet = false;
    m_selectionMark = -1;
    return TRUE;
}

int CListCtrl::GetItemCount() const { return M() ? M()->rowCount() : 0; }

BOOL CListCtrl::SetItemText(int item, int subItem, const std::string& text) {
    // A list without columns still accepts a text for subitem 0, matching the single text
    // InsertItem gives each row.
    if (!M() || M()->ownerData || item < 0 || item >= GetItemCount() || subItem < 0 ||
        subItem >= std::max(1, GetColumnCount())) {
        return FALSE;
    }
    Model::Row& r = M()->rows[static_cast<size_t>(item)];
    // A row may hold fewer texts than there are columns, so it grows when needed and the cells in
    // between stay empty.
    if (static_cast<int>(r.texts.size()) <= subItem) r.texts.resize(static_cast<size_t>(subItem) + 1);
    r.texts[static_cast<size_t>(subItem)] = platform::ToQt(text);
    const QModelIndex i = M()->index(item, subItem);
    emit M()->dataChanged(i, i, {Qt::DisplayRole});
    return TRUE;
}

// Works for owner data as well, where it asks the parent at that moment. An item out of range
// gives an empty text.
std::string CListCtrl::GetItemText(int item, int subItem) const {
    if (!M() || item < 0 || item >= GetItemCount()) return {};
    return platform::FromQt(M()->Text(item, subItem));
}

// Returns the number of bytes copied without the end mark. The result is always ended, so at most
// max - 1 bytes of text fit.
int CListCtrl::GetItemText(int item, int subItem, char* buffer, int max) const {
    if (buffer == nullptr || max <= 0) return 0;
    const std::string t = GetItemText(item, subItem);
    const size_t n = std::min(t.size(), static_cast<size_t>(max - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// No change is signalled, so a parent that picks colours by this value sees the effect at the next
// repaint.
BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    if (!M() || M()->ownerData || item < 0 || item >= GetItemCount()) return FALSE;
    M()->rows[static_cast<size_t>(item)].data = static_cast<LPARAM>(data);
    return TRUE;
}

// Answers 0 for a bad index and for owner data, which lets the notifications and the custom
// drawing call it without checks of their own.
DWORD_PTR CListCtrl::GetItemData(int item) const {
    if (!M() || M()->ownerData || item < 0 || item >= static_cast<int>(M()->rows.size())) return 0;
    return static_cast<DWORD_PTR>(M()->rows[static_cast<size_t>(item)].data);
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
    if (item == nullptr || item->iItem < 0 || item->iItem >= GetItemCount()) return FALSE;
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        GetItemText(item->iItem, item->iSubItem, item->pszText, item->cchTextMax);
    }
    if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
    if (item->mask & LVIF_STATE) item->state = GetItemState(item->iItem, item->stateMask);
    if ((item->mask & LVIF_IMAGE) && !M()->ownerData) item->iImage = M()->rows[static_cast<size_t>(item->iItem)].image;
    return TRUE;
}

// A text that cannot be set ends the call before anything else is changed. With owner data that is
// the case for every text, while a record with only state bits still goes through.
BOOL CListCtrl::SetItem(const LVITEM* item) {
    if (item == nullptr || item->iItem < 0 || item->iItem >= GetItemCount()) return FALSE;
    if ((item->mask & LVIF_TEXT) && !SetItemText(item->iItem, item->iSubItem, item->pszText ? item->pszText : "")) return FALSE;
    if (item->mask & LVIF_PARAM) SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam));
    if ((item->mask & LVIF_IMAGE) && !M()->ownerData) M()->rows[static_cast<size_t>(item->iItem)].image = item->iImage;
    if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
    return TRUE;
}

// Changes only the bits named in `mask`; a negative item means every line. The parent hears of
// selection and focus through the signals wired in Connect, and of check boxes directly from here.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    QTreeView* v = View();
    if (v == nullptr || item >= GetItemCount()) return FALSE;
    QItemSelectionModel* sm = v->selectionModel();
    // In an empty list a negative item gives the range 0 to -1, so the loop does not run and the
    // call still succeeds.
    const int first = item < 0 ? 0 : item, last = item < 0 ? GetItemCount() - 1 : item;
    const auto selecting = ((state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows;
    // Every line at once is one range: a selection of a range per line makes each later change
    // of it cost a walk of all the ranges.
    if ((mask & LVIS_SELECTED) && item < 0 && last >= 0)
        sm->select(QItemSelection(M()->index(0, 0), M()->index(last, 0)), selecting);
    for (int r = first; r <= last; ++r) {
        const QModelIndex i = M()->index(r, 0);
        if ((mask & LVIS_STATEIMAGEMASK) && !M()->ownerData) {
            UINT& image = M()->rows[static_cast<size_t>(r)].stateImage;
            // The state image number sits from bit 12 upwards: a checked line has 2 << 12 =
            // 0x2000, and shifting right by 12 gives 2 again.
            const UINT now = (state & LVIS_STATEIMAGEMASK) >> 12;
            if (image != now) {
                const UINT before = image;
                // Stored before anyone is told, so a parent that calls GetCheck from its handler
                // gets the new value. The reference is not used after the message, since the
                // handler could change the rows.
                image = now;
                emit M()->dataChanged(i, i, {Qt::CheckStateRole});
                if (!m_quiet) SendItemChanged(r, INDEXTOSTATEIMAGEMASK(before), INDEXTOSTATEIMAGEMASK(now));
            }
        }
        if ((mask & LVIS_SELECTED) && item >= 0) sm->select(i, selecting);
        // NoUpdate moves the focus alone; the selected lines stay as they are.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) sm->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        // Taking the focus away matters only for the line that has it. Without the row test,
        // clearing it on one line would take it from another.
        if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED) && sm->currentIndex().row() == r) {
            sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    return TRUE;
}

// Collects selection, focus and state image, then keeps the bits asked for. With owner data the
// state image part is 0, so GetCheck answers FALSE there.
UINT CListCtrl::GetItemState(int item, UINT mask) const {
    QTreeView* v = View();
    if (v == nullptr || item < 0 || item >= GetItemCount()) return 0;
    UINT s = 0;
    if (v->selectionModel()->isRowSelected(item, QModelIndex())) s |= LVIS_SELECTED;
    if (v->selectionModel()->currentIndex().isValid() && v->selectionModel()->currentIndex().row() == item) s |= LVIS_FOCUSED;
    s |= INDEXTOSTATEIMAGEMASK(M()->StateImage(item));
    return s & mask;
}

BOOL CListCtrl::GetCheck(int item) const { return (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) == 2 ? TRUE : FALSE; }

BOOL CListCtrl::SetCheck(int item, BOOL check) {
    // A negative item must stop here, because SetItemState would take it to mean every line and
    // check the whole list.
    if (item < 0 || item >= GetItemCount()) return FALSE;
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Finds the first line after `start` that has the wanted states; -1 starts at the top, and the
// answer -1 means there is none. Without a state flag it is simply the next line.
int CListCtrl::GetNextItem(int start, int flags) const {
    const int n = GetItemCount();
    const int from = std::max(0, start + 1);
    if (from >= n) return -1;
    if ((flags & (LVNI_SELECTED | LVNI_FOCUSED)) == 0) return from;
    QTreeView* v = View();
    if (v == nullptr) return -1;
    // Only the selected lines and the focused one can answer: they are looked up rather than
    // every line's state, which would cost a list of a day's orders a walk per question.
    const QModelIndex current = v->selectionModel()->currentIndex();
    if (!(flags & LVNI_SELECTED)) return current.isValid() && current.row() >= from && current.row() < n ? current.row() : -1;
    // The selection's ranges, not selectedRows(): that tests every selected line against every
    // range, so walking a file of thousands of lines selected one by one took minutes.
    int next = -1;
    // The ranges come in no particular order, so the smallest fitting line is kept. With ranges 5
    // to 8 and 2 to 3 and a start of 2, the search begins at 3: the first range offers 5, then the
    // second offers 3, which wins.
    for (const QItemSelectionRange& range : v->selectionModel()->selection()) {
        // Whole-row ranges begin in column 0. Others are skipped, as are ranges that end before
        // the search begins.
        if (range.left() != 0 || range.bottom() < from) continue;
        const int r = std::max(range.top(), from);
        if (r >= n || (next >= 0 && r >= next)) continue;
        // With both flags the focused line itself must lie in the part of the range still ahead.
        // Without a focus its row is -1, which is below every candidate, so nothing matches.
        if ((flags & LVNI_FOCUSED) && (current.row() < r || current.row() > range.bottom())) continue;
        next = (flags & LVNI_FOCUSED) ? current.row() : r;
    }
    return next;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    const int r = GetNextItem(-1, LVNI_SELECTED);
    return r < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(r + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    const int r = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
    const int next = GetNextItem(r, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return r;
}

UINT CListCtrl::GetSelectedCount() const {
    QTreeView* v = View();
    if (v == nullptr) return 0;
    // Counted from the ranges, as GetNextItem walks them.
    std::vector<bool> selected(static_cast<size_t>(std::max(0, GetItemCount())));
    UINT count = 0;
    for (const QItemSelectionRange& range : v->selectionModel()->selection()) {
        if (range.left() != 0) continue;
        // Ranges can overlap, so each line is marked and counted once: 2 to 5 together with 4 to 6
        // makes 5 lines, not 7. Rows past the item count are left out.
        for (int r = std::max(0, range.top()); r <= range.bottom() && r < static_cast<int>(selected.size()); ++r)
            if (!selected[static_cast<size_t>(r)]) {
                selected[static_cast<size_t>(r)] = true;
                ++count;
            }
    }
    return count;
}

int CListCtrl::GetSelectionMark() const { return m_selectionMark; }

int CListCtrl::SetSelectionMark(int index) {
    const int old = m_selectionMark;
    m_selectionMark = index;
    return old;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
    QTreeView* v = View();
    if (v == nullptr || item < 0 || item >= GetItemCount()) return FALSE;
    v->scrollTo(M()->index(item, 0));
    return TRUE;
}

// Looks just inside the viewport's corner. An empty list answers 0, the same as one whose first
// line is on top.
int CListCtrl::GetTopIndex() const {
    QTreeView* v = View();
    if (v == nullptr) return 0;
    const QModelIndex top = v->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

// Counts whole lines only: 200 pixels with lines of 18 gives 11. An empty list has no row to
// measure, so the font's height plus 4 stands in. At least 1 is returned, however low the window.
int CListCtrl::GetCountPerPage() const {
    QTreeView* v = View();
    if (v == nullptr) return 0;
    int h = v->sizeHintForRow(0);
    if (h <= 0) h = QFontMetrics(v->font()).height() + 4;
    return std::max(1, v->viewport()->height() / h);
}

// The full bounds are asked for as subitem -1, which joins all columns. Every other code gives the
// first column's cell.
BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT code) const {
    return GetSubItemRect(item, code == static_cast<UINT>(LVIR_BOUNDS) ? -1 : 0, static_cast<int>(code), rect);
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int, RECT* rect) const {
    QTreeView* v = View();
    if (v == nullptr || rect == nullptr || item < 0 || item >= GetItemCount()) return FALSE;
    QRect r;
    if (subItem < 0) {
        for (int c = 0; c < GetColumnCount(); ++c) r = r.united(v->visualRect(M()->index(item, c)));
    } else {
        r = v->visualRect(M()->index(item, subItem));
    }
    // The view gives cell positions relative to the viewport. They are moved to the list's own
    // coordinates, the same ones HitRow takes, so rectangles and mouse points can be compared.
    const QPoint tl = v->viewport()->mapTo(v, r.topLeft());
    *rect = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
    return TRUE;
}

// Makes a picture of the line as it stands on the screen and returns it in a new image list, which
// the caller has to delete. `upperLeft` receives the line's corner in the list's coordinates. A
// line without visible area gives null.
CImageList* CListCtrl::CreateDragImage(int item, POINT* upperLeft) {
    QTreeView* v = View();
    RECT r{};
    if (v == nullptr || !GetItemRect(item, &r, LVIR_BOUNDS) || r.right <= r.left || r.bottom <= r.top) return nullptr;
    const QPixmap row = v->grab(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    auto list = std::make_unique<CImageList>();
    if (!list->Create(r.right - r.left, r.bottom - r.top) || list->Add(row) < 0) return nullptr;
    if (upperLeft) *upperLeft = POINT{r.left, r.top};
    return list.release();
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
    QTreeView* v = View();
    const int r = v ? HitRow(v, point) : -1;
    if (flags) *flags = r < 0 ? LVHT_NOWHERE : LVHT_ONITEMLABEL;
    return r;
}

// Fills in the record and also returns the line. When no line is hit the subitem is set to 0, even
// if the point lies under a column.
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
    QTreeView* v = View();
    if (info == nullptr || v == nullptr) return -1;
    int col = -1;
    info->iItem = HitRow(v, CPoint(info->pt), &col);
    info->iSubItem = info->iItem < 0 ? 0 : col;
    info->flags = info->iItem < 0 ? LVHT_NOWHERE : LVHT_ONITEMLABEL;
    return info->iItem;
}

// Replaces the whole set of flags rather than adding to it, and returns the old one. The repaint
// is needed because grid lines and check boxes are looked up in these flags while drawing.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    const DWORD old = m_listExStyle;
    m_listExStyle = exStyle;
    if (QTreeView* v = View()) {
        v->header()->setSectionsMovable(exStyle & LVS_EX_HEADERDRAGDROP);
        v->viewport()->update();
    }
    return old;
}

// The background goes into the palette, which the view uses to fill its area. The two text colours
// are kept as members only and are read by the delegate for each cell, so changing those just
// needs a repaint.
BOOL CListCtrl::SetBkColor(COLORREF color) {
    m_bkColor = color;
    if (QTreeView* v = View()) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, ToQColor(color));
        v->setPalette(p);
    }
    return TRUE;
}

BOOL CListCtrl::SetTextColor(COLORREF color) {
    m_textColor = color;
    if (QTreeView* v = View()) v->viewport()->update();
    return TRUE;
}

BOOL CListCtrl::SetTextBkColor(COLORREF color) {
    m_textBkColor = color;
    if (QTreeView* v = View()) v->viewport()->update();
    return TRUE;
}

// Sorts by the callers' data values, which is all that `fn` is given besides `data`. The sort is
// stable, so lines that compare equal keep their order. Owner data cannot be sorted here because
// the rows belong to the parent.
BOOL CListCtrl::SortItems(PFNLVCOMPARE fn, LPARAM data) {
    if (!M() || M()->ownerData || fn == nullptr) return FALSE;
    auto& rows = M()->rows;
    // Line numbers are sorted first and the rows moved later, since the comparison still reads
    // `rows` by the old positions.
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return fn(rows[a].data, rows[b].data, data) < 0; });
    emit M()->layoutAboutToBeChanged();
    const QModelIndexList before = M()->persistentIndexList();
    std::vector<size_t> newPos(rows.size());
    for (size_t i = 0; i < order.size(); ++i) newPos[order[i]] = i;
    std::vector<Model::Row> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
    QModelIndexList after;
    // The selection and the focus are held as persistent indexes. Moving them to the new positions
    // keeps the same items selected rather than the same places on the screen.
    for (const QModelIndex& i : before) after.push_back(M()->index(static_cast<int>(newPos[static_cast<size_t>(i.row())]), i.column()));
    M()->changePersistentIndexList(before, after);
    emit M()->layoutChanged();
    return TRUE;
}

BOOL CListCtrl::SetItemCount(int count) {
    if (!M()) return FALSE;
    // A list that keeps its own rows only reserves room here; its item count does not change.
    if (!M()->ownerData) {
        M()->rows.reserve(static_cast<size_t>(std::max(0, count)));
        return TRUE;
    }
    // The lines beyond the old count come or go at the end, and every line is asked for its text
    // again when drawn: a reset would lay out every line of the view at each change, which a
    // list of a day's orders changed by each order message cannot afford. The selection and the
    // focus are forgotten, as with a reset.
    m_quiet = true;
    const int before = M()->ownerCount;
    const int now = std::max(0, count);
    if (now > before) {
        M()->beginInsertRows(QModelIndex(), before, now - 1);
        M()->ownerCount = now;
        M()->endInsertRows();
    } else if (now < before) {
        M()->beginRemoveRows(QModelIndex(), now, before - 1);
        M()->ownerCount = now;
        M()->endRemoveRows();
    }
    if (QTreeView* v = View()) {
        // Cleared even when the count is unchanged, and while `m_quiet` is set, so the parent is
        // not told that lines lost their selection or focus.
        v->selectionModel()->clear();
        v->viewport()->update();
    }
    m_quiet = false;
    return TRUE;
}

// Announces a change over all columns, so the view fetches the texts again. The lines are cut to
// those that exist: 5 to 99 in a list of 20 becomes 5 to 19.
BOOL CListCtrl::RedrawItems(int first, int last) {
    if (!M() || first > last) return FALSE;
    emit M()->dataChanged(M()->index(std::max(0, first), 0),
                              M()->index(std::min(last, GetItemCount() - 1), std::max(0, GetColumnCount() - 1)));
    return TRUE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() { return m_header; }

// Sends one click message with the line, the column and the modifier keys held. A click beside the
// lines is reported too, with item -1 and subitem 0. A negative key state means the key is down.
void CListCtrl::NotifyClick(UINT code, CPoint point) {
    QTreeView* v = View();
    if (v == nullptr) return;
    NMITEMACTIVATE nm{};
    int col = -1;
    nm.iItem = HitRow(v, point, &col);
    nm.iSubItem = nm.iItem < 0 ? 0 : col;
    nm.ptAction = point;
    if (GetKeyState(VK_MENU) < 0) nm.uKeyFlags |= LVKF_ALT;
    if (GetKeyState(VK_CONTROL) < 0) nm.uKeyFlags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0) nm.uKeyFlags |= LVKF_SHIFT;
    NotifyParent(&nm.hdr, code);
}

// Adds the list's notifications around the base handling. The left button's messages share the
// press members, which are set on the press, read on moves and cleared or used up on the release.
LRESULT CListCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (msg) {
    case WM_LBUTTONDOWN: {
        QTreeView* v = View();
        m_pressPoint = pt;
        m_pressItem = v ? HitRow(v, pt) : -1;
        m_dragSent = false;
        if (m_pressItem >= 0) m_selectionMark = m_pressItem;
        // A plain press on one of several selected lines would normally select that line alone at
        // once, and dragging them all would be impossible. In that case the selection is kept and
        // the decision waits for the release.
        m_pressKeptSelection = m_pressItem >= 0 && !(m_style & LVS_SINGLESEL) &&
                               !(wParam & (MK_CONTROL | MK_SHIFT)) && GetSelectedCount() > 1 &&
                               (GetItemState(m_pressItem, LVIS_SELECTED) & LVIS_SELECTED);
        if (!m_pressKeptSelection) return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        // The base handling is skipped for such a press, so the focus and the current line have to
        // be set by hand. NoUpdate leaves the selected lines alone.
        v->setFocus(Qt::MouseFocusReason);
        v->selectionModel()->setCurrentIndex(M()->index(m_pressItem, 0), QItemSelectionModel::NoUpdate);
        return 0;
    }
    case WM_LBUTTONUP: {
        LRESULT r = 0;
        if (m_pressKeptSelection) {
            m_pressKeptSelection = false;
            // No drag came of it, so the press was an ordinary click after all, and the line under
            // it now becomes the only one selected.
            if (!m_dragSent && View() != nullptr)
                View()->selectionModel()->select(M()->index(m_pressItem, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        }
        // A press that became a drag is not also reported as a click.
        if (!m_dragSent) NotifyClick(NM_CLICK, pt);
        m_pressItem = -1;
        return r;
    }
    case WM_MOUSEMOVE:
        // The distance is the sum of both directions: with a start distance of 10, moving 6 across
        // and 4 down is enough. `m_dragSent` limits this to one message per press, and the message
        // carries the point of the press, not the present one.
        if ((wParam & MK_LBUTTON) && m_pressItem >= 0 && !m_dragSent &&
            (std::abs(pt.x - m_pressPoint.x) + std::abs(pt.y - m_pressPoint.y)) >= QApplication::startDragDistance()) {
            m_dragSent = true;
            NMLISTVIEW nm{};
            nm.iItem = m_pressItem;
            nm.ptAction = m_pressPoint;
            nm.lParam = static_cast<LPARAM>(GetItemData(m_pressItem));
            NotifyParent(&nm.hdr, LVN_BEGINDRAG);
        }
        // The list's own drag-selecting would undo the rows a kept press holds.
        if (m_pressKeptSelection) return 0;
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
        // The list's own processing first, then the parent hears of the click.
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NotifyClick(msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : msg == WM_RBUTTONUP ? NM_RCLICK : NM_RDBLCLK, pt);
        return r;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(wParam);
        // The parent hears of the key before the list acts on it. Its answer is not used, so the
        // list handles the key in any case.
        NotifyParent(&kd.hdr, LVN_KEYDOWN);
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
    case WM_PAINT: {
        // Ask the parent whether it draws items itself, and which rows are about to be drawn.
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        // Has to come before the base call, which does the drawing: the delegate reads this answer
        // for every cell.
        m_prepaint = NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (M() && M()->ownerData && M()->ownerCount > 0) {
            NMLVCACHEHINT hint{};
            hint.iFrom = GetTopIndex();
            // One line more than a full page, to cover one cut off at the bottom, but not past the
            // end. With the top at 20, a page of 11 and 25 lines, the hint runs from 20 to 24.
            hint.iTo = std::min(M()->ownerCount - 1, hint.iFrom + GetCountPerPage());
            NotifyParent(&hint.hdr, LVN_ODCACHEHINT);
        }
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
    case WM_NOTIFY: {
        // A click on the list's own header becomes a column click.
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && m_header && hdr->hwndFrom == m_header->GetSafeHwnd() && hdr->code == HDN_ITEMCLICK) {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = reinterpret_cast<const NMHEADER*>(lParam)->iItem;
            NotifyParent(&nm.hdr, LVN_COLUMNCLICK);
        }
        // A column's new width goes on to the parent with the header's own record, as the list
        // view passes it on.
        if (hdr && m_header && hdr->hwndFrom == m_header->GetSafeHwnd() && hdr->code == HDN_ITEMCHANGED && !m_quiet) {
            if (CWidgetWnd* to = GetOwner()) return to->SendMessage(WM_NOTIFY, hdr->idFrom, lParam);
        }
        // The header's other messages end here. An answer of 0 to HDN_BEGINTRACK also means the
        // header may go on with the resize.
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NMHDR h{};
        // Sent after the base handling, so the list has already dealt with the focus change when
        // its parent hears of it.
        NotifyParent(&h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return r;
    }
    // Tells a dialog that arrow keys and typed characters belong to the list and are not for
    // moving between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_GETITEMCOUNT: return GetItemCount();
    case LVM_DELETEITEM: return DeleteItem(static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems();
    case LVM_GETNEXTITEM: return GetNextItem(static_cast<int>(wParam), static_cast<int>(lParam));
    case LVM_ENSUREVISIBLE: return EnsureVisible(static_cast<int>(wParam), static_cast<BOOL>(lParam));
    // Only the low word carries the width, and it must be read as signed: 0xFFFF becomes -1, which
    // is LVSCW_AUTOSIZE, instead of 65535 pixels.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(static_cast<int>(wParam), static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))));
    case LVM_GETCOLUMNWIDTH: return GetColumnWidth(static_cast<int>(wParam));
    case LVM_SETITEMCOUNT: return SetItemCount(static_cast<int>(wParam));
    // The comparison function travels in lParam and its extra value in wParam, the reverse of the
    // order SortItems takes them in.
    case LVM_SORTITEMS: return SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
    case LVM_GETSELECTEDCOUNT: return static_cast<LRESULT>(GetSelectedCount());
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CHeaderCtrl ----

namespace {

// The item whose divider (its right edge, within the grip margin either side) lies under x, as
// the header itself finds the divider it resizes; -1 for none.
int DividerAt(const QHeaderView* h, int x) {
    if (h == nullptr) return -1;
    // Sections may have been dragged about, so the neighbour is sought by place on the screen, and
    // the result is turned back into the item's own number.
    int visual = h->visualIndexAt(x);
    if (visual < 0) return -1;
    const int item = h->logicalIndex(visual);
    const int left = h->sectionViewportPosition(item);
    const int grip = h->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, h);
    // The left grip is the divider of the section before (an empty one included).
    if (x < left + grip) {
        // Hidden sections have no divider to catch and are passed over. At the left end of the
        // header no section comes before, and the answer is -1.
        while (--visual >= 0) {
            const int before = h->logicalIndex(visual);
            if (!h->isSectionHidden(before)) return before;
        }
        return -1;
    }
    // For a section at 100, 80 wide, with a grip of 4: x 177 to 179 is its own divider, 100 to 103
    // belongs to the section before, and anything between is no divider.
    return x > left + h->sectionSize(item) - grip ? item : -1;
}

}  // namespace

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

// A header of its own needs a model to hold its sections, while one attached to a list uses the
// list's. The other methods go through the header's model and so work for both.
QWidget* CHeaderCtrl::CreateWidget(QWidget* parent) {
    auto* h = new QHeaderView(Qt::Horizontal, parent);
    auto* model = new QStandardItemModel(0, 0, h);  // the sections of a header of its own
    h->setModel(model);
    h->setSectionsClickable(true);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return h;
}

QHeaderView* CHeaderCtrl::Header() const { return qobject_cast<QHeaderView*>(GetSafeWidget()); }

bool CHeaderCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QHeaderView*>(widget) != nullptr; }

// Wraps a header that already exists, such as the one in a list view, instead of making one. An
// object that already has a window is refused. Connect comes last, as it needs the attached
// widget.
BOOL CHeaderCtrl::AttachExisting(QHeaderView* header, CWidgetWnd* parent, UINT id) {
    if (header == nullptr || GetSafeHwnd() != nullptr) return FALSE;
    // No Create call supplies a style on this path, so it is set here.
    m_style = WS_CHILD | WS_VISIBLE;
    AttachExistingWidget(header, parent);
    CreateHidden("", id);
    Connect();
    return TRUE;
}

// Maps the header's signals to its notifications. The section in them is the item's own number and
// not its place on the screen, so it stays the same after columns are dragged. The HDITEM records
// live only during the call, and a parent must copy what it wants to keep.
void CHeaderCtrl::Connect() {
    QHeaderView* h = Header();
    if (h == nullptr) return;
    QObject::connect(h, &QHeaderView::sectionClicked, SignalContext(), [this](int section) { Notify(HDN_ITEMCLICK, section); });
    QObject::connect(h, &QHeaderView::sectionDoubleClicked, SignalContext(),
                     [this](int section) { Notify(HDN_ITEMDBLCLICK, section); });
    QObject::connect(h, &QHeaderView::sectionHandleDoubleClicked, SignalContext(),
                     [this](int section) { Notify(HDN_DIVIDERDBLCLICK, section); });
    // This fires for widths set by the program as well as by the user. For a list's header,
    // CListCtrl tells the two apart with `m_quiet`.
    QObject::connect(h, &QHeaderView::sectionResized, SignalContext(), [this](int section, int, int size) {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        item.cxy = size;
        Notify(HDN_ITEMCHANGED, section, &item);
    });
    QObject::connect(h, &QHeaderView::sectionMoved, SignalContext(), [this](int section, int, int to) {
        // Set while SetOrderArray rearranges the sections, whose single moves are not drags by the
        // user.
        if (m_quietMoves) return;
        HDITEM item{};
        item.mask = HDI_ORDER;
        item.iOrder = to;
        Notify(HDN_ENDDRAG, section, &item);
    });
}

void CHeaderCtrl::Notify(UINT code, int section, HDITEM* item) {
    NMHEADER nm{};
    nm.iItem = section;
    nm.pitem = item;
    NotifyParent(&nm.hdr, code);
}

int CHeaderCtrl::GetItemCount() const {
    QHeaderView* h = Header();
    return h ? h->count() : -1;
}

// The section is added as a column of the model, so on a list's header this also shifts the texts
// of every row. It returns the clamped position, or -1 if the model refuses.
int CHeaderCtrl::InsertItem(int index, HDITEM* item) {
    QHeaderView* h = Header();
    if (h == nullptr || item == nullptr || h->model() == nullptr) return -1;
    index = std::clamp(index, 0, h->count());
    if (!h->model()->insertColumns(index, 1)) return -1;
    SetItem(index, item);
    return index;
}

BOOL CHeaderCtrl::DeleteItem(int index) {
    QHeaderView* h = Header();
    return h && h->model() && h->model()->removeColumns(index, 1) ? TRUE : FALSE;
}

BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
    QHeaderView* h = Header();
    if (h == nullptr || item == nullptr || index < 0 || index >= h->count()) return FALSE;
    QAbstractItemModel* m = h->model();
    if (item->mask & HDI_WIDTH) item->cxy = h->sectionSize(index);
    if (item->mask & HDI_ORDER) item->iOrder = h->visualIndex(index);
    if (item->mask & HDI_FORMAT) {
        // Reads the alignment bits back into a format. Only left, centre and right survive the
        // trip, because SetItem stores nothing else of the format.
        const int a = m->headerData(index, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        item->fmt = (a & Qt::AlignRight) ? HDF_RIGHT : (a & Qt::AlignHCenter) ? HDF_CENTER : HDF_LEFT;
    }
    // The same role SetItem writes the value to; the two have to stay alike.
    if (item->mask & HDI_LPARAM) item->lParam = m->headerData(index, Qt::Horizontal, Qt::UserRole + 1).toLongLong();
    if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::string t = platform::FromQt(m->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString());
        const size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, t.data(), n);
        item->pszText[n] = '\0';
    }
    return TRUE;
}

// Changes only the fields named in the mask. `index` is the item's own number and stays valid
// throughout, even after the move at the end.
BOOL CHeaderCtrl::SetItem(int index, HDITEM* item) {
    QHeaderView* h = Header();
    if (h == nullptr || item == nullptr || index < 0 || index >= h->count()) return FALSE;
    QAbstractItemModel* m = h->model();
    if (item->mask & HDI_TEXT) m->setHeaderData(index, Qt::Horizontal, platform::ToQt(item->pszText ? item->pszText : ""), Qt::DisplayRole);
    if (item->mask & HDI_FORMAT) {
        const int a = (item->fmt & 3) == HDF_RIGHT ? Qt::AlignRight : (item->fmt & 3) == HDF_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        m->setHeaderData(index, Qt::Horizontal, static_cast<int>(a | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    if (item->mask & HDI_LPARAM) m->setHeaderData(index, Qt::Horizontal, QVariant::fromValue<qlonglong>(item->lParam), Qt::UserRole + 1);
    if (item->mask & HDI_WIDTH) h->resizeSection(index, std::max(0, item->cxy));
    // Moving works with places on the screen, so the item's present place is looked up first, and
    // a target beyond the ends is brought back inside.
    if (item->mask & HDI_ORDER) h->moveSection(h->visualIndex(index), std::clamp(item->iOrder, 0, h->count() - 1));
    return TRUE;
}

BOOL CHeaderCtrl::GetItemRect(int index, RECT* rect) const {
    QHeaderView* h = Header();
    if (h == nullptr || rect == nullptr || index < 0 || index >= h->count()) return FALSE;
    // Relative to the visible part of the header, so it shifts with sideways scrolling and can be
    // negative.
    const int x = h->sectionViewportPosition(index);
    *rect = RECT{x, 0, x + h->sectionSize(index), h->height()};
    return TRUE;
}

// Each entry is a place from left to right and holds the item shown there. The array must have
// room for every section, or nothing is written.
BOOL CHeaderCtrl::GetOrderArray(int* order, int count) const {
    QHeaderView* h = Header();
    if (h == nullptr || order == nullptr || count < h->count()) return FALSE;
    for (int v = 0; v < h->count(); ++v) order[v] = h->logicalIndex(v);
    return TRUE;
}

BOOL CHeaderCtrl::SetOrderArray(int count, const int* order) {
    QHeaderView* h = Header();
    if (h == nullptr || order == nullptr || count != h->count()) return FALSE;
    // All entries are checked before the first move, so a refused order leaves the header as it
    // was.
    for (int v = 0; v < count; ++v) {
        if (order[v] < 0 || order[v] >= count) return FALSE;
    }
    m_quietMoves = true;
    // Places are filled from the left, and each later move takes its section from further right,
    // so finished places stay put. For the order 2, 0, 1 the first step turns 0, 1, 2 into 2, 0,
    // 1, and the remaining steps find their sections in place.
    for (int v = 0; v < count; ++v) h->moveSection(h->visualIndex(order[v]), v);
    m_quietMoves = false;
    return TRUE;
}

LRESULT CHeaderCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A divider caught with the left button: the parent may refuse the resize, and the header
    // then never starts it.
    if (msg == WM_LBUTTONDOWN) {
        const int item = DividerAt(Header(), GET_X_LPARAM(lParam));
        if (item >= 0) {
            NMHEADER nm{};
            nm.iItem = item;
            nm.iButton = 0;
            // Any answer but 0 refuses. Returning without the base call keeps the press from the
            // header, so no resize begins.
            if (NotifyParent(&nm.hdr, HDN_BEGINTRACK) != 0) return 0;
        }
    }
    // The header does its own handling first, and the parent is told of the right click
    // afterwards.
    if (msg == WM_RBUTTONUP) {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NMHDR h{};
        NotifyParent(&h, NM_RCLICK);
        return r;
    }
    return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
}
