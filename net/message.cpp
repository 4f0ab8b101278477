// The market-neutral half of the host-message processor: its 65 dispatch entries, the dispatch,
// and the routing of texts to the message windows.
#include "net/message.h"

#include <cstring>

#include "ldb/razevurodb.h"
#include "net/netmessages.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

// Fills the table with pointers to virtual members, so a dispatch through it reaches the derived
// class's override. Nothing may be dispatched from here, as the handlers are still pure virtual
// while the base is being built. The 65 entries leave 48 of the 113 places for a derived class.
CMessage::CMessage() {
    const MessageHandler marketStatus = &CMessage::On6511MarketStatus;
    for (int16_t code : {6531, 6511, 6521, 6571}) Register(code, marketStatus);
    Register(6501, &CMessage::On6501GeneralMessage);
    Register(6581, &CMessage::On6581SystemMessage);
    Register(9010, &CMessage::On9010NccMessage);
    Register(9011, &CMessage::On9010NccMessage);
    Register(7322, &CMessage::On7322SecurityEligibility);
    Register(6013, &CMessage::On6013Message);
    for (int16_t code : {2301, 2321, 2311}) Register(code, &CMessage::On2301PasswordExpiryNotice);
    Register(5717, &CMessage::On5717BranchLimitMessage);
    Register(2009, &CMessage::On2009NegotiatedTrade);
    for (int16_t code : {2008, 2076, 2172}) Register(code, &CMessage::On2008OrderNotice);
    Register(2212, &CMessage::On2212OrderNotice);
    Register(2012, &CMessage::On2012Message);
    for (int16_t code : {2170, 2171, 2173}) Register(code, &CMessage::On2170QuantityFreeze);
    Register(2061, &CMessage::On2061QuickCancel);
    for (int16_t code : {5441, 5442, 5561, 5446, 5447, 5566}) Register(code, &CMessage::On5441TradeModCancel);
    for (int16_t code : {2282, 2287, 2286, 2288}) Register(code, &CMessage::On2282TradeModCancelResult);
    Register(2222, &CMessage::On2222TradeConfirmation);
    for (int16_t code : {2292, 2231, 2001, 2162, 2011, 2021, 2081, 2005, 2007, 2003, 2023, 2033, 2025, 2027,
                         2035, 2029, 2031, 2041, 2071, 2073, 2075, 2074, 9002, 2042, 2072, 2044, 2077, 2078})
        Register(code, &CMessage::OnOrderResponse);
    Register(5295, &CMessage::On5295Message);
    Register(5294, &CMessage::On5294OutageNotice);
    LoadKeywordNames();
    LoadErrorTexts();
}

CMessage::~CMessage() = default;

// Duplicates are not checked. Since the dispatch stops at the first match, a second entry for the
// same code would never run.
void CMessage::Register(int16_t code, MessageHandler handler) {
    if (m_nEntryCount >= kDispatchEntries) return;  // the table's capacity is the codes it holds
    m_Table[static_cast<size_t>(m_nEntryCount++)] = DISPATCH_ENTRY{code, handler};
}

void CMessage::DispatchMessage(int* handled, uint8_t* msg, size_t length, int code, MESSAGE_AREA_RECORD* rec,
                               int16_t* disposition) {
    if (*handled != 0) return;
    // Stored before the search because handlers take no length argument; this field is where they
    // can find how many bytes were received.
    m_nMessageLength = length;
    for (int i = 0; i < m_nEntryCount && *handled == 0; ++i) {
        // The code is narrowed to 16 bits before comparing, to match the width of the table's
        // codes.
        if (m_Table[static_cast<size_t>(i)].nCode != static_cast<int16_t>(code)) continue;
        *handled = 1;
        (this->*m_Table[static_cast<size_t>(i)].pHandler)(msg, rec, disposition);
    }
    if (*handled == 0) OnUnknownMessage(msg, rec, disposition);
}

void CMessage::JoinLines(const MESSAGE_AREA_RECORD* rec) {
    std::string joined;
    // Holds the count within the record's lines: -1 becomes 0 and 9 becomes 4.
    const int count = rec->iLineCount < 0 ? 0 : rec->iLineCount > kMessageLines ? kMessageLines : rec->iLineCount;
    for (int i = 0; i < count; ++i) joined += LineText(rec, i) + "\n";
    // Four full lines with their line feeds make 604 characters, well within the 1000 of the
    // buffer. The cut keeps room for the terminator if those sizes are ever changed.
    if (joined.size() >= m_Text.size()) joined.resize(m_Text.size() - 1);
    std::memcpy(m_Text.data(), joined.c_str(), joined.size() + 1);
}

// A text for a window that is not open is dropped. In wParam, market 1 with 3 lines is 0x00010003.
void CMessage::SendText(int slot, int market, int lineCount) {
    HWND window = gApp.GetWindowHandle(WT_MESSAGE_WINDOW, slot);
    if (window == nullptr) return;
    // Sent, not posted: the window has taken the buffer's text before the next record is joined.
    SendMessage(window, WM_MESSAGE_TEXT, static_cast<WPARAM>((market << 16) | (lineCount & 0xFFFF)),
                reinterpret_cast<LPARAM>(m_Text.data()));
}

// Neither joins the text nor counts its lines: the buffer and m_nLineCount must already be those
// of rec, or the window gets the previous text.
void CMessage::RouteText(MESSAGE_AREA_RECORD* rec) {
    int slot = 0;
    if (std::strncmp(rec->cCategory, "SYS", sizeof rec->cCategory) != 0) {
        // No filter yet: every category is switched on.
        IOnLineMessageFilter* filter = m_pFilters[1];
        slot = filter == nullptr || filter->IsCategoryEnabled(*rec, m_nMarket) ? 1 : 0;
    }
    SendText(slot, m_nMarket, m_nLineCount);
}

void AppendLine(MESSAGE_AREA_RECORD* rec, int line, const char* text, size_t n) {
    if (line < 0 || line >= kMessageLines || text == nullptr) return;
    char* slot = rec->cLines[line];
    const size_t have = strnlen(slot, kMessageLineChars);
    // Takes what still fits: with 140 characters in the line and 20 to add, 10 are copied. A full
    // line then has its terminator at index 150.
    const size_t take = std::min(strnlen(text, n), kMessageLineChars - have);
    std::memcpy(slot + have, text, take);
    slot[have + take] = '\0';
}

void AppendLine(MESSAGE_AREA_RECORD* rec, int line, const std::string& text) {
    AppendLine(rec, line, text.c_str(), text.size());
}

std::string LineText(const MESSAGE_AREA_RECORD* rec, int line) {
    if (line < 0 || line >= kMessageLines) return {};
    return std::string(rec->cLines[line], strnlen(rec->cLines[line], kMessageLineChars));
}

// Clearing the whole field first leaves nothing of a longer earlier category, and copying one byte
// less than its size keeps it terminated.
void SetCategory(MESSAGE_AREA_RECORD* rec, const char* category) {
    std::memset(rec->cCategory, 0, sizeof rec->cCategory);
    std::strncpy(rec->cCategory, category, sizeof rec->cCategory - 1);
}

void CopyTrimmed(char* out, size_t size, const uint8_t* field, size_t n) {
    if (size == 0) return;
    // The field is cut to the room in out before blanks are trimmed, so the cut cannot leave
    // blanks at the end: "AB   CD" into 5 bytes is cut to "AB  " and becomes "AB". A field of
    // blanks gives an empty string.
    size_t len = std::min(n, size - 1);
    len = strnlen(reinterpret_cast<const char*>(field), len);
    while (len > 0 && field[len - 1] == ' ') --len;
    std::memcpy(out, field, len);
    out[len] = '\0';
}
