/*
 * Keeps the competitor records and the sixteen editor rows in step, filling them from the search
 * boxes or from a loaded list. Rows, type, selection and button state change through setters that
 * signal only on a real change, so the window mirrors the state. Add to List and list loading look
 * up fencers, clubs and countries in the database, add what is missing through addFencer and
 * addClub, and pass stored values through m_nameChanges so the user can be told what was altered.
 * Operations that touch the search boxes return SearchBoxSteps for the window to run in order.
 */
#include "competitoreditor.h"

#include "core/app/cp1252.h"
#include "core/database/database.h"
#include "core/database/placeholders.h"
#include "core/pictures/picturekeys.h"
#include "picturelookup.h"

namespace {

QString trimmed(QStringView text)
{
    return trimBlanks(text).toString();
}

SearchBoxStep step(SearchBoxStep::Kind kind, QString text = {})
{
    return {kind, std::move(text)};
}

SearchBoxSteps previewsCleared()
{
    return {step(SearchBoxStep::Kind::ClearFencerPicture), step(SearchBoxStep::Kind::ClearClubLogo),
            step(SearchBoxStep::Kind::ClearFlag)};
}

SearchBoxSteps placeholdersSet()
{
    return {step(SearchBoxStep::Kind::SetName, QStringView(kNamePlaceholder).toString()),
            step(SearchBoxStep::Kind::SetClub, QStringView(kClubPlaceholder).toString()),
            step(SearchBoxStep::Kind::SetCountry, QStringView(kCountryPlaceholder).toString())};
}

} // namespace

// The clears come after the placeholders are set, so the previews end up empty whatever the
// searches run by those settings showed.
SearchBoxSteps searchBoxReset()
{
    return placeholdersSet() + previewsCleared();
}

CompetitorEditor::CompetitorEditor(Database &database, DataFolders folders, QObject *parent)
    : QObject(parent), m_database(database), m_folders(std::move(folders)),
      m_typeCaption(tournamentTypeCaption(kTournamentTypeUnspecified).toString())
{
    // Every row starts on the placeholders, which lowestEmptyRow reads as empty.
    m_rows.fill(emptyRow());
}

CompetitorEditor::~CompetitorEditor() = default;

EditorRow CompetitorEditor::emptyRow()
{
    return {QStringView(kNamePlaceholder).toString(), QStringView(kClubPlaceholder).toString(),
            QStringView(kCountryPlaceholder).toString()};
}

void CompetitorEditor::setRow(int r, const EditorRow &row)
{
    // Equal rows emit nothing, so the window redraws only rows that differ.
    if (m_rows[r] == row)
        return;
    m_rows[r] = row;
    Q_EMIT rowChanged(r);
}

void CompetitorEditor::setTournamentType(int type)
{
    m_type = type;
    const QStringView caption = tournamentTypeCaption(type);
    // The type is stored and signalled even without a caption: type 9 stays 9 and keeps the old
    // caption.
    if (!caption.isEmpty())
        m_typeCaption = caption.toString();
    Q_EMIT tournamentTypeChanged(m_type, m_typeCaption);
}

void CompetitorEditor::selectRow(int r)
{
    // Only -1 (no selection) or 0..15 are taken; an unchanged row emits no signal.
    if (r < -1 || r >= kEditorRows || r == m_selectedRow)
        return;
    m_selectedRow = r;
    Q_EMIT selectedRowChanged(r);
}

void CompetitorEditor::buttonsEnable(bool enabled)
{
    if (enabled == m_buttonsEnabled)
        return;
    m_buttonsEnabled = enabled;
    Q_EMIT buttonsEnabledChanged(enabled);
}

void CompetitorEditor::emptyRecord(int slot)
{
    Competitor &c = m_competitors[slot];
    // An empty array empties all eight list-file values; fencingTimeId stays as it was.
    setListFileValues(c, {});
    c.isEmpty = -1;
    c.reserved = 0;
}

int CompetitorEditor::lowestEmptyRow() const
{
    for (int r = 0; r < kEditorRows; ++r) {
        // A row counts as empty only by its name box; its club and country are not checked.
        if (m_rows[r].name == kNamePlaceholder)
            return r;
    }
    return -1;
}

void CompetitorEditor::removeRow(int r)
{
    if (r < 0 || r >= kEditorRows)
        return;
    setRow(r, emptyRow());
    emptyRecord(r);
    // The removed row is empty now, so the selection moves to it or to a lower empty row.
    selectRow(lowestEmptyRow());
}

void CompetitorEditor::eraseFencerList()
{
    // Slot 16 lies outside the loop and keeps its record.
    for (int slot = 0; slot < kEditorRows; ++slot)
        emptyRecord(slot);
}

SearchBoxSteps CompetitorEditor::clearList()
{
    buttonsEnable(true);
    // The row-number box loses its items while the rows are emptied.
    selectRow(-1);
    for (int r = 0; r < kEditorRows; ++r)
        setRow(r, emptyRow());
    const SearchBoxSteps steps = previewsCleared() + placeholdersSet();
    eraseFencerList();
    setTournamentType(kTournamentTypeUnspecified);
    // Row 0 is the one shown as row 1; the earlier selectRow(-1) makes this a change, so the
    // signal fires even when row 0 was already selected.
    selectRow(0);
    return steps;
}

FocusTarget CompetitorEditor::changeType()
{
    // After 8, or from any value above it, the type wraps to 1; a value below 1 just goes up by
    // one (0 becomes 1).
    int next = m_type + 1;
    if (next > kTournamentTypeLastWithCaption)
        next = kTournamentTypeUnspecified;
    setTournamentType(next);
    return FocusTarget::MainWindow;
}

int CompetitorEditor::findFencer(QStringView nameText) const
{
    return m_database.fencers().find(trimBlanks(nameText), FindIn::Text, FindMatch::Whole);
}

void CompetitorEditor::addFencer(QStringView nameText, const QStringList &columns)
{
    QStringList stored;
    stored.reserve(columns.size());
    for (const QString &column : columns)
        stored.append(m_nameChanges.stored(column));
    // Only the columns go through storedFieldText; the entry text is trimmed and fitted, so the
    // comma of "Last, First" stays in it.
    m_database.fencers().add({cp1252::fitted(trimmed(nameText)), stored});
}

int CompetitorEditor::findCountryByCode(QStringView code) const
{
    // An empty code names no country (a flag column may well be empty).
    if (code.isEmpty())
        return -1;
    // The code is compared whole against the entry's sub-items, not against the country's
    // displayed name.
    return m_database.countries().find(code, FindIn::SubItems, FindMatch::Whole);
}

int CompetitorEditor::findDefaultCountry(const DefaultCountryChoice &defaultCountry) const
{
    // No default applies while "Use" is off, the box is empty or it still holds the "Default
    // Country" prompt.
    if (!defaultCountry.use || defaultCountry.text.isEmpty() || defaultCountry.text == u"Default Country")
        return -1;
    return m_database.countries().find(defaultCountry.text, FindIn::Text, FindMatch::Whole);
}

QString CompetitorEditor::addClub(const QString &clubText)
{
    const QString name = m_nameChanges.stored(clubText);
    // The abbreviation is the stored name trimmed; the name itself keeps any outer blanks, since
    // storedFieldText leaves a value that needs no change untouched.
    const QString abrev = trimmed(name);
    m_database.clubs().add({name, {abrev}});
    m_database.setUnsaved(true);
    return abrev;
}

SearchBoxSteps CompetitorEditor::addToList(const SearchTexts &search,
                                           const DefaultCountryChoice &defaultCountry)
{
    // Cleared before the selection check, so an Add with no row selected also leaves the change
    // list empty.
    m_nameChanges.clear();
    if (m_selectedRow < 0)
        return {};
    const int r = m_selectedRow;
    Competitor &rec = m_competitors[r];
    DatabaseListModel &fencers = m_database.fencers();
    const DatabaseListModel &clubs = m_database.clubs();
    const DatabaseListModel &countries = m_database.countries();

    EditorRow row = m_rows[r];
    row.name = search.name;
    row.club = search.club;
    row.country = search.country;
    row.enabled = true;

    // The row shows the texts as typed; the record and the database get
    // them as the database files can store them.
    const QString nameText = cp1252::fitted(search.name);
    const QString clubText = m_nameChanges.stored(search.club);
    const int f = findFencer(nameText);
    const int c = clubs.find(clubText, FindIn::Text, FindMatch::Whole);
    // The country is found by its typed name, not by its code.
    int k = countries.find(search.country, FindIn::Text, FindMatch::Whole);

    // Club: the entry's values, or the typed text as a new club.
    bool haveClub = c >= 0;
    QString clubName;
    QString clubAbrev;
    if (haveClub) {
        clubName = clubs.field(c, ClubField::Text);
        clubAbrev = clubs.field(c, ClubField::Abrev);
        rec.clubName = clubName;
        rec.clubAbrev = clubAbrev;
    } else {
        rec.clubName = clubText;
        // An empty club box, or one still on the placeholder, adds no club and leaves haveClub
        // false.
        if (!clubText.isEmpty() && clubText != kClubPlaceholder) {
            clubName = clubText;
            clubAbrev = addClub(clubText);
            rec.clubAbrev = clubAbrev;
            haveClub = true;
        }
    }

    // Country: the entry's values, else the default country when it applies.
    if (k < 0) {
        // Code and flag are emptied first, so an earlier country on the record goes unless a
        // default country applies.
        rec.countryCode.clear();
        rec.flagFile.clear();
        k = findDefaultCountry(defaultCountry);
        if (k >= 0)
            row.country = countries.field(k, CountryField::Text);
    }
    if (k >= 0) {
        rec.countryCode = countries.field(k, CountryField::Code);
        rec.flagFile = countries.field(k, CountryField::Flag);
    }
    const QString countryName = k >= 0 ? countries.field(k, CountryField::Text) : QString();

    // Fencer: the entry's names, or the typed name as a new entry.
    QStringList columns;
    if (f >= 0) {
        DatabaseEntry entry = fencers.entry(f);
        // Resized so every fencer field has a slot even in an entry read with fewer columns; a
        // field's slot is its number minus one, field 0 not being a sub-item.
        entry.subItems.resize(FencerField::Count - 1);
        bool changed = false;
        // An existing club or country column is never overwritten; only empty ones are filled.
        if (haveClub && entry.field(FencerField::ClubName).isEmpty()) {
            entry.subItems[FencerField::ClubName - 1] = clubName;
            entry.subItems[FencerField::ClubAbrev - 1] = clubAbrev;
            changed = true;
        }
        if (k >= 0 && entry.field(FencerField::Country).isEmpty()) {
            // A country's name may hold a comma ("countries.csv" quotes its
            // fields); a fencer's country column cannot.
            entry.subItems[FencerField::Country - 1] = m_nameChanges.stored(countryName);
            changed = true;
        }
        if (changed) {
            fencers.replaceEntry(f, entry);
            m_database.setUnsaved(true);
        }
        // The entry's own sub-items, so value(0..2) below read its last, first and middle name.
        columns = entry.subItems;
    } else if (!nameText.isEmpty() && nameText != u"," && nameText != kNamePlaceholder) {
        QStringView last = nameText;
        QStringView rest;
        // "Rossi, Anna Maria" gives last "Rossi" and rest " Anna Maria"; without a comma the whole
        // text is the last name.
        if (const qsizetype comma = nameText.indexOf(u','); comma >= 0) {
            last = QStringView(nameText).first(comma);
            rest = QStringView(nameText).sliced(comma + 1);
        }
        // "Last, First Middle": the blank after the comma separates nothing.
        rest = trimBlanks(rest);
        QStringView first = rest;
        QStringView middle;
        // Only the first blank splits: "Anna Maria Luisa" gives first "Anna" and middle "Maria
        // Luisa".
        if (const qsizetype blank = rest.indexOf(u' '); blank >= 0) {
            first = rest.first(blank);
            middle = rest.sliced(blank + 1);
        }
        // "Rossi, Anna, Maria" leaves a comma in the first name.
        columns = {m_nameChanges.stored(trimmed(last)),
                   m_nameChanges.stored(trimmed(first)),
                   m_nameChanges.stored(trimmed(middle)),
                   clubName,
                   clubAbrev,
                   countryName};
        addFencer(nameText, columns);
        m_database.setUnsaved(true);
    }
    if (!columns.isEmpty()) {
        rec.lastName = columns.value(0);
        rec.firstName = columns.value(1);
        rec.middleName = columns.value(2);
        // First initial, a dot and the last name: "A.Rossi"; an empty first name gives ".Rossi".
        rec.shortName = rec.firstName.left(1) + u'.' + rec.lastName;
    }
    rec.isEmpty = 0;
    rec.reserved = 0;

    PictureLookup pictures(m_folders, m_pictureFinder);
    // The bold marks follow the record's values, not the typed texts.
    row.nameBold = pictures.hasFencerPicture(pictureKey(rec.lastName, rec.firstName, rec.middleName));
    row.clubBold = pictures.hasClubLogo(rec.clubAbrev);
    row.countryBold = pictures.hasFlag(rec.flagFile);
    setRow(r, row);

    // The filled row is no longer empty; with all sixteen filled, the selection stays on it.
    if (const int empty = lowestEmptyRow(); empty >= 0)
        selectRow(empty);
    return searchBoxReset();
}

SearchBoxSteps CompetitorEditor::toEditor(int r)
{
    if (r < 0 || r >= kEditorRows)
        return {};
    selectRow(r);
    const EditorRow &row = m_rows[r];
    SearchBoxSteps steps;
    // A name without a database entry first clears the fencer picture, then the box is set.
    if (row.name != kNamePlaceholder) {
        if (findFencer(row.name) < 0)
            steps << step(SearchBoxStep::Kind::ClearFencerPicture);
        steps << step(SearchBoxStep::Kind::SetName, row.name);
    } else {
        // Everything is reset; when club and country hold their placeholders too, nothing is added
        // below.
        steps << searchBoxReset();
    }
    if (row.club != kClubPlaceholder) {
        if (m_database.clubs().find(trimBlanks(row.club), FindIn::Text, FindMatch::Whole) < 0)
            steps << step(SearchBoxStep::Kind::ClearClubLogo);
        steps << step(SearchBoxStep::Kind::SetClub, row.club);
    }
    if (row.country != kCountryPlaceholder) {
        const DatabaseListModel &countries = m_database.countries();
        const int k = countries.find(trimBlanks(row.country), FindIn::Text, FindMatch::Whole);
        if (k < 0)
            steps << step(SearchBoxStep::Kind::ClearFlag);
        else
            steps << step(SearchBoxStep::Kind::SetCountry, countries.field(k, CountryField::Text));
    }
    return steps;
}

void CompetitorEditor::applyListRow(int r, const DefaultCountryChoice &defaultCountry,
                                    PictureLookup &pictures)
{
    Competitor &rec = m_competitors[r];
    const DatabaseListModel &clubs = m_database.clubs();
    const DatabaseListModel &countries = m_database.countries();

    // Changed in the record too, so that the look-ups below, and those of
    // the next load of the same list, find what was added.
    for (QString *value :
         {&rec.lastName, &rec.firstName, &rec.middleName, &rec.countryCode, &rec.clubName, &rec.clubAbrev})
        *value = m_nameChanges.stored(*value);
    // The short name does not reach the database files, so a comma is allowed to stay.
    rec.shortName = m_nameChanges.fitted(rec.shortName);

    EditorRow row = m_rows[r];
    // A missing middle name leaves a trailing blank ("Rossi, Anna "), which findFencer trims; all
    // three names empty give "," plus two blanks, which counts as no name.
    row.name = rec.lastName + u", " + rec.firstName + u' ' + rec.middleName;
    if (row.name == u"," || row.name == u", " || row.name == u",  ")
        row.name.clear();
    row.club = rec.clubName;
    const int byCode = findCountryByCode(rec.countryCode);
    // The record holds a code; the row shows the matching country's name, or else the code itself.
    row.country = byCode >= 0 ? countries.field(byCode, CountryField::Text) : rec.countryCode;
    row.enabled = true;
    rec.isEmpty = 0;
    rec.reserved = 0;
    row.nameBold = pictures.hasFencerPicture(pictureKey(rec.lastName, rec.firstName, rec.middleName));
    row.clubBold = pictures.hasClubLogo(rec.clubAbrev);
    setRow(r, row);

    // A record without names empties its row; the steps below still run.
    if (row.name.isEmpty()) {
        removeRow(r);
        // Re-read after removeRow, the name and club are placeholders, so no fencer or club is
        // added, though a matching or default country still fills the row's country.
        row = m_rows[r];
    }

    const int f = findFencer(row.name);
    const int c = clubs.find(row.club, FindIn::Text, FindMatch::Whole);
    if (row.club != kClubPlaceholder && c < 0) {
        rec.clubName = row.club;
        // An empty club text only empties the record's club name; any other unknown club is added.
        if (!row.club.isEmpty())
            rec.clubAbrev = addClub(row.club);
    }

    // The default country is tried only when the code names no country.
    int k = byCode;
    if (k < 0) {
        rec.countryCode.clear();
        rec.flagFile.clear();
        k = findDefaultCountry(defaultCountry);
    }
    if (k >= 0) {
        rec.countryCode = countries.field(k, CountryField::Code);
        rec.flagFile = countries.field(k, CountryField::Flag);
        row.country = countries.field(k, CountryField::Text);
    }
    row.countryBold = pictures.hasFlag(rec.flagFile);
    setRow(r, row);

    // A fencer the list names but the database lacks is added quietly: the
    // list came from the database of this or another monitor.
    if (row.name != kNamePlaceholder && f < 0) {
        // With k < 0 the code was emptied above, so the country column ends up empty.
        const QString country = k >= 0 ? countries.field(k, CountryField::Text) : rec.countryCode;
        // The same column order that addToList builds: last, first, middle, club, abbreviation,
        // country.
        addFencer(row.name, {trimmed(rec.lastName), trimmed(rec.firstName), trimmed(rec.middleName),
                             trimmed(rec.clubName), trimmed(rec.clubAbrev), trimmed(country)});
    }
}
