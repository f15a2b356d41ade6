#include "uScrollDateTime.h"

#include "uZavComFunctions.h"

#include <QtCore/QEvent>
#include <QtGui/QActionGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace {
constexpr int DesignWidth = 280;
constexpr int periodTextIds[4] = {139, 140, 145, 141}; // day, month, quarter, year
const QTime endOfDay(23, 59, 59, 999);
} // namespace

TScrollDateTime::TScrollDateTime(QWidget *parent)
    : QWidget(parent)
    , m_link(this)
    , m_selectorBegin(new TBoundDateTimeSelector(this))
    , m_label(new QLabel(QStringLiteral("-"), this))
    , m_selectorEnd(new TBoundDateTimeSelector(this))
    , m_button(new QToolButton(this))
    , m_scrollBar(new QScrollBar(Qt::Horizontal, this))
    , m_menu(new QMenu(this))
{
    m_selectorBegin->setObjectName(QStringLiteral("BeginPeriod"));
    m_selectorEnd->setObjectName(QStringLiteral("EndPeriod"));
    m_selectorBegin->OnChange = [this](QObject *sender) { DateTimeChange(sender); };
    m_selectorEnd->OnChange = [this](QObject *sender) { DateTimeChange(sender); };

    QFont labelFont = m_label->font();
    labelFont.setPointSize(10);
    m_label->setFont(labelFont);
    m_label->adjustSize();

    QFont buttonFont(QStringLiteral("Courier New"), 8);
    buttonFont.setBold(true);
    m_button->setFont(buttonFont);
    SetBtnPeriodFontColor(m_btnPeriodFontColor);
    connect(m_button, &QToolButton::clicked, this, [this] {
        m_menu->popup(m_button->mapToGlobal(QPoint(m_button->width(), -1)));
    });

    m_scrollBar->setObjectName(QStringLiteral("ScrollBarDateTime"));
    m_scrollBar->setRange(1, 36);
    m_scrollBar->setValue(18);
    // A click beside the thumb moves one period, as the arrows do.
    m_scrollBar->setPageStep(1);

    auto *group = new QActionGroup(m_menu);
    for (int i = 0; i < 4; ++i) {
        m_items[i] = m_menu->addAction(QString());
        m_items[i]->setCheckable(true);
        group->addAction(m_items[i]);
        connect(m_items[i], &QAction::triggered, this, [this, i] { choosePeriod(TPeriod(i)); });
    }
    connect(m_menu, &QMenu::aboutToHide, this, [this] { recentre(); });

    AssignSourcesReference(nullptr); // sets the default menu captions
    setMinimumSize(DesignWidth, 45);
    setGeometry(0, 0, DesignWidth, 45);
    bindScroll(true);
    SetPeriod(prMonth);

    // The format both selectors show until Format is set.
    const QString date = QStringLiteral("dd") + DateSeparator() + QStringLiteral("MM") + DateSeparator();
    SetFormat(date + QStringLiteral("yyyy HH") + TimeSeparator() + QStringLiteral("mm") + TimeSeparator()
              + QStringLiteral("ss"));
    layoutParts();
}

TScrollDateTime::~TScrollDateTime()
{
    m_link.release();
}

void TScrollDateTime::UpdateSource(TZavSources *sources)
{
    for (int i = 0; i < 4; ++i)
        m_items[i]->setText(GetTextOfID(sources, periodTextIds[i]));
    SetPeriod(m_period);
}

QAction *TScrollDateTime::PeriodItem(TPeriod period) const
{
    return m_items[int(period)];
}

QDateTime TScrollDateTime::GetBeginDate() const
{
    return m_selectorBegin->DateTime();
}

void TScrollDateTime::SetBeginDate(const QDateTime &value)
{
    m_selectorBegin->SetDateTime(value);
}

QDateTime TScrollDateTime::GetEndDate() const
{
    return m_selectorEnd->DateTime();
}

void TScrollDateTime::SetEndDate(const QDateTime &value)
{
    m_selectorEnd->SetDateTime(value);
}

void TScrollDateTime::SetPeriod(TPeriod value)
{
    m_period = value;
    QAction *item = m_items[int(value)];
    item->setChecked(true);
    m_button->setToolTip(item->text());
    m_button->setText(item->text().left(1));
}

int TScrollDateTime::ScrollMax() const
{
    return m_scrollBar->maximum();
}

void TScrollDateTime::SetScrollMax(int value)
{
    m_scrollBar->setMaximum(value);
}

void TScrollDateTime::SetFormat(const QString &value)
{
    m_format = value;
    m_selectorBegin->SetFormat(value);
    m_selectorEnd->SetFormat(value);
    fitSelectors();
}

void TScrollDateTime::SetUseSysLocaleFormat(bool value)
{
    m_useSysLocaleFormat = value;
    if (value)
        SetFormat(GetLocaleDateTimeFormat());
}

void TScrollDateTime::SetBtnPeriodFontColor(TColor value)
{
    m_btnPeriodFontColor = value;
    QPalette pal = m_button->palette();
    pal.setColor(QPalette::ButtonText, ColorToQColor(value));
    m_button->setPalette(pal);
}

void TScrollDateTime::DateTimeChange(QObject *sender)
{
    if (OnDateTimeChange)
        OnDateTimeChange(sender);
}

QDate TScrollDateTime::Today() const
{
    return QDate::currentDate();
}

void TScrollDateTime::choosePeriod(TPeriod period)
{
    m_items[int(period)]->setChecked(true);
    SetPeriod(period);
    m_scrollBar->setFocus();
    const QDate today = Today();
    QDate begin = today;
    QDate end = today;
    switch (period) {
    case prDay:
        break;
    case prMonth:
        begin = QDate(today.year(), today.month(), 1);
        end = LastDayOfMonth(today);
        break;
    case prQuarter: {
        const int q = ((today.month() - 1) / 3) * 3;
        begin = QDate(today.year(), q + 1, 1);
        end = LastDayOfMonth(QDate(today.year(), q + 3, 1));
        break;
    }
    case prYear:
        begin = QDate(today.year(), 1, 1);
        end = QDate(today.year(), 12, 31);
        break;
    }
    m_selectorBegin->SetDateTime(QDateTime(begin, QTime(0, 0)));
    m_selectorEnd->SetDateTime(QDateTime(end, endOfDay));
    DateTimeChange(this);
}

void TScrollDateTime::bindScroll(bool bind)
{
    if (bind) {
        m_scrollConnection = connect(m_scrollBar, &QScrollBar::valueChanged, this,
                                     &TScrollDateTime::scrollChanged);
    } else {
        disconnect(m_scrollConnection);
    }
}

void TScrollDateTime::recentre()
{
    // Re-centring after the menu closes never shifts the dates.
    bindScroll(false);
    const int middle = ScrollMax() / 2;
    m_scrollBar->setValue(middle);
    m_previousPosition = middle;
    m_currentPosition = middle;
    bindScroll(true);
}

void TScrollDateTime::scrollChanged(int position)
{
    m_previousPosition = m_currentPosition;
    m_currentPosition = position;
    if (m_previousPosition != m_currentPosition)
        shift(m_currentPosition - m_previousPosition);
    DateTimeChange(this);
}

void TScrollDateTime::shift(int delta)
{
    for (TBoundDateTimeSelector *selector : {m_selectorBegin, m_selectorEnd}) {
        const QDateTime value = selector->DateTime();
        QDateTime shifted;
        switch (m_period) {
        case prDay: shifted = value.addDays(delta); break;
        case prMonth: shifted = ShiftMonths(value, delta); break;
        case prQuarter: shifted = ShiftMonths(value, 3 * delta); break;
        case prYear: shifted = ShiftYears(value, delta); break;
        }
        if (shifted.isValid())
            selector->SetDateTime(shifted);
    }
}

QDate TScrollDateTime::LastDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

namespace {
QDateTime withDayRule(const QDate &old, int year, int month, const QTime &time)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return QDateTime();
    const bool wasLast = old.day() == old.daysInMonth();
    const int day = (wasLast || first.daysInMonth() < old.day()) ? first.daysInMonth() : old.day();
    return QDateTime(QDate(year, month, day), time);
}
} // namespace

QDateTime TScrollDateTime::ShiftMonths(const QDateTime &value, int months)
{
    const QDate d = value.date();
    int year = d.year();
    int month = d.month() + months;
    if (month <= 0) {
        --year;
        month += 12;
    } else if (month > 12) {
        ++year;
        month -= 12;
    }
    if (month < 1 || month > 12)
        return QDateTime();
    return withDayRule(d, year, month, value.time());
}

QDateTime TScrollDateTime::ShiftYears(const QDateTime &value, int years)
{
    const QDate d = value.date();
    return withDayRule(d, d.year() + years, d.month(), value.time());
}

void TScrollDateTime::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool TScrollDateTime::event(QEvent *event)
{
    // A selector asks for other room when its format or check box changes; while the
    // control is hidden it does not ask, so the room is looked at again when shown.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        fitSelectors();
    return QWidget::event(event);
}

// At least as wide as both selectors side by side showing their whole values.
void TScrollDateTime::fitSelectors()
{
    const int selector = qMax(m_selectorBegin->sizeHint().width(), m_selectorEnd->sizeHint().width());
    setMinimumWidth(qMax(DesignWidth, 2 * selector + m_label->width() + 12));
    layoutParts();
}

void TScrollDateTime::layoutParts()
{
    const int w = width();
    const int l = m_label ? m_label->width() : 4;
    const int a = (w - l - 12) / 2;
    m_label->move(w / 2 - l / 2, 4);
    m_selectorBegin->setGeometry(2, 2, a, m_selectorBegin->height());
    m_selectorEnd->setGeometry(a + l + 10, 2, a, m_selectorEnd->height());
    m_button->setGeometry(w - 27, 24, 25, 18);
    m_scrollBar->setGeometry(3, 27, w - 32, 12);
}
