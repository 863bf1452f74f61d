/*
 * Formats a moment as UTC text with milliseconds; the form without an argument passes the current
 * time to the other.
 */
#include "timestamp.h"

#include <cstdio>
#include <ctime>

std::string timestamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return timestamp(now);
}

std::string timestamp(const timeval& moment) {
    time_t seconds = moment.tv_sec;
    tm utc{};
    // A year too large for tm's int fails here and gives an empty text.
    if (gmtime_r(&seconds, &utc) == nullptr) {
        return std::string();
    }
    char text[64];
    snprintf(text, sizeof text, "%d/%02d/%02d %d:%02d:%02d.%03d", utc.tm_year + 1900, utc.tm_mon + 1,
             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(moment.tv_usec / 1000));
    return text;
}
