/*
 * Builds the CorvData folder tree under a documents path, and asks Qt for the user's documents
 * location.
 */
#include "datafolders.h"

#include <QStandardPaths>

DataFolders DataFolders::fromDocuments(const QString &myDocumentsPath)
{
    DataFolders folders;
    folders.myDocumentsPath = myDocumentsPath;
    // A trailing separator on the documents path must not double up.
    QString base = myDocumentsPath;
    // Only trailing slashes go, so "/home/u//" gives "/home/u/CorvData/", and "/" becomes "",
    // which puts the tree at "/CorvData/".
    while (base.endsWith(u'/'))
        base.chop(1);
    folders.graphicsFolder = base + u"/CorvData/graphics/";
    folders.soundFolder = base + u"/CorvData/sounds/";
    folders.dataFolder = base + u"/CorvData/";
    folders.flagFolder = folders.graphicsFolder + u"flags/";
    folders.pixFolder = folders.graphicsFolder + u"pix/";
    return folders;
}

QString myDocumentsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
