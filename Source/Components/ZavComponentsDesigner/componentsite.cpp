#include "componentsite.h"

#include "palettepicture.h"

#include <QtGui/QPainter>

namespace {
constexpr int pictureSize = 24;
}

TComponentSite::TComponentSite(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden on its own account, so showing the form leaves it hidden.
    setVisible(false);
}

TComponentSite::~TComponentSite()
{
    delete m_component.data();
}

QWidget *TComponentSite::owner()
{
    return parentWidget() ? parentWidget()->window() : this;
}

void TComponentSite::setComponent(QObject *component)
{
    Q_ASSERT(component && !m_component);
    m_component = component;
    setToolTip(QString::fromLatin1(component->metaObject()->className()));
}

void TComponentSite::setDesignTime(bool value)
{
    m_designTime = value;
    setVisible(value);
}

QSize TComponentSite::sizeHint() const
{
    return {pictureSize + 4, pictureSize + 4};
}

void TComponentSite::paintEvent(QPaintEvent *)
{
    if (!m_designTime || !m_component)
        return;
    QPainter painter(this);
    const QPixmap picture = palettePicture(QString::fromLatin1(m_component->metaObject()->className()), pictureSize);
    painter.drawPixmap((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
}
