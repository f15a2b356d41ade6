#pragma once

// A date-and-time period with optional open ends, limits and the caller's check.

#include <QtCore/QDateTime>
#include <QtWidgets/QDialog>

#include <functional>

class QCheckBox;
class QWidget;
class TDateTimeSelector;
class TScrollDateTime;

class TFrmGetPeriod : public QDialog
{
    Q_OBJECT
public:
    using CheckProc = std::function<bool(QDateTime &ABegin, QDateTime &AEnd)>;

    // AMin, AMax: invalid or day 0 gives the open limits 31.12.1899 and 01.01.3000.
    TFrmGetPeriod(const QDateTime &ABegin, const QDateTime &AEnd, const QDateTime &AMin, const QDateTime &AMax,
                  bool AShowNotLimited, const CheckProc &ACheck, const QString &ACaption, QWidget *AParent = nullptr);

    static QDateTime LowerOpen();
    static QDateTime UpperOpen();

    QDateTime Begin() const;
    QDateTime End() const;
    void SetBegin(const QDateTime &AValue);
    void SetEnd(const QDateTime &AValue);
    QDateTime Lower() const { return m_lower; }
    QDateTime Upper() const { return m_upper; }
    QCheckBox *OpenBegin() const { return cbOpenBegin; }
    QCheckBox *OpenEnd() const { return cbOpenEnd; }
    TScrollDateTime *PeriodControl() const { return sdtPeriod; }
    bool OpenPanelVisible() const;
    // OK: refused when the end is before the begin or the check refuses.
    void Confirm();

private:
    // The begin and the end are the period control's selectors.
    TScrollDateTime *sdtPeriod = nullptr;
    TDateTimeSelector *dtBegin = nullptr;
    TDateTimeSelector *dtEnd = nullptr;
    QCheckBox *cbOpenBegin = nullptr;
    QCheckBox *cbOpenEnd = nullptr;
    QWidget *pnOpen = nullptr;
    QDateTime m_lower;
    QDateTime m_upper;
    QDateTime m_keptBegin;
    QDateTime m_keptEnd;
    CheckProc m_check;
};
