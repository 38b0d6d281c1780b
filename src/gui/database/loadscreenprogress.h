#pragma once

#include "core/database/databasereader.h"

#include <QElapsedTimer>

#include <functional>

class LoadScreen;
class MessageBoxWindow;

// The reader's progress on screen: the progress window, and the club
// question in the program's own message box, which answers "Skip" by
// itself when the user says nothing.
class LoadScreenProgress final : public DatabaseReadProgress
{
public:
    using MessageBoxSource = std::function<MessageBoxWindow *()>;

    // The record number is painted at most this often, however fast the
    // records come: a paint is a round trip to the display server, and even
    // one every few hundred records would cost as much as reading the file.
    static constexpr int kRecordPaintIntervalMs = 50;

    LoadScreenProgress(LoadScreen &window, MessageBoxSource messageBox);

    void showProgressWindow(const QString &message) override;
    void hideProgressWindow() override;
    void showMessage(const QString &message) override;
    void setRecordCounterVisible(bool visible) override;
    void showRecordCount(int count) override;
    void showProgressBar(int maximum) override;
    void setProgressValue(int value) override;
    void hideProgressBar() override;
    void pumpEvents() override;
    ClubExtractionAnswer askClubExtraction() override;

private:
    void paintRecordCount();

    LoadScreen &m_window;
    MessageBoxSource m_messageBox;
    QElapsedTimer m_sincePaint;
    int m_recordCount = 0;
    int m_paintedCount = 0;
};
