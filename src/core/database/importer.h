#pragma once

#include "databasefiles.h"
#include "databasereader.h"
#include "importfile.h"
#include "importrules.h"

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

// A line of the export that was not imported (see importRecord), counting
// the header as line 1.
struct RefusedImportLine
{
    int line = 0;
    ImportLineFault fault = ImportLineFault::None;

    bool operator==(const RefusedImportLine &) const = default;
};

// Reads an export of another program into the fencer and club lists: the
// file's line ends are repaired, its text decoded (decodeTextFile), a
// template recognises its header, every record replaces the fencer and club
// of the same name, and at the end both files are saved. An abort drops
// everything imported by reading the files again.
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
    // The first kRefusedLinesKept lines that were not imported, and how many
    // there were in all.
    static constexpr std::size_t kRefusedLinesKept = 5;
    const std::vector<RefusedImportLine> &refusedLines() const { return m_refusedLines; }
    int refusedLineCount() const { return m_refusedLineCount; }
    // Records whose characters the files cannot store; they were imported
    // with those characters replaced (fitToDatabaseFiles).
    int fittedRows() const { return m_fittedRows; }
    // Why the save at the end failed; empty when it did not.
    const QString &saveError() const { return m_save.error; }
    // Database files the save at the end kept aside instead of overwriting.
    const std::vector<KeptDatabaseFile> &keptFiles() const { return m_save.kept; }

private:
    // False when the user aborted.
    bool importRecords(DatabaseLineReader &lines, int fieldCount, const ImportColumnMap &columns);
    void refuseLine(ImportLineFault fault);
    void storeRecord(const ImportRecord &record);
    void finish();
    void abort();

    Database &m_database;
    QString m_dataFolder;
    QString m_templateFolder;
    ImportProgress &m_progress;
    bool m_abort = false;
    int m_records = 0;
    int m_fittedRows = 0;
    QString m_readError;
    std::vector<RefusedImportLine> m_refusedLines;
    int m_refusedLineCount = 0;
    DatabaseSaveResult m_save;
};

// What the user is told at the end of an import that replaced characters in
// that many rows, or "" for none.
QString importFittedRowsNotice(int rows);

// What the user is told at the end of an import of that file that left out
// lines: the first of them (refused) by number with the reason, and how many
// in all (count); "" for none.
QString importRefusedLinesNotice(const QString &importFile, const std::vector<RefusedImportLine> &refused,
                                 int count);
