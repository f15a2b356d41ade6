#pragma once

#include <QtCore/QString>

#include <exception>
#include <string>

// The import stops on two kinds of error. A message error carries a text the
// operator reads as it stands ("Версия ... уже загружена!"); a load error is
// anything else (a broken document, a number that does not convert, a database
// failure no step explains) and ends in the general load message.
class EImportError : public std::exception
{
public:
    explicit EImportError(QString text) : m_text(std::move(text)), m_utf8(m_text.toStdString()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_text;
    std::string m_utf8;
};

// Shown to the operator as it stands.
class EImportMessage : public EImportError
{
public:
    using EImportError::EImportError;
};

// Ends the run with the general load message; the text goes to the log.
class EImportFailure : public EImportError
{
public:
    using EImportError::EImportError;
};

// A routine of the database failed; text() is the database's own message.
class TImportDbError : public EImportFailure
{
public:
    using EImportFailure::EImportFailure;
};
