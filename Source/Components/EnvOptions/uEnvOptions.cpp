#include "uEnvOptions.h"

#include "dataset.h"
#include "datasource.h"
#include "apptranslations.h"
#include "dialogs.h"
#include "uFunc.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {

const QString noneName = QStringLiteral("<NONE>");

QDialogButtonBox *okCancel(QDialog *dialog, const QString &ok, const QString &cancel)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// A text of the frame in the operator's language.
QString t(const QString &source)
{
    return win::AppTranslations::systemText("TFrame1", source);
}

win::DialogAnswer ask(const QString &caption, const QString &text, win::MessageIcon icon,
                      const QList<win::DialogAnswer> &buttons)
{
    win::MessageRequest request;
    request.caption = t(caption);
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = buttons.first();
    return win::Dialogs::instance().showMessage(request);
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QDialog(parent)
    , m_combo(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Сохранение установок"));
    m_combo->setObjectName(QStringLiteral("ComboBox1"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Сохранить текущие установки как:"), this));
    layout->addWidget(m_combo);
    layout->addWidget(okCancel(this, QStringLiteral("OK"), QStringLiteral("Отмена")));
}

TFCheckGroup::TFCheckGroup(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор групп параметров"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Сохранять"));
    auto *pageLayout = new QVBoxLayout(page);
    const QList<QPair<int, QString>> groups = {{2, QStringLiteral("Параметры отчетов")},
                                               {3, QStringLiteral("Выбранные отчеты")},
                                               {4, QStringLiteral("Установки даты")},
                                               {5, QStringLiteral("Общие настройки ")}};
    for (const auto &[tag, caption] : groups) {
        auto *box = new QCheckBox(caption, page);
        box->setProperty("Tag", tag);
        pageLayout->addWidget(box);
        m_boxes.append(box);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(okCancel(this, QStringLiteral("Применить"), QStringLiteral("Отменить")));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TFrame1::TFrame1(QWidget *parent)
    : QFrame(parent)
    , m_lookup(new QComboBox(this))
{
    m_lookup->setObjectName(QStringLiteral("DBComboBox1"));
    auto *bar = new QToolBar(this);
    bar->addWidget(m_lookup);
    bar->addSeparator();
    const QList<QPair<QString, QStyle::StandardPixmap>> buttons = {
        {QStringLiteral("Сохранить текущую конфигурацию"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("Обновить"), QStyle::SP_BrowserReload},
        {QStringLiteral("Параметры конфигурации"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Удалить текущую конфигурацию"), QStyle::SP_TrashIcon}};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QToolButton(bar);
        m_buttons[i]->setObjectName(QStringLiteral("ToolButton%1").arg(i + 2));
        m_buttons[i]->setToolTip(buttons.at(i).first);
        m_buttons[i]->setIcon(style()->standardIcon(buttons.at(i).second));
        m_buttons[i]->setAutoRaise(true);
        bar->addWidget(m_buttons[i]);
    }
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { runGuarded([this] { SaveConfiguration(); }); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { runGuarded([this] { ChooseGroups(); }); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { runGuarded([this] { DeleteConfiguration(); }); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
}

QToolButton *TFrame1::ToolButton(int number) const
{
    return (number >= 2 && number <= 5) ? m_buttons[number - 2] : nullptr;
}

void TFrame1::runGuarded(const std::function<void()> &step)
{
    // A button click is the end of the event: the user sees the error.
    try {
        step();
    } catch (const std::exception &e) {
        ask(QCoreApplication::applicationName(), QString::fromStdString(e.what()), win::MessageIcon::Error,
            {win::DialogAnswer::Ok});
    }
}

void TFrame1::SetListSource(db::DataSource *source)
{
    m_listSource = source;
    RefreshList();
}

void TFrame1::RefreshList()
{
    m_lookup->clear();
    m_lookup->addItem(noneName);
    FillOptCB(m_listSource, m_lookup);
    m_lookup->setCurrentIndex(0);
}

void TFrame1::SaveConfiguration()
{
    db::DataSet *set = m_listSource ? m_listSource->dataSet() : nullptr;
    if (!set)
        throw std::runtime_error("DSrc or DSet = nil");
    TForm2 dialog(this);
    FillOptCB(m_listSource, dialog.ComboBox1());
    dialog.ComboBox1()->setCurrentIndex(set->recNo() - 1);
    if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.ComboBox1()->currentText();
    // The names are kept as one comma-separated line: a comma or a line break in a name
    // would split it into others.
    if (name.contains(u',') || name.contains(u'\n') || name.contains(u'\r')) {
        ask(QStringLiteral("Сохранение конфигурации"),
            t(QStringLiteral("Название конфигурации не может содержать запятую или перевод строки: \""))
                + QString(name).replace(u'\r', u' ').replace(u'\n', u' ') + u'"',
            win::MessageIcon::Error, {win::DialogAnswer::Ok});
        return;
    }
    QStringList names;
    for (int i = 0; i < dialog.ComboBox1()->count(); ++i)
        names.append(dialog.ComboBox1()->itemText(i));
    if (names.contains(name)) {
        const QString question = QLatin1Char('"') + name + t(QStringLiteral("\" уже существует. Заменить?"));
        if (ask(QStringLiteral("Сохранение конфигурации"), question, win::MessageIcon::Question,
                {win::DialogAnswer::Ok, win::DialogAnswer::Cancel})
            != win::DialogAnswer::Ok)
            return;
        ConfName = name;
        if (OnSetName)
            OnSetName(name, false);
        return;
    }
    names.append(name);
    ConfName = name;
    if (OnSetName)
        OnSetName(name, true);
    WriteConfigNames(names);
    if (m_lookup->findText(name) < 0)
        m_lookup->addItem(name);
    m_lookup->setCurrentIndex(m_lookup->findText(name));
}

void TFrame1::DeleteConfiguration()
{
    const QString name = m_lookup->currentText();
    if (m_lookup->currentIndex() > 0) {
        if (ask(QStringLiteral("Удаление конфигурации"),
                t(QStringLiteral("Удалить конфигурацию: \"")) + name + QStringLiteral("\"?"),
                win::MessageIcon::Question, {win::DialogAnswer::Ok, win::DialogAnswer::Cancel})
            == win::DialogAnswer::Ok)
            m_lookup->setCurrentIndex(0);
        return;
    }
    ask(QStringLiteral("Ошибка удаления"),
        t(QStringLiteral("Конфигурация \"")) + name + t(QStringLiteral("\" не может быть удалена")),
        win::MessageIcon::Error, {win::DialogAnswer::Ok});
}

void TFrame1::ChooseGroups()
{
    TFCheckGroup dialog(this);
    QList<int> chosen;
    for (const QString &entry : ReadGroupSet()) {
        bool ok = false;
        const int group = entry.trimmed().toInt(&ok);
        if (!ok) {
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid integer value").arg(entry).toStdString());
        }
        chosen.append(group);
    }
    for (QCheckBox *box : dialog.Boxes())
        box->setChecked(chosen.contains(box->property("Tag").toInt()));
    if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
        return;
    InitArr();
    for (QCheckBox *box : dialog.Boxes()) {
        if (box->isChecked())
            MakeGroupSet(box->property("Tag").toInt());
    }
    WriteGroupSet();
}

TEnvOptions::TEnvOptions(QWidget *parent)
    : QFrame(parent)
    , m_frame(new TFrame1(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    resize(m_frame->sizeHint());
}

void TEnvOptions::SetDSGroup(db::DataSource *value)
{
    m_frame->SetListSource(value);
}
