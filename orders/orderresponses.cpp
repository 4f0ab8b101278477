// The order answers of the host (2001 to 9002 and 2231, the auction book's 2005 to 2231, and the
// notices 2008, 2076, 2172): the local order row first, then the message record and its line.
// Several line pieces turn the fields they print inside the message, so nothing reads the message
// for a row after the line has begun.
#include <cstring>
#include <functional>
#include <string>

#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/hostfields.h"
#include "orders/messagelines.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "orders/outstandingview.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "wire/orderrequest.h"

using namespace msglines;

namespace {



constexpr const char* kRequested = "REQUESTED";
constexpr const char* kCancelledBySystem = "Order Cancelled By System.";

uint16_t Flags(const uint8_t* msg) { return hostfields::OrderFlags(msg); }
// The order number is an eight-byte double at 98 that ends where the account begins at 106. Zero
// means the answer names no order.
bool NoOrder(const uint8_t* msg) { return WireDouble(msg, 98) == 0; }
// Anything but 'C' in byte 46, the zero of a padded message included, counts as not the exchange's
// doing.
bool ByExchange(const uint8_t* msg) { return msg[46] == 'C'; }

// A rejection breaks its line only when the line is longer than 25 characters.
int BreakIfLong(MESSAGE_AREA_RECORD* rec, int line) {
    // Exactly 25 characters stay on the line and 26 break it. The caller must go on with the
    // returned index, or its next text lands on the old line.
    return LineText(rec, line).size() > 25 ? Break(rec, line) : line;
}

template <size_t N>
void CopyField(char (&to)[N], const uint8_t* msg, size_t at, size_t width) {
    std::memset(to, 0, N);
    std::string text = Trimmed(msg, at, width < N ? width : N - 1);
    std::memcpy(to, text.data(), text.size());
}

}  // namespace

// ---- order details ----

namespace {

// The order details with the regular or the auction composers. The short form (2044, 2077) has
// no number test and no position flags: "ORDER", the number and four blanks before the terms.
int AnswerDetails(COTHostHelperFO& h, uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt, bool auction,
                  bool shortForm) {
    // Without an order number the line comes back unchanged, and the handler's own words follow
    // directly on what it already holds. The short form skips this test and prints the number even
    // when it is 0.
    if (!shortForm && NoOrder(msg)) return line;
    Add(rec, line, LoadString(kIdsOrder) + " " + WireOrderNumber(msg, 98) + (shortForm ? "  " : " "));
    if (!shortForm) {
        h.AppendPositionFlags(msg, rec, line);
        Add(rec, line, " ");
    }
    // Turns the buy/sell code inside the message before the details composer gets it. A second
    // pass over the same message would turn it back (bytes 00 01 to 01 00 and again to 00 01), so
    // compose the details once per message.
    Turn16(msg, 118);
    line = auction ? h.AppendAuctionOrderDetails(msg, rec, line, 1, ' ', quantityAt)
                   : h.AppendOrderDetails(msg, rec, line, 1, ' ', quantityAt);
    // The book is read once for two calls: the book composer runs with 0 ahead of the client text
    // and with 1 behind the remarks. Each composer returns the line it ended on, and the next one
    // must be given that index.
    const int16_t book = WireI16(msg, 116);
    line = auction ? h.AppendAuctionBookText(msg, rec, line, book, 0) : h.AppendBookText(msg, rec, line, book, 0);
    line = auction ? h.AppendAuctionClientText(msg, rec, line) : h.AppendClientText(msg, rec, line);
    line = h.AppendRemarks(msg, rec, line);
    line = auction ? h.AppendAuctionBookText(msg, rec, line, book, 1) : h.AppendBookText(msg, rec, line, book, 1);
    return h.AppendSystemCancelText(msg, rec, line);
}

}  // namespace

// quantityAt is the offset of the quantity to print: 132 for the order's volume, 128 for what
// remains of it. For an order of 100 with 40 left, 2073 passes 132 and shows 100, while 2075
// passes 128 and shows 40.
int COTHostHelperFO::AppendOrderAnswerDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt) {
    return AnswerDetails(*this, msg, rec, line, quantityAt, false, false);
}

int COTHostHelperFO::AppendAuctionAnswerDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt) {
    return AnswerDetails(*this, msg, rec, line, quantityAt, true, false);
}

// Takes no quantity offset: the short form goes with the volume at 132.
int COTHostHelperFO::AppendShortAuctionDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return AnswerDetails(*this, msg, rec, line, 132, true, true);
}

// ---- the local row and the outstanding-orders notice ----

namespace {

// The row goes first; a writer's failure is logged and the line still goes out.
void WriteOrderRow(COTHostHelperFO& helper, OrderRowKind kind, const uint8_t* msg) {
    // Must run before the line is composed, because the store reads body fields in wire order and
    // the composers turn some of them in place. The status ends here: the handler is not told of a
    // failure.
    const int status = helper.StoreOrderRow(kind, msg);
    if (status == 0) return;
    CUtility::LogApplicationError("Order row of transaction " + std::to_string(HostI16(msg, 10)) + " not written (status " +
                                  std::to_string(status) + "); the message line is shown all the same");
}

}  // namespace

// Tells the first window of this type, and no other, that an order row changed. The answer is true
// only when the message was posted; a missing or hidden window, or one that wanted turns down,
// gives false.
bool NotifyOutstandingWindow(int windowType, const uint8_t* msg, WORD lowWord,
                             const std::function<bool(const IOutstandingOrdersView&)>& wanted) {
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    if (gApp.SnapshotWindows(windowType, windows, kMaxWindowSlots) < 1) return false;
    const HWND window = windows[0].hWnd;
    bool post = false;
    // The lambda writes post by reference and post is read right after, so the call has to finish
    // before it returns. The window is looked up again from its handle on the GUI thread; if it is
    // gone, the casts give null and nothing is posted.
    platform::RunOnGuiThread([&] {
        auto* shown = dynamic_cast<CWidgetWnd*>(platform::FromHandle(window));
        auto* view = dynamic_cast<IOutstandingOrdersView*>(shown);
        post = shown != nullptr && view != nullptr && shown->IsWindowVisible() && wanted(*view);
    });
    if (!post) return false;
    // Only the order number and lowWord travel to the window, not the row itself, so the row has
    // to be stored before this is called.
    const double number = WireDouble(msg, 98);
    return gApp.m_Utility.PostToWindow(window, WM_ORDER_ROW_CHANGED, lowWord, &number, sizeof number) != 0;
}

// The result can be null: without a session gApp is not asked at all, and a window that lacks the
// order log interface fails the cast. Test it before use.
IOrderLogView* FindOrderLogView() {
    if (!SessionExists()) return nullptr;
    return dynamic_cast<IOrderLogView*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_LIST, 0));
}

// Called after the row is stored and before the details are composed, since the token at 54 and
// the order number at 98 are read here in wire order. The callers ignore the answer, so an absent
// window does not hold up the line.
bool COTHostHelperFO::NotifyOutstandingOrders(const uint8_t* msg) {
    const int32_t token = WireI32(msg, 54);
    // The code tells the window a cancellation (2075) from its refusal (2072).
    return NotifyOutstandingWindow(WT_OUTSTANDING_ORDERS_INQUIRY, msg, static_cast<WORD>(HostI16(msg, 10)),
                                   [token](const IOutstandingOrdersView& view) {
        // A filter of 0 stands for all contracts. With a filter of 500, an answer for token 500
        // posts and one for token 501 does not; a view that is not showing results is left alone.
        const int32_t filter = view.GetFilterToken();
        return view.GetViewState() == kOutstandingViewResults && (filter == 0 || filter == token);
    });
}

// ---- regular books ----

#define ORDER_REQUESTED(name, words)                                                        \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {          \
        FillOrderMessageRecord(msg, rec);                                                   \
        line = AppendOrderAnswerDetails(msg, rec, line, 132);                               \
        Add(rec, line, words);                                                              \
        EndWithTab(rec, line);                                                              \
    }
// These five differ only in their closing words and store no row. The words argument is expanded
// inside the body, so LoadString runs at each answer and not at program start.
ORDER_REQUESTED(On2001OrderRequested, kRequested)
ORDER_REQUESTED(On2011OrderRequested, kRequested)
ORDER_REQUESTED(On2021OrderRequested, kRequested)
ORDER_REQUESTED(On2081OrderRequested, kRequested)
ORDER_REQUESTED(On2041OrderRequested, LoadString(kIdsCfo) + kRequested)
#undef ORDER_REQUESTED

void COTHostHelperFO::On2071CancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    // A cancel request changes no row and tells no window; that waits for its outcome, 2075 or
    // 2072. The quantity shown is the remaining volume.
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 128);
    Add(rec, line, LoadString(kIdsCancel) + " " + kRequested);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2073OrderConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    // The order of steps shared by the handlers that store a row: the row from the untouched
    // message, then the record, then the details, which turn fields, and last the words of this
    // answer.
    WriteOrderRow(*this, OrderRowKind::Confirmed, msg);
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 132);
    AddId(rec, line, kIdsConfirmed);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2074OrderModified(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    WriteOrderRow(*this, OrderRowKind::Modified, msg);
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 132);
    Add(rec, line, ByExchange(msg) ? "Order Modified by Exchange." : "Order Modified by Trader.");
    EndWithTab(rec, line);
}

// The two text maps are left unnamed because the wording comes from the fixed texts below, chosen
// by error code.
void COTHostHelperFO::On2075OrderCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap&,
                                           const HostTextMap&) {
    WriteOrderRow(*this, OrderRowKind::Cancelled, msg);
    NotifyOutstandingOrders(msg);
    FillOrderMessageRecord(msg, rec);
    // Read before the details turn the volume.
    const int32_t remaining = WireI32(msg, 128);
    const int32_t volume = WireI32(msg, 132);
    const bool ioc = (Flags(msg) & orderreq::kFlagIoc) != 0;
    // True only when part of an IOC order was filled: of 100 with 40 left it holds, with 100 left
    // (nothing filled) or 0 left it does not.
    const bool partlyFilledIoc = ioc && remaining != 0 && remaining < volume;
    const int16_t error = HostI16(msg, 12);
    const int16_t book = WireI16(msg, 116);
    line = AppendOrderAnswerDetails(msg, rec, line, 128);
    const std::string exchange = LoadString(kIdsCancelledByExchange);
    std::string words;
    const char* third = nullptr;
    // 17070 and 17071 name the system whoever cancelled; 17183, 17182 and 16736 name the exchange
    // when byte 46 is 'C'. Each of the five sets third, the explanation that goes on a line of its
    // own.
    switch (error) {
    case 17070: words = "Order Cancelled by System - ", third = "Order price is beyond LPP limit."; break;
    case 17183:
        words = ByExchange(msg) ? exchange : "Order Cancelled by System -";
        third = "Order could have resulted in trade beyond mark-up price.";
        break;
    case 17182:
        words = ByExchange(msg) ? exchange : "Order Cancelled by System - ";
        third = "Contract not traded. Market order not allowed.";
        break;
    case 16736:
        words = ByExchange(msg) ? exchange : "Order Cancelled by System -";
        third = "Order cancelled as Algo ID is disabled by the Exchange";
        break;
    case 17071: words = "Order Cancelled by System - ", third = "The Order could have resulted in self trade"; break;
    default:
        // An IOC order gets no words here unless it is in the stop-loss book, and error 16332
        // keeps them away for any order. The words then stay empty and add nothing to the line.
        if ((!ioc || book == kBookStopLoss) && error != 16332)
            words = ByExchange(msg) ? exchange : LoadString(kIdsCancelledByTrader);
        break;
    }
    // The system note of a partly filled IOC order stands for the words.
    if (third == nullptr || !partlyFilledIoc) Add(rec, line, words);
    // The explanation follows even when the words were held back: an IOC order of 100 with 40 left
    // and error 17070 still gets the LPP sentence on a new line.
    if (third != nullptr) {
        line = Break(rec, line);
        Add(rec, line, third);
    }
    EndWithTab(rec, line);
}

namespace {

// The reason of a rejected order (2042), after "request rejected".
int AppendRejectionReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                          const HostTextMap& reasons) {
    // The error at 12 is in the header, already in host order, so it can be read after the
    // details. The reason at 48 is in the body and has to be turned.
    const int16_t error = HostI16(msg, 12);
    // The dash is added before the length is tested and so counts: 23 characters become 25 and
    // stay, 24 become 26 and break. The lambda moves the caller's line, so the text after it lands
    // on the right one.
    auto dashAndTest = [&] {
        Add(rec, line, " -");
        line = BreakIfLong(rec, line);
    };
    switch (error) {
    case 17184: case 16448: case 16389: case 16408: case 16346: case 16615: case 16611: case 16586:
    case 16636: case 16637: case 16638: case 16639: case 16640: case 16641: case 16642: case 16643:
    case 16284: case 16445: case 16446: case 16807: case 17039: case 17067: case 16418: case 17182: case 17183:
        dashAndTest();
        AddMapText(rec, line, errors, error, "");
        break;
    // These two keep the error text on the same line, however long that line already is.
    case 16443:
    case 17045:
        Add(rec, line, " -");
        AddMapText(rec, line, errors, error, "");
        break;
    case 17070:
        dashAndTest();
        Add(rec, line, "Order price is beyond LPP limit.");
        break;
    // The reason's text comes before the error's. Turn16 changes the message, so each path through
    // this switch calls it at most once.
    case 16285:
        dashAndTest();
        AddMapText(rec, line, reasons, Turn16(msg, 48));
        AddMapText(rec, line, errors, error, "");
        break;
    case 16000: {
        dashAndTest();
        // A reason of 0 is passed over here, while 16285 looks up whatever it finds.
        const int16_t reason = Turn16(msg, 48);
        if (reason != 0) AddMapText(rec, line, reasons, reason);
        AddMapText(rec, line, errors, error, "");
        break;
    }
    case 16387: {
        dashAndTest();
        // The reason is fetched first but printed between the error text and " Market ".
        const int16_t reason = Turn16(msg, 48);
        AddMapText(rec, line, errors, error, "");
        Add(rec, line, " ");
        AddMapText(rec, line, reasons, reason, "");
        Add(rec, line, " Market ");
        break;
    }
    case 16307:
    case 16308:
    case 16404:
        msg[165] |= 0x10;  // the modified bit 0x1000 of the flag word
        dashAndTest();
        Add(rec, line, error == 16307   ? "Qty Freeze Rejected . Original Order will be Cancelled By The System."
                       : error == 16308 ? "Price Freeze Rejected . Original Order will be Cancelled By The System."
                                        : "Freeze has been cancelled due to admin suspension of Contract.");
        break;
    // A code not listed adds nothing, not even the dash, so the line ends with the rejection
    // words.
    default: break;
    }
    return line;
}

// The reason of a refused cancellation (2072, both books), after "request rejected".
int AppendCancelRejection(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                          const HostTextMap& reasons) {
    const int16_t error = HostI16(msg, 12);
    if (error == 16616) {
        Add(rec, line, " -");
        line = BreakIfLong(rec, line);
        AddMapText(rec, line, errors, error, "");
    }
    Add(rec, line, " - ");
    line = BreakIfLong(rec, line);
    // Read once ahead of the branches, because a second Turn16 would turn the field back. The
    // branches below share this value.
    const int16_t reason = Turn16(msg, 48);
    if (error == 16387) {
        AddMapText(rec, line, errors, error, "");
        Add(rec, line, " ");
        AddMapText(rec, line, reasons, reason, "");
        Add(rec, line, " Market ");
        return line;
    }
    // Error 16012 keeps the reason's text out even when a reason is given.
    if (reason != 0 && error != 16012) AddMapText(rec, line, reasons, reason);
    // With order number 0 the details added nothing, and zero reads as zero in either byte order,
    // so the test still holds here. The fixed sentence replaces the error's text; the text of
    // reason 16 was already added above.
    if (NoOrder(msg) && error == 16273 && reason == 16) {
        SetLineCount(rec, 2);
        Add(rec, line, "No Orders to cancel for this request. ");
    } else {
        AddMapText(rec, line, errors, error);
    }
    return line;
}

}  // namespace

void COTHostHelperFO::On2042OrderRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                          const HostTextMap& reasons) {
    // The row is stored but the outstanding-orders window is not told; among these handlers only
    // those of 2072 and 2075 do that.
    WriteOrderRow(*this, OrderRowKind::Rejected, msg);
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 132);
    Add(rec, line, LoadString(kIdsCfo) + LoadString(kIdsRequestRejected));
    line = AppendRejectionReason(msg, rec, line, errors, reasons);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2072CancelRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                           const HostTextMap& reasons) {
    WriteOrderRow(*this, OrderRowKind::CancelRejected, msg);
    NotifyOutstandingOrders(msg);
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 128);
    AddId(rec, line, kIdsRequestRejected);
    line = AppendCancelRejection(msg, rec, line, errors, reasons);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On9002OrderCancelledBySystem(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    WriteOrderRow(*this, OrderRowKind::SystemCancelled, msg);
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 128);
    // The lookup gets the general sentence by reference, and that sentence is printed unless the
    // lookup puts another in its place.
    std::string text = kCancelledBySystem;
    GetSystemCancelText(HostI16(msg, 12), text);
    Add(rec, line, text);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2231Order(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                  const HostTextMap& reasons) {
    WriteOrderRow(*this, OrderRowKind::QuickCancel, msg);
    FillOrderMessageRecord(msg, rec);
    line = AppendOrderAnswerDetails(msg, rec, line, 132);
    // The closing words come from AppendCancelReason alone; this handler adds none of its own.
    line = AppendCancelReason(msg, rec, line, errors, reasons);
    EndWithTab(rec, line);
}

// ---- the auction book ----

void COTHostHelperFO::On2005AuctionOrderRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendAuctionAnswerDetails(msg, rec, line, 132);
    Add(rec, line, kRequested);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2044AuctionCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    FillAuctionOrderMessageRecord(msg, rec);
    // The short form prints the order number without testing it for 0 and leaves out the position
    // flags.
    line = AppendShortAuctionDetails(msg, rec, line);
    Add(rec, line, std::string("Auction Cancel") + kRequested);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2071AuctionCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendAuctionAnswerDetails(msg, rec, line, 128);
    Add(rec, line, LoadString(kIdsCancel) + " " + kRequested);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2073AuctionOrderConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    // The auction handlers must pass the auction kinds, which the store writes as rows of type
    // 10022; a regular kind would file the order with the regular books.
    WriteOrderRow(*this, OrderRowKind::AuctionBlank, msg);
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendAuctionAnswerDetails(msg, rec, line, 132);
    AddId(rec, line, kIdsConfirmed);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2075AuctionOrderCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap&,
                                                  const HostTextMap&) {
    WriteOrderRow(*this, OrderRowKind::AuctionCancelled, msg);
    NotifyOutstandingOrders(msg);
    FillAuctionOrderMessageRecord(msg, rec);
    const bool ioc = (Flags(msg) & orderreq::kFlagIoc) != 0;
    const int16_t error = HostI16(msg, 12);
    line = AppendAuctionAnswerDetails(msg, rec, line, 128);
    // Simpler than the regular 2075: an IOC order gets no words in any book, and no error code
    // brings an explanation line.
    if (!ioc && error != 16332) Add(rec, line, LoadString(ByExchange(msg) ? kIdsCancelledByExchange : kIdsCancelledByTrader));
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2077AuctionCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    WriteOrderRow(*this, OrderRowKind::Auction2077, msg);
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendShortAuctionDetails(msg, rec, line);
    Add(rec, line, "Auction Cancelled");
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2072AuctionCancelRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                                  const HostTextMap& errors, const HostTextMap& reasons) {
    WriteOrderRow(*this, OrderRowKind::AuctionCancelRejected, msg);
    NotifyOutstandingOrders(msg);
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendAuctionAnswerDetails(msg, rec, line, 128);
    AddId(rec, line, kIdsRequestRejected);
    line = AppendCancelRejection(msg, rec, line, errors, reasons);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On9002AuctionOrderCancelledBySystem(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    WriteOrderRow(*this, OrderRowKind::AuctionSystemCancelled, msg);
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendAuctionAnswerDetails(msg, rec, line, 132);
    // The error code is not looked up here, unlike in the regular 9002; the general sentence is
    // printed for every code.
    Add(rec, line, kCancelledBySystem);
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2231AuctionOrder(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                         const HostTextMap& reasons) {
    WriteOrderRow(*this, OrderRowKind::Auction2231, msg);
    FillAuctionOrderMessageRecord(msg, rec);
    line = AppendAuctionAnswerDetails(msg, rec, line, 132);
    line = AppendAuctionCancelReason(msg, rec, line, errors, reasons);
    EndWithTab(rec, line);
}

// ---- notices of single orders (2008, 2076, 2172) ----

int COTHostHelperFO::ComposeOrderNoticeLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    std::memset(rec->cLines[0], 0, sizeof rec->cLines[0]);
    std::string text = TimeText(HostI32(msg, 4)) + "  " + LoadString(kIdsNegotiatedTrade) + " " + LoadString(kIdsOrder) +
                       " " + WireOrderNumber(msg, 98) + " ";
    // Only 1 is a buy; any other value, 0 included, reads as a sell.
    text += LoadString(Turn16(msg, 118) == 1 ? kIdsNoticeBuy : kIdsNoticeSell) + " ";
    text += WireAmount(msg, 128) + "  ";
    // These offsets lie in the contract block at 54: instrument 54 + 4 = 58, symbol 64, expiry 74,
    // strike 78 and option type 82.
    std::string contract = ContractText(msg, 58);
    CUtility::TrimRightString(contract);
    text += contract + " " + DateText(WireI32(msg, 74)) + "  ";
    // The symbol's decimals serve both the strike and the price at 140. A future skips the strike,
    // and "XX" skips the option type.
    const int decimals = SymbolDecimals(msg, 64);
    if (!StartsWith(Plain(msg, 58, 6), "FUT")) text += PriceText(Turn32(msg, 78), decimals) + " ";
    const std::string option = Plain(msg, 82, 2);
    if (option != "XX") text += option + " ";
    text += PriceText(Turn32(msg, 140), decimals) + "  " + LoadString(kIdsNoticeDay) + " " + LoadString(kIdsBy);
    Add(rec, 0, text);
    EndWithTab(rec, 0);
    const std::string broker = Plain(msg, 172, 5);
    const int line = Continue(rec, 0);
    Add(rec, line, broker + " " + LoadString(kIdsCounterParty) + " " + broker + " ");
    return line;
}

namespace {

void OrderNotice(COTHostHelperFO& helper, uint8_t* msg, MESSAGE_AREA_RECORD* rec, const char* word) {
    helper.FillOrderNoticeMessageRecord(msg, rec);
    helper.ComposeOrderNoticeLine(msg, rec);
    Add(rec, 0, word);
    EndWithTab(rec, 0);
}

}  // namespace

void COTHostHelperFO::On2076RequestRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    WriteOrderRow(*this, OrderRowKind::RejectedRequest, msg);
    OrderNotice(*this, msg, rec, "request rejected");
}

void COTHostHelperFO::On2008SentToRegularLot(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    WriteOrderRow(*this, OrderRowKind::SentToRegularLot, msg);
    OrderNotice(*this, msg, rec, "order sent to regular lot");
}

void COTHostHelperFO::On2172RequestApproved(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    // An approval stores no row, unlike 2008 and 2076; it only produces the notice.
    OrderNotice(*this, msg, rec, "request approved");
}
