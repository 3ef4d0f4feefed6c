#include "core/logfile/log_date_time.h"
#include "core/midi/event_line.h"

#include <gtest/gtest.h>

TEST(EventLineTest, SevenTabSeparatedFields)
{
    RecordedEvent note;
    note.kind = QStringLiteral("note_on");
    note.channel = 0;
    note.note = 60;
    note.velocity = 100;
    note.raw = {0x90, 0x3C, 0x64};
    note.source = QStringLiteral("port-7");
    note.destination = QStringLiteral("Synth");
    EXPECT_EQ(eventLine(note, LogDateTime::parse("2025-01-31T14:03:07.250123")->clockText(), QStringLiteral("Keys"), false, true),
              QString::fromUtf8("14:03:07.250\tKeys\tSynth\t1\tNote On\tC4 (60) · vel 100\t90 3c 64"));
    EXPECT_EQ(eventLine(note, QString(), QStringLiteral("Keys"), true, true),
              QString::fromUtf8("\tKeys\tSynth\t1\tNote On\tC3 (60) · vel 100\t90 3c 64"));

    RecordedEvent bare;
    bare.kind = QStringLiteral("clock");
    EXPECT_EQ(eventLine(bare, QString(), QString(), false, true), QString::fromUtf8("\t\t\t\tClock\t\t—"));

    RecordedEvent program;
    program.kind = QStringLiteral("program_change");
    program.channel = 15;
    program.raw = {0xCF, 0x00};
    EXPECT_EQ(eventLine(program, QString(), QStringLiteral("In"), false, false),
              QString::fromUtf8("\tIn\t\t16\tProgram Change\t0\tcf 00"));
}
