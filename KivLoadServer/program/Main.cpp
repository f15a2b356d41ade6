#include "Main.h"

#include "logtexts.h"
#include "registry.h"
#include "uKivDCOMConstants.h"
#include "winexception.h"

#include <QtWidgets/QPushButton>

int readLogLanguage()
{
    try {
        win::Registry registry(win::RegistryRoot::LocalMachine);
        const win::RegistryKey key = registry.openKey(KivDCOM::RegKeyLog, true);
        if (key.isValid())
            return int(key.readInteger(QStringLiteral("Lang"), LogTexts::English));
    } catch (const win::Exception &) {
        // An unreadable key leaves the default language.
    }
    return LogTexts::English;
}

TfMain::TfMain(const QString &exeFolder, QWidget *parent) : QWidget(parent), m_exeFolder(exeFolder)
{
    setObjectName(QStringLiteral("fMain"));
    resize(343, 121);
    m_btnClose = new QPushButton(this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(120, 44, 100, 25);
    connect(m_btnClose, &QPushButton::clicked, this, &TfMain::btnCloseClick);
    FormCreate();
}

void TfMain::FormCreate()
{
    m_language = readLogLanguage();
    LogTexts::setProcessLanguage(m_language);
    m_btnClose->setText(LogTexts::text(m_exeFolder, m_language, QStringLiteral("rsDCOMUpload")));
    setWindowTitle(LogTexts::text(m_exeFolder, m_language, QStringLiteral("rsDCOMRPL")));
}

void TfMain::btnCloseClick()
{
    close();
}
