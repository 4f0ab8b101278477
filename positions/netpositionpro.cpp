// The net position of another trader, branch, user or of a participant, built from the local
// database without asking the host, and the saved report rebuilt from the list box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "positions/netposition.h"
#include "positions/netpossheet.h"
#include "session/appsession.h"

namespace npc = netposctl;

namespace {

// Handed to the list reads of this file, so that trades, give-ups and positions are all asked for
// the same market.
constexpr int16_t kNppMarket = 1;
// Seconds in a day; dividing an expiry by it drops the time of day before two contracts are
// compared.
constexpr int32_t kNppDay = 86400;

// Copies a fixed-width field that may lack a closing NUL. strnlen stops at width, at most N - 1
// bytes are copied, and the zero fill terminates the result; longer text is cut.
template <size_t N>
void NppPut(char (&to)[N], const char* from, size_t width) {
    std::memset(to, 0, N);
    std::memcpy(to, from, std::min(N - 1, strnlen(from, width)));
}

// A decimal text of rupees ("12345.675", "-10.5") in paise, rounded half away from zero; text after
// the number is ignored, as the stored value fields are blank or NUL padded.
int64_t NppRupeeTextToPaise(const char* text, size_t width) {
    // The field may fill its whole width without a NUL, so the length is bounded before the string
    // is made.
    const std::string s(text, strnlen(text, width));
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t paise = 0;
    // The cap at INT64_MAX / 1000 leaves room for one more digit here and for the factor 100
    // below, so an overlong number saturates instead of overflowing.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) paise = std::min<int64_t>(paise * 10 + (s[i] - '0'), INT64_MAX / 1000);
    paise *= 100;
    if (i < s.size() && s[i] == '.') {
        ++i;
        int64_t scale = 10;
        // scale runs 10, 1, 0, so exactly two decimals are taken. "12345.675" gives 1234500 + 60 +
        // 7 = 1234567 and leaves i on the 5.
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && scale > 0; ++i, scale /= 10) paise += (s[i] - '0') * scale;
        // The third decimal alone decides the rounding: the 5 of "12345.675" makes 1234568. The
        // sign is applied afterwards, which is why negative amounts also round away from zero.
        if (i < s.size() && s[i] >= '5' && s[i] <= '9') ++paise;
    }
    return negative ? -paise : paise;
}

// The words of a list line: runs of non-blank characters, each with where it starts.
std::vector<std::pair<size_t, std::string>> NppWords(const std::string& line) {
    // Only the space character separates words; the start offset lets FormatReport cut a
    // fixed-width column out of the line.
    std::vector<std::pair<size_t, std::string>> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // Trailing blanks end in an empty run, which is dropped here.
        if (i > start) words.emplace_back(start, line.substr(start, i - start));
    }
    return words;
}

// A word past the end reads as empty, so a short list line yields blank fields instead of an
// access out of range.
std::string NppWord(const std::vector<std::pair<size_t, std::string>>& words, size_t i) {
    return i < words.size() ? words[i].second : std::string();
}

// Pads on the right up to width and never cuts, so longer text pushes the following columns along.
std::string NppPadded(std::string s, size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// fmt must hold exactly one conversion for a double; a result beyond 63 characters is cut.
std::string NppFormat(const char* fmt, double value) {
    char text[64];
    std::snprintf(text, sizeof text, fmt, value);
    return text;
}

// fmt must hold exactly one %s; a result beyond 127 characters is cut.
std::string NppFormatText(const char* fmt, const std::string& value) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, value.c_str());
    return text;
}

// The two numbers of a total static ("first\nsecond"); missing ones read as 0.
std::pair<double, double> NppTwoNumbers(const std::string& text) {
    // Without a line break, find gives npos, the first number is read from the whole text and the
    // second stays 0.
    const size_t br = text.find('\n');
    const double first = std::atof(text.substr(0, br).c_str());
    const double second = br == std::string::npos ? 0.0 : std::atof(text.substr(br + 1).c_str());
    return {first, second};
}

}  // namespace

// ---- the proprietary build ----

bool CNetPositionFO::IsProOwner(const char* owner, size_t width) const {
    // The participant check box decides which identity counts. An empty identity matches nobody;
    // without that test, records with a blank owner would be taken for the user's own.
    const std::string wanted = m_bParticipantChecked ? NetPosFieldText(m_cParticipant, sizeof m_cParticipant - 1)
                                                     : NetPosFieldText(m_cTraderId, sizeof m_cTraderId - 1);
    return !wanted.empty() && NetPosFieldText(owner, width) == wanted;
}

// iProClient 2 marks a proprietary position and 1 a client one; selections other than these two
// take both kinds.
bool CNetPositionFO::FitsProSelection(int16_t proClient) const {
    switch (m_nSelection) {
    case kNpProprietary: return proClient == 2;
    case kNpAllClients: return proClient == 1;
    default: return true;
    }
}

// Adds one stored position to the open row. Values are summed as whole paise, so many records add
// up without floating-point drift.
void CNetPositionFO::AddProRecord(const ldb_opnp_pro_info& p) {
    m_current.sums.buyQty += p.lBoughtQty;
    m_current.sums.sellQty += p.lSoldQty;
    m_current.sums.buyPaise += NppRupeeTextToPaise(p.cBoughtValue, sizeof p.cBoughtValue);
    m_current.sums.sellPaise += NppRupeeTextToPaise(p.cSoldValue, sizeof p.cSoldValue);
}

// Appends the trades to build from, out of one of two sources: give-ups when a participant is
// asked for, otherwise the trader's own trades. Without a database the list stays as it was.
void CNetPositionFO::CollectProTrades(std::vector<ldb_order_info>& list) {
    if (gApp.m_pDB == nullptr) return;
    if (m_bParticipantChecked) {
        std::vector<ldb_gvup_info> giveUps;
        gApp.m_pDB->GetGvUpInfo(giveUps, kNppMarket);
        const std::string participant = NetPosFieldText(m_cParticipant, sizeof m_cParticipant - 1);
        for (const ldb_gvup_info& g : giveUps) {
            // Only give-ups of this participant in state 'A' with cFrom4510 'N' count; the others
            // are passed over.
            if (NetPosFieldText(g.cParticipant, sizeof g.cParticipant) != participant || g.cState != 'A' || g.cFrom4510 != 'N')
                continue;
            // The give-up is recast as a trade record so that BuildFromProData can treat both
            // sources alike. Fields not set below stay zero, iProClient among them.
            ldb_order_info t{};
            t.iOrderTradeStatus = 17;
            t.iLatestStatus = 2;
            NppPut(t.cInstrumentName, g.cInstrumentName, sizeof g.cInstrumentName);
            NppPut(t.cSymbol, g.cSymbol, sizeof g.cSymbol);
            // Code 7 is stored with expiry 0, so its give-ups are grouped without regard to the
            // date they carry.
            t.lExpiryDate = g.iCode == 7 ? 0 : g.lExpiryDate;
            t.lStrikePrice = g.lStrikePrice;
            NppPut(t.cOptionType, g.cOptionType, sizeof g.cOptionType);
            t.iCALevel = g.iCALevel;
            t.iBuySell = g.iBuySell;
            t.lFillQty = g.lFillQty;
            t.lFillPrice = g.lFillPrice;
            t.cOpenClose = g.cFlag;
            NppPut(t.cParticipant, g.cParticipant, sizeof g.cParticipant);
            // TakeProTrade tests this flag. The 'A' carried over here is neither 'P' nor 'R', so
            // such a record passes only under kNpAll and kNpParticipant.
            t.cExtraFlag = g.cState;
            t.lFillNumber = g.lFillNumber;
            list.push_back(t);
        }
        // The user and branch filters below apply to trades only, never to give-ups.
        return;
    }
    std::vector<ldb_order_info> all;
    gApp.m_pDB->GetMultipleOrderTradeStatus(all, kNppMarket);
    const std::string trader = NetPosFieldText(m_cTraderId, sizeof m_cTraderId - 1);
    for (const ldb_order_info& r : all) {
        const bool tradeKind = r.iOrderTradeStatus == 11 || r.iOrderTradeStatus == 12 || r.iOrderTradeStatus == 18;
        // A record must be of one of the three trade kinds and have latest status 2; other orders
        // and states would distort the quantities.
        if (!tradeKind || r.iLatestStatus != 2) continue;
        if (NetPosFieldText(r.cAccountNumber, sizeof r.cAccountNumber) != trader) continue;
        // A user or branch id of 0 means no restriction, so a trader id alone selects the trades
        // of all its users and branches.
        if (m_nUserId != 0 && r.iTraderNum != m_nUserId) continue;
        if (m_nBranchId != 0 && r.iUsrBranchNo != m_nBranchId) continue;
        list.push_back(r);
    }
}

namespace {

// The order of contracts in the position list: symbol, instrument, expiry, strike, option type,
// level; the first difference decides.
int NppCompareContract(const ldb_order_info& a, const ldb_security_info& b) {
    if (int c = NetPosFieldText(a.cSymbol, sizeof a.cSymbol).compare(NetPosFieldText(b.cSymbol, sizeof b.cSymbol))) return c;
    if (int c = NetPosFieldText(a.cInstrumentName, sizeof a.cInstrumentName)
                    .compare(NetPosFieldText(b.cInstrumentName, sizeof b.cInstrumentName)))
        return c;
    // Expiries are compared as whole days: two times within one day are the same contract,
    // although their seconds differ.
    if (a.lExpiryDate / kNppDay != b.lExpiryDate / kNppDay) return a.lExpiryDate / kNppDay < b.lExpiryDate / kNppDay ? -1 : 1;
    if (a.lStrikePrice != b.lStrikePrice) return a.lStrikePrice < b.lStrikePrice ? -1 : 1;
    if (int c = NetPosFieldText(a.cOptionType, sizeof a.cOptionType).compare(NetPosFieldText(b.cOptionType, sizeof b.cOptionType)))
        return c;
    if (a.iCALevel != b.iCALevel) return a.iCALevel < b.iCALevel ? -1 : 1;
    return 0;
}

}  // namespace

// Gives each contract with a stored position a place in the trade list, so that a contract without
// trades still gets a row. Only the place is made here; AddProPositions brings the figures.
void CNetPositionFO::PlaceProPositions(std::vector<ldb_order_info>& list) {
    std::vector<ldb_opnp_pro_info> positions;
    // The list reads report how their walk ended; what they appended is what counts.
    if (gApp.m_pDB != nullptr) gApp.m_pDB->GetOpNpInSeq(positions, kNppMarket);
    const std::string member = Identity().member;
    for (const ldb_opnp_pro_info& p : positions) {
        // Only the positions of the trader or participant asked for get a place.
        if (!IsProOwner(p.cOwnerId, sizeof p.cOwnerId)) continue;
        ldb_security_info sec{};
        if (gApp.m_pDB->GetSecInfo(p.lToken, &sec) != LDB_OK) return;
        // The contract's placeholder, as InsertPositionRecord makes it.
        ldb_order_info holder{};
        // Fill quantity and price stay 0, so the placeholder adds no trade of its own. Its
        // iProClient is 0 too, so TakeProTrade turns it down under kNpProprietary and
        // kNpAllClients, but the row is opened all the same.
        holder.iOrderTradeStatus = 11;
        holder.iLatestStatus = 2;
        NppPut(holder.cBrokerId, member.c_str(), member.size());
        NppPut(holder.cSymbol, sec.cSymbol, sizeof sec.cSymbol);
        NppPut(holder.cInstrumentName, sec.cInstrumentName, sizeof sec.cInstrumentName);
        holder.lExpiryDate = sec.lExpiryDate;
        holder.lStrikePrice = sec.lStrikePrice;
        NppPut(holder.cOptionType, sec.cOptionType, sizeof sec.cOptionType);
        holder.iCALevel = sec.iCALevel;
        holder.iBuySell = 1;
        holder.cOpenClose = 'O';
        holder.cExtraFlag = 'P';
        // Looks for the contract or the first one beyond it. Stopping early counts on the list
        // being in NppCompareContract order: with A and C listed, B stops at C and goes in before
        // it.
        auto at = list.begin();
        bool same = false;
        for (; at != list.end(); ++at) {
            const int c = NppCompareContract(*at, sec);
            if (c == 0) {
                same = true;
                break;
            }
            if (c > 0) break;
        }
        // An equal contract already has its place. When none is greater, at is the end and the
        // placeholder is appended.
        if (!same) list.insert(at, holder);
    }
}

// Decides whether a trade counts for the chosen selection and, for three of the selections, counts
// it as well. It must be called once per trade, since each accepted call raises the counter.
bool CNetPositionFO::TakeProTrade(const ldb_order_info& r) {
    const char giveUp = r.cExtraFlag;
    switch (m_nSelection) {
    case kNpAll: return true;
    case kNpProprietary:
        // Flag 'R' is taken as proprietary whatever iProClient says, while 'P' needs iProClient 2.
        if ((giveUp == 'P' && r.iProClient == 2) || giveUp == 'R') {
            ++m_nProCount;
            return true;
        }
        return false;
    case kNpAllClients:
        if (giveUp == 'P' && r.iProClient == 1) {
            ++m_nClientCount;
            return true;
        }
        return false;
    case kNpParticipant: ++m_nParticipantCount; return true;
    default: return false;
    }
}

// Adds the stored positions of the open row's contract to its sums. It has to run while m_current
// still holds that contract and before AddNetLines prints the sums.
void CNetPositionFO::AddProPositions() {
    ldb_security_info sec{};
    if (!FindRowSecurity(true, &sec)) return;
    // A contract met twice in the list gets its positions once.
    if (!m_proPositionsAdded.insert(sec.lToken).second) return;
    std::vector<ldb_opnp_pro_info> positions;
    OPNP_PRO_QUERY q{};
    q.lToken = sec.lToken;
    q.pResults = &positions;
    q.nMarket = kNppMarket;
    gApp.m_pDB->GetOpNpProDetails(q);
    // Token, owner and selection are tested on every record returned, so a read that yields more
    // than was asked for cannot swell the row.
    for (const ldb_opnp_pro_info& p : positions)
        if (p.lToken == sec.lToken && IsProOwner(p.cOwnerId, sizeof p.cOwnerId) && FitsProSelection(p.iProClient))
            AddProRecord(p);
}

// Builds the list from stored positions alone, for a cumulative view without trades. Each run of
// records with the same token makes one row, so records of a contract must be adjacent to be
// summed together.
void CNetPositionFO::BuildFromProPositionsOnly() {
    std::vector<ldb_opnp_pro_info> positions;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->GetMultipleProOpNpInfo(positions, kNppMarket);
    bool first = true;
    for (const ldb_opnp_pro_info& p : positions) {
        if (!IsProOwner(p.cOwnerId, sizeof p.cOwnerId) || !FitsProSelection(p.iProClient)) continue;
        // A new token closes the row before it. This comes ahead of OpenRow, because AddNetLines
        // still needs the old contract in m_current.
        if (!first && p.lToken != m_lCurrentToken) {
            if (m_current.sums.HasQuantity()) AddNetLines();
            m_current.sums = {};
        }
        first = false;
        m_lCurrentToken = p.lToken;
        ldb_security_info sec{};
        if (gApp.m_pDB->GetSecInfo(p.lToken, &sec) == LDB_OK) {
            // OpenRow runs again for every record of the token, so the sums are kept aside and put
            // back. Bought quantities of 100 and 50 thus add up to 150 whatever OpenRow does to
            // them.
            const NetPosSums keep = m_current.sums;
            OpenRow(NetPosFieldText(sec.cInstrumentName, 6).c_str(), NetPosFieldText(sec.cSymbol, 10).c_str(), sec.lExpiryDate,
                    sec.lStrikePrice, NetPosFieldText(sec.cOptionType, 2).c_str());
            m_current.sums = keep;
        }
        if (m_bParticipantChecked) {
            ++m_nParticipantCount;
        } else {
            // These marks keep BuildFromProData from showing its "nothing found" note after this
            // method has run.
            m_bCounted = true;
            if (p.iProClient == 2)
                ++m_nProCount;
            else
                ++m_nClientCount;
        }
        AddProRecord(p);
    }
    // The last run has no following token to close it; first is still true when no record matched.
    if (!first && m_current.sums.HasQuantity()) AddNetLines();
}

// Collects the trades, adds places for stored positions in the cumulative view, then walks the
// list and writes a row whenever the contract changes. With no trades, the cumulative view falls
// back on positions alone, and a note may follow.
void CNetPositionFO::BuildFromProData() {
    // 1 is the day view and 2 the cumulative one; a disabled radio button means the day view.
    m_nViewPeriod = IsEnabled(npc::kDayRadio) ? (Checked(npc::kDayRadio) ? 1 : 2) : 1;
    Enable(npc::kStatus, false);
    ClearList();
    for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) {
        Show(id, false);
        SetText(id, "");
        Enable(id, false);
    }
    m_current = DSPLYDATA{};
    m_bCounted = false;
    m_bCountedForContract = false;
    // FormatReport reads this flag to learn how many list lines make up one row, so it must agree
    // with what AddNetLines writes.
    m_bRequestSent = 1;  // the saved report's three-line rows
    m_nProCount = m_nClientCount = m_nAccountCount = m_nParticipantCount = 0;
    // Tokens left from an earlier build would make AddProPositions skip their contracts in this
    // one.
    m_proPositionsAdded.clear();
    m_multipliers.clear();
    const bool cumulative = m_nViewPeriod == 2;

    std::vector<ldb_order_info> list;
    CollectProTrades(list);
    // Needed only beside trades; an empty list must stay empty, as that is what leads to
    // BuildFromProPositionsOnly below.
    if (cumulative && !list.empty()) PlaceProPositions(list);

    std::string openKey;
    for (size_t i = 0; i < list.size(); ++i) {
        const ldb_order_info& r = list[i];
        const std::string instrument = NetPosFieldText(r.cInstrumentName, 6);
        const std::string symbol = NetPosFieldText(r.cSymbol, 10);
        const std::string optionType = NetPosFieldText(r.cOptionType, 2);
        DSPLYDATA probe;
        {
            // OpenRow writes into m_current, so it is run there to get the record's contract
            // fields and the open row is then restored. Its sums must survive until the key shows
            // whether the record belongs to it.
            const DSPLYDATA keep = m_current;
            OpenRow(instrument.c_str(), symbol.c_str(), r.lExpiryDate, r.lStrikePrice, optionType.c_str());
            probe = m_current;
            m_current = keep;
        }
        // Rows are grouped by the texts shown, so two records whose contract fields read alike
        // share a row.
        const std::string key = std::string(probe.cSymbol) + "|" + probe.cInstrument + "|" + probe.cExpiry + "|" +
                                probe.cStrike + "|" + probe.cOptionType;
        if (i == 0 || key != openKey) {
            if (i != 0) {
                // The order matters: positions are added first, then the row is printed, and only
                // then does m_current pass to the new contract. A row without quantity is left
                // out.
                if (cumulative) AddProPositions();
                if (m_current.sums.HasQuantity()) AddNetLines();
                m_bCountedForContract = false;
            }
            m_current = probe;
            m_current.sums = {};
            openKey = key;
        }
        if (TakeProTrade(r)) AddTradeToRow(r);
    }
    // The loop closes a row only on meeting the next contract, so the last one is closed here in
    // the same order.
    if (!list.empty()) {
        if (cumulative) AddProPositions();
        if (m_current.sums.HasQuantity()) AddNetLines();
    }

    if (list.empty()) {
        if (cumulative) BuildFromProPositionsOnly();
        // Note 0 means nothing to tell. The counters come from BuildFromProPositionsOnly here, so
        // a day view without trades gets the note of its selection.
        int note = 0;
        switch (m_nSelection) {
        case kNpAll: note = m_bCounted ? 0 : 8621; break;
        case kNpProprietary: note = m_nProCount == 0 ? 18101 : 0; break;
        case kNpAllClients: note = m_nClientCount == 0 ? 18102 : 0; break;
        case kNpParticipant: note = m_nParticipantCount == 0 ? 18103 : 0; break;
        default: break;
        }
        if (note != 0) ShowStringId(note);
    }
    // Drops the last row's sums so that they cannot leak into whatever uses m_current next.
    m_current.sums = {};
    if (CWidgetWnd* c = m_pPage->GetDlgItem(npc::kSelection)) c->SetFocus();
}

// Writes the open row as exactly three list lines: contract, figures and a rule. FormatReport
// counts on that number and on this order when it reads the list back.
void CNetPositionFO::AddNetLines() {
    char line[200];
    const std::string contract = ContractText();
    // Shown as sold minus bought; under a thousand rupees either way it shows as 0.
    const int64_t net = m_current.sums.NetPaise();
    // 100000 paise are 1000 rupees, or 0.01 lakh, the smallest step two decimals can show. A net
    // of 99999 paise therefore shows as 0, and one of 100000 is kept.
    const int64_t shown = (net >= 100000 || net <= -100000) ? net : 0;
    // The 65 blanks only place the figures on screen; FormatReport splits at blanks, finding the
    // quantity as the first word and the value as the second.
    std::snprintf(line, sizeof line, "%s%9.0f   %9.2f", std::string(65, ' ').c_str(),
                  static_cast<double>(m_current.sums.NetQty()),
                  static_cast<double>(PaiseToLakhHundredths(shown)) / 100.0);
    AddLine(contract);
    AddLine(line);
    AddLine(std::string(150, '_'));
}

// Works in place on two 4-byte fields followed by an 8-byte one, so record must offer at least 16
// bytes.
void CNetPositionFO::SwapAnswerRecord(uint8_t* record) {
    CUtility::SwapBytes(record, 4);
    CUtility::SwapBytes(record + 4, 4);
    CUtility::SwapBytes(record + 8, 8);
}

// ---- the saved report ----

int CNetPositionFO::FormatReport(std::string path) {
    // Binary mode writes the "\r\n" line ends unchanged. An existing file is emptied at once, and
    // a path that cannot be opened returns 0 before any text is built.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::string out;
    const std::string crlf = "\r\n";
    char clock[16] = {}, today[16] = {};
    CUtility::SecondsToTimeText(0, clock);
    CUtility::SecondsToDateText(0, today);
    const std::string title = m_nViewPeriod == 2   ? "Cumulative Net Position"
                              : m_nViewPeriod == 1 ? "Today's Net Position"
                                                   : "Today's Net Position for Specific Contract";
    out += std::string(clock) + std::string(15, ' ') + title + std::string(15, ' ') + today + crlf;
    out += crlf;
    const auto* selection = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection));
    const int index = selection != nullptr ? selection->GetCurSel() : -1;
    out += "Net Position For : " + SelectionText();
    if (index == kNpAccount) out += "  " + Text(npc::kAccount);
    if (index == kNpParticipant) {
        out += "  " + Text(npc::kParticipant);
    } else {
        // The size test guards the unsigned subtraction, which would wrap for text longer than n;
        // "12" padded to 5 gets three blanks.
        auto pad = [](const std::string& s, size_t n) { return s + std::string(s.size() < n ? n - s.size() : 0, ' '); };
        out += std::string(10, ' ') + "TM : " + pad(Text(npc::kTraderId), 5) + std::string(3, ' ') + "Branch : " +
               pad(Text(npc::kBranch), 3) + std::string(3, ' ') + "User : " + pad(Text(npc::kUser), 5);
    }
    out += crlf + crlf;
    out += " Contract Desc.       Buy Qty       Sell Qty        Buy Value       Sell Value    Buy Avg.  Sell Avg.    "
           "      Net Qty       Net Value" + crlf;
    auto mark = [](int16_t filter) -> std::string {
        switch (filter) {
        case 0: return "(All)";
        case 1: return "(Open)";
        case 2: return "(Close)";
        default: return "";
        }
    };
    std::string heading = std::string(23, ' ') + mark(m_nPositionFilter);
    // Grows the heading but never cuts it: 23 blanks and "(Close)" make 30 characters, filled up
    // to 38 so that the second mark starts in a fixed column.
    heading.resize(std::max<size_t>(heading.size(), 38), ' ');
    heading += mark(m_nSecondFilter);
    heading.resize(std::max<size_t>(heading.size(), 49), ' ');
    out += heading + "   (In Lacs)       (In Lacs)      Price      Price                          (In Lacs)" + crlf;

    std::vector<std::string> lines;
    if (auto* list = dynamic_cast<CListBox*>(m_pPage->GetDlgItem(npc::kList)))
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string line;
            list->GetText(i, line);
            lines.push_back(line);
        }
    const bool threeLines = m_bRequestSent != 0;
    // BuildFromProData leaves rows of three lines; with the flag at 0 a row is read as four:
    // contract, buy, sell with net, and a closing line.
    const size_t rowLines = threeLines ? 3 : 4;
    // These outlive a single pass, because a row's fields are gathered from several lines and
    // written together on its last one.
    std::string instrument, symbol, expiry, strike, optionType;
    std::string buyQty, sellQty, buyValue, sellValue, buyAvg, sellAvg, netQty, netValue;
    int decimals = 2;
    const std::string value7 = "%7.2f";
    for (size_t n = 0; n < lines.size(); ++n) {
        const auto words = NppWords(lines[n]);
        const size_t kind = n % rowLines;
        std::string avgFormat;
        // Built anew for each line, since decimals changes with the contract; the figure lines
        // thus use the precision set by the contract line above them.
        BuildFloatFormat(avgFormat, 11, decimals, TRUE);
        if (kind == 0) {
            instrument = NppPadded(NppWord(words, 0), 6);
            symbol = NppPadded(NppWord(words, 1), 10);
            // Cut by position instead of taken as a word, so blanks after a shorter date stay in
            // the 11-character column.
            expiry = words.size() > 2 ? lines[n].substr(words[2].first, 11) : std::string();
            decimals = gApp.m_Utility.GetSymbolPrecision(NppWord(words, 1));
            const int code = gApp.m_pDB != nullptr ? gApp.m_pDB->GetInstrumentCode(NppWord(words, 0).c_str()) : -1;
            if (code >= 201 && code <= 1000) {
                // "XX" tells the output branch to leave out strike and option type for these
                // instrument codes.
                optionType = "XX";
            } else if (code >= 0) {
                strike = NppPadded(NppWord(words, 3), 10);
                optionType = NppPadded(NppWord(words, 4), 2);
            }
        } else if (!threeLines && kind == 1) {
            buyQty = NppFormatText("%17s", NppWord(words, 0));
            buyValue = NppFormat(value7.c_str(), std::atof(NppWord(words, 1).c_str()));
            buyAvg = NppFormat(avgFormat.c_str(), std::atof(NppWord(words, 2).c_str()));
        } else if (!threeLines && kind == 2) {
            // This line carries both the sell side, in words 0 to 2, and the net figures, in words
            // 3 and 4.
            sellQty = NppFormatText("%15s", NppWord(words, 0));
            sellValue = NppFormat(value7.c_str(), std::atof(NppWord(words, 1).c_str()));
            sellAvg = NppFormat(avgFormat.c_str(), std::atof(NppWord(words, 2).c_str()));
            netQty = NppFormatText("%16s", NppWord(words, 3));
            netValue = NppFormat(value7.c_str(), std::atof(NppWord(words, 4).c_str()));
        } else if (threeLines && kind == 1) {
            // Reads back the figure line of AddNetLines, which holds only net quantity and net
            // value.
            netQty = NppFormatText("%16s", NppWord(words, 0));
            netValue = NppFormat(value7.c_str(), std::atof(NppWord(words, 1).c_str()));
        } else {
            // Reached on the last line of a row, whose own text is not used; it merely signals
            // that all fields are in. A row cut short at the end of the list is not written.
            out += instrument + " " + symbol + " " + expiry + " ";
            if (optionType != "XX") out += strike + " " + optionType;
            out += crlf + std::string(10, ' ');
            if (threeLines)
                out += std::string(91, ' ') + netQty + "," + netValue;
            else
                for (const std::string* v : {&buyQty, &sellQty, &buyValue, &sellValue, &buyAvg, &sellAvg, &netQty, &netValue})
                    out += *v + ",";
            out += crlf;
        }
    }
    // The three-line form has no totals, as BuildFromProData blanks these statics.
    if (!threeLines) {
        const auto [qty1, qty2] = NppTwoNumbers(Text(npc::kTotalQty));
        const auto [value1, value2] = NppTwoNumbers(Text(npc::kTotalValue));
        out += crlf + "Grand Totals" + NppFormat("%15.0f", qty1) + "," + NppFormat("%15.0f", qty2) + "," +
               NppFormat("%15.2f", value1) + "," + NppFormat("%15.2f", value2) + "," + std::string(41, ' ') +
               NppFormat("%16.2f", std::atof(Text(npc::kTotalNet).c_str()));
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, since buffered text may fail to reach the disk only then.
    return std::fclose(file) == 0 && written ? 1 : 0;
}
