#pragma once

#include "competitor.h"
#include "core/app/datafolders.h"
#include "core/database/storedtext.h"

#include <QList>
#include <QObject>
#include <QString>

class Database;
class PictureFinder;
class PictureLookup;

// What one editor row shows: the three boxes, their enabled state (shared
// with the row's "Remove" button) and the bold marks.
struct EditorRow
{
    QString name;
    QString club;
    QString country;
    bool enabled = false;
    bool nameBold = false;
    bool clubBold = false;
    bool countryBold = false;

    bool operator==(const EditorRow &) const = default;
};

// The default country as its controls hold it: "Use" ticked and the text box.
struct DefaultCountryChoice
{
    bool use = false;
    QString text;
};

// The three search boxes' texts, the input of "Add to List".
struct SearchTexts
{
    QString name;
    QString club;
    QString country;
};

// One thing the window does to the search boxes and previews, in order.
// Setting a box runs that box's search as typing would.
struct SearchBoxStep
{
    enum class Kind
    {
        SetName,
        SetClub,
        SetCountry,
        ClearFencerPicture,
        ClearClubLogo,
        ClearFlag
    };
    Kind kind;
    QString text; // with the Set kinds

    bool operator==(const SearchBoxStep &) const = default;
};
using SearchBoxSteps = QList<SearchBoxStep>;
// The three placeholders, then the three previews cleared.
SearchBoxSteps searchBoxReset();

enum class FocusTarget
{
    None,
    MainWindow
};

// The competitor table, the sixteen editor rows as plain state, the
// tournament type, the row-number box's selection and the enabled state of
// the list-editing controls. The window mirrors this state (the signals say
// what changed) and forwards clicks here; operations that reach into the
// search boxes return the steps for the window to run.
class CompetitorEditor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompetitorEditor)

public:
    CompetitorEditor(Database &database, DataFolders folders, QObject *parent = nullptr);
    ~CompetitorEditor() override;

    Database &database() { return m_database; }
    const DataFolders &folders() const { return m_folders; }
    // The program's picture finder, kept for the whole run, so a keystroke's
    // Add to List does not read a folder of tens of thousands of pictures.
    // Without one, each operation reads the folders once.
    void setPictureFinder(const PictureFinder *finder) { m_pictureFinder = finder; }
    const PictureFinder *pictureFinder() const { return m_pictureFinder; }

    const CompetitorTable &competitors() const { return m_competitors; }
    Competitor &competitor(int slot) { return m_competitors[slot]; }
    const EditorRow &row(int r) const { return m_rows[r]; }
    void setRow(int r, const EditorRow &row);

    int tournamentType() const { return m_type; }
    const QString &typeCaption() const { return m_typeCaption; }
    // Types 1..8 also set the button's caption; other values keep it.
    void setTournamentType(int type);

    // The row-number box: the selected row 0..15, or -1 while it has none.
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int r);
    // The page that shows row r: 1 for rows 0..7 ("1-8"), 2 for 8..15 ("9-16").
    static int pageOfRow(int r) { return r >= 8 ? 2 : 1; }

    bool buttonsEnabled() const { return m_buttonsEnabled; }
    void buttonsEnable(bool enabled);

    // The file the picker's double-click loads; "" at every other time.
    const QString &pendingListFile() const { return m_pendingListFile; }
    void setPendingListFile(const QString &file) { m_pendingListFile = file; }

    // "Remove" of row r: the row and its record emptied, the lowest empty
    // row selected.
    void removeRow(int r);
    // "Clear List": all rows emptied, records reset, type 1, row 1 selected.
    SearchBoxSteps clearList();
    // The records of slots 0..15 reset; identifiers and slot 16 stay.
    void eraseFencerList();
    // The type button: the next type, after 8 (or above) back to 1.
    FocusTarget changeType();

    // "Add to List": fills the selected row from the search boxes, adding
    // to the databases what they lack.
    SearchBoxSteps addToList(const SearchTexts &search, const DefaultCountryChoice &defaultCountry);
    // A click on row r's number or boxes: the row back into the search boxes.
    SearchBoxSteps toEditor(int r);

    // The steps that show a record that a list file (or a strip's list) has
    // just filled: the row's boxes and marks, then the look-ups and the
    // database additions. A record without names empties the row. The
    // record's values that reach the database lists are first made ones the
    // database files can store (storedFieldText), its short name one a list
    // file can (cp1252::fitted); the changes are noted in nameChanges().
    void applyListRow(int r, const DefaultCountryChoice &defaultCountry, PictureLookup &pictures);

    // The values the editor changed on their way into the records and the
    // database lists since the last clear. Every action that fills rows
    // clears it first and tells the user afterwards (storedTextNotice).
    StoredTextChanges &nameChanges() { return m_nameChanges; }

    // Database helpers shared by the fillers. Fencer texts are looked up and
    // added without outer blanks, as the database reader makes them, so a
    // name without a middle name ("Smith, John ") finds its entry. An added
    // fencer's columns are stored as storedFieldText makes them, its text
    // with the characters the files lack fitted; a club's name and
    // abbreviation likewise; the changes are noted in nameChanges().
    int findFencer(QStringView nameText) const;
    void addFencer(QStringView nameText, const QStringList &columns);
    int findCountryByCode(QStringView code) const;
    int findDefaultCountry(const DefaultCountryChoice &defaultCountry) const;
    // A new club: the text as its name, the trimmed text as its abbreviation
    // (returned); marks the database unsaved.
    QString addClub(const QString &clubText);

Q_SIGNALS:
    void rowChanged(int row);
    void tournamentTypeChanged(int type, const QString &caption);
    void selectedRowChanged(int row);
    void buttonsEnabledChanged(bool enabled);

private:
    static EditorRow emptyRow();
    void emptyRecord(int slot);
    int lowestEmptyRow() const;

    Database &m_database;
    DataFolders m_folders;
    const PictureFinder *m_pictureFinder = nullptr;
    CompetitorTable m_competitors;
    std::array<EditorRow, kEditorRows> m_rows;
    int m_type = kTournamentTypeUnspecified;
    QString m_typeCaption;
    int m_selectedRow = 0;
    bool m_buttonsEnabled = true;
    QString m_pendingListFile;
    StoredTextChanges m_nameChanges;
};
