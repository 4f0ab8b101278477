// Shared equipment of the host-channel tests: waiting while pumping, a capturing channel window,
// a transport that only unpacks, a transport reading a local stream, and byte builders.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "net/netenvironment.h"
#include "net/networkwindow.h"
#include "net/tcpinteractive.h"
#include "net/zplusthread.h"
#include "platform/msgbox.h"
#include "platform/workerthread.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"
#include "tests/common/recording_wnd.h"

namespace nettest {

using testhost::Bytes;

// Pumps the calling thread's queue and Qt's events until pred holds or timeoutMs pass.
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        platform::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Ends a worker thread while this thread keeps answering what the worker sends to it.
inline void StopThread(platform::CWorkerThread* t) {
    if (!t) return;
    if (t->isRunning() && t->ThreadId() != 0) {
        PostThreadMessage(t->ThreadId(), WM_QUIT, 0, 0);
        WaitFor([&] { return t->isFinished(); }, 5000);
    }
    t->Stop();
}

// A worker thread with a window of its own that runs a test's function on the thread, so that a
// test reads the channel's objects where they live instead of across threads.
class CProbedThread : public CZPlusThread {
public:
    using CZPlusThread::CZPlusThread;
    ~CProbedThread() override { Stop(); }  // the probe window must outlive the thread's end

    // Runs fn on the thread and returns once it ran; false when the thread has ended.
    bool RunOnThread(const std::function<void()>& fn) {
        return m_probeHandle != nullptr && ::SendMessage(m_probeHandle, kRun, 0, reinterpret_cast<LPARAM>(&fn)) == 1;
    }

protected:
    bool InitInstance() override {
        if (!CZPlusThread::InitInstance() || !m_probe.CreateHidden("probe")) return false;
        m_probeHandle = m_probe.GetSafeHwnd();  // read by other threads; set before Start returns
        return true;
    }
    void ExitInstance() override {
        m_probe.DestroyWindow();
        CZPlusThread::ExitInstance();
    }

private:
    static constexpr UINT kRun = WM_APP + 0x3F0;
    class CProbe : public CWnd {
    public:
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg != kRun) return CWnd::WindowProc(msg, wParam, lParam);
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 1;
        }
    };
    CProbe m_probe;
    HWND m_probeHandle = nullptr;
};

// Pumps for a while (to see that nothing more arrives).
inline void Settle(int ms = 60) {
    WaitFor([] { return false; }, ms);
}

inline bool HasBox(const std::string& text) {
    for (const auto& r : platform::MessageBoxRecords())
        if (r.text == text) return true;
    return false;
}

inline int BoxCount(const std::string& text) {
    int n = 0;
    for (const auto& r : platform::MessageBoxRecords())
        if (r.text == text) ++n;
    return n;
}

// A message with a code and a marker byte in its body, header in network order; the rest of the
// body is varied so that packed groups keep a realistic size.
inline Bytes Msg(int16_t code, int16_t length, uint8_t marker = 0) {
    Bytes m = testhost::BuildHostMessage(code, length);
    for (size_t i = 41; i < m.size(); ++i) m[i] = static_cast<uint8_t>((i * 37 + 11) ^ (i >> 3));
    if (m.size() > 40) m[40] = marker;
    return m;
}

// An order request of request number `number` for 35001 ("AURIVA") at 100.00, as the order
// model hands it to the channel (header in host order).
inline Bytes OrderRequest(int32_t number, int16_t side, int32_t volume) {
    testhost::OrderSpec spec;
    spec.token = 35001;
    spec.side = side;
    spec.volume = volume;
    spec.price = 10000;
    spec.symbol = "AURIVA";
    spec.sequence = number;
    Bytes r = testhost::BuildOrderRequest(spec);
    CUtility::SwapHeader(r.data());
    return r;
}

// A channel window that keeps every message routed to it (header already in host order).
class CCaptureWindow : public CNetworkWindow {
public:
    CCaptureWindow() : CNetworkWindow(0) {}
    void RouteReceivedMessage(uint8_t* msg, int length, int streamId) override {
        int16_t len = HostField16(msg, 38);
        messages.emplace_back(msg, msg + len);
        lengths.push_back(length);
        streams.push_back(streamId);
    }
    std::vector<Bytes> messages;
    std::vector<int> lengths;
    std::vector<int> streams;
};

// A transport that only unpacks.
class CUnpackOnly : public CNetworkProtocol {
public:
    explicit CUnpackOnly(CNetworkWindow* owner) : CNetworkProtocol(owner) {}
    BOOL Initialize() override { return 1; }
    intptr_t Open() override { return 0; }
    void Close() override {}
    void OnEvent(WPARAM, LPARAM) override {}
    void SetCallParameters(const std::string&, const std::string&, const std::string&, const std::string&) override {}
};

// The interactive transport reading from one end of a local stream pair.
class CStreamTcp : public CTCPInteractive {
public:
    explicit CStreamTcp(CNetworkWindow* owner) : CTCPInteractive(owner, 1, "127.0.0.1", "1", "127.0.0.1") {}
    void Adopt(int fd) {
        m_socket = fd;
        m_bConnected = true;
    }
};

// Writes the bytes, ends the stream and lets a fresh transport read it (what it delivers
// reaches the owner).
// The first cut bytes are read on their own notification before the rest is written.
inline void ReadStream(CCaptureWindow& owner, const Bytes& stream, int receives, size_t cut = 0) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
    CStreamTcp tcp(&owner);
    tcp.Adopt(sv[0]);  // closed by the transport
    cut = std::min(cut, stream.size());
    if (cut > 0) {
        ASSERT_EQ(::write(sv[1], stream.data(), cut), static_cast<ssize_t>(cut));
        tcp.Receive();
    }
    if (stream.size() > cut) {
        ASSERT_EQ(::write(sv[1], stream.data() + cut, stream.size() - cut), static_cast<ssize_t>(stream.size() - cut));
    }
    ::shutdown(sv[1], SHUT_WR);
    for (int i = 0; i < receives; ++i) tcp.Receive();
    ::close(sv[1]);
}

// Every test starts from a fresh session, environment and message-box record.
class NetFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        GetNetEnvironment().Reset();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        platform::ClearMessageBoxRecords();
        GetNetEnvironment().Reset();
        SessionFixture::TearDown();
    }
};

}  // namespace nettest
