// Arbitrary byte streams into the stream decoder, as one slot's arrivals.
//
// Input layout: byte 0 gives the number of cuts (0..7); each of the next
// bytes is one cut: its low 7 bits are the length of an arrival, and its high
// bit delivers that arrival as a nested one, from inside the event pump of a
// bout info (or at the end, when no bout info pumps). The rest of the input
// is the stream; what the cuts leave over is the last arrival.
#include "core/plainstreamtarget.h"
#include "core/sound/soundbank.h"
#include "core/strips/streamdecoder.h"

#include "fuzz/fuzzcheck.h"
#include "support/silentsounddevice.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSlot = 5;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Bout infos pump events; they need an application to pump them.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(data, qsizetype(size));
    const int cutCount = input[0] % 8;
    qsizetype at = 1;
    QList<std::uint8_t> cuts;
    for (int i = 0; i < cutCount && at < input.size(); ++i)
        cuts.append(std::uint8_t(input[at++]));
    const QByteArrayView stream = input.sliced(at);

    PlainStreamTarget target;
    RepeaterState &repeater = target.addRepeater(kSlot);
    SilentSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.loadSoundBank(QStringLiteral("/sounds/"));
    StreamDecoder decoder(target, &bank);

    const auto checkState = [&] {
        // A complete message never waits, so less than the largest one does.
        fuzzCheck(decoder.pendingBytes(kSlot) < StreamDecoder::kMaxPendingBytes, "pending tail too long");
        fuzzCheck(repeater.label(RepeaterLabel::Mins).text.size() == 1, "minutes not one digit");
        const int format = target.tables().format[kSlot];
        fuzzCheck(format >= 0 && format <= 255, "format out of a byte");
    };

    qsizetype position = 0;
    for (std::uint8_t cut : cuts) {
        const qsizetype length = std::min<qsizetype>(cut & 0x7F, stream.size() - position);
        const QByteArray piece = stream.sliced(position, length).toByteArray();
        position += length;
        if (cut & 0x80) {
            QTimer::singleShot(0, &decoder,
                               [&decoder, piece] { decoder.processStripMessages(kSlot, piece); });
        } else {
            decoder.processStripMessages(kSlot, piece);
            checkState();
        }
    }
    decoder.processStripMessages(kSlot, stream.sliced(position));
    // Nested arrivals no bout info has taken in yet arrive now.
    QCoreApplication::processEvents();
    checkState();

    // The window's own operations still work on whatever the stream left.
    repeater.swapRepeaterSides();
    repeater.resetRepeater();
    fuzzCheck(!repeater.values().repeaterSidesSwapped, "reset left the sides swapped");
    return 0;
}
