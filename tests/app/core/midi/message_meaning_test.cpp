// What System Exclusive messages and manufacturer IDs read as: the universal
// messages by sub-ID, identity replies from the fixture, the registered names.
#include "core/midi/manufacturer_table.h"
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
        {"f0 00 21 26 01 f7", u"Expressive E"},
        {"f0 00 48 04 01 f7", u"Sonicware Co., Ltd."},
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
    EXPECT_EQ(messageMeaning(bytesOf(QStringLiteral("f0 7e 10 06 02 41 42 00 00 20 00 01 00 00 f7")), StreamReading{},
                             words),
              QStringLiteral("Identity Reply · Roland Corporation · Familie 0x0042 · Modell 0x2000 · Version 0.1.0.0"));
}

TEST(Manufacturers, NamesWellKnownIdsInEveryGroup)
{
    // The first and last entry of each group and a few well-known holders in
    // between: a group left out, a lookup that misses the ends or a key packed
    // the wrong way (00 20 xx read as 00 21 xx) shows here.
    struct Case {
        std::vector<std::uint8_t> id;
        const char16_t *name;
    };
    const Case cases[] = {
        // American, one byte.
        {{0x01}, u"Sequential Circuits"},
        {{0x07}, u"Kurzweil / Young Chang"},
        {{0x11}, u"Apple"},
        {{0x1F}, u"Clarity"},
        // European, one byte.
        {{0x20}, u"Passac"},
        {{0x33}, u"Clavia Digital Instruments"},
        {{0x3A}, u"Steinberg Media Technologies GmbH"},
        {{0x3F}, u"Quasimidi"},
        // Japanese, one byte.
        {{0x40}, u"Kawai Musical Instruments MFG. CO. Ltd"},
        {{0x41}, u"Roland Corporation"},
        {{0x43}, u"Yamaha Corporation"},
        {{0x47}, u"Akai Electric Co. Ltd."},
        {{0x5F}, u"SD Card Association"},
        // Reserved by the MIDI standard.
        {{0x7D}, u"Non-commercial"},
        {{0x7E}, u"Universal Non-Realtime"},
        {{0x7F}, u"Universal Realtime"},
        // American, three bytes.
        {{0x00, 0x00, 0x01}, u"Time/Warner Interactive"},
        {{0x00, 0x00, 0x0E}, u"Alesis Studio Electronics"},
        {{0x00, 0x00, 0x3B}, u"Mark Of The Unicorn"},
        {{0x00, 0x00, 0x7F}, u"Key Electronics, Inc."},
        {{0x00, 0x01, 0x00}, u"Shure Incorporated"},
        {{0x00, 0x01, 0x05}, u"M-Audio (Midiman)"},
        {{0x00, 0x01, 0x77}, u"Nektar Technology Inc"},
        {{0x00, 0x01, 0x7F}, u"moForte Inc"},
        {{0x00, 0x02, 0x00}, u"Miselu Inc"},
        {{0x00, 0x02, 0x18}, u"Universal Audio"},
        {{0x00, 0x02, 0x7A}, u"Walrus Audio"},
        // European and other, three bytes.
        {{0x00, 0x20, 0x00}, u"Dream SAS"},
        {{0x00, 0x20, 0x04}, u"B\u00f6hm electronic GmbH"},
        {{0x00, 0x20, 0x29}, u"Focusrite/Novation"},
        {{0x00, 0x20, 0x6B}, u"Arturia"},
        {{0x00, 0x20, 0x7F}, u"Serato Inc LP"},
        {{0x00, 0x21, 0x00}, u"Limex"},
        {{0x00, 0x21, 0x09}, u"Native Instruments"},
        {{0x00, 0x21, 0x1D}, u"Ableton"},
        {{0x00, 0x21, 0x26}, u"Expressive E"},
        {{0x00, 0x21, 0x32}, u"Bome Software"},
        {{0x00, 0x21, 0x7F}, u"Twisted-electrons"},
        {{0x00, 0x22, 0x00}, u"Wildcard Engineering BV"},
        {{0x00, 0x22, 0x12}, u"Blackmagic Design Pty. Ltd."},
        {{0x00, 0x22, 0x39}, u"Audio System Germany"},
        // Japanese, three bytes.
        {{0x00, 0x40, 0x00}, u"Crimson Technology Inc."},
        {{0x00, 0x40, 0x05}, u"AlphaTheta Corporation"},
        {{0x00, 0x40, 0x08}, u"TFab Works"},
        {{0x00, 0x48, 0x00}, u"sigboost Inc."},
        {{0x00, 0x48, 0x04}, u"Sonicware Co., Ltd."},
        {{0x00, 0x48, 0x08}, u"NITROPLASMA"},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(manufacturerName(c.id), name);
        EXPECT_EQ(manufacturerLabel(c.id), name);
    }
}

TEST(Manufacturers, UnassignedAndCutOffIdsHaveNoName)
{
    struct Case {
        std::vector<std::uint8_t> id;
        QString label;
    };
    const Case cases[] = {
        {{0x45}, QStringLiteral("ID 45")},                 // a gap in the Japanese group
        {{0x60}, QStringLiteral("ID 60")},                 // reserved for other uses
        {{0x7C}, QStringLiteral("ID 7c")},
        {{0x00, 0x00, 0x00}, QStringLiteral("ID 00 00 00")},
        {{0x00, 0x00, 0x2C}, QStringLiteral("ID 00 00 2c")}, // reserved
        {{0x00, 0x02, 0x67}, QStringLiteral("ID 00 02 67")}, // a gap
        {{0x00, 0x02, 0x7B}, QStringLiteral("ID 00 02 7b")}, // past the last assigned
        {{0x00, 0x03, 0x00}, QStringLiteral("ID 00 03 00")},
        {{0x00, 0x23, 0x00}, QStringLiteral("ID 00 23 00")},
        {{0x00, 0x40, 0x02}, QStringLiteral("ID 00 40 02")},
        {{0x00, 0x48, 0x09}, QStringLiteral("ID 00 48 09")},
        {{0x00, 0x7F, 0x7E}, QStringLiteral("ID 00 7f 7e")},
        // Not data bytes: 00 20 80 must not pass for 00 21 00, nor 80 for anything.
        {{0x00, 0x20, 0x80}, QStringLiteral("ID 00 20 80")},
        {{0x80}, QStringLiteral("ID 80")},
        {{0x00, 0x20}, QString()},
        {{}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(manufacturerName(c.id), std::nullopt);
        EXPECT_EQ(manufacturerLabel(c.id), c.label);
    }
}

TEST(Manufacturers, TheListCheckRefusesWhatALookupCannotUse)
{
    // The same check guards manufacturer_ids.inc at compile time.
    static constexpr ManufacturerEntry ascending[] = {{0x01, u"a"}, {0x41, u"b"}, {0x7F, u"c"}};
    static constexpr ManufacturerEntry unordered[] = {{0x41, u"b"}, {0x01, u"a"}};
    static constexpr ManufacturerEntry twice[] = {{0x41, u"a"}, {0x41, u"b"}};
    static constexpr ManufacturerEntry escape[] = {{0x00, u"a"}, {0x41, u"b"}};
    static constexpr ManufacturerEntry tooHigh[] = {{0x41, u"a"}, {0x80, u"b"}};
    static constexpr ManufacturerEntry nameless[] = {{0x41, u""}};
    static constexpr ManufacturerEntry notDataBytes[] = {{threeByteIdKey(0x20, 0x80), u"a"}};
    static_assert(manufacturerEntriesSearchable(ascending, oneByteIdHighestKey));
    static_assert(!manufacturerEntriesSearchable(unordered, oneByteIdHighestKey));
    static_assert(!manufacturerEntriesSearchable(twice, oneByteIdHighestKey));
    static_assert(!manufacturerEntriesSearchable(escape, oneByteIdHighestKey));
    static_assert(!manufacturerEntriesSearchable(tooHigh, oneByteIdHighestKey));
    static_assert(manufacturerEntriesSearchable(tooHigh, threeByteIdHighestKey));
    static_assert(!manufacturerEntriesSearchable(nameless, oneByteIdHighestKey));
    static_assert(!manufacturerEntriesSearchable(notDataBytes, threeByteIdHighestKey));
    static_assert(threeByteIdKey(0x21, 0x00) == 0x1080 && threeByteIdKey(0x7F, 0x7F) == threeByteIdHighestKey);
    SUCCEED() << "checked at compile time";
}

TEST(Manufacturers, TheShortTableNamesTheSameHolders)
{
    // Every maker the one-line description names is the holder the full list
    // registers for that ID, but for one: the description has always said
    // "Expressive E" for 00 21 32, which the list gives to Bome Software
    // (Expressive E holds 00 21 26). Texts users read stay as they are; the
    // meaning of an identity reply uses the list.
    const QString shortTableSlip = QStringLiteral("00 21 32");
    int named = 0;
    const auto check = [&](const std::vector<std::uint8_t> &id) {
        std::vector<std::uint8_t> raw{0xF0};
        raw.insert(raw.end(), id.begin(), id.end());
        const std::optional<QString> shortName = sysexManufacturer(raw);
        if (!shortName)
            return;
        ++named;
        const QString idText = hexText(id);
        SCOPED_TRACE(idText.toStdString());
        const std::optional<QString> fullName = manufacturerName(id);
        ASSERT_TRUE(fullName) << "the list has no holder for an ID the description names";
        // "Clavia (Nord)" is Clavia Digital Instruments, "Mackie" is Loud Technologies / Mackie.
        const QString shortWord = shortName->section(u' ', 0, 0);
        if (idText == shortTableSlip)
            EXPECT_FALSE(fullName->contains(shortWord, Qt::CaseInsensitive)) << fullName->toStdString();
        else
            EXPECT_TRUE(fullName->contains(shortWord, Qt::CaseInsensitive))
                << shortName->toStdString() << " vs " << fullName->toStdString();
    };
    for (int first = 0x01; first <= 0x7F; ++first)
        check({std::uint8_t(first)});
    for (int second = 0; second <= 0x7F; ++second)
        for (int third = 0; third <= 0x7F; ++third)
            check({0x00, std::uint8_t(second), std::uint8_t(third)});
    EXPECT_EQ(named, 29);
}

TEST(Manufacturers, TheShortTableKeepsItsNames)
{
    // The one-line description keeps its own short names; only meanings use the full list.
    EXPECT_EQ(describeEvent(u"sysex", bytesOf(QStringLiteral("f0 33 00 f7")), false),
              QStringLiteral("Clavia (Nord) \u00b7 4 bytes"));
    EXPECT_EQ(describeEvent(u"sysex", bytesOf(QStringLiteral("f0 52 00 f7")), false), QStringLiteral("SysEx \u00b7 4 bytes"));
    EXPECT_EQ(manufacturerName(bytesOf(QStringLiteral("33"))), QStringLiteral("Clavia Digital Instruments"));
}
