#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// One competitor row of a list.
struct Competitor
{
    QString lastName;
    QString firstName;
    QString middleName;
    QString shortName;
    QString countryCode;
    QString flagFile; // file name in the flag folder, extension included
    QString clubName;
    QString clubAbrev;         // also the base name of the club's logo
    std::int16_t isEmpty = -1; // -1 once emptied, 0 once filled
    std::int16_t reserved = 0;
    QString fencingTimeId; // not part of the list file

    bool operator==(const Competitor &) const = default;
};

// Slots 0..15 are the editor rows; slot 16 belongs to the strip list recall
// and is never shown or cleared by the editor.
inline constexpr int kCompetitorSlots = 17;
inline constexpr int kEditorRows = 16;
using CompetitorTable = std::array<Competitor, kCompetitorSlots>;

// The eight strings of a record in list file order.
inline constexpr int kListFileValuesPerSlot = 8;
using CompetitorValues = std::array<QString, kListFileValuesPerSlot>;
CompetitorValues listFileValues(const Competitor &c);
void setListFileValues(Competitor &c, const CompetitorValues &values);

// Tournament types and the captions of the type button.
inline constexpr int kTournamentTypeUnspecified = 1;
inline constexpr int kTournamentTypePool = 2;
inline constexpr int kTournamentTypeLastWithCaption = 8;
// The caption of types 1..8, or "" for any other value (no caption of its own).
QStringView tournamentTypeCaption(int type);

inline constexpr auto kTournamentTypeLabel = u"Tournament Type";
inline constexpr auto kBoldHintText =
    u"Bold type above indicates the existance of an associated image data file.";
inline constexpr auto kRemoveCaption = u"Remove";
inline constexpr auto kClearListCaption = u"Clear List";
inline constexpr auto kAddToListCaption = u"Add to List";
inline constexpr auto kSaveListCaption = u"Save List";
inline constexpr auto kLoadListCaption = u"Load List";
inline constexpr auto kLoadingDataFilesText = u"Loading Data Files...";
