/*
 * Builds the three list models, each with the Database as parent, and holds the unsaved flag and
 * the two count label texts, each change of which is reported by its signal. The labels start with
 * their design texts and show a count only after updateFencerCount or updateClubCount runs.
 */
#include "database.h"

using namespace Qt::StringLiterals;

QString fencerCountText(int count)
{
    return u"Scroll Through Fencer Database, click to select. "_s + QString::number(count) + u" fencers.";
}

QString clubCountText(int count)
{
    return u"Scroll Through Club Database, click to select. "_s + QString::number(count) + u" clubs.";
}

Database::Database(QObject *parent)
    : QObject(parent), m_fencers(new DatabaseListModel(kFencerColumns, this)),
      m_clubs(new DatabaseListModel(kClubColumns, this)),
      m_countries(new DatabaseListModel(kCountryColumns, this)),
      m_fencerLabelText(QString::fromUtf16(kFencerLabelDesignText)),
      m_clubLabelText(QString::fromUtf16(kClubLabelDesignText))
{
}

Database::~Database() = default;

void Database::setUnsaved(bool unsaved)
{
    // Emits only on a real change, so setting the same value again sends no signal.
    if (unsaved == m_unsaved)
        return;
    m_unsaved = unsaved;
    Q_EMIT unsavedChanged(unsaved);
}

void Database::updateFencerCount()
{
    m_fencerLabelText = fencerCountText(m_fencers->count());
    Q_EMIT fencerLabelTextChanged(m_fencerLabelText);
}

void Database::updateClubCount()
{
    m_clubLabelText = clubCountText(m_clubs->count());
    Q_EMIT clubLabelTextChanged(m_clubLabelText);
}
