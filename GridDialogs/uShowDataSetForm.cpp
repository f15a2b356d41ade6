#include "uShowDataSetForm.h"

#include "UReportForm.h"
#include "dataset.h"
#include "datasource.h"
#include "dialogs.h"
#include "uGridDialogsCommon.h"
#include "uPlusDBGridCustom.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString ViewerCaption = QStringLiteral("GridDialogs.dll");
constexpr int DefaultWidth = 561;
constexpr int DefaultHeight = 382;
constexpr int RussianLanguage = 25;
} // namespace

TShowDataSet::TShowDataSet(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc, QWidget *AParent)
    : QDialog(AParent), m_dataSet(ADataSet), m_source(std::make_unique<db::DataSource>(ADataSet))
{
    setObjectName(QStringLiteral("ShowDataSet"));
    setWindowTitle(ACaption);
    resize(DefaultWidth, DefaultHeight);
    auto *layout = new QVBoxLayout(this);
    // The size the caller asks for holds, even below what the buttons would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    lbDesc = new QLabel(ADesc, this);
    lbDesc->setObjectName(QStringLiteral("lbDesc"));
    lbDesc->setAutoFillBackground(true);
    QPalette palette = lbDesc->palette();
    palette.setColor(QPalette::Window, QColor(0xCC, 0xFF, 0xCC));
    lbDesc->setPalette(palette);
    lbDesc->setVisible(!ADesc.isEmpty());
    layout->addWidget(lbDesc);
    grdData = new TPlusDBGridCustom(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setDataSource(m_source.get());
    grdData->setToolTip(ADesc.isEmpty() ? ACaption : ADesc);
    layout->addWidget(grdData);
    auto *bar = new QHBoxLayout;
    // Narrow navigation buttons, so that the viewer opens as narrow as its caller asks.
    auto step = [this, bar](const char *name, const QString &text, auto move) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, move] { move(m_dataSet); });
        bar->addWidget(b);
    };
    step("btnFirst", QStringLiteral("|<"), [](db::DataSet *d) { d->first(); });
    step("btnPrior", QStringLiteral("<"), [](db::DataSet *d) { d->prior(); });
    step("btnNext", QStringLiteral(">"), [](db::DataSet *d) { d->next(); });
    step("btnLast", QStringLiteral(">|"), [](db::DataSet *d) { d->last(); });
    auto *report = new QPushButton(gd::Ru(QStringLiteral("Отчет")), this);
    report->setObjectName(QStringLiteral("btnReport"));
    report->setToolTip(gd::Ru(QStringLiteral("Отчет")));
    auto *close = new QPushButton(gd::Ru(QStringLiteral("Закрыть")), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    bar->addWidget(report);
    bar->addStretch();
    bar->addWidget(close);
    layout->addLayout(bar);
    connect(report, &QPushButton::clicked, this, [this] {
        try {
            Report();
        } catch (const std::exception &e) {
            gd::Fail(QString::fromUtf8(e.what()));
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grdData->installEventFilter(this);
}

// The grid takes Enter and Esc for itself; in the viewer both close the window.
bool TShowDataSet::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == grdData && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(AObject, AEvent);
}

TShowDataSet::~TShowDataSet()
{
    grdData->setDataSource(nullptr);
}

bool TShowDataSet::DescriptionVisible() const
{
    return !lbDesc->isHidden();
}

QString TShowDataSet::GridHint() const
{
    return grdData->toolTip();
}

void TShowDataSet::Report()
{
    RunGridReport(m_dataSet, nullptr, GridHint(), QString(), false, RussianLanguage, true);
}

void RunShowDataSet(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc, int AHeight, int AWidth,
                    bool AShowEmpty)
{
    if (!ADataSet) {
        gd::Warn(QStringLiteral("ShowDataSet: ds are not assigned"), ViewerCaption);
        return;
    }
    if (!ADataSet->isActive()) {
        gd::Warn(QStringLiteral("ShowDataSet: ds не открыт"), ViewerCaption);
        return;
    }
    if (!AShowEmpty && ADataSet->isEmpty()) {
        gd::Inform(gd::Ru(QStringLiteral("Нет записей")));
        return;
    }
    TShowDataSet form(ADataSet, ACaption, ADesc);
    if (AHeight >= 0)
        form.resize(form.width(), AHeight);
    if (AWidth >= 0)
        form.resize(AWidth, form.height());
    win::Dialogs::instance().exec(&form);
}
