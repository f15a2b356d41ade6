#pragma once

#include "REdit.h"
#include "zavcomponents_global.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

class QCheckBox;
class QComboBox;
class QToolButton;
namespace db {
class DataSource;
}

// Save the current settings under name; isNew is false when an existing name is replaced.
using TOnSetName = std::function<void(const QString &name, bool isNew)>;

// "Сохранение установок": the name to save the current settings under.
class ZAVCOMPONENTS_EXPORT TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    QComboBox *ComboBox1() const { return m_combo; }

private:
    QComboBox *m_combo;
};

// "Выбор групп параметров": which groups of parameters a configuration saves.
class ZAVCOMPONENTS_EXPORT TFCheckGroup : public QDialog
{
    Q_OBJECT
public:
    explicit TFCheckGroup(QWidget *parent = nullptr);
    // The boxes in component order; each box's "Tag" property is its group number.
    QList<QCheckBox *> Boxes() const { return m_boxes; }

private:
    QList<QCheckBox *> m_boxes;
};

// The toolbar: the configuration list and the save, refresh, groups and delete buttons.
class ZAVCOMPONENTS_EXPORT TFrame1 : public QFrame
{
    Q_OBJECT
public:
    explicit TFrame1(QWidget *parent = nullptr);

    QComboBox *DBComboBox1() const { return m_lookup; }
    QToolButton *ToolButton(int number) const;

    db::DataSource *ListSource() const { return m_listSource; }
    void SetListSource(db::DataSource *source);
    // Re-reads the names from the list source; "<NONE>" stands first.
    void RefreshList();

    void SaveConfiguration();
    void DeleteConfiguration();
    void ChooseGroups();

    TOnSetName OnSetName;
    QString ConfName;

private:
    void runGuarded(const std::function<void()> &step);

    QComboBox *m_lookup;
    QToolButton *m_buttons[4] = {};
    db::DataSource *m_listSource = nullptr;
};

// A saved-configuration toolbar for a form.
class ZAVCOMPONENTS_EXPORT TEnvOptions : public QFrame
{
    Q_OBJECT
public:
    explicit TEnvOptions(QWidget *parent = nullptr);

    TFrame1 *Frame() const { return m_frame; }
    QString FormGUID() const { return m_formGuid; }
    void SetFormGUID(const QString &value) { m_formGuid = value; }
    db::DataSource *DSGroup() const { return m_frame->ListSource(); }
    void SetDSGroup(db::DataSource *value);
    QString ConfName() const { return m_frame->ConfName; }
    void SetConfName(const QString &value) { m_frame->ConfName = value; }
    TOnSetName OnSetName() const { return m_frame->OnSetName; }
    void SetOnSetName(TOnSetName value) { m_frame->OnSetName = std::move(value); }
    int GetCurConfig() const { return -1; }

private:
    TFrame1 *m_frame;
    QString m_formGuid;
};
