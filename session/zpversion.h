// The version record: three two-character texts that describe the terminal's version; it is shown
// to the user and its number is sent to the host at logon.
#pragma once

#include <cstdint>
#include <string>

class CZPVersion {
public:
    CZPVersion(std::string major, std::string minor, std::string build)
        : strMajor(std::move(major)), strMinor(std::move(minor)), strBuild(std::move(build)) {}
    virtual ~CZPVersion() = default;

    // Major, minor and build joined without separator: "015300".
    std::string GetText() const { return strMajor + strMinor + strBuild; }
    // The joined text read as a number by atol's rules (digits up to the first non-digit): 15300.
    int32_t ToNumber() const;

    std::string strMajor;
    std::string strMinor;
    std::string strBuild;
};
