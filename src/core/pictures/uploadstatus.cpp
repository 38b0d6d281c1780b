#include "uploadstatus.h"

using namespace Qt::StringLiterals;

namespace {

// A number as the status line has always shown it: a blank where a minus
// sign would go.
QString withSignPlace(qint64 n)
{
    return n < 0 ? QString::number(n) : u' ' + QString::number(n);
}

} // namespace

QString uploadProgressText(qint64 copied, qint64 total)
{
    return u"bytes copied "_s + withSignPlace(copied) + u", of "_s + withSignPlace(total);
}

QString uploadCompleteText(qint64 copied)
{
    return u"bytes copied "_s + withSignPlace(copied) + u", complete"_s;
}

QStringList uploadStatusTexts(qint64 fileSize)
{
    QStringList texts;
    const qint64 fullBlocks = fileSize / kUploadBlockBytes;
    for (qint64 block = 1; block <= fullBlocks; ++block)
        texts.append(uploadProgressText(block * kUploadBlockBytes, fileSize));
    texts.append(uploadCompleteText(fileSize));
    return texts;
}
