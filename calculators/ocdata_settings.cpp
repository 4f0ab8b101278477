// The chain's settings in the registry and its export file.
#include <cstdio>
#include <fstream>

#include "calculators/ocdata.h"
#include "session/appregistry.h"

namespace {

// The chain belongs to the derivatives market: its settings live under that market's user, so
// that a change of the current market while it is open cannot move them.
constexpr int16_t kChainMarket = 1;

constexpr const char* kColumnSettings = "OptionChainColumnSettings";
constexpr const char* kGridHighlight = "OptionChainGridHighlight";
constexpr const char* kGridVisible = "OptionChainGridVisible";
constexpr const char* kResolution = "OptionChainResolution";

int ReadText(const char* name, std::string& text) {
    text.clear();
    std::string stored;
    if (CAppRegistry().GetUserString(name, stored, kChainMarket) != 0) text = stored;
    return text.empty() ? 0 : 1;
}

// Only the exact text "FALSE" turns a flag off; anything else, or nothing stored, leaves it on.
int ReadFlag(const char* name) {
    std::string stored;
    if (CAppRegistry().GetUserString(name, stored, kChainMarket) == 0) return 1;
    return stored == "FALSE" ? 0 : 1;
}

int WriteText(const char* name, const std::string& text) {
    return CAppRegistry().SetUserString(name, text.c_str(), kChainMarket) != 0 ? 1 : 0;
}

}  // namespace

int COCData::ReadColumnSettings(std::string& text) { return ReadText(kColumnSettings, text); }

int COCData::ReadGridHighlight() { return ReadFlag(kGridHighlight); }

int COCData::ReadGridVisible() { return ReadFlag(kGridVisible); }

int COCData::ReadResolution(std::string& text) { return ReadText(kResolution, text); }

int COCData::WriteColumnSettings(const std::string& text) { return WriteText(kColumnSettings, text); }

int COCData::WriteGridHighlight(int flag) { return WriteText(kGridHighlight, flag != 0 ? "TRUE" : "FALSE"); }

int COCData::WriteGridVisible(int flag) { return WriteText(kGridVisible, flag != 0 ? "TRUE" : "FALSE"); }

int COCData::WriteResolution(const std::string& text) { return WriteText(kResolution, text); }

int COCData::WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return 0;
    for (const std::string& line : lines) {
        out << line << "\r\n";
        if (!out) return 0;
    }
    out.close();
    return out.fail() ? 0 : 1;
}
