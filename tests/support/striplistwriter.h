#pragma once

#include "core/lists/competitor.h"

#include <QByteArray>

// Writes strip list files field by field as a strip PC lays them out. The unused header
// fields and the table carry non-zero filler and non-empty strings, so that a
// reader that steps over them wrongly reads different values.
class StripListWriter
{
public:
    void block(int size, char fill) { bytes.append(size, fill); }
    void int16(int value)
    {
        bytes.append(char(value & 0xff));
        bytes.append(char((value >> 8) & 0xff));
    }
    void rawString(const QByteArray &text)
    {
        int16(int(text.size()));
        bytes.append(text);
    }
    void string(const QString &text) { rawString(text.toLatin1()); }

    void header(int hasCompetitors)
    {
        block(8, '\x11');
        rawString("two");
        rawString("three");
        block(18, '\x14');
        block(10, '\x15');
        rawString("six");
        block(2, '\x17');
        rawString("eight");
        block(4, '\x19');
        rawString("ten");
        rawString("eleven");
        hasCompetitorsAt = bytes.size();
        int16(hasCompetitors);
        block(10, '\x1c');
        rawString("thirteen");
        rawString("fourteen");
        rawString("fifteen");
        rawString("sixteen");
        block(18, '\x21');
        block(22, '\x22');
        block(18, '\x23');
        int16(0x2424);
        block(8, '\x24');
        block(10, '\x25');
        rawString("twenty-two");
        rawString("twenty-three");
        block(12, '\x28');
    }
    void table()
    {
        for (int i = 0; i < 1025; ++i)
            bytes.append("\x01\x02\x03\x04", 4);
    }
    void record(const Competitor &c)
    {
        string(c.lastName);
        string(c.firstName);
        string(c.middleName);
        string(c.shortName);
        string(c.countryCode);
        string(c.flagFile);
        string(c.clubName);
        string(c.clubAbrev);
        int16(c.isEmpty);
        int16(c.reserved);
        string(c.fencingTimeId);
    }

    QByteArray bytes;
    qsizetype hasCompetitorsAt = -1;
};

