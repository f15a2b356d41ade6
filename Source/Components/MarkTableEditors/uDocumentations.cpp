/*
 * Turns the string table kReference into one block of plain text and shows it in a small tool
 * window that stays on top. The text is assembled anew in the constructor on each pShowDoc call,
 * so changing the table is enough to change what is displayed.
 */
#include "uDocumentations.h"

#include "dialogs.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// The grid's own events and properties, beyond those of an ordinary data grid; a "+"
// marks a settings object with properties of its own.
const char *const kReference[] = {
    "Events", "---------------", "OnCheckButton", "OnContextPopup", "OnDrawColAfter", "OnEditChange",
    "OnGetBtnParams", "OnGetCellParams", "OnGetCellProps", "OnShowEditor", "OnTopLeftChanged", "",
    "OnMouseWhellDown", "OnMouseWhellUp", "", "Properties", "---------------", "+ColumnActions", "+Keys",
    "+Mark", "+Search", "+Select", "+Sort", "+TitleGrid", "", "ClearSelection", "FlatBorder", "MultiSelect", "",
    "RowsHeight", "ShowGlyphs //blob, memo, etc.", "ShowTruncText",
};

class TfmDocumentations : public QDialog
{
public:
    explicit TfmDocumentations(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("Documentations..."));
        setSizeGripEnabled(true);
        auto *text = new QTextEdit(this);
        text->setObjectName(QStringLiteral("Text"));
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        QPalette palette = text->palette();
        // Painting the text background in the button colour makes the read-only text look like
        // part of the window, not an input field.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        text->setPalette(palette);
        QStringList lines;
        for (const char *line : kReference)
            lines << QLatin1String(line);
        // An empty table entry becomes a blank line, which is how the groups are set apart.
        text->setPlainText(lines.join(QLatin1Char('\n')));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
    }
};

} // namespace

void pShowDoc(QWidget *parent)
{
    // A local object, destroyed with its child widgets on return, so nothing may keep a pointer to
    // it.
    TfmDocumentations window(parent);
    win::Dialogs::instance().exec(&window);
}
