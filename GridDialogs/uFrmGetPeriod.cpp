#include "uFrmGetPeriod.h"

#include "uGridDialogsCommon.h"

#include "uAppLanguage.h"
#include "uScrollDateTime.h"

#include <QtCore/QLocale>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString PeriodFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
}

QDateTime TFrmGetPeriod::LowerOpen()
{
    return QDateTime(QDate(1899, 12, 31), QTime(0, 0));
}

QDateTime TFrmGetPeriod::UpperOpen()
{
    return QDateTime(QDate(3000, 1, 1), QTime(0, 0));
}

TFrmGetPeriod::TFrmGetPeriod(const QDateTime &ABegin, const QDateTime &AEnd, const QDateTime &AMin,
                             const QDateTime &AMax, bool AShowNotLimited, const CheckProc &ACheck,
                             const QString &ACaption, QWidget *AParent)
    : QDialog(AParent), m_check(ACheck)
{
    setObjectName(QStringLiteral("FrmGetPeriod"));
    setWindowTitle(ACaption);
    m_upper = AMax.isValid() ? qMin(AMax, UpperOpen()) : UpperOpen();
    m_lower = AMin.isValid() ? qMax(AMin, LowerOpen()) : LowerOpen();
    auto *layout = new QVBoxLayout(this);
    sdtPeriod = new TScrollDateTime(this);
    sdtPeriod->setObjectName(QStringLiteral("sdtPeriod"));
    sdtPeriod->SetFormat(PeriodFormat);
    // The period menu in the operator's language.
    for (TPeriod period : {prDay, prMonth, prQuarter, prYear})
        sdtPeriod->PeriodItem(period)->setText(gd::Ru(sdtPeriod->PeriodItem(period)->text()));
    sdtPeriod->SetPeriod(sdtPeriod->Period());
    dtBegin = sdtPeriod->SelectorBegin();
    dtEnd = sdtPeriod->SelectorEnd();
    for (TDateTimeSelector *edit : {dtBegin, dtEnd})
        edit->setDateTimeRange(m_lower, m_upper);
    layout->addWidget(sdtPeriod);
    pnOpen = new QWidget(this);
    pnOpen->setObjectName(QStringLiteral("pnOpen"));
    auto *open = new QHBoxLayout(pnOpen);
    cbOpenBegin = new QCheckBox(gd::Ru(QStringLiteral("Без начала")), pnOpen);
    cbOpenBegin->setObjectName(QStringLiteral("cbOpenBegin"));
    cbOpenEnd = new QCheckBox(gd::Ru(QStringLiteral("Без окончания")), pnOpen);
    cbOpenEnd->setObjectName(QStringLiteral("cbOpenEnd"));
    // Month names in the operator's language, as the format is.
    const QString hintFormat = gd::Ru(QStringLiteral("dd MMMM yyyy 'г.'\n(hh:mm:ss)"));
    const QLocale locale = OperatorLocale();
    cbOpenBegin->setToolTip(locale.toString(m_lower, hintFormat));
    cbOpenEnd->setToolTip(locale.toString(m_upper, hintFormat));
    open->addWidget(cbOpenBegin);
    open->addWidget(cbOpenEnd);
    layout->addWidget(pnOpen);
    pnOpen->setVisible(AShowNotLimited);
    QPushButton *ok = gd::AddOkCancelRow(this, layout, QStringLiteral("OK"), gd::Ru(QStringLiteral("Отмена")));
    connect(ok, &QPushButton::clicked, this, &TFrmGetPeriod::Confirm);

    sdtPeriod->SetBeginDate(ABegin > m_lower ? ABegin : m_lower);
    sdtPeriod->SetEndDate(AEnd < m_upper ? AEnd : m_upper);
    m_keptBegin = Begin();
    m_keptEnd = End();
    cbOpenBegin->setChecked(!(ABegin > m_lower));
    cbOpenEnd->setChecked(!(AEnd < m_upper));
    dtBegin->setEnabled(!(AShowNotLimited && cbOpenBegin->isChecked()));
    dtEnd->setEnabled(!(AShowNotLimited && cbOpenEnd->isChecked()));
    connect(cbOpenBegin, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_keptBegin = Begin();
            SetBegin(m_lower);
        } else {
            SetBegin(m_keptBegin);
        }
        dtBegin->setEnabled(!on);
    });
    connect(cbOpenEnd, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_keptEnd = End();
            SetEnd(m_upper);
        } else {
            SetEnd(m_keptEnd);
        }
        dtEnd->setEnabled(!on);
    });
}

QDateTime TFrmGetPeriod::Begin() const
{
    return sdtPeriod->GetBeginDate();
}

QDateTime TFrmGetPeriod::End() const
{
    return sdtPeriod->GetEndDate();
}

void TFrmGetPeriod::SetBegin(const QDateTime &AValue)
{
    sdtPeriod->SetBeginDate(AValue);
}

void TFrmGetPeriod::SetEnd(const QDateTime &AValue)
{
    sdtPeriod->SetEndDate(AValue);
}

bool TFrmGetPeriod::OpenPanelVisible() const
{
    return !pnOpen->isHidden();
}

void TFrmGetPeriod::Confirm()
{
    if (End() < Begin()) {
        gd::Inform(gd::Ru(QStringLiteral("Дата начала должна быть меньше даты окончания")));
        dtBegin->setFocus();
        return;
    }
    QDateTime begin = Begin();
    QDateTime end = End();
    if (m_check && !m_check(begin, end)) {
        dtBegin->setFocus();
        return;
    }
    accept();
}
