/*
 * Lets the user pick a file name, a format and two options, then writes a report of a parent data
 * set, with or without its child, and announces or opens it. RunGridReport picks the texts, checks
 * the parent and runs the dialog; the two action buttons both go through Write. Write gathers the
 * widget state into a TReportContent, opens the file, quiets the data set and hands the work to
 * WriteReport. It then puts both cursors back, whether the writing succeeded or threw. File names
 * pass through ApplyNameRule, so that the name follows the chosen format.
 */
#include "UReportForm.h"

#include "dataset.h"
#include "dialogs.h"
#include "field.h"
#include "shell.h"
#include "uComExceptions.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QFile>
#include <QtCore/QStringConverter>
#include <QtCore/QTextStream>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Puts a data set back on its record number and re-enables its controls.
class Restorer
{
public:
    // The record number is taken here, so the object must be created before anything moves the
    // cursor. A null data set is accepted and makes restore() do nothing.
    explicit Restorer(db::DataSet *dataSet) : m_dataSet(dataSet), m_recNo(dataSet ? dataSet->recNo() : 0) {}
    // Has to be called explicitly, as there is no destructor doing it. It moves the cursor only;
    // Write calls enableControls() itself.
    void restore()
    {
        if (!m_dataSet || !m_dataSet->isActive())
            return;
        m_dataSet->first();
        // Record numbers count from 1: for record 5 the cursor goes to the first record and then 4
        // further, for record 1 it moves by 0.
        m_dataSet->moveBy(m_recNo - 1);
    }

private:
    db::DataSet *m_dataSet;
    int m_recNo;
};

} // namespace

// Built-in texts by key. The keys are the ones passed to Text() and Say() in this form and looked
// up in RunGridReport, so a renamed key must be changed in both places.
gd::TextDefaults TFReportForm::Defaults()
{
    return {{QStringLiteral("rstrRepFrm"), QStringLiteral("Отчет")},
            {QStringLiteral("rstrRpFrmLab1"), QStringLiteral("Файл отчета:")},
            {QStringLiteral("rstrRpFrmChkB1"), QStringLiteral("Включить дочернюю таблицу")},
            {QStringLiteral("rstrRpFrmChkB2"), QStringLiteral("Только выделенные")},
            {QStringLiteral("rstrRpFrmRdGr1"), QStringLiteral("Формат файла")},
            {QStringLiteral("rstrRpFrmRdGrIt1"), QStringLiteral("Текст")},
            {QStringLiteral("rstrRpFrmBtBtn1"), QStringLiteral("Создать")},
            {QStringLiteral("rstrRpFrmBtBtn2"), QStringLiteral("Просмотр")},
            {QStringLiteral("rstrRpFrmBtBtn3"), QStringLiteral("Закрыть")},
            {QStringLiteral("rstrTime"), QStringLiteral("Время")},
            {QStringLiteral("rstrDate"), QStringLiteral("Дата")},
            {QStringLiteral("rstrMsgDSNO"), QStringLiteral("Набор данных не открыт")},
            {QStringLiteral("rstrHTMLFile"), QStringLiteral("Файл HTML")},
            {QStringLiteral("rstrTEXTFile"), QStringLiteral("Текстовый файл")},
            {QStringLiteral("rstrEXLFile"), QStringLiteral("Файл MS Excel")},
            {QStringLiteral("rstrmsgRFBusy"), QStringLiteral("Файл отчета занят")},
            {QStringLiteral("rstrmsgRSaved"), QStringLiteral("Отчет сохранен")}};
}

// AParent must not be null, because its mark field is looked up here; AChild may be null. The data
// sets are kept as plain pointers and have to outlive the form.
TFReportForm::TFReportForm(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle,
                           const QString &AChildTitle, const gd::DialogTexts &ATexts, QWidget *AOwner)
    : TGridDialogForm(ATexts, AOwner), m_parent(AParent), m_child(AChild), m_parentTitle(AParentTitle),
      m_childTitle(AChildTitle)
{
    setObjectName(QStringLiteral("FReportForm"));
    setWindowTitle(Text(QStringLiteral("rstrRepFrm")));
    auto *grid = new QGridLayout(this);
    edFile = new QLineEdit(QStringLiteral("Report_from_DB"), this);
    edFile->setObjectName(QStringLiteral("edFile"));
    rgFormat = new QComboBox(this);
    rgFormat->setObjectName(QStringLiteral("rgFormat"));
    // The item order is part of the logic: the index is cast straight to TReportFormat, and
    // SetFormat passes a TReportFormat back as an index.
    rgFormat->addItems({QStringLiteral("HTML"), Text(QStringLiteral("rstrRpFrmRdGrIt1")), QStringLiteral("MS Excel")});
    cbChild = new QCheckBox(this);
    Say(cbChild, QStringLiteral("rstrRpFrmChkB1"));
    cbChild->setObjectName(QStringLiteral("cbChild"));
    cbChild->setEnabled(AChild != nullptr);
    // Checked even when disabled for lack of a child; Write tests m_child as well, so the tick
    // alone has no effect.
    cbChild->setChecked(true);
    cbOnlyMarked = new QCheckBox(this);
    Say(cbOnlyMarked, QStringLiteral("rstrRpFrmChkB2"));
    cbOnlyMarked->setObjectName(QStringLiteral("cbOnlyMarked"));
    const db::Field *mark = AParent->findField(gd::MarkFieldName);
    // Limiting the report to marked records is offered only if the parent has the mark field and
    // shows it.
    cbOnlyMarked->setEnabled(mark && mark->isVisible());
    auto *create = new QPushButton(this);
    Say(create, QStringLiteral("rstrRpFrmBtBtn1"));
    create->setObjectName(QStringLiteral("btnCreate"));
    auto *view = new QPushButton(this);
    Say(view, QStringLiteral("rstrRpFrmBtBtn2"));
    view->setObjectName(QStringLiteral("btnView"));
    auto *close = new QPushButton(this);
    Say(close, QStringLiteral("rstrRpFrmBtBtn3"));
    close->setObjectName(QStringLiteral("btnClose"));
    auto *fileLabel = new QLabel(this);
    Say(fileLabel, QStringLiteral("rstrRpFrmLab1"));
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(edFile, 0, 1, 1, 2);
    auto *formatLabel = new QLabel(this);
    Say(formatLabel, QStringLiteral("rstrRpFrmRdGr1"));
    grid->addWidget(formatLabel, 1, 0);
    grid->addWidget(rgFormat, 1, 1, 1, 2);
    grid->addWidget(cbChild, 2, 0, 1, 3);
    grid->addWidget(cbOnlyMarked, 3, 0, 1, 3);
    grid->addWidget(create, 4, 0);
    grid->addWidget(view, 4, 1);
    grid->addWidget(close, 4, 2);
    // Connected after addItems, which already changes the index from -1 to 0; the first name is
    // therefore set by the explicit call at the end of the constructor.
    connect(rgFormat, &QComboBox::currentIndexChanged, this, [this] { ApplyNameRule(); });
    // A false result keeps the dialog open so that another name can be tried. An exception is
    // caught here, since it must not leave a slot and pass through Qt's event loop; it is reported
    // and closes the dialog as rejected.
    connect(create, &QPushButton::clicked, this, [this] {
        try {
            if (Write(false))
                accept();
        } catch (const std::exception &e) {
            gd::Fail(QString::fromUtf8(e.what()));
            reject();
        }
    });
    connect(view, &QPushButton::clicked, this, [this] {
        try {
            if (Write(true))
                accept();
        } catch (const std::exception &e) {
            gd::Fail(QString::fromUtf8(e.what()));
            reject();
        }
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ApplyNameRule();
}

// Feeds the current text back through ReportFileName, so the rule gets its own earlier result as
// input after a change of format or a repeated Write.
void TFReportForm::ApplyNameRule()
{
    edFile->setText(ReportFileName(edFile->text(), Text(QStringLiteral("rstrRepFrm")),
                                   TReportFormat(rgFormat->currentIndex())));
}

// Stores the name as given; the naming rule reaches it at the next change of format or at the
// start of Write.
void TFReportForm::SetFileName(const QString &AName)
{
    edFile->setText(AName);
}

QString TFReportForm::FileName() const
{
    return edFile->text();
}

// Choosing a different format also adjusts the file name, through currentIndexChanged; setting the
// same index again emits nothing.
void TFReportForm::SetFormat(TReportFormat AFormat)
{
    rgFormat->setCurrentIndex(AFormat);
}

void TFReportForm::SetIncludeChild(bool AOn)
{
    cbChild->setChecked(AOn);
}

// The tick can be set on a disabled box too, but Write ignores it there.
void TFReportForm::SetOnlyMarked(bool AOn)
{
    cbOnlyMarked->setChecked(AOn);
}

bool TFReportForm::OnlyMarkedEnabled() const
{
    return cbOnlyMarked->isEnabled();
}

bool TFReportForm::IncludeChildEnabled() const
{
    return cbChild->isEnabled();
}

// Returns false only when the file cannot be opened; a failure during writing is thrown instead,
// after the cursors are back and the controls enabled.
bool TFReportForm::Write(bool AView)
{
    // Needed again here, because the name may have been typed or set since the last change of
    // format.
    ApplyNameRule();
    const TReportFormat format = TReportFormat(rgFormat->currentIndex());
    TReportContent content;
    content.Parent = m_parent;
    const bool withChild = m_child && cbChild->isChecked();
    content.Child = withChild ? m_child : nullptr;
    content.Caption = Text(QStringLiteral("rstrRepFrm"));
    content.ParentTitle = m_parentTitle;
    content.ChildTitle = withChild ? m_childTitle : QString();
    content.TimeWord = Text(QStringLiteral("rstrTime"));
    content.DateWord = Text(QStringLiteral("rstrDate"));
    content.OnlyMarked = cbOnlyMarked->isEnabled() && cbOnlyMarked->isChecked();
    QFile file(edFile->text());
    // Opened before the cursors and controls are touched, so this early return has nothing to
    // undo. Truncate empties an existing file at this point, even if the writing fails later.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        gd::Fail(Text(QStringLiteral("rstrmsgRFBusy")));
        return false;
    }
    // Both positions must be noted before WriteReport walks the data sets.
    Restorer parentBack(m_parent);
    Restorer childBack(m_child);
    // Just one data set is quieted: the child if one was given, even when its box is unticked,
    // otherwise the parent. Both exits below have to enable the same one again.
    db::DataSet *quiet = m_child ? m_child : m_parent;
    quiet->disableControls();
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    try {
        WriteReport(out, content, format);
        // Pushes the buffered text to the file now, so that a write error shows in the status
        // check below.
        out.flush();
    } catch (...) {
        // Undoes the same things as the normal path, then rethrows to the caller; a step added to
        // one path belongs in the other too.
        file.close();
        quiet->enableControls();
        parentBack.restore();
        childBack.restore();
        throw;
    }
    const bool written = out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    quiet->enableControls();
    parentBack.restore();
    childBack.restore();
    if (!written)
        throw Exception(QStringLiteral("TFReportForm.Write: ") + file.errorString());
    // The file is closed by now, so the program that opens it sees the complete report.
    if (AView)
        win::shellOpen(file.fileName());
    else
        gd::Inform(Text(QStringLiteral("rstrmsgRSaved")));
    return true;
}

// Shows the dialog modally for an open parent; a null or closed parent ends in an exception before
// the form exists.
void RunGridReport(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle, const QString &AChildTitle,
                   bool UseIni, int LangID, bool AAlwaysLookForFile)
{
    const bool fromFile = UseIni || AAlwaysLookForFile;
    gd::DialogTexts texts = gd::DialogTexts::choose(TFReportForm::Defaults(), fromFile, LangID,
                                                    gd::DialogTexts::FileChoice::FirstDeclaring);
    // When the file was searched only because of AAlwaysLookForFile and gave no texts, the choice
    // is made again without a file, by LangID. With UseIni the first result stands.
    if (fromFile && !texts.fromFile() && !UseIni)
        texts = gd::DialogTexts::choose(TFReportForm::Defaults(), false, LangID);
    // Must come before isActive(), which would otherwise be called on a null pointer.
    Assert(AParent != nullptr, QStringLiteral("ParentDS=nil"));
    if (!AParent->isActive())
        throw Exception(texts[QStringLiteral("rstrMsgDSNO")]);
    TFReportForm form(AParent, AChild, AParentTitle, AChildTitle, texts);
    form.AfterConstruction();
    win::Dialogs::instance().exec(&form);
}
