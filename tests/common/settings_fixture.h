// A fresh session object over an empty settings store in a private $ZORTCO_HOME, with message
// boxes answered without a screen; and a look into the store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QThread>

#include <filesystem>

#include "session/config.h"
#include "core/registry.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appsession.h"
#include "tests/common/temp_home.h"

// The text of a value, "<no key>" or "<missing>".
inline std::string StoredValue(const std::string& key, const char* name) {
    CRegistry reg;
    if (!reg.Open(HKEY_CURRENT_USER, key.c_str(), "", 0)) return "<no key>";
    if (!reg.ValueExists(name)) return "<missing>";
    return reg.ReadString(name);
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetRegistryForTests();
        CreateSession();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord&) { return boxAnswer; });
        platform::ClearMessageBoxRecords();
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        delete gApp.m_pDB;
        gApp.m_pDB = nullptr;
        DestroySession();
        platform::ResetRegistryForTests();
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }

    int boxAnswer = IDOK;
    TempHome home;
};

// The above with the local database engine over a database root on drive C: an empty common
// database, the INITIAL file set, and the common database open on this (the main) thread.
class LocalDatabaseFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        db = new CRDMDB;
        gApp.m_pDB = db;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        {
            // The settings tree exists after the first start; "BackUPDrive" takes its default "A".
            CRegistry settings(HKEY_CURRENT_USER, "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings", "", TRUE);
        }
        root = Local("C:\\RIZIDOZA-KWL");
        std::filesystem::create_directories(root);
        ASSERT_EQ(ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA"), 0);
        ASSERT_EQ(ldb::CreateDatabaseFiles(root / "INITIAL", "IdvRiziDOZA"), 0);
        ASSERT_EQ(db->InitTFS("C:\\RIZIDOZA-KWL\\"), 0);
        ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    }
    void TearDown() override {
        CUtility::SetFileCopyHookForTests(nullptr);
        gApp.CloseCommonDatabase();
        gApp.CloseThreadDatabase(1);
        db->TermTFS();
        SettingsFixture::TearDown();
    }
    static std::filesystem::path Local(const std::string& windowsPath) {
        return std::filesystem::path(CUtility::ToLocalPath(windowsPath));
    }
    // Every file under the database root (the backup folder lies in it), as a path relative to
    // the root with "/" between folders, sorted. The write-ahead log and its index beside a
    // database file ("<file>-wal", "<file>-shm") are left out: the storage keeps them while the
    // database is open and removes them when the last task closes it.
    std::vector<std::string> FilesUnderDatabaseRoot() const {
        std::vector<std::string> all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) all.push_back(e.path().lexically_relative(root).generic_string());
        std::vector<std::string> out;
        for (const std::string& name : all) {
            const bool companion = name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm")) &&
                                   std::find(all.begin(), all.end(), name.substr(0, name.size() - 4)) != all.end();
            if (!companion) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    CRDMDB* db = nullptr;
    std::filesystem::path root;
};
