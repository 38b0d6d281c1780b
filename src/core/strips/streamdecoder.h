#pragma once

#include "stripnumbering.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <array>
#include <memory>

class SoundBank;
class StreamTarget;

// Reads the message stream every registered strip sends on its data
// connection and writes what it says into the grid, the slot tables, the
// slot's repeater and the sounds. One decoder serves all slots.
//
// Each message starts with its type byte and has a fixed part of fixed
// length; bout info and list path messages go on with socket strings. A
// message that TCP split across arrivals is kept until the rest of it has
// arrived, then decoded whole. A type byte that starts no message drops every
// byte waiting, the complete messages behind it included: that is how the
// stream finds its messages again after garbage.
class StreamDecoder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StreamDecoder)

public:
    enum MessageType : quint8
    {
        BoutInfoMessage = 1,
        ScoreboardMessage = 2,
        TouchLightMessage = 3,
        ClockMessage = 4,
        ListPathMessage = 6,
        RestBreakMessage = 7,
    };

    // A socket string is a little-endian 32-bit length and that many
    // Windows-1252 characters. One longer than 64 KiB, or with a negative
    // length, is not read: its step fails, its four length bytes are consumed
    // and its characters are read as what follows. No name or path comes
    // near the limit, and it bounds what a slot keeps waiting.
    static constexpr qint32 kMaxSocketStringLength = 65536;
    static constexpr int kBoutInfoStringCount = 13;
    static constexpr qsizetype kBoutInfoFixedSize = 5;
    static constexpr qsizetype kListPathFixedSize = 3;
    static constexpr qsizetype kRestBreakSize = 6;
    // The most bytes of an unfinished message a slot keeps: a bout info
    // whose strings are all at the limit.
    static constexpr qsizetype kMaxPendingBytes =
        kBoutInfoFixedSize + kBoutInfoStringCount * (4 + qsizetype(kMaxSocketStringLength));

    // The target and the bank (none: no sounds) must outlive the decoder.
    StreamDecoder(StreamTarget &target, SoundBank *bank, QObject *parent = nullptr);
    // Keeps the target.
    StreamDecoder(std::unique_ptr<StreamTarget> target, SoundBank *bank, QObject *parent = nullptr);
    ~StreamDecoder() override;

    // One data arrival of a slot: decodes every message that is complete
    // with these bytes, in order, and keeps the start of an unfinished one.
    void processStripMessages(int slot, QByteArrayView bytes);
    // The slot's stream ended or starts afresh: a message begun on the old
    // connection never gets its rest.
    void resetSlot(int slot);
    // Bytes of an unfinished message the slot keeps.
    qsizetype pendingBytes(int slot) const;

private:
    struct SlotStream
    {
        QByteArray pending;
        qsizetype position = 0; // decoded up to here
        bool decoding = false;
    };
    struct Fields;

    bool decodeNext(int slot, SlotStream &stream);
    void applyBoutInfo(int slot, const Fields &message);
    void applyListPath(int slot, const Fields &message);
    void applyRestBreak(int slot, const Fields &message);

    std::unique_ptr<StreamTarget> m_ownedTarget;
    StreamTarget &m_target;
    SoundBank *m_bank;
    std::array<SlotStream, kStripTableSize> m_slots;
};
