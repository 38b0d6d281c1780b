#pragma once

#include "placeholders.h"

#include <QString>
#include <QStringView>

#include <optional>

class Database;
class DatabaseListModel;
class PictureFinder;

// The rules of the three search boxes over the database lists. Each
// function tells the main window what to do; the window selects, scrolls,
// assigns box texts (which runs that box's search again) and loads pictures.

inline constexpr auto kNameSearchDesignText = u"Name Search";
inline constexpr auto kClubSearchDesignText = u"Club Search";
inline constexpr auto kCountrySearchDesignText = u"Country Search";
inline constexpr auto kNameSearchToolTip = u"Use name format: \"Last, First Middle\"";
inline constexpr auto kClubSearchToolTip = u"Enter the club's name.";
inline constexpr auto kCountrySearchToolTip = u"Enter the name of the country or its IOC code";

// What happens to a preview box (fencer picture, club logo, country flag).
struct PreviewUpdate
{
    enum class Action
    {
        Keep,
        Clear,
        Show
    };
    Action action = Action::Keep;
    QString file; // with Show: load it; a file that is no picture leaves the box as it was

    bool operator==(const PreviewUpdate &) const = default;
};

struct BoxSearch
{
    int row = -1; // select this entry and scroll it into view; -1: leave the selection
    PreviewUpdate preview;
    // The box's Delete button follows the preview only after a match (row >= 0):
    // enabled exactly when a file was found (Show), shown or not, since the
    // delete acts on that file.
};

// The name and club boxes, on every text change: the first entry whose text
// begins with the box text (any letter case) is selected and previewed; an
// empty box or no match empties the preview. A fencer whose three names are
// all empty has no picture to look for. Pictures are looked up through the
// finder's folder indexes, so a keystroke does not read the picture folder.
BoxSearch searchNameBox(const DatabaseListModel &fencers, const PictureFinder &pictures, QStringView text);
BoxSearch searchClubBox(const DatabaseListModel &clubs, const PictureFinder &pictures, QStringView text);

struct CountryBoxSearch
{
    int row = -1;                   // select and scroll into view; -1: leave the selection
    std::optional<QString> newText; // assign after selecting (its search runs), then apply preview
    // With newText: where the part the user did not type begins. The box
    // shows newText with the rest selected, as inline completion does, so
    // the next key replaces it. A name that does not begin with the typed
    // letters (the code "SUI" for "Switzerland") is selected whole.
    int completionStart = 0;
    PreviewUpdate preview;
};

// The country box, on every text change: three characters that begin a
// country's code or flag name select that country and turn the box into its
// name (see completionStart); otherwise the first country whose name begins
// with the text is selected. A text that matches nothing keeps the flag on
// show; an empty box empties it.
CountryBoxSearch searchCountryBox(const DatabaseListModel &countries, const PictureFinder &pictures,
                                  QStringView text);

// The box text after the box loses the focus (assign it when it differs).
// Name and club: an empty box takes its placeholder; a text that begins an
// entry's text becomes that entry's text, any other text stays. Country: the
// name of the country the text begins, or "- Country".
QString completeNameBox(const DatabaseListModel &fencers, QStringView text);
QString completeClubBox(const DatabaseListModel &clubs, QStringView text);
QString completeCountryBox(const DatabaseListModel &countries, QStringView text);

// A click in the club or country list: select row, the first entry whose
// text equals the clicked one's, scroll it into view, then set the box to
// boxText, that entry's text.
struct ListClickCopy
{
    int row = -1;
    QString boxText;
};
ListClickCopy clubOrCountryListClick(const DatabaseListModel &list, int clickedRow);

// A click in the fencer list: set the name box to nameText (its search then
// selects the first fencer beginning with that text), then select
// fencerRow, the clicked fencer, again. Then, when a club's text equals the
// clicked fencer's club (clubRow >= 0), select the club and set the club
// box to clubText; the same for its country. Without a match a box and its
// list's selection stay as they were.
struct FencerClickCopy
{
    QString nameText;
    int fencerRow = -1;
    int clubRow = -1;
    QString clubText;
    int countryRow = -1;
    QString countryText;
};
FencerClickCopy fencerListClick(const Database &database, int clickedRow);

// The flag a country shows: its flag file looked up in the flag folder.
PreviewUpdate countryFlagPreview(const DatabaseListModel &countries, const PictureFinder &pictures, int row);

// "Set" of the default country: the selected country's name, or nothing
// when no country is selected.
std::optional<QString> defaultCountryFromSelection(const DatabaseListModel &countries, int selectedRow);
// "Use" may stay ticked only while a default country is entered.
bool useDefaultCountryChecked(QStringView defaultCountryText, bool ticked);
