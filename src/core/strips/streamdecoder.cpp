#include "streamdecoder.h"

#include "core/app/colours.h"
#include "core/app/cp1252.h"
#include "legendcolours.h"
#include "repeaterstate.h"
#include "scoreboarddecoder.h"
#include "streamtarget.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// A slot that once took a huge burst gives the memory back when idle.
constexpr qsizetype kKeptCapacity = 64 * 1024;

constexpr qsizetype kLongestFixedPart =
    std::max({StreamDecoder::kBoutInfoFixedSize, scoreboard::kScoreboardMessageSize,
              scoreboard::kTouchLightMessageSize, scoreboard::kClockMessageSize,
              StreamDecoder::kListPathFixedSize, StreamDecoder::kRestBreakSize});

// What a bout format shows: the grid colour of the strip and the caption of
// the repeater's format labels.
struct FormatLook
{
    quint32 backColour;
    const char16_t *caption;
};

// Formats 1..7; format 1 (no bout) takes the button colour, see applyBoutInfo.
const FormatLook *formatLook(int format)
{
    static constexpr std::array<FormatLook, 7> kLooks = {{
        {0, u""},
        {legendcolours::kPools, u"Pool"},
        {legendcolours::kDirectElimination, u"DE: 3 Periods"},
        {legendcolours::kDirectElimination, u"DE: 2 Periods"},
        {legendcolours::kDirectElimination, u"DE: Best 2 of 3"},
        {legendcolours::kTeam, u"Team Relay"},
        {legendcolours::kTeam, u"Team: 5 of 9"},
    }};
    if (format < 1 || format > int(kLooks.size()))
        return nullptr;
    return &kLooks[std::size_t(format - 1)];
}

bool isUsableLength(qint32 length)
{
    return length >= 0 && length <= StreamDecoder::kMaxSocketStringLength;
}

qint32 lengthAt(QByteArrayView bytes, qsizetype position)
{
    return qFromLittleEndian<qint32>(bytes.data() + position);
}

// Where the socket string at position ends, or nothing while it has not
// fully arrived. A length that cannot be used takes only its own four bytes.
std::optional<qsizetype> socketStringEnd(QByteArrayView bytes, qsizetype position)
{
    if (bytes.size() - position < 4)
        return std::nullopt;
    const qint32 length = lengthAt(bytes, position);
    const qsizetype end = position + 4 + (isUsableLength(length) ? length : 0);
    if (end > bytes.size())
        return std::nullopt;
    return end;
}

// One socket string that has fully arrived. A string whose length cannot be
// used gives nothing: its step fails, and its characters are read as what
// follows.
std::optional<QString> readSocketString(QByteArrayView bytes, qsizetype &position)
{
    const qint32 length = lengthAt(bytes, position);
    position += 4;
    if (!isUsableLength(length))
        return std::nullopt;
    QString text = cp1252::decode(bytes.sliced(position, length));
    position += length;
    // A strip writes a lone space for an empty field.
    if (text == u" ")
        text.clear();
    return text;
}

} // namespace

// One message taken out of the stream: its fixed part and its strings, an
// empty optional standing for a string whose step failed.
struct StreamDecoder::Fields
{
    std::array<char, kLongestFixedPart> fixed{};
    qsizetype fixedSize = 0;
    std::array<std::optional<QString>, kBoutInfoStringCount> strings;

    quint8 byte(qsizetype offset) const { return quint8(fixed[std::size_t(offset)]); }
    QByteArrayView fixedPart() const { return QByteArrayView(fixed.data(), fixedSize); }
};

StreamDecoder::StreamDecoder(StreamTarget &target, SoundBank *bank, QObject *parent)
    : QObject(parent), m_target(target), m_bank(bank)
{
}

StreamDecoder::StreamDecoder(std::unique_ptr<StreamTarget> target, SoundBank *bank, QObject *parent)
    : QObject(parent), m_ownedTarget(std::move(target)), m_target(*m_ownedTarget), m_bank(bank)
{
}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::processStripMessages(int slot, QByteArrayView bytes)
{
    if (slot < 0 || slot >= kStripTableSize)
        return;
    SlotStream &stream = m_slots[std::size_t(slot)];
    stream.pending.append(bytes);
    // A bout info lets events run before it shows the names. An arrival for
    // the same slot in there only adds its bytes; the loop below, already
    // running, decodes them after the ones before them.
    if (stream.decoding)
        return;
    stream.decoding = true;
    // Every pass takes at least one byte or stops.
    while (stream.position < stream.pending.size()) {
        if (!decodeNext(slot, stream))
            break;
    }
    stream.pending.remove(0, stream.position);
    stream.position = 0;
    if (stream.pending.isEmpty() && stream.pending.capacity() > kKeptCapacity)
        stream.pending.squeeze();
    stream.decoding = false;
}

void StreamDecoder::resetSlot(int slot)
{
    if (slot < 0 || slot >= kStripTableSize)
        return;
    SlotStream &stream = m_slots[std::size_t(slot)];
    stream.pending.clear();
    stream.position = 0;
}

qsizetype StreamDecoder::pendingBytes(int slot) const
{
    if (slot < 0 || slot >= kStripTableSize)
        return 0;
    const SlotStream &stream = m_slots[std::size_t(slot)];
    return stream.pending.size() - stream.position;
}

// Decodes the message at the stream's position; false when it is not
// complete yet.
bool StreamDecoder::decodeNext(int slot, SlotStream &stream)
{
    const QByteArrayView rest = QByteArrayView(stream.pending).sliced(stream.position);
    Fields message;
    // Takes a message of a known type from the front of the bytes; false,
    // with nothing taken, until all of it is there.
    const auto take = [&](qsizetype fixedSize, int stringCount) {
        if (rest.size() < fixedSize)
            return false;
        // Nothing is decoded before all of it is there, so a long message
        // trickling in is not decoded again at every arrival.
        qsizetype end = fixedSize;
        for (int i = 0; i < stringCount; ++i) {
            const std::optional<qsizetype> stringEnd = socketStringEnd(rest, end);
            if (!stringEnd)
                return false;
            end = *stringEnd;
        }
        // A copy: the bytes waiting may move while the message is applied.
        std::memcpy(message.fixed.data(), rest.data(), std::size_t(fixedSize));
        message.fixedSize = fixedSize;
        qsizetype position = fixedSize;
        for (int i = 0; i < stringCount; ++i)
            message.strings[std::size_t(i)] = readSocketString(rest, position);
        // Consumed before it is applied: applying a bout info lets events
        // run, and a nested arrival must find the position past it.
        stream.position += end;
        return true;
    };

    switch (quint8(rest.front())) {
    case BoutInfoMessage:
        if (!take(kBoutInfoFixedSize, kBoutInfoStringCount))
            return false;
        applyBoutInfo(slot, message);
        return true;
    case ScoreboardMessage:
        if (!take(scoreboard::kScoreboardMessageSize, 0))
            return false;
        scoreboard::decodeScoreboardMessage(m_target, m_bank, slot, message.fixedPart());
        return true;
    case TouchLightMessage:
        if (!take(scoreboard::kTouchLightMessageSize, 0))
            return false;
        scoreboard::decodeTouchLightMessage(m_target, m_bank, slot, message.fixedPart());
        return true;
    case ClockMessage:
        if (!take(scoreboard::kClockMessageSize, 0))
            return false;
        scoreboard::decodeClockMessage(m_target, m_bank, slot, message.fixedPart());
        return true;
    case ListPathMessage:
        if (!take(kListPathFixedSize, 1))
            return false;
        applyListPath(slot, message);
        return true;
    case RestBreakMessage:
        if (!take(kRestBreakSize, 0))
            return false;
        applyRestBreak(slot, message);
        return true;
    default:
        // No message starts with this byte: the stream has lost its place,
        // and everything waiting is dropped, complete messages included.
        stream.position = stream.pending.size();
        return true;
    }
}

void StreamDecoder::applyBoutInfo(int slot, const Fields &message)
{
    const auto index = std::size_t(slot);
    StripTables &tables = m_target.tables();
    const int format = message.byte(2);
    const int boutsToGo = message.byte(3);
    const FormatLook *look = formatLook(format);

    if (RepeaterState *repeater = m_target.repeater(slot))
        repeater->hideRepeaterNames();

    tables.format[index] = format;

    RepeaterState *repeater = m_target.repeater(slot);
    if (repeater) {
        repeater->editValues().stripFormat = format;
        RepeaterControls &c = repeater->editControls();
        // Only the formats fenced over several matches count them.
        const bool matchCounts = format == 5 || format == 7;
        c[RepeaterLabel::MatchLeft].visible = matchCounts;
        c[RepeaterLabel::MatchRight].visible = matchCounts;
        if (look) {
            c[RepeaterLabel::Format].text = QString::fromUtf16(look->caption);
            c[RepeaterLabel::TeamFormat].text = c[RepeaterLabel::Format].text;
        }
    }

    const StripCellView &cell = m_target.cell(slot);
    StripCellView view = cell;
    if (format == 1) {
        // A strip without a bout keeps the colour a double-strip broadcast gave it.
        if (view.backColour != colourFromBgr(legendcolours::kDoubleStripAvailable) &&
            view.backColour != colourFromBgr(legendcolours::kDoubleStripNotAvailable))
            view.backColour = QColor();
    } else if (look) {
        view.backColour = colourFromBgr(look->backColour);
    }
    view.boutsVisible = boutsToGo > 0;
    view.boutsToGo = QString::number(boutsToGo);
    if (view.backColour != cell.backColour || view.boutsVisible != cell.boutsVisible ||
        view.boutsToGo != cell.boutsToGo)
        m_target.setCellView(slot, view);

    // The strip's data folder as a network path, \\HOST\share\...: the host
    // prefix is everything before the first backslash after the leading two.
    if (const std::optional<QString> &path = message.strings[0]) {
        const qsizetype backslash = path->indexOf(u'\\', 2);
        if (backslash >= 0)
            tables.info[index].hostPrefix = path->left(backslash);
    }

    if (repeater) {
        RepeaterControls &c = repeater->editControls();
        const auto setText = [&](RepeaterLabel label, std::size_t string) {
            if (const std::optional<QString> &text = message.strings[string])
                c[label].text = *text;
        };
        setText(RepeaterLabel::LeftName, 1);
        setText(RepeaterLabel::LeftCountry, 2);
        setText(RepeaterLabel::LeftClubName, 3);
        // Strings 5 to 7 and 11 to 13 are the strip's own business.
        setText(RepeaterLabel::RightName, 7);
        setText(RepeaterLabel::RightCountry, 8);
        setText(RepeaterLabel::RightClubName, 9);
        repeater->notifyChanged();
    }

    // Names arriving in the same burst should be in place when the labels
    // appear, so pending events run first, as the window itself does.
    QCoreApplication::processEvents();
    if (RepeaterState *shown = m_target.repeater(slot))
        shown->showRepeaterNames();
}

void StreamDecoder::applyListPath(int slot, const Fields &message)
{
    if (const std::optional<QString> &path = message.strings[0])
        m_target.tables().listPath[std::size_t(slot)] = *path;
}

void StreamDecoder::applyRestBreak(int slot, const Fields &message)
{
    RepeaterState *repeater = m_target.repeater(slot);
    if (!repeater)
        return;
    // Five characters, minutes and seconds: "03:00".
    const QString time = cp1252::decode(message.fixedPart().sliced(1, 5));
    // A leading zero of the minutes is not part of the time; the tens of the
    // minutes are never shown, the display has one digit for them.
    const QStringView shownTime = time.front() == u'0' ? QStringView(time).sliced(1) : QStringView(time);
    const bool resting = shownTime != u"0:00";
    RepeaterControls &c = repeater->editControls();
    if (resting) {
        c[RepeaterLabel::RestMins].text = time.sliced(1, 1);
        c[RepeaterLabel::RestSecs].text = time.sliced(3, 2);
    }
    for (RepeaterLabel label : {RepeaterLabel::RestBreak, RepeaterLabel::RestMins, RepeaterLabel::RestColon,
                                RepeaterLabel::RestSecs})
        c[label].visible = resting;
    repeater->notifyChanged();
}
