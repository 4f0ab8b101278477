// The trade, order and auction inquiries sent to the host (1700, 1710, 1720, 1740) and not yet
// answered. A direct answer (1701, 1711, 1721, 1723, 1725, 1741) is taken as an answer only when it matches one of
// them: a stray or replayed answer must not open an order window with an order nobody asked for.
//
// Entries are added by the request builders after a post (or queueing) that succeeded and taken
// by the reply classification; both may run on different threads, so the list has its own lock.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

class COutstandingInquiries {
public:
    // requestCode 1700 with the trade number, 1710 or 1720 with the order number, or 1740 with the
    // auction number; false
    // (nothing kept) for any other code.
    bool Add(int requestCode, double key);
    // Takes the oldest entry that replyCode answers with that key (1701 answers 1700 by trade
    // number, 1711/1723 answer 1710,
    // 1721/1725 answer 1720 by order number; 1741 answers 1740 by auction number). False when
    // none matches: the answer is not to be used. A 1741 carries the auction's side, the
    // initiator's, which a solicitor's inquiry did not ask with: the side is not compared.
    bool Match(int replyCode, double key);
    // An error answer carries no key: the oldest inquiry its code answers is given up. False when
    // none was outstanding.
    bool DropOldest(int replyCode);
    // Outstanding inquiries of a request code (1700, 1710, 1720, 1740), or of all with 0.
    size_t Count(int requestCode = 0) const;
    // Gives every inquiry up (logoff).
    void Clear();

    // The request code a reply code answers, or 0.
    static int RequestOf(int replyCode);

private:
    struct Entry {
        int nRequestCode;
        double dKey;
    };
    mutable std::mutex m_Lock;
    std::deque<Entry> m_Entries;
};
