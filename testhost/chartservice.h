// The chart data service beside the test host: a second peer on loopback that the security graph
// connects to. It reads 58-byte chart requests and answers with 1024-byte blocks: intraday points
// (kind 7, by token) from the trades the host has sent today, with the book of their moment; daily
// bars (kind 6, by the contract descriptor) generated once per contract from its base price for
// the earlier days, today's from today's trades. A contract it does not know gets status 2.
// Tests script faults: any bytes, pauses between them and a close, in place of the next answer.
// Runs its own thread; every call is safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testhost/hostmarket.h"
#include "testhost/testhost.h"

namespace testhost {

// One step of a scripted answer: wait pauseMs, then write the bytes; close ends the connection.
struct ChartScriptStep {
    Bytes bytes;
    int pauseMs = 0;
    bool close = false;
};

// A reply block: kind at 0, count at 6, status at 11, the records from 58 (cut to the block).
Bytes BuildChartBlock(int16_t kind, int16_t count, uint8_t status, const Bytes& records);
// One intraday record (32 bytes) and one daily record (28 bytes), little-endian.
Bytes ChartDayRecord(int32_t time, int32_t price, int32_t volume, int32_t bid, int32_t ask, int32_t openInterest,
                     int32_t bidQty, int32_t askQty);
Bytes ChartHistRecord(int32_t open, int32_t close, int32_t high, int32_t low, int32_t time, int32_t volume,
                      int32_t openInterest);

class CChartService {
public:
    // host: whose trades the intraday answers carry; market: the contracts it knows.
    CChartService(const CTestHost& host, HostMarket market);
    ~CChartService();
    CChartService(const CChartService&) = delete;
    CChartService& operator=(const CChartService&) = delete;

    // Listens on host:port (0: an ephemeral port); false with Error() set.
    bool Start(const std::string& host, uint16_t port);
    void Stop();
    uint16_t Port() const { return m_port; }
    const std::string& Error() const { return m_error; }

    // Every request read, as its 58 bytes, in order.
    std::vector<Bytes> Requests() const;
    // Connections accepted so far.
    int Connections() const { return m_connections.load(); }
    // The next request is answered with these steps instead of the market's data.
    void ScriptNextAnswer(std::vector<ChartScriptStep> steps);
    // Closes every open connection (the service going away between requests).
    void CloseConnections();

    // The blocks the service would answer the request with (tests compare the terminal's records).
    std::vector<Bytes> AnswerOf(const Bytes& request) const;
    // The descriptor the service knows a contract by.
    static std::string DescriptorOf(const ContractLine& contract);

private:
    void Run();
    void Answer(int fd, const Bytes& request);
    std::vector<Bytes> DayAnswer(int32_t token) const;
    std::vector<Bytes> HistoricalAnswer(const std::string& descriptor) const;

    const CTestHost& m_host;
    const HostMarket m_market;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closeAll{false};
    std::atomic<int> m_connections{0};
    int m_listen = -1;
    uint16_t m_port = 0;
    std::string m_error;
    mutable std::mutex m_lock;
    std::vector<Bytes> m_requests;
    std::deque<std::vector<ChartScriptStep>> m_scripts;
};

}  // namespace testhost
