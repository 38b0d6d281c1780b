// Arbitrary bytes as a competitor list file: the reader, then the list row
// steps over a small database, as Load List runs them. A file the reader
// takes whole and whose values a list file can hold must write back to a
// file that reads the same.
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/database/storedtext.h"
#include "core/lists/competitoreditor.h"
#include "core/lists/listfile.h"
#include "core/lists/picturelookup.h"
#include "fuzz/fuzzcheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const std::optional<ListFileContents> contents = readListFile(bytes);
    if (!contents)
        return 0;
    if (contents->tournamentType)
        fuzzCheck(*contents->tournamentType >= -32768 && *contents->tournamentType <= 32767,
                  "type beyond 16 bits");

    Database database;
    database.countries().add({u"France"_s, {u"FRA"_s, u"france.bmp"_s}});
    database.clubs().add({u"Club A"_s, {u"CA"_s}});
    // Folders that do not exist: every look-up finds nothing.
    CompetitorEditor editor(database, DataFolders::fromDocuments(u"/nonexistent-fuzz-documents"_s));
    PictureLookup pictures(editor.folders());
    for (int slot = 0; slot < kEditorRows; ++slot) {
        setListFileValues(editor.competitor(slot), contents->slots[slot]);
        editor.applyListRow(slot, {true, u"France"_s}, pictures);
        const EditorRow &row = editor.row(slot);
        fuzzCheck(!row.name.isEmpty(), "a row with an empty name box");
        fuzzCheck(row.enabled == (row.name != u"- Name"), "enabled state does not follow the name box");
    }
    if (contents->tournamentType)
        editor.setTournamentType(*contents->tournamentType);
    // Whatever the file holds, the database files can store what was added.
    for (const DatabaseListModel *list : {&database.fencers(), &database.clubs()}) {
        for (int row = 0; row < list->count(); ++row) {
            for (const QString &field : list->entry(row).subItems)
                fuzzCheck(isStoredFieldText(field), "a value the database files cannot store");
        }
    }

    // What a strip gets of a UTF-8 list is Windows-1252 and reads back as
    // the values fitted.
    if (const std::optional<QByteArray> strip = windows1252ListFile(*contents, nullptr)) {
        fuzzCheck(detectTextEncoding(*strip) == TextEncoding::Windows1252, "a strip's list read as UTF-8");
        const std::optional<ListFileContents> onStrip = readListFile(*strip);
        fuzzCheck(onStrip.has_value(), "a strip's list does not read back");
        for (int slot = 0; slot < kEditorRows; ++slot) {
            for (int value = 0; value < kListFileValuesPerSlot; ++value)
                fuzzCheck(onStrip->slots[slot][value] == cp1252::fitted(contents->slots[slot][value]),
                          "a strip's list value reads back changed");
        }
    }

    CompetitorTable table;
    for (int slot = 0; slot < kEditorRows; ++slot)
        setListFileValues(table[slot], contents->slots[slot]);
    if (unwritableValueMessage(table).isEmpty()) {
        const int type = contents->tournamentType.value_or(1);
        const std::optional<ListFileContents> again = readListFile(writeListFile(table, type));
        fuzzCheck(again.has_value(), "a written list does not read back");
        for (int slot = 0; slot < kEditorRows; ++slot) {
            // Blanks before a value and an unquoted value's trailing blanks
            // are not kept by the reader; written values are quoted.
            fuzzCheck(again->slots[slot] == contents->slots[slot], "a written value reads back changed");
        }
        const int expected = type <= 1 ? -1 : type >= 9 ? 9 : type;
        fuzzCheck(again->tournamentType.value_or(-1) == expected, "the type tail reads back changed");
    }
    return 0;
}
