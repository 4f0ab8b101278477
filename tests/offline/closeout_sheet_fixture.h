// The close-out offline order sheet in the running terminal: a corporate manager (user 20) of a
// member of category 3 logged on through the logon window against the test host, the sheet
// opened by Ctrl+Shift+W on the market watch, its files chosen through the file-dialog hook.
#pragma once

#include <map>

#include "offline/closeout.h"
#include "offline/closeoutofflnord.h"
#include "tests/offline/offline_sheet_fixture.h"

namespace offlinetest {

// The other member the close-out orders are placed for; the host knows it.
constexpr const char* kOtherMember = "M0777";

class CloseoutSheetFixture : public OfflineSheetFixture {
protected:
    void BeforeLogOn() override {
        CCloseoutOfflnOrd::Install();
        CCloseOut::Install();
        testhost::SignOnValues values;
        values.memberCategory = category;
        host.SetSignOnValues(user, values);
        host.AddMember(kOtherMember);
    }
    bool LogOnUser() override { return LogOn(user, password); }
    void TearDown() override {
        if (CCloseoutOfflnOrd* s = Closeout()) s->CloseSheet();
        if (CCloseOut* d = CCloseOut::Kept()) d->SendMessage(WM_CLOSE);
        platform::PumpMessages();
        gApp.m_bCloseoutEdit = 0;
        VEVARORADEre::SetCommandTarget(ID_CLOSEOUT_OFFLINE_ORDER, {});
        VEVARORADEre::SetCommandTarget(ID_CLOSEOUT_ORDER, {});
        OfflineSheetFixture::TearDown();
    }

    static CCloseoutOfflnOrd* Closeout() { return CCloseoutOfflnOrd::Kept(); }
    static bool CloseoutShown() { return Closeout() != nullptr && Closeout()->IsWindowVisible(); }
    void PressCtrlShiftW() {
        QApplication::setActiveWindow(main->MainWindow());
        PressOnWatch(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    }
    bool OpenCloseout() {
        PressCtrlShiftW();
        if (!PumpUntil([] { return CloseoutShown(); })) return false;
        Activate(*Closeout());
        page = std::make_unique<limitstest::Hand>(Closeout()->ListPage());
        return true;
    }
    void LoadCloseout(const fs::path& p) {
        AnswerFileDialogsWith(p.string());
        page->Click(IDC_COL_LOAD);
    }
    std::string CloseoutStatus() const { return page->Text(IDC_COL_STATUS); }
    std::vector<std::string> Results() const { return page->Column(IDC_COL_LIST, 12); }
    bool SendCloseout() {
        page->Click(IDC_COL_SEND);
        return PumpUntil([&] { return !Closeout()->ListPage().IsRunning(); });
    }

    // A close-out line as a dealer writes one, fields between commas, field n (from 1) changed.
    std::string CloseoutLine(const testhost::ContractLine& c, const std::map<int, std::string>& changes = {}) const {
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        std::vector<std::string> f = {"1",          "1", kOtherMember, "CLIENT1",  "ABCDE1234F",
                                      "1",          c.instrument,      c.symbol,   expiry,
                                      "",           "",                std::to_string(c.regularLot),
                                      "100.00",     "5",               "2",        "2",
                                      "CLOSE OUT"};
        for (const auto& [n, v] : changes) f[static_cast<size_t>(n - 1)] = v;
        std::string line;
        for (size_t i = 0; i < f.size(); ++i) line += (i == 0 ? "" : ",") + f[i];
        return line;
    }
    static fs::path WriteCsv(const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\r\n";
        const fs::path p = Files() / name;
        SetFileBytes(p, bytes);
        return p;
    }
    static fs::path CloseoutResult() { return ResultFile("closeoutofflnres.csv"); }

    int user = 20;
    const char* password = "Corp@020";
    int16_t category = 3;
    std::unique_ptr<limitstest::Hand> page;
};

}  // namespace offlinetest
