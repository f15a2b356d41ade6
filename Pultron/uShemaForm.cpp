#include "uShemaForm.h"

#include "dialogs.h"
#include "uPultronCfg.h"
#include "uHostBeep.h"
#include "uHostGlyphs.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

// A typed character in the list or on the exit button only beeps.
bool isCharacterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const QString text = static_cast<const QKeyEvent *>(event)->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TShemaForm::TShemaForm(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("ShemaForm"));
    tvSchemeList = new QTreeWidget(this);
    tvSchemeList->setObjectName(QStringLiteral("tvSchemeList"));
    tvSchemeList->setHeaderHidden(true);
    tvSchemeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblActiveScheme = new QLabel(this);
    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);
    btnNewScheme = new QPushButton(this);
    btnDelScheme = new QPushButton(this);
    btnActivateScheme = new QPushButton(this);
    btnExit = new QPushButton(this);
    btnDelScheme->setEnabled(false);
    btnActivateScheme->setEnabled(false);

    setWindowTitle(LangWord("rstrShemesDB", QStringLiteral("Схемы БД"), QStringLiteral("DB schemes")));
    btnNewScheme->setText(LangWord("rstrNewSheme", QStringLiteral("Новая схема"), QStringLiteral("New scheme")));
    btnDelScheme->setText(LangWord("rstr_to_Delete", QStringLiteral("Удалить"), QStringLiteral("Delete")));
    btnActivateScheme->setText(LangWord("rstr_to_Activate", QStringLiteral("Активизировать"), QStringLiteral("Activate")));
    btnExit->setText(LangWord("rstrExit", QStringLiteral("Выход"), QStringLiteral("Exit")));
    SetHostGlyph(btnExit, hgClose);
    lblActiveScheme->setText(LangWord("rstrActiveSheme", QStringLiteral("Активная схема"), QStringLiteral("Active scheme")));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnNewScheme, btnDelScheme, btnActivateScheme})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);
    auto *top = new QHBoxLayout;
    top->addWidget(tvSchemeList, 1);
    top->addLayout(buttons);
    auto *active = new QHBoxLayout;
    active->addWidget(lblActiveScheme);
    active->addWidget(StaticText1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(active);

    connect(tvSchemeList, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(tvSchemeList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent())
            ActivateScheme();
    });
    connect(btnNewScheme, &QPushButton::clicked, this, &TShemaForm::NewScheme);
    connect(btnDelScheme, &QPushButton::clicked, this, &TShemaForm::DeleteScheme);
    connect(btnActivateScheme, &QPushButton::clicked, this, &TShemaForm::ActivateScheme);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    tvSchemeList->installEventFilter(this);
    btnExit->installEventFilter(this);
    FillList();
}

void TShemaForm::FillList()
{
    tvSchemeList->clear();
    m_root = new QTreeWidgetItem(tvSchemeList, {LangWord("rstrEnableShemes", QStringLiteral("Доступные схемы"),
                                                      QStringLiteral("Available schemes"))});
    GetSchemes(&m_schemes);
    for (const QString &scheme : m_schemes)
        new QTreeWidgetItem(m_root, {scheme});
    StaticText1->setText(GetActiveScheme());
    m_root->setExpanded(true);
    SelectionChanged();
}

QTreeWidgetItem *TShemaForm::SelectedScheme() const
{
    QTreeWidgetItem *item = tvSchemeList->currentItem();
    return item && item->parent() ? item : nullptr;
}

void TShemaForm::SelectionChanged()
{
    const bool scheme = SelectedScheme() != nullptr;
    btnActivateScheme->setEnabled(scheme);
    btnDelScheme->setEnabled(scheme);
}

void TShemaForm::NewScheme()
{
    QString name;
    if (!InputQueryEx(btnNewScheme->text(), LangWord("rstrTitle", QStringLiteral("Название"), QStringLiteral("Title")),
                      LangWord("rstr_to_Apply", QStringLiteral("Применить"), QStringLiteral("Apply")),
                      LangWord("rstr_to_Cancel", QStringLiteral("Отменить"), QStringLiteral("Cancel")), name, 0))
        return;
    try {
        AddScheme(name, false);
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(), windowTitle(), win::MessageBoxFlag::IconError);
        return;
    }
    m_schemes.append(name);
    new QTreeWidgetItem(m_root, {name});
}

void TShemaForm::DeleteScheme()
{
    QTreeWidgetItem *item = SelectedScheme();
    if (!item)
        return;
    const QString name = item->text(0);
    const int answer = MsgBox(u'"' + name + u'"',
                              LangWord("rstr_act_DeletingScheme", QStringLiteral("Удаление схемы"), QStringLiteral("Scheme deletion")),
                              win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion);
    if (answer != int(win::DialogAnswer::Yes))
        return;
    ::DeleteScheme(name);
    delete item;
    GetSchemes(&m_schemes);
    SelectionChanged();
}

void TShemaForm::ActivateScheme()
{
    QTreeWidgetItem *item = SelectedScheme();
    if (!item)
        return;
    SetActiveScheme(item->text(0));
    StaticText1->setText(item->text(0));
    accept();
}

bool TShemaForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (isCharacterKey(Event))
        HostBeep();
    return QDialog::eventFilter(Watched, Event);
}

void TShemaForm::keyPressEvent(QKeyEvent *Event)
{
    // A key the list or the exit button passed on has beeped there already.
    const QWidget *focus = focusWidget();
    if (isCharacterKey(Event) && focus != tvSchemeList && focus != btnExit)
        HostBeep();
    QDialog::keyPressEvent(Event);
}

QString ShowSchemeDialog()
{
    TShemaForm form;
    win::Dialogs::instance().exec(&form);
    return GetActiveScheme();
}
