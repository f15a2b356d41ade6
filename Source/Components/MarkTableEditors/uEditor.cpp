/*
 * Supplies the fixed description text and runs a form without any controls, built afresh for each
 * Execute call.
 */
#include "uEditor.h"

#include "uPlusDBGridCustom.h"

#include "dialogs.h"

#include <QtWidgets/QDialog>

namespace {

class TfmEditor : public QDialog
{
public:
    explicit TfmEditor(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("fmEditor"));
        setWindowTitle(QStringLiteral("Redaktor svojstv"));
        resize(425, 224);
    }
};

} // namespace

QString TPlusDBGridEditorDlg::About() const
{
    return QString::fromUtf8("Компонент TPlusDBGrid, дополненный механизмом меток");
}

void TPlusDBGridEditorDlg::Execute(TPlusDBGridCustom *grid)
{
    // The form's parent is the grid's top-level window; a null grid gives a form without parent.
    TfmEditor form(grid ? grid->window() : nullptr);
    win::Dialogs::instance().exec(&form);
}
