#pragma once

#include "core/app/regularfile.h"

#include <QString>

#include <functional>

// Far above any export of fencers (100,000 records take 5 MB); a larger
// file is not read into memory.
inline constexpr qint64 kMaxImportFileBytes = 16 * 1024 * 1024;
// The bytes read, written or decoded between two turns of the event loop.
inline constexpr qsizetype kImportFileStepBytes = 1024 * 1024;

// The text of an export as the import takes it: only a regular file of at
// most kMaxImportFileBytes is read (see readRegularFile); a file whose lines
// end in line feeds alone is written back with carriage returns
// (repairedLineEnds; a file that cannot be written back is still read as
// repaired); the bytes are decoded as decodeTextFile does. The reading,
// writing and decoding go in steps of kImportFileStepBytes, with step()
// called between them, so the window answers while a large file is read; a
// file of one step is read without a call.
struct ImportFileText
{
    RegularFileRead::Outcome outcome = RegularFileRead::Outcome::Failed;
    QString reason; // as readRegularFile gives it, when not read
    QString text;
};
ImportFileText readImportFile(const QString &path, const std::function<void()> &step);
