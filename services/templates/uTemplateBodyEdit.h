#pragma once

// Edits the parameter values of one template, or of a group of templates of one
// version at once: the application, its modules and sections on the left, the rows of
// the chosen node on the right. Every accepted edit is written at once; Apply commits,
// Cancel rolls the session back. The changed-parameters view shows only parameters
// whose value differs from the version's default.

#include "uKivBaseUnit.h"
#include "uEditorSavepoint.h"
#include "uKivDlgBaseForm.h"

#include <functional>
#include <memory>

class BodyNavigator;
class BodyRows;
class Inspector;
class InspectorRow;
class InspectorStyleBox;
class ParamSource;
class QLabel;
class QToolButton;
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
    QWidget *paTree = nullptr;
    QToolButton *btnHideTree = nullptr;
    Inspector *dxinspParams = nullptr;
    QLabel *laHeader_Name = nullptr;
    QLabel *laHeader_Value = nullptr;
    QLabel *lblDesc = nullptr;
    // The rules of the focused parameter's definitions; hidden when it has none.
    QLabel *lblRules = nullptr;
    QLabel *lblPath = nullptr;
    // Group mode: the colour of changed nodes and its caption.
    QWidget *paLegend = nullptr;
    QAction *acViewDesc = nullptr;
    QAction *acViewTree = nullptr;
    QAction *acViewLegend = nullptr;
    QAction *acViewChangeParam = nullptr;
    QAction *acCloseOnSave = nullptr;
    InspectorStyleBox *dxbarInspStyle = nullptr;

    // Opens the array editor (Table false) or the table editor of Row's parameter
    // modally, captioned as given; true when the editor saved.
    using EditorOpener = std::function<bool(InspectorRow *Row, bool Table, const QString &Caption)>;
    EditorOpener OpenEditor;

    bool IsGroup() const { return !GroupIds.isEmpty(); }
    void BuildTree();
    void SelectNode(QTreeWidgetItem *Node);
    // A text row's value as the operator typed it: checked, converted and written.
    void AcceptText(TConfText *Row);
    // The array or table editor of an array or table row; refuses a variable-length
    // array in a group.
    void EditArrayOrTable(InspectorRow *Row);
    void accept() override;
    void reject() override;

protected:
    void FormShow() override;

private:
    void buildForm();
    void createActions();
    QWidget *createLegend();
    ParamSource source() const;
    bool exists(const char *Function, const char *Arg, qint32 Id);
    void FillInspector(QTreeWidgetItem *Node);
    void fillSection(QTreeWidgetItem *Node);
    bool listed(qint32 ParamId);
    void addParamRow(const QVariantMap &Param);
    void ActivateRow(InspectorRow *Row);
    void ShowRowDescription(InspectorRow *Row);
    bool AcceptKey(InspectorRow *Row, QChar Key);
    void ChooseValue(InspectorRow *Row);
    void WriteValue(InspectorRow *Row, const QString &Value);
    void MarkEdited(qint32 ParamId);
    void applyLegend();
    template<typename Editor>
    bool openCellEditor(InspectorRow *Row, const QString &Caption);

    // Where Cancel goes back to: the opening, then each Apply.
    TEditorSavepoint m_cancelPoint;
    std::unique_ptr<BodyRows> m_rows;
    std::unique_ptr<BodyNavigator> m_navigator;
    // The node whose rows the inspector shows.
    QTreeWidgetItem *m_shownNode = nullptr;
};
