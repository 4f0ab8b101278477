// Equipment of the colour-scheme tests: the shell's main frame, views of any window kind that keep
// a colour block and count their repaint notices, and scheme files written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/colorscheme.h"
#include "session/config.h"
#include "core/utility.h"
#include "core/wire.h"
#include "platform/paths.h"
#include "tests/shell/shell_fixture.h"

namespace colourtest {

using Bytes = std::vector<uint8_t>;
using Colours = std::vector<COLORREF>;

// A view of any kind with the kind's colour block; a market watch carries its own number.
class CColourView : public shelltest::CStandInView, public IColourBlockWindow {
public:
    explicit CColourView(int type) : CStandInView(type) {
        const SCHEME_KIND* info = FindSchemeKind(type);
        slotCount = info ? info->nSlots : 0;
    }
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        if (kind != GetWindowType() || slotCount == 0) return nullptr;
        if (bytes) *bytes = static_cast<size_t>(slotCount) * sizeof(COLORREF);
        return block;
    }
    int GetMarketWatchNumber() const override { return number; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COLOURS_CHANGED) ++notices;
        return CStandInView::WindowProc(msg, wParam, lParam);
    }
    Colours Block() const { return Colours(block, block + slotCount); }
    void Fill(COLORREF first) {
        for (int s = 0; s < slotCount; ++s) block[s] = first + static_cast<COLORREF>(s);
    }

    COLORREF block[12] = {};
    int slotCount = 0;
    int number = 0;
    int notices = 0;
};

// n colours first, first + 1, ...
inline Colours Seq(COLORREF first, int n) {
    Colours c;
    for (int i = 0; i < n; ++i) c.push_back(first + static_cast<COLORREF>(i));
    return c;
}

inline void PutLE(Bytes& out, uint32_t v) {
    uint8_t w[4];
    WriteLE32(w, v);
    out.insert(out.end(), w, w + 4);
}

// One record as the file holds it: kind, number, the slotCount, all little-endian.
inline Bytes Record(int32_t kind, int32_t number, const Colours& block) {
    Bytes out;
    PutLE(out, static_cast<uint32_t>(kind));
    PutLE(out, static_cast<uint32_t>(number));
    for (COLORREF c : block) PutLE(out, c);
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A scheme file in the colour folder of a terminal whose data drive is C, before it logs on.
inline void WriteDataScheme(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path folder = *platform::MapPath("C:\\ZortCOData-KWL\\Colour");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (name + ".zcf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The records of a file as {kind, number} pairs (the blocks sized by kind).
inline std::vector<std::pair<int, int>> RecordKeys(const Bytes& file) {
    std::vector<std::pair<int, int>> keys;
    size_t at = 0;
    while (at + 8 <= file.size()) {
        const int kind = static_cast<int32_t>(ReadLE32(&file[at]));
        const int number = static_cast<int32_t>(ReadLE32(&file[at + 4]));
        keys.emplace_back(kind, number);
        const SCHEME_KIND* info = FindSchemeKind(kind);
        if (info == nullptr) break;
        at += 8 + static_cast<size_t>(info->nSlots) * 4;
    }
    return keys;
}

class ColourSchemeFixture : public shelltest::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        for (int m = 0; m < 2; ++m) SetConfigField(gApp.m_Config[m].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_nDefaultMarket = 1;
        gApp.m_nMarket = 1;
        gApp.m_nSettingsMarket = 1;
        gApp.m_nSettingsUserId = 25;
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_strColorScheme = "Blue";
        CColorScheme::ResetFolderCreatedForTests();
        std::filesystem::create_directories(Folder());
    }

    static std::filesystem::path DataRoot() { return *platform::MapPath("C:\\ZortCOData-KWL"); }
    static std::filesystem::path Folder() { return DataRoot() / "Colour"; }
    static std::filesystem::path FileOf(const std::string& name) { return Folder() / (name + ".zcf"); }

    static void WriteScheme(const std::string& name, const Bytes& bytes) {
        std::ofstream out(FileOf(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes ReadScheme(const std::string& name) {
        std::ifstream in(FileOf(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Opens a view of the kind through the factory's method; the view in slot.
    CColourView* Open(const std::string& viewClass, int type, const std::string& method, int slot = 0) {
        if (!registeredView(viewClass)) StandIn<CColourView>(viewClass, type);
        if (CAppFactory().CreateByMethod(method, 1) == nullptr) return nullptr;
        return dynamic_cast<CColourView*>(gApp.GetWindow(type, slot));
    }
    bool registeredView(const std::string& name) const {
        return std::find(registered.begin(), registered.end(), name) != registered.end();
    }

    static Colours SessionBlock(int kind) {
        size_t bytes = 0;
        COLORREF* block = gApp.m_ColourArrays.FirstBlock(kind, &bytes);
        return Colours(block, block + bytes / sizeof(COLORREF));
    }
    static void SetSessionBlock(int kind, const Colours& colours) {
        size_t bytes = 0;
        COLORREF* block = gApp.m_ColourArrays.FirstBlock(kind, &bytes);
        std::copy(colours.begin(), colours.end(), block);
    }
};

}  // namespace colourtest
