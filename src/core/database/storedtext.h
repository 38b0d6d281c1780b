#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// "fencers.csv" and "clubs.csv" hold Windows-1252 text without quoting: a
// comma ends a field and a line break ends a line. So every value is made one
// the files can store where it enters the fencer or club list (the import, a
// list or pool file, "Add to List", a strip's list), and the writer applies
// the same rule to whatever reaches it.

// The value as the files store it: the characters the code page lacks fitted
// (cp1252::fitted), then every comma and control character (a line break, a
// tab) a blank; where anything was replaced, runs of blanks become one and
// the blanks at both ends go ("Frascati, Scherma" as "Frascati Scherma"). A
// value that needs none of this comes back as it is, blanks and all.
QString storedFieldText(QStringView value);
// Whether the files store the value as it is.
bool isStoredFieldText(QStringView value);

// The values changed on their way into the lists or a file, for the user:
// each change once, in the order met.
class StoredTextChanges final
{
public:
    struct Change
    {
        QString from;
        QString to;

        bool operator==(const Change &) const = default;
    };

    // storedFieldText(value), the change noted.
    QString stored(QStringView value);
    // cp1252::fitted(value), the change noted: for the values a list file
    // holds but the database files do not (short name, flag file), where a
    // comma does no harm.
    QString fitted(QStringView value);
    void note(QStringView from, QStringView to);

    bool isEmpty() const { return m_changes.isEmpty(); }
    const QList<Change> &changes() const { return m_changes; }
    void clear();

private:
    QList<Change> m_changes;
    QSet<QString> m_noted;
};

// How storedFieldText changes a value, as the user is told.
inline constexpr auto kStoredCharactersRule =
    u"letters outside Windows-1252 spelled in Latin letters (\u0141 as L, "
    u"\u041f\u0435\u0442\u0440\u043e\u0432 as "
    u"Petrov), \"?\" for a character without a Latin spelling, and each comma or line break as a blank";

inline constexpr auto kNamesChangedTitle = u"Names changed";
inline constexpr int kNamedChanges = 10;

// What the user is told about the changes, naming the first kNamedChanges
// and counting the rest; "" when there are none.
QString storedTextNotice(const StoredTextChanges &changes);
