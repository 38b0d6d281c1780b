#pragma once

#include <QDialog>

class CameraSource;
class QComboBox;
class QSlider;
class QSpinBox;

// The running camera's settings, one row each: a list for a choice, a
// slider with a number box for a range. A change goes to the camera at once;
// after each, every row shows what the camera then reports, so a refused
// change springs back and a setting that moved another shows it. The camera
// must outlive the dialog.
class CameraSettingsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraSettingsDialog)

public:
    static constexpr auto kTitle = u"Camera settings";
    static constexpr auto kNoSettingsText = u"This camera offers no settings that can be changed here.";

    explicit CameraSettingsDialog(CameraSource &camera, QWidget *parent = nullptr);

private:
    // The widgets of one control, found again by its id; a choice has only
    // the list, a range only the slider and number box.
    struct Row
    {
        QString id;
        QComboBox *choice = nullptr;
        QSlider *slider = nullptr;
        QSpinBox *number = nullptr;
    };

    void change(const QString &id, int value);
    void showCameraValues();

    CameraSource &m_camera;
    QList<Row> m_rows;
};
