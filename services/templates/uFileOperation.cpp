/*
 * Shows the file operations of a configuration template in a grid, and adds or deletes them
 * through the database. An addition goes from the dialog to the packer, which turns storage and
 * file name into a command stream, and on to the XML importer, which receives TemplateId and
 * AppVersionId with it. A deletion calls a stored procedure for each marked record, or for the
 * current one if nothing is marked. Both finish by refreshing the one dataset behind the grid,
 * whose events, together with the mark event, keep the actions up to date. buildForm has to run
 * before createActions, which ends by reading the dataset and the grid.
 */
#include "uFileOperation.h"

#include "uAddFileOperation.h"

#include "GIF_frm.h"
#include "KivFilePacker.h"
#include "uComFunctions.h"
#include "uImportDbRoutines.h"
#include "uImportDialogs.h"
#include "uImportInputLock.h"
#include "uImportXML.h"
#include "uOraStoredProc.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSort.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"
#include "xmldomdocument.h"

#include "datasource.h"
#include "dialogs.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString caption()
{
    return tr_(u"Шаблоны конфигурации");
}

// The fields a mark keeps, in this order: what a deletion needs of the marked record.
const QStringList &markFields()
{
    // acDeleteOperationExecute reads a mark's values by position, 0 for the link, 1 for the
    // template and 2 for the parameter, so a new order here needs the same change there.
    static const QStringList fields{QStringLiteral("ARRRLINKID"), QStringLiteral("TEMPLATECONFIGID"),
                                    QStringLiteral("PARAMVALUE")};
    return fields;
}

QString timeText(const QDateTime &at)
{
    return at.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

TfFileOperation::TfFileOperation(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fFileOperation"));
    setWindowTitle(tr_(u"FTP команды"));
    buildForm();
    createActions();
}

TfFileOperation::~TfFileOperation() = default;

// The grid is a child widget, so Qt would delete it only after the form's own members, m_source
// among them, are gone. The guard is a member too and deletes it earlier. Members die in reverse
// order of declaration, so the guard must be declared after m_source for the grid to go before its
// data source.
TfFileOperation::GridGuard::~GridGuard()
{
    delete grid;
}

void TfFileOperation::buildForm()
{
    resize(560, 360);
    ospGetFileOperation = new TOraStoredProc(this, QStringLiteral("ospGetFileOperation"));
    ospGetFileOperation->setSession(FormSession());
    ospGetFileOperation->setStoredProcName(FormShema() + QStringLiteral(".pck_ftp.f_getFileOperation"));
    m_source = std::make_unique<db::DataSource>(ospGetFileOperation);

    barNavigation = new QToolBar(this);
    barNavigation->setObjectName(QStringLiteral("barNavigation"));
    barNavigation->setWindowTitle(QStringLiteral("Navigatsija"));
    pdbgrFOper = new TPlusDBGrid(this);
    m_gridGuard.grid = pdbgrFOper;
    pdbgrFOper->setObjectName(QStringLiteral("pdbgrFOper"));
    pdbgrFOper->Mark()->setPrimaryField(markFields().join(QLatin1Char(';')));
    pdbgrFOper->setDataSource(m_source.get());
    pdbgrFOper->setReadOnly(true);
    // Each entry holds the field, the caption to translate and the width. With an average
    // character of 7 pixels, 25 gives a column 175 pixels wide.
    const std::tuple<const char *, const char *, int> columns[] = {{"FILEOPERNAME", "Tip operatsii", 25},
                                                                   {"FILENAME", "Imja fajla", 57}};
    for (const auto &[field, title, width] : columns) {
        TPlusDBColumn *column = pdbgrFOper->addColumn(QString::fromLatin1(field));
        column->setCaption(TranslateEnText(QString::fromLatin1(title)));
        // Widths are in characters.
        column->setWidth(width * pdbgrFOper->fontMetrics().averageCharWidth());
    }
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barNavigation);
    box->insertWidget(1, pdbgrFOper, 1);

    // Scrolling, opening and closing can each change whether there is a record to delete.
    // updateActions uses the action pointers unchecked, so the dataset must not be opened before
    // createActions has run.
    const auto recordChanged = [this](db::DataSet &) { updateActions(); };
    ospGetFileOperation->setAfterScroll(recordChanged);
    ospGetFileOperation->setAfterOpen(recordChanged);
    ospGetFileOperation->setAfterClose(recordChanged);
    pdbgrFOper->Mark()->OnAfterMark = [this](QObject *) { updateActions(); };
}

void TfFileOperation::createActions()
{
    // The form is the parent of each action and so owns it. The handler captures run by value,
    // because it fires long after make has returned.
    const auto make = [this](const char *name, const char *text, void (TfFileOperation::*run)()) {
        auto *action = new QAction(TranslateEnText(QString::fromLatin1(text)), this);
        action->setObjectName(QString::fromLatin1(name));
        addAction(action);
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    // The "0" is only a starting text: updateActions replaces it with the number of marks.
    acMarked = make("acMarked", "0", &TfFileOperation::acMarkedExecute);
    acAddOperation = make("acAddOperation", "Dobavit' fajlovuju operatsiju", &TfFileOperation::acAddOperationExecute);
    acDeleteOperation =
        make("acDeleteOperation", "Udalit' fajlovuju operatsiju", &TfFileOperation::acDeleteOperationExecute);
    barNavigation->addAction(acMarked);
    barNavigation->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barNavigation->addActions({acAddOperation, acDeleteOperation});
    updateActions();
}

void TfFileOperation::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    TranslateServiceBars(this);
    pdbgrFOper->Sort()->setEnable(true);
    SetServiceGridTexts(pdbgrFOper);
}

void TfFileOperation::ApplicationEventsException(const std::exception &e)
{
    writeLog(QStringLiteral("Error by work with module\r") + ExceptionText(e));
}

void TfFileOperation::updateActions()
{
    // isActive() comes first, so a closed dataset is never asked whether it is empty. Without
    // marks, acDeleteOperationExecute reads the current record unchecked and depends on this
    // state.
    acDeleteOperation->setEnabled(ospGetFileOperation->isActive() && !ospGetFileOperation->isEmpty());
    acMarked->setText(QString::number(pdbgrFOper->GetCount()));
}

void TfFileOperation::acMarkedExecute()
{
    if (!ospGetFileOperation->isActive())
        return;
    // Starting at the top takes the walk over the whole list, so the marks end up inverted: of
    // four records with only the second marked, the first, third and fourth are marked afterwards.
    ospGetFileOperation->first();
    // Each call toggles the current record's mark and moves to the next one; one that
    // cannot move (the list is not browsing) ends the walk.
    while (!ospGetFileOperation->isEof()) {
        const int before = ospGetFileOperation->recNo();
        pdbgrFOper->InsertMarkSec();
        // On the last record the number may stay the same while the end is reached, so an
        // unchanged number counts as stuck only if isEof() is still false.
        if (ospGetFileOperation->recNo() == before && !ospGetFileOperation->isEof())
            break;
    }
    updateActions();
}

// The packer calls run in this order and stop at the first one that returns false. Any failure
// gives an empty array, which is the only error signal the caller gets.
QByteArray TfFileOperation::PackLoadCommand(const QString &Storage, const QString &FileName)
{
    const QByteArray storage = Storage.toUtf8();
    const QByteArray file = FileName.toUtf8();
    if (!ClearCommands() || !SetCmdIdByEnum() || !SetCommandLoadFile(storage.constData(), file.constData())
        || !ExecuteCommands(false))
        return {};
    // The text belongs to the packer and lives only until its next run.
    return QByteArray(GetOutXml());
}

void TfFileOperation::ImportStream(const QByteArray &Stream)
{
    // Both helpers are declared before the importer that works with them, so they are destroyed
    // after it. Exceptions are not caught here: acAddOperationExecute treats them as fatal.
    TImportDbRoutines routines(*FormSession());
    TImportDialogs operatorSide(*FormSession(), FormShema(), this);
    TImportXML import(routines, operatorSide);
    import.XMLWork().loadBytes(Stream, QStringLiteral("FTP"));
    import.ImportParamFile(QString(), true, TemplateId, AppVersionId);
}

// The session may be gone with the error: the operator is told how to reconnect, and the
// dialog closes so that the opener rolls back whatever the import wrote.
void TfFileOperation::ReportFatalError(const std::exception &e)
{
    // The error's own text goes only to the log, written before the message waits for an answer.
    // The operator sees general advice.
    writeLog(objectName() + QStringLiteral(": ") + ExceptionText(e));
    const QString text = tr_(u"Во время работы произошла фатальная ошибка.") + QStringLiteral("\r\n")
        + tr_(u"Если пропало соединение с сервером БД, то восстановите его и ") + QStringLiteral("\r\n")
        + tr_(u"переподключитесь, используя функционал ") + QLatin1Char('"') + tr_(u"Изменение соединения")
        + QStringLiteral("\".");
    win::Dialogs::instance().messageDlg(text, win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
    reject();
}

void TfFileOperation::SetConfigCacheStatus()
{
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_HELPERS.p_SetConfigCacheStatus"),
                         QVariantMap{{QStringLiteral("ATemplate"), TemplateId}});
}

void TfFileOperation::acAddOperationExecute()
{
    QString fileName, storage;
    {
        // The dialog lives only in this block and is gone before packing starts, so both answers
        // are copied out of it first.
        std::unique_ptr<TfAddFileOperation> dialog(CreateForm<TfAddFileOperation>(this, FormShema(), FormSession()));
        dialog->KeepFormCaption();
        dialog->setWindowTitle(tr_(u"Добавление FTP команды"));
        if (win::Dialogs::instance().exec(dialog.get()) != QDialog::Accepted)
            return;
        fileName = dialog->FileName();
        storage = dialog->Storage();
    }
    // An empty file is refused here: the packer would refuse it with a less helpful text.
    const QFileInfo file(fileName);
    // For a missing file or a directory isFile() is false, so those names pass on to the packer
    // and its failure is reported below.
    if (file.isFile() && file.size() == 0) {
        ShowText(tr_(u"Размер файла должен быть больше 0 кб"), caption(), 2);
        return;
    }
    // From the packing to the end of the import the windows paint but take no input: a
    // second Add meanwhile would start an import inside this one. The messages come after.
    std::optional<TImportInputLock> noInput(std::in_place);
    // Taken before the packing, so the duration shown at the end covers both packing and import.
    const QDateTime start = QDateTime::currentDateTime();
    const QByteArray stream = PackLoadCommand(storage, fileName);
    if (stream.isEmpty()) {
        // Input is given back before the message, so that the operator can answer it.
        noInput.reset();
        ShowText(tr_(u"Ошибка при получении FTP команды"), caption(), 2);
        return;
    }
    std::unique_ptr<TGIFFrm> wait(ShowGIF(tr_(u"Загрузка файловой операции.") + QStringLiteral("\r\n")
                                          + tr_(u"Процесс может занять несколько минут.")));
    try {
        ImportStream(stream);
    } catch (const std::exception &e) {
        // The same order as after a success: the wait window goes, input returns, and only then
        // does a message appear.
        wait.reset();
        noInput.reset();
        ReportFatalError(e);
        return;
    }
    // Reached only after an import without an exception. This call is outside the try block, so an
    // error here goes to the caller, not to ReportFatalError, while unwinding removes the wait
    // window and the input lock.
    SetConfigCacheStatus();
    wait.reset();
    noInput.reset();
    const QDateTime end = QDateTime::currentDateTime();
    // From 10:15:30 to 10:17:05 msecsTo gives 95000. It counts the dates as well, so a run past
    // midnight keeps its right length although only the times of day are shown.
    ShowText(tr_(u"Начало") + QStringLiteral(": ") + timeText(start) + QLatin1Char(' ') + tr_(u"Окончание")
                 + QStringLiteral(": ") + timeText(end) + QStringLiteral("\r\n") + tr_(u"Продолжительность:")
                 + QLatin1Char(' ') + TImportXML::FormatElapsedTime(start.msecsTo(end)),
             QString(), 2);
    ospGetFileOperation->refresh();
}

// toInt() makes 0 of a null or non-numeric value, so the procedure gets a number for each
// parameter and never a NULL.
void TfFileOperation::DeleteOperation(const QVariant &Template, const QVariant &LinkId, const QVariant &Operation)
{
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_ftp.p_DeleteFileOperation"),
                         QVariantMap{{QStringLiteral("AARRRLINKID"), LinkId.toInt()},
                                     {QStringLiteral("ATEMPLATE"), Template.toInt()},
                                     {QStringLiteral("AOPERATION"), Operation.toInt()}});
}

// Marked operations go from the last mark to the first; each mark goes with its
// operation, so a failure leaves marked exactly what is still there.
void TfFileOperation::acDeleteOperationExecute()
{
    // Read once before the question, the count picks both the wording and the branch below. If
    // there are marks, an unmarked current record is left alone.
    const int marks = pdbgrFOper->GetCount();
    const QString question = marks > 0 ? tr_(u"Удалить операции?") : tr_(u"Удалить операцию?");
    if (win::Dialogs::instance().messageBox(this, question, tr_(u"FTP команды"),
                                            win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
        != int(win::DialogAnswer::Yes))
        return;
    if (marks > 0) {
        // Going down keeps the remaining indexes valid: three marks are removed as 2, 1, 0. Going
        // up, removing 0 would move the old 1 into its place and the next step would miss it.
        for (int n = marks - 1; n >= 0; --n) {
            const QStringList values = pdbgrFOper->Mark()->entry(n).values();
            // The template comes from the mark itself here, while the branch without marks passes
            // the form's TemplateId.
            DeleteOperation(values.value(1), values.value(0), values.value(2));
            pdbgrFOper->DeleteMark(n);
        }
    } else {
        DeleteOperation(TemplateId, ospGetFileOperation->value(QStringLiteral("ARRRLINKID")),
                        ospGetFileOperation->value(QStringLiteral("PARAMVALUE")));
    }
    ospGetFileOperation->refresh();
    updateActions();
}
