// Dialogs and property sheets over QDialog, made from dialog templates, modal or modeless, with
// the keyboard of a dialog: Tab and Shift+Tab move among the tab stops, Enter presses the focused
// push button or else the default one (IDOK when none is set), Escape is IDCANCEL, Alt with a
// mnemonic letter presses that button or goes to the control after that label. IDOK and IDCANCEL
// reach OnOK and OnCancel.
//
// A modal dialog's loop keeps the GUI thread's message queue running: posts and sends to the
// thread's windows are handled while it is open, as under a Win32 modal loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/widgetwnd.h"

class CDialog;
class CTabCtrl;

// What DoDataExchange moves between the controls and the dialog's members.
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
    // Ends the exchange: the value of the control just read is not acceptable.
    void Fail() { m_failed = true; }
    bool Failed() const { return m_failed; }
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;

private:
    bool m_failed = false;
};

// Binds ctrl to the dialog's control id the first time (it takes the control over).
void DDX_Control(CDataExchange* dx, int id, CWidgetWnd& ctrl);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button in the group that starts at id, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
// At most max characters: the control takes no more, and a longer value fails the exchange.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int max);
// A whole number from min to max, else the standard message and the exchange fails.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);

class CDialog : public CWidgetWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWidgetWnd* parent = nullptr);
    // A template the caller keeps alive.
    explicit CDialog(const DialogTemplate* tmpl, CWidgetWnd* parent = nullptr);
    ~CDialog() override;

    // Shows the dialog and waits until EndDialog; its argument, or -1 when the dialog could not
    // be made (no such template, not the GUI thread) or its window was destroyed without EndDialog.
    virtual INT_PTR DoModal();
    // Makes the dialog modeless; it shows when its template has WS_VISIBLE.
    BOOL Create(UINT templateId, CWidgetWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate* tmpl, CWidgetWnd* parent = nullptr);
    // Ends a modal dialog with result; a modeless one is hidden.
    void EndDialog(int result);
    bool IsModal() const { return m_modal; }
    UINT TemplateId() const { return m_templateId; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    // Controls to members (save) or members to controls; FALSE when a value was refused.
    BOOL UpdateData(BOOL save = TRUE);

    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWidgetWnd* ctrl);
    void NextDlgCtrl();
    void PrevDlgCtrl();
    // Dialog units to pixels in this dialog's font.
    void MapDialogRect(RECT* rect) const;
    // The control with that id anywhere in the dialog (pages of a sheet included).
    CWidgetWnd* FindControl(int id) const;

    BOOL PreTranslateMessage(MSG* msg) override;
    // The dialog keyboard for msg (its window in this dialog); TRUE when it took the message.
    BOOL IsDialogMessage(MSG* msg);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    UINT CtlColorKind() const override { return CTLCOLOR_DLG; }
    // A control of a class the layer does not know: a derived dialog may make it; the default
    // makes a plain window.
    virtual std::unique_ptr<CWidgetWnd> MakeCustomControl(const std::string& className);
    // Builds the window and its controls from the template, then WM_INITDIALOG; asChild makes it
    // a child window at place (a sheet's page).
    BOOL Build(const DialogTemplate* tmpl, CWidgetWnd* parent, bool modal, bool asChild = false,
               const RECT* place = nullptr);
    INT_PTR RunModal();
    // False once the dialog is deleted: it may be while a loop of its own waits.
    std::shared_ptr<bool> AliveFlag() const { return m_alive; }

    const DialogTemplate* m_template = nullptr;
    CWidgetWnd* m_parentWnd = nullptr;

private:
    std::vector<CWidgetWnd*> TabOrder() const;
    CWidgetWnd* FocusedControl(HWND hwnd) const;
    bool PressMnemonic(char letter, CWidgetWnd* from);
    bool MoveInGroup(CWidgetWnd* from, bool forward);

    UINT m_templateId = 0;
    SIZE m_baseUnits{8, 16};
    UINT m_defId = 0;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = 0;
    bool m_inLoop = false;  // RunModal's loop is waiting for EndDialog or the window's end
};

// Property sheets.
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
// Wizard mode: no tabs, pages change only by program or the wizard buttons; Back, Next, Finish,
// Cancel and Help in place of OK, Cancel and Apply, under an etched line.
inline constexpr DWORD PSH_WIZARD = 0x00000020;
inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;
inline constexpr int ID_WIZSEPARATOR = 0x3026;
inline constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    UINT nStartPage = 0;
};

class CPropertySheet;

// A page: a child dialog made from its template the first time it is shown.
class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const DialogTemplate* tmpl, UINT captionId = 0);

    // The page becomes the shown one (FALSE: stay on the page before).
    virtual BOOL OnSetActive();
    // The page is left, or the sheet's OK or Apply pressed: FALSE keeps the user on it.
    virtual BOOL OnKillActive();
    // OK or Apply for a page that was shown: the default takes its values (OnOK).
    virtual BOOL OnApply();
    // Wizard buttons: 0 goes to the page after (before), -1 stays, else the template id of the
    // page to show. Finish: TRUE ends the sheet with ID_WIZFINISH.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    virtual BOOL OnWizardFinish();
    void OnOK() override;
    void OnCancel() override;
    // Enables the sheet's Apply button.
    void SetModified(BOOL changed = TRUE);
    CPropertySheet* GetSheet() const { return m_sheet; }
    std::string Caption() const;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_sheet = nullptr;
    UINT m_captionId = 0;
    bool m_modified = false;
    bool m_shownBefore = false;
};

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const std::string& caption, CWidgetWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWidgetWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    int GetPageIndex(CPropertyPage* page) const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetTitle(const std::string& title);
    CTabCtrl* GetTabControl() const { return m_tabs; }
    // Before the sheet is made.
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    // Which of Back, Next and Finish are enabled (PSWIZB_*): Finish shows in Next's place.
    void SetWizardButtons(DWORD flags);

    INT_PTR DoModal() override;
    // Makes the sheet modeless, shown.
    BOOL Create(CWidgetWnd* parent = nullptr, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                DWORD exStyle = 0);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    PROPSHEETHEADER m_psh;

private:
    friend class CPropertyPage;
    void BuildTemplate();
    bool ShowPage(int index);
    bool ApplyAll();
    void EnableApply(bool enable);
    void PressWizardButton(int id);

    std::string m_caption;
    std::vector<CPropertyPage*> m_pages;
    CTabCtrl* m_tabs = nullptr;
    int m_active = -1;
    DialogTemplate m_sheetTemplate;
    RECT m_pageArea{};
    RECT m_wizardPageUnits{};
};
