#pragma once

// The parameter inspector: a list of rows, caption on the left and value on the right,
// in which the operator edits text, toggles check boxes and presses the edit buttons of
// button rows. What a row means is left to the editor that fills the inspector: it hears
// of focus, activation (double click or Enter), button presses and edits through the
// handlers below, each of which may be replaced or chained.

#include <QtWidgets/QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class InspectorRow;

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

    // Rows call it when one of their properties changed.
    void updateRow(InspectorRow *row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *itemOf(const InspectorRow *row) const;
    InspectorRow *rowOf(const QTreeWidgetItem *item) const;
    void showRow(InspectorRow *row, QTreeWidgetItem *item);
    void takeEdit(QTreeWidgetItem *item, int column);
    static void call(const RowHandler &handler, InspectorRow *row);

    std::vector<std::unique_ptr<InspectorRow>> m_rows;
    bool m_updating = false;
};
