#pragma once
// A date-time as log files hold it: wall-clock fields to the microsecond, in
// local time (written without a zone) or in UTC (read from a text that gave
// "Z" or an offset). Keeping the fields rather than an instant makes a log
// read back exactly as written, whatever the time zone or its DST rules.
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LogDateTime
{
public:
    using Fields = std::chrono::duration<std::int64_t, std::micro>;

    // 0000-01-01T00:00:00.000 local: what a log without a readable save time gets.
    LogDateTime() = default;
    LogDateTime(Fields sinceEpoch, bool utc) : _sinceEpoch(sinceEpoch), _utc(utc) {}

    // The current local time, to the microsecond.
    static LogDateTime now();
    // The local time of an instant given in microseconds since 1970-01-01 UTC (the zone
    // of this machine at that instant).
    static LogDateTime fromUtcMicros(std::int64_t microsSinceEpoch);
    // Local time stays local; any other time becomes the same instant in UTC. To the
    // millisecond, as QDateTime holds it; an invalid QDateTime gives the placeholder.
    static LogDateTime fromDateTime(const QDateTime &dateTime);
    // The ISO 8601 forms "2025-01-31", "2025-01-31T14:03", "20250131T140307,5",
    // "2025-01-31 14:03:07.250123Z", "…+02:00"; a zone makes it the same instant in UTC.
    static std::optional<LogDateTime> parse(std::string_view text);

    // "2025-01-31T14:03:07.250", "…07.250123" when there are microseconds; a UTC
    // time ends in "Z" so it reads back as UTC.
    std::string toIsoString() const;
    // The same text appended to `out`, for writers of many times.
    void appendIsoString(std::string &out) const;
    // "14:03:07.250": the clock time the monitor shows.
    QString clockText() const;
    // "14:03:07.250123": the same to the microsecond, as the detail pane shows it.
    QString clockTextMicros() const;
    QDateTime toDateTime() const;

    // The clock fields counted from 1970-01-01T00:00 of the same clock.
    Fields sinceEpoch() const { return _sinceEpoch; }
    bool isUtc() const { return _utc; }

    bool operator==(const LogDateTime &) const = default;

private:
    Fields _sinceEpoch = -std::chrono::duration_cast<Fields>(std::chrono::days(719528));
    bool _utc = false;
};
