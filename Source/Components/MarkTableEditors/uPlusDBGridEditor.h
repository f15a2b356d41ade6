#pragma once

#include <QtDesigner/QDesignerTaskMenuExtension>

class QAction;
class TPlusDBGridCustom;

// The grid's verbs in the form designer's context menu: "Columns &Editor..." opens the
// column editor on the grid, and the form is marked changed when the editor's OK
// changed the columns.
class TPlusDBGridEditor : public QObject, public QDesignerTaskMenuExtension
{
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)

public:
    TPlusDBGridEditor(TPlusDBGridCustom *grid, QObject *parent);

    QAction *preferredEditAction() const override;
    QList<QAction *> taskActions() const override;

private:
    void showCollectionEditor();

    TPlusDBGridCustom *m_grid;
    QAction *m_columnsEditor;
};
