#pragma once

// Edits the parameter values of one template, or of a group of templates of one
// version at once: the application, its modules and sections on the left, the rows of
// the chosen node on the right. Every accepted edit is written at once; Apply commits,
// Cancel rolls the session back.

#include "uKivBaseUnit.h"
#include "uKivDlgBaseForm.h"

#include <QtCore/QSet>

#include <memory>

class BodyNavigator;
class BodyRows;
class Inspector;
class ParamSource;
class InspectorRow;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TConfText;

class TfmTemplateBodyEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmTemplateBodyEdit(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmTemplateBodyEdit() override;

    qint32 TemplateId = 0;
    qint32 VersionId = 0;
    // The templates of a group edit; empty for one template.
    QList<qint32> GroupIds;
    // Set when Apply committed.
    bool Saved = false;

    QTreeWidget *tvTree = nullptr;
    Inspector *dxinspParams = nullptr;
    QLabel *lblDesc = nullptr;
    // The rules of the focused parameter's definitions; hidden when it has none.
    QLabel *lblRules = nullptr;
    QLabel *lblPath = nullptr;
    QAction *acCloseOnSave = nullptr;

    bool IsGroup() const { return !GroupIds.isEmpty(); }
    void BuildTree();
    void SelectNode(QTreeWidgetItem *Node);
    // A text row's value as the operator typed it: checked, converted and written.
    void AcceptText(TConfText *Row);
    void accept() override;
    void reject() override;

protected:
    void FormShow() override;

private:
    void buildForm();
    ParamSource source() const;
    bool exists(const char *Function, const char *Arg, qint32 Id);
    void FillInspector(QTreeWidgetItem *Node);
    void fillSection(QTreeWidgetItem *Node);
    void addParamRow(const QVariantMap &Param);
    void ActivateRow(InspectorRow *Row);
    void ShowRowDescription(InspectorRow *Row);
    bool AcceptKey(InspectorRow *Row, QChar Key);
    void ChooseValue(InspectorRow *Row);
    void WriteValue(InspectorRow *Row, const QString &Value);

    std::unique_ptr<BodyRows> m_rows;
    std::unique_ptr<BodyNavigator> m_navigator;
    QSet<qint32> m_edited;
};
