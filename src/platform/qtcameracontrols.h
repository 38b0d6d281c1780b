#pragma once

#include "core/pictures/camerasource.h"

class QCamera;

// The settings a Qt Multimedia camera offers, as CameraControls: only those
// its device supports, so a camera without a device offers none.
QList<CameraControl> qtCameraControls(const QCamera &camera);
// Applies one; false for an unknown id, a setting the device does not
// support, a value out of range, or a mode the device did not take.
bool setQtCameraControl(QCamera &camera, const QString &id, int value);
