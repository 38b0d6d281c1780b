#pragma once

#include <QWidget>

struct AppContext;
class QCheckBox;
class DoubleStripReceiver;
class StripGridView;
class StripMonitor;
class QLineEdit;

// The main window: strip grid, database, competitor editor and picture
// buttons. It lives inside the frame window.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr int kWidthTwips = 15435;
    static constexpr int kHeightTwips = 10915;

    MainWindow(AppContext &context, StripMonitor &monitor, DoubleStripReceiver *doubleStrip,
               QWidget *parent = nullptr);

    // The window's own set-up, run once when it is first used.
    void formLoad();

    QLineEdit *txtDefaultCountry() const { return m_txtDefaultCountry; }
    QCheckBox *chkUseDC() const { return m_chkUseDC; }
    StripGridView *stripGrid() const { return m_stripGrid; }

    // "defaults.kub" as the window's controls hold it now.
    QByteArray defaultCountryFileBytes() const;

protected:
    // Keys that reach the window itself, not one of its controls, do nothing.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void chkUseDcClick();
    void readDefaultCountryFile();

    AppContext &m_context;
    QLineEdit *m_txtDefaultCountry = nullptr;
    QCheckBox *m_chkUseDC = nullptr;
    StripGridView *m_stripGrid = nullptr;
};
