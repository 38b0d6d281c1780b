/*
 * Reads a strip list file: a header of fixed blocks and length-prefixed strings, then a table that
 * is skipped whole, then kCompetitorSlots competitor records when the header's HasCompetitors
 * value is not zero. A Cursor walks the bytes forward, and each read fails rather than running
 * past the end. The first step that fails picks the fault and message returned. Strings are
 * Windows-1252, with line breaks turned into blanks.
 */
#include "striplistfile.h"

#include "core/app/cp1252.h"

#include <QtEndian>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The header's fields in file order: a size in bytes for a block, 0 for a
// string. HasCompetitors opens the 12-byte block at kHasCompetitorsField.
constexpr int kString = 0;
// Twelve strings among twelve blocks that add up to 144 bytes; the static_asserts below tie this
// table to the header's constants, so a change here must be matched there.
constexpr std::array<int, 24> kHeaderFields{8,  kString, kString, 18, 10,      kString, 2,       kString,
                                            4,  kString, kString, 12, kString, kString, kString, kString,
                                            18, 22,      18,      10, 10,      kString, kString, 12};
// Index 11 is the 12-byte block; its first two bytes are the little-endian value kept, and the
// other 10 are skipped.
constexpr int kHasCompetitorsField = 11;

constexpr int headerBlockBytes()
{
    int sum = 0;
    for (int size : kHeaderFields)
        sum += size;
    return sum;
}
constexpr int headerStrings()
{
    int count = 0;
    for (int size : kHeaderFields)
        count += size == kString ? 1 : 0;
    return count;
}
static_assert(headerBlockBytes() == kStripListHeaderBlockBytes);
static_assert(headerStrings() == kStripListHeaderStrings);

// Reads forward through the bytes; every step checks that what it takes is
// there before taking it.
class Cursor
{
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    bool skip(qsizetype count)
    {
        // Comparing against the bytes left, rather than adding to m_pos, cannot overflow, and it
        // keeps m_pos within the size.
        if (count > m_bytes.size() - m_pos)
            return false;
        m_pos += count;
        return true;
    }

    bool readInt16(std::int16_t &value)
    {
        if (2 > m_bytes.size() - m_pos)
            return false;
        value = qFromLittleEndian<qint16>(m_bytes.data() + m_pos);
        m_pos += 2;
        return true;
    }

    bool skipString()
    {
        std::int16_t length = 0;
        // The length is taken as unsigned, so a stored 0xFFFF means 65535 bytes to skip, never a
        // step back.
        return readInt16(length) && skip(static_cast<std::uint16_t>(length));
    }

    bool readString(QString &value)
    {
        std::int16_t rawLength = 0;
        if (!readInt16(rawLength))
            return false;
        const qsizetype length = static_cast<std::uint16_t>(rawLength);
        if (length > m_bytes.size() - m_pos)
            return false;
        // Line breaks become blanks, so "A\r\nB" is read as "A B".
        value = oneLine(cp1252::decode(m_bytes.sliced(m_pos, length)));
        m_pos += length;
        return true;
    }

private:
    static QString oneLine(QString value)
    {
        value.replace(u"\r\n"_s, u" "_s);
        value.replace(u'\r', u' ');
        value.replace(u'\n', u' ');
        return value;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

bool readHeader(Cursor &cursor, std::int16_t &hasCompetitors)
{
    for (int field = 0; field < int(kHeaderFields.size()); ++field) {
        const int size = kHeaderFields[field];
        if (size == kString) {
            if (!cursor.skipString())
                return false;
        } else if (field == kHasCompetitorsField) {
            if (!cursor.readInt16(hasCompetitors) || !cursor.skip(size - 2))
                return false;
        } else if (!cursor.skip(size)) {
            return false;
        }
    }
    return true;
}

bool readRecord(Cursor &cursor, Competitor &c)
{
    // The fields are read in the record's file order; && stops at the first one missing, leaving
    // the ones before it filled in.
    return cursor.readString(c.lastName) && cursor.readString(c.firstName) &&
           cursor.readString(c.middleName) && cursor.readString(c.shortName) &&
           cursor.readString(c.countryCode) && cursor.readString(c.flagFile) &&
           cursor.readString(c.clubName) && cursor.readString(c.clubAbrev) && cursor.readInt16(c.isEmpty) &&
           cursor.readInt16(c.reserved) && cursor.readString(c.fencingTimeId);
}

StripListFileRead failed(StripListFileFault fault, QString why)
{
    return {std::nullopt, fault, std::move(why)};
}

} // namespace

StripListFileRead readStripListFile(QByteArrayView bytes)
{
    // The size is checked before any parsing starts.
    if (bytes.size() > kStripListFileMaxBytes) {
        return failed(StripListFileFault::TooLarge,
                      u"The strip list file is %1 bytes long, more than the %2 bytes such a file can hold."_s
                          .arg(bytes.size())
                          .arg(kStripListFileMaxBytes));
    }
    Cursor cursor(bytes);
    StripListFile file;
    if (!readHeader(cursor, file.hasCompetitors))
        return failed(StripListFileFault::EndsInHeader, u"The strip list file ends inside its header."_s);
    if (!cursor.skip(kStripListTableBytes))
        return failed(StripListFileFault::EndsInTable, u"The strip list file ends inside its table."_s);
    // With zero, file.competitors is left unset and nothing after the table is read; bytes after
    // the last record are never checked.
    if (file.hasCompetitors != 0) {
        CompetitorTable competitors;
        for (int slot = 0; slot < kCompetitorSlots; ++slot) {
            if (!readRecord(cursor, competitors[slot])) {
                // The slot is counted from 1 in the message, so a file that ends in the first
                // record reports "record 1 of" kCompetitorSlots.
                return failed(
                    StripListFileFault::EndsInRecords,
                    u"The strip list file ends inside competitor record %1 of %2."_s.arg(slot + 1).arg(
                        kCompetitorSlots));
            }
        }
        file.competitors = std::move(competitors);
    }
    return {std::move(file), StripListFileFault::None, {}};
}
