// The application clock: the exchange's time, kept as an offset from the PC's clock and turned
// into the clock and date texts once a second.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class QTimer;
struct tm;

// strftime in the C locale whatever the process locale (the application object sets the user's).
size_t FormatTimeInCLocale(char* out, size_t size, const char* format, const struct tm* time);

class CSysTime {
public:
    // Starts the one-second tick on the calling thread when it runs a Qt event loop.
    CSysTime();
    virtual ~CSysTime();
    CSysTime(const CSysTime&) = delete;
    CSysTime& operator=(const CSysTime&) = delete;

    // One tick: texts, current time and seconds of day of the exchange time now.
    void OnTick();
    // PC calendar time now plus the offset.
    int64_t ComputeExchangeTime() const;
    // From now on the clock runs at the exchange seconds given, moving with the PC's clock.
    void SetExchangeTime(int32_t exchangeSeconds);
    int64_t GetCurrentTime() const;
    int64_t GetSecondsOfDay() const;
    std::string GetClockText() const;
    void SetCurrentTime(int64_t calendarTime);
    void SetSecondsOfDay(int64_t seconds);
    void SetClockText(const std::string& text);
    // Rebuilds the caption text and has the main frame repaint its caption.
    void DrawClock(const std::string& clockText);
    int64_t GetOffset() const;

    // Written by the tick, read on the main thread only.
    const std::string& GetDateText() const { return m_strDateText; }
    const std::string& GetCaptionText() const { return m_strCaption; }

private:
    std::string m_strCaption;
    mutable std::mutex m_textLock;
    mutable std::mutex m_secondsLock;
    mutable std::mutex m_timeLock;
    mutable std::mutex m_offsetLock;
    int64_t m_nSecondsOfDay = 0;
    int64_t m_nCurrentTime = 0;
    int64_t m_nOffset = 0;
    int64_t m_nLastShown = 0;
    std::string m_strClockText;
    std::string m_strDateText;
    std::unique_ptr<QTimer> m_pTimer;
};
