// The application log as a test reads it back: the whole file as text (empty when there is none).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/applog.h"

inline std::string ApplicationLogText() {
    std::ifstream file(ApplicationLogPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
