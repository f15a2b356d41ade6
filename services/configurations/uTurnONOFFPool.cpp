/*
 * Asks the operator to confirm switching a whole pool of linked parameters and writes the answer
 * through a stored procedure. RunTurnOnOffPool drives it: SetNewState picks the wording and keeps
 * the direction, OpenPool lists the pool and keeps its three numbers, and then the dialog runs. OK
 * leads to actOKExecute, which sends exactly those kept values, so both calls have to come before
 * the dialog is shown. The grid shows rows through a data source over a query that the dialog
 * owns, which makes the order of replacing and destroying them matter.
 */
#include "uTurnONOFFPool.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "dialogs.h"
#include "query.h"
#include "storedproc.h"
#include "titlefit.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The question reads in a line or two, not in a narrow column: the prompt is as wide as
// its longest line, up to some eighty letters.
void fitPrompt(QLabel *prompt)
{
    // With an average letter of 7 px and a margin of 6, a longest line of 300 px gives a minimum
    // of 312, while one of 900 px is capped at 560 + 12 = 572 and wraps.
    const QFontMetrics metrics = prompt->fontMetrics();
    int widest = 0;
    for (const QString &line : QString(prompt->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    prompt->setMinimumWidth(qMin(widest, 80 * metrics.averageCharWidth()) + 2 * prompt->margin());
}

} // namespace

TTurnOnOffPool::TTurnOnOffPool(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("TurnOnOffPool"));
    m_source = std::make_unique<db::DataSource>();
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    // Off the window's edges, as the list below keeps to its frame.
    lblPrompt->setMargin(6);
    grdParams = new TPlusDBGrid(this);
    // Handed over at once, so that an exception later in this constructor still deletes the grid
    // before m_source. Members are destroyed in reverse order of declaration: guard, data source,
    // query.
    m_gridGuard.grid = grdParams;
    grdParams->setObjectName(QStringLiteral("grdParams"));
    grdParams->setReadOnly(true);
    grdParams->setToolTip(TranslateEnText(QStringLiteral("Parametry pula")));
    grdParams->setDataSource(m_source.get());
    grdParams->addColumn(QStringLiteral("PARAM_PATH"))->setCaption(TranslateEnText(QStringLiteral("Parametry")));
    // The cast relies on the base form having a vertical box layout. The prompt goes on top, and
    // the grid takes the spare height through its stretch of 1.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, lblPrompt);
    box->insertWidget(1, grdParams, 1);
    CancelBtn->setText(TranslateEnText(QStringLiteral("Otmena")));
    ExcludeFromTranslation(CancelBtn);
    // Removes the connections from OkBtn to this dialog made so far; otherwise their handlers
    // would run on a click as well as actOKExecute.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { actOKExecute(); }); });
    auto *ctrlEnter = new QAction(this);
    ctrlEnter->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addAction(ctrlEnter);
    // The shortcut goes through the button's click, so it does nothing while OK is disabled.
    connect(ctrlEnter, &QAction::triggered, OkBtn, &QPushButton::click);
}

TTurnOnOffPool::~TTurnOnOffPool() = default;

TTurnOnOffPool::GridGuard::~GridGuard()
{
    delete grid;
}

void TTurnOnOffPool::FormCreate()
{
    TDlgBaseForm::FormCreate();
    SetServiceGridTexts(grdParams);
    OkBtn->setText(tr_(u"ОК"));
    ExcludeFromTranslation(OkBtn);
}

void TTurnOnOffPool::FormShow()
{
    win::fitTitle(this);
    TDlgBaseForm::FormShow();
}

void TTurnOnOffPool::SetNewState(bool Value)
{
    m_newState = Value;
    KeepFormCaption();
    if (Value) {
        setWindowTitle(tr_(u"Включение параметров"));
        lblPrompt->setText(tr_(u"Для включения передачи параметра на терминал необходимо включить все параметры "
                               u"содержащиеся в пуле.")
                           + QStringLiteral("\r\n") + tr_(u"Включить все параметры пула?"));
    } else {
        setWindowTitle(tr_(u"Выключение параметров"));
        lblPrompt->setText(tr_(u"Для выключения передачи параметра на терминал необходимо выключить все параметры "
                               u"содержащиеся в пуле.")
                           + QStringLiteral("\r\n ") + tr_(u"Выключить все параметры пула?"));
    }
    fitPrompt(lblPrompt);
}

// The three numbers are kept for actOKExecute; without this call it would send zeros.
void TTurnOnOffPool::OpenPool(int ConfigId, int ModuleId, int ParamId)
{
    m_configId = ConfigId;
    m_moduleId = ModuleId;
    m_paramId = ParamId;
    db::StoredProc proc(FormSession());
    proc.setStoredProcName(FormShema() + QStringLiteral(".pck_exportxml.p_getlinkedparamspath"));
    proc.prepare();
    proc.setParamValue(QStringLiteral("ACONFIG"), ConfigId);
    proc.setParamValue(QStringLiteral("AMODULE"), ModuleId);
    proc.setParamValue(QStringLiteral("APARAMID"), ParamId);
    proc.execProc();
    std::unique_ptr<db::Query> rows = proc.cursor(QStringLiteral("ACUR"));
    // The source gets the new query before m_rows takes it over, because that assignment destroys
    // the query of an earlier call. The move leaves the address unchanged, so the source's pointer
    // stays good.
    m_source->setDataSet(rows.get());
    m_rows = std::move(rows);
}

void TTurnOnOffPool::actOKExecute()
{
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_exportxml.p_updatelinkedparams"),
                         QVariantMap{{QStringLiteral("AMODULE"), m_moduleId},
                                     {QStringLiteral("ACONFIG"), m_configId},
                                     {QStringLiteral("AUPDVALUE"), m_newState ? 1 : 0},
                                     {QStringLiteral("APARAMID"), m_paramId}});
    // Reached only when the procedure returned normally; an exception skips it, and the dialog is
    // not accepted.
    accept();
}

bool RunTurnOnOffPool(db::Session *Session, const QString &Schema, int ConfigId, bool NewState, int ParamId, int ModuleId)
{
    std::unique_ptr<TTurnOnOffPool> dialog(CreateForm<TTurnOnOffPool>(nullptr, Schema, Session));
    dialog->SetNewState(NewState);
    dialog->OpenPool(ConfigId, ModuleId, ParamId);
    return win::Dialogs::instance().exec(dialog.get()) == QDialog::Accepted;
}
