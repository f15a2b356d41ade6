/*
 * Lets the user load a small bitmap or clear it, and previews the result. Both user actions end in
 * setPicture() followed by changed(), while setPicture() alone emits nothing, so an owner can load
 * a value without getting it back as an edit.
 */
#include "picturebox.h"

#include "dialogs.h"

#include <QtGui/QBitmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

PictureBox::PictureBox(QSize most, const QString &tooLarge, QWidget *parent)
    : QWidget(parent), m_most(most), m_tooLarge(tooLarge), m_preview(new QLabel(this)),
      m_clear(new QPushButton(QStringLiteral("Steret'"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview->setObjectName(QStringLiteral("Preview"));
    // Leaves two pixels on each side for the frame: a limit of 16 by 16 gives a label of 20 by 20.
    m_preview->setFixedSize(most + QSize(4, 4));
    m_preview->setFrameShape(QFrame::Box);
    auto *choose = new QPushButton(QStringLiteral("Vybor"), this);
    choose->setObjectName(QStringLiteral("Vybor"));
    choose->setToolTip(QStringLiteral("Vybor izobrazhenija"));
    choose->setAutoDefault(false);
    m_clear->setObjectName(QStringLiteral("Steret"));
    m_clear->setAutoDefault(false);
    layout->addWidget(m_preview);
    layout->addWidget(choose);
    layout->addWidget(m_clear);
    layout->addStretch();
    connect(choose, &QPushButton::clicked, this, &PictureBox::choose);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        setPicture(QPixmap());
        emit changed();
    });
    // Starts without a picture, which also disables the clear button.
    setPicture(QPixmap());
}

void PictureBox::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    m_preview->setPixmap(picture);
    m_clear->setEnabled(!picture.isNull());
}

// Each early return comes before setPicture(), so a cancelled or failed choice keeps the old
// picture and emits nothing.
void PictureBox::choose()
{
    win::FileDialogRequest request;
    request.parent = this;
    request.title = QString::fromUtf8("Выбор изображения");
    request.filter = QStringLiteral("Bmp (*.bmp)|*.bmp");
    const QString fileName = win::Dialogs::instance().openFileName(request);
    if (fileName.isEmpty())
        return;
    QPixmap picture;
    if (!picture.load(fileName)) {
        win::Dialogs::instance().messageDlg(QString::fromUtf8("Не удалось прочитать изображение из файла %1")
                                                .arg(fileName),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
        return;
    }
    // A picture of exactly the limit is taken, and one side too long is enough to refuse it: 12 by
    // 8 fails a limit of 10 by 16.
    if (picture.width() > m_most.width() || picture.height() > m_most.height()) {
        win::Dialogs::instance().messageDlg(m_tooLarge, win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
        return;
    }
    // A bitmap is transparent where its corner colour is, as the grid paints it.
    if (!picture.hasAlphaChannel())
        picture.setMask(picture.createHeuristicMask());
    setPicture(picture);
    emit changed();
}
