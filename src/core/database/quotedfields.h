#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Turns every quoted field of an export line into a plain one: doubled quotes
// become apostrophes and inner commas "|", so the line splits at its commas.
// A quoted field without its closing quote leaves the line as it is.
//
// The rule reads as if the line were built again after each quoted field
// and searched from its start for the next one, which is what decides how a
// line with stray quotes reads. Here the part already done is kept and the
// searches go on from where they stopped, so a line costs time in
// proportion to its length. Only stray quotes in a chain (a field whose
// flattened text starts with a quote of its own, read again for the next
// field) make the rule read the same text over and over; a line that would
// have it read more than kFlattenWorkPerCharacter times its length (plus
// kFlattenWorkAllowance) gives nothing.
inline constexpr qsizetype kFlattenWorkPerCharacter = 16;
inline constexpr qsizetype kFlattenWorkAllowance = 65536;
std::optional<QString> flattenQuotedFields(QStringView line);
