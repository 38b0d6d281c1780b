#pragma once

#include "cp1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The text rules of the small settings files: values are written as quoted
// lines or plain lines (CR LF), and read back field by field or line by line.

class SettingsTextWriter final
{
public:
    // The value in double quotes; a value cannot itself hold a double quote.
    void valueLine(QStringView value);
    // The text unchanged, without quotes.
    void plainLine(QStringView text);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads fields separated by commas and line ends. A field that starts with a
// double quote runs to the next quote (commas and blanks inside belong to it,
// anything after the closing quote up to the separator is dropped); any other
// field runs to the next comma or line end and loses its trailing blanks.
// Blanks before a field are skipped. CR LF, CR and LF all end a line, so files
// edited on this system read the same as files written by the program.
// The fields are Windows-1252 text unless told otherwise; quotes, commas and
// line ends are the same bytes in UTF-8, so only the field text differs.
class SettingsFieldReader final
{
public:
    explicit SettingsFieldReader(QByteArrayView bytes, TextEncoding encoding = TextEncoding::Windows1252)
        : m_bytes(bytes), m_encoding(encoding)
    {
    }

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    // The next field, or nothing when the end was reached before it.
    std::optional<QString> next();
    // The field last read started with a double quote that the end of the
    // bytes cut off before its closing quote.
    bool lastFieldUnclosed() const { return m_unclosed; }

private:
    void skipSeparator();

    QByteArrayView m_bytes;
    TextEncoding m_encoding;
    qsizetype m_pos = 0;
    bool m_unclosed = false;
};

// Reads whole lines, unchanged (quotes and commas stay).
class SettingsLineReader final
{
public:
    explicit SettingsLineReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::optional<QString> next();

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// A field that reads as a number, as the settings files understand it:
// an optional sign, digits with an optional decimal point and exponent,
// surrounded by blanks at most.
std::optional<double> readNumber(QStringView field);

// Nearest whole number; a half goes to the even neighbour.
double roundHalfEven(double value);
