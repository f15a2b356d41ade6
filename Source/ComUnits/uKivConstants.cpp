#include "uKivConstants.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

#include <dlfcn.h>

const std::array<TBaseTypeRec, 7> BaseTypes = {{
    {QStringLiteral("UnDef"), 0},
    {QStringLiteral("Int"), 1},
    {QStringLiteral("UInt"), 2},
    {QStringLiteral("Str"), 3},
    {QStringLiteral("Bool"), 4},
    {QStringLiteral("Bin"), 5},
    {QStringLiteral("Null"), 6},
}};

const TBaseTypeRec *findBaseType(int code)
{
    for (const TBaseTypeRec &type : BaseTypes) {
        if (type.Code == code)
            return &type;
    }
    return nullptr;
}

const QString DecimalSeparatorText = QLocale::system().decimalPoint();
const QString TextOne = QStringLiteral("1");
const QString TextZero = QStringLiteral("0");
const QString TextMinusOne = QStringLiteral("-1");

const std::array<TColumnTitlePair, 3> ColumnTitlePairs = {{
    {QString(), QString()},
    {QStringLiteral("Название параметра"), QStringLiteral("Значение параметра")},
    {QStringLiteral("Название файла"), QStringLiteral("Выгружать")},
}};

const QString sOperationNotAllowed = QStringLiteral("Эта операция не может быть выполнена!");
const QString sErrorCaption = QStringLiteral("Ошибка");

QString GetModuleFilePath()
{
    // The address of this function lies in the module that compiled this copy of
    // the unit, since every deliverable links its own copy of the common library.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&GetModuleFilePath), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QCoreApplication::applicationFilePath();
}
