#include "calculators/zcycgraphdlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/tooltip.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/sysconfig.h"

using namespace resources;

namespace {

constexpr const char* kCurveNoData = "Data Not Available";
constexpr const char* kCurveNoYears = "Enter valid number of years";
constexpr const char* kCurveBeyond = "Rate not available for years more than 20";
constexpr const char* kCurveNotWritten = "Error Writing File";
constexpr float kCurveLongest = 20.0027f;
constexpr int16_t kCurveTransaction = 5297;
constexpr int kCurveNear = 5;

std::string CurveFixed4(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

int CurveCeilDiv(int a, int b) { return (a + b - 1) / b; }

RECT CurveControlRect(const CWidgetWnd* w) {
    RECT r{};
    if (w != nullptr) w->GetWindowRect(&r);
    return r;
}

int CurveWidth(const RECT& r) { return r.right - r.left; }
int CurveHeight(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// ---- axis ----

CZCYCAxis::CZCYCAxis(int16_t orientation, int16_t majorTicks, int16_t tickLength, COLORREF colour)
    : m_nOrientation(orientation),
      m_LineColour(colour),
      m_TextColour(colour),
      m_nMajorTicks(majorTicks),
      m_nTickLength(tickLength) {}

void CZCYCAxis::Place(CPoint start, CPoint end, float smallest, float largest) {
    m_Start = start;
    m_End = end;
    m_fSmallest = smallest;
    m_fLargest = largest;
}

int CZCYCAxis::Intervals(int frameSize) const {
    if (m_nOrientation == 0) {
        const int n = m_End.x - m_Start.x;
        if (n > frameSize / 2) return m_nMajorTicks;
        if (n > frameSize / 3) return CurveCeilDiv(m_nMajorTicks, 2);
        if (n > frameSize / 4) return CurveCeilDiv(m_nMajorTicks, 4);
        if (n > frameSize / 5) return CurveCeilDiv(m_nMajorTicks, 5);
        return 1;
    }
    const int n = m_End.y - m_Start.y;
    if (n > frameSize / 4) return m_nMajorTicks;
    if (n > frameSize / 6) return CurveCeilDiv(m_nMajorTicks, 2);
    if (n > frameSize / 8) return CurveCeilDiv(m_nMajorTicks, 4);
    if (n > frameSize / 10) return CurveCeilDiv(m_nMajorTicks, 5);
    return 1;
}

void CZCYCAxis::DrawLine(CDC& dc) const {
    CPen pen(PS_SOLID, 2, m_LineColour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(m_Start.x, m_Start.y);
    dc.LineTo(m_End.x, m_End.y);
    dc.SelectObject(old);
}

void CZCYCAxis::DrawTicks(CDC& dc, int frameSize) {
    const bool horizontal = m_nOrientation == 0;
    const int n = horizontal ? m_End.x - m_Start.x : m_End.y - m_Start.y;
    // A flat range has no scale: the curve then lies on the axis.
    const float span = m_fLargest - m_fSmallest;
    m_fScale = span > 0 ? static_cast<float>(n) / span : 0.0f;
    if (n <= 0) return;
    const int k = Intervals(frameSize);
    m_nStep = n / k;
    CFont font;
    font.CreatePointFont(m_nFontSize, m_strFace.c_str());
    CFont* oldFont = dc.SelectObject(&font);
    CPen pen(PS_SOLID, 1, m_LineColour);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.SetTextColor(m_TextColour);
    dc.SetBkMode(TRANSPARENT);
    float value = m_fSmallest;
    if (horizontal) {
        const float step = span > 0 ? static_cast<float>(m_nStep) * span / static_cast<float>(n) : 0.0f;
        for (int i = 0; i <= k; ++i) {
            const int x = m_Start.x + i * m_nStep, y = m_Start.y;
            dc.MoveTo(x, y);
            dc.LineTo(x, y + m_nTickLength);
            if (i % 2 == 0) dc.TextOut(x - 10, y + m_nTickLength + 2, CurveFixed4(value));
            value += step;
        }
    } else {
        const int length = m_nOrientation == 2 ? -m_nTickLength : m_nTickLength;
        const float step = span / static_cast<float>(k);
        for (int i = 0; i <= k; ++i) {
            const int x = m_Start.x, y = m_End.y - i * m_nStep;
            dc.MoveTo(x - length, y);
            dc.LineTo(x, y);
            dc.TextOut(x - length - 40, y - 7, CurveFixed4(value));
            value += step;
        }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

// ---- the window ----

CZCYCGraphDlg::CZCYCGraphDlg()
    : CDialog(IDD_ZCYC_GRAPH, nullptr), m_XAxis(0, 20, 5, 0), m_YAxis(1, 10, 5, 0) {
    m_Colours.c[kBackground] = 0xC8C8C8;
    m_Colours.c[kCurve] = 0xFF0000;
    m_Colours.c[kAxisLine] = 0;
    m_Colours.c[kAxisLabel] = 0;
}

CZCYCGraphDlg::~CZCYCGraphDlg() {
    if (SessionExists()) gApp.UnregisterWindow(WT_ZCYC_GRAPH, this);
}

void CZCYCGraphDlg::Register() {
    CAppFactory::RegisterHandlerClass("CZCYCGraphDlg", []() -> CWnd* {
        auto* dialog = new CZCYCGraphDlg();
        if (!dialog->Create(IDD_ZCYC_GRAPH, nullptr)) {
            delete dialog;
            return nullptr;
        }
        dialog->ShowWindow(SW_HIDE);
        if (SessionExists()) gApp.RegisterWindow(WT_ZCYC_GRAPH, dialog);
        return dialog;
    });
}

BOOL CZCYCGraphDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    m_pTip = std::make_unique<CToolTipCtrl>();
    if (m_pTip->Create(this)) {
        m_pTip->AddTool(this, "ZCYC");
        m_pTip->Activate(FALSE);
    }
    m_XAxis.SetColours(m_Colours.c[kAxisLine], m_Colours.c[kAxisLabel]);
    m_YAxis.SetColours(m_Colours.c[kAxisLine], m_Colours.c[kAxisLabel]);
    GotoDlgCtrl(GetDlgItem(IDC_ZC_YEARS));
    return FALSE;
}

COLORREF* CZCYCGraphDlg::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_ZCYC_GRAPH ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

void CZCYCGraphDlg::SetMessage(const std::string& text) { SetDlgItemText(IDC_ZC_MESSAGE, text); }

void CZCYCGraphDlg::OnOK() { OnCalculate(); }

void CZCYCGraphDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CZCYCGraphDlg::ClearFields() {
    SetMessage("");
    SetDlgItemText(IDC_ZC_YEARS, "");
    SetDlgItemText(IDC_ZC_RATE, "");
}

BOOL CZCYCGraphDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE && id == IDC_ZC_YEARS) {
        OnTimePeriodChange();
        return TRUE;
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_ZC_CALCULATE: OnCalculate(); return TRUE;
        case IDC_ZC_CLEAR:
            ClearFields();
            GotoDlgCtrl(GetDlgItem(IDC_ZC_YEARS));
            return TRUE;
        case IDC_ZC_EXIT: ShowWindow(SW_HIDE); return TRUE;
        case ID_ZC_SYSTEM_CONFIGURATION:
            Invalidate();
            UpdateWindow();
            ShowSystemConfigurationFor(WT_ZCYC_GRAPH, this);
            SetFocus();
            return TRUE;
        case ID_ZC_TOGGLE_CAPTION: ToggleCaption(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CZCYCGraphDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnCurveMessage(wParam, lParam);
    if (msg == WM_COLOURS_CHANGED) {
        m_XAxis.SetColours(m_Colours.c[kAxisLine], m_Colours.c[kAxisLabel]);
        m_YAxis.SetColours(m_Colours.c[kAxisLine], m_Colours.c[kAxisLabel]);
        Invalidate();
        return 1;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

LRESULT CZCYCGraphDlg::OnCurveMessage(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    const size_t length = HIWORD(wParam);
    // The header comes in this machine's order.
    int16_t code = 0, error = 0;
    if (length >= 14) {
        std::memcpy(&code, msg + 10, sizeof code);
        std::memcpy(&error, msg + 12, sizeof error);
    }
    LRESULT result = 1;
    if (error != 0) {
        // The host's own words, as plain text, cut at their 128 characters.
        std::string text;
        if (length > kZcycErrorTextOffset) {
            const size_t size = std::min(kZcycErrorTextSize, length - kZcycErrorTextOffset);
            const char* at = reinterpret_cast<const char*>(msg + kZcycErrorTextOffset);
            text.assign(at, strnlen(at, size));
        }
        // Cut after its last full stop; a text without one is shown whole, less its padding.
        std::string cut = text;
        CUtility::CutAfterLastPoint(cut);
        if (cut.empty()) cut = text.substr(0, text.find_last_not_of(' ') + 1);
        AfxMessageBox(cut, MB_OK | MB_ICONWARNING);
        result = 0;
    } else if (code == kCurveTransaction) {
        SetMessage("");
        if (m_Curve.SaveCurveParameters(msg, length) == 1) {
            // The new curve is the one drawn and calculated on from now.
            m_Curve.LoadCurve();
            Invalidate();
        } else {
            AfxMessageBox(kCurveNotWritten, MB_OK);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return result;
}

void CZCYCGraphDlg::OnPaint() {
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(client, m_Colours.c[kBackground]);
    DrawGraph(dc);
}

void CZCYCGraphDlg::DrawGraph(CDC& dc) {
    RECT c{};
    GetClientRect(&c);
    const int points = m_Curve.LoadCurve();
    const ZCYC_RANGE range = m_Curve.GetRange(points);
    RECT frame{};
    if (auto* main = SessionExists() ? dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame) : nullptr) main->GetWindowRect(&frame);
    m_XAxis.Place(CPoint(c.left + 55, c.bottom - 120), CPoint(c.right - 55, c.bottom - 120), range.fMinYears,
                  range.fMaxYears);
    m_XAxis.DrawLine(dc);
    m_XAxis.DrawTicks(dc, CurveWidth(frame));
    m_YAxis.Place(CPoint(c.left + 55, c.top + 10), CPoint(c.left + 55, c.bottom - 120), range.fMinYield,
                  range.fMaxYield);
    m_YAxis.DrawLine(dc);
    m_YAxis.DrawTicks(dc, CurveHeight(frame));
    dc.SetTextColor(m_XAxis.LineColour());
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut((c.left + c.right) / 2, c.bottom - 100, "Years");
    dc.TextOut(c.left + 15, c.bottom - 100, "Yield");
    if (m_Curve.Level() == 0 && m_Curve.Slope() == 0 && m_Curve.Curvature() == 0 && m_Curve.Tau() == 0) {
        SetMessage(kCurveNoData);
        return;
    }
    SetMessage("");
    const CPoint origin(m_YAxis.Start().x, m_XAxis.End().y);
    for (int i = 0; i < points && i < kPoints; ++i) {
        const auto k = static_cast<size_t>(i);
        m_Points[k].x = origin.x + static_cast<int>(m_Curve.Maturities()[k] * m_XAxis.Scale());
        m_Points[k].y = origin.y - static_cast<int>((m_Curve.Yields()[k] - range.fMinYield) * m_YAxis.Scale());
    }
    CPen pen(PS_SOLID, 1, m_Colours.c[kCurve]);
    CPen* old = dc.SelectObject(&pen);
    dc.Polyline(m_Points.data(), std::min(points, kPoints));
    dc.SelectObject(old);
}

void CZCYCGraphDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    m_bMaximised = type == SIZE_MAXIMIZED;
    if (cx == 0 && cy == 0) return;
    if (IsWindowVisible()) LayOutControls();
    Invalidate();
}

void CZCYCGraphDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show) return;
    MoveWindow(100, 100, 700, 500);
    LayOutControls();
    SetDlgItemText(IDC_ZC_YEARS, "");
    SetDlgItemText(IDC_ZC_RATE, "");
    GotoDlgCtrl(GetDlgItem(IDC_ZC_YEARS));
}

void CZCYCGraphDlg::LayOutControls() {
    RECT c{};
    GetClientRect(&c);
    auto place = [this](int id, int x, int y) {
        if (CWidgetWnd* w = GetDlgItem(id)) w->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    };
    if (CWidgetWnd* group = GetDlgItem(IDC_ZC_GROUP))
        group->SetWindowPos(nullptr, c.left + 10, c.bottom - 85, CurveWidth(c) - 20, CurveHeight(CurveControlRect(group)), SWP_NOZORDER);
    place(IDC_ZC_MESSAGE, c.left + 10, c.bottom - 30);
    const int x0 = c.left + 20, y0 = c.bottom - 65;
    const auto width = [this](int id) { return CurveWidth(CurveControlRect(GetDlgItem(id))); };
    // While maximised the row spreads a little to the right.
    const auto shift = [this](int pixels) { return m_bMaximised ? pixels : 0; };
    int d = 0;
    place(IDC_ZC_YEARS_LABEL, x0 + shift(15), y0 + 2);
    d += width(IDC_ZC_YEARS_LABEL) + 20;
    place(IDC_ZC_YEARS, x0 + d + shift(25), y0);
    d += width(IDC_ZC_RATE_LABEL) + 20;
    place(IDC_ZC_RATE_LABEL, x0 + d + shift(50), y0 + 2);
    d += width(IDC_ZC_RATE_LABEL) + 20;
    place(IDC_ZC_RATE, x0 + d + shift(50), y0);
    d += width(IDC_ZC_RATE) + 20;
    place(IDC_ZC_CALCULATE, x0 + d + shift(90), y0);
    d += width(IDC_ZC_CALCULATE) + 20;
    place(IDC_ZC_CLEAR, x0 + d + shift(100), y0);
    d += width(IDC_ZC_CLEAR) + 20;
    place(IDC_ZC_EXIT, x0 + d + shift(110), y0);
}

void CZCYCGraphDlg::OnMouseMove(UINT flags, CPoint m) {
    CDialog::OnMouseMove(flags, m);
    const CPoint o(m_YAxis.Start().x, m_XAxis.End().y);
    bool near = m.x >= m_XAxis.Start().x && m.x <= m_XAxis.End().x && m.y >= m_YAxis.Start().y && m.y <= m_YAxis.End().y;
    if (near)
        near = std::any_of(m_Points.begin(), m_Points.end(), [&m](const CPoint& p) {
            return std::abs(p.x - m.x) < kCurveNear && std::abs(p.y - m.y) < kCurveNear;
        });
    if (!near) {
        m_bTipActive = false;
        if (m_pTip) m_pTip->Activate(FALSE);
        return;
    }
    const int xSpan = m_XAxis.End().x - m_XAxis.Start().x, ySpan = m_YAxis.End().y - m_YAxis.Start().y;
    const float years = xSpan != 0 ? static_cast<float>(m.x - o.x) * (m_XAxis.Largest() - m_XAxis.Smallest()) /
                                             static_cast<float>(xSpan) + m_XAxis.Smallest()
                                   : m_XAxis.Smallest();
    const float yield = ySpan != 0 ? static_cast<float>(o.y - m.y) * (m_YAxis.Largest() - m_YAxis.Smallest()) /
                                             static_cast<float>(ySpan) + m_YAxis.Smallest()
                                   : m_YAxis.Smallest();
    char text[96];
    std::snprintf(text, sizeof text, "%0.4f, %0.4f", years, yield);
    m_strTip = text;
    m_bTipActive = true;
    if (m_pTip) {
        m_pTip->UpdateTipText(m_strTip, this);
        m_pTip->Activate(TRUE);
    }
}

void CZCYCGraphDlg::OnRButtonDown(UINT flags, CPoint point) {
    CDialog::OnRButtonDown(flags, point);
    ShowContextMenu(point);
}

void CZCYCGraphDlg::ShowContextMenu(CPoint point) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_ZC_SYSTEM_CONFIGURATION, "System Config&uration");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_ZC_TOGGLE_CAPTION, (GetStyle() & WS_CAPTION) ? "Hide &Caption" : "Show &Caption");
    ClientToScreen(&point);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, this);
}

void CZCYCGraphDlg::ToggleCaption() {
    if (GetStyle() & WS_CAPTION)
        ModifyStyle(WS_CAPTION, 0);
    else
        ModifyStyle(0, WS_CAPTION);
    // A move there and back makes the frame take the new style.
    RECT r{};
    GetWindowRect(&r);
    MoveWindow(r.left + 1, r.top, CurveWidth(r), CurveHeight(r));
    MoveWindow(r.left, r.top, CurveWidth(r), CurveHeight(r));
}

HBRUSH CZCYCGraphDlg::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC && dc != nullptr) {
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(m_Colours.c[kBackground]);
        m_pStaticBrush = std::make_unique<CBrush>(m_Colours.c[kBackground]);
        return *m_pStaticBrush;
    }
    return CDialog::OnCtlColor(dc, wnd, nCtlColor);
}

void CZCYCGraphDlg::OnCalculate() {
    SetMessage("");
    if (m_Curve.Level() == 0 && m_Curve.Slope() == 0 && m_Curve.Curvature() == 0 && m_Curve.Tau() == 0) {
        ClearFields();
        SetMessage(kCurveNoData);
        return;
    }
    std::string text;
    GetDlgItemText(IDC_ZC_YEARS, text);
    if (text.empty()) {
        ClearFields();
        SetMessage(kCurveNoYears);
        return;
    }
    const float years = static_cast<float>(std::strtod(text.c_str(), nullptr));
    if (years > kCurveLongest) {
        ClearFields();
        SetMessage(kCurveBeyond);
        return;
    }
    SetDlgItemText(IDC_ZC_RATE, CurveFixed4(m_Curve.YieldAt(years)));
}

void CZCYCGraphDlg::OnTimePeriodChange() {
    if (m_bRewriting) return;
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_ZC_YEARS));
    if (edit == nullptr) return;
    std::string text = edit->GetWindowTextString();
    int p = 0, end = 0;
    edit->GetSel(p, end);
    if (text.empty() || p <= 0 || p > static_cast<int>(text.size())) return;
    if (CZCYC::ValidateYearsChar(text[static_cast<size_t>(p - 1)], text) == 1) return;
    text.erase(static_cast<size_t>(p - 1), 1);
    m_bRewriting = true;
    edit->SetWindowText(text);
    m_bRewriting = false;
    edit->SetSel(p - 1, p - 1);
}
