#pragma once

#include "core/sound/soundbank.h"
#include "core/strips/streamdecoder.h"
#include "plainstreamtarget.h"
#include "support/fakesounddevice.h"

#include <QByteArray>
#include <QStringList>

// A stream decoder over a plain target whose slot kSlot has a repeater, with
// a sound bank on a fake device. The bank loads type t into slot t, so the
// device records "play t" and "stop t" by sound type.
struct DecoderFixture
{
    static constexpr int kSlot = 7;

    PlainStreamTarget target;
    FakeSoundDevice device;
    SoundSlots slots{device};
    SoundBank bank{slots};
    StreamDecoder decoder{target, &bank};
    RepeaterState &repeater;

    DecoderFixture() : repeater(target.addRepeater(kSlot)) { bank.loadSoundBank(QStringLiteral("/sounds/")); }

    void feed(const QByteArray &bytes, int slot = kSlot) { decoder.processStripMessages(slot, bytes); }
    const StripCellView &cell() const { return target.cell(kSlot); }
    StripTables &tables() { return target.tables(); }
    const RepeaterText &label(RepeaterLabel which) const { return repeater.label(which); }
};

// Everything a message can change on the fixture's slot, to compare one way
// of delivering bytes with another.
struct DecodedState
{
    RepeaterControls controls;
    RepeaterValues values;
    int format = 0;
    int periodMode = 0;
    int currentPeriod = 0;
    QString listPath;
    QString hostPrefix;
    QColor backColour;
    QColor foreColour;
    bool boutsVisible = false;
    QString boutsToGo;
    QStringList sounds;

    bool operator==(const DecodedState &) const = default;
};

inline DecodedState decodedState(DecoderFixture &f)
{
    const auto slot = std::size_t(DecoderFixture::kSlot);
    const StripTables &t = f.tables();
    return {f.repeater.controls(), f.repeater.values(),   t.format[slot],          t.periodMode[slot],
            t.currentPeriod[slot], t.listPath[slot],      t.info[slot].hostPrefix, f.cell().backColour,
            f.cell().foreColour,   f.cell().boutsVisible, f.cell().boutsToGo,      f.device.calls};
}

// A byte string from hex digits; spaces between bytes are for reading.
inline QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}
