/*
 * Checks LogDateTime, a date-time that is either local or marked UTC: what parse accepts and
 * rejects, the ISO text toIsoString writes, the clock texts, and conversions from QDateTime, from
 * engine microsecond stamps and from now. The table test also requires that each written text
 * parses back to an equal value.
 */
#include "core/logfile/log_date_time.h"

#include <gtest/gtest.h>

namespace {
// Only for texts known to parse; the table test is where failures are checked.
LogDateTime at(const char *written)
{
    return LogDateTime::parse(written).value();
}
} // namespace

// The fraction always has three digits and grows to six only when there is a part below the
// millisecond, even one as small as .000001; a missing time part reads as midnight.
TEST(LogDateTimeTest, WritesMillisecondsAndMicrosecondsOnlyWhenSet)
{
    EXPECT_EQ(at("2025-01-31T14:03:07.250").toIsoString(), "2025-01-31T14:03:07.250");
    EXPECT_EQ(at("2025-01-31T14:03:07.250123").toIsoString(), "2025-01-31T14:03:07.250123");
    EXPECT_EQ(at("2025-01-31T14:03:07.000001").toIsoString(), "2025-01-31T14:03:07.000001");
    EXPECT_EQ(at("2025-01-31T14:03:07").toIsoString(), "2025-01-31T14:03:07.000");
    EXPECT_EQ(at("2025-01-31").toIsoString(), "2025-01-31T00:00:00.000");
    EXPECT_EQ(LogDateTime().toIsoString(), "0000-01-01T00:00:00.000");
    EXPECT_EQ(at("1969-12-31T23:59:59.999999").toIsoString(), "1969-12-31T23:59:59.999999");
    EXPECT_EQ(at("2024-02-29T00:00:00").toIsoString(), "2024-02-29T00:00:00.000");
}

TEST(LogDateTimeTest, ReadsTheStandardFormsAndZonesBecomeUtc)
{
    // Zones are applied and marked Z: +02:00 at 14:03 gives 12:03Z, -0230 at 01:30 gives 04:00Z,
    // and +05 at 01:00 falls back to 20:00 of the previous day. Past six fraction digits the rest
    // is cut, not rounded.
    const struct {
        const char *text;
        const char *written; // nullptr: unparseable
    } cases[] = {
        {"2025-01-31T14:03:07.250Z", "2025-01-31T14:03:07.250Z"},
        {"2025-01-31T14:03:07.250z", "2025-01-31T14:03:07.250Z"},
        {"2025-01-31T14:03:07+02:00", "2025-01-31T12:03:07.000Z"},
        {"2025-01-31T01:30:00-0230", "2025-01-31T04:00:00.000Z"},
        {"2025-01-01T01:00:00+05", "2024-12-31T20:00:00.000Z"},
        {"2025-01-31 14:03", "2025-01-31T14:03:00.000"},
        {"2025-01-31T14", "2025-01-31T14:00:00.000"},
        {"20250131T140307,5", "2025-01-31T14:03:07.500"},
        {"2025-01-31T14:03:07.1234567", "2025-01-31T14:03:07.123456"},
        {"+012025-01-31T00:00:00", "+012025-01-31T00:00:00.000"},
        {"2025-02-29", nullptr},
        {"2025-13-01", nullptr},
        {"2025-01-31T24:00:00", nullptr},
        {"2025-01-31T14:60", nullptr},
        {"2025-01-31T14:03:07.", nullptr},
        {"2025-01-31T", nullptr},
        {"2025-01-31T14:03:07+25:00", nullptr},
        {"2025-01-31X", nullptr},
        {"2025-0131", nullptr},
        {"25-01-31", nullptr},
        {"", nullptr},
        {"yesterday", nullptr},
        {"+999999-01-01", nullptr},
        {"+032767-12-31T22:00:00-02:00", nullptr},
        {"+032766-12-31T23:00:00-02:00", "+032767-01-01T01:00:00.000Z"},
        {"-032767-01-01T00:00:00+01:00", nullptr},
    };
    // Years run from -032767 to +032767: an offset that carries an instant past either end is
    // rejected, while the same offset a year inside is accepted.
    for (const auto &c : cases) {
        const auto parsed = LogDateTime::parse(c.text);
        if (c.written == nullptr) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->toIsoString(), c.written) << c.text;
        // Each accepted text writes a form that reads back to an equal value.
        EXPECT_EQ(LogDateTime::parse(parsed->toIsoString()), parsed) << c.text;
    }
}

TEST(LogDateTimeTest, ClockTextAndQtConversion)
{
    // clockText cuts to milliseconds rather than rounding: .250999 shows as .250.
    EXPECT_EQ(at("2025-01-31T04:03:07.250999").clockText(), QStringLiteral("04:03:07.250"));
    EXPECT_EQ(at("2025-01-31T14:03:07.250Z").clockText(), QStringLiteral("14:03:07.250"));

    const QDateTime local(QDate(2025, 1, 31), QTime(14, 3, 7, 250), Qt::LocalTime);
    EXPECT_EQ(LogDateTime::fromDateTime(local), at("2025-01-31T14:03:07.250"));
    EXPECT_EQ(at("2025-01-31T14:03:07.250").toDateTime(), local);
    const QDateTime utc(QDate(2025, 1, 31), QTime(14, 3, 7, 250), Qt::UTC);
    EXPECT_EQ(LogDateTime::fromDateTime(utc), at("2025-01-31T14:03:07.250Z"));
    EXPECT_EQ(at("2025-01-31T14:03:07.250Z").toDateTime(), utc);
    // A fixed offset becomes UTC: 16:03 at +2 h equals 14:03Z.
    const QDateTime offset(QDate(2025, 1, 31), QTime(16, 3, 7, 250), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(LogDateTime::fromDateTime(offset), at("2025-01-31T14:03:07.250Z"));
    EXPECT_EQ(LogDateTime::fromDateTime(QDateTime()), LogDateTime());
}

TEST(LogDateTimeTest, AnEngineStampBecomesTheLocalTimeToTheMicrosecond)
{
    const std::int64_t stampUs = 1'765'970'000'123'456; // 2025-12-17T11:13:20.123456Z
    const LogDateTime local = LogDateTime::fromUtcMicros(stampUs);
    EXPECT_FALSE(local.isUtc());
    // QDateTime holds milliseconds, so the expected value drops the last three digits by integer
    // division, and toDateTime must agree with it.
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(stampUs / 1000).toLocalTime();
    EXPECT_EQ(local.toDateTime(), expected);
    EXPECT_TRUE(local.toIsoString().ends_with(".123456")) << local.toIsoString();
    EXPECT_TRUE(local.clockTextMicros().endsWith(QStringLiteral(":20.123456"))) << local.clockTextMicros().toStdString();
    EXPECT_EQ(local.clockText(), local.clockTextMicros().left(12));
}

TEST(LogDateTimeTest, NowIsTheLocalClock)
{
    const QDateTime before = QDateTime::currentDateTime();
    const LogDateTime now = LogDateTime::now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_FALSE(now.isUtc());
    // now is bracketed by two QDateTime readings, with one millisecond of slack below.
    EXPECT_GE(now.toDateTime(), before.addMSecs(-1));
    EXPECT_LE(now.toDateTime(), after);
}
