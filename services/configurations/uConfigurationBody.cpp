// The configurations window's body command (one configuration or a marked group of
// one version) and the terminal search that filters the list.

#include "uConfigBodyEdit.h"
#include "uConfiguration.h"

#include "uSelectTerminal.h"

#include "uComFunctions.h"
#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>

namespace {

// The texts here are UTF-16 literals, so they are turned into a QString before the translation
// lookup.
QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// Every terminal, none counted as used: the search looks for configurations of any.
const QString s_allTerminals = QStringLiteral(
    "SELECT t.TerminalID, t.TerminalDesc, t.TerminalTypeID, t.TerminalTypeName, t.SerialNumber, t.SerialNumberPINPAD,\r\n"
    "       t.TradeMarkName, p.LegalEntityName, p.Location, 0 isused\r\n"
    "FROM   &shema.v_Terminal t\r\n"
    "LEFT JOIN &shema.v_POS p ON t.POSID = p.POSID\r\n"
    "WHERE  t.IsActive >= 0\r\n"
    "&ORDER &FIELD");

} // namespace

// Uses pdbgConfig to hook up the double click, so the grid must exist before this runs. Both
// actions are added to the window itself, which lets the Ctrl+Enter shortcut work without a menu
// or button holding it.
void TfmConfiguration::createBodyActions()
{
    acEditBody = new QAction(TranslateEnText(QStringLiteral("Soderzhimoe konfiguratsii(ij)")), this);
    acEditBody->setObjectName(QStringLiteral("acEditBody"));
    acEditBody->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    addAction(acEditBody);
    connect(acEditBody, &QAction::triggered, this, [this] { guarded([this] { acEditBodyExecute(); }); });
    acSearch = new QAction(TranslateEnText(QStringLiteral("Poisk terminala")), this);
    acSearch->setObjectName(QStringLiteral("acSearch"));
    // Qt flips a checkable action before it emits triggered, so the handler gets the new state:
    // true when the operator has just pressed the button, false when he has released it.
    acSearch->setCheckable(true);
    addAction(acSearch);
    connect(acSearch, &QAction::triggered, this, [this](bool pressed) { guarded([this, pressed] { acSearchExecute(pressed); }); });
    // A double click opens the body unless Ctrl is held; its failure is only logged.
    connect(pdbgConfig, &QAbstractItemView::doubleClicked, this, [this] {
        if (!acEditBody->isEnabled() || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier))
            return;
        // A double click does not pass through the action, so neither its enabled state nor its
        // guarded handler applies here: the state is tested above and the exception is caught on
        // the spot.
        try {
            acEditBodyExecute();
        } catch (const std::exception &e) {
            writeLog(QStringLiteral("TfmConfiguration.pdbgConfigDblClick: ") + ExceptionText(e));
        }
    });
}

// Without marks the current record is edited alone, with an empty group. With marks the loop walks
// them from the last to the first, collects their ids and compares versions; the first different
// version ends the command with a message and no editor.
void TfmConfiguration::acEditBodyExecute()
{
    const int marks = markCount();
    if (marks == 0) {
        EditConfigBody(CurrentConfigId(), OraQuery1->value(QStringLiteral("TEMPLATECONFIGNAME")).toString(),
                       OraQuery1->value(QStringLiteral("APPLICATIONVERSIONID")).toInt(), {});
        return;
    }
    QList<qint32> group;
    int version = 0;
    for (int n = marks - 1; n >= 0; --n) {
        pdbgConfig->GoToMark(n);
        const int markVersion = OraQuery1->value(QStringLiteral("APPLICATIONVERSIONID")).toInt();
        // The first mark visited has nothing to be compared with, hence the test for an empty
        // group.
        if (!group.isEmpty() && markVersion != version) {
            win::Dialogs::instance().messageBox(this,
                                                tr_(u"Для группового редактирования выбранные конфигурации") + QStringLiteral("\n\r")
                                                    + tr_(u"должны принадлежать одной версии приложения"),
                                                tr_(u"Группа терминалов"),
                                                win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
            return;
        }
        version = markVersion;
        group << CurrentConfigId();
    }
    // The walk ends on mark 0, so group.last() is the configuration of the record that is now
    // current. EditConfigBody relies on this, because it reads further fields from that record.
    EditConfigBody(group.last(), QString(), version, group);
}

void TfmConfiguration::EditConfigBody(int ConfigId, const QString &TemplateName, int VersionId, const QList<qint32> &Group)
{
    std::unique_ptr<TfmConfigBodyEdit> owned(CreateForm<TfmConfigBodyEdit>(nullptr, FormShema(), FormSession()));
    TfmConfigBodyEdit &editor = *owned;
    editor.ConfigId = ConfigId;
    editor.VersionId = VersionId;
    // The application type and build come from the current record, not from the arguments, so a
    // caller must leave the list standing on ConfigId or on a member of the group.
    editor.AppType = OraQuery1->value(QStringLiteral("APPTYPE")).toInt();
    editor.AppBuildId = OraQuery1->value(QStringLiteral("APPBUILDID")).toInt();
    editor.GroupIds = Group;
    editor.setWindowTitle(Group.isEmpty() ? tr_(u"Конфигурация") + QStringLiteral(" № ") + QString::number(ConfigId)
                                                + QStringLiteral(" (") + tr_(u"Шаблон") + QStringLiteral(" \"") + TemplateName
                                                + QStringLiteral("\")")
                                          : tr_(u"Группа конфигураций"));
    // The editor marks the cached documents stale with each save it commits.
    win::Dialogs::instance().exec(&editor);
    // The list is reloaded whatever the dialog returned: the editor commits its saves while it is
    // open, so closing it by cancel does not mean that nothing changed.
    RefreshList();
}

// Releasing the button passes 0 to SearchTerminal, which removes the filter. Pressing it runs the
// terminal picker with this window's own query in place of the picker's.
void TfmConfiguration::acSearchExecute(bool Pressed)
{
    if (!Pressed) {
        SearchTerminal(0);
        return;
    }
    std::unique_ptr<TfmSelectTerminal> picker(CreateForm<TfmSelectTerminal>(nullptr, FormShema(), FormSession()));
    // The query is closed before its text is replaced, so that the picker does not go on with rows
    // of the old statement.
    picker->qList->close();
    picker->qList->setSql(s_allTerminals);
    const bool chosen = win::Dialogs::instance().exec(picker.get()) == QDialog::Accepted;
    const int terminal = chosen ? picker->Result().value(0).toInt() : 0;
    // The click has already checked the button, so it is set again from the outcome: it stays down
    // only if a terminal was chosen and SearchTerminal found configurations for it. A cancelled
    // choice gives 0 and skips the search. setChecked does not emit triggered, so this handler is
    // not entered again.
    acSearch->setChecked(terminal != 0 && SearchTerminal(terminal));
}
