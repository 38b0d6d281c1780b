#pragma once

#include "loadscreenimportprogress.h"

#include <QObject>
#include <QString>

#include <functional>

class Database;
class Importer;
class LoadScreen;
class QWidget;

inline constexpr auto kImportWizardCaption = u"Database Import Wizard";
inline constexpr auto kImportFileFilter = u"CSV (*.csv)";

// "Database Import Wizard": the user picks an export, the core imports it
// while the progress window shows how far it got and offers Abort. The file
// dialog and the message boxes sit behind replaceable functions, so tests
// answer them without a modal window.
class ImportWizard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportWizard)

public:
    // The chosen file, or "" for Cancel; initialFolder is where the dialog opens.
    using FileChooser = std::function<QString(const QString &initialFolder)>;
    using ShowMessage = LoadScreenImportProgress::ShowMessage;
    using MessageBoxSource = LoadScreenImportProgress::MessageBoxSource;
    using LoadScreenSource = std::function<LoadScreen *()>;
    using Controls = LoadScreenImportProgress::Controls;

    // The dialogs and boxes are modal to dialogParent.
    ImportWizard(Database &database, const QString &dataFolder, LoadScreenSource loadScreen,
                 const Controls &controls, QWidget *dialogParent, QObject *parent = nullptr);

    void setChooseFile(FileChooser choose) { m_chooseFile = std::move(choose); }
    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }
    // The program's message box for the club question of the reader, which
    // runs again after an abort. Without one the question answers "Skip".
    void setMessageBox(MessageBoxSource messageBox) { m_messageBox = std::move(messageBox); }
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    const QString &templateFolder() const { return m_templateFolder; }

    bool isRunning() const { return m_running != nullptr; }

    // The import button: choose a file, import it, report a failed save.
    void cmdUpdateDbClick();
    // The progress window's Abort, connected only while an import runs.
    void cmdAbortUpdateClick();
    // The program is ending: a running import stops as if Abort had been
    // clicked and shows, asks and waits for nothing more. True when one ran.
    bool abandon();

private:
    Database &m_database;
    const QString m_dataFolder;
    QString m_templateFolder;
    LoadScreenSource m_loadScreen;
    const Controls m_controls;
    QWidget *m_dialogParent;
    FileChooser m_chooseFile;
    ShowMessage m_showMessage;
    MessageBoxSource m_messageBox;
    Importer *m_running = nullptr;
    LoadScreenImportProgress *m_progress = nullptr;
};
