// The sending run of an offline order file: the host's delay between two orders, asked for at the
// run's start and answered at any time.
#include "offline/offlnrun.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/fieldtext.h"
#include "offline/offlnordhelper.h"
#include "offline/textmodefile.h"
#include "orders/othosthelperfo.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

constexpr int kRunMarket = 1;  // the derivatives market's interactive channel
constexpr int kRunFlagAt = 40;
constexpr int kRunCountAt = 42;
constexpr int kDelaySecondsAt = 46;
constexpr int kOrderNumberAt = 98;
constexpr int32_t kIdsInvalidValues = 10076;
constexpr int32_t kIdsNotSent = 10077;
constexpr int32_t kIdsNoPan = 65422;
constexpr int kPostFailed = 61722;

void PutText(char* record, OfflnColumn c, const std::string& text, char fill) {
    std::memset(record + c.offset, fill, static_cast<size_t>(c.width));
    std::memcpy(record + c.offset, text.data(), std::min(text.size(), static_cast<size_t>(c.width)));
}

std::string ErrorMark(int code) { return "ERR #" + std::to_string(code); }

}  // namespace

// The answer key of the request the order model just posted.
orderreq::ANSWER_KEY PostedOrderKey() {
    const COTHostHelperFO* helper = COTHostHelperFO::Get();
    return helper != nullptr ? helper->LastPostedKey() : orderreq::ANSWER_KEY{};
}

// The 9020 in host order: run flag 01 00 (low byte first) opening a run, 00 00 closing it, and
// the count of answers handled, big-endian.
bool PostOfflineDelayRequest(bool opening, int32_t count) {
    uint8_t request[kDelayTimeLength] = {};
    request[8] = ' ';
    request[9] = ' ';
    const int16_t code = TC_DELAY_TIME_REQ;
    const int16_t length = kDelayTimeLength;
    std::memcpy(request + 10, &code, sizeof code);
    std::memcpy(request + 38, &length, sizeof length);
    request[kRunFlagAt] = opening ? 1 : 0;
    WriteBE32(request + kRunCountAt, static_cast<uint32_t>(count));
    HWND channel = gApp.GetChannelWindowHandle(kRunMarket);
    return channel != nullptr &&
           gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, static_cast<WORD>(sizeof request));
}

bool ReadOfflineDelayAnswer(const uint8_t* msg, int length, int32_t* delayMs) {
    if (msg == nullptr || length < kDelaySecondsAt + 2) return false;
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    if (code != TC_DELAY_TIME_RESP) return false;
    *delayMs = static_cast<int16_t>(ReadBE16(msg + kDelaySecondsAt)) * 1000;
    return true;
}

int COfflnOrdHelperFO::RequestDelayTime() { return PostOfflineDelayRequest(true, 0) ? 1 : 0; }

int COfflnOrdHelperFO::OnHostAnswer(const uint8_t* msg, int length) {
    if (msg == nullptr || length < 12) return 0;
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    if (code == TC_DELAY_TIME_RESP) return ReadOfflineDelayAnswer(msg, length, &m_nSendDelayMs) ? kOfflnDelayAnswer : 0;
    if (!m_pRun) return 0;
    const int result = m_pRun->TakeAnswer(msg, length, &m_dLastAnswer);
    if (result != 0) m_nAnswers = m_pRun->Answers();
    return result;
}

// ---- the engine ----

namespace {

std::string RunMarkPath(const std::string& path) { return path + ".run"; }

std::string Trimmed(std::string s) {
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The written bytes on the disk, not only in the system's cache. A line is rewritten at its place,
// so no name or size changes: the data's own flush (without the times' journal commit) is enough.
bool Synced(std::FILE* f) { return std::fflush(f) == 0 && ::fdatasync(::fileno(f)) == 0; }

}  // namespace

bool OfflnNumberWent(const std::string& column) {
    const std::string number = Trimmed(column.substr(0, column.find('\0')));
    return number == kOfflnSentMark || std::strtod(number.c_str(), nullptr) > 0;
}

bool OfflnRunUnfinished(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(RunMarkPath(path), ec);
}

bool SetAsideUnfinishedRun(const std::string& path, const OfflnRunKind& kind, std::string* kept,
                           std::vector<int>* went) {
    namespace fs = std::filesystem;
    went->clear();
    std::vector<std::string> lines;
    if (offlntext::ReadLines(path, lines)) {
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& l = lines[n];
            const size_t at = static_cast<size_t>(kind.number.offset);
            if (l.size() > at && OfflnNumberWent(l.substr(at, static_cast<size_t>(kind.number.width))))
                went->push_back(static_cast<int>(n) + 1);
        }
    }
    // Its own name, next to it: "offlnres.txt" becomes "offlnres_unfinished.txt", then "_2" on.
    const fs::path p(path);
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        const std::string suffix = n == 1 ? "_unfinished" : "_unfinished_" + std::to_string(n);
        const fs::path aside = p.parent_path() / (p.stem().string() + suffix + p.extension().string());
        if (fs::exists(aside, ec)) continue;
        if (fs::exists(p, ec)) {
            fs::rename(p, aside, ec);
            if (ec) return false;
        }
        *kept = aside.string();
        fs::remove(RunMarkPath(path), ec);
        return !ec;
    }
    return false;
}

COfflnRun::~COfflnRun() { Close(); }

bool COfflnRun::Open(const std::string& path, const OfflnRunKind& kind) {
    Close();
    m_kind = kind;
    m_nInFlight = -1;
    m_nMarked = -1;
    m_nAnswers = 0;
    m_bWriteFailed = false;
    m_file = std::fopen(path.c_str(), "r+b");
    if (m_file == nullptr) return false;
    // The mark says a run is under way until Close: a terminal killed mid-run is told at the next.
    std::FILE* mark = std::fopen(RunMarkPath(path).c_str(), "wb");
    const bool marked = mark != nullptr && std::fputs("run\n", mark) >= 0 && Synced(mark);
    if (mark != nullptr && std::fclose(mark) != 0) m_bWriteFailed = true;
    if (!marked || m_bWriteFailed) {
        std::fclose(m_file);
        m_file = nullptr;
        std::error_code ec;
        std::filesystem::remove(RunMarkPath(path), ec);
        return false;
    }
    m_strMarkPath = RunMarkPath(path);
    return true;
}

bool COfflnRun::WriteLine(int index, const char* record) {
    if (m_file == nullptr || index < 0) return false;
    const std::string bytes = offlntext::ToDisk(record, static_cast<size_t>(m_kind.length));
    const long at = static_cast<long>(index) * static_cast<long>(offlntext::DiskLength(static_cast<size_t>(m_kind.length)));
    const bool written =
        std::fseek(m_file, at, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size() &&
        Synced(m_file);
    if (!written) m_bWriteFailed = true;
    return written;
}

bool COfflnRun::MarkSent(int index, char* record) {
    PutText(record, m_kind.number, kOfflnSentMark, ' ');
    if (WriteLine(index, record)) {
        m_nMarked = index;
        return true;
    }
    PutText(record, m_kind.number, "", ' ');
    return false;
}

void COfflnRun::Handed(int index, const char* record, const orderreq::ANSWER_KEY& key) {
    if (index < 0 && m_nMarked >= 0) {
        // Nothing went: the line is as it was before its mark.
        std::string line(record, static_cast<size_t>(m_kind.length));
        PutText(line.data(), m_kind.number, "", ' ');
        WriteLine(m_nMarked, line.data());
    }
    m_nMarked = -1;
    m_nInFlight = index;
    m_line.assign(record, static_cast<size_t>(m_kind.length));
    m_Key = key;
}

int COfflnRun::TakeAnswer(const uint8_t* msg, int length, double* answer) {
    if (m_file == nullptr || m_nInFlight < 0 || msg == nullptr || length < kOrderNumberAt + 8 ||
        length < orderreq::kAnswerKeyEnd)
        return 0;
    int16_t code = 0, error = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    std::memcpy(&error, msg + 12, sizeof error);
    const bool accepted = std::find(m_kind.accepted.begin(), m_kind.accepted.end(), code) != m_kind.accepted.end();
    const bool refused = std::find(m_kind.refused.begin(), m_kind.refused.end(), code) != m_kind.refused.end();
    if (!accepted && !refused) return 0;
    // An answer of the same kind to another request (an order window's) is not this line's.
    if (orderreq::AnswerKeyOf(msg) != m_Key) return 0;
    const double number = std::bit_cast<double>(ReadBE64(msg + kOrderNumberAt));
    char text[64] = {};
    std::snprintf(text, sizeof text, "%.0lf", number);
    PutText(m_line.data(), m_kind.number, text, ' ');
    if (accepted) {
        *answer = number;
        PutText(m_line.data(), m_kind.error, "", ' ');
    } else {
        *answer = error;
        // The host's code is followed by NUL bytes, as the files have always had it.
        PutText(m_line.data(), m_kind.error, std::to_string(error), '\0');
    }
    WriteLine(m_nInFlight, m_line.data());
    m_nInFlight = -1;
    ++m_nAnswers;
    return accepted ? kOfflnAccepted : kOfflnRefused;
}

int32_t COfflnRun::Close() {
    if (m_file != nullptr) {
        if (std::fclose(m_file) != 0) m_bWriteFailed = true;
        // The run ended: its mark goes, unless a result it told is not on the disk.
        std::error_code ec;
        if (!m_bWriteFailed) std::filesystem::remove(m_strMarkPath, ec);
    }
    m_file = nullptr;
    m_nInFlight = -1;
    m_nMarked = -1;
    return m_nAnswers;
}

// ---- the helper's run ----

void COfflnOrdHelperFO::SetSending(bool on) {
    gApp.m_bOfflineEdit = on ? 1 : 0;
    COTHostHelperFO::SetOfflineSending(on);
}

int COfflnOrdHelperFO::Begin(const OfflnRunKind& kind, size_t lines) {
    if (!m_pRun) m_pRun = std::make_unique<COfflnRun>();
    if (!m_pRun->Open(m_strSavedPath, kind)) return kOfflnCannotOpen;
    m_nLineCursor = static_cast<int32_t>(lines);
    if (m_nLineCursor == 0) {
        m_pRun->Close();
        return kOfflnNoLine;
    }
    m_nLastHanded = 0;
    m_nAnswers = 0;
    m_pRunOrder = std::make_unique<COrderFO>();
    return 0;
}

int COfflnOrdHelperFO::BeginSending() { return Begin(kRegularRun, m_Lines.size()); }

int COfflnOrdHelperFO::BeginSpreadSending() { return Begin(kSpreadRun, m_SpreadLines.size()); }

int COfflnOrdHelperFO::WriteLineError(int index, char* record, const OfflnRunKind& kind) {
    PutText(record, kind.error, ErrorMark(m_nErrorCode), ' ');
    return m_pRun->WriteLine(index, record) ? kOfflnRefused : kOfflnResultNotWritten;
}

int COfflnOrdHelperFO::SendOrderLine(int32_t index) {
    if (!m_pRun || !m_pRun->IsOpen() || !m_pRunOrder || index < 0 || static_cast<size_t>(index) >= m_Lines.size())
        return kOfflnNoLine;
    m_nLineCursor = index;
    // The result file gets the line as saved with its results; the checks work on a copy of their
    // own, whose cleared remarks (NUL bytes) would otherwise land in the user's text file.
    OFF_LINE_ORDER_FO current = m_Lines[static_cast<size_t>(index)];
    char* l = reinterpret_cast<char*>(&current);
    PutText(l, kRegularRun.number, "", ' ');
    PutText(l, kRegularRun.error, "", ' ');
    OFF_LINE_ORDER_FO line = current;
    auto refuse = [&] { return WriteLineError(index, l, kRegularRun); };
    ORDER_INFO order{};
    if (ValidateOrderLine(line) == 0 ||
        (OrderLineToOrderInfo(line, &order), CheckLineAgainstContract(line, order) == 0)) {
        TakeMessageKeepingCode(kIdsInvalidValues);
        return refuse();
    }
    if (m_pRunOrder->ValidateOrder(order) == 0) {
        TakeOrderRefusal(*m_pRunOrder);
        return refuse();
    }
    const bool client = order.iProClient == 2;
    const std::string account = ldbtext::Text(order.cAccountNumber);
    std::string pan;
    if (!client) {
        pan = gApp.m_strProPan;
    } else if (pan = GetAccountPan(account); pan.empty()) {
        // A client with a PAN has its entry, and the entry is offered only to a client without
        // one: the master is read once for each line, and again only after the offer.
        OfferClientMasterEntry(account);
        pan = GetAccountPan(account);
    }
    if (pan.empty()) {
        TakeMessageKeepingCode(kIdsNoPan);
        m_nErrorCode = 18237;
        return refuse();
    }
    ldbtext::SetField(order.cPan, pan.substr(0, 10));
    m_pRunOrder->CopyPan(&order);
    // On the disk before it goes: a kill after the post still shows that the line went.
    if (!m_pRun->MarkSent(index, l)) return kOfflnResultNotWritten;
    if (m_pRunOrder->SendOrder() == 0) {
        // Nothing reached the host: no result is written, and no earlier line's code is shown.
        m_pRun->Handed(-1, l);
        TakeMessageKeepingCode(kIdsNotSent);
        m_nErrorCode = 0;
        return m_pRun->WriteFailed() ? kOfflnResultNotWritten : kOfflnRefused;
    }
    m_pRun->Handed(index, l, PostedOrderKey());
    m_nLastHanded = index + 1;
    CLIENT_DETAIL& last = gApp.m_ClientDetail[kRunMarket];
    ldbtext::SetField(last.t1, account);
    ldbtext::SetField(last.t2, ldbtext::Text(order.cParticipant));
    last.c = order.iProClient;
    return kOfflnAwaitingAnswer;
}

int COfflnOrdHelperFO::EndSending() {
    m_nLineCursor = 0;
    m_nLastHanded = -1;
    const int32_t answers = m_pRun ? m_pRun->Close() : 0;
    m_pRunOrder.reset();
    PostOfflineDelayRequest(false, answers);
    m_nAnswers = -1;
    return 0;
}

void COfflnOrdHelperFO::TakeMessageKeepingCode(int32_t messageId) {
    m_nMessageId = messageId;
    const char* text = resources::FindString(static_cast<UINT>(messageId));
    m_strMessage = text != nullptr ? text : "";
}

int COfflnOrdHelperFO::SendSpreadLine(int32_t index) {
    if (!m_pRun || !m_pRun->IsOpen() || !m_pRunOrder || index < 0 ||
        static_cast<size_t>(index) >= m_SpreadLines.size())
        return kOfflnNoLine;
    m_nLineCursor = index;
    SPD_OFF_LINE_ORDER current = m_SpreadLines[static_cast<size_t>(index)];
    char* l = reinterpret_cast<char*>(&current);
    PutText(l, kSpreadRun.number, "", ' ');
    // Marked when the file was loaded: skipped, its mark already in the file.
    if (std::string(l + kSpreadRun.error.offset, static_cast<size_t>(kSpreadRun.error.width)) != std::string(12, ' ')) {
        m_nErrorCode = 0;
        return kOfflnRefused;
    }
    auto refuse = [&] { return WriteLineError(index, l, kSpreadRun); };
    SPD_ORDER_INFO order{};
    SpreadLineToOrderRecord(current, &order);
    if (m_pRunOrder->ValidateMultiLegAtLeg1(&order) != 0 || m_pRunOrder->ValidateMultiLegAtLeg2(&order) != 0) {
        TakeOrderRefusal(*m_pRunOrder);
        return refuse();
    }
    LdbSpreadContractList combinations;
    const MULTILEG_WINDOW_LEG& leg1 = order.Legs[0];
    const MULTILEG_WINDOW_LEG& leg2 = order.Legs[1];
    if (gApp.m_pDB != nullptr &&
        gApp.m_pDB->GetSpreadCombinations(leg1.cInstrumentName, leg1.cSymbol, leg2.cSymbol, leg1.lExpiryDate,
                                          leg2.lExpiryDate, combinations) == 0 &&
        !combinations.empty()) {
        const double priceDiff = std::atof(ldbtext::Text(leg1.cPrice).c_str());
        if (const int id = m_pRunOrder->CheckSpreadPriceDiffRange(combinations.front().get(), priceDiff, order.lIocMark)) {
            TakeMessage(id);
            return refuse();
        }
    }
    // A client barred since the file was loaded is barred at the send too.
    if (order.lClientMark != 0 && gApp.m_bDebarredClients != 0)
        if (const int32_t id = DebarredRefusal(order, kRunMarket)) {
            TakeMessage(id);
            return refuse();
        }
    const std::string account = ldbtext::Text(order.cAccount);
    const std::string pan = order.lClientMark != 0 ? GetAccountPan(account) : gApp.m_strProPan;
    if (pan.empty()) {
        TakeMessageKeepingCode(kIdsNoPan);
        m_nErrorCode = 18237;
        return refuse();
    }
    ldbtext::SetField(order.cPan, pan.substr(0, 10));
    if (!m_pRun->MarkSent(index, l)) return kOfflnResultNotWritten;
    const int sent = m_pRunOrder->ValidateAndSendMultiLegOrder(&order);
    if (sent != 0) {
        m_pRun->Handed(-1, l);
        if (m_pRun->WriteFailed()) return kOfflnResultNotWritten;
        if (sent != kPostFailed) {
            // Refused by the spread order's own checks: marked like every other refusal.
            TakeOrderRefusal(*m_pRunOrder);
            return refuse();
        }
        TakeMessageKeepingCode(kIdsNotSent);
        m_nErrorCode = 0;
        return kOfflnRefused;
    }
    m_pRun->Handed(index, l, PostedOrderKey());
    m_nLastHanded = index + 1;
    return kOfflnAwaitingAnswer;
}
