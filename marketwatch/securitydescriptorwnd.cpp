/*
 * Shows one contract's stored details in a small pop-up made of four one-line grids stacked on top
 * of each other. OnCreate builds the grids and lays out fixed labels chosen by market and kind;
 * afterwards ShowDescriptor or ShowSpreadDescriptor reads a record from the session's database and
 * writes the values beside those labels. Label tables and fill methods share nothing but row and
 * column numbers, so a cell moved in one must be moved in the other. Escape, whether it reaches
 * the window or one of its grids, ends in the hide callback.
 */
#include "marketwatch/securitydescriptorwnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QFont>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/keys.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr UINT kSdGridId = 1;
constexpr DWORD kSdGridStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr UINT kSdGridOptions = 0x45181;  // repaint at once, lines, notify left/right button and key down
constexpr COLORREF kSdText = RGB(255, 0, 0);
constexpr COLORREF kSdBack = RGB(254, 244, 213);
constexpr COLORREF kSdMarkText = RGB(0, 0, 255);
constexpr int kSdRowHeight = 16;
// Edges rather than heights: grid g runs from entry g to entry g + 1, so four grids need five
// entries. The last one, 48 to 65, is a pixel taller than the rest.
constexpr int kSdGridTops[CSecurityDescriptorWnd::kGridCount + 1] = {0, 16, 32, 48, 65};
constexpr int kSdGridColumns[CSecurityDescriptorWnd::kGridCount] = {11, 12, 12, 11};

// A fixed-size text field up to its first NUL, cut to `limit` characters.
std::string SdField(const char* field, size_t size, size_t limit) {
    // strnlen stops at the field's size, so a field filled to its last byte with no NUL is still
    // read within bounds.
    return std::string(field, std::min(strnlen(field, size), limit));
}

std::string SdNumber(const char* format, double value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Hundredths in the 7-wide format of `decimals`.
std::string SdPrice(int32_t hundredths, int decimals) {
    // A negative precision counts as 0. With two decimals, 12345 comes out as 123.45.
    std::string format;
    BuildFloatFormat(format, 7, std::max(decimals, 0), TRUE);
    char text[32];
    std::snprintf(text, sizeof text, format.c_str(), hundredths / 100.0);
    return text;
}

}  // namespace

CSecurityDescriptorWnd::CSecurityDescriptorWnd(CMDIChild* frame, int market, int kind)
    : m_pFrame(frame), m_nMarket(market), m_nKind(kind) {}

CSecurityDescriptorWnd::~CSecurityDescriptorWnd() {
    // Destroyed here, while the object is still whole: once the base destructor runs, OnDestroy of
    // this class can no longer be reached and the window would stay registered with the session.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CSecurityDescriptorWnd::CreatePopup(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    return Create("", style, rect, parent, id);
}

CGridCtrl* CSecurityDescriptorWnd::Grid(int row) const {
    return row >= 0 && row < kGridCount ? m_Grids[static_cast<size_t>(row)].get() : nullptr;
}

std::string CSecurityDescriptorWnd::Cell(int row, int column) const {
    CGridCtrl* grid = Grid(row);
    return grid != nullptr ? grid->GetItemText(0, column) : std::string();
}

int CSecurityDescriptorWnd::OnCreate(CREATESTRUCT* cs) {
    if (CWidgetWnd::OnCreate(cs) == -1) return -1;
    // The session font is rebuilt from its pixel size, weight and family. Qt reports a pixel size
    // of -1 for a font set in points, hence the fallback to 13.
    if (const QFont* f = SessionExists() ? gApp.m_pFont[3] : nullptr)
        m_font.CreateFont(f->pixelSize() > 0 ? f->pixelSize() : 13, 0, 0, 0, f->weight(), 0, 0, 0, 0, 0, 0, 0, 0,
                          f->family().toStdString().c_str());
    else
        m_font.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    RECT client{};
    GetClientRect(&client);
    // All four grids get the same id, so OnNotify handles them alike and cannot tell by id which
    // one sent a message. The mark background equals the normal one, leaving a marked cell to
    // differ by its text colour alone.
    for (int g = 0; g < kGridCount; ++g) {
        const RECT rect{client.left, kSdGridTops[g], client.right - 4, kSdGridTops[g + 1]};
        GRIDCREATE create;
        create.rect = &rect;
        create.parent = this;
        create.id = kSdGridId;
        create.style = kSdGridStyle;
        create.rows = 3;
        create.columns = kSdGridColumns[g];
        create.font = &m_font;
        create.textColor = kSdText;
        create.bkColor = kSdBack;
        create.markTextColor = kSdMarkText;
        create.markBkColor = kSdBack;
        create.options = kSdGridOptions;
        auto grid = std::make_unique<CGridCtrl>(create);
        if (grid->GetSafeHwnd() == nullptr) return -1;
        m_Grids[static_cast<size_t>(g)] = std::move(grid);
    }
    // Must follow the loop, since SetupGrids uses each grid without a null test. Registration
    // comes last so that a window whose grids failed is not entered in the session's list.
    SetupGrids();
    if (SessionExists()) gApp.RegisterWindow(WT_SECURITY_DESCRIPTOR, this);
    return 0;
}

void CSecurityDescriptorWnd::OnDestroy() {
    if (SessionExists()) gApp.UnregisterWindow(WT_SECURITY_DESCRIPTOR, this);
    CWidgetWnd::OnDestroy();
}

// The owner focuses the pop-up; the keys belong to its first grid.
void CSecurityDescriptorWnd::OnSetFocus(CWidgetWnd* oldWnd) {
    CWidgetWnd::OnSetFocus(oldWnd);
    // Focus may arrive before the first grid exists, hence the test.
    if (m_Grids[0]) m_Grids[0]->SetFocus();
}

void CSecurityDescriptorWnd::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    if (nChar == VK_ESCAPE) {
        OnEscape();
        return;
    }
    CWidgetWnd::OnKeyDown(nChar, repeat, flags);
}

// Each path sets the result to 1 and returns TRUE, so no notification is handed on to the base
// class.
BOOL CSecurityDescriptorWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result != nullptr) *result = 1;
    const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
    if (LOWORD(wParam) != kSdGridId || note == nullptr) return TRUE;
    switch (note->hdr.code) {
    case GN_LBUTTONDOWN:
    case GN_RBUTTONDOWN: UpdateWindow(); break;
    case GN_KEYDOWN:
        // With the focus in a grid, its key presses arrive as notifications, so Escape is caught
        // here as well as in OnKeyDown.
        if (static_cast<UINT>(note->extra) == VK_ESCAPE) OnEscape();
        break;
    default: break;
    }
    return TRUE;
}

void CSecurityDescriptorWnd::OnEscape() {
    // Without a callback Escape does nothing.
    if (m_hide) m_hide();
}

// Sets the width even when text is null, which is how value cells get theirs. Widths are scaled by
// the session's factor and cut to whole pixels: 75 at 1.25 gives 93.
void CSecurityDescriptorWnd::Label(int row, int column, int width, const char* text) {
    CGridCtrl* grid = Grid(row);
    if (grid == nullptr || column >= grid->GetColumnCount()) return;
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    grid->SetColumnWidth(column, static_cast<int>(static_cast<float>(width) * x));
    if (text != nullptr) grid->SetItemText(0, column, text, 0);
}

void CSecurityDescriptorWnd::Value(int row, int column, const std::string& text) {
    if (CGridCtrl* grid = Grid(row); grid != nullptr && column < grid->GetColumnCount())
        grid->SetItemText(0, column, text, 1);
}

// Zero or negative seconds mean no date: the cell stays as it is and false is returned.
bool CSecurityDescriptorWnd::DateValue(int row, int column, int32_t seconds) {
    char date[16] = "";
    if (seconds <= 0 || CUtility::SecondsToDateText(seconds, date) == 0) return false;
    Value(row, column, date);
    return true;
}

void CSecurityDescriptorWnd::SetupGrids() {
    for (auto& grid : m_Grids) {
        grid->SetGridLineColor(kSdBack);
        grid->SetHorzLineWidth(1);
        grid->SetRowCount(1);
        grid->SetRowHeight(0, kSdRowHeight);
        grid->SetVertLineWidth(0);
    }
    struct Column {
        int row, column, width;
        const char* label;  // nullptr: a value cell, or a label the fill writes with its date
    };
    static constexpr Column kCm[] = {
        {0, 0, 260, nullptr}, {0, 1, 65, "Rate"}, {0, 2, 65, nullptr}, {0, 3, 90, "Face Value"}, {0, 4, 65, nullptr},
        {1, 0, 75, "Initial Margin"}, {1, 1, 55, nullptr}, {1, 2, 55, "RLOT"}, {1, 3, 75, nullptr},
        {1, 4, 55, "Tick"}, {1, 5, 75, nullptr}, {1, 6, 45, "DPR"}, {1, 7, 85, nullptr}, {1, 8, 55, "Mat Date"},
        {1, 9, 75, nullptr}, {1, 10, 50, "Ex Date"}, {1, 11, 75, nullptr},
        {2, 0, 55, "IP Date"}, {2, 1, 75, nullptr}, {2, 2, 55, nullptr}, {2, 3, 75, nullptr}, {2, 4, 55, nullptr},
        {2, 5, 75, nullptr}, {2, 6, 55, nullptr}, {2, 7, 75, nullptr}, {2, 8, 50, nullptr}, {2, 9, 75, nullptr},
        {2, 10, 50, "Rec Date"}, {2, 11, 80, nullptr},
        {3, 0, 75, "Commodity Specification"}, {3, 1, 300, nullptr}};
    // Row 2 departs from the kCm layout at columns 8 and 9, which hold the final exercise date
    // here; FillPeriods must therefore not write its no-delivery pairs into this layout.
    static constexpr Column kCo[] = {
        {0, 0, 260, nullptr}, {0, 1, 130, "Corporate Adjusted"}, {0, 2, 65, nullptr},
        {1, 0, 75, "Initial Margin"}, {1, 1, 55, nullptr}, {1, 2, 55, "RLOT"}, {1, 3, 75, nullptr},
        {1, 4, 45, "Tick"}, {1, 5, 55, nullptr}, {1, 6, 35, "DPR"}, {1, 7, 105, nullptr},
        {1, 8, 75, "Last Trd Date"}, {1, 9, 75, nullptr}, {1, 10, 60, "Ex Date"}, {1, 11, 60, nullptr},
        {2, 0, 55, "VL Date"}, {2, 1, 75, nullptr}, {2, 2, 55, nullptr}, {2, 3, 75, nullptr}, {2, 4, 55, nullptr},
        {2, 5, 75, nullptr}, {2, 6, 130, nullptr}, {2, 7, 130, nullptr}, {2, 8, 55, "Final Ex"}, {2, 9, 75, nullptr},
        {3, 0, 130, "Commodity Specification"}, {3, 1, 285, nullptr}, {3, 2, 130, "Quality Specification"},
        {3, 3, 235, nullptr}};
    // Uses rows 0 and 1; the two lower grids stay blank.
    static constexpr Column kSpread[] = {
        {0, 0, 55, "Instrument"}, {0, 1, 75, nullptr}, {0, 2, 45, "Symbol1"}, {0, 3, 75, nullptr},
        {0, 4, 45, "Symbol2"}, {0, 5, 75, nullptr}, {0, 6, 75, "Expiry Date 1"}, {0, 7, 100, nullptr},
        {1, 0, 75, "Expiry Date 2"}, {1, 1, 100, nullptr}, {1, 2, 30, "RLOT"}, {1, 3, 55, nullptr},
        {1, 4, 45, "Tick"}, {1, 5, 55, nullptr}, {1, 6, 55, "Price Range"}, {1, 7, 140, nullptr}};
    // A generic lambda, because the three tables differ in length and so in type.
    auto lay = [this](const auto& columns) {
        for (const Column& c : columns) Label(c.row, c.column, c.width, c.label);
    };
    // Another market gets no labels, and ShowDescriptor refuses it too.
    if (m_nMarket == 0) lay(kCm);
    else if (m_nMarket == 1 && m_nKind == 5) lay(kSpread);
    else if (m_nMarket == 1) lay(kCo);
}

// A label the fill writes with its date, both only when the date converts. An end date not set
// keeps its label and an empty value: converted, 0 would read as today's date.
void CSecurityDescriptorWnd::DatedLabel(int column, const char* label, int32_t seconds) {
    char date[16] = "";
    if (seconds != 0 && CUtility::SecondsToDateText(seconds, date) == 0) return;
    // The grid is used untested, so a fill may run only after OnCreate has succeeded.
    Grid(2)->SetItemText(0, column, label, 0);
    if (seconds != 0) Value(2, column + 1, date);
}

// Row 2's book closure and no-delivery pairs: book closure only with both the record date and its
// start set (else the record date alone where the layout has one), no delivery with its start set.
void CSecurityDescriptorWnd::FillPeriods(const ldb_security_info& s, bool cmLayout) {
    // With a record date but no closure start, the CM layout shows the record date in column 11
    // and the other layout shows nothing.
    if (s.lRecordDate > 0 && s.lBookClosureStart > 0) {
        DatedLabel(2, "BC Start", s.lBookClosureStart);
        DatedLabel(4, "BC End", s.lBookClosureEnd);
    } else if (s.lRecordDate > 0 && cmLayout) {
        DateValue(2, 11, s.lRecordDate);
    }
    if (cmLayout && s.lNoDeliveryStart > 0) {
        DatedLabel(6, "ND Start ", s.lNoDeliveryStart);
        DatedLabel(8, "ND End", s.lNoDeliveryEnd);
    }
}

// Amounts are stored in hundredths, so a rate of 825 shows as 8.25. An amount of zero or less
// leaves its cell untouched instead of writing 0.00.
void CSecurityDescriptorWnd::FillCM(const ldb_security_info& s) {
    Value(0, 0, SdField(s.cSecurityName, sizeof s.cSecurityName, 25));
    if (s.iRate > 0) Value(0, 2, SdNumber("%2.2f", s.iRate / 100.0));
    if (s.lFaceValue > 0) Value(0, 4, SdNumber("%2.2f", s.lFaceValue / 100.0));
    if (s.lInitialMargin > 0) Value(1, 1, SdNumber("%2.2f", s.lInitialMargin / 100.0));
    if (s.lRegularLot > 0) Value(1, 3, std::to_string(s.lRegularLot));
    if (s.lTickSize > 0) Value(1, 5, SdNumber("%2.2f", s.lTickSize / 100.0));
    if (const std::string band = SdField(s.cPriceRangeText, sizeof s.cPriceRangeText, 13); !band.empty()) Value(1, 7, band);
    DateValue(1, 9, s.lMaturityDate);
    DateValue(1, 11, s.lExDate);
    DateValue(2, 1, s.lIPDate);
    FillPeriods(s, true);
    Value(3, 1, SdField(s.cSpecification, sizeof s.cSpecification, 25));
}

void CSecurityDescriptorWnd::FillCO(const ldb_security_info& s) {
    const int decimals = s.iPricePrecision;
    Value(0, 0, SdField(s.cSecurityName, sizeof s.cSecurityName, 25));
    Value(0, 2, s.cCorporateAdjusted == 'Y' ? "YES" : "NO");
    if (s.lInitialMargin > 0) Value(1, 1, SdNumber("%2.2f", s.lInitialMargin / 100.0));
    if (s.lRegularLot > 0) Value(1, 3, std::to_string(s.lRegularLot));
    if (s.lTickSize > 0) Value(1, 5, SdPrice(s.lTickSize, decimals));
    // Written without a zero test, unlike the lot and tick above. At two decimals, 9500 and 10500
    // give 95.00 and 105.00 around the dash.
    Value(1, 7, SdPrice(s.lPriceRange[0], decimals) + " - " + SdPrice(s.lPriceRange[1], decimals));
    DateValue(1, 9, s.lMaturityDate);
    DateValue(1, 11, s.lExDate);
    DateValue(2, 1, s.lIPDate);
    FillPeriods(s, false);
    DateValue(2, 9, s.lFinalExerciseDate);
    Value(3, 1, SdField(s.cSpecification, sizeof s.cSpecification, 25));
    if (const std::string quality = SdField(s.cPriceRangeText, sizeof s.cPriceRangeText, 13); !quality.empty())
        Value(3, 3, quality);
}

// Returns 1 once a record was found and written, 0 with the cells untouched otherwise. The kind is
// not checked, so a window laid out for spreads must be filled through ShowSpreadDescriptor
// instead.
int CSecurityDescriptorWnd::ShowDescriptor(int32_t token) {
    if (m_nMarket != 0 && m_nMarket != 1) return 0;
    ldb_security_info s{};
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByToken(token, &s) != 0) return 0;
    if (m_nMarket == 0) FillCM(s);
    else FillCO(s);
    return 1;
}

// Expects the spread layout and does not check for it. The lot shown is the smallest quantity that
// is a whole number of lots in both legs: lots of 50 and 75 give 150.
int CSecurityDescriptorWnd::ShowSpreadDescriptor(int32_t token1, int32_t token2) {
    ldb_spdcontract_info sp{};
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSpdContractInfo(token1, token2, &sp) != 0) return 0;
    // The first leg's symbol sets the decimals for the tick and for both ends of the price range.
    const int decimals = gApp.m_Utility.GetSymbolPrecision(SdField(sp.cLeg1Symbol, sizeof sp.cLeg1Symbol, 10));
    Value(0, 1, SdField(sp.cLeg1InstrumentName, sizeof sp.cLeg1InstrumentName, 6));
    Value(0, 3, SdField(sp.cLeg1Symbol, sizeof sp.cLeg1Symbol, 10));
    Value(0, 5, SdField(sp.cLeg2Symbol, sizeof sp.cLeg2Symbol, 10));
    DateValue(0, 7, sp.lLeg1ExpiryDate);
    DateValue(1, 1, sp.lLeg2ExpiryDate);
    // The legs' regular lots, the first leg's tick.
    if (sp.lLeg1Values[0] > 0 && sp.lLeg2Values[0] > 0)
        Value(1, 3, std::to_string(CUtility::LeastCommonMultiple(sp.lLeg1Values[0], sp.lLeg2Values[0])));
    if (sp.lLeg1Values[2] > 0) Value(1, 5, SdPrice(sp.lLeg1Values[2], decimals));
    Value(1, 7, SdPrice(sp.lValues[3], decimals) + std::string(6, ' ') + SdPrice(sp.lValues[4], decimals));
    return 1;
}
