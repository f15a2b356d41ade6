#pragma once

#include "REdit.h"

#include <QtWidgets/QDateTimeEdit>

class QCheckBox;

// A date and time picker that keeps its date part and its time part apart and
// together. Format is in the Windows notation ("dd.MM.yyyy HH:mm"). OnChange
// fires once per change the user makes, never for values set in code.
class ZAVCOMPONENTS_EXPORT TDateTimeSelector : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit TDateTimeSelector(QWidget *parent = nullptr);

    QDate Date() const { return dateTime().date(); }
    void SetDate(const QDate &value);
    QTime Time() const { return dateTime().time(); }
    void SetTime(const QTime &value);
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime &value);
    QString Format() const { return m_format; }
    // An empty format is the locale's "dd.MM.yyyy HH:mm".
    void SetFormat(const QString &value);
    bool UseCurrentDateTime() const { return m_useCurrentDateTime; }
    void SetUseCurrentDateTime(bool value);
    // A check box before the value: while it is clear the value stands unused and the
    // user cannot change it; ticking or clearing it is a change of its own.
    bool ShowCheckbox() const { return m_checkBox != nullptr; }
    void SetShowCheckbox(bool value);
    bool Checked() const { return m_checked; }
    void SetChecked(bool value);

    TNotifyEvent OnChange;

    // Room for the whole value in its format, and for the check box before it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void Change();

    void resizeEvent(QResizeEvent *event) override;

private:
    void setSilently(const QDateTime &value);
    void placeCheckBox();

    bool m_notifying = false;
    bool m_useCurrentDateTime = false;
    bool m_checked = true;
    QCheckBox *m_checkBox = nullptr;
    QDateTime m_held; // the value kept while the box is clear
    QString m_format;
};

// A selector stored with its owner, the begin or the end of a period.
class ZAVCOMPONENTS_EXPORT TBoundDateTimeSelector : public TDateTimeSelector
{
    Q_OBJECT
public:
    using TDateTimeSelector::TDateTimeSelector;
};
