#include "uTerminalPicker.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "datasource.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

TTerminalPicker::TTerminalPicker(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &KeyField,
                                 const QVariant &Key, int DetailDelayMs)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_keyField(KeyField), m_key(Key)
{
    qList = new TOraQuery(this, QStringLiteral("qList"));
    m_source = std::make_unique<db::DataSource>(qList);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    grdList = new TPlusDBGrid(splitter);
    m_gridGuard.grid = grdList;
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setDataSource(m_source.get());
    lblDetail = new QLabel(splitter);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    lblDetail->setMinimumHeight(31);
    lblDetail->setWordWrap(true);
    lblDetail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(1, false);
    barList = new QToolBar(this);
    barList->setObjectName(QStringLiteral("barList"));
    // Stored in transliteration and translated as an English-source text when created.
    barList->setWindowTitle(QStringLiteral("Spisok"));
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barList);
    box->insertWidget(1, splitter, 1);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(DetailDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { guarded([this] { ShowDetail(); }); });
    const auto recordChanged = [this](db::DataSet &) {
        UpdateOk();
        if (actShowAdditionalInfo && actShowAdditionalInfo->isChecked())
            m_timer->start();
    };
    qList->setAfterScroll(recordChanged);
    qList->setAfterOpen(recordChanged);

    actShowAdditionalInfo = new QAction(TranslatedOrSame(QStringLiteral("Дополнительная информация")), this);
    actShowAdditionalInfo->setObjectName(QStringLiteral("actShowAdditionalInfo"));
    actShowAdditionalInfo->setCheckable(true);
    actShowAdditionalInfo->setChecked(true);
    connect(actShowAdditionalInfo, &QAction::toggled, this, [this](bool on) {
        lblDetail->setVisible(on);
        if (!on)
            m_timer->stop();
    });
    addAction(actShowAdditionalInfo);
    barList->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barList->addSeparator();
    barList->addAction(actShowAdditionalInfo);

    const auto acceptIfAllowed = [this] {
        if (CanAccept())
            accept();
    };
    connect(grdList, &QAbstractItemView::doubleClicked, this, acceptIfAllowed);
    auto *ctrlEnter = new QAction(this);
    ctrlEnter->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    ctrlEnter->setShortcutContext(Qt::WidgetShortcut);
    grdList->addAction(ctrlEnter);
    connect(ctrlEnter, &QAction::triggered, this, acceptIfAllowed);
}

TTerminalPicker::~TTerminalPicker() = default;

TTerminalPicker::GridGuard::~GridGuard()
{
    delete grid;
}

void TTerminalPicker::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetServiceGridTexts(grdList);
}

void TTerminalPicker::InitForm()
{
    TKivDlgBaseForm::InitForm();
    qList->open();
    SetCurrentQuery(qList);
    if (!m_key.isNull())
        qList->locate(m_keyField, m_key);
    UpdateOk();
}

QVariant TTerminalPicker::CurrentKey() const
{
    return qList->value(m_keyField);
}

bool TTerminalPicker::CanAccept() const
{
    return qList->isActive() && !qList->isEmpty();
}

void TTerminalPicker::UpdateOk()
{
    OkBtn->setEnabled(CanAccept());
}

void TTerminalPicker::ShowDetail()
{
    lblDetail->setText(CanAccept() ? DetailText() : QString());
}
