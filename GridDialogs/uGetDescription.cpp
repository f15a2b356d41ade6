#include "uGetDescription.h"

#include "dialogs.h"
#include "uGridDialogsCommon.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TGetDescriptionFrm::TGetDescriptionFrm(const QString &ACaption, const QString &AGroupCaption, int AMaxLen,
                                       bool ANotEmpty, QWidget *AParent)
    : QDialog(AParent), m_maxLen(AMaxLen), m_notEmpty(ANotEmpty)
{
    setObjectName(QStringLiteral("GetDescriptionFrm"));
    setWindowTitle(ACaption);
    auto *layout = new QVBoxLayout(this);
    gbText = new QGroupBox(this);
    gbText->setObjectName(QStringLiteral("gbText"));
    QString group = AGroupCaption;
    if (!ANotEmpty && !group.isEmpty())
        group += QStringLiteral(" (") + gd::Ru(QStringLiteral("необязательно")) + QLatin1Char(')');
    gbText->setTitle(group);
    auto *inner = new QVBoxLayout(gbText);
    mmText = new QPlainTextEdit(gbText);
    mmText->setObjectName(QStringLiteral("mmText"));
    inner->addWidget(mmText);
    layout->addWidget(gbText);
    connect(mmText, &QPlainTextEdit::textChanged, this, [this] {
        if (m_maxLen > 0 && mmText->toPlainText().size() > m_maxLen) {
            const QSignalBlocker blocker(mmText);
            mmText->setPlainText(mmText->toPlainText().left(m_maxLen));
            mmText->moveCursor(QTextCursor::End);
        }
    });
    QPushButton *ok = gd::AddOkCancelRow(this, layout, QStringLiteral("OK"), gd::Ru(QStringLiteral("Отмена")));
    connect(ok, &QPushButton::clicked, this, &TGetDescriptionFrm::Confirm);
}

void TGetDescriptionFrm::SetText(const QString &AText)
{
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    mmText->setPlainText(text);
}

QString TGetDescriptionFrm::Text() const
{
    const QString text = mmText->toPlainText();
    if (text.isEmpty())
        return {};
    QString result;
    for (const QString &line : text.split(QLatin1Char('\n')))
        result += line + QStringLiteral("\r\n");
    return result;
}

QString TGetDescriptionFrm::GroupCaption() const
{
    return gbText->title();
}

void TGetDescriptionFrm::Confirm()
{
    if (m_notEmpty && mmText->toPlainText().trimmed().isEmpty()) {
        gd::Inform(gd::Ru(QStringLiteral("Введите текст")));
        return;
    }
    accept();
}

bool RunDescription(QString &AText, const QString &ACaption, int AMaxLen, const QString &AGroupCaption, bool ANotEmpty)
{
    TGetDescriptionFrm form(ACaption, AGroupCaption, AMaxLen, ANotEmpty);
    form.SetText(AText);
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return false;
    AText = form.Text();
    return true;
}
