#include "indices/foticker.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "indices/tickerselector.h"
#include "ldb/razevurodb.h"
#include "net/tickerthrdhndlr.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/position.h"

namespace {

constexpr int32_t kFirstContractToken = 1001;

// The letter of each market type.
const char* MarketLetter(int16_t marketType) {
    switch (marketType) {
    case 1: return "N";
    case 2: return "O";
    case 3: return "D";
    case 4: return "A";
    default: return " ";
    }
}

// Appends the leading visible characters of a field: no blank, control character or NUL.
void AppendPrintable(std::string& out, const char* field, size_t size) {
    for (size_t i = 0; i < size && static_cast<unsigned char>(field[i]) > ' ' && field[i] != 0x7F; ++i) out += field[i];
}

void AppendPrice(std::string& out, int32_t hundredths, int decimals) {
    // As long as a price text of the contract's decimals can be.
    char text[CUtility::kFixedTextSize] = {};
    CUtility::FormatPriceField(hundredths, text, decimals, 1);
    out += text;
}

// The expiry's date text without blanks. A few expiries recur in every burst of trades, so each
// adding thread keeps its last ones (the text depends on the seconds alone).
const std::string& ExpiryText(int32_t seconds) {
    struct Kept {
        bool set = false;
        int32_t seconds = 0;
        std::string text;
    };
    thread_local std::array<Kept, 8> kept;
    thread_local size_t next = 0;
    for (const Kept& k : kept)
        if (k.set && k.seconds == seconds) return k.text;
    char date[32] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    Kept& k = kept[next];
    next = (next + 1) % kept.size();
    k.set = true;
    k.seconds = seconds;
    k.text.clear();
    for (const char* c = date; *c != '\0'; ++c)
        if (*c != ' ') k.text += *c;
    return k.text;
}

// The contract's part of an item: instrument, symbol, expiry, and an option's strike and type,
// each followed by a blank.
std::string ContractText(const ldb_security_info& contract) {
    std::string text;
    text.reserve(64);
    text += ' ';
    const size_t instrument = text.size();
    AppendPrintable(text, contract.cInstrumentName, 6);
    const bool future = text.compare(instrument, 3, "FUT") == 0;
    text += ' ';
    AppendPrintable(text, contract.cSymbol, 10);
    text += ' ';
    const std::string& expiry = ExpiryText(contract.lExpiryDate);
    AppendPrintable(text, expiry.c_str(), std::min<size_t>(expiry.size(), 20));
    if (!future) {
        text += ' ';
        AppendPrice(text, contract.lStrikePrice, contract.iPricePrecision);
        text += ' ';
        text.append(contract.cOptionType, 2);
    }
    text += ' ';
    return text;
}

// The longest of a market letter, a blank and a quantity.
constexpr size_t kQuantityTextMost = 2 + 11;

// Writes the market letter, a blank and the quantity at out; returns their end.
char* AppendQuantity(char* out, int16_t marketType, int32_t quantity) {
    *out++ = MarketLetter(marketType)[0];
    *out++ = ' ';
    return std::to_chars(out, out + kQuantityTextMost - 2, quantity).ptr;
}

// What the ticker thread handler calls: the queue, apart from the window. Trades come in bursts
// over a few contracts, prices and lot sizes, so it keeps each contract's text, flags and width
// while the stored securities' stamp stays, and the last price and quantity texts with their
// widths. One hold of the queue's lock a call guards the queue and what the sink keeps alike (the
// handler's thread, or the window's own for a broadcast posted to it); the store is read under it
// only for a contract not kept. A call may carry the records of several messages.
class CFOTickerSink : public ITickerEntrySink {
public:
    explicit CFOTickerSink(std::shared_ptr<CTickerQueue> queue) : m_queue(std::move(queue)) {}
    void AddTickerEntry(const uint8_t* record) override { AddTickerEntries(record, 1, kTickerRecordCO); }
    void AddTickerEntries(const uint8_t* records, int count, int size) override {
        const Span span{records, count};
        AddTickerSpans(&span, 1, size);
    }
    void AddTickerSpans(const Span* spans, int n, int size) override;
    bool Reading() const override { return !Withdrawn() && m_queue->Shown(); }

private:
    // The longest contract text: each field is bounded, the strike's text by the price texts'.
    static constexpr size_t kContractTextMost = 1 + 6 + 1 + 10 + 1 + 20 + 1 + CUtility::kFixedTextSize + 1 + 2 + 1;
    // What the sink keeps of a contract, in one place (a burst's contracts are looked up from
    // memory that other work has since taken over).
    struct Contract {
        uint64_t stamp = 0;
        int32_t token = 0;
        int32_t decimals = 0;
        int32_t width64 = 0;  // the text's advances added up (CTickerQueue::AddAdvances)
        uint16_t flags = 0;
        bool measured = false;  // false: a character outside the table, the item is measured whole
        uint8_t length = 0;
        uint8_t printed = 0;  // up to its first NUL (an option type's bytes are taken as stored)
        char text[kContractTextMost];
    };
    // A kept part of an item's text, with its advances added up.
    template <size_t N>
    struct KeptPart {
        bool set = false;
        bool measured = false;
        uint8_t length = 0;
        int32_t width64 = 0;
        char text[N] = {};
    };
    // A price's part of the item, " @ " and its text.
    struct PriceKept : KeptPart<3 + CUtility::kFixedTextSize> {
        int32_t hundredths = 0;
        int decimals = 0;
    };
    // A trade's part of the item, the market letter, a blank and the quantity: quantities come in
    // a few lot sizes.
    struct QuantityKept : KeptPart<kQuantityTextMost> {
        char letter = 0;
        int32_t quantity = 0;
    };
    // Contracts kept by token, one a slot: a market's consecutive tokens take slots of their own.
    static constexpr size_t kContractSlots = 2048;

    const Contract* ContractOf(int32_t token, uint64_t stamp);
    // One record's item, if it passes; under the queue's lock.
    void AddRecord(const uint8_t* record, uint64_t stamp);
    const PriceKept& PriceOf(int32_t hundredths, int decimals);
    const QuantityKept& QuantityOf(int16_t marketType, int32_t quantity);
    // A part whose text was just written: kept, its advances added up.
    template <size_t N>
    void Keep(KeptPart<N>& part, size_t length) {
        part.set = true;
        part.length = static_cast<uint8_t>(length);
        part.width64 = 0;
        part.measured = m_queue->AddAdvances(part.width64, part.text, part.length);
    }

    std::shared_ptr<CTickerQueue> m_queue;
    std::vector<Contract> m_contracts = std::vector<Contract>(kContractSlots);
    Contract m_unkept;  // read while a write of the securities is open: kept for one record only
    std::array<PriceKept, 256> m_prices;
    std::array<QuantityKept, 64> m_quantities;
};

const CFOTickerSink::Contract* CFOTickerSink::ContractOf(int32_t token, uint64_t stamp) {
    Contract& slot = m_contracts[static_cast<uint32_t>(token) % kContractSlots];
    if (stamp != 0 && slot.token == token && slot.stamp == stamp) return &slot;
    ldb_security_info contract{};
    // The thread handler holds the securities' read lock: no lock of our own.
    if (gApp.m_pDB->GetSecInfobLock(token, &contract, 0) != 0) return nullptr;
    Contract& c = stamp != 0 ? slot : m_unkept;
    const std::string text = ContractText(contract);
    c.token = token;
    c.stamp = stamp;
    c.flags = static_cast<uint16_t>(contract.iRecordKind);
    c.decimals = contract.iPricePrecision;
    c.length = static_cast<uint8_t>(std::min(text.size(), kContractTextMost));
    std::memcpy(c.text, text.data(), c.length);
    c.printed = static_cast<uint8_t>(strnlen(c.text, c.length));
    c.width64 = 0;
    c.measured = m_queue->AddAdvances(c.width64, c.text, c.length);
    return &c;
}

const CFOTickerSink::PriceKept& CFOTickerSink::PriceOf(int32_t hundredths, int decimals) {
    PriceKept& p = m_prices[((static_cast<uint32_t>(hundredths) * 2654435761u) >> 24 ^ static_cast<uint32_t>(decimals)) %
                            m_prices.size()];
    if (!p.set || p.hundredths != hundredths || p.decimals != decimals) {
        char price[CUtility::kFixedTextSize] = {};
        CUtility::FormatPriceField(hundredths, price, decimals, 1);
        const size_t n = strnlen(price, sizeof price - 1);
        std::memcpy(p.text, " @ ", 3);
        std::memcpy(p.text + 3, price, n);
        p.hundredths = hundredths;
        p.decimals = decimals;
        Keep(p, 3 + n);
    }
    return p;
}

const CFOTickerSink::QuantityKept& CFOTickerSink::QuantityOf(int16_t marketType, int32_t quantity) {
    const char letter = MarketLetter(marketType)[0];
    QuantityKept& q = m_quantities[((static_cast<uint32_t>(quantity) * 2654435761u) >> 26 ^ static_cast<uint8_t>(letter)) %
                                   m_quantities.size()];
    if (!q.set || q.quantity != quantity || q.letter != letter) {
        q.letter = letter;
        q.quantity = quantity;
        Keep(q, static_cast<size_t>(AppendQuantity(q.text, marketType, quantity) - q.text));
    }
    return q;
}

void CFOTickerSink::AddTickerSpans(const Span* spans, int n, int size) {
    CTickerQueue& queue = *m_queue;
    // Items only while the bar shows.
    if (!queue.Shown() || gApp.m_pDB == nullptr) return;
    // A hold's trades are of contracts kept far apart: their slots are asked for together before
    // the first is read, so the misses overlap instead of coming one a record.
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < spans[k].count; ++i) {
            const auto token = static_cast<uint32_t>(ReadBE32(spans[k].records + static_cast<ptrdiff_t>(i) * size));
            const char* slot = reinterpret_cast<const char*>(&m_contracts[token % kContractSlots]);
            __builtin_prefetch(slot);
            __builtin_prefetch(slot + 64);  // the text's first part
        }
    std::lock_guard guard(queue.Lock());
    const uint64_t stamp = gApp.m_pDB->SecurityRowsStamp();
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < spans[k].count && !Withdrawn(); ++i)
            AddRecord(spans[k].records + static_cast<ptrdiff_t>(i) * size, stamp);
}

// Under the queue's lock.
void CFOTickerSink::AddRecord(const uint8_t* record, uint64_t stamp) {
    CTickerQueue& queue = *m_queue;
    const auto token = static_cast<int32_t>(ReadBE32(record));
    const auto marketType = static_cast<int16_t>(ReadBE16(record + 4));
    const auto hundredths = static_cast<int32_t>(ReadBE32(record + 6));
    const auto quantity = static_cast<int32_t>(ReadBE32(record + 10));
    if (token < kFirstContractToken || quantity == 0) return;
    const auto bit = static_cast<uint16_t>(CTickerSelector::MarketTypeBit(marketType));
    if (bit == 0) return;
    const Contract* contract = ContractOf(token, stamp);
    if (contract == nullptr || (contract->flags & bit) == 0) return;
    const PriceKept& price = PriceOf(hundredths, contract->decimals);
    // The item's text: the contract's, the trade's (letter and quantity) and the price's parts.
    const QuantityKept& quantityKept = QuantityOf(marketType, quantity);
    const char* trade = quantityKept.text;
    const size_t tradeLength = quantityKept.length;
    // The kept parts' advances stand for their characters'.
    const int32_t width64 = contract->width64 + price.width64 + quantityKept.width64;
    const bool measured = contract->measured && price.measured && quantityKept.measured;
    // A new item's text is all NULs: the text alone goes in, up to its first NUL (only the
    // contract's part may hold one) and as much as an item holds.
    TICKER_ITEM* item = queue.NewItem();
    size_t used = 0;
    const auto put = [&](const char* part, size_t n) {
        n = std::min(n, sizeof item->szText - 1 - used);
        std::memcpy(item->szText + used, part, n);
        used += n;
    };
    put(contract->text, contract->printed);
    if (contract->printed == contract->length) {
        put(trade, tradeLength);
        put(price.text, price.length);
    }
    item->nLength = static_cast<uint16_t>(used);
    item->nWidth = static_cast<uint16_t>(
        measured ? CTickerQueue::Pixels(width64)
                 : queue.MeasureWhole(std::string(contract->text, contract->length)
                                          .append(trade, tradeLength)
                                          .append(price.text, price.length)));
}

}  // namespace

void CFOTicker::Register() {
    CAppFactory::RegisterViewClass("CFOTicker", [] { return static_cast<CMDIChildView*>(new CFOTicker()); });
}

CFOTicker::CFOTicker() : CGTicker(WT_FO_TICKER) {}

CFOTicker::~CFOTicker() = default;

int CFOTicker::OnCreate(CREATESTRUCT* cs) {
    if (CGTicker::OnCreate(cs) == -1) return -1;
    m_sink = std::make_shared<CFOTickerSink>(m_queue);
    CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), m_sink);
    return 0;
}

void CFOTicker::OnDestroy() {
    CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), nullptr);
    CGTicker::OnDestroy();
}

LRESULT CFOTicker::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CGTicker::WindowProc(msg, wParam, lParam);
}

// A ticker broadcast posted to the window itself (routing sends them to the thread handler).
int CFOTicker::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        const size_t length = HIWORD(wParam);
        int16_t code = 0;
        std::memcpy(&code, msg + 10, 2);
        if (code == TC_TICKER_BCAST && length >= 42) {
            const int count = static_cast<int16_t>(ReadBE16(msg + 40));
            const int records = std::min<int>(count, static_cast<int>((length - 42) / kTickerRecordCO));
            if (records > 0 && m_sink) m_sink->AddTickerEntries(msg + 42, records, kTickerRecordCO);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CFOTicker::SetFrameState() {
    m_ViewState[0] = -1;
    m_ViewState[1] = 1;
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int top = CUtility::GetTopBarsHeight();
    layout.rcWindow = RECT{0, top, width, top + CPosition::kTickerHeight};
    layout.nMinTrackWidth = layout.nMaxTrackWidth = width;
    // Our frames hold every move to the track sizes: the bar's own height, not a smaller one.
    layout.nMinTrackHeight = layout.nMaxTrackHeight = CPosition::kTickerHeight;
    layout.cZOrderLevel = 51;
    layout.cMoveRule = 0;
    layout.cSizingRule = 0;
    layout.cMaxTitle = 0;
    layout.cSelectedTab = 0;
    // Hidden until Ctrl+Q or a theme shows it (our frames keep a window of 1 shown).
    layout.cVisibility = 0;
    layout.cTabState = 2;
    layout.cCaptionState = 2;
    frame->SetWindowText("");
}
