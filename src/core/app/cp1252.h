#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The data and settings files are 8-bit text in the Windows-1252 code page,
// which Qt 6.4's QStringConverter does not offer.
namespace cp1252 {

QString decode(QByteArrayView bytes);

// Characters the code page cannot hold become '?'.
QByteArray encode(QStringView text);

} // namespace cp1252
