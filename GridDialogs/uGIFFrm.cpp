#include "uGIFFrm.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace gd {

TGIFFrm::TGIFFrm(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("GIFFrm"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    Animation = new QProgressBar(this);
    Animation->setObjectName(QStringLiteral("Animation"));
    Animation->setRange(0, 0);
    Animation->setTextVisible(false);
    lText = new QLabel(this);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setAlignment(Qt::AlignCenter);
    layout->addWidget(Animation);
    layout->addWidget(lText);
}

void TGIFFrm::SetText(const QString &AText)
{
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lText->setText(text);
    adjustSize();
}

QString TGIFFrm::Text() const
{
    return lText->text();
}

void TGIFFrm::PlaceAt(int ATop)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int left = area.left() + (area.width() - width()) / 2;
    const int top = ATop == -1 ? area.top() + (area.height() - height()) / 2 : ATop;
    move(left, top);
}

TGIFFrm *CreateGifWindow(const QString &AText, int ATop, bool AProcessMessages)
{
    auto *form = new TGIFFrm;
    form->SetText(AText);
    form->PlaceAt(ATop);
    form->show();
    if (AProcessMessages)
        QCoreApplication::processEvents();
    return form;
}

} // namespace gd
