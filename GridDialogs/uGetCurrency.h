#pragma once

// An amount: one edit formatted "0.00" under the money key filter.

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;

class TGetCurrencyFrm : public QDialog
{
    Q_OBJECT
public:
    TGetCurrencyFrm(const QString &ACaption, const QString &ALabel, double AValue, QWidget *AParent = nullptr);
    QLineEdit *Edit() const { return edValue; }
    QString LabelText() const;
    // The edit's number (after the edit was normalised).
    double Value() const;
    // As leaving the edit does: "0.00" form, unreadable text 0.
    void Normalise();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *lbValue = nullptr;
    QLineEdit *edValue = nullptr;
};

bool RunCurrency(const QString &ACaption, const QString &ALabel, double &AValue);
// Reads the text as a number (empty: 0), runs the dialog and writes "0.00" back on OK.
bool RunCurrencyText(const QString &ACaption, const QString &ALabel, QString &AValue);
