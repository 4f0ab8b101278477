/*
 * Sets up a test host, its demo market and a chart service in this process, then takes a picture
 * of the running terminal in one named state. The constructor sets m_bPrepared only as its last
 * step, so each early return leaves it false. Run relies on that preparation and uses m_demo,
 * m_host and the state name without testing them again. It starts the demo, lets the state's take
 * function drive the terminal, stops the demo and saves the picture.
 */
#include "screenshot/sessiondriver.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "screenshot/states.h"
#include "winbase/app.h"
#include "shell/zortmain.h"
#include "testhost/chartservice.h"
#include "testhost/demomarket.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/terminalsettings.h"
#include "testhost/testhost.h"

namespace {

constexpr int kDemoTickMs = 500;

void ListStates() {
    std::fprintf(stderr, "usage: zortco-screenshot STATE FILE, STATE one of:\n");
    for (const ShotState& s : ShotStates()) std::fprintf(stderr, "  %-9s %s\n", s.name, s.what);
}

}  // namespace

CSessionDriver::CSessionDriver(int argc, char** argv) {
    // Run dereferences FindShotState(m_state) unchecked and relies on this lookup having
    // succeeded.
    if (argc != 3 || FindShotState(argv[1]) == nullptr) {
        ListStates();
        return;
    }
    m_state = argv[1];
    m_file = argv[2];
    // An empty variable counts as unset and falls back to the demo dealer; without one, m_logon
    // stays empty.
    if (const char* logon = std::getenv("ZORTCO_SCREENSHOT_LOGON"); logon != nullptr && *logon != '\0') {
        m_logon = logon;
    } else if (const testhost::LogonUserSeed* dealer = testhost::DemoDealer()) {
        m_logon = std::to_string(dealer->userId) + " " + dealer->memberId + " " + dealer->password;
    }
    testhost::HostOptions options;
    options.broadcastPort = testhost::FreeUdpPort();
    options.answerRefresh = true;
    options.xot = true;  // the report connection's X.25 circuit
    m_host = std::make_unique<testhost::CTestHost>();
    if (options.broadcastPort == 0 || !m_host->Start(options)) {
        std::fprintf(stderr, "screenshot: the test host did not start: %s\n", m_host->Error().c_str());
        return;
    }
    // The market as `scripts/run` shows it: the demo quotes it from its books.
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    m_host->SetMarket(market);
    m_demo = std::make_unique<testhost::CDemoMarket>(market);
    m_charts = std::make_unique<testhost::CChartService>(*m_host, market);
    if (!m_charts->Start("127.0.0.1", 0)) {
        std::fprintf(stderr, "screenshot: the chart data service did not start: %s\n", m_charts->Error().c_str());
        return;
    }
    const std::string xotServer = options.xotHost + ":" + std::to_string(m_host->XotPort());
    // Written only after both services have started: the chart service was asked for port 0, any
    // free one, so its real port is known only now.
    if (!testhost::WriteTerminalSettings(options.listenHost, m_host->Port(), options.broadcastHost,
                                         options.broadcastPort, xotServer, options.xotInteractiveAddress,
                                         options.xotBroadcastAddress, m_charts->Port()) ||
        !testhost::WriteTerminalDatabases()) {
        std::fprintf(stderr, "screenshot: cannot write the terminal's settings into $ZORTCO_HOME\n");
        return;
    }
    m_bPrepared = true;
}

CSessionDriver::~CSessionDriver() {
    // The demo and the chart service work on the host, so they go before it stops. m_host is null
    // when the arguments were rejected.
    m_demo.reset();
    m_charts.reset();
    if (m_host) m_host->Stop();
}

int CSessionDriver::Run(VEVARORADEre& app) {
    CZORTMain* main = app.GetMainFrame();
    if (main == nullptr || main->MainWindow() == nullptr) return 1;
    // The market is open and trading before the dealer comes.
    m_demo->Start(*m_host, kDemoTickMs);
    ShotContext context{main, m_host.get(), m_logon};
    const std::optional<QPixmap> picture = FindShotState(m_state)->take(context);
    // Stopped before the result is checked, so a failed state ends the feed too.
    m_demo->Stop();
    if (!picture) return 1;
    if (picture->isNull() || !picture->save(QString::fromStdString(m_file), "PNG")) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", m_file.c_str());
        return 1;
    }
    std::printf("screenshot: %s\n", m_file.c_str());
    return 0;
}
