#pragma once

#include <QtWidgets/QDialog>

#include <memory>

class TPlusDBGridCustom;
class ColumnsEditorDialogPrivate;

// The column editor of the grid: the grid's columns as a list to add to, delete from,
// reorder and set up (field, caption, width, visibility, hint, alignments, title picture
// and the grid's own four column flags). Works on a copy: only OK changes the grid; an empty list gives the
// grid back its columns made from the data set's fields.
class ColumnsEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColumnsEditorDialog(TPlusDBGridCustom *grid, QWidget *parent = nullptr);
    ~ColumnsEditorDialog() override;

    // The list as it stands; the buttons call these.
    int count() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    void addColumn(const QString &fieldName);
    void deleteCurrent();
    void moveCurrent(int step); // -1 up, +1 down

    // Writes the list into the grid; OK calls it.
    void apply();

    void accept() override;

private:
    std::unique_ptr<ColumnsEditorDialogPrivate> d;
};
