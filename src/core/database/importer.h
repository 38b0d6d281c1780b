#pragma once

#include "databasefiles.h"
#include "databasereader.h"
#include "importfile.h"
#include "importrules.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class Database;
class DatabaseLineReader;

inline constexpr auto kImportingFencerLabelText = u"Scroll Through Fencer Database, click to select. ";
inline constexpr auto kImportingClubLabelText = u"Scroll Through Club Database, click to select. ";
inline constexpr auto kImportingDataMessage = u"Importing Data... please wait. This can take a while.";
inline constexpr int kImportPumpInterval = 100;
// Events are also handed on after this many characters of lines since they
// last were, so a run of long lines holds the window no longer than a
// hundred short ones.
inline constexpr qsizetype kImportPumpCharacters = 64 * 1024;
// How often, at most, the list views follow a running import.
inline constexpr qint64 kImportViewUpdateMs = 200;

// What the import shows while it runs, on top of what the reader shows (the
// reader runs again after an abort, with the same window).
class ImportProgress : public DatabaseReadProgress
{
public:
    // "Could not read that data format, sorry." with the title "Sorry...".
    virtual void showUnknownFormat() {}
    // The count labels read the texts without counts, the import button is
    // disabled and the progress window shows kImportingDataMessage.
    virtual void showImportStarted() {}
    virtual void setAbortVisible(bool visible) { Q_UNUSED(visible) }
    // The import button is enabled again and the progress window hidden.
    virtual void showImportEnded() {}
};

enum class ImportOutcome
{
    UnknownFormat,
    NotRead, // the file is no regular file, too large or cannot be read: readError()
    Finished,
    Aborted
};

// What an import did to rows that did not go in as they were, for the user;
// each list names the first kImportRowsNamed rows of its kind, the count
// counts them all. A row's line counts the header as line 1.
struct ImportReport
{
    struct Row
    {
        int line = 0;
        QString detail;

        bool operator==(const Row &) const = default;
    };
    struct Rows
    {
        int count = 0;
        QList<Row> named;

        void add(int line, const QString &detail);
    };

    Rows changed;       // values the files cannot hold as read, stored changed
    Rows refused;       // beyond a record's bounds (importLineFaultText): not read
    Rows withoutFencer; // no last or first name to take: no fencer added
    Rows alike;         // changed names that read the same as another fencer's: all kept
    QString file;       // the export's name, without its folder
};
inline constexpr int kImportRowsNamed = 5;

// Reads an export of another program into the fencer and club lists: the
// file is read, its line ends repaired and its text decoded (readImportFile),
// a template recognises its header, a line beyond a record's bounds is left
// out (importRecord), every record replaces the club of the same name, and
// at the end the fencers go in and both files are saved.
// Values are stored as storedFieldText makes them. A fencer replaces one of
// the same name as read: a row of this import with the same name, or an
// entry of the list when the row's name needed no change. Names that read
// the same only once changed ("王, 伟" and "汪, 伟" both "wang, wei") are
// different people: every one of them is kept. An abort drops everything
// imported by reading the files again.
class Importer final
{
    Q_DISABLE_COPY_MOVE(Importer)

public:
    Importer(Database &database, const QString &dataFolder, const QString &templateFolder,
             ImportProgress &progress);

    ImportOutcome run(const QString &importFile);

    // The Abort button: the import stops after the record it works on.
    void requestAbort() { m_abort = true; }

    // Lines after the header, the refused ones included.
    int recordsRead() const { return m_records; }
    // Why the file was not read (outcome NotRead), as a sentence naming it.
    const QString &readError() const { return m_readError; }
    const ImportReport &report() const { return m_report; }
    // Why the save at the end failed; empty when it did not.
    const QString &saveError() const { return m_save.error; }
    // Database files the save at the end kept aside instead of overwriting.
    const std::vector<KeptDatabaseFile> &keptFiles() const { return m_save.kept; }

private:
    // A fencer of this import, added at the end of the import.
    struct PendingFencer
    {
        int line = 0;
        QString readText; // the name as read, "Last, First Middle"
        DatabaseEntry entry;
        bool nameChanged = false;
        bool replaced = false; // by a later row of the same name
    };

    // False when the user aborted.
    bool importRecords(DatabaseLineReader &lines, int fieldCount, const ImportColumnMap &columns);
    void storeRecord(const ImportRecord &read, QStringView line);
    void addFencers();
    void finish();
    void abort();

    Database &m_database;
    QString m_dataFolder;
    QString m_templateFolder;
    ImportProgress &m_progress;
    bool m_abort = false;
    int m_records = 0;
    std::vector<PendingFencer> m_fencers;
    // Name as read, case folded -> its latest row in m_fencers.
    QHash<QString, std::size_t> m_fencerOfName;
    QString m_readError;
    ImportReport m_report;
    DatabaseSaveResult m_save;
};

// What the user is told at the end of an import about the rows that did not
// go in as they were, or "" when all did.
QString importNotice(const ImportReport &report);
