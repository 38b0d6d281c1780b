#include "poolimport.h"

#include "competitoreditor.h"
#include "core/app/cp1252.h"
#include "core/database/database.h"
#include "core/database/placeholders.h"
#include "core/pictures/picturekeys.h"
#include "picturelookup.h"
#include "poolfirsttag.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What a pool file may take of the XML reader. It compares a tag's
// attributes pairwise, expands entity references with a limit per reference
// but none in total, and expands parameter entities while it reads the
// document type, before that token comes back; so what it may read for one
// token is metered, and what it returns is checked.
constexpr qsizetype kMaxPrologBytes = 2 * 1024;     // the file up to the end of the first tag
constexpr qsizetype kMaxPieceBytes = 32 * 1024;     // one tag, text, comment or instruction
constexpr qsizetype kMaxAttributes = 64;            // of one tag
constexpr qsizetype kEntityPieceBytes = 1024;       // one token, once entities are declared
constexpr int kEntityExpansionChars = 1024;         // one reference
constexpr qsizetype kEntityTextChars = 1024 * 1024; // all text, once entities are declared
constexpr qsizetype kReadBytes = 512;

// The file as the XML reader's device, served in small reads within an
// allowance per token. A token that needs more finds the device at its end;
// cutShort() tells that apart from the file's real end.
class MeteredBytes final : public QIODevice
{
public:
    explicit MeteredBytes(QByteArrayView bytes) : m_bytes(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void allow(qsizetype bytes) { m_allowance = std::max<qsizetype>(bytes, 0); }
    qsizetype served() const { return m_served; }
    QByteArrayView servedBytes() const { return m_bytes.first(m_served); }
    bool cutShort() const { return m_cutShort; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qsizetype left = m_bytes.size() - m_served;
        const qsizetype n = std::min({static_cast<qsizetype>(maxSize), left, kReadBytes, m_allowance});
        if (n <= 0) {
            m_cutShort = left > 0 && maxSize > 0;
            return 0;
        }
        std::memcpy(data, m_bytes.data() + m_served, static_cast<size_t>(n));
        m_served += n;
        m_allowance -= n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    qsizetype m_served = 0;
    qsizetype m_allowance = 0;
    bool m_cutShort = false;
};

// Makes the entries token by token and hands them to the sink in document
// order, as element(name, index, parent, parentName) and text(value, index,
// parent); it keeps the nodes a document tree would hold: text of blanks
// only is none, a CDATA section always one, and a comment, processing
// instruction or unresolved reference gives its element a child without an
// entry of its own.
template <typename Sink> class PoolNodeWalk
{
public:
    PoolNodeWalk(QByteArrayView bytes, Sink &sink) : m_device(bytes), m_reader(&m_device), m_sink(sink)
    {
        m_reader.setNamespaceProcessing(false); // names as written, prefixes included
    }

    bool run(QString *error)
    {
        while (!m_reader.atEnd() && !m_reader.hasError())
            step();
        if (!m_reader.hasError())
            return true;
        if (error)
            *error = u"line %1, column %2: %3"_s.arg(m_reader.lineNumber())
                         .arg(m_reader.columnNumber())
                         .arg(m_reader.errorString());
        return false;
    }

private:
    struct OpenElement
    {
        QString name;
        int entry = -1; // made when its first child node arrives
        bool hasChild = false;
        bool skipped = false; // named "xml", or inside such an element
    };

    qsizetype pieceBytes() const { return m_entitiesDeclared ? kEntityPieceBytes : kMaxPieceBytes; }

    void step()
    {
        m_device.allow(m_prolog ? kMaxPrologBytes - m_device.served() : pieceBytes());
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (m_device.cutShort()) {
            m_reader.raiseError(m_prolog
                                    ? prologRefusal()
                                    : u"a tag, text or comment longer than %1 KB"_s.arg(pieceBytes() / 1024));
            return;
        }
        if (m_reader.hasError())
            return;
        // Without a declaration the start of the document is no text of
        // its own, though the reader has looked ahead by then.
        if (m_prolog)
            m_prologTokenEnd =
                token == QXmlStreamReader::StartDocument && m_reader.documentVersion().isEmpty()
                    ? 0
                    : m_reader.characterOffset();
        // The declaration and the document type come only before the first
        // element, among comments and processing instructions.
        const bool prologToken = token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::DTD ||
                                 token == QXmlStreamReader::Comment ||
                                 token == QXmlStreamReader::ProcessingInstruction;
        if (!prologToken)
            m_prolog = false;

        switch (token) {
        case QXmlStreamReader::StartDocument:
            if (!m_prolog)
                m_reader.raiseError(u"Unexpected token"_s);
            break;
        case QXmlStreamReader::DTD:
            documentType();
            break;
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            if (m_depth > 0)
                --m_depth;
            break;
        case QXmlStreamReader::Characters:
            characters();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            // A reference the reader cannot resolve (an external entity)
            // stays a node without text: what it names is never read.
            if (m_depth > 0)
                childOfOpen();
            break;
        default:
            break;
        }
    }

    void documentType()
    {
        if (!m_prolog) {
            m_reader.raiseError(u"Unexpected token"_s);
        } else if (std::exchange(m_seenDocumentType, true)) {
            m_reader.raiseError(u"Multiple DTD sections are not allowed"_s);
        } else if (m_reader.text().contains(u'%') || m_reader.text().contains(u"<!ATTLIST")) {
            // Declarations a pool file has no use for, and which would go on
            // costing: hidden declarations, defaults added to every tag.
            m_reader.raiseError(u"a document type with parameter entities or attribute lists"_s);
        } else {
            const QXmlStreamEntityDeclarations declared = m_reader.entityDeclarations();
            m_entitiesDeclared = std::any_of(declared.begin(), declared.end(), [](const auto &d) {
                return d.systemId().isEmpty() && d.publicId().isEmpty();
            });
            if (m_entitiesDeclared)
                m_reader.setEntityExpansionLimit(kEntityExpansionChars);
        }
    }

    void startElement()
    {
        if (m_depth >= kMaxPoolDepth) {
            m_reader.raiseError(u"elements nested more than %1 deep"_s.arg(kMaxPoolDepth));
            return;
        }
        const QXmlStreamAttributes attributes = m_reader.attributes();
        if (attributes.size() > kMaxAttributes) {
            m_reader.raiseError(u"a tag with more than %1 attributes"_s.arg(kMaxAttributes));
            return;
        }
        for (const QXmlStreamAttribute &attribute : attributes)
            countText(attribute.value().size());

        const bool insideSkipped = m_depth > 0 && m_open[m_depth - 1].skipped;
        if (m_depth > 0)
            childOfOpen();
        // Slots are reused: a file may open millions of elements.
        if (m_depth == m_open.size())
            m_open.emplaceBack();
        OpenElement &element = m_open[m_depth++];
        const QStringView name = m_reader.qualifiedName();
        element.name.resize(0);
        element.name.append(name.data(), name.size());
        element.entry = -1;
        element.hasChild = false;
        element.skipped = insideSkipped || element.name == u"xml";
    }

    void characters()
    {
        countText(m_reader.text().size());
        if (m_reader.hasError() || m_reader.isWhitespace() ||
            (!m_reader.isCDATA() && m_reader.text().trimmed().isEmpty()))
            return;
        if (m_depth == 0) {
            m_reader.raiseError(u"Error occurred while processing the element content"_s);
            return;
        }
        if (const int parent = childOfOpen(); !m_open[m_depth - 1].skipped)
            m_sink.text(m_reader.text(), m_entries++, parent);
    }

    // Why the file ran past its allowance before the first element ended:
    // the first tag itself is named when the reader was inside it.
    QString prologRefusal() const
    {
        const QByteArrayView served = m_device.servedBytes();
        const std::optional<QStringConverter::Encoding> encoding =
            QStringConverter::encodingForData(served, u'<');
        QStringDecoder decode = encoding ? QStringDecoder(*encoding)
                                         : QStringDecoder(m_reader.documentEncoding().toLatin1().constData());
        const QString text = decode.isValid() ? decode(served) : QString::fromUtf8(served);
        const FirstTagCut cut =
            firstTagCut(QStringView(text).sliced(std::min(m_prologTokenEnd, text.size())));
        if (!cut.inTag)
            return u"more than %1 KB before the first element"_s.arg(kMaxPrologBytes / 1024);
        if (cut.attributes > kMaxAttributes)
            return u"a tag with more than %1 attributes"_s.arg(kMaxAttributes);
        if (!cut.openAttribute.isEmpty())
            return u"an attribute (\"%1\") of the first tag that runs past the first %2 KB of the file"_s.arg(
                cut.openAttribute, QString::number(kMaxPrologBytes / 1024));
        return u"a first tag that runs past the first %1 KB of the file"_s.arg(kMaxPrologBytes / 1024);
    }

    // Text can outgrow the file only through declared entities.
    void countText(qsizetype chars)
    {
        if (!m_entitiesDeclared)
            return;
        m_entityText += chars;
        if (m_entityText > kEntityTextChars && !m_reader.hasError())
            m_reader.raiseError(u"more than %1 M characters of text in a file that declares entities"_s.arg(
                kEntityTextChars / (1024 * 1024)));
    }

    // A child node of the innermost open element, which gets its entry with
    // its first child. Returns that entry (-1 inside a skipped element).
    int childOfOpen()
    {
        OpenElement &parent = m_open[m_depth - 1];
        if (!parent.hasChild) {
            parent.hasChild = true;
            if (!parent.skipped) {
                parent.entry = m_entries++;
                if (m_depth > 1) {
                    const OpenElement &grandparent = m_open[m_depth - 2];
                    m_sink.element(parent.name, parent.entry, grandparent.entry, grandparent.name);
                } else {
                    m_sink.element(parent.name, parent.entry, -1, {});
                }
            }
        }
        return parent.entry;
    }

    MeteredBytes m_device;
    QXmlStreamReader m_reader;
    Sink &m_sink;
    int m_entries = 0;
    QList<OpenElement> m_open; // the first m_depth are open, innermost last
    qsizetype m_depth = 0;
    bool m_prolog = true;
    qint64 m_prologTokenEnd = 0; // characters read up to the end of the last token before the first element
    bool m_seenDocumentType = false;
    bool m_entitiesDeclared = false;
    qsizetype m_entityText = 0;
};

// The entries as a list.
struct NodeListSink
{
    QList<PoolNode> nodes;

    void element(const QString &name, int, int parent, QStringView) { nodes.append({name, parent, true}); }
    void text(QStringView value, int, int parent) { nodes.append({value.toString(), parent, false}); }
};

QString oneLine(QStringView text)
{
    QString value = text.toString();
    value.replace(u"\r\n"_s, u" "_s);
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// The fencers, taken from the entries as they come: an element named in the
// table takes as its value the entry right after it when that is text
// directly inside it, and is empty otherwise.
struct FencerSink
{
    PoolFile pool;
    PoolFencer beforeFirst; // fields before the first fencer belong to no one
    PoolFencer leftOut;
    PoolFencer *current = &beforeFirst;
    QString *field = nullptr; // waiting for the entry after its element
    int fieldEntry = -1;

    void element(QStringView name, int index, int, QStringView parentName)
    {
        field = nullptr;
        if (name == u"Fencer") {
            if (pool.fencers.size() < kMaxPoolFencers) {
                pool.fencers.append(PoolFencer{});
                current = &pool.fencers.last();
            } else {
                ++pool.leftOut;
                current = &leftOut;
            }
            return;
        }
        if (name == u"NumInPool")
            field = &current->numInPool;
        else if (name == u"FirstName")
            field = &current->firstName;
        else if (name == u"MiddleName")
            field = &current->middleName;
        else if (name == u"LastName")
            field = &current->lastName;
        else if (name == u"CountryCode")
            field = &current->countryCode;
        else if (name == u"Name")
            field = &current->clubName;
        else if (name == u"ID" && parentName == u"Fencer")
            field = &current->id;
        if (field) {
            field->clear();
            fieldEntry = index;
        }
    }
    void text(QStringView value, int, int parent)
    {
        if (field && parent == fieldEntry)
            *field = oneLine(value);
        field = nullptr;
    }
};

} // namespace

std::optional<QList<PoolNode>> poolNodeList(QByteArrayView bytes, QString *error)
{
    NodeListSink sink;
    if (!PoolNodeWalk(bytes, sink).run(error))
        return std::nullopt;
    return std::move(sink.nodes);
}

namespace {

// A pool file names its encoding, or is UTF-8 as XML says. One that names
// none and is not valid UTF-8 was written as Windows-1252, the way the other
// files the program reads are taken, rather than refused. A file with zero
// bytes is UTF-16, which always names its encoding or has a byte-order mark.
QByteArray poolBytesAsUtf8(QByteArrayView bytes)
{
    // Plain ASCII reads the same either way, and is the common case.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }) || bytes.contains('\0') ||
        detectTextEncoding(bytes) == TextEncoding::Utf8)
        return {};
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        if (end < 0 || bytes.first(end).contains("encoding"))
            return {};
    }
    return cp1252::decode(bytes).toUtf8();
}

} // namespace

std::optional<PoolFile> readPoolFile(QByteArrayView bytes, QString *error)
{
    const QByteArray converted = poolBytesAsUtf8(bytes);
    FencerSink sink;
    if (!PoolNodeWalk(converted.isNull() ? bytes : QByteArrayView(converted), sink).run(error))
        return std::nullopt;
    return std::move(sink.pool);
}

void copyFTDataToKub(CompetitorEditor &editor, const PoolFile &pool,
                     const DefaultCountryChoice &defaultCountry)
{
    Database &database = editor.database();
    const DatabaseListModel &clubs = database.clubs();
    const DatabaseListModel &countries = database.countries();
    PictureLookup pictures(editor.folders(), editor.pictureFinder());
    StoredTextChanges &changes = editor.nameChanges();
    changes.clear();

    for (int r = 0; r < pool.fencers.size() && r < kEditorRows; ++r) {
        const PoolFencer &d = pool.fencers[r];
        Competitor &rec = editor.competitor(r);
        // The names go into the database lists, so they are taken as the
        // database files can store them: "Frascati, Scherma" as "Frascati
        // Scherma", "Świątek" as "Swiatek".
        rec.firstName = changes.stored(d.firstName);
        rec.middleName = changes.stored(d.middleName);
        rec.lastName = changes.stored(d.lastName);
        rec.shortName = rec.lastName + u", " + rec.firstName + u' ' + rec.middleName;
        rec.countryCode = changes.stored(d.countryCode);
        rec.clubAbrev = changes.stored(d.clubName);
        rec.clubName = rec.clubAbrev;
        rec.fencingTimeId = d.id;

        EditorRow row = editor.row(r);
        row.name = rec.shortName;
        row.club = rec.clubName;
        row.country = rec.countryCode;
        row.enabled = true;
        rec.isEmpty = 0;
        rec.reserved = 0;

        const int byCode = editor.findCountryByCode(rec.countryCode);
        if (byCode >= 0) {
            rec.countryCode = countries.field(byCode, CountryField::Code);
            row.country = countries.field(byCode, CountryField::Text);
            rec.flagFile = countries.field(byCode, CountryField::Flag);
        }

        // Pool files give the club by its name or by its abbreviation. A
        // club found by its name takes its abbreviation from the list, which
        // its logo is filed under; one whose abbreviation is in the list
        // lends its name.
        if (!rec.clubName.isEmpty()) {
            if (const int byName = clubs.find(rec.clubName, FindIn::Text, FindMatch::Whole); byName >= 0) {
                rec.clubAbrev = clubs.field(byName, ClubField::Abrev);
            } else if (const int byAbrev = clubs.find(rec.clubName, FindIn::SubItems, FindMatch::Whole);
                       byAbrev >= 0) {
                rec.clubName = clubs.field(byAbrev, ClubField::Text);
                row.club = rec.clubName;
            }
        }

        const QString key = pictureKey(rec.lastName, rec.firstName, rec.middleName);
        row.nameBold = !key.isEmpty() && pictures.hasFencerPicture(key);
        row.clubBold = !rec.clubAbrev.isEmpty() && pictures.hasClubLogo(rec.clubAbrev);
        row.countryBold = pictures.hasFlag(rec.flagFile);

        const int f = editor.findFencer(rec.shortName);
        const int c = clubs.find(rec.clubName, FindIn::Text, FindMatch::Whole);
        if (c < 0 && !rec.clubName.isEmpty() && rec.clubName != kClubPlaceholder)
            rec.clubAbrev = editor.addClub(rec.clubName);

        int k = byCode;
        if (k < 0) {
            rec.countryCode.clear();
            rec.flagFile.clear();
            k = editor.findDefaultCountry(defaultCountry);
            if (k >= 0) {
                rec.countryCode = countries.field(k, CountryField::Code);
                row.country = countries.field(k, CountryField::Text);
                rec.flagFile = countries.field(k, CountryField::Flag);
            }
        }
        editor.setRow(r, row);

        if (f < 0) {
            const QString country = k >= 0 ? countries.field(k, CountryField::Text) : rec.countryCode;
            editor.addFencer(rec.shortName,
                             {trimBlanks(rec.lastName).toString(), trimBlanks(rec.firstName).toString(),
                              trimBlanks(rec.middleName).toString(), trimBlanks(rec.clubName).toString(),
                              trimBlanks(rec.clubAbrev).toString(), trimBlanks(country).toString()});
        }
    }
}

QString poolLeftOutMessage(int leftOut)
{
    if (leftOut <= 0)
        return {};
    return u"The pool file names more than 16 fencers; the list holds the first 16. %1 fencer(s) were left out."_s
        .arg(leftOut);
}
