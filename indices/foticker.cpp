#include "indices/foticker.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "indices/tickerselector.h"
#include "ldb/razevurodb.h"
#include "net/tickerthrdhndlr.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/appfactory.h"
#include "shell/layoutblock.h"
#include "shell/mdichild.h"
#include "shell/position.h"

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
    char text[32] = {};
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

// What the ticker thread handler calls: the queue, apart from the window.
class CFOTickerSink : public ITickerEntrySink {
public:
    explicit CFOTickerSink(std::shared_ptr<CTickerQueue> queue) : m_queue(std::move(queue)) {}
    void AddTickerEntry(const uint8_t* record) override { CFOTicker::AddTickerEntry(*m_queue, record); }

private:
    std::shared_ptr<CTickerQueue> m_queue;
};

}  // namespace

void CFOTicker::Register() {
    CAppFactory::RegisterViewClass("CFOTicker", [] { return static_cast<CMDIChildView*>(new CFOTicker()); });
}

CFOTicker::CFOTicker() : CGTicker(WT_FO_TICKER) {}

CFOTicker::~CFOTicker() = default;

int CFOTicker::OnCreate(CREATESTRUCT* cs) {
    if (CGTicker::OnCreate(cs) == -1) return -1;
    CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), std::make_shared<CFOTickerSink>(m_queue));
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
            for (int i = 0; i < records; ++i) AddTickerEntry(*m_queue, msg + 42 + i * kTickerRecordCO);
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CFOTicker::AddTickerEntry(CTickerQueue& queue, const uint8_t* record) {
    const auto token = static_cast<int32_t>(ReadBE32(record));
    const auto marketType = static_cast<int16_t>(ReadBE16(record + 4));
    const auto price = static_cast<int32_t>(ReadBE32(record + 6));
    const auto quantity = static_cast<int32_t>(ReadBE32(record + 10));
    if (!queue.Shown() || token < kFirstContractToken || quantity == 0) return;
    const auto bit = static_cast<uint16_t>(CTickerSelector::MarketTypeBit(marketType));
    ldb_security_info contract{};
    // The thread handler holds the securities' read lock: no lock of our own.
    if (bit == 0 || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecInfobLock(token, &contract, 0) != 0) return;
    if ((static_cast<uint16_t>(contract.iRecordKind) & bit) == 0) return;
    const std::string text = FormatItem(contract, marketType, quantity, price);
    const int width = queue.Measure(text);
    std::lock_guard guard(queue.Lock());
    TICKER_ITEM* item = queue.NewItem();
    std::strncpy(item->szText, text.c_str(), sizeof item->szText - 1);
    item->nLength = static_cast<uint16_t>(std::strlen(item->szText));
    item->nWidth = static_cast<uint16_t>(width);
}

std::string CFOTicker::FormatItem(const ldb_security_info& contract, int16_t marketType, int32_t quantity,
                                  int32_t price) {
    const int decimals = contract.iPricePrecision;
    // Built in place: this runs for every trade of the feed.
    std::string text;
    text.reserve(96);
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
        AppendPrice(text, contract.lStrikePrice, decimals);
        text += ' ';
        text.append(contract.cOptionType, 2);
    }
    text += ' ';
    text += MarketLetter(marketType);
    text += ' ';
    text += std::to_string(quantity);
    text += " @ ";
    AppendPrice(text, price, decimals);
    return text;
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
