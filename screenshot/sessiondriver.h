// Test equipment of scripts/screenshot, not shipped: the terminal's own start-up (shell/main.cpp,
// built a second time with ZORTCO_SESSION_DRIVER) with this driver in the dealer's place.
//   zortco-screenshot STATE FILE
// starts the test host in the process with its demo market, writes the settings of a terminal that
// talks to it into $ZORTCO_HOME, lets the terminal start as a dealer starts it, then drives it to the
// named state the way a dealer gets there (keys typed into the logon window, menu items chosen,
// messages the host sends) and writes a picture of its main window to FILE. The logon typed is
// $ZORTCO_SCREENSHOT_LOGON ("user member password"), by default the host's demo dealer.
#pragma once

#include <memory>
#include <string>

class VEVARORADEre;
namespace testhost {
class CTestHost;
class CDemoMarket;
class CChartService;
}  // namespace testhost

class CSessionDriver {
public:
    CSessionDriver(int argc, char** argv);
    ~CSessionDriver();
    CSessionDriver(const CSessionDriver&) = delete;
    CSessionDriver& operator=(const CSessionDriver&) = delete;
    // False (and said on stderr) when the arguments are wrong or the host could not start.
    bool Prepared() const { return m_bPrepared; }
    // Drives the started terminal to the state and writes its picture: the program's exit code.
    int Run(VEVARORADEre& app);

private:
    bool m_bPrepared = false;
    std::string m_state;
    std::string m_file;
    std::string m_logon;
    std::unique_ptr<testhost::CTestHost> m_host;
    std::unique_ptr<testhost::CDemoMarket> m_demo;
    // The chart data service the security graph asks, answering from the host's trades.
    std::unique_ptr<testhost::CChartService> m_charts;
};
