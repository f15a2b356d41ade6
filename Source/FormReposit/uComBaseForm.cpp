#include "uComBaseForm.h"

#include "uComExceptions.h"
#include "uComFunctions.h"
#include "uComponentTag.h"
#include "uLangComp.h"
#include "uLanguagesDM.h"
#include "uPhraseCollector.h"
#include "uTranslationModule.h"
#include "uZavResLib.h"

#include "IInterfaceZavSources.h"
#include "uZavComFunctions.h"
#include "uZavSourcesComponent.h"

#include "error.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateTimeEdit>

namespace {

struct DefSource
{
    int id;
    const char16_t *text;
};

// The default texts of the localisable controls; 120 has none.
constexpr DefSource DefSourceTexts[] = {
    {101, u"Ошибка с сообщением: \"%s\""},
    {102, u"Несуществующий каталог"},
    {103, u"Создать каталог \"%s\"?"},
    {104, u"Каталог \"%s\" не существует"},
    {105, u"Каталог \"%s\" не создан"},
    {106, u"Проверьте корректность названия"},
    {107, u"Значение должно находиться между %s и %s"},
    {108, u"Автопечать"},
    {109, u"Кол-во копий"},
    {110, u"Принтер"},
    {111, u"По текущей записи"},
    {112, u"Формировать под новым именем"},
    {113, u"Сохранять под новым именем"},
    {114, u"Каталог для сохранения отчетов"},
    {115, u"Каталог для отправки отчетов"},
    {116, u"Изменить каталог для отправки отчетов?"},
    {117, u"Изменение каталога отправки отчетов"},
    {118, u"По адресу"},
    {119, u"Подкаталог адресата"},
    {121, u"Некорректные символы"},
    {122, u"Некорректные символы в названии"},
    {123, u"Открыть"},
    {124, u"Создать"},
    {125, u"Свернуть"},
    {126, u"Развернуть"},
    {127, u"Просмотреть"},
    {128, u"Сохранение в файл"},
    {129, u"Отправка по почте"},
    {130, u"Открыть/Создать каталог"},
    {131, u"Очистить"},
    {132, u"Выбрать"},
    {133, u"Выбор каталога"},
    {134, u"Выбрать каталог"},
    {135, u"Отменить выбор каталога"},
    {136, u"Поиск"},
    {137, u"Поиск данных по полю \"%s\" невозможен"},
    {138, u"Не выбрано поле для поиска"},
    {139, u"День"},
    {140, u"Месяц"},
    {141, u"Год"},
    {142, u"Выбор каталога для отправки отчетов"},
    {143, u"Выбор подкаталога адресата"},
    {144, u"Выбор каталога для сохранения отчетов"},
    {145, u"Квартал"},
};

// A date or time edit shows the locale's format of what it was designed to show: a
// format without hours the short date, one without days the long time, else both.
// The date edits' format is Qt's, so the locale's own Qt formats are used.
void applyLocaleFormat(QObject *control)
{
    auto *edit = qobject_cast<QDateTimeEdit *>(control);
    if (!edit)
        return;
    const QString upper = edit->displayFormat().toUpper();
    const QLocale locale;
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    QString time = locale.timeFormat(QLocale::LongFormat);
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\b"))); // a time zone cannot be edited
    if (!upper.contains(u'H'))
        edit->setDisplayFormat(date);
    else if (!upper.contains(u'D'))
        edit->setDisplayFormat(time.trimmed());
    else
        edit->setDisplayFormat(date + u' ' + time.trimmed());
}

} // namespace

QString ExceptionText(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    if (const auto *err = dynamic_cast<const db::Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

TComBaseForm::TComBaseForm(QWidget *AOwner)
    : QDialog(AOwner)
    , m_excluded(std::make_unique<QList<QPointer<QObject>>>())
{
    SetComponentOwnerFlag();
    SetAplTranslation(true);
    ZavSourcesReference = new TZavSourcesReference(this);
    ZavSourcesReference->setObjectName(QStringLiteral("ZavSourcesReference"));
    acTraceOptsExist = new QAction(this);
    acTraceOptsExist->setObjectName(QStringLiteral("acTraceOptsExist"));
    acTraceOptsExist->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    addAction(acTraceOptsExist);
    connect(acTraceOptsExist, &QAction::triggered, this, [this] { guarded([this] { CollectPhrasesOfForm(this); }); });
}

TComBaseForm::~TComBaseForm() = default;

void TComBaseForm::SetComponentOwnerFlag()
{
    SetComponentOwner(this);
}

void TComBaseForm::AfterConstruction()
{
    if (m_constructed)
        return;
    if (ResourceModuleLoaded())
        InitImages();
    InitTexts();
    CreationSteps();
    FormCreate();
    AfterCreationSteps();
    m_constructed = true;
}

bool TComBaseForm::ResourceModuleLoaded()
{
    return HZavResInst() != 0;
}

void TComBaseForm::SetAplTranslation(bool Value)
{
    m_aplRequested = Value;
    TLanguagesDM *dm = GetLanguagesDM();
    m_translationFlags = 0;
    if (m_aplRequested && dm && dm->IsNecessaryAplTrans())
        m_translationFlags |= TranslationFlag::Application;
    if (m_repRequested && dm && dm->IsNecessaryRepTrans())
        m_translationFlags |= TranslationFlag::Report;
}

void TComBaseForm::ExcludeFromTranslation(QObject *Component)
{
    if (m_excluded && Component)
        m_excluded->append(Component);
}

bool TComBaseForm::IsExcludedFromTranslation(const QObject *Component) const
{
    if (!m_excluded)
        return false;
    for (const QPointer<QObject> &p : *m_excluded)
        if (p.data() == Component)
            return true;
    return false;
}

void TComBaseForm::KeepFormCaption()
{
    m_keepCaption = true;
}

TLanguagesDM *TComBaseForm::GetLanguagesDM()
{
    return GetTranslationModule()->GetComLanguages();
}

void TComBaseForm::FillDefSources(TZavSources *Sources)
{
    const QString blue = QString::number(0xFF0000);
    Sources->SetSource(98, blue);
    Sources->SetSource(99, blue);
    for (const DefSource &entry : DefSourceTexts) {
        QString text = QString::fromUtf16(entry.text);
        Sources->SetSource(entry.id, TranslatedOrSame(text));
    }
}

void TComBaseForm::InitTexts()
{
    if (!DefSources) {
        // The form's own: it goes with the form rather than staying until the end.
        DefSources = new TZavDefSources(this);
        DefSources->setObjectName(QStringLiteral("DefSources"));
        FillDefSources(DefSources);
        ExcludeFromTranslation(DefSources);
    }
    ZavSourcesReference->SetZavSources(DefSources);
    ExcludeFromTranslation(ZavSourcesReference);
}

void TComBaseForm::linkSourceControls()
{
    for (QWidget *control : findChildren<QWidget *>()) {
        if (auto *linked = qobject_cast<IInterfaceZavSources *>(control)) {
            if (qstrcmp(control->metaObject()->className(), "TScrollDateTime") == 0)
                ExcludeFromTranslation(control);
            linked->SetSourcesReference(ZavSourcesReference);
        }
        applyLocaleFormat(control);
    }
}

void TComBaseForm::FormCreate()
{
    m_closed = false;
    PhraseList.clear();
    linkSourceControls();
}

void TComBaseForm::translateOneText(QString &text)
{
    QString dest;
    GetTranslationModule()->TranslateAplEnText(text, dest);
    text = dest;
}

void TComBaseForm::TranslateForm()
{
    TLang lang;
    lang.AllowDuplicates = true;
    lang.OnCheck = [this](QObject *component, bool &skip, quint8 &) {
        skip = IsExcludedFromTranslation(component);
    };
    lang.OnTranslateText = [this](QString &text) { translateOneText(text); };
    try {
        lang.AddComponents(this, {}, LangAdd::Owned | (m_keepCaption ? LangAdd::NotItself : 0));
        lang.Translate();
        AfterTranslate();
    } catch (...) {
        m_excluded.reset();
        m_translated = true;
        throw;
    }
    m_excluded.reset();
    m_translated = true;
}

void TComBaseForm::FormClose(TCloseAction &)
{
    m_closed = true;
}

void TComBaseForm::ApplicationEventsException(const std::exception &e)
{
    const QString text = ExceptionText(e);
    writeLog(objectName() + QStringLiteral(": ") + text);
    ShowText(this, text, mtError);
}

bool TComBaseForm::event(QEvent *e)
{
    try {
        return QDialog::event(e);
    } catch (const std::exception &ex) {
        ApplicationEventsException(ex);
        return true;
    }
}

void TComBaseForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    guarded([this] {
        FormShow();
        if (!m_shownOnce) {
            m_shownOnce = true;
            if (!m_closed)
                TranslateForm();
        }
    });
}

bool TComBaseForm::runCloseHandling()
{
    if (!FormCloseQuery())
        return false;
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caNone)
        return false;
    if (action == caFree)
        setAttribute(Qt::WA_DeleteOnClose);
    return true;
}

void TComBaseForm::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        QDialog::closeEvent(e);
        return;
    }
    m_closing = true;
    bool ok = false;
    guarded([&] { ok = runCloseHandling(); });
    if (ok)
        QDialog::closeEvent(e);
    else
        e->ignore();
    m_closing = false;
}

void TComBaseForm::done(int r)
{
    if (m_closing) {
        QDialog::done(r);
        return;
    }
    m_closing = true;
    bool ok = false;
    guarded([&] { ok = runCloseHandling(); });
    if (ok) {
        QDialog::done(r);
        if (testAttribute(Qt::WA_DeleteOnClose))
            deleteLater();
    }
    m_closing = false;
}
