#include "apptranslations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>

namespace win {

namespace {

// Qt's own classes keep their context names with a "Q"; tr() of the system's code has
// its class names or QObject.
bool isSystemContext(const char *context)
{
    return context && (context[0] != 'Q' || qstrcmp(context, "QObject") == 0);
}

class SystemTextTranslator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!routine || !sourceText || !isSystemContext(context))
            return {};
        const QString source = QString::fromUtf8(sourceText);
        const auto cached = cache.constFind(source);
        if (cached != cache.constEnd())
            return *cached;
        QString text;
        try {
            text = routine(source);
        } catch (const std::exception &e) {
            // A text without its translation is better than a dialog that fails.
            qWarning("AppTranslations: \"%s\": %s", sourceText, e.what());
        }
        if (text == source)
            text.clear();
        cache.insert(source, text);
        return text;
    }
    bool isEmpty() const override { return false; }

    const void *owner = nullptr;
    AppTranslations::Routine routine;
    mutable QHash<QString, QString> cache;
};

struct State
{
    QPointer<QTranslator> qtTranslator;
    QPointer<SystemTextTranslator> systemTranslator;
    QString language;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void AppTranslations::setLanguage(const QLocale &locale)
{
    State &s = state();
    const QString language = QLocale::languageToCode(locale.language());
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || language == s.language)
        return;
    s.language = language;
    // Dates, times and numbers the windows write follow the operator's language too.
    QLocale::setDefault(locale);
    if (s.qtTranslator) {
        QCoreApplication::removeTranslator(s.qtTranslator);
        delete s.qtTranslator.data();
    }
    if (locale.language() == QLocale::English)
        return;
    auto *translator = new QTranslator(app);
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        s.qtTranslator = translator;
    } else {
        qWarning("AppTranslations: no Qt translations for %s (package qt6-translations-l10n)", qPrintable(locale.name()));
        delete translator;
    }
    // The system's translator goes last, so that it is asked first.
    if (s.systemTranslator) {
        QCoreApplication::removeTranslator(s.systemTranslator);
        QCoreApplication::installTranslator(s.systemTranslator);
    }
}

QString AppTranslations::language()
{
    return state().language;
}

void AppTranslations::setTextRoutine(const void *owner, Routine routine)
{
    State &s = state();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!s.systemTranslator) {
        s.systemTranslator = new SystemTextTranslator(app);
        QCoreApplication::installTranslator(s.systemTranslator);
    }
    s.systemTranslator->owner = owner;
    s.systemTranslator->routine = std::move(routine);
    s.systemTranslator->cache.clear();
}

void AppTranslations::clearTextRoutine(const void *owner)
{
    State &s = state();
    if (!s.systemTranslator || s.systemTranslator->owner != owner)
        return;
    s.systemTranslator->owner = nullptr;
    s.systemTranslator->routine = nullptr;
    s.systemTranslator->cache.clear();
}

QString AppTranslations::systemText(const char *context, const QString &source)
{
    const State &s = state();
    if (!s.systemTranslator)
        return source;
    const QByteArray utf8 = source.toUtf8();
    const QString text = s.systemTranslator->translate(context, utf8.constData(), nullptr, -1);
    return text.isEmpty() ? source : text;
}

} // namespace win
