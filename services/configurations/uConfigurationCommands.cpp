// The configurations window's terminal list, export and cache commands.

#include "uConfigCache.h"
#include "uConfiguration.h"
#include "uTerminalGoupView.h"

#include "uUtilityExportXML.h"

#include "GIF_frm.h"
#include "uComFunctions.h"
#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "session.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString en(const char *text)
{
    return TranslateEnText(QLatin1String(text));
}

const char16_t *const s_groupCaption = u"Группа терминалов";
const char16_t *const s_cacheCaption = u"Кэширование";

// What the cache runs report for the terminals they could not store.
QString failedTerminalsText(const QStringList &failures)
{
    // The numbers are joined by commas in place of %s: failures 12 and 15 end the text with
    // "№№12,15". A run over marked configurations passes pairs instead, such as 7.31 for
    // configuration 7 and terminal 31.
    return tr_(u"Конфигурации для следущих терминалов закэшировать не удалось: №№%s")
        .replace(QStringLiteral("%s"), failures.join(QLatin1Char(',')));
}

// Counts what is finished, not what is in progress: the callers pass a zero-based index, so the
// first of five items shows 0 of 5 and the last one 4 of 5.
QString progressCaption(int done, int total)
{
    return QStringLiteral("(") + tr_(u"Готово") + QStringLiteral(": ") + QString::number(done) + QLatin1Char(' ')
        + tr_(u"из") + QLatin1Char(' ') + QString::number(total) + QStringLiteral(")");
}

const char16_t *const s_xmlError = u"Ошибка при формировании XML!";

// The XML file an export writes; empty when the operator cancels.
QString askExportFile(QWidget *parent, const QString &title, const QString &fileName)
{
    win::FileDialogRequest request;
    request.parent = parent;
    request.title = title;
    request.fileName = fileName;
    request.filter = QStringLiteral("XML (*.xml)|*.xml");
    // Supplies the extension when the operator types a name without one.
    request.defaultSuffix = QStringLiteral("xml");
    return win::Dialogs::instance().saveFileName(request);
}

// Puts the document built in a work file where the operator chose.
bool placeFile(const QString &built, const QString &target, QString &failure)
{
    // QFile::copy refuses to overwrite, so an existing target has to be removed first. If that
    // fails, the old file stays and the copy is not tried.
    if (QFile::exists(target) && !QFile::remove(target)) {
        failure = QStringLiteral("cannot replace %1").arg(target);
        return false;
    }
    // The work file is copied, not moved; removing it is left to the owner of the work folder.
    QFile file(built);
    if (file.copy(target))
        return true;
    failure = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
    return false;
}

} // namespace

// Creates the actions through one local helper. Their handlers run inside guarded(), and
// updateCommandStates later decides which of them are enabled.
void TfmConfiguration::createCommandActions()
{
    const auto make = [this](const char *name, const char *caption, const QKeySequence &key,
                             void (TfmConfiguration::*run)()) {
        auto *action = new QAction(en(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        addAction(action);
        // A null run leaves the action without a handler, for a caller that connects its own, as
        // acCache does below.
        if (run)
            connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    acViewTerminalGroup = make("acViewTerminalGroup", "Spisok terminalov", {}, &TfmConfiguration::acViewTerminalGroupExecute);
    acExportXML = make("acExportXML", "Parametry i PO konfiguratsii", QKeySequence(Qt::CTRL | Qt::Key_E),
                       &TfmConfiguration::acExportXMLExecute);
    acExportXMLParam = make("acExportXMLParam", "Parametry konfiguratsii", {}, &TfmConfiguration::acExportXMLParamExecute);
    acExportXMLSoft = make("acExportXMLSoft", "PO konfiguratsii", {}, &TfmConfiguration::acExportXMLSoftExecute);
    // acCache is the Ctrl+K entry and hands over to acCacheAdd. It is enabled by the presence of
    // records alone, while acCacheAdd also needs CanChange, so without that right the shortcut
    // does nothing.
    acCache = make("acCache", "Keshirovanie parametrov", QKeySequence(Qt::CTRL | Qt::Key_K), nullptr);
    connect(acCache, &QAction::triggered, this, [this] {
        if (acCacheAdd->isEnabled())
            acCacheAdd->trigger();
    });
    acCacheAdd = make("acCacheAdd", "Keshirovat'", {}, &TfmConfiguration::acCacheAddExecute);
    acGroupCacheAdd = make("acGroupCacheAdd", "Keshirovat' gruppu", {}, &TfmConfiguration::acGroupCacheAddExecute);
    acCacheDel = make("acCacheDel", "Ochistit' kesh", {}, &TfmConfiguration::acCacheDelExecute);
    acDeleteGroupCash = make("acDeleteGroupCash", "Udalit' kesh gruppy", {}, &TfmConfiguration::acDeleteGroupCashExecute);
}

// Commands that work on the current record alone (export, clearing one terminal's cache, caching a
// group) are switched off while records are marked. acCacheAdd and acDeleteGroupCash stay on,
// because they handle marks themselves. With marks, CanChange and records present, those two are
// enabled and acGroupCacheAdd is not.
void TfmConfiguration::updateCommandStates(bool Records, bool NoMarks)
{
    acCache->setEnabled(Records);
    acExportXML->setEnabled(Records && NoMarks && CanExport);
    acExportXMLParam->setEnabled(acExportXML->isEnabled());
    // The order matters: the field is read only once acExportXML is known to be enabled, which
    // implies that there is a record. A configuration without a build has no software to export.
    acExportXMLSoft->setEnabled(acExportXML->isEnabled() && !OraQuery1->value(QStringLiteral("APPBUILDID")).isNull());
    acCacheDel->setEnabled(Records && NoMarks && CanDeleteCache);
    // Filling or dropping cached documents changes what the terminals are sent: it takes
    // the right to change configurations.
    acCacheAdd->setEnabled(Records && CanChange);
    acGroupCacheAdd->setEnabled(Records && NoMarks && CanChange);
    acDeleteGroupCash->setEnabled(Records && CanChange);
    acViewTerminalGroup->setEnabled(NoMarks);
}

void TfmConfiguration::info(const QString &Text, const QString &Caption)
{
    win::Dialogs::instance().messageBox(this, Text, Caption, win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
}

void TfmConfiguration::error(const QString &Text, const QString &Caption)
{
    win::Dialogs::instance().messageBox(this, Text, Caption, win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconError);
}

// The failure goes to the error log; the operator sees what to do about a lost connection.
void TfmConfiguration::showFatalError(const std::exception &Failure)
{
    // Logged before the message box, so the record is written even while the box waits for an
    // answer. The operator's text leaves out the exception's own words.
    writeLog(QStringLiteral("TfmConfiguration: ") + ExceptionText(Failure));
    const QString text = tr_(u"Во время работы произошла фатальная ошибка.") + QStringLiteral("\r\n")
        + tr_(u"Если пропало соединение с сервером БД, то восстановите его и ") + QStringLiteral("\r\n")
        + tr_(u"переподключитесь, используя функционал ") + QStringLiteral("\"") + tr_(u"Изменение соединения")
        + QStringLiteral("\".");
    win::Dialogs::instance().messageBox(this, text, QString(), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconError);
}

bool TfmConfiguration::SelectGroupTerminal(QString &TerminalId)
{
    // The view both counts the terminals and holds the choice, so it lives until SelectedTerminal
    // has been copied out. On a false return TerminalId is left as the caller passed it.
    std::unique_ptr<TfTerminalGoupView> list(CreateForm<TfTerminalGoupView>(this, FormShema(), FormSession()));
    list->setWindowTitle(tr_(s_groupCaption));
    const int terminals = list->OpenGroup(CurrentConfigId());
    if (terminals == 0) {
        info(tr_(u"Нет доступных терминалов"), tr_(s_groupCaption));
        return false;
    }
    // A single terminal is selected by running the view's own select command without showing it,
    // so SelectedTerminal is read the same way in both cases. With two or more the operator must
    // accept the dialog.
    if (terminals == 1)
        list->acSelectExecute();
    else if (win::Dialogs::instance().exec(list.get()) != QDialog::Accepted)
        return false;
    TerminalId = list->SelectedTerminal;
    return true;
}

// Unlike SelectGroupTerminal, this shows the list even for one terminal, since the purpose is to
// look and not to choose.
void TfmConfiguration::acViewTerminalGroupExecute()
{
    InEditDialog = true;
    std::unique_ptr<TfTerminalGoupView> list(CreateForm<TfTerminalGoupView>(this, FormShema(), FormSession()));
    list->setWindowTitle(tr_(s_groupCaption));
    // Switched to viewing before the group is loaded and the dialog shown.
    list->SetViewOnly();
    if (list->OpenGroup(CurrentConfigId()) > 0)
        win::Dialogs::instance().exec(list.get());
    else
        info(tr_(u"Нет доступных терминалов"), tr_(s_groupCaption));
    InEditDialog = false;
}

// A terminal whose cached document is current gets that document; otherwise the
// document is built first, under a wait window, and the file asked for once it is there.
void TfmConfiguration::exportParams(const QString &TerminalId)
{
    // The configuration is read once, so the status check, the proposed file name and the export
    // all refer to the same record.
    const int config = CurrentConfigId();
    const QString title = tr_(u"Сохранение файла параметров приложения");
    // With a current cached document there is nothing to build, so the file name is asked for at
    // once; an empty name means cancelled and writes nothing.
    if (GetCacheStatus(*FormSession(), FormShema(), config, TerminalId)) {
        const QString fileName = askExportFile(this, title, DefaultConfigFileName(*FormSession(), FormShema(), config));
        if (!fileName.isEmpty())
            pExportXmlBlob(*FormSession(), FormShema(), config, fileName, TerminalId);
        SetAplTranslation(true);
        return;
    }
    // The folder is removed with its contents when this variable goes out of scope, so the built
    // document must be copied out before the method returns.
    const QTemporaryDir work;
    const QString built = QDir(work.path()).filePath(QStringLiteral("Config.xml"));
    // An unusable work folder counts as a failure from the start: the build and the file dialog
    // are both skipped and control falls through to the log and the message at the end.
    QString failure = work.isValid() ? QString() : work.errorString();
    if (failure.isEmpty()) {
        // The inner block ends the wait window's life as soon as the build is over, before the
        // save dialog or an error message opens.
        std::unique_ptr<TGIFFrm> wait(ShowGIF(tr_(u"Подождите, идёт выгрузка") + QStringLiteral("\n\r")
                                              + tr_(u"файла параметров...")));
        pExportConfiguration(*FormSession(), FormShema(), config, QString(), ExportMode::Interactive, built, TerminalId,
                             &failure);
    }
    SetAplTranslation(true);
    if (failure.isEmpty()) {
        const QString fileName = askExportFile(this, title, DefaultConfigFileName(*FormSession(), FormShema(), config));
        // Cancelling the dialog and a successful copy both end the command quietly. If placeFile
        // fails it fills failure, and the lines below report it just like a failed build.
        if (fileName.isEmpty() || placeFile(built, fileName, failure))
            return;
    }
    writeLog(QStringLiteral("TfmConfiguration.exportParams: ") + failure);
    ShowText(tr_(s_xmlError), 1);
}

// Every exported file of the release is listed, and their bodies go into a folder beside
// the list.
void TfmConfiguration::exportSoft(const QString &TerminalId)
{
    // The action's state already excludes this case, but the state may have been set for another
    // record, so the field is tested again.
    if (OraQuery1->value(QStringLiteral("APPBUILDID")).isNull())
        return;
    // The name is needed before the export starts, because the folder with the bodies is placed
    // beside that file. No name is proposed.
    const QString fileName = askExportFile(this, tr_(u"Сохранение файла описания ПО приложения"), QString());
    if (fileName.isEmpty())
        return;
    QString failure;
    ExportSoftwareWithBodies(*FormSession(), FormShema(), CurrentConfigId(), fileName, TerminalId.toLongLong(), &failure);
    SetAplTranslation(true);
    if (failure.isEmpty())
        return;
    writeLog(QStringLiteral("TfmConfiguration.exportSoft: ") + failure);
    ShowText(tr_(s_xmlError) + QStringLiteral("\r\n") + failure, 1);
}

// Asks for the terminal once and uses it for both exports, parameters first. The soft part is
// skipped when its action is disabled, as for a configuration without a build; cancelling the
// terminal choice skips both.
void TfmConfiguration::acExportXMLExecute()
{
    QString terminal;
    if (!SelectGroupTerminal(terminal))
        return;
    if (acExportXMLParam->isEnabled())
        exportParams(terminal);
    if (acExportXMLSoft->isEnabled())
        exportSoft(terminal);
}

void TfmConfiguration::acExportXMLParamExecute()
{
    // Exceptions from the choice or the export are handled here with the lost-connection message,
    // so they do not reach the guarded() wrapper around the action.
    try {
        QString terminal;
        if (SelectGroupTerminal(terminal))
            exportParams(terminal);
    } catch (const std::exception &e) {
        showFatalError(e);
    }
}

void TfmConfiguration::acExportXMLSoftExecute()
{
    QString terminal;
    if (SelectGroupTerminal(terminal))
        exportSoft(terminal);
}

// The terminal a single-terminal cache command works on; an empty choice is refused.
bool TfmConfiguration::selectCacheTerminal(QString &TerminalId)
{
    // SelectGroupTerminal has already told the operator when the group is empty, and a cancelled
    // dialog needs no message, so false is passed on silently.
    if (!SelectGroupTerminal(TerminalId))
        return false;
    if (!TerminalId.trimmed().isEmpty())
        return true;
    info(tr_(u"Терминал не выбран"), tr_(s_groupCaption));
    return false;
}

// Builds the cached document for one terminal of the current record. A document that is already
// current is left alone; a stale or missing one is built by EditTemplateBLOB, with an empty
// progress text because there is one item.
void TfmConfiguration::cacheCurrentConfig()
{
    QString terminal;
    if (!selectCacheTerminal(terminal))
        return;
    TConfigCache cache(FormSession(), FormShema());
    const int config = CurrentConfigId();
    try {
        if (cache.IsCached(config, terminal) == TConfigCache::Current) {
            info(tr_(u"Конфигурация уже кэширована!"), tr_(s_groupCaption));
            return;
        }
        if (!cache.EditTemplateBLOB(config, terminal, QString()))
            error(tr_(u"Обновить кэш конфигурации не удалось."), tr_(s_cacheCaption));
    } catch (const std::exception &e) {
        showFatalError(e);
        return;
    }
    // Success is judged by asking the cache for its state again, not by the build having run
    // without an exception.
    if (cache.IsCached(config, terminal) == TConfigCache::Current)
        info(tr_(u"Кэширование конфигурации прошло успешно!"), tr_(s_cacheCaption));
    else
        error(tr_(u"Кэшировать конфигурацию не удалось."), tr_(s_cacheCaption));
}

// A configuration whose terminals cannot be read ends the run at once, without a summary.
void TfmConfiguration::cacheMarkedConfigs()
{
    TConfigCache cache(FormSession(), FormShema());
    const int marks = pdbgConfig->GetCount();
    QStringList failures;
    for (int i = 0; i < marks; ++i) {
        // Moving to the mark makes its record the current one, which is what CurrentConfigId reads
        // on the next line.
        pdbgConfig->GoToMark(i);
        const int config = CurrentConfigId();
        QStringList terminals;
        try {
            terminals = cache.TerminalsOf(config);
        } catch (const std::exception &e) {
            showFatalError(e);
            return;
        }
        for (const QString &terminal : terminals) {
            if (terminal.trimmed().isEmpty())
                continue;
            // A terminal that cannot be stored is noted and the run goes on, so the summary names
            // them all. Progress counts marked configurations, not terminals: during the second of
            // three marks it shows 1 of 3.
            if (!cache.EditTemplateBLOB(config, terminal.trimmed(), progressCaption(i, marks)))
                failures << QStringLiteral("%1.%2").arg(config).arg(terminal.trimmed());
        }
    }
    if (failures.isEmpty())
        info(tr_(u"Конфигурации для всех терминалов подготовлены к загрузке."), tr_(s_cacheCaption));
    else
        error(failedTerminalsText(failures), tr_(s_cacheCaption));
}

void TfmConfiguration::acCacheAddExecute()
{
    // hasRecords and the current record need an open query, so a closed one is opened first.
    if (!OraQuery1->isActive())
        OraQuery1->open();
    if (!hasRecords())
        return;
    if (markCount() == 0)
        cacheCurrentConfig();
    else
        cacheMarkedConfigs();
    // Reached after a cancelled or failed run as well, so the cache column shows what is stored
    // now.
    RefreshList();
}

// The group here is the terminals of the current configuration, not the marked records;
// updateCommandStates keeps this command off while there are marks.
void TfmConfiguration::acGroupCacheAddExecute()
{
    if (!hasRecords())
        return;
    std::unique_ptr<TGIFFrm> wait(ShowGIF(tr_(u"Подождите, идёт кэширование\n\rконфигурации...")));
    TConfigCache cache(FormSession(), FormShema());
    const int config = CurrentConfigId();
    QStringList terminals;
    QStringList failures;
    try {
        terminals = cache.TerminalsOf(config);
        for (int i = 0; i < terminals.size(); ++i) {
            const QString terminal = terminals.at(i).trimmed();
            // Blank terminal numbers are skipped without counting as failures. Progress runs over
            // the terminals: the third of ten shows 2 of 10.
            if (!terminal.isEmpty() && !cache.EditTemplateBLOB(config, terminal, progressCaption(i, int(terminals.size()))))
                failures << terminal;
        }
    } catch (const std::exception &e) {
        // Takes the wait window away before the error message opens. The return that follows also
        // skips the commit and the refresh.
        wait.reset();
        showFatalError(e);
        return;
    }
    // The wait window goes before the summary, which it would otherwise cover.
    wait.reset();
    if (terminals.isEmpty())
        info(tr_(u"Нет доступных терминалов"), tr_(s_cacheCaption));
    else if (failures.isEmpty())
        info(tr_(u"Кэширование группы терминалов прошло успешно"), tr_(s_cacheCaption));
    else
        error(failedTerminalsText(failures), tr_(s_cacheCaption));
    // One commit covers the whole run, including runs in which some terminals failed, so the
    // documents that were stored are kept.
    FormSession()->commit();
    RefreshList();
}

void TfmConfiguration::acCacheDelExecute()
{
    QString terminal;
    if (!selectCacheTerminal(terminal))
        return;
    TConfigCache cache(FormSession(), FormShema());
    const int config = CurrentConfigId();
    // Stale documents are deleted as well as current ones; with no document at all there is
    // nothing to delete.
    if (cache.IsCached(config, terminal) != TConfigCache::None)
        cache.DeleteTerminalCache(config, terminal.trimmed().toInt());
    info(tr_(u"Удаление кэшированной конфигурации прошло успешно!"), tr_(s_cacheCaption));
    FormSession()->commit();
    RefreshList();
}

void TfmConfiguration::acDeleteGroupCashExecute()
{
    const QString caption = tr_(u"Конфигурации");
    if (win::Dialogs::instance().messageBox(this, tr_(u"Удалить закэшированные конфигурации для всех терминалов?"), caption,
                                            win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconWarning)
        != int(win::DialogAnswer::Yes))
        return;
    TConfigCache cache(FormSession(), FormShema());
    const int marks = markCount();
    // Without marks the current configuration's cache is dropped and the loop below makes no pass.
    // With marks only the loop works.
    if (marks == 0) {
        cache.DeleteGroupCache(CurrentConfigId());
        FormSession()->commit();
    }
    for (int i = 0; i < marks; ++i) {
        pdbgConfig->GoToMark(i);
        cache.DeleteGroupCache(CurrentConfigId());
        // Committing after each configuration keeps the deletions already done if a later one
        // throws.
        FormSession()->commit();
    }
    info(tr_(u"Удаление кэшированных конфигураций прошло успешно!"), caption);
    RefreshList();
}
