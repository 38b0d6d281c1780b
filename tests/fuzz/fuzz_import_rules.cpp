// Arbitrary export lines through the rules of the database import: the
// flattening of quoted fields (checked against the rule as first written),
// the field rules and bounds of a record, the name format, the country
// look-up and the line-end repair.
//
// Input layout: the first line (up to a line feed) is a template's column
// map; every further line is one record, read as cp1252 text and, a second
// time, as UTF-8 (so characters outside the 8-bit set get in too). The whole
// input also goes through the line-end repair as the bytes of a file.
#include "core/app/cp1252.h"
#include "core/database/databasefiles.h"
#include "core/database/databaselistmodel.h"
#include "core/database/importrules.h"
#include "fuzz/fuzzcheck.h"
#include "support/flattenreference.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

const DatabaseListModel &countries()
{
    // Three-letter values are looked up by code and by flag name. Made once
    // and kept for the whole run (a function-local static object would be
    // destroyed after Qt's own statics at exit).
    static DatabaseListModel *const list = [] {
        auto *model = new DatabaseListModel(kCountryColumns);
        model->add({u"Fraser Islands"_s, {u"FRS"_s, u"fra_isl.bmp"_s}});
        model->add({u"France"_s, {u"FRA"_s, u"france.bmp"_s}});
        model->add({u"Germany"_s, {u"GER"_s, u"germany.bmp"_s}});
        model->add({u"Nowhere"_s, {}});
        return model;
    }();
    return *list;
}

void fuzzLine(QStringView line, int fieldCount, const ImportColumnMap &columns)
{
    const QString unquoted = noQuotes(line);
    fuzzCheck(!unquoted.contains(u'"'), "noQuotes left a quote");
    fuzzCheck(unquoted.size() == line.size() - line.count(u'"'), "noQuotes removed more than quotes");

    const QString name = nameFormat(line);
    fuzzCheck(!name.startsWith(u' ') && !name.endsWith(u' '), "nameFormat left an outer blank");

    // The flattening gives the line the rule as first written gives, or
    // nothing when that rule would read the same text over and over. That
    // rule takes time in the square of the length: it checks lines up to
    // the import's bound only.
    if (const std::optional<QString> flat = flattenQuotedFields(line)) {
        fuzzCheck(flat->size() <= line.size() + 2, "flattening grew the line");
        fuzzCheck(line.size() > kMaxImportLineLength ||
                      *flat == flattenreference::flattenQuotedFields(line.toString()),
                  "flattening differs from the rule as first written");
    }

    importCountry(line, countries());
    importCountry(line.left(3), countries());

    ImportLineFault fault = ImportLineFault::None;
    const ImportRecord record = importRecord(line, fieldCount, columns, countries(), &fault);
    fuzzCheck((fault == ImportLineFault::TooLong) == (line.size() > kMaxImportLineLength),
              "a line was refused as too long at the wrong length");
    fuzzCheck(fault == ImportLineFault::None || record == ImportRecord{}, "a refused line gave values");
    fuzzCheck(!record.club.startsWith(u' ') && !record.club.endsWith(u' '), "club keeps an outer blank");
    fuzzCheck(!record.clubAbrev.startsWith(u' ') && !record.clubAbrev.endsWith(u' '),
              "abbreviation keeps an outer blank");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));

    if (const std::optional<QByteArray> repaired = repairedLineEnds(bytes)) {
        fuzzCheck(repaired->size() == bytes.size(), "the repair changed the size");
        fuzzCheck(!repaired->contains('\n'), "the repair left a line feed");
        fuzzCheck(!bytes.toByteArray().contains("\r\n"), "a file with CR LF was repaired");
    }

    const QList<QByteArray> lines = bytes.toByteArray().split('\n');
    const QString columnLine = cp1252::decode(lines.first());
    const ImportColumnMap columns = importColumnMap(columnLine);
    // As the import counts them: the commas of the header plus one, kept
    // small enough that a huge count cannot time out a run.
    const int fieldCount = static_cast<int>(noQuotes(columnLine).count(u',') % 64) + 1;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        fuzzLine(cp1252::decode(lines[n]), fieldCount, columns);
        fuzzLine(QString::fromUtf8(lines[n]), fieldCount, columns);
    }
    return 0;
}
