#pragma once

// The content of one software build of one application version: a tree of its
// parameter sections and file groups on the left, an inspector of the selected node on
// the right. In plain mode everything is read-only. In configuration mode (a
// configuration given) each file of a group shows whether the configuration loads it,
// and the operator may change that as the group's synchronisation allows; Apply
// commits, Cancel rolls the session back.

#include "uEditorSavepoint.h"
#include "uKivDlgBaseForm.h"

class Inspector;
class InspectorRow;
class InspectorStyleBox;
class QAction;
class QLabel;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TTreeItem;

class TfmBuildBodyEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmBuildBodyEdit(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmBuildBodyEdit() override;

    int BuildId = -1;
    int AppVerId = -1;
    // -1 in plain mode.
    int ConfigId = -1;
    bool IsConfigMode() const { return ConfigId != -1; }

    // Opens what an inspector row stands for: a section, a group, a folder, or the level
    // above (back row).
    void OpenRow(InspectorRow *Row);
    // Alt+Up: the level above, unless the focused row is a folder of the build.
    void GoBack();
    // A file's check row toggled to Value ("1" or "0"), with the group's rule applied.
    void FileChanged(InspectorRow *Row, const QString &Value);
    // "1", "0", or "-1" to invert every file of the group.
    void BulkChange(const QString &Value);
    void OkBtnClick();
    void reject() override;

    // The path of a node: the captions from the root down, joined with a backslash.
    static QString PathOf(const QTreeWidgetItem *Node);
    // A node of the tree by kind and id; nullptr when there is none.
    QTreeWidgetItem *FindNode(quint8 Kind, int Id) const;

    QTreeWidget *tvTree = nullptr;
    Inspector *dxinspArea = nullptr;
    QLabel *laHeader_Name = nullptr;
    QLabel *laHeader_Value = nullptr;
    QPlainTextEdit *reDesc = nullptr;
    QLabel *statbarPathTree = nullptr;
    QLabel *paLegend = nullptr;
    QWidget *gbSynch = nullptr;
    QToolBar *barView = nullptr;
    QToolBar *bEdit = nullptr;
    // The inspector's paint style, chosen by position.
    InspectorStyleBox *dxbarInspStyle = nullptr;
    QAction *acViewDesc = nullptr;
    QAction *acViewLegend = nullptr;
    QAction *acCloseOnSave = nullptr;
    QAction *acCheckTrue = nullptr;
    QAction *acCheckFalse = nullptr;
    QAction *acCheckInvert = nullptr;

protected:
    void FormShow() override;
    void FormHide() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void createActions();
    void BuildTree();
    void fillChildren(QTreeWidgetItem *parent, bool sections, int parentId);
    void NodeSelected(QTreeWidgetItem *Node);
    void FillInspector(QTreeWidgetItem *Node);
    void addParamRows(const TTreeItem &section);
    void addFileRows(const TTreeItem &group);
    void setHeaders(quint8 Kind, quint8 Synch);
    QVariant call(const QString &routine, const QVariantMap &args);
    const TTreeItem *selectedItem() const;

    // Where Cancel goes back to: the opening, then each Apply.
    TEditorSavepoint m_cancelPoint;
    int m_backRowIndex = 0;
    int m_bulkState = 0;
    bool m_editBarVisible = true;
};

// Shows a build modally (ConfigId -1: plain mode); true when closed with Apply.
bool ShowBuildBody(db::Session *Session, const QString &Schema, int BuildId, int ConfigId, int AppVerId);
