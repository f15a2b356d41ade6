#include "uMainBaseForm.h"

#include "ServiceIntUnit.h"
#include "uHostHandshake.h"
#include "uTranslationCore.h"
#include "uTranslationModule.h"

#include "delphiformat.h"

#include "moduleresources.h"
#include "session.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <dlfcn.h>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString formatTr(const char16_t *format, const QString &value)
{
    return rtl::format(tr_(format), {value});
}

// The file of the module this copy of the framework is compiled into.
QString ownModuleFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownModuleFile), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

} // namespace

QString TMainBaseForm::prepareHost()
{
    CheckPultron();
    const QString schema = GetHostSchema();
    CreateComLanguages(schema, GetHostSession());
    return schema;
}

// A module entered through an export of its own may have shown no form yet, so the
// translation module the form's texts need is made here as the host path makes it.
QString TMainBaseForm::prepareDirect(const QString &schema, db::Session *session)
{
    const QString trimmed = schema.trimmed();
    CreateComLanguages(trimmed.isEmpty() && session ? session->userName() : trimmed, session);
    return schema;
}

TMainBaseForm::TMainBaseForm(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                             TICallback *Callback)
    : TBaseForm(nullptr, prepareHost(), GetHostSession(), AccessMode)
    , m_serviceGUID(ServiceGUID ? QString::fromUtf16(ServiceGUID) : QString())
    , m_callback(Callback)
    , m_ownedByHost(true)
{
    buildPanel();
    if (IconName)
        loadIcon(QString::fromUtf16(IconName));
}

TMainBaseForm::TMainBaseForm(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode)
    : TBaseForm(AOwner, prepareDirect(Schema, Session), Session, AccessMode)
{
    buildPanel();
}

void TMainBaseForm::buildPanel()
{
    auto *layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addStretch();
    OkBtn = new QPushButton(Panel1);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    panelLayout->addWidget(OkBtn);
    layout->addStretch();
    layout->addWidget(Panel1);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
}

TMainBaseForm::~TMainBaseForm()
{
    if (!m_callback)
        return;
    const QString guid = m_serviceGUID;
    const int result = m_callback->ExecServiceCmd(nullptr, reinterpret_cast<const char16_t *>(guid.utf16()), 1);
    if (result == 0)
        return;
    QString reason;
    switch (result) {
    case 1:
        reason = tr_(u"Ошибка загрузки");
        break;
    case 3:
        reason = tr_(u"Не найдено");
        break;
    default:
        reason = tr_(u"Неизвестная ошибка");
        break;
    }
    TBaseForm::ShowText(formatTr(u"Сервис \"%s\"", windowTitle()) + QStringLiteral("\r\n") + reason,
                        QStringLiteral("TMainBaseForm.Destroy"), 1);
}

void TMainBaseForm::CheckPultron()
{
    TPultronInfo info;
    GetPultronInfo(info);
    if (info.Answered && info.VersionAccepted)
        return;
    if (info.Answered) {
        throw EMyException(QStringLiteral("TMainBaseForm.CheckPultron: ") + tr_(u"Pultron") + QStringLiteral(": ")
                           + tr_(u"Проверка версии") + QStringLiteral("\r\n")
                           + formatTr(u"Версия файла: \"%s\"", info.FileVerInfo.FileVersion) + QStringLiteral(";")
                           + formatTr(u"Версия продукта: \"%s\"", info.FileVerInfo.ProductVersion)
                           + QStringLiteral(";\r\n")
                           + formatTr(u"Для данного сервиса предусмотрено использование Pultron с версией файла не менее \"%s\"",
                                      info.RequiredVersion)
                           + QStringLiteral("\r\n"));
    }
    throw EMyException(
        QStringLiteral("TMainBaseForm.CheckPultron: ")
        + CaseMessageTxt(QStringLiteral("Проверка версии Pultron"), QStringLiteral("Check Pultron version"))
        + QStringLiteral("\r\n")
        + CaseMessageTxt(QStringLiteral("\"TMainBaseForm\" - запускается только из стандартной Pultron с версией файла "
                                        "не менее 4.0.1.0 !!!!"),
                         QStringLiteral("\"TMainBaseForm\" - is started only from a standard Pultron with the file "
                                        "version of not less than 4.0.1.0!")));
}

void TMainBaseForm::loadIcon(const QString &iconName)
{
    win::ModuleResources resources;
    if (iconName.isEmpty() || !resources.open(ownModuleFile()))
        return;
    const QByteArray ico = resources.iconFile(win::ResourceId(iconName));
    QPixmap pixmap;
    if (!ico.isEmpty() && pixmap.loadFromData(ico, "ICO"))
        setWindowIcon(QIcon(pixmap));
}

void TMainBaseForm::InitImages()
{
    TBaseForm::InitImages();
}

void TMainBaseForm::InitTexts()
{
    TBaseForm::InitTexts();
    OkBtn->setText(tr_(u"Выход"));
    KeepFormCaption();
    ExcludeFromTranslation(Panel1);
    ExcludeFromTranslation(OkBtn);
}

void TMainBaseForm::FormClose(TCloseAction &Action)
{
    TBaseForm::FormClose(Action);
    if (m_ownedByHost)
        Action = caFree;
    if (db::Session *session = FormSession()) {
        try {
            session->commit();
        } catch (const std::exception &e) {
            // The form closes whatever the commit says; the reason goes to the log.
            writeLog(QStringLiteral("TMainBaseForm.FormClose: ") + ExceptionText(e));
        }
    }
}

void TMainBaseForm::OkBtnClick()
{
    close();
}

int TMainBaseForm::AddRef()
{
    return ++m_refCount;
}

int TMainBaseForm::Release()
{
    // The form's lifetime is its own: a count that reaches zero frees nothing.
    return m_refCount > 0 ? --m_refCount : 0;
}

void TMainBaseForm::SetSession(db::Session *Session)
{
    TBaseForm::SetSession(Session);
}

void TMainBaseForm::Find()
{
    TBaseForm::Find();
}

void TMainBaseForm::Sort()
{
    TBaseForm::Sort();
}

void TMainBaseForm::Report()
{
    TBaseForm::Report();
}

void TMainBaseForm::Filter()
{
    TBaseForm::Filter();
}

void TMainBaseForm::CloseService()
{
}

void TMainBaseForm::SetShema(const char16_t *Schema)
{
    TBaseForm::SetShema(Schema ? QString::fromUtf16(Schema) : QString());
}
