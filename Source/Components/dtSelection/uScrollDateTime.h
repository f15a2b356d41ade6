#pragma once

#include "IInterfaceZavSources.h"
#include "uDateTimeSelector.h"
#include "zavcolor.h"
#include "zavsourceslink.h"

#include <QtWidgets/QWidget>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;

enum TPeriod { prDay, prMonth, prQuarter, prYear };

// A period control: begin and end selectors, a period button with a menu (day,
// month, quarter, year) and a scroll bar that shifts the whole period back and
// forth by whole periods.
class ZAVCOMPONENTS_EXPORT TScrollDateTime : public QWidget, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    explicit TScrollDateTime(QWidget *parent = nullptr);
    ~TScrollDateTime() override;

    TZavSourcesReference *SourceReference() const { return m_link.reference(); }
    void SetSourcesReference(TZavSourcesReference *value) override { AssignSourcesReference(value); }
    void AssignSourcesReference(TZavSourcesReference *value) { m_link.assign(value); }
    TZavSources *GetSources() const { return m_link.sources(); }
    void UpdateSource(TZavSources *sources) override;

    TBoundDateTimeSelector *SelectorBegin() const { return m_selectorBegin; }
    TBoundDateTimeSelector *SelectorEnd() const { return m_selectorEnd; }
    QDateTime GetBeginDate() const;
    void SetBeginDate(const QDateTime &value);
    QDateTime GetEndDate() const;
    void SetEndDate(const QDateTime &value);
    TPeriod Period() const { return m_period; }
    void SetPeriod(TPeriod value);
    int ScrollMax() const;
    void SetScrollMax(int value);
    QString Format() const { return m_format; }
    void SetFormat(const QString &value);
    bool UseSysLocaleFormat() const { return m_useSysLocaleFormat; }
    void SetUseSysLocaleFormat(bool value);
    TColor BtnPeriodFontColor() const { return m_btnPeriodFontColor; }
    void SetBtnPeriodFontColor(TColor value);

    QToolButton *PeriodButton() const { return m_button; }
    QMenu *PeriodMenu() const { return m_menu; }
    QScrollBar *ScrollBar() const { return m_scrollBar; }
    QAction *PeriodItem(TPeriod period) const;

    TNotifyEvent OnDateTimeChange;

    // The last day of the month of date.
    static QDate LastDayOfMonth(const QDate &date);
    // date moved by months with the day rule of the period shifts; an invalid
    // QDateTime when the month leaves the range one step of 12 can bring back.
    static QDateTime ShiftMonths(const QDateTime &value, int months);
    static QDateTime ShiftYears(const QDateTime &value, int years);

protected:
    virtual void DateTimeChange(QObject *sender);
    // Today's date; the period menu counts from it.
    virtual QDate Today() const;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void choosePeriod(TPeriod period);
    void fitSelectors();
    void scrollChanged(int position);
    void recentre();
    void shift(int delta);
    void layoutParts();
    void bindScroll(bool bind);

    TZavSourcesLink m_link;
    QString m_format;
    bool m_useSysLocaleFormat = false;
    TColor m_btnPeriodFontColor = ZavColor::clActiveCaption;
    TBoundDateTimeSelector *m_selectorBegin;
    QLabel *m_label;
    TBoundDateTimeSelector *m_selectorEnd;
    QToolButton *m_button;
    QScrollBar *m_scrollBar;
    QMenu *m_menu;
    QAction *m_items[4] = {};
    int m_previousPosition = 18;
    int m_currentPosition = 18;
    TPeriod m_period = prMonth;
    QMetaObject::Connection m_scrollConnection;
};
