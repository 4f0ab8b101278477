// The test host: the exchange's side of the interactive TCP channel and the broadcast feed on
// loopback, and of both channels over X.25 over TCP (XOT) when asked. Runs its own thread; every
// call is safe from any thread.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <tuple>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/passwordcheck.h"
#include "platform/x25packet.h"

namespace testhost {

using Bytes = std::vector<uint8_t>;
struct HostMarket;
struct DownloadOptions;
struct LdbRequestTimes;
// The order side (orderbook.h).
struct OrderSpec;
struct MarketQuote;
struct OrderMessage;
struct OrderRefusal;
struct BookEntry;
struct HostTrade;
class COrderBooks;
enum class FreezeHandling;
// The market data (marketdata.h).
struct TokenMarketData;
struct IndexValue;
struct HostIndexMapEntry;
struct AssetQuote;
// ---- the spread book's broadcast (testhost_spreadfeed.cpp) ----
// One spread book's picture (7211): the legs, the spread's traded quantity, its best buy and sell
// (quantity and price difference, hundredths) and the day's high, low and last difference.
struct SpreadBookQuote {
    int32_t leg1 = 0;
    int32_t leg2 = 0;
    int32_t volume = 0;
    int32_t buyQty = 0;
    int32_t buyPrice = 0;
    int32_t sellQty = 0;
    int32_t sellPrice = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t last = 0;
    int32_t open = 0;  // the day's first difference (the spread depth answer 1023 only)
};
// The 7211 of the picture (header numbers in network order, log time at 4 = now).
Bytes BuildSpreadBook(const SpreadBookQuote& quote, int32_t now);
// ---- end spread book's broadcast ----

// Which market's layout a market-data message takes: "CO" (32-bit tokens) or "CM" (16-bit).
enum class FeedLayout { CO, CM };

// An auction of the host's market, as the auction details answer 1741 shows it.
struct HostAuction {
    int16_t number = 0;
    int16_t side = 1;                // the initiator's: 1 buy, 2 sell
    std::string symbol;
    std::string series = "GS";
    int16_t settlement = 1;
    int16_t competitorSeconds = 300;
    int16_t solicitorSeconds = 600;
    int16_t status = 1;              // 1 to 7, as the auction block carries it (SetAuctionStatus)
    int32_t initiatorPrice = 0;      // hundredths; 0 is shown as "ATA"
    int32_t initiatorQuantity = 0;
    int32_t auctionPrice = 0;        // hundredths, as the auction inquiry (1091) shows them
    int32_t auctionQuantity = 0;
};

// A notice of a trade (CTestHost::SendTradeNotice). Empty texts and NUL characters keep what the
// trade record holds.
struct TradeNotice {
    int16_t code = 5441;        // 5441, 5442, 5446, 5447, 5561, 5566, 2282, 2286, 2287, 2288
    int32_t fillNumber = 0;
    int16_t side = 0;           // the user's side of the trade (1 buy, 2 sell); 0: the first found
    int16_t error = 0;
    char modifier = ' ';        // 'C': the exchange acted (results)
    int32_t newQuantity = 0;    // 5446, 5447, 5566 at 86, 2287 at 168; 0: the traded quantity
    char requestingSide = '1';  // notices: '1' buyer, '2' seller, '3' both
    char bookDigit = 0;         // the trade's book as sent ('7': the auction book); 0 keeps the trade's
    int32_t userId = 0;         // whose trade; 0: the signed-on user's (kept, and sent when he is on)
    // Notices: the parties as changed; 2287: the user's side as changed (the record's own values
    // go to the compared fields 165, 172, 194, 220).
    std::string buyAccount, sellAccount, buyParticipant, sellParticipant, pan;
    char buyOpenClose = 0, sellOpenClose = 0, buyCover = 0, sellCover = 0;
};

// One event of a token's trading day for the market movement answer: quantities entered into
// the books, a trade, or a new open interest (-1: unchanged).
struct MovementEvent {
    int32_t time = 0;  // exchange seconds
    int32_t buyQuantity = 0;
    int32_t sellQuantity = 0;
    int32_t tradedQuantity = 0;
    int32_t price = 0;  // of the trade, hundredths
    int32_t openInterest = -1;
};

// A trade as the chart data service keeps it: the trade and the best levels and open interest of
// the moment it happened (hundredths; quantities 0 where a side is empty).
struct ChartTick {
    int32_t time = 0;  // exchange seconds
    int32_t price = 0;
    int32_t quantity = 0;
    int32_t bid = 0;
    int32_t ask = 0;
    int32_t bidQuantity = 0;
    int32_t askQuantity = 0;
    int32_t openInterest = 0;
};

// A faulty market movement answer: one message claiming 9 records with the bytes of 7, or one
// claiming 7 cut short after 3; or the error answer (kErrorUnknownToken and its text).
enum class MovementFault { None, OverCount, CutShort, Refused };

struct HostOptions {
    std::string listenHost = "127.0.0.1";
    uint16_t listenPort = 0;  // 0: an ephemeral port
    std::string broadcastHost = "127.0.0.1";
    uint16_t broadcastPort = 16600;
    // Credit granted at once on a new connection (grantOnConnect) and again after each consumed
    // request (autoCredit).
    int16_t credit = 100;
    bool grantOnConnect = true;
    bool autoCredit = true;
    // X.25 over TCP (XOT): a listening port of its own, one TCP connection per circuit. A call to
    // the interactive address is the interactive channel, one to the broadcast address the
    // broadcast channel; calls to other addresses are cleared.
    bool xot = false;
    std::string xotHost = "127.0.0.1";
    uint16_t xotPort = 0;  // 0: an ephemeral port
    std::string xotInteractiveAddress = "1100";
    // The capital market's report circuit: a report call to this address.
    std::string xotCMInteractiveAddress = "1000";
    std::string xotBroadcastAddress = "2200";
    // The largest packet and window the host agrees to in a call's negotiation.
    int xotPacketSize = 1024;
    int xotWindow = 7;
    // Answer the logon transactions from the user table.
    bool answerLogon = true;
    // A connection counts as signed on by this user from its start (0: none), for a market whose
    // terminal has no logon of its own.
    int32_t signedOnFromStart = 0;
    // Answer the order requests of a signed-on user from the host's order books.
    bool answerOrders = true;
    // Answer the refresh requests 1130 from the host's market data (off: the request handler gets
    // them, so a test can script its own answers).
    bool answerRefresh = false;
    // Entries of the spread order details answer 1241 in one packet at most.
    int spreadDetailsPerPacket = 20;
};

// How the host answers the next request of one logon code, in place of its own answer: an error
// code with its text, or the answer held back until SendHeldLogonAnswers (never, if not called).
struct LogonAnswerScript {
    int16_t error = 0;
    std::string text;
    bool hold = false;
};

// A call to the interactive address whose call data ends "rpt" is a report connection: it takes
// the report logon 1900 and carries the user's reports.
enum class XotCircuit { Interactive, Broadcast, Report };

// How the host spoils the next report downloads: the trades' trailer counting one message less,
// a record over 512 bytes in the open orders, the first report sent without its trailer and then
// nothing (ClearXotCall clears the call in the middle of the report), the
// open orders without their trailer, so many empty records more in the open orders; or no reports
// at all after the report logon (the circuit stays until the terminal ends it); or the last
// report acknowledged without the clear (ClearXotCall ends it).
struct ReportScript {
    bool noReports = false;
    bool holdClear = false;
    bool countOneShort = false;
    bool oversize = false;
    bool clearMidReport = false;
    bool headerWithoutTrailer = false;
    // A report header sent on the circuit ahead of the answer to the report logon.
    bool headerAheadOfAnswer = false;
    int extraMessages = 0;
    // Entries of every report sent in the reverse of the order its breaks group them by.
    bool unsorted = false;
    // A trade's status in the trades report by fill number (5 modified, 6 cancelled, 7) over what
    // the exchange's approvals (2287, 2282) give, and entries the first trades record claims
    // beyond those it holds.
    std::map<int32_t, int16_t> tradeStatus;
    int tradesClaimMore = 0;
    // The member id the reports' headers carry in place of the user's (control bytes and all).
    std::string headerMember;
};

// A bhav copy as the host broadcasts it after the close (header user id 0): the market statistics
// (1833: header, a record, 'D', a record, trailer with 'F' at 46), the spread market statistics
// (1862) or the market indices (1836, then 1839 with the sub-sector values of a small sector
// table). The statistics' records carry no entries (their sections fill them). Spoilt when asked:
// the trailer's count one off, no 'F', a record over 512 bytes, a record shorter than its length
// field, a 1839 claiming more entries than it holds.
enum class BhavKind { Statistics, SpreadStatistics, Indices };
struct BhavScript {
    bool countOff = false;
    bool noFinal = false;
    bool oversize = false;
    bool shortOfLength = false;
    bool overClaim = false;
    // The indices copy with an industry (1837) and a sector (1838) record before its 1839.
    bool industryAndSector = false;
    int16_t headerLength = 108;  // 448: the capital market's statistics record length
    // The day's copies (CTestHost::BroadcastDayBhavCopy): the first record's count claims this
    // many entries more than it holds.
    int claimMore = 0;
    // The day's copies: the header is not sent, as when the datagram holding it is lost.
    bool noHeader = false;
};
// The messages in order, headers in network order.
std::vector<Bytes> BuildBhavCopy(BhavKind kind, const BhavScript& script = {});
// The sub-sector values of the indices copy: industry, sector, then (name, value in hundredths).
inline constexpr const char* kBhavIndustry = "INDUSTRY ONE";
inline constexpr const char* kBhavSector = "SECTOR ALPHA";

// The capital market's bhav copies as the host broadcasts them on the CM stream (header user id
// 0): the security statistics (1833, or 1062 the interim copy) from its "EQUITY" securities of
// series "EQ", in
// three groups ('D' and 'Q' between them) of 58-byte entries in records padded to 448 bytes; the
// market indices (1836, 60-byte entries, then 1839 with the sub-sector values of kBhavIndustry
// and kBhavSector in the capital market's layout). Spoilt when asked: the trailer's count one
// off, no 'F' at 46, a record claiming five entries with room for three.
enum class CMBhavKind { Statistics, Interim, Indices };
struct CMBhavScript {
    bool countOff = false;
    bool noFinal = false;
    bool overClaim = false;
    // The normal market's first three lines alone (the breadth, two securities), no 'D' or 'Q'.
    bool small = false;
};
// One security line of the statistics copy, as the host makes it (prices in hundredths, value in
// paise; series "  " for a line without one, whose quantity is a percentage in hundredths).
struct CMBhavLine {
    std::string symbol;
    std::string series;
    int16_t marketType = 1;
    int32_t open = 0, high = 0, low = 0, close = 0, quantity = 0;
    double value = 0;
    int32_t previous = 0, high52 = 0, low52 = 0;
    std::string indicator;
};
// The index lines of the indices copy (values in hundredths).
struct CMBhavIndex {
    std::string name;
    int32_t previous = 0, open = 0, high = 0, low = 0, close = 0, change = 0, high52 = 0, low52 = 0;
};
std::vector<CMBhavIndex> CMBhavIndices();
// The sub-sector values the indices copy's 1839 carries.
inline constexpr std::pair<const char*, int32_t> kCMBhavSubSectors[] = {{"SUB BETA ONE", 223344}, {"SUB BETA TWO", 55667}};

// What the sign-on answer 2301 carries besides the user table's identity.
struct SignOnValues {
    char memberStatus = 'A';     // byte 198: 'A', 'C' and 'V' may trade
    int16_t memberCategory = 1;  // offset 202: 3 keeps no traded quantities, 4 own-broker orders only
    uint8_t eligibility = 0xF0;  // byte 200: bits 0x80 normal, 0x40 odd lot, 0x20 retail debt, 0x10 auction
};

// A user of the host's logon table. The password is kept only as a salted check value.
struct LogonUser {
    int32_t userId = 0;
    std::string memberId;    // 5 characters
    std::string memberName;
    std::string userName;
    int16_t branch = 1;
    int16_t userType = 0;    // 1 CONTROL0, 2 CONTROL1, 3 INQUIRY, 4 CORP MGR, 5 BR MGR, 6 ADMIN, else DEALER
    bool locked = false;
    PASSWORD_CHECK password{};
    SignOnValues signOn;
    // The user administration's view (testhost_useradmin.cpp): 'A' active (signed on since the
    // last reset), 'I' inactive, 'D' disabled; the value the last status or details answer
    // carried, which the reset or unlock must send back; the network addresses, primary first.
    char status = 'I';
    uint32_t echo = 0;
    // The trade permissions the trade modification status dialog shows and switches: trade
    // modification, trade cancellation ("TX") and COL, each with a stamp that changes at every
    // change and that a change request must carry back.
    bool tradeModify = true;
    bool tradeCancel = true;
    bool col = true;
    uint32_t tradeModifyStamp = 0x7100;
    uint32_t tradeCancelStamp = 0x7200;
    uint32_t colStamp = 0x7300;
    std::vector<std::string> addresses{"127.0.0.1"};
};

// What the system-information answer 1601 carries.
struct SystemInfoValues {
    int16_t marketStatus[4] = {1, 1, 1, 1};  // normal, odd lot, retail debt, auction (1 open, 4 postclose)
    int16_t maxGoodTillDays = 30;
    int16_t disclosedPercent = 10;
    int16_t refreshSeconds = 5;
    int16_t settlementPeriods[3] = {1, 2, 3};
    int16_t auctionPeriods[2] = {300, 600};   // seconds
    int32_t defaultLot = 50;
    int32_t defaultTick = 5;                  // hundredths
    uint8_t flags = 0xBC;                     // 0x04 minimum fill and 0x08 all-or-none allowed
    int32_t fallbackQuantity = 25;            // at 66: the order quantity when no lot is known
    uint8_t changeFlags = 0x03;               // at 99: open/close (0x01) and cover (0x02) changeable
    char portfolioIndicator = 'S';            // at 64; the host puts 'Y' there while it holds portfolios
};

// The answers as the host sends them (header and body, before the channel's framing): the
// sign-on answer of a user signed on at exchange time now, and the system information.
Bytes BuildSignOnAnswer(const LogonUser& user, const SignOnValues& values, int32_t now);
Bytes BuildSystemInfoAnswer(const SystemInfoValues& values, uint16_t idleTimeOut);

// A user to start with, as `zortco-testhost --help` lists it.
struct LogonUserSeed {
    int32_t userId;
    const char* password;
    int16_t userType;
    const char* memberId;
    int16_t branch;
    const char* userName;
    bool locked;
};
// The users the host starts with.
const std::vector<LogonUserSeed>& DefaultLogonUsers();
// One line per user: id, password, type, member, branch and whether it is locked.
std::string DescribeLogonUsers();

// A trade modification status change whose stamp is not the user's latest.
inline constexpr int16_t kErrorStaleTradeStamp = 16104;
// A trade request of a user whose trade modification or cancellation is disabled.
inline constexpr int16_t kErrorTradeModDisabled = 17048;
// A new order beyond a limit set for the user: his order quantity and value limits, then his
// and his branch's order value limits (+ 0 futures buy, 1 futures sell, 2 options buy, 3 sell).
inline constexpr int16_t kErrorOrderQuantityLimit = 17045;
inline constexpr int16_t kErrorOrderValueLimit = 16443;
inline constexpr int16_t kErrorUserValueLimit = 16640;
inline constexpr int16_t kErrorBranchValueLimit = 16636;
// A trade request for a trade the book holds cancelled, one for a quantity above the traded one,
// and a request alike to one the host approved already.
inline constexpr int16_t kErrorTradeCancelled = 16389;
inline constexpr int16_t kErrorTradeQuantity = 16594;
inline constexpr int16_t kErrorTradeRequestRepeated = 16198;
// A close-out order of a user who is no corporate manager of a category 3 or 4 member; one that
// names the user's own member or a member the host does not know.
inline constexpr int16_t kCloseoutErrorNotManager = 17184;
inline constexpr int16_t kCloseoutErrorBroker = 3260;

// The host's error codes of the logon.
inline constexpr int16_t kLogonErrorUnknownUser = 16001;
inline constexpr int16_t kLogonErrorWrongPassword = 16004;  // its answer carries the shorter body
inline constexpr int16_t kLogonErrorLockedUser = 16043;
inline constexpr int16_t kLogonErrorAddressCheck = 16007;
inline constexpr int16_t kLogonErrorNotADealer = 16009;
// Sent only when a test scripts them (ScriptLogonAnswer).
inline constexpr int16_t kLogonErrorPasswordExpired = 16053;
inline constexpr int16_t kLogonErrorMustChange = 16100;
inline constexpr const char* kLogonTextUnknownUser = "Invalid User Id. Please check the User Id.";
inline constexpr const char* kLogonTextWrongPassword = "Invalid Password. Please re-enter the Password.";
inline constexpr const char* kLogonTextLockedUser = "User is locked. Please contact the Exchange.";
inline constexpr const char* kLogonTextAddressCheck = "Terminal address check failed.";
inline constexpr const char* kLogonTextNotADealer = "Invalid Dealer Id. Please check.";
inline constexpr const char* kLogonTextPasswordExpired = "Password has expired. Please enter a new Password.";
inline constexpr const char* kLogonTextMustChange = "Password must be changed. Please contact the Exchange.";

// The host's errors of inquiries and quick cancellations.
inline constexpr int16_t kInquiryErrorNotFound = 16273;
inline constexpr int16_t kQuickCancelErrorScope = 16275;
inline constexpr int16_t kQuickCancelErrorPartial = 16675;
inline constexpr int16_t kSpreadErrorFreeze = 16606;
inline constexpr const char* kInquiryTextOrderNotFound = "Order Number not found.";
inline constexpr const char* kInquiryTextTradeNotFound = "Trade Number not found.";
inline constexpr const char* kInquiryTextAuctionNotFound = "Auction Number not found.";
inline constexpr const char* kQuickCancelTextScope = "Branch or User is outside the scope of the requesting user.";
inline constexpr const char* kRefusalTextDefault = "Request rejected by the Exchange.";

// A call the host received over XOT.
struct XotCall {
    std::string called;
    std::string calling;
    Bytes userData;
    int packetSize = 0;  // agreed
    int window = 0;      // agreed
    bool accepted = false;
};

// A clear the terminal sent on a circuit.
struct XotClear {
    XotCircuit circuit;
    uint8_t cause;
    uint8_t diagnostic;
};

// How the host answers the calls that follow: accepted, cleared with a cause and diagnostic, or
// not answered at all.
struct XotAnswer {
    enum class Kind { Accept, Clear, Silent } kind = Kind::Accept;
    uint8_t cause = 0;
    uint8_t diagnostic = 0;
};

// One frame the host received and accepted.
// One buy-back record as the exchange sends it (prices in hundredths, dates in exchange seconds).
struct BuyBackRecord {
    int16_t key = 0;
    std::string symbol;
    std::string series;
    double prevVolume = 0;
    int32_t prevHigh = 0, prevLow = 0, prevAvg = 0;
    double todayVolume = 0;
    int32_t todayHigh = 0, todayLow = 0, todayAvg = 0;
    int32_t start = 0, end = 0;
};

struct ReceivedFrame {
    uint32_t sequence = 0;  // over XOT: the request's number on its circuit, from 1
    Bytes body;  // the host message, header in network order
    bool xot = false;  // came on the XOT interactive circuit
    bool report = false;  // came on the XOT report circuit
    int16_t Code() const;
    int16_t Length() const;
};

// How a frame the host sends is spoilt.
// Where the host holds a message download: nowhere; before its answer (the request is taken and
// left unanswered, the terminal's download stays under way while the host sends live); before its
// end (7011 and the kept messages go, 7031 is kept back).
enum class DownloadHold { None, Answer, End };

enum class FrameFault {
    None,
    WrongSequence,   // repeats the previous sequence number
    BadDigest,       // one digest byte changed
    Truncated,       // only part of the frame is written, then nothing more
    ShortLength,     // a frame length between 3 and 21
};

struct GiveUpSpec;
struct ExPlPush;

class CTestHost {
public:
    CTestHost();
    ~CTestHost();
    CTestHost(const CTestHost&) = delete;
    CTestHost& operator=(const CTestHost&) = delete;

    // Listens and starts the host's thread; false (with Error()) when the address is unusable.
    bool Start(const HostOptions& options);
    void Stop();
    uint16_t Port() const { return m_port; }
    std::string ListenHost() const { return m_options.listenHost; }
    std::string Error() const;

    // ---- scripted behaviour ----
    // Refused connections: the listening socket is closed until this is called with false.
    void SetRefuseConnections(bool refuse);
    void SetAutoCredit(bool on);
    // Entries of one spread order details packet (1241) at most.
    void SetSpreadDetailsPerPacket(int count);
    // Whether the order, inquiry, spread and trade requests are answered from the books (as the
    // option answerOrders at the start); off, they are only received.
    void SetAnswerOrders(bool on);
    void SetCredit(int16_t credit);
    // Closes the current connection from the host's side.
    void CloseConnection();
    // Called on the host's thread for every accepted request (after the credit it earns), on
    // either channel.
    void SetRequestHandler(std::function<void(CTestHost&, const ReceivedFrame&)> handler);
    // Answers a request on the channel it came on (SendHostMessage or SendXotMessage).
    bool Reply(const ReceivedFrame& request, const Bytes& msg);

    // ---- sending on the interactive connection (false when there is none) ----
    bool SendCredit(int16_t credit, FrameFault fault = FrameFault::None);
    // A host message whose header is in network order; bytes 22..29 get the stream's 64-bit
    // message sequence.
    bool SendHostMessage(const Bytes& msg, FrameFault fault = FrameFault::None);
    // A message heard again, as a download after a kill replays it: sent with the sequence it
    // carries, which one carrying none (0) gets here first, in place, so that its next sending
    // is the same message.
    bool ReplayHostMessage(Bytes& msg);
    // The messages packed with LZO into one 7777 group; lieLength makes the group length field
    // claim more bytes than were sent.
    bool SendPackedGroup(const std::vector<Bytes>& msgs, bool lieLength = false);
    // A raw frame body (no stamping), framed correctly unless a fault is given.
    bool SendFrameBody(const Bytes& body, FrameFault fault = FrameFault::None);
    // A correct frame written in two pieces, the second pauseMs after the first.
    bool SendFrameInPieces(const Bytes& body, size_t firstPiece, int pauseMs);
    // Host messages (stamped as SendHostMessage does) framed back to back and written at once;
    // with a cut, the first cut bytes of that stream first and the rest pauseMs later.
    bool SendHostMessagesTogether(const std::vector<Bytes>& msgs, size_t cut = 0, int pauseMs = 0);

    // ---- what the host saw ----
    std::vector<ReceivedFrame> Received() const;
    void ClearReceived();
    // Waits up to timeoutMs for at least n accepted frames (the waiting thread is not pumped).
    bool WaitForFrames(size_t n, int timeoutMs) const;
    int ConnectionCount() const { return m_nConnections.load(); }
    bool IsConnected() const;
    // Why the host dropped a connection last, empty if none: "length", "sequence", "digest",
    // "reserved" (a request header byte that must be zero is not) or "credit" (a request beyond
    // the credit granted); over XOT also "xot" (a broken XOT stream or packet) and "window" (data
    // beyond the window or out of sequence).
    std::string LastFault() const;
    // Every fault that dropped a connection since Start, one line each naming it and what was
    // wrong; the writer, when set, also gets each line as it happens (the program prints them).
    std::vector<std::string> FaultLog() const;
    void SetLogWriter(std::function<void(const std::string&)> writer);

    // ---- X.25 over TCP ----
    uint16_t XotPort() const;
    bool IsXotConnected(XotCircuit circuit) const;
    void SetXotAnswer(const XotAnswer& answer);
    std::vector<XotCall> XotCalls() const;
    std::vector<XotClear> XotClears() const;
    // Connections whose circuit ended, closed by either side.
    int XotClosedCount() const;
    // One host message on the interactive (or report) circuit (bytes 22..29 stamped as
    // SendHostMessage does).
    bool SendXotMessage(const Bytes& msg, XotCircuit circuit = XotCircuit::Interactive);
    bool SendXotPackedGroup(const std::vector<Bytes>& msgs, bool lieLength = false);
    // One datagram on the broadcast circuit.
    bool SendXotDatagram(const Bytes& datagram);
    // Bytes as one data packet sequence (split at the agreed packet size, M bit on all but the last).
    bool SendXotData(XotCircuit circuit, const Bytes& data);
    // An X.25 packet as given, in its XOT header; and bytes as given on the TCP connection.
    bool SendXotPacket(XotCircuit circuit, const Bytes& packet);
    bool SendXotRaw(XotCircuit circuit, const Bytes& bytes);
    // Clears or resets the circuit from the host's side; closes its TCP connection without a clear.
    bool ClearXotCall(XotCircuit circuit, uint8_t cause, uint8_t diagnostic);
    bool ResetXotCall(XotCircuit circuit, uint8_t cause, uint8_t diagnostic);
    bool DropXotConnection(XotCircuit circuit);
    // Data packets the host holds back because the terminal's window is closed.
    int XotWaitingPackets(XotCircuit circuit) const;
    // Waits up to timeoutMs for at least n XOT requests.
    bool WaitForXotRequests(size_t n, int timeoutMs) const;

    // ---- message area ----
    // Keeps a host message (header in network order) in stream 1..9: numbered with the stream's
    // next sequence (bytes 22..29), the stream digit in byte 37. A download request 7000 for the
    // stream (byte 8; blank: stream 1) is answered with 7011, a 7021 carrying each kept message
    // after the sequence the request gives, and 7031. Stream 1 also carries the signed-on user's
    // own order and trade messages after that sequence, as they were stamped when the books made
    // them (sent then or not: a user signed off or a link dropped finds them here).
    void StoreAreaMessage(int stream, const Bytes& msg);
    // The users' kept order and trade messages given up, as at the start of a new message day.
    void ClearUserMessages();
    size_t AreaMessageCount(int stream) const;
    // The streams of the download requests taken, in order.
    std::vector<int> DownloadRequests() const;
    // Holds the downloads asked from now on at one point (DownloadHold) until ReleaseDownloads,
    // which stops holding and sends what each held download still owes: the whole answer, from
    // the messages kept by then, or its end alone, numbered after whatever went live meanwhile.
    // ReleaseDownloads returns how many it sent (none with no terminal connected), HeldDownloads
    // how many are held now.
    void HoldDownloads(DownloadHold at);
    int ReleaseDownloads();
    int HeldDownloads() const;

    // ---- the logon download (testhost_download.cpp) ----
    // The masters a download request 7300 is answered from (none: 7300 goes to the handler).
    void SetMarket(const HostMarket& market);
    // Changes the masters on the host's thread's terms (under its lock).
    void EditMarket(const std::function<void(HostMarket&)>& edit);
    void SetDownloadOptions(const DownloadOptions& options);
    // The times of each download request answered, in order.
    std::vector<LdbRequestTimes> LdbRequests() const;
    // Record messages sent by the downloads so far.
    size_t LdbRecordsSent() const;
    // ---- logon (testhost_logon.cpp) ----
    // The host answers 2300, 2310, 1600, 1110, 5326, 5133 and the report logon 1900 from its user
    // table (filled with DefaultLogonUsers at construction) unless HostOptions::answerLogon is off.
    void AddLogonUser(int32_t userId, const std::string& password, int16_t userType, const std::string& memberId,
                      int16_t branch, const std::string& userName, bool locked = false);
    void SetUserLocked(int32_t userId, bool locked);
    bool HasLogonUser(int32_t userId) const;
    // The user signed on on the current connection (0 before an accepted 2300).
    int32_t SignedOnUser() const;
    // The current connection counts as signed on by this user from now (0: nobody), as
    // HostOptions::signedOnFromStart has it from a connection's start: for equipment that stores
    // the sign-on on the terminal's side without a logon and wants its orders answered for a while.
    void SetSignedOnUser(int32_t userId);
    // Report-connection logons (1900) answered, accepted or refused.
    int ReportLogons() const;
    // The report downloads from now on (see ReportScript); the reports the terminal acknowledged.
    void SetReportScript(const ReportScript& script);
    int ReportAcknowledgements() const;
    // The next request of the code (2300, 2310, 1600, 1110, 5326, 5133, 1900) is answered as
    // the script says; scripts of one code are used in the order given. A refused 2300 signs
    // nobody on; one with error 16053 (the password has expired) or 16100 is sent with its text.
    void ScriptLogonAnswer(int16_t requestCode, const LogonAnswerScript& script);
    // Sends the answers held back so far, in order; how many went.
    int SendHeldLogonAnswers();
    // The idle time-out 1601 carries, in seconds (900 unless set).
    void SetSystemIdleTimeOut(uint16_t seconds);
    // The order rules' values 1601 carries (SystemInfoValues' defaults unless set), and those a
    // user's 2301 carries.
    void SetSystemInfo(const SystemInfoValues& values);
    void SetSignOnValues(int32_t userId, const SignOnValues& values);
    // ---- user administration (testhost_useradmin.cpp) ----
    // Answered with the logon: the user lists 5135, 5126 and 5116, the status 5322 and password
    // reset 5740, the user resets 5584 and 5723 (CM), the details 5118 and unlock 5427. The
    // signed-on user must be a manager of the member, a branch manager of the target's branch;
    // a connection with no sign-on is refused (see HostOptions::signedOnFromStart).
    void SetUserStatus(int32_t userId, char status);
    char UserStatus(int32_t userId) const;  // 0 for an unknown user
    // The trade modification status requests 5277 (kind "  " or "TX" at 8), 5298, 5738 and 5744
    // of the member's corporate manager: answered with 5278, 5299, 5739 and 5745. Refused with
    // 16070 when the state would not change, 16273 for a user the host does not have, 16684 when
    // the asker is not the member's corporate manager, and kErrorStaleTradeStamp when the stamp is
    // not the user's latest. A 5445 (5440) of a user whose trade modification (cancellation) is
    // disabled gets its echo and then 2288 (2286) with 17048.
    bool UserTradePermission(int32_t userId, char kind) const;  // kind 'M', 'X' or 'C'
    void SetUserTradePermission(int32_t userId, char kind, bool allowed);
    bool IsUserLocked(int32_t userId) const;
    void SetUserAddresses(int32_t userId, const std::vector<std::string>& addresses);

    // ---- user order value limits (testhost_userlimits.cpp) ----
    // One table of order value limits per member, branch and user: a branch's entry (user 0)
    // holds the branch's limits, a user's entry (under his branch) his own. Amounts are lakhs x
    // 10,000,000, by segment (0 futures, 1 options) and side (0 buy, 1 sell); -1 unlimited, which
    // an absent entry is. The used values are the user's open and traded orders in the books
    // (price in hundredths x quantity). Answered with the logon: 5128 with 5129, 5730 with 5731
    // after the checks (not below the used value, not above a limited branch limit). A dealer
    // reads only his own limits and changes none; a branch manager reaches his branch only.
    // Refusals carry an error code and a text ending in a full stop.
    // The books apply them: a new order whose value (price x quantity) would take the used value
    // of its segment and side beyond the user's limit is refused with kErrorUserValueLimit, beyond
    // his branch's with kErrorBranchValueLimit (each + 2 x segment + side).
    struct OrderValueLimits {
        double limit[2][2] = {{-1, -1}, {-1, -1}};
    };
    void SetOrderValueLimits(const std::string& memberId, int16_t branch, int32_t userId, const OrderValueLimits& limits);
    OrderValueLimits GetOrderValueLimits(const std::string& memberId, int16_t branch, int32_t userId) const;
    // The next 5730 that passes the scope checks is refused with this error and text.
    void ScriptUserLimitsError(int16_t error, const std::string& text);
    // A 5720 with the user's limits as they stand, under memberId when given (else the user's
    // own); false without a connection or such a user.
    bool SendUserLimitsUpdate(int32_t userId, const std::string& memberId = "");
    // While held, the answers to 5730 (and to 5732 and 5771) wait; releasing sends those held, in
    // order.
    void HoldUserLimitsAnswers(bool hold);
    size_t HeldUserLimitsAnswers() const;

    // ---- branch order value limits (testhost_branchlimits.cpp) ----
    // A member's branches are those of its users and any added here, each with a name ("BRANCH
    // n" unless set) and used amounts (by segment and side as above; -1 none, the default). The
    // set limits are the branch's entry of the order value limits table (user 0). 5122 -> 5123,
    // 5124 -> 5125 for a manager of the member; 5716 -> 5717 changes the four set limits, for its
    // corporate manager only (16001 else, 16054 for a branch not the member's). The 5717s are
    // held with HoldUserLimitsAnswers like the user limits' answers.
    void AddBranches(const std::string& memberId, const std::vector<int16_t>& branches);
    void SetBranchName(const std::string& memberId, int16_t branch, const std::string& name);
    void SetBranchUsed(const std::string& memberId, int16_t branch, const OrderValueLimits& used);
    // The nth 5716 from now (1 the next) is refused with this error and text.
    void ScriptBranchLimitsError(int nth, int16_t error, const std::string& text);
    // The next 5123 claims this count, whatever number of branches it holds.
    void ScriptBranchListCount(int16_t claimed);
    size_t BranchCount(const std::string& memberId) const;
    // A 5717 of the branch's limits as they stand, unasked, under memberId (another member's, say).
    bool SendBranchLimitsAnswer(const std::string& memberId, int16_t branch);

    // ---- collateral limits (testhost_collateral.cpp) ----
    // The member's trading member ('T') and participant ('P') codes with their names and set
    // (-1 unlimited) and used (-10 not applicable) limits, in lakhs x 10,000,000. For a corporate
    // manager of a member of category 2, 3 or 4 (else 16001): 5302 -> 5303 (every code given,
    // even beyond 80), 5304 -> 5305, 5718 -> 5719 changing the set limit, 5318 -> 5319s of
    // perMessage records each ('F' on the last).
    struct CollateralCode {
        std::string code;
        char kind = 'T';
        std::string name;
        double set = -1;
        double used = -10;
    };
    void SetCollateralCodes(const std::string& memberId, const std::vector<CollateralCode>& codes,
                            int perMessage = 3);
    // The member's code as the host keeps it (an empty code when there is none).
    CollateralCode GetCollateralCode(const std::string& memberId, const std::string& code) const;
    // The next request of requestCode (5302, 5304, 5718, 5318) is refused with error and text.
    void ScriptCollateralError(int16_t requestCode, int16_t error, const std::string& text);
    // The first 5319 of the next view claims this many records, whatever it holds.
    void ScriptCollateralViewCount(int16_t claimed);

    // ---- buy-back records (testhost_buyback.cpp) ----
    // 1300 (on whichever connection asks, a CM host's as a rule) is answered by 1301s of six
    // records each from the records given, the count sent so far at body 456 and 'T' on the last
    // (one empty 'T' message when there are none); or by the scripted error alone, its text at 52
    // as the CM market has it.
    void SetBuyBackRecords(const std::vector<BuyBackRecord>& records);
    void ScriptBuyBackError(int16_t error, const std::string& text);

    // ---- order and spread limits (testhost_orderlimits.cpp) ----
    // Per member and user: the order and spread quantity and value limits (value in hundredths;
    // -1 unlimited), starting from the values the logon's 5134 sends (quantity 0, value
    // 50,000,000). 5133 and 5254 are answered with 5134 and 5255 from them; 5732 and 5771 change
    // them and are answered with 5733 and 5772. A corporate manager reaches every user of his
    // member, a branch manager the other users of his branch, a dealer reads his own; anyone else
    // gets 16052, an unknown user 16001. 5721 sets the signed-on user's own (CM) order limits and
    // gets 5722, a refusal with its text at 52.
    struct OrderLimits {
        double quantity = 0;
        double value = 50000000.0;
    };
    // The books apply the order limits that were set (not the logon's): a new order of more
    // than the quantity limit is refused with kErrorOrderQuantityLimit, one of more value than
    // the value limit with kErrorOrderValueLimit.
    void SetOrderLimits(const std::string& memberId, int32_t userId, bool spread, const OrderLimits& limits);
    OrderLimits GetOrderLimits(const std::string& memberId, int32_t userId, bool spread) const;
    // The n-th (1 = the next) 5732 or 5771 that passes the scope checks is refused with error.
    void ScriptOrderLimitsError(int nth, int16_t error);

    // ---- orders (testhost_orders.cpp, the books in orderbook.h) ----
    // The order requests 2000, 2020, 2080, 2006, 2010, 2004, 2040 and 2070 of the signed-on user
    // are checked where they lie (length 316, the book the code belongs to, 'P' at 219, a number
    // at 220 above the user's last) and answered from the books: the echo, then the outcome and
    // what it caused. Each message of the books goes to the connection when the order's user is
    // the one signed on, and is kept either way. A request that fails a check of its layout, or
    // comes before a sign-on, is not answered; the request handler gets it.
    // What was wrong with order requests, one line each: a layout the host did not take, or a
    // number at 220 that repeats or falls.
    std::vector<std::string> OrderFaults() const;
    // Every message of the books so far, sent or not, in order.
    std::vector<OrderMessage> OrderMessages() const;
    // Waits up to timeoutMs for at least n messages of the books.
    bool WaitForOrderMessages(size_t n, int timeoutMs) const;
    // An order placed, modified (code 2040) or cancelled (2070) on the host's side, as a member
    // other than the terminal would: no echo, the rest as for a request. Its order number, 0
    // when refused or not found.
    double PlaceOrder(const OrderSpec& spec);
    // The exchange's decision on an order waiting for its freeze: 2171 and entry, or 2173.
    bool ApproveFreeze(double orderNumber);
    bool RejectFreeze(double orderNumber);
    // The close of auction `number` on the token: its held orders trade with each other
    // (COrderBooks::CloseAuction), each side's 2222 of book '7' sent. The trades made.
    int CloseAuction(int32_t token, int16_t number);
    // How orders at or above their freeze quantity are handled from now on (held by default).
    void SetFreezeHandling(FreezeHandling handling);
    // The trade number the next fill of the books takes; the later ones count up from it.
    void SetNextFillNumber(int32_t number);
    // The next requests of the code (2000 ... 2070) are refused, after their echo, with 2231,
    // 2042 or 2072 carrying the refusal's error and reason codes; scripts of a code apply in order.
    // The other codes: the next inquiry (1710, 1720, 1700, 1730, 1740) is answered with the
    // error and the refusal's text at 54; a quick cancellation 2060 gets a 2061 with the error and
    // text, or with error 16675 (kQuickCancelErrorPartial) its 2061, the cancellation of all but
    // the last order it selects and a 2072 with that error; a spread or combination order (2100,
    // 2102, 2104) is refused after its echo (2154 ... 2156), a modification 2118 after its 2119
    // (2133 ... 2135), a cancellation 2106 with 2127 ... 2129, with the error and reason codes.
    void ScriptOrderRefusal(int16_t requestCode, const OrderRefusal& refusal);
    // The end of the trading day (orderbook.h, COrderBooks::EndDay); nextDay in exchange seconds.
    void EndTradingDay(int32_t nextDay);
    // Simulated members rest this many orders on each side of every open contract of the market
    // (0, the default: none).
    void SetRestingDepth(int depth);
    std::vector<BookEntry> BookOrders(int32_t token) const;
    std::vector<HostTrade> Trades() const;
    // ---- the simulated members' quotes (testhost_quotes.cpp) ----
    // Each quote as COrderBooks::Quote takes it; their messages go as any order's, and the
    // pictures of the books that changed are broadcast once for them all when the feed is on.
    void QuoteMarket(const std::vector<MarketQuote>& quotes);
    // The trades of the books from the first'th on (the count so far is the next first).
    std::vector<HostTrade> TradesFrom(size_t first) const;

    // ---- trade cancellation and modification notices (testhost_trades.cpp) ----
    // The exchange's word on a trade of the signed-on user (or of TradeNotice::userId, kept for
    // him and sent only when he is on), sent on a test's request: the echoes
    // and notices 5441, 5442, 5446, 5447, 5561 and 5566 (234 bytes, the layout of the trade
    // requests) and the results 2282, 2286, 2287 and 2288 (the user's trade record of the fill,
    // changed as the notice says). The record, or the notice's market digit, says the book. false
    // when the user has no trade of that fill number (on that side).
    bool SendTradeNotice(const TradeNotice& notice);
    // ---- trade cancellation and modification requests (testhost_trades.cpp) ----
    // 5440 and 5445 (234 bytes) of a trade of the signed-on user (the fill number at 72, the user's
    // side by the requesting side at 104) are answered with the echo, 5441 or 5446 when one side
    // asks and 5442 or 5447 when both do, then approved: 5561 and 2282, or 5566 and 2287 with the
    // request's new quantity and the asking sides' changed fields; refused (ScriptOrderRefusal of
    // 5440 or 5445 with the error): 2286 or 2288. A request for a trade the user does not have is
    // answered with its echo carrying kInquiryErrorNotFound, any request of an inquiry user (type
    // 3) with its echo carrying kErrorTradeModDisabled, one for a trade the book holds cancelled
    // with kErrorTradeCancelled, a 5445 for more than the trade's quantity with
    // kErrorTradeQuantity, and a request alike to one approved before with
    // kErrorTradeRequestRepeated; a wrong length is an order fault. No notice (SendTradeNotice
    // included) changes a trade the book holds cancelled.

    // ---- inquiries and quick cancellation (testhost_inquiries.cpp) ----
    // 1710 and 1720 are answered with the order (1711, 1721; a spread or combination order the host
    // keeps: 1723, 1725), 1700 with the trade (1701), 1740 with the auction (1741); an order, trade
    // or auction unknown or outside the user's scope gets the answer with error
    // kInquiryErrorNotFound and the host's text at 54. 1730 is answered (1731) with the numbers of
    // buy and sell orders its criteria select (blanks and zeros select all) at 72 and 74, 2060 with
    // 2061 and a 2075 for each order it cancels, or a 2072 (order number 0, error 16273, reason 16)
    // when none matches. The branch and user of 1730 and 2060 must be within the user's scope
    // (a dealer: own branch and user; a branch manager, type 5: own branch; a corporate manager,
    // type 4: any of the member), or the answer carries kQuickCancelErrorScope and its text.
    // Orders are those of the user's member in that scope.
    void AddAuction(const HostAuction& auction);
    // One of those requests made on the host's side as the user's own (a manager's quick
    // cancellation of his dealers' orders, say): answered the same; the answers are kept, and sent
    // when he is on. False when it is none of them.
    bool AnswerInquiryAs(const Bytes& request, int32_t userId);
    // The next auction inquiry 1090 is answered with a 1091 of this error code and text (at 54) alone.
    void FailNextAuctionInquiry(int16_t error, const std::string& text);
    // ---- notices of orders, give-ups, limits and the outage (testhost_notices.cpp) ----
    // Each goes to the signed-on user on a test's request (and is kept with OrderMessages());
    // false when the order or fill is not the host's or nobody is signed on.
    // 9002: a resting order taken out of its book by the system, with the error given (kept,
    // and sent when its user is on).
    bool CancelBySystem(double orderNumber, int16_t error = 0);
    // 2012: the exchange changes a resting order's price (a stop-loss order's trigger, at 144)
    // in its book and says so in the order-answer layout, with bit 0x40 of byte 164 as asked.
    bool SendPriceUpdate(double orderNumber, int32_t price, bool bit40 = false);
    // The order's kept confirmation (2073) sent again, newly stamped, with the quantity given
    // (remaining at 128 and volume at 132), as a host replaying it would. False when none is kept.
    bool SendConfirmationAgain(double orderNumber, int32_t quantity);
    // 2008, 2076, 2172 or 2009 (modifier at 46) of a live or frozen order, its record as kept.
    bool SendOrderNotice(double orderNumber, int16_t code, char modifier = ' ');
    // 5719: a collateral limit (negative: unlimited) of the member text at 45.
    bool SendCollateralLimit(const std::string& member, double value, int16_t error = 0);
    // 5294: the outage (1 start, 0 end).
    bool SendOutage(int16_t state);
    // A give-up message of 122 bytes: the answers 4501 and 4504, the trades 4502 and 4505 to
    // 4507 (4502 with 'A' at 119, 4505 with 'R', as the answers to the member carry them), the
    // price updates 4511 and 4512.
    bool SendGiveUp(const GiveUpSpec& spec);
    // A give-up (code 4502, 4505, 4506 or 4507) of a fill of the signed-on user: the contract, order
    // number, quantity, price, side, book and time are those of the user's trade record of the fill.
    // False when the user has no such fill.
    bool SendGiveUpOfFill(int16_t code, int32_t fillNumber, const std::string& participant);
    // 4508 to 4510 of a fill of the signed-on user, in the layout of its trade confirmation, with
    // the participant at 182 (and, for 4510, at 194). A fill given up with 4508 is kept as the
    // user's member's pending give-up; 4510 marks it cancelled.
    bool SendParticipantNotice(int16_t code, int32_t fillNumber, const std::string& participant);
    // The member's answers to its give-ups (testhost_notices.cpp), of its corporate manager (type
    // 4) only: 4500 (122 bytes) of a pending give-up gets 4502 (the request, time at 100, 'A' at
    // 119) and approves it, 4503 gets 4505 ('R'); 4513 (46 bytes) gets a 4502 per pending give-up
    // of the member, or one 4511 when there is none. Any other (not pending, cancelled, unknown,
    // or of another user) gets 4511 (290 bytes: trade and order number as 8-byte integers at 14
    // and 30, text length at 48, text at 50).
    std::vector<Bytes> GiveUpRequests() const;
    // 'P', 'A', 'R', 'C' (cancelled) of a kept give-up; 0 when the host keeps none.
    char GiveUpState(double orderNumber, int32_t tradeNumber) const;
    // The kept give-up answered elsewhere (another terminal of the member), without a word to this
    // one: false when the host keeps none.
    bool SetGiveUpState(double orderNumber, int32_t tradeNumber, char state);
    // ---- spread and combination orders (testhost_spreads.cpp) ----
    // 2100, 2102 and 2104 (480 bytes, numbered at 220 one above the user's last order or spread
    // request) are echoed (2101, 2103, 2105) and confirmed (2124 ... 2126), or refused (2154 ...
    // 2156) with 16606 when a leg's quantity reaches its contract's freeze quantity. A spread
    // (2100) trades with the kept spreads of its leg pair on the other side whose price difference
    // it meets (the best difference first, then the oldest; both legs at the resting order's
    // difference over the first leg's last price, a 2222 per leg and side) and is kept with what
    // is left; an IOC spread's rest is cancelled (2130). A combination (2102, 2104) fills every
    // leg whole at its price against the books, or is cancelled whole (2131, 2132). 2118, the modification, gets 2119 and
    // 2136 ... 2138; 2106, the cancellation, 2130 ... 2132; either of an order the host does not
    // keep for the user is refused with kInquiryErrorNotFound. Layout faults, numbers not rising by
    // one, and a self-trade prevention bit other than the one expected go to OrderFaults().
    // The kept spread and combination orders.
    std::vector<double> SpreadOrderNumbers() const;
    // A spread or combination request of a user placed on the host's side (BuildSpreadRequest),
    // answered as the user's own; its answers are kept (and sent when he is on). Its order number,
    // 0 when not confirmed.
    double PlaceSpread(const Bytes& request, int32_t userId);
    // The spread book of a leg pair as its 7211 shows it, sent after every new spread of the pair.
    SpreadBookQuote SpreadBook(int32_t leg1, int32_t leg2) const;
    // The exchange cancels a kept order (9004 with the error code); false when none is kept.
    bool CancelSpreadBySystem(double orderNumber, int16_t error = 0);
    // From now on the user's order and spread requests must carry bit 0x10 of byte 218 (the
    // self-trade prevention option) as set; others are recorded as faults.
    void ExpectSelfTradePrevention(int32_t userId, bool set);
    // ---- market data (testhost_marketdata.cpp, the layouts in marketdata.h) ----
    // With HostOptions::answerRefresh, a refresh request 1130 (44 bytes: 16-bit token; 46 bytes:
    // 32-bit token) is answered with 1131 from the host's state of the token in the kind asked:
    // the best level of each side of its book, its last trade, status and open interest; a token
    // the host does not know (not in its market, never traded or ordered) gets the header error
    // kErrorUnknownToken.
    // With the feed on, every change of the books broadcasts the market-by-price picture (7208,
    // five levels a side) of each token whose picture changed, in the layout, on that market's
    // stream (kStreamIdCO or kStreamIdCM). Off by default: the host stays quiet.
    void SetMarketDataFeed(bool on, FeedLayout layout = FeedLayout::CO);
    // A trade of the token between other members, outside the books: last price, volume, high
    // and low; broadcasts the token's 7208 and a ticker 7202 in the feed's layout.
    // kind: the market type (1 normal, 2 odd lot, 3 retail debt, 4 auction) of the ticker record.
    void RecordTrade(int32_t token, int32_t price, int32_t quantity, int16_t kind = 1);
    // The trades of the token the host has sent today (its books' and RecordTrade's), oldest first.
    std::vector<ChartTick> ChartTicks(int32_t token) const;
    // The token's open interest; broadcasts 7130.
    void SetOpenInterest(int32_t token, int32_t openInterest);
    // Changes the state of a token's kind (close price, status, ...) without a broadcast.
    void EditMarketData(int32_t token, int16_t kind, const std::function<void(TokenMarketData&)>& edit);
    // The day's bhav copy on the "CO" stream (header user id 0): the market statistics (1833)
    // of every contract that traded or was quoted today, 74-byte entries of market type 1 to 4,
    // futures first, a 'D' record between the futures and the options, six entries a record; or
    // the spread market statistics (1862) of the spread books' day. One part, its trailer with
    // 'F'. The script's countOff, noFinal and claimMore spoil it. False when nothing was sent.
    bool BroadcastDayBhavCopy(BhavKind kind, const BhavScript& script = {});
    // The host's state of a token in a market kind (1 to 4), with its book's best levels.
    TokenMarketData MarketData(int32_t token, int16_t kind = 1) const;
    // Broadcasts code (7200, 7201, 7202, 7208 or 7130) of the tokens' state now in the market
    // kind (1 normal, 2 odd lot, 3 retail debt, 4 auction: books 1, 5, 6 and 7), in the layout
    // (7200: one message per token); false for another code or when nothing was sent.
    bool BroadcastMarketData(int16_t code, const std::vector<int32_t>& tokens, FeedLayout layout = FeedLayout::CO,
                             int16_t kind = 1);
    // The statistics copy's groups of lines: the normal market (a line without a series first,
    // then the "EQ" line of each "EQUITY" security of series "EQ", by token, then two in the odd-lot market), after 'D' the
    // retail debt and auction markets ("BE"), after 'Q' the normal market's "BE" lines. Each
    // security's history (previous close, 52-week range) is drawn once from its base price;
    // today's prices and quantities come from the host's own trades (none: no prices, except a
    // security drawn as traded in other segments, with a quantity and no high or low).
    std::vector<std::vector<CMBhavLine>> CMBhavGroups() const;
    std::vector<Bytes> BuildCMBhavCopy(CMBhavKind kind, const CMBhavScript& script = {}) const;
    // A capital-market day of the host's own, for the capital market's reports (the tests' days
    // start empty; a test or the demo asks for it): dealers 25 (branch 1) and 26 (branch 2) of
    // M0001 place, modify and cancel orders for invented accounts in the first three "EQUITY"
    // books, some of which trade with each other, some partly, drawn from seed. The trades made.
    int PlayCapitalMarketDay(uint32_t seed = 1);
    // Messages (headers in network order) broadcast on the capital market's stream.
    bool BroadcastCM(const std::vector<Bytes>& msgs);
    // Messages (headers in network order) broadcast on the derivatives market's stream: its bhav
    // copies (BuildBhavCopy).
    bool BroadcastCO(const std::vector<Bytes>& msgs);
    // An underlying's index broadcast (7213) now, on the "CO" stream.
    bool BroadcastIndex(const IndexValue& index);
    // An interest-rate asset's data (7214) now, on the "CO" stream.
    bool BroadcastAssetData(const AssetQuote& quote);
    // The zero coupon yield curve the host keeps (invented values) and its 5297 on the "CO"
    // stream: the message time at 4 (time, exchange seconds; 0 now), level, slope, curvature and
    // time constant x 10,000 at 40, 44, 48 and 52; a non-zero errorCode sends the refused form
    // with its text at 54 instead.
    struct ZeroCouponCurve {
        double level = 7.25, slope = -1.5, curvature = 2.1, tau = 1.8;
        int32_t time = 0;
    };
    void SetZeroCouponCurve(const ZeroCouponCurve& curve);
    bool BroadcastZeroCouponCurve(int16_t errorCode = 0, const std::string& errorText = "");
    // The main index's points (1201) on the "CO" stream: {exchange seconds, value in hundredths}.
    // claimed (>= 0) is written as the count instead of the points' number; a non-zero errorCode
    // sends the error form with text at 54.
    bool BroadcastIndexValues(const std::vector<std::pair<int32_t, int32_t>>& points, int claimed = -1,
                              int16_t errorCode = 0, const std::string& errorText = "");
    // Index-map records (7326) on the "CO" stream: the generated market's own (as the logon
    // download names them), or those given; claimed and the error form as above.
    bool BroadcastIndexMap(int claimed = -1, int16_t errorCode = 0, const std::string& errorText = "");
    bool BroadcastIndexMap(const std::vector<HostIndexMapEntry>& entries, int claimed = -1);
    // Every intervalMs (0, the default: never) the 7213 of each underlying of the market (its
    // assets): its base price moved a few ticks either way, one tick of spread round it, the base
    // price as the close and its instrument as the name; and the 7214 of each asset an
    // interest-rate future is written on: the same prices with yields round 4.50 %.
    void SetIndexSchedule(int intervalMs);
    // ---- depth answers and security changes (testhost_depth.cpp) ----
    // With answerOrders on, the depth requests are answered from the books, the market data and
    // the spread books: 1020 (48 bytes: token 40, book 44, auction 46) with 1021 (220: the trade
    // block, five price levels a side, the resting totals, high and low); 1010 with 1011 (302: the
    // same with the auction block and the ten best orders, trader, quantity, price, the terms byte
    // 0x40 all-or-none and 0x80 minimum fill, minimum fill); 1022 (112: legs' tokens at 44 and 78)
    // with 1023 (204) from the pair's spread book, five differences a side. A token the host does
    // not know gets the answer with error kErrorUnknownToken, a book with no orders and no trade
    // kErrorNoDepth, the token (legs) at 40 and the host's text at 54. Header bytes 8-9 of 1010 and
    // 1020 that are not the contract symbol's first two letters, and a wrong length (not answered,
    // the request handler gets it), go to OrderFaults().
    // 6013 (60 bytes: token 52, open price 56) on the interactive connection; the contract's
    // normal-market status becomes open (2). False when nobody is connected.
    bool SendSecurityOpen(int32_t token, int32_t openPrice);
    // The contract's security record (7305, or 7340 for a token ending in 7) with the statuses of
    // book types 1 to 4, 5, 6 and 7 (at 106, 110, 114, 118), LZO-packed on the "CO" stream; the
    // market keeps the first three. False for a token not in the market or when nothing was sent.
    bool BroadcastSecurityStatus(int32_t token, const std::array<int16_t, 4>& statuses);
    // The 430-byte 7200 of a book (the auction book 7 with its auction's number, whose block the
    // held auction fills) on the "CO" stream now, or with market 0 its 410-byte form (levels of
    // 10 bytes) on the "CM" stream; false when nothing was sent.
    bool BroadcastOrderDepth(int32_t token, int16_t book, int16_t auction = 0, int market = 1);
    // With the feed on in the CO layout, every change of the books also sends the 7200 of each book
    // that changed (the auction books keyed by the held auctions of their contract). Off by default.
    void SetOrderDepthFeed(bool on);
    // The held auction's status (1 to 7) and the 6581 that says so: its number at 72, the status
    // letter at 74, its symbol and the category "AUC" as BuildSystemMessage puts them. False for an
    // auction the host does not hold or when nothing was sent.
    bool SetAuctionStatus(int16_t number, int16_t status);
    // A spread order of another member (user 7) kept on the pair: side 1 buys leg 1, at the price
    // difference (hundredths), for the quantity; what the 1023 of the pair counts. Its number.
    double RestSpread(int32_t leg1, int32_t leg2, int16_t side, int32_t quantity, int32_t difference);
    // While on, the answers to 1010, 1020 and 1022 are kept back; turning it off sends them in order.
    void HoldDepthAnswers(bool on);
    // ---- end depth answers ----
    // ---- market by aggregate and the most active contracts (testhost_aggregate.cpp) ----
    // With answerOrders on, 1680/1682 (46 bytes: token 40, book 44) are answered with 1681/1683
    // (300): per level of the token's book, each side's cumulative quantity, WAP, cumulative value
    // (quantity x price x the contract's multiplier, a double in hundredths), impact cost of the
    // WAP against the mid price (percent x 10000) and price, with the count and the mid price;
    // 1684/1686/1688 (64: side 46, quantity 48, value 52, WAP 60) with 1685/1687/1689 (72): the
    // first level of the side whose quantity, value or WAP reaches the target. With the market
    // data feed on (CO layout) and SetAggregateFeed on, each change of a book broadcasts the token's
    // 7215 and 7216 (298).
    // Options are not aggregated (error kErrorNotAggregated); a book thinner than five levels a side,
    // or a target no level reaches, gets kErrorInsufficientRecords with the rows it has.
    // 1070 (40 bytes, "A " at 8-9) is answered with 1071: the contracts traded today, the largest
    // traded value first (an option's counts its strike): token, value (double, hundredths),
    // quantity, trades, open, high, low, open interest; at most SetMostActivePerMessage records
    // (10) a message, so that a longer list comes in several.
    void SetMostActivePerMessage(int records);
    // The aggregate broadcasts beside the market data feed (off by default).
    void SetAggregateFeed(bool on);
    // The next 1070 is answered with this error code and text (at 54) alone.
    void FailNextMostActive(int16_t error, const std::string& text);
    // While on, 1070s are kept unanswered; turning it off answers them, from the trades as they are then.
    void HoldMostActive(bool on);
    // The next 1071's count claims extra records more than it holds.
    void OverstateNextMostActiveCount(int16_t extra);

    // The exchange-defined portfolios (testhost_portfolios.cpp): a table tests edit, one record a
    // contract. A 1775 (44 bytes: the update time held, at 40) is answered with 1776 messages of the
    // records whose update time is later: count at 40, 'N' at 42 on the last message ('Y' before
    // it), 20-byte records from 44 (name blank-padded 10, token, update time, 'Y' at 18 for a
    // deleted record); at most SetPortfoliosPerMessage records (10) a message, and one empty
    // message when none changed. While the table holds a record that is not deleted, 1601 carries
    // 'Y' at byte 64 unless SetPortfolioIndicator set another letter.
    struct ExchangePortfolio {
        std::string name;
        int32_t token = 0;
        int32_t updateTime = 0;
        bool deleted = false;
    };
    void SetExchangePortfolios(std::vector<ExchangePortfolio> records);
    void SetPortfoliosPerMessage(int records);
    // 0 gives the letter back to the table.
    void SetPortfolioIndicator(char letter);
    // The update times of the 1775s received, in order.
    std::vector<int32_t> PortfolioRequests() const;
    // The next 1775 is answered with this error code alone.
    void FailNextPortfolios(int16_t error);
    // One 1776 with these records, its last flag 'N', to the signed-on user; false when none is.
    bool PushPortfolios(const std::vector<ExchangePortfolio>& records);

    // Offline runs of order and exercise files (testhost_offline.cpp). Every 9020 as received: its
    // run flag (the two bytes at 40, 01 00 opening a run, 00 00 closing it) and its big-endian count
    // at 42. An opening 9020 is answered by 9021 with the delay in seconds at 46; a closing one gets
    // none.
    struct OfflineDelayRequest {
        uint8_t flag[2] = {};
        int32_t count = 0;
        // Of a closing 9020: the order answers (2021, 2073, 2231, 2124, 2154) the host sent to the
        // signed-on user since the opening one.
        int32_t answersSent = 0;
    };
    std::vector<OfflineDelayRequest> OfflineDelayRequests() const;
    void SetOfflineDelay(int16_t seconds);
    // While held, the new-order requests 2000 and 2100 are received and wait unanswered;
    // releasing answers those held, in order.
    void HoldNewOrderAnswers(bool hold);
    size_t HeldNewOrderRequests() const;
    // While a request code is held, its requests that the books would answer (answerOrders on) are
    // received and wait unanswered: a late or lost answer. ReleaseHeldRequests answers the first
    // count of them (all when negative), in order (newest first when asked: answers out of order),
    // from the books as they are then; DiscardHeldRequests forgets them, as a host that never
    // answers. Both return how many they took.
    void HoldRequests(int16_t requestCode, bool hold);
    int ReleaseHeldRequests(int16_t requestCode, int count = -1, bool newestFirst = false);
    int DiscardHeldRequests(int16_t requestCode);
    size_t HeldRequests(int16_t requestCode) const;
    // A close-out order (a 2000 carrying the user id in bytes 0-3) names another member in its
    // broker field: it is taken from a corporate manager of a member of category 3 or 4 for a
    // member the host knows (those of its users and those added here), and refused with 2231
    // otherwise (kCloseoutErrorNotManager, kCloseoutErrorBroker).
    void AddMember(const std::string& memberId);
    // ---- end market by aggregate ----
    // ---- the spread book's broadcast (testhost_spreadfeed.cpp) ----
    // A spread book's 7211 (204 bytes: legs at 0 and 4, volume 16, best buy 30/34, best sell
    // 80/84, high, low and last at 148, 152, 156), LZO-packed on the "CO" stream; false when
    // nothing was sent. The Locked form is for the host's own code that holds its lock.
    bool BroadcastSpreadBook(const SpreadBookQuote& quote);
    // ---- end spread book's broadcast ----

    // ---- exercise and position liquidation (testhost_exercise.cpp) ----
    // 4000, 4005 and 4008 (160 bytes, the layout of the exercise requests) of the signed-on user
    // are kept in the desk's table: an entry gets the next number, 4001 and 4002; a modification of
    // an outstanding request 4006 and 4007; a cancellation 4009 and 4010. Refused with the 4002,
    // 4007 or 4010 carrying the error and the reason at 40: 9551 while the market of its kind is
    // closed, 16328 for a quantity off the contract's lot, 16273 for a contract the host does not
    // know, 16346 and 16344 for a request not outstanding, 16521 for another member's TM id (a
    // CORP MGR of member type 3 or 4 may name a member linked to his, else 16518). A request of
    // another length or before a sign-on is recorded in ExPlFaults() and not answered.
    void SetExPlMarketOpen(bool exercise, bool liquidation);
    // The member's linked members (both ids of five characters or fewer).
    void LinkExPlMembers(const std::string& member, const std::string& linked);
    // The next request of the code (4000, 4005, 4008) is refused with the error and reason.
    void ScriptExPlRefusal(int16_t requestCode, int16_t error, int16_t reason);
    // An answer of the family (any of 4001 ... 4010) sent on a test's request, as the exchange or
    // a clearing member acting on the user's behalf: a confirmation without error of a kept
    // request changes its state; a 4002 of number 0 enters a new request. The number sent, 0 when
    // nothing went (no sign-on, an unknown number).
    double SendExPlAnswer(const ExPlPush& push);
    // 1782 (82 bytes) is answered with 1783, rows of every state change of the requests of its
    // token (0: all), kind and owner filter; 1784 (118 bytes) with 1785, rows of the outstanding
    // requests (of its number, else of its token) and their total quantity. Five rows a page: a
    // first page ('F') from the start, a next page ('D') of the rows after the paging key's time.
    // Each state change gets a time of its own, one second after the last when they come closer.
    // Either inquiry of another length is an exercise fault, not answered. With repeat on, a next
    // page is the previous page again, as a faulty host would send it.
    void SetExPlRepeatPage(bool repeat);
    // The state of a kept request: 1 entered, 2 modified, 3 cancelled; 0 unknown.
    int ExPlState(double number) const;
    std::vector<Bytes> ExPlRequests() const;
    // The exercise answers sent (4001 .. 4010), each as it went, with its sequence.
    std::vector<Bytes> ExPlAnswers() const;
    std::vector<std::string> ExPlFaults() const;

    // ---- market movement (testhost_movement.cpp) ----
    // With answerOrders on, a market movement request 1100 of the CO form (46 bytes: token 40,
    // market type 44, which must be 1; header bytes 8-9 blanks) is answered with 1101s from the
    // token's day: one record (54 bytes from 76) per interval from the day's open up to its last
    // interval with activity, seven a message, the totals record (kind 0) after them, and a
    // message of fewer than seven (possibly none) last. A token the host does not know gets the
    // answer with error kErrorUnknownToken and its text at 54. Another form or a wrong field is
    // recorded in OrderFaults() and not answered (the host serves the CO market only).
    // The day: the books' trades and RecordTrade at the time they happen, and what tests record.
    void RecordMovement(int32_t token, const MovementEvent& event);
    // The day's open (exchange seconds; 0, the default: 09:15 of the first event's day) and the
    // interval length in minutes (15 unless set).
    void SetMovementDay(int32_t open, int16_t intervalMinutes);
    // The next answered request gets one faulty message instead of its series.
    void SetMovementFault(MovementFault fault);
    // ---- end market movement ----
    // ---- market inquiry and snap quote (testhost_marketinquiry.cpp) ----
    // With answerOrders on, a market inquiry 1000 (46 bytes: token 40, market type 44; header
    // bytes 8-9 the symbol's first two characters, 0 after a one-character one) is answered with
    // the 144-byte 1001 of the token's regular-lot state: status, trade, prices, the best levels of
    // its book, and the life-time prices and open-interest figures (-1 where the host has none).
    // A snap quote 1120 of the CO form (46 bytes, the same fields) gets the 78-byte 1121: status,
    // the indicator byte (IndicatorByte's direction bits, 0x20 while the token is marked), the best
    // levels, the last price and the open interest. A token the host does not know gets error
    // kErrorUnknownToken with its text: 1001 at 54 (kHostErrorTextLength), 1121 at 54 (81
    // characters, blank-padded). Another form or a wrong field is recorded in OrderFaults() and not
    // answered. The states are EditMarketData's (marked, the life-time figures, the status).
    // The next answered market inquiry is sent cut to the given length (its header saying so).
    void CutNextMarketInquiry(int16_t length);
    // ---- end market inquiry and snap quote ----
    // ---- net positions (testhost_netposition.cpp) ----
    // 1771 (80 bytes, checked at its offsets) of the signed-on user is answered with 1772 pages:
    // per token above the continuation token at 58, ascending, the net quantity and value (bought
    // minus sold, in hundredths: price in hundredths x quantity x the contract's multiplier) of the trades of
    // the member at 40, narrowed by the branch at 52 and user at 54 when not 0, by "PRO" or "CLI" at
    // 63 (a side whose account is empty or begins with its member id is PRO) and by the participant
    // at 68 when not blank; 'Y' at 67 adds the carried positions. At most the page size of records
    // a page (10 unless set); a page with no records ends the list. Rights, against the signed-on
    // user: a DEALER sees his own branch and user, a BR MGR his branch, a CORP MGR his member; a BR
    // MGR naming a CORP MGR gets 16567, anything else out of scope kQuickCancelErrorScope and its
    // text. A request of another length is recorded in NetPositionFaults() and not answered.
    struct CarriedPosition {
        std::string member;
        int16_t branch = 0;
        int32_t userId = 0;
        int32_t token = 0;
        int32_t quantity = 0;
        double value = 0;  // hundredths, the host's sign (bought minus sold)
    };
    void AddCarriedPosition(const CarriedPosition& position);
    void SetNetPositionPageSize(int records);
    // With repeat on, a continued request is answered with the previous page again.
    void SetNetPositionRepeatPage(bool repeat);
    // While on, the 1772 answers are kept back; turning it off sends them in order.
    void HoldNetPositionAnswers(bool on);
    std::vector<Bytes> NetPositionRequests() const;
    std::vector<std::string> NetPositionFaults() const;

    // ---- broadcast ----
    // Sends a datagram to the broadcast destination; false when it could not be sent.
    bool SendDatagram(const Bytes& datagram);
    // Sends datagrams back to back, in one call where the system allows; returns how many went.
    int SendDatagrams(const Bytes* const* datagrams, int count);
    void SetBroadcastDestination(const std::string& host, uint16_t port);

private:
    struct Connection;
    struct XotConnection {
        int fd = -1;
        x25::XotReader reader;
        bool connected = false;
        bool clearing = false;  // the host has cleared the circuit and waits for the confirmation
        XotCircuit circuit = XotCircuit::Interactive;
        bool capitalMarket = false;  // a report circuit called at the capital market's address
        uint16_t lcn = 0;
        int packetSize = 128;
        int window = 2;
        uint8_t vs = 0;
        uint8_t vr = 0;
        uint8_t va = 0;
        bool remoteBusy = false;
        Bytes assembling;
        std::deque<std::pair<Bytes, bool>> outbound;  // data fields not yet sent, with their M bit
        std::deque<std::vector<Bytes>> reports;        // a report circuit's reports still to send
        uint32_t requests = 0;
    };
    void Run();
    void AcceptOne();
    void ReadFrom();
    void ReadFrames();
    // Drops the frames ReadFrames has taken from the front of m_inbound.
    void ForgetTakenInboundLocked();
    // Writes what WriteFrameLocked gathered while a read was being answered.
    void FlushOutboundLocked();
    void DropConnectionLocked(const char* fault, const std::string& detail = {});
    // One line of the fault log: "<what>: <fault> (<detail>)".
    void RecordFaultLocked(const char* what, const char* fault, const std::string& detail);
    void ResetConnectionStateLocked();
    bool WriteFrameLocked(const Bytes& body, FrameFault fault);
    bool OpenListenSocketLocked();
    // Bytes 22..29 of a host message: the stream's next 64-bit message sequence.
    void StampSequenceLocked(Bytes& msg);
    // Answers a 7000 from the message area (testhost_messagearea.cpp); false for another request.
    bool AnswerDownloadLocked(const Bytes& request);
    void ServeDownloadLocked(const Bytes& request);
    void SendDownloadEndLocked();
    // Answers a 7300 from the market (testhost_download.cpp); false for another request or
    // without a market.
    bool AnswerLdbRequestLocked(const Bytes& request);
    // Before each frame of a long stream: waits until the connection takes more, letting the
    // lock go meanwhile (a terminal that holds the host back must not stop the host's other
    // callers); false when the connection went, the host stops, or nothing moved for a minute.
    bool WaitForRoomLocked();
    // Answers a logon request (testhost_logon.cpp); false for another request.
    bool AnswerLogonLocked(const Bytes& request);
    // The script for the request's code, taken from the queue; false when there is none.
    bool TakeLogonScriptLocked(int16_t code, LogonAnswerScript* script);
    // The host's own answer to a logon request.
    bool AnswerLogonRequestLocked(const Bytes& request);
    void SendLogonAnswerLocked(Bytes msg, bool encipher);
    // Answers a user administration request (testhost_useradmin.cpp); false for another request.
    bool AnswerUserAdminLocked(const Bytes& request);
    // Answers a user limits request (testhost_userlimits.cpp); false for another request.
    bool AnswerUserLimitsLocked(const Bytes& request);
    // A 208-byte limits message of the user under code, from the table and the books.
    Bytes BuildUserLimitsLocked(int16_t code, const LogonUser& user, const std::string& memberId);
    // The user's and his branch's used values by segment and side (-1 none).
    void UsedValuesLocked(const LogonUser& user, double used[2][2], double branchUsed[2][2]) const;
    // 0 futures, 1 options (by the contract's instrument).
    int SegmentOfLocked(int32_t token) const;
    // The error of a new order (2000) of the user beyond a limit set for him or his branch: his
    // order quantity and value limits, then his and his branch's order value limits; else 0.
    int16_t LimitsRefusalLocked(int32_t userId, const Bytes& request) const;
    // Answers an order or spread limits request (testhost_orderlimits.cpp); false for another.
    bool AnswerOrderLimitsLocked(const Bytes& request);
    // Answers a buy-back download request (testhost_buyback.cpp); false for another request.
    bool AnswerBuyBackLocked(const Bytes& request);
    // Answers a collateral request (testhost_collateral.cpp); false for another request.
    bool AnswerCollateralLocked(const Bytes& request);
    // Answers a branch limits request (testhost_branchlimits.cpp); false for another request.
    bool AnswerBranchLimitsLocked(const Bytes& request);
    std::vector<int16_t> BranchesLocked(const std::string& memberId) const;
    Bytes BuildBranchLimitsLocked(int16_t code, const std::string& memberId, int16_t branch);
    bool AnswerCmOrderLimitsLocked(const Bytes& request);
    // A set counted; the error scripted for it, else 0.
    int16_t TakeOrderLimitsErrorLocked();
    // Answers an order request (testhost_orders.cpp); false when the host did not take it.
    bool AnswerOrderLocked(const Bytes& request);
    struct OrderDesk;
    struct OrderDeskDeleter {
        void operator()(OrderDesk* desk) const;
    };
    // The books and what the host keeps of the order traffic; made on first use.
    OrderDesk& OrderDeskLocked() const;
    COrderBooks& BooksLocked() const;
    // Keeps the books' messages and sends those of the signed-on user.
    void SendOrderMessagesLocked(std::vector<OrderMessage>& messages);
    // One line of OrderFaults(), also to the log writer.
    void OrderFaultLocked(const std::string& line);
    // Records a number at 220 of an order or spread request that is not above the user's last
    // (gaps are taken: a request dropped on the way, or a restart, skips numbers) and a
    // self-trade prevention bit other than the one expected.
    void CheckRequestNumberLocked(const Bytes& request, int32_t user);
    // An exercise request (testhost_exercise.cpp); false for another request.
    bool AnswerExPlLocked(const Bytes& request);
    // 1782 and 1784; false for another request.
    bool AnswerExPlInquiryLocked(const Bytes& request);
    struct ExPlDesk;
    struct ExPlDeskDeleter {
        void operator()(ExPlDesk* desk) const;
    };
    ExPlDesk& ExPlDeskLocked() const;
    // 1771 (testhost_netposition.cpp); false for another request.
    bool AnswerNetPositionLocked(const Bytes& request);
    struct NetPosDesk;
    struct NetPosDeskDeleter {
        void operator()(NetPosDesk* desk) const;
    };
    NetPosDesk& NetPosDeskLocked() const;
    // Answers an inquiry or a quick cancellation (testhost_inquiries.cpp), a spread or combination
    // order (testhost_spreads.cpp); false for another request or when the host did not take it.
    bool AnswerInquiryLocked(const Bytes& request);
    bool AnswerInquiryForLocked(const Bytes& request, int32_t asker);
    // The outstanding-orders inquiry 1040 (testhost_outstanding.cpp); false for another request.
    bool AnswerOutstandingLocked(const Bytes& request);
    // The spread order details inquiry 1240 (testhost_spreaddetails.cpp); false for another request.
    bool AnswerSpreadDetailsLocked(const Bytes& request);
    // The activity log inquiry 1050 (testhost_activitylog.cpp); false for another request.
    bool AnswerActivityLogLocked(const Bytes& request);
    // 1030: the order status of one order (testhost_orderstatus.cpp).
    bool AnswerOrderStatusLocked(const Bytes& request);
    bool AnswerSpreadLocked(const Bytes& request);
    // The same for a user's request placed on the host's side (fromTerminal false: no number check).
    bool AnswerSpreadForLocked(const Bytes& request, int32_t user, bool fromTerminal);
    // A trade request (testhost_trades.cpp); false for another request.
    bool AnswerTradeRequestLocked(const Bytes& request);
    bool SendTradeNoticeLocked(const TradeNotice& notice);
    bool SendGiveUpLocked(const GiveUpSpec& spec);
    // A give-up of a fill of the signed-on user, from the user's trade record of the fill.
    std::optional<GiveUpSpec> GiveUpOfFillLocked(int16_t code, int32_t fillNumber, const std::string& participant) const;
    std::optional<Bytes> GiveUpMessageLocked(const GiveUpSpec& spec) const;
    bool AnswerGiveUpLocked(const Bytes& request);
    struct HostGiveUp {
        std::string member;
        double orderNumber;
        int32_t tradeNumber;
        char state;
        Bytes record;  // the give-up's 122 bytes as a 4502 carries it
    };
    std::vector<HostGiveUp> m_giveUps;
    std::vector<Bytes> m_giveUpRequests;
    // Whether the user may see and cancel the orders of branch and user (0: any).
    bool InOrderScopeLocked(int32_t asker, int16_t branch, int32_t user) const;
    // Market data (testhost_marketdata.cpp).
    struct FeedDesk;
    struct FeedDeskDeleter {
        void operator()(FeedDesk* desk) const;
    };
    FeedDesk& FeedDeskLocked() const;
    // Answers a 1130 on the interactive connection; false for another request.
    bool AnswerRefreshLocked(const Bytes& request);
    TokenMarketData MarketDataLocked(int32_t token, int16_t kind) const;
    bool IsKnownTokenLocked(int32_t token) const;
    // Takes the books' new trades into the tokens' states.
    void SyncTradesLocked() const;
    // The 7208 of every token whose picture changed since the last one sent (feed on only).
    void BroadcastBookChangesLocked();
    // The scheduled 7213s when their time has come.
    void TickIndexScheduleLocked();
    // ---- market movement (testhost_movement.cpp) ----
    struct MovementDesk;
    struct MovementDeskDeleter {
        void operator()(MovementDesk* desk) const;
    };
    MovementDesk& MovementDeskLocked() const;
    // Answers 1100; false for another request or a form the host does not serve.
    bool AnswerMovementLocked(const Bytes& request);
    // Answers 1000 and 1120 (testhost_marketinquiry.cpp); false for another request or a wrong form.
    bool AnswerMarketInquiryLocked(const Bytes& request);
    // Answers 1090 with a 1091 page of the held auctions (testhost_auctions.cpp).
    bool AnswerAuctionInquiryLocked(const Bytes& request);
    // Answers 1060 (the previous trades of a token the asker may see) and 1140 (its market data).
    bool AnswerPrevTradesLocked(const Bytes& request);
    void RecordMovementLocked(int32_t token, const MovementEvent& event);
    // ---- end market movement ----
    // ---- depth answers (testhost_depth.cpp) ----
    // Answers 1010, 1020 and 1022; false for another request or a wrong length.
    bool AnswerDepthLocked(const Bytes& request);
    // The 1011 (trailer at 276) or the 430-byte 7200 (trailer at 396) of a book; empty for a token
    // the host does not know.
    Bytes BuildOrderDepthLocked(int32_t token, int16_t book, int16_t auction, bool broadcast);
    // ---- market by aggregate (testhost_aggregate.cpp) ----
    bool AnswerAggregateLocked(const Bytes& request);
    bool AnswerMostActiveLocked(const Bytes& request);
    bool AnswerPortfoliosLocked(const Bytes& request);
    void SendPortfoliosLocked(const std::vector<ExchangePortfolio>& records, bool last);
    char PortfolioIndicatorLocked() const;
    bool AnswerOfflineDelayLocked(const Bytes& request);
    // Keeps a new-order request unanswered while they are held; true when it was kept.
    bool HoldNewOrderLocked(const Bytes& request);
    // The requests the books answer (orders, inquiries, depth, reports); false for another.
    bool AnswerFromBooksLocked(const Bytes& request);
    void CountOfflineRunAnswerLocked(const Bytes& msg);
    void SendMostActiveLocked();
    bool BuildAggregateLevelsLocked(int32_t token, Bytes& m, bool broadcast);
    void BroadcastAggregateChangesLocked();
    int32_t AggregateMultiplierLocked(int32_t token) const;
    bool AggregatedLocked(int32_t token) const;
    // The tokens of the feed's states that traded today.
    std::vector<int32_t> TradedTokensLocked() const;
    // The 7200s of the books whose picture changed since the last sent (order-depth feed only).
    void BroadcastOrderDepthChangesLocked();
    // ---- end depth answers ----
    // ---- the spread book's broadcast (testhost_spreadfeed.cpp) ----
    bool BroadcastSpreadBookLocked(const SpreadBookQuote& quote);
    // ---- end spread book's broadcast ----
    // Messages in datagrams of at most eight, on the stream.
    bool BroadcastLocked(const std::vector<Bytes>& msgs, uint8_t streamId);
    bool SendDatagramLocked(const Bytes& datagram);
    // XOT side (testhost_xot.cpp).
    bool OpenXotLocked();
    void CloseXotLocked();
    void AcceptXotLocked();
    void ReadXotLocked(int fd);
    XotConnection* FindXotLocked(int fd) const;
    std::vector<int> XotFdsLocked() const;
    XotConnection* CircuitLocked(XotCircuit circuit) const;
    // A request of the report circuit: the report logon answered on that circuit.
    void HandleReportMessageLocked(XotConnection& c, const Bytes& msg);
    // The user's reports of the day; capitalMarket: the capital market's three sections (its
    // trades from the "EQUITY" securities' trades).
    std::vector<std::vector<Bytes>> BuildUserReportsLocked(int32_t userId, bool capitalMarket = false);
    void ApplyReportScriptLocked(std::vector<std::vector<Bytes>>& reports);
    void SendNextReportLocked(XotConnection& c);
    void CloseXotConnectionLocked(int fd);
    void HandleXotPacketLocked(XotConnection& c, const Bytes& packet);
    void HandleXotMessageLocked(XotConnection& c, Bytes msg);
    bool SendXotDataLocked(XotConnection& c, const Bytes& data);
    void PumpXotLocked(XotConnection& c);
    bool WriteXotPacketLocked(XotConnection& c, const Bytes& packet);

    HostOptions m_options;
    mutable std::mutex m_lock;
    ZeroCouponCurve m_zeroCouponCurve;
    mutable std::condition_variable m_cv;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    int m_listen = -1;
    int m_conn = -1;
    int m_udp = -1;
    uint16_t m_port = 0;
    bool m_bRefuse = false;
    std::string m_error;
    std::string m_lastFault;
    static constexpr size_t kFaultLogLimit = 1000;
    std::vector<std::string> m_faultLog;
    std::function<void(const std::string&)> m_logWriter;
    std::atomic<int> m_nConnections{0};
    // Per connection.
    uint32_t m_nSendSeq = 0;
    uint32_t m_nRecvSeq = 0;
    Bytes m_inbound;
    size_t m_nInboundTaken = 0;  // the bytes at its front already taken as frames
    // The frames written while the requests of one read are answered go out together, in order,
    // when the read is done, before a request handler runs and before the connection is dropped.
    bool m_gathering = false;
    Bytes m_outbound;
    // Credit granted on this connection in all (grants below 0 count as 0) and requests taken.
    int64_t m_nCreditGranted = 0;
    int64_t m_nRequestsTaken = 0;
    std::map<int, uint64_t> m_streamSeq;
    std::map<int, std::vector<Bytes>> m_messageArea;
    // Each user's order and trade messages as stamped for the interactive stream, whether the
    // user was signed on to receive them or not: the download of stream 1 serves them again.
    std::map<int32_t, std::vector<Bytes>> m_userMessages;
    std::vector<int> m_downloadRequests;
    DownloadHold m_downloadHold{};
    // A held download's request, and whether all but its end went.
    struct HeldDownload {
        Bytes request;
        bool answered = false;
    };
    std::vector<HeldDownload> m_heldDownloads;
    std::shared_ptr<HostMarket> m_pMarket;
    std::shared_ptr<DownloadOptions> m_pDownloadOptions;
    std::vector<LdbRequestTimes> m_ldbRequests;
    size_t m_nLdbRecordsSent = 0;
    std::vector<ReceivedFrame> m_received;
    std::function<void(CTestHost&, const ReceivedFrame&)> m_handler;
    std::map<int32_t, LogonUser> m_logonUsers;
    std::set<std::string> m_extraMembers;
    int16_t CloseoutRefusalLocked(int32_t userId, const Bytes& request) const;
    uint32_t m_nAdminEcho = 0x5A000000;  // the next echo value handed out
    std::map<std::tuple<std::string, int16_t, int32_t>, OrderValueLimits> m_orderValueLimits;
    // A scripted refusal of the next 5730: error and text; error 0 none.
    std::pair<int16_t, std::string> m_userLimitsError{0, {}};
    // Order (false) and spread (true) limits per member and user; the scripted refusals by count.
    std::map<std::tuple<std::string, int32_t, bool>, OrderLimits> m_orderLimits;
    std::map<int, int16_t> m_orderLimitsErrors;
    int m_nOrderLimitsSets = 0;
    // Branch limits: added branches, names and used amounts per member and branch; scripted
    // refusals by count of 5716; the claimed count of the next 5123 (-1 none).
    std::map<std::string, std::vector<int16_t>> m_extraBranches;
    std::map<std::pair<std::string, int16_t>, std::string> m_branchNames;
    std::map<std::pair<std::string, int16_t>, OrderValueLimits> m_branchUsed;
    std::map<int, std::pair<int16_t, std::string>> m_branchLimitsErrors;
    int m_nBranchLimitsSets = 0;
    int m_nBranchListClaim = -1;
    // Collateral codes per member, the records a 5319 carries, and scripted refusals by request code.
    std::map<std::string, std::vector<CollateralCode>> m_collateral;
    int m_nCollateralPerMessage = 3;
    int m_nCollateralViewClaim = -1;
    std::map<int16_t, std::pair<int16_t, std::string>> m_collateralErrors;
    std::vector<BuyBackRecord> m_buyBack;
    std::pair<int16_t, std::string> m_buyBackError{0, {}};
    bool m_bHoldLimitAnswers = false;
    std::vector<Bytes> m_heldLimitAnswers;
    bool m_bHoldNewOrders = false;
    std::vector<Bytes> m_heldNewOrders;
    std::set<int16_t> m_heldCodes;
    std::map<int16_t, std::deque<Bytes>> m_heldRequests;

    // The logon of the current connection.
    int32_t m_nSignedOnUser = 0;
    int m_nReportLogons = 0;
    // While set, the logon answers go on this XOT connection (the report circuit) instead of the
    // interactive connection.
    int m_nLogonReplyXotFd = -1;
    bool m_bReportAccepted = false;
    ReportScript m_reportScript;
    int m_nReportAcks = 0;
    std::map<int16_t, std::deque<LogonAnswerScript>> m_logonScripts;
    // Answers held back, with whether they go enciphered.
    std::vector<std::pair<Bytes, bool>> m_heldAnswers;
    uint16_t m_nIdleTimeOut = 900;
    SystemInfoValues m_SystemInfo;
    // While set, SendLogonAnswerLocked holds the answer back instead of sending it.
    bool m_bHoldAnswers = false;
    int32_t m_nLogonTime = 0;
    std::string m_strLocalAddress;
    std::string m_bcastHost;
    uint16_t m_bcastPort = 0;
    // XOT.
    int m_xotListen = -1;
    uint16_t m_xotPort = 0;
    XotAnswer m_xotAnswer;
    std::vector<std::unique_ptr<XotConnection>> m_xotConns;
    std::vector<XotCall> m_xotCalls;
    std::vector<XotClear> m_xotClears;
    int m_nXotClosed = 0;
    size_t m_nXotRequests = 0;
    mutable std::unique_ptr<OrderDesk, OrderDeskDeleter> m_pOrderDesk;
    mutable std::unique_ptr<FeedDesk, FeedDeskDeleter> m_pFeedDesk;
    // The order-depth feed (SetOrderDepthFeed): the last 7200 body sent of each token, book and auction.
    bool m_bOrderDepthFeed = false;
    bool m_bHoldDepthAnswers = false;
    int16_t m_nCutMarketInquiry = 0;
    std::vector<Bytes> m_heldDepthAnswers;
    std::map<std::tuple<int32_t, int16_t, int16_t>, Bytes> m_lastOrderDepth;
    // The last 7215 and 7216 body sent of each token.
    std::map<std::pair<int32_t, int16_t>, Bytes> m_lastAggregate;
    bool m_bAggregateFeed = false;
    int m_nMostActivePerMessage = 10;
    std::vector<ExchangePortfolio> m_exchangePortfolios;
    std::vector<int32_t> m_portfolioRequests;
    int m_nPortfoliosPerMessage = 10;
    char m_cPortfolioIndicator = 0;
    int16_t m_nPortfolioError = 0;
    int16_t m_nAuctionInquiryError = 0;
    std::string m_strAuctionInquiryError;
    int16_t m_nMostActiveError = 0;
    std::string m_strMostActiveError;
    int16_t m_nMostActiveCountOver = 0;
    bool m_bHoldMostActive = false;
    std::vector<OfflineDelayRequest> m_offlineDelayRequests;
    int16_t m_nOfflineDelay = 0;
    bool m_bOfflineRunOpen = false;
    int32_t m_nOfflineRunAnswers = 0;
    int m_nHeldMostActive = 0;
    mutable std::unique_ptr<ExPlDesk, ExPlDeskDeleter> m_pExPlDesk;
    mutable std::unique_ptr<MovementDesk, MovementDeskDeleter> m_pMovementDesk;
    mutable std::unique_ptr<NetPosDesk, NetPosDeskDeleter> m_pNetPosDesk;
};

// An exercise answer a test has the host send (SendExPlAnswer). A number of 0 with code 4002
// enters a new request of the fields below; a kept number takes the kept request's fields.
struct ExPlPush {
    int16_t code = 4002;
    int16_t reason = 1;        // 1 exchange, 2 clearing member
    int16_t error = 0;
    double number = 0;
    int32_t token = 0;
    int16_t kind = 1;
    int16_t choice = 1;
    int32_t quantity = 0;
    int16_t owner = 2;         // 2 PRO, 1 CLI
    std::string account;
    std::string tmId;
    std::string participant;
    std::string remarks;
    int16_t branch = 0;
    int16_t user = 0;
};
inline constexpr int16_t kExPlLength = 160;

// ---- message and datagram builders (header numbers in network order) ----
// A zeroed host message of length bytes (at least 40) with the code and length set.
// A give-up message (122 bytes) as SendGiveUp sends it.
struct GiveUpSpec {
    int16_t code = 4502;
    double orderNumber = 0;
    int32_t tradeNumber = 0;
    int32_t token = 0;  // the contract, from the host's market
    int32_t quantity = 0;
    int32_t price = 0;  // hundredths
    std::string brokerId;  // the other member
    int16_t side = 1;
    int16_t book = 1;
    int32_t tradeTime = 0;
    char openClose = 'O';
    char cover = 'U';
    std::string participant;
};
inline constexpr int16_t kGiveUpLength = 122;

Bytes BuildHostMessage(int16_t code, int16_t length, int16_t errorCode = 0);
// A report message of that length: the header, then its record kind ('H', 'R', 'D', 'Q', 'T') at 40.
Bytes BuildReportMessage(int16_t code, char kind, size_t length);
// Market status 6511 family: kind ("EX", "PL", else normal) in bytes 8-9, market type, flags
// (0x80: shown) and the text.
Bytes BuildMarketStatus(int16_t code, const std::string& kind, int16_t marketType, const std::string& text,
                        int16_t flags = 0x80);
// Exchange text 6501 for a category, broker (blank: all) and branch (0: all).
Bytes BuildGeneralMessage(const std::string& category, const std::string& broker, int16_t branch,
                          const std::string& text, int16_t flags = 0x80);
// System broadcast 6581 of a symbol and category.
Bytes BuildSystemMessage(const std::string& symbol, const std::string& category, const std::string& text,
                         int16_t flags = 0x80);
// Outage notice 5294: 1 start, 0 end.
Bytes BuildOutageNotice(int16_t state);
// LZO1X-1 compression of data.
Bytes Compress(const Bytes& data);
// A broadcast datagram of the messages, each as one packet (LZO-packed or stored).
Bytes BuildDatagram(uint8_t streamId, const std::vector<Bytes>& msgs, bool compress);
// A busy market's broadcast traffic, for benchmarks: market-by-price pictures (7208, 262 bytes,
// mostly empty price levels) or ticker messages (7202, ten 16-byte trades each), eight to a
// datagram, LZO-packed; token and prices vary with seq.
enum class BroadcastMix { MarketByPrice, Ticker };
Bytes BuildMixMessage(BroadcastMix mix, int seq);
Bytes BuildMixDatagram(BroadcastMix mix, uint8_t streamId, int seq);
// The 7777 group of the messages (group length field = the real length + lie).
Bytes BuildPackedGroup(const std::vector<Bytes>& msgs, int lie = 0);
// An error answer: the header of code with the error, the text at 54 (cut to the length).
Bytes BuildErrorAnswer(int16_t code, int16_t length, int16_t error, const std::string& text);
// The 62 bytes of one buy-back record, numbers big-endian.
void PutBuyBackRecord(uint8_t* at, const BuyBackRecord& record);
// The CM broadcast 7211 of the buy-back records: their number at 40, then 62 bytes each.
Bytes BuildBuyBackBroadcast(const std::vector<BuyBackRecord>& records);
// Frame of a body: length, sequence and MD5 digest.
Bytes BuildFrame(const Bytes& body, uint32_t sequence);
// The first offset of a request header that must be zero and is not (-1 when all are zero):
// bytes 0-3 (not in an order entry request 2000, where the close-out puts its user id),
// 12-13, 14/16/18/20 and 22-37.
int FirstNonZeroReservedByte(const Bytes& request);
// A loopback UDP port that is free now (for the broadcast destination).
uint16_t FreeUdpPort();
// Sends datagrams back to back from a datagram socket to 127.0.0.1:port, in one call where the
// system allows; returns how many went. CTestHost::SendDatagrams sends this way from its own socket.
int SendDatagramsTo(int socket, uint16_t port, const Bytes* const* datagrams, int count);
// A listening TCP socket on host:port (0: an ephemeral port, the one bound in *bound); -1 with the
// reason in *error.
int ListenTcp(const std::string& host, uint16_t port, uint16_t* bound, std::string* error);
// Writes all of len bytes, waiting up to 2 s at a time while the socket is full.
bool WriteAllFd(int fd, const uint8_t* data, size_t len);

}  // namespace testhost
