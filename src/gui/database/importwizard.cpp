#include "importwizard.h"

#include "core/app/apptitle.h"
#include "core/database/importer.h"
#include "core/database/importrules.h"
#include "loadscreen.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QString chooseImportFile(QWidget *parent, const QString &initialFolder)
{
    // A new dialog each time, so it opens in the data folder with an empty
    // file name whatever was picked before.
    QFileDialog dialog(parent);
    dialog.setObjectName(u"cdgImportDatabase"_s);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf16(kImportFileFilter));
    dialog.setDirectory(initialFolder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void showMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

ImportWizard::ImportWizard(Database &database, const QString &dataFolder, LoadScreenSource loadScreen,
                           const Controls &controls, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_database(database), m_dataFolder(dataFolder),
      m_templateFolder(importTemplateFolder(QCoreApplication::applicationDirPath())),
      m_loadScreen(std::move(loadScreen)), m_controls(controls), m_dialogParent(dialogParent)
{
    m_chooseFile = [this](const QString &initialFolder) {
        return chooseImportFile(m_dialogParent, initialFolder);
    };
    m_showMessage = [this](QMessageBox::Icon icon, const QString &title, const QString &text) {
        showMessageBox(m_dialogParent, icon, title, text);
    };
}

void ImportWizard::cmdUpdateDbClick()
{
    // The button is disabled while an import runs; this covers a click
    // that was already queued.
    if (m_running)
        return;
    const QString file = m_chooseFile(m_dataFolder);
    if (file.isEmpty())
        return;

    LoadScreen *window = m_loadScreen();
    LoadScreenImportProgress progress(*window, m_messageBox, m_controls, m_showMessage);
    Importer importer(m_database, m_dataFolder, m_templateFolder, progress);
    m_running = &importer;
    m_progress = &progress;
    // The reader shows the same window without an import to abort.
    const QMetaObject::Connection abort =
        connect(window->cmdAbortUpdate(), &QPushButton::clicked, this, &ImportWizard::cmdAbortUpdateClick);
    // Ending the program during the import may take this object with it.
    const QPointer<ImportWizard> alive(this);
    const ImportOutcome outcome = importer.run(file);
    if (!alive)
        return;
    disconnect(abort);
    m_running = nullptr;
    m_progress = nullptr;

    if (outcome == ImportOutcome::NotRead)
        m_showMessage(QMessageBox::Warning, QString::fromUtf16(kProgramTitle), importer.readError());
    if (const QString notice = importNotice(importer.report());
        outcome == ImportOutcome::Finished && !notice.isEmpty())
        m_showMessage(QMessageBox::Information, QString::fromUtf16(kProgramTitle), notice);
    if (!importer.keptFiles().empty())
        m_showMessage(QMessageBox::Information, QString::fromUtf16(kProgramTitle),
                      keptDatabaseFilesNotice(importer.keptFiles()));
    // The unsaved flag stays set, so "Save Updated Database" is there for
    // another try.
    if (outcome == ImportOutcome::Finished && !importer.saveError().isEmpty()) {
        qWarning("Saving the imported database failed: %s", qUtf8Printable(importer.saveError()));
        m_showMessage(QMessageBox::Warning, QString::fromUtf16(kProgramTitle),
                      u"The imported data could not be saved:\n%1"_s.arg(importer.saveError()));
    }
}

void ImportWizard::cmdAbortUpdateClick()
{
    if (m_running)
        m_running->requestAbort();
}

bool ImportWizard::abandon()
{
    if (!m_running)
        return false;
    m_running->requestAbort();
    m_progress->goQuiet();
    return true;
}
