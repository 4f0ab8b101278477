// The wait cursor while a listing, a sort or a request runs on a page, the previous one back when
// the scope ends.
#pragma once

#include "platform/widgetwnd.h"

class CInquiryWaitCursor {
public:
    CInquiryWaitCursor() : m_saved(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~CInquiryWaitCursor() { SetCursor(m_saved); }
    CInquiryWaitCursor(const CInquiryWaitCursor&) = delete;
    CInquiryWaitCursor& operator=(const CInquiryWaitCursor&) = delete;

private:
    HCURSOR m_saved;
};
