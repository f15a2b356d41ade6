#include "uFilterMenus.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

namespace gd {

namespace {

struct MenuItem
{
    const char16_t *caption;
    const char *hintKey;
    const char16_t *hint;
};

struct MenuGroup
{
    const char *key;
    const char16_t *title;
    QList<MenuItem> items;
};

const QList<MenuGroup> &operatorGroups()
{
    static const QList<MenuGroup> groups = {
        {"rstrFltFrmN1", u"Арифметические",
         {{u" - ", "rstrSubtraction", u"Вычитание"},
          {u" / ", "rstrDivision", u"Деление"},
          {u" + ", "rstrAddition", u"Сложение"},
          {u" * ", "rstrAugmentation", u"Умножение"},
          {u" ** ", "rstrExponentiation", u"Возведение в степень"}}},
        {"rstrFltFrmN3", u"Логические",
         {{u" AND  ", "rstrLogicalAND", u"Логическое \"И\""},
          {u" OR ", "rstrLogicalOR", u"Логическое \"ИЛИ\""},
          {u" NOT ", "rstrLogicalNot", u"Логическое отрицание"}}},
        {"rstrFltFrmN2", u"Сравнения",
         {{u" > ", "rstrBigger", u"Больше"},
          {u" < ", "rstrSmaller", u"Меньше"},
          {u" <> ", "rstrNE", u"Не равно"},
          {u" <= ", "rstrSOrE", u"Меньше или равно"},
          {u" >= ", "rstrBOrE", u"Больше или равно"}}},
        {"rstrFltFrmN4", u"Строчные", {{u" || ", "rstrConcatenation", u"Конкатенация"}}},
        {"rstrFltFrmN19", u"Другие",
         {{u" between exp1 and exp2 ", "rstrBetweenexp1andexp21", u"Больше или равно exp1 и меньше или равно exp2"},
          {u" in (exp1,exp2) ", "rstrInexp1exp21", u"Равно одному из элементов"},
          {u" LIKE '%exp%' ", "rstrLIKEexp1", u"Соответствие шаблону"},
          {u" LIKE '%exp1%' ESCAPE '%exp2%' ", "rstrLIKEexp1ESCAPEexp21",
           u"Соответствие шаблону включая служебные символы"},
          {u" is null ", "rstrIsnull1", u"Проверка на равенство нулю"}}}};
    return groups;
}

const QList<MenuGroup> &functionGroups()
{
    static const QList<MenuGroup> groups = {
        {"rstrFltFrmN43", u"Даты",
         {{u" ADD_MONTHS(d,n) ", "rstrAddMonth2", u"Возвращает дату (d) + (n) месяцев"},
          {u" LAST_DAY(d) ", "rstrLASTDAY2", u"Возвращает дату последнего дня месяца, содержащего дату (d)"},
          {u" MONTHS_BETWEEN(d1, d2) ", "rstrMONTHSBETWEEN2", u"Возвращает количество месяцев между датами d1 и d2"},
          {u" NEXT_DAY(d, char) ", "rstrNEXTDAY2", u"Дата ближаешего дня недели с именем char позднее даты d"},
          {u" ROUND(d[,fmt]) ", "rstrROUND4", u"d, округленное до значения, определенного шаблоном fmt"},
          {u" SYSDATE ", "rstrSYSDATE2", u"Возвращает текущие дату и время"},
          {u" TRUNC(d,[fmt]) ", "rstrRUNC4", u"d с частью времени дня, усеченной в соответствии с шаблоном fmt"}}},
        {"rstrFltFrmN44", u"Преобразования",
         {{u" TO_CHAR(d [, fmt [, 'nlsparams'] ]) ", "rstrOCHAR2",
           u"Преобр. d типа \"Дата\" в строку в соответствии с шаблоном fmt"},
          {u" TO_CHAR(n [, fmt [, 'nlsparams'] ]) ", "rstrOCHAR1",
           u"Преобр. d числового типа  в строку в соответствии с шаблоном fmt"},
          {u" TO_DATE(char [, fmt [, 'nlsparams'] ]) ", "rstrODATE2",
           u"Преобр. char строкового типа в знач. типа \"Дата-Время\"; fmt-шаблон"},
          {u" TO_NUMBER(char [,fmt [, 'nlsparams'] ]) ", "rstrONUMBER2",
           u"Преобр. char строкового типа в знач. числового типа; fmt-шабл."}}},
        {"rstrFltFrmN42", u"Символьные",
         {{u" CONCAT(char1,char2) ", "rstrCONCAT2", u"Возвращает строку char1, сцепленую со строкой char2"},
          {u" LOWER(char) ", "rstrLOWER2", u"Возвращает char в нижнем регистре"},
          {u" LTRIM(char [,set]) ", "rstrLTRIM2", u"Удаляет слева в char все символы, встречающиеся в set"},
          {u" REPLACE(char,search_string[,replacement_string]) ", "rstrREPLACE2",
           u"Заменяет в char строку search_string на replacement_string"},
          {u" RTRIM(char [,set]) ", "rstrRTRIM2", u"Удаляет справа в char все символы, встречающиеся в set"},
          {u" SUBSTR(char, m [,n]) ", "rstrSUBSTR2", u"Возвращает подстроку, вырезанную из char с символа m длиной n"},
          {u" UPPER(char) ", "rstrUPPER2", u"Возвращает char в верхнем регистре"},
          {u" LENGTH(char) ", "rstrLENGTH2", u"Длина строки в символах"}}},
        {"rstrFltFrmN41", u"Числовые",
         {{u" ABS(n) ", "rstrABS2", u"Возвращает абсолютное значение n"},
          {u" CEIL(n) ", "rstrCEIL2", u"Возвращает наименьшее целое большее или равное n"},
          {u" EXP(n) ", "rstrEXP2", u"Основание натурального логарифма (е) в степени n"},
          {u" LN(n) ", "rstrLN2", u"Натуральный логарифм n; n>0"},
          {u"  FLOOR(n)  ", "rstrFLOOR2", u"Возвращает наибольшее целое меньшее или равное n"},
          {u" LOG(m,n) ", "rstrLOG2", u"Логарифм n по основанию m"},
          {u" MOD(m,n) ", "rstrMOD2", u"Целочисленное деление m на n"},
          {u" POWER(m,n) ", "rstrPOWER2", u"Возвращает m, возведенную в степень n"},
          {u" ROUND(n[,m]) ", "rstrROUND3", u"Округление n с точностью до m знаков после запятой"},
          {u" SQRT(n) ", "rstrSQRT2", u"Квадратный корень из n"},
          {u" TRUNC(n[,m]) ", "rstrRUNC3", u"Возвращает n, усеченное до m символов после запятой"}}},
        {"rstrFltFrmN20", u"Другие",
         {{u" NVL(expr1, expr2) ", "rstrNVL1",
           u"Если expr1=NULL, возвращает expr2, если  expr1<>NULL, возвращает expr1"},
          {u" USER ", "rstrUSER1", u"Возвращает текущего пользователя ORACLE"},
          {u" USERENV(option) ", "rstrUSERNV1", u"Возвращает параметры текущей сессии"}}}};
    return groups;
}

void addDefaults(const QList<MenuGroup> &groups, TextDefaults &defaults)
{
    for (const MenuGroup &group : groups) {
        defaults.append({QString::fromLatin1(group.key), QString::fromUtf16(group.title)});
        for (const MenuItem &item : group.items)
            defaults.append({QString::fromLatin1(item.hintKey), QString::fromUtf16(item.hint)});
    }
}

void fill(QMenu *menu, const QList<MenuGroup> &groups, const DialogTexts &texts,
          const std::function<void(const QString &)> &insert)
{
    menu->setToolTipsVisible(true);
    for (const MenuGroup &group : groups) {
        QMenu *sub = menu->addMenu(texts[QString::fromLatin1(group.key)]);
        sub->setObjectName(QString::fromLatin1(group.key));
        sub->setToolTipsVisible(true);
        for (const MenuItem &item : group.items) {
            const QString caption = QString::fromUtf16(item.caption);
            QAction *action = sub->addAction(caption);
            action->setObjectName(QString::fromLatin1(item.hintKey));
            action->setToolTip(texts[QString::fromLatin1(item.hintKey)]);
            action->setStatusTip(action->toolTip());
            QObject::connect(action, &QAction::triggered, menu, [insert, caption] { insert(caption); });
        }
    }
}

} // namespace

TextDefaults FilterMenuDefaults()
{
    TextDefaults defaults;
    addDefaults(operatorGroups(), defaults);
    addDefaults(functionGroups(), defaults);
    return defaults;
}

void FillFilterMenus(QMenu *AOperators, QMenu *AFunctions, const DialogTexts &ATexts,
                     const std::function<void(const QString &)> &AInsert)
{
    fill(AOperators, operatorGroups(), ATexts, AInsert);
    fill(AFunctions, functionGroups(), ATexts, AInsert);
}

} // namespace gd
