// Handlers of the messages that concern no single order: market status, exchange and system
// texts, clearing messages, sign-on notices, limits, the outage notice, unlock requests and the
// two messages that only update the local database.
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "net/fomessage.h"
#include "net/fomessage_fields.h"
#include "net/othosthelper.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {
// Tested on a big-endian 16-bit word, so the bit sits in the second byte of that field: byte 77
// for the flag word at 76, byte 79 for the one at 78.
constexpr int16_t kFlagShown = 0x80;

// Limit values travel in hundredths of a rupee; lines show lakhs.
std::string Lakhs(double value) {
    // The divisor joins two steps, 100 hundredths to the rupee and 100,000 rupees to the lakh. A
    // field of 250,000,000 is 2,500,000 rupees and prints as 25 lakhs.
    std::string format;
    BuildFloatFormat(format, 10, 2, FALSE);
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), value / 10000000.0);
    return text;
}

// The mask keeps the index at 0 or 1, whatever number is passed in.
CMarketSession& Session(int market) { return gApp.m_MarketSession[static_cast<size_t>(market & 1)]; }

// The normal-market status word of the market's security records: the contracts (selector 1)
// for the derivatives market, the first records (selector 0) otherwise.
void SetSecuritiesNormalStatus(int16_t status, int market) {
    if (CRazeVuroDB* db = gApp.m_pDB) db->SetNormalMarketStatus(status, market == 1 ? 1 : 0);
}
}  // namespace

// Works in two stages. The record and its line are made for each flagged message; the session's
// status words, the security records and the beep follow only once the download is complete. A new
// status code belongs in the switch if it must not act during a replay, and above the download
// test if it must.
void CFOMessage::On6511MarketStatus(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    const int16_t code = HostI16(msg, 10);
    CopyTrimmed(rec->cInstrument, sizeof rec->cInstrument, msg + 44, 6);
    CopyTrimmed(rec->cSymbol, sizeof rec->cSymbol, msg + 50, 10);
    rec->lExpiryDate = WireI32(msg, 62);
    rec->lStrikePrice = WireI32(msg, 66);
    CopyTrimmed(rec->cOptionType, sizeof rec->cOptionType, msg + 70, 2);
    SetCategory(rec, "SYS");
    rec->uTransactionCode = static_cast<uint16_t>(code);
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    // An unflagged message ends here, before the open flag, the order update and the status words,
    // so it leaves no effect beyond the fields already put into a record that is dropped.
    if (!(WireI16(msg, 76) & kFlagShown)) {
        *disposition = 0;
        return;
    }
    char time[16] = {};
    CUtility::SecondsToTimeText(HostI32(msg, 4), time);
    AppendLine(rec, 0, time);
    // Set ahead of the download test below, so a replayed 6511 or 6521 raises the flag too.
    if (code == 6511 || code == 6521) m_bOpen = 1;
    AppendLine(rec, 0, "  " + LoadString(kIdsMachine) + StreamDigit(msg, true) + "  ");
    WrapText(rec, reinterpret_cast<const char*>(msg + 80), 0, TextLength(msg, 78, 80), 0, &rec->iLineCount);
    // WrapText may have counted up to four lines for a long text; these three codes count only the
    // first.
    if (code == 6511 || code == 6521 || code == 6522) rec->iLineCount = 1;
    CRazeVuroDB* db = gApp.m_pDB;
    // Also ahead of the download test, so a replayed 6585 updates the orders as well. The time
    // handed over is the one in the message header, not the time of processing.
    if (code == 6585 && db != nullptr) {
        POST_CLOSE_NOTICE notice{};
        notice.lFirst = 0;
        notice.lCancelTime = HostI32(msg, 4);
        db->UpdateOrderLDBForPostClose(notice);
    }
    CMarketSession& session = Session(m_nMarket);
    if (!session.m_bDownloadComplete.Load()) return;  // a replayed status changes nothing
    const int16_t type = WireI16(msg, 74);
    const bool ex = msg[8] == 'E' && msg[9] == 'X';
    const bool pl = msg[8] == 'P' && msg[9] == 'L';
    // Touches only the word of market type 1; the words of types 2 to 4 keep their values.
    auto setNormal = [&](int16_t value) {
        session.UpdateShared([&](MARKET_SHARED& shared) { shared.nNormalStatus[1] = value; });
    };
    switch (code) {
    case 6511:
    case 6521: {
        const int16_t value = code == 6511 ? 1 : 2;
        session.UpdateShared([&](MARKET_SHARED& shared) {
            // The range test must come before the indexing, because the type arrives from the host
            // and the words are used at 1 to 4. For example, 6521 with type 2 and "PL" in the
            // header puts 2 into nPlStatus[2].
            if (type >= 1 && type <= 4) {
                int16_t* words = ex ? shared.nExStatus : pl ? shared.nPlStatus : shared.nNormalStatus;
                words[type] = value;
            } else if (type == 5) {
                // Type 5 stands for all four types at once and goes to the normal words even when
                // the header says "EX" or "PL".
                for (int t = 1; t <= 4; ++t) shared.nNormalStatus[t] = value;
            }
        });
        // The session words and the security records use different numbers for the same event: an
        // opening puts 1 into the session word but 2 into the records. Code 6521 never reaches the
        // records, and an "EX" or "PL" opening does so only with type 5.
        if (code == 6511 && ((type == 1 && !ex && !pl) || type == 5)) SetSecuritiesNormalStatus(2, m_nMarket);
        CUtility::Beep();
        break;
    }
    case 6522:
        // For another market type the line is still shown, but no status changes and there is no
        // beep.
        if (type == 1) {
            setNormal(4);
            SetSecuritiesNormalStatus(2, m_nMarket);
            CUtility::Beep();
        }
        break;
    case 6531:
        // The type is not looked at here: the records get 1 and the session word of market type 1
        // gets 0.
        SetSecuritiesNormalStatus(1, m_nMarket);
        setNormal(0);
        break;
    case 6571:
        setNormal(3);
        if (db != nullptr) db->ClearIndexAndCcilOnce();
        break;
    default: break;
    }
}

// The text is kept only if it is flagged and addressed to this terminal, by broker and by branch.
// The broker id goes into the record first because the address test compares the trimmed copy, not
// the raw five bytes.
void CFOMessage::On6501GeneralMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    CopyTrimmed(rec->cBrokerId, sizeof rec->cBrokerId, msg + 42, 5);
    char category[4] = {};
    CopyTrimmed(category, sizeof category, msg + 47, 3);
    // "SS" in the header overrides the category the message itself carries at 47.
    SetCategory(rec, msg[8] == 'S' && msg[9] == 'S' ? "CMS" : category);
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    // Taken as one copy, so the broker id and the branch number compared below belong to the same
    // state of the session.
    const MARKET_SHARED session = Session(m_nMarket).GetShared();
    // A blank first character addresses every broker, just as branch 0 addresses every branch. A
    // message for the own broker but for branch 12 is dropped at a terminal of branch 7.
    const bool anyBroker = msg[42] == ' ';
    const bool ownBroker = session.strBrokerId == rec->cBrokerId;
    const int16_t branch = WireI16(msg, 40);
    if (!(WireI16(msg, 76) & kFlagShown) || !(anyBroker || ownBroker) ||
        !(branch == 0 || branch == session.nBranchNumber)) {
        *disposition = 0;
        return;
    }
    WritePrefix(msg, rec, true);
    WrapText(rec, reinterpret_cast<const char*>(msg + 80), 0, TextLength(msg, 78, 80), 0, &rec->iLineCount);
}

// Close to the 6501 layout, but the flag, the length and the text each lie two bytes further on,
// at 78, 80 and 82. The offsets of the two handlers are not interchangeable.
void CFOMessage::On6581SystemMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    CopyTrimmed(rec->cSymbol, sizeof rec->cSymbol, msg + 50, 10);
    std::strcpy(rec->cSeries, "GS");
    char category[4] = {};
    CopyTrimmed(category, sizeof category, msg + 75, 3);
    SetCategory(rec, category);
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    // Returning here also keeps an unflagged message away from the auction status update below.
    if (!(WireI16(msg, 78) & kFlagShown)) {
        *disposition = 0;
        return;
    }
    WritePrefix(msg, rec, true);
    if (gApp.m_pDB != nullptr) gApp.m_pDB->UpdateAuctionMktStatus(msg, m_nMessageLength);
    WrapText(rec, reinterpret_cast<const char*>(msg + 82), 0, TextLength(msg, 80, 82), 0, &rec->iLineCount);
}

// Tells this terminal's trader of a turnover warning, a deactivation or a reactivation, and keeps
// the session's user status in step. Notices for other traders are dropped before that status is
// touched.
void CFOMessage::On9010NccMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    const int16_t code = HostI16(msg, 10);
    SetCategory(rec, "NCC");
    rec->lMessageTime = HostI32(msg, 4);
    rec->uTransactionCode = static_cast<uint16_t>(code);
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    CopyTrimmed(rec->cSymbol, sizeof rec->cSymbol, msg + 52, 10);
    CopyTrimmed(rec->cSeries, sizeof rec->cSeries, msg + 62, 2);
    char time[16] = {};
    CUtility::SecondsToTimeText(HostI32(msg, 4), time);
    // The last decimal digit of byte 21, taken directly instead of through StreamDigit: 23 gives
    // 3.
    const int digit = static_cast<signed char>(msg[21]) % 10;
    AppendLine(rec, 0, std::string(time) + "  " + LoadString(kIdsMachine) + std::to_string(digit) + "  \t");
    char id[6] = {};
    // Five characters are copied into six zeroed bytes, so the last zero ends the text for atoi,
    // which also stops at a trailing blank: "1234 " gives 1234.
    std::memcpy(id, msg + 40, 5);
    CMarketSession& session = Session(m_nMarket);
    if (std::atoi(id) != session.GetShared().nTraderId) {
        *disposition = 0;
        return;
    }
    AppendLine(rec, 0, id, 5);
    auto setUserStatus = [&](char status) {
        session.UpdateShared([&](MARKET_SHARED& shared) { shared.cUserStatus = status; });
    };
    // Code 9011 needs no further field; any other code goes on to the kind at 50.
    if (code == 9011) {
        AppendLine(rec, 0, " has been reactivated");
        setUserStatus('A');
        return;
    }
    const int16_t kind = WireI16(msg, 50);
    // Kind 1 is only a warning and leaves the user status alone; kind 2 marks the user 'D', which
    // a later 9011 turns back to 'A'. With another kind the line ends after the id.
    if (kind == 1) {
        AppendLine(rec, 0, "Turnover Warning Limit has been exceeded");
    } else if (kind == 2) {
        AppendLine(rec, 0, " is deactivated - Turnover Limit exceeded");
        setUserStatus('D');
    }
}

// There is no flag or address test here, so each such message is shown.
void CFOMessage::On5295Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    char category[4] = {};
    CopyTrimmed(category, sizeof category, msg + 44, 3);
    SetCategory(rec, category);
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    AppendLine(rec, 0, "  ");
    WrapText(rec, reinterpret_cast<const char*>(msg + 50), 0, TextLength(msg, 48, 50), 0, &rec->iLineCount);
}

// One handler for three notices: 2311 reports a control sign-on, 2301 a sign-on, and any other
// code falls through to the sign-off text. Only 2301 can add the password lines.
void CFOMessage::On2301PasswordExpiryNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    const int16_t code = HostI16(msg, 10);
    SetCategory(rec, "OTH");
    rec->uTransactionCode = static_cast<uint16_t>(code);
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    const CMarketSession& session = Session(m_nMarket);
    // The name is cut to 26 characters before its trailing blanks go; blanks left at its end would
    // open a gap before the words that follow.
    std::string name = session.GetShared().strUserName.substr(0, 26);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (code == 2311) {
        AppendLine(rec, 0, "CONTROL SIGNED ON FOR " + name);
    } else {
        AppendLine(rec, 0, name + (code == 2301 ? " SIGNED ON." : " SIGNED OFF."));
    }
    // The low word of the 8-byte expiry date.
    const int32_t expiry = WireI32(msg, 18);
    // A zero date means there is nothing to announce, and the notice stays one line long.
    if (code == 2301 && expiry != 0) {
        char date[16] = {};
        CUtility::SecondsToDateText(expiry, date);
        AppendLine(rec, 0, "\t");
        AppendLine(rec, 1, "\t\t     Attention: User " + std::to_string(session.m_nUserId) +
                               ", Your Password shall expire on " + date + ".\t");
        AppendLine(rec, 2, std::string("\t\t\t     Kindly change it to avoid any login issue on ") + date + ".");
        // Must match the lines filled above, slots 0 to 2; a smaller count would leave the warning
        // out.
        rec->iLineCount = 3;
    }
    // Bytes 44 to 59 are cleared in the message itself, so code that reads the buffer after this
    // handler finds zeros there. The expiry date at 18 lies outside that range.
    std::memset(msg + 44, 0, 8);
    std::memset(msg + 52, 0, 8);
}

// Writes one line for each of four limits: two neighbouring doubles at futuresAt and two at
// optionsAt. The resource texts must stand in that same order, since line i takes text
// firstResource + i. For a 5717 this pairs the offsets 72, 80, 104 and 112 with the texts 15105 to
// 15108.
void CFOMessage::LimitLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int firstResource, int32_t number,
                            size_t futuresAt, size_t optionsAt) {
    const size_t at[4] = {futuresAt, futuresAt + 8, optionsAt, optionsAt + 8};
    for (int i = 0; i < 4; ++i) {
        if (i == 0) WritePrefix(msg, rec, false);
        else AppendLine(rec, i, "\t");
        const double value = WireDouble(msg, at[i]);
        std::string text = LoadString(static_cast<UINT>(firstResource + i)) + "  " + std::to_string(number) +
                           " has been set to ";
        // Exactly -1 is the host's mark for no limit and must be caught before the division. A
        // value of 500,000,000 prints as 50 lakhs.
        text += value == -1 ? std::string("Unlimited.") : "Rs.  " + Lakhs(value) + " lakhs.";
        if (i == 3) text += "\t";
        AppendLine(rec, i, text);
    }
    rec->iLineCount = 4;
}

void CFOMessage::On5717BranchLimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    SetCategory(rec, "SPD");
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    *disposition = 0;
    // The disposition is already 0 at this point, so an answer with an error code is dropped by
    // the plain return.
    if (HostI16(msg, 12) != 0) return;
    *disposition = kDispositionBoth;
    LimitLines(msg, rec, kIdsBranchLimitBase, WireI16(msg, 70), 72, 104);
}

void CFOMessage::On5731UserLimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    SetCategory(rec, "SPD");
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    *disposition = 0;
    if (HostI16(msg, 12) != 0) return;
    *disposition = kDispositionBoth;
    const int32_t user = WireI32(msg, 74);
    LimitLines(msg, rec, kIdsUserLimitBase, user, 112, 176);
    const double limits[4] = {WireDouble(msg, 112), WireDouble(msg, 120), WireDouble(msg, 176), WireDouble(msg, 184)};
    CMarketSession& session = Session(m_nMarket);
    // The sum is usable only if no limit is -1, because the mark for "unlimited" would otherwise
    // be added as an amount.
    bool allSet = true;
    double sum = 0;
    for (double v : limits) {
        allSet = allSet && v != -1;
        sum += v;
    }
    // The session follows only the signed-on user's own limits, and only outside the download, so
    // replayed limits leave it alone.
    if (allSet && user == session.m_nUserId && !gApp.m_bDownloadRunning) {
        // The stored value is replaced when it is -1 or below the sum: 400 with a sum of 1,000
        // becomes 1,000. The sum stays in hundredths, as received.
        session.UpdateShared([&](MARKET_SHARED& shared) {
            // Only the value limit: the quantity limit is another figure the 5731 does not carry.
            if (shared.dOrderValueLimit == -1 || shared.dOrderValueLimit < sum) shared.dOrderValueLimit = sum;
        });
    }
}

// Shared by the 5733 and 5772 handlers, which differ only in the words that open the line. The
// result is a fixed error text, the new limits, or nothing at all for an error without a text.
void CFOMessage::DealerLimitLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition, const char* what) {
    SetCategory(rec, "SPD");
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    const int16_t error = HostI16(msg, 12);
    const char* fixed = error == 16602   ? "The value lmt exceeds the lmt set by CM."
                        : error == 16052 ? "Function Not Available"
                        : error == 16001 ? "Invalid User"
                        : error == 16273 ? "not found."
                                         : nullptr;
    // Four known errors are shown to the user. Any other error drops the message, so the limits
    // below are formatted only when the error code is 0.
    if (error != 0 && fixed == nullptr) {
        *disposition = 0;
        return;
    }
    WritePrefix(msg, rec, false);
    if (fixed != nullptr) {
        AppendLine(rec, 0, std::string(fixed) + "\t");
        return;
    }
    const double quantity = WireDouble(msg, 50);
    const double value = WireDouble(msg, 58);
    std::string text = std::string(what) + " order qty for the user  " + std::to_string(WireI32(msg, 46)) +
                       " have been set to  ";
    // When the value limit is -1 the quantity is not printed; the word covers both.
    if (value == -1) {
        text += "unlimited.";
    } else {
        char qty[32];
        std::snprintf(qty, sizeof qty, "%.0f", quantity);
        text += "Rs. " + Lakhs(value) + " lakhs.  &  " + qty + " respectively. ";
    }
    AppendLine(rec, 0, text + "\t");
}

void CFOMessage::On5733LimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    DealerLimitLine(msg, rec, disposition, "Dealer order  value & ");
}

void CFOMessage::On5772LimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    DealerLimitLine(msg, rec, disposition, "Dealer Spread order  value & ");
}

// State 0 only announces the end of an outage. State 1 also resets the orders, prepares the watch
// files again, makes the open market watches reload and records the switch-over. Any other state
// leaves a line with the prefix alone.
void CFOMessage::On5294OutageNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, 44, disposition)) return;  // the state at 42
    SetCategory(rec, "SYS");
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, true);
    const int16_t state = WireI16(msg, 42);
    if (state == 0) {
        AppendLine(rec, 0, "End of the outage - CO");
        return;
    }
    if (state != 1) return;
    AppendLine(rec, 0, "Start of the outage - CO");
    rec->iLineCount = 2;
    if (m_pOTHelper != nullptr) m_pOTHelper->ResetOrderState(msg, rec, 0);
    AppendLine(rec, 1, "\t\t       ALL Outstanding Orders in CO are cancelled by the system \t");
    const int market = gApp.m_nMarket.load();
    // The files are prepared before the windows are told to reload; in the reverse order a window
    // could still read the old contents.
    if (gApp.m_pDB != nullptr) gApp.m_pDB->InitializeWatchInfoFiles(static_cast<int16_t>(market));
    WINDOW_SNAPSHOT watches[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(WT_MARKET_WATCH, watches, kMaxWindowSlots);
    const uint8_t payload[4] = {};
    for (int i = 0; i < count; ++i)
        gApp.m_Utility.PostToWindow(watches[i].hWnd, WM_MW_RELOAD, 0, payload, sizeof payload);
    CAppRegistry registry;
    // The flag in memory follows the registry entry and is raised only when the write succeeds.
    if (registry.WriteUserValue("SwitchOver Flag", "True", static_cast<int16_t>(market))) gApp.m_bSwitchOver = 1;
}

void CFOMessage::OnUnlockMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    const int16_t code = HostI16(msg, 10);
    const int16_t error = HostI16(msg, 12);
    rec->uTransactionCode = static_cast<uint16_t>(code);
    // These two errors drop the message; any other error code is still reported through the
    // wording chosen by transaction code.
    if (error == 16810 || error == 16811) {
        *disposition = 0;
        return;
    }
    rec->iLineCount = 1;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    // Only 5428 and 5483 are told apart, so any further code sent to this handler would read as
    // "Rejected."
    const char* outcome = code == 5428 ? "Requested." : code == 5483 ? "Approved." : "Rejected.";
    AppendLine(rec, 0, "User " + std::to_string(WireI32(msg, 40)) + "  Unlock request " + outcome + "\t");
}

void CFOMessage::On6013Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    rec->lMessageTime = HostI32(msg, 4);
    char time[16] = {};
    CUtility::SecondsToTimeText(rec->lMessageTime, time);
    AppendLine(rec, 0, time);
    *disposition = 0;
    if (gApp.m_pDB == nullptr) return;
    // The security of the token and its open orders of the normal market (market type 1, latest
    // rows) that wait for this value.
    constexpr int32_t kNormalMarketKey = 1 << 16;
    constexpr int16_t kLatestRow = 1;
    // The key is 65536, which is market type 1 in the upper 16 bits with the lower half zero. The
    // token comes from 52 and the new value from 56.
    gApp.m_pDB->UpdateSecurityAndOpenOrders(WireI32(msg, 52), kNormalMarketKey, kLatestRow, WireI32(msg, 56),
                                            static_cast<int16_t>(m_nMarket));
}

// Updates the database without showing a line. From 42 on the message is a row of 12-byte entries,
// each a 4-byte token and four 2-byte status words.
void CFOMessage::On7322SecurityEligibility(uint8_t* msg, MESSAGE_AREA_RECORD*, int16_t* disposition) {
    *disposition = 0;
    // The count is believed only as far as the received bytes hold entries.
    const size_t room = m_nMessageLength > 42 ? (m_nMessageLength - 42) / 12 : 0;
    int16_t count = WireI16(msg, 40);
    // A negative count must become 0 before the cast below, which would turn it into a huge
    // unsigned number and let the room alone decide.
    if (count < 0) count = 0;
    // With 78 bytes received there is room for (78 - 42) / 12 = 3 entries, so a count of 5 still
    // reads only 3.
    const size_t n = std::min(room, static_cast<size_t>(count));
    std::vector<ldb_eligibility_entry> entries(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = msg + 42 + 12 * i;
        entries[i].lToken = WireI32(e, 0);
        for (int f = 0; f < 4; ++f) entries[i].iStatus[f] = WireI16(e, 4 + 2 * static_cast<size_t>(f));
    }
    if (!entries.empty() && gApp.m_pDB != nullptr) gApp.m_pDB->UpdateSecurityEligibility(entries);
}
