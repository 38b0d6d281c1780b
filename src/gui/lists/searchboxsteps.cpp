/*
 * Plays the editor's search-box steps on the database panel in the order given. Each set step
 * writes its text into the name, club or country search box, and each clear step empties one of
 * the three previews.
 */
#include "searchboxsteps.h"

#include "gui/database/databasepanel.h"
#include "gui/database/previewbox.h"
#include "gui/database/searchbox.h"

void runSearchBoxSteps(DatabasePanel &panel, const SearchBoxSteps &steps)
{
    // An empty list of steps changes nothing.
    for (const SearchBoxStep &step : steps) {
        switch (step.kind) {
        case SearchBoxStep::Kind::SetName:
            panel.txtSearchName()->setText(step.text);
            break;
        case SearchBoxStep::Kind::SetClub:
            panel.txtSearchClub()->setText(step.text);
            break;
        case SearchBoxStep::Kind::SetCountry:
            panel.txtSearchCountry()->setText(step.text);
            break;
        case SearchBoxStep::Kind::ClearFencerPicture:
            panel.imgFencer()->clear();
            break;
        case SearchBoxStep::Kind::ClearClubLogo:
            panel.imgClub()->clear();
            break;
        case SearchBoxStep::Kind::ClearFlag:
            panel.imgFlag()->clear();
            break;
        }
    }
}
