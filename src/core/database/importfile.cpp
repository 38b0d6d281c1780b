#include "importfile.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "importrules.h"

#include <QFile>

#include <algorithm>

#include <unistd.h>

namespace {

using Outcome = RegularFileRead::Outcome;

// Where the step of bytes that starts at from ends: just after an ASCII byte
// near the step's length, which no UTF-8 sequence holds, so every step
// decodes as it would within the whole text; in a long run of other bytes,
// before the first byte of a sequence.
qsizetype stepEnd(QByteArrayView bytes, qsizetype from)
{
    const qsizetype end = std::min(from + kImportFileStepBytes, bytes.size());
    if (end == bytes.size())
        return end;
    const auto byteAt = [&](qsizetype at) {
        return static_cast<unsigned char>(bytes[at]);
    };
    for (qsizetype at = end; at > std::max(from, end - 64); --at) {
        if (byteAt(at - 1) < 0x80)
            return at;
    }
    for (qsizetype at = end; at > std::max(from, end - 4); --at) {
        if ((byteAt(at) & 0xc0) != 0x80)
            return at;
    }
    return end;
}

bool readInSteps(QFile &file, QByteArray &bytes, ImportFileText &result, const std::function<void()> &step)
{
    if (file.size() > kMaxImportFileBytes) {
        result.outcome = Outcome::TooLarge;
        return false;
    }
    bytes.reserve(file.size());
    for (;;) {
        if (!bytes.isEmpty())
            step();
        const QByteArray chunk = file.read(kImportFileStepBytes);
        if (file.error() != QFileDevice::NoError) {
            result.outcome = Outcome::Failed;
            result.reason = file.errorString();
            return false;
        }
        if (chunk.isEmpty())
            return true;
        bytes += chunk;
        // The file may have grown since its size was looked at.
        if (bytes.size() > kMaxImportFileBytes) {
            result.outcome = Outcome::TooLarge;
            return false;
        }
        if (chunk.size() < kImportFileStepBytes)
            return true;
    }
}

QString decodeInSteps(QByteArrayView bytes, const std::function<void()> &step)
{
    const TextEncoding encoding = detectTextEncoding(bytes);
    const QByteArrayView body = withoutUtf8Mark(bytes);
    QString text;
    text.reserve(body.size());
    for (qsizetype at = 0; at < body.size();) {
        if (at > 0)
            step();
        const qsizetype end = stepEnd(body, at);
        text += decodeText(body.sliced(at, end - at), encoding);
        at = end;
    }
    return text;
}

} // namespace

ImportFileText readImportFile(const QString &path, const std::function<void()> &step)
{
    ImportFileText result;
    const int fd = openRegularFileDescriptor(path, &result.reason, &result.outcome);
    if (fd < 0)
        return result;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.outcome = Outcome::Failed;
        result.reason = file.errorString();
        return result;
    }
    QByteArray bytes;
    if (!readInSteps(file, bytes, result, step))
        return result;
    file.close();

    // Steps come between pieces of work only: a file of one step goes
    // through without a turn of the event loop, as it always did.
    const bool large = bytes.size() > kImportFileStepBytes;
    const auto between = [&] {
        if (large)
            step();
    };
    between();
    if (const std::optional<QByteArray> repaired = repairedLineEnds(bytes)) {
        bytes = std::move(*repaired);
        between();
        // A file that cannot be written back is still read as repaired.
        writeFileAtomically(path, bytes, nullptr, step, kImportFileStepBytes);
    }
    between();
    result.text = decodeInSteps(bytes, step);
    result.outcome = Outcome::Read;
    return result;
}
