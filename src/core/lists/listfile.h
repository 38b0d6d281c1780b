#pragma once

#include "competitor.h"
#include "core/app/cp1252.h"
#include "core/database/storedtext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Competitor list files: eight quoted value lines per editor slot (128 in
// all), then the tournament type's tail. 8-bit Windows-1252 text with CR LF,
// as the strip PCs read them.

inline constexpr auto kListFileExtension = u".kpx";
inline constexpr auto kPoolFileExtension = u".pfti";
inline constexpr auto kListsFolderName = u"Lists";
inline constexpr auto kListFilePattern = u"*.kpx";
inline constexpr auto kPoolFilePattern = u"*.pfti";
inline constexpr auto kPoolFileFilterName = u"Fencing Time Pool Data";
inline constexpr auto kListPickerHint = u"Drag a list and drop it on a strip";

// The file's type tail: nothing for 1 or less, the number for 2..7, "7" "1"
// for 8 and "7" "0" for 9 and above.
QByteArray writeListFile(const CompetitorTable &competitors, int tournamentType);

struct ListFileContents
{
    std::array<CompetitorValues, kEditorRows> slots;
    // Set when the tail names a type; a file without one keeps the type.
    std::optional<int> tournamentType;
    // The file's encoding: this program and the strip PCs write Windows-1252.
    TextEncoding encoding = TextEncoding::Windows1252;
};

// The whole file, or nothing when it ends before the 128 values (or inside a
// quoted value): a cut-off file fills no row. Its text is decoded as
// decodeTextFile decides, so a list another tool saved as UTF-8 reads too. Tail values that do not read as
// numbers, or as numbers a type cannot hold, change nothing.
std::optional<ListFileContents> readListFile(QByteArrayView bytes);

// Which reader a chosen file goes to, by its extension compared exactly,
// letter case included: "LIST.KPX" is neither.
enum class ListFileKind
{
    None,
    List,
    Pool
};
ListFileKind listFileKind(QStringView fileName);

// The path a list is saved under, so that it reads back: the extension in
// any letter case becomes ".kpx" ("CAPS.KPX" -> "CAPS.kpx"), and a name
// without it gets it ("day one" -> "day one.kpx").
QString withListExtension(const QString &path);

// Save List's minimum competitor counts: slots 0..15 with a last name.
int competitorCount(const CompetitorTable &competitors);
int minimumCompetitors(int tournamentType);
// The message for too few competitors, or "" where the type has none.
QString tooFewMessage(int tournamentType);
inline constexpr auto kTooFewTitle = u"Not enough fencers added for this type tournament";

// Why the list cannot be written as it stands, naming the row: a double
// quote, a line break or a character outside the 8-bit code page in one of
// the values would not read back as written, nor would values whose bytes
// together form UTF-8. "" when it can be written.
QString unwritableValueMessage(const CompetitorTable &competitors);
inline constexpr auto kCannotSaveTitle = u"List not saved";

// The records as a list file holds them: every value of slots 0..15 with the
// characters the code page lacks fitted (cp1252::fitted), the changes noted.
CompetitorTable fittedForListFile(const CompetitorTable &competitors, StoredTextChanges &changes);

// A list read from a file another tool saved as UTF-8, written again in
// Windows-1252, as the strip PCs read lists, by the same rule as Save List
// (fittedForListFile); or nothing, with why, when a value cannot be written
// (unwritableValueMessage).
std::optional<QByteArray> windows1252ListFile(const ListFileContents &contents, QString *why);

// Why a Windows share would refuse the file name (its last path part), or ""
// when it would take it: a character Windows names cannot hold, a dot or a
// blank at the end, or a device name such as "CON" or "LPT1".
QString refusedFileNameMessage(QStringView path);
