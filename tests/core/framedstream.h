#pragma once

// The strip data stream cut into messages by their known lengths, for tests
// that check what a simulated strip sends without the monitor's decoder.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtEndian>

namespace framedstream {

struct Message
{
    int type = 0;
    QByteArray bytes;
    QList<QByteArray> strings; // bout info and list path

    int at(int offset) const { return quint8(bytes.at(offset)); }
    // Clock messages: the time in tenths of a second.
    int tenths() const { return (at(2) * 60 + at(3)) * 10 + at(4); }
};

struct Framed
{
    QList<Message> messages;
    qsizetype consumed = 0; // bytes of the complete messages
    bool wellFormed = true; // false at a type byte that starts no message, or a bad string length
};

// Cuts the stream into messages; an unfinished message at the end is left over.
inline Framed frame(QByteArrayView bytes)
{
    Framed out;
    while (out.consumed < bytes.size()) {
        const qsizetype start = out.consumed;
        const int type = quint8(bytes[start]);
        qsizetype fixed = 0;
        int strings = 0;
        switch (type) {
        case 1:
            fixed = 5, strings = 13;
            break;
        case 2:
            fixed = 11;
            break;
        case 3:
            fixed = 5;
            break;
        case 4:
            fixed = 10;
            break;
        case 6:
            fixed = 3, strings = 1;
            break;
        case 7:
            fixed = 6;
            break;
        default:
            out.wellFormed = false;
            return out;
        }
        Message message{type, {}, {}};
        qsizetype end = start + fixed;
        for (int i = 0; i < strings && end <= bytes.size(); ++i) {
            if (end + 4 > bytes.size())
                return out;
            const qint32 length = qFromLittleEndian<qint32>(bytes.data() + end);
            if (length < 0 || length > 1000) {
                out.wellFormed = false;
                return out;
            }
            end += 4;
            if (end + length > bytes.size())
                return out;
            message.strings.append(bytes.sliced(end, length).toByteArray());
            end += length;
        }
        if (end > bytes.size())
            return out;
        message.bytes = bytes.sliced(start, end - start).toByteArray();
        out.messages.append(message);
        out.consumed = end;
    }
    return out;
}

inline QList<int> typesOf(const QList<Message> &messages)
{
    QList<int> types;
    for (const Message &message : messages)
        types.append(message.type);
    return types;
}

} // namespace framedstream
