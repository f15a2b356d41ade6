// The stored form of the grid's columns and settings objects: one JSON text each, holding
// only the values that differ from a new object's, read back through the setters.

#include "plusdbgrid_p.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridCustom.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSelect.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Reading a stored text reports nothing to its caller, since the setters at the end return void;
// warnings in this category are the only sign that a text, a key or a value was dropped.
Q_LOGGING_CATEGORY(lcGridProperties, "kiv.grid.properties")

// One stored value of a settings object: how to write it, and how to read it back
// (false: the value is of the wrong kind or out of range and was not applied).
template<typename T>
struct Member
{
    // The key in the stored JSON. The pointer is kept as it is, so it must outlive the table, as
    // the string literals used below do. Changing a key orphans the values already stored under
    // it: applyValues then skips them as unknown settings.
    const char *name;
    std::function<QJsonValue(const T &)> write;
    std::function<bool(T &, const QJsonValue &)> read;
};

// One table per type drives both directions, so a property added to a table is written, compared
// with a new object's, reset and read back without further code.
template<typename T>
using Members = std::vector<Member<T>>;

// T is deduced from the two member pointers, so a table row need not name it. The lambdas built
// here hold only those pointers and take the object as an argument, which lets one table serve
// every object of the type.
template<typename T>
Member<T> flag(const char *name, bool (T::*get)() const, void (T::*set)(bool))
{
    return {name, [get](const T &o) { return QJsonValue((o.*get)()); },
            [set](T &o, const QJsonValue &v) {
                // The kind is tested first because toBool() gives false for anything that is not a
                // boolean; a stored 1 or "true" would otherwise switch the setting off without a
                // warning.
                if (!v.isBool())
                    return false;
                (o.*set)(v.toBool());
                return true;
            }};
}

// Get and Set are free template parameters so that getters and setters of differing integer types
// fit; T then cannot be deduced and each row spells it out. The range must lie within what the
// setter's parameter can hold, because the value is narrowed to it without a further check.
template<typename T, typename Get, typename Set>
Member<T> number(const char *name, Get get, Set set, qint64 min, qint64 max)
{
    return {name, [get](const T &o) { return QJsonValue(qint64((o.*get)())); },
            [set, min, max](T &o, const QJsonValue &v) {
                // Checked as a double first: only a whole number in range converts safely.
                const double value = v.toDouble();
                if (!v.isDouble() || value < double(min) || value > double(max) || value != std::floor(value))
                    return false;
                (o.*set)(qint64(value));
                return true;
            }};
}

// Set is left open so that a setter may take its QString by value or by reference. An empty string
// is a valid value and is passed on like any other.
template<typename T, typename Set>
Member<T> text(const char *name, QString (T::*get)() const, Set set)
{
    return {name, [get](const T &o) { return QJsonValue((o.*get)()); },
            [set](T &o, const QJsonValue &v) {
                if (!v.isString())
                    return false;
                (o.*set)(v.toString());
                return true;
            }};
}

// An invalid colour, meaning none is set, becomes an empty text, which colour() reads back as an
// invalid QColor. Alpha is written only when it matters: opaque red gives "#ff0000", red with
// alpha 128 gives "#80ff0000", alpha first.
QString colourText(const QColor &colour)
{
    if (!colour.isValid())
        return QString();
    return colour.alpha() == 255 ? colour.name(QColor::HexRgb) : colour.name(QColor::HexArgb);
}

template<typename T>
Member<T> colour(const char *name, QColor (T::*get)() const, void (T::*set)(const QColor &))
{
    return {name, [get](const T &o) { return QJsonValue(colourText((o.*get)())); },
            [set](T &o, const QJsonValue &v) {
                const QString text = v.toString();
                const QColor value = text.isEmpty() ? QColor() : QColor::fromString(text);
                // An empty string is accepted and sets an invalid colour; a text that is not empty
                // must name a colour. The isString() test catches numbers and null, whose
                // toString() is empty and would otherwise pass for "no colour".
                if (!v.isString() || (!text.isEmpty() && !value.isValid()))
                    return false;
                (o.*set)(value);
                return true;
            }};
}

// The position in this list is the bit number in FontStyle: the entry at index i stands for the
// value 1 << i. The order must follow the enum, and the loop in styles() counts on exactly four
// entries.
const char *const kStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// A set of styles is stored as an array of names. Bits 0 and 2 set, value 5, give
// ["fsBold","fsUnderline"], and reading finds indexes 0 and 2 and ORs 1 and 4 back to 5.
template<typename T>
Member<T> styles(const char *name, TFontStyles (T::*get)() const, void (T::*set)(TFontStyles))
{
    return {name,
            [get](const T &o) {
                QJsonArray names;
                for (int bit = 0; bit < 4; ++bit) {
                    if ((o.*get)().testFlag(FontStyle(1 << bit)))
                        names.append(QLatin1String(kStyleNames[bit]));
                }
                return QJsonValue(names);
            },
            [set](T &o, const QJsonValue &v) {
                TFontStyles value;
                // The styles are gathered in a local value first, so one unknown name refuses the
                // whole array and leaves the object's styles untouched. An item that is no string
                // reads as an empty text and matches no name.
                for (const QJsonValue &item : v.toArray()) {
                    const auto it = std::find(std::begin(kStyleNames), std::end(kStyleNames), item.toString());
                    if (it == std::end(kStyleNames))
                        return false;
                    value |= FontStyle(1 << (it - std::begin(kStyleNames)));
                }
                // toArray() gives an empty array for any other kind, so the loop above does
                // nothing then and the value is refused here. A real empty array passes and clears
                // all styles.
                if (!v.isArray())
                    return false;
                (o.*set)(value);
                return true;
            }};
}

// A picture as base64 PNG; a larger one than the object takes is refused here, before
// its setter would stop the loading form with an error box.
template<typename T>
Member<T> picture(const char *name, QPixmap (T::*get)() const, void (T::*set)(const QPixmap &), QSize most)
{
    return {name,
            [get](const T &o) {
                const QPixmap value = (o.*get)();
                // No picture is written as an empty string, which the reader turns back into a
                // null pixmap; the setter is still called with it, so resetting to an empty
                // picture clears the old one.
                if (value.isNull())
                    return QJsonValue(QString());
                QByteArray png;
                // The buffer writes straight into png, so png must be declared before it and is
                // complete once save() returns.
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                value.save(&buffer, "PNG");
                return QJsonValue(QString::fromLatin1(png.toBase64()));
            },
            [set, most](T &o, const QJsonValue &v) {
                QPixmap value;
                const QByteArray data = QByteArray::fromBase64(v.toString().toLatin1());
                // Data that is not empty must decode as PNG, the only format the writer produces.
                // Empty data leaves the pixmap null and goes on to the setter.
                if (!v.isString() || (!data.isEmpty() && !value.loadFromData(data, "PNG")))
                    return false;
                // Either side alone can refuse the picture: with a limit of 16 by 16, one of 17 by
                // 10 is turned down. A null pixmap measures 0 by 0 and passes.
                if (value.width() > most.width() || value.height() > most.height())
                    return false;
                (o.*set)(value);
                return true;
            }};
}

// The upper bound for properties without a tighter limit of their own; 2147483648 is the first
// whole number refused.
constexpr int kMaxInt = std::numeric_limits<int>::max();

const Members<TMark> &markMembers()
{
    // Built on the first call and shared afterwards, as in the other table functions, so callers
    // may hold the reference for as long as they like.
    static const Members<TMark> members{
        number<TMark>("AllowQnt", &TMark::AllowQnt, &TMark::setAllowQnt, 0, kMaxInt),
        colour("Color", &TMark::Color, &TMark::setColor),
        colour("ColorText", &TMark::ColorText, &TMark::setColorText),
        flag("Enable", &TMark::Enable, &TMark::setEnable),
        flag("FindDyn", &TMark::FindDyn, &TMark::setFindDyn),
        flag("FirstOnClear", &TMark::FirstOnClear, &TMark::setFirstOnClear),
        colour("IndicatorColor", &TMark::IndicatorColor, &TMark::setIndicatorColor),
        text("PrimaryField", &TMark::PrimaryField, &TMark::setPrimaryField),
        number<TMark>("ShortCut", &TMark::ShortCut, &TMark::setShortCut, 0, 0xFFFF),
    };
    return members;
}

const Members<TSearch> &searchMembers()
{
    static const Members<TSearch> members{
        colour("Color", &TSearch::Color, &TSearch::setColor),
        flag("Enable", &TSearch::Enable, &TSearch::setEnable),
        number<TSearch>("ShortCut", &TSearch::ShortCut, &TSearch::setShortCut, 0, 0xFFFF),
        colour("TextColor", &TSearch::TextColor, &TSearch::setTextColor),
        styles("TextStyle", &TSearch::TextStyle, &TSearch::setTextStyle),
    };
    return members;
}

const Members<TSort> &sortMembers()
{
    // Setting Enable also affects the grid's title buttons, which is why setSortText has to put
    // those back after using this table.
    static const Members<TSort> members{
        flag("Enable", &TSort::Enable, &TSort::setEnable),
        number<TSort>("RecMinQnt", &TSort::RecMinQnt, &TSort::setRecMinQnt, 0, kMaxInt),
        flag("RecMinWarn", &TSort::RecMinWarn, &TSort::setRecMinWarn),
        number<TSort>("ShortCut", &TSort::ShortCut, &TSort::setShortCut, 0, 0xFFFF),
    };
    return members;
}

const Members<TSelect> &selectMembers()
{
    static const Members<TSelect> members{
        colour("Color", &TSelect::Color, &TSelect::setColor),
        colour("FocusRectColor", &TSelect::FocusRectColor, &TSelect::setFocusRectColor),
        number<TSelect>("FocusRectHeight", &TSelect::FocusRectHeight, &TSelect::setFocusRectHeight, 0, kMaxInt),
        flag("RepaintFocusRect", &TSelect::RepaintFocusRect, &TSelect::setRepaintFocusRect),
        flag("SelectAllRow", &TSelect::SelectAllRow, &TSelect::setSelectAllRow),
        colour("TextColor", &TSelect::TextColor, &TSelect::setTextColor),
        styles("TextStyle", &TSelect::TextStyle, &TSelect::setTextStyle),
    };
    return members;
}

const Members<TColumnActions> &columnActionsMembers()
{
    static const Members<TColumnActions> members{
        number<TColumnActions>("ColRepShortCut", &TColumnActions::ColRepShortCut,
                               &TColumnActions::setColRepShortCut, 0, 0xFFFF),
        flag("ColumnRepresent", &TColumnActions::ColumnRepresent, &TColumnActions::setColumnRepresent),
        // The number asked for: a closed grid cannot fix columns yet but keeps it.
        number<TColumnActions>("FixedCols", &TColumnActions::storedFixedCols, &TColumnActions::setFixedCols, 0,
                               kMaxInt),
        flag("ResizeEnable", &TColumnActions::ResizeEnable, &TColumnActions::setResizeEnable),
        flag("ViewFldEnable", &TColumnActions::ViewFldEnable, &TColumnActions::setViewFldEnable),
        number<TColumnActions>("ViewFldShortCut", &TColumnActions::ViewFldShortCut,
                               &TColumnActions::setViewFldShortCut, 0, 0xFFFF),
    };
    return members;
}

const Members<TTitleGrid> &titleGridMembers()
{
    // TitleButtons is stored here and nowhere else. The limit for Image is narrower than the one
    // for a column's picture: 16 by 16 fits a column but is refused here.
    static const Members<TTitleGrid> members{
        flag("GridEditorBtn", &TTitleGrid::GridEditorBtn, &TTitleGrid::setGridEditorBtn),
        colour("GridEditorColor", &TTitleGrid::GridEditorColor, &TTitleGrid::setGridEditorColor),
        text("GridEditorHint", &TTitleGrid::GridEditorHint, &TTitleGrid::setGridEditorHint),
        flag("GridEditorIconView", &TTitleGrid::GridEditorIconView, &TTitleGrid::setGridEditorIconView),
        number<TTitleGrid>("Height", &TTitleGrid::Height, &TTitleGrid::setHeight, 0, kMaxInt),
        picture("Image", &TTitleGrid::Image, &TTitleGrid::setImage, QSize(10, 16)),
        flag("TitleButtons", &TTitleGrid::TitleButtons, &TTitleGrid::setTitleButtons),
    };
    return members;
}

// Alignment flags as their number; only the horizontal ones mean anything to a column.
template<Qt::Alignment (TPlusDBColumn::*get)() const, void (TPlusDBColumn::*set)(Qt::Alignment)>
Member<TPlusDBColumn> alignment(const char *name)
{
    // The getter and setter are template arguments rather than parameters, so these lambdas can
    // name them without capturing anything.
    return {name, [](const TPlusDBColumn &o) { return QJsonValue(int((o.*get)())); },
            [](TPlusDBColumn &o, const QJsonValue &v) {
                // toInt(-1) gives -1 for a number that is not whole or does not fit an int, so 1.5
                // is refused together with negative values.
                if (!v.isDouble() || v.toInt(-1) < 0)
                    return false;
                (o.*set)(Qt::Alignment(v.toInt()));
                return true;
            }};
}

const Members<TPlusDBColumn> &columnMembers()
{
    // Unlike the settings tables, this one is never used to reset an object: setColumnsText
    // applies it to columns it has just made, which already hold a new column's values.
    static const Members<TPlusDBColumn> members{
        alignment<&TPlusDBColumn::Alignment, &TPlusDBColumn::setAlignment>("Alignment"),
        // Only a caption typed in is stored: otherwise the title follows the field's label.
        {"Caption",
         [](const TPlusDBColumn &o) { return o.captionIsSet() ? QJsonValue(o.Caption()) : QJsonValue(QJsonValue::Undefined); },
         [](TPlusDBColumn &o, const QJsonValue &v) {
             // The writer's Undefined never reaches this point through a stored text, as
             // changedValues leaves it out. Whatever string does arrive counts as a typed caption,
             // even an empty one.
             if (!v.isString())
                 return false;
             o.setCaption(v.toString());
             return true;
         }},
        flag("CanRepresent", &TPlusDBColumn::CanRepresent, &TPlusDBColumn::setCanRepresent),
        flag("CanResize", &TPlusDBColumn::CanResize, &TPlusDBColumn::setCanResize),
        flag("CanSearch", &TPlusDBColumn::CanSearch, &TPlusDBColumn::setCanSearch),
        flag("CanSort", &TPlusDBColumn::CanSort, &TPlusDBColumn::setCanSort),
        text("FieldName", &TPlusDBColumn::FieldName, &TPlusDBColumn::setFieldName),
        text("Hint", &TPlusDBColumn::Hint, &TPlusDBColumn::setHint),
        picture("Image", &TPlusDBColumn::Image, &TPlusDBColumn::setImage, QSize(16, 16)),
        alignment<&TPlusDBColumn::TitleAlignment, &TPlusDBColumn::setTitleAlignment>("TitleAlignment"),
        number<TPlusDBColumn>("Width", &TPlusDBColumn::Width, &TPlusDBColumn::setWidth, 0, kMaxInt),
        flag("Visible", &TPlusDBColumn::Visible, &TPlusDBColumn::setVisible),
    };
    return members;
}

// The values of object that differ from those of a new one.
template<typename T>
QJsonObject changedValues(const T &object, const T &fresh, const Members<T> &members)
{
    QJsonObject result;
    for (const Member<T> &m : members) {
        // The JSON forms are compared, not the properties themselves, so one test works for every
        // kind of value, pictures and style sets included. Undefined is sorted out first, since it
        // means there is nothing to store.
        const QJsonValue value = m.write(object);
        if (!value.isUndefined() && value != m.write(fresh))
            result.insert(QLatin1String(m.name), value);
    }
    return result;
}

// An object that matches a new one gives an empty string instead of "{}". applySettingsText takes
// an empty text as "everything at its initial value", so the round trip holds.
template<typename T>
QString settingsText(const T &object, const T &fresh, const Members<T> &members)
{
    const QJsonObject values = changedValues(object, fresh, members);
    return values.isEmpty() ? QString()
                            : QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Each entry stands alone: an unknown key or a refused value is logged and the rest are still
// applied. The setters run in the key order of QJsonObject, not in the order of the text or the
// table, so no setter may depend on another having run before it.
template<typename T>
void applyValues(T &object, const QJsonObject &values, const Members<T> &members, const char *where)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto m = std::find_if(members.begin(), members.end(),
                                    [&](const Member<T> &x) { return it.key() == QLatin1String(x.name); });
        // A refused value is logged inside a one-element array because QJsonDocument takes only an
        // array or an object at its top; a refused 2.5 shows up as [2.5].
        if (m == members.end())
            qCWarning(lcGridProperties, "%s: unknown setting \"%s\" skipped", where, qPrintable(it.key()));
        else if (!m->read(object, it.value()))
            qCWarning(lcGridProperties, "%s: value of \"%s\" refused: %s", where, qPrintable(it.key()),
                      QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact).constData());
    }
}

// Parses a stored text; an empty one is an empty document, a broken one a warning.
QJsonDocument parse(const QString &text, const char *where)
{
    // The null document returned here looks the same as the one fromJson() gives for broken text.
    // Callers must look at the text again to tell "nothing stored" from "unreadable".
    if (text.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qCWarning(lcGridProperties, "%s: text skipped, it is no JSON: %s at %d", where,
                  qPrintable(error.errorString()), error.offset);
    return document;
}

// A text holds what differs from a new object, so everything it leaves out goes back to
// a new object's value first; a broken text changes nothing.
template<typename T>
void applySettingsText(T &object, const QString &text, const Members<T> &members, const char *where)
{
    const QJsonDocument document = parse(text, where);
    // Broken JSON gives a null document and was already logged by parse, so this warning is kept
    // for valid JSON of the wrong shape, such as an array.
    if (!document.isNull() && !document.isObject())
        qCWarning(lcGridProperties, "%s: text skipped, it is no JSON object", where);
    // This must come before the reset below, so that an unusable text leaves the object as it was.
    // An empty text goes on: its document has no values, and the object ends up with a new one's
    // settings.
    if (!text.trimmed().isEmpty() && !document.isObject())
        return;
    const T fresh(nullptr);
    // The reset goes through the same setters as loading, so their side effects happen even for an
    // empty text, and a setting that is stored is set twice: first to the initial value, then to
    // the stored one.
    for (const Member<T> &m : members)
        m.read(object, m.write(fresh));
    applyValues(object, document.object(), members, where);
}

} // namespace

QString TPlusDBGridCustom::columnsText() const
{
    // Columns made from the fields are made again from them when the form loads.
    if (d->defaultColumns)
        return QString();
    // One new column without a grid serves as the yardstick for all of them.
    const TPlusDBColumn fresh(nullptr);
    QJsonArray columns;
    for (const auto &column : d->columns)
        columns.append(changedValues(*column, fresh, columnMembers()));
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

void TPlusDBGridCustom::setColumnsText(const QString &text)
{
    const char *where = "TPlusDBGridCustom::setColumnsText";
    const QJsonDocument document = parse(text, where);
    if (!document.isNull() && !document.isArray()) {
        qCWarning(lcGridProperties, "%s: text skipped, it is no JSON array", where);
        return;
    }
    // A null document from a text that is not empty means broken JSON, already logged by parse.
    // Returning before clearColumns() keeps the present columns.
    if (!text.trimmed().isEmpty() && document.isNull())
        return;
    // An empty text and "[]" both get here and leave the loop nothing to add, so the old columns
    // are simply removed.
    clearColumns();
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject()) {
            qCWarning(lcGridProperties, "%s: a column that is no JSON object skipped", where);
            // Only this entry is dropped; the columns after it are still read and move up one
            // place.
            continue;
        }
        // The field name is handed over at creation, so it is known before the other settings
        // arrive; in key order applyValues would reach it only after Alignment and Caption. It is
        // set again there, to the same name. Without a FieldName entry the column starts with an
        // empty name.
        TPlusDBColumn *column = addColumn(value[QLatin1String("FieldName")].toString());
        applyValues(*column, value.toObject(), columnMembers(), where);
    }
}

// The new TMark exists only until the end of this expression, which is enough because settingsText
// keeps no reference to it; the other text getters do the same.
QString TPlusDBGridCustom::markText() const { return settingsText(*d->mark, TMark(nullptr), markMembers()); }
void TPlusDBGridCustom::setMarkText(const QString &text)
{
    applySettingsText(*d->mark, text, markMembers(), "TPlusDBGridCustom::setMarkText");
}

QString TPlusDBGridCustom::searchText() const
{
    return settingsText(*d->search, TSearch(nullptr), searchMembers());
}
void TPlusDBGridCustom::setSearchText(const QString &text)
{
    applySettingsText(*d->search, text, searchMembers(), "TPlusDBGridCustom::setSearchText");
}

QString TPlusDBGridCustom::sortText() const { return settingsText(*d->sort, TSort(nullptr), sortMembers()); }
void TPlusDBGridCustom::setSortText(const QString &text)
{
    // Sort's Enable setter switches the title buttons, but TitleGrid stores them itself
    // and a form file need not keep the properties in order: loading leaves them alone.
    const bool titleButtons = d->titleGrid->TitleButtons();
    // Sort's Enable is set by the reset even when the text does not mention it, so the buttons can
    // change on any usable text, an empty one included. The state therefore has to be read before
    // this call and written back after it.
    applySettingsText(*d->sort, text, sortMembers(), "TPlusDBGridCustom::setSortText");
    d->titleGrid->setTitleButtons(titleButtons);
}

QString TPlusDBGridCustom::selectText() const
{
    return settingsText(*d->select, TSelect(nullptr), selectMembers());
}
void TPlusDBGridCustom::setSelectText(const QString &text)
{
    applySettingsText(*d->select, text, selectMembers(), "TPlusDBGridCustom::setSelectText");
}

QString TPlusDBGridCustom::columnActionsText() const
{
    return settingsText(*d->columnActions, TColumnActions(nullptr), columnActionsMembers());
}
void TPlusDBGridCustom::setColumnActionsText(const QString &text)
{
    applySettingsText(*d->columnActions, text, columnActionsMembers(), "TPlusDBGridCustom::setColumnActionsText");
}

QString TPlusDBGridCustom::titleGridText() const
{
    return settingsText(*d->titleGrid, TTitleGrid(nullptr), titleGridMembers());
}
void TPlusDBGridCustom::setTitleGridText(const QString &text)
{
    applySettingsText(*d->titleGrid, text, titleGridMembers(), "TPlusDBGridCustom::setTitleGridText");
}
