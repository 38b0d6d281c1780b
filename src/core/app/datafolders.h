#pragma once

#include <QString>

// The data folder tree. Every folder value ends with a separator, so callers
// append file and folder names directly. The program never creates these.
struct DataFolders
{
    QString myDocumentsPath;
    QString dataFolder;     // <documents>/CorvData/
    QString graphicsFolder; // <documents>/CorvData/graphics/
    QString soundFolder;    // <documents>/CorvData/sounds/
    QString flagFolder;     // <documents>/CorvData/graphics/flags/
    QString pixFolder;      // <documents>/CorvData/graphics/pix/

    // An empty documents path gives folders at the root of the file system,
    // the closest thing to "the root of the current drive".
    static DataFolders fromDocuments(const QString &myDocumentsPath);

    QString listsFolder() const { return dataFolder + u"Lists/"; }
    QString fencerImagesFolder() const { return pixFolder + u"Fencer_Images/"; }
    QString clubLogosFolder() const { return pixFolder + u"Club_Logos/"; }
};

// The user's documents folder as the desktop names it (XDG), or "" when the
// system does not know one.
QString myDocumentsDirectory();
