// Shared equipment of the printing tests: a fresh session and settings store, the default printer
// entry, the recording printer, and the file printer's spool folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "resources/resources.h"
#include "tests/common/settings_fixture.h"

namespace printingtest {

inline std::string SpoolBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file printer's entry: drawn slips become PDF files, raw ones their bytes.
inline constexpr const char* kFilePrinterEntry = "ZORTCO File Printer,FILE,";

class PrintingFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        resources::Install();
        recorder = std::make_shared<platform::CRecordingPrinter>();
        recorder->name = "PrinterA";
        platform::InstallRecordingPrinter(recorder);
    }
    void TearDown() override {
        platform::InstallRecordingPrinter(nullptr);
        SettingsFixture::TearDown();
    }
    static void SetDevice(const std::string& value) { WriteProfileString("windows", "device", value.c_str()); }
    static std::vector<std::filesystem::path> Spooled() { return platform::SpooledDocuments(); }

    std::shared_ptr<platform::CRecordingPrinter> recorder;
};

}  // namespace printingtest
