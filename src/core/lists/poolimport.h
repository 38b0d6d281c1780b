#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

class CompetitorEditor;
class QDomDocument;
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
// Nodes named "xml" and everything inside them, elements without children,
// comments, processing instructions and attributes leave no entry.
QList<PoolNode> poolNodeList(const QDomDocument &document);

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

// The fencers of a pool file, or nothing (with the reason) when the file is
// not well-formed XML, which includes entity expansion beyond the XML
// reader's limits. A name counts only as an element: a club called "Fencer"
// starts no fencer. A field's value is the text directly inside it; an empty
// field stays empty. Line breaks in values become blanks, as a list file
// line cannot hold them.
std::optional<PoolFile> readPoolFile(QByteArrayView bytes, QString *error = nullptr);

// Copies the fencers into slots and rows 0 up, fencer k of the file into row
// k - 1, matching them against the databases and adding the clubs (marked
// unsaved) and fencers (not marked) the databases lack.
void copyFTDataToKub(CompetitorEditor &editor, const PoolFile &pool,
                     const DefaultCountryChoice &defaultCountry);

// The message after a pool import that left fencers out, or "".
QString poolLeftOutMessage(int leftOut);
