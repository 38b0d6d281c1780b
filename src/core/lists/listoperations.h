#pragma once

#include "competitoreditor.h"

#include <QString>

#include <functional>

// "Save List" and "Load List" over the editor. File choices come through
// callbacks, so the window passes its dialogs and tests pass names.

// The open or save dialog; "" when the user cancelled.
using ListFileChooser = std::function<QString()>;

struct SaveListResult
{
    enum class Outcome
    {
        NothingToSave, // no competitor: nothing happens, nothing is shown
        TooFew,        // below the type's minimum; the dialog was not shown
        Refused,       // a value or the file name cannot be written
        Cancelled,
        Failed,
        Saved
    };
    Outcome outcome = Outcome::NothingToSave;
    // A message box to show when title is not empty (OK button, no icon).
    QString title;
    QString message;
    QString path;
    // The picker is refreshed after every attempt that showed the dialog.
    bool refreshPicker = false;
};

SaveListResult saveList(const CompetitorEditor &editor, const ListFileChooser &chooseFile);

inline constexpr auto kListNotReadTitle = u"List not loaded";

// Reads a competitor list file into slots and rows 0..15 and sets the type
// from its tail. Does not clear the editor first. A file that cannot be read
// completely fills no row; the result is then the message to show, else "".
QString readKPX(CompetitorEditor &editor, const QString &path, const DefaultCountryChoice &defaultCountry);

// Reads a pool file into the rows; the message to show, or "".
QString importPoolFile(CompetitorEditor &editor, const QString &path,
                       const DefaultCountryChoice &defaultCountry);

struct LoadListHooks
{
    ListFileChooser chooseFile;         // asked only when no file is pending
    std::function<void(bool)> showWait; // "Loading Data Files..." on and off
};

struct LoadListResult
{
    SearchBoxSteps steps; // for the window to run, in order
    QString message;      // shown with kListNotReadTitle when not empty
};

// "Load List": the editor cleared, the pending file (or the dialog's) read
// by its extension, every filled row brought into the editor once, row 1
// selected and the search boxes reset. The window shows the page "1-8"
// before it calls this.
LoadListResult loadList(CompetitorEditor &editor, const LoadListHooks &hooks,
                        const DefaultCountryChoice &defaultCountry);

// A double-click on the picker's item (its file name in the lists folder);
// nothing without a selected item.
LoadListResult loadListFromPicker(CompetitorEditor &editor, const QString &selectedFileName,
                                  const LoadListHooks &hooks, const DefaultCountryChoice &defaultCountry);
