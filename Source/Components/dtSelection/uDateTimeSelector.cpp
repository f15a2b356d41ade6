#include "uDateTimeSelector.h"

#include "datetime.h"
#include "uZavComFunctions.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

TDateTimeSelector::TDateTimeSelector(QWidget *parent)
    : QDateTimeEdit(parent)
{
    setTimeSpec(Qt::LocalTime);
    setCalendarPopup(true);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_notifying)
            return;
        if (!m_checked) {
            setSilently(m_held); // a clear box: the value is not the user's to change
            return;
        }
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

void TDateTimeSelector::SetShowCheckbox(bool value)
{
    if (value == ShowCheckbox())
        return;
    if (!value) {
        delete m_checkBox;
        m_checkBox = nullptr;
        lineEdit()->setTextMargins(0, 0, 0, 0);
        SetChecked(true);
        updateGeometry();
        return;
    }
    m_checkBox = new QCheckBox(this);
    m_checkBox->setObjectName(QStringLiteral("CheckBox"));
    m_checkBox->setChecked(m_checked);
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    connect(m_checkBox, &QCheckBox::clicked, this, [this](bool checked) {
        SetChecked(checked);
        Change();
    });
    placeCheckBox();
    m_checkBox->show();
    updateGeometry();
}

void TDateTimeSelector::SetChecked(bool value)
{
    m_checked = value;
    m_held = DateTime();
    if (m_checkBox)
        m_checkBox->setChecked(value);
    setReadOnly(!value);
}

QSize TDateTimeSelector::sizeHint() const
{
    QSize hint = QDateTimeEdit::sizeHint();
    if (m_checkBox)
        hint.rwidth() += m_checkBox->sizeHint().width() + 2;
    return hint;
}

QSize TDateTimeSelector::minimumSizeHint() const
{
    return sizeHint();
}

void TDateTimeSelector::placeCheckBox()
{
    if (!m_checkBox)
        return;
    const QSize hint = m_checkBox->sizeHint();
    m_checkBox->setGeometry(3, (height() - hint.height()) / 2, hint.width(), hint.height());
    lineEdit()->setTextMargins(hint.width() + 2, 0, 0, 0);
}

void TDateTimeSelector::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    placeCheckBox();
}

void TDateTimeSelector::Change()
{
    if (OnChange)
        OnChange(this);
}
