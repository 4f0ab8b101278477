#include "calculators/zcyc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/paths.h"
#include "session/appsession.h"

namespace {

constexpr const char* kCurveFile = "theta.dat";

float Parameter(const uint8_t* msg, size_t offset) {
    return static_cast<float>(static_cast<int32_t>(ReadBE32(msg + offset))) / 10000.0f;
}

void StoreLE(uint8_t* out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float LoadLE(const uint8_t* in) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

}  // namespace

CZCYC::CZCYC() {
    const std::string path = GetDataFilePath(kCurveFile);
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
}

std::string CZCYC::GetDataFilePath(const std::string& name) {
    if (!SessionExists()) return {};
    const std::string drive = CUtility::GetLogDrive(gApp.m_nMarket.load());
    if (drive.size() != 1) return {};
    const auto path = platform::MapPath(drive + ":\\ZORTCODATA-KWL\\" + name);
    return path ? path->string() : std::string();
}

int CZCYC::SaveCurveParameters(const uint8_t* msg, size_t len) {
    if (msg == nullptr || len < kZcycMessageSize) return 0;
    ZCYC_FILE_RECORD rec{};
    // The routing hands the header in this machine's order, the body as the host sent it.
    int32_t time = 0;
    std::memcpy(&time, msg + 4, sizeof time);
    CUtility::SecondsToTimeText(time, rec.szTime);
    char date[32] = {};
    CUtility::SecondsToDateText(0, date);
    std::memcpy(rec.szDate, date, 9);
    rec.fLevel = Parameter(msg, kZcycLevelOffset);
    // The exchange never publishes a negative level: such a message is refused whole.
    if (std::signbit(rec.fLevel) && rec.fLevel != 0) return 0;
    rec.fSlope = Parameter(msg, kZcycLevelOffset + 4);
    rec.fCurvature = Parameter(msg, kZcycLevelOffset + 8);
    rec.fTau = Parameter(msg, kZcycLevelOffset + 12);

    const std::string path = GetDataFilePath(kCurveFile);
    if (path.empty()) return 0;
    // A file in the folder's place fails the write below, which says so; it throws nothing.
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    uint8_t bytes[sizeof(ZCYC_FILE_RECORD)] = {};
    StoreLE(bytes, rec.fLevel);
    StoreLE(bytes + 4, rec.fSlope);
    StoreLE(bytes + 8, rec.fCurvature);
    StoreLE(bytes + 12, rec.fTau);
    std::memcpy(bytes + 16, rec.szTime, sizeof rec.szTime);
    std::memcpy(bytes + 26, rec.szDate, sizeof rec.szDate);
    // Written beside and renamed over, so that a failed write keeps the previous curve.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(reinterpret_cast<const char*>(bytes), sizeof bytes) || !out.flush()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return 0;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return ec ? 0 : 1;
}

int CZCYC::LoadCurve() {
    const std::string path = GetDataFilePath(kCurveFile);
    std::ifstream in(path, std::ios::binary);
    uint8_t bytes[sizeof(ZCYC_FILE_RECORD)];
    bool any = false;
    uint8_t last[sizeof bytes] = {};
    while (!path.empty() && in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
        std::memcpy(last, bytes, sizeof bytes);
        any = true;
    }
    if (!any) {
        m_fLevel = m_fSlope = m_fCurvature = m_fTau = 0;
        return 0;
    }
    m_fLevel = LoadLE(last);
    m_fSlope = LoadLE(last + 4);
    m_fCurvature = LoadLE(last + 8);
    m_fTau = LoadLE(last + 12);
    for (int i = 0; i < kCurvePoints; ++i) {
        const float years = static_cast<float>(i * 7) / 365.0f;
        m_fMaturities[static_cast<size_t>(i)] = years;
        m_fYields[static_cast<size_t>(i)] = YieldAt(years);
    }
    return kCurvePoints;
}

float CZCYC::YieldAt(float years) {
    m_fYears = years;
    if (years == 0.0f) {
        m_fYield = m_fLevel + m_fSlope;
        return m_fYield;
    }
    const float x = years / m_fTau;
    m_fDecay = std::exp(-x);
    m_fLoading = (1.0f - m_fDecay) / x;
    m_fSlopeTerm = (m_fSlope + m_fCurvature) * m_fLoading;
    m_fCurvatureTerm = m_fCurvature * m_fDecay;
    m_fYield = m_fLevel + m_fSlopeTerm - m_fCurvatureTerm;
    return m_fYield;
}

ZCYC_RANGE CZCYC::GetRange(int points) const {
    ZCYC_RANGE r{m_fYields[0], m_fYields[0], m_fMaturities[0], m_fMaturities[0]};
    for (int i = 1; i < std::min(points, kMaxPoints); ++i) {
        const auto k = static_cast<size_t>(i);
        r.fMinYield = std::min(r.fMinYield, m_fYields[k]);
        r.fMaxYield = std::max(r.fMaxYield, m_fYields[k]);
        r.fMinYears = std::min(r.fMinYears, m_fMaturities[k]);
        r.fMaxYears = std::max(r.fMaxYears, m_fMaturities[k]);
    }
    return r;
}

int CZCYC::ValidateYearsChar(char c, const std::string& text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && c != '\b' && c != '\r' && c != '.') return 0;
    if (!digit && c != '.') return 1;
    if (std::count(text.begin(), text.end(), '.') > 1) return 0;
    const size_t point = text.find('.');
    return (point == std::string::npos ? text.size() : point) <= 2 ? 1 : 0;
}
