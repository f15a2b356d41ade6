#include "uDateTimeSelector.h"

#include "datetime.h"
#include "uZavComFunctions.h"

TDateTimeSelector::TDateTimeSelector(QWidget *parent)
    : QDateTimeEdit(parent)
{
    setTimeSpec(Qt::LocalTime);
    setCalendarPopup(true);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_notifying)
            Change();
    });
    SetFormat(QString());
}

QDateTime TDateTimeSelector::DateTime() const
{
    return QDateTime(Date(), Time());
}

void TDateTimeSelector::setSilently(const QDateTime &value)
{
    const bool was = m_notifying;
    m_notifying = true;
    setDateTime(value);
    m_notifying = was;
}

void TDateTimeSelector::SetDate(const QDate &value)
{
    setSilently(QDateTime(value, Time()));
}

void TDateTimeSelector::SetTime(const QTime &value)
{
    setSilently(QDateTime(Date(), value));
}

void TDateTimeSelector::SetDateTime(const QDateTime &value)
{
    SetDate(value.date());
    SetTime(value.time());
}

void TDateTimeSelector::SetFormat(const QString &value)
{
    m_format = value;
    if (m_format.isEmpty()) {
        const QString date = QStringLiteral("dd") + DateSeparator() + QStringLiteral("MM") + DateSeparator();
        m_format = date + QStringLiteral("yyyy HH") + TimeSeparator() + QStringLiteral("mm");
    }
    setDisplayFormat(rtl::qtDateFormatFromWindows(m_format));
}

void TDateTimeSelector::SetUseCurrentDateTime(bool value)
{
    m_useCurrentDateTime = value;
    if (value)
        SetDateTime(QDateTime::currentDateTime());
}

void TDateTimeSelector::Change()
{
    if (OnChange)
        OnChange(this);
}
