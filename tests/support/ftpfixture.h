#pragma once

#include "core/pictures/ftpclient.h"
#include "support/filebytes.h"
#include "support/ftpserver.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the FTP client tests share: the folders of the organisation's server,
// files to send, and servers started for them.
namespace ftptest {

using namespace Qt::StringLiterals;

inline const QString Pix = u"/PelkoData/graphics/pix"_s;
inline const QString Images = Pix + u"/Fencer_Images"_s;
inline const QString Uploads = Images + u"/Uploads"_s;
inline const QString OddFolder = u"/Pelko Data/#1 100%/Éé"_s;
using Progress = QList<std::pair<qint64, qint64>>;

// The folders the program finds on the organisation's server, with a few
// names that need encoding.
inline bool makeTree(const LoopbackFtpServer &server)
{
    using testfiles::writeBytes;
    for (const QString &folder :
         QStringList{Uploads, Images + u"/Old Ones"_s, Pix + u"/Club_Logos/Uploads"_s, OddFolder})
        if (!QDir().mkpath(server.diskPath(folder)))
            return false;
    return writeBytes(server.diskPath(Images + u"/a b.jpg"_s), "picture") &&
           writeBytes(server.diskPath(Images + u"/Élodie #2 100%.jpg"_s), "élodie") &&
           writeBytes(server.diskPath(Images + u"/ leading.jpg"_s), "lead") &&
           writeBytes(server.diskPath(OddFolder + u"/Ünï ü.jpg"_s), "odd");
}

inline QStringList temporariesIn(const LoopbackFtpServer &server, const QString &folder)
{
    return QDir(server.diskPath(folder)).entryList({u"~*"_s}, QDir::Files | QDir::Hidden);
}

// A 640x480 picture of 24-bit pixels as a BMP file: about 900 KB.
inline QByteArray bitmap()
{
    QImage image(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return buffer.data();
}

inline QByteArray numbered(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// The progress calls after each full block.
inline Progress fullBlocks(qint64 total, qint64 block)
{
    Progress expected;
    for (qint64 sent = block; sent <= total; sent += block)
        expected.append({sent, total});
    return expected;
}

// Local files to send, a shared server, and servers of a row's own.
class Rig final
{
public:
    // Why the tests cannot run, for a QSKIP; "" when they can.
    QString start()
    {
        if (const QString why = LoopbackFtpServer::unavailableReason(); !why.isEmpty())
            return why;
        // Refusing active mode's commands: the client must never need them.
        server = std::make_unique<LoopbackFtpServer>(
            LoopbackFtpOptions{.missingCommands = {u"PORT"_s, u"EPRT"_s}});
        if (!m_local.isValid() || !server->start() || !makeTree(*server))
            qFatal("no FTP server for the tests: %s", qPrintable(server->errorString()));
        return {};
    }

    QString localFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_local.filePath(name);
        return testfiles::writeBytes(path, bytes) ? path : QString();
    }
    QString localPath(const QString &name) const { return m_local.filePath(name); }

    // A server of its own for the row, with the tree; null if it did not start.
    LoopbackFtpServer *serverFor(const LoopbackFtpOptions &options)
    {
        m_rowServer = std::make_unique<LoopbackFtpServer>(options);
        if (!m_rowServer->start() || !makeTree(*m_rowServer)) {
            qWarning("%s", qPrintable(m_rowServer->errorString()));
            return nullptr;
        }
        return m_rowServer.get();
    }

    std::unique_ptr<LoopbackFtpServer> server;

private:
    QTemporaryDir m_local;
    std::unique_ptr<LoopbackFtpServer> m_rowServer;
};

} // namespace ftptest

#define OPEN_OR_FAIL(client, login)                                                                          \
    do {                                                                                                     \
        const FtpResult opened = (client).open(login);                                                       \
        QVERIFY2(opened.ok(), qPrintable(opened.detail));                                                    \
    } while (false)
