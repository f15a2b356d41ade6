#include "uSelectTerminalTypes.h"

#include "uImportRun.h"
#include "uSelectAppType.h"

#include "dialogs.h"
#include "session.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

TfmSelectTerminalTypes::TfmSelectTerminalTypes(const QList<QVariantMap> &rows, QWidget *parent)
    : QDialog(parent), m_grid(new QTableWidget(this)), m_rows(rows)
{
    setObjectName(QStringLiteral("fmSelectTerminalTypes"));
    setWindowTitle(ImportTr("Выбор моделей терминалов"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({ImportTr("Выбрать"), ImportTr("Название модели терминала")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto *mark = new QTableWidgetItem();
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setCheckState(Qt::Unchecked);
        m_grid->setItem(r, 0, mark);
        m_grid->setItem(r, 1, new QTableWidgetItem(rows[r].value("TERMINALTYPENAME").toString()));
    }
    // Confirming from the grid takes the current model when none is marked.
    ConfirmOnGrid(m_grid, [this] {
        if (chosen().isEmpty() && m_grid->currentRow() >= 0)
            setMarked(m_grid->currentRow(), true);
        accept();
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmSelectTerminalTypes::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
}

void TfmSelectTerminalTypes::setMarked(int row, bool marked)
{
    m_grid->item(row, 0)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

TArrTT TfmSelectTerminalTypes::chosen() const
{
    TArrTT out;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_grid->item(r, 0)->checkState() == Qt::Checked)
            out.append({m_rows[r].value("TPID").toInt(), m_rows[r].value("TTID").toInt()});
    }
    return out;
}

void TfmSelectTerminalTypes::accept()
{
    // Confirming needs at least one marked model.
    if (chosen().isEmpty())
        return;
    QDialog::accept();
}

bool SelectTerminalTypes(db::Session &session, const QString &schema, int appType, TArrTT &models)
{
    Q_UNUSED(schema);
    win::Dialogs::instance().messageDlg(ImportTr("Модели терминалов не определены!") + QLatin1Char('\n')
                                            + ImportTr("Выберите из списка."),
                                        win::MessageDlgType::Information, {win::DialogAnswer::Ok});
    const auto rows = ReadPickerRows(session,
        QStringLiteral("SELECT '-' AS RCHECK, t.TERMINALTYPENAME, t.TERMINALPLATFORMID AS TPID, t.TTID "
                       "FROM &shema.V_TERMINALTYPE t JOIN &shema.V_APPTYPE_TERMINALTYPE a "
                       "ON a.TERMINALTYPEID = t.TERMINALTYPEID WHERE a.APPLICATIONTYPEID = :AppType ORDER BY 3, 4"),
        {{"AppType", appType}});
    auto form = std::make_unique<TfmSelectTerminalTypes>(rows);
    if (win::Dialogs::instance().exec(form.get()) != QDialog::Accepted)
        return false;
    models = form->chosen();
    return !models.isEmpty();
}
