#include "uFrmODACSettings.h"
#include "uTraceOptsTexts.h"

#include "dialogs.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

TFrmODACSettings::TFrmODACSettings(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(TraceText(QStringLiteral("Настройки Debug")));
    auto *pages = new QTabWidget(this);
    chklstTraceFlags = new QListWidget;
    pages->addTab(chklstTraceFlags, QStringLiteral("Trace flags"));
    const TraceSettings::TraceSet stored = TraceSettings::ReadTraceFlags();
    for (int kind = 0; kind < TraceSettings::TraceKindCount; ++kind) {
        auto *item = new QListWidgetItem(TraceSettings::TraceKindName(kind), chklstTraceFlags);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(stored & (1u << kind) ? Qt::Checked : Qt::Unchecked);
    }
    chklstTraceFlags->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(TraceText(QStringLiteral("Отмена")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TraceSettings::TraceSet TFrmODACSettings::CheckedSet() const
{
    TraceSettings::TraceSet set = 0;
    for (int kind = 0; kind < chklstTraceFlags->count(); ++kind)
        if (chklstTraceFlags->item(kind)->checkState() == Qt::Checked)
            set |= TraceSettings::TraceSet(1u << kind);
    return set;
}

bool TFrmODACSettings::ApplyChanges()
{
    const TraceSettings::TraceSet set = CheckedSet();
    if (set == TraceSettings::ReadTraceFlags())
        return false;
    TraceSettings::WriteTraceFlags(set);
    return true;
}

bool TFrmODACSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == chklstTraceFlags && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            btnCancel->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditTraceFlags(QWidget *parent)
{
    TFrmODACSettings dialog(parent);
    return win::Dialogs::instance().exec(&dialog) == QDialog::Accepted && dialog.ApplyChanges();
}
