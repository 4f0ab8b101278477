// The states scripts/screenshot offers, one function each that reaches the state from the started
// terminal and returns its picture (none when the state was not reached, the reason on stderr).
// A new state is one function and one line of the table.
#pragma once

#include <QPixmap>

#include <optional>
#include <string>
#include <vector>

class CZORTMain;
namespace testhost {
class CTestHost;
}

struct ShotContext {
    CZORTMain* main = nullptr;
    testhost::CTestHost* host = nullptr;
    std::string logon;  // "user member password"
};

struct ShotState {
    const char* name;
    const char* what;
    std::optional<QPixmap> (*take)(ShotContext&);
};

const std::vector<ShotState>& ShotStates();
const ShotState* FindShotState(const std::string& name);
