#pragma once

#include "datafolders.h"
#include "pictureresources.h"
#include "screenmetrics.h"

#include <QStringList>

#include <optional>

// What start-up prepares once and every window reads afterwards.
struct AppContext
{
    DataFolders folders;
    ScreenMetrics metrics;
    // Built when the picture resources are first needed, after the screen metrics.
    std::optional<PictureResources> pictures;
    // The normal, not the mirrored, touch-light pictures are shown.
    bool useNormalLightPictures = true;
    // Entry k names strip number 512 + k.
    QStringList customStripNames;
};
