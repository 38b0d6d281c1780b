/*
 * Exercises the list file format and the Save List and Load List flows built on it. writeListFile
 * produces 128 quoted CRLF value lines, eight per slot, optionally followed by tail lines that
 * carry the tournament type; readListFile reads that format back. saveList checks the minimum
 * fencer count, the values a file can hold and the file name before it asks for a path. loadList
 * and loadListFromPicker must leave the editor and the database untouched whenever they read
 * nothing. Each test builds a ListsFixture for its editor, folders and database; the helpers below
 * fill rows and take a snapshot of the editor, which is compared before and after.
 */
#include "core/lists/listfile.h"
#include "core/lists/listoperations.h"
#include "listsfixture.h"
#include "support/filebytes.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestListFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenAndReadBack_data();
    void writtenAndReadBack();
    void tailValues_data();
    void tailValues();
    void minimumCounts_data();
    void minimumCounts();
    void refusesValuesAFileCannotHold_data();
    void refusesValuesAFileCannotHold();
    void refusesFileNamesAShareRefuses_data();
    void refusesFileNamesAShareRefuses();
    void correctedNameDoesNotReplaceAnotherList();
    void reportsAFailedWrite();
    void readsAListInEitherEncoding_data();
    void readsAListInEitherEncoding();
    void cutOffFileFillsNoRow_data();
    void cutOffFileFillsNoRow();
    void oversizedFileIsNotRead_data();
    void oversizedFileIsNotRead();
    void extensionComparedExactly_data();
    void extensionComparedExactly();
    void cancelledLoadKeepsTheEditor();
    void loadListBringsRowsBackWithMarks();
    void pickerDoubleClick();
};

namespace {

// Decodes the bytes as Latin-1, one character per byte, and splits them on CRLF. It drops the
// empty piece left after the final CRLF, so a 128-line file yields exactly 128 entries.
QStringList lines(const QByteArray &bytes)
{
    QStringList out = QString::fromLatin1(bytes).split(u"\r\n"_s);
    if (out.last().isEmpty())
        out.removeLast();
    return out;
}

// Row 0 is selected first, and the three competitors fill rows 0, 1 and 2. That is where the tests
// below look for them.
void fillThree(ListsFixture &fx)
{
    fx.editor->selectRow(0);
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    fx.editor->addToList({u"Doe, Jane"_s, u"Thames Blades"_s, u"Germany"_s}, {});
    fx.editor->addToList({u"Brown, Ann"_s, u"Club A, East"_s, u"Atlantis"_s}, {});
}

// Everything a load that reads nothing must leave as it was.
struct EditorState
{
    std::array<EditorRow, kEditorRows> rows;
    CompetitorTable competitors;
    int type = 0;
    QString caption;
    int selectedRow = 0;

    // The defaulted comparison covers every member, so a single == checks the rows, the competitor
    // table, the type, the caption and the selection together.
    bool operator==(const EditorState &) const = default;
};

// Snapshots every editor row from 0 to kEditorRows - 1, plus the table, type, caption and
// selection.
EditorState stateOf(const CompetitorEditor &editor)
{
    EditorState state;
    for (int r = 0; r < kEditorRows; ++r)
        state.rows[r] = editor.row(r);
    state.competitors = editor.competitors();
    state.type = editor.tournamentType();
    state.caption = editor.typeCaption();
    state.selectedRow = editor.selectedRow();
    return state;
}

// Three rows, a type and a selected row that a cleared editor would not have.
void fillThreeAsTeam(ListsFixture &fx)
{
    fillThree(fx);
    // Type 6 and row 5 differ from what a load of types 1 to 3 or a cleared editor sets. Any
    // accidental change therefore shows up in the snapshot.
    fx.editor->setTournamentType(6);
    fx.editor->selectRow(5);
}

// The hooks answer the path question with a fixed path, where an empty path means the user
// cancelled. Each call is counted in *asked when a counter is given. The other hook is left empty.
LoadListHooks chooser(const QString &path, int *asked = nullptr)
{
    return {[path, asked] {
                if (asked)
                    ++*asked;
                return path;
            },
            {}};
}

} // namespace

// Each row holds the type written, the tail lines expected after the 128 values, the type read
// back, and its caption.
void TestListFiles::writtenAndReadBack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<int>("readBack");
    QTest::addColumn<QString>("caption");

    // Type 0 writes no tail and reads back as 1, the same as type 1 itself.
    QTest::newRow("0") << 0 << QStringList{} << 1 << u"Unspecified"_s;
    QTest::newRow("Unspecified") << 1 << QStringList{} << 1 << u"Unspecified"_s;
    QTest::newRow("Pool") << 2 << QStringList{u"\"2\""_s} << 2 << u"Pool"_s;
    QTest::newRow("Team: Best 5 of 9") << 7 << QStringList{u"\"7\""_s} << 7 << u"Team: Best 5 of 9"_s;
    // Type 8 is written as "7" followed by "1". Types 9 and above are written as "7" followed by
    // "0", and they read back as 9, captioned "Unspecified".
    QTest::newRow("Team: All of 9") << 8 << QStringList{u"\"7\""_s, u"\"1\""_s} << 8 << u"Team: All of 9"_s;
    QTest::newRow("9") << 9 << QStringList{u"\"7\""_s, u"\"0\""_s} << 9 << u"Unspecified"_s;
    QTest::newRow("12") << 12 << QStringList{u"\"7\""_s, u"\"0\""_s} << 9 << u"Unspecified"_s;
}

void TestListFiles::writtenAndReadBack()
{
    QFETCH(int, type);
    QFETCH(QStringList, tail);
    QFETCH(int, readBack);
    QFETCH(QString, caption);

    ListsFixture fx;
    fillThree(fx);
    // A list made elsewhere may hold a comma in a value: the file quotes it.
    fx.editor->competitor(2).clubName = u"Club A, East"_s;
    fx.editor->setTournamentType(type);
    const CompetitorTable saved = fx.editor->competitors();
    const QByteArray bytes = writeListFile(saved, type);
    const QStringList written = lines(bytes);
    // The file has 128 value lines first, then the tail lines.
    QCOMPARE(written.size(), 128 + tail.size());
    QCOMPARE(written.mid(128), tail);
    // Slot 0's first value holds only the last name split from "Smith, John A".
    QCOMPARE(written[0], u"\"Smith\""_s);
    // Index 16 + 6 is slot 2's seventh value, its club, quoted whole together with its comma.
    QCOMPARE(written[16 + 6], u"\"Club A, East\""_s);
    // Index 8 * 3 is the first value of slot 3, which holds no competitor, so it is written as an
    // empty quoted value.
    QCOMPARE(written[8 * 3], u"\"\""_s);
    QVERIFY(bytes.endsWith("\"\r\n"));

    const QString path = fx.folders.listsFolder() + u"list.kpx"_s;
    QVERIFY(testfiles::writeBytes(path, bytes));

    const LoadListResult loaded = loadList(*fx.editor, chooser(path), {});
    QCOMPARE(loaded.message, QString());
    QCOMPARE(fx.editor->tournamentType(), readBack);
    QCOMPARE(fx.editor->typeCaption(), caption);
    // The quoted comma reads back whole from the file; but the club goes
    // into the database, whose files cannot hold it, so the row and the
    // record take it without, and the user is told.
    QCOMPARE(readListFile(bytes)->slots[2][6], u"Club A, East"_s);
    CompetitorTable expected = saved;
    expected[2].clubName = u"Club A East"_s;
    // The three filled slots must compare value by value with the saved table, apart from the club
    // corrected above.
    for (int slot = 0; slot < 3; ++slot)
        QCOMPARE(listFileValues(fx.editor->competitors()[slot]), listFileValues(expected[slot]));
    QCOMPARE(fx.editor->row(2).club, u"Club A East"_s);
    QVERIFY2(loaded.namesNotice.endsWith(u"\n\"Club A, East\" as \"Club A East\""_s),
             qPrintable(loaded.namesNotice));
    QCOMPARE(fx.editor->row(0).country, u"France"_s);
    // An unfilled row shows the "- Name" placeholder after a load.
    QCOMPARE(fx.editor->row(3).name, u"- Name"_s);
    // A load selects row 0, although the editor selected row 0 here already.
    QCOMPARE(fx.editor->selectedRow(), 0);
}

void TestListFiles::tailValues_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("type"); // -100: the tail names no type

    QTest::newRow("none") << QByteArray() << -100;
    QTest::newRow("unquoted 5") << QByteArray("5\r\n") << 5;
    // "2.5" rounds half to even, giving 2.
    QTest::newRow("half to even") << QByteArray("\"2.5\"\r\n") << 2;
    QTest::newRow("7 then text") << QByteArray("\"7\"\r\n\"x\"\r\n") << 7;
    // A second value of 1.0 turns 7 into 8, and 3 turns it into 9. Text that is not a number
    // leaves 7 as it is.
    QTest::newRow("7 then 1.0") << QByteArray("\"7\"\r\n\"1.0\"\r\n") << 8;
    QTest::newRow("7 then 3") << QByteArray("\"7\"\r\n\"3\"\r\n") << 9;
    QTest::newRow("not a number") << QByteArray("\"Pool\"\r\n") << -100;
    // 70000 does not fit a 16-bit type, so the tail names no type at all.
    QTest::newRow("beyond a 16-bit type") << QByteArray("\"70000\"\r\n") << -100;
}

void TestListFiles::tailValues()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, type);
    QByteArray bytes;
    // Writes 128 empty quoted values so that readListFile accepts the body and only the tail
    // varies.
    for (int n = 0; n < 128; ++n)
        bytes += "\"\"\r\n";
    const std::optional<ListFileContents> contents = readListFile(QByteArray(bytes + tail));
    QVERIFY(contents);
    QCOMPARE(contents->tournamentType.value_or(-100), type);
}

// Each row holds the type, the number of named competitors, the expected outcome as an int, and
// the message. The minimums shown are 4 for pool types, 2 for DE types and 6 for team types. Types
// 1 and 9 accept a single fencer, and no fencers at all gives NothingToSave with no message.
void TestListFiles::minimumCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("competitors");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");

    const int tooFew = int(SaveListResult::Outcome::TooFew);
    const int saved = int(SaveListResult::Outcome::Saved);
    QTest::newRow("none") << 1 << 0 << int(SaveListResult::Outcome::NothingToSave) << QString();
    QTest::newRow("Unspecified, 1") << 1 << 1 << saved << QString();
    QTest::newRow("Pool, 3") << 2 << 3 << tooFew
                             << u"You need to add at least 4 fencers for a pool tournament"_s;
    QTest::newRow("Pool, 4") << 2 << 4 << saved << QString();
    QTest::newRow("DE 3, 1") << 3 << 1 << tooFew
                             << u"You need to add at least 2 fencers for a DE tournament"_s;
    QTest::newRow("DE: Best 2 of 3, 2") << 5 << 2 << saved << QString();
    QTest::newRow("Team: Relay, 5") << 6 << 5 << tooFew
                                    << u"You need to add at least 6 fencers for a team tournament"_s;
    QTest::newRow("Team: All of 9, 6") << 8 << 6 << saved << QString();
    QTest::newRow("9, 1") << 9 << 1 << saved << QString();
}

void TestListFiles::minimumCounts()
{
    QFETCH(int, type);
    QFETCH(int, competitors);
    QFETCH(int, outcome);
    QFETCH(QString, message);

    ListsFixture fx;
    for (int n = 0; n < competitors; ++n)
        fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    // A row without a last name does not count, but is written.
    fx.editor->selectRow(15);
    fx.editor->addToList({u"- Name"_s, u"Thames Blades"_s, u"France"_s}, {});
    fx.editor->setTournamentType(type);

    int asked = 0;
    const QString path = fx.folders.listsFolder() + u"out.kpx"_s;
    // The path callback counts how often it is asked. A save that is too small or empty returns
    // before the dialog, so asked stays 0.
    const SaveListResult result = saveList(*fx.editor, [&] {
        ++asked;
        return path;
    });
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.message, message);
    QCOMPARE(result.title,
             message.isEmpty() ? QString() : u"Not enough fencers added for this type tournament"_s);
    const bool wrote = outcome == int(SaveListResult::Outcome::Saved);
    QCOMPARE(asked, wrote ? 1 : 0);
    QCOMPARE(QFile::exists(path), wrote);
    if (wrote) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(lines(file.readAll()).at(15 * 8 + 6), u"\"Thames Blades\""_s);
        QVERIFY(result.refreshPicker);
    }
}

void TestListFiles::refusesValuesAFileCannotHold_data()
{
    QTest::addColumn<QString>("club");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("written"); // the value the file holds when saved

    QTest::newRow("double quote") << u"The \"Blades\""_s << true << QString();
    QTest::newRow("line feed") << u"Two\nLines"_s << true << QString();
    // "Ã©" is how a UTF-8 "é" looks read as Windows-1252; written so, its
    // bytes are UTF-8 again and would read back as "é".
    QTest::newRow("letters whose bytes form UTF-8") << u"Caf\u00c3\u00a9 Club"_s << true << QString();
    QTest::newRow("Western European letters") << u"Müller €uro Club"_s << false << u"Müller €uro Club"_s;
    // Written as the strip PCs read lists, by the same rule as every other
    // file, and the user is told.
    QTest::newRow("outside the code page") << u"Łódź Club"_s << false << u"Lódz Club"_s;
    QTest::newRow("another script") << u"\u6b66\u672f Club"_s << false << u"wu shu Club"_s;
}

void TestListFiles::refusesValuesAFileCannotHold()
{
    QFETCH(QString, club);
    QFETCH(bool, refused);
    QFETCH(QString, written);

    ListsFixture fx;
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    fx.editor->addToList({u"Doe, Jane"_s, u"Club A"_s, u"France"_s}, {});
    // As a list another program made could bring it.
    fx.editor->competitor(1).clubName = club;
    const QString path = fx.folders.listsFolder() + u"quote.kpx"_s;
    int asked = 0;
    const SaveListResult result = saveList(*fx.editor, [&] {
        ++asked;
        return path;
    });
    QCOMPARE(result.outcome, refused ? SaveListResult::Outcome::Refused : SaveListResult::Outcome::Saved);
    QCOMPARE(QFile::exists(path), !refused);
    // A refused value is caught before the path is asked for.
    QCOMPARE(asked, refused ? 0 : 1);
    if (refused) {
        // The message counts rows from 1, so competitor index 1 is "Row 2".
        QVERIFY2(result.message.startsWith(u"Row 2 "_s), qPrintable(result.message));
        QCOMPARE(result.title, u"List not saved"_s);
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved file holds the written form, encoded as Windows-1252 and quoted on its own line,
    // and detectTextEncoding recognises it as such.
    QVERIFY(bytes.contains(QByteArray("\"" + cp1252::encode(written) + "\"\r\n")));
    QCOMPARE(detectTextEncoding(bytes), TextEncoding::Windows1252);
    const std::optional<ListFileContents> back = readListFile(bytes);
    QVERIFY(back);
    QCOMPARE(back->slots[1][6], written);
    // When the written form differs from the club, the title is "Names changed". The message then
    // ends with the original and the written form, both quoted.
    if (written == club) {
        QVERIFY(result.title.isEmpty());
    } else {
        QCOMPARE(result.title, u"Names changed"_s);
        QVERIFY2(result.message.endsWith(u"\n\"%1\" as \"%2\""_s.arg(club, written)),
                 qPrintable(result.message));
    }
    // The editor keeps what it shows.
    QCOMPARE(fx.editor->competitor(1).clubName, club);
}

void TestListFiles::refusesFileNamesAShareRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("savedAs"); // "" when refused
    QTest::addColumn<QString>("why");     // in the refusal

    // A refused character appears quoted in the message. A control character such as the tab is
    // given as its U+ code instead.
    const QString character = u"cannot hold the character "_s;
    QTest::newRow("colon") << u"a:b.kpx"_s << QString() << character + u"':'"_s;
    QTest::newRow("question mark") << u"what?.kpx"_s << QString() << character + u"'?'"_s;
    QTest::newRow("bar") << u"x|y.kpx"_s << QString() << character + u"'|'"_s;
    QTest::newRow("backslash") << u"a\\b.kpx"_s << QString() << character + u"'\\'"_s;
    QTest::newRow("double quote") << u"say \"hi\".kpx"_s << QString() << character + u"'\"'"_s;
    QTest::newRow("tab") << u"a\tb.kpx"_s << QString() << character + u"U+0009"_s;
    const QString end = u"ends with a dot or a blank"_s;
    QTest::newRow("trailing dot") << u"list."_s << QString() << end;
    QTest::newRow("trailing blank") << u"list "_s << QString() << end;
    // Windows device names, whatever the case and whatever follows a dot.
    const QString device = u"a name Windows keeps for a device"_s;
    QTest::newRow("CON") << u"CON"_s << QString() << device;
    QTest::newRow("con.kpx") << u"con.kpx"_s << QString() << device;
    QTest::newRow("Nul.txt") << u"Nul.txt"_s << QString() << device;
    QTest::newRow("CON.2") << u"CON.2"_s << QString() << device;
    QTest::newRow("blank before the dot") << u"PRN .kpx"_s << QString() << device;
    QTest::newRow("AUX") << u"AUX.kpx"_s << QString() << device;
    QTest::newRow("COM1") << u"COM1.kpx"_s << QString() << device;
    QTest::newRow("lpt9") << u"lpt9"_s << QString() << device;
    // A superscript one after COM also counts as a device number.
    QTest::newRow("COM superscript one") << u"COM\u00b9.kpx"_s << QString() << device;
    // Only the whole name before a dot, blanks trimmed, is matched against device names. CONSOLE,
    // COM10 and a device name after a word are all accepted.
    QTest::newRow("device name inside a longer name") << u"CONSOLE.kpx"_s << u"CONSOLE.kpx"_s << QString();
    QTest::newRow("COM10") << u"COM10.kpx"_s << u"COM10.kpx"_s << QString();
    QTest::newRow("device name after a word") << u"Pool CON.kpx"_s << u"Pool CON.kpx"_s << QString();
    QTest::newRow("plain with blanks")
        << u"Pool 1 Men's Epee.kpx"_s << u"Pool 1 Men's Epee.kpx"_s << QString();
    // Load List and the picker take ".kpx" exactly.
    QTest::newRow("capital extension") << u"CAPS.KPX"_s << u"CAPS.kpx"_s << QString();
    QTest::newRow("mixed-case extension") << u"list.Kpx"_s << u"list.kpx"_s << QString();
    // ".kpx" is appended when the name has no extension or another one; a ".kpx" in other letter
    // case is rewritten in lower case.
    QTest::newRow("no extension") << u"day one"_s << u"day one.kpx"_s << QString();
    QTest::newRow("another extension") << u"notes.txt"_s << u"notes.txt.kpx"_s << QString();
}

void TestListFiles::refusesFileNamesAShareRefuses()
{
    QFETCH(QString, name);
    QFETCH(QString, savedAs);
    QFETCH(QString, why);
    const bool refused = savedAs.isEmpty();

    ListsFixture fx;
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    const QString path = fx.folders.listsFolder() + name;
    const SaveListResult result = saveList(*fx.editor, [&] { return path; });
    QCOMPARE(result.outcome, refused ? SaveListResult::Outcome::Refused : SaveListResult::Outcome::Saved);
    QCOMPARE(result.message.isEmpty(), !refused);
    QVERIFY2(result.message.contains(why), qPrintable(result.message));
    // The picker is refreshed whether the name was refused or saved.
    QVERIFY(result.refreshPicker);
    // Lists the folder to check what landed: nothing when refused, and only savedAs otherwise.
    const QStringList written = QDir(fx.folders.listsFolder()).entryList(QDir::Files);
    if (refused) {
        QVERIFY2(result.message.startsWith(u"The file name \"%1\" "_s.arg(name)), qPrintable(result.message));
        QCOMPARE(result.title, u"List not saved"_s);
        QCOMPARE(written, QStringList());
        return;
    }
    QCOMPARE(written, QStringList{savedAs});
    QCOMPARE(result.path, fx.folders.listsFolder() + savedAs);

    // What was saved is what the picker's double-click reads back.
    fx.editor->clearList();
    // Loading by the picker's item name uses no dialog, so the chooser returns an empty path that
    // is never used.
    const LoadListResult loaded = loadListFromPicker(*fx.editor, savedAs, chooser({}), {});
    QCOMPARE(loaded.message, QString());
    QCOMPARE(fx.editor->row(0).name, u"Smith, John A"_s);
}

void TestListFiles::correctedNameDoesNotReplaceAnotherList()
{
    ListsFixture fx;
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    const QString other = fx.folders.listsFolder() + u"CAPS.kpx"_s;
    QVERIFY(testfiles::writeBytes(other, "another list"));

    // The dialog asked about "CAPS.KPX" only: "CAPS.kpx" is not replaced unasked.
    const SaveListResult refused =
        saveList(*fx.editor, [&]() -> QString { return fx.folders.listsFolder() + u"CAPS.KPX"_s; });
    QCOMPARE(refused.outcome, SaveListResult::Outcome::Refused);
    QCOMPARE(refused.title, u"List not saved"_s);
    QVERIFY2(refused.message.contains(u"\"CAPS.kpx\""_s), qPrintable(refused.message));
    QFile file(other);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "another list");
    file.close();
    // The refused save wrote nothing beside the other list.
    QCOMPARE(QDir(fx.folders.listsFolder()).entryList(QDir::Files), QStringList{u"CAPS.kpx"_s});

    // Chosen by its own name, the dialog asked, and it is replaced.
    const SaveListResult replaced = saveList(*fx.editor, [&] { return other; });
    QCOMPARE(replaced.outcome, SaveListResult::Outcome::Saved);
    QVERIFY(readListFile(testfiles::fileBytes(other)));
}

// A path in a missing folder fails the write. The message names the path.
void TestListFiles::reportsAFailedWrite()
{
    ListsFixture fx;
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    const SaveListResult failed = saveList(
        *fx.editor, [&]() -> QString { return fx.folders.dataFolder + u"no such folder/list.kpx"_s; });
    QCOMPARE(failed.outcome, SaveListResult::Outcome::Failed);
    QVERIFY(failed.message.contains(u"no such folder/list.kpx"_s));
    QCOMPARE(failed.title, u"List not saved"_s);

    // An empty path from the dialog means cancelled. There is no title, but the picker is still
    // refreshed.
    const SaveListResult cancelled = saveList(*fx.editor, [] { return QString(); });
    QCOMPARE(cancelled.outcome, SaveListResult::Outcome::Cancelled);
    QVERIFY(cancelled.title.isEmpty());
    QVERIFY(cancelled.refreshPicker);
}

// Each row gives the raw bytes of the first value line and of the row's club, in one encoding per
// row. The third column is the text the name must decode to.
void TestListFiles::readsAListInEitherEncoding_data()
{
    QTest::addColumn<QByteArray>("name"); // the bytes of the first value line
    QTest::addColumn<QByteArray>("club"); // and of the row's club
    QTest::addColumn<QString>("value");

    QTest::newRow("Windows-1252") << "\"M\xfcller\""_ba << "\"Club \xe9t\xe9\""_ba << u"M\u00fcller"_s;
    QTest::newRow("UTF-8") << "\"M\xc3\xbcller\""_ba << "\"Club \xc3\xa9t\xc3\xa9\""_ba << u"M\u00fcller"_s;
    QTest::newRow("UTF-8 with its mark")
        << "\xef\xbb\xbf\"M\xc3\xbcller\""_ba << "\"Club \xc3\xa9t\xc3\xa9\""_ba << u"M\u00fcller"_s;
    // Read as it is; the rows and a save take it spelled in Latin letters.
    QTest::newRow("UTF-8 beyond the code page")
        << "\"\xc5\x81\xc3\xb3" "d\xc5\xba\""_ba << "\"Club \xc3\xa9t\xc3\xa9\""_ba << u"\u0141\u00f3d\u017a"_s;
}

void TestListFiles::readsAListInEitherEncoding()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, club);
    QFETCH(QString, value);
    // Builds 128 lines. Index 6, slot 0's club, gets the given bytes; every other line is an empty
    // quoted value.
    QByteArray bytes = name + "\r\n";
    for (int n = 1; n < 128; ++n)
        bytes += (n == 6 ? club : "\"\""_ba) + "\r\n";
    const std::optional<ListFileContents> contents = readListFile(bytes);
    QVERIFY(contents);
    QCOMPARE(contents->slots[0][0], value);
    QCOMPARE(contents->slots[0][6], u"Club \u00e9t\u00e9"_s);
    // The next slot stays empty, so the bytes of slot 0 did not spill into it.
    QCOMPARE(contents->slots[1][0], QString());
}

void TestListFiles::cutOffFileFillsNoRow_data()
{
    // keep is a byte count taken from the start of the file; a negative value cuts that many bytes
    // from the end instead. An empty file gets its own message.
    QTest::addColumn<int>("keep"); // bytes kept of the whole file; negative: counted from the end
    QTest::addColumn<QString>("says");

    const QString cut = u"ends before its last competitor"_s;
    QTest::newRow("after the first slot") << 8 * 9 << cut;
    QTest::newRow("inside the last value") << -8 << cut;
    QTest::newRow("127 values") << -4 << cut;
    QTest::newRow("empty file") << 0 << u"\" is empty;"_s;
}

void TestListFiles::cutOffFileFillsNoRow()
{
    QFETCH(int, keep);
    QFETCH(QString, says);

    ListsFixture fx;
    fillThreeAsTeam(fx);
    // The last value must not be empty, so cutting inside it is possible.
    fx.editor->competitor(15).clubAbrev = u"LASTCLUB"_s;
    const QByteArray whole = writeListFile(fx.editor->competitors(), 1);
    // Turns a negative keep into the number of bytes kept from the front.
    const QByteArray cut = whole.left(keep >= 0 ? keep : whole.size() + keep);
    QVERIFY(!readListFile(cut));

    const QString path = fx.folders.listsFolder() + u"cut.kpx"_s;
    QVERIFY(testfiles::writeBytes(path, cut));

    // Counting the fencers before and after shows that a failed load adds nothing to the database.
    const int fencersBefore = fx.database.fencers().count();
    // Reading the cut file from its path must also refuse it, in addition to reading the bytes
    // directly.
    QVERIFY(!readListFileAt(path).contents);

    // Nor does Load List: the editor keeps its rows and type.
    const EditorState before = stateOf(*fx.editor);
    const LoadListResult loaded = loadList(*fx.editor, chooser(path), {});
    QVERIFY2(loaded.message.contains(u"cut.kpx"_s), qPrintable(loaded.message));
    QVERIFY2(loaded.message.contains(says), qPrintable(loaded.message));
    QVERIFY(loaded.steps.isEmpty());
    QVERIFY(stateOf(*fx.editor) == before);
    QCOMPARE(fx.database.fencers().count(), fencersBefore);
}

void TestListFiles::oversizedFileIsNotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("list file") << u"huge.kpx"_s;
    QTest::newRow("pool file") << u"huge.pfti"_s;
}

void TestListFiles::oversizedFileIsNotRead()
{
    QFETCH(QString, name);
    ListsFixture fx;
    fillThreeAsTeam(fx);
    // A readable list, then far more than any list or pool holds.
    QByteArray bytes = writeListFile(fx.editor->competitors(), 1);
    // 9 MiB of blanks follow a readable list. The refusal therefore rests on the file's size, not
    // on its contents.
    bytes += QByteArray(9 * 1024 * 1024, ' ');
    const QString path = fx.folders.listsFolder() + name;
    QVERIFY(testfiles::writeBytes(path, bytes));

    const int fencersBefore = fx.database.fencers().count();
    const EditorState before = stateOf(*fx.editor);
    const LoadListResult loaded = loadList(*fx.editor, chooser(path), {});
    QVERIFY2(loaded.message.contains(u"is larger than"_s), qPrintable(loaded.message));
    QVERIFY2(loaded.message.contains(name), qPrintable(loaded.message));
    QVERIFY(loaded.steps.isEmpty());
    QVERIFY(stateOf(*fx.editor) == before);
    QCOMPARE(fx.database.fencers().count(), fencersBefore);
}

// Only a lower-case ".kpx" is loaded. Every other name is reported and left unread.
void TestListFiles::extensionComparedExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");

    QTest::newRow(".kpx") << u"list.kpx"_s << true;
    QTest::newRow(".KPX") << u"LIST.KPX"_s << false;
    QTest::newRow(".Kpx") << u"list.Kpx"_s << false;
    QTest::newRow("no extension") << u"list"_s << false;
}

void TestListFiles::extensionComparedExactly()
{
    QFETCH(QString, name);
    QFETCH(bool, read);

    ListsFixture fx;
    fillThreeAsTeam(fx);
    const QString path = fx.folders.listsFolder() + name;
    // The file carries type 2 while the editor shows 6, so the type after the load shows whether
    // the file was read.
    QVERIFY(testfiles::writeBytes(path, writeListFile(fx.editor->competitors(), 2)));

    const EditorState before = stateOf(*fx.editor);
    const LoadListResult loaded = loadList(*fx.editor, chooser(path), {});
    QCOMPARE(fx.editor->tournamentType(), read ? 2 : 6);
    if (read) {
        QCOMPARE(loaded.message, QString());
        QCOMPARE(fx.editor->row(0).name, u"Smith, John A"_s);
        return;
    }
    // Neither read nor cleared, and the user learns why.
    QVERIFY2(loaded.message.contains(name), qPrintable(loaded.message));
    QVERIFY(stateOf(*fx.editor) == before);
}

// The chooser returns an empty path, which means cancelled. It is asked once, and the wait
// indicator is never shown, because waiting starts only after a path is chosen.
void TestListFiles::cancelledLoadKeepsTheEditor()
{
    ListsFixture fx;
    fillThreeAsTeam(fx);
    const EditorState before = stateOf(*fx.editor);
    int asked = 0;
    QList<bool> wait;
    LoadListHooks hooks = chooser({}, &asked);
    hooks.showWait = [&wait](bool on) {
        wait << on;
    };

    const LoadListResult loaded = loadList(*fx.editor, hooks, {});
    QCOMPARE(asked, 1);
    QCOMPARE(loaded.message, QString());
    QVERIFY(loaded.steps.isEmpty());
    QCOMPARE(wait, QList<bool>());
    QVERIFY(stateOf(*fx.editor) == before);
}

void TestListFiles::loadListBringsRowsBackWithMarks()
{
    ListsFixture fx;
    fillThree(fx);
    const QString path = fx.folders.listsFolder() + u"marks.kpx"_s;
    QVERIFY(testfiles::writeBytes(path, writeListFile(fx.editor->competitors(), 1)));
    // Creates a fencer picture, a club logo and a flag. These decide which parts of the loaded
    // rows are bold.
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"DoeJane.bmp"_s);
    ListsFixture::touch(fx.folders.clubLogosFolder() + u"ca.png"_s);
    ListsFixture::touch(fx.folders.flagFolder + u"France.bmp"_s);

    QList<bool> wait;
    LoadListHooks hooks = chooser(path);
    hooks.showWait = [&wait](bool on) {
        wait << on;
    };
    const LoadListResult loaded = loadList(*fx.editor, hooks, {});
    // The wait indicator is switched on once and off once around the load.
    QCOMPARE(wait, (QList<bool>{true, false}));

    QCOMPARE(fx.editor->row(0).name, u"Smith, John A"_s);
    // A name without a middle part reads back ending in a blank.
    QCOMPARE(fx.editor->row(1).name, u"Doe, Jane "_s);
    // Row 0 gets its club and country bold, and row 1 gets its name bold. These match the three
    // files created above.
    QCOMPARE(
        (QList<bool>{fx.editor->row(0).nameBold, fx.editor->row(0).clubBold, fx.editor->row(0).countryBold}),
        (QList<bool>{false, true, true}));
    QCOMPARE(
        (QList<bool>{fx.editor->row(1).nameBold, fx.editor->row(1).clubBold, fx.editor->row(1).countryBold}),
        (QList<bool>{true, false, false}));
    // Each filled row went through the editor once, then the boxes were reset.
    QCOMPARE(loaded.steps.mid(loaded.steps.size() - 6), searchBoxReset());
    QVERIFY(loaded.steps.contains(SearchBoxStep{SearchBoxStep::Kind::SetName, u"Doe, Jane "_s}));
    QCOMPARE(fx.editor->selectedRow(), 0);
}

void TestListFiles::pickerDoubleClick()
{
    ListsFixture fx;
    fillThree(fx);
    QVERIFY(testfiles::writeBytes(fx.folders.listsFolder() + u"picked.kpx"_s,
                                  writeListFile(fx.editor->competitors(), 3)));

    int asked = 0;
    // No selected item: nothing happens.
    QVERIFY(loadListFromPicker(*fx.editor, {}, chooser({}, &asked), {}).steps.isEmpty());
    QCOMPARE(fx.editor->row(0).name, u"Smith, John A"_s);

    // A list gone from the folder since the picker showed it changes nothing.
    fx.editor->setTournamentType(6);
    const EditorState before = stateOf(*fx.editor);
    const LoadListResult gone = loadListFromPicker(*fx.editor, u"gone.kpx"_s, chooser({}, &asked), {});
    QVERIFY2(gone.message.contains(u"gone.kpx"_s), qPrintable(gone.message));
    QVERIFY(gone.steps.isEmpty());
    QVERIFY(stateOf(*fx.editor) == before);
    // A failed picker load leaves no pending list file behind.
    QCOMPARE(fx.editor->pendingListFile(), QString());

    fx.editor->clearList();
    const LoadListResult loaded = loadListFromPicker(*fx.editor, u"picked.kpx"_s, chooser({}, &asked), {});
    QCOMPARE(loaded.message, QString());
    // A double-click never opens the file dialog.
    QCOMPARE(asked, 0);
    QCOMPARE(fx.editor->row(2).name, u"Brown, Ann "_s);
    // The type comes from the file, type 3, not from the editor.
    QCOMPARE(fx.editor->tournamentType(), 3);
    QCOMPARE(fx.editor->pendingListFile(), QString());
}

QTEST_GUILESS_MAIN(TestListFiles)
#include "tst_listfiles.moc"
