/*
 * Turns a QCamera's focus, exposure and white-balance modes, exposure compensation, colour
 * temperature and zoom into generic CameraControl entries, and applies a value back by control id.
 * A mode control's value is an index into a list rebuilt on each call from a fixed table, filtered
 * by what the camera supports plus its current mode, so an index means the same mode only while
 * that camera state stays unchanged between listing and setting. Range controls carry scaled
 * integers: tenths of an EV, kelvin, and the zoom factor times 100. Setting returns false for an
 * unknown id, a control the camera lacks or a value out of range.
 */
#include "platform/qtcameracontrols.h"

#include <QCamera>

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// QCamera reports neither the range of exposure compensation nor that of
// colour temperature; the backends clamp to the device's own, and the value
// read back afterwards shows where it landed.
constexpr int kMinCompensationTenths = -20;
// Together with the minimum this spans -2.0 to +2.0 EV; setQtCameraControl divides by 10, so a
// value of 15 asks for 1.5 EV.
constexpr int kMaxCompensationTenths = 20;
// Kelvin bounds: setQtCameraControl refuses a value outside them instead of clamping it, while the
// listed value is clamped into them.
constexpr int kMinColorTemperature = 2000;
constexpr int kMaxColorTemperature = 10000;
// What the backends take when manual white balance starts without a value.
constexpr int kDaylightTemperature = 5600;

// Each mode with its shown name; the table's order is the order of the choices and so decides
// which index stands for which mode.
template <typename Mode> using ModeNames = std::initializer_list<std::pair<Mode, const char16_t *>>;

const ModeNames<QCamera::FocusMode> kFocusModes = {
    {QCamera::FocusModeAuto, u"Automatic"},         {QCamera::FocusModeAutoNear, u"Automatic, near"},
    {QCamera::FocusModeAutoFar, u"Automatic, far"}, {QCamera::FocusModeHyperfocal, u"Hyperfocal"},
    {QCamera::FocusModeInfinity, u"Infinity"},      {QCamera::FocusModeManual, u"Manual"},
};

const ModeNames<QCamera::ExposureMode> kExposureModes = {
    {QCamera::ExposureAuto, u"Automatic"},
    {QCamera::ExposureManual, u"Manual"},
    {QCamera::ExposurePortrait, u"Portrait"},
    {QCamera::ExposureNight, u"Night"},
    {QCamera::ExposureSports, u"Sports"},
    {QCamera::ExposureSnow, u"Snow"},
    {QCamera::ExposureBeach, u"Beach"},
    {QCamera::ExposureAction, u"Action"},
    {QCamera::ExposureLandscape, u"Landscape"},
    {QCamera::ExposureNightPortrait, u"Night portrait"},
    {QCamera::ExposureTheatre, u"Theatre"},
    {QCamera::ExposureSunset, u"Sunset"},
    {QCamera::ExposureSteadyPhoto, u"Steady photo"},
    {QCamera::ExposureFireworks, u"Fireworks"},
    {QCamera::ExposureParty, u"Party"},
    {QCamera::ExposureCandlelight, u"Candlelight"},
    {QCamera::ExposureBarcode, u"Barcode"},
};

const ModeNames<QCamera::WhiteBalanceMode> kWhiteBalanceModes = {
    {QCamera::WhiteBalanceAuto, u"Automatic"},
    {QCamera::WhiteBalanceManual, u"Manual"},
    {QCamera::WhiteBalanceSunlight, u"Sunlight"},
    {QCamera::WhiteBalanceCloudy, u"Cloudy"},
    {QCamera::WhiteBalanceShade, u"Shade"},
    {QCamera::WhiteBalanceTungsten, u"Tungsten"},
    {QCamera::WhiteBalanceFluorescent, u"Fluorescent"},
    {QCamera::WhiteBalanceFlash, u"Flash"},
    {QCamera::WhiteBalanceSunset, u"Sunset"},
};

// The modes offered, in the table's order: the supported ones and the one
// in use, so the choice can always show it.
template <typename Mode, typename Supported>
QList<Mode> offeredModes(const ModeNames<Mode> &names, Mode current, Supported supported)
{
    QList<Mode> modes;
    // Walking the table keeps its order. Example: supported Auto and Manual, current Night, gives
    // Auto, Manual, Night, so index 2 is Night.
    for (const auto &[mode, name] : names) {
        if (mode == current || supported(mode))
            modes.append(mode);
    }
    return modes;
}

// A choice only where there is something to choose: every backend reports
// its automatic mode as supported, even with no device behind it.
template <typename Mode, typename Supported>
void appendModeChoice(QList<CameraControl> &controls, const QString &id, const QString &label,
                      const ModeNames<Mode> &names, Mode current, Supported supported)
{
    const QList<Mode> modes = offeredModes(names, current, supported);
    // Example: a camera offering only its automatic mode, which is also the one in use, gets no
    // control at all.
    if (modes.size() < 2)
        return;
    CameraControl control;
    control.id = id;
    control.label = label;
    // Names go in the table's order, the same order as modes, so choice i names modes.at(i).
    for (const auto &[mode, name] : names) {
        if (modes.contains(mode))
            control.choices.append(QString::fromUtf16(name));
    }
    control.maximum = int(modes.size()) - 1;
    // The current mode is always in modes because offeredModes adds it even when unsupported, so
    // this index is never -1.
    control.value = int(modes.indexOf(current));
    controls.append(control);
}

template <typename Mode, typename Supported, typename Apply, typename Current>
bool applyModeChoice(const ModeNames<Mode> &names, Mode current, Supported supported, int value, Apply apply,
                     Current now)
{
    const QList<Mode> modes = offeredModes(names, current, supported);
    // The index is checked against the list rebuilt from the camera's state at this moment, not
    // the one the caller was shown.
    if (modes.size() < 2 || value < 0 || value >= modes.size())
        return false;
    apply(modes.at(value));
    // The backends keep the old mode when the device refuses the new one.
    return now() == modes.at(value);
}

CameraControl rangeControl(const QString &id, const QString &label, int minimum, int maximum, int value)
{
    CameraControl control;
    control.id = id;
    control.label = label;
    control.minimum = minimum;
    control.maximum = maximum;
    // A device reading outside the assumed range is still shown within the control's bounds.
    control.value = qBound(minimum, value, maximum);
    return control;
}

bool hasZoom(const QCamera &camera)
{
    // A camera reporting 1 to 1 has nothing to zoom, so no control.
    return camera.maximumZoomFactor() > 1 && camera.maximumZoomFactor() > camera.minimumZoomFactor();
}

bool hasColorTemperature(const QCamera &camera)
{
    // setQtCameraControl uses the same test, so a listed temperature control can also be set.
    return camera.supportedFeatures().testFlag(QCamera::Feature::ColorTemperature) &&
           camera.isWhiteBalanceModeSupported(QCamera::WhiteBalanceManual);
}

} // namespace

// Controls come in a fixed order: focus, exposure mode, compensation, white balance, temperature,
// zoom, each left out when the camera cannot use it.
QList<CameraControl> qtCameraControls(const QCamera &camera)
{
    QList<CameraControl> controls;
    appendModeChoice(controls, u"focusMode"_s, u"Focus"_s, kFocusModes, camera.focusMode(),
                     [&](QCamera::FocusMode mode) { return camera.isFocusModeSupported(mode); });
    appendModeChoice(controls, u"exposureMode"_s, u"Exposure"_s, kExposureModes, camera.exposureMode(),
                     [&](QCamera::ExposureMode mode) { return camera.isExposureModeSupported(mode); });
    if (camera.supportedFeatures().testFlag(QCamera::Feature::ExposureCompensation)) {
        // Rounded to the nearest tenth: 0.67 EV reads as 7.
        controls.append(rangeControl(u"exposureCompensation"_s, u"Exposure compensation (1/10 EV)"_s,
                                     kMinCompensationTenths, kMaxCompensationTenths,
                                     int(std::lround(camera.exposureCompensation() * 10))));
    }
    appendModeChoice(
        controls, u"whiteBalanceMode"_s, u"White balance"_s, kWhiteBalanceModes, camera.whiteBalanceMode(),
        [&](QCamera::WhiteBalanceMode mode) { return camera.isWhiteBalanceModeSupported(mode); });
    if (hasColorTemperature(camera)) {
        // Outside manual white balance the temperature read back means nothing.
        const int kelvin =
            camera.whiteBalanceMode() == QCamera::WhiteBalanceManual ? camera.colorTemperature() : 0;
        controls.append(rangeControl(u"colorTemperature"_s, u"Colour temperature (K)"_s, kMinColorTemperature,
                                     kMaxColorTemperature, kelvin > 0 ? kelvin : kDaylightTemperature));
    }
    if (hasZoom(camera)) {
        // Example: factors 1.0 to 4.0 at 2.5 give a range of 100 to 400 with value 250.
        controls.append(rangeControl(
            u"zoom"_s, u"Zoom (x100)"_s, int(std::lround(camera.minimumZoomFactor() * 100)),
            int(std::lround(camera.maximumZoomFactor() * 100)), int(std::lround(camera.zoomFactor() * 100))));
    }
    return controls;
}

bool setQtCameraControl(QCamera &camera, const QString &id, int value)
{
    if (id == u"focusMode") {
        // True only when the mode read back afterwards is the one asked for.
        return applyModeChoice(
            kFocusModes, camera.focusMode(),
            [&](QCamera::FocusMode mode) { return camera.isFocusModeSupported(mode); }, value,
            [&](QCamera::FocusMode mode) { camera.setFocusMode(mode); }, [&] { return camera.focusMode(); });
    }
    if (id == u"exposureMode") {
        return applyModeChoice(
            kExposureModes, camera.exposureMode(),
            [&](QCamera::ExposureMode mode) { return camera.isExposureModeSupported(mode); }, value,
            [&](QCamera::ExposureMode mode) { camera.setExposureMode(mode); },
            [&] { return camera.exposureMode(); });
    }
    if (id == u"whiteBalanceMode") {
        return applyModeChoice(
            kWhiteBalanceModes, camera.whiteBalanceMode(),
            [&](QCamera::WhiteBalanceMode mode) { return camera.isWhiteBalanceModeSupported(mode); }, value,
            [&](QCamera::WhiteBalanceMode mode) { camera.setWhiteBalanceMode(mode); },
            [&] { return camera.whiteBalanceMode(); });
    }
    if (id == u"exposureCompensation") {
        if (!camera.supportedFeatures().testFlag(QCamera::Feature::ExposureCompensation) ||
            value < kMinCompensationTenths || value > kMaxCompensationTenths)
            return false;
        // Returns true without reading back; the backend may clamp the value to the device's own
        // range.
        camera.setExposureCompensation(float(value) / 10);
        return true;
    }
    if (id == u"colorTemperature") {
        if (!hasColorTemperature(camera) || value < kMinColorTemperature || value > kMaxColorTemperature)
            return false;
        // This also switches the white balance to manual.
        camera.setColorTemperature(value);
        return true;
    }
    if (id == u"zoom") {
        // Rounded the same way as the listed bounds, so the reported minimum and maximum are
        // themselves accepted.
        if (!hasZoom(camera) || value < std::lround(camera.minimumZoomFactor() * 100) ||
            value > std::lround(camera.maximumZoomFactor() * 100))
            return false;
        // Example: 250 sets a factor of 2.5.
        camera.setZoomFactor(float(value) / 100);
        return true;
    }
    // Any id not handled above, including an empty one, changes nothing.
    return false;
}
