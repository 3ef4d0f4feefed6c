/*
 * Converts a LogDateTime (a duration since the epoch plus a UTC flag) to and from ISO 8601 text,
 * QDateTime and clock strings. A local value stores wall-clock fields shifted by the machine's UTC
 * offset, so civil() splits the count into date and time with no zone lookup. A UTC value keeps
 * the instant itself. parse() walks a Scanner through the date, an optional time and an optional
 * zone. appendIsoString() writes the form that parse() reads back.
 */
#include "core/logfile/log_date_time.h"

#include <cstdio>
#include <ctime>

using namespace std::chrono;

namespace {

struct Civil {
    year_month_day date;
    hh_mm_ss<LogDateTime::Fields> time;
};

// floor rounds toward minus infinity, so a count before the epoch still gives a non-negative time
// of day. For example, -1 µs becomes 1969-12-31 23:59:59.999999.
Civil civil(LogDateTime::Fields sinceEpoch)
{
    const auto day = floor<days>(sinceEpoch);
    return {year_month_day(sys_days(day)), hh_mm_ss<LogDateTime::Fields>(sinceEpoch - day)};
}

LogDateTime::Fields fromCivil(year_month_day date, LogDateTime::Fields timeOfDay)
{
    return sys_days(date).time_since_epoch() + timeOfDay;
}

// A cursor over the text with the few matching steps ISO 8601 needs.
class Scanner
{
public:
    explicit Scanner(std::string_view text) : _text(text) {}

    bool atEnd() const { return _pos == _text.size(); }
    bool take(char c)
    {
        if (atEnd() || _text[_pos] != c)
            return false;
        ++_pos;
        return true;
    }
    bool takeAnyOf(std::string_view chars, char *taken = nullptr)
    {
        if (atEnd() || chars.find(_text[_pos]) == std::string_view::npos)
            return false;
        if (taken != nullptr)
            *taken = _text[_pos];
        ++_pos;
        return true;
    }
    bool digitAhead() const { return !atEnd() && _text[_pos] >= '0' && _text[_pos] <= '9'; }
    // Exactly `count` digits.
    std::optional<int> number(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!digitAhead())
                return std::nullopt;
            value = value * 10 + (_text[_pos++] - '0');
        }
        return value;
    }
    // Any number of digits as microseconds; digits past the sixth are cut off.
    std::optional<int> fraction()
    {
        if (!digitAhead())
            return std::nullopt;
        int micros = 0;
        int scale = 100000;
        while (digitAhead()) {
            micros += (_text[_pos++] - '0') * scale;
            scale /= 10;
        }
        return micros;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

// A sign selects the expanded form, with exactly six digits such as "+012345" or "-000001".
// Without a sign, exactly four digits are read, which covers the years 0000 to 9999.
std::optional<year> parseYear(Scanner &in)
{
    char sign = '+';
    if (in.takeAnyOf("+-", &sign)) {
        const auto extended = in.number(6);
        if (!extended || *extended > 32767) // the range of std::chrono::year
            return std::nullopt;
        return year(sign == '-' ? -*extended : *extended);
    }
    const auto plain = in.number(4);
    if (!plain)
        return std::nullopt;
    return year(*plain);
}

} // namespace

LogDateTime LogDateTime::now()
{
    // Truncates the system clock to whole Fields units, then treats the result as UTC and shifts
    // it to local time.
    return fromUtcMicros(floor<Fields>(system_clock::now().time_since_epoch()).count());
}

LogDateTime LogDateTime::fromUtcMicros(std::int64_t microsSinceEpoch)
{
    const Fields utc(microsSinceEpoch);
    // localtime_r supplies the offset in force at that instant, and tm_gmtoff (in seconds east of
    // UTC) is added so the fields read as local wall-clock time. For example, 12:00Z in a +02:00
    // zone is kept as 14:00, not marked UTC.
    const std::time_t whole = static_cast<std::time_t>(floor<seconds>(utc).count());
    std::tm local{};
    localtime_r(&whole, &local);
    return {utc + seconds(local.tm_gmtoff), false};
}

LogDateTime LogDateTime::fromDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    // A fixed offset or a named zone is not this machine's clock: keep the instant, as UTC.
    const bool utc = dateTime.timeSpec() != Qt::LocalTime;
    const QDateTime clock = utc ? dateTime.toUTC() : dateTime;
    const QDate date = clock.date();
    const QTime time = clock.time();
    const auto day = year_month_day(year(date.year()), month(unsigned(date.month())), ::day(unsigned(date.day())));
    // A local QDateTime's date and time are already wall-clock fields, which is the form
    // fromUtcMicros stores. Only milliseconds survive, since QTime holds no finer unit.
    return {fromCivil(day, milliseconds(time.msecsSinceStartOfDay())), utc};
}

std::optional<LogDateTime> LogDateTime::parse(std::string_view text)
{
    Scanner in(text);
    const auto y = parseYear(in);
    if (!y)
        return std::nullopt;
    // A dash after the year selects the extended form, and then the second dash is required.
    // Without the first dash, the basic form YYYYMMDD is read.
    const bool extended = in.take('-');
    const auto m = in.number(2);
    if (!m || (extended && !in.take('-')))
        return std::nullopt;
    const auto d = in.number(2);
    if (!d)
        return std::nullopt;
    // ok() rejects impossible dates such as month 13 or February 30.
    const year_month_day date(*y, month(unsigned(*m)), day(unsigned(*d)));
    if (!date.ok())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, micros = 0;
    bool utc = false;
    minutes offset{0};
    // T, t or a space starts the time. Without one, the date alone means midnight.
    if (in.takeAnyOf("Tt ")) {
        const auto h = in.number(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        // Minutes and seconds are optional. A colon after the hour demands minutes, and seconds
        // follow either a colon or, in the basic form only, two more digits directly. So "10",
        // "10:00" and "1000" are accepted, but "10:" fails.
        const bool colons = in.take(':');
        if (in.digitAhead()) {
            const auto mm = in.number(2);
            if (!mm)
                return std::nullopt;
            minute = *mm;
            if (in.take(':') || (!colons && in.digitAhead())) {
                const auto ss = in.number(2);
                if (!ss)
                    return std::nullopt;
                second = *ss;
                if (in.takeAnyOf(".,")) {
                    const auto fraction = in.fraction();
                    if (!fraction)
                        return std::nullopt;
                    micros = *fraction;
                }
            }
        } else if (colons) {
            return std::nullopt;
        }
        // Ranges are checked only after all digits are read, so hour 24 and second 60 are both
        // rejected.
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;

        // One optional space may stand before the zone designator.
        in.take(' ');
        char sign = '+';
        if (in.takeAnyOf("Zz")) {
            utc = true;
        } else if (in.takeAnyOf("+-", &sign)) {
            const auto offsetHours = in.number(2);
            if (!offsetHours)
                return std::nullopt;
            in.take(':');
            int offsetMinutes = 0;
            if (in.digitAhead()) {
                const auto parsed = in.number(2);
                if (!parsed)
                    return std::nullopt;
                offsetMinutes = *parsed;
            }
            if (*offsetHours > 23 || offsetMinutes > 59)
                return std::nullopt;
            // The offset is subtracted below, so the stored instant is UTC. For example,
            // 10:00+02:00 becomes 08:00Z.
            offset = hours(*offsetHours) + minutes(offsetMinutes);
            if (sign == '-')
                offset = -offset;
            utc = true;
        }
    }
    if (!in.atEnd())
        return std::nullopt;
    const Fields timeOfDay = hours(hour) + minutes(minute) + seconds(second) + microseconds(micros);
    // Without a zone, offset is zero and utc stays false, so the fields are kept as given, as
    // local wall-clock time.
    const Fields sinceEpoch = fromCivil(date, timeOfDay) - offset;
    // A zone offset can push the last or first representable day out of range.
    if (!civil(sinceEpoch).date.year().ok())
        return std::nullopt;
    return LogDateTime(sinceEpoch, utc);
}

std::string LogDateTime::toIsoString() const
{
    std::string result;
    appendIsoString(result);
    return result;
}

void LogDateTime::appendIsoString(std::string &out) const
{
    const Civil fields = civil(_sinceEpoch);
    const int y = int(fields.date.year());
    const auto micros = int(fields.time.subseconds().count());
    char text[32];
    char *p = text;
    const auto digits = [&p](int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            p[i] = char('0' + value % 10);
        p += count;
    };
    // Years outside 0000–9999 take the signed six-digit form, which parse() reads back.
    if (y >= 0 && y <= 9999) {
        digits(y, 4);
    } else {
        *p++ = y < 0 ? '-' : '+';
        digits(y < 0 ? -y : y, 6);
    }
    *p++ = '-';
    digits(int(unsigned(fields.date.month())), 2);
    *p++ = '-';
    digits(int(unsigned(fields.date.day())), 2);
    *p++ = 'T';
    digits(int(fields.time.hours().count()), 2);
    *p++ = ':';
    digits(int(fields.time.minutes().count()), 2);
    *p++ = ':';
    digits(int(fields.time.seconds().count()), 2);
    *p++ = '.';
    // Milliseconds always appear, and the other three digits only when they are not zero. So
    // 250000 µs prints .250, and 250125 µs prints .250125.
    digits(micros / 1000, 3);
    if (micros % 1000 != 0)
        digits(micros % 1000, 3);
    // A local value gets no suffix, so parse() reads it back as local.
    if (_utc)
        *p++ = 'Z';
    out.append(text, std::size_t(p - text));
}

// Microseconds are truncated to milliseconds, not rounded: 59.9999 s prints as 59.999.
QString LogDateTime::clockText() const
{
    const auto time = civil(_sinceEpoch).time;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()), int(time.subseconds().count() / 1000));
    return QString::fromLatin1(text);
}

QString LogDateTime::clockTextMicros() const
{
    const auto time = civil(_sinceEpoch).time;
    char text[20];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06d", int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()), int(time.subseconds().count()));
    return QString::fromLatin1(text);
}

QDateTime LogDateTime::toDateTime() const
{
    const Civil fields = civil(_sinceEpoch);
    const QDate date(int(fields.date.year()), int(unsigned(fields.date.month())), int(unsigned(fields.date.day())));
    const QTime time(int(fields.time.hours().count()), int(fields.time.minutes().count()),
                     int(fields.time.seconds().count()), int(fields.time.subseconds().count() / 1000));
    // A local value becomes a Qt local time with the same wall-clock fields. Digits below a
    // millisecond are dropped.
    return QDateTime(date, time, _utc ? Qt::UTC : Qt::LocalTime);
}
