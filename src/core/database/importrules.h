#pragma once

#include "quotedfields.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class DatabaseListModel;

inline constexpr auto kUnknownImportFormatMessage = u"Could not read that data format, sorry.";
inline constexpr auto kUnknownImportFormatTitle = u"Sorry...";
inline constexpr int kImportTemplateCount = 50;

// The text without any double quote.
QString noQuotes(QStringView text);

// A name as the import stores it: first character raised, the rest lowered
// but raised after an apostrophe, blank, "-" or "." (never the second or the
// last character), then blanks removed from both ends.
QString nameFormat(QStringView name);

// The country name an imported country value stands for: a few names of
// other programs are mapped, a three-letter value is looked up among the
// codes and flag names of the country list, anything else stays.
QString importCountry(QStringView value, const DatabaseListModel &countries);

// Which column (counting from 1; 0 for none) of an export holds each value,
// as line 1 of a template names them.
struct ImportColumnMap
{
    int last = 0;
    int first = 0;
    int middle = 0;
    int club = 0;
    int clubAbrev = 0;
    int country = 0;

    bool operator==(const ImportColumnMap &) const = default;
};
ImportColumnMap importColumnMap(QStringView templateLine);

struct ImportRecord
{
    QString last;
    QString first;
    QString middle;
    QString club;
    QString clubAbrev;
    QString country;

    bool operator==(const ImportRecord &) const = default;
};

// Bounds of one line of the export: no fencer's record comes near them, and
// a line beyond them is not read (see importRecord).
inline constexpr qsizetype kMaxImportLineLength = 8192;
inline constexpr qsizetype kMaxImportLineFields = 1024;

enum class ImportLineFault
{
    None,
    TooLong,       // more than kMaxImportLineLength characters
    TooManyFields, // more than kMaxImportLineFields fields once flattened
    TangledQuotes  // quotes the flattening gives up on (flattenQuotedFields)
};
// Why a line was not read, to end a sentence: "it is longer than 8192
// characters". Empty for None.
QString importLineFaultText(ImportLineFault fault);

// One line of the export: flattened (flattenQuotedFields), split into
// fieldCount fields (the rest ignored, missing ones empty) and each field
// taken by the rule of its column. A name field is taken when it is empty
// or begins with a letter of any alphabet ("Åsa", "Łukasz"), not with a
// digit or a sign. A line beyond the bounds above gives an empty record,
// with fault saying why; fault is None for every other line.
ImportRecord importRecord(QStringView line, int fieldCount, const ImportColumnMap &map,
                          const DatabaseListModel &countries, ImportLineFault *fault = nullptr);

// The bytes to write back over an export before it is read, or nothing when
// it keeps them: lines ended by line feeds alone are turned into carriage
// returns; a file holding any CR LF is taken as it is.
std::optional<QByteArray> repairedLineEnds(QByteArrayView bytes);

// The first "HeaderN.csv" (N from 1 to 50) in the folder whose second line,
// without quotes, equals the header; its column map comes from its first
// line. Its lines may end in CR, CR LF or LF. A template of fewer than two
// lines never matches.
struct ImportTemplate
{
    QString fileName;
    ImportColumnMap columns;
};
std::optional<ImportTemplate> findImportTemplate(const QString &folder, QStringView header);

// The folder the import takes its templates from: the program's own folder
// when it holds any "HeaderN.csv" (N from 1 to 50), otherwise the installed
// "../share/stripmonitor" beside it when that one does; with neither, the
// program's folder, where the search then finds nothing.
QString importTemplateFolder(const QString &programFolder);
