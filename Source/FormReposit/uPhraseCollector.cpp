#include "uPhraseCollector.h"

#include "uCharTests.h"
#include "uComBaseForm.h"
#include "uComFunctions.h"
#include "uINIConfig.h"
#include "uLanguagesDM.h"

#include "inifile.h"

#include "error.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <dlfcn.h>

namespace {

// Controls whose texts are not the form's phrases: the report settings and the date
// scroller fill their own texts.
bool skipped(const QWidget *w)
{
    for (const QObject *o = w; o; o = o->parent()) {
        const char *name = o->metaObject()->className();
        if (qstrcmp(name, "TReportSettings") == 0 || qstrcmp(name, "TScrollDateTime") == 0)
            return true;
    }
    return false;
}

void addLines(QStringList &phrases, const QString &text)
{
    for (const QString &line : text.split(u'\n'))
        phrases << line;
}

void collectControl(QStringList &phrases, const QWidget *w)
{
    phrases << w->toolTip();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        phrases << label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        phrases << QString(button->text()).remove(u'&');
    else if (const auto *box = qobject_cast<const QGroupBox *>(w))
        phrases << QString(box->title()).remove(u'&');
    else if (const auto *edit = qobject_cast<const QLineEdit *>(w))
        phrases << edit->text();
    else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            phrases << combo->itemText(i);
    } else if (const auto *list = qobject_cast<const QListWidget *>(w)) {
        for (int i = 0; i < list->count(); ++i)
            phrases << list->item(i)->text();
    } else if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w)) {
        addLines(phrases, memo->toPlainText());
    } else if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
        addLines(phrases, rich->toPlainText());
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model()) {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            phrases << view->model()->headerData(c, Qt::Horizontal).toString();
    }
}

int nextId(db::Session &session, const QString &table, const QString &column)
{
    return session.singleValue(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(column, table)).toInt();
}

} // namespace

QStringList CollectFormPhrases(QWidget *form, const QStringList &extra)
{
    QStringList phrases{form->windowTitle()};
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        if (!skipped(w))
            collectControl(phrases, w);
    }
    phrases << extra;
    QStringList result;
    for (const QString &phrase : std::as_const(phrases)) {
        const QString trimmed = phrase.trimmed();
        if (RusCharExists(trimmed) && !result.contains(trimmed))
            result << trimmed;
    }
    result.sort();
    return result;
}

int SaveFormPhrases(db::Session &session, const QString &schema, const QString &moduleFile, const QString &formClass,
                    const QStringList &phrases)
{
    if (!db::Session::isValidIdentifier(schema))
        throw db::Error(db::ErrorCode::InvalidIdentifier, QStringLiteral("SaveFormPhrases"),
                        QStringLiteral("\"%1\" is not a schema name").arg(schema));
    const QString dpr = schema + QStringLiteral(".DPR");
    const QString dfm = schema + QStringLiteral(".DFM");
    QString project = QFileInfo(moduleFile).fileName();
    project = project.left(project.lastIndexOf(u'.')) + QStringLiteral(".dpr");

    QVariant projectId = session.singleValue(QStringLiteral("SELECT MAX(ID_DPR) FROM %1 WHERE UPPER(NAME) = UPPER(:N)").arg(dpr),
                                             {{QStringLiteral("N"), project}});
    if (projectId.isNull()) {
        projectId = nextId(session, dpr, QStringLiteral("ID_DPR"));
        session.execute(QStringLiteral("INSERT INTO %1 (ID_DPR, NAME) VALUES (:I, :N)").arg(dpr),
                        {{QStringLiteral("I"), projectId}, {QStringLiteral("N"), project}});
    }
    const QVariantMap formKey{{QStringLiteral("P"), projectId}, {QStringLiteral("N"), formClass}};
    QVariant formId = session.singleValue(QStringLiteral("SELECT MAX(ID_DFM) FROM %1 WHERE FK_DPR = :P AND NAME = :N").arg(dfm),
                                          formKey);
    if (formId.isNull()) {
        formId = nextId(session, dfm, QStringLiteral("ID_DFM"));
        QVariantMap values = formKey;
        values.insert(QStringLiteral("I"), formId);
        session.execute(QStringLiteral("INSERT INTO %1 (ID_DFM, FK_DPR, NAME, IS_TRANSLIT) VALUES (:I, :P, :N, 0)").arg(dfm),
                        values);
    }
    session.commit();
    for (const QString &phrase : phrases)
        db::StoredProc::call(session, schema + QStringLiteral(".LANG_PACK.SAVE_RUSSIAN_PHRASE"),
                             QVariantList{phrase, QString(), formId.toString(), QString()});
    session.execute(QStringLiteral("UPDATE %1 SET IS_TRANSLIT = 1 WHERE ID_DFM = :I").arg(dfm), {{QStringLiteral("I"), formId}});
    session.commit();
    return formId.toInt();
}

QString CurrentModuleFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&CurrentModuleFile), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QCoreApplication::applicationFilePath();
}

QString GetPhraseSchema()
{
    return GetIniFile()->readString(QStringLiteral("COM_SETTINGS"), QStringLiteral("PhraseSchema"), QString()).trimmed();
}

void CollectPhrasesOfForm(TComBaseForm *form)
{
    // Translators' workstations name their phrase schema; elsewhere the command is idle.
    const QString schema = GetPhraseSchema();
    if (schema.isEmpty())
        return;
    TLanguagesDM *dm = form->GetLanguagesDM();
    if (!dm || !dm->session())
        return;
    if (dm->GET_USER_APL_LANG_ID() != 25) {
        ShowText(form, QStringLiteral("Запустите русскую версию!"), mtWarning);
        return;
    }
    SaveFormPhrases(*dm->session(), schema.toUpper(), CurrentModuleFile(),
                    QString::fromLatin1(form->metaObject()->className()), CollectFormPhrases(form, form->PhraseList));
    ShowText(form, QStringLiteral("Слова скопированы"), mtInformation);
}
