#include "uFrmMessage.h"

#include "dialogs.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace {

// A wrapped text is as wide as its longest line up to Limit, not the narrow column a
// layout would give it.
void widenToText(QLabel *label, int limit)
{
    int widest = 0;
    for (const QString &line : label->text().split(u'\n'))
        widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
    label->setMinimumWidth(qMin(widest + 2, limit));
}

} // namespace

TFrmMessage::TFrmMessage(const QString &AText, const QString &ACaption, const QString &ATitle, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("FrmMessage"));
    QString caption = ACaption;
    if (caption.isEmpty() && QApplication::activeWindow())
        caption = QApplication::activeWindow()->windowTitle();
    if (caption.isEmpty())
        caption = QCoreApplication::applicationName();
    setWindowTitle(caption);
    const int wrapWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() / 2 : 640;
    auto *grid = new QGridLayout(this);
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    lbHeader = new QLabel(ATitle, this);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    lbHeader->setWordWrap(true);
    lbHeader->setMaximumWidth(wrapWidth);
    QFont bold = lbHeader->font();
    bold.setBold(true);
    lbHeader->setFont(bold);
    lbText = new QLabel(AText, this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setWordWrap(true);
    lbText->setMaximumWidth(wrapWidth);
    widenToText(lbHeader, wrapWidth);
    widenToText(lbText, wrapWidth);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    grid->addWidget(imgIcon, 0, 0, 2, 1);
    grid->addWidget(lbHeader, 0, 1);
    grid->addWidget(lbText, 1, 1);
    grid->addWidget(ok, 2, 0, 1, 2, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmMessage::SetStockIcon(int AType)
{
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (AType) {
    case IconWarning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case IconError:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case IconQuestion:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case IconNone:
        imgIcon->clear();
        return;
    default:
        break;
    }
    imgIcon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
}

void TFrmMessage::SetIconHandle(quintptr AIcon)
{
    // The handle is the caller's QIcon; the window only paints it.
    if (const auto *icon = reinterpret_cast<const QIcon *>(AIcon))
        imgIcon->setPixmap(icon->pixmap(32, 32));
}

QString TFrmMessage::Header() const
{
    return lbHeader->text();
}

QString TFrmMessage::Body() const
{
    return lbText->text();
}

void ShowMessageWindow(const QString &AText, const QString &ACaption, const QString &ATitle, int AIconType)
{
    TFrmMessage form(AText, ACaption, ATitle);
    form.SetStockIcon(AIconType);
    win::Dialogs::instance().exec(&form);
}
