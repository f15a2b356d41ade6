#include "ufrmFilesList.h"

#include "uComFunctions.h"
#include "uTranslationModule.h"

#include "referencescript.h"

#include "dialogs.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

const QString s_filter = QStringLiteral("SQL (*.sql)|*.sql");

// The default cursor comes back and pending events run, whatever happened.
struct BusyCursor
{
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor()
    {
        QGuiApplication::restoreOverrideCursor();
        QApplication::processEvents();
    }
};

} // namespace

TfrmFilesList::TfrmFilesList(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_mode(Mode)
{
    setObjectName(QStringLiteral("frmFilesList"));
}

void TfrmFilesList::OkExecute()
{
    if (m_mode == ModeExport)
        Export();
    else
        Import();
}

void TfrmFilesList::Inform(const QString &Text)
{
    win::Dialogs::instance().messageBox(this, Text, tr_(u"Терминалы"),
                                        win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
}

bool TfrmFilesList::ReferenceDataExists()
{
    return db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_HELPERS.f_checkShemaForEmpty")).toBool();
}

void TfrmFilesList::Export()
{
    BusyCursor busy;
    if (!ReferenceDataExists()) {
        Inform(tr_(u"В справочниках нет записей, экспорт невозможен"));
        return;
    }
    win::FileDialogRequest request;
    request.parent = this;
    request.filter = s_filter;
    QString fileName = win::Dialogs::instance().saveFileName(request);
    if (fileName.isEmpty())
        return;
    if (!fileName.toLower().contains(QLatin1String(".sql")))
        fileName += QStringLiteral(".sql");
    const QString script =
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_helpers.f_ExportDictionary")).toString();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(script.toUtf8()) < 0 || !file.flush())
        throw EMyException(QStringLiteral("TfrmFilesList.Export: ") + file.fileName() + QStringLiteral(": ")
                           + file.errorString());
    file.close();
    Inform(tr_(u"Экспорт успешно завершен!"));
}

// The script is read as data: only the rows of the reference tables it holds, each
// inserted with its values bound. A statement of any other kind refuses the whole file.
QList<kivdb::ReferenceRow> TfrmFilesList::ReadScript(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EMyException(QStringLiteral("TfrmFilesList.Import: ") + FileName + QStringLiteral(": ") + file.errorString());
    return kivdb::ReferenceScript::parse(QString::fromUtf8(file.readAll()));
}

// Everything or nothing: a row that fails undoes the rows before it.
void TfrmFilesList::InsertRows(const QList<kivdb::ReferenceRow> &Rows)
{
    db::Session &session = *FormSession();
    const QString savepoint = QStringLiteral("REFERENCE_IMPORT");
    session.savepoint(savepoint);
    try {
        kivdb::ReferenceScript::insert(session, FormShema(), Rows);
    } catch (...) {
        session.rollbackToSavepoint(savepoint);
        throw;
    }
    session.releaseSavepoint(savepoint);
    session.commit();
}

void TfrmFilesList::Import()
{
    BusyCursor busy;
    win::FileDialogRequest request;
    request.parent = this;
    request.filter = s_filter;
    const QString fileName = win::Dialogs::instance().openFileName(request);
    if (fileName.isEmpty())
        return;
    QString result;
    if (ReferenceDataExists()) {
        result = tr_(u"В справочниках уже есть записи, импорт невозможен");
    } else {
        try {
            const QList<kivdb::ReferenceRow> rows = ReadScript(fileName);
            if (rows.isEmpty()) {
                result = tr_(u"В файле нет записей справочников");
            } else {
                const QString question = tr_(u"Загрузить в справочники записи?") + QLatin1Char('\n')
                                         + kivdb::ReferenceScript::summary(rows).join(QLatin1Char('\n'));
                if (win::Dialogs::instance().messageBox(this, question, tr_(u"Импорт"),
                                                        win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
                    != int(win::DialogAnswer::Yes))
                    return;
                InsertRows(rows);
                db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_HELPERS.p_SetImportTableSequence"));
                FormSession()->commit();
                result = tr_(u"Импорт успешно завершен!");
            }
        } catch (const std::exception &e) {
            writeLog(QStringLiteral("TfrmFilesList.Import: ") + ExceptionText(e));
            result = tr_(u"Ошибка при импорте словарей!") + QLatin1Char('\n') + ExceptionText(e);
        }
    }
    Inform(result);
}
