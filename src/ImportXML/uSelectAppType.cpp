#include "uSelectAppType.h"

#include "uImportRun.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

QList<QVariantMap> ReadPickerRows(db::Session &session, const QString &sql, const QVariantMap &params)
{
    db::Query q(&session);
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParamValue(it.key(), it.value());
    q.open();
    QList<QVariantMap> rows;
    for (q.first(); !q.isEof(); q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.field(i)->fieldName(), q.field(i)->value());
        rows << row;
    }
    return rows;
}

void ConfirmOnGrid(QTableWidget *Grid, const std::function<void()> &Confirm)
{
    QObject::connect(Grid, &QTableWidget::cellDoubleClicked, Grid, [Confirm] {
        if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
            Confirm();
    });
    auto *confirm = new QAction(Grid);
    confirm->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    confirm->setShortcutContext(Qt::WidgetShortcut);
    Grid->addAction(confirm);
    QObject::connect(confirm, &QAction::triggered, Grid, [Confirm] { Confirm(); });
}

TfmSelectAppType::TfmSelectAppType(const QList<QVariantMap> &rows, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_grid(new QTableWidget(this))
    , m_rows(rows)
{
    setObjectName(QStringLiteral("fmSelectAppType"));
    setWindowTitle(ImportTr("Выбор типа терминального ПО"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("#"), ImportTr("Название")});
    m_grid->setColumnWidth(1, 241);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setContextMenuPolicy(Qt::NoContextMenu);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(rows[r].value("APPTYPEID").toString()));
        m_grid->setItem(r, 1, new QTableWidgetItem(rows[r].value("APPTYPENAME").toString()));
    }
    if (!rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ImportTr("Продолжить"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OkBtn"));
    buttons->addButton(ImportTr("Прервать загрузку"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ConfirmOnGrid(m_grid, [this] { accept(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
}

void TfmSelectAppType::done(int r)
{
    m_result = -1;
    const int row = m_grid->currentRow();
    if (r == QDialog::Accepted && row >= 0 && row < m_rows.size())
        m_result = m_rows[row].value("APPTYPEID").toInt();
    QDialog::done(r);
}

int SelectAppType(db::Session &session, const QString &schema)
{
    Q_UNUSED(schema); // the session's schema is the one its queries read
    win::Dialogs::instance().messageDlg(ImportTr("Тип терминального ПО не определен!") + QLatin1Char('\n')
                                            + ImportTr("Выберите из списка."),
                                        win::MessageDlgType::Information, {win::DialogAnswer::Ok});
    const auto rows = ReadPickerRows(session, QStringLiteral("SELECT APPTYPEID, APPTYPENAME FROM &shema.V_APPTYPE ORDER BY APPTYPEID"));
    auto form = std::make_unique<TfmSelectAppType>(rows);
    win::Dialogs::instance().exec(form.get());
    return form->result();
}
