#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// A small picture with its preview and the buttons "Vybor" (choose a bitmap file) and
// "Steret'" (clear, enabled only while there is a picture). A picture larger than the
// box takes is refused with the given message and the preview stays as it was.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    PictureBox(QSize most, const QString &tooLarge, QWidget *parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

signals:
    // The user chose or cleared a picture.
    void changed();

private:
    void choose();

    QSize m_most;
    QString m_tooLarge;
    QPixmap m_picture;
    QLabel *m_preview;
    QPushButton *m_clear;
};
