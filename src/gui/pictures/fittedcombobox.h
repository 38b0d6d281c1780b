#pragma once

#include <QComboBox>
#include <QFont>
#include <QString>

// A drop-down list whose closed box shows the chosen row whole where it can:
// a row wider than the box is drawn smaller, and one too long even so is
// shortened in its middle, with the whole row in the tool tip. The list that
// drops down keeps the box's own font.
class FittedComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FittedComboBox)

public:
    explicit FittedComboBox(QWidget *parent = nullptr);

    // What the closed box shows, and in which font.
    QString shownText() const;
    QFont shownFont() const;
    // Where the box draws the chosen row.
    QRect textRoom() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Shown
    {
        QString text;
        QFont font;
    };
    Shown shown() const;
    void chosenChanged();
};
