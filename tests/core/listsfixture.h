/*
 * Sets up, for one test, a temporary data folder in which the fencer image, club logo, flag and
 * lists folders exist. It also fills a database with three countries, two clubs and two fencers,
 * and puts a CompetitorEditor over that database and those folders. Tests act through editor and
 * check the outcome with fencerCount; touch makes the files a test needs.
 */
#pragma once

#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/lists/competitoreditor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A data folder with its picture, logo, flag and list folders, a small
// database and an editor over both.
struct ListsFixture
{
    QTemporaryDir dir;
    DataFolders folders;
    Database database;
    std::unique_ptr<CompetitorEditor> editor;

    ListsFixture()
    {
        folders = DataFolders::fromDocuments(dir.path());
        for (const QString &folder : {folders.fencerImagesFolder(), folders.clubLogosFolder(),
                                      folders.flagFolder, folders.listsFolder()})
            QDir().mkpath(folder);
        database.countries().add(
            {QStringLiteral("France"), {QStringLiteral("FRA"), QStringLiteral("france.bmp")}});
        database.countries().add(
            {QStringLiteral("Germany"), {QStringLiteral("GER"), QStringLiteral("germany.bmp")}});
        // A country with no flag file name.
        database.countries().add({QStringLiteral("Nowhere"), {QStringLiteral("NOW"), QString()}});
        database.clubs().add({QStringLiteral("Club A"), {QStringLiteral("CA")}});
        database.clubs().add({QStringLiteral("Thames Blades"), {QStringLiteral("TB")}});
        // As the reader makes them: texts without outer blanks.
        database.fencers().add({QStringLiteral("Smith, John A"),
                                {QStringLiteral("Smith"), QStringLiteral("John"), QStringLiteral("A"),
                                 QStringLiteral("Club A"), QStringLiteral("CA"), QStringLiteral("France")}});
        // A fencer with only a surname and a first name; the other four fields are empty.
        database.fencers().add(
            {QStringLiteral("Doe, Jane"),
             {QStringLiteral("Doe"), QStringLiteral("Jane"), QString(), QString(), QString(), QString()}});
        // The editor is made last, once the folders are set and the rows are added.
        editor = std::make_unique<CompetitorEditor>(database, folders);
    }

    // Creates or overwrites path with the single byte "x", so a file exists there.
    static void touch(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }

    // Counts the fencer rows whose text equals text exactly; 0 means absent, and more than 1 means
    // the name is stored twice.
    int fencerCount(const QString &text) const
    {
        int n = 0;
        for (int row = 0; row < database.fencers().count(); ++row)
            n += database.fencers().entry(row).text == text;
        return n;
    }
};
