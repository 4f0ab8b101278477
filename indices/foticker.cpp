#include "indices/foticker.h"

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

// The leading visible characters of a field: no blank, control character or NUL.
std::string Printable(const char* field, size_t size) {
    std::string out;
    for (size_t i = 0; i < size && static_cast<unsigned char>(field[i]) > ' ' && field[i] != 0x7F; ++i) out += field[i];
    return out;
}

std::string PriceText(int32_t hundredths, int decimals) {
    char text[32] = {};
    CUtility::FormatPriceField(hundredths, text, decimals, 1);
    return text;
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
    const std::string instrument = Printable(contract.cInstrumentName, 6);
    std::string text = " " + instrument + " " + Printable(contract.cSymbol, 10) + " ";
    char date[32] = {}, time[32] = {};
    CUtility::FormatDateTime(contract.lExpiryDate, date, time);
    std::string expiry;
    for (const char* c = date; *c != '\0'; ++c)
        if (*c != ' ') expiry += *c;
    text += Printable(expiry.c_str(), std::min<size_t>(expiry.size(), 20));
    if (instrument.rfind("FUT", 0) != 0)
        text += " " + PriceText(contract.lStrikePrice, decimals) + " " + std::string(contract.cOptionType, 2);
    text += std::string(" ") + MarketLetter(marketType) + " " + std::to_string(quantity) + " @ " + PriceText(price, decimals);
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
