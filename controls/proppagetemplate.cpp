/*
 * Passes the page's data exchange and commands on to m_fields, which does the contract-field work.
 */
#include "controls/proppagetemplate.h"

// The two edit references point into m_fields, so m_fields must stay declared before them.
CPropPageTemplate::CPropPageTemplate(UINT pageId, UINT captionId)
    : CPropertyPage(pageId, captionId),
      m_fields(*this, CContractFields::Kind::Page),
      m_SymbolEdit(m_fields.m_SymbolEdit),
      m_ExpiryEdit(m_fields.m_ExpiryEdit) {}

CPropPageTemplate::CPropPageTemplate(const DialogTemplate* tmpl, UINT captionId)
    : CPropertyPage(tmpl, captionId),
      m_fields(*this, CContractFields::Kind::Page),
      m_SymbolEdit(m_fields.m_SymbolEdit),
      m_ExpiryEdit(m_fields.m_ExpiryEdit) {}

void CPropPageTemplate::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    m_fields.Bind(dx);
}

BOOL CPropPageTemplate::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The base class sees the command too, whatever m_fields did with it.
    m_fields.RouteCommand(wParam, false);
    return CPropertyPage::OnCommand(wParam, lParam);
}
