/*
 * Runs the logon form: it builds the controls, checks what is typed, hands a complete set of
 * fields to m_Controller and shows what comes back. Confirm goes through ReadAndCheck to the
 * controller and starts the answer timer; the host's messages then enter by WindowProc, and
 * OnHostData restarts or stops that timer after the controller has handled them. Report shares the
 * checks, but ends in a dealer sign-on or in a start record posted to the report window. The
 * form's stage is held in a few members (forced change, new password stage, confirm attempts,
 * expired password), which decide what the next Confirm means. ResetForm puts back all of these
 * but the expired flag.
 */
#include "logon/logonwnd.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/colorscheme.h"
#include "controls/gedit.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/uploadldb.h"
#include "logon/ldbdownload.h"
#include "logon/logonhelper.h"
#include "messages/messagewindow.h"
#include "net/interactive.h"
#include "net/netmessages.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/reportstart.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "logon/uploadui.h"
#include "wire/logoncipher.h"
#include "wire/logonsettings.h"

namespace {

// A control's id is also its slot: 0 to 5 are the fields and 6 to 10 the buttons. Creation,
// layout, painting and key handling all rely on this split, so a new field moves every button id.
constexpr int kFieldCount = 6;
constexpr int kButtonCount = 5;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDisabledGrey = RGB(127, 127, 127);
constexpr COLORREF kStatusGreen = RGB(0, 255, 0);

// Indexed by field slot, so the order must stay that of the fields table in OnCreate.
const char* const kLabelTexts[kFieldCount] = {"Market ID", "User ID", "Member ID", "Password", "New Password",
                                              "Dealer ID"};
const char* const kButtonTexts[kButtonCount] = {"C&onfirm", "Ca&ncel", "&Upload", "&Report", "E&xit"};

// Cuts blanks at the end only; leading ones stay. A text of nothing but blanks becomes empty.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

HWND MainFrameHandle() { return gApp.GetWindowHandle(WT_MAIN_FRAME, 0); }

// Shared by all logon windows and read at each StartTimer, so a changed value counts from the next
// start and not for a timer already running.
UINT gAnswerTimeoutMs = kLogonAnswerTimeoutMs;

}  // namespace

// A market setting of 0 is taken as 1 here. The pending flag is cleared because Confirm, Cancel
// and Upload do nothing while it is set, which would leave a new form dead.
CLogon::CLogon() : CMDIChildView(WT_LOGON, kFieldCount + kButtonCount, 1), m_Controller(this) {
    m_nMarketIndex = gApp.m_nLogonMarket == 0 ? 1 : gApp.m_nLogonMarket;
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)];
    session.m_bSignOnPending = 0;
    session.SetDisplayOffset(0);
    m_strTitle = "Logon";
}

// Takes down the timer, the kept passwords, the report connections and the upload window, in that
// order. The secrets are wiped explicitly, as freeing the object would leave their bytes in
// memory.
CLogon::~CLogon() {
    if (GetSafeHwnd()) KillTimer(kLogonAnswerTimer);
    WipeSecret(m_szNewPasswordCopy, sizeof m_szNewPasswordCopy);
    WipeSecret(m_szForcedPassword, sizeof m_szForcedPassword);
    for (auto& connection : m_pReportConnection) {
        // The application still knows a report window by its handle, so that entry is cleared
        // while the handle can be compared. Once the connection is reset, the entry would name a
        // window that is gone. Without a session gApp is not touched.
        if (connection && SessionExists()) {
            for (int market = 0; market < 2; ++market)
                if (gApp.GetReportWindowHandle(market) == connection->GetSafeHwnd()) gApp.SetReportWindow(market, nullptr);
        }
        connection.reset();
    }
    if (m_pUpload && m_pUpload->GetSafeHwnd()) m_pUpload->DestroyWindow();
}

void CLogon::SetAnswerTimeoutForTests(UINT ms) { gAnswerTimeoutMs = ms; }

// The factory makes the window by its class name. The lambda returns a plain pointer, so ownership
// passes to whoever asks for the view.
void CLogon::Register() {
    CAppFactory::RegisterViewClass("CLogon", [] { return static_cast<CMDIChildView*>(new CLogon()); });
}

// ---- creation and layout ----

int CLogon::OnCreate(CREATESTRUCT* cs) {
    // Any control that can't be made ends the creation with -1, so the rest of the class may count
    // on a full set, though most methods still test for null.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    m_pUpload = std::make_unique<CUploadUI>(this);
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    // One row for each field, in slot order. A limit of 0 sets no limit. The market starts
    // disabled because it is chosen by FillMarketList, and the dealer id starts hidden and
    // disabled until ShowDealerField brings it up.
    struct Field {
        int mode;
        int limit;
        DWORD style;
    } fields[kFieldCount] = {
        {6, 0, edit | WS_DISABLED},          {1, 5, edit}, {3, 5, edit | ES_UPPERCASE},
        {0, 8, edit | ES_PASSWORD},          {0, 8, edit | ES_PASSWORD},
        {1, 5, (edit & ~WS_VISIBLE) | WS_DISABLED},
    };
    for (int i = 0; i < kFieldCount; ++i) {
        GEDIT_CREATE c;
        c.style = fields[i].style;
        // A placeholder size; Layout moves every control before OnCreate returns.
        c.rect = RECT{0, 0, 100, 20};
        c.parent = this;
        c.id = static_cast<UINT>(i);
        c.inputMode = fields[i].mode;
        c.keyNotify = 1;
        if (!CreateEdit(c)) return -1;
        if (fields[i].limit > 0) LimitControlText(i, fields[i].limit);
        const DWORD labelStyle = WS_CHILD | (i == kLogonDealerIdField ? 0 : WS_VISIBLE);
        if (!CreateLabel(kLabelTexts[i], labelStyle, RECT{0, 0, 100, 20}, this, -1, m_crText, m_crBack,
                         kLogonFirstFieldLabel + i))
            return -1;
    }
    for (int i = 0; i < kButtonCount; ++i) {
        // The report button is made disabled and without WS_VISIBLE. ShowReportButton brings it up
        // once the market's configuration offers a report connection.
        DWORD style = WS_CHILD | BS_OWNERDRAW | (i + kFieldCount == kLogonReportButton ? WS_DISABLED : WS_VISIBLE);
        if (!CreateButton(kButtonTexts[i], style, RECT{0, 0, 100, 24}, this, kFieldCount + i)) return -1;
    }
    if (!CreateLabel("", WS_CHILD | WS_VISIBLE | SS_CENTER, RECT{0, 0, 100, 20}, this, -1, kStatusGreen, m_crBack,
                     kLogonStatusLabel))
        return -1;
    const std::string footer = "- Version " + gApp.GetVersionText() + "    Trading system of the exchange's members";
    if (!CreateLabel(footer, WS_CHILD | WS_VISIBLE | SS_CENTER, RECT{0, 0, 100, 20}, this, -1, m_crText, m_crBack,
                     kLogonFooterLabel))
        return -1;
    RECT client{};
    GetClientRect(&client);
    // Horizontal positions are designed for a width of 800: a client 1024 wide gives a factor of
    // 1.28. The factor never falls below 0.5 here, so a client still without a width doesn't
    // collapse the form to nothing. A height of 700 puts the first row at 200.
    Layout(client.right, client.bottom, std::max(0.5f, client.right / 800.0f), client.bottom / 3.5f);
    // Comes last because it needs the market field and the upload button, and through
    // ShowReportButton the report button too.
    FillMarketList();
    return 0;
}

// Places everything from the first row down. With top 200 and a vertical factor of 1, the fields
// lie at 200, 240 and so on to 400, the buttons at 450, the status line at 500 and the footer at
// 550. The row step is scaled by yf, while the gaps below the last row are fixed.
void CLogon::Layout(int width, int, float xf, float top) {
    const float yf = gApp.m_fYFactor > 0 ? gApp.m_fYFactor : 1.0f;
    auto x = [xf](int v) { return static_cast<int>(v * xf); };
    int lastRow = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const int y = static_cast<int>((top + 40 * i) * yf);
        lastRow = y;
        if (CWidgetWnd* label = GetLabel(kLogonFirstFieldLabel + i)) label->MoveWindow(x(260), y, x(100), 20);
        if (CWidgetWnd* field = GetControl(i)) field->MoveWindow(x(420), y, x(100), 20);
    }
    const int buttonY = lastRow + 50;
    // "&Report" comes after Exit at the row's own step, so the others keep their places.
    const int buttonX[kButtonCount][2] = {{150, 250}, {285, 385}, {420, 520}, {685, 785}, {550, 650}};
    for (int i = 0; i < kButtonCount; ++i) {
        if (CWidgetWnd* button = GetControl(kFieldCount + i))
            button->MoveWindow(x(buttonX[i][0]), buttonY, x(buttonX[i][1] - buttonX[i][0]), 26);
    }
    if (CWidgetWnd* status = GetLabel(kLogonStatusLabel)) status->MoveWindow(x(80), lastRow + 100, x(620) + 100, 20);
    // The footer ends at the window's edge or at design position 800, whichever comes first: with
    // a factor of 1 and a width of 700 it is 670 wide.
    if (CWidgetWnd* footer = GetLabel(kLogonFooterLabel))
        footer->MoveWindow(x(30), lastRow + 150, std::min(width, x(800)) - x(30), 16);
}

// Lays the form out again after a plain resize; minimising and maximising leave the positions
// alone, and so does an empty size, which would pile the controls on each other. Sizes are capped
// by the screen: a window 1600 wide on a screen of 1280 gives the factor 1.6, not 2. The first row
// lies higher than at creation, at the height divided by 4.5.
void CLogon::OnSize(UINT type, int cx, int cy) {
    CMDIChildView::OnSize(type, cx, cy);
    if (type != SIZE_RESTORED || cx <= 0 || cy <= 0) return;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const float xf = screenWidth > 0 ? std::min(screenWidth, cx) / 800.0f : cx / 800.0f;
    Layout(cx, cy, xf, std::min(screenHeight, cy) / 4.5f);
}

void CLogon::SetFrameState() {
    if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = 0;
}

int CLogon::GetNumericId() { return 1000 + gApp.GetWindowCount(WT_LOGON); }

// ---- painting ----

void CLogon::FillMarketList() {
    // Brings the market list in line with which markets are active. With none active it offers
    // "CO" alone; otherwise it offers those not yet active, so with "CO" logged on only "CM" is
    // left. The upload and report buttons are set on the way, so callers need not do it.
    auto* list = dynamic_cast<CGEdit*>(GetControl(kLogonMarketField));
    CWidgetWnd* upload = GetControl(kLogonUploadButton);
    if (list == nullptr) return;
    const std::string current = list->GetWindowTextString();
    const bool noneActive = gApp.CountActiveMarkets() == 0;
    std::vector<std::pair<std::string, unsigned>> items;
    if (noneActive) {
        items.emplace_back("CO", 1);
    } else {
        for (unsigned market = 0; market < 2; ++market)
            if (!gApp.m_MarketSession[market].m_bActive.Load()) items.emplace_back(market == 0 ? "CM" : "CO", market);
    }
    if (upload) upload->EnableWindow(noneActive ? TRUE : FALSE);
    // Every paint comes here: a list that already holds these items with the shown one current is
    // left alone, as its emptying and refilling would ask for another paint, and so on for ever.
    bool filled = list->GetItemCount() == static_cast<int>(items.size()) && list->GetCurrentItem() >= 0 &&
                  list->GetItemText(list->GetCurrentItem()) == current;
    for (size_t i = 0; filled && i < items.size(); ++i) filled = list->GetItemText(static_cast<int>(i)) == items[i].first;
    if (!filled) {
        list->ClearItems();
        for (const auto& [name, market] : items) list->AddItem(name, market);
        // The shown name is kept if there is one, otherwise the name of the current market is
        // tried, and "CO" is the last resort. The selection matters beyond the display, as
        // ReadAndCheckFields takes the market from this field's text and stops on anything but
        // "CO".
        if (noneActive) {
            const std::string name = current.empty() ? CAppSession::GetMarketName(m_nMarketIndex) : current;
            if (!list->SelectListItem(name.empty() ? "CO" : name, 1, FALSE)) list->SelectListItem("CO", 1, FALSE);
        } else if (!current.empty()) {
            list->SelectListItem(current, 1, FALSE);
        }
    }
    // Done at each call, also when the items were left alone, so the market stays closed to typing
    // whatever enabled it before.
    list->EnableWindow(FALSE);
    ShowReportButton();
}

// Follows the configuration flag of the current market. The index is tested first because it goes
// straight into the configuration array.
void CLogon::ShowReportButton() {
    CWidgetWnd* button = GetControl(kLogonReportButton);
    if (button == nullptr || m_nMarketIndex < 0 || m_nMarketIndex > 1) return;
    const bool offered = gApp.m_Config[static_cast<size_t>(m_nMarketIndex)].m_bReportConnection.load() == 1;
    button->ShowWindow(offered ? SW_SHOW : SW_HIDE);
    button->EnableWindow(offered ? TRUE : FALSE);
}

void CLogon::OnPaint() {
    CPaintDC dc(this);
    // Good for one paint: CheckConfiguration sets it before opening the configuration. The paint
    // context is made ahead of this test because its construction marks the area as painted;
    // returning without it would bring the paint message back again and again.
    if (m_bSkipPaint) {
        m_bSkipPaint = 0;
        return;
    }
    // Before any drawing, as the headings and frames below are placed by where the controls are.
    FillMarketList();
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(client, m_crBack);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    // The welcome line and the title above the form.
    CFont bold;
    bold.CreateFont(18, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* old = dc.SelectObject(&bold);
    // The headings hang above the market field, so they follow Layout without sums of their own. A
    // first row at 200 puts the welcome line at 60 to 90 and the title at 95 to 150. Without the
    // field, a third of the client height stands in, and the max calls keep both out of negative
    // positions.
    const int firstRow = GetControl(kLogonMarketField) ? [&] {
        RECT r{};
        GetControl(kLogonMarketField)->GetWindowRect(&r);
        ScreenToClient(&r);
        return static_cast<int>(r.top);
    }() : client.bottom / 3;
    RECT welcome{0, std::max(0, firstRow - 140), client.right, std::max(0, firstRow - 110)};
    dc.DrawText("Welcome to the Derivatives Exchange", &welcome, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    CFont large;
    large.CreateFont(40, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&large);
    RECT title{0, std::max(0, firstRow - 105), client.right, std::max(0, firstRow - 50)};
    dc.DrawText("ZORT - CO", &title, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    // The old font goes back before the two local fonts are destroyed, since a font still selected
    // into a device context can't be deleted properly. The pens and brushes below are treated the
    // same way.
    dc.SelectObject(old);
    // The field frames: light grey outside, white inside; the dealer id only for a CONTROL user.
    const int16_t type = gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)].m_nUserType;
    // The dealer id is the last slot, so a count of 5 instead of 6 is enough to leave its frame
    // out.
    const int frames = IsControlUserType(type) ? kFieldCount : kFieldCount - 1;
    CBrush none;
    none.CreateNullBrush();
    CBrush* oldBrush = dc.SelectObject(&none);
    CPen grey(PS_SOLID, 1, kLightGrey);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* oldPen = dc.SelectObject(&grey);
    for (int i = 0; i < frames; ++i) {
        CWidgetWnd* field = GetControl(i);
        if (field == nullptr) continue;
        RECT r{};
        field->GetWindowRect(&r);
        // GetWindowRect gives screen positions; the frames are drawn in the form's own.
        ScreenToClient(&r);
        dc.SelectObject(&grey);
        dc.RoundRect(r.left - 5, r.top - 5, r.right + 5, r.bottom + 5, 13, 13);
        dc.SelectObject(&white);
        dc.RoundRect(r.left - 3, r.top - 3, r.right + 3, r.bottom + 3, 15, 15);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// Colours the labels: green for the status line, light grey for the label of a disabled field, and
// the normal text colour for the rest. As the colour is worked out at paint time, enabling or
// disabling a field has to be followed by a repaint, which EnableFields asks for.
HBRUSH CLogon::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (nCtlColor != CTLCOLOR_STATIC) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    COLORREF text = m_crText;
    if (wnd == GetLabel(kLogonStatusLabel)) text = kStatusGreen;
    for (int i = 0; i < kFieldCount; ++i) {
        if (wnd != GetLabel(kLogonFirstFieldLabel + i)) continue;
        CWidgetWnd* field = GetControl(i);
        if (field == nullptr || !field->IsWindowEnabled()) text = kLightGrey;
    }
    dc->SetTextColor(text);
    dc->SetBkColor(m_crBack);
    dc->SetBkMode(TRANSPARENT);
    // Kept in a member because the system uses the brush after this call returns; a local one
    // would be destroyed by then. Each call replaces the one before.
    m_pCtlBrush = std::make_unique<CBrush>(m_crBack);
    return *m_pCtlBrush;
}

// Draws the five buttons, ids 6 to 10, and passes anything else to the base class. Each is a
// filled round shape with a second one set in by 3 on every side, so the outer colour stays
// visible as a rim.
void CLogon::OnDrawItem(int id, DRAWITEMSTRUCT* dis) {
    if (dis == nullptr || id < kFieldCount || id >= kFieldCount + kButtonCount) {
        CMDIChildView::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    const RECT r = dis->rcItem;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
    // A focus change wins over the disabled state, so the rim turns white even on a disabled
    // button.
    const COLORREF outer = dis->itemAction == ODA_FOCUS ? RGB(255, 255, 255)
                           : disabled                    ? kDisabledGrey
                                                         : GetSysColor(COLOR_ACTIVECAPTION);
    CBrush outerBrush(outer);
    CPen outerPen(PS_SOLID, 1, outer);
    CBrush* oldBrush = dc->SelectObject(&outerBrush);
    CPen* oldPen = dc->SelectObject(&outerPen);
    dc->RoundRect(r.left, r.top, r.right, r.bottom, 19, 19);
    CBrush face(GetSysColor(COLOR_BTNFACE));
    CPen rim(PS_SOLID, 1, kLightGrey);
    dc->SelectObject(&face);
    dc->SelectObject(&rim);
    dc->RoundRect(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3, 17, 17);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // The text comes from the table by id less 6, so id 6 reads entry 0, the confirm button. It is
    // not read back from the control.
    std::string text = kButtonTexts[id - kFieldCount];
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(disabled ? kDisabledGrey : RGB(0, 0, 0));
    RECT t = r;
    dc->DrawText(text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- fields ----

std::string CLogon::GetFieldText(int slot) const {
    CWidgetWnd* field = GetControl(slot);
    return field ? field->GetWindowTextString() : std::string();
}

// The buffer must hold kLogonPasswordBuffer bytes. It is zeroed first and at most one byte fewer
// is copied, so the result always ends in a zero and longer input is cut. The string read from the
// field is wiped before it is freed.
void CLogon::ReadSecretField(int slot, char* buffer) const {
    std::string text = GetFieldText(slot);
    std::memset(buffer, 0, kLogonPasswordBuffer);
    std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), kLogonPasswordBuffer - 1));
    WipeSecret(text.data(), text.size());
}

void CLogon::SetFieldText(int slot, const std::string& text) {
    if (CWidgetWnd* field = GetControl(slot)) field->SetWindowText(text);
}

bool CLogon::IsFieldEnabled(int slot) const {
    CWidgetWnd* field = GetControl(slot);
    return field != nullptr && field->IsWindowEnabled();
}

// A hidden field is passed over, so the dealer id has to be shown before it is given the focus.
void CLogon::FocusField(int slot) {
    if (CWidgetWnd* field = GetControl(slot); field && field->IsWindowVisible()) field->SetFocus();
}

// Opens or closes the fields for typing as a group. It doesn't touch the buttons.
void CLogon::EnableFields(bool enable) {
    for (int i = 0; i < kFieldCount; ++i) {
        CWidgetWnd* field = GetControl(i);
        if (field == nullptr) continue;
        // The market is never typed; the dealer id only while it is asked for.
        if (i == kLogonMarketField) continue;
        if (i == kLogonDealerIdField && !field->IsWindowVisible()) continue;
        field->EnableWindow(enable ? TRUE : FALSE);
    }
    if (CWidgetWnd* label = GetLabel(kLogonStatusLabel)) label->Invalidate();
    Invalidate();
}

// Being visible is how the rest of the class knows that a dealer id is being asked for:
// EnableFields, OnSetFocus and OnReportReply all test it. Showing and enabling therefore go
// together, and hiding also drops what was typed.
void CLogon::ShowDealerField(bool show) {
    CWidgetWnd* field = GetControl(kLogonDealerIdField);
    CWidgetWnd* label = GetLabel(kLogonFirstFieldLabel + kLogonDealerIdField);
    if (field) {
        if (!show) field->SetWindowText("");
        field->ShowWindow(show ? SW_SHOW : SW_HIDE);
        field->EnableWindow(show ? TRUE : FALSE);
    }
    if (label) {
        label->ShowWindow(show ? SW_SHOW : SW_HIDE);
        label->EnableWindow(show ? TRUE : FALSE);
    }
}

std::string CLogon::GetStatusText() const {
    CWidgetWnd* status = GetLabel(kLogonStatusLabel);
    return status ? status->GetWindowTextString() : std::string();
}

void CLogon::ShowStatusText(const std::string& text) {
    if (CWidgetWnd* status = GetLabel(kLogonStatusLabel)) status->SetWindowText(text);
}

std::string CLogon::DefaultPassword(int market) const { return GetDefaultInitialPassword(market == 1 ? 1 : 0); }

// Shifts each character by the table entry for its position. The whole buffer is zeroed first, so
// equal texts give equal buffers over their full length, which the memcmp in CheckNewPassword
// needs. The text must end in a zero or fill the buffer up to its last byte.
void CLogon::Scramble(const char* text, char* out) const {
    std::memset(out, 0, kLogonPasswordBuffer);
    for (int k = 0; k < kLogonPasswordBuffer - 1 && text[k] != '\0'; ++k)
        out[k] = static_cast<char>(static_cast<unsigned char>(text[k]) + m_Scramble[k]);
}

// ---- the form's actions ----

bool CLogon::CheckConfiguration() {
    CAppRegistry registry;
    // A stored default for the market counts as configured; the rest of the method runs only when
    // it is empty.
    if (!registry.ReadMarketDefaultAt(m_nMarketIndex).empty()) return true;
    AfxMessageBox(kTextNoConfiguration, MB_OK);
    m_bSkipPaint = 1;
    // Stands only while the configuration is open and is taken back right after the call.
    gApp.m_bConfigRequested = 1;
    if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
    gApp.m_bConfigRequested = 0;
    // A saved configuration takes effect at the next start and ends the terminal, so no logon
    // goes on with it; a cancelled one gives the attempt up.
    ResetForm();
    ShowStatusText("");
    return false;
}

// The buffers are wiped here for every failed check, so the many early returns in
// ReadAndCheckFields need not do it. After false the caller has nothing to send and nothing to
// clear.
bool CLogon::ReadAndCheck(char* password, char* newPassword) {
    if (ReadAndCheckFields(password, newPassword)) return true;
    WipeSecret(password, kLogonPasswordBuffer);
    WipeSecret(newPassword, kLogonPasswordBuffer);
    return false;
}

// Returns true only when an attempt may be sent; false also covers the normal stops where the user
// has to type something more. The market comes first, then its configuration and database, and
// only then the user's fields. The ids are stored in members even if a later check fails.
bool CLogon::ReadAndCheckFields(char* password, char* newPassword) {
    const std::string marketName = GetFieldText(kLogonMarketField);
    const int market = marketName == "CO" ? 1 : -1;
    // Only "CO" has a logon sequence; nothing else reaches one.
    if (market != 1) return false;
    m_nMarketIndex = market;
    m_strUserId = GetFieldText(kLogonUserIdField);
    m_strMemberId = GetFieldText(kLogonMemberIdField);
    m_strDealerId = GetFieldText(kLogonDealerIdField);
    if (!CheckConfiguration()) return false;
    if (!gApp.OpenCommonDatabase(market)) {
        AfxMessageBox(kTextCommonDbError, MB_OK);
        return false;
    }
    const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    // A CONTROL user who signed on names a dealer: the user fields are not read again.
    if (IsControlUserType(session.m_nUserType) && !session.m_bActive.Load()) return true;
    // A CONTROL user naming a dealer has returned by now, with both buffers still as the caller
    // zeroed them.
    std::memset(password, 0, kLogonPasswordBuffer);
    std::memset(newPassword, 0, kLogonPasswordBuffer);
    // In a forced change the password field has been emptied, so the current password comes from
    // the copy kept when the change was asked for.
    if (m_bForcedChange)
        std::memcpy(password, m_szForcedPassword, kLogonPasswordBuffer);
    else
        ReadSecretField(kLogonPasswordField, password);
    ReadSecretField(kLogonNewPasswordField, newPassword);

    // The id has to begin with a number other than zero: "abc" and "0" both convert to 0 and are
    // turned away, while "12" passes.
    if (m_strUserId.empty() || std::atol(m_strUserId.c_str()) == 0) {
        ShowStatusText(kTextEnterUserId);
        SetFieldText(kLogonUserIdField, "");
        FocusField(kLogonUserIdField);
        return false;
    }
    if (m_strMemberId.empty()) {
        ShowStatusText(kTextEnterMember);
        FocusField(kLogonMemberIdField);
        return false;
    }
    // With two markets, 1 - market is the other one. If it is already logged on, both have to be
    // under the same member; its stored id is trimmed because it may carry blanks at the end.
    const CMarketSession& other = gApp.m_MarketSession[static_cast<size_t>(1 - market)];
    if (other.m_bActive.Load() && Trimmed(other.m_strMember) != m_strMemberId) {
        AfxMessageBox(kTextOtherMember, MB_OK);
        return false;
    }
    if (!m_bForcedChange) {
        if (password[0] == '\0') {
            ShowStatusText(kTextEnterPassword);
            FocusField(kLogonPasswordField);
            return false;
        }
        std::string initial = DefaultPassword(market);
        // Declared after the string it covers, so it is destroyed first and wipes the text while
        // the string still owns it, on whichever return is taken.
        const ScopedWipe wipeInitial(initial.data(), initial.size());
        const size_t typed = std::strlen(password);
        // The test is true for the initial password and for any leading part of it: were it
        // "ABCDEFGH", then "ABC" would match as well. It is made only when no new password was
        // given along with it.
        if (newPassword[0] == '\0' && typed <= initial.size() && initial.compare(0, typed, password) == 0) {
            ShowStatusText(kTextMustChange);
            SetFieldText(kLogonPasswordField, "");
            FocusField(kLogonNewPasswordField);
            // From here on the next Confirm reads the password from the kept copy and skips this
            // block, so the user has only the new password to type.
            m_bForcedChange = 1;
            std::memcpy(m_szForcedPassword, password, kLogonPasswordBuffer);
            return false;
        }
    }
    if (newPassword[0] != '\0' && !CheckNewPassword(password, newPassword)) return false;
    return true;
}

// Takes the new password in two rounds, each started by a Confirm of its own. The first valid
// entry is stored scrambled and false is returned to have it typed again; only a matching second
// entry returns true. A first mismatch gives one more try and the second one resets the form, so
// three valid entries are the most that one change can take.
bool CLogon::CheckNewPassword(const char* password, const char* newPassword) {
    char scrambled[kLogonPasswordBuffer];
    Scramble(newPassword, scrambled);
    auto again = [this] {
        SetFieldText(kLogonNewPasswordField, "");
        FocusField(kLogonNewPasswordField);
    };
    if (m_nNewPasswordStage == 1) {
        std::string initial = DefaultPassword(m_nMarketIndex);
        const ScopedWipe wipeInitial(initial.data(), initial.size());
        // The length comes first because the last test reads eight characters of the new password.
        // That test compares only the first eight with the initial password, so a longer text
        // beginning the same way is refused too.
        if (std::strlen(newPassword) < 8) {
            ShowStatusText(kTextPolicy);
        } else if (std::strcmp(newPassword, password) == 0) {
            ShowStatusText(kTextSameAsCurrent);
        } else if (initial.compare(0, 8, newPassword, 8) == 0) {
            ShowStatusText(kTextNewNotValid);
        } else {
            // Only the scrambled form is kept between the two rounds; the next entry is scrambled
            // in the same way and compared with it.
            std::memcpy(m_szNewPasswordCopy, scrambled, sizeof m_szNewPasswordCopy);
            m_nNewPasswordStage = 2;
            ShowStatusText(kTextRetype);
        }
        WipeSecret(scrambled, sizeof scrambled);
        // The field is emptied after a good entry as well as a refused one, as the next thing
        // wanted is always typed from the start.
        again();
        return false;
    }
    const bool same = std::memcmp(scrambled, m_szNewPasswordCopy, sizeof scrambled) == 0;
    WipeSecret(scrambled, sizeof scrambled);
    if (same) return true;
    // Counts from 1: the first mismatch raises it to 2 and keeps the stored copy, so the user may
    // retype against the same first entry.
    if (m_nConfirmAttempts == 1) {
        ShowStatusText(kTextConfirmAgain);
        m_nConfirmAttempts = 2;
        again();
        return false;
    }
    ResetForm();
    ShowStatusText(kTextTypedTwice);
    return false;
}

// Sends the attempt once the checks pass. A false from ReadAndCheck is no error to report here, as
// the check has already told the user what it could.
void CLogon::Confirm() {
    char password[kLogonPasswordBuffer] = {};
    char newPassword[kLogonPasswordBuffer] = {};
    if (!ReadAndCheck(password, newPassword)) return;
    // The helper wipes both buffers; the fields are emptied as soon as they are read.
    SetFieldText(kLogonPasswordField, "");
    SetFieldText(kLogonNewPasswordField, "");
    const bool sent = m_Controller.Confirm(m_nMarketIndex, m_strUserId.c_str(), m_strMemberId.c_str(), password,
                                           newPassword, m_strDealerId.c_str());
    // Wiped here as well, so no path through the controller can leave a password on the stack.
    WipeSecret(password, sizeof password);
    WipeSecret(newPassword, sizeof newPassword);
    // Nothing was sent, so no answer will come; the fields are still open for another try.
    if (!sent) {
        StopTimer();
        return;
    }
    // The confirmed new password is sent; the copies are not needed any more.
    WipeSecret(m_szNewPasswordCopy, sizeof m_szNewPasswordCopy);
    WipeSecret(m_szForcedPassword, sizeof m_szForcedPassword);
    StartTimer();
    EnableFields(false);
    // The fields are disabled first, so OnSetFocus finds none to pass the focus to and the window
    // keeps it. That is what lets Escape reach OnKeyDown while the answer is awaited.
    SetFocus();
}

void CLogon::Report() { ReportFor(m_nMarketIndex); }

// Starts a report logon in one of two ways. A CONTROL user who is signed on but not active sends
// the dealer id through the market's helper; anyone else gets a new report connection and a record
// posted to the report window. Whichever way is taken, failure ends in the same reset.
void CLogon::ReportFor(int market) {
    if (market < 0 || market > 1) return;
    char password[kLogonPasswordBuffer] = {};
    char newPassword[kLogonPasswordBuffer] = {};
    if (!ReadAndCheck(password, newPassword)) return;
    ShowStatusText(kTextSendingLogon);
    StartTimer();
    // Tells OnTimer that a missing answer belongs to a report attempt, which has its own text and
    // its own way out. ResetForm clears it.
    m_bReportAttempt = 1;
    EnableFields(false);
    const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    bool sent = false;
    if (IsControlUserType(session.m_nUserType) && !session.m_bActive.Load()) {
        CLogonHelper* helper = m_Controller.GetHelper(market);
        sent = helper != nullptr && helper->SendSignOnAlternate(m_bReportLogon, m_strDealerId.c_str()) != 0;
    } else if (OpenReportConnection(market)) {
        // The start record carries the password to the report window in a pool node, which the
        // report window wipes once it has built its request; the pool zeroes it on release too,
        // also when the post is dropped unhandled.
        REPORT_START_RECORD record{};
        // The text fields in front of nMarket are filled with blanks and not closed by a zero: a
        // user id of "123" is followed by blanks. At most five characters of each id are copied.
        std::memset(&record, ' ', offsetof(REPORT_START_RECORD, nMarket));
        std::memcpy(record.szUserId, m_strUserId.data(), std::min<size_t>(m_strUserId.size(), 5));
        std::memcpy(record.szMemberId, m_strMemberId.data(), std::min<size_t>(m_strMemberId.size(), 5));
        std::memcpy(record.szPassword, password, std::strlen(password));
        record.nMarket = static_cast<int16_t>(market);
        HWND reportWindow = gApp.GetWindowHandle(WT_REPORT, 0);
        // Without a report window there is nobody to take the record, and the attempt counts as
        // not sent.
        sent = reportWindow != nullptr &&
               gApp.m_Utility.PostSecretToWindow(reportWindow, WM_REPORT_START, 0, &record, sizeof record) != 0;
        WipeSecret(&record, sizeof record);
    }
    WipeSecret(password, sizeof password);
    WipeSecret(newPassword, sizeof newPassword);
    SetFieldText(kLogonPasswordField, "");
    SetFieldText(kLogonNewPasswordField, "");
    if (!sent) {
        ShowStatusText(kTextFatalError);
        StopTimer();
        ResetForm();
    }
}

// Leaves at most one report connection open over both markets: whatever is registered for either
// is signed off and closed before the new one is made.
bool CLogon::OpenReportConnection(int market) {
    for (int m = 0; m < 2; ++m) {
        HWND existing = gApp.GetReportWindowHandle(m);
        if (existing == nullptr) continue;
        ::SendMessage(existing, WM_SIGN_OFF_RESET, 0, 0);
        gApp.SetReportWindow(m, nullptr);
        // A connection held by this form is destroyed through its owner. One registered from
        // elsewhere is only asked to close, as its object is not this form's to delete.
        if (m_pReportConnection[m] && m_pReportConnection[m]->GetSafeHwnd() == existing) {
            m_pReportConnection[m].reset();
        } else {
            ::SendMessage(existing, WM_CLOSE, 0, 0);
        }
    }
    // A report connection is always an X.25 circuit, whatever the market's protocol.
    auto* connection = new CInteractive(market, true);
    // The form owns the object before its window is made, so a failed creation is cleaned up by
    // the reset below. It is registered with the application only once the window exists.
    m_pReportConnection[market].reset(connection);
    if (!connection->CreateHidden(market == 0 ? "RAZEVURO CM Report Interactive" : "RAZEVURO FO Report Interactive",
                                  static_cast<UINT>(market))) {
        m_pReportConnection[market].reset();
        return false;
    }
    gApp.SetReportWindow(market, connection);
    return true;
}

void CLogon::Cancel() {
    ResetForm();
    ShowStatusText("");
}

// Does nothing while the frame is hidden. The close is posted rather than sent, so this method
// finishes its reset before the main frame acts on it.
void CLogon::Exit() {
    CMDIChild* frame = GetFrame();
    const bool visible = frame ? frame->IsWindowVisible() != 0 : IsWindowVisible() != 0;
    if (!visible) return;
    if (HWND main = MainFrameHandle()) ::PostMessage(main, WM_CLOSE, 0, 0);
    ResetForm();
    ShowStatusText("");
}

// Loads the master files from disk into the database. It is refused while any market is active,
// the same condition FillMarketList uses to enable the button.
void CLogon::Upload() {
    if (gApp.CountActiveMarkets() != 0) return;
    const int market = gApp.m_nLogonMarket == 0 ? 1 : gApp.m_nLogonMarket;
    // The window is made at the first upload and reused by later ones.
    if (m_pUpload && m_pUpload->GetSafeHwnd() == nullptr) m_pUpload->Create(resources::IDD_UPLOAD_PROCESS, this);
    if (m_pUpload && m_pUpload->GetSafeHwnd()) {
        m_pUpload->MoveWindow(40, 100, 300, 315);
        m_pUpload->ShowWindow(SW_SHOW);
        m_pUpload->SetProgressRange(0, 4);
        m_pUpload->SetStatusText(kTextUploading);
    }
    if (!gApp.OpenCommonDatabase(market)) {
        if (m_pUpload) m_pUpload->SetStatusText(kTextUploadDbError);
        return;
    }
    // The master files lie in the root of the logon market's log drive.
    const std::string root = CUtility::GetLogDrive(market) + ":\\";
    // The error_code form of the test doesn't throw, so a drive that can't be read counts as a
    // file not found.
    auto found = [&](const char* name) {
        std::error_code ec;
        return std::filesystem::is_regular_file(CUtility::ToLocalPath(root + Trimmed(name)), ec)
                   ? CUploadUI::kFound
                   : CUploadUI::kNotFound;
    };
    UPLOAD_FILES_FOUND files;
    files.nParticipant = found(CUploadLDB::kParticipantFile);
    files.nContract = found(CUploadLDB::kContractFile);
    files.nSpreadContract = found(CUploadLDB::kSpreadContractFile);
    files.nCrossCurrency = found(CUploadLDB::kCrossCurrencyFile);
    // The participant and contract files are required. The spread and cross currency files may be
    // missing; the upload is told by the same record which were found.
    if (files.nParticipant == CUploadUI::kFound && files.nContract == CUploadUI::kFound) {
        // The upload empties the contract map and ends by closing and backing up the database.
        const bool done = RunMasterFileUpload(*m_pUpload, files, static_cast<int16_t>(market));
        const char* text = done ? kTextUploadDone : kTextUploadNotProper;
        if (m_pUpload) m_pUpload->SetStatusText(text);
        ShowStatusText(text);
        // Hidden only after success; otherwise it stays up with its message.
        if (done && m_pUpload) m_pUpload->ShowWindow(SW_HIDE);
        return;
    }
    if (m_pUpload) {
        m_pUpload->ShowParticipantFileFound(files.nParticipant);
        m_pUpload->ShowContractFileFound(files.nContract);
        m_pUpload->SetStatusText(kTextUploadFailed);
        m_pUpload->EnableOk();
    }
    ShowStatusText(kTextUploadFailed);
    // The database was opened above and no upload ran to close it, so it is closed here.
    gApp.m_Utility.CloseAndBackUpCommonDatabase(market);
}

// Gives up whatever is under way. If a logon is busy, the main frame is told first and by
// SendMessage, so it has finished before the market's session is reset and the controller lets go
// of the attempt.
void CLogon::Escape() {
    if (gApp.m_bLogonBusy) {
        if (HWND main = MainFrameHandle()) ::SendMessage(main, WM_SIGN_OFF_RESET, static_cast<WPARAM>(m_nMarketIndex), 0);
        gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)].Reset();
        m_Controller.Abandon();
    }
    ResetForm();
    ShowStatusText("");
    // Cleared here because ResetForm leaves it; otherwise OnSetFocus would go on choosing the new
    // password field.
    m_bPasswordExpired = 0;
}

// Brings the form back to its first state, and is used by every way an attempt can end for good.
// It doesn't clear the status text, so callers set or empty that themselves. The market field
// keeps its text.
void CLogon::ResetForm() {
    if (CWidgetWnd* main = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame); main && main->IsIconic())
        main->ShowWindow(SW_RESTORE);
    // The next download request looks at these flags, so one left set would still count there.
    gApp.m_bIndexRefresh[static_cast<size_t>(m_nMarketIndex)] = 0;
    StopTimer();
    EnableFields(true);
    for (int i = kLogonUserIdField; i < kFieldCount; ++i) SetFieldText(i, "");
    m_bForcedChange = 0;
    m_bReportAttempt = 0;
    m_bReportLogon = 0;
    m_nNewPasswordStage = 1;
    m_nConfirmAttempts = 1;
    WipeSecret(m_szNewPasswordCopy, sizeof m_szNewPasswordCopy);
    WipeSecret(m_szForcedPassword, sizeof m_szForcedPassword);
    // Nothing of an earlier logon stays with the sequence: the next one is watched and builds
    // its lists as the first did.
    m_Controller.Reset();
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)];
    // An active market keeps its user type. For any other it must go, as a CONTROL type left
    // behind would make ReadAndCheckFields skip the user fields of the next user.
    if (!session.m_bActive.Load()) {
        session.m_bSignOnPending = 0;
        session.m_nUserType = -1;
    }
    gApp.m_bLogonBusy = 0;
    m_strUserId.clear();
    m_strMemberId.clear();
    // After EnableFields, which enables a dealer field that is still visible; hiding it here
    // closes it again.
    ShowDealerField(false);
    FocusField(kLogonUserIdField);
    Invalidate();
}

void CLogon::FocusFirstField() {
    // An emptied list no longer matches the expected items, so FillMarketList builds it afresh
    // instead of leaving it alone.
    if (auto* list = dynamic_cast<CGEdit*>(GetControl(kLogonMarketField))) list->ClearItems();
    // Filled now, not at the next paint: an Enter typed ahead of the paint would find no market
    // and be dropped without a word.
    FillMarketList();
    Invalidate();
}

// ---- the sequence's view ----

void CLogon::AskForDealerId(const std::string& text) {
    // It is the user's turn now, and the timer measures only the host. The next Confirm starts it
    // again.
    StopTimer();
    ShowStatusText(text);
    SetFieldText(kLogonDealerIdField, "");
    ShowDealerField(true);
    // The user's own fields stay closed, as the next Confirm takes the CONTROL way through
    // ReadAndCheckFields and doesn't read the passwords again.
    for (int i = kLogonUserIdField; i <= kLogonNewPasswordField; ++i)
        if (CWidgetWnd* field = GetControl(i)) field->EnableWindow(FALSE);
    FocusField(kLogonDealerIdField);
    Invalidate();
}

// Ends an attempt by its error code: 16053 keeps the ids and waits for a new password, 16100
// leaves the user fields filled but disabled, and any other code resets the form.
void CLogon::EndAttempt(int16_t errorCode) {
    StopTimer();
    if (errorCode == 16053) {
        // The password has expired: a new one is asked for, the ids stay.
        m_bPasswordExpired = 1;
        const std::string user = m_strUserId;
        const std::string member = m_strMemberId;
        EnableFields(true);
        SetFieldText(kLogonUserIdField, user);
        SetFieldText(kLogonMemberIdField, member);
        SetFieldText(kLogonPasswordField, "");
        FocusField(kLogonNewPasswordField);
        return;
    }
    if (errorCode == 16100) {
        for (int i = kLogonUserIdField; i <= kLogonNewPasswordField; ++i)
            if (CWidgetWnd* field = GetControl(i)) field->EnableWindow(FALSE);
        return;
    }
    ResetForm();
}

void CLogon::LogonCompleted(int market) {
    m_bPasswordExpired = 0;
    EnableFields(true);
    ResetForm();
    ShowStatusText("");
    // Read and cleared in one step, so a value is reported once and a later one is not lost
    // between the two.
    const int down = gApp.m_nBroadcastDown.exchange(0);
    if (down == 2 || down == 3) AfxMessageBox(std::string("CO") + " - " + kTextBroadcastCircuit, MB_OK);
    // With a market watch open the focus goes to its frame. The refresh flags of both markets are
    // cleared only in this case, after the name list has been refilled.
    if (CWnd* watch = gApp.GetWindow(WT_MARKET_WATCH, 0)) {
        if (auto* view = dynamic_cast<CMDIChildView*>(watch); view && view->GetFrame()) view->GetFrame()->SetFocus();
        gApp.RefillNameCombo();
        gApp.m_bIndexRefresh = {0, 0};
    }
    (void)market;
}

// ---- timer ----

void CLogon::StartTimer() {
    // Setting a timer under an id already in use replaces it, so each call gives the full time
    // again.
    SetTimer(kLogonAnswerTimer, gAnswerTimeoutMs);
    m_bTimerRunning = 1;
}

void CLogon::StopTimer() {
    if (GetSafeHwnd()) KillTimer(kLogonAnswerTimer);
    m_bTimerRunning = 0;
}

// The answer didn't come in time. A report attempt is tested first and ended here; an ordinary
// logon is handed to the controller. If neither is waiting, the focus is left where it is.
void CLogon::OnTimer(UINT id) {
    if (id != kLogonAnswerTimer) {
        CMDIChildView::OnTimer(id);
        return;
    }
    // A timer repeats until it is killed, so it is stopped before anything that may take long or
    // open a message box.
    StopTimer();
    if (m_bReportAttempt) {
        ShowStatusText(kTextReportNoConnection);
        gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)].Reset();
        m_Controller.Abandon();
        ResetForm();
        ShowStatusText(kTextReportNoConnection);
    } else if (m_Controller.IsAwaitingAnswer()) {
        m_Controller.OnAnswerTimeout();
    } else {
        return;
    }
    EnableWindow(TRUE);
    SetFocus();
}

// ---- messages ----

LRESULT CLogon::OnHostData(WPARAM wParam, LPARAM lParam) {
    // The low byte of wParam is the market and its high word the message length; lParam names the
    // message in the pool.
    const int market = static_cast<int>(LOWORD(wParam) & 0xFF);
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        int16_t code = 0;
        // The code lies at bytes 10 and 11 and is read only if the length covers a header;
        // otherwise it stays 0 and no code test matches. It is copied because the address need not
        // be aligned for a 16-bit read.
        if (HIWORD(wParam) >= kHostHeaderLength) std::memcpy(&code, static_cast<const uint8_t*>(data) + 10, 2);
        // The host's last answer of the logon: what follows it (the main frame's build, its
        // questions to the user) is not the host's to answer in time.
        if (code == 1111) StopTimer();
        // The timer is judged only after this call, since the controller may have ended the
        // attempt in it. A result of 0 for a message outside the download leaves a running timer
        // as it is, so such messages don't prolong the wait.
        const int result = m_Controller.OnHostData(market, static_cast<const uint8_t*>(data), HIWORD(wParam));
        // A step went on (a download message of any result is the download going on): the next
        // one has its own time to answer, up to the logon's end. An attempt that ended waits for
        // nothing.
        if (!m_Controller.IsAwaitingAnswer() || code == 1111) StopTimer();
        else if (result != 0 || ldbdownload::IsDownloadCode(code)) StartTimer();
    }
    // Done whether or not the lock succeeded, so the pool entry is given back on every path.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}

LRESULT CLogon::OnLogonComplete() {
    {
        // The user's colour scheme into every open window.
        auto scheme = std::make_unique<CColorScheme>();
        scheme->m_strScheme = gApp.m_strColorScheme;
        scheme->LoadSchemeFile(-1, -1);
    }
    m_Controller.OnLogonComplete();
    LoadPriceYieldTable(m_Controller.GetMarket());
    return 0;
}

void CLogon::LoadPriceYieldTable(int market) {
    // Only the database folder of the market's drive under the run-time root: the drive setting
    // picks the drive folder, MapPath keeps the path inside.
    const std::string drive = CUtility::GetLogDrive(market);
    // The drive must be a single character, as it becomes the start of a path, and the market is
    // checked before it is used as an index.
    if (drive.size() != 1 || market < 0 || market > 1) return;
    if (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) return;
    if (const auto file = platform::MapPath(drive + ":\\RIZIDOZA-KWL\\PriceYield.txt"))
        gApp.m_PriceYieldTable.LoadOnce(*file);
}

LRESULT CLogon::OnStatusText(WPARAM wParam, LPARAM lParam) {
    // A low byte of 1 gives the form back as well as showing the text. The reset comes before the
    // text is read, so the message is what stays on the form.
    if ((wParam & 0xFF) == 1) {
        EnableFields(true);
        ResetForm();
    }
    const void* data = nullptr;
    if (lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const char* text = static_cast<const char*>(data);
        const size_t length = HIWORD(wParam);
        // Ends at the first zero or at the given length, whichever comes first, so a text without
        // a closing zero is not read past its end.
        ShowStatusText(std::string(text, strnlen(text, length)));
    }
    StopTimer();
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}

// Handles the answer on the report connection. Any result but 0 means it is logged on; with 0 the
// answer may have brought up the dealer field, and the attempt then goes on with the next Report.
LRESULT CLogon::OnReportReply(WPARAM wParam, LPARAM lParam) {
    const int market = static_cast<int>(wParam & 0xFF);
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const int result = m_Controller.OnReportAnswer(market, static_cast<const uint8_t*>(data), HIWORD(wParam));
        if (result != 0) {
            // The report connection is logged on; its download is the report window's. The form
            // is given back at once rather than left to the answer timer.
            StopTimer();
            ResetForm();
        } else if (m_Controller.IsAwaitingAnswer()) {
            StopTimer();
        }
        // Remembered for that next Report, where ReportFor passes it on with the dealer id.
        if (result == 0 && GetControl(kLogonDealerIdField) && GetControl(kLogonDealerIdField)->IsWindowVisible())
            m_bReportLogon = 1;
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}

LRESULT CLogon::OnInteractiveLost() {
    // After error 16100 the user fields stay as they are; a logon under way is given back.
    if (m_Controller.IsLogonReached() && !m_Controller.IsAwaitingAnswer()) return 0;
    StopTimer();
    m_Controller.Abandon();
    EnableFields(true);
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)];
    // Left set, it would keep Confirm, Cancel and Upload from doing anything on the form just
    // given back.
    session.m_bSignOnPending = 0;
    session.Reset();
    EnableWindow(TRUE);
    SetFocus();
    FocusField(kLogonUserIdField);
    ShowStatusText(kTextInteractiveLost);
    if (CWidgetWnd* market = GetControl(kLogonMarketField)) market->EnableWindow(FALSE);
    return 0;
}

LRESULT CLogon::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_LOGON_COMPLETE: return OnLogonComplete();
    // Answered here and kept from the base class.
    case WM_USER + 203: return 0;
    case WM_COLOURS_CHANGED:
        // The labels take their colours from the block when they paint.
        for (int label = kLogonFirstFieldLabel; label <= kLogonFooterLabel; ++label)
            if (CWidgetWnd* l = GetLabel(label)) l->Invalidate();
        Invalidate();
        UpdateWindow();
        return 0;
    case WM_LOGON_STATUS_TEXT: return OnStatusText(wParam, lParam);
    case WM_REPORT_LOGON_REPLY: return OnReportReply(wParam, lParam);
    case WM_INTERACTIVE_LOST: return OnInteractiveLost();
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

// Passes the focus to the field where typing is expected: the dealer id if it is shown, then the
// new password if the old one has expired, then the user id if it is open. If none fits, the
// window keeps the focus, as it does while an answer is awaited.
void CLogon::OnSetFocus(CWidgetWnd* oldWnd) {
    CWidgetWnd::OnSetFocus(oldWnd);
    SetReturnFocus(0);
    if (CWidgetWnd* market = GetControl(kLogonMarketField)) market->Invalidate();
    if (CWidgetWnd* main = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame)) main->ModifyStyle(WS_MINIMIZEBOX, 0);
    CWidgetWnd* dealer = GetControl(kLogonDealerIdField);
    if (dealer && dealer->IsWindowVisible()) {
        dealer->SetFocus();
        return;
    }
    if (m_bPasswordExpired) {
        FocusField(kLogonNewPasswordField);
        return;
    }
    CWidgetWnd* user = GetControl(kLogonUserIdField);
    if (user && user->IsWindowEnabled()) user->SetFocus();
}

void CLogon::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    // The window itself has the focus while an answer is awaited: Escape ends the attempt there
    // too, and never hides the logon window.
    if (nChar == VK_ESCAPE) {
        Escape();
        return;
    }
    // A message stays until the user types something; Enter leaves it because it starts the next
    // check.
    if (nChar != VK_RETURN) ShowStatusText("");
    CWidgetWnd::OnKeyDown(nChar, repeat, flags);
}

bool CLogon::HandlesCommand(UINT id) const {
    return id == ID_LOGON_CONFIRM || id == ID_LOGON_CANCEL || id == ID_LOGON_EXIT || id == ID_LOGON_UPLOAD;
}

BOOL CLogon::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // While a sign-on is pending the four commands are still answered with TRUE, so they are
    // swallowed here and not offered to the base class.
    const bool pending = gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)].m_bSignOnPending != 0;
    switch (id) {
    case ID_LOGON_CONFIRM:
        if (!pending) Confirm();
        return TRUE;
    case ID_LOGON_CANCEL:
        if (!pending) Cancel();
        return TRUE;
    case ID_LOGON_EXIT:
        if (!pending) Exit();
        return TRUE;
    case ID_LOGON_UPLOAD:
        if (!pending) Upload();
        return TRUE;
    default: return CMDIChildView::OnCommand(wParam, lParam);
    }
}

BOOL CLogon::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
    // Escape ends an attempt here rather than hiding the window.
    if (note != nullptr && note->hdr.code == VK_ESCAPE && static_cast<int>(wParam) < kFieldCount + kButtonCount) {
        Escape();
        return TRUE;
    }
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

// Typing in a control clears the status line, but Enter and focus changes don't. The checks show a
// text and then move the focus, and that move would otherwise erase it at once.
void CLogon::OnControlKey(UINT, UINT key, UINT) {
    if (key != VK_RETURN && key != GEN_SETFOCUS && key != GEN_KILLFOCUS) ShowStatusText("");
}

// Ids below 6 are fields and all lead to the same action; from 6 on the id picks the button.
void CLogon::OnEnterKey(UINT id, UINT) { ControlAction(static_cast<int>(id), static_cast<int>(id) < kFieldCount); }

void CLogon::OnDefaultAction() { Confirm(); }

void CLogon::ControlAction(int slot, bool fromField) {
    if (fromField) {
        // Enter in a field: the view's default action, without the pending test.
        OnDefaultAction();
        return;
    }
    // Read at the moment of the key, so a button pressed twice finds the state left by the first
    // press.
    const bool pending = gApp.m_MarketSession[static_cast<size_t>(m_nMarketIndex)].m_bSignOnPending != 0;
    switch (slot) {
    case kLogonConfirmButton:
        if (!pending) Confirm();
        break;
    case kLogonCancelButton:
        if (!pending) Cancel();
        break;
    case kLogonUploadButton:
        if (!pending) Upload();
        break;
    case kLogonReportButton:
        if (!pending) Report();
        break;
    case kLogonExitButton: Exit(); break;
    default: break;
    }
}
