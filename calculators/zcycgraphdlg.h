// CZCYCGraphDlg: the modeless "ZERO COUPON YIELD CURVE" window (window type 60). It draws the
// curve of its CZCYC over maturity in years, shows the maturity and yield under the mouse, and
// gives the yield at a maturity the dealer types. The host's 5297 reaches it through the
// broadcast routing and replaces the stored parameters. Made once by the window factory and shown
// by the application's show operation of type 60; Exit only hides it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "calculators/zcyc.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"

class CDC;
class CToolTipCtrl;

// One axis of the graph: its line, its ticks and their labels. Orientation 0 is horizontal, 1
// vertical with the ticks to the left, 2 vertical with the ticks to the right.
class CZCYCAxis {
public:
    CZCYCAxis(int16_t orientation, int16_t majorTicks, int16_t tickLength, COLORREF colour);
    virtual ~CZCYCAxis() = default;

    void SetColours(COLORREF line, COLORREF text) {
        m_LineColour = line;
        m_TextColour = text;
    }
    void Place(CPoint start, CPoint end, float smallest, float largest);
    // The number of intervals for a span of the main frame's width (horizontal) or height.
    int Intervals(int frameSize) const;
    void DrawLine(CDC& dc) const;
    // The ticks and labels; the scale (pixels per unit) follows from the span.
    void DrawTicks(CDC& dc, int frameSize);

    CPoint Start() const { return m_Start; }
    CPoint End() const { return m_End; }
    float Scale() const { return m_fScale; }
    float Smallest() const { return m_fSmallest; }
    float Largest() const { return m_fLargest; }
    COLORREF LineColour() const { return m_LineColour; }
    int LastStep() const { return m_nStep; }

private:
    int16_t m_nOrientation;
    COLORREF m_LineColour, m_TextColour;
    CPoint m_Start, m_End;
    float m_fScale = 0;
    float m_fLargest = 0, m_fSmallest = -1;
    int16_t m_nMajorTicks, m_nTickLength;
    int m_nStep = 0;
    int m_nFontSize = 75;
    std::string m_strFace = "Arial";
};

class CZCYCGraphDlg : public CDialog, public IColourBlockWindow {
public:
    static constexpr int kPoints = CZCYC::kMaxPoints;
    enum Colour { kBackground = 0, kCurve, kAxisLine, kAxisLabel };

    CZCYCGraphDlg();
    ~CZCYCGraphDlg() override;

    // The window factory's maker of class "CZCYCGraphDlg": the dialog made hidden and entered in
    // the window table as type 60.
    static void Register();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    void OnCalculate();
    void OnTimePeriodChange();
    // A 5297: a refusal shows the host's text; a curve replaces the stored one and is drawn.
    LRESULT OnCurveMessage(WPARAM wParam, LPARAM lParam);
    void DrawGraph(CDC& dc);

    CZCYC& Curve() { return m_Curve; }
    const CZCYCAxis& XAxis() const { return m_XAxis; }
    const CZCYCAxis& YAxis() const { return m_YAxis; }
    const std::array<CPoint, kPoints>& Points() const { return m_Points; }
    const COLOR_ZCYC& Colours() const { return m_Colours; }
    // The tooltip as the mouse left it.
    bool TipActive() const { return m_bTipActive; }
    const std::string& TipText() const { return m_strTip; }

private:
    void LayOutControls();
    void ShowContextMenu(CPoint point);
    void ToggleCaption();
    void ClearFields();
    void SetMessage(const std::string& text);

    CZCYC m_Curve;
    CZCYCAxis m_XAxis;
    CZCYCAxis m_YAxis;
    COLOR_ZCYC m_Colours{};
    std::array<CPoint, kPoints> m_Points{};
    std::unique_ptr<CToolTipCtrl> m_pTip;
    std::string m_strTip;
    bool m_bTipActive = false;
    bool m_bMaximised = false;
    bool m_bRewriting = false;
    std::unique_ptr<CBrush> m_pStaticBrush;
};
