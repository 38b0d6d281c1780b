#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The data and settings files are 8-bit text in the Windows-1252 code page,
// which Qt 6.4's QStringConverter does not offer.
namespace cp1252 {

QString decode(QByteArrayView bytes);

// Characters the code page cannot hold become '?'.
QByteArray encode(QStringView text);

// Whether the code page holds every character of the text.
bool holds(QStringView text);

// The text with every character the code page lacks replaced, so that it can
// be written. Each run of such characters is written in Latin letters by
// ICU's "Any-Latin; Latin-ASCII" ("王伟" as "wang wei", "Петров" as
// "Petrov", "Ł" as "L", "ő" as "o"); what the code page holds stays as it is
// ("é", "ü"). A character without a Latin spelling becomes '?', an accent
// left on its own is dropped, and the spelling never brings a double quote
// (a list file value cannot hold one). A letter stored as a base letter and
// a combining accent is joined first, which loses nothing. At most 128
// characters of a text are spelled so (no name needs more); a run beyond
// that gets the stand-ins alone. replaced tells whether anything was lost.
QString fitted(QStringView text, bool *replaced = nullptr);

// Has ICU read the spelling rules of the common scripts on a thread of its
// own, so that the first such name the window meets (in an import, a list)
// does not wait for them. Called once at start-up; fitted works without it.
void prepareSpelling();

} // namespace cp1252

// Text files that other programs or an editor may have written: exports,
// import templates, lists, the database files. They are taken as UTF-8 when
// they begin with its byte-order mark, or when they are valid UTF-8 and hold
// a byte above 127; otherwise as Windows-1252. Windows-1252 text with
// accented letters is practically never valid UTF-8: an accented letter there
// is one byte above 127 between ASCII ones, which UTF-8 never allows.
enum class TextEncoding
{
    Windows1252,
    Utf8
};

TextEncoding detectTextEncoding(QByteArrayView bytes);
// The bytes after a UTF-8 byte-order mark, or all of them without one.
QByteArrayView withoutUtf8Mark(QByteArrayView bytes);
// The bytes (without a mark) in the given encoding.
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
// The rule for a whole file in one call: its text, without the mark.
QString decodeTextFile(QByteArrayView bytes);
