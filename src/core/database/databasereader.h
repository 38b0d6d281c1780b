#pragma once

#include <QString>
#include <QStringView>

class Database;

// The question the reader asks before it completes the club list from the
// fencers. The first button ("Skip") is also the automatic answer when the
// user answers nothing within kClubQuestionAutoAnswerMs.
inline constexpr auto kClubQuestionPrompt = u"Do you want to skip this ?";
inline constexpr auto kClubQuestionFirstButton = u"Skip";
inline constexpr auto kClubQuestionSecondButton = u"Extract";
inline constexpr auto kClubQuestionTitle = u"Skip Club data extraction from fencer info?";
inline constexpr int kClubQuestionAutoAnswerMs = 5000;

enum class ClubExtractionAnswer
{
    Skip,
    Extract
};

// The program's message box answers 1 for its first button and for its
// automatic answer, 2 for its second button or when its window is destroyed.
ClubExtractionAnswer clubExtractionAnswer(int messageBoxResult);

inline constexpr auto kProgressWindowTitle = u"Reading data files...";
inline constexpr auto kRecordCounterText = u"Reading record: ";
inline constexpr auto kReadingDataFilesMessage = u"Reading Data Files... please wait.";
inline constexpr auto kReadingClubDataMessage = u"Reading Club Data... please wait.";
inline constexpr auto kExtractingClubsMessage =
    u"Extracting and Merging Club Data from Fencer database... please wait.";

// What the reader shows while it runs: the progress window with its message,
// record counter and progress bar, the pumping of pending events, and the
// club question. The main window implements it over the real progress
// window and message box; tests answer the question directly. Everything
// but the question does nothing unless overridden.
class DatabaseReadProgress
{
public:
    virtual ~DatabaseReadProgress() = default;

    // Show the progress window with this message, repaint it, hide its bar.
    virtual void showProgressWindow(const QString &message) { Q_UNUSED(message) }
    virtual void hideProgressWindow() {}
    // Change the message and repaint the window.
    virtual void showMessage(const QString &message) { Q_UNUSED(message) }
    // "Reading record: " and the number.
    virtual void setRecordCounterVisible(bool visible) { Q_UNUSED(visible) }
    virtual void showRecordCount(int count) { Q_UNUSED(count) }
    // The progress bar, shown with its maximum and the value 0.
    virtual void showProgressBar(int maximum) { Q_UNUSED(maximum) }
    virtual void setProgressValue(int value) { Q_UNUSED(value) }
    virtual void hideProgressBar() {}
    // Handle the events that are waiting, once.
    virtual void pumpEvents() {}
    // Ask the club question (kClubQuestion...) through the program's message
    // box with its automatic answer armed; no answer in time is Skip.
    virtual ClubExtractionAnswer askClubExtraction() = 0;
};

// Fills the lists from "fencers.csv", "clubs.csv" and "countries.csv" in the
// data folder, in this order, and completes the club list from the fencers
// when the user asks for it. It only adds to the lists; its callers run it
// while the fencer and club lists are empty. A file that is missing, cannot
// be read or does not start with its header is passed over without a word
// (the next save keeps it aside, see saveDatabaseFiles); for "clubs.csv"
// the question and the extraction are then left out too. A file an editor
// saved as UTF-8 may hold characters the files cannot store: the lists take
// them as cp1252::fitted replaces them, so a save writes what they show, and
// the rows that lost any are counted for the user.
class DatabaseReader final
{
    Q_DISABLE_COPY_MOVE(DatabaseReader)

public:
    DatabaseReader(Database &database, const QString &dataFolder, DatabaseReadProgress &progress);

    void run();

    // Fencer lines read by run() (0 when the file was passed over).
    int fencersRead() const { return m_fencersRead; }
    int clubsRead() const { return m_clubsRead; }
    bool clubQuestionAsked() const { return m_clubQuestionAsked; }
    // Rows (fencers, clubs, countries) whose characters had to be replaced.
    int fittedRows() const { return m_fittedRows; }

private:
    void readFencers();
    // True when the clubs were read and the user asked for the extraction.
    bool readClubsAndAsk();
    void extractClubs();
    void readCountries();
    // The line as the files can store it; a line that lost characters is counted.
    QString fitted(QStringView line);

    Database &m_database;
    QString m_dataFolder;
    DatabaseReadProgress &m_progress;
    int m_fencersRead = 0;
    int m_clubsRead = 0;
    bool m_clubQuestionAsked = false;
    int m_fittedRows = 0;
};

// How cp1252::fitted replaced characters, as the user is told.
inline constexpr auto kFittedCharactersRule = u"each such letter spelled in Latin letters (\u0141 as L, "
                                              u"\u041f\u0435\u0442\u0440\u043e\u0432 as Petrov) and "
                                              u"\"?\" for a character without a Latin spelling";
// What the user is told when the files held rows whose characters had to be
// replaced, or "" when none did.
QString fittedRowsNotice(int rows);

// The club extraction on its own: for each of the first fencerCount fencers
// in turn whose club is neither empty nor "- Club", the first club whose
// text equals that club (letters compared without regard to case) is
// removed and the club is added again with the fencer's abbreviation. Clubs
// named by fencers thus end with the abbreviation of the last fencer naming
// them, at the end of an unsorted list in the order of their last mention.
// progress gets k after the k-th fencer.
void extractClubsFromFencers(Database &database, int fencerCount, DatabaseReadProgress &progress);
