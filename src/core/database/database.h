#pragma once

#include "databaselistmodel.h"

#include <QObject>
#include <QString>

inline constexpr auto kFencerLabelDesignText =
    u"Scroll Through Fencer Database, click to select and copy to editor.";
inline constexpr auto kClubLabelDesignText = u"Scroll Through Club Database, click to select.";
inline constexpr auto kCountryLabelText = u"Scroll Through Country Database";
inline constexpr auto kSaveDatabaseCaption = u"Save Updated Database";

// "Scroll Through Fencer Database, click to select. 12 fencers."
QString fencerCountText(int count);
// "Scroll Through Club Database, click to select. 3 clubs."
QString clubCountText(int count);

// The fencer, club and country lists, the unsaved flag that enables
// "Save Updated Database", and the texts of the two count labels. The labels
// show the count of their last update, not a live count: only the reader,
// the delete and the import update them.
class Database final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Database)

public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    DatabaseListModel &fencers() { return *m_fencers; }
    DatabaseListModel &clubs() { return *m_clubs; }
    DatabaseListModel &countries() { return *m_countries; }
    const DatabaseListModel &fencers() const { return *m_fencers; }
    const DatabaseListModel &clubs() const { return *m_clubs; }
    const DatabaseListModel &countries() const { return *m_countries; }

    // Set: the fencer or club list holds changes that the files lack.
    bool isUnsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved);

    const QString &fencerLabelText() const { return m_fencerLabelText; }
    const QString &clubLabelText() const { return m_clubLabelText; }
    // The label takes the count text with the list's current entry count.
    void updateFencerCount();
    void updateClubCount();

Q_SIGNALS:
    void unsavedChanged(bool unsaved);
    void fencerLabelTextChanged(const QString &text);
    void clubLabelTextChanged(const QString &text);

private:
    DatabaseListModel *m_fencers;
    DatabaseListModel *m_clubs;
    DatabaseListModel *m_countries;
    bool m_unsaved = false;
    QString m_fencerLabelText;
    QString m_clubLabelText;
};
