/*
 * Maps what is typed into the name, club and country boxes, or clicked in their lists, to a list
 * row and a picture preview: a fencer picture, a club logo or a flag. The searches match by prefix
 * against entry text, and the country box first tries a three-letter value as a code among the sub
 * items. The complete functions give the text a box takes once it is done, falling back to the
 * typed text or a placeholder. The click handlers give the rows and texts the other boxes copy.
 */
#include "searchboxes.h"

#include "core/app/defaultcountry.h"
#include "core/pictures/picturefolderindex.h"
#include "core/pictures/picturekeys.h"
#include "database.h"

namespace {

PreviewUpdate previewOf(const std::optional<QString> &file)
{
    // No file found clears the preview rather than leaving the previous picture.
    if (!file)
        return {PreviewUpdate::Action::Clear, {}};
    return {PreviewUpdate::Action::Show, *file};
}

PreviewUpdate clearPreview()
{
    return {PreviewUpdate::Action::Clear, {}};
}

QString completeBox(const DatabaseListModel &list, QStringView text, QStringView placeholder)
{
    // An empty box searches for the placeholder itself, so an entry beginning with "- Name" would
    // be taken; failing that, the box keeps its text.
    const QStringView boxText = text.isEmpty() ? placeholder : text;
    const int row = list.find(boxText, FindIn::Text, FindMatch::Prefix);
    return row >= 0 ? list.entry(row).text : boxText.toString();
}

} // namespace

BoxSearch searchNameBox(const DatabaseListModel &fencers, const PictureFinder &pictures, QStringView text)
{
    if (text.isEmpty())
        return {-1, clearPreview()};
    const int row = fencers.find(text, FindIn::Text, FindMatch::Prefix);
    if (row < 0)
        return {-1, clearPreview()};
    const DatabaseEntry &fencer = fencers.entry(row);
    // The picture key is built from the last, first and middle names. An empty key keeps the row
    // selected but clears the picture.
    const QString key = pictureKey(fencer.field(FencerField::LastName), fencer.field(FencerField::FirstName),
                                   fencer.field(FencerField::MiddleName));
    if (key.isEmpty())
        return {row, clearPreview()};
    return {row, previewOf(pictures.fencerPicture(key))};
}

BoxSearch searchClubBox(const DatabaseListModel &clubs, const PictureFinder &pictures, QStringView text)
{
    if (text.isEmpty())
        return {-1, clearPreview()};
    const int row = clubs.find(text, FindIn::Text, FindMatch::Prefix);
    if (row < 0)
        return {-1, clearPreview()};
    // The logo is looked up by the club's abbreviation, not by its name.
    return {row, previewOf(pictures.clubLogo(logoKey(clubs.field(row, ClubField::Abrev))))};
}

PreviewUpdate countryFlagPreview(const DatabaseListModel &countries, const PictureFinder &pictures, int row)
{
    return previewOf(pictures.flag(countries.field(row, CountryField::Flag)));
}

CountryBoxSearch searchCountryBox(const DatabaseListModel &countries, const PictureFinder &pictures,
                                  QStringView text)
{
    if (text.isEmpty())
        return {-1, std::nullopt, 0, clearPreview()};
    if (text.size() == 3) {
        const int row = countries.find(text, FindIn::SubItems, FindMatch::Prefix);
        if (row >= 0) {
            const QString &name = countries.entry(row).text;
            // typed is 3 only when the code's letters also begin the country name, case ignored;
            // otherwise 0. The name is returned as the box's completed text.
            const int typed = name.startsWith(text, Qt::CaseInsensitive) ? int(text.size()) : 0;
            return {row, name, typed, countryFlagPreview(countries, pictures, row)};
        }
    }
    // A three-letter value that matches no code is still tried as the start of a name.
    const int row = countries.find(text, FindIn::Text, FindMatch::Prefix);
    // With nothing matched, the result is the default-constructed one.
    if (row < 0)
        return {};
    return {row, std::nullopt, 0, countryFlagPreview(countries, pictures, row)};
}

QString completeNameBox(const DatabaseListModel &fencers, QStringView text)
{
    return completeBox(fencers, text, kNamePlaceholder);
}

QString completeClubBox(const DatabaseListModel &clubs, QStringView text)
{
    return completeBox(clubs, text, kClubPlaceholder);
}

QString completeCountryBox(const DatabaseListModel &countries, QStringView text)
{
    // Unlike completeBox, an empty box is not searched, and unmatched text gives the placeholder
    // rather than the typed text.
    const int row = text.isEmpty() ? -1 : countries.find(text, FindIn::Text, FindMatch::Prefix);
    return row >= 0 ? countries.entry(row).text : QString::fromUtf16(kCountryPlaceholder);
}

ListClickCopy clubOrCountryListClick(const DatabaseListModel &list, int clickedRow)
{
    // The clicked entry's text finds itself, so row is never -1; the box
    // takes the text of the entry then selected.
    const int row = list.find(list.entry(clickedRow).text, FindIn::Text, FindMatch::Whole);
    return {row, list.entry(row).text};
}

FencerClickCopy fencerListClick(const Database &database, int clickedRow)
{
    const DatabaseListModel &fencers = database.fencers();
    FencerClickCopy copy;
    // Entries need not be unique, and one name may begin another: the club
    // and country are the clicked fencer's own, not those of the first
    // fencer the name box's search finds.
    copy.nameText = fencers.entry(clickedRow).text;
    copy.fencerRow = clickedRow;
    const DatabaseEntry &fencer = fencers.entry(clickedRow);

    // The club and country are found by a whole match of the fencer's own fields. A -1 row leaves
    // the matching text empty.
    copy.clubRow = database.clubs().find(fencer.field(FencerField::ClubName), FindIn::Text, FindMatch::Whole);
    if (copy.clubRow >= 0)
        copy.clubText = database.clubs().entry(copy.clubRow).text;
    copy.countryRow =
        database.countries().find(fencer.field(FencerField::Country), FindIn::Text, FindMatch::Whole);
    if (copy.countryRow >= 0)
        copy.countryText = database.countries().entry(copy.countryRow).text;
    return copy;
}

std::optional<QString> defaultCountryFromSelection(const DatabaseListModel &countries, int selectedRow)
{
    // A row outside the list, including -1 for no selection, gives no default country.
    if (selectedRow < 0 || selectedRow >= countries.count())
        return std::nullopt;
    return countries.entry(selectedRow).text;
}

bool useDefaultCountryChecked(QStringView defaultCountryText, bool ticked)
{
    // A ticked box only counts when isDefaultCountryEntered accepts the default country text.
    return ticked && isDefaultCountryEntered(defaultCountryText);
}
