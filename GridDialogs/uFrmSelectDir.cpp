#include "uFrmSelectDir.h"

#include "dialogs.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QFileInfo>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace {
// A folder of a usual depth, "/home/operator/kiv/export/terminals", fits the line whole.
constexpr int UsualPathLetters = 48;
} // namespace

TFrmSelectDir::TFrmSelectDir(const QString &ADir, const QString &ATopText, const QString &ABrowseCaption,
                             QWidget *AParent)
    : QDialog(AParent), m_browseCaption(ABrowseCaption)
{
    setObjectName(QStringLiteral("FrmSelectDir"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QLabel(ATopText, this);
    top->setObjectName(QStringLiteral("lbTop"));
    layout->addWidget(top);
    auto *line = new QHBoxLayout;
    edDir = new QLineEdit(this);
    edDir->setObjectName(QStringLiteral("edDir"));
    edDir->setReadOnly(true);
    btnClear = new QPushButton(QStringLiteral("X"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    line->addWidget(edDir);
    line->addWidget(btnClear);
    line->addWidget(browse);
    layout->addLayout(line);
    btnOk = gd::AddOkCancelRow(this, layout, QStringLiteral("OK"), gd::Ru(QStringLiteral("Отмена")));
    connect(edDir, &QLineEdit::textChanged, this, &TFrmSelectDir::Check);
    connect(btnClear, &QPushButton::clicked, edDir, &QLineEdit::clear);
    connect(browse, &QPushButton::clicked, this, &TFrmSelectDir::Browse);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    SetDir(ADir.trimmed());
    Check();
    if (!m_invalid)
        btnOk->setFocus();
}

void TFrmSelectDir::Check()
{
    const QString text = edDir->text();
    QPalette palette = edDir->palette();
    const QPalette standard = style()->standardPalette();
    if (text.isEmpty()) {
        m_invalid = true;
        palette.setColor(QPalette::Base, QColor(230, 227, 221));
        palette.setColor(QPalette::Text, standard.color(QPalette::Text));
        edDir->setToolTip(QString());
    } else if (QFileInfo(text).isDir()) {
        m_invalid = false;
        palette.setColor(QPalette::Base, standard.color(QPalette::Base));
        palette.setColor(QPalette::Text, standard.color(QPalette::Text));
        edDir->setToolTip(text);
    } else {
        m_invalid = true;
        palette.setColor(QPalette::Base, QColor(255, 0, 128));
        palette.setColor(QPalette::Text, Qt::white);
        edDir->setToolTip(gd::Ru(QStringLiteral("Данный каталог не существует!")));
    }
    edDir->setPalette(palette);
    btnClear->setEnabled(!text.isEmpty());
    FitLine();
}

// The line as wide as a folder of a usual depth, or as its folder when that is longer,
// within two thirds of the screen; the dialog grows with it.
void TFrmSelectDir::FitLine()
{
    const QFontMetrics metrics = edDir->fontMetrics();
    const int text = qMax(metrics.horizontalAdvance(edDir->text()), metrics.averageCharWidth() * UsualPathLetters);
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edDir);
    const QMargins margins = edDir->textMargins();
    // The line keeps two pixels free on each side of its text, and one for the cursor.
    int width = text + frame + margins.left() + margins.right() + 5;
    if (const QScreen *screen = this->screen())
        width = qMin(width, screen->availableGeometry().width() * 2 / 3);
    if (width > edDir->minimumWidth())
        edDir->setMinimumWidth(width);
}

QString TFrmSelectDir::Dir() const
{
    return edDir->text();
}

void TFrmSelectDir::SetDir(const QString &ADir)
{
    edDir->setText(ADir);
}

void TFrmSelectDir::Browse()
{
    const QString chosen = win::Dialogs::instance().existingFolder(this, m_browseCaption, edDir->text());
    if (chosen.isEmpty())
        return;
    edDir->setText(chosen.trimmed());
    btnOk->setFocus();
}

bool TFrmSelectDir::ClearEnabled() const
{
    return btnClear->isEnabled();
}

bool RunSelectDir(QString &ADir, const QString &ATopText, const QString &ABrowseCaption)
{
    TFrmSelectDir form(ADir, ATopText, ABrowseCaption);
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return false;
    ADir = form.Dir();
    return true;
}
