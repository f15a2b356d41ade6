#pragma once

#include <QtDesigner/QDesignerTaskMenuExtension>

class QAction;
class StoredProperties;
class TPlusDBGridCustom;

// The grid's verbs in the form designer's context menu, by index: 0 "Columns &Editor...",
// 2 "Config &properties...", 3 "&Documentations...", 5 to 10 the settings dialogs of
// Mark, Search, Sort, Select, ColumnActions and TitleGrid (1 and 4 are separators). A
// double click runs the verb the grid's DefaultEditor names. What a verb changes is
// handed to the designer as property changes, so the form file stores it and Undo
// takes it back.
class TPlusDBGridEditor : public QObject, public QDesignerTaskMenuExtension
{
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)

public:
    TPlusDBGridEditor(TPlusDBGridCustom *grid, QObject *parent);

    static int GetVerbCount();
    static QString GetVerb(int index);
    void ExecuteVerb(int index);

    QAction *preferredEditAction() const override;
    QList<QAction *> taskActions() const override;

private:
    bool runVerb(int index);
    bool ShowCollectionEditor();
    void tellDesigner(const StoredProperties &before, const QString &verb);

    TPlusDBGridCustom *m_grid;
    QList<QAction *> m_verbs;
};
