#include "dbnavigator.h"

#include "dataset.h"
#include "datasource.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

namespace {

struct ButtonDef
{
    TDBNavigator::Button which;
    const char *name;
    QStyle::StandardPixmap icon;
};

constexpr ButtonDef ButtonDefs[] = {
    {TDBNavigator::nbFirst, "First", QStyle::SP_MediaSkipBackward},
    {TDBNavigator::nbPrior, "Prior", QStyle::SP_MediaSeekBackward},
    {TDBNavigator::nbNext, "Next", QStyle::SP_MediaSeekForward},
    {TDBNavigator::nbLast, "Last", QStyle::SP_MediaSkipForward},
    {TDBNavigator::nbRefresh, "Refresh", QStyle::SP_BrowserReload},
};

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
        button->setIcon(style()->standardIcon(def.icon));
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
