/*
 * Builds a dialog with one row of widgets per control the camera reports, then keeps every row in
 * step with the camera. The constructor reads the controls once to make the widgets, records each
 * set in a Row keyed by the control's id, and then calls showCameraValues to fill in ranges and
 * values. Each widget's change signal goes through change(), which writes to the camera and
 * re-reads every control. Rows are made only in the constructor, so a control the camera starts
 * offering later gets no row.
 */
#include "camerasettingsdialog.h"

#include "core/pictures/camerasource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

CameraSettingsDialog::CameraSettingsDialog(CameraSource &camera, QWidget *parent)
    : QDialog(parent), m_camera(camera)
{
    setWindowTitle(QString::fromUtf16(kTitle));
    auto *layout = new QVBoxLayout(this);

    // With no controls the label is added, but the empty form and the Close button are still
    // built; m_rows stays empty, so showCameraValues does nothing.
    const QList<CameraControl> controls = m_camera.controls();
    if (controls.isEmpty()) {
        auto *none = new QLabel(QString::fromUtf16(kNoSettingsText), this);
        none->setObjectName(u"noSettingsLabel"_s);
        none->setTextFormat(Qt::PlainText);
        none->setWordWrap(true);
        layout->addWidget(none);
    }

    auto *form = new QFormLayout;
    for (const CameraControl &control : controls) {
        // A label is shown as written, never read as markup.
        auto *label = new QLabel(control.label, this);
        label->setObjectName(control.id + u"Label"_s);
        label->setTextFormat(Qt::PlainText);
        // The Row keeps the id so that showCameraValues can match it against a fresh controls()
        // list by id rather than by position.
        Row row{control.id};
        // Each lambda captures its own copy of the id rather than a reference into controls, which
        // is a local list gone once the constructor returns.
        const QString id = control.id;
        if (control.isChoice()) {
            row.choice = new QComboBox(this);
            row.choice->setObjectName(id + u"Combo"_s);
            row.choice->addItems(control.choices);
            // The combo's index is the value sent to the camera, and showCameraValues sets the
            // index straight from the control's value.
            connect(row.choice, &QComboBox::currentIndexChanged, this,
                    [this, id](int index) { change(id, index); });
            form->addRow(label, row.choice);
        } else {
            row.slider = new QSlider(Qt::Horizontal, this);
            row.slider->setObjectName(id + u"Slider"_s);
            row.number = new QSpinBox(this);
            row.number->setObjectName(id + u"SpinBox"_s);
            // Typing 250 should not send 2 and 25 on the way.
            row.number->setKeyboardTracking(false);
            // Slider and spin box each send their own changes; the other one follows only because
            // change() re-reads the camera and sets both.
            connect(row.slider, &QSlider::valueChanged, this, [this, id](int value) { change(id, value); });
            connect(row.number, &QSpinBox::valueChanged, this, [this, id](int value) { change(id, value); });
            auto *pair = new QHBoxLayout;
            pair->addWidget(row.slider, 1);
            pair->addWidget(row.number);
            form->addRow(label, pair);
        }
        // The buddy lets the label hand focus to the list, or for a range to the slider.
        label->setBuddy(row.choice ? static_cast<QWidget *>(row.choice) : row.slider);
        m_rows.append(row);
    }
    layout->addLayout(form);
    showCameraValues();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(u"closeButton"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CameraSettingsDialog::change(const QString &id, int value)
{
    // Whether taken or refused, the camera's own values are what to show.
    m_camera.setControl(id, value);
    showCameraValues();
}

void CameraSettingsDialog::showCameraValues()
{
    const QList<CameraControl> controls = m_camera.controls();
    // Each row is looked up by id with a linear search over the fresh list.
    for (const Row &row : std::as_const(m_rows)) {
        const auto found = std::find_if(controls.begin(), controls.end(),
                                        [&](const CameraControl &control) { return control.id == row.id; });
        const bool present = found != controls.end();
        // A setting the camera no longer offers (it stopped, say) stays in
        // view but can no longer be changed.
        for (QWidget *widget : {static_cast<QWidget *>(row.choice), static_cast<QWidget *>(row.slider),
                                static_cast<QWidget *>(row.number)}) {
            if (widget)
                widget->setEnabled(present);
        }
        if (!present)
            continue;
        if (row.choice) {
            // Signals are blocked while values are set, otherwise each set would call change(),
            // write the value back to the camera and re-enter this method.
            const QSignalBlocker blocker(row.choice);
            row.choice->setCurrentIndex(found->value);
        } else {
            const QSignalBlocker sliderBlocker(row.slider);
            const QSignalBlocker numberBlocker(row.number);
            // The range is set before the value: with an old range of 0 to 100 and a new one of 0
            // to 255, setting 200 first would clamp it to 100.
            row.slider->setRange(found->minimum, found->maximum);
            row.number->setRange(found->minimum, found->maximum);
            row.slider->setValue(found->value);
            row.number->setValue(found->value);
        }
    }
}
