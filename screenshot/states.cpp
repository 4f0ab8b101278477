#include "screenshot/states.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

#include "calculators/advanceoptioncalc.h"
#include "calculators/advanceoptioncalcinput.h"
#include "calculators/optionchain.h"
#include "calculators/priceyieldcalc.h"
#include "calculators/volforintrate.h"
#include "config/colorconfig.h"
#include "config/sysconfiguration.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "depth/mbo.h"
#include "backup/dbsnapshot.h"
#include "backup/onlinebackupdlg.h"
#include "depth/mbawnd.h"
#include "depth/mbp.h"
#include "indices/secgraph.h"
#include "indices/ticker.h"
#include "inquiry/aucinquiry.h"
#include "inquiry/cominquirywnd.h"
#include "inquiry/marketmovement.h"
#include "inquiry/mktinq.h"
#include "inquiry/seclistsheet.h"
#include "inquiry/securitylist.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "logon/logonwnd.h"
#include "reports/reportfolder.h"
#include "reports/reportstatdialog.h"
#include "limits/collaterallimit.h"
#include "limits/collateralview.h"
#include "limits/limitssheet.h"
#include "limits/ordlim.h"
#include "limits/userlimits.h"
#include "limits/usrbrlimitssheet.h"
#include "marketwatch/marketwatch.h"
#include "messages/messagewindow.h"
#include "messages/onlinefilter.h"
#include "orderentry/multilegorderwindow.h"
#include "orderentry/orderwindow.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "orderstatus/activityloginq.h"
#include "orderstatus/orderstatuswin.h"
#include "orderstatus/spdorderstatuswin.h"
#include "outstanding/outstandingordersinq.h"
#include "trades/giveuptrddlg.h"
#include "trades/previoustradesinq.h"
#include "outstanding/outstandingvlistwnd.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "printing/printselector.h"
#include "positions/portfoliomonitor.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "trades/prevtradesvlistwnd.h"
#include "trades/tradewindow.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "shell/zortmain.h"
#include "ldb/uploadldb.h"
#include "offline/closeout.h"
#include "offline/offlnord.h"
#include "offline/offlnordhelper.h"
#include "offline/offlnordlist.h"
#include "platform/commondlg.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"

namespace {

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the terminal run until done holds, up to limitMs.
bool RunUntil(const std::function<bool()>& done, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (done()) return true;
        Settle(50);
    }
    return done();
}

std::nullopt_t Fail(const char* what) {
    std::fprintf(stderr, "screenshot: %s\n", what);
    return std::nullopt;
}

QPixmap Grab(const ShotContext& s) { return s.main->MainWindow()->grab(); }

// The main window with a box laid over it where it shows (a modal box is a window of its own).
QPixmap GrabWithBox(const ShotContext& s, QWidget* box) {
    QPixmap picture = Grab(s);
    QPainter painter(&picture);
    painter.drawPixmap(s.main->MainWindow()->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->grab());
    return picture;
}

// A key as the dealer presses it, into the widget that has the focus.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    if (target == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

// The middle of a grid cell, in the grid's client widget, and a click there with a button.
QPoint CellMiddle(CGridCtrl* grid, int row, int column) {
    const RECT cell = grid->GetCellRect(row, column);
    return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
}

void ClickCell(CGridCtrl* grid, int row, int column, Qt::MouseButton button) {
    const QPoint at = CellMiddle(grid, row, column);
    QWidget* client = grid->ClientWidget();
    QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &press);
    QCoreApplication::sendEvent(client, &release);
    Settle(200);
}

QWidget* FocusOr(const ShotContext& s) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : s.main->MainWindow();
}

// Keys into a field of the logon window as the user types them; '\r' is Enter.
void TypeInto(CWidgetWnd* field, const std::string& keys) {
    QWidget* w = field ? field->GetSafeWidget() : nullptr;
    for (char c : keys) {
        const int key = c == '\r' ? static_cast<int>(Qt::Key_Return) : static_cast<int>(QChar(c).toUpper().unicode());
        PressKey(w, key, Qt::NoModifier, c == '\r' ? QString("\r") : QString(QChar(c)));
    }
    Settle(20);
}

// The item of the menu bar with the command id, chosen as a click chooses it: the menu opens
// (its items follow their commands' enabling), then the item is triggered when enabled.
bool ChooseMenuItem(const ShotContext& s, UINT id) {
    for (QAction* top : s.main->MainWindow()->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr) continue;
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (item->menu() || item->data().toUInt() != id) continue;
            if (!item->isEnabled()) return false;
            item->trigger();
            return true;
        }
    }
    return false;
}

// The question whether to print what comes, answered "&No" as a dealer who wants no paper does;
// false when the box is another one.
bool AnswerNoToPrinting(CDialog* dialog) {
    if (dynamic_cast<CPrintSelector*>(dialog) == nullptr) return false;
    auto* no = dialog->GetDlgItem(resources::IDC_PS_NO);
    auto* button = no ? qobject_cast<QAbstractButton*>(no->GetSafeWidget()) : nullptr;
    if (button != nullptr) button->click();
    else dialog->EndDialog(IDCANCEL);
    return true;
}

// While it lives, every print question that comes up, at any depth of modal loops (the report
// objects ask inside the download's status dialog, a bhav copy whenever its end comes), is answered
// "&No".
class PrintQuestionsAnsweredNo {
public:
    PrintQuestionsAnsweredNo() {
        m_poll.setInterval(50);
        QObject::connect(&m_poll, &QTimer::timeout, [] {
            if (auto* dialog = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget())))
                AnswerNoToPrinting(dialog);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

// Runs act while a modal box of the terminal is open, from inside its loop; false when none opened.
// A box that `answer` takes (a question on the way, as the print question before a report
// download, or a box not yet as the picture wants it) is passed over and looked at again.
bool WhileModal(const std::function<void()>& open, const std::function<void(CDialog*, QWidget*)>& act,
                const std::function<bool(CDialog*)>& answer = {}, int limitMs = 5000) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(box));
        if (dialog == nullptr || seen) return;
        if (answer && answer(dialog)) return;
        seen = true;
        poll.stop();
        act(dialog, box);
    });
    poll.start();
    open();
    RunUntil([&] { return seen && QApplication::activeModalWidget() == nullptr; }, limitMs);
    return seen;
}

// A picture of the modal box that open shows, taken once prepare has set it up (false: the box is
// not as the picture needs); the box then ends with endCode.
std::optional<QPixmap> GrabModal(const ShotContext& s, const std::function<void()>& open, int endCode,
                                 const char* failure, const std::function<bool(CDialog*)>& prepare = {},
                                 int settleMs = 300) {
    std::optional<QPixmap> picture;
    const bool opened = WhileModal(open, [&](CDialog* dialog, QWidget* box) {
        if (!prepare || prepare(dialog)) {
            Settle(settleMs);
            picture = GrabWithBox(s, box);
        }
        dialog->EndDialog(endCode);
    });
    if (!opened || !picture) return Fail(failure);
    return picture;
}

CMDIChildView* LogonWindow() {
    CMDIChildView* view = nullptr;
    RunUntil(
        [&] {
            view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_LOGON, 0));
            return view != nullptr && view->GetFrame() != nullptr && view->GetFrame()->IsWindowVisible();
        },
        30000);
    return view != nullptr && view->GetFrame() != nullptr && view->GetFrame()->IsWindowVisible() ? view : nullptr;
}

// The logon typed into the logon window, then Enter; true once the terminal is logged on.
bool LogOn(const ShotContext& s) {
    CMDIChildView* logon = LogonWindow();
    if (logon == nullptr) {
        Fail("the logon window did not open");
        return false;
    }
    std::istringstream words(s.logon);
    std::string user, member, password;
    words >> user >> member >> password;
    TypeInto(logon->GetControl(kLogonUserIdField), user);
    TypeInto(logon->GetControl(kLogonMemberIdField), member);
    TypeInto(logon->GetControl(kLogonPasswordField), password + "\r");
    if (!RunUntil([] { return gApp.m_bLoggedOn != 0; }, 60000)) {
        Fail("the logon did not complete");
        return false;
    }
    Settle(1500);
    return true;
}

std::optional<QPixmap> TakeFrame(ShotContext& s) {
    Settle(300);
    return Grab(s);
}

std::optional<QPixmap> TakeLogon(ShotContext& s) {
    if (LogonWindow() == nullptr) return Fail("the logon window did not open");
    Settle(800);
    return Grab(s);
}

// A report download: ids and password of the logon typed, Enter on "&Report"; the status dialog
// once the host has sent every report and ended the call.
std::optional<QPixmap> ReportDownloadPicture(ShotContext& s, const std::string& logonWords) {
    CMDIChildView* logon = LogonWindow();
    if (logon == nullptr) return Fail("the logon window did not open");
    std::istringstream words(logonWords);
    std::string user, member, password;
    words >> user >> member >> password;
    std::optional<QPixmap> picture;
    const PrintQuestionsAnsweredNo noPaper;
    const bool opened = WhileModal(
        [&] {
            TypeInto(logon->GetControl(kLogonUserIdField), user);
            TypeInto(logon->GetControl(kLogonMemberIdField), member);
            TypeInto(logon->GetControl(kLogonPasswordField), password);
            CWidgetWnd* button = logon->GetControl(kLogonReportButton);
            if (button != nullptr) PressKey(button->GetSafeWidget(), Qt::Key_Return, Qt::NoModifier, QString("\r"));
        },
        [&](CDialog* dialog, QWidget* box) {
            Settle(500);
            picture = GrabWithBox(s, box);
            dialog->OnOK();
        },
        // The print questions are not the status, nor is the status until the download has ended:
        // its reports say they finished from inside the replay, whose print question would have
        // the picture taken there, above the replay, before the bar's last steps. The download's
        // end marks the status for opening again.
        [](CDialog* dialog) {
            if (dynamic_cast<CPrintSelector*>(dialog) != nullptr) return true;
            auto* status = dynamic_cast<CReportStatDialog*>(dialog);
            return status != nullptr && (status->IsBusy() || status->NeedsOpening() == 0);
        },
        30000);
    if (!opened || !picture) return Fail("the report download did not show its status");
    return picture;
}

// The dealer's reports.
std::optional<QPixmap> TakeReportDownload(ShotContext& s) { return ReportDownloadPicture(s, s.logon); }

// A corporate manager's reports of a day with something in each: orders of dealers of two
// branches, one resting, a trade, and a spread traded with another member; all five boxes ticked.
std::optional<QPixmap> TakeReportDownloadManager(ShotContext& s) {
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    std::vector<testhost::ContractLine> futures;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument == "FUTIDX" && (futures.empty() || c.symbol == futures[0].symbol)) futures.push_back(c);
    if (futures.size() < 2) return Fail("the host's market has no two futures of one index");
    // A price on the contract's tick, steps ticks above the bottom of its band.
    auto priceOf = [](const testhost::ContractLine& c, int steps) {
        const int32_t tick = std::max(c.tickSize, 1);
        return (c.bandLow + tick - 1) / tick * tick + steps * tick;
    };
    auto order = [](const testhost::ContractLine& c, int16_t side, int32_t price, int32_t user, const char* member) {
        testhost::OrderSpec o;
        o.token = c.token;
        o.side = side;
        o.volume = c.regularLot;
        o.price = price;
        o.userId = user;
        o.brokerId = member;
        o.account = user == 41 ? "OTHER01" : "CLIENT1";
        o.instrument = c.instrument;
        o.symbol = c.symbol;
        o.expiry = c.expiry;
        o.strike = c.strike;
        o.optionType = c.optionType;
        return o;
    };
    const testhost::ContractLine& near = futures[0];
    const testhost::ContractLine& next = futures[1];
    if (s.host->PlaceOrder(order(near, 1, priceOf(near, 1), 25, "M0001")) == 0 ||
        s.host->PlaceOrder(order(next, 1, priceOf(next, 2), 26, "M0001")) == 0)
        return Fail("the host refused a resting order");
    const int32_t traded = priceOf(next, 40);
    if (s.host->PlaceOrder(order(next, 2, traded, 25, "M0001")) == 0 ||
        s.host->PlaceOrder(order(next, 1, traded, 41, "M0002")) == 0)
        return Fail("the host refused a traded order");
    const testhost::Bytes resting =
        testhost::BuildSpreadRequest(2100, {order(near, 2, 0, 41, "M0002"), order(next, 1, 0, 41, "M0002")}, 100);
    const testhost::Bytes taking =
        testhost::BuildSpreadRequest(2100, {order(near, 1, 0, 25, "M0001"), order(next, 2, 0, 25, "M0001")}, 100);
    if (s.host->PlaceSpread(resting, 41) == 0 || s.host->PlaceSpread(taking, 25) == 0)
        return Fail("the host refused a spread order");
    return ReportDownloadPicture(s, "20 M0001 Corp@020");
}

// The report reprint dialog (Ctrl+R) after the host's bhav copies of its demo day came on the
// market's stream: the statistics and the spread statistics with their copies, date and time.
std::optional<QPixmap> TakeReportReprint(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    const std::pair<testhost::BhavKind, const char*> copies[] = {{testhost::BhavKind::Statistics, "TRPT0000.A04"},
                                                                 {testhost::BhavKind::SpreadStatistics, "TRPT0000.A08"}};
    // The broadcast print question, when the dealer has stored no choice, whenever it comes.
    const PrintQuestionsAnsweredNo noPaper;
    for (const auto& copy : copies) {
        const std::string file = ReportFolderPath(1, copy.second);
        s.host->BroadcastDayBhavCopy(copy.first);
        if (!RunUntil([&] { return std::filesystem::exists(file); }, 10000))
            return Fail("the host's bhav copy was not published");
    }
    return GrabModal(
        s, [&] { PressKey(FocusOr(s), Qt::Key_R, Qt::ControlModifier); }, IDCANCEL,
        "Ctrl+R showed no report reprint dialog with both copies", [](CDialog* dialog) {
            auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(resources::IDC_RPR_LIST));
            return list != nullptr && list->GetItemCount() == 2;
        });
}

std::optional<QPixmap> TakeLoggedOn(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    return Grab(s);
}

std::optional<QPixmap> TakeAbout(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    return GrabModal(s, [&] { ChooseMenuItem(s, ID_APP_ABOUT); }, IDOK, "the about box did not open");
}

CMessageWindow* Pane(int index) { return dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, index)); }

// The second pane shows what the dealer chose in its online filter: orders and trades, chosen
// with clicks in the dialog that the pane's Filter item opens, and saved.
bool ChooseOrdersAndTradesForTheSecondPane() {
    bool saved = false;
    WhileModal([] { OpenOnlineFilter(1, nullptr); },
               [&](CDialog* dialog, QWidget*) {
                   CWidgetWnd* codes = dialog->GetDlgItem(resources::IDC_FILTER_CODES);
                   auto* list = codes ? qobject_cast<QListWidget*>(codes->GetSafeWidget()) : nullptr;
                   CWidgetWnd* save = dialog->GetDlgItem(resources::IDC_FILTER_SAVE);
                   auto* button = save ? qobject_cast<QAbstractButton*>(save->GetSafeWidget()) : nullptr;
                   if (list == nullptr || button == nullptr) {
                       dialog->EndDialog(IDCANCEL);
                       return;
                   }
                   for (const char* category : {"ORD", "TRD"}) {
                       const QList<QListWidgetItem*> items = list->findItems(category, Qt::MatchExactly);
                       if (items.isEmpty()) continue;
                       const QPoint at = list->visualItemRect(items.front()).center();
                       QMouseEvent down(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                       QMouseEvent up(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                       QCoreApplication::sendEvent(list->viewport(), &down);
                       QCoreApplication::sendEvent(list->viewport(), &up);
                   }
                   button->click();
                   saved = true;
               });
    return saved;
}

// Texts of the exchange as the host sends them on the interactive channel, one per category.
void SendExchangeTexts(testhost::CTestHost& host) {
    const std::pair<const char*, const char*> texts[] = {
        {"SYS", "Price bands of ALPHA index futures widened to 10 %"},
        {"OTH", "New strikes added for BETA index options"},
        {"EXC", "Members are requested to confirm their client codes by 17:00"},
        {"ORD", "Orders in BETA futures above 5000 contracts need a second approval"},
        {"TRD", "Trades in ALPHA options up to 10:15 are confirmed"},
    };
    const int32_t now = static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset);
    for (const auto& [category, text] : texts) {
        testhost::Bytes m = testhost::BuildGeneralMessage(category, "     ", 0, text);
        WriteBE32(m.data() + 4, static_cast<uint32_t>(now));
        host.SendHostMessage(m);
    }
}

// The tall message strip after the dealer's F10, with the host's texts in both panes.
CMDIChild* TallStripWithTexts(ShotContext& s) {
    if (!LogOn(s)) return nullptr;
    if (!ChooseOrdersAndTradesForTheSecondPane()) {
        Fail("the online filter did not open");
        return nullptr;
    }
    SendExchangeTexts(*s.host);
    if (!RunUntil([] { return Pane(0) && Pane(1) && Pane(0)->GetCount() >= 3 && Pane(1)->GetCount() >= 2; }, 20000)) {
        Fail("the host's texts did not reach the panes");
        return nullptr;
    }
    PressKey(FocusOr(s), Qt::Key_F10, Qt::NoModifier);
    Settle(800);
    CMDIChildView* pane = Pane(0);
    if (pane == nullptr || pane->GetFrame() == nullptr) {
        Fail("the message window is not there");
        return nullptr;
    }
    return pane->GetFrame();
}

std::optional<QPixmap> TakePanes(ShotContext& s) {
    if (TallStripWithTexts(s) == nullptr) return std::nullopt;
    return Grab(s);
}

// One pane shows at a time: the first is taken alone and laid above the strip showing the second.
std::optional<QPixmap> TakeMessages(ShotContext& s) {
    CMDIChild* frame = TallStripWithTexts(s);
    if (frame == nullptr) return std::nullopt;
    QWidget* strip = frame->SubWindow();
    frame->SetSelectedTab(0);
    Settle(400);
    const QPixmap first = strip->grab();
    frame->SetSelectedTab(1);
    Settle(400);
    QPixmap picture = Grab(s);
    QPainter painter(&picture);
    const QPoint at = s.main->MainWindow()->mapFromGlobal(strip->mapToGlobal(QPoint(0, 0)));
    painter.drawPixmap(at - QPoint(0, first.height() + 4), first);
    return picture;
}

// The market watch the logon opened, its frame brought to the front.
CMDIChild* MarketWatchFrame() {
    auto* watch = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    CMDIChild* frame = watch != nullptr ? watch->GetFrame() : nullptr;
    if (frame == nullptr) return nullptr;
    frame->ShowWindow(SW_SHOW);
    frame->BringWindowToTop();
    return frame;
}

std::optional<QPixmap> TakeGrid(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (MarketWatchFrame() == nullptr) return Fail("the market watch did not open");
    Settle(800);
    return Grab(s);
}

// A second watch as "New Market Watch" asks the frame for it: "MW1" and "MW2" on two tabs.
std::optional<QPixmap> TakeWatches(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    CMDIChild* frame = MarketWatchFrame();
    if (frame == nullptr) return Fail("the market watch did not open");
    if (!frame->AddPane(1)) return Fail("the second market watch could not be made");
    Settle(300);
    frame->SetSelectedTab(0);
    frame->SwitchToSelectedPane();
    Settle(800);
    return Grab(s);
}

// The first count contracts of the loaded securities whose instrument begins with kind ("FUT",
// "OPT"), in the local database's order; fewer when the host's market has fewer.
std::vector<ldb_security_info> LoadedContracts(const char* kind, size_t count = 1) {
    std::vector<ldb_security_info> all;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->ReadAllSecurityRecords(all);
    std::vector<ldb_security_info> out;
    for (const ldb_security_info& c : all)
        if (out.size() < count && std::strncmp(c.cInstrumentName, kind, std::strlen(kind)) == 0) out.push_back(c);
    return out;
}

// Puts contracts of the host's market into the watch's rows one by one from position first up to
// position shown, as the typed contract entry puts them (the add operation with the typed road's
// arguments); how many went.
int FillRows(CMarketWatch* watch, int shown, int first = 0) {
    std::vector<ldb_security_info> securities;
    gApp.m_pDB->ReadAllSecurityRecords(securities);
    int position = first;
    for (const ldb_security_info& c : securities) {
        if (c.lToken <= 1000 || position >= shown) continue;
        const MW_CONTRACT_DESC desc = CMarketWatch::DescribeContract(c);
        if (watch->AddContractToRow(desc, watch->RowAtPosition(position), 1, 0, 1, 0, 1) == 0) ++position;
    }
    return position - first;
}

// The watch filled with contracts of the host's market.
std::optional<QPixmap> TakeRows(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    CMDIChild* frame = MarketWatchFrame();
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (frame == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 14) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(800);
    return Grab(s);
}

// The common inquiry window that F6 opens over the watch's first row with "Disable Inquiry" off
// (Ctrl+P): the market by price of the row's contract, prefilled and waiting for Enter.
std::optional<QPixmap> TakeInquiry(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 6) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    if (gApp.m_bDisablePrimary != 0) PressKey(FocusOr(s), Qt::Key_P, Qt::ControlModifier);
    Settle(300);
    if (gApp.m_bDisablePrimary != 0) return Fail("Ctrl+P did not switch \"Disable Inquiry\" off");
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F6, Qt::NoModifier);
    auto* inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
    if (!RunUntil([&] { return inquiry != nullptr && inquiry->GetFrame() && inquiry->GetFrame()->IsWindowVisible(); }, 5000))
        return Fail("F6 did not open the common inquiry window");
    Settle(500);
    return Grab(s);
}

// The market by price of the watch's first row that F6 opens ("Disable Inquiry" on: at once) beside
// the watch, following the host's feed: the picture is taken once a level has changed in the window.
std::optional<QPixmap> TakeMbp(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 8) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    if (gApp.m_bDisablePrimary == 0) PressKey(FocusOr(s), Qt::Key_P, Qt::ControlModifier);
    Settle(300);
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F6, Qt::NoModifier);
    auto* mbp = dynamic_cast<CMBP*>(gApp.GetWindow(WT_MBP, 0));
    const auto shown = [&] {
        return mbp != nullptr && mbp->GetFrame() && mbp->GetFrame()->IsWindowVisible() &&
               !mbp->Grid(kMbpBuyGrid)->GetItemText(0, 2).empty() && mbp->Grid(kMbpBuyGrid)->GetItemText(0, 2) != " ";
    };
    if (!RunUntil(shown, 20000)) return Fail("F6 did not show the market by price of the first row");
    const auto moved = [&] {
        for (UINT id : {kMbpBuyGrid, kMbpSellGrid})
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    if (mbp->Grid(id)->IsItemMarked(r, c) &&
                        mbp->Grid(id)->GetItemMarkBkColor(r, c) != mbp->Grid(id)->GetMarkBkColor(0))
                        return true;
        return false;
    };
    if (!RunUntil(moved, 60000)) return Fail("the host's feed did not move the window's book");
    return Grab(s);
}

// The market by aggregate of the watch's first row that Ctrl+Shift+F6 opens: the best five prices of
// the host's busy book aggregated level by level, the picture taken once both sides show levels and the feed has added some.
std::optional<QPixmap> TakeMba(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 8) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    auto* mba = dynamic_cast<CMBAWnd*>(gApp.GetWindow(WT_MBA, 0));
    const auto filled = [&] {
        if (mba == nullptr || mba->GetFrame() == nullptr || !mba->GetFrame()->IsWindowVisible()) return false;
        const auto text = [&](UINT id, int row, int column) {
            const std::string t = mba->Grid(id)->GetItemText(row, column);
            return t.find_first_not_of(' ') != std::string::npos;
        };
        return text(kMbaBuyGrid, 0, 4) && text(kMbaSellGrid, 0, 0);
    };
    if (!RunUntil(filled, 60000))
        return Fail(("Ctrl+Shift+F6 did not show three levels a side of the first row's book" +
                     (mba != nullptr ? " (" + mba->EntryText(kMbaInstrument) + " " + mba->EntryText(kMbaSymbol) + ": " +
                                           mba->LabelText(kMbaStatusLabel) + ")"
                                     : std::string()))
                        .c_str());
    // The host's members keep adding to the book: a few more levels while the feed runs.
    RunUntil([&] { return mba->Aggregate().GetBuyRows() >= 4 && mba->Aggregate().GetSellRows() >= 4; }, 20000);
    Settle(500);
    return Grab(s);
}

// The market by order of an auction book that F5 opens: the auction's keys typed into the common
// inquiry window's header, the auction line above the orders the host holds in it.
std::optional<QPixmap> TakeMbo(ShotContext& s) {
    testhost::MarketSpec spec = testhost::DealerMarketSpec();
    spec.rateAndAuctionContracts = true;  // the auction book's contract, "KESTRA" in series "GS"
    s.host->SetMarket(testhost::BuildHostMarket(spec));
    testhost::HostAuction auction;
    auction.number = 11;
    auction.symbol = "KESTRA";
    auction.series = "GS";
    auction.initiatorQuantity = 300;
    s.host->AddAuction(auction);
    const struct {
        int16_t side;
        int32_t volume, price, user;
        uint16_t terms;
        int32_t minFill;
    } held[] = {{1, 100, 5000, 1, orderreq::kFlagAllOrNone, 0}, {1, 1000, 4950, 7, 0, 500}, {1, 200, 4900, 7, 0, 0},
                {2, 100, 5100, 7, 0, 0},  {2, 150, 5150, 7, 0, 0}, {2, 400, 5200, 7, 0, 200},
                {2, 50, 5250, 7, 0, 0},   {2, 60, 5300, 7, 0, 0}};
    for (const auto& h : held) {
        testhost::OrderSpec o;
        o.code = 2004;
        o.book = 7;
        o.token = 801;
        o.side = h.side;
        o.volume = h.volume;
        o.price = h.price;
        o.userId = h.user;
        o.brokerId = "M0002";
        o.flags = static_cast<uint16_t>(orderreq::kFlagDay | h.terms);
        o.minFill = h.minFill;
        if (s.host->PlaceOrder(o) == 0) return Fail("the host refused an auction order");
    }
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr) return Fail("the market watch did not open");
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F5, Qt::NoModifier);
    auto* inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
    if (!RunUntil([&] { return inquiry != nullptr && inquiry->GetFrame() && inquiry->GetFrame()->IsWindowVisible(); }, 5000))
        return Fail("F5 did not open the common inquiry window");
    Settle(300);
    const auto focusOn = [&](int control) {
        for (int i = 0; i < 40 && CWidgetWnd::GetFocus() != inquiry->GetControl(control); ++i) {
            PressKey(FocusOr(s), Qt::Key_Tab, Qt::NoModifier);
            Settle(20);
        }
        return CWidgetWnd::GetFocus() == inquiry->GetControl(control);
    };
    // The window puts the keyboard in its instrument entry (offscreen, the main window is made active first).
    QApplication::setActiveWindow(s.main->MainWindow());
    if (CWidgetWnd::GetFocus() != inquiry->GetControl(IC_INSTRUMENT)) inquiry->GetControl(IC_INSTRUMENT)->SetFocus();
    Settle(50);
    if (!focusOn(IC_INSTRUMENT)) return Fail("the instrument entry took no focus");
    for (int i = 0; i < 30 && inquiry->EntryText(IC_INSTRUMENT) != "EQUITY"; ++i) {
        PressKey(FocusOr(s), Qt::Key_Down, Qt::NoModifier);
        Settle(20);
    }
    if (!focusOn(IC_SYMBOL)) return Fail("the symbol entry took no focus");
    TypeInto(inquiry->GetControl(IC_SYMBOL), "KESTRA");
    if (!focusOn(IC_AUCTION)) return Fail("the auction entry took no focus");
    TypeInto(inquiry->GetControl(IC_AUCTION), "11\r");
    auto* mbo = dynamic_cast<CMBO*>(gApp.GetWindow(WT_MBO, 0));
    const auto shown = [&] {
        mbo = dynamic_cast<CMBO*>(gApp.GetWindow(WT_MBO, 0));
        return mbo != nullptr && mbo->GetFrame() && mbo->GetFrame()->IsWindowVisible() &&
               mbo->Grid(kMboAuctionGrid)->GetItemText(0, 0).find("11") != std::string::npos;
    };
    if (!RunUntil(shown, 20000)) return Fail("F5 did not show the auction's market by order");
    Settle(300);
    return Grab(s);
}

// The auction inquiry (Shift+F11) asked for all auctions: the host's first page of seven held
// auctions of KESTRA GS, one of them with a buy quantity at no price ("ATA").
std::optional<QPixmap> TakeAuctionInquiry(ShotContext& s) {
    testhost::MarketSpec spec = testhost::DealerMarketSpec();
    spec.rateAndAuctionContracts = true;
    s.host->SetMarket(testhost::BuildHostMarket(spec));
    for (int16_t n = 11; n <= 17; ++n) {
        testhost::HostAuction auction;
        auction.number = n;
        auction.side = n % 2 == 0 ? 2 : 1;
        auction.symbol = "KESTRA";
        auction.series = "GS";
        auction.settlement = 2;
        auction.initiatorQuantity = 100 * (n - 10);
        auction.initiatorPrice = n == 13 ? 0 : 5000 + 25 * (n - 10);
        auction.auctionPrice = n == 11 ? 5025 : 0;
        auction.auctionQuantity = n == 11 ? 100 : 0;
        s.host->AddAuction(auction);
    }
    if (!LogOn(s)) return std::nullopt;
    QApplication::setActiveWindow(s.main->MainWindow());
    if (!ChooseMenuItem(s, ID_AUCTION_INQUIRY)) return Fail("Inquiry > Auction Inquiry is not enabled");
    auto* inquiry = dynamic_cast<CAucInquiry*>(gApp.GetWindow(WT_AUCTION_INQUIRY, 0));
    const auto open = [&] {
        inquiry = dynamic_cast<CAucInquiry*>(gApp.GetWindow(WT_AUCTION_INQUIRY, 0));
        return inquiry != nullptr && inquiry->GetFrame() && inquiry->GetFrame()->IsWindowVisible();
    };
    if (!RunUntil(open, 5000)) return Fail("Shift+F11 did not open the auction inquiry");
    Settle(300);
    inquiry->GetControl(IC_SYMBOL)->SetFocus();
    Settle(50);
    for (int i = 0; i < 8; ++i) PressKey(FocusOr(s), Qt::Key_Backspace, Qt::NoModifier);
    for (int i = 0; i < 8; ++i) PressKey(FocusOr(s), Qt::Key_Delete, Qt::NoModifier);
    PressKey(FocusOr(s), Qt::Key_Return, Qt::NoModifier, "\r");
    if (!RunUntil([&] { return inquiry->DisplayMode() == 1; }, 10000)) return Fail("the host's page did not come");
    Settle(500);
    return Grab(s);
}

// The filled watch while the host's feed trades its contracts: rows take live prices, and the
// cells a trade changed show the rise or fall colours until they fade. The picture is taken once
// last prices show in both colours.
std::optional<QPixmap> TakeLive(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    CMDIChild* frame = MarketWatchFrame();
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (frame == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    const int rows = FillRows(watch, 14);
    if (rows == 0) return Fail("no contract of the host's market reached the watch");
    constexpr int kLtp = 15;
    const auto risesAndFalls = [&] {
        const CGridCtrl* grid = watch->GetGrid();
        int priced = 0, rises = 0, falls = 0;
        for (int p = 0; p < rows; ++p) {
            const int row = watch->RowAtPosition(p);
            if (grid->GetItemText(row, kLtp).empty()) continue;
            ++priced;
            if (!grid->IsItemMarked(row, kLtp)) continue;
            if (grid->GetItemMarkBkColor(row, kLtp) == grid->GetMarkBkColor(0)) ++rises;
            else if (grid->GetItemMarkBkColor(row, kLtp) == grid->GetMarkBkColor(1)) ++falls;
        }
        return priced * 2 >= rows && rises > 0 && falls > 0;
    };
    if (!RunUntil(risesAndFalls, 60000)) return Fail("the host's feed did not show rises and falls in the watch");
    return Grab(s);
}

// ---- the option chain ----
// The option chain (Ctrl+Shift+F7) of a call the watch shows: its series' strikes, calls
// left and puts right, following the host's feed; the picture is taken once a quote has marked a
// cell in its change colour.
std::optional<QPixmap> TakeOptionChain(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    // The calls of each series (symbol and expiry); the chain opens on the middle strike of the
    // series with the most, so that it shows strikes on both sides.
    std::map<std::pair<std::string, int32_t>, std::vector<ldb_security_info>> series;
    for (const ldb_security_info& c : LoadedContracts("OPT", 100000))
        if (c.cOptionType[0] == 'C') series[{std::string(c.cSymbol, strnlen(c.cSymbol, sizeof c.cSymbol)), c.lExpiryDate}].push_back(c);
    const std::vector<ldb_security_info>* calls = nullptr;
    for (const auto& [key, members] : series)
        if (calls == nullptr || members.size() > calls->size()) calls = &members;
    if (calls == nullptr) return Fail("the host's market has no calls");
    std::vector<ldb_security_info> byStrike = *calls;
    std::sort(byStrike.begin(), byStrike.end(),
              [](const ldb_security_info& x, const ldb_security_info& y) { return x.lStrikePrice < y.lStrikePrice; });
    const ldb_security_info& call = byStrike[byStrike.size() / 2];
    if (watch->AddContractToRow(CMarketWatch::DescribeContract(call), watch->RowAtPosition(0), 1, 0, 1, 0, 1) != 0)
        return Fail("the call did not reach the watch");
    Settle(300);
    QApplication::setActiveWindow(s.main->MainWindow());
    ClickCell(watch->GetGrid(), watch->RowAtPosition(0), 1, Qt::LeftButton);
    Settle(100);
    PressKey(s.main->MainWindow(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    auto* chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
    if (chain == nullptr || !RunUntil([&] { return chain->GetGrid()->IsWindowEnabled() != 0; }, 5000))
        return Fail("Ctrl+Shift+F7 did not set the option chain up");
    const auto marked = [&] {
        CGridCtrl* grid = chain->GetGrid();
        for (int row = 0; row < grid->GetRowCount(); ++row)
            for (int column = 0; column < COptionChain::kColumns; ++column)
                if (column != COptionChain::kStrikeColumn && grid->IsItemMarked(row, column)) return true;
        return false;
    };
    if (!RunUntil(marked, 60000)) return Fail("the host's feed marked no cell of the chain");
    Settle(200);
    return Grab(s);
}

// ---- the CO ticker ----
// The live watch with the CO ticker (Ctrl+Q) scrolling the demo market's trades above it.
std::optional<QPixmap> TakeTicker(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 14) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    PressKey(FocusOr(s), Qt::Key_Q, Qt::ControlModifier);
    auto* ticker = dynamic_cast<CGTicker*>(gApp.GetWindow(WT_FO_TICKER, 0));
    if (ticker == nullptr || !RunUntil([&] { return ticker->IsFrameVisible(); }, 5000)) return Fail("Ctrl+Q showed no ticker");
    // Enough of the day's trades that the bar is full from edge to edge.
    RECT client{};
    ticker->GetClientRect(&client);
    if (!RunUntil([&] { return ticker->ItemCount() >= 8 && ticker->Anchor() < client.right / 2; }, 60000))
        return Fail("the ticker did not fill with the host's trades");
    Settle(300);
    return Grab(s);
}

// The security graph (Ctrl+Shift+S) after a request of a future the demo market traded: its
// contract chosen and typed into the window's fields, the whole day asked.
// The "ZORTCO Charts" window (Ctrl+Shift+S) with a future the demo market traded at least
// minTicks times typed in, the whole day in its window; choose sets the display options before
// Request is clicked. Null (and the failure said) when something is missing.
CSecGraph* OpenTradedFutureGraph(ShotContext& s, size_t minTicks, const std::function<void(CSecGraph&)>& choose) {
    if (!LogOn(s)) return nullptr;
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT", 50);
    const ldb_security_info* traded = nullptr;
    // The demo trades its busiest future about every six seconds: an indicator's window takes a
    // few minutes.
    RunUntil([&] {
        for (const ldb_security_info& f : futures)
            if (s.host->ChartTicks(f.lToken).size() >= minTicks) traded = &f;
        return traded != nullptr;
    }, static_cast<int>(minTicks) * 12000);
    if (traded == nullptr) {
        Fail("the demo market traded no future");
        return nullptr;
    }
    Settle(300);
    PressKey(FocusOr(s), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    CSecGraph* graph = nullptr;
    if (!RunUntil([&] { return (graph = CSecGraph::Kept()) != nullptr && graph->IsWindowVisible(); }, 5000)) {
        Fail("Ctrl+Shift+S showed no security graph");
        return nullptr;
    }
    auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    const std::string instrument = text(traded->cInstrumentName, sizeof traded->cInstrumentName);
    CWidgetWnd* list = graph->GetDlgItem(resources::IDC_SG_INSTRUMENT);
    for (int i = 0; i < 40 && list != nullptr && list->GetWindowTextString() != instrument; ++i) {
        PressKey(list->GetSafeWidget(), Qt::Key_Down, Qt::NoModifier);
        Settle(20);
    }
    char expiry[16] = {};
    CUtility::SecondsToDateText(traded->lExpiryDate, expiry);
    std::string symbol = text(traded->cSymbol, sizeof traded->cSymbol);
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    const struct {
        int id;
        std::string keys;
    } fields[] = {{resources::IDC_SG_SYMBOL, symbol}, {resources::IDC_SG_EXPIRY, std::string(expiry).substr(2)},
                  {resources::IDC_SG_START, "0000"}, {resources::IDC_SG_END, "2359"}};
    for (const auto& f : fields) {
        CWidgetWnd* field = graph->GetDlgItem(f.id);
        if (field == nullptr) continue;
        field->SetFocus();
        field->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        PressKey(field->GetSafeWidget(), Qt::Key_Delete, Qt::NoModifier);
        TypeInto(field, f.keys);
    }
    if (choose) choose(*graph);
    auto* request = qobject_cast<QAbstractButton*>(graph->GetDlgItem(resources::IDC_SG_REQUEST)->GetSafeWidget());
    if (request == nullptr) {
        Fail("the graph has no Request button");
        return nullptr;
    }
    request->click();
    if (!RunUntil([&] { return !graph->IsWaiting() && graph->PointCount() > 0; }, 20000)) {
        Fail("the security graph drew no points");
        return nullptr;
    }
    Settle(500);
    return graph;
}

std::optional<QPixmap> TakeSecurityGraph(ShotContext& s) {
    CSecGraph* graph = OpenTradedFutureGraph(s, 12, {});
    if (graph == nullptr) return std::nullopt;
    return graph->GetSafeWidget()->grab();
}

// A list of the graph moved by the Down key to the entry; a box ticked by a click.
void ChooseInGraph(CSecGraph& graph, int id, const std::string& entry) {
    CWidgetWnd* list = graph.GetDlgItem(id);
    for (int i = 0; i < 10 && list != nullptr && list->GetWindowTextString() != entry; ++i) {
        PressKey(list->GetSafeWidget(), Qt::Key_Down, Qt::NoModifier);
        Settle(20);
    }
}
void TickInGraph(CSecGraph& graph, int id) {
    if (auto* box = qobject_cast<QAbstractButton*>(graph.GetDlgItem(id)->GetSafeWidget()); box && !box->isChecked()) box->click();
    Settle(20);
}

std::optional<QPixmap> TakeSecurityChart(ShotContext& s) {
    CSecGraph* graph = OpenTradedFutureGraph(s, 30, [](CSecGraph& g) {
        ChooseInGraph(g, resources::IDC_SG_UPPER_INDICATOR, "RSI");
        ChooseInGraph(g, resources::IDC_SG_LOWER_INDICATOR, "MACD");
        ChooseInGraph(g, resources::IDC_SG_PRICE_BAND, "Bollinger Band");
        for (const auto& [id, period] : {std::pair{resources::IDC_SG_AVERAGE1_PERIOD, "5"}, std::pair{resources::IDC_SG_AVERAGE2_PERIOD, "15"}}) {
            CWidgetWnd* edit = g.GetDlgItem(id);
            edit->SetFocus();
            edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
            PressKey(edit->GetSafeWidget(), Qt::Key_Delete, Qt::NoModifier);
            TypeInto(edit, period);
        }
        ChooseInGraph(g, resources::IDC_SG_AVERAGE2_TYPE, "Exponential");
        TickInGraph(g, resources::IDC_SG_AVERAGE1_SHOW);
        TickInGraph(g, resources::IDC_SG_AVERAGE2_SHOW);
        TickInGraph(g, resources::IDC_SG_VOLUME);
    });
    if (graph == nullptr) return std::nullopt;
    return graph->GetSafeWidget()->grab();
}

// ---- the order window's forms ----

// An order key pressed where the dealer's focus is, and the order window it opens.
CMDIChildView* OpenedOrderWindow(ShotContext& s, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    Settle(300);
    PressKey(FocusOr(s), key, modifiers);
    auto* order = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_ORDER_WINDOW, 0));
    if (!RunUntil([&] { return order != nullptr && order->GetFrame() && order->GetFrame()->IsWindowVisible(); }, 5000))
        return nullptr;
    Settle(300);
    return order;
}

// A field of the order window chosen and typed over, as the dealer does.
void TypeOver(CMDIChildView* order, int field, const std::string& text) {
    CWidgetWnd* c = order->GetControl(field);
    if (c == nullptr) return;
    c->SetFocus();
    c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    TypeInto(c, text);
}

// The focused list field stepped with the Down key until it shows the text.
void ChooseInList(CMDIChildView* order, int field, const std::string& text) {
    CWidgetWnd* list = order->GetControl(field);
    for (int i = 0; i < 40 && list != nullptr && list->GetWindowTextString() != text; ++i) {
        PressKey(list->GetSafeWidget(), Qt::Key_Down, Qt::NoModifier);
        Settle(20);
    }
}

// F1 after the logon, and a futures order of the host's market typed into the new-order form, of
// that quantity at 100.25. Null after saying why.
CMDIChildView* TypeFuturesOrder(ShotContext& s, const std::string& quantity) {
    if (!LogOn(s)) return nullptr;
    if (MarketWatchFrame() == nullptr) return (Fail("the market watch did not open"), nullptr);
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (futures.empty()) return (Fail("the host's market has no futures"), nullptr);
    const ldb_security_info* future = &futures[0];
    CMDIChildView* order = OpenedOrderWindow(s, Qt::Key_F1, Qt::NoModifier);
    if (order == nullptr) return (Fail("the order window did not open"), nullptr);
    ChooseInList(order, FLD_INSTRUMENT, std::string(future->cInstrumentName, strnlen(future->cInstrumentName, sizeof future->cInstrumentName)));
    char expiry[16] = {};
    CUtility::FormatDateTime(future->lExpiryDate, expiry, nullptr);
    TypeOver(order, FLD_SYMBOL, std::string(future->cSymbol, strnlen(future->cSymbol, sizeof future->cSymbol)));
    TypeOver(order, FLD_EXPIRY, expiry);
    TypeOver(order, FLD_QUANTITY, quantity);
    TypeOver(order, FLD_PRICE, "100");
    TypeOver(order, FLD_PRICEDEC, "25");
    return order;
}

std::optional<QPixmap> TakeOrderNew(ShotContext& s) {
    if (TypeFuturesOrder(s, "100") == nullptr) return std::nullopt;
    Settle(800);
    return Grab(s);
}

// A PRO order of 2,500 (the demo contracts' confirmation quantity) validated with the keypad
// Enter: it waits for the Confirm key (the dealer's settings ask for confirmation; a PRO order
// takes the "PRO PAN Value").
CMDIChildView* ValidatedFuturesOrder(ShotContext& s) {
    // The host's contracts expire two months from today, as traded contracts do (an order on an
    // expired one is refused).
    const testhost::MarketSpec spec = testhost::MarketSpecAhead(60);
    s.host->SetMarket(testhost::BuildHostMarket(spec));
    CMDIChildView* order = TypeFuturesOrder(s, "2500");
    if (order == nullptr) return nullptr;
    ChooseInList(order, FLD_PROCLI, "PRO");
    gApp.m_bOrderConfirmation = 1;
    gApp.m_strProPan = "PROPAN0001";
    PressKey(order->GetControl(FLD_QUANTITY)->GetSafeWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    auto* window = dynamic_cast<COrderWindow*>(order);
    if (window == nullptr || !RunUntil([&] { return window->GetState() == 4; }, 5000)) {
        const std::string why = window ? window->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString() : std::string();
        std::fprintf(stderr, "screenshot: %s\n", why.c_str());
        return (Fail("the order did not wait for confirmation"), nullptr);
    }
    return order;
}

// The right Ctrl key, the order window's Confirm, pressed and let go.
void PressRightControl(CMDIChildView* order) {
    constexpr quint32 kRightControl = 0xffe4;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0, kRightControl, 0);
    QCoreApplication::sendEvent(order->GetSafeWidget(), &press);
    Settle(50);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 0, kRightControl, 0);
    QCoreApplication::sendEvent(order->GetSafeWidget(), &release);
}

std::optional<QPixmap> TakeOrderConfirm(ShotContext& s) {
    if (ValidatedFuturesOrder(s) == nullptr) return std::nullopt;
    Settle(500);
    return Grab(s);
}

// The waiting order confirmed with the right Ctrl key and sent to the host.
std::optional<QPixmap> TakeOrderComplete(ShotContext& s) {
    CMDIChildView* order = ValidatedFuturesOrder(s);
    if (order == nullptr) return std::nullopt;
    PressRightControl(order);
    auto* window = dynamic_cast<COrderWindow*>(order);
    if (!RunUntil([&] { return window->GetState() == 6; }, 5000)) return Fail("the order was not sent");
    Settle(800);
    return Grab(s);
}

// A dealer's order confirmed at the test host and printed as a tabular slip on the file printer
// (printing switched on in the Online Print dialog, Ctrl+O); the slip's PDF page as a picture.
// The dealer's futures order printed as a tabular slip on the file printer, its PDF page as a
// picture: the order's confirmation, or (traded) the trade's, another member's sell resting at the
// order's price at the host.
std::optional<QPixmap> TakeSlip(ShotContext& s, bool traded) {
    WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,");
    CMDIChildView* order = ValidatedFuturesOrder(s);
    if (order == nullptr) return std::nullopt;
    auto* window = dynamic_cast<COrderWindow*>(order);
    // The order waits for its Confirm key while the dealer switches slips on (Dialogs > Online Print).
    ChooseMenuItem(s, ID_ONLINE_PRINT);
    CDialog* dialog = nullptr;
    if (!RunUntil([&] { return (dialog = dynamic_cast<CDialog*>(gApp.m_pOnlinePrintDlg)) != nullptr; }, 5000))
        return Fail("the Online Print dialog did not open");
    for (int id : {resources::IDC_ONLINE_PRINT_ENABLED, resources::IDC_ONLINE_PRINT_TABULAR, IDOK}) {
        if (auto* b = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(id)->GetSafeWidget())) b->click();
        Settle(100);
    }
    if (gApp.m_bOnlinePrint.load() == 0) return Fail("printing was not switched on");
    if (traded) {
        // The order's contract: the first future of the loaded securities, as the order took it.
        const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
        if (futures.empty()) return Fail("the host's market has no futures");
        testhost::OrderSpec sell;
        sell.token = futures[0].lToken;
        sell.side = 2;
        sell.volume = 2500;
        sell.price = 10025;
        sell.userId = 41;
        sell.brokerId = "M0002";
        if (s.host->PlaceOrder(sell) == 0) return Fail("the host refused the resting sell");
    }
    PressRightControl(order);
    if (!RunUntil([&] { return window->GetState() == 6; }, 5000)) return Fail("the order was not sent");
    std::filesystem::path pdf;
    if (!RunUntil([&] {
            for (const auto& f : platform::SpooledDocuments())
                if (f.extension() == ".pdf" &&
                    f.filename().string().find(traded ? "Trade Confirmation" : "Order Confirmation") != std::string::npos)
                    pdf = f;
            return !pdf.empty();
        }, 10000))
        return Fail("no slip was printed");
    const std::string png = (platform::DataFolder() / "slip").string();
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "100", "-singlefile", QString::fromStdString(pdf.string()),
                              QString::fromStdString(png)});
    if (!render.waitForFinished(30000) || render.exitCode() != 0) return Fail("pdftoppm (poppler-utils) did not run");
    QPixmap page(QString::fromStdString(png + ".png"));
    if (page.isNull()) return Fail("the slip's page could not be read");
    return page;
}

std::optional<QPixmap> TakeSlipOrder(ShotContext& s) { return TakeSlip(s, false); }
std::optional<QPixmap> TakeSlipTrade(ShotContext& s) { return TakeSlip(s, true); }

// The dealer's order confirmed at the test host; then Ctrl+F opens the Offline Print dialog on the
// stored orders, and Start sends their slips to the file printer: the status line counts them.
std::optional<QPixmap> TakeOfflinePrint(ShotContext& s) {
    WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,");
    CMDIChildView* order = ValidatedFuturesOrder(s);
    if (order == nullptr) return std::nullopt;
    auto* window = dynamic_cast<COrderWindow*>(order);
    PressRightControl(order);
    if (!RunUntil([&] { return window->GetState() == 6; }, 5000)) return Fail("the order was not sent");
    const auto stored = [] {
        std::vector<double> numbers;
        if (gApp.m_pDB != nullptr) gApp.m_pDB->GetAllOrderNumbers(numbers, 1, 1);
        return !numbers.empty();
    };
    if (!RunUntil(stored, 5000)) return Fail("the host's confirmation was not stored");
    PressKey(order->GetControl(FLD_QUANTITY)->GetSafeWidget(), Qt::Key_Escape, Qt::NoModifier);
    Settle(300);
    PressKey(FocusOr(s), Qt::Key_F, Qt::ControlModifier);
    CDialog* dialog = nullptr;
    if (!RunUntil([&] { return (dialog = dynamic_cast<CDialog*>(gApp.m_pOfflinePrintDlg)) != nullptr; }, 5000))
        return Fail("Ctrl+F did not open the Offline Print dialog");
    Settle(300);
    const size_t before = platform::SpooledDocuments().size();
    auto* start = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(IDOK)->GetSafeWidget());
    if (start == nullptr || !start->isEnabled()) return Fail("Start is not enabled: no order is listed");
    start->click();
    if (!RunUntil([&] { return platform::SpooledDocuments().size() > before; }, 10000)) return Fail("no slip was printed");
    Settle(500);
    return GrabWithBox(s, dialog->GetSafeWidget());
}

// Shift+F2 after the logon: the modification by order number, with a number typed in.
std::optional<QPixmap> TakeOrderByNumber(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (MarketWatchFrame() == nullptr) return Fail("the market watch did not open");
    CMDIChildView* order = OpenedOrderWindow(s, Qt::Key_F2, Qt::ShiftModifier);
    if (order == nullptr) return Fail("the order window did not open");
    TypeOver(order, FLD_ORDERNO, "1000000000000123");
    Settle(800);
    return Grab(s);
}

// Shift+F3 after the logon: the order window opens as the quick-cancellation form of a dealer.
std::optional<QPixmap> TakeOrderQuickCancel(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (MarketWatchFrame() == nullptr) return Fail("the market watch did not open");
    // The opening lays the form out before it shows the window.
    CMDIChildView* order = OpenedOrderWindow(s, Qt::Key_F3, Qt::ShiftModifier);
    if (order == nullptr || !order->GetLabel(LBL_QUICKCANCEL)->IsWindowVisible())
        return Fail("the quick-cancellation form did not open");
    Settle(500);
    return Grab(s);
}

// F1 after the logon: the order window opens as a new buy order.
std::optional<QPixmap> TakeOrderWindow(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (MarketWatchFrame() == nullptr) return Fail("the market watch did not open");
    if (OpenedOrderWindow(s, Qt::Key_F1, Qt::NoModifier) == nullptr) return Fail("the order window did not open");
    Settle(500);
    return Grab(s);
}

// Once the message window's pane (0 or 1) holds lines lines, F10 and that pane's tab shown: the
// picture; else the failure missing.
std::optional<QPixmap> GrabPaneLines(ShotContext& s, int index, int lines, const char* missing) {
    if (!RunUntil([=] { return Pane(index) && Pane(index)->GetCount() >= lines; }, 20000)) return Fail(missing);
    PressKey(FocusOr(s), Qt::Key_F10, Qt::NoModifier);
    Settle(800);
    CMDIChildView* pane = Pane(index);
    if (pane == nullptr || pane->GetFrame() == nullptr) return Fail("the message window is not there");
    pane->GetFrame()->SetSelectedTab(index);
    Settle(400);
    return Grab(s);
}

// The tall strip's second pane after a buy order of the dealer, sent as the order window sends it,
// was confirmed and traded against another member's resting sell at the host.
std::optional<QPixmap> TakeTrades(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (!ChooseOrdersAndTradesForTheSecondPane()) return Fail("the online filter did not open");
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (futures.empty()) return Fail("the host's market has no futures");
    const ldb_security_info* future = &futures[0];
    testhost::OrderSpec sell;
    sell.token = future->lToken;
    sell.side = 2;
    sell.volume = 100;
    // At the contract's base price: the host refuses a price outside the day's band.
    s.host->EditMarket([&](testhost::HostMarket& m) {
        if (const testhost::ContractLine* c = m.FindContract(future->lToken)) sell.price = c->basePrice;
    });
    sell.userId = 7;
    sell.brokerId = "M0002";
    if (s.host->PlaceOrder(sell) <= 0) return Fail("the host refused the resting order");
    char price[16] = {};
    std::snprintf(price, sizeof price, "%d.%02d", sell.price / 100, sell.price % 100);

    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    ORDER_INFO buy{};
    buy.nAction = kActionNew;
    buy.iBookType = kBookRegularLot;
    buy.iBuySell = 1;
    buy.lToken = future->lToken;
    put(buy.cInstrumentName, future->cInstrumentName);
    put(buy.cSymbol, future->cSymbol);
    char expiry[16] = {};
    CUtility::FormatDateTime(future->lExpiryDate, expiry, nullptr);
    put(buy.cExpiryDate, expiry);
    put(buy.cStrikePrice, "-1");
    put(buy.cOptionType, "XX");
    put(buy.cPrice, price);
    put(buy.cTriggerPrice, kNoTrigger);
    put(buy.cQuantity, "100");
    put(buy.cDisclosedVol, kNoDisclosed);
    put(buy.cMinFillQty, kNoMinFill);
    put(buy.cGoodTillDate, kNoDate);
    put(buy.cAccountNumber, "AB1234");
    put(buy.cParticipant, kNoParticipant);
    put(buy.cOpBrokerId, kNoCounterParty);
    put(buy.cOERemarks, kNoRemarks);
    buy.cOrderKind = 'L';
    buy.cOpenClose = 'O';
    buy.iProClient = 2;
    buy.iValidity = 1;
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr || helper->SendOrderRequest(&buy, nullptr) != 1) return Fail("the order was not sent");
    return GrabPaneLines(s, 1, 6, "the order's lines did not reach the second pane");
}

// ---- exercise and position-liquidation lines ----
// The host's answers to exercise and position-liquidation requests as the message window shows
// them: an option's exercise entered by the exchange and modified by a clearing member, a client's
// position liquidation of a future requested and confirmed, and a refused exercise.
std::optional<QPixmap> TakeExerciseLines(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    const std::vector<ldb_security_info> options = LoadedContracts("OPT");
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (options.empty() || futures.empty()) return Fail("the host's market has no options or futures");
    const int32_t option = options[0].lToken;
    const int32_t future = futures[0].lToken;
    const std::string member = gApp.m_MarketSession[1].GetShared().strBrokerId.substr(0, 5);
    testhost::ExPlPush exercise;
    exercise.token = option;
    exercise.quantity = 100;
    exercise.tmId = member;
    exercise.account = member;
    exercise.participant = member;
    exercise.user = 25;
    exercise.branch = 1;
    const double number = s.host->SendExPlAnswer(exercise);
    if (number == 0) return Fail("the host sent no exercise answer");
    testhost::ExPlPush modified;
    modified.number = number;
    modified.code = 4007;
    modified.reason = 2;
    s.host->SendExPlAnswer(modified);
    testhost::ExPlPush liquidation;
    liquidation.token = future;
    liquidation.kind = 2;
    liquidation.quantity = 50;
    liquidation.owner = 1;
    liquidation.account = "CL0042";
    liquidation.tmId = member;
    liquidation.participant = member;
    liquidation.user = 25;
    liquidation.code = 4001;
    liquidation.reason = 0;
    const double pl = s.host->SendExPlAnswer(liquidation);
    testhost::ExPlPush confirmed = liquidation;
    confirmed.number = pl;
    confirmed.code = 4002;
    s.host->SendExPlAnswer(confirmed);
    testhost::ExPlPush refused = exercise;
    refused.quantity = 30;
    refused.error = 16328;
    refused.reason = 0;
    s.host->SendExPlAnswer(refused);
    return GrabPaneLines(s, 0, 10, "the exercise lines did not reach the message window");
}

// ---- a watch with spread, cross-currency and asset rows ----
// The spread and cross-currency pages' "Set To MW" and the asset page's, as posted to the watch:
// a futures spread as NOR, DIR and PVR, the pair of the underlyings' first futures (loaded from
// the exchange's master file as the upload loads it) and both underlyings as asset rows; then the
// host's feed quotes the legs (7208) and the spread book (7211).
std::optional<QPixmap> TakeSpreadRows(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    const testhost::MarketSpec spec;
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    if (market.spreads.empty() || market.crossCurrency.empty()) return Fail("the host's market has no combinations");
    testhost::WriteMasterFiles(CUtility::ToLocalPath(CUtility::GetLogDrive(1) + ":\\"), market, spec);
    if (CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile() != 1) return Fail("the pair file was not loaded");
    const auto [leg1, leg2] = market.spreads[0];
    const auto [pair1, pair2] = market.crossCurrency[0];
    const HWND hwnd = watch->GetSafeHwnd();
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    const TOKEN_ITEM_SPD_DATA spreads[] = {{leg1, leg2, 1}, {leg1, leg2, 2}, {leg1, leg2, 3}};
    CMarketWatch::PostListItems(hwnd, WM_MW_ADD_SPREADS, spreads, 3);
    Settle(200);
    const TOKEN_ITEM_SPD_DATA pairs[] = {{pair1, pair2, 0}};
    CMarketWatch::PostListItems(hwnd, WM_MW_ADD_CROSS_CURRENCY, pairs, 1);
    Settle(200);
    const int32_t assets[] = {1, 2};
    CMarketWatch::PostAssetTokens(hwnd, assets, 2);
    Settle(200);
    // Another member's orders rest round each leg's price, the legs trade, and the spread book
    // shows its own best.
    for (const auto& [token, price] : {std::pair{leg1, 10000}, std::pair{leg2, 10110}, std::pair{pair2, 9050}}) {
        for (const int16_t side : {1, 2}) {
            testhost::OrderSpec order;
            order.token = token;
            order.side = side;
            order.volume = side == 1 ? 100 : 150;
            order.price = side == 1 ? price - 5 : price + 5;
            order.userId = 7;
            order.brokerId = "M0002";
            s.host->PlaceOrder(order);
        }
        s.host->RecordTrade(token, price, 50);
    }
    testhost::SpreadBookQuote book;
    book.leg1 = leg1, book.leg2 = leg2, book.volume = 150;
    book.buyQty = 50, book.buyPrice = 105, book.sellQty = 100, book.sellPrice = 115;
    book.high = 125, book.low = 95, book.last = 110;
    s.host->BroadcastSpreadBook(book);
    // The first asset quoted a little under and over the last price its row shows.
    double assetLast = 0;
    watch->GetGrid()->GetItemDouble(watch->RowAtPosition(4), 15, &assetLast);
    const auto around = static_cast<int32_t>(std::lround(assetLast * 100));
    testhost::AssetQuote asset;
    asset.token = 1, asset.buyPrice = around - 5, asset.buyYield = 455, asset.sellPrice = around + 5, asset.sellYield = 450;
    s.host->BroadcastAssetData(asset);
    char assetBuy[32];
    std::snprintf(assetBuy, sizeof assetBuy, "%.2f", asset.buyPrice / 100.0);
    const auto quoted = [&] {
        const CGridCtrl* grid = watch->GetGrid();
        return !grid->GetItemText(watch->RowAtPosition(0), 19).empty() &&
               grid->GetItemText(watch->RowAtPosition(0), 11) == "1.05" &&
               !grid->GetItemText(watch->RowAtPosition(3), 15).empty() &&
               grid->GetItemText(watch->RowAtPosition(4), 11) == assetBuy;
    };
    if (!RunUntil(quoted, 20000)) return Fail("the host's feed did not quote the two-leg and asset rows");
    Settle(300);
    return Grab(s);
}
// ---- end watch with spread, cross-currency and asset rows ----
// ---- the multi-leg order window ----
// The host's market with its contracts expiring at 14:30 exchange time, as the terminal keys them
// (the order model looks a spread's legs up by that key), two months from today.
testhost::MarketSpec TradedMarketSpec() {
    testhost::MarketSpec spec;
    int32_t today = 0;
    if (CUtility::GetTodaySeconds(&today) == 1) spec.firstExpiry = testhost::ExpiryAhead(60, today);
    return spec;
}

// The spread page's "Set To MW" of the market's first futures spread, then Ctrl+F3 on that row:
// the multi-leg order window it opens, with a quantity and a price difference typed in.
CMultiLegOrderWindow* OpenedSpreadOrder(ShotContext& s) {
    const testhost::MarketSpec spec = TradedMarketSpec();
    s.host->SetMarket(testhost::BuildHostMarket(spec));
    if (!LogOn(s)) return nullptr;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    if (watch == nullptr || market.spreads.empty()) return nullptr;
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
    CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1);
    Settle(300);
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    watch->SetFocus();
    Settle(100);
    PressKey(watch->GetSafeWidget(), Qt::Key_F3, Qt::ControlModifier);
    auto* window = dynamic_cast<CMultiLegOrderWindow*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    if (!RunUntil([&] { return window != nullptr && window->GetFrame() && window->GetFrame()->IsWindowVisible(); }, 5000))
        return nullptr;
    Settle(300);
    TypeOver(window, FLD_QUANTITY, "100");
    TypeOver(window, FLD_PRICE, "1.25");
    return window;
}

std::optional<QPixmap> TakeMultiLegSpread(ShotContext& s) {
    if (OpenedSpreadOrder(s) == nullptr) return Fail("the multi-leg order window did not open");
    Settle(300);
    return Grab(s);
}

// The same window turned into a three-leg combination: the kind list of a four-leg request holds
// "3L", which the dealer steps to in the kind field; the third leg opens on its default contract.
std::optional<QPixmap> TakeMultiLegThreeLeg(ShotContext& s) {
    CMultiLegOrderWindow* window = OpenedSpreadOrder(s);
    if (window == nullptr) return Fail("the multi-leg order window did not open");
    window->AddEditItem(FLD_MLKIND, "3L", 3);
    CWidgetWnd* kind = window->GetControl(FLD_MLKIND);
    if (kind == nullptr) return Fail("the multi-leg order window has no kind field");
    kind->SetFocus();
    for (int i = 0; i < 6 && window->FieldText(FLD_MLKIND) != "3L"; ++i) {
        PressKey(kind->GetSafeWidget(), Qt::Key_Down, Qt::NoModifier);
        Settle(50);
    }
    if (window->FieldText(FLD_MLKIND) != "3L") return Fail("the kind field did not reach 3L");
    Settle(200);
    TypeOver(window, FLD_LEG2_QUANTITY, "100");
    TypeOver(window, FLD_LEG2_PRICE, "101.5");
    TypeOver(window, FLD_LEG3_QUANTITY, "100");
    Settle(300);
    return Grab(s);
}
// The buy spread validated with the keypad Enter as a PRO order: it waits for the Confirm key
// with its fields locked (the dealer's settings ask for confirmation; a PRO order takes the
// "PRO PAN Value").
std::optional<QPixmap> TakeMultiLegConfirm(ShotContext& s) {
    CMultiLegOrderWindow* window = OpenedSpreadOrder(s);
    if (window == nullptr) return Fail("the multi-leg order window did not open");
    // Within the day's range of the generated spread (0.04 to 0.05).
    TypeOver(window, FLD_PRICE, "0.05");
    ChooseInList(window, FLD_PROCLI, "PRO");
    gApp.m_bOrderConfirmation = 1;
    gApp.m_strProPan = "PROPAN0001";
    PressKey(window->GetControl(FLD_QUANTITY)->GetSafeWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    if (!RunUntil([&] { return window->GetState() == 4; }, 5000)) {
        std::fprintf(stderr, "screenshot: %s\n", window->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString().c_str());
        return Fail("the multi-leg order did not wait for confirmation");
    }
    Settle(500);
    return Grab(s);
}
// ---- end the multi-leg order window ----
// The Order Entry Default dialog chosen from the menu after the logon, its defaults switched on
// for a default quantity.
// ---- System Configuration ----
// The sheet that Ctrl+Space opens at the logon screen, on its general page: the test host's
// configuration as the settings hold it.
std::optional<QPixmap> TakeSysConfig(ShotContext& s) {
    if (LogonWindow() == nullptr) return Fail("the logon window did not open");
    return GrabModal(s, [&] { PressKey(FocusOr(s), Qt::Key_Space, Qt::ControlModifier, " "); }, IDCANCEL,
                     "the System Configuration sheet did not open");
}

// The appearance page that the first market watch's "System Configuration" opens, its second item
// chosen, the live watch behind the sheet.
std::optional<QPixmap> TakeAppearance(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (gApp.GetWindow(WT_MARKET_WATCH, 0) == nullptr) return Fail("no market watch opened");
    return GrabModal(
        s,
        [&] {
            // What the watch's menu item hands over before it opens the sheet.
            gApp.m_nConfigWindowType = WT_MARKET_WATCH;
            gApp.m_nConfigWindowSlot = 0;
            gApp.m_nConfigMode = 2;
            if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        },
        IDCANCEL, "the Appearance Settings page did not open",
        [&](CDialog* dialog) {
            auto* sheet = dynamic_cast<CSysConfiguration*>(dialog);
            auto* page = sheet != nullptr ? dynamic_cast<CColorConfig*>(sheet->GetActivePage()) : nullptr;
            if (page != nullptr) {
                if (auto* items = dynamic_cast<CComboBox*>(page->GetDlgItem(resources::IDC_CC_ITEM))) {
                    items->SetCurSel(1);
                    page->OnSelchangeItem();
                }
            }
            return true;
        });
}

std::optional<QPixmap> TakeOrderDefaults(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    return GrabModal(s, [&] { ChooseMenuItem(s, ID_ORDER_ENTRY_DEFAULT); }, IDCANCEL,
                     "the order entry default dialog did not open", [&](CDialog* dialog) {
                         for (int id : {resources::IDC_OED_ENABLE, resources::IDC_OED_QTY_DEFAULT})
                             if (auto* b = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(id)->GetSafeWidget()))
                                 b->click();
                         TypeInto(dialog->GetDlgItem(resources::IDC_OED_QTY_DEFAULT_EDIT), "25");
                         return true;
                     });
}

// ---- the client master ----
// The client master chosen from the menu after the logon, with invented clients uploaded from a
// file (their participants from the host's master), listed by a search, one row selected.
std::optional<QPixmap> TakeClientMaster(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    const std::string file = (platform::DataFolder() / "clients.csv").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr) return Fail("the upload file could not be written");
        std::fputs("CLT1001,NORTHWINDTRADERS,PART100,AAAAA1111A\r\nCLT1002,BLUEHERONFUND,PART101,BBBBB2222B\r\n"
                   "CLT1003,SILVERBIRCHLLP,,PAN_EXEMPT\r\nCLT1004,QUIETHARBOUR,PART102,CCCCC3333C\r\n"
                   "CLT1005,REDKITEHOLDINGS,,DDDDD4444D\r\n",
                   f);
        std::fclose(f);
    }
    return GrabModal(s, [&] { ChooseMenuItem(s, ID_CLIENT_MASTER); }, IDOK, "the client master did not open",
                     [&](CDialog* dialog) {
        auto click = [&](int id) {
            if (auto* b = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(id)->GetSafeWidget())) b->click();
            Settle(100);
        };
        dialog->GetDlgItem(resources::IDC_CLM_FILE)->SetWindowText(file);
        click(resources::IDC_CLM_UPLOAD);
        click(resources::IDC_CLM_SEARCH);
        if (auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(resources::IDC_CLM_LIST)))
            list->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return true;
    });
}

// ---- the user order value limits ----
// The dealer's own limits: Ctrl+Shift+L's menu item, then OK on his id, answered by the host from
// its limits table (a branch limit and his futures buy limit set there).
std::optional<QPixmap> TakeUserLimits(ShotContext& s) {
    testhost::CTestHost::OrderValueLimits branch;
    branch.limit[0][0] = 500 * kLimitUnitsPerLakh;
    branch.limit[0][1] = 500 * kLimitUnitsPerLakh;
    branch.limit[1][0] = 250 * kLimitUnitsPerLakh;
    s.host->SetOrderValueLimits("M0001", 1, 0, branch);
    testhost::CTestHost::OrderValueLimits own;
    own.limit[0][0] = 120 * kLimitUnitsPerLakh;
    own.limit[0][1] = 80.5 * kLimitUnitsPerLakh;
    own.limit[1][0] = 40 * kLimitUnitsPerLakh;
    s.host->SetOrderValueLimits("M0001", 1, 25, own);
    if (!LogOn(s)) return std::nullopt;
    ChooseMenuItem(s, ID_USER_BRANCH_LIMITS);
    if (!RunUntil([] { return CUsrBrLimitsSheet::Kept() != nullptr; }, 10000)) return Fail("the limits sheet did not open");
    CUsrBrLimitsSheet* sheet = CUsrBrLimitsSheet::Kept();
    auto* page = dynamic_cast<CUserLimits*>(sheet->Page(LimitsPageKind::User));
    if (page == nullptr) return Fail("the sheet has no user limits page");
    if (auto* ok = dynamic_cast<QAbstractButton*>(page->GetDlgItem(resources::IDC_UL_ASK)->GetSafeWidget())) ok->click();
    const bool shown = RunUntil(
        [page] {
            std::string id;
            page->GetDlgItemText(resources::IDC_UL_USER_ID, id);
            return !id.empty();
        },
        10000);
    if (!shown) return Fail("the host's limits did not arrive");
    Settle(300);
    return GrabWithBox(s, sheet->GetSafeWidget());
}

// ---- the order limits sheet ----
// The dealer's own order and spread limits on the "Order Limits" page of Ctrl+Shift+O, as the
// host's limits table holds them.
std::optional<QPixmap> TakeOrderLimits(ShotContext& s) {
    testhost::CTestHost::OrderLimits order;
    order.quantity = 5000;
    order.value = 25 * kLimitUnitsPerLakh;
    s.host->SetOrderLimits("M0001", 25, false, order);
    testhost::CTestHost::OrderLimits spread;
    spread.quantity = 2000;
    spread.value = 12.5 * kLimitUnitsPerLakh;
    s.host->SetOrderLimits("M0001", 25, true, spread);
    if (!LogOn(s)) return std::nullopt;
    return GrabModal(s, [&] { ChooseMenuItem(s, ID_ORDER_LIMITS); }, IDCANCEL, "the order limits sheet did not open",
                     [&](CDialog* dialog) {
        auto* sheet = dynamic_cast<CLimitsSheet*>(dialog);
        if (sheet == nullptr) return false;
        COrdLim* page = nullptr;
        for (CPropertyPage* p : sheet->Pages())
            if (auto* o = dynamic_cast<COrdLim*>(p)) page = o;
        if (page == nullptr) return false;
        sheet->SetActivePage(page);
        return RunUntil(
            [page] {
                std::string value;
                page->GetDlgItemText(resources::IDC_OL_SPD_VALUE, value);
                return !value.empty();
            },
            10000);
    });
}

// ---- the collateral limit view ----
// Corporate manager 20 of a category 2 member: Ctrl+Shift+L's menu item, the collateral page,
// "View &All": every code of the host's table, sorted by code.
std::optional<QPixmap> TakeCollateralView(ShotContext& s) {
    testhost::SignOnValues values;
    values.memberCategory = 2;
    s.host->SetSignOnValues(20, values);
    const double lakh = kLimitUnitsPerLakh;
    s.host->SetCollateralCodes("M0001", {{"TM1042", 'T', "ORCHID SECURITIES", 250 * lakh, 40 * lakh},
                                         {"PT2210", 'P', "LANTERN CAPITAL", -1, 12.5 * lakh},
                                         {"TM1007", 'T', "BRIGHTWATER BROKING", 75.5 * lakh, -10},
                                         {"PT2305", 'P', "MERIDIAN FUNDS", 1200 * lakh, 300 * lakh},
                                         {"TM1133", 'T', "KESTREL TRADING", -1, -10}});
    ShotContext manager = s;
    manager.logon = "20 m0001 Corp@020";
    if (!LogOn(manager)) return std::nullopt;
    ChooseMenuItem(s, ID_USER_BRANCH_LIMITS);
    if (!RunUntil([] { return CUsrBrLimitsSheet::Kept() != nullptr; }, 10000)) return Fail("the limits sheet did not open");
    CUsrBrLimitsSheet* sheet = CUsrBrLimitsSheet::Kept();
    auto* page = dynamic_cast<CCollateralLimitDlg*>(sheet->Page(LimitsPageKind::Collateral));
    if (page == nullptr) return Fail("the sheet has no collateral page");
    sheet->SetActivePage(page);
    if (!RunUntil([page] { return page->State() == CLS_LIST_SHOWN; }, 10000)) return Fail("the host's codes did not arrive");
    auto* viewAll = dynamic_cast<QAbstractButton*>(page->GetDlgItem(resources::IDC_CLT_VIEW_ALL)->GetSafeWidget());
    if (viewAll == nullptr) return Fail("the page has no View All button");
    return GrabModal(s, [&] { viewAll->click(); }, IDCANCEL, "the collateral view did not open",
                     [&](CDialog* dialog) {
        auto* view = dynamic_cast<CCollateralLimitView*>(dialog);
        return view != nullptr && RunUntil([view] { return view->GetDlgItem(resources::IDC_CLTV_EXPORT)->IsWindowEnabled(); },
                                           10000);
    });
}

// Logged on, the watch filled, its first future clicked: that future's token, or 0 (with the
// failure said) when there is none.
int32_t SelectFirstFuture(ShotContext& s) {
    if (!LogOn(s)) return 0;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) {
        Fail("the market watch did not open");
        return 0;
    }
    const int shown = FillRows(watch, 8);
    CGridCtrl* grid = watch->GetGrid();
    for (int p = 0; p < shown; ++p) {
        const int r = watch->RowAtPosition(p);
        if (grid->GetItemText(r, 0).rfind("FUT", 0) != 0) continue;
        Settle(300);
        ClickCell(grid, r, 1, Qt::LeftButton);
        return grid->GetRowData(r, kMwAttrToken);
    }
    Fail("no future reached the watch");
    return 0;
}

// ---- the market movement ----
// The market movement of the watch's first future, selected by a click on its row: the dialog
// chosen from the menu, Search clicked, the host's day of twelve intervals listed.
std::optional<QPixmap> TakeMarketMovement(ShotContext& s) {
    const int32_t token = SelectFirstFuture(s);
    if (token == 0) return std::nullopt;
    // A day from 09:15 in quarter hours: orders entered, trades rising then easing, open interest building.
    const int32_t open = 1'000'000'000 - 1'000'000'000 % 86400 + 33300;
    s.host->SetMovementDay(open, 15);
    for (int i = 0; i < 12; ++i) {
        const int32_t price = 10000 + 35 * i - (i > 7 ? 60 * (i - 7) : 0);
        s.host->RecordMovement(token, {open + 900 * i + 120, 40 + 7 * i, 35 + 5 * (i % 4), 10 + 3 * i, price, 5000 + 150 * i});
    }
    return GrabModal(s, [&] { ChooseMenuItem(s, ID_MARKET_MOVEMENT); }, IDOK,
                     "the market movement did not list the host's day", [&](CDialog* dialog) {
        auto* movement = dynamic_cast<CMarketMovement*>(dialog);
        if (auto* b = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(resources::IDC_MM_SEARCH)->GetSafeWidget())) b->click();
        auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(resources::IDC_MM_LIST));
        return movement != nullptr && list != nullptr &&
               RunUntil([&] { return !movement->IsPending() && list->GetItemCount() > 0; }, 5000);
    });
}
// ---- end the market movement ----

// ---- the security list ----
// The security list sheet (Shift+F7) after a search of every contract, its first five rows moved
// into a portfolio typed as "MYSET" and saved.
std::optional<QPixmap> TakeSecurityList(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    PressKey(FocusOr(s), Qt::Key_F7, Qt::ShiftModifier);
    if (!RunUntil([] { return CSecListSheet::Kept() != nullptr; }, 10000)) return Fail("the security list sheet did not open");
    CSecListSheet* sheet = CSecListSheet::Kept();
    CSecurityList* page = sheet->SecurityList();
    const auto click = [page](int id) {
        if (auto* b = dynamic_cast<QAbstractButton*>(page->GetDlgItem(id)->GetSafeWidget())) b->click();
        Settle(100);
    };
    click(resources::IDC_SL_SEARCH);
    CListCtrl* list = page->List(resources::IDC_SL_LIST);
    if (list == nullptr || !RunUntil([list] { return list->GetItemCount() > 0; }, 5000))
        return Fail("the search listed no contract");
    page->GetDlgItem(resources::IDC_SL_PORTFOLIO_NAME)->SetFocus();
    TypeInto(page->GetDlgItem(resources::IDC_SL_PORTFOLIO_NAME), "MYSET");
    for (int r = 0; r < std::min(5, list->GetItemCount()); ++r) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    click(resources::IDC_SL_MOVE);
    click(resources::IDC_SL_SAVE);
    if (page->List(resources::IDC_SL_PORTFOLIO_LIST)->GetItemCount() == 0) return Fail("no row was moved");
    Settle(300);
    return GrabWithBox(s, sheet->GetSafeWidget());
}
// ---- end the security list ----

// ---- the online backup ----
// The dealer's orders of the day, one of them traded, backed up by OK in the "OnLineBackUp"
// dialog (Alt+F7) into a folder of the run, the Order category shown with its sides chosen and
// the status line saying when.
// ---- the volatility and interest-rate settings ----
// The dialog that Ctrl+Shift+V opens after the logon: the host's assets with their exchange and
// the dealer's own values, the pricing model and the sources of the rates.
std::optional<QPixmap> TakeVolRates(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    PressKey(FocusOr(s), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    if (!RunUntil([] { return CVolForIntRate::Open() != nullptr; }, 5000))
        return Fail("Ctrl+Shift+V did not open the volatility and interest-rate settings");
    Settle(300);
    CVolForIntRate* dialog = CVolForIntRate::Open();
    return GrabWithBox(s, dialog->GetSafeWidget()->window());
}

// ---- the advanced option calculator ----
// The calculator that Shift+PgUp opens after the logon: the call options of the first index
// asset listed by a search, a volatility of 20 typed for each through "&Modify"'s strip, then all
// ticked and priced under Black-Scholes on the asset's futures price of the first expiry.
std::optional<QPixmap> TakeAdvancedCalculator(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    const std::vector<ldb_security_info> futures = LoadedContracts("FUTIDX");
    if (futures.empty()) return Fail("the host's market has no index futures");
    const int32_t futuresToken = futures[0].lToken;
    // The demo market trades the futures before the dealer comes: its last price is the
    // underlying's.
    if (!RunUntil([futuresToken] {
            ldb_market_info info{};
            return gApp.m_pDB->GetMarketInfo(futuresToken, &info) == 0 && info.LastTradedPrice > 0;
        }, 30000))
        return Fail("the index futures did not trade");
    PressKey(FocusOr(s), Qt::Key_PageUp, Qt::ShiftModifier);
    if (!RunUntil([] { return CAdvanceOptionCalc::Open() != nullptr && CAdvanceOptionCalc::Open()->IsWindowVisible(); },
                  5000))
        return Fail("Shift+PgUp did not open the advanced option calculator");
    CAdvanceOptionCalc* calc = CAdvanceOptionCalc::Open();
    const auto click = [calc](int id) {
        if (auto* b = dynamic_cast<QAbstractButton*>(calc->GetDlgItem(id)->GetSafeWidget())) b->click();
        Settle(100);
    };
    const auto choose = [calc](int id, const char* text) {
        auto* combo = qobject_cast<QComboBox*>(calc->GetDlgItem(id)->GetSafeWidget());
        if (combo == nullptr || combo->findText(text) < 0) return false;
        combo->setCurrentIndex(combo->findText(text));
        Settle(50);
        return true;
    };
    if (!choose(resources::IDC_AOC_INSTRUMENT, "OPTIDX") || !choose(resources::IDC_AOC_OPTION_TYPE, "CE"))
        return Fail("the calculator offers no index call options");
    CWidgetWnd* symbol = calc->GetDlgItem(resources::IDC_AOC_SYMBOL);
    symbol->SetFocus();
    TypeInto(symbol, ldbtext::Text(futures[0].cSymbol));
    click(resources::IDC_AOC_SEARCH);
    CListCtrl* contracts = calc->Contracts();
    if (contracts->GetItemCount() == 0) return Fail("the search listed no contract");
    for (int r = 0; r < contracts->GetItemCount(); ++r) {
        for (int other = 0; other < contracts->GetItemCount(); ++other)
            contracts->SetItemState(other, other == r ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        const bool typed = WhileModal([&] { click(resources::IDC_AOC_MODIFY); },
                                      [](CDialog* strip, QWidget*) {
                                          CWidgetWnd* value = strip->GetDlgItem(resources::IDC_OVI_VALUE);
                                          value->SetFocus();
                                          if (auto* edit = qobject_cast<QLineEdit*>(value->GetSafeWidget())) edit->selectAll();
                                          TypeInto(value, "20\r");
                                      });
        if (!typed) return Fail("\"&Modify\" did not open the value strip");
    }
    click(resources::IDC_AOC_SELECT_ALL);
    if (calc->Results()->GetItemCount() == 0) return Fail("no contract was priced");
    Settle(300);
    return GrabWithBox(s, calc->GetSafeWidget()->window());
}
// ---- end the advanced option calculator ----
// The future price and yield calculator (Ctrl+Y) on the coupon future of the worked example: the
// bond's dates, price and coupon typed, "Calculate" with simple interest.
std::optional<QPixmap> TakePriceYield(ShotContext& s) {
    testhost::MarketSpec spec = testhost::DealerMarketSpec();
    spec.orderEntryContracts = true;
    spec.couponBond = true;
    s.host->SetMarket(testhost::BuildHostMarket(spec));
    s.host->EditMarket([](testhost::HostMarket& m) {
        for (testhost::ContractLine& c : m.contracts)
            if (c.symbol == "COUPIVA" && c.instrument == "FUTIRC") c.expiry = CUtility::ExpiryTextToSeconds("10MAR2025");
    });
    if (!LogOn(s)) return std::nullopt;
    PressKey(FocusOr(s), Qt::Key_Y, Qt::ControlModifier);
    if (!RunUntil([] { return CPriceYieldCalc::Open() != nullptr; }, 5000))
        return Fail("Ctrl+Y did not open the future price and yield calculator");
    Settle(300);
    CPriceYieldCalc* dialog = CPriceYieldCalc::Open();
    const struct {
        int id;
        const char* keys;
    } fields[] = {{resources::IDC_PYC_SYMBOL, "COUPIVA"},           {resources::IDC_PYC_EXPIRY, "10MAR2025"},
                  {resources::IDC_PYC_SETTLEMENT_EXPIRY, "15MAR2025"}, {resources::IDC_PYC_MATURITY, "15JUN2030"},
                  {resources::IDC_PYC_TRADE_DATE, "13DEC2024"},      {resources::IDC_PYC_SETTLEMENT_DATE, "15DEC2024"},
                  {resources::IDC_PYC_UNDERLYING_PRICE, "100.00"},   {resources::IDC_PYC_COUPON, "7.00"},
                  {resources::IDC_PYC_PRICE, "100.00"}};
    for (const auto& f : fields) {
        CWidgetWnd* field = dialog->GetDlgItem(f.id);
        auto* line = field != nullptr ? qobject_cast<QLineEdit*>(field->GetSafeWidget()) : nullptr;
        if (line == nullptr) return Fail("a field of the calculator is missing");
        line->setFocus();
        line->clear();
        TypeInto(field, f.keys);
    }
    CWidgetWnd* calculate = dialog->GetDlgItem(resources::IDC_PYC_CALCULATE);
    if (auto* button = calculate != nullptr ? qobject_cast<QAbstractButton*>(calculate->GetSafeWidget()) : nullptr)
        button->click();
    const auto carry = [dialog] {
        std::string text;
        dialog->GetDlgItemText(resources::IDC_PYC_CARRY, text);
        return text;
    };
    if (!RunUntil([&] { return dialog->ErrorCode() == 0 && !carry().empty(); }, 3000))
        return Fail("the calculator gave no carry cost");
    Settle(200);
    return GrabWithBox(s, dialog->GetSafeWidget()->window());
}

std::optional<QPixmap> TakeOnlineBackup(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (futures.empty()) return Fail("the host's market has no futures");
    const ldb_security_info* future = &futures[0];
    // Prices at the contract's base price as the host keeps it, on its ticks.
    int32_t middle = 10000;
    int32_t tick = 5;
    s.host->EditMarket([&](testhost::HostMarket& m) {
        if (const testhost::ContractLine* c = m.FindContract(future->lToken)) {
            tick = std::max(1, c->tickSize);
            middle = c->basePrice / tick * tick;
        }
    });
    const struct {
        int32_t user;
        int16_t side;
        int32_t price;
    } orders[] = {{7, 2, middle}, {25, 1, middle}, {25, 1, middle - 4 * tick}};
    for (const auto& o : orders) {
        testhost::OrderSpec spec;
        spec.token = future->lToken;
        spec.side = o.side;
        spec.volume = 50;
        spec.price = o.price;
        spec.userId = o.user;
        spec.brokerId = o.user == 25 ? "M0001" : "M0002";
        spec.account = o.user == 25 ? "CLIENT1" : "OTHER01";
        spec.proClient = 1;
        spec.instrument = future->cInstrumentName;
        spec.symbol = future->cSymbol;
        spec.optionType = future->cOptionType;
        spec.expiry = future->lExpiryDate;
        spec.strike = future->lStrikePrice;
        if (s.host->PlaceOrder(spec) <= 0) return Fail("the host refused an order");
    }
    if (!RunUntil([] {
            LdbOrderList rows;
            return gApp.m_pDB->GetOrderTradeInfo(rows, 1) == 0 && rows.size() >= 2;
        }, 5000))
        return Fail("the dealer's orders were not stored");
    ChooseMenuItem(s, ID_ONLINE_BACKUP);
    Settle(200);
    COnlineBackUp* dialog = COnlineBackUp::Instance();
    if (dialog == nullptr) return Fail("the online backup did not open");
    const std::string folder = (platform::RuntimeRoot() / "backup").string();
    std::filesystem::create_directories(folder);
    dialog->SetDlgItemText(resources::IDC_OB_FOLDER, folder);
    auto click = [&](int id) {
        if (auto* b = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(id)->GetSafeWidget())) b->click();
        Settle(50);
    };
    if (auto* list = dynamic_cast<QListWidget*>(dialog->GetDlgItem(resources::IDC_OB_CATEGORIES)->GetSafeWidget())) {
        list->setCurrentRow(1);  // Order
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_OB_CATEGORIES, LBN_SELCHANGE), 0);
    }
    click(resources::IDC_OB_INCLUDE);
    for (int id : {resources::IDC_OB_OPEN_BUY, resources::IDC_OB_CLOSE_BUY, resources::IDC_OB_OPEN_SELL,
                   resources::IDC_OB_CLOSE_SELL})
        click(id);
    click(IDOK);
    Settle(300);
    if (dialog->StatusText().rfind("Last Backup taken at ", 0) != 0) return Fail("the backup was not taken");
    return GrabWithBox(s, dialog->GetSafeWidget());
}
// ---- end the online backup ----
// ---- the market-by-price snapshot ----
// The "DB SnapShot" dialog (Ctrl+PgDn) running against the host's feed: up to three futures traded by
// other members, the security list searched and filled, the run started for the whole day, its
// status line saying when the last pass was taken.
std::optional<QPixmap> TakeSnapshot(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (futures.empty()) return Fail("the host's market has no futures");
    const size_t traded = std::min<size_t>(3, futures.size());
    for (size_t i = 0; i < traded; ++i) {
        for (const int16_t side : {1, 2}) {
            testhost::OrderSpec order;
            order.token = futures[i].lToken;
            order.side = side;
            order.volume = 100;
            order.price = side == 1 ? 9995 : 10005;
            order.userId = 7;
            order.brokerId = "M0002";
            s.host->PlaceOrder(order);
        }
        s.host->RecordTrade(futures[i].lToken, 10000, 50);
    }
    if (!RunUntil([&] {
            ldb_market_info r{};
            return gApp.m_pDB->GetMarketInfoRecord({futures[traded - 1].lToken, 1, 0}, &r) == 0 &&
                   r.LastTradedPrice == 10000;
        }, 5000))
        return Fail("the host's pictures were not stored");
    ChooseMenuItem(s, ID_DB_SNAPSHOT);
    Settle(200);
    CDBSnapShot* dialog = CDBSnapShot::Instance();
    if (dialog == nullptr) return Fail("the snapshot dialog did not open");
    auto click = [&](int id) {
        if (auto* b = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(id)->GetSafeWidget())) b->click();
        Settle(50);
    };
    click(resources::IDC_SNAP_SELECTED_ONLY);
    click(resources::IDC_SNAP_SEARCH);
    if (auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(resources::IDC_SNAP_RESULTS)))
        for (int r = 0; r < list->GetItemCount() && r < 6; ++r) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    click(resources::IDC_SNAP_ADD);
    for (const auto& [id, hour, minute] : {std::tuple{resources::IDC_SNAP_START_TIME, 0, 0},
                                           std::tuple{resources::IDC_SNAP_END_TIME, 23, 59}}) {
        auto* picker = dynamic_cast<CDateTimeCtrl*>(dialog->GetDlgItem(id));
        SYSTEMTIME t{};
        picker->GetTime(&t);
        t.wHour = static_cast<WORD>(hour);
        t.wMinute = static_cast<WORD>(minute);
        picker->SetTime(&t);
    }
    click(IDOK);
    Settle(300);
    if (dialog->StatusText().rfind("Last Snapshot Taken at ", 0) != 0)
        return Fail("the snapshot did not run");
    return GrabWithBox(s, dialog->GetSafeWidget());
}
// ---- end the market-by-price snapshot ----
// ---- the market inquiry ----
// The market inquiry of the watch's first future, selected by a click on its row: the menu's
// Market Inquiry (F11) opens the inquiry header on it, Enter asks the host, and the answer's grid
// shows.
std::optional<QPixmap> TakeMarketInquiry(ShotContext& s) {
    if (SelectFirstFuture(s) == 0) return std::nullopt;
    if (!ChooseMenuItem(s, ID_MARKET_INQUIRY)) return Fail("Inquiry > Market Inquiry is not enabled");
    // The header waits for Enter; with "Disable Inquiry" on it starts on the selected contract itself.
    auto* inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
    auto answered = [] {
        auto* w = dynamic_cast<CMktInq*>(gApp.GetWindow(WT_MARKET_INQUIRY, 0));
        return w != nullptr && w->GetFrame() != nullptr && w->GetFrame()->IsWindowVisible() && !w->Cell(0, 1).empty();
    };
    auto headerShown = [&] { return inquiry != nullptr && inquiry->GetFrame() != nullptr && inquiry->GetFrame()->IsWindowVisible(); };
    if (!RunUntil([&] { return answered() || headerShown(); }, 5000)) return Fail("Market Inquiry opened nothing");
    if (!answered()) {
        Settle(200);
        PressKey(FocusOr(s), Qt::Key_Return, Qt::NoModifier, "\r");
    }
    if (!RunUntil(answered, 10000)) return Fail("the market inquiry did not show the host's answer");
    Settle(500);
    return Grab(s);
}
// ---- end the market inquiry ----

// ---- the market watch's context menu ----
// The watch with spread, cross-currency and asset rows quoted from the host's feed and contracts
// below them, its context menu open over a contract row the dealer right-clicked. The menu is
// the watch's own, as its tracking hands it out; it is drawn where it opens, since a pop-up is a
// window of its own.
std::optional<QPixmap> TakeWatchMenu(ShotContext& s) {
    if (!TakeSpreadRows(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (watch == nullptr) return Fail("the market watch did not open");
    // Contracts of the host's market from the first empty row on.
    if (FillRows(watch, 12, 6) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(800);
    CGridCtrl* grid = watch->GetGrid();
    QCursor::setPos(grid->ClientWidget()->mapToGlobal(CellMiddle(grid, watch->RowAtPosition(7), 1)));
    QPixmap menuPicture;
    QPoint menuAt;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
        QMenu menu;
        QMenu* sub = nullptr;
        for (const platform::PopupMenuItem& item : request.items) {
            QMenu* into = item.depth > 0 && sub != nullptr ? sub : &menu;
            if (item.text.empty() && item.id == 0) into->addSeparator();
            else if (item.depth == 0 && (item.flags & MF_POPUP)) sub = menu.addMenu(QString::fromStdString(item.text));
            else into->addAction(QString::fromStdString(item.text));
        }
        menu.adjustSize();
        menuPicture = menu.grab();
        menuAt = QPoint(request.x, request.y);
        return 0;
    });
    ClickCell(grid, watch->RowAtPosition(7), 1, Qt::RightButton);
    platform::SetPopupMenuHook(nullptr);
    if (menuPicture.isNull()) return Fail("the context menu did not open");
    QPixmap picture = Grab(s);
    QPainter painter(&picture);
    painter.drawPixmap(s.main->MainWindow()->mapFromGlobal(menuAt), menuPicture);
    return picture;
}
// ---- end the market watch's context menu ----

// ---- a dealer's road: the watch, an order from its row, the trade ----
// The watch filled with the host's contracts under its live feed; another member rests a sell of
// the first row's future at its last price; the dealer clicks the row, F1 opens the order window
// with the row's contract, the dealer types 100 at that price and the keypad Enter sends it; the host
// trades it, and the second message pane shows the order's and the trade's lines.
std::optional<QPixmap> TakeDealer(ShotContext& s) {
    // The demo market as `scripts/run` shows it, its contracts expiring from a month on.
    if (!LogOn(s)) return std::nullopt;
    if (!ChooseOrdersAndTradesForTheSecondPane()) return Fail("the online filter did not open");
    CMDIChild* frame = MarketWatchFrame();
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (frame == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 14) == 0) return Fail("no contract of the host's market reached the watch");
    CGridCtrl* grid = watch->GetGrid();
    constexpr int kBuyPrice = 11, kLtp = 15;
    // Every row quoted (the quiet ones by the host's market watch), some of them traded.
    const auto priced = [&] {
        int n = 0, quoted = 0;
        for (int p = 0; p < 14; ++p) {
            const std::string ltp = grid->GetItemText(watch->RowAtPosition(p), kLtp);
            n += ltp.empty() || ltp == "0.00" ? 0 : 1;
            const std::string buy = grid->GetItemText(watch->RowAtPosition(p), kBuyPrice);
            quoted += buy.empty() || buy == "0.00" ? 0 : 1;
        }
        const std::string first = grid->GetItemText(watch->RowAtPosition(0), kLtp);
        return n >= 6 && quoted == 14 && !first.empty() && first != "0.00";
    };
    if (!RunUntil(priced, 60000)) return Fail("the host's feed did not price the watch");

    const int row = watch->RowAtPosition(0);
    if (grid->GetItemText(row, 0).rfind("FUT", 0) != 0) return Fail("the first row is no future");
    int32_t token = 0;
    ClickCell(grid, row, 1, Qt::LeftButton);
    watch->GetFocusedRowToken(&token);
    if (token <= 1000) return Fail("the first row did not take the focus");
    // The other member's sell rests at the row's last price, where the dealer buys.
    const std::string last = grid->GetItemText(row, kLtp);
    const size_t point = last.find('.');
    if (point == std::string::npos || last == "0.00") return Fail("the first row has no last price");
    const std::string rupees = last.substr(0, point), paise = last.substr(point + 1);
    testhost::OrderSpec sell;
    sell.token = token;
    sell.side = 2;
    sell.volume = 100;
    sell.price = std::stoi(rupees) * 100 + std::stoi(paise);
    sell.userId = 7;
    sell.brokerId = "M0002";
    if (s.host->PlaceOrder(sell) <= 0) return Fail("the host refused the resting order");

    gApp.m_bOrderConfirmation = 1;
    gApp.m_strProPan = "PROPAN0001";
    CMDIChildView* order = OpenedOrderWindow(s, Qt::Key_F1, Qt::NoModifier);
    if (order == nullptr) return Fail("the order window did not open");
    ChooseInList(order, FLD_PROCLI, "PRO");
    TypeOver(order, FLD_QUANTITY, "100");
    TypeOver(order, FLD_PRICE, rupees);
    TypeOver(order, FLD_PRICEDEC, paise);
    PressKey(order->GetControl(FLD_PRICEDEC)->GetSafeWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    auto* window = dynamic_cast<COrderWindow*>(order);
    if (window == nullptr || !RunUntil([&] { return window->GetState() == 6; }, 5000)) {
        const std::string why = window ? window->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString() : std::string();
        std::fprintf(stderr, "screenshot: %s\n", why.c_str());
        return Fail("the order was not sent");
    }
    if (!RunUntil([] { return Pane(1) && Pane(1)->GetCount() >= 6; }, 20000))
        return Fail("the order's and the trade's lines did not reach the second pane");
    // The trade reaches the row through the host's next market picture of the contract.
    Settle(1500);
    CMDIChildView* pane = Pane(1);
    if (pane == nullptr || pane->GetFrame() == nullptr) return Fail("the message window is not there");
    pane->GetFrame()->SetSelectedTab(1);
    Settle(800);
    return Grab(s);
}

// The loaded trade log and the first future of the market, or why not (fail set).
struct TRADE_SHOT_START {
    CPrevTradesVListWnd* log = nullptr;
    ldb_security_info future{};
    const char* fail = nullptr;
};
TRADE_SHOT_START StartTradeShot(ShotContext& s) {
    TRADE_SHOT_START out;
    const auto failed = [&out](const char* why) {
        out.fail = why;
        return out;
    };
    if (!LogOn(s)) return out;
    out.log = dynamic_cast<CPrevTradesVListWnd*>(gApp.GetWindow(WT_PREVIOUS_TRADES_LIST, 0));
    if (out.log == nullptr) return failed("the logon opened no trade log");
    if (!RunUntil([&] { return out.log->GetLoadCount() > 0; }, 20000)) return failed("the trade log did not load");
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (futures.empty()) return failed("the host's market has no futures");
    out.future = futures[0];
    return out;
}

// The dealer's order (as from another of his terminals) met at the host by another member's, at
// the contract's own price inside its day's band; the failure's text, or nullptr.
const char* TradeWithAnotherMember(ShotContext& s, const ldb_security_info& future, int16_t side, int32_t volume,
                                   const char* account, int16_t proClient = 2) {
    const CMarketSession& session = gApp.m_MarketSession[1];
    const testhost::TokenMarketData data = s.host->MarketData(future.lToken);
    testhost::OrderSpec own;
    own.token = future.lToken;
    own.side = side;
    own.volume = volume;
    own.price = data.lastPrice > 0 ? data.lastPrice : data.close > 0 ? data.close : 10000;
    own.userId = session.m_nUserId.Load();
    own.brokerId = session.m_strMember;
    own.account = account;
    own.proClient = proClient;
    own.instrument = std::string(future.cInstrumentName, strnlen(future.cInstrumentName, 6));
    own.symbol = std::string(future.cSymbol, strnlen(future.cSymbol, 10));
    own.optionType = "XX";
    own.expiry = future.lExpiryDate;
    own.strike = -1;
    if (s.host->PlaceOrder(own) <= 0) return "the host refused the dealer's order";
    testhost::OrderSpec other = own;
    other.side = static_cast<int16_t>(own.side == 1 ? 2 : 1);
    other.userId = 7;
    other.brokerId = "M0002";
    other.account = "OTHER01";
    other.proClient = 2;
    if (s.host->PlaceOrder(other) <= 0) return "the host refused the other member's order";
    return nullptr;
}

std::optional<QPixmap> TakeTradeLog(ShotContext& s) {
    TRADE_SHOT_START start = StartTradeShot(s);
    if (start.fail != nullptr) return Fail(start.fail);
    if (start.log == nullptr) return std::nullopt;
    CPrevTradesVListWnd* log = start.log;
    const ldb_security_info* future = &start.future;
    // The dealer's orders (as from another of his terminals), each met by another member's.
    const char* const accounts[] = {"AB1234", "CD5678", "AB1234", "EF9012"};
    for (int i = 0; i < 4; ++i) {
        if (const char* failed = TradeWithAnotherMember(s, *future, static_cast<int16_t>(i % 2 == 0 ? 1 : 2),
                                                        100 * (i + 1), accounts[i]))
            return Fail(failed);
        Settle(1100);  // a second apart: the log is newest first
    }
    if (!RunUntil([&] { return log->GetDisplayRows().size() >= 4; }, 20000)) return Fail("the trades did not reach the log");
    Settle(600);
    // The log's frame alone: at its fixed 700 pixels it reaches past the right of a small screen.
    if (log->GetFrame() == nullptr || log->GetFrame()->GetSafeWidget() == nullptr) return Fail("the trade log has no frame");
    return log->GetFrame()->GetSafeWidget()->grab();
}

// ---- the trade window ----
// A trade between two of the dealer's clients (both his orders, as from another of his terminals)
// fetched for modification: both sides in the trade window, the quantity focused.
std::optional<QPixmap> TakeTradeWindow(ShotContext& s) {
    TRADE_SHOT_START start = StartTradeShot(s);
    if (start.fail != nullptr) return Fail(start.fail);
    if (start.log == nullptr) return std::nullopt;
    CPrevTradesVListWnd* log = start.log;
    const ldb_security_info* future = &start.future;
    const CMarketSession& session = gApp.m_MarketSession[1];
    const testhost::TokenMarketData data = s.host->MarketData(future->lToken);
    testhost::OrderSpec own;
    own.token = future->lToken;
    own.side = 1;
    own.volume = 200;
    own.price = data.lastPrice > 0 ? data.lastPrice : data.close > 0 ? data.close : 10000;
    own.userId = session.m_nUserId.Load();
    own.brokerId = session.m_strMember;
    own.account = "AB1234";
    own.instrument = std::string(future->cInstrumentName, strnlen(future->cInstrumentName, 6));
    own.symbol = std::string(future->cSymbol, strnlen(future->cSymbol, 10));
    own.optionType = "XX";
    own.expiry = future->lExpiryDate;
    own.strike = -1;
    if (s.host->PlaceOrder(own) <= 0) return Fail("the host refused the dealer's buy order");
    testhost::OrderSpec other = own;
    other.side = 2;
    other.account = "CD5678";
    if (s.host->PlaceOrder(other) <= 0) return Fail("the host refused the dealer's sell order");
    if (!RunUntil([&] { return log->GetDisplayRows().size() >= 2; }, 20000)) return Fail("the trade did not reach the log");
    COTInitiator* initiator = GetOTInitiator();
    if (initiator == nullptr) return Fail("no order window initiator");
    auto* window = dynamic_cast<CTradeWindow*>(gApp.GetWindow(WT_TRADE_WINDOW, 0));
    if (window == nullptr) return Fail("the logon made no trade window");
    const int32_t trade = std::atoi(log->GetDisplayRows().front()->strTradeNo.c_str());
    // The message server stores the rows after the log hears of them: asked again until found.
    for (int attempt = 0; attempt < 40 && window->IsFetched() == 0; ++attempt) {
        ORDER_ACTION_REQUEST r{};
        r.nAction = kActionTradeModify;
        r.lTradeNumber = trade;
        r.nMarket = 1;
        r.lFetchAtOnce = 1;
        initiator->InitiateOrderWindow(r);
        RunUntil([&] { return window->IsFetched() == 1; }, 500);
        if (window->IsFetched() == 0) window->OnEscape();
    }
    if (window->IsFetched() == 0) return Fail("the trade window did not show the trade");
    Settle(600);
    return Grab(s);
}

// ---- the order log ----
// The order log after the logon, over the watch's lower rows, listing the dealer's orders that the
// host confirmed: futures and options bought and sold away from the market, for the dealer (PRO)
// and for clients, and a stop-loss sell showing its trigger; the newest on top. The prices come
// from the host's own masters (the session's market), inside each contract's band: the terminal's
// records hold no band of the day, and an order outside it is refused (16284).
std::optional<QPixmap> TakeOrderLog(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    auto* log = dynamic_cast<COutstandingVListWnd*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_LIST, 0));
    if (log == nullptr) return Fail("the order log did not open");
    if (!RunUntil([log] { return log->IsLoaded(); }, 20000)) return Fail("the order log did not load");
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr) return Fail("the order helper is not there");
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    auto priceText = [](int32_t hundredths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        return std::string(text);
    };
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    int sent = 0, futures = 0, options = 0;
    for (const testhost::ContractLine& c : market.contracts) {
        const bool future = c.instrument.rfind("FUT", 0) == 0;
        if (!future && c.instrument.rfind("OPT", 0) != 0) continue;
        if (c.bandHigh <= c.bandLow || c.basePrice <= c.bandLow || (future ? futures >= 4 : options >= 2)) continue;
        (future ? futures : options)++;
        const int32_t tick = c.tickSize > 0 ? c.tickSize : 5;
        auto onTick = [tick](int32_t p) { return p - p % tick; };
        ORDER_INFO o{};
        o.nAction = kActionNew;
        o.iBookType = kBookRegularLot;
        o.iBuySell = static_cast<int16_t>(sent % 2 == 0 ? 1 : 2);
        o.lToken = c.token;
        put(o.cInstrumentName, c.instrument);
        put(o.cSymbol, c.symbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        put(o.cExpiryDate, expiry);
        put(o.cStrikePrice, future ? std::string("-1") : priceText(c.strike));
        put(o.cOptionType, future ? std::string("XX") : c.optionType);
        // Resting, away from the market: buys a third of the way up from the band's floor, sells
        // two thirds of the way up from the base price.
        const int32_t below = onTick(c.bandLow + (c.basePrice - c.bandLow) / 3);
        const int32_t above = onTick(c.basePrice + (c.bandHigh - c.basePrice) * 2 / 3);
        put(o.cPrice, priceText(o.iBuySell == 1 ? below : above));
        put(o.cTriggerPrice, kNoTrigger);
        if (sent == 3) {
            // A stop-loss sell below the market, waiting for its trigger.
            o.iBuySell = 2;
            o.iBookType = kBookStopLoss;
            put(o.cPrice, priceText(below));
            put(o.cTriggerPrice, priceText(below + 20 * tick));
        }
        put(o.cQuantity, std::to_string((c.regularLot > 0 ? c.regularLot : 50) * (sent + 1)));
        put(o.cDisclosedVol, kNoDisclosed);
        put(o.cMinFillQty, kNoMinFill);
        put(o.cGoodTillDate, kNoDate);
        put(o.cAccountNumber, sent % 3 == 0 ? std::string("OWN") : "CLI" + std::to_string(401 + sent));
        put(o.cParticipant, kNoParticipant);
        put(o.cOpBrokerId, kNoCounterParty);
        put(o.cOERemarks, kNoRemarks);
        o.cOrderKind = 'L';
        o.cOpenClose = 'O';
        o.iProClient = static_cast<int16_t>(sent % 3 == 0 ? 2 : 1);
        o.iValidity = 1;
        if (helper->SendOrderRequest(&o, nullptr) != 1) return Fail("an order was not sent");
        ++sent;
        // A second each: the log lists the newest first by the orders' times.
        Settle(1100);
    }
    if (sent == 0) return Fail("the host's market has no contract with a band");
    if (!RunUntil([log, sent] { return log->GetList()->GetItemCount() >= sent; }, 20000)) {
        std::fprintf(stderr, "screenshot: %d of %d orders in the order log\n", log->GetList()->GetItemCount(), sent);
        return Fail("the orders did not reach the order log");
    }
    Settle(800);
    return Grab(s);
}
// ---- end the order log ----

// The first future among the watch's rows (filled with the host's contracts), and its position.
const testhost::ContractLine* WatchFuture(CMarketWatch* watch, const testhost::HostMarket& market, int* position) {
    for (int p = 0; p < 8; ++p) {
        const int32_t token = watch->GetRowToken(watch->RowAtPosition(p));
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token == token && c.instrument.rfind("FUT", 0) == 0) {
                *position = p;
                return &c;
            }
    }
    return nullptr;
}

// ---- the outstanding orders ----
// The CONTROL user 30 of member M0001 logs on for dealer 25 through the logon window; the failure's
// text, or null once logged on.
const char* LogOnControlForDealer() {
    CMDIChildView* logon = LogonWindow();
    if (logon == nullptr) return "the logon window did not open";
    TypeInto(logon->GetControl(kLogonUserIdField), "30");
    TypeInto(logon->GetControl(kLogonMemberIdField), "m0001");
    TypeInto(logon->GetControl(kLogonPasswordField), "Ctrl@030\r");
    CWidgetWnd* dealer = logon->GetControl(kLogonDealerIdField);
    if (!RunUntil([&] { return dealer != nullptr && dealer->IsWindowEnabled(); }, 30000)) return "the logon asked for no dealer";
    TypeInto(dealer, "25\r");
    if (!RunUntil([] { return gApp.m_bLoggedOn != 0; }, 60000)) return "the logon did not complete";
    Settle(1500);
    return nullptr;
}

// The CONTROL user 30 logs on for dealer 25, whose orders rest in the host's book on the future of
// the watch's first row; F3 over that row ("Disable Inquiry" on) asks the host at once (1040) and
// the window shows the host's page: buys best first beside the sells, the totals under them.
std::optional<QPixmap> TakeOutstandingOrders(ShotContext& s) {
    if (const char* failed = LogOnControlForDealer()) return Fail(failed);
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 8) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    // The first future among the rows, and its place in the host's market.
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    int position = 0;
    const testhost::ContractLine* future = WatchFuture(watch, market, &position);
    if (future == nullptr) return Fail("no future among the watch's rows");
    const int32_t tick = future->tickSize > 0 ? future->tickSize : 5;
    const int32_t base = future->basePrice > 0 ? future->basePrice - future->basePrice % tick : 10000;
    const struct {
        int16_t side;
        int32_t volume, steps;
        const char* account;
    } resting[] = {{1, 50, -2, "CLI401"}, {1, 100, -4, "CLI402"}, {1, 150, -4, "OWN"},
                   {2, 100, 3, "CLI401"}, {2, 50, 6, "CLI403"}};
    for (const auto& r : resting) {
        testhost::OrderSpec o;
        o.token = future->token;
        o.side = r.side;
        o.volume = r.volume;
        o.price = base + r.steps * 10 * tick;
        o.userId = 25;
        o.brokerId = "M0001";
        o.account = r.account;
        if (s.host->PlaceOrder(o) <= 0) return Fail("the host refused a resting order");
    }
    if (gApp.m_bDisablePrimary == 0) PressKey(FocusOr(s), Qt::Key_P, Qt::ControlModifier);
    Settle(300);
    if (gApp.m_bDisablePrimary == 0) return Fail("Ctrl+P did not switch \"Disable Inquiry\" on");
    watch->GetGrid()->SelectRow(watch->RowAtPosition(position), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F3, Qt::NoModifier);
    auto* window = dynamic_cast<COutstandingOrdersInq*>(gApp.GetWindow(WT_OUTSTANDING_ORDERS_INQUIRY, 0));
    const auto shown = [&] {
        return window != nullptr && window->GetFrame() && window->GetFrame()->IsWindowVisible() &&
               window->GetViewState() == kOutstandingViewResults && window->Grid(kOsqSellGrid)->GetItemText(1, 7).find('.') != std::string::npos;
    };
    if (!RunUntil(shown, 20000)) return Fail("F3 did not show the host's page of outstanding orders");
    Settle(500);
    return Grab(s);
}
// ---- end the outstanding orders ----

// ---- the activity logs ----

// Dealer 25's orders on the watch's first future, sent as the order window sends them and stored
// from the host's confirmations; F7 over the row opens the activity log with the contract filled
// in, and Enter shows the first page read from the local database.
std::optional<QPixmap> TakeActivityLog(ShotContext& s) {
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    if (!LogOn(s)) return std::nullopt;
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (watch == nullptr || gApp.m_pDB == nullptr || FillRows(watch, 8) == 0) return Fail("the market watch did not fill");
    int position = 0;
    const testhost::ContractLine* future = WatchFuture(watch, market, &position);
    if (future == nullptr) return Fail("no future among the watch's rows");
    const int32_t tick = future->tickSize > 0 ? future->tickSize : 5;
    const int32_t base = future->basePrice > 0 ? future->basePrice - future->basePrice % tick : 10000;
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr) return Fail("the order helper is not there");
    // The dealer's orders as the order window sends them.
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    char expiry[16] = {};
    CUtility::FormatDateTime(future->expiry, expiry, nullptr);
    const struct {
        int16_t side;
        int32_t steps, volume;
        int16_t validity;
        const char* account;
    } orders[] = {{1, -2, 100, 1, "CLI401"}, {2, 3, 50, 3, "CLI402"}, {1, -3, 150, 1, "OWN"}};
    for (const auto& r : orders) {
        ORDER_INFO o{};
        o.nAction = kActionNew;
        o.iBookType = kBookRegularLot;
        o.iBuySell = r.side;
        o.lToken = future->token;
        put(o.cInstrumentName, future->instrument);
        put(o.cSymbol, future->symbol);
        put(o.cExpiryDate, expiry);
        put(o.cStrikePrice, "-1");
        put(o.cOptionType, "XX");
        const int32_t price = base + r.steps * 10 * tick;
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", price / 100, price % 100);
        put(o.cPrice, text);
        put(o.cTriggerPrice, kNoTrigger);
        put(o.cQuantity, std::to_string(r.volume));
        put(o.cDisclosedVol, kNoDisclosed);
        put(o.cMinFillQty, kNoMinFill);
        put(o.cGoodTillDate, kNoDate);
        put(o.cAccountNumber, r.account);
        put(o.cParticipant, kNoParticipant);
        put(o.cOpBrokerId, kNoCounterParty);
        put(o.cOERemarks, kNoRemarks);
        o.cOrderKind = 'L';
        o.cOpenClose = 'O';
        o.iProClient = static_cast<int16_t>(std::string(r.account) == "OWN" ? 1 : 2);
        o.iValidity = r.validity;
        if (helper->SendOrderRequest(&o, nullptr) != 1) return Fail("an order was not sent");
        Settle(600);
    }
    Settle(1500);
    watch->GetGrid()->SelectRow(watch->RowAtPosition(position), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F7, Qt::NoModifier);
    CActivityLogInq* window = nullptr;
    if (!RunUntil([&] {
            window = dynamic_cast<CActivityLogInq*>(gApp.GetWindow(WT_ACTIVITY_LOG_INQUIRY, 0));
            return window != nullptr && window->GetFrame() != nullptr && window->GetFrame()->IsWindowVisible();
        }, 20000))
        return Fail("F7 did not open the activity log");
    Settle(300);
    PressKey(FocusOr(s), Qt::Key_Return, Qt::NoModifier, QString("\r"));
    if (!RunUntil([&] { return window->IsEntryMode() == 0; }, 20000)) return Fail("Enter did not show the activity log");
    Settle(500);
    return Grab(s);
}

// ---- give-up trades ----
// An order of a user of M0001 for a client on the future, met at its price by another member's:
// the host's fill number, or 0 when either order was refused or they did not trade. The contract is
// named as the user's terminal names it, which the trade messages repeat.
int32_t TradeAtHost(testhost::CTestHost& host, const testhost::ContractLine& future, int32_t user, int16_t side,
                    int32_t volume, int32_t price, const char* account) {
    testhost::OrderSpec own;
    own.token = future.token;
    own.side = side;
    own.volume = volume;
    own.price = price;
    own.userId = user;
    own.brokerId = "M0001";
    own.account = account;
    own.instrument = future.instrument;
    own.symbol = future.symbol;
    own.optionType = future.optionType;
    own.expiry = future.expiry;
    own.strike = future.strike;
    if (host.PlaceOrder(own) <= 0) return 0;
    testhost::OrderSpec other = own;
    other.side = side == 1 ? 2 : 1;
    other.userId = 7;
    other.brokerId = "M0002";
    other.account = "OTHER01";
    const size_t before = host.Trades().size();
    if (host.PlaceOrder(other) <= 0 || host.Trades().size() <= before) return 0;
    return host.Trades().back().fillNumber;
}

// The corporate manager 20 of a member that takes give-ups logs on; three of his trades are given
// up to the member by the host (4508); Ctrl+G's menu item lists them pending.
std::optional<QPixmap> TakeGiveUpTrades(ShotContext& s) {
    testhost::SignOnValues values;
    values.memberCategory = 4;
    s.host->SetSignOnValues(20, values);
    ShotContext manager = s;
    manager.logon = "20 m0001 Corp@020";
    if (!LogOn(manager)) return std::nullopt;
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (future == nullptr && c.instrument.rfind("FUT", 0) == 0 && c.expiry > 0) future = &c;
    std::string participant;
    for (const testhost::HostParticipant& p : market.participants)
        if (participant.empty() && p.status == 'A' && p.deleteFlag == 'N') participant = p.id;
    if (future == nullptr || participant.empty()) return Fail("the host's market has no future or participant");
    s.host->SetRestingDepth(0);
    Settle(300);
    const struct {
        int16_t side;
        int32_t lots;
        const char* account;
    } trades[] = {{1, 2, "CLI501"}, {2, 1, "CLI502"}, {1, 4, "CLI503"}};
    for (const auto& t : trades) {
        const int32_t fill = TradeAtHost(*s.host, *future, 20, t.side, t.lots * future->regularLot, future->basePrice, t.account);
        if (fill == 0) return Fail("the manager's orders did not trade");
        if (!s.host->SendParticipantNotice(4508, fill, participant)) return Fail("the host could not give the trade up");
    }
    const bool stored = RunUntil(
        [] {
            std::vector<ldb_gvup_info> rows;
            if (gApp.m_pDB != nullptr) gApp.m_pDB->ReadMultipleGvUpInfo(rows, 1);
            return rows.size() == 3;
        },
        10000);
    if (!stored) return Fail("the given-up trades were not stored");
    return GrabModal(s, [&] { ChooseMenuItem(s, ID_GIVE_UP_TRADES); }, IDOK, "the give-up trades dialog did not open",
                     [&](CDialog* dialog) {
                         if (auto* list = dynamic_cast<CListCtrl*>(dialog->GetDlgItem(resources::IDC_GVU_LIST)))
                             list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                         return true;
                     });
}

// Dealer 25's two-leg spreads on the market's first spread pair, sent as the multi-leg window sends
// them (one changed, one cancelled); F7 over the pair's watch row opens the common inquiry window
// with both legs, whose Enter opens the spread activity log over the stored activities.
// The first spread pair of the traded market, with dealer 25 logged on: its two contracts.
struct ShotSpreadPair {
    testhost::ContractLine legs[2];
    int32_t tokens[2] = {0, 0};
};

// Logs on over the traded market and finds its first spread pair; a failure's text, else nullptr.
const char* LogOnForSpreadPair(ShotContext& s, ShotSpreadPair* pair) {
    const testhost::MarketSpec spec = TradedMarketSpec();
    s.host->SetMarket(testhost::BuildHostMarket(spec));
    if (!LogOn(s)) return "the logon failed";
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    if (gApp.GetWindow(WT_MARKET_WATCH, 0) == nullptr || COTHostHelperFO::Get() == nullptr || market.spreads.empty())
        return "no watch, order helper or spread pair";
    pair->tokens[0] = market.spreads[0].first;
    pair->tokens[1] = market.spreads[0].second;
    int found = 0;
    for (const testhost::ContractLine& c : market.contracts)
        for (int i = 0; i < 2; ++i)
            if (c.token == pair->tokens[i]) pair->legs[i] = c, ++found;
    if (found != 2) return "the spread pair's contracts are not in the market";
    return nullptr;
}

// A two-leg spread of the pair for a client, as the multi-leg window sends it: leg 1's side, the
// quantity, the price difference (hundredths), the action (0 new, 1 cancel, 2 modify) and number.
bool SendShotSpread(const ShotSpreadPair& pair, int16_t firstSide, int32_t quantity, int32_t difference, int32_t action = 0,
                    double number = 0, const char* account = "CLI401") {
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    MULTI_LEG_ORDER o{};
    o.lSpreadKind = firstSide == 1 ? 1 : 0;
    for (int i = 0; i < 2; ++i) {
        MULTI_LEG_ORDER_LEG& l = o.Legs[i];
        const testhost::ContractLine& c = pair.legs[i];
        put(l.Entry.cInstrumentName, c.instrument);
        put(l.Entry.cSymbol, c.symbol);
        l.Entry.lExpiryDate = c.expiry;
        l.Entry.lStrikePrice = c.strike;
        put(l.Entry.cOptionType, c.optionType);
        l.Entry.lBuySell = i == 0 ? firstSide : (firstSide == 1 ? 2 : 1);
        l.Entry.lQuantity = quantity;
        const int32_t price = i == 0 ? difference : 0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", price / 100.0);
        put(l.Entry.cPrice, text);
        l.lToken = c.token;
        l.lPrice = price;
    }
    o.cClientMark = 1;
    std::strcpy(o.cAccount, account);
    o.lAction = action;
    o.dOrderNumber = number;
    return COTHostHelperFO::Get()->SendSpreadOrder(&o) == 1;
}

// The pair's row added to the watch and selected, then key pressed over it: with "Disable Inquiry"
// on the common window starts at once over the row's legs, else it shows them and Enter starts
// it. A failure's text, else nullptr once the window of type shows.
const char* OpenFromSpreadRow(ShotContext& s, const ShotSpreadPair& pair, int key, Qt::KeyboardModifiers modifiers,
                              int type) {
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    const TOKEN_ITEM_SPD_DATA row{pair.tokens[0], pair.tokens[1], 1};
    CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &row, 1);
    Settle(300);
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), key, modifiers);
    auto shown = [](int t) {
        auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(t, 0));
        return view != nullptr && view->GetFrame() != nullptr && view->GetFrame()->IsWindowVisible();
    };
    if (!RunUntil([&] { return shown(type) || shown(WT_COMMON_INQUIRY); }, 10000))
        return "the key on the spread row opened neither the common inquiry window nor its own";
    if (!shown(type)) {
        Settle(300);
        PressKey(FocusOr(s), Qt::Key_Return, Qt::NoModifier, QString("\r"));
    }
    if (!RunUntil([&] { return shown(type); }, 10000)) return "the window did not open";
    Settle(500);
    return nullptr;
}

std::optional<QPixmap> TakeSpreadActivityLog(ShotContext& s) {
    ShotSpreadPair pair;
    if (const char* failed = LogOnForSpreadPair(s, &pair)) return Fail(failed);
    if (!SendShotSpread(pair, 1, 100, 125) || !SendShotSpread(pair, 2, 50, 300)) return Fail("a spread was not sent");
    Settle(1500);
    const std::vector<double> numbers = s.host->SpreadOrderNumbers();
    if (numbers.size() < 2) return Fail("the host kept no spread");
    SendShotSpread(pair, 1, 100, 150, 2, numbers[0]);
    SendShotSpread(pair, 2, 50, 300, 1, numbers[1]);
    Settle(1500);
    if (const char* failed = OpenFromSpreadRow(s, pair, Qt::Key_F7, Qt::NoModifier, WT_SPREAD_ACTIVITY_LOG)) return Fail(failed);
    return Grab(s);
}

// Dealer 25's resting spreads of the pair, three buys and two sells for two clients; Ctrl+F11 over
// the pair's watch row and Enter list them in the spread outstanding orders window.
std::optional<QPixmap> TakeSpreadOutstanding(ShotContext& s) {
    ShotSpreadPair pair;
    if (const char* failed = LogOnForSpreadPair(s, &pair)) return Fail(failed);
    // Leg 1's buyers below its sellers, so that nothing trades.
    const bool sent = SendShotSpread(pair, 1, 100, 125) && SendShotSpread(pair, 1, 50, 150, 0, 0, "CLI402") &&
                      SendShotSpread(pair, 1, 75, 175) && SendShotSpread(pair, 2, 60, 300) &&
                      SendShotSpread(pair, 2, 40, 325, 0, 0, "CLI402");
    if (!sent) return Fail("a spread was not sent");
    Settle(1500);
    if (s.host->SpreadOrderNumbers().size() < 5) return Fail("the host kept fewer than five spreads");
    if (const char* failed = OpenFromSpreadRow(s, pair, Qt::Key_F11, Qt::ControlModifier, WT_SPREAD_OUTSTANDING_DETAILS))
        return Fail(failed);
    return Grab(s);
}
// Dealer 25's spread of the pair filled four times by another member's resting spreads, the rest
// resting; Ctrl+F11 over the pair's row lists it, Ctrl+F8 opens its status and Enter shows it.
std::optional<QPixmap> TakeSpreadOrderStatus(ShotContext& s) {
    ShotSpreadPair pair;
    if (const char* failed = LogOnForSpreadPair(s, &pair)) return Fail(failed);
    // Sellers of the pair at a difference of 1.00: the buy at 1.25 meets each at theirs.
    for (int i = 0; i < 4; ++i) s.host->RestSpread(pair.tokens[0], pair.tokens[1], 2, 10, 100);
    if (!SendShotSpread(pair, 1, 50, 125)) return Fail("the spread was not sent");
    Settle(1500);
    if (const char* failed = OpenFromSpreadRow(s, pair, Qt::Key_F11, Qt::ControlModifier, WT_SPREAD_OUTSTANDING_DETAILS))
        return Fail(failed);
    PressKey(FocusOr(s), Qt::Key_F8, Qt::ControlModifier);
    auto status = [] { return dynamic_cast<CSpdOrderStatusWin*>(gApp.GetWindow(WT_SPREAD_ORDER_STATUS, 0)); };
    if (!RunUntil([&] { return status() != nullptr && status()->GetFrame()->IsWindowVisible(); }, 10000))
        return Fail("Ctrl+F8 opened no spread order status");
    Settle(300);
    // The order-number field has the keyboard.
    PressKey(status()->GetControl(kSosNumberField)->GetSafeWidget(), Qt::Key_Return, Qt::NoModifier, QString("\r"));
    if (!RunUntil([&] { return status()->Mode() == 1; }, 10000))
        return Fail(("Enter showed no spread order: " + status()->StatusText() + " " + status()->FieldText(kSosNumberField)).c_str());
    Settle(500);
    return Grab(s);
}
// ---- end the activity logs ----
// ---- the previous trades ----
// The CONTROL user 30 logs on for dealer 25, who has traded the future of a watch row with another
// member at the host; F8 over that row ("Disable Inquiry" on) asks the host at once (1060) and the
// window shows the host's page: the contract's summary, four trades and the buy and sell totals.
std::optional<QPixmap> TakePreviousTrades(ShotContext& s) {
    if (const char* failed = LogOnControlForDealer()) return Fail(failed);
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr || gApp.m_pDB == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 8) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    int position = 0;
    const testhost::ContractLine* future = WatchFuture(watch, market, &position);
    if (future == nullptr) return Fail("no future among the watch's rows");
    const int32_t tick = future->tickSize > 0 ? future->tickSize : 5;
    const int32_t base = future->basePrice > 0 ? future->basePrice - future->basePrice % tick : 10000;
    // Dealer 25's orders for his clients, each met by another member's at its price (the host's own
    // resting orders withdrawn, so that each pair meets only itself).
    s.host->SetRestingDepth(0);
    Settle(300);
    const struct {
        int16_t side;
        int32_t volume, steps;
        const char* account;
    } trades[] = {{1, 50, -2, "CLI401"}, {1, 100, -1, "CLI402"}, {1, 150, 0, "CLI401"},
                  {1, 200, 1, "CLI403"}, {2, 100, 2, "CLI402"},  {2, 50, 3, "CLI401"}};
    for (const auto& t : trades) {
        if (TradeAtHost(*s.host, *future, 25, t.side, t.volume, base + t.steps * 10 * tick, t.account) == 0)
            return Fail("the dealer's orders did not trade");
    }
    if (gApp.m_bDisablePrimary == 0) PressKey(FocusOr(s), Qt::Key_P, Qt::ControlModifier);
    Settle(300);
    if (gApp.m_bDisablePrimary == 0) return Fail("Ctrl+P did not switch \"Disable Inquiry\" on");
    watch->GetGrid()->SelectRow(watch->RowAtPosition(position), 1);
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F8, Qt::NoModifier);
    auto* window = dynamic_cast<CPreviousTradesInq*>(gApp.GetWindow(WT_PREVIOUS_TRADES_INQUIRY, 0));
    const auto shown = [&] {
        return window != nullptr && window->GetFrame() && window->GetFrame()->IsWindowVisible() &&
               window->IsResultShown() == 1 && !window->Grid(kPrevTrdTradeGrid)->GetItemText(0, kPtcTradeNumber).empty();
    };
    if (!RunUntil(shown, 20000))
        return Fail(("F8 did not show the host's page of previous trades: " +
                     (window != nullptr ? window->GetStatusText() + " / " + std::to_string(window->IsResultShown()) : std::string()))
                        .c_str());
    Settle(500);
    return Grab(s);
}
// ---- end the previous trades ----
// ---- the order status ----
// The CONTROL user 30 logs on for dealer 25, whose buy order on the host's first future traded
// at the host (the simulated members' asks, another member's sells); Shift+F12 opens the order
// status window, the order number is typed and Enter asks the host (1030), whose 1031 fills the
// contract, order, terms, trades and totals.
std::optional<QPixmap> TakeOrderStatus(ShotContext& s) {
    if (const char* failed = LogOnControlForDealer()) return Fail(failed);
    auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    if (MarketWatchFrame() == nullptr || watch == nullptr) return Fail("the market watch did not open");
    if (FillRows(watch, 8) == 0) return Fail("no contract of the host's market reached the watch");
    Settle(300);
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (future == nullptr && c.instrument.rfind("FUT", 0) == 0) future = &c;
    if (future == nullptr) return Fail("the host's market has no future");
    const int32_t tick = future->tickSize > 0 ? future->tickSize : 5;
    const int32_t price = future->basePrice > 0 ? future->basePrice - future->basePrice % tick : 10000;
    testhost::OrderSpec buy;
    buy.token = future->token;
    buy.side = 1;
    buy.volume = 150;
    // A few ticks over the simulated members' first asks: it trades at once.
    buy.price = price + 3 * tick;
    buy.userId = 25;
    buy.brokerId = "M0001";
    buy.account = "CLI401";
    const double number = s.host->PlaceOrder(buy);
    if (number <= 0) return Fail("the host refused the dealer's order");
    for (int32_t volume : {50, 50}) {
        testhost::OrderSpec sell;
        sell.token = future->token;
        sell.side = 2;
        sell.volume = volume;
        sell.price = price + 3 * tick;
        sell.userId = 7;
        sell.brokerId = "M0002";
        sell.account = "OTHER01";
        if (s.host->PlaceOrder(sell) <= 0) return Fail("the host refused the other member's order");
    }
    const auto traded = [&] {
        int n = 0;
        for (const testhost::HostTrade& t : s.host->Trades()) n += t.buyOrder == number ? 1 : 0;
        return n;
    };
    if (!RunUntil([&] { return traded() >= 1; }, 20000))
        return Fail(("the dealer's order did not trade: " + std::to_string(traded())).c_str());
    watch->GetGrid()->SetFocus();
    Settle(200);
    PressKey(FocusOr(s), Qt::Key_F12, Qt::ShiftModifier);
    auto* window = dynamic_cast<COrderStatusWin*>(gApp.GetWindow(WT_ORDER_STATUS, 0));
    if (!RunUntil([&] {
            window = dynamic_cast<COrderStatusWin*>(gApp.GetWindow(WT_ORDER_STATUS, 0));
            return window != nullptr && window->GetFrame() && window->GetFrame()->IsWindowVisible();
        }, 20000))
        return Fail("Shift+F12 did not open the order status window");
    CWidgetWnd* field = window->GetControl(kOstNumberEdit);
    field->SetFocus();
    field->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f\r", number);
    TypeInto(field, text);
    const auto shown = [&] {
        return window->GetState() == 1 && !window->IsWaiting() && window->Grid(kOstOrderGrid)->IsWindowVisible() &&
               !window->Activities().empty();
    };
    if (!RunUntil(shown, 20000))
        return Fail(("Enter did not show the host's order status: \"" + window->StatusText() + "\"").c_str());
    Settle(500);
    return Grab(s);
}
// ---- end the order status ----

}  // namespace

// ---- the net position ----
// Two futures traded at the host with another member: one bought and partly sold, one sold. The
// failure's text, or null once the trades reached the log.
static const char* TradeTwoFutures(ShotContext& s, TRADE_SHOT_START& start) {
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT", 2);
    if (futures.size() < 2) return "the host's market has fewer than two futures";
    struct Leg {
        const ldb_security_info* future;
        int16_t side;
        int32_t volume;
        const char* account;
    };
    const Leg legs[] = {{&futures[0], 1, 200, "AB1234"}, {&futures[0], 2, 50, "CD5678"}, {&futures[1], 2, 100, "AB1234"}};
    size_t traded = start.log->GetDisplayRows().size();
    for (const Leg& leg : legs) {
        if (const char* failed = TradeWithAnotherMember(s, *leg.future, leg.side, leg.volume, leg.account, 1)) return failed;
        ++traded;
        if (!RunUntil([&] { return start.log->GetDisplayRows().size() >= traded; }, 20000))
            return "the trades did not reach the log";
    }
    return nullptr;
}

// The dealer's own net position (Alt+F6) after his orders traded at the host: two futures, one
// bought and partly sold, one sold, with the grand totals.
std::optional<QPixmap> TakeNetPosition(ShotContext& s) {
    TRADE_SHOT_START start = StartTradeShot(s);
    if (start.fail != nullptr) return Fail(start.fail);
    if (start.log == nullptr) return std::nullopt;
    if (const char* failed = TradeTwoFutures(s, start)) return Fail(failed);
    Settle(300);
    return GrabModal(s, [&] { PressKey(FocusOr(s), Qt::Key_F6, Qt::AltModifier); }, IDCANCEL,
                     "the net position did not open", {}, 400);
}

// ---- the portfolio monitor ----
// The portfolio monitor (Ctrl+Shift+E) after the dealer's orders traded at the host: the day's
// positions with their totals, one row checked into the scenario builder.
std::optional<QPixmap> TakePortfolioMonitor(ShotContext& s) {
    TRADE_SHOT_START start = StartTradeShot(s);
    if (start.fail != nullptr) return Fail(start.fail);
    if (start.log == nullptr) return std::nullopt;
    if (const char* failed = TradeTwoFutures(s, start)) return Fail(failed);
    Settle(300);
    return GrabModal(
        s, [&] { PressKey(FocusOr(s), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }, IDCANCEL,
        "the portfolio monitor did not open",
        [&](CDialog* dialog) {
            auto* monitor = dynamic_cast<CPortfolioMonitorDlg*>(dialog);
            if (monitor != nullptr && monitor->Positions().GetItemCount() > 0) monitor->Positions().SetCheck(0, TRUE);
            return true;
        },
        400);
}

// ---- the offline order sheet ----
// Five client orders of the host's futures written to an offline file, loaded into the sheet that
// Shift+F9 opens on the market watch, and sent: four confirmed with their order numbers, one above
// its contract's band refused with the host's code.
std::optional<QPixmap> TakeOfflineOrders(ShotContext& s) {
    if (!LogOn(s)) return std::nullopt;
    if (MarketWatchFrame() == nullptr) return Fail("the market watch did not open");
    // The clients' accounts with their PANs, as the client master's upload leaves them.
    for (const char* account : {"CLT2001", "CLT2002"}) {
        ldb_client_info c{};
        std::snprintf(c.cAccountNumber, sizeof c.cAccountNumber, "%s", account);
        std::snprintf(c.cName, sizeof c.cName, "CLIENT %s", account);
        std::snprintf(c.cMemberId, sizeof c.cMemberId, "M0001");
        std::snprintf(c.cPAN, sizeof c.cPAN, "FGHIJ%s", account + 3);
        if (gApp.m_pDB->AddClient(c) != 0) return Fail("a client account was not stored");
    }
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    auto priceText = [](int32_t hundredths) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        return std::string(text);
    };
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    COfflnOrdHelperFO maker;
    int lines = 0;
    for (const testhost::ContractLine& c : market.contracts) {
        if (c.instrument.rfind("FUT", 0) != 0 || c.bandHigh <= c.bandLow || c.basePrice <= c.bandLow) continue;
        const int32_t tick = c.tickSize > 0 ? c.tickSize : 5;
        ORDER_INFO o{};
        o.nAction = 5;
        o.iBookType = kBookRegularLot;
        o.iBuySell = static_cast<int16_t>(lines % 2 == 0 ? 1 : 2);
        put(o.cInstrumentName, c.instrument);
        put(o.cSymbol, c.symbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        put(o.cExpiryDate, expiry);
        put(o.cStrikePrice, "-1");
        put(o.cOptionType, "XX");
        // Resting away from the market; the fourth line above the band, which the host refuses.
        int32_t price = o.iBuySell == 1 ? c.bandLow + (c.basePrice - c.bandLow) / 3
                                        : c.basePrice + (c.bandHigh - c.basePrice) * 2 / 3;
        if (lines == 3) price = c.bandHigh + 10 * tick;
        put(o.cPrice, priceText(price - price % tick));
        put(o.cQuantity, std::to_string((c.regularLot > 0 ? c.regularLot : 50) * (lines + 1)));
        put(o.cDisclosedVol, kNoDisclosed);
        put(o.cAccountNumber, lines % 2 == 0 ? "CLT2001" : "CLT2002");
        o.cOpenClose = 'O';
        o.cCoverUncover = 'U';
        o.iProClient = 2;
        o.iValidity = 1;
        o.iStopLossKind = -1;
        maker.AddOrderLine(o, -1);
        if (++lines == 5) break;
    }
    if (lines < 5) return Fail("the host's market has fewer than five futures with a band");
    const std::string file = (platform::DataFolder() / "basket.txt").string();
    if (maker.SaveFile(file) != 0) return Fail("the offline file was not written");

    Settle(300);
    PressKey(FocusOr(s), Qt::Key_F9, Qt::ShiftModifier);
    if (!RunUntil([] { return COfflnOrd::Kept() != nullptr && COfflnOrd::Kept()->IsWindowVisible(); }, 5000))
        return Fail("Shift+F9 did not open the offline order sheet");
    COfflnOrd* sheet = COfflnOrd::Kept();
    COfflnOrdList& list = sheet->ListPage();
    auto click = [&](int id) {
        CWidgetWnd* item = list.GetDlgItem(id);
        if (auto* b = item != nullptr ? dynamic_cast<QAbstractButton*>(item->GetSafeWidget()) : nullptr) b->click();
        Settle(100);
    };
    platform::SetFileDialogHook([file](const platform::FileDialogRequest&) {
        platform::FileDialogAnswer a;
        a.ok = true;
        a.path = file;
        return a;
    });
    click(resources::IDC_OFL_LOAD);
    platform::SetFileDialogHook({});
    click(resources::IDC_OFL_SEND);
    if (!RunUntil([&] { return list.Placed() == lines && !list.IsRunning(); }, 30000))
        return Fail("the offline orders were not all answered");
    if (list.Failed() != 1) return Fail("the host did not refuse exactly the line above its band");
    Settle(400);
    return GrabWithBox(s, sheet->GetSafeWidget());
}
// ---- end the offline order sheet ----

// ---- the close-out order dialog ----
// Corporate manager 20 of a member of category 3 opens the close-out order dialog (Ctrl+Shift+X),
// types a future of the host's market for another member's account, validates it with Enter and
// sends it with the Ctrl key: the dialog after "Order Complete...", the host having confirmed it.
std::optional<QPixmap> TakeCloseoutOrder(ShotContext& s) {
    s.host->SetMarket(testhost::BuildHostMarket(testhost::MarketSpecAhead(60)));
    testhost::SignOnValues values;
    values.memberCategory = 3;
    s.host->SetSignOnValues(20, values);
    s.host->AddMember("M0777");
    ShotContext manager = s;
    manager.logon = "20 m0001 Corp@020";
    if (!LogOn(manager)) return std::nullopt;
    gApp.m_strProPan = "PROPAN0001";
    Settle(300);
    PressKey(FocusOr(s), Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    if (!RunUntil([] { return CCloseOut::Kept() != nullptr && CCloseOut::Kept()->IsWindowVisible(); }, 5000))
        return Fail("Ctrl+Shift+X did not open the close-out order dialog");
    CCloseOut* dialog = CCloseOut::Kept();
    QApplication::setActiveWindow(dialog->GetSafeWidget());
    Settle(300);
    const std::vector<ldb_security_info> futures = LoadedContracts("FUT");
    if (futures.empty()) return Fail("the host's market has no future");
    const ldb_security_info* future = &futures.front();
    // The future's instrument chosen in the combo with the arrow keys.
    auto* combo = qobject_cast<QComboBox*>(dialog->GetDlgItem(resources::IDC_CO_INSTRUMENT)->GetSafeWidget());
    const int wanted = combo != nullptr ? combo->findText(future->cInstrumentName, Qt::MatchExactly) : -1;
    if (wanted < 0) return Fail("the dialog does not offer the future's instrument");
    combo->setFocus();
    for (int i = 0; i < 16 && combo->currentIndex() != wanted; ++i)
        PressKey(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    Settle(100);
    auto retype = [&](int id, const std::string& text) {
        CWidgetWnd* field = dialog->GetDlgItem(id);
        field->SetFocus();
        PressKey(field->GetSafeWidget(), Qt::Key_A, Qt::ControlModifier);
        PressKey(field->GetSafeWidget(), Qt::Key_Delete, Qt::NoModifier);
        TypeInto(field, text);
    };
    char expiry[16] = {};
    CUtility::FormatDateTime(future->lExpiryDate, expiry, nullptr);
    const int32_t tick = future->lTickSize > 0 ? future->lTickSize : 5;
    // The reference price of the host's market (100.00), or the middle of a band without it.
    const bool inBand = future->lPriceRange[1] <= future->lPriceRange[0] ||
                        (future->lPriceRange[0] <= 10000 && 10000 <= future->lPriceRange[1]);
    const int32_t middle = inBand ? 10000 : (future->lPriceRange[0] + future->lPriceRange[1]) / 2;
    const int32_t price = middle - middle % tick;
    char priceText[16];
    std::snprintf(priceText, sizeof priceText, "%d.%02d", price / 100, price % 100);
    retype(resources::IDC_CO_MEMBER, "M0777");
    retype(resources::IDC_CO_SYMBOL, future->cSymbol);
    retype(resources::IDC_CO_EXPIRY, expiry);
    retype(resources::IDC_CO_QUANTITY, std::to_string(future->lRegularLot > 0 ? future->lRegularLot : 50));
    retype(resources::IDC_CO_PRICE, priceText);
    PressKey(dialog->GetDlgItem(resources::IDC_CO_PRICE)->GetSafeWidget(), Qt::Key_Return, Qt::NoModifier, "\r");
    if (!RunUntil([&] { return dialog->GetState() == CCloseOut::kConfirming; }, 5000)) {
        std::string why;
        dialog->GetDlgItemText(resources::IDC_CO_STATUS, why);
        std::fprintf(stderr, "screenshot: %s\n", why.c_str());
        return Fail("the close-out order did not wait for its Ctrl key");
    }
    constexpr quint32 kLeftControl = 0xffe3;
    QWidget* keyboard = FocusOr(s);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0, kLeftControl, 0);
    QCoreApplication::sendEvent(keyboard, &press);
    Settle(50);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 0, kLeftControl, 0);
    QCoreApplication::sendEvent(keyboard, &release);
    if (!RunUntil([&] { return dialog->GetState() == CCloseOut::kComplete; }, 5000))
        return Fail("the close-out order was not sent");
    Settle(800);
    return GrabWithBox(s, dialog->GetSafeWidget());
}
// ---- end the close-out order dialog ----

const std::vector<ShotState>& ShotStates() {
    static const std::vector<ShotState> states = {
        {"frame", "the main frame as it first shows", TakeFrame},
        {"logon", "the logon window the frame opens once the host answers", TakeLogon},
        {"loggedon", "the frame after a logon typed into the logon window", TakeLoggedOn},
        {"report-download", "the logon window's \"&Report\" download: its status dialog after the host's reports",
         TakeReportDownload},
        {"report-download-manager",
         "a corporate manager's \"&Report\" download: the status dialog with all five reports ticked",
         TakeReportDownloadManager},
        {"report-reprint", "the report reprint dialog (Ctrl+R) after the host's bhav copies of its demo day", TakeReportReprint},
        {"about", "the about box, chosen from the Help menu after the logon", TakeAbout},
        {"panes", "the tall message strip (F10) with its two panes' tabs", TakePanes},
        {"messages", "both message panes, filled by the host's texts", TakeMessages},
        {"grid", "the market watch the logon opens, in its grid", TakeGrid},
        {"watches", "two market watches, MW1 and MW2, as two tabs of one frame", TakeWatches},
        {"rows", "the market watch filled with contracts of the host's market", TakeRows},
        {"live", "the filled market watch with live prices from the host's feed, in rise and fall colours", TakeLive},
        {"ticker", "the CO ticker (Ctrl+Q) scrolling the demo market's trades above the live watch", TakeTicker},
        {"option-chain", "the option chain (Ctrl+Shift+F7) of a call's series, following the demo market's feed in its colours", TakeOptionChain},
        {"security-graph", "the ZORTCO Charts window (Ctrl+Shift+S) after a request of a future the demo market traded", TakeSecurityGraph},
        {"security-chart", "the intraday chart of a future the demo market traded: trade price, volume bars, two moving averages, the Bollinger band, RSI above and MACD below", TakeSecurityChart},
        {"order-window", "the order window that F1 opens after the logon, in the buy colours", TakeOrderWindow},
        {"inquiry", "the market by price inquiry that F6 opens over a watch row, prefilled, with \"Disable Inquiry\" off", TakeInquiry},
        {"mbp", "the market by price window that F6 opens beside the watch, following the host's feed", TakeMbp},
        {"mba", "the market by aggregate that Ctrl+Shift+F6 opens over a watch row: the best five prices of a busy book", TakeMba},
        {"mbo", "the market by order of an auction book that F5 opens, its auction line above the held orders", TakeMbo},
        {"order-quick-cancel", "the quick-cancellation form that Shift+F3 opens for a dealer", TakeOrderQuickCancel},
        {"trades", "the order and trade lines of a buy order the host confirmed and traded, in the second pane", TakeTrades},
        {"spread-rows", "a watch with spread, cross-currency and asset rows quoted from the host's feed", TakeSpreadRows},
        {"order-defaults", "the Order Entry Default dialog chosen from the menu after the logon", TakeOrderDefaults},
        {"watch-menu", "the filled market watch with its context menu open", TakeWatchMenu},
        {"order-new", "a new futures order typed into the order window that F1 opens", TakeOrderNew},
        {"order-by-number", "the order window's modification by order number (Shift+F2), a number typed in", TakeOrderByNumber},
        {"order-confirm", "a typed futures order validated with the keypad Enter, waiting for the Confirm key", TakeOrderConfirm},
        {"order-complete", "the validated futures order confirmed with the right Ctrl key and sent to the host", TakeOrderComplete},
        {"slip-order", "the order's confirmation printed as a tabular slip on the file printer, its PDF page", TakeSlipOrder},
        {"slip-trade", "the order traded at the host, its trade printed as a tabular slip on the file printer, its PDF page", TakeSlipTrade},
        {"offline-print", "the Offline Print dialog (Ctrl+F) on the dealer's confirmed order, after Start, with its status line", TakeOfflinePrint},
        {"multileg-bsp", "the multi-leg order window that Ctrl+F3 opens on a spread row, as a buy spread", TakeMultiLegSpread},
        {"multileg-3l", "the multi-leg order window as a three-leg combination", TakeMultiLegThreeLeg},
        {"dealer", "a dealer's road: the live watch, an order from its first row by F1 and the keypad Enter, traded at the host", TakeDealer},
        {"trade-log", "the trade log after a logon, listing the dealer's trades that the host matched", TakeTradeLog},
        {"exercise-lines", "the host's exercise and position-liquidation answers as message-window lines", TakeExerciseLines},
        {"multileg-confirm", "a buy spread validated with the keypad Enter, waiting for the Confirm key with its fields locked", TakeMultiLegConfirm},
        {"order-log", "the order log after the logon, listing the dealer's orders the host confirmed", TakeOrderLog},
        {"client-master", "the client master after an upload of invented clients, one row selected", TakeClientMaster},
        {"trade-window", "both sides of a trade fetched for modification in the trade window (Shift+F5 on the trade log)", TakeTradeWindow},
        {"outstanding-orders", "dealer 25's resting orders asked of the host by the CONTROL user: F3 over a watch row with \"Disable Inquiry\" on", TakeOutstandingOrders},
        {"order-status", "a traded order of dealer 25 asked of the host by the CONTROL user: Shift+F12, the number, Enter", TakeOrderStatus},
        {"net-position", "the dealer's own net position (Alt+F6) after his orders traded at the host, with the grand totals", TakeNetPosition},
        {"activity-log", "the activity log of a future of dealer 25 (F7 over its watch row, Enter): his orders read locally", TakeActivityLog},
        {"spread-outstanding", "the spread outstanding orders of a pair of futures (Ctrl+F11 over the pair's watch row, Enter): dealer 25's resting spreads by side with their totals", TakeSpreadOutstanding},
        {"spread-order-status", "the status of a spread order filled four times (Ctrl+F8 in the spread outstanding orders, Enter): its legs, price difference, trades and leg quantities", TakeSpreadOrderStatus},
        {"spread-activity-log", "the spread activity log of a pair of futures (F7 over the pair's watch row, Enter): dealer 25's spreads entered, changed and cancelled", TakeSpreadActivityLog},
        {"portfolio-monitor", "the portfolio monitor (Ctrl+Shift+E) after the dealer's orders traded at the host, a row in the scenario builder", TakePortfolioMonitor},
        {"security-list", "the security list sheet (Shift+F7) after a search of every contract, five of them saved as a portfolio", TakeSecurityList},
        {"market-movement", "the market movement of a future selected in the watch, the host's day listed interval by interval", TakeMarketMovement},
        {"vol-rates", "the volatility and interest-rate settings that Ctrl+Shift+V opens after the logon, with the host's assets", TakeVolRates},
        {"advanced-calculator", "the advanced option calculator (Shift+PgUp) with the call options of an index asset ticked and priced under Black-Scholes", TakeAdvancedCalculator},
        {"price-yield", "the future price and yield calculator (Ctrl+Y) on the coupon future with the worked example's bond, calculated", TakePriceYield},
        {"online-backup", "the dealer's orders backed up by OK in the online backup dialog (Alt+F7), its status line saying when", TakeOnlineBackup},
        {"snapshot", "the DB SnapShot dialog (Ctrl+PgDn) running against the host's feed with a filled security list, its status line saying when", TakeSnapshot},
        {"auction-inquiry", "the auction inquiry (Shift+F11) of all auctions: the host's first page", TakeAuctionInquiry},
        {"market-inquiry", "the market inquiry (F11, Enter) of a future selected in the watch, answered by the host", TakeMarketInquiry},
        {"user-limits", "the dealer's own order value limits read from the host (Ctrl+Shift+L, OK)", TakeUserLimits},
        {"order-limits", "the dealer's own order and spread limits read from the host (Ctrl+Shift+O)", TakeOrderLimits},
        {"collateral-view", "the collateral limit view of corporate manager 20 (Ctrl+Shift+L, the collateral page, View All): the host's codes sorted by code", TakeCollateralView},
        {"sysconfig", "the System Configuration sheet that Ctrl+Space opens at the logon screen, on its general page", TakeSysConfig},
        {"giveup-trades", "the trades of corporate manager 20 that the host gave up to his member, listed pending by Ctrl+G's menu item", TakeGiveUpTrades},
        {"appearance", "the Appearance Settings page opened from the first market watch after the logon, an item chosen", TakeAppearance},
        {"offline-orders", "an offline file of five orders loaded into the sheet that Shift+F9 opens and sent to the host: four order numbers and one host code", TakeOfflineOrders},
        {"closeout-order", "a close-out order of corporate manager 20 for another member, sent with the Ctrl key and confirmed by the host", TakeCloseoutOrder},
        {"previous-trades", "dealer 25's trades of a watch row's future asked of the host by the CONTROL user: F8 with \"Disable Inquiry\" on", TakePreviousTrades},
    };
    return states;
}

const ShotState* FindShotState(const std::string& name) {
    for (const ShotState& s : ShotStates())
        if (name == s.name) return &s;
    return nullptr;
}
