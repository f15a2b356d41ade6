#pragma once

#include <QtCore/QString>

// The texts of the daily log and of the main window, named by key. A text comes from
// section WRD_WORDS of the language file of the log language in the folder "Res" of the
// program folder; a missing file or key (or an unknown language) gives the built-in
// Russian text.
class LogTexts
{
public:
    // Languages: Windows primary language ids.
    static constexpr int English = 9;
    static constexpr int Spanish = 10;
    static constexpr int French = 12;
    static constexpr int Russian = 25;

    // The built-in text of a key; an empty text for an unknown key.
    static QString builtIn(const QString &key);
    // "Res/En.ini" and so on; empty for a language without a file.
    static QString languageFileName(int language);
    static QString text(const QString &exeFolder, int language, const QString &key,
                        const QString &builtInText);
    static QString text(const QString &exeFolder, int language, const QString &key);

    // The process-wide log language, read once at program start.
    static int processLanguage();
    static void setProcessLanguage(int language);
};
