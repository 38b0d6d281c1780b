#pragma once

#include "competitoreditor.h"
#include "listfile.h"
#include "poolimport.h"

#include <QString>

#include <functional>
#include <optional>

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

// A list file read whole from disk, or the message (naming the file) that
// says why it could not be: missing, empty, cut off or larger than any list.
struct ListFileRead
{
    std::optional<ListFileContents> contents;
    QString message;
};
ListFileRead readListFileAt(const QString &path);

// Puts a list file's values into slots and rows 0..15 and sets the type from
// its tail. Does not clear the editor first. The editor's nameChanges() is
// cleared first and then says which values were changed (applyListRow).
void fillFromListFile(CompetitorEditor &editor, const ListFileContents &contents,
                      const DefaultCountryChoice &defaultCountry);

// A pool of a tournament export is some kilobytes per fencer; a larger file
// is refused unread.
inline constexpr qint64 kMaxPoolFileBytes = 8 * 1024 * 1024;

// A pool file read whole and parsed, or the message that says why not: as
// well as a file that cannot be read, an empty one and one without a fencer
// give none.
struct PoolFileRead
{
    std::optional<PoolFile> pool;
    QString message;
};
PoolFileRead readPoolFileAt(const QString &path);

struct LoadListHooks
{
    ListFileChooser chooseFile;         // asked only when no file is pending
    std::function<void(bool)> showWait; // "Loading Data Files..." on and off
};

struct LoadListResult
{
    SearchBoxSteps steps; // for the window to run, in order
    QString message;      // shown with kListNotReadTitle when not empty
    // The names changed on their way into the rows and the database lists
    // (storedTextNotice), shown with kNamesChangedTitle when not empty.
    QString namesNotice;
};

// "Load List": the pending file (or the dialog's) read by its extension;
// once it was read whole, the editor cleared, filled from it, every filled
// row brought into the editor once, row 1 selected and the search boxes
// reset. A cancelled dialog, or a file that cannot be read, leaves the
// editor as it was. The window shows the page "1-8" before it calls this.
LoadListResult loadList(CompetitorEditor &editor, const LoadListHooks &hooks,
                        const DefaultCountryChoice &defaultCountry);

// A double-click on the picker's item (its file name in the lists folder);
// nothing without a selected item.
LoadListResult loadListFromPicker(CompetitorEditor &editor, const QString &selectedFileName,
                                  const LoadListHooks &hooks, const DefaultCountryChoice &defaultCountry);
