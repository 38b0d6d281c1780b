#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

class CompetitorEditor;
struct DefaultCountryChoice;

// Fencing Time pool files (".pfti"): the XML export of one pool. Only these
// element names are read, matched exactly: "Fencer" starts a fencer;
// "NumInPool", "FirstName", "MiddleName", "LastName", "CountryCode" and
// "Name" (the club) give its fields; "ID" its identifier when it sits
// directly in "Fencer". Everything else in the file is ignored.

// One entry of the flattened document, in document order: an element that
// has child nodes (by its name), or a text or CDATA value (by its value).
struct PoolNode
{
    QString text;
    int parent = -1; // index of the enclosing element's entry
    bool isElement = false;
};
Q_DECLARE_TYPEINFO(PoolNode, Q_RELOCATABLE_TYPE);

// Real pool files nest about six elements deep; deeper files are refused.
inline constexpr int kMaxPoolDepth = 64;

// The entries of a pool file's XML, or nothing (with the reason) when it is
// not well-formed or goes beyond what a pool file needs, so that no file up
// to the load's size cap holds the window for long: elements nested deeper
// than kMaxPoolDepth, a tag with more than 64 attributes, one tag, text or
// comment longer than 32 KB, more than 2 KB up to the end of the first tag,
// or a document type with parameter entities or attribute lists. A file
// that declares entities also keeps each token within 1 KB, each reference
// within 1024 characters and all its text within 1 M characters. Child
// nodes count as in a document tree: text of blanks only is none; a
// comment, processing instruction or unresolved entity reference is one.
// Nodes named "xml" and everything inside them, elements without children,
// comments, processing instructions and attributes leave no entry.
std::optional<QList<PoolNode>> poolNodeList(QByteArrayView bytes, QString *error = nullptr);

struct PoolFencer
{
    QString numInPool;
    QString firstName;
    QString middleName;
    QString lastName;
    QString countryCode;
    QString clubName;
    QString id;
};

inline constexpr int kMaxPoolFencers = 16;

struct PoolFile
{
    QList<PoolFencer> fencers; // in file order, at most 16
    int leftOut = 0;           // fencers after the sixteenth
};

// The fencers of a pool file, or nothing (with the reason) when poolNodeList
// refuses it; entity expansion beyond the XML reader's own limits is not
// well-formed. A name counts only as an element: a club called "Fencer"
// starts no fencer. A field's value is the text directly inside it; an empty
// field stays empty. Line breaks in values become blanks, as a list file
// line cannot hold them.
std::optional<PoolFile> readPoolFile(QByteArrayView bytes, QString *error = nullptr);

// Copies the fencers into slots and rows 0 up, fencer k of the file into row
// k - 1, matching them against the databases and adding the clubs (marked
// unsaved) and fencers (not marked) the databases lack. Names, club and
// country code are taken as storedFieldText makes them; the editor's
// nameChanges() says which changed.
void copyFTDataToKub(CompetitorEditor &editor, const PoolFile &pool,
                     const DefaultCountryChoice &defaultCountry);

// The message after a pool import that left fencers out, or "".
QString poolLeftOutMessage(int leftOut);
