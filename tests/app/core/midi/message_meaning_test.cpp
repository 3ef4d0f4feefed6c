// What System Exclusive messages and manufacturer IDs read as: the universal
// messages by sub-ID, identity replies from the fixture, the registered names.
#include "core/midi/manufacturers.h"
#include "core/midi/message_meaning.h"
#include "core/midi/midi_display.h"
#include "core/midi/sysex_meaning.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const QString &hex)
{
    std::vector<std::uint8_t> bytes;
    for (const QString &byte : hex.split(u' ', Qt::SkipEmptyParts))
        bytes.push_back(std::uint8_t(byte.toUInt(nullptr, 16)));
    return bytes;
}

QString meaningOf(const QString &hex)
{
    return messageMeaning(bytesOf(hex), StreamReading{}, MeaningWords::english());
}

struct SysexCase {
    const char *hex;
    const char16_t *meaning;
};

} // namespace

TEST(SysexMeaning, NamesUniversalMessagesBySubId)
{
    const SysexCase cases[] = {
        {"f0 7e 7f 06 01 f7", u"Identity Request"},
        {"f0 7e 7f 09 01 f7", u"GM System On"},
        {"f0 7e 7f 09 02 f7", u"GM System Off"},
        {"f0 7e 7f 09 03 f7", u"GM2 System On"},
        {"f0 7e 00 01 05 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 f7", u"Sample Dump Header #5 \u00b7 16-bit"},
        {"f0 7e 00 02 03 f7", u"Sample Data Packet #3"},
        {"f0 7e 00 03 01 01 f7", u"Sample Dump Request #129"},
        {"f0 7e 00 7f 00 f7", u"ACK"},
        {"f0 7e 00 7e 00 f7", u"NAK"},
        {"f0 7e 00 08 01 f7", u"MIDI Tuning Standard"},
        {"f0 7e 00 0d 70 f7", u"MIDI Capability Inquiry"},
        {"f0 7e 00 42 00 f7", u""},
        {"f0 7f 7f 04 01 7f 7f f7", u"Master Volume = 16,383 (14-bit)"},
        {"f0 7f 7f 04 02 00 40 f7", u"Master Balance = 8,192 (14-bit)"},
        {"f0 7f 7f 04 03 00 40 f7", u"Master Fine Tuning"},
        {"f0 7f 7f 01 01 61 3b 3b 1d f7", u"MTC Full Frame 01:59:59:29 @ 30 fps"},
        {"f0 7f 7f 01 01 41 00 00 00 f7", u"MTC Full Frame 01:00:00;00 @ 29.97 fps DF"},
        {"f0 7f 7f 06 02 f7", u"MMC Play"},
        {"f0 7f 7f 06 01 f7", u"MMC Stop"},
        {"f0 7f 7f 06 05 f7", u"MMC Rewind"},
        {"f0 7f 7f 06 06 f7", u"MMC Record Strobe"},
        {"f0 7f 7f 06 44 06 01 21 02 03 04 00 f7", u"MMC Locate 01:02:03:04 @ 25 fps"},
        {"f0 7f 7f 06 44 06 01 21 f7", u"MMC Locate"},
        {"f0 7f 7f 06 60 f7", u"MMC"},
        {"f0 7f 7f 03 02 04 02 18 08 f7", u"Time Signature"},
        {"f0 7f 7f f7", u""},
        {"f0 7e f7", u""},
    };
    for (const SysexCase &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(meaningOf(QString::fromLatin1(c.hex)), QString::fromUtf16(c.meaning));
    }
}

TEST(SysexMeaning, NamesTheMakerWhenTheDescriptionDoesNot)
{
    const SysexCase cases[] = {
        // The description already says "Roland", "Novation": nothing is repeated.
        {"f0 41 10 42 12 f7", u""},
        {"f0 00 20 29 01 f7", u""},
        {"f0 7d 01 f7", u""},
        {"f0 52 00 f7", u"Zoom Corporation"},
        {"f0 00 21 1d 01 f7", u"Ableton"},
        {"f0 00 01 0c 00 f7", u"Line 6 (Fast Forward)"},
        {"f0 00 40 00 00 f7", u"Crimson Technology Inc."},
        {"f0 45 00 f7", u""},
        {"f0 00 7f 7f f7", u""},
        {"f0 00 21", u""},
        {"f0 f7", u""},
    };
    for (const SysexCase &c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(meaningOf(QString::fromLatin1(c.hex)), QString::fromUtf16(c.meaning));
    }
}

TEST(SysexMeaning, DecodesIdentityRepliesFromTheFixture)
{
    QFile fixture(QStringLiteral(TONOSCOPE_MIDI_FIXTURES "/identity_replies.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly | QIODevice::Text)) << fixture.fileName().toStdString();
    int replies = 0;
    for (const QString &line : QString::fromUtf8(fixture.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        SCOPED_TRACE(fields[0].toStdString());
        EXPECT_EQ(meaningOf(fields[0]), fields[1]);
        ++replies;
    }
    EXPECT_GE(replies, 8);
}

TEST(SysexMeaning, IdentityWordsComeFromTheWordsGiven)
{
    MeaningWords words = MeaningWords::english();
    words.identity = [](const QString &family, const QString &model, const QString &version) {
        return QStringLiteral("Familie %1 · Modell %2 · Version %3").arg(family, model, version);
    };
    EXPECT_EQ(messageMeaning(bytesOf(QStringLiteral("f0 7e 00 06 02 41 0b 02 01 00 00 03 00 00 f7")), StreamReading{},
                             words),
              QStringLiteral("Identity Reply · Roland Corporation · Familie 0x020b · Modell 0x0001 · Version 0.3.0.0"));
}

TEST(Manufacturers, LooksUpOneAndThreeByteIds)
{
    struct Case {
        std::vector<std::uint8_t> id;
        std::optional<QString> name;
        QString label;
    };
    const Case cases[] = {
        {{0x41}, QStringLiteral("Roland Corporation"), QStringLiteral("Roland Corporation")},
        {{0x01}, QStringLiteral("Sequential Circuits"), QStringLiteral("Sequential Circuits")},
        {{0x5F}, QStringLiteral("SD Card Association"), QStringLiteral("SD Card Association")},
        {{0x7E}, QStringLiteral("Universal Non-Realtime"), QStringLiteral("Universal Non-Realtime")},
        {{0x00, 0x00, 0x01}, QStringLiteral("Time/Warner Interactive"), QStringLiteral("Time/Warner Interactive")},
        {{0x00, 0x20, 0x29}, QStringLiteral("Focusrite/Novation"), QStringLiteral("Focusrite/Novation")},
        {{0x00, 0x20, 0x04}, QString::fromUtf8("B\xC3\xB6hm electronic GmbH"), QString::fromUtf8("B\xC3\xB6hm electronic GmbH")},
        {{0x00, 0x21, 0x32}, QStringLiteral("Expressive E"), QStringLiteral("Expressive E")},
        {{0x45}, std::nullopt, QStringLiteral("ID 45")},
        {{0x00, 0x7F, 0x00}, std::nullopt, QStringLiteral("ID 00 7f 00")},
        {{0x00, 0x00, 0x2C}, std::nullopt, QStringLiteral("ID 00 00 2c")},
        {{0x00, 0x20}, std::nullopt, QString()},
        {{0x80}, std::nullopt, QStringLiteral("ID 80")},
        {{}, std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id.size() << " bytes, first " << (c.id.empty() ? -1 : c.id[0]));
        EXPECT_EQ(manufacturerName(c.id), c.name);
        EXPECT_EQ(manufacturerLabel(c.id), c.label);
    }
}

TEST(Manufacturers, TheShortTableKeepsItsNames)
{
    // The one-line description keeps its own short names; only meanings use the full list.
    EXPECT_EQ(describeEvent(u"sysex", bytesOf(QStringLiteral("f0 33 00 f7")), false),
              QStringLiteral("Clavia (Nord) \u00b7 4 bytes"));
    EXPECT_EQ(describeEvent(u"sysex", bytesOf(QStringLiteral("f0 52 00 f7")), false), QStringLiteral("SysEx \u00b7 4 bytes"));
    EXPECT_EQ(manufacturerName(bytesOf(QStringLiteral("33"))), QStringLiteral("Clavia Digital Instruments"));
}
