#pragma once

// A JPEG picture in a window no larger than the screen, keeping its proportions.

#include <QtWidgets/QDialog>

class QIODevice;

class TShowJPG : public QDialog
{
    Q_OBJECT
public:
    // Reads the stream from its start; an unreadable picture throws.
    TShowJPG(QIODevice *AStream, const QString &ACaption, QWidget *AParent = nullptr);
    QSize PictureSize() const { return m_picture.size(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *imgPicture = nullptr;
    QPixmap m_picture;
};

void RunShowJPG(QIODevice *AStream, const QString &ACaption);
