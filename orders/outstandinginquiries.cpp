/*
 * Keeps sent inquiries in sending order, new ones at the back, and removes one when a reply
 * answers it. Replies are first translated to their request code, then the list is searched from
 * the front under the lock that guards each access to it.
 */
#include "orders/outstandinginquiries.h"

#include <algorithm>

bool COutstandingInquiries::Add(int requestCode, double key) {
    if (requestCode != 1700 && requestCode != 1710 && requestCode != 1720 && requestCode != 1740) return false;
    std::lock_guard guard(m_Lock);
    m_Entries.push_back({requestCode, key});
    return true;
}

int COutstandingInquiries::RequestOf(int replyCode) {
    switch (replyCode) {
    case 1701: return 1700;
    // Two reply codes share one request code, so either form of answer can settle the same
    // inquiry.
    case 1711: case 1723: return 1710;
    case 1721: case 1725: return 1720;
    case 1741: return 1740;
    default: return 0;
    }
}

bool COutstandingInquiries::Match(int replyCode, double key) {
    const int request = RequestOf(replyCode);
    if (request == 0) return false;
    std::lock_guard guard(m_Lock);
    // Duplicates are kept, and one reply settles one of them: after two Add(1710, 5) calls,
    // Match(1723, 5) removes the first and leaves the second. Keys are compared exactly, which
    // holds for whole numbers up to 2^53.
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [&](const Entry& e) { return e.nRequestCode == request && e.dKey == key; });
    if (it == m_Entries.end()) return false;
    m_Entries.erase(it);
    return true;
}

bool COutstandingInquiries::DropOldest(int replyCode) {
    const int request = RequestOf(replyCode);
    if (request == 0) return false;
    std::lock_guard guard(m_Lock);
    // Entries for other request codes are skipped, so the front of the list is not necessarily the
    // one dropped.
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [&](const Entry& e) { return e.nRequestCode == request; });
    if (it == m_Entries.end()) return false;
    m_Entries.erase(it);
    return true;
}

size_t COutstandingInquiries::Count(int requestCode) const {
    std::lock_guard guard(m_Lock);
    // Zero is free to mean all, since Add refuses it as a code.
    if (requestCode == 0) return m_Entries.size();
    return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                             [&](const Entry& e) { return e.nRequestCode == requestCode; }));
}

void COutstandingInquiries::Clear() {
    std::lock_guard guard(m_Lock);
    m_Entries.clear();
}
