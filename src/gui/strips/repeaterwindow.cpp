/*
 * Builds the fixed-size repeater window of one strip and keeps it showing what the RepeaterState
 * holds: texts, shapes, touch lights, weapon, speaker and volume. The constructor lays out every
 * control from the kTexts and kShapes tables, whose order follows RepeaterLabel and RepeaterShape,
 * and draws once. Each changed signal only marks the window stale and starts a single-shot timer,
 * so refresh runs at most once per frame and only while the window is shown; refresh compares with
 * what it last drew to touch as few widgets as possible. An event filter swallows key releases and
 * forces a full redraw on expose, and closing only hides the window.
 */
#include "repeaterwindow.h"

#include "core/strips/repeatercolours.h"
#include "core/app/appcontext.h"
#include "core/app/builtinpictures.h"
#include "core/sound/soundbank.h"
#include "gui/app/screen.h"
#include "gui/strips/fittedtext.h"
#include "gui/strips/repeaterparts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The client area in twips, converted with the screen metrics in the constructor.
constexpr int kClientWidth = 4665;
constexpr int kClientHeight = 3750;
// The volume slider's range is 0 to this, and a page step moves it one level.
constexpr int kMaxVolumeLevel = 10;
// A shown window draws at most this often, however fast its strip sends.
constexpr int kFrameMs = 16;

// Which widget parents a text or shape: the window itself or one of two group boxes; a layout's
// position is relative to that parent.
enum class Frame
{
    Window,
    Format,
    TeamRound,
};

// textFont turns each face into a family name plus a style hint, which guides Qt's choice of a
// substitute when the family is not installed.
enum class Face
{
    Arial,
    CourierNew,
    TimesNewRoman,
};

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignTop;

// Design place and look of a text; positions in twips within its frame.
struct TextLayout
{
    const char16_t *name;
    Frame frame;
    int left, top, width, height;
    Face face;
    // The design size; a fitted text may be shown smaller.
    double points;
    Qt::Alignment alignment;
    bool opaque; // black behind the text, otherwise what lies beneath shows
    bool italic = false;
    bool fitted = false; // of any length, or wider in some fonts: shrinks or wraps to show whole
};

// In RepeaterLabel order. Later entries lie over earlier ones.
constexpr std::array<TextLayout, kRepeaterLabelCount> kTexts = {{
    {u"lblLeftName", Frame::Window, 360, 210, 1920, 375, Face::Arial, 15.75, kCentre, false, false, true},
    {u"lblRightName", Frame::Window, 2415, 210, 1920, 375, Face::Arial, 15.75, kCentre, false, false, true},
    // Between the SBC bars, which lie over it: the text is as wide as the
    // window at the design size, and is shown smaller rather than lose a
    // letter under each bar.
    {u"lblScoringDisarmed", Frame::Window, 225, 210, 4260, 540, Face::CourierNew, 24, kCentre, false, false,
     true},
    {u"lblLeft_Country", Frame::Window, 360, 630, 2025, 240, Face::Arial, 12, kCentre, false, false, true},
    {u"lblRight_Country", Frame::Window, 2415, 630, 2025, 240, Face::Arial, 12, kCentre, false, false, true},
    {u"txtRestBreak", Frame::Window, 1560, 960, 1575, 285, Face::CourierNew, 12, kCentre, true},
    {u"lblLeftClubName", Frame::Window, 105, 1170, 1395, 525, Face::Arial, 6.75, kCentre, true, false, true},
    {u"lblRightClubName", Frame::Window, 3150, 1170, 1395, 525, Face::Arial, 6.75, kCentre, true, false,
     true},
    {u"lblMins", Frame::Window, 1710, 1260, 360, 645, Face::CourierNew, 27.75, kRight, true},
    {u"lblColon", Frame::Window, 2100, 1245, 150, 495, Face::CourierNew, 27.75, kCentre, true},
    {u"lblSecs", Frame::Window, 2250, 1260, 720, 540, Face::CourierNew, 27.75, kLeft, true},
    {u"lblRestMins", Frame::Window, 1710, 1260, 360, 645, Face::CourierNew, 27.75, kRight, true},
    {u"lblRestColon", Frame::Window, 2100, 1245, 150, 495, Face::CourierNew, 27.75, kCentre, true},
    {u"lblRestSecs", Frame::Window, 2250, 1260, 720, 540, Face::CourierNew, 27.75, kLeft, true},
    {u"lblPriority_Left", Frame::Window, 210, 1515, 1230, 330, Face::TimesNewRoman, 12, kCentre, true, true},
    {u"lblPriority_Right", Frame::Window, 3255, 1515, 1230, 330, Face::TimesNewRoman, 12, kCentre, true,
     true},
    {u"lblScore_Left", Frame::Window, 105, 1965, 1005, 675, Face::CourierNew, 36, kCentre, true},
    {u"lblScore_Right", Frame::Window, 3615, 1965, 945, 780, Face::CourierNew, 36, kCentre, true},
    {u"lblMatchLeft", Frame::Window, 210, 1950, 210, 345, Face::CourierNew, 14.25, kCentre, true},
    {u"lblMatchRight", Frame::Window, 4260, 1950, 255, 345, Face::CourierNew, 14.25, kCentre, true},
    {u"lblP1", Frame::Format, 120, 480, 375, 435, Face::CourierNew, 18, kCentre, false},
    {u"lblP2", Frame::Format, 660, 480, 375, 435, Face::CourierNew, 18, kCentre, false},
    {u"lblP3", Frame::Format, 1200, 480, 375, 435, Face::CourierNew, 18, kCentre, false},
    {u"lblFormat", Frame::Format, 120, 180, 1575, 255, Face::Arial, 8.25, kLeft, true, false, true},
    {u"lblTeamFormat", Frame::TeamRound, 105, 315, 1485, 330, Face::Arial, 12, kLeft, true, false, true},
    {u"Label5", Frame::TeamRound, 105, 630, 960, 330, Face::Arial, 14.25, kLeft, false},
    {u"lblTeamRound", Frame::TeamRound, 1155, 630, 435, 330, Face::Arial, 14.25, kCentre, false},
    {u"Label4", Frame::Window, 105, 2940, 1275, 330, Face::Arial, 14.25, kCentre, true},
    {u"lblStrip", Frame::Window, 105, 3255, 1275, 330, Face::Arial, 14.25, kCentre, true, false, true},
}};

// A shape's kind, pen width and place in twips within its frame.
struct ShapeLayout
{
    const char16_t *name;
    Frame frame;
    RepeaterShapeWidget::Kind kind;
    int borderWidth; // pixels
    int left, top, width, height;
};

using Kind = RepeaterShapeWidget::Kind;

// In RepeaterShape order.
constexpr std::array<ShapeLayout, kRepeaterShapeCount> kShapes = {{
    {u"shpLeftSBC", Frame::Window, Kind::Rectangle, 1, 60, 60, 165, 915},
    {u"shpRightSBC", Frame::Window, Kind::Rectangle, 1, 4485, 60, 165, 915},
    {u"shpLeft_Blocking", Frame::Window, Kind::Rectangle, 1, 60, 1050, 2250, 90},
    {u"shpRight_Blocking", Frame::Window, Kind::Rectangle, 1, 2370, 1050, 2250, 90},
    {u"shpNonCombat", Frame::Window, Kind::RoundedRectangle, 4, 1650, 1260, 1380, 615},
    {u"shpCard_Left", Frame::Window, Kind::Rectangle, 6, 120, 1890, 990, 825},
    {u"shpCard_Right", Frame::Window, Kind::Rectangle, 6, 3600, 1890, 990, 825},
    {u"shpP1Dot", Frame::Format, Kind::Circle, 3, 120, 480, 375, 375},
    {u"shpP2Dot", Frame::Format, Kind::Circle, 3, 660, 480, 375, 375},
    {u"shpP3Dot", Frame::Format, Kind::Circle, 3, 1200, 480, 375, 375},
}};

// Every text is bold; italic comes from the table, where only the two priority labels ask for it.
QFont textFont(Face face, double points, bool italic)
{
    QFont font;
    switch (face) {
    case Face::Arial:
        font.setFamily(u"Arial"_s);
        font.setStyleHint(QFont::SansSerif);
        break;
    case Face::CourierNew:
        font.setFamily(u"Courier New"_s);
        font.setStyleHint(QFont::TypeWriter);
        break;
    case Face::TimesNewRoman:
        font.setFamily(u"Times New Roman"_s);
        font.setStyleHint(QFont::Serif);
        break;
    }
    font.setPointSizeF(points);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // An unchanged colour skips setPalette, which would otherwise mark the widget changed on every
    // refresh.
    if (widget->palette().color(role) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The weapon pictures are the same in every window; drawn once.
const std::array<QImage, 3> &weaponPictures()
{
    // A function-local static, built on first use and shared by every repeater window.
    static const std::array<QImage, 3> pictures = {builtinpictures::foil(), builtinpictures::epee(),
                                                   builtinpictures::saber()};
    return pictures;
}

} // namespace

RepeaterWindow::RepeaterWindow(RepeaterState &state, const AppContext &context, SoundBank &bank,
                               std::function<void()> showSoundConfiguration, QWidget *parent)
    : QWidget(parent, Qt::Window), m_state(state), m_context(context), m_bank(bank),
      m_showSoundConfiguration(std::move(showSoundConfiguration))
{
    // image() dereferences the pictures pointer unchecked, so the context must supply it.
    Q_ASSERT(m_context.pictures);
    setFixedSize(m_context.metrics.toPixelsX(kClientWidth), m_context.metrics.toPixelsY(kClientHeight));
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, Qt::black);

    // The controls must exist before the filter loop below, which reaches only the children
    // present at this point.
    buildControls();

    // Key releases go nowhere, whichever control has the focus.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Single-shot: stateChanged starts it only when it is not running, so draws are at least 16 ms
    // apart.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kFrameMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &RepeaterWindow::refresh);
    connect(&m_state, &RepeaterState::changed, this, &RepeaterWindow::stateChanged);
    // The first draw, with nothing drawn before, sets every text from the current state.
    refresh();
}

void RepeaterWindow::buildControls()
{
    const ScreenMetrics &metrics = m_context.metrics;

    // The two touch lights sit side by side at the top, each 2055 by 915 twips.
    m_imgTouchLeft = new StretchedPicture(this);
    m_imgTouchLeft->setObjectName(u"imgTouchLeft"_s);
    placeInTwips(m_imgTouchLeft, metrics, 270, 60, 2055, 915);
    m_imgTouchRight = new StretchedPicture(this);
    m_imgTouchRight->setObjectName(u"imgTouchRight"_s);
    placeInTwips(m_imgTouchRight, metrics, 2370, 60, 2055, 915);

    // Frames paint their own background and show their title in light grey.
    auto makeFrame = [&](const QString &name, const QString &title, int left, int top, int width,
                         int height) {
        auto *frame = new QGroupBox(title, this);
        frame->setObjectName(name);
        frame->setAutoFillBackground(true);
        setColour(frame, QPalette::WindowText, repeatercolours::kLightGrey);
        placeInTwips(frame, metrics, left, top, width, height);
        return frame;
    };
    // The format and team-round frames share one place; refresh shows whichever the state marks
    // visible.
    m_frmFormat = makeFrame(u"frmFormat"_s, u"Periods"_s, 1470, 2730, 1755, 990);
    m_frmTeamRound = makeFrame(u"frmTeamRound"_s, u"Team Format"_s, 1470, 2730, 1755, 990);
    m_frmSounds = makeFrame(u"frmSounds"_s, QString(), 3360, 2730, 1215, 1005);

    // Window, and any value not listed, gives the window itself as parent.
    auto frameWidget = [this](Frame frame) -> QWidget * {
        switch (frame) {
        case Frame::Format:
            return m_frmFormat;
        case Frame::TeamRound:
            return m_frmTeamRound;
        case Frame::Window:
            break;
        }
        return this;
    };

    for (int i = 0; i < kRepeaterLabelCount; ++i) {
        const TextLayout &layout = kTexts[std::size_t(i)];
        QWidget *parent = frameWidget(layout.frame);
        QWidget *widget = nullptr;
        // The rest-break text alone is a read-only line edit rather than a label, and it never
        // takes the focus.
        if (static_cast<RepeaterLabel>(i) == RepeaterLabel::RestBreak) {
            auto *box = new QLineEdit(parent);
            box->setReadOnly(true);
            box->setFocusPolicy(Qt::NoFocus);
            box->setAlignment(layout.alignment);
            setColour(box, QPalette::Base, Qt::black);
            widget = box;
        } else {
            auto *label = new QLabel(parent);
            label->setAlignment(layout.alignment);
            // Opaque texts paint their background; the others let the shapes and pictures beneath
            // show through.
            label->setAutoFillBackground(layout.opaque);
            widget = label;
        }
        widget->setObjectName(QString::fromUtf16(layout.name));
        widget->setFont(textFont(layout.face, layout.points, layout.italic));
        placeInTwips(widget, metrics, layout.left, layout.top, layout.width, layout.height);
        // m_labels is indexed by RepeaterLabel, so kTexts must follow that enum's order.
        m_labels[std::size_t(i)] = widget;
    }
    m_labels[std::size_t(RepeaterLabel::ScoreLeft)]->setToolTip(u"Left Score"_s);
    m_labels[std::size_t(RepeaterLabel::ScoreRight)]->setToolTip(u"Right Score"_s);

    // The shapes lie over the texts, so a card marker frames its score; the
    // period dots lie under their numbers.
    for (int i = 0; i < kRepeaterShapeCount; ++i) {
        const ShapeLayout &layout = kShapes[std::size_t(i)];
        auto *shape = new RepeaterShapeWidget(layout.kind, layout.borderWidth, frameWidget(layout.frame));
        shape->setObjectName(QString::fromUtf16(layout.name));
        placeInTwips(shape, metrics, layout.left, layout.top, layout.width, layout.height);
        // A shape in a frame goes to the bottom of that frame, under its texts; a window shape
        // stays above the texts created before it.
        if (layout.frame != Frame::Window)
            shape->lower();
        m_shapes[std::size_t(i)] = shape;
    }

    // Buttons, frames and the text box are windows of their own and lie over
    // everything drawn; the weapon button covers the "nothing" button.
    auto *cmdNothing = new QPushButton(u"nothing"_s, this);
    cmdNothing->setObjectName(u"cmdNothing"_s);
    placeInTwips(cmdNothing, metrics, 1950, 2070, 735, 345);

    m_cmdWeaponSelect = new QPushButton(this);
    m_cmdWeaponSelect->setObjectName(u"cmdWeapon_Select"_s);
    setColour(m_cmdWeaponSelect, QPalette::Button, Qt::black);
    // Created after cmdNothing, it is stacked above it, and its larger rectangle covers it.
    placeInTwips(m_cmdWeaponSelect, metrics, 1260, 1995, 2175, 660);

    // Raised last among the window's children so no text or shape lies over the frames or the
    // rest-break box.
    m_frmFormat->raise();
    m_frmTeamRound->raise();
    m_frmSounds->raise();
    m_labels[std::size_t(RepeaterLabel::RestBreak)]->raise();

    m_imgSpeaker = new StretchedPicture(m_frmSounds);
    m_imgSpeaker->setObjectName(u"imgSpeaker"_s);
    placeInTwips(m_imgSpeaker, metrics, 210, 180, 345, 375);

    auto *cmdSoundConfig = new QPushButton(m_frmSounds);
    cmdSoundConfig->setObjectName(u"cmdSound_Config"_s);
    cmdSoundConfig->setToolTip(u"Sound Configuration"_s);
    placeInTwips(cmdSoundConfig, metrics, 735, 180, 375, 405);
    cmdSoundConfig->setIcon(QIcon(QPixmap::fromImage(builtinpictures::soundConfigButton())));
    // The 48 x 48 picture is larger than the button; it is shown whole.
    cmdSoundConfig->setIconSize(cmdSoundConfig->size() - QSize(4, 4));
    connect(cmdSoundConfig, &QPushButton::clicked, this, [this] {
        // An empty callback leaves the button doing nothing.
        if (m_showSoundConfiguration)
            m_showSoundConfiguration();
    });

    m_sldSoundVolume = new QSlider(Qt::Horizontal, m_frmSounds);
    m_sldSoundVolume->setObjectName(u"sldSound_Volume"_s);
    m_sldSoundVolume->setToolTip(u"Sound Volume"_s);
    m_sldSoundVolume->setRange(0, kMaxVolumeLevel);
    m_sldSoundVolume->setPageStep(1);
    m_sldSoundVolume->setTickPosition(QSlider::TicksBelow);
    placeInTwips(m_sldSoundVolume, metrics, 56, 630, 1110, 285);
    // Only user moves reach the state: refresh blocks this signal when it sets the slider from the
    // state.
    connect(m_sldSoundVolume, &QSlider::valueChanged, this,
            [this](int level) { m_state.setSoundVolume(m_bank, level); });
}

void RepeaterWindow::stateChanged()
{
    // A strip may send hundreds of messages a second; the window draws the
    // state as it stands at most once a frame, and a hidden one not at all
    // until it is shown.
    m_stale = true;
    // A hidden window only records that it is stale; showEvent draws it.
    if (isVisible() && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void RepeaterWindow::refresh()
{
    // Stopping the timer lets a direct call, as from the constructor or showEvent, cancel a
    // pending draw of the same state.
    m_refreshTimer.stop();
    m_stale = false;
    const RepeaterControls &controls = m_state.controls();
    // A text without a valid colour uses the application's default text colour.
    const QColor defaultText = QGuiApplication::palette().color(QPalette::WindowText);

    for (int i = 0; i < kRepeaterLabelCount; ++i) {
        const RepeaterText &text = controls.labels[std::size_t(i)];
        // Most messages change a text or two; the others stay as drawn.
        if (m_drawnLabels && (*m_drawnLabels)[std::size_t(i)] == text)
            continue;
        QWidget *widget = m_labels[std::size_t(i)];
        const QColor colour = text.color.isValid() ? text.color : defaultText;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const TextLayout &layout = kTexts[std::size_t(i)];
            // An unfitted label takes the text directly; a fitted one is refitted only when its
            // text differs, since fitting measures the text at many sizes.
            if (!layout.fitted)
                label->setText(text.text);
            else if (label->text() != text.text)
                setFittedText(label, textFont(layout.face, layout.points, layout.italic), text.text);
            setColour(label, QPalette::WindowText, colour);
        } else if (auto *box = qobject_cast<QLineEdit *>(widget)) {
            if (box->text() != text.text)
                box->setText(text.text);
            setColour(box, QPalette::Text, colour);
        }
        widget->setVisible(text.visible);
    }

    // Stored only after every label is drawn, so the next refresh compares with exactly what is
    // shown.
    m_drawnLabels = controls.labels;

    for (int i = 0; i < kRepeaterShapeCount; ++i) {
        const RepeaterFill &shape = controls.shapes[std::size_t(i)];
        // setColors repaints a shape only when a colour differs.
        m_shapes[std::size_t(i)]->setColors(shape.border, shape.fill);
    }

    m_frmFormat->setVisible(controls.formatFrameVisible);
    m_frmTeamRound->setVisible(controls.teamRoundFrameVisible);

    showPicture(m_imgTouchLeft, controls.leftLight, m_shownLeftLight);
    showPicture(m_imgTouchRight, controls.rightLight, m_shownRightLight);
    showPicture(m_imgSpeaker, controls.speaker, m_shownSpeaker);
    // The weapon icon is replaced, and sized to its picture, only when the weapon changes.
    if (m_shownWeapon != controls.weapon) {
        m_shownWeapon = controls.weapon;
        const QImage picture = image(controls.weapon);
        m_cmdWeaponSelect->setIcon(QIcon(QPixmap::fromImage(picture)));
        m_cmdWeaponSelect->setIconSize(picture.size());
    }

    // Compared first so an unchanged level leaves the slider alone.
    if (m_sldSoundVolume->value() != controls.soundVolume) {
        // Moving the slider to the state's level is not the user changing the volume.
        const QSignalBlocker blocker(m_sldSoundVolume);
        m_sldSoundVolume->setValue(controls.soundVolume);
    }

    // The title follows the strip text: a strip text of "4" gives "Strip 4".
    const QString title = u"Strip "_s + controls[RepeaterLabel::Strip].text;
    if (windowTitle() != title)
        setWindowTitle(title);
}

void RepeaterWindow::showPicture(StretchedPicture *target, RepeaterPicture which,
                                 std::optional<RepeaterPicture> &shown)
{
    // shown starts empty, so the first call always sets a picture; the same picture again is
    // skipped.
    if (shown == which)
        return;
    shown = which;
    target->setImage(image(which));
}

QImage RepeaterWindow::image(RepeaterPicture which) const
{
    using Picture = PictureResources::Picture;
    const PictureResources &pictures = *m_context.pictures;
    // The setting picks plain or mirrored touch pictures; off-target, speaker and weapon pictures
    // have one form.
    const bool normal = m_context.useNormalLightPictures;
    switch (which) {
    case RepeaterPicture::TouchLeft:
        return pictures.picture(normal ? Picture::TouchLeft : Picture::TouchLeftMirrored);
    case RepeaterPicture::TouchRight:
        return pictures.picture(normal ? Picture::TouchRight : Picture::TouchRightMirrored);
    case RepeaterPicture::NoTouchLeft:
        return pictures.picture(normal ? Picture::NoTouchLeft : Picture::NoTouchLeftMirrored);
    case RepeaterPicture::NoTouchRight:
        return pictures.picture(normal ? Picture::NoTouchRight : Picture::NoTouchRightMirrored);
    case RepeaterPicture::OffTarget:
        return pictures.picture(Picture::OffTarget);
    case RepeaterPicture::Speaker:
        return pictures.picture(Picture::Speaker);
    case RepeaterPicture::MutedSpeaker:
        return pictures.picture(Picture::MutedSpeaker);
    case RepeaterPicture::Foil:
        return weaponPictures()[0];
    case RepeaterPicture::Epee:
        return weaponPictures()[1];
    case RepeaterPicture::Saber:
        return weaponPictures()[2];
    }
    // Reached only for a value outside the enum; the null image makes StretchedPicture paint
    // nothing.
    return {};
}

void RepeaterWindow::showEvent(QShowEvent *event)
{
    // Shown with what the strip sent while it was hidden, before it first paints.
    if (m_stale)
        refresh();
    // The native window may not exist before the window is first shown, so the expose filter is
    // installed here, once.
    if (QWindow *window = windowHandle(); window && !m_watchingExposure) {
        window->installEventFilter(this);
        m_watchingExposure = true;
    }
    QWidget::showEvent(event);
}

void RepeaterWindow::redrawAll()
{
    // Updating the window alone would leave its opaque controls as they were.
    update();
    // findChildren searches recursively, so the controls inside the frames are repainted as well.
    for (QWidget *control : findChildren<QWidget *>())
        control->update();
}

void RepeaterWindow::hideEvent(QHideEvent *event)
{
    // A draw still pending at hiding is dropped and marked stale, so showEvent draws it.
    if (m_refreshTimer.isActive()) {
        m_refreshTimer.stop();
        m_stale = true;
    }
    QWidget::hideEvent(event);
}

void RepeaterWindow::closeEvent(QCloseEvent *event)
{
    // The owner decides when a window really goes; the frame's close only hides it.
    event->ignore();
    hide();
}

bool RepeaterWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Whenever the display reports the window exposed, every control draws
    // itself anew rather than the window handing over what it drew before.
    // Under an X server without a window manager nothing else redraws a
    // window once it is mapped: a new window whose first drawing did not reach
    // the screen stayed black until it was moved.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        redrawAll();
    // Returning true swallows key releases for the window and every child given the filter in the
    // constructor.
    if (event->type() == QEvent::KeyRelease)
        return true;
    return QWidget::eventFilter(watched, event);
}
