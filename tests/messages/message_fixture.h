// The message windows' fixture: the shell's (a session, settings and main frame per test) with
// the local database over a temporary root, the common and the market's individual database open
// on this thread, and stored messages written as the message dispatch writes them.
#pragma once

#include <QThread>

#include <filesystem>

#include "session/config.h"
#include "core/registry.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "tests/messages/message_records.h"
#include "tests/shell/shell_fixture.h"

namespace messagetest {

class MessageWindowFixture : public shelltest::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        db = new CRDMDB;
        gApp.m_pDB = db;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_MarketSession[1].m_bActive.Store(1);
        gApp.m_MarketSession[1].m_strMember = "M0001";
        gApp.m_nMarket = 1;
        gApp.m_nSettingsMarket = 1;
        gApp.m_nMessageDownload = 0;
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        {
            CRegistry settings(HKEY_CURRENT_USER, "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings", "", TRUE);
        }
        const std::filesystem::path root = CUtility::ToLocalPath("C:\\RIZIDOZA-KWL");
        std::filesystem::create_directories(root);
        ASSERT_EQ(ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA"), 0);
        ASSERT_EQ(ldb::CreateDatabaseFiles(root / "INITIAL", "IdvRiziDOZA"), 0);
        ASSERT_EQ(db->InitTFS("C:\\RIZIDOZA-KWL\\"), 0);
        ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
        ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    }
    void TearDown() override {
        gApp.m_bDownloadRunning = 0;
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        gApp.CloseCommonDatabase();
        gApp.CloseThreadDatabase(1);
        db->TermTFS();
        gApp.m_pDB = nullptr;
        ShellFixture::TearDown();
        delete db;
    }
    // Stores the messages, each in its own transaction as the dispatch does.
    void Store(const std::vector<MESSAGE_AREA_RECORD>& records) {
        for (const MESSAGE_AREA_RECORD& r : records) ASSERT_EQ(db->AppendMessageRecord(&r, r.iMarketIndex, 1), 0);
    }

    CRDMDB* db = nullptr;
};

}  // namespace messagetest
