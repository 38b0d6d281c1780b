#include "syncgraphicswindow.h"

#include "core/pictures/graphicslocations.h"
#include "core/pictures/graphicsplaces.h"
#include "core/pictures/picturesync.h"
#include "gui/app/screen.h"
#include "gui/pictures/outerframe.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kActivationAfterMessageMs = 500;

QLineEdit *textBox(QWidget *parent, const ScreenMetrics &metrics, int left, int top)
{
    auto *box = new QLineEdit(parent);
    placeInTwips(box, metrics, left, top, 5655, 405);
    return box;
}

QLabel *label(QWidget *parent, const ScreenMetrics &metrics, const QString &text, int left, int top,
              int width)
{
    auto *caption = new QLabel(text, parent);
    caption->setTextFormat(Qt::PlainText);
    placeInTwips(caption, metrics, left, top, width, 375);
    return caption;
}

QListWidget *fileList(QWidget *parent, const ScreenMetrics &metrics, const QString &caption, int left,
                      int top)
{
    label(parent, metrics, caption, left, top, 2200);
    auto *list = new QListWidget(parent);
    // One line each: refilled with thousands of names on every listing, the
    // list then lays out without measuring each one.
    list->setUniformItemSizes(true);
    placeInTwips(list, metrics, left, top + 360, 2000, 2800);
    return list;
}

QString selectedName(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// A word of a message box wider than this is shortened in its middle: a
// long file name keeps its start and end, the box wraps the words of a
// reason onto further lines, and it stays narrow enough for the screen.
constexpr int kWidestMessageLine = 480;

QString shortenWideWords(const QString &text, const QFontMetrics &metrics, int widest)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        QStringList words = line.split(u' ');
        for (QString &word : words)
            word = metrics.elidedText(word, Qt::ElideMiddle, widest);
        line = words.join(u' ');
    }
    return lines.join(u'\n');
}

// The text broken into lines no wider than `widest`, at blanks; a word
// wider on its own is shortened in its middle.
QString wrapped(const QString &text, const QFontMetrics &metrics, int widest)
{
    QStringList lines;
    QString line;
    for (const QString &word : shortenWideWords(text, metrics, widest).split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > widest) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

void showNames(QListWidget *list, const QStringList &names, const QString &failure = {})
{
    // Every activation lists again; a name still there stays selected.
    const QString selected = selectedName(list);
    list->clear();
    if (!failure.isEmpty()) {
        // Above the names (if any are left from before), set apart from
        // them: an empty list must not pass for an empty folder.
        // On as many lines as it takes: the list is narrow, and the reason
        // is what the user needs to read. Room is left for a scroll bar.
        const QString text = u"Not listed: %1"_s.arg(failure);
        auto *note = new QListWidgetItem(list);
        note->setFlags(Qt::NoItemFlags);
        QFont font = list->font();
        font.setItalic(true);
        note->setFont(font);
        const int room = list->contentsRect().width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                         2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 4;
        note->setText(wrapped(text, QFontMetrics(font), std::max(room, 1)));
        note->setToolTip(text);
    }
    list->addItems(names);
    if (selected.isEmpty())
        return;
    const QList<QListWidgetItem *> found =
        list->findItems(selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        list->setCurrentItem(found.first());
}

} // namespace

SyncGraphicsWindow::SyncGraphicsWindow(PictureSync &sync, GraphicsPlaces &places, const DataFolders &folders,
                                       const ScreenMetrics &metrics, QWidget *parent)
    : QWidget(parent, Qt::Window), m_sync(sync), m_places(places), m_folders(folders), m_metrics(metrics)
{
    setWindowTitle(QString::fromUtf16(kBlankCaption));
    setFixedSize(m_metrics.toPixelsX(kWidthTwips), m_metrics.toPixelsY(kHeightTwips));
    setFont(arialFont(8.25));

    label(this, m_metrics, u"Server:"_s, 360, 240, 600);
    m_txtServerName = textBox(this, m_metrics, 960, 240);
    label(this, m_metrics, u"User:"_s, 480, 720, 480);
    m_txtUser = textBox(this, m_metrics, 960, 720);
    label(this, m_metrics, u"Password:"_s, 120, 1200, 840);
    m_txtPW = textBox(this, m_metrics, 960, 1200);
    m_txtPW->setEchoMode(QLineEdit::Password);
    label(this, m_metrics, u"From Dir:"_s, 120, 1680, 840);
    m_txtFromDir = textBox(this, m_metrics, 960, 1680);
    label(this, m_metrics, u"From File:"_s, 120, 2160, 840);
    m_txtFromFile = textBox(this, m_metrics, 960, 2160);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    placeInTwips(line, m_metrics, 120, 2620, 6495, 40);
    label(this, m_metrics, u"To Dir:"_s, 120, 2760, 840);
    m_txtToDir = textBox(this, m_metrics, 960, 2760);
    label(this, m_metrics, u"To File:"_s, 120, 3240, 840);
    m_txtToFile = textBox(this, m_metrics, 960, 3240);
    // Too long for its width: it wraps onto a second line below.
    QLabel *bytesCaption = label(this, m_metrics, u"Large Transfer   Byte Count:"_s, 240, 3720, 1440);
    bytesCaption->setWordWrap(true);
    placeInTwips(bytesCaption, m_metrics, 240, 3720, 1440, 615);
    bytesCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblBytesCopied = label(this, m_metrics, QString(), 1680, 3720, 1800);
    label(this, m_metrics, u"Files Copied:"_s, 3600, 3720, 1440);
    m_lblfilesCopied = label(this, m_metrics, QString(), 5040, 3720, 1560);

    m_cmdSyncAll = new QPushButton(u"Synchronize All"_s, this);
    placeInTwips(m_cmdSyncAll, m_metrics, 120, 4440, 1335, 735);
    m_cmdCancel = new QPushButton(u"Cancel"_s, this);
    placeInTwips(m_cmdCancel, m_metrics, 1920, 4440, 1335, 735);
    m_cmdCancel->setEnabled(false);
    m_cmdDone = new QPushButton(u"Done"_s, this);
    placeInTwips(m_cmdDone, m_metrics, 3840, 4440, 1335, 735);

    m_flbFencerImages = fileList(this, m_metrics, u"Local Fencer Images"_s, 6720, 120);
    m_flbClubLogos = fileList(this, m_metrics, u"Local Logo Images"_s, 6720, 3840);
    m_flbLANRemoteImageFiles = fileList(this, m_metrics, u"LAN Fencer Image Files"_s, 9000, 120);
    m_flbLANRemoteLogoFiles = fileList(this, m_metrics, u"LAN Logo Files"_s, 9000, 3840);
    m_lbxFTPRemoteImageFiles = fileList(this, m_metrics, u"FTP Fencer Image Files"_s, 11280, 120);
    m_lbxFTPRemoteLogoFiles = fileList(this, m_metrics, u"FTP Logo Files"_s, 11280, 3840);

    m_txtServerName->setText(m_places.settings().ftpHost);
    m_txtUser->setText(m_places.ftpUser());
    m_txtPW->setText(m_places.ftpServer().password);

    connect(m_cmdSyncAll, &QPushButton::clicked, this, &SyncGraphicsWindow::cmdSyncAllClick);
    connect(m_cmdCancel, &QPushButton::clicked, &m_sync, &PictureSync::cancel);
    connect(m_cmdDone, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_flbFencerImages, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { flbFencerImagesClick(item->text()); });
    connect(&m_sync, &PictureSync::listsChanged, this, &SyncGraphicsWindow::showLists);
    connect(&m_sync, &PictureSync::progressChanged, this, &SyncGraphicsWindow::showProgress);
    connect(&m_sync, &PictureSync::runFinished, this, &SyncGraphicsWindow::runFinished);
    connect(&m_sync, &PictureSync::ftpFolderEmpty, this,
            [this] { showMessage(u"This directory is empty!"_s); });
    // Centred at first as if frameless; again once the window manager has
    // put its frame around it.
    connect(new OuterFrame(this), &OuterFrame::needsPlacing, this, [this] {
        if (isVisible())
            centreOverParent();
    });
}

void SyncGraphicsWindow::showAgain()
{
    // Left to the window manager, a window this large may be put partly
    // off the screen; one already open stays where the user has it.
    if (!isVisible())
        centreOverParent();
    show();
    raise();
    activateWindow();
}

void SyncGraphicsWindow::centreOverParent()
{
    if (parentWidget())
        centreOver(this, parentWidget()->window()->frameGeometry());
}

bool SyncGraphicsWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        formActivate();
    return QWidget::event(event);
}

void SyncGraphicsWindow::formActivate()
{
    // Closing our own message box activates the window again; that is not
    // a new showing, and listing again would show the box again.
    if (m_messageOpen || (m_sinceMessage.isValid() && m_sinceMessage.elapsed() < kActivationAfterMessageMs))
        return;
    m_txtServerName->setText(m_places.settings().ftpHost);
    m_sync.refresh(currentPlaces(), selectedName(m_flbFencerImages), selectedName(m_flbClubLogos));
}

SyncPlaces SyncGraphicsWindow::currentPlaces()
{
    FtpServer server = m_places.ftpServer();
    const bool loginChanged = m_txtUser->text() != server.user || m_txtPW->text() != server.password;
    server.host = m_txtServerName->text();
    server.user = m_txtUser->text();
    server.password = m_txtPW->text();

    const SyncPlaces places = syncPlacesOf(m_places, m_folders, server);
    // The boxes edit the same login as the login dialog: a change is kept
    // (settings and keyring) when it is used. Keeping it tests the server
    // anew, so the flags above are read first.
    if (loginChanged && m_loginGiven)
        m_loginGiven(server.user, server.password);
    return places;
}

void SyncGraphicsWindow::cmdSyncAllClick()
{
    if (m_sync.isRunning())
        return;
    m_cmdSyncAll->setEnabled(false);
    m_cmdCancel->setEnabled(true);
    m_cmdDone->setEnabled(false);
    m_lblfilesCopied->setText(u"0"_s);
    m_sync.start(currentPlaces());
}

void SyncGraphicsWindow::showLists()
{
    const SyncLists &lists = m_sync.lists();
    showNames(m_flbFencerImages, lists.localImages);
    showNames(m_flbClubLogos, lists.localLogos);
    showNames(m_flbLANRemoteImageFiles, lists.lanImages, lists.lanImagesFailure);
    showNames(m_flbLANRemoteLogoFiles, lists.lanLogos, lists.lanLogosFailure);
    showNames(m_lbxFTPRemoteImageFiles, lists.ftpImages, lists.ftpImagesFailure);
    showNames(m_lbxFTPRemoteLogoFiles, lists.ftpLogos, lists.ftpLogosFailure);
}

void SyncGraphicsWindow::showProgress()
{
    const SyncProgress &progress = m_sync.progress();
    m_txtFromDir->setText(progress.fromDir);
    m_txtFromFile->setText(progress.fromFile);
    m_txtToDir->setText(progress.toDir);
    m_txtToFile->setText(progress.toFile);
    if (!m_sync.isRunning())
        return;
    m_lblBytesCopied->setText(progress.bytesCopied > 0 ? u" "_s + QString::number(progress.bytesCopied)
                                                       : QString());
    m_lblfilesCopied->setText(QString::number(progress.filesCopied));
}

void SyncGraphicsWindow::runFinished(const QStringList &failed)
{
    const SyncProgress &progress = m_sync.progress();
    if (progress.bytesCopied > 0)
        m_lblBytesCopied->setText(u" "_s + QString::number(progress.bytesCopied));
    m_cmdCancel->setEnabled(false);
    m_cmdDone->setEnabled(true);
    m_cmdSyncAll->setEnabled(true);
    m_lblfilesCopied->setText(u"Completed."_s);
    if (failed.isEmpty())
        return;
    // A server that refuses everything would make a box taller than the screen.
    constexpr qsizetype kShownFailures = 40;
    QString list = failed.mid(0, kShownFailures).join(u'\n');
    if (failed.size() > kShownFailures)
        list += u"\n... and %1 more"_s.arg(failed.size() - kShownFailures);
    showMessage(u"%1 copied; these were not:\n%2"_s.arg(progress.filesCopied).arg(list));
}

void SyncGraphicsWindow::showMessage(const QString &text)
{
    m_messageOpen = true;
    if (m_showMessage) {
        m_showMessage(QString::fromUtf16(kMessageTitle), text);
    } else {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf16(kMessageTitle), QString(), QMessageBox::Ok,
                        this);
        box.setTextFormat(Qt::PlainText);
        const int widest = std::min(kWidestMessageLine, availableArea(this).width() / 2);
        box.setText(shortenWideWords(text, box.fontMetrics(), widest));
        box.exec();
    }
    m_messageOpen = false;
    // The window manager activates the window again a moment after the box
    // has gone; a window-manager delay, not a user's showing.
    m_sinceMessage.start();
}

void SyncGraphicsWindow::flbFencerImagesClick(const QString &name)
{
    m_txtFromDir->setText(m_folders.fencerImagesFolder());
    m_txtFromFile->setText(name);
    m_txtToDir->setText(QString::fromUtf16(kFtpImagesUploadFolder));
    m_txtToFile->setText(name);
}
