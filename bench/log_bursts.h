// What the benchmarks of the order log and the trade log share: market 1's session of a dealer
// with its databases where the terminal keeps them, opened on this thread and on the message
// server's; the message server's thread handler on its own thread with two counting message
// windows; and bursts of the test host's frames, each checked as the channel checks it and routed
// by the channel's routing as in the terminal, to the handler's thread and to the windows of this,
// the interface thread. A burst ends when the message windows have every text of it and this
// thread's queue has been run, so a log shown here has taken its copies.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/dispatch_frames.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/tcpvalidator.h"
#include "net/zplusthread.h"
#include "orders/othosthelperfo.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/config.h"
#include "session/windowtypes.h"
#include "tests/common/counting_pane.h"

namespace bench {

// The interactive channel's routing, without a transport: market 1's session is under way.
class CBurstChannel : public CNetworkWindow {
public:
    CBurstChannel() : CNetworkWindow(1) { m_bQueueBypass = 1; }
    void Route(uint8_t* msg, size_t length) { RouteToWindows(msg, static_cast<WORD>(length), 0x0101, 1); }
};

class DealerBurstRig {
public:
    // The session of `dealer` (member "M0001") after its download, and its databases. Ok() tells.
    DealerBurstRig(int& argc, char** argv, int32_t dealer) : m_app(PrepareArgs(argc, argv), argv), m_dealer(dealer) {
        platform::SetCurrentThreadIndex(0);
        platform::AttachMessageQueue();
        StartInterfaceSession();
        gApp.m_nMarket = 1;
        gApp.m_MarketSession[1].m_nUserId = dealer;
        gApp.m_MarketSession[1].m_strMember = "M0001";
        gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
            s.strBrokerId = "M0001";
            s.nBranchNumber = 1;
        });
        gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        const std::filesystem::path root = CUtility::ToLocalPath("C:\\RIZIDOZA-KWL");
        std::filesystem::create_directories(root);
        ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
        ldb::CreateDatabaseFiles(root / ("User" + std::to_string(dealer)), "User" + std::to_string(dealer));
        TFS_PARAMS params{};
        d_tfsinitEx(root.c_str(), &params, &m_tfs, 0);
        gApp.m_pDB = &m_db;
        CAppSession::InstallThreadDatabaseCommands();
        COTHostHelperFO::Install();
        CMsgServerTH::InstallFactory();
        m_server = std::make_unique<CZPlusThread>(3);
        m_ok = m_home.Ok() && m_server->Start() && gApp.OpenCommonDatabaseAllThreads(1) != 0 &&
               gApp.OpenIndividualDatabaseAllThreads(1) != 0;
    }

    ~DealerBurstRig() {
        if (m_logType != 0) gApp.UnregisterWindow(m_logType, m_log.get());
        m_log.reset();
        if (m_frame) m_frame->DestroyWindow();
        m_frame.reset();
        m_server->Stop();
        for (std::unique_ptr<CCountingPane>& pane : m_panes)
            if (pane) gApp.UnregisterWindow(WT_MESSAGE_WINDOW, pane.get());
        if (m_messageServer) gApp.UnregisterWindow(WT_MESSAGE_SERVER, m_messageServer.get());
        platform::PumpMessages();
        for (std::unique_ptr<CCountingPane>& pane : m_panes) pane.reset();
        m_messageServer.reset();
        m_server.reset();
        DeleteOTHostHelperFO();
        CloseDatabases(m_db, m_tfs);
        DestroySession();
        platform::ClearMessageBoxHook();
    }

    DealerBurstRig(const DealerBurstRig&) = delete;
    DealerBurstRig& operator=(const DealerBurstRig&) = delete;

    bool Ok() const { return m_ok; }
    CRDMDB& Db() { return m_db; }
    const HostFrames& Frames() const { return m_frames; }

    // The message server, its two windows and its thread's handler, and a log of window type
    // `type` shown in a frame of its own titled `title`; a burst: the dealer's `orders`
    // confirmations (2073) and trades (2222) alternating, or the trades alone. nullptr when the
    // host made no frames or the handler or the log was not made.
    template <class Log>
    Log* StartWithLog(int orders, bool tradesOnly, const char* title, int type) {
        if (!StartHandler(orders, tradesOnly)) return nullptr;
        m_frame = std::make_unique<CWidgetWnd>();
        m_frame->Create(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 260}, nullptr, 0);
        auto* log = new Log();
        m_log.reset(log);
        if (!log->CreateView(m_frame.get(), 0x50800000, RECT{0, 0, 800, 240})) return nullptr;
        m_logType = type;
        gApp.RegisterWindow(type, log);
        return log;
    }

    // The same bursts with the log taken out of the routing for the run.
    void RunBurstsWithNoLog(benchmark::State& state) {
        gApp.UnregisterWindow(m_logType, m_log.get());
        RunBursts(state);
        gApp.RegisterWindow(m_logType, m_log.get());
    }

    // Routes one burst before the timed ones and counts its texts once none came for half a
    // second: what each burst must bring. 0 when a frame was refused or no text came.
    int64_t CountBurstTexts() {
        m_textsPerBurst =
            CountTexts(m_frames, [this](CTCPValidator& r, CBurstChannel& c) { return RouteBurst(r, c, ++m_bursts); });
        return m_textsPerBurst;
    }

    // The host's modifications of `count` orders numbered from `first` on, one burst of
    // `burst` of them at a time, each burst the next orders (after the last, the first again);
    // the texts of one burst, as CountBurstTexts.
    int64_t StartModifications(int burst, double first, int count) {
        BuildModificationFrames(m_modFrames, burst, m_dealer);
        m_modFirst = first;
        m_modCount = count;
        if (m_modFrames.frames.empty()) return 0;
        m_modTextsPerBurst =
            CountTexts(m_modFrames, [this](CTCPValidator& r, CBurstChannel& c) { return RouteModifications(r, c); });
        return m_modTextsPerBurst;
    }

    // Timed bursts of modifications, with the log or taken out of the routing for the run.
    void RunModificationBursts(benchmark::State& state, bool shown) {
        if (!shown) gApp.UnregisterWindow(m_logType, m_log.get());
        CBurstChannel channel;
        CTCPValidator receiver = FrameReceiver(m_modFrames);
        int64_t messages = 0;
        for (auto _ : state) {
            if (!RouteModifications(receiver, channel)) {
                state.SkipWithError("a frame was refused");
                break;
            }
            if (!WaitForBurst(m_modTextsPerBurst)) {
                state.SkipWithError("the burst's texts did not all arrive");
                break;
            }
            messages += static_cast<int64_t>(m_modFrames.frames.size());
        }
        if (!shown) gApp.RegisterWindow(m_logType, m_log.get());
        state.SetItemsProcessed(messages);
    }

private:
    template <class Route>
    int64_t CountTexts(HostFrames& frames, Route route) {
        platform::PumpMessages();
        const int64_t before = PaneTexts();
        int64_t perBurst = 0;
        CBurstChannel channel;
        CTCPValidator receiver = FrameReceiver(frames);
        if (route(receiver, channel)) {
            int64_t seen = -1;
            while (seen != PaneTexts()) {
                seen = PaneTexts();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                while (std::chrono::steady_clock::now() < until) platform::PumpMessages();
            }
            perBurst = PaneTexts() - before;
        }
        m_expected = PaneTexts();
        return perBurst;
    }

public:
    // The timed bursts: the handler's thread takes each, this one the windows' copies.
    void RunBursts(benchmark::State& state) {
        CBurstChannel channel;
        CTCPValidator receiver = FrameReceiver(m_frames);
        int64_t messages = 0;
        for (auto _ : state) {
            if (!RouteBurst(receiver, channel, ++m_bursts)) {
                state.SkipWithError("a frame was refused");
                return;
            }
            if (!WaitForBurst(m_textsPerBurst)) {
                state.SkipWithError("the burst's texts did not all arrive");
                return;
            }
            messages += static_cast<int64_t>(m_frames.frames.size());
        }
        state.SetItemsProcessed(messages);
    }

    // Rounds of `each` bursts, with the log and without it in turns, so that a shared machine's
    // swings fall on both alike: per round the time with the log over the time without it.
    // Empty when a burst failed.
    std::vector<double> AlternatingRatios(int rounds, int each) {
        CBurstChannel channel;
        CTCPValidator receiver = FrameReceiver(m_frames);
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            double seconds[2] = {};
            for (int shown = 0; shown < 2; ++shown) {
                if (shown == 0) gApp.UnregisterWindow(m_logType, m_log.get());
                const auto start = std::chrono::steady_clock::now();
                bool ok = true;
                for (int burst = 0; burst < each && ok; ++burst)
                    ok = RouteBurst(receiver, channel, ++m_bursts) && WaitForBurst(m_textsPerBurst);
                seconds[shown] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (shown == 0) gApp.RegisterWindow(m_logType, m_log.get());
                if (!ok) return {};
            }
            if (seconds[0] > 0) ratios.push_back(seconds[1] / seconds[0]);
        }
        return ratios;
    }

private:
    bool StartHandler(int orders, bool tradesOnly) {
        m_orders = orders;
        BuildDealerFrames(m_frames, orders, m_dealer, tradesOnly);
        m_messageServer = std::make_unique<CMessageServer>();
        m_messageServer->CreateHidden("message server");
        gApp.RegisterWindow(WT_MESSAGE_SERVER, m_messageServer.get());
        for (std::unique_ptr<CCountingPane>& pane : m_panes) {
            pane = std::make_unique<CCountingPane>();
            pane->CreateHidden("message window");
            gApp.RegisterWindow(WT_MESSAGE_WINDOW, pane.get());
        }
        COTHostHelperFO::Get()->SetRowStore(std::make_unique<CNoRowStore>());
        ::SendMessage(m_server->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        return !m_frames.frames.empty() && gApp.GetWindow(WT_MESSAGE_SERVER_THREAD_HANDLER, 0) != nullptr;
    }

    static int& PrepareArgs(int& argc, char**) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return argc;
    }

    int64_t PaneTexts() const { return m_panes[0] ? m_panes[0]->texts + m_panes[1]->texts : 0; }

    // A receiver of the host's frames that expects the sender's next number.
    static CTCPValidator FrameReceiver(const HostFrames& frames) {
        CTCPValidator receiver;
        while (receiver.ReceiveCounter() != frames.sender.SendCounter())
            receiver.ValidateSequenceNumber(receiver.ReceiveCounter() + 1);
        return receiver;
    }

    // One burst: each frame checked as the channel checks it and its message routed, renumbered
    // so that nothing of it was heard before. false for a frame the channel would refuse.
    bool RouteBurst(CTCPValidator& receiver, CBurstChannel& channel, int64_t burst) {
        int64_t index = 0;
        for (std::vector<uint8_t>& frame : m_frames.frames) {
            m_frames.sender.GenerateSequenceNumber(frame.data());
            const uint32_t sequence = ReadBE32(frame.data() + 2);
            const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
            if (!receiver.ValidateSequenceNumber(sequence) ||
                !receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6))
                return false;
            uint8_t message[kHostMessageBuffer] = {};
            std::memcpy(message, frame.data() + kFramePrefixLength, static_cast<size_t>(body));
            CUtility::SwapHeader(message);
            RenumberDealerMessage(message, burst, index, m_orders);
            channel.Route(message, static_cast<size_t>(body));
        }
        return true;
    }

    // One burst of modifications, checked as RouteBurst checks its frames, each given the number
    // of the next order in turn.
    bool RouteModifications(CTCPValidator& receiver, CBurstChannel& channel) {
        for (std::vector<uint8_t>& frame : m_modFrames.frames) {
            m_modFrames.sender.GenerateSequenceNumber(frame.data());
            const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
            if (!receiver.ValidateSequenceNumber(ReadBE32(frame.data() + 2)) ||
                !receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6))
                return false;
            uint8_t message[kHostMessageBuffer] = {};
            std::memcpy(message, frame.data() + kFramePrefixLength, static_cast<size_t>(body));
            CUtility::SwapHeader(message);
            RenumberModification(message, m_modFirst, m_modNext);
            m_modNext = (m_modNext + 1) % m_modCount;
            channel.Route(message, static_cast<size_t>(body));
        }
        return true;
    }

    // Runs this thread's queue until the message windows have the burst's texts (the handler's
    // thread has dispatched it all), then once more for the windows' copies.
    bool WaitForBurst(int64_t texts) {
        m_expected += texts;
        const auto start = std::chrono::steady_clock::now();
        while (PaneTexts() < m_expected) {
            platform::PumpMessages();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
            std::this_thread::yield();
        }
        platform::PumpMessages();
        return true;
    }

    QApplication m_app;
    TempHome m_home;
    int32_t m_dealer;
    CRDMDB m_db;
    TFS_HANDLE m_tfs = nullptr;
    std::unique_ptr<CZPlusThread> m_server;
    bool m_ok = false;
    HostFrames m_frames;
    int m_orders = 0;
    std::unique_ptr<CMessageServer> m_messageServer;
    std::unique_ptr<CCountingPane> m_panes[2];
    std::unique_ptr<CWidgetWnd> m_frame;
    std::unique_ptr<CWnd, platform::WindowDeleter> m_log;
    int m_logType = 0;
    int64_t m_bursts = 0;
    int64_t m_textsPerBurst = 0;
    int64_t m_expected = 0;
    HostFrames m_modFrames;
    double m_modFirst = 0;
    int m_modCount = 1;
    int64_t m_modNext = 0;
    int64_t m_modTextsPerBurst = 0;
};

}  // namespace bench
