#include "poolimport.h"

#include "competitoreditor.h"
#include "core/database/database.h"
#include "core/database/placeholders.h"
#include "core/pictures/picturekeys.h"
#include "picturelookup.h"

#include <QDomDocument>

#include <utility>

using namespace Qt::StringLiterals;

QList<PoolNode> poolNodeList(const QDomDocument &document)
{
    QList<PoolNode> nodes;
    // Iterative, so a deeply nested file cannot exhaust the stack.
    struct Pending
    {
        QDomNode node;
        int parent;
    };
    QList<Pending> stack;
    auto pushChildren = [&stack](const QDomNode &parentNode, int parent) {
        const QDomNodeList children = parentNode.childNodes();
        for (int i = children.size() - 1; i >= 0; --i)
            stack.append({children.at(i), parent});
    };
    pushChildren(document, -1);
    while (!stack.isEmpty()) {
        const Pending next = stack.takeLast();
        const QDomNode &node = next.node;
        if (node.nodeName() == u"xml")
            continue;
        if (!node.hasChildNodes()) {
            if (node.isText() || node.isCDATASection())
                nodes.append({node.nodeValue(), next.parent, false});
            continue;
        }
        nodes.append({node.nodeName(), next.parent, node.isElement()});
        pushChildren(node, static_cast<int>(nodes.size() - 1));
    }
    return nodes;
}

namespace {

QString oneLine(QString value)
{
    value.replace(u"\r\n"_s, u" "_s);
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// The text directly inside the element of entry i: the entry after it, when
// that is a value of this element.
QString valueOf(const QList<PoolNode> &nodes, qsizetype i)
{
    if (i + 1 < nodes.size() && !nodes[i + 1].isElement && nodes[i + 1].parent == i)
        return oneLine(nodes[i + 1].text);
    return {};
}

} // namespace

std::optional<PoolFile> readPoolFile(QByteArrayView bytes, QString *error)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes.toByteArray(), &message, &line, &column)) {
        if (error)
            *error = u"line %1, column %2: %3"_s.arg(line).arg(column).arg(message);
        return std::nullopt;
    }

    const QList<PoolNode> nodes = poolNodeList(document);
    PoolFile pool;
    PoolFencer beforeFirst; // fields before the first fencer belong to no one
    PoolFencer *current = &beforeFirst;
    PoolFencer leftOut;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const PoolNode &node = nodes[i];
        if (!node.isElement)
            continue;
        const QString &name = node.text;
        if (name == u"Fencer") {
            if (pool.fencers.size() < kMaxPoolFencers) {
                pool.fencers.append(PoolFencer{});
                current = &pool.fencers.last();
            } else {
                ++pool.leftOut;
                current = &leftOut;
            }
        } else if (name == u"NumInPool") {
            current->numInPool = valueOf(nodes, i);
        } else if (name == u"FirstName") {
            current->firstName = valueOf(nodes, i);
        } else if (name == u"MiddleName") {
            current->middleName = valueOf(nodes, i);
        } else if (name == u"LastName") {
            current->lastName = valueOf(nodes, i);
        } else if (name == u"CountryCode") {
            current->countryCode = valueOf(nodes, i);
        } else if (name == u"Name") {
            current->clubName = valueOf(nodes, i);
        } else if (name == u"ID") {
            if (node.parent >= 0 && nodes[node.parent].isElement && nodes[node.parent].text == u"Fencer")
                current->id = valueOf(nodes, i);
        }
    }
    return pool;
}

void copyFTDataToKub(CompetitorEditor &editor, const PoolFile &pool,
                     const DefaultCountryChoice &defaultCountry)
{
    Database &database = editor.database();
    const DatabaseListModel &clubs = database.clubs();
    const DatabaseListModel &countries = database.countries();
    PictureLookup pictures(editor.folders(), editor.pictureFinder());

    for (int r = 0; r < pool.fencers.size() && r < kEditorRows; ++r) {
        const PoolFencer &d = pool.fencers[r];
        Competitor &rec = editor.competitor(r);
        rec.firstName = d.firstName;
        rec.middleName = d.middleName;
        rec.lastName = d.lastName;
        rec.shortName = d.lastName + u", " + d.firstName + u' ' + d.middleName;
        rec.countryCode = d.countryCode;
        rec.clubAbrev = d.clubName;
        rec.clubName = d.clubName;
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

        // Pool files often give the club by its abbreviation: a club whose
        // name is not in the list but whose abbreviation is lends its name.
        if (!rec.clubName.isEmpty() && clubs.find(rec.clubName, FindIn::Text, FindMatch::Whole) < 0) {
            if (const int byAbrev = clubs.find(rec.clubName, FindIn::SubItems, FindMatch::Whole);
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
