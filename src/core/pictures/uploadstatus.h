#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The status line while a picture is uploaded to the FTP server.

// The upload sends the file in blocks of this size and reports after each
// full one.
inline constexpr qint64 kUploadBlockBytes = 100;

inline constexpr auto kUploadNoConnectionText = u"no connection...";
inline constexpr auto kUploadErrorText = u"error uploading file, quitting";

// After a full block: "bytes copied  100, of  250". Each number is written
// with one leading blank, so two blanks follow "copied" and "of".
QString uploadProgressText(qint64 copied, qint64 total);
// After the last, partial block (which may hold no bytes at all):
// "bytes copied  250, complete".
QString uploadCompleteText(qint64 copied);

// Every text a successful upload of a file of that size shows, in order: one
// per full block, then the completion.
QStringList uploadStatusTexts(qint64 fileSize);
