#pragma once

// The panels of a body editor's window: on the left the tree (tvTree) under its hide
// button "X" (btnHideTree); on the right the parameter and value headers
// (laHeader_Name, laHeader_Value) over a vertical splitter holding the inspector, the
// description and the rules (Courier New, hidden until a row has rules). Neither
// splitter squeezes a panel below 31 pixels, and the value header follows the
// inspector's divider. The widgets belong to the splitter, which the caller places.

class Inspector;
class QLabel;
class QSplitter;
class QString;
class QToolButton;
class QTreeWidget;
class QWidget;

struct BodyPanels
{
    QSplitter *splitter = nullptr;
    QWidget *treePanel = nullptr;
    QToolButton *hideTree = nullptr;
    QTreeWidget *tree = nullptr;
    QLabel *nameHeader = nullptr;
    QLabel *valueHeader = nullptr;
    Inspector *inspector = nullptr;
    QLabel *desc = nullptr;
    QLabel *rules = nullptr;

    // Names the inspector and the two text panels as the editor's own form does.
    static BodyPanels create(QWidget *parent, const QString &inspectorName, const QString &descName,
                             const QString &rulesName);
};
