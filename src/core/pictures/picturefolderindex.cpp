#include "picturefolderindex.h"

#include "core/app/datafolders.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr quint64 kHashStart = 14695981039346656037ull;
constexpr quint64 kHashPrime = 1099511628211ull;

// The value a QString comparison without regard to case compares for the
// code unit at i: its case folding, a low surrogate folded as the whole
// character it ends. Equal strings of this kind give equal sequences.
char32_t foldedUnit(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    char32_t ucs4 = unit;
    if (QChar::isLowSurrogate(unit) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        ucs4 = QChar::surrogateToUcs4(text[i - 1].unicode(), unit);
    return QChar::toCaseFolded(ucs4);
}

quint64 addToHash(quint64 hash, char32_t value)
{
    for (int byte = 0; byte < 4; ++byte) {
        hash ^= (value >> (8 * byte)) & 0xFF;
        hash *= kHashPrime;
    }
    return hash;
}

quint64 foldedHash(QStringView text)
{
    quint64 hash = kHashStart;
    for (qsizetype i = 0; i < text.size(); ++i)
        hash = addToHash(hash, foldedUnit(text, i));
    return hash;
}

// The rule findPictureFile() applies to a name.
bool nameMatches(const QString &name, QStringView key)
{
    return name.startsWith(key, Qt::CaseInsensitive) &&
           (name.size() == key.size() || name[key.size()] == u'.');
}

} // namespace

PictureFolderIndex::PictureFolderIndex(QString folder, WallClock now)
    : m_folder(std::move(folder)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] {
            return QDateTime::currentMSecsSinceEpoch();
        };
}

PictureFolderIndex::Stamp PictureFolderIndex::stampNow() const
{
    const QFileInfo info(m_folder);
    if (!info.exists())
        return {};
    return {true, info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(),
            info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch()};
}

std::optional<QString> PictureFolderIndex::find(QStringView key) const
{
    // The clock before the stamp: a change after this moment moves the
    // folder's time past it.
    const qint64 now = m_now();
    const Stamp stamp = stampNow();
    if (!m_scanned || !m_settled || stamp != m_stamp)
        scan(stamp, now);

    const quint64 hash = foldedHash(key);
    const auto candidates = std::equal_range(m_prefixes.cbegin(), m_prefixes.cend(), std::pair{hash, 0},
                                             [](const auto &a, const auto &b) { return a.first < b.first; });
    const Entry *first = nullptr;
    for (auto it = candidates.first; it != candidates.second; ++it) {
        const Entry &entry = m_entries[static_cast<std::size_t>(it->second)];
        if (first && !(entry.name < first->name))
            continue;
        if (nameMatches(entry.name, key) && isFile(entry))
            first = &entry;
    }
    if (!first)
        return std::nullopt;
    return m_folder + first->name;
}

void PictureFolderIndex::scan(const Stamp &stamp, qint64 readAt) const
{
    ++m_scans;
    m_scanned = true;
    m_stamp = stamp;
    m_settled = !stamp.exists || std::max(stamp.modified, stamp.changed) < readAt - kSettledMs;
    m_entries.clear();
    m_prefixes.clear();
    if (!stamp.exists)
        return;

    // Every entry findPictureFile() could return: plain files, and links,
    // whose targets are judged at the look-up. Anything else in the folder
    // cannot become a file without a change of the folder.
    QDirIterator it(m_folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const bool link = info.isSymLink();
        if (!link && !info.isFile())
            continue;
        m_entries.push_back({info.fileName(), link});
    }

    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const QString &name = m_entries[e].name;
        quint64 hash = kHashStart;
        for (qsizetype i = 0; i <= name.size(); ++i) {
            if (i == name.size() || name[i] == u'.')
                m_prefixes.emplace_back(hash, static_cast<int>(e));
            if (i < name.size())
                hash = addToHash(hash, foldedUnit(name, i));
        }
    }
    std::sort(m_prefixes.begin(), m_prefixes.end());
}

bool PictureFolderIndex::isFile(const Entry &entry) const
{
    if (!entry.link)
        return true;
    // As the folder listing judges a link: one that leads somewhere, but not
    // to a folder.
    const QFileInfo target(m_folder + entry.name);
    return target.exists() && !target.isDir();
}

PictureFinder::PictureFinder(const DataFolders &folders, PictureFolderIndex::WallClock now)
    : m_fencerImages(folders.fencerImagesFolder(), now), m_clubLogos(folders.clubLogosFolder(), now),
      m_flags(folders.flagFolder, now)
{
}
