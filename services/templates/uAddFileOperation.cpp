/*
 * Collects a file name and a storage name in a small form, which the caller reads through
 * FileName() and Storage() once the dialog has been accepted. The widgets themselves hold the
 * answers, so they have to be read before the dialog is destroyed. Browsing only fills the edit
 * field, and a typed name ends up in the same place, so one check in the OK handler covers both
 * ways. That check looks at the text alone, not at whether the file exists.
 */
#include "uAddFileOperation.h"

#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "titlefit.h"

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

TfAddFileOperation::TfAddFileOperation(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fAddFileOperation"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edtFileName = new QLineEdit(fields);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    // Room for a real path: fifty digits' width.
    edtFileName->setMinimumWidth(edtFileName->fontMetrics().horizontalAdvance(QString(50, u'0')));
    acAddTFileOper = new QAction(QStringLiteral("..."), this);
    acAddTFileOper->setObjectName(QStringLiteral("acAddTFileOper"));
    // A tool button shows its action's icon text, which drops a caption's "...".
    acAddTFileOper->setIconText(acAddTFileOper->text());
    acAddTFileOper->setToolTip(TranslateEnText(QStringLiteral("Vybrat' fajl")));
    connect(acAddTFileOper, &QAction::triggered, this, [this] { guarded([this] { acAddTFileOperExecute(); }); });
    btnBrowse = new QToolButton(fields);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setDefaultAction(acAddTFileOper);
    auto *file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnBrowse);
    // The items are what the packer takes as storage names, so they stay as written.
    cbStorage = new QComboBox(fields);
    cbStorage->setObjectName(QStringLiteral("cbStorage"));
    cbStorage->addItems({QStringLiteral("sram"), QStringLiteral("flash"), QStringLiteral("appcode")});
    // The box is not editable and starts on its first item, so Storage() gives "sram" until the
    // user picks another.
    cbStorage->setCurrentIndex(0);
    form->addRow(TranslateEnText(QStringLiteral("Imja fajla")), file);
    form->addRow(TranslateEnText(QStringLiteral("Tip nositelja")), cbStorage);
    // Index 0 puts the fields above whatever the base form has already laid out. The cast relies
    // on the base form using a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);

    // OK checks the name before the dialog may close; Cancel always closes.
    disconnect(OkBtn, &QPushButton::clicked, nullptr, nullptr);
    // The disconnect has to come first: done after this connect, it would remove this handler too.
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
}

TfAddFileOperation::~TfAddFileOperation() = default;

void TfAddFileOperation::FormShow()
{
    win::fitTitle(this);
    TKivDlgBaseForm::FormShow();
}

QString TfAddFileOperation::FileName() const
{
    return edtFileName->text();
}

QString TfAddFileOperation::Storage() const
{
    return cbStorage->currentText();
}

void TfAddFileOperation::acAddTFileOperExecute()
{
    win::FileDialogRequest request;
    request.parent = this;
    const QString chosen = win::Dialogs::instance().openFileName(request);
    // An empty result leaves a name entered earlier as it was.
    if (!chosen.isEmpty())
        edtFileName->setText(chosen);
}

void TfAddFileOperation::OkBtnClick()
{
    // The trimmed text goes back into the field because FileName() reads the field: " a.bin "
    // becomes "a.bin", and a name of spaces only becomes empty and is refused below.
    edtFileName->setText(edtFileName->text().trimmed());
    if (edtFileName->text().isEmpty()) {
        ShowText(TranslatedOrSame(QStringLiteral("Файл не выбран")), QString(), 1);
        return;
    }
    accept();
}
