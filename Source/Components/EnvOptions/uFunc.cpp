#include "uFunc.h"

#include "dataset.h"
#include "datasource.h"
#include "field.h"
#include "inifile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QListWidget>

#include <memory>

namespace {

const QString section = QStringLiteral("PROPSET");

TGroupSet &groups()
{
    static TGroupSet set;
    return set;
}

QString &iniName()
{
    static QString name;
    return name;
}

QString checkedText(bool checked)
{
    return checked ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

void InitArr()
{
    groups().clear();
}

void MakeGroupSet(int group)
{
    groups().append(group);
}

const TGroupSet &GroupSet()
{
    return groups();
}

void SetIniFile(const QString &fileName)
{
    iniName() = fileName.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Settings.ini"))
        : fileName;
}

QString IniFileName()
{
    if (iniName().isEmpty())
        SetIniFile();
    return iniName();
}

QStringList ReadGroupSet()
{
    InitArr();
    rtl::IniFile ini(IniFileName());
    const QString value = ini.readString(section, QStringLiteral("psVal"), QString());
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(','));
}

void WriteGroupSet()
{
    QStringList parts;
    for (int group : groups())
        parts.append(QString::number(group));
    rtl::IniFile ini(IniFileName());
    ini.writeString(section, QStringLiteral("psVal"), parts.join(QLatin1Char(',')));
}

void WriteConfigNames(const QStringList &names)
{
    rtl::IniFile ini(IniFileName());
    ini.writeString(section, QStringLiteral("CmbBox"), names.join(QLatin1Char(',')));
}

void FillOptCB(db::DataSource *source, QComboBox *comboBox)
{
    db::DataSet *set = source ? source->dataSet() : nullptr;
    if (!set || !comboBox)
        return;
    // Walking the list must not move the record the form stands on.
    const int recNo = set->recNo();
    set->disableControls();
    struct ControlsBack
    {
        db::DataSet *set;
        ~ControlsBack() { set->enableControls(); }
    } controlsBack{set};
    set->first();
    while (!set->isEof()) {
        comboBox->addItem(set->fieldByName(QStringLiteral("NAME"))->asString());
        set->next();
    }
    if (recNo > 0)
        set->setRecNo(recNo);
}

bool CheckComp(const QWidget *component, TPropObj &propObj)
{
    propObj.controlName = component->objectName();
    if (auto *box = qobject_cast<const QCheckBox *>(component)) {
        propObj.propertyName = QStringLiteral("Checked");
        propObj.value = checkedText(box->isChecked());
        return true;
    }
    if (auto *list = qobject_cast<const QListWidget *>(component)) {
        // One pair per item in turn; the last item's pair remains.
        for (int i = 0; i < list->count(); ++i) {
            propObj.propertyName = QStringLiteral("Checked[%1]").arg(i);
            propObj.value = checkedText(list->item(i)->checkState() == Qt::Checked);
        }
        return list->count() > 0;
    }
    if (auto *picker = qobject_cast<const QDateTimeEdit *>(component)) {
        const bool timeKind = !(picker->displayedSections() & QDateTimeEdit::DateSections_Mask);
        propObj.propertyName = timeKind ? QStringLiteral("Time") : QStringLiteral("Date");
        propObj.value = timeKind ? QLocale().toString(picker->time(), QLocale::LongFormat)
                                 : QLocale().toString(picker->date(), QLocale::ShortFormat);
        return true;
    }
    // A radio group: a widget whose radio buttons form one exclusive group.
    const QList<QAbstractButton *> buttons = component->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (QButtonGroup *group = button->group()) {
            propObj.propertyName = QStringLiteral("ItemIndex");
            propObj.value = QString::number(group->buttons().indexOf(group->checkedButton()));
            return true;
        }
    }
    return false;
}
