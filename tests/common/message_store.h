// The local database's message store as the message path uses it, kept in memory: the records
// stored, the databases opened per thread slot (one slot can be made to fail), the last stored
// sequence of a stream, and the last lines of each pane, split by the message server's online
// filter as the real store splits them (every line accepted while no server filter exists).
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ldb/rdmdb.h"
#include "net/message.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

class CMessageStoreDb : public CRDMDB {
public:
    int OpenDatabase(const char*, const char*, int, const char*, const char*, const char*, const char*, int16_t,
                     DB_CONTEXT*) override {
        const int slot = gApp.GetThreadIndex(GetCurrentThreadId());
        std::lock_guard<std::mutex> g(lock);
        openSlots.push_back(slot);
        return slot == failOpenSlot ? -2 : 0;
    }
    int CloseDatabase(int16_t, DB_CONTEXT*) override { return 0; }
    int AddMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market) override {
        return AppendMessageRecord(rec, market, 1);
    }
    int AppendMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market, int) override {
        std::lock_guard<std::mutex> g(lock);
        MESSAGE_AREA_RECORD copy = *rec;
        copy.iMarketIndex = market;
        stored.push_back(copy);
        return 0;
    }
    // The last stored sequence of the stream, as the real store walks key 29.
    int GetLastSeqNo(uint8_t* seq, int16_t stream, int16_t) override {
        std::lock_guard<std::mutex> g(lock);
        asked.push_back(stream);
        for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
            if (it->iStream != stream) continue;
            std::memcpy(seq, it->lSequence, 8);
            break;
        }
        return 0;
    }
    int GetLastSeqNoForDwnloadReq(uint8_t*, int16_t) override { return 0; }
    int GetLastMessageSeqNo(uint8_t*, int16_t) override { return LDB_ABSENT; }
    int GetLastMessageLines(std::vector<std::string>& refused, std::vector<std::string>& accepted, int maxLines,
                            int16_t) override {
        auto* filter = dynamic_cast<IOnLineMessageFilter*>(gApp.GetWindow(WT_MESSAGE_SERVER, 0));
        std::lock_guard<std::mutex> g(lock);
        const size_t limit = static_cast<size_t>(maxLines);
        for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
            const bool ok = filter == nullptr || filter->IsCategoryEnabled(*it, it->iMarketIndex);
            std::vector<std::string>& pane = ok ? accepted : refused;
            for (int i = it->iLineCount - 1; i >= 0 && pane.size() < limit; --i) pane.push_back(LineText(&*it, i));
        }
        return 0;
    }
    std::vector<MESSAGE_AREA_RECORD> Stored() {
        std::lock_guard<std::mutex> g(lock);
        return stored;
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return stored.size();
    }
    std::vector<int> OpenSlots() {
        std::lock_guard<std::mutex> g(lock);
        return openSlots;
    }

    std::mutex lock;
    std::vector<MESSAGE_AREA_RECORD> stored;
    std::vector<int> openSlots;
    std::vector<int> asked;
    std::atomic<int> failOpenSlot{-1};
};
