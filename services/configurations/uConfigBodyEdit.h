#pragma once

// Edits the parameter values of one configuration, or of a group of configurations of
// one application version at once: the application, its modules and sections on the
// left, the rows of the chosen node on the right, each parameter with the flag that
// says whether it is sent to the terminals. Every change is written at once inside the
// shared transaction; the save button commits, Cancel rolls back. Editing the
// version's terminal-group array records which terminals' values changed, so that
// only their cached documents are marked stale.

#include "uKivBaseUnit.h"
#include "uEditorSavepoint.h"
#include "uKivDlgBaseForm.h"

#include <QtCore/QSet>

#include <memory>

class BodyNavigator;
class BodyRows;
class Inspector;
class InspectorRow;
class ParamSource;
class QComboBox;
class QFrame;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TConfText;
class TdmParamLoadController;
struct ParamRowSpec;

class TfmConfigBodyEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmConfigBodyEdit(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmConfigBodyEdit() override;

    // Inputs, set before showing. ConfigId is the lead configuration, whose values show.
    qint32 ConfigId = 0;
    qint32 VersionId = 0;
    qint32 AppType = 0;
    qint32 AppBuildId = 0;
    // Every configuration of a group edit; empty for one configuration.
    QList<qint32> GroupIds;

    // Outputs. Saved: the save ran at least once (it stays set after a later Cancel).
    // Each save marks the cached documents its edits outdate stale and commits the marks
    // with the edits.
    bool Saved = false;
    // Set while the terminal-group array is all this editor changed since the last save;
    // a value, table, load-flag or other array change clears it until the next save.
    bool OnlyArrayChanged = false;
    // The terminals whose terminal-group values an edit since the last save changed, in
    // order of detection.
    QList<qint32> ChangedTerminals;

    // The lead configuration's template, read when shown and on every rebuild.
    qint32 TemplateId = 0;

    QTreeWidget *tvTree = nullptr;
    QToolButton *btnHideTree = nullptr;
    Inspector *dxinspArea = nullptr;
    QLabel *laHeader_Name = nullptr;
    QLabel *laHeader_Value = nullptr;
    QLabel *reDesc = nullptr;
    QLabel *reRules = nullptr;
    QLabel *lblPath = nullptr;
    QWidget *pnLegend = nullptr;
    QFrame *shLegend = nullptr;
    QLabel *lblLegend = nullptr;
    QToolBar *barView = nullptr;
    QToolBar *barLoad = nullptr;
    QComboBox *cbInspStyle = nullptr;
    QAction *acViewDesc = nullptr;
    QAction *acViewTree = nullptr;
    QAction *acViewLegend = nullptr;
    QAction *acViewTemplParams = nullptr;
    QAction *acViewUpdateParams = nullptr;
    QAction *acCloseOnSave = nullptr;
    QAction *acSwitchONAll = nullptr;
    QAction *acSwitchOFFAll = nullptr;
    TdmParamLoadController *Controller = nullptr;

    // What a row of a section's value views stands for.
    enum class ValueKind { Plain, Array, Table };

    bool IsGroup() const { return !GroupIds.isEmpty(); }
    // A change was written since the last save (the save button is enabled).
    bool Modified() const;
    // Rebuilds the tree in the view the changed-only button chooses.
    void BuildTree();
    void SelectNode(QTreeWidgetItem *Node);
    // Whether a row shows the template's value (read-only, grey).
    bool IsTemplateRow(const InspectorRow *Row) const { return m_templateRows.contains(Row); }
    // A memo row's value as the operator typed it: converted, checked and written.
    void AcceptText(TConfText *Row);
    // Writes one parameter value to the configuration or to every one of the group.
    void WriteValue(InspectorRow *Row, const QString &Value);
    void OpenArray(InspectorRow *Row);
    void OpenTable(InspectorRow *Row);
    void accept() override;
    void reject() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void buildForm();
    void buildToolBars();
    void buildLegend();
    void connectInspector();
    ParamSource source() const;
    bool exists(const char *Function, const char *Arg, qint32 Id);
    bool buildTree(bool ChangedOnly);
    void FillInspector(QTreeWidgetItem *Node);
    void fillSection(QTreeWidgetItem *Node);
    void addTemplateRows(qint32 SectionId);
    void addValueRows(const QString &Sql, const QVariantMap &Params, ValueKind Kind, bool Template);
    InspectorRow *addRow(const QVariantMap &Record, ValueKind Kind, bool Template);
    void ShowRowDescription(InspectorRow *Row);
    bool AcceptKey(InspectorRow *Row, QChar Key);
    void ActivateRow(InspectorRow *Row);
    void ChooseValue(InspectorRow *Row);
    void markEdited(InspectorRow *Row);
    void setModified(bool Value);
    void paintRow(const InspectorRow *Row, const QColor &Colour);
    void applyLegend();
    qint32 moduleOf(QTreeWidgetItem *Node) const;
    bool isTerminalGroupArray(qint32 ParamId);
    QString editorCaption(const InspectorRow *Row) const;

    // Where Cancel goes back to: the opening, then each save.
    TEditorSavepoint m_cancelPoint;
    std::unique_ptr<BodyRows> m_rows;
    std::unique_ptr<BodyNavigator> m_navigator;
    QSet<const InspectorRow *> m_templateRows;
    // The node whose rows the inspector shows.
    QTreeWidgetItem *m_shownNode = nullptr;
    bool m_showing = false;
    // A change other than of the terminal-group array was written.
    bool m_otherChange = false;
};
