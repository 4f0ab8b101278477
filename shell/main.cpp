// The terminal's entry point.
#include <QApplication>

#include <clocale>
#include <string>
#include <vector>

#include "backup/dbsnapshot.h"
#include "backup/onlinebackupdlg.h"
#include "calculators/advanceoptioncalc.h"
#include "calculators/faocalc.h"
#include "calculators/modifyvolintrate.h"
#include "calculators/optionchain.h"
#include "calculators/priceyieldcalc.h"
#include "calculators/transactioncost.h"
#include "calculators/volforintrate.h"
#include "calculators/yieldcalc.h"
#include "calculators/zcycgraphdlg.h"
#include "config/colorconfig.h"
#include "config/customizegrid.h"
#include "config/saveusertheme.h"
#include "config/sysconfiguration.h"
#include "config/theme.h"
#include "controls/controlmakers.h"
#include "depth/ccilmbp.h"
#include "wire/depthrecords.h"
#include "depth/mbawnd.h"
#include "depth/mbp.h"
#include "depth/mbo.h"
#include "depth/mbocm.h"
#include "depth/mbpfo.h"
#include "depth/spdmbp.h"
#include "depth/spdmbpdetails.h"
#include "depth/tbillmbp.h"
#include "indices/foticker.h"
#include "indices/secgraph.h"
#include "indices/tickerselector.h"
#include "indices/indexdbhandler.h"
#include "inquiry/activesec.h"
#include "inquiry/assetlist.h"
#include "inquiry/assetwindow.h"
#include "inquiry/aucinquiry.h"
#include "inquiry/cominquirywnd.h"
#include "inquiry/marketmovement.h"
#include "inquiry/mktinq.h"
#include "inquiry/mktinqfo.h"
#include "inquiry/seclistsheet.h"
#include "inquiry/shortdescriptor.h"
#include "inquiry/snapquote.h"
#include "limits/clientdialogsimpl.h"
#include "limits/killswitch.h"
#include "offline/blktrdupld.h"
#include "limits/limitssheet.h"
#include "limits/usrbrlimitssheet.h"
#include "marketwatch/marketwatch.h"
#include "messages/fullmessagewindow.h"
#include "messages/messagewindow.h"
#include "messages/onlinefilter.h"
#include "messages/alertconfigdlg.h"
#include "net/msgserverth.h"
#include "offline/closeout.h"
#include "offline/closeoutofflnord.h"
#include "offline/offlnord.h"
#include "orderentry/multilegorderwindow.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiatorimpl.h"
#include "orders/orderentrydefault.h"
#include "orders/othosthelperfo.h"
#include "orderstatus/orderstatuswin.h"
#include "orderstatus/spdorderstatuswin.h"
#include "outstanding/outstandingordersinq.h"
#include "outstanding/spdoutorddetails.h"
#include "orderstatus/activityloginq.h"
#include "orderstatus/spdactivitylog.h"
#include "outstanding/outstandingvlistwnd.h"
#include "trades/prevtrades.h"
#include "trades/prevtradesvlistwnd.h"
#include "trades/previoustradesinq.h"
#include "trades/tradewindow.h"
#include "trades/giveuptrddlg.h"
#include "trades/multipletradecxl.h"
#include "trades/trdmodstatus.h"
#include "platform/crash.h"
#include "positions/explhosthelperfo.h"
#include "positions/netpossheet.h"
#include "positions/portfoliomonitor.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "printing/printhandler.h"
#include "session/appsession.h"
#include "session/portfoliostore.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "shell/crashdump.h"
#ifdef ZORTCO_SESSION_DRIVER
// Test equipment (scripts/screenshot) builds this start-up a second time with a driver in the
// dealer's place; the terminal has none.
#include "screenshot/sessiondriver.h"
#endif
#ifdef ZORTCO_PRINTED_BOXES
// Test equipment (scripted runs on a screen nobody sees) answers every box on stderr.
#include "screenshot/printedboxes.h"
#endif

// Start-up has a fixed order: the Qt application, the platform layer, the crash handler, the hooks
// and window classes, and last the application object, so that InitInstance finds the earlier
// steps done. The result is the run's own exit code, or 0 when InitInstance returns false.
int main(int argc, char** argv) {
    // No widget may be made before this object. Qt takes the options it knows out of argc and
    // argv, so the arguments collected for InitInstance further down are the ones it left.
    QApplication app(argc, argv);
    // Qt adopts the user's locale; numbers on the wire, in files and on screen stay in C form.
    std::setlocale(LC_NUMERIC, "C");
    // These calls are made on the thread that runs main, which is also the thread Qt's widgets
    // belong to, and before any window exists.
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    // Paired with StopGuiService, which has to be called on every way out from here on: the
    // driver's early return and the normal end both do so.
    platform::StartGuiService();
    platform::EnsureFolders();
#ifdef ZORTCO_SESSION_DRIVER
    // Declared before statics and theApp, so it is destroyed after them and stays valid for the
    // whole run.
    CSessionDriver driver(argc, argv);  // its host and the settings, before the terminal reads them
    // An unprepared driver ends the program before any hook is installed; the exit code 2 marks
    // that case.
    if (!driver.Prepared()) {
        platform::StopGuiService();
        return 2;
    }
#endif
#ifdef ZORTCO_PRINTED_BOXES
    InstallPrintedMessageBoxAnswers();
#endif

    // The function itself is handed over, not its result, so this line does not read the registry
    // for a folder.
    platform::InstallCrashHandler(GetCrashDumpFolder);
    // The session object, then the single-instance guard, before anything else of the terminal.
    CStartupObjects statics;
    // From here to the print handler come static calls that need no application object. A new
    // window class or dialog gets its line in this stretch, ahead of theApp, so that it is known
    // before the first window can be asked for.
    CAppSession::InstallThreadDatabaseCommands();
    CAppSession::InstallNetHooks();
    CPortfolioStore::Install();
    CMsgServerTH::InstallFactory();
    // The message server takes the order helper when it is made at logon.
    COTHostHelperFO::Install();
    CExPlHostHelperFO::Install();
    CNetPosSheet::Install();
    CSecListSheet::Install();
    CPortfolioMonitorDlg::Install();
    controls::InstallControlMakers();
    CCustomizeGrid::Install();
    CMessageWindow::Register();
    CFullMessageWindow::Register();
    CMarketWatch::Register();
    InstallDepthHooks();
    COrderWindow::Register();
    CMultiLegOrderWindow::Register();
    COutstandingVListWnd::Register();
    COutstandingOrdersInq::Register();
    CSpdOutOrdDetails::Register();
    CActivityLogInq::Register();
    CSpdActivityLog::Register();
    COrderStatusWin::Register();
    CSpdOrderStatusWin::Register();
    CPrevTradesVListWnd::Register();
    CPreviousTradesInq::Register();
    CPrevTrades::Register();
    CTradeWindow::Register();
    CTrdModStatus::Install();
    CMultipleTradeCxl::Install();
    CGiveUpTrdDlg::Install();
    CComInquiryWnd::Register();
    CAssetWindow::Register();
    CMBP::Register();
    CMBAWnd::Register();
    C91TBillMBP::Register();
    CCCILMBP::Register();
    CMBPFO::Register();
    CMBO::Register();
    CMBOCM::Register();
    CSpdMBP::Register();
    CSpdMBPDetails::Register();
    CMktInq::Register();
    CMktInqFO::Register();
    CSnapQuote::Register();
    CIndexDBHandler::Register();
    CFOTicker::Register();
    CTickerSelector::Install();
    CSecGraph::Install();
    CAucInquiry::Register();
    COTInitiatorImpl::Install();
    COrderEntryDefault::Install();
    CMarketMovement::Install();
    CActiveSec::Install();
    CShortDescriptor::Install();
    CVolForIntRate::Install();
    CModifyVolIntRate::Install();
    CAdvanceOptionCalc::Install();
    CPriceYieldCalc::Install();
    CYieldCalculator::Install();
    CTransactionCost::Install();
    CZCYCGraphDlg::Register();
    COptionChain::Register();
    CFAOCalc::Install();
    COnlineBackUp::Install();
    CDBSnapShot::Install();
    InstallClientMasterDialogs();
    CUsrBrLimitsSheet::Install();
    CLimitsSheet::Install();
    // The sheet gets a maker instead of an object: a call to it returns a new CAssetPrecision in a
    // unique_ptr, which the caller then owns.
    CLimitsSheet::SetAssetPrecisionMaker([] { return std::make_unique<CAssetPrecision>(); });
    CKillSwitch::Install();
    InstallBulkTradeUploads();
    COfflnOrd::Install();
    CCloseoutOfflnOrd::Install();
    CCloseOut::Install();
    COnLineFilter::Install();
    CAlertConfigDlg::Install();
    CTheme::Install();
    CSysConfiguration::Install();
    CColorConfig::Install();
    CPrintThrdHndlr::Install();

    // Set by the run alone, so it keeps 0 when InitInstance returns false.
    int rc = 0;
    {
        // The inner block ends theApp's life before the GUI service stops. statics is declared
        // outside it and so outlives theApp, which was built on it.
        VEVARORADEre theApp(statics);
        // The window command is bound before InitInstance, so it is already in place when the
        // first command can arrive.
        theApp.RegisterCommand(CFullMessageWindow::kWindowCommand, CFullMessageWindow::RunWindowCommand);
        // Unlike the installs above, this one needs the application object, which is why it stands
        // inside the block.
        CSaveUserTheme::Install(theApp);
        // Starts at argv + 1 to leave out the program's own name; a start without arguments gives
        // an empty vector.
        const std::vector<std::string> args(argv + 1, argv + argc);
        // Without a successful InitInstance no event loop is started, and control goes straight to
        // ExitInstance.
        if (theApp.InitInstance(args)) {
#ifdef ZORTCO_SESSION_DRIVER
            // The driver takes the place of the plain event loop, and its result becomes the exit
            // code.
            rc = driver.Run(theApp);
#else
            // Blocks until the application quits; the value passed to quit or exit comes back
            // here.
            rc = app.exec();
#endif
        }
        // Called after a failed InitInstance too, so it cannot take a completed start for granted.
        theApp.ExitInstance();
    }
    // Comes after the block, once theApp has been destroyed, so the service is still there during
    // its clean-up.
    platform::StopGuiService();
    return rc;
}
