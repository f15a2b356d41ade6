#include "uGetCurrency.h"

#include "dialogs.h"
#include "uComFunctions.h"
#include "uGridDialogsCommon.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QString amountText(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

double readAmount(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.remove(QLocale().groupSeparator());
    t.replace(QLocale().decimalPoint(), QStringLiteral("."));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble(ok);
}
} // namespace

TGetCurrencyFrm::TGetCurrencyFrm(const QString &ACaption, const QString &ALabel, double AValue, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("GetCurrencyFrm"));
    if (!ACaption.isEmpty())
        setWindowTitle(ACaption);
    auto *layout = new QVBoxLayout(this);
    lbValue = new QLabel(this);
    lbValue->setObjectName(QStringLiteral("lbValue"));
    if (!ALabel.isEmpty())
        lbValue->setText(ALabel);
    edValue = new QLineEdit(amountText(AValue), this);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->installEventFilter(this);
    layout->addWidget(lbValue);
    layout->addWidget(edValue);
    QPushButton *ok = gd::AddOkCancelRow(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"), false);
    connect(ok, &QPushButton::clicked, this, [this] {
        Normalise();
        accept();
    });
    connect(edValue, &QLineEdit::editingFinished, this, &TGetCurrencyFrm::Normalise);
}

bool TGetCurrencyFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edValue && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().size() == 1 && key->text()[0].isPrint()) {
            QChar c = key->text()[0];
            CurrencyKeyPress(edValue, c);
            return c.isNull();
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TGetCurrencyFrm::LabelText() const
{
    return lbValue->text();
}

void TGetCurrencyFrm::Normalise()
{
    CurrencyExit(edValue);
}

double TGetCurrencyFrm::Value() const
{
    bool ok = false;
    const double value = readAmount(edValue->text(), &ok);
    return ok ? value : 0.0;
}

bool RunCurrency(const QString &ACaption, const QString &ALabel, double &AValue)
{
    TGetCurrencyFrm form(ACaption, ALabel, AValue);
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return false;
    AValue = form.Value();
    return true;
}

bool RunCurrencyText(const QString &ACaption, const QString &ALabel, QString &AValue)
{
    bool ok = false;
    double value = AValue.trimmed().isEmpty() ? 0.0 : readAmount(AValue, &ok);
    if (!RunCurrency(ACaption, ALabel, value))
        return false;
    AValue = amountText(value);
    return true;
}
