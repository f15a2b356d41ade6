#include "uServiceLegend.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

QLabel *AddLegendPicture(QBoxLayout *Row, const QPixmap &Picture, const QString &Text)
{
    QWidget *panel = Row->parentWidget();
    auto *shape = new QLabel(panel);
    shape->setPixmap(Picture);
    auto *text = new QLabel(Text, panel);
    Row->addWidget(shape);
    Row->addWidget(text);
    return text;
}
