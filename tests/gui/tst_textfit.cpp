// Every text of the windows built so far must show whole in its control with
// the design fonts: labels, buttons, check and option boxes, frame titles.
// The windows are laid out in twips for Arial, Courier New and Times New
// Roman; on Linux fontconfig stands metric-compatible faces in for them, and
// any other face (DejaVu, say) is wider and cuts texts off.
#include "core/app/appcontext.h"
#include "core/database/database.h"
#include "core/database/databasereader.h"
#include "core/database/importer.h"
#include "core/pictures/graphicsplaces.h"
#include "core/sound/soundbank.h"
#include "core/sound/soundengine.h"
#include "core/strips/doublestripreceiver.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/stripmonitor.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/database/loadscreen.h"
#include "gui/pictures/capturecontrolwindow.h"
#include "gui/pictures/fittedcombobox.h"
#include "gui/pictures/graphicslocationswindow.h"
#include "gui/sound/soundconfigwindow.h"
#include "gui/strips/repeaterwindow.h"
#include "gui/strips/stripgridview.h"
#include "platform/epollstripsockets.h"
#include "support/fakesounddevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Less than this is lost in the rounding of glyph positions.
constexpr qreal kSlack = 0.5;

// Builds the path from the widget up to its window, innermost last, naming each level by its
// object name or, when that is empty, by its class name. The walk stops at the first widget that
// is a window, so an enclosing window never enters the path.
QString controlName(const QWidget *widget)
{
    QStringList path;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString name =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        path.prepend(name);
        if (w->isWindow())
            break;
    }
    // Outermost first, for example "Form > QGroupBox > QPushButton" for an unnamed button in an
    // unnamed group box of a window named Form.
    return path.join(u" > "_s);
}

QString describe(const QRectF &r)
{
    // One decimal per value, so the half-pixel differences that kSlack tolerates still show in
    // failure messages.
    return u"%1,%2 %3x%4"_s.arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

// Where a one-line text falls when drawn into room with the given alignment,
// the way the style draws item texts: the line box is aligned, the glyphs
// lie on its baseline. Gives the text's box (its advance wide) and its ink.
struct Placed
{
    // Left edge where the text starts and as wide as its advance, but with the ink's top and
    // height, so only the horizontal extent differs from the ink.
    QRectF box;
    // The glyphs' tight bounding rectangle, placed on the baseline.
    QRectF ink;
};

Placed place(const QFont &font, const QString &text, const QRectF &room, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    // A text with line breaks gets the same rectangle for box and ink, so misfit tests one
    // rectangle. Only AlignHCenter and AlignVCenter move it; any other alignment leaves it at the
    // room's top left.
    if (text.contains(u'\n')) {
        // Lines of their own, centred one below the other as a button draws them.
        const QStringList lines = text.split(u'\n');
        qreal widest = 0;
        for (const QString &line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // Height is lines times line spacing: two lines with a line spacing of 15 need 30.
        const QSizeF size(widest, lines.size() * metrics.lineSpacing());
        QRectF box(room.topLeft(), size);
        if (alignment & Qt::AlignHCenter)
            box.moveLeft(room.left() + (room.width() - size.width()) / 2);
        if (alignment & Qt::AlignVCenter)
            box.moveTop(room.top() + (room.height() - size.height()) / 2);
        return {box, box};
    }
    const qreal advance = metrics.horizontalAdvance(text);
    qreal x = room.left();
    // Room 100 wide and advance 60: centred gives x = left + 20, right-aligned gives left + 40,
    // anything else stays at left.
    if (alignment & Qt::AlignHCenter)
        x += (room.width() - advance) / 2;
    else if (alignment & Qt::AlignRight)
        x += room.width() - advance;
    qreal y = room.top();
    // The line box of metrics.height() is what is centred, not the ink: room 20 high and height 14
    // put the top at room.top() + 3.
    if (alignment & Qt::AlignVCenter)
        y += (room.height() - metrics.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        y += room.height() - metrics.height();
    // tightBoundingRect is relative to the baseline origin, so adding the ascent puts the glyphs
    // on the baseline of the line box that starts at y.
    const QRectF ink = metrics.tightBoundingRect(text).translated(x, y + metrics.ascent());
    return {QRectF(x, ink.top(), advance, ink.height()), ink};
}

bool inside(const QRectF &r, const QRectF &room)
{
    // Each edge may overshoot by kSlack: a right edge at 100.4 still fits a room that ends at 100.
    return r.left() >= room.left() - kSlack && r.right() <= room.right() + kSlack &&
           r.top() >= room.top() - kSlack && r.bottom() <= room.bottom() + kSlack;
}

// A glyph's side bearing may reach a pixel past a text box that fits, and a
// narrow glyph fits a box narrower than its advance; a text is cut when
// neither its box nor its ink fits.
QString misfit(const Placed &placed, const QRectF &room)
{
    // An empty string means the text fits. One fitting rectangle is enough, either box or ink.
    if (inside(placed.box, room) || inside(placed.ink, room))
        return {};
    // The union shows everything the text covers, so the message gives the full room needed.
    return u"needs %1, has %2"_s.arg(describe(placed.box.united(placed.ink)), describe(room));
}

// "&&" is parked as \x1 so that removing the single '&' keeps it; "Save && E&xit" becomes "Save
// \x1 E&xit", then "Save \x1 Exit", then "Save & Exit".
QString strip(QString text)
{
    // A single '&' marks a mnemonic and takes no room.
    return text.replace(u"&&"_s, u"\x1"_s).remove(u'&').replace(u'\x1', u'&');
}

// The rectangle a label draws its text into.
QRectF labelRoom(const QLabel *label)
{
    const int margin = label->margin();
    // The contents rectangle is shrunk by the margin on every side.
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    // A negative indent with a frame becomes half the advance of 'x' minus the margin, in integer
    // pixels: an advance of 7 and margin 0 give 3. Without a frame a negative indent stays
    // negative and takes no room.
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - margin;
    // The indent is taken only from the sides the alignment names, so a centred label loses no
    // width to it.
    if (indent > 0) {
        const Qt::Alignment alignment = label->alignment();
        if (alignment & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (alignment & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (alignment & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (alignment & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    return room;
}

QString labelMisfit(const QLabel *label)
{
    const QString text = label->text();
    if (text.isEmpty())
        return {};
    const QRectF room = labelRoom(label);
    // Wrapped or multi-line labels are measured by boundingRect inside the room with the label's
    // alignment and wrap flags. The result is compared whole, without the box and ink split that
    // single lines get.
    if (label->wordWrap() || text.contains(u'\n')) {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRectF needed = QFontMetricsF(label->font()).boundingRect(room, flags, text);
        return inside(needed, room) ? QString() : u"needs %1, has %2"_s.arg(describe(needed), describe(room));
    }
    // Single lines are placed as the style draws them and then judged by box or ink.
    return misfit(place(label->font(), text, room, label->alignment()), room);
}

QString buttonMisfit(const QAbstractButton *button)
{
    // The stripped text is what is measured. The option below carries the button's raw text.
    const QString text = strip(button->text());
    if (text.isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Push buttons centre their text in the contents element. Check and radio boxes put it left
    // and vertically centred in their contents element.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    Qt::Alignment alignment = Qt::AlignCenter;
    if (qobject_cast<const QCheckBox *>(button)) {
        contents = QStyle::SE_CheckBoxContents;
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (qobject_cast<const QRadioButton *>(button)) {
        contents = QStyle::SE_RadioButtonContents;
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        // The auto-default feature is set when the button has it, so the style computes the
        // contents rectangle for the kind of button that is shown.
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    QRectF room = button->style()->subElementRect(contents, &option, button);
    // Clipped to the button, so a style rectangle that reaches outside the widget is not counted
    // as room.
    room &= QRectF(button->rect());
    if (!button->icon().isNull())
        room.setLeft(room.left() + button->iconSize().width() + 4);
    return misfit(place(button->font(), text, room, alignment), room);
}

QString groupBoxMisfit(const QGroupBox *box)
{
    if (box->title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    // The option is filled by hand with a one-pixel line and both the frame and label
    // sub-controls, so the style returns the label rectangle for a framed box.
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRectF label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title starts in the style's label rectangle but is judged against the whole box, so it
    // is reported only when it runs past the group box itself.
    const QRectF room = box->rect();
    return misfit(place(box->font(), strip(box->title()), label, Qt::AlignLeft | Qt::AlignVCenter), room);
}

// The closed box of a drop-down list shows its chosen row on one line.
QString comboBoxMisfit(const QComboBox *box)
{
    QString text = box->currentText();
    QFont font = box->font();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    QRectF room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // One pixel comes off each side of the edit field.
    room.adjust(1, 0, -1, 0);
    // For a FittedComboBox, its shownText and shownFont are what get measured instead of the
    // current text and widget font.
    if (const auto *fitted = qobject_cast<const FittedComboBox *>(box)) {
        text = fitted->shownText();
        font = fitted->shownFont();
    }
    // Checked after the substitution, so an empty shown text is skipped even when currentText is
    // not.
    if (text.isEmpty())
        return {};
    return misfit(place(font, text, room, Qt::AlignLeft | Qt::AlignVCenter), room);
}

// One line per text that does not show whole, naming control and text.
QStringList misfits(const QWidget *window)
{
    // The window itself comes first, then every descendant, since findChildren searches
    // recursively by default.
    QList<const QWidget *> widgets{window};
    for (const QWidget *child : window->findChildren<QWidget *>())
        widgets.append(child);
    QStringList found;
    for (const QWidget *widget : widgets) {
        QString text;
        QString problem;
        // At most one check per widget, tried in this order. Group boxes and combo boxes are not
        // buttons or labels, so each lands in its own branch.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            problem = labelMisfit(label);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            text = button->text();
            problem = buttonMisfit(button);
        } else if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            text = box->title();
            problem = groupBoxMisfit(box);
        } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            text = combo->currentText();
            problem = comboBoxMisfit(combo);
        }
        // The reported text is the raw one, with any '&' marks, while the measurement used the
        // stripped text.
        if (!problem.isEmpty())
            found.append(u"%1 \"%2\" (%3): %4"_s.arg(QString::fromLatin1(widget->metaObject()->className()),
                                                     text, controlName(widget), problem));
    }
    return found;
}

// How many texts were looked at, so a walk that finds nothing is not empty.
int textCount(const QWidget *window)
{
    int count = 0;
    // Only descendants are counted, not the window, and combo boxes are left out. For the message
    // box this gives 3: the question and its two buttons.
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            count += !label->text().isEmpty();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            count += !button->text().isEmpty();
        else if (const auto *box = qobject_cast<const QGroupBox *>(widget))
            count += !box->title().isEmpty();
    }
    return count;
}

// One value per data row. build switches on it to make the window for that row.
enum class Scene
{
    MainWindow,
    MainWindowPanelsShown,
    MainWindowLongCaptions,
    RepeaterWindow,
    RepeaterWindowTeamFormat,
    SoundConfiguration,
    MessageBox,
    ProgressWindow,
    GraphicsLocations,
    CaptureImage,
};

} // namespace

// Each data row builds one scene through build, init resets the context before it, and cleanup
// destroys the windows before the objects they were built on.
class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void textsShowWhole_data();
    void textsShowWhole();
    void walkFindsACutText();

private:
    // Builds the scene's window; a message box is left waiting for its answer.
    QWidget *build(Scene scene);
    void buildMainWindow();

    // One temporary folder for the whole test case. Each row's context points its documents there.
    QTemporaryDir m_dir;
    AppContext m_context;
    std::unique_ptr<StripMonitor> m_monitor;
    std::unique_ptr<DoubleStripReceiver> m_doubleStrip;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<MessageBoxWindow> m_messageBox;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<FakeSoundDevice> m_device;
    std::unique_ptr<SoundSlots> m_slots;
    std::unique_ptr<SoundBank> m_bank;
    std::unique_ptr<SoundEngine> m_sound;
    std::unique_ptr<RepeaterState> m_state;
    // Whichever separate window build made last; resetting it destroys that window.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<GraphicsPlaces> m_places;
};

void TestTextFit::initTestCase()
{
    // The layouts hold only with faces of the design's widths.
    const QList<std::pair<QString, QStringList>> families = {
        {u"Arial"_s, {u"Arial"_s, u"Liberation Sans"_s, u"Arimo"_s}},
        {u"Courier New"_s, {u"Courier New"_s, u"Liberation Mono"_s, u"Cousine"_s}},
        {u"Times New Roman"_s, {u"Times New Roman"_s, u"Liberation Serif"_s, u"Tinos"_s}},
    };
    for (const auto &[design, compatible] : families) {
        // QFontInfo reports the family actually matched, which can differ from the requested
        // design family.
        const QString resolved = QFontInfo(QFont(design)).family();
        // The whole test case fails here, because measuring with faces of other widths would say
        // nothing about the design.
        QVERIFY2(compatible.contains(resolved),
                 qPrintable(u"The design font %1 resolves to %2, which is not metric-compatible with it; "
                            "install fonts-liberation (scripts/setup does)."_s.arg(design, resolved)));
    }
    QVERIFY(m_dir.isValid());
}

void TestTextFit::init()
{
    // A fresh context per row, so no scene sees the folders, metrics or pictures of the one
    // before.
    m_context = AppContext();
    m_context.folders = DataFolders::fromDocuments(m_dir.path());
    m_context.metrics = ScreenMetrics{15, 15};
    // Constructs the pictures member in place; it is empty until this call.
    m_context.pictures.emplace();
}

void TestTextFit::cleanup()
{
    // Windows go first, then the state, sound chain and strip objects they were given, each before
    // the object it was built on: bank before slots before device, receiver before monitor.
    m_window.reset();
    m_main.reset();
    m_messageBox.reset();
    m_state.reset();
    m_sound.reset();
    m_bank.reset();
    m_slots.reset();
    m_device.reset();
    m_doubleStrip.reset();
    m_monitor.reset();
    m_database.reset();
}

void TestTextFit::buildMainWindow()
{
    // Nothing is bound: the texts are all that is looked at.
    m_monitor = std::make_unique<StripMonitor>(std::make_unique<EpollStripSockets>(), QStringList());
    m_monitor->setCallFlasherAutomatic(false);
    m_monitor->fillStripSelectLists();
    m_doubleStrip = std::make_unique<DoubleStripReceiver>(*m_monitor);
    m_database = std::make_unique<Database>();
    m_main = std::make_unique<MainWindow>(m_context, *m_monitor, m_doubleStrip.get(), *m_database,
                                          [] { return nullptr; });
    // The size comes from the twips constants converted through the row's metrics, as the design
    // lays the window out.
    m_main->resize(m_context.metrics.toPixelsX(MainWindow::kWidthTwips),
                   m_context.metrics.toPixelsY(MainWindow::kHeightTwips));
    // The counts of a big database, and every slot showing the bouts label.
    Q_EMIT m_database->fencerLabelTextChanged(fencerCountText(99999));
    Q_EMIT m_database->clubLabelTextChanged(clubCountText(9999));
    // Slots run from 1 through kStripSlotCount inclusive, and each one's view is read, changed and
    // written back.
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        StripCellView view = m_monitor->cell(slot);
        view.boutsVisible = true;
        view.boutsToGo = u"99"_s;
        m_monitor->setCellView(slot, view);
    }
}

QWidget *TestTextFit::build(Scene scene)
{
    switch (scene) {
    case Scene::MainWindow:
        buildMainWindow();
        return m_main.get();
    case Scene::MainWindowPanelsShown:
        buildMainWindow();
        // The presses leave the grid in the state the row is named for, and the walk then measures
        // the texts it shows.
        m_main->stripGrid()->cmdShowCallLogClick();
        m_main->stripGrid()->cmdShowCallLogClick();
        m_main->stripGrid()->cmdShowIpTableClick();
        return m_main.get();
    case Scene::MainWindowLongCaptions: {
        buildMainWindow();
        // The widest each kind of slot shows: pods, custom names, numbers.
        const QStringList named = {u"Unknown"_s, u"Finals Strip A"_s, u"Main Hall Championship Final Piste"_s,
                                   u"Hauptfechtbahn"_s};
        for (int slot = 1; slot <= kStripSlotCount; ++slot) {
            StripCellView view = m_monitor->cell(slot);
            // Slots up to kSchemeSlotCount get "P4", slots below kFirstSelectSlot cycle through
            // the names by slot % 4, and the rest get "1023". For example, a slot numbered 6 in
            // the middle range takes named[2].
            view.caption = slot <= kSchemeSlotCount  ? u"P4"_s
                           : slot < kFirstSelectSlot ? named[slot % named.size()]
                                                     : u"1023"_s;
            m_monitor->setCellView(slot, view);
        }
        return m_main.get();
    }
    case Scene::RepeaterWindow:
    case Scene::RepeaterWindowTeamFormat: {
        // Each sound object is built on the previous one, which is why cleanup resets them in
        // reverse.
        m_device = std::make_unique<FakeSoundDevice>();
        m_slots = std::make_unique<SoundSlots>(*m_device);
        m_bank = std::make_unique<SoundBank>(*m_slots);
        m_state = std::make_unique<RepeaterState>();
        auto *window = new RepeaterWindow(*m_state, m_context, *m_bank, {});
        m_window.reset(window);
        // Shown before the state changes, so the refresh below lays out a visible window.
        window->show();
        // The longest format caption; a team format shows what the last one left.
        m_state->editValues().stripFormat = 5;
        m_state->updatePeriodIndicator();
        if (scene == Scene::RepeaterWindowTeamFormat) {
            m_state->editValues().stripFormat = 6;
            m_state->editValues().teamRound = 15;
            m_state->updatePeriodIndicator();
        }
        RepeaterControls &c = m_state->editControls();
        // Labels that start hidden are made visible so that they are measured too.
        for (RepeaterLabel shown : {RepeaterLabel::ScoringDisarmed, RepeaterLabel::RestBreak,
                                    RepeaterLabel::MatchLeft, RepeaterLabel::MatchRight})
            c[shown].visible = true;
        c[RepeaterLabel::ScoreLeft].text = u"45"_s;
        c[RepeaterLabel::ScoreRight].text = u"45"_s;
        c[RepeaterLabel::MatchLeft].text = u"9"_s;
        c[RepeaterLabel::MatchRight].text = u"9"_s;
        c[RepeaterLabel::LeftName].text = u"BERGSTRAND-LINDQVIST Olof"_s;
        c[RepeaterLabel::RightName].text = u"de la Cruz Mateo"_s;
        c[RepeaterLabel::LeftCountry].text = u"SWE"_s;
        c[RepeaterLabel::LeftClubName].text = u"Cercle d'Escrime du Vieux Port de Marseille"_s;
        c[RepeaterLabel::RightClubName].text = u"Fechtverein Lindenau"_s;
        // notifyChanged follows the direct edits to the controls, and refresh makes the window
        // draw the result.
        m_state->notifyChanged();
        m_state->setStripCaption(u"Championship Final"_s);
        window->refresh();
        return window;
    }
    case Scene::SoundConfiguration: {
        m_window.reset(); // a window of an earlier engine goes first
        m_sound = std::make_unique<SoundEngine>(std::make_unique<FakeSoundDevice>(), nullptr);
        auto *window = new SoundConfigWindow(m_context, *m_sound);
        m_window.reset(window);
        return window;
    }
    case Scene::MessageBox:
        m_messageBox = std::make_unique<MessageBoxWindow>(m_context.metrics);
        return m_messageBox.get();
    case Scene::GraphicsLocations: {
        // The window that refers to the old places object is destroyed before that object is
        // replaced.
        m_window.reset();
        m_places = std::make_unique<GraphicsPlaces>(nullptr, nullptr);
        auto *window = new GraphicsLocationsWindow(*m_places, m_context.metrics);
        m_window.reset(window);
        window->setSyncAvailable(true);
        // The status label gets a long text constant, so its width is checked too.
        window->lblStatus()->setText(QString::fromUtf16(kUntrustedCertificateText));
        return window;
    }
    case Scene::CaptureImage: {
        auto *window = new CaptureControlWindow(m_context.metrics, nullptr);
        m_window.reset(window);
        // The widest rows a camera gives.
        window->cams()->addItem(u"HD Pro Webcam C920"_s);
        window->vidsize()->clear();
        // The video sizes are replaced by two wide rows, and index 0 is selected so the closed box
        // shows the first one.
        window->vidsize()->addItems({u"1920x1080x30 (16:9),29"_s, u"1280x1024x15 (5:4),18"_s});
        window->vidsize()->setCurrentIndex(0);
        return window;
    }
    case Scene::ProgressWindow: {
        auto *window = new LoadScreen(m_context.metrics);
        m_window.reset(window);
        // The record counter is made visible and filled with six digits, the widest value it is
        // tested with.
        window->setRecordCounterVisible(true);
        window->lblRecordNum()->setText(u"999999"_s);
        window->cmdAbortUpdate()->show();
        return window;
    }
    }
    // Reached only for a value outside the enum, which then fails QVERIFY(window).
    return nullptr;
}

void TestTextFit::textsShowWhole_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QStringList>("messages"); // shown one after another, where the window has a message

    QTest::newRow("main window") << Scene::MainWindow << QStringList();
    QTest::newRow("main window, panel buttons pressed") << Scene::MainWindowPanelsShown << QStringList();
    QTest::newRow("main window, longest captions") << Scene::MainWindowLongCaptions << QStringList();
    QTest::newRow("repeater window") << Scene::RepeaterWindow << QStringList();
    QTest::newRow("repeater window, team format") << Scene::RepeaterWindowTeamFormat << QStringList();
    QTest::newRow("sound configuration") << Scene::SoundConfiguration << QStringList();
    // Only the first entry is used: it becomes the box's question.
    QTest::newRow("message box") << Scene::MessageBox << QStringList{QString::fromUtf16(kClubQuestionPrompt)};
    QTest::newRow("progress window") << Scene::ProgressWindow
                                     << QStringList{QString::fromUtf16(kReadingDataFilesMessage),
                                                    QString::fromUtf16(kReadingClubDataMessage),
                                                    QString::fromUtf16(kExtractingClubsMessage),
                                                    QString::fromUtf16(kImportingDataMessage)};
    QTest::newRow("graphics locations") << Scene::GraphicsLocations << QStringList();
    // Camera names; a camera driver reports one of 31 characters at most.
    QTest::newRow("capture image") << Scene::CaptureImage
                                   << QStringList{u"Scripted webcam"_s, u"HD Pro Webcam C920"_s,
                                                  u"UVC Camera (046d:0825) Rear Lab"_s};
}

void TestTextFit::textsShowWhole()
{
    QFETCH(Scene, scene);
    QFETCH(QStringList, messages);
    QWidget *window = build(scene);
    QVERIFY(window);

    QStringList found;
    if (scene == Scene::MessageBox) {
        // The box shows its question while it waits; look then, and answer.
        int texts = 0;
        // Connected before the call because showMessageBox blocks until it is answered. The walk
        // runs inside the wait, and clicking OK ends it, which makes the answer kFirstButton.
        connect(m_messageBox.get(), &MessageBoxWindow::waitStarted, this, [&] {
            found += misfits(window);
            texts = textCount(window);
            m_messageBox->okButtonClick();
        });
        const int answer = m_messageBox->showMessageBox(
            messages.first(), QString::fromUtf16(kClubQuestionFirstButton),
            QString::fromUtf16(kClubQuestionSecondButton), QString::fromUtf16(kClubQuestionTitle));
        QCOMPARE(answer, MessageBoxWindow::kFirstButton);
        QCOMPARE(texts, 3); // the question and both buttons
    } else if (auto *capture = qobject_cast<CaptureControlWindow *>(window)) {
        for (const QString &camera : std::as_const(messages)) {
            // Clearing first means the closed box shows only the camera being tried. Misfits from
            // every camera accumulate.
            capture->cams()->clear();
            capture->cams()->addItem(camera);
            found += misfits(window);
        }
    } else if (auto *progress = qobject_cast<LoadScreen *>(window)) {
        for (const QString &message : std::as_const(messages)) {
            // Each message is set in turn and the window is walked again, so every message is
            // checked.
            progress->setMessage(message);
            found += misfits(window);
        }
    } else {
        // A scene without any text would pass trivially, so at least one text is required.
        QVERIFY(textCount(window) > 0);
        found = misfits(window);
    }
    // On failure, every misfit is listed, one per line.
    QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u'\n')));
}

void TestTextFit::walkFindsACutText()
{
    // The walk itself: a label, a button and a frame title each too narrow.
    QWidget window;
    // The label is 40 pixels wide in an 8-point font, far less than its text needs.
    auto *label = new QLabel(u"Duplicate Strip Numbers"_s, &window);
    label->setFont(QFont(u"Arial"_s, 8));
    label->setGeometry(0, 0, 40, 20);
    auto *button = new QPushButton(u"Show Call Log"_s, &window);
    button->setGeometry(0, 30, 30, 24);
    auto *box = new QGroupBox(u"Team Format"_s, &window);
    box->setGeometry(0, 60, 20, 40);
    // This label fits, and there are four expected entries, so it must not be reported.
    auto *fits = new QLabel(u"1"_s, &window);
    fits->setGeometry(0, 110, 40, 20);
    auto *list = new QComboBox(&window);
    list->addItem(u"Scripted webcam"_s);
    list->setGeometry(0, 140, 60, 24);
    const QStringList found = misfits(&window);
    // The plain QWidget window has no text, so the order of the four entries follows the order in
    // which the children were added.
    QCOMPARE(found.size(), 4);
    QVERIFY(found[0].startsWith(u"QLabel \"Duplicate Strip Numbers\""_s));
    QVERIFY(found[1].startsWith(u"QPushButton \"Show Call Log\""_s));
    QVERIFY(found[2].startsWith(u"QGroupBox \"Team Format\""_s));
    QVERIFY(found[3].startsWith(u"QComboBox \"Scripted webcam\""_s));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
