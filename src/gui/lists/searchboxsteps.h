#pragma once

#include "core/lists/competitoreditor.h"

class DatabasePanel;

// Runs the editor's steps on the database panel: setting a search box runs
// its search as typing would, and the previews are cleared.
void runSearchBoxSteps(DatabasePanel &panel, const SearchBoxSteps &steps);
