#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <iterator>

// A made-up name of syllables, capitalised, so prefixes spread as real names
// do. The benchmarks build their databases and exports from these.
inline QByteArray syllableName(QRandomGenerator &random, int syllables)
{
    static const char *const parts[] = {"ba", "ber", "ca",  "dan", "el", "fer", "gu",  "han", "ig",  "jo",
                                        "ka", "lin", "mar", "no",  "os", "pe",  "qui", "ros", "sta", "tu",
                                        "ul", "ven", "wil", "xa",  "yo", "zel", "smi", "th",  "son", "ez"};
    QByteArray name;
    for (int i = 0; i < syllables; ++i)
        name += parts[random.bounded(int(std::size(parts)))];
    name[0] = char(name[0] - 'a' + 'A');
    return name;
}
