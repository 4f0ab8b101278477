/*
 * Passes the dialog's data exchange and commands on to the contained contract fields.
 */
#include "controls/dialogtemplate.h"

// m_fields must stay declared before the two references, which bind to its members.
CDialogTemplate::CDialogTemplate(UINT dialogId, CWidgetWnd* parent)
    : CDialog(dialogId, parent),
      m_fields(*this, CContractFields::Kind::Dialog),
      m_SymbolEdit(m_fields.m_SymbolEdit),
      m_ExpiryEdit(m_fields.m_ExpiryEdit) {}

CDialogTemplate::CDialogTemplate(const DialogTemplate* tmpl, CWidgetWnd* parent)
    : CDialog(tmpl, parent),
      m_fields(*this, CContractFields::Kind::Dialog),
      m_SymbolEdit(m_fields.m_SymbolEdit),
      m_ExpiryEdit(m_fields.m_ExpiryEdit) {}

void CDialogTemplate::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    m_fields.Bind(dx);
}

BOOL CDialogTemplate::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The base gets the command as well, whether or not the fields handled it.
    m_fields.RouteCommand(wParam, true);
    return CDialog::OnCommand(wParam, lParam);
}
