#include "uZavComFunctions.h"

#include "zavdialogs_p.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <array>
#include <filesystem>
#include <system_error>

namespace {

struct DefText
{
    int id;
    const char *text;
};

// The package's default texts, in the order TZavDefSources adds them.
constexpr std::array<DefText, 46> defaultTexts{{
    {99, "clHotLight"},
    {98, "clHotLight"},
    {101, "Ошибка с сообщением: \"%s\""},
    {102, "Несуществующий каталог"},
    {103, "Создать каталог \"%s\"?"},
    {104, "Каталог \"%s\" не существует"},
    {105, "Каталог \"%s\" не создан"},
    {106, "Проверьте корректность названия"},
    {107, "Значение должно находиться между %s и %s"},
    {108, "Автопечать"},
    {109, "Кол-во копий"},
    {110, "Принтер"},
    {111, "По текущей записи"},
    {112, "Формировать под новым именем"},
    {113, "Сохранять под новым именем"},
    {114, "Каталог для сохранения отчетов"},
    {115, "Каталог для отправки отчетов"},
    {116, "Изменить каталог для отправки отчетов?"},
    {117, "Изменение каталога отправки отчетов"},
    {118, "По адресу"},
    {119, "подкаталог адресата"},
    {121, "Некорректные символы"},
    {122, "Некорректные символы в названии"},
    {123, "Открыть"},
    {124, "Создать"},
    {125, "Свернуть"},
    {126, "Развернуть"},
    {127, "Просмотр"},
    {128, "Сохранение в файл"},
    {129, "Отправка по почте"},
    {130, "Открыть/Создать каталог"},
    {131, "Очистить"},
    {132, "Выбрать"},
    {133, "Выбор каталога"},
    {134, "Выбрать каталог"},
    {135, "Отменить выбор каталога"},
    {136, "Поиск"},
    {137, "Поиск данных по полю \"%s\" невозможен"},
    {138, "Не выбрано поле для поиска"},
    {139, "День"},
    {140, "Месяц"},
    {141, "Год"},
    {142, "Выбор каталога для отправки отчетов"},
    {143, "Выбор подкаталога адресата"},
    {144, "Выбор каталога для сохранения отчетов"},
    {145, "Квартал"},
}};

constexpr int idBase = 100;

QString notFoundText(int id)
{
    const int distance = id < idBase ? idBase - id : id - idBase;
    return QStringLiteral("ID_BASE %1%2 = Source is not found")
        .arg(id < idBase ? QStringLiteral("- ") : QStringLiteral("+ "))
        .arg(distance);
}

QString withoutTrailingDelimiter(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Windows notation of the locale's time format; Qt writes the AM/PM marker as "ap".
QString windowsTimeFormat(QString qtFormat)
{
    qtFormat.replace(QLatin1String("AP"), QLatin1String("tt"));
    qtFormat.replace(QLatin1String("ap"), QLatin1String("tt"));
    qtFormat.replace(QLatin1Char('A'), QLatin1String("tt"));
    qtFormat.replace(QLatin1Char('a'), QLatin1String("tt"));
    return qtFormat;
}

struct LocaleFormats
{
    QString date;
    QString time;
};

const LocaleFormats &localeFormats()
{
    static const LocaleFormats formats = [] {
        const QLocale locale = QLocale::system();
        LocaleFormats f;
        f.date = locale.dateFormat(QLocale::ShortFormat);
        if (f.date.isEmpty()) {
            const QString sep = locale.toString(QDate(2001, 2, 3), QStringLiteral("dd/MM/yyyy")).mid(2, 1);
            f.date = QStringLiteral("DD") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
        }
        f.time = windowsTimeFormat(locale.timeFormat(QLocale::LongFormat));
        // The zone name has no Windows equivalent; the AM/PM marker "tt" keeps its blank.
        static const QRegularExpression zone(QStringLiteral("\\s*\\bt\\b"));
        f.time.remove(zone);
        if (f.time.isEmpty())
            f.time = QStringLiteral("0");
        return f;
    }();
    return formats;
}

} // namespace

const QString InvalidCharsOfPathName = QStringLiteral("\n\r") + QChar(0);
const QString InvalidCharsOfEMailName = QStringLiteral("\n\r \"*/:<>?[\\]|") + QChar(0);

TZavDefSources::TZavDefSources(QObject *owner)
    : TZavSources(owner)
{
    AddDefSources();
}

QString TZavDefSources::GetDefSource(int id) const
{
    return GetTextOfID(nullptr, id);
}

void TZavDefSources::AddDefSources()
{
    for (const DefText &entry : defaultTexts)
        SetSource(entry.id, QString::fromUtf8(entry.text));
}

bool IDSourceToValue(int id, QString &text)
{
    for (const DefText &entry : defaultTexts) {
        if (entry.id == id) {
            text = QString::fromUtf8(entry.text);
            return true;
        }
    }
    return false;
}

bool ValueToIDSource(const QString &text, int &id)
{
    for (const DefText &entry : defaultTexts) {
        if (text.compare(QString::fromUtf8(entry.text), Qt::CaseInsensitive) == 0) {
            id = entry.id;
            return true;
        }
    }
    return false;
}

QString GetTextOfID(const TZavSources *sources, int id)
{
    if (sources)
        return sources->GetSource(id);
    QString text;
    if (IDSourceToValue(id, text))
        return text;
    return notFoundText(id);
}

TColor GetColorOfID(const TZavSources *sources, int id)
{
    QString text;
    if (sources)
        text = sources->GetSource(id);
    else
        IDSourceToValue(id, text);
    if (text.isEmpty())
        return ZavColor::clNone;
    return StringToColor(text);
}

QString GetLocaleDateFormat()
{
    return localeFormats().date;
}

QString GetLocaleTimeFormat()
{
    return localeFormats().time;
}

QString GetLocaleDateTimeFormat()
{
    return GetLocaleDateFormat() + QLatin1Char(' ') + GetLocaleTimeFormat();
}

bool BrowseDirectory(const QString &caption, const QString &root, QString &directory)
{
    const QString chosen = ZavDialogs::chooseFolder(caption, directory.isEmpty() ? root : directory);
    if (chosen.isEmpty())
        return false;
    directory = chosen;
    return true;
}

QString GetFullPath(const QString &path)
{
    QString trimmed = path;
    while (!trimmed.isEmpty() && trimmed.front() == QLatin1Char(' '))
        trimmed.remove(0, 1);
    if (trimmed.isEmpty())
        return QString();
    QString full = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    if (!full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return full;
}

void MenuOpen(QWidget *control, QMenu *menu)
{
    if (!control || !menu)
        return;
    menu->popup(control->mapToGlobal(control->contentsRect().topLeft()));
}

void GliphButton(QToolButton *button, quint32 kind)
{
    QStyle::StandardPixmap picture = QStyle::SP_TitleBarCloseButton;
    switch (kind) {
    case cgMinimize: picture = QStyle::SP_TitleBarMinButton; break;
    case cgMaximize: picture = QStyle::SP_TitleBarMaxButton; break;
    case cgRestore: picture = QStyle::SP_TitleBarNormalButton; break;
    case cgHelp: picture = QStyle::SP_TitleBarContextHelpButton; break;
    default: break;
    }
    const int side = qMax(1, button->contentsRect().height() - 3);
    button->setAutoRaise(true);
    button->setIconSize(QSize(side, side));
    button->setIcon(button->style()->standardIcon(picture, nullptr, button));
}

QPoint GetRectOfText(const QWidget *control, bool singleLine, bool wordBreak, const QString &text)
{
    const QString measured = text.isEmpty() ? control->property("text").toString() : text;
    int flags = Qt::TextExpandTabs;
    if (wordBreak)
        flags |= Qt::TextWordWrap;
    if (singleLine)
        flags |= Qt::TextSingleLine;
    flags |= control->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const QRect start(0, 0, control->contentsRect().width(), control->contentsRect().height());
    const QRect r = QFontMetrics(control->font()).boundingRect(start, flags, measured);
    return QPoint(r.left() + r.width(), r.top() + r.height());
}

void DelInvalidCharOfPathName(QString &s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (InvalidCharsOfPathName.contains(s.at(i)))
            s.remove(i, 1);
    }
}

bool CheckCharOfPathName(const QString &s)
{
    for (const QChar c : s) {
        if (InvalidCharsOfPathName.contains(c))
            return false;
    }
    return true;
}

QString ZavFillText(const QString &text, const QStringList &args)
{
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 1 < text.size()
            && text.at(i + 1) == QLatin1Char('s') && next < args.size()) {
            result += args.at(next++);
            ++i;
            continue;
        }
        result += text.at(i);
    }
    return result;
}

void OpenFolder(const TZavSources *sources, const QString &folder, bool ask, bool createIfMissing)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString caption = GetTextOfID(sources, 102);
    bool exists = QFileInfo(trimmed).isDir();
    bool creationFailed = false;
    QString prefix;
    if (!exists && createIfMissing) {
        if (ask && !ZavDialogs::askYesNo(
                caption, ZavFillText(GetTextOfID(sources, 103), {withoutTrailingDelimiter(trimmed)})))
            return;
        // A folder that cannot be made is reported below as not created, after the reason.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(trimmed).toStdString()), error);
        exists = QFileInfo(trimmed).isDir();
        creationFailed = !exists;
        if (creationFailed) {
            const QString reason = QString::fromLocal8Bit(error.message().c_str()).trimmed();
            prefix = ZavFillText(GetTextOfID(sources, 101), {reason}) + QStringLiteral("\r\n")
                     + GetTextOfID(sources, 106) + QStringLiteral("\r\n");
        }
    }
    if (exists) {
        const QString file = ZavDialogs::openFile(QString(), trimmed);
        if (!file.isEmpty())
            ZavDialogs::shellOpen(file);
        return;
    }
    if (creationFailed) {
        ZavDialogs::message(caption, prefix + ZavFillText(GetTextOfID(sources, 105), {folder}),
                            ZavDialogs::Icon::Error);
        return;
    }
    ZavDialogs::message(caption, ZavFillText(GetTextOfID(sources, 104), {folder}),
                        ZavDialogs::Icon::Error);
}

namespace {
std::function<void()> &beepHandler()
{
    static std::function<void()> handler;
    return handler;
}

QChar separatorOf(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}
} // namespace

QChar DecimalSeparator()
{
    return separatorOf(QLocale().decimalPoint(), QLatin1Char('.'));
}

QChar ThousandSeparator()
{
    return separatorOf(QLocale().groupSeparator(), QLatin1Char(','));
}

QChar DateSeparator()
{
    // The character between day and month of the locale's short date.
    const QString text = QLocale().toString(QDate(2001, 12, 31), QLocale::ShortFormat);
    for (const QChar c : text) {
        if (!c.isDigit())
            return c;
    }
    return QLatin1Char('.');
}

QChar TimeSeparator()
{
    const QString text = QLocale().toString(QTime(23, 59), QLocale::ShortFormat);
    for (const QChar c : text) {
        if (!c.isDigit())
            return c;
    }
    return QLatin1Char(':');
}

void MessageBeep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

void SetMessageBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}
