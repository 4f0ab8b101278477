// Test equipment of the grid core: a host that records what the core asks of its window, and a
// paint device that records what is drawn through the device-context wrapper, in order.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/gridcore.h"

// Stands in for the window and the screen around a CGridCore, so that tests can compare plain
// strings. Grid builds a core from Record's settings, connects it to a FakeGridHost and makes the
// header. From then on the core's requests land in the host's lists, while the host's public
// fields supply the answers it gets back. RecordPaint takes the other path: Paint draws through
// CDC and QPainter into a RecordingDevice, whose engine turns the drawing into ops. Rectangles
// read as left,top,right,bottom in the host's calls, but as x,y,width,height in the engine's ops.
inline std::string Hex(COLORREF c) {
    char b[16];
    // Red is the lowest byte of a COLORREF: RGB(255, 255, 0) is 0x00FFFF and gives "#ffff00", the
    // same form as RecordingEngine::Name, so the two can be compared.
    std::snprintf(b, sizeof(b), "#%02x%02x%02x", static_cast<unsigned>(c & 0xFF), static_cast<unsigned>((c >> 8) & 0xFF),
                  static_cast<unsigned>((c >> 16) & 0xFF));
    return b;
}

inline std::string RectText(const RECT& r) {
    char b[64];
    std::snprintf(b, sizeof(b), "%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    return b;
}

class FakeGridHost : public IGridHost {
public:
    // The same 400 by 200 as the device in RecordPaint; the width also matches what Grid passes to
    // CreateHeaderItems.
    RECT client{0, 0, 400, 200};
    std::vector<GRIDNOTIFY> notes;
    // The addresses the core passed, for comparing identity. Read the contents from the copies in
    // notes, since a record may be gone once SendNotify has returned.
    std::vector<const GRIDNOTIFY*> noteAddresses;
    LRESULT answer = 1;
    std::vector<std::string> calls;  // invalidations, draws, posts, header and scroll changes
    // Inserting or deleting header items leaves this alone; it changes when the core calls
    // HeaderSetOrder or a test assigns it.
    std::vector<int> headerOrder;    // what the header's own order says (a drag)
    std::vector<int> headerWidths;
    std::vector<std::string> headerTitles;
    bool bars[2] = {false, false};
    int updates = 0;

    // A non-null number with no window behind it, so it must not be passed to anything that looks
    // the window up.
    HWND GridHandle() const override { return reinterpret_cast<HWND>(0x77); }
    LRESULT SendNotify(GRIDNOTIFY* note) override {
        notes.push_back(*note);
        noteAddresses.push_back(note);
        return answer;
    }
    void PostToOwner(UINT msg, WPARAM w, LPARAM l) override {
        calls.push_back("post " + std::to_string(msg) + " " + std::to_string(w) + " " + std::to_string(l));
    }
    RECT ClientRect() const override { return client; }
    // A null rectangle stands for the whole client area and is recorded as "invalidate all".
    void InvalidateArea(const RECT* r) override { calls.push_back("invalidate " + (r ? RectText(*r) : std::string("all"))); }
    // One entry per request, its rectangles in order.
    void InvalidateAreas(const std::vector<RECT>& rects) override {
        // A list of one reads exactly like InvalidateArea with that rectangle; an empty list
        // leaves the bare word "invalidate".
        std::string call = "invalidate";
        for (const RECT& r : rects) call += " " + RectText(r);
        calls.push_back(call);
    }
    // Counted apart from calls, so its order relative to the invalidations is not kept.
    void UpdateNow() override { ++updates; }
    void DrawCell(int row, int column, const RECT& r) override {
        calls.push_back("draw " + std::to_string(row) + "," + std::to_string(column) + " " + RectText(r));
    }
    // Six units per byte whatever the font, so "abc" is 18 wide and column widths can be worked
    // out by hand.
    int TextWidth(const std::string& text, const CFont*) override { return 6 * static_cast<int>(text.size()); }
    // Every request to show or hide a bar, in order: each one resizes the grid's window.
    std::vector<std::pair<int, bool>> barRequests;
    // The bar number indexes bars directly, so it must be 0 or 1.
    void ShowBar(int bar, bool show) override {
        bars[bar] = show;
        barRequests.emplace_back(bar, show);
    }
    void SetBarRange(int, int, int, int) override {}
    void SetBarPos(int, int) override {}
    // Widths and titles are inserted and erased at the same index to stay parallel; index may be
    // at most the current item count.
    void HeaderInsertItem(int index, int width, const std::string& title) override {
        headerWidths.insert(headerWidths.begin() + index, width);
        headerTitles.insert(headerTitles.begin() + index, title);
    }
    void HeaderDeleteItem(int index) override {
        headerWidths.erase(headerWidths.begin() + index);
        headerTitles.erase(headerTitles.begin() + index);
    }
    // at() throws for an item that was never inserted, so a wrong index fails the test instead of
    // writing past the end.
    void HeaderSetItemWidth(int index, int width) override { headerWidths.at(static_cast<size_t>(index)) = width; }
    void HeaderSetTitle(int index, const std::string& title) override { headerTitles.at(static_cast<size_t>(index)) = title; }
    void HeaderSetOrder(const std::vector<int>& order) override { headerOrder = order; }
    std::vector<int> HeaderOrder() const override { return headerOrder; }
    void PlaceHeader(const RECT&) override {}
    void HeaderShow(bool) override {}
    // Input and boxes.
    std::map<int, SHORT> keys;  // VK -> state (negative: down)
    std::vector<std::string> posts;  // what the grid posts to itself
    std::vector<std::string> messages;
    int yesNo = 1;
    // Holds one id: a second StartTimer replaces the first, and StopTimer clears it whatever id it
    // is given.
    int timer = 0;  // the running timer's id
    std::string clipboard;
    // A key missing from the map reads as 0, which is up. To hold one down, store a negative
    // value, as the real key state has its top bit set.
    SHORT KeyState(int vk) const override {
        auto it = keys.find(vk);
        return it == keys.end() ? 0 : it->second;
    }
    // The LPARAM is dropped, so an entry has two numbers where PostToOwner's has three.
    void PostToSelf(UINT msg, WPARAM w, LPARAM) override { posts.push_back(std::to_string(msg) + " " + std::to_string(w)); }
    void StartTimer(UINT id, UINT) override { timer = static_cast<int>(id); }
    void StopTimer(UINT) override { timer = 0; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    int AskYesNo(const std::string& text) override {
        messages.push_back(text);
        return yesNo;
    }
    bool PutClipboardText(const std::string& text) override {
        clipboard = text;
        return true;
    }

    // The swap leaves calls empty, so the next Take returns just what happened in between. The
    // other records, such as notes, posts and barRequests, keep growing.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// Records fills, lines and texts with their colours as QPainter hands them to its engine.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating operations it would otherwise think
    // missing.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<std::string> ops;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // QPainter flags just the parts that changed, so pen and brush are kept here for the drawing
    // calls that follow.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyPen) m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush) m_brush = state.brush();
    }
    // Takes the colour from the brush and leaves out any outline. An area from 10,10 to 200,30
    // reads "fill 10,10,190,20" and its colour.
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRect& r = rects[i];
            ops.push_back("fill " + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," +
                          std::to_string(r.width()) + "," + std::to_string(r.height()) + " " + Name(m_brush.color()));
        }
    }
    // Rounds to whole pixels and goes through the integer overload, so both kinds of call give the
    // same text.
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRect r = rects[i].toRect();
            drawRects(&r, 1);
        }
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QLine& l = lines[i];
            ops.push_back("line " + std::to_string(l.x1()) + "," + std::to_string(l.y1()) + " " + std::to_string(l.x2()) +
                          "," + std::to_string(l.y2()) + " w" + std::to_string(m_pen.width()) + " " +
                          Name(m_pen.color()));
        }
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            const QLine l = lines[i].toLine();
            drawLines(&l, 1);
        }
    }
    // Text is drawn in the pen's colour. The x position goes to textX, cut to a whole number, so
    // the n-th "text" entry in ops belongs to the n-th value there.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        ops.push_back("text " + item.text().toStdString() + " " + Name(m_pen.color()));
        textX.push_back(static_cast<int>(p.x()));
    }
    // Pure virtual in QPaintEngine, so it must exist; pixmaps leave no trace in ops.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ops.push_back("polygon"); }
    std::vector<int> textX;

private:
    static std::string Name(const QColor& c) {
        char b[16];
        std::snprintf(b, sizeof(b), "#%02x%02x%02x", c.red(), c.green(), c.blue());
        return b;
    }
    QPen m_pen;
    QBrush m_brush;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(int w, int h) : m_w(w), m_h(h) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& Engine() { return m_engine; }

protected:
    // Fixed at 96 dots per inch so that font sizes do not depend on the machine's screen.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return m_w;
        case PdmHeight: return m_h;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this metric as the ratio multiplied by its own scale factor, not as a plain
        // 1.
        case PdmDevicePixelRatioScaled: return 1 * static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int m_w, m_h;
    // Mutable because paintEngine() is const in Qt yet has to hand out a writable engine.
    mutable RecordingEngine m_engine;
};

// Paints the core through the device-context wrapper into a recording device.
inline std::vector<std::string> RecordPaint(CGridCore& grid, const RECT& clip, std::vector<int>* textX = nullptr) {
    RecordingDevice device(400, 200);
    {
        // The inner block ends the painting before the ops are read and before the device goes; dc
        // is destroyed ahead of the painter it draws with.
        QPainter painter(&device);
        CDC dc(&painter);
        grid.Paint(dc, clip);
    }
    if (textX) *textX = device.Engine().textX;
    return device.Engine().ops;
}

// A core under a recording host, its header made.
inline constexpr UINT kLines = GO_HORZLINES | GO_VERTLINES;

// The four colours all differ, so the colour in a recorded operation tells which setting it came
// from.
inline GRIDCREATE Record(int rows, int columns, UINT options) {
    GRIDCREATE c;
    c.id = 300;
    c.rows = rows;
    c.columns = columns;
    c.textColor = RGB(0, 0, 0);
    c.bkColor = RGB(255, 255, 255);
    c.markTextColor = RGB(255, 0, 0);
    c.markBkColor = RGB(255, 255, 0);
    c.defaultText = "-";
    c.options = options;
    return c;
}

struct Grid {
    // The host is set before the header is made, and Take then drops the calls this caused, so a
    // test's first Take starts with its own actions.
    explicit Grid(int rows, int columns, UINT options = kLines | GO_HEADERVISIBLE) : core(Record(rows, columns, options)) {
        core.SetHost(&host);
        core.CreateHeaderItems(400);
        host.Take();
    }
    // Declared before core, so it is destroyed after it and the core's host pointer stays valid to
    // the end.
    FakeGridHost host;
    CGridCore core;
};
