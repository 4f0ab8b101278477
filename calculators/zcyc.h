// The exchange's zero-coupon yield curve: the four parameters of a Nelson-Siegel curve that the
// host sends in a 5297, kept in theta.dat on the data drive, and the curve computed from them at
// weekly maturities out to 7,301 days. The arithmetic is single precision throughout, as the
// exchange publishes its curve. The graph window owns one and hands it every 5297.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// theta.dat's record, little-endian as written here.
struct ZCYC_FILE_RECORD {
    float fLevel;
    float fSlope;
    float fCurvature;
    float fTau;
    char szTime[10];  // "HH:MM:SS" of the host's message, NUL, one spare byte
    char szDate[10];  // "DDMMMYYYY" of receipt, NUL
};
static_assert(sizeof(ZCYC_FILE_RECORD) == 36);
static_assert(offsetof(ZCYC_FILE_RECORD, szTime) == 16);
static_assert(offsetof(ZCYC_FILE_RECORD, szDate) == 26);

// The 5297 body after the 40-byte header: the parameters x 10,000, big-endian; a refused one
// carries its 128-character error text at 54 instead.
constexpr size_t kZcycLevelOffset = 40;
constexpr size_t kZcycMessageSize = 56;
constexpr size_t kZcycErrorTextOffset = 54;
constexpr size_t kZcycErrorTextSize = 128;

struct ZCYC_RANGE {
    float fMinYield, fMaxYield, fMinYears, fMaxYears;
};

class CZCYC {
public:
    static constexpr int kMaxPoints = 1100;
    static constexpr int kCurvePoints = 1044;  // days 0, 7, ... 7301

    // Deletes a theta.dat left from before: a curve lives only from the next 5297.
    CZCYC();
    virtual ~CZCYC() = default;

    // Writes theta.dat from a 5297 of len bytes as the routing delivers it (header in this
    // machine's order, body big-endian); 0 when the level is negative, the message is
    // short or the file cannot be written (the previous file is then kept), and the caller says
    // "Error Writing File".
    int SaveCurveParameters(const uint8_t* msg, size_t len);
    // The parameters of theta.dat's last complete record and the curve from them: the number of
    // points, or 0 (parameters zeroed) without a readable record.
    int LoadCurve();
    float YieldAt(float years);
    ZCYC_RANGE GetRange(int points) const;
    // 1 when c may stay in a maturity entry whose text after typing is text.
    static int ValidateYearsChar(char c, const std::string& text);
    // The path of name in the data folder of the current market's drive; empty when there is none.
    static std::string GetDataFilePath(const std::string& name);

    float Level() const { return m_fLevel; }
    float Slope() const { return m_fSlope; }
    float Curvature() const { return m_fCurvature; }
    float Tau() const { return m_fTau; }
    const std::array<float, kMaxPoints>& Maturities() const { return m_fMaturities; }
    const std::array<float, kMaxPoints>& Yields() const { return m_fYields; }

private:
    float m_fLevel = 0, m_fSlope = 0, m_fCurvature = 0, m_fTau = 0;
    float m_fDecay = 0, m_fLoading = 0, m_fSlopeTerm = 0, m_fCurvatureTerm = 0;
    float m_fYears = 0, m_fYield = 0;
    std::array<float, kMaxPoints> m_fMaturities{};
    std::array<float, kMaxPoints> m_fYields{};
};
