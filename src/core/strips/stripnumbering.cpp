/*
 * Maps slot numbers to strip numbers, captions and display names under the two numbering schemes,
 * and lists the strip numbers the select lists offer.
 */
#include "stripnumbering.h"

using namespace Qt::StringLiterals;

int schemeStripNumber(int slot, NumberingScheme scheme)
{
    if (scheme == NumberingScheme::StripNumbers)
        return slot;
    // Four slots make a pod. For example, slot 6 gives pod 1 and position 2, so strip 128 + 10 + 1
    // = 139.
    const int pod = (slot - 1) / 4;
    const int position = (slot - 1) % 4 + 1;
    return 128 + 10 * pod + (position - 1);
}

QString schemeCaption(int slot, NumberingScheme scheme)
{
    if (scheme == NumberingScheme::StripNumbers)
        return QString::number(slot);
    // Slot 6 gives 'A' + 1 = 'B' and position 2, so the caption is "B2".
    return QChar(u'A' + (slot - 1) / 4) + QString::number((slot - 1) % 4 + 1);
}

QString designCaption(int slot)
{
    static const std::array<const char16_t *, 8> named = {u"Podium", u"Finals", u"Red",  u"Blue",
                                                          u"Yellow", u"Green",  u"Gold", u"Bronze"};
    if (slot >= kFirstSelectSlot)
        return u"Select"_s;
    if (slot >= kFirstNamedSlot)
        return QString::fromUtf16(named[static_cast<std::size_t>(slot - kFirstNamedSlot)]);
    return QString::number(slot);
}

int designStripNumber(int slot)
{
    if (slot >= kFirstSelectSlot)
        return 0;
    if (slot >= kFirstNamedSlot)
        return kNamedSlotStripNumbers[static_cast<std::size_t>(slot - kFirstNamedSlot)];
    return slot;
}

QList<int> selectListNumbers(NumberingScheme scheme)
{
    QList<int> numbers;
    if (scheme == NumberingScheme::Pods) {
        for (int n = 288; n <= 381; ++n) {
            // Only positions 0 to 3 of each group of ten are offered. For example, 288 gives 160 %
            // 10 = 0 and is kept, while 292 gives 4 and is skipped.
            if ((n - 128) % 10 <= 3)
                numbers.append(n);
        }
    } else {
        for (int n = 65; n <= 127; ++n)
            numbers.append(n);
    }
    for (int n = 512; n <= 1023; ++n) {
        if (n == 512 || (n >= 514 && n <= 518) || n == 527 || n == 529)
            continue;
        numbers.append(n);
    }
    return numbers;
}

QString podName(int stripNumber)
{
    // For example, 139 gives m = 12, which is "B2", the same as slot 6's pods caption.
    const int m = stripNumber - 127;
    return QChar(u'A' + m / 10) + QString::number(m % 10);
}

QString stripDisplayName(int slot, int dataPort, const QString &selectChoice, const QStringList &customNames)
{
    if (slot >= kFirstSelectSlot)
        return selectChoice.isEmpty() ? u"Select"_s : selectChoice;
    const int stripNumber = stripNumberFromDataPort(dataPort);
    // The pod range is tested before the named range; a named number past the custom names shows
    // "Unknown".
    if (stripNumber >= 128 && stripNumber <= 511)
        return podName(stripNumber);
    if (stripNumber >= kFirstNamedStripNumber) {
        const int k = stripNumber - kFirstNamedStripNumber;
        return k < customNames.size() ? customNames[k] : u"Unknown"_s;
    }
    return QString::number(slot);
}
