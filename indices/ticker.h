// CGTicker: the scrolling ticker bar at the top of the main frame's client area. It owns the item
// queue, the scrolling clock, speed and direction, the painting and the mouse and menu controls;
// what the items say comes from the ticker of a market (CFOTicker), which adds them from the
// ticker thread handler's thread while the bar scrolls and paints on the GUI thread.
#pragma once

#include <QFont>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

inline constexpr int kTickerTimerId = 100;
inline constexpr int kTickerTimerMs = 10;
inline constexpr int kTickerQueueLimit = 100;
inline constexpr int kTickerDiscardRun = 65;
inline constexpr int kTickerAutoThreshold = 25;

struct TICKER_ITEM {
    uint16_t nWidth = 0;
    uint16_t nLength = 0;
    int32_t nColourFlag = 0;
    char szText[100] = {};
    int32_t nState = 1;  // 1 waiting, 0 running, -1 spare
    TICKER_ITEM* pNext = nullptr;
};

// The queue and everything the adding thread and the GUI thread share, under one lock: shared
// by the window and the sink that the ticker thread handler calls, so that a call in flight keeps
// it alive after the window has gone.
class CTickerQueue {
public:
    CTickerQueue();
    ~CTickerQueue();
    CTickerQueue(const CTickerQueue&) = delete;
    CTickerQueue& operator=(const CTickerQueue&) = delete;

    std::mutex& Lock() { return m_lock; }
    // Under the lock: a record linked at the end as a waiting item, for the caller to fill.
    TICKER_ITEM* NewItem();
    void DiscardWaitingItems();
    void RemoveHeadItem();

    TICKER_ITEM* m_pHead = nullptr;
    TICKER_ITEM* m_pTail = nullptr;
    int32_t m_nCount = 0;

    // The font every item is measured and painted with (a copy per thread that measures).
    QFont Font() const { return m_font; }
    int Measure(const std::string& text) const;
    // Adds the advances of n characters to width64, in 64ths of a pixel (the font engines' fixed
    // point, so that parts of a text add up apart exactly); false when one lies outside the table
    // (such a text is measured whole: MeasureWhole). What Measure rounds (Pixels).
    bool AddAdvances(int32_t& width64, const char* text, size_t n) const;
    static int Pixels(int32_t width64) { return (width64 + 32) >> 6; }  // rounded half up
    int MeasureWhole(const std::string& text) const;
    // Whether the bar shows: records that arrive while it is hidden are not queued.
    bool Shown() const { return m_bShown.load(std::memory_order_relaxed); }
    void SetShown(bool shown) { m_bShown.store(shown, std::memory_order_relaxed); }

private:
    std::mutex m_lock;
    QFont m_font;
    // The font's advance of each ASCII character in 64ths of a pixel (-1 for control characters;
    // all -1 should the font give advances of other fractions).
    std::array<int32_t, 127> m_advances{};
    // Set by the GUI thread's clock, read by the adding thread.
    std::atomic<bool> m_bShown{false};
};

class CGTicker : public CMDIChildView, public IColourBlockWindow {
public:
    CGTicker(int windowType);
    ~CGTicker() override;

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void OnActivatePane(int value) override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    int GetNumericId() override;
    void HideView() override {}  // Escape leaves a ticker alone

    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    void SetDirection(int direction);
    // One tick of the clock: edges, repaint, one scroll step (WM_TIMER runs it).
    void OnTick();
    void ScrollStep();
    void DropPassedItems();
    void OnTickerCommand(UINT id);

    // What tests and the picture read.
    int Speed() const { return m_nSpeed; }
    int Direction() const { return m_nDirection; }
    int Anchor() const { return m_nAnchor; }
    int Remaining() const { return m_nRemaining; }
    bool Paused() const { return m_bPaused != 0; }
    bool ManualSpeed() const { return m_nMode == 1; }
    int ItemCount();
    std::vector<std::string> ItemTexts();
    std::shared_ptr<CTickerQueue> Queue() const { return m_queue; }

    enum Colour { kBackGround, kTick1, kTick2 };
    COLOR_TICKER m_Colours;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT, CPoint) override {}
    void OnRButtonDblClk(UINT, CPoint) override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The view state {direction, mode} a theme keeps; a market's ticker sets its default.
    int32_t m_ViewState[2] = {-1, 0};
    std::shared_ptr<CTickerQueue> m_queue;

private:
    void ShowMenu(CPoint point);

    uint16_t m_nPreviousCount = 0;
    int32_t m_nAnchor = 0;
    int32_t m_nRemaining = 0;
    int32_t m_nSpeed = 1;
    int32_t m_nDirection = -1;
    int32_t m_bPaused = 0;
    int32_t m_nMode = 0;
    int32_t m_bEdgesPending = 1;
    int32_t m_nClientRight = 0;
    int32_t m_nClientLeft = 0;
    int32_t m_bDragging = 0;
    int32_t m_nDragStart = 0;
    // What one paint draws, taken from the queue under its lock (kept from paint to paint).
    struct PaintedItem {
        int x = 0;
        bool tick1 = false;
        char text[sizeof TICKER_ITEM::szText] = {};
    };
    std::vector<PaintedItem> m_painted;
};
