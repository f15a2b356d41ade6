#include "uHostHelp.h"

#include "dialogs.h"
#include "shell.h"
#include "uComFunctions.h"
#include "uComResources.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"

#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>

QString HostHelpFile(const QWidget *Form)
{
    return FormHelpFile(Form->objectName() + QStringLiteral(".html"));
}

bool ShowFormHelp(const QWidget *Form)
{
    const QString file = HostHelpFile(Form);
    if (QFileInfo::exists(file) && win::shellOpen(file))
        return true;
    MsgBoxDef(FormatS(TranslateHostText(rstr_fmtmsg_FileIsNotFound), file), win::MessageBoxFlag::IconWarning);
    return false;
}

void SetFormHelp(QWidget *Form)
{
    auto *help = new QAction(Form);
    help->setObjectName(QStringLiteral("acHelp"));
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(help, &QAction::triggered, Form, [Form] { ShowFormHelp(Form); });
    Form->addAction(help);
}
