#include "picturelookup.h"

#include "core/app/filelookup.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Calls fn with the name of every file of the folder (hidden ones too).
// readdir's entry types answer "is it a file" without a stat per entry,
// which is most of the cost of a folder of 50,000 pictures.
template <typename Fn> void forEachFile(const QString &folder, Fn fn)
{
    const QByteArray native = QFile::encodeName(folder);
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(native.constData()), closedir);
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir.get())) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        const QString fileName = QFile::decodeName(name);
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            isFile = QFileInfo(folder + u'/' + fileName).isFile();
        if (isFile)
            fn(fileName);
    }
}

} // namespace

PictureLookup::PictureLookup(const DataFolders &folders, const PictureFinder *finder) : m_finder(finder)
{
    // A finder of this operation's own needs one reading of each folder,
    // however recent the folder's last change: its clock puts every change
    // far in the past, so the index never reads a folder twice.
    if (!m_finder)
        m_finder = &m_ownFinder.emplace(folders, [] { return std::numeric_limits<qint64>::max() / 2; });
    m_flags.folder = folders.flagFolder;
}

void PictureLookup::scan(FolderIndex &index)
{
    index.scanned = true;
    if (index.folder.isEmpty())
        return;
    forEachFile(index.folder,
                [&index](QString name) { index.foldedNames.push_back(std::move(name).toCaseFolded()); });
    std::sort(index.foldedNames.begin(), index.foldedNames.end());
}

bool PictureLookup::hasName(FolderIndex &index, QStringView name)
{
    if (!index.scanned)
        scan(index);
    return std::binary_search(index.foldedNames.cbegin(), index.foldedNames.cend(),
                              name.toString().toCaseFolded());
}

bool PictureLookup::hasFlag(QStringView flagFile)
{
    if (flagFile.isEmpty())
        return false;
    if (flagFile.contains(u'/')) {
        // A name reaching into a sub-folder is not in the folder's own index.
        const QFileInfo info(pathIgnoringCase(m_flags.folder, flagFile));
        return info.isFile();
    }
    return hasName(m_flags, flagFile);
}
