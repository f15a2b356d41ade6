#pragma once

#include "zavcolor.h"
#include "zavcomponents_global.h"
#include "uZavSourcesComponent.h"

#include <QtCore/QPoint>
#include <QtCore/QString>

#include <functional>

class QMenu;
class QToolButton;
class QWidget;

// A text source filled with the package's default texts.
class ZAVCOMPONENTS_EXPORT TZavDefSources : public TZavSources
{
    Q_OBJECT
public:
    explicit TZavDefSources(QObject *owner = nullptr);

    QString GetDefSource(int id) const override;

protected:
    void AddDefSources();
};

// Characters a folder path may not hold. "/" is the path delimiter here.
ZAVCOMPONENTS_EXPORT extern const QString InvalidCharsOfPathName;
// Characters an addressee sub-folder name may not hold.
ZAVCOMPONENTS_EXPORT extern const QString InvalidCharsOfEMailName;

ZAVCOMPONENTS_EXPORT bool IDSourceToValue(int id, QString &text);
ZAVCOMPONENTS_EXPORT bool ValueToIDSource(const QString &text, int &id);

// The text of id from sources, or from the default table when sources is null.
ZAVCOMPONENTS_EXPORT QString GetTextOfID(const TZavSources *sources, int id);
// The colour of id; an empty text gives ZavColor::clNone; a text that is no colour
// throws std::invalid_argument.
ZAVCOMPONENTS_EXPORT TColor GetColorOfID(const TZavSources *sources, int id);

// Windows-style formats of the user's locale, read once.
ZAVCOMPONENTS_EXPORT QString GetLocaleDateFormat();
ZAVCOMPONENTS_EXPORT QString GetLocaleTimeFormat();
ZAVCOMPONENTS_EXPORT QString GetLocaleDateTimeFormat();

ZAVCOMPONENTS_EXPORT bool BrowseDirectory(const QString &caption, const QString &root,
                                          QString &directory);
ZAVCOMPONENTS_EXPORT QString GetFullPath(const QString &path);
ZAVCOMPONENTS_EXPORT void MenuOpen(QWidget *control, QMenu *menu);
// The caption-button pictures a speed button can show.
enum TCaptionGlyph : quint32 { cgClose = 0, cgMinimize = 1, cgMaximize = 2, cgRestore = 3, cgHelp = 4 };
// Gives the button the system's flat caption-button picture of kind, as high as
// the button's client height less 3 and as wide as it is high.
ZAVCOMPONENTS_EXPORT void GliphButton(QToolButton *button, quint32 kind);
ZAVCOMPONENTS_EXPORT QPoint GetRectOfText(const QWidget *control, bool singleLine,
                                          bool wordBreak, const QString &text);
ZAVCOMPONENTS_EXPORT void DelInvalidCharOfPathName(QString &s);
ZAVCOMPONENTS_EXPORT bool CheckCharOfPathName(const QString &s);
ZAVCOMPONENTS_EXPORT void OpenFolder(const TZavSources *sources, const QString &folder, bool ask,
                                     bool createIfMissing);

// The separators of the user's locale (the application's default locale), read
// at each call so a change of locale takes effect at once.
ZAVCOMPONENTS_EXPORT QChar DecimalSeparator();
ZAVCOMPONENTS_EXPORT QChar ThousandSeparator();
ZAVCOMPONENTS_EXPORT QChar DateSeparator();
ZAVCOMPONENTS_EXPORT QChar TimeSeparator();

// The default message beep of a refused key or value.
ZAVCOMPONENTS_EXPORT void MessageBeep();
// Replaces the beep (tests count them); an empty function restores the sound.
ZAVCOMPONENTS_EXPORT void SetMessageBeepHandler(std::function<void()> handler);

// Fills a translated text that carries "%s" place holders with args, one per
// place holder in order; the text is never used as a format string, so any other
// '%' in it stays as it is.
ZAVCOMPONENTS_EXPORT QString ZavFillText(const QString &text, const QStringList &args);
