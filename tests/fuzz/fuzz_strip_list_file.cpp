// Arbitrary bytes as a strip list file. The reader gives the whole file or
// nothing with a reason, never a line break inside a value, and records
// exactly when HasCompetitors is non-zero; a file it reads keeps reading the
// same with bytes added after it, up to the size cap.
#include "core/lists/striplistfile.h"
#include "fuzz/fuzzcheck.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const StripListFileRead read = readStripListFile(bytes);
    if (!read.file) {
        fuzzCheck(read.fault != StripListFileFault::None, "a failed read without a fault");
        fuzzCheck(!read.failure.isEmpty(), "a failed read without a reason");
        return 0;
    }
    fuzzCheck(read.fault == StripListFileFault::None && read.failure.isEmpty(), "a read with a fault");
    fuzzCheck(read.file->competitors.has_value() == (read.file->hasCompetitors != 0),
              "records present other than HasCompetitors says");
    if (read.file->competitors) {
        for (const Competitor &c : *read.file->competitors) {
            for (const QString *value :
                 {&c.lastName, &c.firstName, &c.middleName, &c.shortName, &c.countryCode, &c.flagFile,
                  &c.clubName, &c.clubAbrev, &c.fencingTimeId})
                fuzzCheck(isOneLine(*value), "a line break inside a value");
        }
    }

    if (bytes.size() + 4 > kStripListFileMaxBytes)
        return 0;
    QByteArray longer = bytes.toByteArray();
    longer.append("\x03\x00\r\n", 4);
    const StripListFileRead again = readStripListFile(longer);
    fuzzCheck(again.file.has_value(), "bytes after a readable file make it unreadable");
    fuzzCheck(again.file->hasCompetitors == read.file->hasCompetitors,
              "HasCompetitors changed by bytes after it");
    fuzzCheck(again.file->competitors == read.file->competitors, "records changed by bytes after them");
    return 0;
}
