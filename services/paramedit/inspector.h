#pragma once

// The parameter inspector: a list of rows, caption on the left and value on the right,
// in which the operator edits text, toggles check boxes and presses the edit buttons of
// button rows. What a row means is left to the editor that fills the inspector: it hears
// of focus, activation (double click or Enter), button presses and edits through the
// handlers below, each of which may be replaced or chained.

#include "inspectorlook.h"

#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class InspectorRow;
class QKeyEvent;

class Inspector : public QTreeWidget
{
    Q_OBJECT
public:
    using RowHandler = std::function<void(InspectorRow *)>;

    explicit Inspector(QWidget *parent = nullptr);
    ~Inspector() override;

    // Takes the row and shows it at the end; returns it.
    InspectorRow *addRow(std::unique_ptr<InspectorRow> row);
    template<typename Row, typename... Args>
    Row *add(Args &&...args)
    {
        return static_cast<Row *>(addRow(std::make_unique<Row>(std::forward<Args>(args)...)));
    }
    void clearRows();

    int rowCount() const { return int(m_rows.size()); }
    InspectorRow *row(int index) const;
    int indexOf(const InspectorRow *row) const;

    InspectorRow *focusedRow() const;
    void setFocusedRow(InspectorRow *row);

    InspectorPaintStyle paintStyle() const { return m_paintStyle; }
    void setPaintStyle(InspectorPaintStyle style);
    const InspectorLook &look() const { return m_look; }

    // What a pressed edit button, a double click or Enter on a row do.
    void pressButton(InspectorRow *row);
    void activateRow(InspectorRow *row);

    RowHandler onRowFocused;
    RowHandler onRowActivated;
    RowHandler onButtonClick;
    // After the operator changed a row's value (typed text or a toggled check box).
    RowHandler onEdited;
    // A character typed into a row's editor; false swallows it. Backspace always passes.
    std::function<bool(InspectorRow *, QChar)> onKeyFilter;
    // A key pressed on the inspector (not in an open editor) with the focused row, which
    // may be null; true consumes it. Runs before the inspector's own keys.
    std::function<bool(InspectorRow *, const QKeyEvent *)> onKeyDown;

    // Writes what the open editor holds into its row (the edit handler runs) and closes
    // it; nothing when no editor is open.
    void postEdit();

    // Ctrl+Up and Ctrl+Down: closes the open editor, keeping what was typed, and moves
    // the focus one row up (Step -1) or down (Step 1), staying on the first or last row.
    void moveFocus(int step);

    // Rows call it when one of their properties changed.
    void updateRow(InspectorRow *row);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *itemOf(const InspectorRow *row) const;
    InspectorRow *rowOf(const QTreeWidgetItem *item) const;
    void showRow(InspectorRow *row, QTreeWidgetItem *item);
    void takeEdit(QTreeWidgetItem *item, int column);
    static void call(const RowHandler &handler, InspectorRow *row);

    std::vector<std::unique_ptr<InspectorRow>> m_rows;
    bool m_updating = false;
    InspectorPaintStyle m_paintStyle = InspectorPaintStyle::Standard;
    InspectorLook m_look = InspectorLook::of(InspectorPaintStyle::Standard);
};
