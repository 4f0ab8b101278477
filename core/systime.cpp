/*
 * Derives the exchange's time from the PC clock plus a stored offset and publishes it as numbers
 * and texts. SetExchangeTime sets the offset; a one-second timer calls OnTick, which computes the
 * time, stores the results and has the main frame repaint its caption. The offset, current time,
 * seconds of day and clock text have a lock each, so two getters called in a row may return values
 * from different ticks.
 */
#include "core/systime.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <clocale>
#include <ctime>
#include <locale.h>

#include "core/wire.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {
constexpr UINT kNcPaint = 0x0085;  // the caption repaint request of the main frame
}

size_t FormatTimeInCLocale(char* out, size_t size, const char* format, const struct tm* time) {
    // Built once at the first call and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strftime_l(out, size, format, time, cLocale);
}

CSysTime::CSysTime() {
    // The clock ticks on the thread that built it, through that thread's event loop.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        m_pTimer = std::make_unique<QTimer>();
        m_pTimer->setInterval(1000);
        QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] { OnTick(); });
        m_pTimer->start();
    }
}

CSysTime::~CSysTime() {
    if (m_pTimer) m_pTimer->stop();
}

void CSysTime::OnTick() {
    const int64_t t = ComputeExchangeTime();
    // Skips a tick that falls in a second already shown. The test is for inequality, so a clock
    // set back is shown as well.
    if (t == m_nLastShown) return;
    m_nLastShown = t;
    // Exchange wall clock: fixed UTC+05:30 whatever the PC's zone.
    const time_t wall = static_cast<time_t>(t + kExchangeZoneOffset);
    struct tm tmv {};
    if (!gmtime_r(&wall, &tmv)) return;
    char clock[16];
    char date[32];
    FormatTimeInCLocale(clock, sizeof clock, "%H:%M:%S", &tmv);
    FormatTimeInCLocale(date, sizeof date, "%d %b %Y", &tmv);
    m_strDateText = date;
    SetCurrentTime(t);
    // Taken from the exchange wall clock, while the current time stored above has no zone added:
    // 09:15:30 gives 32400 + 900 + 30 = 33330.
    SetSecondsOfDay(static_cast<int64_t>(tmv.tm_hour) * 3600 + tmv.tm_min * 60 + tmv.tm_sec);
    SetClockText(clock);
    DrawClock(clock);
}

int64_t CSysTime::ComputeExchangeTime() const { return platform::NowSeconds() + GetOffset(); }

int64_t CSysTime::GetOffset() const {
    std::lock_guard<std::mutex> lock(m_offsetLock);
    return m_nOffset;
}

void CSysTime::SetExchangeTime(int32_t exchangeSeconds) {
    const int64_t now = platform::NowSeconds();
    std::lock_guard<std::mutex> lock(m_offsetLock);
    // Shifts the exchange's count to the calendar epoch before taking the difference. If that
    // gives 1005 while the PC reads 1000, the offset is 5, and at PC time 1010 the clock gives
    // 1015.
    m_nOffset = (static_cast<int64_t>(exchangeSeconds) + kExchangeEpochOffset) - now;
}

int64_t CSysTime::GetCurrentTime() const {
    std::lock_guard<std::mutex> lock(m_timeLock);
    return m_nCurrentTime;
}

int64_t CSysTime::GetSecondsOfDay() const {
    std::lock_guard<std::mutex> lock(m_secondsLock);
    return m_nSecondsOfDay;
}

std::string CSysTime::GetClockText() const {
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_strClockText;
}

void CSysTime::SetCurrentTime(int64_t calendarTime) {
    std::lock_guard<std::mutex> lock(m_timeLock);
    m_nCurrentTime = calendarTime;
}

void CSysTime::SetSecondsOfDay(int64_t seconds) {
    std::lock_guard<std::mutex> lock(m_secondsLock);
    m_nSecondsOfDay = seconds;
}

void CSysTime::SetClockText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_textLock);
    m_strClockText = text;
}

void CSysTime::DrawClock(const std::string& clockText) {
    if (!SessionExists()) return;
    CWnd* frame = gApp.m_pMainFrame;
    if (!frame || !IsWindow(frame->GetSafeHwnd())) return;
    // Must be set before the message below, since SendMessage returns only after the frame has
    // handled it.
    m_strCaption = std::string(12, ' ') + m_strDateText + std::string(4, ' ') + clockText;
    SendMessage(frame->GetSafeHwnd(), kNcPaint, 0, 0);
}
