// The derivatives market's host order helper: the one object through which that market's order
// and trade traffic passes. Outwards the order request objects ask it to build and post requests;
// inwards the message processor hands it every order and trade response (COTHostHelper), and it
// keeps the user's traded quantities per token for the market watches.
//
// Threads: the response operations and the traded-quantity map run on the message server's
// thread (3); the request builders run on the thread of the order window that calls them. The map
// has a lock of its own all the same, so that no caller on another thread can tear it.
//
// The local rows go through the row store (CLocalRowStore unless a test installs another). A
// request not yet built answers "not sent" and logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ldb/ldb_order_info.h"
#include "net/msgserverth.h"
#include "core/pendingmsgq.h"
#include "wire/orderrequest.h"
#include "orders/orderrowstore.h"
#include "orders/outstandinginquiries.h"
#include "net/othosthelper.h"

struct ORDER_INFO;
struct MULTI_LEG_ORDER;
struct MULTILEG_ORDER_REC;
struct ldb_spd_order_info;
struct ldb_gvup_info;

// What an order inquiry (1710, 1720) answers.
inline constexpr int kInquiryPosted = 71;
inline constexpr int kInquiryNotPosted = 103;

class COTHostHelperFO : public COTHostHelper {
public:
    COTHostHelperFO();
    ~COTHostHelperFO() override;
    COTHostHelperFO(const COTHostHelperFO&) = delete;
    COTHostHelperFO& operator=(const COTHostHelperFO&) = delete;

    // Installs the maker of the one object (start-up, before the message server is made).
    static void Install();
    // The installed object as this class; null while none is installed or another kind is.
    static COTHostHelperFO* Get();

    // ---- the dispatch's operations (COTHostHelper) ----
    void SetPricePrecision(int precision) override { m_nPricePrecision = precision; }
#define OTHOST_FO_PLAIN(name) void name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
#define OTHOST_FO_BOTH(name) \
    void name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors, const HostTextMap& keywords) override;
#define OTHOST_FO_ONE_MAP(name) \
    void name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& texts) override;
    OTHOST_PLAIN_OPS(OTHOST_FO_PLAIN)
    OTHOST_BOTH_MAP_OPS(OTHOST_FO_BOTH)
    OTHOST_KEYWORD_OPS(OTHOST_FO_ONE_MAP)
    OTHOST_ERROR_OPS(OTHOST_FO_ONE_MAP)
#undef OTHOST_FO_PLAIN
#undef OTHOST_FO_BOTH
#undef OTHOST_FO_ONE_MAP
    int On2222TradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    int On2222AuctionTradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) override;
    void FillStopNotificationRecord(uint8_t* msg) override;
    int LookupTradedQty(int32_t token, void* out) override;
    void LoadTradeQuantities() override;

    // ---- traded quantities ----
    // The map is kept on the message server's thread (3): the trade rows change it there, the
    // logon's rebuild runs there (WM_TRADED_QTY_RELOAD is sent to it); its lock guards any caller
    // on another thread, as the watches read it from theirs (LookupTradedQty).
    // Adds a stored trade's change of the quantities (negative for a cancellation) to the token's
    // totals and posts the totals to every open market watch; nothing for a user who keeps no
    // traded quantities.
    void UpdateTradedQuantities(int32_t token, double bought, double sold);
    // The token of a trade row's contract in the security master, as the logon's rebuild finds it;
    // 0 when the master does not hold the contract.
    static int32_t TradedToken(const ldb_order_info& row);
    static int32_t TradedToken(const ldb_auction_order_info& row);
    // The user keeps no traded quantities: the sign-on answer's value at 202 (the member
    // category of the session) is 3.
    static bool KeepsNoTradedQuantities();

    // ---- shared helpers ----
    // The host's error text of a response (selector 0: from byte 52, 1: from byte 54), cut after
    // its last point; any other selector gives an empty text.
    static std::string GetResponseErrorText(const uint8_t* msg, int selector, size_t length = kHostMessageBuffer);
    // Book types 1 to 8 are written to out; any other leaves out as it was.
    static void SetBookTypeIfValid(int16_t type, int16_t* out);
    // The database status of the search for a stored trade with the row's fill number and side:
    // 1 found, 0 not, else the refused read. The auction book's rows are searched in their table.
    static int CheckDuplicateTradeRow(const ldb_order_info& row);
    static int CheckDuplicateTradeRow(const ldb_auction_order_info& row);
    // Frees every request still waiting for send credit; how many there were.
    int ClearPendingQueue();
    // The branch of a trade entered by another branch, from header bytes 30 to 36 given one per
    // element (element 0 is byte 30): bytes 35 and 36 as a 16-bit number.
    static int16_t DecodeBranchBytes(const int16_t* values, int count);

    int GetPricePrecision() const { return m_nPricePrecision; }
    char GetPadChar() const { return m_cPad; }
    CPendingMsgQ& GetPendingQueue() { return m_PendingQueue; }
    // Sends what the pending queue holds while the derivatives market has send credit (the order
    // entry window calls it on WM_SEND_CREDIT); 0 when a post failed.
    BOOL DrainPendingQueue();

    // ---- requests to the host (virtual: tests record them) ----
    // Single-leg order request (316 bytes) of every book but 7; old is the order as fetched (read
    // for a modification or cancellation). 1 posted, or queued while the market has no credit; 0
    // nothing sent (a book that is not sent, an invalid good-till date, a failed post).
    virtual int SendOrderRequest(const ORDER_INFO* order, const ORDER_INFO* old);
    // The auction book's request; the order's own record stands for the fetched order. 1 or 0.
    virtual int SendOrderRequestForBook7(const ORDER_INFO* order);
    // A new regular-lot order of the close-out paths with the caller's broker id; 1 or 0.
    virtual int SendRegularLotOrder(const ORDER_INFO* order, const char* brokerId);
    // Numbers a finished order or spread request (bytes 220-223: the request counter + 1) and
    // posts it to the market's interactive channel. With waitForCredit, or while requests wait,
    // it joins the pending queue when the market has no credit (queued requests go out in order
    // through CUtility::SendPendingRequests). The counter advances when the request is posted or
    // queued, and stays as it was when neither happened. A number goes only from a block whose
    // upper mark is stored (ReserveRequestNumbers); when no block can be stored nothing is sent.
    // One lock (the market's send lock) covers numbering, queueing and posting, whatever thread
    // sends. 1 or 0.
    int StampAndPost(uint8_t* request, uint16_t length, bool waitForCredit);
    // The answer key of the last request StampAndPost posted or queued (the offline runs tell
    // their line's answer by it).
    orderreq::ANSWER_KEY LastPostedKey() const;
    // Request numbers are reserved this many at a time: a block costs one synchronous commit, so
    // per order it is a small fraction of a send, and a restart skips at most one block.
    static constexpr int32_t kRequestNumberBlock = 10000;
    // At each logon: the counter takes the larger of itself and the stored mark, and the next
    // request reserves a block in the database now open (another user's, maybe).
    void TakeStoredRequestNumber();
    // Set by the offline order list while it sends its orders: every request then carries 1 at 48.
    static void SetOfflineSending(bool sending) { OfflineSending().store(sending ? 1 : 0); }
    static bool IsOfflineSending() { return OfflineSending().load() != 0; }
    // Order inquiry 1710 (kind 2, for a modification) or 1720 (kind 1, for a cancellation) by
    // order number; kInquiryPosted or kInquiryNotPosted. Any other kind is not posted. A posted
    // inquiry is outstanding until its answer is classified.
    virtual int SendOrderInquiry(double orderNumber, int kind);
    // Trade inquiry 1700; 0 posted, 3 not.
    virtual int SendTradeInquiry(int32_t tradeNumber);
    // Auction details request 1740 (side 1 buy or 2 sell; any other side goes as 0); 1 posted
    // (the inquiry outstanding until answered), 0 not.
    virtual int SendAuctionDetailsRequest(const char* symbol, int16_t auctionNumber, int side);
    // Quick-cancel preview 1730 of a selection; the preview is outstanding from before the post
    // until the 2060 request or the preview's answer ends it. 1 posted, 0 not.
    virtual int SendQuickCancelPreview(const ORDER_INFO& selection);
    virtual bool IsQuickCancelPreviewOutstanding() const;
    // The order and auction inquiries posted and not yet answered (the reply classification
    // takes an answer's entry, or gives the oldest up on an error answer).
    COutstandingInquiries& GetOutstandingInquiries() { return m_Inquiries; }
    void EndSession() override { m_Inquiries.Clear(); }
    // Quick cancellation by criteria 2060 (the order model and both kill switches); fields left
    // at their placeholders are wildcards. Branch and user are the session's unless the user
    // type lets the dealer name them (5: the user; 4: both). 1 posted, 0 not.
    virtual int SendQuickCancelRequest(const ORDER_INFO& selection);
    // The spread and multi-leg request (480 bytes): built, turned, self-trade bit at 218, then
    // numbered and posted (or queued) as StampAndPost does an order request. 1 posted or
    // queued, 0 nothing sent (nothing to build, or a failed post: the number is not used up).
    virtual int SendSpreadOrder(MULTI_LEG_ORDER* order);
    // Fills the 480-byte spread and multi-leg request (zeroed by the caller) from a validated
    // record, numbers in host order: 0 built; -1 for an action other than 0, 1 or 2 or a new order
    // of an unknown kind, the buffer left as it was (nothing is to be sent).
    static int BuildSpreadOrderRequest(const MULTI_LEG_ORDER* order, uint8_t* request);
    // Slot 22: what a posted order request answers.
    int GetSendResultCode() const { return kInquiryPosted; }
    // A synchronous host reply sorted to its handler: its code in *code, its text in text (left
    // as it was where nothing is to be said); the inquiry answers fill record, or the
    // MULTILEG_ORDER_REC auxiliary for 1723 and 1725. 1 taken, 0 refused, an error, an answer
    // that answers no outstanding inquiry, or an unlisted code. received: the bytes that arrived
    // (the answer's own length at 38 is read no further).
    virtual int ClassifyHostReply(const uint8_t* msg, ORDER_INFO* record, void* auxiliary, int* code, std::string& text,
                                  size_t received = kHostMessageBuffer);
    // The last quick-cancel preview answer: 27, 104 or 105 by the user type (4, 5, other) when it
    // came, then 2 on a host error and 100 when nothing was to cancel.
    int16_t m_nReplyStatus = 0;

    // ---- records and lines of responses ----
    // (The order response becomes its local order row through CUtility::FillContractFromWire.)

    // ---- record fillers and shared line pieces (messagelines.cpp) ----
    // Each copies the response's contract into the record (texts trailing blanks cut, numbers in
    // host order), writes the category and the log time and, where its family does, line count 2.
    void FillOrderMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);  // slot 6
    void FillAuctionOrderMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillOrderNoticeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillQuickCancelMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillSpreadMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillTradeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillAuctionTradeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillTradeResultMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillAuctionTradeResultMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillTradeNoticeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillAuctionTradeNoticeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FillGiveUpStatusMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    // The book letter of the trade lines: "O" book 5, "D" 6, "A" 7, "N" any other.
    static void AppendBookTypeLetter(int16_t book, MESSAGE_AREA_RECORD* rec, int line);
    // The text of a system cancellation's error code (16793 to 16796): 1 set, 0 text unchanged.
    static int GetSystemCancelText(int16_t error, std::string& text);

    // ---- order answers (orderresponses.cpp) ----
    // Steps 1 to 9 of the order details (regular or auction composers) after the dispatch's start,
    // with the volume (132) or the remaining volume (128); nothing for order number 0. Returns the
    // line the handler's words go on.
    int AppendOrderAnswerDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt);
    int AppendAuctionAnswerDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt);
    // The auction details without the number test and the position flags (2044, 2077).
    int AppendShortAuctionDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    // The whole line of 2008, 2076 and 2172 rewritten from its start; returns line 1.
    int ComposeOrderNoticeLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    // WM_ORDER_ROW_CHANGED to the first outstanding-orders window when it is shown, past its
    // filter view and unfiltered or filtered on the message's token; true when posted.
    static bool NotifyOutstandingOrders(const uint8_t* msg);

    // ---- spread and give-up records (spreadrecords.cpp) ----
    // The spread or combination response (480 bytes) as the local spread row: leg count by code
    // (0 for a code not answered by a spread handler), buy prices and a buy second leg's price
    // difference negated, validity '1' for IOC even with DAY. Entry and latest time come from the
    // message for confirmations and rejections, else from the stored row. The message is not changed.
    void ConvertSpreadOrderRecord(const uint8_t* msg, ldb_spd_order_info* row);
    // The give-up trade record (book type at 98 already in host order) as the give-up row.
    ldb_gvup_info* ConvertGiveUpRecord(const uint8_t* msg, ldb_gvup_info* row);  // slot 46
    // 4508, 4509 and 4510 (the trade layout) as the give-up row.
    void ConvertGiveUpStatusRecord(const uint8_t* msg, ldb_gvup_info* row);
    // Takes a stored trade of a spread or combination order off the leg it fills and stores the
    // spread row's new state (the previous one superseded, in one transaction). Nothing is written
    // when no leg matches the trade's contract or the row cannot be read; no lock stays held.
    // 0 stored, else the store's status or kRowNotStored. *legCount: the row's leg count.
    int ApplyFillToSpreadRow(const ldb_order_info& trade, int16_t* legCount);

    // ---- spread and combination lines (spreadlines.cpp) ----
    // The response's legs: the first at 58 (instrument; symbol +6, expiry +16, strike +20, option
    // type +24), the second at 324, the third at 404. Nothing is turned in the message: every
    // field is read in wire order where it is printed. Each returns the line it ends on.
    int AppendLegContractWords(MESSAGE_AREA_RECORD* rec, int line, char openClose, char cover, const uint8_t* contract,
                               bool continueLine);
    static void AppendLegBookLetter(MESSAGE_AREA_RECORD* rec, int line, int16_t book, const char* after);
    int AppendSpreadFirstLegWords(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendSpreadSecondLegWords(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendThirdLegWords(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendSpreadFirstLegShort(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendSpreadSecondLegWithDiff(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendSpreadHead(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendCombination2LHead(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendCombination3LHead(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    // Validity, client and terms words; the remarks begin the next line (the line count may rise).
    int AppendSpreadOrderTerms(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    // The cancellation notes of 2130, 2131 and 2132.
    int AppendSpreadCancelNote(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendSpreadModRejectReason(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                    const HostTextMap& reasons);
    int AppendSpreadCancelRejectReason(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                       const HostTextMap& errors, const HostTextMap& reasons);
    int AppendSpreadRejectReason(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                 const HostTextMap& reasons);
    // WM_ORDER_ROW_CHANGED to the first spread outstanding-orders window (type 31) when it is
    // shown and its two leg tokens are the message's (54 and 320); true when posted.
    static bool NotifySpreadOutstandingOrders(const uint8_t* msg);

    // ---- give-up, participant and collateral lines (giveupresponses.cpp) ----
    // Each rewrites line 0 from its start; the trade time, side, strike, quantity, price and the
    // collateral value are turned in place.
    void FormatGiveUpTradeLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);          // slot 45
    void FormatGiveUpRequestLine(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);  // slot 50
    void ComposeGiveUpStatusLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec);
    void FormatCollateralLimit(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);  // slot 54

    // ---- records from the inquiry answers (hostorderfill.cpp) ----
    // Each reads only what the answer holds: received bytes, never past its own length at 38; a
    // shorter answer is refused (false, or 0 with kIncompleteReplyText), logged by code and
    // length alone, and the record keeps what it held. The answer is not changed.
    static size_t AnswerLength(const uint8_t* msg, size_t received);
    static bool AnswerHolds(const uint8_t* msg, size_t received, size_t needed, const char* what);
    // The order answers (1151, 1711, 1721): the host's text on an error (0), else the record
    // filled by its book (1).
    int HandleOrderResponseB(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text);
    // The trade answer 1701: the host's text on an error (0), else the record filled (1).
    int HandleOrderResponseA(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text);
    // Text "ORD MOD" for action 3, else "CXL ORDER".
    bool FillOrderInfoFromHostOrder(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text);
    bool FillOrderInfoFromAuctionOrder(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text);
    // Text "Press Confirm to Mod" for action 1, else "Press Confirm Key to Cancel".
    bool FillOrderInfoFromHostTrade(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text);
    bool FillOrderInfoFromAuctionInquiry(const uint8_t* msg, size_t received, ORDER_INFO* record);
    // Zero-fills the record, then fills it (kind 0 or 1 by the second leg's side).
    bool FillMultiLegOrderRec(const uint8_t* msg, size_t received, MULTILEG_ORDER_REC* record);
    // The ends of the layouts the fills read.
    static constexpr size_t kOrderAnswerLength = 264;
    static constexpr size_t kTradeAnswerLength = 234;
    static constexpr size_t kSpreadAnswerLength = 480;
    static constexpr size_t kAuctionAnswerLength = 62;
    static constexpr const char* kIncompleteReplyText = "Incomplete reply received from Host. Contact Support";

    // ---- the classifier's handlers (replyclassify.cpp) ----
    int OnOrderRequestReply(const uint8_t* msg, size_t length, std::string& text);
    int OnQuickCancelReply(const uint8_t* msg, size_t length, std::string& text);
    int OnQuickCancelPreviewReply(const uint8_t* msg, size_t length, std::string& text);
    int OnTradeRequestReply(const uint8_t* msg, size_t length, std::string& text);
    // 2154 with 16606 or 16607 its reason, else "Order Number", the number and " Requested.".
    void FormatSpreadReplyText(const uint8_t* msg, size_t length, std::string& text);

    // ---- message lines of the response handlers (confirmlines.cpp) ----
    // Each appends to line `line` of rec (never past 150 characters) and returns the line on which
    // writing continues; continuing puts two tabs on the next line. Nothing is written past the
    // fourth line, and the line count never goes above 4. Fields are read from the order layout
    // (316 bytes) or the trade layout (234 bytes) and turned to host order in the message where
    // the handlers rely on it: the side (118) is turned by the caller before the order details;
    // the order details with pass 1 leave the volume (132) turned for the system cancellation
    // text; the expiry, strike, good-till value, reason code and pro/client are turned as used.
    // Host texts go into the lines as plain text, cut to their widths.
    // The instrument to its first blank (6), a blank, the symbol likewise (10), blanks to 17.
    static void FormatContractShortName(const uint8_t* contract, char* out);  // out holds 18
    int AppendPositionFlags(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendSystemCancelText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendAuctionBookText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t book, int pass);
    int AppendBookText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t book, int pass);
    // The quantity at quantityAt (and at secondQuantityAt when not 0), the contract at contractAt
    // (instrument, symbol +6, expiry +16, strike +20, option type +24), the book's market letter.
    int AppendAuctionContractText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt,
                                  size_t secondQuantityAt, size_t contractAt, int16_t book);
    int AppendContractText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt,
                           size_t secondQuantityAt, size_t contractAt, int16_t book);
    // Returns the second line (the price words and terms go there).
    int AppendAuctionOrderDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int pass, char separator,
                                  size_t quantityAt);
    int AppendOrderDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int pass, char separator,
                           size_t quantityAt);
    // Line count 2; returns line 2.
    int FormatAuctionFreezeLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int FormatFreezeLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendAuctionClientText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendClientText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendRemarks(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendAuctionCancelReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                  const HostTextMap& reasons);
    int AppendCancelReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                           const HostTextMap& reasons);
    int AppendTradeRejectReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors);

    // ---- trade records, lines and handlers (traderecords.cpp, traderesponses.cpp) ----
    // Trade messages (296 bytes: 2222, 2282, 2286, 2287, 2288) as the dispatch hands them: header in
    // host order, body in wire order. The converters leave the message as it was; the line pieces
    // turn in place the fields they print, as the dispatch's order of work expects.
    // The trade row of the regular books: fields at their offsets, the contract, the activity ("TC"
    // for 2282, "TM" for 2287, else the host's two characters) and what the stored order (for 2287
    // the stored trade; else the stored spread order) adds. An administrator's branch comes from
    // header bytes 35 and 36.
    void ConvertTradeRecord(const uint8_t* msg, ldb_order_info* row);
    // The branch a trade line and row show: for an administrator, who sees every branch's trades,
    // the trade's own from header bytes 35 and 36; for anyone else the session's.
    static int16_t TradeBranch(const uint8_t* msg);
    // The auction book's trade row: series "GS", expiry -1, the auction number from 92; no PAN.
    void ConvertAuctionTradeRecord(const uint8_t* msg, ldb_auction_order_info* row);
    // Takes a new trade's fill off the order row it fills (disclosed-quantity rules) and stores the
    // order row: the store's status; kRowNotStored, the order unchanged, for a fill larger than
    // what remains.
    int ApplyFillToOrderRow(const ldb_order_info& trade, ldb_order_info* order);
    // The same for an auction order; the trade takes the order's auction number.
    int ApplyAuctionFillToOrderRow(ldb_auction_order_info* trade, ldb_auction_order_info* order);
    // The trade details of the modification and cancellation notices (5441 ... 5566, 234 bytes) and
    // of the trade results (2282 ... 2288); each returns the second line, where the side word ends.
    int AppendTradeNoticeDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendAuctionTradeNoticeDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendTradeResultDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);
    int AppendAuctionTradeResultDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line);

    // ---- local rows, through the row store ----
    // Replaces the store (a test's); null puts the local row store back.
    void SetRowStore(std::unique_ptr<IOrderRowStore> store);
    int StoreOrderRow(OrderRowKind kind, const uint8_t* msg);
    // What a stored trade row changes in the totals goes to the market watches.
    int StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg);
    int StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg);
    int CancelAllOutstandingRows(bool spreads, const uint8_t* notice);
    // The fields of the parties that a trade modification changes, as bits by the trade's side
    // kind, stored under the current trade's number in the session's change map.
    void RecordTradeChangeFlags(const ORDER_INFO& current, const ORDER_INFO& changed);
    // ---- trade cancellation (5440) and modification (5445), 234 bytes ----
    // Each builds the request from the trade record (for a modification the modified one, whose
    // quantity text is the new quantity) and posts it to the market's interactive channel: 1
    // posted, 0 not. The full-key forms carry the contract's expiry, strike and option type and
    // the parties' PANs; the others the wildcard key (-1, -1, "XX") and nothing after byte 153. A
    // modification records its change marks (asItWas against modified) before it posts.
    virtual int SendTradeCxlRequest(ORDER_INFO trade);
    virtual int SendTradeCxlRequestNoExpiry(ORDER_INFO trade);
    virtual int SendTradeModRequest(ORDER_INFO modified, ORDER_INFO asItWas);
    virtual int SendTradeModRequestNoExpiry(ORDER_INFO modified, ORDER_INFO asItWas);
    int StoreConfirmedOrderRow(const uint8_t* msg) { return StoreOrderRow(OrderRowKind::Confirmed, msg); }  // slot 8
    int UpdateGiveUpRowA(const uint8_t* msg) { return m_pStore->UpdateGiveUpRows(GiveUpRowKind::RowA, msg); }  // 43
    int UpdateGiveUpRowB(const uint8_t* msg) { return m_pStore->UpdateGiveUpRows(GiveUpRowKind::RowB, msg); }  // 44
    int UpdateGiveUpPrices(const uint8_t* msg) { return m_pStore->UpdateGiveUpRows(GiveUpRowKind::Prices, msg); }  // 48
    int UpdateRowsFor4509(const uint8_t* msg) { return m_pStore->UpdateGiveUpRows(GiveUpRowKind::For4509, msg); }  // 51
    int UpdateRowsFor4508(const uint8_t* msg) { return m_pStore->UpdateGiveUpRows(GiveUpRowKind::For4508, msg); }  // 52
    int StoreOrderRowBlank(const uint8_t* msg) { return StoreOrderRow(OrderRowKind::AuctionBlank, msg); }  // 74
    int StoreOrderRow2231(const uint8_t* msg) { return StoreOrderRow(OrderRowKind::Auction2231, msg); }    // 75
    int StoreOrderRow2077(const uint8_t* msg) { return StoreOrderRow(OrderRowKind::Auction2077, msg); }    // 76
    int StoreOrderRow2078(const uint8_t* msg) { return StoreOrderRow(OrderRowKind::Auction2078, msg); }    // 77
    // The outage's cancellation of every outstanding order row, and of every spread row ("OC", kind 5).
    int CancelAllOutstandingOrderRows(const uint8_t* notice) { return CancelAllOutstandingRows(false, notice); }
    int CancelAllOutstandingSpreadRows(const uint8_t* notice) { return CancelAllOutstandingRows(true, notice); }

protected:
    // Stores base + kRequestNumberBlock as the mark of the numbers that may be used, base being
    // the larger of the counter and the stored mark, with a full sync; the counter becomes base.
    // False, with nothing changed, when the mark could not be read or stored.
    bool ReserveRequestNumbers();
    static std::atomic<int32_t>& OfflineSending() {
        static std::atomic<int32_t> sending{0};
        return sending;
    }
    // Over TCP a request that finds no credit waits in the pending queue (StampAndPost).
    static bool ChannelQueuesWithoutCredit();
    int PostTradeCancel(const ORDER_INFO& trade, bool fullKey);
    int PostTradeModification(const ORDER_INFO& modified, const ORDER_INFO& asItWas, bool fullKey);

private:
    int m_nPricePrecision = 0;
    char m_cPad = ' ';
    CPendingMsgQ m_PendingQueue;
    // The last number of the reserved block; 0 until one is stored (under the send lock).
    int32_t m_nReservedMark = 0;
    orderreq::ANSWER_KEY m_LastPostedKey;  // under the send lock
    mutable std::mutex m_TradedLock;
    std::unordered_map<int32_t, TRDQTYDATA> m_TradedQty;
    std::unique_ptr<IOrderRowStore> m_pStore;
    COutstandingInquiries m_Inquiries;
};
