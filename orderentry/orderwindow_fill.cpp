// The order entry window's form filled in one pass from its request: each value goes into its field
// and the steps that committing that field would run follow, so the form ends as if the dealer had
// typed the values one by one. A fetched order is first turned into a request; a modification or
// cancellation by number shows only the market and the order number.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "orders/pricetext.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

using ordertext::Put;
using ordertext::Text;

constexpr UINT kStrYield = 65319;
constexpr UINT kStrInstrPlaceholder = 61752;
constexpr UINT kStrMarket = 61667;
constexpr int kMarketPriceWidth = 6;

void Show(CWidgetWnd* c, bool shown) {
    if (c) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// These are the eight texts ApplyBookStep has a layout for. With another text, FillFormFromRequest
// leaves both the book field and the layout as they are.
bool IsEntryBook(const std::string& book) {
    for (const char* b : {"RL", "ST", "OL", "RD", "AU", "SL", "NT", "MT"})
        if (book == b) return true;
    return false;
}

// The book texts of an order record's book number.
std::string BookText(int16_t number) {
    // A number not listed gives an empty text, which FillFormFromRequest later turns into RL: an
    // order with book number 9 is shown as a regular lot.
    switch (number) {
    case 1: return "RL";
    case 2: return "ST";
    case 3: return "SL";
    case 4: return "NT";
    case 5: return "OL";
    case 6: return "RD";
    case 7: return "AU";
    case 10: return "MT";
    default: return std::string();
    }
}

// The order-entry defaults of a market give a participant: its switch on and its text not empty.
bool DefaultParticipantOn(int market) {
    // The market is used as an index into the client details, so values outside 0 and 1 are
    // answered before the array is read.
    if (!SessionExists() || market < 0 || market > 1) return false;
    const CLIENT_DETAIL& d = gApp.m_ClientDetail[static_cast<size_t>(market)];
    return d.a == 1 && !Text(d.t2).empty();
}

}  // namespace

// Returns 0 with the form untouched when there is no request or its market fails the check,
// otherwise 1. The book comes first, then the instrument, then the values of the contract, because
// the layout steps write placeholders that would wipe out values set before them.
int COrderWindow::FillFormFromRequest() {
    if (m_pRequest == nullptr || CheckRequestMarket() == 0) return 0;
    ORDER_ACTION_REQUEST& r = *m_pRequest;
    // A working copy: futures, options and auctions switch it to 1 for the participant lookup
    // below, while the request keeps its own market.
    int market = r.nMarket;
    const bool quick = r.nAction == kActionQuickCancel;

    // Side 1 takes the first text; every other value, zero included, takes the second.
    SelectEditItem(FLD_BUYSELL, ::LoadString(CAppSession::kSides[r.nSide == 1 ? 0 : 1]), 1, 0);

    std::string book = Text(r.cBook);
    if (book.empty()) book = "RL";
    // The defaults for book and instrument are written back, so the request and the form name the
    // same contract.
    Put(r.cBook, book);
    if (IsEntryBook(book)) {
        SelectEditItem(FLD_BOOKTYPE, book, 1, 0);
        ApplyBookStep(book);
    }

    const std::string requestInstrument = Text(r.cInstrument);
    const std::string instrument = requestInstrument.empty() ? "FUTBLN" : requestInstrument;
    Put(r.cInstrument, instrument);
    const int number = InstrumentNumber(instrument);
    SelectEditItem(FLD_INSTRUMENT, instrument, 1, 0);
    const std::string expiry = Text(r.cExpiryDate);
    // An auction also takes this branch, whatever its instrument: ShowFuturesContract returns at
    // once there, and only the market is set.
    if ((number >= 201 && number <= 1000) || IsAuctionBook()) {
        ShowFuturesContract(FLD_INSTRUMENT);
        market = 1;
        if (!IsAuctionBook() && !expiry.empty()) SetFieldText(FLD_EXPIRY, expiry);
    } else if (number < 201) {
        if (instrument == ::LoadString(kStrInstrPlaceholder)) {
            SetFieldText(FLD_INSTRUMENT, instrument);
            SetFieldText(FLD_OPTTYPE, "OP");
            ShowPlaceholderContract();
        }
    } else {
        ShowOptionContract(FLD_INSTRUMENT);
        market = 1;
        if (!expiry.empty()) SetFieldText(FLD_EXPIRY, expiry);
        const std::string strike = Text(r.cStrikePrice);
        // A zero strike can carry a leading blank, which is dropped before the field gets it.
        if (!strike.empty()) SetFieldText(FLD_STRIKE, strike == " 0.00" ? "0.00" : strike);
        const std::string optionType = Text(r.cOptionType);
        if (!optionType.empty()) SelectEditItem(FLD_OPTTYPE, optionType, 1, 0);
    }

    const std::string symbol = Text(r.cSymbol);
    // These are the values LeaveUnderlyingAuction puts back on a new order, so they must be set
    // even if the dealer never commits the book field.
    m_strSavedSymbol = symbol;
    m_strSavedInstrument = instrument;
    if (!symbol.empty()) SetFieldText(FLD_SYMBOL, symbol);
    const std::string quantity = Text(r.cQuantity);
    if (!quantity.empty()) SetFieldText(FLD_QUANTITY, quantity);

    // The same condition CommitInstrument uses to show the price mode, so a filled form and a
    // typed one look alike.
    const bool futirt = instrument == "FUTIRT" && book == "RL";
    const bool yieldInstrument = instrument == "FUTIRD" || instrument == "FUTIRC";
    if (!quick) {
        ShowPriceModeCaptions(futirt);
        if (yieldInstrument) {
            SetFieldText(FLD_YIELD, ::LoadString(kStrYield));
            ShowField(FLD_YIELD, true);
        } else {
            ShowField(FLD_YIELD, false);
        }
    }

    const std::string price = Text(r.cPrice);
    // An empty part leaves its field alone, so a price without decimals keeps what the decimals
    // field already shows.
    auto showPrice = [this](const std::string& text) {
        std::string integerPart, decimals;
        CUtility::SplitAtPoint(integerPart, decimals, text);
        if (!integerPart.empty()) SetFieldText(FLD_PRICE, integerPart);
        if (!decimals.empty()) SetFieldText(FLD_PRICEDEC, decimals);
    };
    // The local book names a market order's price "Market": no number to split, it shows as a
    // fetched order without a price does.
    const bool marketWord = IsMarketPriceText(price);
    if (!price.empty() && !marketWord) {
        showPrice(price);
        if (yieldInstrument) {
            RefreshYield();
        } else if (futirt && !quick) {
            // The request's price is a quote. In mode YD or VP it is converted, rounded to four
            // decimals, written back to the request and shown again: a result of 5.12346 becomes
            // 5.1235, shown as 5 and 1235. In QP, or with a price of zero or less, it stays as it
            // is.
            const double v = std::atof(price.c_str());
            if (m_strPriceMode != "QP" && v > 0) {
                // The flag is down while the converted price replaces the quote in request and
                // fields, and goes up again once both agree.
                m_bQuoteKnown = 0;
                double x = 0;
                if (m_strPriceMode == "YD")
                    x = CUtility::TBillQuoteToYield(v);
                else if (m_strPriceMode == "VP")
                    x = CUtility::TBillQuoteToPrice(v);
                x = CUtility::RoundTo4Decimals(x);
                char converted[32];
                std::snprintf(converted, sizeof converted, "%.4lf", x);
                Put(r.cPrice, converted);
                showPrice(converted);
                m_bQuoteKnown = 1;
            }
            // The labels are computed from v, the quote before conversion, and not from the text
            // now in the price field.
            RefreshPriceModeLabels(v);
        }
    } else if (r.nAction == kActionOrderModify || r.nAction == kActionOrderCancel) {
        // Only a modification or cancellation shows the market word for a missing price; other
        // actions keep the price fields as the earlier steps left them.
        ShowMarketPrice(true);
        // The decimals' two characters would cut the word: the field takes it whole, as the
        // MARKET key writes it.
        if (CGEdit* e = Field(FLD_PRICEDEC)) e->ResetTextLimit();
        LimitControlText(FLD_PRICEDEC, kMarketPriceWidth);
        SetFieldText(FLD_PRICEDEC, ::LoadString(kStrMarket));
    }

    const std::string account(r.cAccount, strnlen(r.cAccount, sizeof r.cAccount));
    if (r.nAccountKind == 2) {
        SelectEditItem(FLD_PROCLI, ::LoadString(61481), 1, 0);
        ApplyClientAccountType(FLD_PROCLI);
        if (!account.empty()) {
            SetFieldText(FLD_ACCOUNT, account);
            // A participant set in the market's defaults goes before the one found for the
            // account, and an empty lookup leaves the field as it is.
            if (DefaultParticipantOn(market)) {
                SetFieldText(FLD_PARTICIPANT, Text(gApp.m_ClientDetail[static_cast<size_t>(market)].t2));
            } else {
                const std::string participant = GetClientParticipant(account);
                if (!participant.empty()) SetFieldText(FLD_PARTICIPANT, participant);
            }
        }
    } else if (DefaultParticipantOn(market)) {
        SetFieldText(FLD_PARTICIPANT, MemberId(market));
    }

    const std::string remarks = Text(r.cRemarks);
    SetFieldText(FLD_REMARKS, remarks.empty() ? "REMARKS" : remarks);

    if (r.nAction == kActionNewOrder) SelectEditItem(FLD_ORDERTYPE, r.lColFlag == 1 ? "COL" : "OTYPE", 1, 0);
    return 1;
}

// A null order returns 1 as well and changes nothing, so the result does not tell whether the
// request was filled.
int COrderWindow::FillRequestFromOrder(ORDER_INFO* order) {
    if (order == nullptr) return 1;
    // A request already there is reused. Market, account and remarks are not written below and
    // keep their values.
    if (m_pRequest == nullptr) m_pRequest = std::make_unique<ORDER_ACTION_REQUEST>();
    ORDER_ACTION_REQUEST& r = *m_pRequest;
    r.nSide = order->iBuySell;
    r.nAction = order->nAction;
    Put(r.cBook, BookText(order->iBookType));
    Put(r.cInstrument, Text(order->cInstrumentName));
    Put(r.cSymbol, Text(order->cSymbol));
    const int number = InstrumentNumber(Text(order->cInstrumentName));
    // Contract parts that do not apply get -1 or XX instead of an empty text. Below 201 only the
    // series is real; futures have an expiry, and options from 1001 also a strike and option type.
    if (number < 201) {
        Put(r.cSeries, Text(order->cSeries));
        Put(r.cExpiryDate, "-1");
        Put(r.cStrikePrice, "-1");
        Put(r.cOptionType, "XX");
    } else {
        Put(r.cSeries, "XX");
        Put(r.cExpiryDate, Text(order->cExpiryDate));
        Put(r.cStrikePrice, number <= 1000 ? std::string("-1") : Text(order->cStrikePrice));
        Put(r.cOptionType, number <= 1000 ? std::string("XX") : Text(order->cOptionType));
    }
    SetFieldText(FLD_INSTRUMENT, Text(r.cInstrument));
    Put(r.cQuantity, Text(order->cQuantity));
    // The caller's record is changed here. The closing zero is forced before the trim, so a price
    // that fills the whole array loses its last character instead of running on into the next
    // field.
    order->cPrice[sizeof order->cPrice - 1] = '\0';
    CUtility::TrimLeft(order->cPrice);
    Put(r.cPrice, Text(order->cPrice));
    return 1;
}

void COrderWindow::PrepareOrderNumberForm() {
    for (int label : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) Show(GetLabel(label), false);
    // All fields are hidden first and just the two needed are opened, so the result does not
    // depend on the form shown before.
    for (int field = 0; field < kOrderFieldCount; ++field) ShowField(field, false);
    for (int field : {FLD_MARKET, FLD_ORDERNO}) {
        ShowField(field, true);
        OpenField(field, true);
    }
    if (m_pRequest != nullptr && m_pRequest->dOrderNumber != 0) {
        char number[64];
        // The order number is a double; without decimals 1200000000012345 prints as typed, with
        // neither a point nor an exponent.
        std::snprintf(number, sizeof number, "%.0f", m_pRequest->dOrderNumber);
        SetFieldText(FLD_ORDERNO, number);
    }
    if (m_pRequest != nullptr && (m_pRequest->nAction == kActionOrderModify || m_pRequest->nAction == kActionOrderCancel)) {
        if (CWidgetWnd* title = GetLabel(LBL_TITLE))
            title->SetWindowText(m_pRequest->nAction == kActionOrderModify ? "Order Modification" : "Order Cancellation");
        m_pRequest->nSide = 1;
    }
    for (int label : {LBL_TITLE, LBL_MARKET, LBL_ORDERNO}) Show(GetLabel(label), true);
    for (int label : {LBL_QUICKCANCEL, LBL_PRICEPOINT, LBL_TRIGGERPOINT}) Show(GetLabel(label), false);
    FillActiveMarketList(FLD_MARKET);
}

void COrderWindow::FillActiveMarketList(int field) {
    ClearEditItems(field);
    for (int market = 0; market < 2; ++market) {
        if (SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1)
            AddEditItem(field, CAppSession::GetMarketName(market), market);
    }
    // The request's market is chosen first, then the session's current one, and 1 if there is
    // neither.
    const int selected = m_pRequest != nullptr ? m_pRequest->nMarket : (SessionExists() ? gApp.m_nMarket.load() : 1);
    SelectEditItem(field, CAppSession::GetMarketName(selected), 1, 0);
    SetEditListWrap(field, 1);
}
