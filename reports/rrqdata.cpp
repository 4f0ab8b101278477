/*
 * Reads, edits and writes request records as plain bytes, with a layout table telling where each
 * market's fields lie. The free functions work on any record buffer, and one of them stamps a
 * finished report's time straight into a file on disk. The class keeps one market's record in
 * memory: loading fills the buffer from the user's file and overlays the shared times, lookups and
 * copy changes touch the buffer alone, and saving writes it back. A load has to succeed before the
 * entries mean anything.
 */
#include "reports/rrqdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/utility.h"
#include "reports/reportfolder.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

// Each record has room for 30 entries, though the layouts use 8 and 5; the default record leaves
// the rest zero.
constexpr int kEntrySlots = 30;

// The entries follow the 4 header bytes. Derivatives slot 7 starts at 4 + 7 * 72 = 508, and its
// time lies at 508 + 64 = 572. The slot is not checked here, so callers must keep it in range.
uint8_t* Entry(const RRQ_LAYOUT& layout, uint8_t* record, int slot) { return record + 4 + slot * layout.entrySize; }
const uint8_t* Entry(const RRQ_LAYOUT& layout, const uint8_t* record, int slot) {
    return record + 4 + slot * layout.entrySize;
}

// A file shorter than size fails, and out may then be partly overwritten; of a longer file the
// first size bytes are taken.
bool ReadWhole(const std::string& path, uint8_t* out, int size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.read(reinterpret_cast<char*>(out), size);
    return in.gcount() == size;
}

bool WriteWhole(const std::string& path, const uint8_t* data, int size, bool create) {
    if (!create && !fs::exists(path)) return false;
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    // The error is not looked at, because opening the file fails next if the folder could not be
    // made.
    if (create) fs::create_directories(parent, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data), size);
    // Closing flushes the last bytes, so a full disk shows up in the test that follows.
    out.close();
    return !out.fail();
}

}  // namespace

const RRQ_LAYOUT& FORequestLayout() {
    // The name ids stand in slot order, not in numeric order, since GetEntry finds a name by entry
    // number - 1. The object is static, so the reference kept in CRRQData stays valid.
    static const RRQ_LAYOUT layout{8, 72, 42, 64, 2164, 2588, {3, 6, 7}, {61938, 61939, 61940, 61941, 61943, 61944, 61942, 65350}};
    return layout;
}

const RRQ_LAYOUT& CMRequestLayout() {
    static const RRQ_LAYOUT layout{5, 52, 23, 44, 1564, 1908, {3, 4}, {61938, 61939, 61940, 61941, 61942}};
    return layout;
}

// Ties the slot count and entry sizes to the record sizes: 4 + 30 * 72 = 2164 and 4 + 30 * 52 =
// 1564.
static_assert(4 + kEntrySlots * 72 == 2164 && 4 + kEntrySlots * 52 == 1564);

void InitRequestRecord(const RRQ_LAYOUT& layout, uint8_t* record) {
    std::memset(record, 0, static_cast<size_t>(layout.recordSize));
    for (int slot = 0; slot < layout.entryCount; ++slot) {
        uint8_t* e = Entry(layout, record, slot);
        const char* name = resources::FindString(layout.nameIds[static_cast<size_t>(slot)]);
        // A name of 12 characters or more fills the field without a terminator; a shorter one is
        // followed by zeros from the memset.
        if (name != nullptr) std::memcpy(e + layout.nameOffset, name, std::min<size_t>(std::strlen(name), kRrqNameWidth));
        e[kRrqNumberOffset] = static_cast<uint8_t>(slot + 1);
        e[kRrqCopiesOffset] = '1';
        const int32_t one = 1;
        // The constant takes the last four bytes of the entry, right after the time: bytes 68 to
        // 71 of 72, or 48 to 51 of 52.
        std::memcpy(e + layout.timeOffset + 4, &one, 4);
    }
    const int16_t count = static_cast<int16_t>(layout.entryCount);
    std::memcpy(record, &count, 2);
}

int32_t GetRequestTime(const RRQ_LAYOUT& layout, const uint8_t* record, int slot) {
    int32_t time = 0;
    std::memcpy(&time, Entry(layout, record, slot) + layout.timeOffset, 4);
    return time;
}

void SetRequestTime(const RRQ_LAYOUT& layout, uint8_t* record, int slot, int32_t time) {
    std::memcpy(Entry(layout, record, slot) + layout.timeOffset, &time, 4);
}

bool RecordReportTime(const RRQ_LAYOUT& layout, const std::string& requestPath, int slot, int32_t time) {
    if (requestPath.empty() || slot < 0 || slot >= layout.entryCount) return false;
    std::vector<uint8_t> record(static_cast<size_t>(layout.recordSize));
    // A short read may leave part of the old file in the buffer; the default record clears it all
    // before the time is set.
    if (!ReadWhole(requestPath, record.data(), layout.recordSize)) InitRequestRecord(layout, record.data());
    SetRequestTime(layout, record.data(), slot, time);
    // The work file lies in the same folder, so the rename stays on one volume and replaces the
    // old file in one step.
    const std::string work = (fs::path(requestPath).parent_path() / "temp.rrq").string();
    if (!WriteWhole(work, record.data(), layout.recordSize, true)) return false;
    std::error_code ec;
    fs::rename(work, requestPath, ec);
    if (!ec) return true;
    fs::remove(work, ec);
    return false;
}

CRRQData::CRRQData(int16_t market, const RRQ_LAYOUT& layout)
    : m_nMarket(market), m_Layout(layout), m_Buffer(static_cast<size_t>(layout.bufferSize), 0) {}

CRRQData::~CRRQData() = default;

std::string CRRQData::BuildRequestFilePath(int market, bool shared) const {
    int32_t user = 0;
    if (!shared && market >= 0 && market <= 1) user = gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserId.Load();
    // Five digits are all the name has room for. User 123 gives "TRPT00123.RRQ"; a number outside
    // 0 to 99999 gives an empty path, on which loading and saving give up.
    if (user < 0 || user > 99999) return {};
    char name[16];
    std::snprintf(name, sizeof name, "TRPT%05d.RRQ", user);
    return ReportFolderPath(m_nMarket, name);
}

void CRRQData::InitRequestRecord() { ::InitRequestRecord(m_Layout, m_Buffer.data()); }

void CRRQData::LoadRequestFile() {
    // Cleared first, so each early return below leaves the data marked as not loaded and the
    // dialog will not save it.
    m_bLoaded = 0;
    const std::string user = BuildUserRequestFilePath(m_nMarket);
    if (user.empty()) return;
    std::error_code ec;
    if (!fs::exists(user, ec)) {
        InitRequestRecord();
        if (!WriteWhole(user, m_Buffer.data(), m_Layout.recordSize, true)) return;
    } else if (!ReadWhole(user, m_Buffer.data(), m_Layout.recordSize)) {
        return;
    }
    m_bLoaded = 1;
    std::vector<uint8_t> shared(static_cast<size_t>(m_Layout.recordSize));
    const bool found = ReadWhole(BuildRequestFilePath(m_nMarket, true), shared.data(), m_Layout.recordSize);
    // The overlay changes the buffer, not the user's file, which gets these times at the next
    // save.
    for (int slot : m_Layout.sharedSlots) TakeSharedEntry(slot, found ? shared.data() : nullptr);
}

void CRRQData::TakeSharedEntry(int slot, const uint8_t* shared) {
    // Only the time: the copies are the user's own (the shared file's are always the default).
    SetRequestTime(m_Layout, m_Buffer.data(), slot, shared ? GetRequestTime(m_Layout, shared, slot) : 0);
    // Without a shared file the entry falls back to its default: no time and one copy, even if the
    // user's file held another count.
    if (!shared) Entry(m_Layout, m_Buffer.data(), slot)[kRrqCopiesOffset] = '1';
}

void CRRQData::GetEntry(ENTRY_TEXT& out, int slot) const {
    // Emptied before the slot test, so an unused slot gives blank texts instead of those of an
    // earlier call.
    out = ENTRY_TEXT{};
    if (slot < 0 || slot >= m_Layout.entryCount) return;
    const uint8_t* e = Entry(m_Layout, m_Buffer.data(), slot);
    const int32_t time = GetRequestTime(m_Layout, m_Buffer.data(), slot);
    if (time > 0) {
        char date[16] = {};
        char clock[16] = {};
        CUtility::FormatDateTimeText(time, date, clock, TRUE);
        out.date = date;
        out.time = clock;
    }
    // The name is looked up by the stored number, which gives it whole instead of cut to 12
    // characters. A number outside 1 to the entry count leaves it blank.
    const int number = e[kRrqNumberOffset];
    if (number >= 1 && number <= m_Layout.entryCount) {
        if (const char* name = resources::FindString(m_Layout.nameIds[static_cast<size_t>(number - 1)])) out.name = name;
    }
    const char copies = static_cast<char>(e[kRrqCopiesOffset]);
    // A byte that is no digit reads as '1', so the subtraction below always gives 0 to 9.
    out.copies = std::string(1, copies >= '0' && copies <= '9' ? copies : '1');
    out.nCopies = static_cast<int16_t>(out.copies[0] - '0');
}

void CRRQData::SaveRequestFile() {
    const std::string user = BuildUserRequestFilePath(m_nMarket);
    if (user.empty()) return;
    // Names, numbers and the constant as the default has them; copies and times as the user left them.
    std::vector<uint8_t> fresh(static_cast<size_t>(m_Layout.recordSize));
    ::InitRequestRecord(m_Layout, fresh.data());
    for (int slot = 0; slot < m_Layout.entryCount; ++slot) {
        uint8_t* e = Entry(m_Layout, m_Buffer.data(), slot);
        uint8_t* f = Entry(m_Layout, fresh.data(), slot);
        std::memcpy(e + m_Layout.nameOffset, f + m_Layout.nameOffset, kRrqNameWidth);
        e[kRrqNumberOffset] = f[kRrqNumberOffset];
        std::memcpy(e + m_Layout.timeOffset + 4, f + m_Layout.timeOffset + 4, 4);
    }
    // The header's count and reserved word also come from the default record.
    std::memcpy(m_Buffer.data(), fresh.data(), 4);
    // With create off, a request file deleted since the load is not brought back.
    WriteWhole(user, m_Buffer.data(), m_Layout.recordSize, false);
}

// A bad slot or digit is ignored without a sign to the caller. The change stays in memory until
// SaveRequestFile.
void CRRQData::SetCopies(int slot, char digit) {
    if (slot < 0 || slot >= m_Layout.entryCount || digit < '0' || digit > '9') return;
    Entry(m_Layout, m_Buffer.data(), slot)[kRrqCopiesOffset] = static_cast<uint8_t>(digit);
}

void CCMRRQData::TakeSharedEntry(int slot, const uint8_t* shared) {
    SetRequestTime(m_Layout, m_Buffer.data(), slot, shared ? GetRequestTime(m_Layout, shared, slot) : 0);
    if (!shared) Entry(m_Layout, m_Buffer.data(), slot)[kRrqCopiesOffset] = '1';
}

// Before a successful load this gives a wholly blank entry, where the base class would still show
// one copy.
void CCMRRQData::GetEntry(ENTRY_TEXT& out, int slot) const {
    if (!m_bLoaded) {
        out = ENTRY_TEXT{};
        return;
    }
    CRRQData::GetEntry(out, slot);
}
