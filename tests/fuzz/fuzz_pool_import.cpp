// Arbitrary bytes as a Fencing Time pool file: the XML walk, the element
// rules and the copy into the editor rows over a small database.
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/database/storedtext.h"
#include "core/lists/competitoreditor.h"
#include "core/lists/poolimport.h"
#include "fuzz/fuzzcheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

// The harness stops when readPoolFile gives nothing for the bytes, so the checks below see only
// files the reader took.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const std::optional<PoolFile> pool = readPoolFile(bytes);
    if (!pool)
        return 0;
    // The reader keeps at most kMaxPoolFencers fencers and counts the rest in leftOut. So leftOut
    // is never negative, and it can be above zero only when the kept list is full.
    fuzzCheck(pool->fencers.size() <= kMaxPoolFencers, "more than 16 fencers taken");
    fuzzCheck(pool->leftOut >= 0, "a negative count left out");
    fuzzCheck(pool->leftOut == 0 || pool->fencers.size() == kMaxPoolFencers,
              "fencers left out of a short pool");
    // Every text field of every fencer taken must be a single line.
    for (const PoolFencer &f : pool->fencers) {
        for (const QString *value :
             {&f.numInPool, &f.firstName, &f.middleName, &f.lastName, &f.countryCode, &f.clubName, &f.id})
            fuzzCheck(isOneLine(*value), "a line break in a value");
    }

    Database database;
    database.countries().add({u"France"_s, {u"FRA"_s, u"france.bmp"_s}});
    database.clubs().add({u"Club A"_s, {u"CA"_s}});
    CompetitorEditor editor(database, DataFolders::fromDocuments(u"/nonexistent-fuzz-documents"_s));
    // After the copy, exactly the first fencers.size() rows are enabled, and row r holds file
    // fencer r. Its last name is compared with storedFieldText applied, as that is the form the
    // editor keeps.
    copyFTDataToKub(editor, *pool, {true, u"France"_s});
    for (int r = 0; r < kEditorRows; ++r) {
        const bool filled = r < pool->fencers.size();
        fuzzCheck(editor.row(r).enabled == filled, "rows filled beyond the fencers");
        if (filled)
            fuzzCheck(editor.competitor(r).lastName == storedFieldText(pool->fencers[r].lastName),
                      "fencer not in its file order");
    }
    // Whatever the file holds, the database files can store what was added.
    for (const DatabaseListModel *list : {&database.fencers(), &database.clubs()}) {
        // Countries are set up by the test and not checked; only the fencers and clubs the copy
        // may have added are.
        for (int row = 0; row < list->count(); ++row) {
            for (const QString &field : list->entry(row).subItems)
                fuzzCheck(isStoredFieldText(field), "a value the database files cannot store");
        }
    }
    return 0;
}
