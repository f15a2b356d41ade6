#include "dbnavigator.h"

#include "dataset.h"
#include "datasource.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

namespace {

struct ButtonDef
{
    TDBNavigator::Button which;
    const char *name;
};

constexpr ButtonDef ButtonDefs[] = {
    {TDBNavigator::nbFirst, "First"}, {TDBNavigator::nbPrior, "Prior"},     {TDBNavigator::nbNext, "Next"},
    {TDBNavigator::nbLast, "Last"},   {TDBNavigator::nbRefresh, "Refresh"},
};

constexpr int GlyphSide = 16;

// A triangle pointing left or right with its point at Tip.
QPolygonF arrowHead(qreal tip, bool left)
{
    const qreal base = left ? tip + 6 : tip - 6;
    return QPolygonF({QPointF(tip, 8), QPointF(base, 3), QPointF(base, 13)});
}

// The navigator's own picture of a button, drawn plain in the dark tone of the resource
// module's pictures; the form replaces it by the module's glyph where it has one.
QIcon ownGlyph(TDBNavigator::Button which)
{
    QPixmap pixmap(GlyphSide, GlyphSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x33, 0x33, 0x44);
    painter.setBrush(ink);
    painter.setPen(Qt::NoPen);
    switch (which) {
    case TDBNavigator::nbFirst:
        painter.drawRect(QRectF(3, 3, 2, 10));
        painter.drawPolygon(arrowHead(6, true));
        break;
    case TDBNavigator::nbPrior:
        painter.drawPolygon(arrowHead(5, true));
        break;
    case TDBNavigator::nbNext:
        painter.drawPolygon(arrowHead(11, false));
        break;
    case TDBNavigator::nbLast:
        painter.drawPolygon(arrowHead(10, false));
        painter.drawRect(QRectF(11, 3, 2, 10));
        break;
    case TDBNavigator::nbRefresh: {
        painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.arcMoveTo(QRectF(3, 3, 10, 10), 90);
        arc.arcTo(QRectF(3, 3, 10, 10), 90, 270);
        painter.drawPath(arc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(QPolygonF({QPointF(11, 0.5), QPointF(11, 7.5), QPointF(6.5, 4)}));
        break;
    }
    default:
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TDBNavigator::TDBNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonDef &def : ButtonDefs) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setIcon(ownGlyph(def.which));
        button->setIconSize(QSize(GlyphSide, GlyphSide));
        button->setAutoRaise(true);
        const Button which = def.which;
        connect(button, &QToolButton::clicked, this, [this, which] { run(which); });
        layout->addWidget(button);
        m_buttons[which] = button;
    }
    updateButtons();
}

TDBNavigator::~TDBNavigator()
{
    setDataSource(nullptr);
}

void TDBNavigator::setDataSource(db::DataSource *source)
{
    if (m_source && m_link >= 0)
        m_source->removeLink(m_link);
    m_source = source;
    m_link = -1;
    if (m_source) {
        // The data set tells its sources about a move before it sets its first and last
        // record flags, so the buttons follow once the move is complete.
        db::DataSource::Link link;
        link.activeChanged = [this] { scheduleUpdate(); };
        link.recordChanged = [this] { scheduleUpdate(); };
        link.dataChanged = [this](db::Field *) { scheduleUpdate(); };
        m_link = m_source->addLink(link);
    }
    updateButtons();
}

QToolButton *TDBNavigator::button(Button which) const
{
    return m_buttons[which];
}

TNavigatorButtons TDBNavigator::Buttons() const
{
    TNavigatorButtons buttons;
    for (QToolButton *button : m_buttons)
        buttons << button;
    return buttons;
}

void TDBNavigator::run(Button which)
{
    db::DataSet *dataSet = m_source ? m_source->dataSet() : nullptr;
    if (!dataSet || !dataSet->isActive())
        return;
    switch (which) {
    case nbFirst: dataSet->first(); break;
    case nbPrior: dataSet->prior(); break;
    case nbNext: dataSet->next(); break;
    case nbLast: dataSet->last(); break;
    case nbRefresh: dataSet->refresh(); break;
    default: break;
    }
    updateButtons();
}

void TDBNavigator::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, [this] { updateButtons(); }, Qt::QueuedConnection);
}

void TDBNavigator::updateButtons()
{
    m_updatePending = false;
    const db::DataSet *dataSet = m_source ? m_source->dataSet() : nullptr;
    const bool active = dataSet && dataSet->isActive();
    const bool upOk = active && !dataSet->isBof();
    const bool downOk = active && !dataSet->isEof();
    m_buttons[nbFirst]->setEnabled(upOk);
    m_buttons[nbPrior]->setEnabled(upOk);
    m_buttons[nbNext]->setEnabled(downOk);
    m_buttons[nbLast]->setEnabled(downOk);
    m_buttons[nbRefresh]->setEnabled(active);
}
