#pragma once

// Test doubles of the import's two outside parties: a database that records
// every routine call and answers with fresh ids, and an operator that answers
// from a script and records what it was shown.

#include "uImportDatabase.h"
#include "uImportErrors.h"
#include "uImportOperator.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>

struct RecordedCall
{
    QString routine;
    TImportArgs args;
    QVariantMap out;

    QVariant arg(const QString &name) const
    {
        for (const auto &a : args) {
            if (a.first.compare(name, Qt::CaseInsensitive) == 0)
                return a.second;
        }
        return {};
    }
};

class RecordingDb : public TImportDatabase
{
public:
    using Answer = std::function<QVariantMap(const RecordedCall &)>;

    QVariantMap call(const QString &routine, const TImportArgs &args) override
    {
        const RecordedCall c{routine, args, {}};
        calls.append(c);
        const QString key = routine.toUpper();
        if (answers.contains(key))
            return calls.last().out = answers.value(key)(c);
        QVariantMap &out = calls.last().out;
        out[QStringLiteral("RESULT")] = ++nextId;
        out[QStringLiteral("APARAMOUT")] = ++nextId;
        out[QStringLiteral("ATYPIFOUT")] = ++nextId;
        out[QStringLiteral("AEXISTOUT")] = 0;
        if (key == QLatin1String("PCK_TYPE.F_APPCLASSEXISTS"))
            out[QStringLiteral("RESULT")] = 1;
        if (key == QLatin1String("PCK_EXPORTXML.F_ISBUILD") || key == QLatin1String("PCK_CONFIGSOFT.F_FILEEXISTS")
            || key == QLatin1String("PCK_CONFIG.F_PARAMISLOADED"))
            out[QStringLiteral("RESULT")] = 0;
        return out;
    }
    QList<QVariantMap> rows(const QString &routine, const TImportArgs &args) override
    {
        calls.append({routine, args, {}});
        return rowAnswer ? rowAnswer(routine) : QList<QVariantMap>{};
    }
    void rollback() override { ++rollbacks; }

    void answer(const QString &routine, Answer a) { answers.insert(routine.toUpper(), std::move(a)); }
    void fail(const QString &routine, const QString &message)
    {
        answer(routine, [message](const RecordedCall &) -> QVariantMap { throw TImportDbError(message); });
    }

    QList<RecordedCall> callsOf(const QString &routine) const
    {
        QList<RecordedCall> out;
        for (const auto &c : calls) {
            if (c.routine.compare(routine, Qt::CaseInsensitive) == 0)
                out.append(c);
        }
        return out;
    }
    QStringList routines() const
    {
        QStringList out;
        for (const auto &c : calls)
            out << c.routine;
        return out;
    }

    QList<RecordedCall> calls;
    QHash<QString, Answer> answers;
    std::function<QList<QVariantMap>(const QString &)> rowAnswer;
    int nextId = 1000;
    int rollbacks = 0;
};

class ScriptedOperator : public TImportOperator
{
public:
    void showWait(const QString &text) override { waitTexts << text; waitOpen = true; }
    void setWaitText(const QString &text) override { waitTexts << text; }
    void closeWait() override { waitOpen = false; }
    void processEvents() override {}
    int selectAppType() override
    {
        asked << QStringLiteral("appType");
        return appTypeAnswer;
    }
    bool selectTerminalTypes(int appType, TArrTT &models) override
    {
        asked << QStringLiteral("models:%1").arg(appType);
        if (!modelsAnswer)
            return false;
        models = *modelsAnswer;
        return true;
    }
    void showError(const QString &text) override { errors << text; }
    void showErrorBox(const QString &caption, const QString &text) override { errors << caption + QLatin1Char('|') + text; }
    void showTiming(const QString &, const QString &text) override { timings << text; }

    int appTypeAnswer = -1;
    std::optional<TArrTT> modelsAnswer;
    QStringList asked, errors, timings, waitTexts;
    bool waitOpen = false;
};
