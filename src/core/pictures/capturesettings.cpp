/*
 * Keeps the capture window's place and list choices in the settings group as text, and reads the
 * place back. Each edge is read on its own, so a missing edge falls back to 300 twips while the
 * other keeps its stored value.
 */
#include "capturesettings.h"

#include <QSettings>

#include <limits>

using namespace Qt::StringLiterals;

QString captureIndexText(int index)
{
    // A leading blank marks zero and up: 3 becomes " 3", while -1 stays "-1".
    return index >= 0 ? u" "_s + QString::number(index) : QString::number(index);
}

int leadingWholeNumber(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    qint64 value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at].unicode() - u'0');
        // The value is checked after each digit, so it saturates instead of overflowing:
        // "99999999999" gives INT_MAX, and "-99999999999" or "-2147483648" give INT_MIN.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

namespace {

int storedTwips(QSettings &settings, const QString &key)
{
    const QVariant stored = settings.value(key);
    // Only a missing key takes the default; a stored text with no leading number reads as 0.
    return stored.isValid() ? leadingWholeNumber(stored.toString()) : kDefaultCaptureWindowTwips;
}

} // namespace

QPoint readCaptureWindowPlace(QSettings &settings)
{
    settings.beginGroup(QString::fromUtf16(kCaptureSettingsGroup));
    const QPoint place(storedTwips(settings, u"leftpos"_s), storedTwips(settings, u"toppos"_s));
    settings.endGroup();
    return place;
}

void writeCaptureWindowSettings(QSettings &settings, int cameraIndex, int videoSizeIndex, QPoint placeTwips)
{
    settings.beginGroup(QString::fromUtf16(kCaptureSettingsGroup));
    settings.setValue(u"1"_s, captureIndexText(cameraIndex));
    settings.setValue(u"2"_s, captureIndexText(videoSizeIndex));
    settings.setValue(u"leftpos"_s, QString::number(placeTwips.x()));
    settings.setValue(u"toppos"_s, QString::number(placeTwips.y()));
    settings.endGroup();
}
