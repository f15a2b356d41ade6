#pragma once

#include "REdit.h"

// A numeric value with a range, a display format and sign handling. The text is
// the only store of the value: Value is always read back from it.
class ZAVCOMPONENTS_EXPORT TRNumericEdit : public TZavEdit
{
    Q_OBJECT
public:
    explicit TRNumericEdit(QWidget *parent = nullptr);

    bool CheckRange() const { return m_checkRange; }
    void SetCheckRange(bool value) { m_checkRange = value; }
    bool IntegersOnly() const { return m_integersOnly; }
    virtual void SetIntegersOnly(bool value);
    double Min() const { return m_min; }
    virtual void SetMin(double value);
    double Max() const { return m_max; }
    virtual void SetMax(double value);
    QString DisplayFormat() const { return m_displayFormat; }
    virtual void SetDisplayFormat(const QString &value);

    virtual double GetValue();
    virtual void SetValue(double value);
    virtual qint64 GetIntValue();
    virtual void SetIntValue(qint64 value);

    // The range rule; the result is kept as the last value.
    virtual double CheckValue(double value);
    virtual QString FormatText(double value) const;
    // 0 for an empty text; a text that does not convert beeps and gives 0.
    virtual double EvaluateText(bool *ok = nullptr) const;
    virtual bool IsValidChar(QChar key) const;

protected:
    void KeyPress(QChar &key) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_checkRange = false;
    bool m_integersOnly = true;
    double m_min = 0;
    double m_max = 0;
    QString m_displayFormat;
    double m_lastValue = 0;
};
